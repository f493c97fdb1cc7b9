// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/statuspanel.h"

#include <QPainter>
#include <algorithm>

namespace dp {

using namespace Qt::Literals::StringLiterals;

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setTextFormat(Qt::PlainText);
}

// Calling setText() directly would leave the previous text in the tooltip.
void StatusPanel::settext(const QString& text) {
    setText(text);
    setToolTip(text);
}

void StatusPanel::makeroomfor(const QStringList& texts) {
    int width = 0;
    for (const QString& text : texts)
        width = std::max(width, fontMetrics().horizontalAdvance(text));
    makeroomfor(width);
}

void StatusPanel::makeroomfor(int textwidth) {
    textroom_ = textwidth;
    updateGeometry();
}

int StatusPanel::room() const {
    return fontMetrics().averageCharWidth() / 2 + 1;
}

QRect StatusPanel::textarea() const {
    return contentsRect().adjusted(room(), 0, -room(), 0);
}

int StatusPanel::widthholding(int textwidth) const {
    // One pixel more: the advance is rounded, and the eliding measures to the fraction.
    return textwidth + 1 + 2 * (room() + frameWidth());
}

QString StatusPanel::showntext() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, textarea().width());
}

int StatusPanel::heightholding() const {
    // A line of text whatever the text is now: the window sizes its bar before the date and the
    // time are first shown, and an empty label asks for less. Measured on letters and digits as
    // they are drawn, which may take them from another font than this one (one that has no
    // Latin letters, as Wine may give for the dialogs' font) and so need a taller line.
    static const QString kSample = u"AaGgJjQqYy0123456789:/"_s;
    const int line =
        fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), Qt::TextSingleLine, kSample).height();
    const QMargins margins = contentsMargins();
    return std::max(QLabel::sizeHint().height(),
                    line + 2 * (frameWidth() + margin()) + margins.top() + margins.bottom());
}

QSize StatusPanel::sizeHint() const {
    const int textwidth = textroom_ >= 0 ? textroom_ : fontMetrics().horizontalAdvance(text());
    return QSize(widthholding(textwidth), heightholding());
}

QSize StatusPanel::minimumSizeHint() const {
    return QSize(textroom_ >= 0 ? widthholding(textroom_) : 0, heightholding());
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
