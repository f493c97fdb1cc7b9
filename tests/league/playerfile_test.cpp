// SPDX-License-Identifier: GPL-3.0-or-later
// The player file: the code table built from its probe records, the players' names and positions
// read into the rosters, and the writes of a position or a name, byte for byte.
#include "league/playerfile.h"

#include <gtest/gtest.h>

#include <numeric>

#include "league/leaguebuilder.h"
#include "support/scratch.h"

namespace dp {
namespace {

// A player file of 257 records of S bytes whose probe bytes are given by probe(h).
template <typename Probe>
std::string probedfile(int s, Probe probe) {
    // 257 records are the fewest that hold all the probes: the last, h = 255, is at offset 256 *
    // s, the first byte of the last record. Bytes that are no probe hold 0x77, so a probe read
    // from the wrong place gives a wrong table entry.
    std::string bytes(static_cast<std::size_t>(257 * s), '\x77');
    // Record 0 comes before player 100's and is not probed, hence h + 1.
    for (int h = 0; h < 256; ++h)
        bytes[static_cast<std::size_t>((h + 1) * s)] = static_cast<char>(probe(h));
    return bytes;
}

// Probe h is the first byte of player 100 + h's record and stands for the low byte of that id. So
// h = 155 gives 255, h = 156 gives 256 mod 256 = 0, and h = 255 gives 355 - 256 = 99.
TEST(BuildCodeTable, ProbesTheFirstByteOfPlayers100To355) {
    for (std::uint8_t recordSize : {std::uint8_t{54}, std::uint8_t{63}}) {
        // The record size in the profile is not the length on disk: 54 means records of 51 bytes
        // and 63 means 60.
        const int s = recordlength(recordSize);
        // Probe h holds the stored byte 255 - h, so table[255 - h] must be (100 + h) mod 256.
        std::string bytes = probedfile(s, [](int h) { return 255 - h; });
        PlayerCodeTable table;
        ASSERT_TRUE(buildcodetable(bytes, recordSize, table, "p.pyr"));
        EXPECT_EQ(table.decode(255), 100) << "h = 0 is the byte at position S + 1";
        EXPECT_EQ(table.decode(255 - 155), 255);
        EXPECT_EQ(table.decode(255 - 156), 0) << "player 256's record";
        EXPECT_EQ(table.decode(0), 99) << "the last probe, h = 255";
        // Positions count from 1 and string offsets from 0, so position S + 1 is offset S.
        EXPECT_EQ(static_cast<unsigned char>(bytes[static_cast<std::size_t>(s)]), 255);
    }
}

// The last probe is one byte at offset 256 * S, so the least size is 256 * 51 + 1 = 13057 or 256 *
// 60 + 1 = 15361. The test tries that size and one byte less.
TEST(BuildCodeTable, NeedsTheWholeLastProbe) {
    for (std::uint8_t recordSize : {std::uint8_t{54}, std::uint8_t{63}}) {
        const std::int64_t needed = minimumplayerfilesize(recordSize);
        EXPECT_EQ(needed, 256 * recordlength(recordSize) + 1);
        PlayerCodeTable table;
        table.set(5, 5);
        // In a file of zeros all 256 probes read the same stored byte. That still succeeds: a
        // table need not be one-to-one to be accepted.
        EXPECT_TRUE(buildcodetable(std::string(static_cast<std::size_t>(needed), '\0'), recordSize,
                                   table, "p.pyr"));
        Status tooShort = buildcodetable(std::string(static_cast<std::size_t>(needed - 1), '\0'),
                                         recordSize, table, "p.pyr");
        EXPECT_FALSE(tooShort);
        EXPECT_NE(tooShort.message().find("p.pyr"), std::string::npos);
    }
}

// From h = 2 on the probes read 8, 9 and so on up to 255 at h = 249, then 0 to 5 for h = 250 to
// 255. Stored byte 6 is thus never seen, and 7 is seen twice, for players 100 and 101.
TEST(BuildCodeTable, RepeatedProbeBytesLetTheLaterProbeWinAndLeaveOthersZero) {
    // Probes 0 and 1 both read stored byte 7; everything else is one-to-one from 8 on.
    std::string bytes = probedfile(51, [](int h) { return h <= 1 ? 7 : (h + 6) % 256; });
    PlayerCodeTable table;
    table.set(200, 42);  // a stale entry from an earlier league is not kept
    ASSERT_TRUE(buildcodetable(bytes, 54, table, "p.pyr"));
    EXPECT_EQ(table.decode(7), 101);
    EXPECT_EQ(table.encodeplayerbyte(100), std::nullopt) << "no stored byte stands for 100";
    EXPECT_EQ(table.decode(6), 0) << "no probe assigned stored byte 6";
    // Two stored bytes decode to 0: 162, set by probe 156, and 6, which no probe set. Encoding
    // picks the lower one.
    EXPECT_EQ(table.encodeplayerbyte(0), 6) << "the lowest stored byte whose entry is 0";
}

// A shuffled substitution gives each plain byte its own stored byte, so encoding must return
// exactly the builder's choice and decoding must lead back.
TEST(PlayerCodeTable, OneToOneTableEncodesAndDecodesEveryByte) {
    const auto substitution = shuffledsubstitution(1234);
    PlayerFileBuilder builder(63);
    builder.substitution(substitution);
    PlayerCodeTable table;
    ASSERT_TRUE(buildcodetable(builder.bytes(), 63, table, "p.pyr"));
    for (int plain = 0; plain < 256; ++plain) {
        auto stored = table.encodeplayerbyte(static_cast<std::uint8_t>(plain));
        // Must come before the dereference, since encoding gives an empty optional for a byte
        // without a stored form.
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, substitution[static_cast<std::size_t>(plain)]);
        EXPECT_EQ(table.decode(*stored), plain);
    }
}

// Holds what getplayerstuff needs: a model with the record size, the file's bytes, and the code
// table built from those same bytes. Call load first; without it the table does not match the
// data.
class PlayerReading : public ::testing::Test {
  protected:
    // Builds a file with one named player. A failed ASSERT in here ends only load, not the test
    // that called it.
    void load(std::uint8_t recordSize, std::uint16_t id, const std::string& first,
              const std::string& last, std::uint8_t position) {
        // getplayerstuff has no parameter for the record size, so it must be in the model before
        // the slot is read.
        model.profile.recordSize = recordSize;
        PlayerFileBuilder builder(recordSize);
        builder.substitution(shuffledsubstitution(5)).player({id, position, first, last});
        bytes = builder.bytes();
        ASSERT_TRUE(buildcodetable(bytes, recordSize, table, "p.pyr"));
    }
    LeagueModel model;
    PlayerCodeTable table;
    std::string bytes;
};

// A name position counts from 1 and is (id - 99) * S + 3. Player 101 with 51-byte records gives 2
// * 51 + 3 = 105, and player 355 with 60-byte records gives 256 * 60 + 3 = 15363.
TEST_F(PlayerReading, FillsNamesPositionAndFilePositions) {
    struct Case {
        std::uint8_t recordSize;
        std::uint16_t id;
        std::int32_t namePos;
    };
    const Case cases[] = {
        {54, 100, 54}, {54, 101, 105}, {63, 100, 63}, {63, 101, 123}, {63, 355, 255 * 60 + 63}};
    for (const Case& c : cases) {
        load(c.recordSize, c.id, "Jo", "Smith", 11);
        RosterSlot& slot = model.slot(1, 1);
        // Every case uses the same slot, so it is cleared to keep values from the case before from
        // passing the checks.
        slot = RosterSlot{};
        slot.playerId = c.id;
        ASSERT_TRUE(getplayerstuff(model, table, bytes, 1, 1));
        EXPECT_EQ(slot.namePos, c.namePos);
        EXPECT_EQ(slot.positionPos, c.namePos + 39);
        // Names keep all 13 bytes, the NULs after a short name included.
        EXPECT_EQ(slot.firstName, std::string("Jo\0\0\0\0\0\0\0\0\0\0\0", 13));
        EXPECT_EQ(slot.lastName, std::string("Smith\0\0\0\0\0\0\0\0", 13));
        EXPECT_EQ(slot.positionCode, 11);
    }
}

// Id 0 marks an empty slot and counts as success; the other ids have no record and return false.
// Either way the slot must keep its contents.
TEST_F(PlayerReading, EmptySlotsAndIdsWithoutARecordReadNothing) {
    load(63, 120, "A", "B", 1);
    for (std::uint16_t id :
         {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{99}, std::uint16_t{60000}}) {
        RosterSlot& slot = model.slot(2, 3);
        slot = RosterSlot{};
        slot.playerId = id;
        slot.namePos = 7;  // proves nothing is touched
        const bool known = getplayerstuff(model, table, bytes, 2, 3);
        EXPECT_EQ(known, id == 0) << id;
        EXPECT_EQ(slot.namePos, 7);
        EXPECT_EQ(slot.firstName, std::string(13, '\0'));
    }
}

// Sets up a player file on disk, opened for changes in place, beside a copy of its first contents.
// `folder` is declared before `file`, so it is destroyed after it and the folder outlives the file
// object.
class PlayerWrites : public ::testing::Test {
  protected:
    void SetUp() override {
        // Substitution: plain v is stored as 255 - v, except that plain 'X' has no stored
        // form (its stored byte also stands for 'Y', which the later probe wins).
        std::array<std::uint8_t, 256> substitution{};
        for (int v = 0; v < 256; ++v)
            substitution[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(255 - v);
        builder.substitution(substitution).player({150, 3, "Old", "Name"});
        std::string bytes = builder.bytes();
        // Player ids whose low byte is 'X' and 'Y' give the probes for those values.
        ASSERT_TRUE(buildcodetable(bytes, 63, table, "p.pyr"));
        // Stored byte 255 - 88 = 167 meant 'X' and now decodes to 'Y', as 166 already does. No
        // entry is left that gives 'X'.
        table.set(static_cast<std::uint8_t>(255 - 'X'), 'Y');  // now 'X' has no stored form
        ASSERT_FALSE(table.encodeplayerbyte('X').has_value());
        test::writefile(folder.file("p.pyr"), bytes);
        slot.playerId = 150;
        // Filled in by hand because no test here calls getplayerstuff, which would normally set
        // both positions.
        slot.namePos = static_cast<std::int32_t>(builder.nameposition(150));
        slot.positionPos = slot.namePos + 39;
        ASSERT_TRUE(file.open(folder.file("p.pyr")));
        original = bytes;
    }
    // Closes the file before reading it back, so that every write has reached it. Call it after
    // the last write.
    std::string after() {
        EXPECT_TRUE(file.close());
        return test::readfile(folder.file("p.pyr"));
    }
    test::ScratchFolder folder;
    PlayerFileBuilder builder{63};
    PlayerCodeTable table;
    RosterSlot slot;
    io::InPlaceFile file;
    std::string original;
};

// Plain 255 is stored as 0. Writing 'X' afterwards reports success but must leave that 0 in place,
// so both calls are checked by one comparison of the whole file.
TEST_F(PlayerWrites, PositionWritesOneStoredByteOrNothing) {
    ASSERT_TRUE(putplayerposition(file, table, slot, 255));  // stored form 0x00
    std::string expected = original;
    expected[static_cast<std::size_t>(slot.positionPos - 1)] = '\0';
    ASSERT_TRUE(putplayerposition(file, table, slot, 'X'));  // no stored form: nothing
    EXPECT_EQ(after(), expected);
}

TEST_F(PlayerWrites, NamesWriteEveryByteAtItsOwnPositionExceptThoseWithoutStoredForm) {
    const std::string first = fixedwidth("JohnX", 13);  // fifth byte has no stored form
    const std::string last = fixedwidth("Smith", 13);
    ASSERT_TRUE(putplayernames(file, table, slot, first, last));
    std::string expected = original;
    // The two names lie side by side, 13 bytes each, so j runs over 26 bytes and the last name
    // starts at j = 13. Index 4 is the 'X', whose old byte must stay while its neighbours change.
    for (int j = 0; j < 26; ++j) {
        if (j == 4) continue;
        const char plain =
            j < 13 ? first[static_cast<std::size_t>(j)] : last[static_cast<std::size_t>(j - 13)];
        expected[static_cast<std::size_t>(slot.namePos - 1 + j)] =
            static_cast<char>(255 - static_cast<unsigned char>(plain));
    }
    const std::string written = after();
    EXPECT_EQ(written, expected);
    EXPECT_EQ(written[static_cast<std::size_t>(slot.namePos - 1 + 4)],
              original[static_cast<std::size_t>(slot.namePos - 1 + 4)]);
}

// Nothing was read into this slot, so it has no position to write to. That is an error and returns
// false, unlike a byte without a stored form, which is skipped with success.
TEST_F(PlayerWrites, RefusesAPlayerWhoseRecordWasNotRead) {
    RosterSlot unknown;
    unknown.playerId = 42;
    EXPECT_FALSE(putplayerposition(file, table, unknown, 1));
    EXPECT_FALSE(putplayernames(file, table, unknown, std::string(13, 'a'), std::string(13, 'b')));
    EXPECT_EQ(after(), original);
}

}  // namespace
}  // namespace dp
