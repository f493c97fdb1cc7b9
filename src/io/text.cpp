// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/text.h"

#include <algorithm>
#include <array>

namespace dp::io {

char asciilower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciilowercase(std::string text) {
    for (char& c : text) c = asciilower(c);
    return text;
}

std::string asciiuppercase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool sameignoringcase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciilower(a[i]) != asciilower(b[i])) return false;
    }
    return true;
}

char pathseparator(PathStyle style) {
    return style == PathStyle::windows ? '\\' : '/';
}

bool ispathseparator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::windows && c == '\\');
}

namespace {

bool isdriveletter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::size_t lastseparator(std::string_view path, PathStyle style) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (ispathseparator(path[i - 1], style)) return i - 1;
    }
    return std::string_view::npos;
}

}  // namespace

std::size_t pathrootlength(std::string_view path, PathStyle style) {
    if (style == PathStyle::posix) return !path.empty() && path[0] == '/' ? 1 : 0;
    if (path.size() >= 2 && isdriveletter(path[0]) && path[1] == ':') {
        return path.size() >= 3 && ispathseparator(path[2], style) ? 3 : 2;
    }
    if (path.size() >= 2 && ispathseparator(path[0], style) && ispathseparator(path[1], style)) {
        // \\server\share\: the server and the share name belong to the root.
        std::size_t at = 2;
        for (int part = 0; part < 2; ++part) {
            while (at < path.size() && !ispathseparator(path[at], style)) ++at;
            if (at < path.size()) ++at;
        }
        return at;
    }
    return !path.empty() && ispathseparator(path[0], style) ? 1 : 0;
}

bool isabsolutepath(std::string_view path, PathStyle style) {
    if (style == PathStyle::posix) return !path.empty() && path[0] == '/';
    if (path.size() >= 3 && isdriveletter(path[0]) && path[1] == ':') {
        return ispathseparator(path[2], style);
    }
    return path.size() >= 2 && ispathseparator(path[0], style) && ispathseparator(path[1], style);
}

std::string folderofpath(const std::string& path, PathStyle style) {
    const std::size_t root = pathrootlength(path, style);
    const std::size_t cut = lastseparator(path, style);
    if (cut == std::string::npos || cut < root) return root > 0 ? path.substr(0, root) : ".";
    if (cut + 1 == root) return path.substr(0, root);  // a name right below the root
    return path.substr(0, cut);
}

std::string nameofpath(const std::string& path, PathStyle style) {
    const std::size_t root = pathrootlength(path, style);
    const std::size_t cut = lastseparator(path, style);
    if (cut == std::string::npos || cut < root) return path.substr(root);
    return path.substr(cut + 1);
}

std::string withseparator(const std::string& folder, PathStyle style) {
    if (!folder.empty() && ispathseparator(folder.back(), style)) return folder;
    if (style == PathStyle::windows && folder.size() == 2 && pathrootlength(folder, style) == 2) {
        return folder;
    }
    std::string joined = folder;
    joined.push_back(pathseparator(style));
    return joined;
}

bool pathwithin(std::string_view path, std::string_view top, PathStyle style) {
    const auto trimmed = [style](std::string_view part) {
        const std::size_t root = std::max<std::size_t>(pathrootlength(part, style), 1);
        while (part.size() > root && ispathseparator(part.back(), style)) part.remove_suffix(1);
        return part;
    };
    path = trimmed(path);
    top = trimmed(top);
    if (top.empty() || path.size() < top.size()) return false;
    for (std::size_t i = 0; i < top.size(); ++i) {
        const char a = path[i];
        const char b = top[i];
        if (style == PathStyle::posix) {
            if (a != b) return false;
        } else if (!(ispathseparator(a, style) && ispathseparator(b, style)) &&
                   asciilower(a) != asciilower(b)) {
            return false;
        }
    }
    return path.size() == top.size() || ispathseparator(top.back(), style) ||
           ispathseparator(path[top.size()], style);
}

bool isforbiddeninname(char c, PathStyle style) {
    if (c == '/' || c == '\0') return true;
    if (style == PathStyle::posix) return false;
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32) return true;
    switch (c) {
        case '\\':
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            return false;
    }
}

bool isvalidfilename(std::string_view name, PathStyle style) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (isforbiddeninname(c, style)) return false;
    }
    if (style == PathStyle::posix) return true;
    if (name.back() == '.' || name.back() == ' ') return false;
    // The device names stay devices whatever follows a dot, and blanks before it too.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    static constexpr std::array<std::string_view, 6> devices{"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view device : devices) {
        if (sameignoringcase(stem, device)) return false;
    }
    // COM1-9 and LPT1-9, and with a superscript 1, 2 or 3 (in UTF-8), which Windows takes for
    // the digit.
    if (stem.size() < 4 || !(sameignoringcase(stem.substr(0, 3), "COM") ||
                             sameignoringcase(stem.substr(0, 3), "LPT"))) {
        return true;
    }
    const std::string_view number = stem.substr(3);
    const bool digit = number.size() == 1 && number[0] >= '1' && number[0] <= '9';
    const bool superscript = number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
    return !digit && !superscript;
}

std::string withouttrailingblanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

std::string withoutpadding(std::string_view text) {
    return withouttrailingblanks(text.substr(0, text.find('\0')));
}

void appendshownbytes(std::string& shown, std::string_view text, LineBreaks breaks) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto plain = [breaks](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return !(byte < 0x20 || byte == 0x7F) || (c == '\n' && breaks == LineBreaks::kept);
    };
    // Runs of plain bytes, nearly every line whole, are appended at once.
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = from;
        while (to < text.size() && plain(text[to])) ++to;
        shown.append(text, from, to - from);
        if (to == text.size()) break;
        const auto byte = static_cast<unsigned char>(text[to]);
        const char hex[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        shown.append(hex, sizeof hex);
        from = to + 1;
    }
}

std::string shownbytes(std::string_view text, LineBreaks breaks) {
    std::string shown;
    shown.reserve(text.size());
    appendshownbytes(shown, text, breaks);
    return shown;
}

namespace {

// The length of the UTF-8 sequence of one character that begins text, or 0 when text does not
// begin with a whole one in its shortest form (RFC 3629: U+0000..U+10FFFF without surrogates).
std::size_t utf8sequence(std::string_view text) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // the second byte's range, which rules out the longer forms
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // below: a character that fits in two bytes
        if (lead == 0xED) high = 0x9F;  // above: the surrogates U+D800..U+DFFF
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // below: a character that fits in three bytes
        if (lead == 0xF4) high = 0x8F;  // above: beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t at = 2; at < length; ++at) {
        if ((byte(at) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

void appendlatin1asutf8(std::string& utf8, std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
}

void appendutf8orreplacement(std::string& utf8, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = utf8sequence(bytes);
        if (length == 0) {
            utf8 += "\xEF\xBF\xBD";
            bytes.remove_prefix(1);
        } else {
            utf8.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
}

std::size_t wholeutf8prefix(std::string_view bytes) {
    // The last character's lead byte, within the last four bytes.
    for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto lead = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((lead & 0xC0) == 0x80) continue;  // a continuation byte
        std::size_t length = 1;
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        if (lead >= 0xE0 && lead <= 0xEF) length = 3;
        if (lead >= 0xF0 && lead <= 0xF4) length = 4;
        return back < length ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

bool isutf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = utf8sequence(bytes);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

}  // namespace dp::io
