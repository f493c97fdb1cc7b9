#include "program/privateprofile.h"

#include <cstddef>
#include <optional>
#include <string_view>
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

std::string_view trimblanks(std::string_view text) {
    text = trimleadingblanks(text);
    std::size_t end = text.size();
    while (end > 0 && isblank(text[end - 1])) --end;
    return text.substr(0, end);
}

// A value as the reader hands it out: blanks at both ends removed, then one pair of
// matching enclosing quotes.
std::string_view unquotedvalue(std::string_view text) {
    text = trimblanks(text);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front()) {
        text = text.substr(1, text.size() - 2);
    }
    return text;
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

std::optional<std::size_t> findentry(const std::vector<Line>& lines, const SectionSpan& section,
                                     std::string_view key) {
    for (std::size_t i = section.header + 1; i < section.bodyEnd; ++i) {
        if (lines[i].kind == LineKind::entry && io::sameignoringcase(lines[i].name, key)) return i;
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

    if (const std::optional<std::size_t> found = findentry(lines, *span, trimblanks(key))) {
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

std::string getprivateprofilestringfrom(std::string_view text, const std::string& section,
                                        const std::string& key, const std::string& defaultValue,
                                        int size) {
    if (size <= 0) return std::string();
    const std::size_t limit = static_cast<std::size_t>(size) - 1;
    const std::vector<Line> lines = splitlines(text);
    if (const auto span = findsection(lines, trimblanks(section))) {
        if (const auto found = findentry(lines, *span, trimblanks(key))) {
            const Line& line = lines[*found];
            const std::string_view value =
                text.substr(line.valueBegin, line.contentEnd - line.valueBegin);
            return std::string(unquotedvalue(value).substr(0, limit));
        }
    }
    return std::string(unquotedvalue(defaultValue).substr(0, limit));
}

std::string getprivateprofilestring(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, int size,
                                    const std::string& path) {
    if (size <= 0) return std::string();
    std::string text;
    (void)io::readwholefile(path, text);  // a file that cannot be read holds no entries
    return getprivateprofilestringfrom(text, section, key, defaultValue, size);
}

bool writeprivateprofilestring(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    if (holdslinebreak(section) || holdslinebreak(key) || holdslinebreak(value)) return false;
    if (startslikeheader(key)) return false;

    // A missing file starts out empty; an existing one that cannot be read is not replaced,
    // so that a passing read failure never wipes the other leagues' settings. Something that
    // is not a file (a named pipe, a folder) is not replaced either, and no path is no file.
    if (path.empty()) return false;
    std::string text;
    const bool exists = io::isregularfile(path);
    if (!exists && io::pathexists(path)) return false;
    if (exists && !io::readwholefile(path, text)) return false;

    const std::string updated = withentry(text, trimleadingblanks(section), trimleadingblanks(key),
                                          trimleadingblanks(value));
    // A file that already holds the entry as it would be written is left as it is: saving the
    // same settings again costs no write and no flush.
    if (exists && updated == text) return true;
    return static_cast<bool>(io::writewholefile(path, updated));
}

}  // namespace dp
