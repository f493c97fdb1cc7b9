// SPDX-License-Identifier: GPL-3.0-or-later
// The core's bytes as Qt text and back, for both front ends: the window program shows the
// core's text and hands paths back through them, depthpost-cli prints its JSON through them
// (its arguments it takes as bytes itself). The core keeps text as bytes; only these functions
// decide how bytes become characters.
#pragma once

#include <QString>
#include <string>

namespace dp {

// Text from the game's files (names, titles): one byte per character, read as Latin-1.
QString gametext(const std::string& bytes);

// Paths, arguments and other text in the system's 8-bit encoding, and back.
QString localtext(const std::string& bytes);
std::string localbytes(const QString& text);

// A message of the core (list lines, box texts): its paths are in the system's 8-bit
// encoding, its names plain ASCII. Bytes that are not valid in the system encoding are
// shown as Latin-1 rather than lost.
QString messagetext(const std::string& bytes);

}  // namespace dp
