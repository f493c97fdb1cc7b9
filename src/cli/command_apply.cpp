// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli apply: the update files of a folder applied to the league (the commissioner's
// road). Its argument and options are in the table of cli.cpp.
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/jsonwriter.h"
#include "cli/options.h"
#include "updates/applyupdates.h"

namespace dp::cli {
namespace {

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

// Each object's members in the order of their names, as the document has always had them.
void changejson(JsonWriter& json, const SlotChange& change) {
    json.beginobject();
    const bool numbers = change.kind == ChangeKind::player || change.kind == ChangeKind::jersey;
    json.key("from");
    if (numbers) {
        json.value(std::int64_t{change.fromNumber});
    } else {
        json.gametext(change.fromText);
    }
    json.key("kind");
    json.text(kindname(change.kind));
    if (!numbers) {
        // A position or a name belongs to a player, whose id comes with it.
        json.key("player");
        json.value(std::int64_t{change.player});
    }
    json.key("slot");
    json.value(std::int64_t{change.slot});
    json.key("to");
    if (numbers) {
        json.value(std::int64_t{change.toNumber});
    } else {
        json.gametext(change.toText);
    }
    json.endobject();
}

void idsjson(JsonWriter& json, const char* name, const std::vector<std::uint16_t>& ids) {
    json.key(name);
    json.beginarray();
    for (std::uint16_t id : ids) json.value(std::int64_t{id});
    json.endarray();
}

void filejson(JsonWriter& json, const FileReport& file) {
    json.beginobject();
    json.key("belongsToTeam");
    if (file.belongsToTeam != 0) {
        json.value(std::int64_t{file.belongsToTeam});
    } else {
        json.null();
    }
    json.key("changes");
    json.beginarray();
    for (const SlotChange& change : file.changes) changejson(json, change);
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
    json.key("outcome");
    json.text(outcomename(file.outcome));
    json.key("reasons");
    json.beginarray();
    for (const std::string& line : file.reasons) json.messagetext(line);
    json.endarray();
    json.key("team");
    json.value(std::int64_t{file.team});
    json.key("teamName");
    if (file.teamName) {
        json.gametext(*file.teamName);
    } else {
        json.null();
    }
    idsjson(json, "unexpected", file.unexpected);
    json.endobject();
}

std::string applyjson(const ProgramState& state, const ApplyResult& result, bool dry) {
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
    json.key("dryRun");
    json.value(dry);
    json.key("files");
    json.beginarray();
    for (const FileReport& file : result.files) filejson(json, file);
    json.endarray();
    json.key("leagueFile");
    json.localtext(state.league.leagueFilePath);
    return std::move(json.finish());
}

// A dry run checks the bytes its open hands back and needs no prints of them (and a run that
// writes refuses a league opened without them).
LeagueUse applyuse(const ParsedArguments& parsed) {
    return parsed.isset("dry-run") ? LeagueUse::dryRun : LeagueUse::update;
}

}  // namespace

int commandapply(CommandContext& context) {
    ParsedArguments parsed;
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parsed, context, applyuse, MarkUpdates::no, command)) {
        return *stop;
    }
    ProgramState& state = command.state;
    state.verifyRosters = !parsed.isset("no-verify");
    state.allowNameChanges = !parsed.isset("no-name-changes");
    state.allowPositionChanges = !parsed.isset("no-position-changes");
    const bool dry = parsed.isset("dry-run");
    const bool json = parsed.isset("json");
    // A dry run's lines go out in one write at the end (before a box, to keep their order).
    CliReporter lines(context.out, context.err,
                      dry ? CliReporter::Lines::buffered : CliReporter::Lines::flushedEach);
    // With --json the lines go into the document; boxes still go to err.
    LinesApartReporter boxes(lines);
    Reporter& told = json ? static_cast<Reporter&>(boxes) : lines;
    ApplyResult result;
    if (dry) {
        // The league was read whole a moment ago under this command's exclusive lock on it,
        // which every run of DepthPost that writes the league takes first: the dry run checks those
        // very bytes instead of reading both files again.
        result = dryrunupdatefiles(state, told,
                                   GameFileBytes{std::move(command.opened.leagueBytes),
                                                 std::move(command.opened.playerBytes)});
    } else {
        // A run that writes checks through the descriptors it writes that the files still hold
        // the bytes the open read, and plans its writes in them.
        result = applyupdatefiles(state, told,
                                  GameFileBytes{std::move(command.opened.leagueBytes),
                                                std::move(command.opened.playerBytes)});
    }
    if (json) {
        const std::string text = applyjson(state, result, dry);
        context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
        context.out.flush();
    }
    lines.flush();
    // The " succesfully updated!" lines of a dry run must not pass for a real run's.
    if (dry) context.err << "DepthPost: dry run, nothing was written.\n";
    return result.status ? kDone : kFileError;
}

}  // namespace dp::cli
