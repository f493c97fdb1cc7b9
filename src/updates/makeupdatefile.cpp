// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/makeupdatefile.h"

#include <memory>
#include <optional>

#include "io/filelock.h"
#include "io/files.h"
#include "league/leaguefile.h"
#include "updates/gamefiles.h"
#include "updates/updatefile.h"

namespace dp {
namespace {

CreateResult failed(Reporter& reporter, std::string path, const std::string& message) {
    return CreateResult{reportfault(reporter, message), std::move(path)};
}

// Writes team t's update file from the league file's bytes and source, the model of those
// bytes (and of the player file read with them).
CreateResult writeupdatefile(const ProgramState& state, const LeagueModel& source, int t,
                             std::string_view leagueBytes, Reporter& reporter) {
    const LeagueModel& league = state.league;
    const std::string path = state.outputFolder + updatefilename(league.leagueName, t);
    const char* notcreated = ". No DepthPost file was created.";
    const TeamRecord& team = league.team(t);
    const std::int64_t offset = std::int64_t{source.team(t).rosterPos} - 1;
    if (offset + kRosterBlockBytes > static_cast<std::int64_t>(leagueBytes.size())) {
        return failed(reporter, path,
                      league.leagueFilePath + ": the roster of team " + std::to_string(t) +
                          " lies outside the file (" + std::to_string(leagueBytes.size()) +
                          " bytes)" + notcreated);
    }

    std::string bytes(leagueBytes.substr(static_cast<std::size_t>(offset), kRosterBlockBytes));
    bytes.reserve(kUpdateFileBytes);
    for (int s = 1; s <= kSlots; ++s) {
        const RosterSlot& slot = source.slot(t, s);
        appendupdateentry(bytes, slot.positionCode, slot.firstName, slot.lastName);
    }
    if (Status written = io::writewholefile(path, bytes); !written) {
        return failed(reporter, path, written.message() + notcreated);
    }
    reporter.messagebox("Finished", createdmessage(path), BoxIcon::none);
    reporter.addline("DepthPost file created for " + team.teamName);
    return CreateResult{Status::ok(), path};
}

// The checks before anything is read: a league, a team of it with a roster.
std::optional<CreateResult> refused(const ProgramState& state, int t, Reporter& reporter) {
    const LeagueModel& league = state.league;
    if (!league.isloaded()) return failed(reporter, {}, "No league is open.");
    if (!isselectableteam(league, t)) return failed(reporter, {}, "No team is selected.");
    if (league.team(t).rosterPos == 0) {
        return failed(reporter, state.outputFolder + updatefilename(league.leagueName, t),
                      league.leagueFilePath + ": team " + std::to_string(t) +
                          " has no roster in this league file. No DepthPost file was created.");
    }
    return std::nullopt;
}

}  // namespace

std::string createdmessage(const std::string& path) {
    // The path as written: on a file system that tells letter case apart, an upper-cased
    // path names a file that is not there.
    return "  DepthPost file created. Please send " + path + " to your league commissioner.";
}

CreateResult makeupdatefile(const ProgramState& state, int t, Reporter& reporter) {
    if (auto refusal = refused(state, t, reporter)) return *refusal;
    const LeagueModel& league = state.league;
    const std::string path = state.outputFolder + updatefilename(league.leagueName, t);
    const char* notcreated = ". No DepthPost file was created.";
    // Shared locks while reading: an update run of another DepthPost is never read half-done.
    io::FileLocks locks;
    if (Status locked = lockgamefiles(locks, league, io::LockKind::shared); !locked) {
        return failed(reporter, path, locked.message() + notcreated);
    }
    io::FileBytes leagueBytes;
    if (Status read = io::readwholefile(league.leagueFilePath, leagueBytes); !read) {
        return failed(reporter, path, read.message() + notcreated);
    }
    // The entries come from the model: the files must still be those it last read or wrote.
    // Once this program's own update run has written rosters (a reordered roster, new names),
    // the model's slots are those of the open, so the league is decoded afresh from the files
    // for them: the entries then match the roster block they go with.
    const LeagueModel* source = &league;
    const bool remembered = league.leagueFilePrint.known() && league.playerFilePrint.known();
    io::FileBytes playerBytes;
    if (remembered || league.rostersWritten) {
        if (Status read = io::readwholefile(league.playerFilePath, playerBytes); !read) {
            return failed(reporter, path, read.message() + notcreated);
        }
    }
    if (remembered) {
        if (Status same = filesasremembered(league, leagueBytes, playerBytes); !same) {
            return failed(reporter, path, same.message() + notcreated);
        }
    }
    auto fresh = std::make_unique<LeagueModel>();
    if (league.rostersWritten) {
        PlayerCodeTable codes;
        const OpenResult decoded = decodeleague(league.leagueFilePath, leagueBytes,
                                                league.playerFilePath, playerBytes, *fresh, codes);
        if (decoded.outcome != OpenOutcome::loaded) {
            return failed(reporter, path, decoded.message + notcreated);
        }
        source = fresh.get();
    }
    return writeupdatefile(state, *source, t, leagueBytes, reporter);
}

CreateResult makeupdatefile(const ProgramState& state, int t, Reporter& reporter,
                            std::string_view leagueBytesOfOpen) {
    if (auto refusal = refused(state, t, reporter)) return *refusal;
    return writeupdatefile(state, state.league, t, leagueBytesOfOpen, reporter);
}

}  // namespace dp
