// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace dp {

void centreonscreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect frame = window.frameGeometry();
    const QRect centred = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame.size(),
                                              screen->availableGeometry());
    // move() places the frame's corner, which may lie away from the widget's position.
    window.move(centred.topLeft() + (window.pos() - frame.topLeft()));
}

}  // namespace dp
