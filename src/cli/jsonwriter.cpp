// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/jsonwriter.h"

#include <cstdio>

#include "io/text.h"

namespace dp::cli {
namespace {

// A string's JSON form: the quotation mark, the backslash and the control characters escaped,
// everything else as it is.
void appendquoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace

void JsonWriter::newline() {
    text_ += '\n';
    text_.append(static_cast<std::size_t>(depth_) * 4, ' ');
}

void JsonWriter::beforevalue() {
    if (afterkey_) {
        afterkey_ = false;
        return;
    }
    if (depth_ == 0) return;
    if (!first_) text_ += ',';
    first_ = false;
    newline();
}

void JsonWriter::key(std::string_view name) {
    beforevalue();
    appendquoted(text_, name);
    text_ += ": ";
    afterkey_ = true;
}

void JsonWriter::beginobject() {
    beforevalue();
    text_ += '{';
    ++depth_;
    first_ = true;
}

void JsonWriter::endobject() {
    --depth_;
    newline();
    text_ += '}';
    first_ = false;
}

void JsonWriter::beginarray() {
    beforevalue();
    text_ += '[';
    ++depth_;
    first_ = true;
}

void JsonWriter::endarray() {
    --depth_;
    newline();
    text_ += ']';
    first_ = false;
}

void JsonWriter::value(std::int64_t number) {
    beforevalue();
    text_ += std::to_string(number);
}

void JsonWriter::value(bool flag) {
    beforevalue();
    text_ += flag ? "true" : "false";
}

void JsonWriter::text(std::string_view utf8) {
    beforevalue();
    appendquoted(text_, utf8);
}

void JsonWriter::gametext(std::string_view bytes) {
    std::string utf8;
    io::appendlatin1asutf8(utf8, bytes);
    text(utf8);
}

void JsonWriter::localtext(std::string_view bytes) {
    std::string utf8;
    io::appendutf8orreplacement(utf8, bytes);
    text(utf8);
}

void JsonWriter::messagetext(std::string_view bytes) {
    if (io::isutf8(bytes)) {
        text(bytes);
    } else {
        gametext(bytes);
    }
}

void JsonWriter::null() {
    beforevalue();
    text_ += "null";
}

}  // namespace dp::cli
