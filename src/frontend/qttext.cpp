// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/qttext.h"

#include <QByteArray>
#include <QStringDecoder>

namespace dp {

QString gametext(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString localtext(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string localbytes(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

QString messagetext(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::System);
    QString text =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) return gametext(bytes);
    return text;
}

}  // namespace dp
