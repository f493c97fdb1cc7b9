// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/programicon.h"

#include <QByteArray>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QResource>
#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <utility>

namespace dp {
namespace {

// The desktop's icon of the program, rendered at the hicolor theme's sizes and built in.
constexpr std::array kSizes = {DEPTHPOST_ICON_SIZES};  // from packaging/icons/sizes

// The built-in image of side pixels. A native build holds each image's pixels as a pixmap
// holds them (made by depthpost-iconpixels from the theme's PNG), and copies them; a cross
// build holds the theme's PNG files, read as the PNG images they are (a reader left to find
// the format asks every image format plugin first, which loads them all).
QPixmap builtinimage(int side) {
#ifdef DEPTHPOST_ICON_PIXELS
    const QResource pixels(QStringLiteral(":/icons/%1x%1/apps/depthpost.argb").arg(side));
    const QByteArray bytes = pixels.uncompressedData();
    const qsizetype rowBytes = qsizetype{side} * 4;
    if (bytes.size() != rowBytes * side) return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        std::memcpy(image.scanLine(y), bytes.constData() + y * rowBytes, rowBytes);
    }
    return QPixmap::fromImage(std::move(image));
#else
    QImageReader reader(QStringLiteral(":/icons/%1x%1/apps/depthpost.png").arg(side),
                        QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
#endif
}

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
        if (image.isNull()) image = builtinimage(chosen);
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
