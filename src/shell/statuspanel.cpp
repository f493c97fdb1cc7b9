// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/statuspanel.h"

#include <QPainter>

namespace dp {

// The label keeps the whole text and cuts it only while painting: sizeHint() measures the full
// text, and paintEvent() draws what showntext() fits into textarea() at the current width.
StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setTextFormat(Qt::PlainText);
    // Squeezed by the window rather than widening it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Calling setText() directly would leave the previous text in the tooltip.
void StatusPanel::settext(const QString& text) {
    setText(text);
    setToolTip(text);
}

int StatusPanel::room() const {
    return fontMetrics().averageCharWidth() / 2 + 1;
}

QRect StatusPanel::textarea() const {
    return contentsRect().adjusted(room(), 0, -room(), 0);
}

QString StatusPanel::showntext() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, textarea().width());
}

// With a text advance of 100, an average character width of 7 and a frame of 1, room() is 4 and
// the width 111, which leaves textarea() 101 pixels.
QSize StatusPanel::sizeHint() const {
    // One pixel more: the advance is rounded, and the eliding measures to the fraction.
    return QSize(fontMetrics().horizontalAdvance(text()) + 1 + 2 * (room() + frameWidth()),
                 QLabel::sizeHint().height());
}

QSize StatusPanel::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}

void StatusPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    // The text keeps its active colour in an inactive window; only disabling the panel changes it.
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textarea(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     showntext());
}

}  // namespace dp
