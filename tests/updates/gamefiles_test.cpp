// SPDX-License-Identifier: GPL-3.0-or-later
// The plan of a run's writes into a game file (PlannedFile): the bytes as read and as the writes
// leave them, whatever the writes, and the writes it refuses.
#include "updates/gamefiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace dp {
namespace {

io::FileBytes bytesof(const std::string& text) {
    io::FileBytes bytes;
    bytes.assign(text);
    return bytes;
}

// The plan keeps one buffer and only the bytes its writes replace: whatever the writes (apart,
// touching, overlapping, one inside another, writing back what was there), the bytes as read,
// every range of them and the changed runs must be what a plain copy of the file would give.
TEST(PlannedFile, TellsTheBytesAsReadWhateverTheWrites) {
    const std::string original = "0123456789abcdefghijklmnopqrstuvwxyz";
    struct Case {
        const char* name;
        std::vector<std::pair<std::int64_t, std::string>> writes;  // 1-based position, bytes
    };
    const Case cases[] = {
        {"one write", {{5, "XYZ"}}},
        {"two apart", {{2, "AB"}, {20, "CD"}}},
        {"touching", {{3, "AB"}, {5, "CD"}}},
        {"overlapping", {{3, "ABCD"}, {5, "EFGH"}}},
        {"the second over the first and beyond both ends", {{10, "AB"}, {8, "CDEFGH"}}},
        {"one inside another", {{4, "ABCDEFGH"}, {6, "XY"}}},
        {"a write of what is there", {{7, "678"}}},
        {"the first write undone by the second", {{12, "QRS"}, {12, "bcd"}}},
        {"the whole file, then a part", {{1, std::string(36, '#')}, {30, "z"}}},
        {"at both ends", {{1, "["}, {36, "]"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlannedFile plan("f", bytesof(original));
        std::string after = original;
        for (const auto& [position, bytes] : c.writes) {
            ASSERT_TRUE(plan.write(position, bytes));
            after.replace(static_cast<std::size_t>(position - 1), bytes.size(), bytes);
        }
        EXPECT_EQ(std::string(plan.after()), after);
        std::string before;
        for (const std::string_view piece : plan.before()) before += piece;
        EXPECT_EQ(before, original);
        for (std::size_t from = 0; from < original.size(); from += 5) {
            for (std::size_t to = from; to <= original.size(); to += 7) {
                EXPECT_EQ(plan.beforeof(from, to), original.substr(from, to - from))
                    << from << ".." << to;
            }
        }
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        for (std::size_t i = 0; i < original.size(); ++i) {
            if (after[i] == original[i]) continue;
            if (!runs.empty() && runs.back().second == i) {
                ++runs.back().second;
            } else {
                runs.emplace_back(i, i + 1);
            }
        }
        EXPECT_EQ(plan.changedruns(), runs);
    }
}

TEST(PlannedFile, RefusesAWriteOutsideTheFileAndKeepsNothingForADryRun) {
    PlannedFile plan("f", bytesof("abcdef"));
    EXPECT_FALSE(plan.write(0, "x"));
    EXPECT_FALSE(plan.write(6, "xy"));
    EXPECT_TRUE(plan.write(6, "y"));
    PlannedFile dry("f", bytesof("abcdef"), PlanKeeps::afterOnly);
    ASSERT_TRUE(dry.write(2, "XY"));
    EXPECT_EQ(std::string(dry.after()), "aXYdef");
    EXPECT_TRUE(dry.before().empty());
    EXPECT_TRUE(dry.changedruns().empty());
}

}  // namespace
}  // namespace dp
