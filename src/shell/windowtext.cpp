// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/windowtext.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace dp {
namespace {

// Converts twips to pixels at the primary screen's resolution, read anew on each call, or at 96
// dpi when there is no screen.
double logicaldpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

}  // namespace

QFont windowfont() {
    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    return font;
}

// Rounds to the nearest pixel: at 96 dpi, 22 twips give 1 and 23 give 2.
int twips(int value) {
    return static_cast<int>(std::lround(value * logicaldpi() / 1440.0));
}

// Width comes from the rounded edges, not from twips(width): at 96 dpi, x 8 and width 8 give edges
// 1 and 1, so width 0.
QRect twipsrect(int x, int y, int width, int height) {
    const int left = twips(x);
    const int top = twips(y);
    return QRect(left, top, twips(x + width) - left, twips(y + height) - top);
}

}  // namespace dp
