// SPDX-License-Identifier: GPL-3.0-or-later
// The record of an update run, kept beside its backups (leagueBackupPath + ".source"; while the
// run is under way, + ".source.new" beside the new backups). It says which league the backups
// belong to and how far the run got, so that every later command can tell a run that was cut
// off from a league that the game has played on since, and bring a cut-off run to one whole
// state: the state before the run, or the state the run meant to leave.
//
// The text is one field a line, "name value", ending in "end": a record that lacks its last
// line is damaged. Paths are stored with every byte outside '!'..'~', and '%' itself, written
// as %XX, so that any path (a newline, a blank, bytes that are not UTF-8) reads back as it was.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/files.h"

namespace dp {

enum class RunStage {
    writing,    // the new backups are complete and flushed; the game files are being written
    done,       // the run wrote everything (after holds what it left), or wrote nothing
    cutOff,     // the run was cut off and the league was changed since: what it left is unknown
    restoring,  // an undo is writing the backups back into the game files
    restored,   // an undo wrote both files back and flushed them; only deleting the backups is left
};

// One run of bytes the run writes into a game file, as it will stand there afterwards.
struct RecordedWrite {
    bool playerFile = false;    // the player file; else the league file
    std::int64_t position = 0;  // 1-based
    std::string bytes;
    bool operator==(const RecordedWrite&) const = default;
};

struct RunRecord {
    RunStage stage = RunStage::done;
    // The game files the backups were made from, with every link resolved (io::resolvedpath).
    std::string leagueFile;
    std::string playerFile;  // empty in a record of an earlier version
    // What the backups hold, and so what the game files held before the run (unknown in a
    // record of an earlier version).
    io::ContentsPrint leagueBefore;
    io::ContentsPrint playerBefore;
    // What the run leaves in the game files: known before its first write. Unknown: the record
    // cannot show that the files are still the run's own.
    io::ContentsPrint leagueAfter;
    io::ContentsPrint playerAfter;
    // With writing: every byte run it writes, so that a cut-off run's half-written files can be
    // told from files that someone else changed.
    std::vector<RecordedWrite> writes;
    // A restore from the league's history (history.h): the number of the run whose state before
    // it the backups hold; 0 for the backups of the last update run.
    int historyRun = 0;
    // A record of an earlier version: its league is named by a text-normalised absolute path.
    bool earlierVersion = false;

    bool operator==(const RunRecord&) const = default;
};

// The record as text.
std::string recordtext(const RunRecord& record);

// Reads a record; nothing when the text is no whole record. A record of an earlier version
// (the league's path on the first line, then optional "after" and "restoring" lines) is read
// too, with earlierVersion set.
std::optional<RunRecord> parserecord(std::string_view text);

// The texts of the record's values, which the history's entries (history.h) write too: a contents
// print as "SIZE:HASH" ("unknown" when it is not known), two prints as "LEAGUE PLAYER" with one
// blank between, and a whole number in decimal. Reading gives false for a text that is no such
// value (a number must fill the text).
std::string printtext(const io::ContentsPrint& print);
bool parseprint(std::string_view text, io::ContentsPrint& print);
bool parseprints(std::string_view text, io::ContentsPrint& league, io::ContentsPrint& player);
template <typename Number>
bool parsenumber(std::string_view text, Number& number) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size();
}

// path with the bytes outside '!'..'~', and '%', written as %XX; and back (nothing for a text
// that is not such an escaping).
std::string escapedpath(std::string_view path);
std::optional<std::string> unescapedpath(std::string_view text);

}  // namespace dp
