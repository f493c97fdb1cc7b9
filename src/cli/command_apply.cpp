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

// With --json the lines go into the document; boxes still go to err.
class BoxReporter : public Reporter {
  public:
    explicit BoxReporter(CliReporter& boxes) : boxes_(boxes) {}
    void addline(const std::string&) override {}
    void messagebox(const std::string& title, const std::string& text, BoxIcon icon) override {
        boxes_.messagebox(title, text, icon);
    }

  private:
    CliReporter& boxes_;
};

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

QJsonObject changejson(const SlotChange& change) {
    QJsonObject item;
    item[QStringLiteral("slot")] = change.slot;
    switch (change.kind) {
        case ChangeKind::player:
        case ChangeKind::jersey:
            item[QStringLiteral("kind")] = change.kind == ChangeKind::player
                                               ? QStringLiteral("player")
                                               : QStringLiteral("jersey");
            item[QStringLiteral("from")] = change.fromNumber;
            item[QStringLiteral("to")] = change.toNumber;
            break;
        case ChangeKind::position:
        case ChangeKind::name:
            item[QStringLiteral("kind")] = change.kind == ChangeKind::position
                                               ? QStringLiteral("position")
                                               : QStringLiteral("name");
            item[QStringLiteral("player")] = change.player;
            item[QStringLiteral("from")] = gametext(change.fromText);
            item[QStringLiteral("to")] = gametext(change.toText);
            break;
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
                                       kInFolder | kBackupFolder | kHoldLeague, command)) {
        return *stop;
    }
    ProgramState& state = command.state;
    state.verifyRosters = !parser.isSet(QStringLiteral("no-verify"));
    state.allowNameChanges = !parser.isSet(QStringLiteral("no-name-changes"));
    state.allowPositionChanges = !parser.isSet(QStringLiteral("no-position-changes"));
    const bool dry = parser.isSet(QStringLiteral("dry-run"));
    const bool json = parser.isSet(QStringLiteral("json"));
    CliReporter lines(context.out, context.err);
    BoxReporter boxes(lines);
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
