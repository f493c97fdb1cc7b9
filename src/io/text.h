// SPDX-License-Identifier: GPL-3.0-or-later
// Rules for byte text that every layer shares: the letter case of ASCII letters (only A-Z and
// a-z change; every other byte, those above 127 too, stays as it is) and the parts of a
// '/'-separated path. Pure text operations: nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>

namespace dp::io {

char asciilower(char c);
std::string asciilowercase(std::string text);
std::string asciiuppercase(std::string text);

// True when a and b are the same but for the letter case of ASCII letters.
bool sameignoringcase(std::string_view a, std::string_view b);

// The folder part of path, without a trailing '/': "." when path holds no '/', "/" for a name
// right below the root.
std::string folderofpath(const std::string& path);

// The part of path after its last '/' (all of path when it holds none).
std::string nameofpath(const std::string& path);

}  // namespace dp::io
