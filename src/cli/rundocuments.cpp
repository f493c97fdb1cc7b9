// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/rundocuments.h"

#include <optional>

#include "cli/jsonwriter.h"
#include "program/runlines.h"
#include "program/runreport.h"

namespace dp::cli {

const char* outcomename(FileOutcome outcome) {
    switch (outcome) {
        case FileOutcome::applied:
            return "applied";
        case FileOutcome::refused:
            return "refused";
        case FileOutcome::skipped:
            break;
    }
    return "skipped";
}

namespace {

const char* kindname(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::player:
            return "player";
        case ChangeKind::jersey:
            return "jersey";
        case ChangeKind::position:
            return "position";
        case ChangeKind::name:
            break;
    }
    return "name";
}

// A player's name, or null when neither the rosters nor the player file hold him.
void namejson(JsonWriter& json, const char* key, std::uint16_t id, PlayerNames& names) {
    json.key(key);
    if (const std::string* name = names.name(id)) {
        json.gametext(*name);
    } else {
        json.null();
    }
}

void textornull(JsonWriter& json, const char* key, const std::string& words) {
    json.key(key);
    if (words.empty()) {
        json.null();
    } else {
        json.messagetext(words);
    }
}

// Each object's members in the order of their names, as the document has always had them.
void changejson(JsonWriter& json, const SlotChange& change, PlayerNames& names) {
    json.beginobject();
    const bool numbers = change.kind == ChangeKind::player || change.kind == ChangeKind::jersey;
    const bool moves = change.kind == ChangeKind::player;
    json.key("from");
    if (numbers) {
        json.value(std::int64_t{change.fromNumber});
    } else {
        json.gametext(change.fromText);
    }
    if (moves) namejson(json, "fromName", static_cast<std::uint16_t>(change.fromNumber), names);
    json.key("kind");
    json.text(kindname(change.kind));
    if (!moves) {
        // A jersey, a position or a name belongs to a player, whose id comes with it.
        json.key("player");
        json.value(std::int64_t{change.player});
        namejson(json, "playerName", change.player, names);
    }
    json.key("slot");
    json.value(std::int64_t{change.slot});
    json.key("to");
    if (numbers) {
        json.value(std::int64_t{change.toNumber});
    } else {
        json.gametext(change.toText);
    }
    if (moves) namejson(json, "toName", static_cast<std::uint16_t>(change.toNumber), names);
    json.endobject();
}

void idsjson(JsonWriter& json, const char* name, const std::vector<std::uint16_t>& ids) {
    json.key(name);
    json.beginarray();
    for (std::uint16_t id : ids) json.value(std::int64_t{id});
    json.endarray();
}

void playersjson(JsonWriter& json, const char* name, const std::vector<std::uint16_t>& ids,
                 PlayerNames& names) {
    json.key(name);
    json.beginarray();
    for (std::uint16_t id : ids) {
        json.beginobject();
        json.key("id");
        json.value(std::int64_t{id});
        namejson(json, "name", id, names);
        json.endobject();
    }
    json.endarray();
}

void teamnamejson(JsonWriter& json, const char* key, const LeagueModel& league, int t) {
    json.key(key);
    if (isteamnumber(t)) {
        json.gametext(statusteamname(league, t));
    } else {
        json.null();
    }
}

void filejson(JsonWriter& json, const LeagueModel& league, const FileReport& file, bool dry,
              PlayerNames& names) {
    json.beginobject();
    json.key("belongsToTeam");
    if (file.belongsToTeam != 0) {
        json.value(std::int64_t{file.belongsToTeam});
    } else {
        json.null();
    }
    teamnamejson(json, "belongsToTeamName", league, file.belongsToTeam);
    json.key("changes");
    json.beginarray();
    for (const SlotChange& change : file.changes) changejson(json, change, names);
    json.endarray();
    json.key("file");
    json.localtext(file.file);
    json.key("madeWithKey");
    if (file.madeWithKey) {
        json.value(std::int64_t{*file.madeWithKey});
    } else {
        json.null();
    }
    idsjson(json, "missing", file.missing);
    playersjson(json, "missingPlayers", file.missing, names);
    json.key("outcome");
    json.text(outcomename(file.outcome));
    json.key("reason");
    json.text(reasoncode(file.reason));
    json.key("reasons");
    json.beginarray();
    // A dry run's lines as it prints them: what would be.
    for (const std::string& line : dry ? previewreasons(file) : file.reasons) {
        json.messagetext(line);
    }
    json.endarray();
    json.key("team");
    json.value(std::int64_t{file.team});
    json.key("teamName");
    if (file.teamName) {
        json.gametext(*file.teamName);
    } else {
        json.null();
    }
    textornull(json, "tellOwner", ownerwords(file, league));
    idsjson(json, "unexpected", file.unexpected);
    playersjson(json, "unexpectedPlayers", file.unexpected, names);
    json.key("why");
    json.messagetext(whywords(file, league));
    json.endobject();
}

void countsjson(JsonWriter& json, const RunCounts& counts) {
    json.key("summary");
    json.beginobject();
    const std::pair<const char*, int> members[] = {
        {"files", counts.files},     {"noFile", counts.noFile},   {"passedOver", counts.passedOver},
        {"refused", counts.refused}, {"skipped", counts.skipped}, {"teams", counts.teams},
        {"updated", counts.updated},
    };
    for (const auto& [name, count] : members) {
        json.key(name);
        json.value(std::int64_t{count});
    }
    json.endobject();
}

}  // namespace

std::string runjson(const ProgramState& state, const ApplyResult& result, bool dry,
                    std::time_t when, PlayerNames& names) {
    const LeagueModel& league = state.league;
    JsonWriter json;
    json.begindocument();
    json.key("backups");
    if (!dry && result.undo == UndoChange::enable) {
        json.beginobject();
        json.key("league");
        json.localtext(state.leagueBackupPath);
        json.key("player");
        json.localtext(state.playerBackupPath);
        json.endobject();
    } else {
        json.null();
    }
    json.key("date");
    json.text(utcsecond(when));
    json.key("dryRun");
    json.value(dry);
    json.key("fault");
    if (result.status) {
        json.null();
    } else {
        json.messagetext(result.status.message());
    }
    json.key("files");
    json.beginarray();
    for (const FileReport& file : result.files) filejson(json, league, file, dry, names);
    json.endarray();
    json.key("inputFolder");
    json.localtext(state.inputFolder);
    json.key("leagueFile");
    json.localtext(league.leagueFilePath);
    json.key("leagueName");
    json.localtext(league.leagueName);
    json.key("noFileFrom");
    json.beginarray();
    for (int t : teamswithoutfile(league, result)) {
        json.beginobject();
        json.key("team");
        json.value(std::int64_t{t});
        teamnamejson(json, "teamName", league, t);
        json.endobject();
    }
    json.endarray();
    json.key("schema");
    json.value(std::int64_t{kJsonSchema});
    countsjson(json, runcounts(league, result));
    return std::move(json.finish());
}

std::string rundocument(const ProgramState& state, const ApplyResult& result, bool dry,
                        std::time_t when, PlayerNames& names, ReportChoice choice) {
    if (choice.json) return runjson(state, result, dry, when, names);
    return runreport(state, result, dry, when, names, choice.format);
}

}  // namespace dp::cli
