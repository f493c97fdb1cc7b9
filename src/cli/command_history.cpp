// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli history: the league's kept update runs, newest first, with what each did and
// what it takes on disk. Its argument and options are in the table of cli.cpp.
#include "cli/cli.h"
#include "cli/jsonwriter.h"
#include "cli/options.h"
#include "cli/rundocuments.h"
#include "program/runhistory.h"

namespace dp::cli {
namespace {

const char* sincecode(LeagueSince since) {
    switch (since) {
        case LeagueSince::asLeft:
            return "as-left";
        case LeagueSince::asBefore:
            return "as-before";
        case LeagueSince::changed:
            return "changed";
        case LeagueSince::unknown:
            break;
    }
    return "unknown";
}

std::string historyjson(const LeaguePath& league, const RunHistory& kept) {
    JsonWriter json;
    json.begindocument();
    json.key("schema");
    json.value(std::int64_t{kJsonSchema});
    json.key("league");
    json.localtext(league.path);
    json.key("runs");
    json.beginarray();
    for (std::size_t i = 0; i < kept.history.entries.size(); ++i) {
        const HistoryEntry& entry = kept.history.entries[i];
        json.beginobject();
        json.key("run");
        json.value(std::int64_t{entry.number});
        json.key("time");
        json.value(entry.time);
        json.key("inputFolder");
        json.localtext(entry.inputFolder);
        json.key("changedLeague");
        json.value(entry.changedleague());
        json.key("leagueSince");
        json.text(sincecode(kept.since[i]));
        json.key("diskBytes");
        json.value(entry.diskBytes);
        json.key("files");
        json.beginarray();
        for (const HistoryFile& file : entry.files) {
            json.beginobject();
            json.key("file");
            json.localtext(file.file);
            json.key("team");
            json.value(std::int64_t{file.team});
            json.key("teamName");
            if (file.teamName.empty()) {
                json.null();
            } else {
                json.gametext(file.teamName);
            }
            json.key("outcome");
            json.text(outcomename(static_cast<FileOutcome>(file.outcome)));
            json.key("reason");
            json.text(reasoncode(static_cast<FileReason>(file.reason)));
            json.endobject();
        }
        json.endarray();
        json.endobject();
    }
    json.endarray();
    json.key("damaged");
    json.beginarray();
    for (const std::string& damaged : kept.history.damaged) json.messagetext(damaged);
    json.endarray();
    return std::move(json.finish());
}

}  // namespace

int commandhistory(CommandContext& context) {
    ParsedArguments parsed;
    // The history is read from the backup folder alone: the league is not read.
    LeaguePath league;
    if (auto stop = parseleaguepath(parsed, context, league)) return *stop;
    const RunHistory kept = runhistory(league.path, league.backupFolder);
    if (!kept.history.status) {
        context.err << "depthpost-cli: " << kept.history.status.message() << "\n";
        return kFileError;
    }
    if (parsed.isset("json")) {
        const std::string text = historyjson(league, kept);
        context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    } else {
        if (kept.history.entries.empty()) {
            context.out << kNoRunsKept << "\n";
        }
        for (std::size_t i = 0; i < kept.history.entries.size(); ++i) {
            const HistoryEntry& entry = kept.history.entries[i];
            const HistoryColumns c = historycolumns(entry, kept.since[i]);
            context.out << "Run " << c.number << "  " << c.time << "  " << c.inputFolder << "\n  "
                        << c.updated << ", " << c.refused << ", " << c.skipped << "; league "
                        << c.since << "; " << c.disk << "\n";
            for (const std::string& line : historyteamlines(entry)) {
                context.out << "  " << line << "\n";
            }
        }
    }
    for (const std::string& damaged : kept.history.damaged) {
        context.err << "depthpost-cli: " << damaged << "\n";
    }
    return kept.history.damaged.empty() ? kDone : kFileError;
}

}  // namespace dp::cli
