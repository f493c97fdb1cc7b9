// SPDX-License-Identifier: GPL-3.0-or-later
// The core's bytes as Qt text and back, for the window program: it shows the core's text and
// hands paths back through them. The core keeps text as bytes; only these functions decide how
// bytes become characters (depthpost-cli, which has no Qt, writes its JSON by the same rules
// through cli/jsonwriter.h).
#pragma once

#include <QString>
#include <string>

namespace dp {

// Text from the game's files (names, titles): one byte per character, read as Latin-1.
QString gametext(const std::string& bytes);

// Paths, arguments and other text in the core's encoding of them, and back: the system's 8-bit
// encoding on Linux, UTF-8 on Windows (where io hands every path to the system as UTF-16).
QString localtext(const std::string& bytes);
std::string localbytes(const QString& text);

// A path Qt gives (a file dialog's choice, a dropped file) as the core's bytes: localbytes, with
// Qt's '/' turned into the system's separator on Windows.
std::string pathbytes(const QString& path);

// A message of the core (list lines, box texts): its paths are in the core's encoding (see
// localtext), its names plain ASCII. Bytes that are not valid in that encoding are shown as
// Latin-1 rather than lost.
QString messagetext(const std::string& bytes);

}  // namespace dp
