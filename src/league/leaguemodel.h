// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory picture of the open league: its files, format, teams in team-list order and
// every team's 63 roster slots with their players. Plain data; text fields hold the game
// files' bytes, one byte per character, without any code-page conversion.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "io/files.h"
#include "league/format.h"

namespace dp {

// The slots, name widths and file layouts are those of the files (league/format.h).
inline constexpr int kMaxTeams = 30;  // team numbers run 1..30
inline constexpr int kTeamNameWidth = 17;

struct LeagueProfile {
    int formatVersion = 0;        // 1, 2 or 3
    std::string teamTag;          // "T01:", "T02:" or "T03:"
    std::string rosterTag;        // "R01:" or "R03:"
    std::uint8_t recordSize = 0;  // 54 or 63
};

struct TeamRecord {
    std::string teamName = std::string(kTeamNameWidth, '\0');  // exactly 17 characters
    // 1-based position in the league file of the team's first roster id byte; 0 when the
    // league file held no roster chunk for this team.
    std::int32_t rosterPos = 0;
    std::uint8_t keyByte = 0;
    bool hasUpdate = false;

    void reset();
};

struct RosterSlot {
    std::uint16_t playerId = 0;  // 0 = empty slot
    std::uint8_t positionCode = 0;
    std::string firstName = std::string(kNameWidth, '\0');  // exactly 13 bytes
    std::string lastName = std::string(kNameWidth, '\0');   // exactly 13 bytes
    // 1-based position of the first name's first byte in the player file; 0 when the slot's
    // player was not read (empty slot, or an id without a record in the player file).
    std::int32_t namePos = 0;
    std::int32_t positionPos = 0;  // namePos + 39, or 0

    // Back to an empty slot, in place.
    void reset();
};

struct LeagueModel {
    std::string leagueBase;      // league file path without its ".lge"
    std::string leagueFilePath;  // the league file that was read
    std::string playerFilePath;  // the player file that was read (leagueBase + ".pyr")
    std::string leagueName;      // file-name part of leagueBase
    std::string leagueTitle;     // at most 25 characters
    LeagueProfile profile;
    int teamCount = 0;                  // from the header's size code: 8, 10, 12, 18, 28 or 30
    std::vector<std::string> teamList;  // decoded names, file order, each at most 18 characters
    // What the two files held when the program last read or wrote them: when they were read,
    // and after each update run and undo of its own. A command that writes checks first that
    // the files still hold this, so that nothing is decoded with another season's keys.
    io::ContentsPrint leagueFilePrint;
    io::ContentsPrint playerFilePrint;
    // This program's own update run has written rosters into the files since they were read:
    // the prints say what the files hold, but the slots are still those of the open.
    bool rostersWritten = false;

    // Indexed by team number 1..30 and slot number 1..63; index 0 is unused.
    std::array<TeamRecord, kMaxTeams + 1> teams{};
    std::array<std::array<RosterSlot, kSlots + 1>, kMaxTeams + 1> roster{};

    bool isloaded() const { return !leagueFilePath.empty(); }
    // Back to the empty model, in place: paths, title, profile, team list, prints, every team
    // record and every slot.
    void reset();

    // REQUIRES: 1 <= t <= 30 (and 1 <= s <= 63).
    TeamRecord& team(int t) { return teams.at(static_cast<std::size_t>(t)); }
    const TeamRecord& team(int t) const { return teams.at(static_cast<std::size_t>(t)); }
    RosterSlot& slot(int t, int s) { return roster.at(t).at(static_cast<std::size_t>(s)); }
    const RosterSlot& slot(int t, int s) const {
        return roster.at(t).at(static_cast<std::size_t>(s));
    }
};

// Team numbers. Three rules say which numbers count, each for its own reason:
//
// A team number that has a team record, 1..30: update-file names and chunks may name any number,
// but the tables hold 30 teams.
inline bool isteamnumber(int t) {
    return t >= 1 && t <= kMaxTeams;
}
// How many teams a command may act on: the length of the team list, at most 30; the drop-down
// offers these. A league file may hold more team chunks than there are team records; the
// entries past the 30th are listed but are no team.
int selectableteamcount(const LeagueModel& league);
// True when t is such a team: 1 <= t <= selectableteamcount(league).
bool isselectableteam(const LeagueModel& league, int t);
// How many teams the update run and the refusal search take: the header's declared count, at
// most 30. A file for a team the header does not declare is passed over, as the game would
// never have written it.
int declaredteamcount(const LeagueModel& league);
// True when t is such a team: 1 <= t <= declaredteamcount(league).
bool isdeclaredteam(const LeagueModel& league, int t);

// The team-list (and drop-down) position k, 0-based, is team number k + 1; position -1 (nothing
// selected) is team 0 (no team).
inline int teamatposition(int position) {
    return position < 0 ? 0 : position + 1;
}
inline int positionofteam(int t) {
    return t - 1;
}

// The players on team t's roster (slots with a non-zero id). REQUIRES: isteamnumber(t).
int playercount(const LeagueModel& league, int t);
// Team t's 63 slot ids, sorted (empty slots as zeros first). REQUIRES: isteamnumber(t).
std::array<std::uint16_t, kSlots> sortedrosterids(const LeagueModel& league, int t);

// The team's name with its trailing blanks removed, as the update run's lines show it.
std::string trimmedteamname(const TeamRecord& team);

}  // namespace dp
