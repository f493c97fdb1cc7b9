// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli apply LEAGUE [--in DIR] [--backup-dir DIR] [--no-verify] [--no-name-changes]
//                            [--no-position-changes] [--dry-run] [--json]
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli.h"
#include "cli/clireporter.h"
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

QJsonObject changejson(const SlotChange& change) {
    QJsonObject item;
    item[QStringLiteral("slot")] = change.slot;
    item[QStringLiteral("kind")] = QString::fromLatin1(kindname(change.kind));
    if (change.kind == ChangeKind::player || change.kind == ChangeKind::jersey) {
        item[QStringLiteral("from")] = change.fromNumber;
        item[QStringLiteral("to")] = change.toNumber;
    } else {
        // A position or a name belongs to a player, whose id comes with it.
        item[QStringLiteral("player")] = change.player;
        item[QStringLiteral("from")] = gametext(change.fromText);
        item[QStringLiteral("to")] = gametext(change.toText);
    }
    return item;
}

QJsonArray idsjson(const std::vector<std::uint16_t>& ids) {
    QJsonArray list;
    for (std::uint16_t id : ids) list.append(id);
    return list;
}

QJsonObject filejson(const FileReport& file) {
    QJsonObject item;
    item[QStringLiteral("file")] = localtext(file.file);
    item[QStringLiteral("team")] = file.team;
    item[QStringLiteral("teamName")] =
        file.teamName ? QJsonValue(gametext(*file.teamName)) : QJsonValue();
    item[QStringLiteral("outcome")] = QString::fromLatin1(outcomename(file.outcome));
    QJsonArray reasons;
    for (const std::string& line : file.reasons) reasons.append(messagetext(line));
    item[QStringLiteral("reasons")] = reasons;
    item[QStringLiteral("missing")] = idsjson(file.missing);
    item[QStringLiteral("unexpected")] = idsjson(file.unexpected);
    item[QStringLiteral("madeWithKey")] =
        file.madeWithKey ? QJsonValue(int{*file.madeWithKey}) : QJsonValue();
    item[QStringLiteral("belongsToTeam")] =
        file.belongsToTeam != 0 ? QJsonValue(file.belongsToTeam) : QJsonValue();
    QJsonArray changes;
    for (const SlotChange& change : file.changes) changes.append(changejson(change));
    item[QStringLiteral("changes")] = changes;
    return item;
}

QJsonObject applyjson(const ProgramState& state, const ApplyResult& result, bool dry) {
    QJsonObject root;
    root[QStringLiteral("leagueFile")] = localtext(state.league.leagueFilePath);
    root[QStringLiteral("dryRun")] = dry;
    if (!dry && result.undo == UndoChange::enable) {
        QJsonObject backups;
        backups[QStringLiteral("league")] = localtext(state.leagueBackupPath);
        backups[QStringLiteral("player")] = localtext(state.playerBackupPath);
        root[QStringLiteral("backups")] = backups;
    } else {
        root[QStringLiteral("backups")] = QJsonValue();
    }
    QJsonArray files;
    for (const FileReport& file : result.files) files.append(filejson(file));
    root[QStringLiteral("files")] = files;
    return root;
}

}  // namespace

int commandapply(CommandContext& context) {
    static constexpr const char* usage =
        "depthpost-cli apply LEAGUE [--in DIR] [--backup-dir DIR] [--no-verify] "
        "[--no-name-changes] [--no-position-changes] [--dry-run] [--json]";
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("no-verify"),
                      QStringLiteral("Apply files whose players differ from the league's.")});
    parser.addOption({QStringLiteral("no-name-changes"),
                      QStringLiteral("Write no names into the player file.")});
    parser.addOption({QStringLiteral("no-position-changes"),
                      QStringLiteral("Write no positions into the player file.")});
    parser.addOption({QStringLiteral("dry-run"),
                      QStringLiteral("Check and tell what would change; write nothing.")});
    parser.addOption(
        {QStringLiteral("json"), QStringLiteral("Print one JSON object instead of the lines.")});
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parser, context, usage,
                                       kInFolder | kBackupFolder | kHoldLeague | kRecoverFirst, command)) {
        return *stop;
    }
    ProgramState& state = command.state;
    state.verifyRosters = !parser.isSet(QStringLiteral("no-verify"));
    state.allowNameChanges = !parser.isSet(QStringLiteral("no-name-changes"));
    state.allowPositionChanges = !parser.isSet(QStringLiteral("no-position-changes"));
    const bool dry = parser.isSet(QStringLiteral("dry-run"));
    const bool json = parser.isSet(QStringLiteral("json"));
    CliReporter lines(context.out, context.err);
    // With --json the lines go into the document; boxes still go to err.
    LinesApartReporter boxes(lines);
    const ApplyResult result = applyupdatefiles(state, json ? static_cast<Reporter&>(boxes) : lines,
                                                dry ? ApplyMode::dryRun : ApplyMode::write);
    if (json) {
        const QByteArray text =
            QJsonDocument(applyjson(state, result, dry)).toJson(QJsonDocument::Indented);
        context.out.write(text.constData(), text.size());
        context.out.flush();
    }
    // The " succesfully updated!" lines of a dry run must not pass for a real run's.
    if (dry) context.err << "DepthPost: dry run, nothing was written.\n";
    return result.status ? kDone : kFileError;
}

}  // namespace dp::cli
