// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-storedpng IN.png OUT.png: writes the image of IN again as a PNG file that costs
// next to nothing to read: 8-bit RGBA rows without filters, their bytes stored as they are
// instead of compressed. The build makes the program icon's built-in images this way: a window
// on X11 hands the window manager every size of its icon as it first shows, and unpacking the
// compressed images was most of that work. The pixels are the same.
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace {

std::uint32_t crc32(const QByteArray& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const QByteArray& bytes) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char byte : bytes) {
        a = (a + static_cast<std::uint8_t>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void appendbig32(QByteArray& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>(value >> shift));
}

void appendchunk(QByteArray& out, const char* type, const QByteArray& body) {
    appendbig32(out, static_cast<std::uint32_t>(body.size()));
    const QByteArray typed = QByteArray(type, 4) + body;
    out.append(typed);
    appendbig32(out, crc32(typed));
}

// A zlib stream of stored (uncompressed) deflate blocks holding bytes.
QByteArray stored(const QByteArray& bytes) {
    QByteArray out("\x78\x01", 2);
    qsizetype at = 0;
    do {
        const qsizetype length = std::min<qsizetype>(bytes.size() - at, 65535);
        const bool last = at + length == bytes.size();
        out.append(static_cast<char>(last ? 1 : 0));
        const auto size = static_cast<std::uint16_t>(length);
        const auto inverse = static_cast<std::uint16_t>(~size);
        for (const std::uint16_t value : {size, inverse}) {
            out.append(static_cast<char>(value & 0xFF));
            out.append(static_cast<char>(value >> 8));
        }
        out.append(bytes.constData() + at, length);
        at += length;
    } while (at < bytes.size());
    appendbig32(out, adler32(bytes));
    return out;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: depthpost-storedpng IN.png OUT.png\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read().convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) {
        std::fprintf(stderr, "depthpost-storedpng: %s: %s\n", argv[1],
                     qPrintable(reader.errorString()));
        return 1;
    }
    QByteArray rows;
    const auto rowBytes = static_cast<qsizetype>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        rows.append('\0');  // no filter
        rows.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
    }
    QByteArray header;
    appendbig32(header, static_cast<std::uint32_t>(image.width()));
    appendbig32(header, static_cast<std::uint32_t>(image.height()));
    header.append("\x08\x06\x00\x00\x00",
                  5);  // 8 bits, RGBA, deflate, filter method 0, not interlaced
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendchunk(png, "IHDR", header);
    appendchunk(png, "IDAT", stored(rows));
    appendchunk(png, "IEND", {});
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit()) {
        std::fprintf(stderr, "depthpost-storedpng: %s: %s\n", argv[2],
                     qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
