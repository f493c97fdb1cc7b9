// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli info: a league shown: title, format, teams and rosters. Its argument and options
// are in the table of cli.cpp.
#include "cli/cli.h"
#include "cli/jsonwriter.h"
#include "cli/options.h"
#include "io/text.h"
#include "updates/updatefile.h"

namespace dp::cli {
namespace {

// Each object's members in the order of their names, as the document has always had them.
std::string leaguejson(const ProgramState& state) {
    const LeagueModel& league = state.league;
    JsonWriter json;
    json.begindocument();
    json.key("formatVersion");
    json.value(std::int64_t{league.profile.formatVersion});
    json.key("leagueBase");
    json.localtext(league.leagueBase);
    json.key("leagueFilePath");
    json.localtext(league.leagueFilePath);
    json.key("leagueName");
    json.gametext(league.leagueName);
    json.key("leagueTitle");
    json.gametext(io::withoutpadding(league.leagueTitle));
    json.key("recordSize");
    json.value(std::int64_t{league.profile.recordSize});
    json.key("rosterTag");
    json.gametext(league.profile.rosterTag);
    json.key("schema");
    json.value(std::int64_t{kJsonSchema});
    json.key("teamCount");
    json.value(std::int64_t{league.teamCount});
    json.key("teamList");
    json.beginarray();
    for (const std::string& name : league.teamList) json.gametext(io::withoutpadding(name));
    json.endarray();
    json.key("teamTag");
    json.gametext(league.profile.teamTag);
    json.key("teams");
    json.beginarray();
    for (int t = 1; isselectableteam(league, t); ++t) {
        const TeamRecord& team = league.team(t);
        json.beginobject();
        json.key("hasUpdate");
        json.value(team.hasUpdate);
        json.key("keyByte");
        json.value(std::int64_t{team.keyByte});
        json.key("rosterPos");
        json.value(std::int64_t{team.rosterPos});
        json.key("slots");
        json.beginarray();
        for (int s = 1; s <= kSlots; ++s) {
            const RosterSlot& slot = league.slot(t, s);
            json.beginobject();
            json.key("firstName");
            json.gametext(io::withoutpadding(slot.firstName));
            json.key("lastName");
            json.gametext(io::withoutpadding(slot.lastName));
            json.key("namePos");
            json.value(std::int64_t{slot.namePos});
            json.key("playerId");
            json.value(std::int64_t{slot.playerId});
            json.key("positionCode");
            json.value(std::int64_t{slot.positionCode});
            json.key("positionPos");
            json.value(std::int64_t{slot.positionPos});
            json.key("slot");
            json.value(std::int64_t{s});
            json.endobject();
        }
        json.endarray();
        json.key("team");
        json.value(std::int64_t{t});
        json.key("teamName");
        json.gametext(io::withoutpadding(team.teamName));
        json.endobject();
    }
    json.endarray();
    return std::move(json.finish());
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
        const int t = teamatposition(static_cast<int>(k));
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
    ParsedArguments parsed;
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parsed, context, readonce, MarkUpdates::yes, command)) {
        return *stop;
    }
    ProgramState& state = command.state;
    if (parsed.isset("json")) {
        const std::string json = leaguejson(state);
        context.out.write(json.data(), static_cast<std::streamsize>(json.size()));
    } else {
        printsummary(state, context.out);
    }
    return kDone;
}

}  // namespace dp::cli
