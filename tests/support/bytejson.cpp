// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/bytejson.h"

#include <utility>

#include "io/files.h"

namespace dp::test {
namespace {

// The parser leaves every string as UTF-8 (checked, \u escapes included): here each of
// U+0000..U+00FF becomes its one byte; anything above fails.
bool tobytes(std::string& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
            continue;
        }
        if ((lead != 0xC2 && lead != 0xC3) || at + 1 >= text.size()) return false;
        const auto next = static_cast<unsigned char>(text[++at]);
        if ((next & 0xC0) != 0x80) return false;
        bytes += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
    }
    text = std::move(bytes);
    return true;
}

// Turns every string below value into bytes; on failure names the string that would not go.
bool decodestrings(nlohmann::json& value, std::string& error) {
    if (value.is_string()) {
        std::string& text = value.get_ref<std::string&>();
        if (tobytes(text)) return true;
        error = "the string \"" + text.substr(0, 40) + "\" holds a character above U+00FF";
        return false;
    }
    if (value.is_array()) {
        for (nlohmann::json& item : value) {
            if (!decodestrings(item, error)) return false;
        }
        return true;
    }
    if (value.is_object()) {
        nlohmann::json decoded = nlohmann::json::object();
        for (auto& [name, item] : value.items()) {
            std::string key = name;
            if (!tobytes(key)) {
                error =
                    "the member name \"" + key.substr(0, 40) + "\" holds a character above U+00FF";
                return false;
            }
            if (!decodestrings(item, error)) return false;
            decoded[key] = std::move(item);
        }
        value = std::move(decoded);
    }
    return true;
}

}  // namespace

std::optional<nlohmann::json> readbytejson(const std::string& path, std::string& error) {
    std::string text;
    if (Status read = io::readwholefile(path, text); !read) {
        error = read.message();
        return std::nullopt;
    }
    return parsebytejson(text, path, error);
}

std::optional<nlohmann::json> parsebytejson(const std::string& text, const std::string& name,
                                            std::string& error) {
    // The parser reports a syntax error only by its exception, whose text says where: it is
    // caught here and goes no further.
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& bad) {
        error = name + ": " + bad.what();
        return std::nullopt;
    }
    std::string why;
    if (!decodestrings(document, why)) {
        error = name + ": " + why;
        return std::nullopt;
    }
    return document;
}

const nlohmann::json& member(const nlohmann::json& object, const std::string& name) {
    static const nlohmann::json none;
    if (!object.is_object()) return none;
    const auto found = object.find(name);
    return found == object.end() ? none : *found;
}

}  // namespace dp::test
