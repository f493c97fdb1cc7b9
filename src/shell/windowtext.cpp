#include "shell/windowtext.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStringDecoder>
#include <cmath>

namespace dp {
namespace {

double logicaldpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

}  // namespace

QString gametext(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString messagetext(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::System);
    QString text =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) return gametext(bytes);
    return text;
}

QString pathtext(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

std::string pathbytes(const QString& path) {
    return path.toLocal8Bit().toStdString();
}

QFont windowfont() {
    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    return font;
}

int twips(int value) {
    return static_cast<int>(std::lround(value * logicaldpi() / 1440.0));
}

QRect twipsrect(int x, int y, int width, int height) {
    const int left = twips(x);
    const int top = twips(y);
    return QRect(left, top, twips(x + width) - left, twips(y + height) - top);
}

}  // namespace dp
