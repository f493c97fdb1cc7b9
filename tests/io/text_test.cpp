// SPDX-License-Identifier: GPL-3.0-or-later
// The byte-text rules the layers share: only ASCII letters change case, and a path splits at
// its last separator: '/' on Linux, '\' or '/' after a drive or share root on Windows. Both
// styles are checked on every platform.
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

struct PathCase {
    PathStyle style;
    const char* path;
    const char* folder;
    const char* name;
    bool absolute;
};

TEST(PathParts, SplitAtTheLastSeparatorAfterTheRoot) {
    constexpr PathStyle posix = PathStyle::posix;
    constexpr PathStyle windows = PathStyle::windows;
    const PathCase cases[] = {
        {posix, "/home/ann/spring.lge", "/home/ann", "spring.lge", true},
        {posix, "/spring.lge", "/", "spring.lge", true},
        {posix, "spring.lge", ".", "spring.lge", false},
        {posix, "league/", "league", "", false},
        {posix, "a//b", "a/", "b", false},
        // A '\' and a drive are parts of a name on Linux.
        {posix, "C:\\games\\spring.lge", ".", "C:\\games\\spring.lge", false},
        {windows, "C:\\games\\fl\\spring.lge", "C:\\games\\fl", "spring.lge", true},
        {windows, "C:/games/spring.lge", "C:/games", "spring.lge", true},
        {windows, "c:\\games/fl\\spring.lge", "c:\\games/fl", "spring.lge", true},
        {windows, "C:\\spring.lge", "C:\\", "spring.lge", true},
        {windows, "C:\\", "C:\\", "", true},
        // Relative to the drive's current folder, or to the current drive's root.
        {windows, "C:spring.lge", "C:", "spring.lge", false},
        {windows, "\\games\\spring.lge", "\\games", "spring.lge", false},
        {windows, "\\spring.lge", "\\", "spring.lge", false},
        {windows, "\\\\server\\share\\spring.lge", "\\\\server\\share\\", "spring.lge", true},
        {windows, "\\\\server\\share\\fl\\spring.lge", "\\\\server\\share\\fl", "spring.lge", true},
        {windows, "league\\spring.lge", "league", "spring.lge", false},
        {windows, "spring.lge", ".", "spring.lge", false},
        {windows, "1:\\spring.lge", "1:", "spring.lge", false},  // no drive: a name "1:"
    };
    for (const PathCase& c : cases) {
        const char* style = c.style == posix ? "posix: " : "windows: ";
        EXPECT_EQ(folderofpath(c.path, c.style), c.folder) << style << c.path;
        EXPECT_EQ(nameofpath(c.path, c.style), c.name) << style << c.path;
        EXPECT_EQ(isabsolutepath(c.path, c.style), c.absolute) << style << c.path;
    }
}

TEST(PathParts, AFolderGetsOneSeparatorOfItsStyle) {
    EXPECT_EQ(withseparator("/home/ann", PathStyle::posix), "/home/ann/");
    EXPECT_EQ(withseparator("/home/ann/", PathStyle::posix), "/home/ann/");
    EXPECT_EQ(withseparator("C:\\games", PathStyle::posix), "C:\\games/");
    EXPECT_EQ(withseparator("C:\\games", PathStyle::windows), "C:\\games\\");
    EXPECT_EQ(withseparator("C:/games/", PathStyle::windows), "C:/games/");
    EXPECT_EQ(withseparator("C:", PathStyle::windows), "C:");  // not the root C:\ instead
    EXPECT_EQ(withseparator("", PathStyle::windows), "\\");
}

TEST(PathParts, APathIsWithinAFolderOnlyBelowAWholePart) {
    constexpr PathStyle posix = PathStyle::posix;
    constexpr PathStyle windows = PathStyle::windows;
    const struct {
        PathStyle style;
        const char* path;
        const char* top;
        bool within;
    } cases[] = {
        {posix, "/usr/bin", "/usr/", true},
        {posix, "/usr", "/usr/", true},
        {posix, "/usr/", "/usr", true},
        {posix, "/usrdata", "/usr/", false},
        {posix, "/tmp/usr/bin", "/usr/", false},
        {posix, "/anything", "/", true},
        {posix, "/USR/bin", "/usr/", false},  // Linux tells letter case apart
        {posix, "relative", "/", false},
        {windows, "C:\\Program Files\\DepthPost", "C:\\Program Files\\", true},
        {windows, "c:/program files/DepthPost/", "C:\\Program Files\\", true},
        {windows, "C:\\Program Files (x86)\\DepthPost", "C:\\Program Files\\", false},
        {windows, "C:\\Users", "C:\\", true},
        {windows, "D:\\Users", "C:\\", false},
        {windows, "C:\\", "C:\\Program Files", false},
        {windows, "\\\\server\\share\\x", "\\\\server\\share\\", true},
        {windows, "\\\\server\\shared\\x", "\\\\server\\share\\", false},
        {windows, "C:\\x", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathwithin(c.path, c.top, c.style), c.within) << c.path << " in " << c.top;
    }
}

TEST(FileNames, EachStyleRefusesItsOwnCharactersAndNames) {
    struct Case {
        const char* name;
        bool posix;
        bool windows;
    };
    const Case cases[] = {
        {"spring", true, true},
        {"caf\xC3\xA9 league", true, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"a/b", false, false},
        {"a\\b", true, false},
        {"what?", true, false},
        {"a*", true, false},
        {"a:b", true, false},
        {"a<b>", true, false},
        {"say\"", true, false},
        {"a|b", true, false},
        {"tab\tname", true, false},
        {"dot.", true, false},
        {"blank ", true, false},
        {"con", true, false},
        {"CON.lge", true, false},
        {"Lpt3", true, false},
        {"com1.d07", true, false},
        {"com0", true, true},
        {"console", true, true},
        {"nul2", true, true},
        {"CONIN$", true, false},
        {"conout$.lge", true, false},
        {"COM\xC2\xB9", true, false},
        {"lpt\xC2\xB3.pyr", true, false},
        {"COM\xC2\xB9x", true, true},
        {"CON .lge", true, false},
        {"com\xC2\xB4", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isvalidfilename(c.name, PathStyle::posix), c.posix) << c.name;
        EXPECT_EQ(isvalidfilename(c.name, PathStyle::windows), c.windows) << c.name;
    }
    EXPECT_FALSE(isvalidfilename(std::string_view("a\0b", 3), PathStyle::posix));
}

TEST(ShownBytes, ControlBytesAreShownAndNeverBreakALine) {
    const struct {
        std::string text;
        LineBreaks breaks;
        std::string shown;
    } cases[] = {
        {"Smith, John", LineBreaks::shown, "Smith, John"},
        {"Smith\nJohn", LineBreaks::shown, "Smith\\x0AJohn"},
        {"Smith\nJohn", LineBreaks::kept, "Smith\nJohn"},
        {std::string("a\0b\x1f\x7f\r", 6), LineBreaks::kept, "a\\x00b\\x1F\\x7F\\x0D"},
        {"caf\xe9 \xff", LineBreaks::shown, "caf\xe9 \xff"},  // not control bytes: as they are
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shownbytes(c.text, c.breaks), c.shown);
    }
}

// Bytes that are not UTF-8 (a Latin-1 path on Linux, a cut-off name) must give valid UTF-8 with
// one U+FFFD for each byte that does not begin a whole character, and lose no other byte.
TEST(Utf8Text, EachByteOutsideAWholeCharacterBecomesOneReplacement) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},  // two and four bytes
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xEF\xBB\xBF"
         "a",
         "\xEF\xBB\xBF"
         "a"},                       // a leading byte order mark is a character
        {"caf\xE9", "caf" + r},      // Latin-1
        {"a\xC3", "a" + r},          // cut off at the end
        {"\xE2\x82x", r + r + "x"},  // cut off before another character
        {"\xC3(", r + "("},
        {"\x80\xBF", r + r},  // continuation bytes alone
        {"\xC0\x80", r + r},  // longer forms than needed
        {"\xE0\x80\x80", r + r + r},
        {"\xF0\x80\x80\x80", r + r + r + r},
        {"\xED\xA0\x80", r + r + r},                               // a surrogate
        {"\xED\x9F\xBF\xEE\x80\x80", "\xED\x9F\xBF\xEE\x80\x80"},  // either side of them
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},                  // U+10FFFF
        {"\xF4\x90\x80\x80", r + r + r + r},                       // beyond it
        {"\xF5\x80\xF8\xFF", r + r + r + r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shownbytes(c.bytes));
        std::string utf8 = "<";
        appendutf8orreplacement(utf8, c.bytes);
        EXPECT_EQ(utf8, "<" + c.utf8);
        EXPECT_EQ(isutf8(c.bytes), c.bytes == c.utf8);
        EXPECT_TRUE(isutf8(c.utf8));
    }
}

TEST(Utf8Text, EveryLatin1ByteBecomesItsCharacter) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    std::string utf8;
    appendlatin1asutf8(utf8, bytes);
    ASSERT_EQ(utf8.size(), 128u + 2 * 128u);
    EXPECT_EQ(utf8.substr(0, 128), bytes.substr(0, 128));
    EXPECT_EQ(utf8.substr(128, 4), "\xC2\x80\xC2\x81");
    EXPECT_EQ(utf8.substr(utf8.size() - 4), "\xC3\xBE\xC3\xBF");
    EXPECT_TRUE(isutf8(utf8));
}

// Text written in pieces keeps a character whose bytes are split between two pieces whole: the
// start of one waits for the rest; bytes that begin no character never wait.
TEST(Utf8Text, AnUnfinishedCharacterAtTheEndWaits) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"Temporada", 9},
        {"Temporada \xC3", 10},      // the first of two
        {"Temporada \xC3\x91", 12},  // both
        {"\xE2\x80", 0},             // two of three
        {"a\xF0\x9F\x98", 1},        // three of four
        {"a\xF0\x9F\x98\x80", 5},    // all four
        {"a\x80", 2},                // a continuation byte alone
        {"a\xFF", 2},                // no character begins so
        {"a\xC0", 2},                // nor so (an overlong form)
        {"\x80\x80\x80\x80\xC3", 4},
    };
    for (const auto& [bytes, whole] : cases) {
        EXPECT_EQ(wholeutf8prefix(bytes), whole) << shownbytes(bytes);
    }
}

}  // namespace
}  // namespace dp::io
