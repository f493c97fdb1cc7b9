// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli info: a league shown: title, format, teams and rosters. Its argument and options
// are in the table of cli.cpp.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli.h"
#include "cli/options.h"
#include "updates/updatefile.h"

namespace dp::cli {
namespace {

QJsonObject leaguejson(const ProgramState& state) {
    const LeagueModel& league = state.league;
    QJsonObject root;
    root[QStringLiteral("leagueBase")] = localtext(league.leagueBase);
    root[QStringLiteral("leagueFilePath")] = localtext(league.leagueFilePath);
    root[QStringLiteral("leagueName")] = gametext(league.leagueName);
    root[QStringLiteral("leagueTitle")] = gametext(league.leagueTitle);
    root[QStringLiteral("formatVersion")] = league.profile.formatVersion;
    root[QStringLiteral("teamTag")] = gametext(league.profile.teamTag);
    root[QStringLiteral("rosterTag")] = gametext(league.profile.rosterTag);
    root[QStringLiteral("recordSize")] = league.profile.recordSize;
    root[QStringLiteral("teamCount")] = league.teamCount;
    QJsonArray list;
    for (const std::string& name : league.teamList) list.append(gametext(name));
    root[QStringLiteral("teamList")] = list;
    QJsonArray teams;
    for (int t = 1; isselectableteam(league, t); ++t) {
        const TeamRecord& team = league.team(t);
        QJsonObject entry;
        entry[QStringLiteral("team")] = t;
        entry[QStringLiteral("teamName")] = gametext(team.teamName);
        entry[QStringLiteral("rosterPos")] = team.rosterPos;
        entry[QStringLiteral("keyByte")] = team.keyByte;
        entry[QStringLiteral("hasUpdate")] = team.hasUpdate;
        QJsonArray slots;
        for (int s = 1; s <= kSlots; ++s) {
            const RosterSlot& slot = league.slot(t, s);
            QJsonObject item;
            item[QStringLiteral("slot")] = s;
            item[QStringLiteral("playerId")] = slot.playerId;
            item[QStringLiteral("positionCode")] = slot.positionCode;
            item[QStringLiteral("firstName")] = gametext(slot.firstName);
            item[QStringLiteral("lastName")] = gametext(slot.lastName);
            item[QStringLiteral("namePos")] = slot.namePos;
            item[QStringLiteral("positionPos")] = slot.positionPos;
            slots.append(item);
        }
        entry[QStringLiteral("slots")] = slots;
        teams.append(entry);
    }
    root[QStringLiteral("teams")] = teams;
    return root;
}

void printsummary(const ProgramState& state, std::ostream& out) {
    const LeagueModel& league = state.league;
    out << "League file: " << league.leagueFilePath << '\n';
    out << "Player file: " << league.playerFilePath << '\n';
    out << "Title:       " << league.leagueTitle << '\n';
    out << "Format:      version " << league.profile.formatVersion << " (team chunks "
        << league.profile.teamTag << ", roster chunks " << league.profile.rosterTag
        << ", record size " << int{league.profile.recordSize} << ")\n";
    out << "Teams:       " << league.teamCount << " declared, " << league.teamList.size()
        << " in the team list\n";
    for (std::size_t k = 0; k < league.teamList.size(); ++k) {
        const int t = teamnumberofposition(static_cast<int>(k));
        std::string number = std::to_string(t);
        out << std::string(4 - std::min<std::size_t>(number.size(), 4), ' ') << number << "  "
            << league.teamList[k];
        if (isteamnumber(t)) {
            const TeamRecord& team = league.team(t);
            const int players = playercount(league, t);
            out << std::string(kTeamListWidth + 2 -
                                   std::min<std::size_t>(league.teamList[k].size(), kTeamListWidth),
                               ' ')
                << players << " players";
            if (team.rosterPos == 0) out << ", no roster";
            if (team.hasUpdate) out << ", update file " << updatefilename(league.leagueName, t);
        }
        out << '\n';
    }
}

}  // namespace

int commandinfo(CommandContext& context) {
    QCommandLineParser parser;
    LeagueCommand command;
    if (auto stop =
            parseleaguecommand(parser, context, LeagueUse::readOnce, MarkUpdates::yes, command)) {
        return *stop;
    }
    ProgramState& state = command.state;
    if (parser.isSet(QStringLiteral("json"))) {
        const QByteArray json = QJsonDocument(leaguejson(state)).toJson(QJsonDocument::Indented);
        context.out.write(json.constData(), json.size());
    } else {
        printsummary(state, context.out);
    }
    return kDone;
}

}  // namespace dp::cli
