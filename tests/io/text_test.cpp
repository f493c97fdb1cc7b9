// SPDX-License-Identifier: GPL-3.0-or-later
// The byte-text rules the layers share: only ASCII letters change case, and a path splits at
// its last '/'.
#include "io/text.h"

#include <gtest/gtest.h>

namespace dp::io {
namespace {

TEST(AsciiCase, OnlyAsciiLettersChange) {
    EXPECT_EQ(asciiuppercase("spring.d07 \xE9\xC9z{"), "SPRING.D07 \xE9\xC9Z{");
    EXPECT_EQ(asciilowercase("SPRING.D07 \xC9\xE9Z@["), "spring.d07 \xC9\xE9z@[");
    EXPECT_TRUE(sameignoringcase("Spring.LGE", "sPRING.lge"));
    EXPECT_FALSE(sameignoringcase("caf\xC9", "caf\xE9"));  // Latin-1 letters are not folded
    EXPECT_FALSE(sameignoringcase("spring", "spring "));
    EXPECT_FALSE(sameignoringcase("@", "`"));  // one apart from 'A' and 'a', but no letters
}

TEST(PathParts, SplitAtTheLastSlash) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"/home/ann/spring.lge", "/home/ann", "spring.lge"},
        {"/spring.lge", "/", "spring.lge"},
        {"spring.lge", ".", "spring.lge"},
        {"league/", "league", ""},
        {"a//b", "a/", "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folderofpath(c.path), c.folder) << c.path;
        EXPECT_EQ(nameofpath(c.path), c.name) << c.path;
    }
}

}  // namespace
}  // namespace dp::io
