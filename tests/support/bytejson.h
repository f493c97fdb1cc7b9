// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the test data files (tests/data) that hold raw bytes as JSON strings, one character
// per byte (Latin-1): every character of every string, member names included, must lie in
// U+0000..U+00FF and comes back as the one byte of that value.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace dp::test {

// The document in the file at path with its strings turned into bytes; nothing when the file
// cannot be read, is not JSON or holds a character above U+00FF, and then error says so,
// naming the file. Throws nothing.
std::optional<nlohmann::json> readbytejson(const std::string& path, std::string& error);

// The same for a document in text; error names it as name.
std::optional<nlohmann::json> parsebytejson(const std::string& text, const std::string& name,
                                            std::string& error);

// The member called name of object, or a null value when there is none (or object is none).
const nlohmann::json& member(const nlohmann::json& object, const std::string& name);

}  // namespace dp::test
