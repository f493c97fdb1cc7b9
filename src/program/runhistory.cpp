// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/runhistory.h"

#include <utility>

#include "io/files.h"
#include "io/text.h"
#include "league/leaguefile.h"
#include "program/playernames.h"
#include "updates/applyupdates.h"
#include "updates/backup.h"

namespace dp {
namespace {

std::string count(const HistoryEntry& entry, FileOutcome outcome, const char* word) {
    int n = 0;
    for (const HistoryFile& file : entry.files) {
        if (file.outcome == static_cast<int>(outcome) && !file.teamName.empty()) ++n;
    }
    return std::to_string(n) + " " + word;
}

std::string diskwords(std::int64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    if (bytes < 1024 * 1024) return std::to_string((bytes + 512) / 1024) + " KB";
    const std::int64_t tenths = (bytes * 10 + 512 * 1024) / (1024 * 1024);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

const char* sincewords(LeagueSince since) {
    switch (since) {
        case LeagueSince::asLeft:
            return "as the run left it";
        case LeagueSince::asBefore:
            return "as before the run";
        case LeagueSince::changed:
            return "changed since";
        case LeagueSince::unknown:
            break;
    }
    return "unknown";
}

}  // namespace

RunHistory runhistory(const std::string& leagueFile, const std::string& backupFolder) {
    RunHistory result;
    const LeagueFileNames names = leaguefilenames(leagueFile);
    const BackupPair pair = backuppair(backupFolder, names.leagueName);
    if (pair.league.empty()) return result;
    result.history = historyofleague(backupfiles(pair.league, pair.player),
                                     GivenLeague{names.leagueFile, names.playerFile});
    io::ContentsPrint league;
    io::ContentsPrint player;
    const bool known =
        io::printoffile(names.leagueFile, league) && io::printoffile(names.playerFile, player);
    for (const HistoryEntry& entry : result.history.entries) {
        LeagueSince since = LeagueSince::unknown;
        if (known) {
            since = league == entry.leagueAfter && player == entry.playerAfter ? LeagueSince::asLeft
                    : league == entry.leagueBefore && player == entry.playerBefore
                        ? LeagueSince::asBefore
                        : LeagueSince::changed;
        }
        result.since.push_back(since);
    }
    return result;
}

HistoryColumns historycolumns(const HistoryEntry& entry, LeagueSince since) {
    return {std::to_string(entry.number),
            historytime(entry.time),
            entry.inputFolder,
            count(entry, FileOutcome::applied, "updated"),
            count(entry, FileOutcome::refused, "refused"),
            count(entry, FileOutcome::skipped, "skipped"),
            sincewords(since),
            diskwords(entry.diskBytes)};
}

HistoryColumns historyheadings() {
    return {"Run",     "Date",    "Input folder", "Updated",
            "Refused", "Skipped", "League since", "On disk"};
}

std::vector<std::string> historyteamlines(const HistoryEntry& entry) {
    std::vector<std::string> lines;
    const std::pair<FileOutcome, const char*> kinds[] = {
        {FileOutcome::applied, "Updated: "},
        {FileOutcome::refused, "Refused: "},
        {FileOutcome::skipped, "Skipped: "},
    };
    for (const auto& [outcome, heading] : kinds) {
        std::string line;
        for (const HistoryFile& file : entry.files) {
            if (file.outcome != static_cast<int>(outcome) || file.teamName.empty()) continue;
            if (!line.empty()) line += ", ";
            io::appendlatin1asutf8(line, file.teamName);
        }
        if (!line.empty()) lines.push_back(heading + line);
    }
    if (!entry.changedleague()) lines.push_back("The run changed nothing in the league.");
    return lines;
}

Status remakerun(const HistoryEntry& entry, RemadeRun& run) {
    EntryContents contents;
    if (Status read = readentry(entry, contents); !read) return read;
    ProgramState& state = run.state;
    const OpenResult opened = decodeleague(entry.leagueFile, contents.league, entry.playerFile,
                                           contents.player, state.league, state.codes);
    if (opened.outcome != OpenOutcome::loaded) {
        return Status::error(entry.path + ": the league it keeps cannot be read (" +
                             opened.message + ")");
    }
    state.inputFolder = entry.inputFolder;
    state.verifyRosters = entry.verifyRosters;
    state.allowNameChanges = entry.allowNameChanges;
    state.allowPositionChanges = entry.allowPositionChanges;
    KeptRunFiles kept;
    for (const HistoryFile& file : entry.files) kept.names.push_back(file.file);
    kept.files = std::move(contents.updateFiles);
    GameFileBytes filesNow;
    filesNow.league = std::move(contents.league);
    filesNow.player.assign(contents.player);
    NullReporter quiet;
    run.result = dryrunkeptfiles(state, quiet, std::move(filesNow), kept);
    run.playerBytes = std::move(contents.player);
    run.when = static_cast<std::time_t>(entry.time);
    return Status::ok();
}

Status historyreport(const HistoryEntry& entry, ReportFormat format, std::string& report) {
    RemadeRun run;
    if (Status made = remakerun(entry, run); !made) return made;
    PlayerNames names(run.state.league, run.state.codes, run.playerBytes);
    report = runreport(run.state, run.result, false, run.when, names, format);
    return Status::ok();
}

}  // namespace dp
