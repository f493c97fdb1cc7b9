// SPDX-License-Identifier: GPL-3.0-or-later
// The record beside the backups: any path reads back as it was written, a damaged record is no
// record, and an earlier version's record is still understood.
#include "updates/runrecord.h"

#include <gtest/gtest.h>

namespace dp {
namespace {

// Builds a record whose two writes are awkward on purpose. The first holds a zero byte, 0xFF, a
// newline and a percent sign, and needs the explicit length 4, because a string taken from the
// literal alone would stop at the leading zero byte. The damage cases also rely on the stage and
// on these bytes, so changing either here breaks their searches.
RunRecord recordwith(const std::string& league, const std::string& player) {
    RunRecord record;
    record.stage = RunStage::writing;
    record.leagueFile = league;
    record.playerFile = player;
    record.leagueBefore = io::ContentsPrint{4096, 0x0123456789abcdefull};
    record.playerBefore = io::ContentsPrint{0, 0};
    record.leagueAfter = io::ContentsPrint{4096, 0xfedcba9876543210ull};
    record.writes = {{false, 1, std::string("\x00\xff\n%", 4)}, {true, 4096, "x"}};
    return record;
}

TEST(RunRecord, AnyPathReadsBackAsItWasWritten) {
    // Makes a league path of 1 + 5000 + 11 = 5012 characters, so a fixed-size line or path buffer
    // would show up as a mismatch.
    const std::string kLong(5000, 'a');
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"plain", "/home/commish/spring/spring.lge"},
        {"a newline", "/home/commish/spring\n2026/spring.lge"},
        {"blanks and a percent sign", "/home/commish/My League 100%/spring.lge"},
        {"bytes that are not UTF-8", "/home/commish/lg\xe9\xff/spring.lge"},
        {"a carriage return and a NUL-free control byte", "/x\r/\x01y.lge"},
        {"very long", "/" + kLong + "/spring.lge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunRecord record = recordwith(c.path, c.path + ".pyr");
        const std::string text = recordtext(record);
        // One field a line: the path cannot break the record into more lines.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9) << text;
        const std::optional<RunRecord> back = parserecord(text);
        // Stops the test before the empty optional is dereferenced below.
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, record);
        // Checks the escaping by itself, so a failure here can be told from one in the record's
        // own layout.
        EXPECT_EQ(unescapedpath(escapedpath(c.path)), c.path);
    }
}

TEST(RunRecord, ADamagedRecordIsNoRecord) {
    // Each damaged text is cut or patched from this good one. The patches search for "writing", "
    // 00FF" and the league path; if the format stopped containing one of them, replace would throw
    // out_of_range. Turning " 00FF" into " 0FF" leaves 7 hex digits for the first write's 4 bytes,
    // which cannot pair up.
    const std::string whole = recordtext(recordwith("/l/spring.lge", "/l/spring.pyr"));
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut before its last line", whole.substr(0, whole.rfind("end"))},
        {"cut in the middle", whole.substr(0, whole.size() / 2)},
        {"an unknown stage", std::string(whole).replace(whole.find("writing"), 7, "waiting")},
        {"a write of odd hex length", std::string(whole).replace(whole.find(" 00FF"), 5, " 0FF")},
        {"a path with a raw blank",
         std::string(whole).replace(whole.find("/l/spring.lge"), 13, "/l/spr ing.lge")},
        {"a bad escape", std::string(whole).replace(whole.find("/l/spring.lge"), 13, "/l/%G1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parserecord(c.text));
    }
}

TEST(RunRecord, AnEarlierVersionsRecordIsRead) {
    const struct {
        const char* name;
        std::string text;
        RunStage stage;
        bool afterKnown;
    } cases[] = {
        {"the path alone", "/l/spring.lge\n", RunStage::done, false},
        {"with what the run left", "/l/spring.lge\nafter 10:20 30:40\n", RunStage::done, true},
        {"an undo begun", "/l/spring.lge\nafter 10:20 30:40\nrestoring\n", RunStage::restoring,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RunRecord> record = parserecord(c.text);
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->earlierVersion);
        EXPECT_EQ(record->leagueFile, "/l/spring.lge");
        EXPECT_EQ(record->stage, c.stage);
        // The prints after the run are known only when the text has an "after" line, so the bare
        // path must still parse, with them unknown.
        EXPECT_EQ(record->leagueAfter.known(), c.afterKnown);
        EXPECT_FALSE(record->leagueBefore.known()) << "earlier versions kept no such print";
    }
}

}  // namespace
}  // namespace dp
