// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' font, and twips into pixels; the core's bytes as text are frontend/qttext.h's.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>
#include <string>
#include <utility>

#include "frontend/qttext.h"

namespace dp {

// The windows' font: the system's, at the old desktop's 8.25 points, the size their captions
// and texts were laid out for.
QFont windowfont();

// Twips (1/1440 inch) to pixels at the primary screen's logical resolution: 15 twips a pixel
// at 96 dpi. A rectangle keeps its edges where they fall, so neighbours stay aligned.
int twips(int value);
QRect twipsrect(int x, int y, int width, int height);

// A control of a window: made as W(arguments..., parent), given its form name (object name)
// and put at place, a twipsrect.
template <typename W, typename... Arguments>
W* placewidget(QWidget* parent, const char* name, QRect place, Arguments&&... arguments) {
    auto* widget = new W(std::forward<Arguments>(arguments)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    return widget;
}

}  // namespace dp
