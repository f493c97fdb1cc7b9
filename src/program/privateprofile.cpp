// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/privateprofile.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "io/files.h"
#include "io/text.h"

namespace dp {
namespace {

constexpr std::string_view kNewLine = "\r\n";

bool isblank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimleadingblanks(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && isblank(text[start])) ++start;
    return text.substr(start);
}

std::string_view trimtrailingblanks(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && isblank(text[end - 1])) --end;
    return text.substr(0, end);
}

std::string_view trimblanks(std::string_view text) {
    return trimtrailingblanks(trimleadingblanks(text));
}

// Without one pair of matching quotes (" or ') that encloses text.
std::string_view unquoted(std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front()) {
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

// A stored value as the reader hands it out: blanks at both ends removed, then the quotes.
std::string_view unquotedvalue(std::string_view text) {
    return unquoted(trimblanks(text));
}

// The caller's default as the reader hands it out: only its trailing blanks go.
std::string_view unquoteddefault(std::string_view text) {
    return unquoted(trimtrailingblanks(text));
}

enum class LineKind { blank, header, entry };

// One line of the file, as offsets into the file's bytes.
struct Line {
    std::size_t begin = 0;       // first byte of the line
    std::size_t contentEnd = 0;  // end of the line without its "\n" or "\r\n"
    std::size_t end = 0;         // after the line ending (== contentEnd on a last open line)
    LineKind kind = LineKind::blank;
    std::string_view name;  // section name or key, blanks at both ends removed
    // For an entry: where the text after its '=' starts; for a key without '=', the end of
    // the key.
    std::size_t valueBegin = 0;
    bool hasequals = false;

    bool hasending() const { return end > contentEnd; }
};

Line classify(std::string_view text, std::size_t begin, std::size_t contentEnd, std::size_t end) {
    Line line;
    line.begin = begin;
    line.contentEnd = contentEnd;
    line.end = end;
    line.valueBegin = contentEnd;
    const std::string_view content = text.substr(begin, contentEnd - begin);
    const std::string_view stripped = trimleadingblanks(content);
    if (trimblanks(stripped).empty()) return line;

    if (stripped.front() == '[') {
        const std::size_t close = stripped.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            line.kind = LineKind::header;
            line.name = trimblanks(stripped.substr(1, close - 1));
            return line;
        }
    }
    line.kind = LineKind::entry;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        // A bare key: a write gives it its '=' right after the key.
        line.name = trimblanks(content);
        line.valueBegin =
            begin + static_cast<std::size_t>(line.name.data() - content.data()) + line.name.size();
    } else {
        line.name = trimblanks(content.substr(0, equals));
        line.valueBegin = begin + equals + 1;
        line.hasequals = true;
    }
    return line;
}

std::vector<Line> splitlines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t newline = text.find('\n', begin);
        std::size_t contentEnd;
        std::size_t end;
        if (newline == std::string_view::npos) {
            contentEnd = end = text.size();
        } else {
            end = newline + 1;
            contentEnd = (newline > begin && text[newline - 1] == '\r') ? newline - 1 : newline;
        }
        lines.push_back(classify(text, begin, contentEnd, end));
        begin = end;
    }
    return lines;
}

// Lines [header + 1, bodyEnd) are the body of the section whose header is line `header`.
struct SectionSpan {
    std::size_t header = 0;
    std::size_t bodyEnd = 0;
};

std::optional<SectionSpan> findsection(const std::vector<Line>& lines, std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::header || !io::sameignoringcase(lines[i].name, name))
            continue;
        SectionSpan span{i, i + 1};
        while (span.bodyEnd < lines.size() && lines[span.bodyEnd].kind != LineKind::header) {
            ++span.bodyEnd;
        }
        return span;
    }
    return std::nullopt;
}

// The line of key in section. A lookup (withbare false) takes only lines with an '='; a store
// (withbare true) also takes a line that holds just the key, and gives it its '='.
std::optional<std::size_t> findentry(const std::vector<Line>& lines, const SectionSpan& section,
                                     std::string_view key, bool withbare) {
    for (std::size_t i = section.header + 1; i < section.bodyEnd; ++i) {
        const Line& line = lines[i];
        if (line.kind == LineKind::entry && (line.hasequals || withbare) &&
            io::sameignoringcase(line.name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

bool holdslinebreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A key whose first non-blank byte is '[' would make its entry line read back as a section
// header, taking the entries below it away from their section.
bool startslikeheader(std::string_view key) {
    const std::size_t first = key.find_first_not_of(" \t");
    return first != std::string_view::npos && key[first] == '[';
}

// The file's bytes after storing value for key in section.
std::string withentry(const std::string& text, std::string_view section, std::string_view key,
                      std::string_view value) {
    const std::vector<Line> lines = splitlines(text);
    const std::optional<SectionSpan> span = findsection(lines, trimblanks(section));

    std::string entry(key);
    entry += '=';
    entry += value;

    if (!span) {
        std::string out = text;
        if (!out.empty() && out.back() != '\n') out += kNewLine;
        out += '[';
        out += section;
        out += ']';
        out += kNewLine;
        out += entry;
        out += kNewLine;
        return out;
    }

    if (const std::optional<std::size_t> found =
            findentry(lines, *span, trimblanks(key), /*withbare=*/true)) {
        const Line& line = lines[*found];
        std::string out = text.substr(0, line.valueBegin);
        if (!line.hasequals) out += '=';
        out += value;
        out.append(text, line.contentEnd, std::string::npos);
        return out;
    }

    // After the section's last non-blank line; the header when the section has no entries.
    std::size_t last = span->header;
    for (std::size_t i = span->header + 1; i < span->bodyEnd; ++i) {
        if (lines[i].kind != LineKind::blank) last = i;
    }
    const Line& after = lines[last];
    std::string out = text.substr(0, after.end);
    if (!after.hasending()) out += kNewLine;
    out += entry;
    out += kNewLine;
    out.append(text, after.end, std::string::npos);
    return out;
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {
    const bool exists = io::isregularfile(path_);
    // Something at path that is not a file (a named pipe, a folder) is neither read nor
    // replaced, and no path is no file.
    if (path_.empty() || (!exists && io::pathexists(path_))) {
        readable_ = false;
        return;
    }
    if (exists && !io::readwholefile(path_, text_)) {
        text_.clear();
        readable_ = false;
    }
}

std::string ProfileFile::get(const std::string& section, const std::string& key,
                             const std::string& defaultValue, int size) const {
    if (size <= 0) return std::string();
    const std::size_t limit = static_cast<std::size_t>(size) - 1;
    const std::vector<Line> lines = splitlines(text_);
    if (const auto span = findsection(lines, trimblanks(section))) {
        if (const auto found = findentry(lines, *span, trimblanks(key), /*withbare=*/false)) {
            const Line& line = lines[*found];
            const std::string_view value =
                std::string_view(text_).substr(line.valueBegin, line.contentEnd - line.valueBegin);
            return std::string(unquotedvalue(value).substr(0, limit));
        }
    }
    return std::string(unquoteddefault(defaultValue).substr(0, limit));
}

bool ProfileFile::set(const std::string& section, const std::string& key,
                      const std::string& value) {
    if (holdslinebreak(section) || holdslinebreak(key) || holdslinebreak(value)) return false;
    if (startslikeheader(key) || trimblanks(section).empty()) return false;
    std::string updated = withentry(text_, trimleadingblanks(section), trimleadingblanks(key),
                                    trimleadingblanks(value));
    // A store that leaves the bytes as they are costs no write: saving the same settings
    // again is the common case.
    if (updated == text_) return true;
    text_ = std::move(updated);
    changed_ = true;
    return true;
}

bool ProfileFile::save() {
    if (!changed_) return true;
    if (!readable_) return false;
    if (!io::writewholefile(path_, text_)) return false;
    changed_ = false;
    return true;
}

std::string getprivateprofilestring(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, int size,
                                    const std::string& path) {
    if (size <= 0) return std::string();
    return ProfileFile(path).get(section, key, defaultValue, size);
}

bool writeprivateprofilestring(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    ProfileFile file(path);
    return file.set(section, key, value) && file.save();
}

}  // namespace dp
