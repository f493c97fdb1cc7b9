#include "shell/programicon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace dp {

QPixmap programiconpixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // The field, with three yard lines.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2e, 0x7d, 0x32));
    painter.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.16, s * 0.16);
    painter.setPen(QPen(QColor(255, 255, 255, 170), qMax(1.0, s / 24)));
    for (int i = 1; i <= 3; ++i) {
        const qreal x = s * i / 4.0;
        painter.drawLine(QPointF(x, s * 0.1), QPointF(x, s * 0.9));
    }

    // The ball, turned a little, with its laces.
    painter.translate(s / 2, s / 2);
    painter.rotate(-30);
    QPainterPath ball;
    ball.addEllipse(QPointF(0, 0), s * 0.40, s * 0.24);
    painter.setPen(QPen(QColor(0x3e, 0x1f, 0x0c), qMax(1.0, s / 32)));
    painter.setBrush(QColor(0x8d, 0x4a, 0x1f));
    painter.drawPath(ball);
    painter.setPen(QPen(Qt::white, qMax(1.0, s / 20), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(-s * 0.15, 0), QPointF(s * 0.15, 0));
    for (int i = -2; i <= 2; ++i) {
        const qreal x = s * 0.06 * i;
        painter.drawLine(QPointF(x, -s * 0.06), QPointF(x, s * 0.06));
    }
    return pixmap;
}

QIcon programicon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(programiconpixmap(size));
    return icon;
}

}  // namespace dp
