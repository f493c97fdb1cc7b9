// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/runrecord.h"

#include <array>
#include <utility>

namespace dp {
namespace {

constexpr std::string_view kFirstLine = "DepthPost update record 1";
constexpr std::string_view kLastLine = "end";

constexpr std::array<std::pair<RunStage, std::string_view>, 5> kStages{{
    {RunStage::writing, "writing"},
    {RunStage::done, "done"},
    {RunStage::cutOff, "cut-off"},
    {RunStage::restoring, "restoring"},
    {RunStage::restored, "restored"},
}};

constexpr char kHex[] = "0123456789ABCDEF";

int hexvalue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string hexbytes(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

std::optional<std::string> frombytes(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexvalue(text[i]);
        const int low = hexvalue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

}  // namespace

std::string printtext(const io::ContentsPrint& print) {
    if (!print.known()) return "unknown";
    return std::to_string(print.size) + ":" + std::to_string(print.hash);
}

bool parseprint(std::string_view text, io::ContentsPrint& print) {
    if (text == "unknown") {
        print = io::ContentsPrint{};
        return true;
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    std::int64_t size = 0;
    std::uint64_t hash = 0;
    if (!parsenumber(text.substr(0, colon), size) || size < 0) return false;
    if (!parsenumber(text.substr(colon + 1), hash)) return false;
    print = io::ContentsPrint{size, hash};
    return true;
}

bool parseprints(std::string_view text, io::ContentsPrint& league, io::ContentsPrint& player) {
    const auto blank = text.find(' ');
    return blank != std::string_view::npos && parseprint(text.substr(0, blank), league) &&
           parseprint(text.substr(blank + 1), player);
}

namespace {

// Splits text into its lines (the last one may lack its '\n').
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string_view::npos) to = text.size();
        result.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return result;
}

// The record that earlier versions wrote: the league file's absolute path, then "after" with
// the prints the run left and "restoring" once an undo had begun.
RunRecord earlierrecord(const std::vector<std::string_view>& all) {
    RunRecord record;
    record.earlierVersion = true;
    record.leagueFile = std::string(all.empty() ? std::string_view() : all.front());
    for (std::size_t i = 1; i < all.size(); ++i) {
        const std::string_view line = all[i];
        if (line == "restoring") {
            record.stage = RunStage::restoring;
        } else if (line.substr(0, 6) == "after ") {
            io::ContentsPrint league;
            io::ContentsPrint player;
            if (parseprints(line.substr(6), league, player)) {
                record.leagueAfter = league;
                record.playerAfter = player;
            }
        }
    }
    return record;
}

}  // namespace

std::string escapedpath(std::string_view path) {
    std::string text;
    text.reserve(path.size());
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < '!' || byte > '~' || byte == '%') {
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<std::string> unescapedpath(std::string_view text) {
    std::string path;
    path.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < '!' || byte > '~') return std::nullopt;
        if (text[i] != '%') {
            path += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexvalue(text[i + 1]);
        const int low = hexvalue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

std::string recordtext(const RunRecord& record) {
    std::string stage;
    for (const auto& [value, name] : kStages) {
        if (value == record.stage) stage = name;
    }
    std::string text;
    text += kFirstLine;
    text += "\nstage " + stage;
    text += "\nleague " + escapedpath(record.leagueFile);
    text += "\nplayer " + escapedpath(record.playerFile);
    text += "\nbefore " + printtext(record.leagueBefore) + " " + printtext(record.playerBefore);
    text += "\nafter " + printtext(record.leagueAfter) + " " + printtext(record.playerAfter);
    if (record.historyRun > 0) text += "\nrun " + std::to_string(record.historyRun);
    for (const RecordedWrite& write : record.writes) {
        text += "\nwrite ";
        text += write.playerFile ? "player " : "league ";
        text += std::to_string(write.position) + " " + hexbytes(write.bytes);
    }
    text += "\n";
    text += kLastLine;
    text += "\n";
    return text;
}

namespace {

// The parsers of the record's fields, one a field name: each reads its value into record (and
// notes in seen what it found), false for a value that is no such field's.
struct Seen {
    bool stage = false;
    bool league = false;
};

bool parsestage(std::string_view value, RunRecord& record, Seen& seen) {
    seen.stage = false;
    for (const auto& [stage, name] : kStages) {
        if (name == value) {
            record.stage = stage;
            seen.stage = true;
        }
    }
    return seen.stage;
}

bool parsegamepath(std::string_view value, std::string& path) {
    std::optional<std::string> unescaped = unescapedpath(value);
    if (!unescaped) return false;
    path = std::move(*unescaped);
    return true;
}

bool parsewrite(std::string_view value, RunRecord& record) {
    // "league|player POSITION HEX"
    const auto second = value.find(' ');
    if (second == std::string_view::npos) return false;
    const auto third = value.find(' ', second + 1);
    if (third == std::string_view::npos) return false;
    RecordedWrite write;
    const std::string_view file = value.substr(0, second);
    if (file != "league" && file != "player") return false;
    write.playerFile = file == "player";
    if (!parsenumber(value.substr(second + 1, third - second - 1), write.position) ||
        write.position < 1) {
        return false;
    }
    std::optional<std::string> bytes = frombytes(value.substr(third + 1));
    if (!bytes) return false;
    write.bytes = std::move(*bytes);
    record.writes.push_back(std::move(write));
    return true;
}

// One "name value" line; a name this version does not know is passed over (a later version's).
bool parsefield(std::string_view name, std::string_view value, RunRecord& record, Seen& seen) {
    if (name == "stage") return parsestage(value, record, seen);
    if (name == "league") {
        seen.league = true;
        return parsegamepath(value, record.leagueFile);
    }
    if (name == "player") return parsegamepath(value, record.playerFile);
    if (name == "before") return parseprints(value, record.leagueBefore, record.playerBefore);
    if (name == "after") return parseprints(value, record.leagueAfter, record.playerAfter);
    if (name == "write") return parsewrite(value, record);
    if (name == "run") return parsenumber(value, record.historyRun) && record.historyRun > 0;
    return true;
}

}  // namespace

std::optional<RunRecord> parserecord(std::string_view text) {
    const std::vector<std::string_view> all = lines(text);
    if (all.empty() || all.front() != kFirstLine) {
        // No version line: an earlier version's record, or no record at all.
        if (all.empty() || all.front().empty() || all.front().front() != '/') return std::nullopt;
        return earlierrecord(all);
    }
    if (all.back() != kLastLine) return std::nullopt;
    RunRecord record;
    Seen seen;
    for (std::size_t i = 1; i + 1 < all.size(); ++i) {
        const std::string_view line = all[i];
        const auto blank = line.find(' ');
        const std::string_view value =
            blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        if (!parsefield(line.substr(0, blank), value, record, seen)) return std::nullopt;
    }
    if (!seen.stage || !seen.league || record.leagueFile.empty()) return std::nullopt;
    return record;
}

}  // namespace dp
