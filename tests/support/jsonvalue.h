// SPDX-License-Identifier: GPL-3.0-or-later
// A small JSON reader for the test data files (tests/data) of the core's tests, which build
// and run without Qt (the tests of depthpost-cli and the windows read JSON with Qt's reader).
// Strings are read as bytes: every \uXXXX escape and every character (UTF-8) must lie in
// U+0000..U+00FF and becomes the one byte of that value, so that raw bytes written as one JSON
// character per byte (Latin-1) come back unchanged. Anything else makes the parse fail with a
// message, never throw.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dp::test {

// Holds one JSON value as a tree that owns all its strings, items and members, and reads such a
// tree from text by recursive descent. parse runs one Parser over the text: value picks the kind
// from the first character, fills the JsonValue it is handed in place and calls itself for items
// and members. The steps share one position, at, which only moves forward, and one error, which
// ends the whole parse. A reader then walks the finished tree by operator[] and the accessors,
// which change nothing.
class JsonValue {
  public:
    enum class Kind { null, boolean, number, string, array, object };

    // The accessors below do not check the kind: asked for another kind than the value has, they
    // give the default of that field (false, 0, an empty string or array). Check kind() first
    // where the difference matters.
    Kind kind() const { return kind_; }
    bool isnull() const { return kind_ == Kind::null; }
    bool boolean() const { return boolean_; }
    double number() const { return number_; }
    const std::string& string() const { return string_; }
    const std::vector<JsonValue>& array() const { return array_; }

    // The member called name, or a null value when there is none.
    const JsonValue& operator[](const std::string& name) const {
        // One shared null stands for every absent member. As object_ is empty in a value that is
        // not an object, lookups can be chained: value["a"]["b"] gives null even when "a" is
        // absent.
        static const JsonValue none;
        auto found = object_.find(name);
        return found == object_.end() ? none : found->second;
    }
    // Tells a member written as null from one that is absent, which operator[] cannot.
    bool has(const std::string& name) const { return object_.count(name) != 0; }

    // Parses text; on failure returns nothing and sets error.
    static std::optional<JsonValue> parse(std::string_view text, std::string& error) {
        // The parser only views text; the tree gets copies, so text need not outlive this call.
        Parser parser{text, 0, {}};
        JsonValue value;
        if (!parser.value(value, 0) || !parser.end()) {
            // An empty error here means that value succeeded and end found something left, as in
            // "1 2". The offset is where the parser stood when it gave up, often just past the
            // offending character.
            error = parser.error.empty() ? "trailing text" : parser.error;
            error += " at offset " + std::to_string(parser.at);
            return std::nullopt;
        }
        return value;
    }

  private:
    struct Parser {
        std::string_view text;
        std::size_t at;
        std::string error;

        // Returns false so that a caller can fail in one statement, and keeps the first reason,
        // the one closest to the cause.
        bool fail(const char* why) {
            if (error.empty()) error = why;
            return false;
        }
        void skipspace() {
            while (at < text.size() &&
                   (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
                ++at;
            }
        }
        bool end() {
            skipspace();
            return at == text.size();
        }
        bool literal(std::string_view word) {
            if (text.substr(at, word.size()) != word) return fail("unknown literal");
            at += word.size();
            return true;
        }
        // Appends one digit to out, so out must start at 0: the digits 0, 0, e, 9 give 0, 0, 14
        // and 14 * 16 + 9 = 233.
        bool hexdigit(char c, unsigned& out) {
            if (c >= '0' && c <= '9')
                out = out * 16 + static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out = out * 16 + static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out = out * 16 + static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
            return true;
        }
        bool string(std::string& out) {
            // Both callers have checked that at is on the quote, so it is stepped over unseen.
            // Characters are appended to out, which they pass in empty.
            ++at;  // opening quote
            while (true) {
                if (at >= text.size()) return fail("unterminated string");
                const char c = text[at++];
                if (c == '"') return true;
                if (static_cast<unsigned char>(c) >= 0x80) {
                    // UTF-8: only the two-byte forms of U+0080..U+00FF stand for a byte.
                    const auto lead = static_cast<unsigned char>(c);
                    // The bounds check must come before text[at] is read: the lead byte may be the
                    // last of the text.
                    if ((lead != 0xC2 && lead != 0xC3) || at >= text.size() ||
                        (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
                        return fail("character above U+00FF or bad UTF-8 in a byte string");
                    }
                    out += static_cast<char>(((lead & 0x03) << 6) |
                                             (static_cast<unsigned char>(text[at++]) & 0x3F));
                    continue;
                }
                if (c != '\\') {
                    out += c;
                    continue;
                }
                if (at >= text.size()) return fail("unterminated escape");
                const char e = text[at++];
                switch (e) {
                    case '"':
                        out += '"';
                        break;
                    case '\\':
                        out += '\\';
                        break;
                    case '/':
                        out += '/';
                        break;
                    case 'b':
                        out += '\b';
                        break;
                    case 'f':
                        out += '\f';
                        break;
                    case 'n':
                        out += '\n';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'u': {
                        // Checked once for all four digits, so that the loop below can read
                        // without looking at the end.
                        if (at + 4 > text.size()) return fail("short \\u escape");
                        unsigned code = 0;
                        for (int i = 0; i < 4; ++i) {
                            if (!hexdigit(text[at++], code)) return fail("bad \\u escape");
                        }
                        if (code > 0xFF) return fail("character above U+00FF in a byte string");
                        out += static_cast<char>(code);
                        break;
                    }
                    default:
                        return fail("unknown escape");
                }
            }
        }
        // Reads the value at the current position into out and leaves at just behind it; on
        // failure out may be half filled, and parse drops it. The limit on depth bounds the
        // recursion and so the stack: the outermost value has depth 0, so 65 arrays within each
        // other still pass if the innermost is empty, and anything inside that one fails.
        bool value(JsonValue& out, int depth) {
            if (depth > 64) return fail("nested too deeply");
            skipspace();
            if (at >= text.size()) return fail("value expected");
            const char c = text[at];
            if (c == 'n') return literal("null");
            if (c == 't') {
                out.kind_ = Kind::boolean;
                out.boolean_ = true;
                return literal("true");
            }
            if (c == 'f') {
                out.kind_ = Kind::boolean;
                return literal("false");
            }
            if (c == '"') {
                out.kind_ = Kind::string;
                return string(out.string_);
            }
            if (c == '[') {
                out.kind_ = Kind::array;
                ++at;
                skipspace();
                // The empty array is settled before the loop, which demands a value each time
                // round. That is also why a trailing comma fails: in "[1,]" the second round meets
                // ']' as a value.
                if (at < text.size() && text[at] == ']') return ++at, true;
                while (true) {
                    // The item is parsed where it will stay, without a copy. The reference from
                    // back() holds during the call, which adds only to the item's own array_,
                    // never to this one.
                    out.array_.emplace_back();
                    if (!value(out.array_.back(), depth + 1)) return false;
                    skipspace();
                    if (at < text.size() && text[at] == ',') {
                        ++at;
                        continue;
                    }
                    if (at < text.size() && text[at] == ']') return ++at, true;
                    return fail("',' or ']' expected");
                }
            }
            if (c == '{') {
                out.kind_ = Kind::object;
                ++at;
                skipspace();
                if (at < text.size() && text[at] == '}') return ++at, true;
                while (true) {
                    // A comma leads back here, so a '}' right after it fails with "member name
                    // expected".
                    skipspace();
                    if (at >= text.size() || text[at] != '"') return fail("member name expected");
                    std::string name;
                    if (!string(name)) return false;
                    skipspace();
                    if (at >= text.size() || text[at] != ':') return fail("':' expected");
                    ++at;
                    if (!value(out.object_[name], depth + 1)) return false;
                    skipspace();
                    if (at < text.size() && text[at] == ',') {
                        ++at;
                        continue;
                    }
                    if (at < text.size() && text[at] == '}') return ++at, true;
                    return fail("',' or '}' expected");
                }
            }
            if (c == '-' || (c >= '0' && c <= '9')) {
                const std::size_t start = at;
                // Takes the longest run of characters that a number may contain, in whatever
                // order, and leaves the judgement to strtod. The copy in digits gives strtod the
                // terminating zero that a string_view lacks.
                while (at < text.size() && std::string_view("+-.eE0123456789").find(text[at]) !=
                                               std::string_view::npos) {
                    ++at;
                }
                const std::string digits(text.substr(start, at - start));
                char* stop = nullptr;
                out.kind_ = Kind::number;
                out.number_ = std::strtod(digits.c_str(), &stop);
                // strtod must have used the whole run: for "1-2" it stops after the 1, for a lone
                // "-" it uses nothing, and both fail.
                if (stop != digits.c_str() + digits.size()) return fail("bad number");
                return true;
            }
            return fail("unexpected character");
        }
    };

    // The kind says which one of the fields below counts; the others keep their defaults.
    Kind kind_ = Kind::null;
    bool boolean_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<JsonValue> array_;
    std::map<std::string, JsonValue> object_;
};

}  // namespace dp::test
