// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/programicon.h"

#include <QIconEngine>
#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <array>
#include <map>

namespace dp {
namespace {

// The desktop's icon of the program, rendered at the hicolor theme's sizes and built in.
constexpr std::array kSizes = {DEPTHPOST_ICON_SIZES};  // from packaging/icons/sizes

// Decodes a size of the icon only when it is first drawn: a plain QIcon decodes every file it
// is given at once, seven PNG images at every start, of which a window shows one or two.
class ProgramIconEngine final : public QIconEngine {
  public:
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int wanted = std::max(size.width(), size.height());
        int chosen = kSizes.back();
        for (int available : kSizes) {
            if (available >= wanted) {
                chosen = available;
                break;
            }
        }
        QPixmap& image = decoded_[chosen];
        if (image.isNull()) {
            // Read as the PNG image it is: a reader left to find the format asks every image
            // format plugin first, which loads them all.
            QImageReader reader(QStringLiteral(":/icons/%1x%1/apps/depthpost.png").arg(chosen),
                                QByteArrayLiteral("png"));
            reader.setAutoDetectImageFormat(false);
            image = QPixmap::fromImage(reader.read());
        }
        // Never larger than asked, never blown up beyond the largest size.
        if (image.width() <= size.width() && image.height() <= size.height()) return image;
        return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min({size.width(), size.height(), kSizes.back()});
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : kSizes) sizes.append(QSize(side, side));
        return sizes;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }
    QString key() const override { return QStringLiteral("DepthPostProgramIcon"); }

  private:
    std::map<int, QPixmap> decoded_;
};

}  // namespace

QIcon programicon() {
    return QIcon(new ProgramIconEngine);
}

QPixmap programiconpixmap(int size) {
    return programicon().pixmap(size, size);
}

}  // namespace dp
