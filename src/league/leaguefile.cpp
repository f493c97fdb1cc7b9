// SPDX-License-Identifier: GPL-3.0-or-later
#include "league/leaguefile.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "io/filelock.h"
#include "io/files.h"
#include "io/text.h"
#include "league/playerfile.h"

namespace dp {
namespace {

std::string rejectedmagic(std::string_view bytes) {
    // The magic read as a little-endian signed 32-bit number; a file shorter than four bytes
    // counts its missing bytes as zeros.
    char magic[kMagicBytes] = {0, 0, 0, 0};
    std::memcpy(magic, bytes.data(), std::min(bytes.size(), kMagicBytes));
    const std::int32_t value = readint32(std::string_view(magic, kMagicBytes), 0);
    std::string text = "This does not appear to be a valid league file.";
    if (value >= 0) text += ' ';
    text += std::to_string(value);
    return text;
}

OpenResult rejected(std::string message) {
    return OpenResult{OpenOutcome::rejected, std::move(message), {}, {}, {}};
}

std::string position(std::int64_t offset) {
    return std::to_string(offset + 1);
}

// Decodes a team chunk's data: sets the team's name and appends it to the team list.
void organizeteaminfo(std::string data, LeagueModel& model) {
    const int t = static_cast<std::uint8_t>(data[0]);
    const FormatVersion& format = formatversion(model.profile.formatVersion);
    descramble(data, kTeamScrambledAt, static_cast<std::size_t>(format.teamChunkBytes) - 1,
               scramblekey(t));
    std::string name = decodetext(
        std::string_view(data).substr(static_cast<std::size_t>(format.teamNameAt), kTeamListWidth));
    std::string fixed = name.substr(0, kTeamNameWidth);
    fixed.resize(kTeamNameWidth, ' ');
    model.team(t).teamName = std::move(fixed);
    model.teamList.push_back(std::move(name));
}

// Decodes a roster chunk's data: the team's rosterPos, key byte and 63 ids, and each slot's
// player from the player file.
void organizerosterinfo(std::string data, std::int32_t rosterPos, LeagueModel& model,
                        const PlayerCodeTable& codes, std::string_view playerBytes,
                        std::vector<std::string>& skipped) {
    const int t = static_cast<std::uint8_t>(data[0]);
    const std::uint8_t key = static_cast<std::uint8_t>(data[kRosterKeyAt]);
    descramble(data, kRosterBlockAt, kRosterChunkBytes - 1, scramblekey(t, key));
    const std::string_view block = std::string_view(data).substr(kRosterBlockAt);
    TeamRecord& team = model.team(t);
    const bool seenBefore = team.rosterPos != 0;  // a team seen twice keeps only its last roster
    team.rosterPos = rosterPos;
    team.keyByte = key;
    for (int s = 1; s <= kSlots; ++s) {
        RosterSlot& slot = model.slot(t, s);
        if (seenBefore) slot.reset();
        slot.playerId = rosterid(block, s);
        if (!getplayerstuff(model, codes, playerBytes, t, s)) {
            skipped.push_back("team " + std::to_string(t) + " slot " + std::to_string(s) +
                              ": player " + std::to_string(slot.playerId) +
                              " has no record in the player file; his name and position were "
                              "not read");
        }
    }
}

// Finds the player file beside the league file: leagueBase + ".pyr", or, on a file system that
// tells letter case apart, a file of that name in other letters.
std::string playerfilepath(const std::string& leagueBase, const std::string& leagueName) {
    const std::string exact = leagueBase + ".pyr";
    if (io::isregularfile(exact)) return exact;
    const std::string folder = leagueBase.substr(0, leagueBase.size() - leagueName.size());
    std::vector<std::string> names;
    if (io::listfilesnamed(folder.empty() ? "./" : folder, leagueName + ".pyr", 0, names) &&
        !names.empty()) {
        return folder + names.front();
    }
    return exact;
}

}  // namespace

Status lockgamefile(io::FileLocks& locks, const std::string& path, io::LockKind kind) {
    const io::LockResult locked = locks.lockfile(path, kind);
    if (locked.busy) {
        return Status::error(path +
                             ": another update of this league is running; try again when "
                             "it has finished");
    }
    return locked.status;
}

Status lockgamefiles(io::FileLocks& locks, const LeagueModel& league, io::LockKind kind) {
    if (Status locked = lockgamefile(locks, league.leagueFilePath, kind); !locked) return locked;
    return lockgamefile(locks, league.playerFilePath, kind);
}

std::string decodetext(std::string_view field) {
    std::string text;
    for (char c : field) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == 0) break;
        text += (byte >= 32 && byte <= 122) ? c : ' ';
    }
    return text;
}

bool profileofmagic(std::string_view magic, LeagueProfile& profile) {
    const FormatVersion* format = formatofmagic(magic);
    if (format == nullptr) return false;
    profile = LeagueProfile{format->number, std::string(format->teamTag),
                            std::string(format->rosterTag), format->recordSize};
    return true;
}

namespace {

// What the header gives, checked before anything reaches the model.
struct LeagueHeader {
    LeagueProfile profile;
    int teamCount = 0;
    std::string title;
    std::int32_t headerLength = 0;
};

// A path without its last four characters (its extension).
std::string withoutextension(const std::string& path) {
    return path.substr(0, path.size() >= 4 ? path.size() - 4 : 0);
}

OpenResult accepted() {
    return OpenResult{OpenOutcome::loaded, {}, {}, {}, {}};
}

// Checks the header. Returns loaded (and fills header) when it is sound.
OpenResult decodeheader(const std::string& leagueFilePath, std::string_view bytes,
                        LeagueHeader& header) {
    if (bytes.size() < kMagicBytes ||
        !profileofmagic(bytes.substr(0, kMagicBytes), header.profile)) {
        return rejected(rejectedmagic(bytes));
    }
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    const std::string where = leagueFilePath + ": ";
    const FormatVersion& format = formatversion(header.profile.formatVersion);
    if (size <= static_cast<std::int64_t>(format.sizeCodeAt)) {
        return rejected(where + "the file ends inside its header.");
    }
    header.headerLength = readint32(bytes, kHeaderLengthAt);
    if (header.headerLength < 0) {
        return rejected(where + "the header length " + std::to_string(header.headerLength) +
                        " is negative.");
    }
    if (std::int64_t{header.headerLength} + std::int64_t{kHeaderAt} > size) {
        return rejected(where + "the header length " + std::to_string(header.headerLength) +
                        " reaches past the end of the file (" + std::to_string(size) + " bytes).");
    }
    const int sizeCode = static_cast<std::uint8_t>(bytes[format.sizeCodeAt]);
    header.teamCount = teamcountofsizecode(sizeCode);
    if (header.teamCount == 0) {
        return rejected(where + "the league-size code " + std::to_string(sizeCode) +
                        " is not one of 0 to 5.");
    }
    if (size > static_cast<std::int64_t>(format.titleAt)) {
        header.title = decodetext(bytes.substr(format.titleAt, kTitleWidth));
    }
    return accepted();
}

// Walks the chunks of an accepted league file from the first one after its header: calls
// skip(offset, what) for each part it cannot use, and use(roster, offset, data) for each team
// and roster chunk (roster tells which) that the file holds whole, data being its data bytes.
// Stops at a chunk it cannot walk past.
template <typename Skip, typename Use>
void walkchunks(std::string_view bytes, std::int32_t headerLength, const LeagueProfile& profile,
                Skip skip, Use use) {
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    const auto teamBytes =
        static_cast<std::size_t>(formatversion(profile.formatVersion).teamChunkBytes);
    constexpr auto chunkHead = static_cast<std::int64_t>(kChunkHeadBytes);
    std::int64_t pos = std::int64_t{headerLength} + std::int64_t{kHeaderAt};  // the chunk's offset
    while (pos < size) {
        if (size - pos < chunkHead) {
            skip(pos, std::to_string(size - pos) +
                          " bytes after the last chunk are too few for "
                          "a chunk; ignored");
            break;
        }
        const std::string_view tag = bytes.substr(static_cast<std::size_t>(pos), kChunkTagBytes);
        const std::int32_t length =
            readint32(bytes, static_cast<std::size_t>(pos) + kChunkTagBytes);
        if (length < 0) {
            skip(pos, "a chunk with the negative length " + std::to_string(length) +
                          "; the rest of the file is not read");
            break;
        }
        const std::int64_t data = pos + chunkHead;
        const bool roster = tag == profile.rosterTag;
        const bool team = !roster && tag == profile.teamTag;
        if (roster || team) {
            const std::size_t needed = roster ? std::size_t{kRosterChunkBytes} : teamBytes;
            if (data + static_cast<std::int64_t>(needed) > size) {
                skip(pos, std::string("a ") + (roster ? "roster chunk" : "team chunk") +
                              " cut short by the end of the file; skipped");
            } else {
                use(roster, pos, bytes.substr(static_cast<std::size_t>(data), needed));
            }
        }
        const std::int64_t next = data + length;
        if (next > size) {
            skip(pos, "a chunk that claims " + std::to_string(length) +
                          " data bytes, more than the file holds; the file may be cut short");
        }
        pos = next;
    }
}

// Decodes the chunks of an accepted league file into model, whose league-wide fields are set.
void decodechunks(std::string_view bytes, std::int32_t headerLength, std::string_view playerBytes,
                  const PlayerCodeTable& codes, LeagueModel& model,
                  std::vector<std::string>& skipped) {
    auto skip = [&](std::int64_t offset, const std::string& what) {
        skipped.push_back("league file position " + position(offset) + ": " + what);
    };
    walkchunks(
        bytes, headerLength, model.profile, skip,
        [&](bool roster, std::int64_t pos, std::string_view data) {
            const char* kind = roster ? "roster chunk" : "team chunk";
            std::string chunk(data);
            const int t = static_cast<std::uint8_t>(chunk[0]);
            if (t < 1 || t > kMaxTeams) {
                skip(pos, std::string("a ") + kind + " for team number " + std::to_string(t) +
                              ", outside 1 to 30; skipped");
            } else if (!roster && model.teamList.size() >= kMaxTeams) {
                // The drop-down offers team numbers 1..30 only: a longer list would lead
                // to teams no table holds.
                skip(pos,
                     "a team chunk beyond the first " + std::to_string(kMaxTeams) + "; skipped");
            } else if (roster) {
                // rosterPos: the 1-based position of the block's first byte
                const auto rosterPos = static_cast<std::int32_t>(
                    pos + kChunkHeadBytes + static_cast<std::int64_t>(kRosterBlockAt) + 1);
                organizerosterinfo(std::move(chunk), rosterPos, model, codes, playerBytes, skipped);
            } else {
                organizeteaminfo(std::move(chunk), model);
            }
        });
}

// How many bytes from its start of the player file the decode of the league file reads: the
// code table's probes and the name block of every player a roster names.
std::int64_t playerbytesneeded(std::string_view bytes, const LeagueHeader& header) {
    const std::uint8_t recordSize = header.profile.recordSize;
    std::int64_t needed = minimumplayerfilesize(recordSize);
    walkchunks(
        bytes, header.headerLength, header.profile, [](std::int64_t, const std::string&) {},
        [&](bool roster, std::int64_t, std::string_view data) {
            const int t = static_cast<std::uint8_t>(data[0]);
            if (!roster || t < 1 || t > kMaxTeams) return;
            // Only the ids are wanted here: only their part of the block is descrambled.
            const std::string block = plainrosterblock(
                data.substr(kRosterBlockAt),
                scramblekey(t, static_cast<std::uint8_t>(data[kRosterKeyAt])), kRosterIdBytes);
            for (int s = 1; s <= kSlots; ++s) {
                const std::int64_t namePos = playernamepos(rosterid(block, s), recordSize);
                if (namePos != 0) {
                    needed = std::max(needed, namePos - 1 + std::int64_t{kNameBlock});
                }
            }
        });
    return needed;
}

// Builds the code table from the player file and fills model from the two files, once the
// header is accepted. A player file too short for its code table is refused with model and
// codes unchanged.
OpenResult fillmodel(const std::string& leagueFilePath, std::string_view bytes,
                     const LeagueHeader& header, const std::string& playerFilePath,
                     std::string_view playerBytes, LeagueModel& model, PlayerCodeTable& codes,
                     bool prints = true) {
    PlayerCodeTable table;
    if (Status built =
            buildcodetable(playerBytes, header.profile.recordSize, table, playerFilePath);
        !built) {
        return rejected(built.message() + ".");
    }
    codes = table;
    model.reset();
    model.leagueFilePath = leagueFilePath;
    model.playerFilePath = playerFilePath;
    model.leagueBase = withoutextension(leagueFilePath);
    model.leagueName = io::nameofpath(model.leagueBase);
    model.leagueTitle = header.title;
    model.profile = header.profile;
    model.teamCount = header.teamCount;
    if (prints) {
        model.leagueFilePrint = io::contentsprint(bytes);
        model.playerFilePrint = io::contentsprint(playerBytes);
    }
    OpenResult result = accepted();
    decodechunks(bytes, header.headerLength, playerBytes, codes, model, result.skipped);
    return result;
}

}  // namespace

OpenResult decodeleague(const std::string& leagueFilePath, std::string_view bytes,
                        const std::string& playerFilePath, std::string_view playerBytes,
                        LeagueModel& model, PlayerCodeTable& codes) {
    LeagueHeader header;
    if (OpenResult checked = decodeheader(leagueFilePath, bytes, header);
        checked.outcome != OpenOutcome::loaded) {
        return checked;
    }
    return fillmodel(leagueFilePath, bytes, header, playerFilePath, playerBytes, model, codes);
}

std::string leaguefileofchoice(const std::string& chosenPath) {
    // The chosen league file is the one read: on a file system that tells letter case apart,
    // "x.LGE" and "x.lge" may both be there and be different leagues. Only when the chosen
    // name is not there at all is the ".lge" name read in its place.
    if (io::pathexists(chosenPath)) return chosenPath;
    return withoutextension(chosenPath) + ".lge";
}

LeagueFileNames leaguefilenames(const std::string& chosenPath) {
    const std::string base = withoutextension(chosenPath);
    const std::string name = io::nameofpath(base);
    return {leaguefileofchoice(chosenPath), playerfilepath(base, name), name};
}

OpenResult readleaguefile(const std::string& chosenPath, LeagueModel& model, PlayerCodeTable& codes,
                          WhenOpen whenOpen, OpenReads reads) {
    if (chosenPath.empty()) return OpenResult{OpenOutcome::cancelled, {}, {}, {}, {}};
    if (chosenPath == model.leagueFilePath && whenOpen == WhenOpen::keep) {
        return OpenResult{OpenOutcome::alreadyOpen, {}, {}, {}, {}};
    }

    const std::string base = withoutextension(chosenPath);
    const std::string leagueFile = leaguefileofchoice(chosenPath);

    // A shared lock while reading: an update run of another DepthPost holds an exclusive one
    // while it writes, so that no half-written roster is read.
    io::FileLocks locks;
    if (Status locked = lockgamefile(locks, leagueFile, io::LockKind::shared); !locked) {
        return OpenResult{OpenOutcome::failed, locked.message(), {}, {}, {}};
    }
    io::FileBytes leagueBytes;
    if (Status read = io::readwholefile(leagueFile, leagueBytes); !read) {
        return OpenResult{OpenOutcome::failed, read.message(), {}, {}, {}};
    }
    // Everything that can turn the file down is checked before model and codes change.
    LeagueHeader header;
    if (OpenResult checked = decodeheader(leagueFile, leagueBytes, header);
        checked.outcome != OpenOutcome::loaded) {
        return checked;
    }
    const std::string playerFile = playerfilepath(base, io::nameofpath(base));
    // A league without its player file is refused as a short player file is, in plain words
    // that say where the file must be.
    if (!io::pathexists(playerFile)) {
        return rejected("The player file " + io::nameofpath(playerFile) +
                        " was not found. It must lie beside the league file " +
                        io::nameofpath(leagueFile) + ", in the folder " +
                        io::folderofpath(leagueFile) + ".");
    }
    if (Status locked = lockgamefile(locks, playerFile, io::LockKind::shared); !locked) {
        return OpenResult{OpenOutcome::failed, locked.message(), {}, {}, {}};
    }
    io::FileBytes playerBytes;
    const bool whole = reads != OpenReads::rostersOnly;
    if (Status read = whole ? io::readwholefile(playerFile, playerBytes)
                            : io::readfilestart(playerFile, playerBytes,
                                                playerbytesneeded(leagueBytes, header));
        !read) {
        return OpenResult{OpenOutcome::failed, read.message(), {}, {}, {}};
    }
    locks.release();
    OpenResult result = fillmodel(leagueFile, leagueBytes, header, playerFile, playerBytes, model,
                                  codes, reads == OpenReads::wholeFiles);
    if (result.outcome == OpenOutcome::loaded) {
        result.leagueBytes = std::move(leagueBytes);
        result.playerBytes = std::move(playerBytes);
    }
    return result;
}

}  // namespace dp
