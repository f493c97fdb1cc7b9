// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of the game's files, in one place: the three versions of the league file (one
// table), the roster block that the league file and the update file share, the update file's
// entries and the player file's records, with the codecs that read and write them. Everything
// that reads or writes these bytes (the league reader, the builders, update files, the
// refusal search, the fuzzers and the tests' leagues) takes the layout from here.
//
// Offsets are 0-based unless a name says "pos" (the model's positions are 1-based).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dp {

inline constexpr int kSlots = 63;          // roster slots, numbered 1..63
inline constexpr int kNameWidth = 13;      // first and last names, in the player and update files
inline constexpr int kTitleWidth = 25;     // the league file's title field
inline constexpr int kTeamListWidth = 18;  // a team chunk's name field

// ---- The league file ----
// The magic (4 bytes), the header length (a little-endian int32), then the header of that many
// bytes, then chunks to the end of the file. A chunk is a 4-byte tag, a little-endian int32
// data length and the data.
inline constexpr std::size_t kMagicBytes = 4;
inline constexpr std::size_t kHeaderLengthAt = 4;
inline constexpr std::size_t kHeaderAt = 8;  // the header length counts from here
inline constexpr std::size_t kChunkTagBytes = 4;
inline constexpr std::size_t kChunkHeadBytes = 8;  // tag and data length

// One format version of the league file and of the player file that goes with it.
struct FormatVersion {
    int number;                  // 1, 2 or 3
    std::string_view magic;      // the league file's first four bytes
    std::string_view teamTag;    // the tag of a team chunk
    std::string_view rosterTag;  // the tag of a roster chunk
    std::uint8_t recordSize;     // the player file's record size parameter (records are 3 shorter)
    int teamChunkBytes;          // the data bytes of a team chunk
    int teamNameAt;              // the name field's offset in a team chunk's data
    std::size_t sizeCodeAt;      // the league-size code's offset in the file
    std::size_t titleAt;         // the title field's offset in the file
};

inline constexpr std::array<FormatVersion, 3> kFormatVersions = {{
    {1, "L01:", "T01:", "R01:", 54, 159, 43, 8, 23},
    {2, "L02:", "T02:", "R01:", 54, 171, 55, 8, 23},
    {3, "L03:", "T03:", "R03:", 63, 171, 55, 8, 23},
}};

// The version whose magic is magic (exactly four bytes), or nullptr.
const FormatVersion* formatofmagic(std::string_view magic);
// The version numbered number, or nullptr.
const FormatVersion* findformatversion(int number);
// The version numbered number. REQUIRES: findformatversion(number) != nullptr.
const FormatVersion& formatversion(int number);

// The team counts a league may have, by their header size code (0..5).
inline constexpr std::array<int, 6> kTeamCounts = {8, 10, 12, 18, 28, 30};

// The teams a header size code declares (8, 10, 12, 18, 28, 30), or 0 for a code outside 0..5.
int teamcountofsizecode(int code);
// The size code of a team count, or -1.
int sizecodeofteamcount(int teams);

// The little-endian int32 at bytes[offset..offset + 3]. REQUIRES: the four bytes are there.
std::int32_t readint32(std::string_view bytes, std::size_t offset);
// Appends value as a little-endian int32.
void appendint32(std::string& out, std::int32_t value);

// ---- Scrambling ----
// Team and roster data are scrambled with a running key: from the first scrambled byte on,
// each byte is XORed with key, key + 1, key + 2, ... (mod 256).

// The key of the first scrambled byte of team t's data: (t * 105 + keyByte) mod 256. A roster
// block (in the league file and in an update file) uses the team's key byte, a team chunk the
// key byte 0.
std::uint8_t scramblekey(int t, std::uint8_t keyByte = 0);
// Scrambles data[from..to] (inclusive, clipped to data) from key on.
void scramble(std::string& data, std::size_t from, std::size_t to, std::uint8_t key);
// Undoes scramble with the same arguments (the XOR is its own inverse).
void descramble(std::string& data, std::size_t from, std::size_t to, std::uint8_t key);

// ---- Team chunks ----
// Data byte 0 is the team number; bytes 1 to the end are scrambled from scramblekey(t) on.
inline constexpr std::size_t kTeamScrambledAt = 1;

// ---- Roster chunks and the roster block ----
// A roster chunk's data: the team number, the team's key byte, the roster block, and a tail
// that DepthPost does not read; bytes 2 to the end are scrambled from scramblekey(t, keyByte)
// on. The roster block is 63 ids (little-endian uint16) and then 63 jerseys (one byte each);
// it is the first part of an update file too, scrambled the same way.
inline constexpr int kRosterChunkBytes = 325;
inline constexpr std::size_t kRosterKeyAt = 1;
inline constexpr std::size_t kRosterBlockAt = 2;
inline constexpr int kRosterBlockBytes = 189;
inline constexpr int kRosterIdBytes = 126;  // the ids, the first part of the block
inline constexpr std::size_t kRosterJerseysAt = 126;

// Slot s's (1..63) id and jersey in a plain (descrambled) roster block.
std::uint16_t rosterid(std::string_view plainBlock, int s);
std::uint8_t rosterjersey(std::string_view plainBlock, int s);
// Sets slot s's id and jersey in a plain roster block of kRosterBlockBytes bytes.
void setrosterslot(std::string& plainBlock, int s, std::uint16_t id, std::uint8_t jersey);
// The first length bytes of a scrambled roster block, descrambled from key on; bytes missing
// from scrambled count as zeros. REQUIRES: length <= kRosterBlockBytes.
std::string plainrosterblock(std::string_view scrambled, std::uint8_t key,
                             std::size_t length = kRosterBlockBytes);

// ---- The update file ----
// The team's roster block as the owner's league file stores it (scrambled), then one plain
// entry per slot: the position code, the first name (13 bytes) and the last name (13 bytes).
inline constexpr int kUpdateEntryBytes = 27;
inline constexpr int kUpdateFileBytes = kRosterBlockBytes + kSlots * kUpdateEntryBytes;  // 1890
inline constexpr std::size_t kEntryFirstNameAt = 1;
inline constexpr std::size_t kEntryLastNameAt = 1 + kNameWidth;

// The offset of slot s's (1..63) entry in an update file.
constexpr std::size_t updateentryat(int s) {
    return static_cast<std::size_t>(kRosterBlockBytes + kUpdateEntryBytes * (s - 1));
}

struct UpdateEntry {
    std::uint8_t position = 0;
    std::string firstName;  // 13 bytes
    std::string lastName;   // 13 bytes
};

// Slot s's entry of an update file's bytes; bytes missing from a short file count as zeros.
UpdateEntry readupdateentry(std::string_view bytes, int s);
// Appends an entry; names are cut or padded with zero bytes to 13.
void appendupdateentry(std::string& out, std::uint8_t position, std::string_view firstName,
                       std::string_view lastName);

// ---- The player file ----
// Records of recordlength(recordSize) bytes; record r (0-based) is player r + 99's, so record 0
// is no player's and ids below 100 have none. In a record: byte 0 is the stored low byte of the
// player's id (the code-table probes read it), then the name block: the first name (13 bytes)
// from byte 2, the last name (13) from byte 15 and the position code at byte 41. Every byte
// is stored through the file's substitution (league/playercodes.h).
inline constexpr std::size_t kRecordIdAt = 0;
inline constexpr std::size_t kRecordNameBlockAt = 2;
// Offsets inside the name block that starts at namePos.
inline constexpr int kFirstNameInBlock = 0;
inline constexpr int kLastNameInBlock = kNameWidth;
inline constexpr int kPositionInBlock = 39;
inline constexpr int kNameBlock = 49;  // the bytes of the name block DepthPost reads

// The record length S of a player file whose record size parameter is recordSize.
inline int recordlength(std::uint8_t recordSize) {
    return recordSize - 3;
}

// The bytes a player file must hold for the 256 code-table probes.
inline std::int64_t minimumplayerfilesize(std::uint8_t recordSize) {
    return 256 * static_cast<std::int64_t>(recordlength(recordSize)) + 1;
}

// The offset of player id's record (REQUIRES: id >= 100).
inline std::int64_t playerrecordat(std::uint16_t id, std::uint8_t recordSize) {
    return (std::int64_t{id} - 99) * recordlength(recordSize);
}

// The 1-based position of player id's name block in a player file of records of recordSize: 0
// for ids below 100, which have no record.
inline std::int64_t playernamepos(std::uint16_t id, std::uint8_t recordSize) {
    if (id < 100) return 0;
    return playerrecordat(id, recordSize) + static_cast<std::int64_t>(kRecordNameBlockAt) + 1;
}

}  // namespace dp
