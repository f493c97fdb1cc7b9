// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/qttext.h"

#include <QByteArray>
#include <QDir>
#include <QStringDecoder>

namespace dp {

// The explicit length keeps zero bytes inside the text. Latin-1 has a character for every byte, so
// this cannot fail, which makes it messagetext's fallback.
QString gametext(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

#ifdef _WIN32
QString localtext(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string localbytes(const QString& text) {
    return text.toUtf8().toStdString();
}

// Must name the same encoding as localtext in this branch, since messagetext decodes with it.
constexpr QStringDecoder::Encoding kCoreEncoding = QStringDecoder::Utf8;
#else
QString localtext(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string localbytes(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

constexpr QStringDecoder::Encoding kCoreEncoding = QStringDecoder::System;
#endif

std::string pathbytes(const QString& path) {
    return localbytes(QDir::toNativeSeparators(path));
}

QString messagetext(const std::string& bytes) {
    QStringDecoder decoder(kCoreEncoding);
    QString text =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // One bad byte switches the whole message: in UTF-8 a lone E9 is invalid, so all of it is read
    // as Latin-1 and E9 shows as é.
    if (decoder.hasError()) return gametext(bytes);
    return text;
}

}  // namespace dp
