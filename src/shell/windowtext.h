// Turning the core's bytes into text on screen, and twips into pixels.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <string>

namespace dp {

// Text from the game's files (names, titles): one byte per character, shown as Latin-1.
QString gametext(const std::string& bytes);

// A message of the core (list lines, box texts): its paths are in the system's 8-bit
// encoding, its names plain ASCII. Bytes that are not valid in the system encoding are
// shown as Latin-1 rather than lost.
QString messagetext(const std::string& bytes);

// Paths between the file dialogs and the core.
QString pathtext(const std::string& path);
std::string pathbytes(const QString& path);

// The windows' font: the system's, at the old desktop's 8.25 points, the size their captions
// and texts were laid out for.
QFont windowfont();

// Twips (1/1440 inch) to pixels at the primary screen's logical resolution: 15 twips a pixel
// at 96 dpi. A rectangle keeps its edges where they fall, so neighbours stay aligned.
int twips(int value);
QRect twipsrect(int x, int y, int width, int height);

}  // namespace dp
