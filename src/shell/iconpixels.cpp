// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-iconpixels IN.png OUT: writes the pixels of the image in IN as the program's
// pixmaps hold them (32-bit premultiplied ARGB words in this machine's byte order, row after
// row, no header), so that the program makes its icon's pixmaps by copying them. A window on
// X11 hands the window manager every size of its icon as it is first shown, and unpacking the
// compressed PNG images was most of that work.
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QString>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: depthpost-iconpixels IN.png OUT\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    // The conversion a pixmap makes of an image with an alpha channel.
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "depthpost-iconpixels: %s: %s\n", argv[1],
                     qPrintable(reader.errorString()));
        return 1;
    }
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    bool written = out.open(QIODevice::WriteOnly);
    const auto rowBytes = static_cast<qint64>(image.width()) * 4;
    for (int y = 0; written && y < image.height(); ++y) {
        written =
            out.write(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes) == rowBytes;
    }
    if (!written || !out.commit()) {
        std::fprintf(stderr, "depthpost-iconpixels: %s: %s\n", argv[2],
                     qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
