// SPDX-License-Identifier: GPL-3.0-or-later
// The packaged MIME type recognises a league file by its magic: every version of the format
// table must be listed there, so that adding a version cannot leave file managers behind.
// The running-key scramble, which works on whole words, against a byte-at-a-time reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "io/files.h"
#include "league/format.h"

namespace dp {
namespace {

TEST(FormatTable, MimeTypeListsTheMagicOfEveryVersion) {
    std::string xml;
    ASSERT_TRUE(io::readwholefile(DEPTHPOST_SOURCE_DIR "/packaging/depthpost-mime.xml", xml));
    for (const FormatVersion& version : kFormatVersions) {
        const std::string match =
            "<match type=\"string\" offset=\"0\" value=\"" + std::string(version.magic) + "\"/>";
        EXPECT_NE(xml.find(match), std::string::npos) << "version " << version.number;
    }
}

// Lengths around the word size, starts inside a word, ranges past the data's end and keys whose
// bytes wrap past 255 within one word.
TEST(FormatScramble, MatchesTheRunningKeyByteByByte) {
    struct Case {
        std::size_t size, from, to;
        std::uint8_t key;
    };
    const Case cases[] = {{0, 0, 0, 7},     {1, 0, 0, 255},     {7, 0, 6, 250},
                          {8, 0, 7, 249},   {9, 1, 8, 252},     {17, 3, 15, 128},
                          {325, 2, 324, 0}, {325, 2, 324, 201}, {40, 5, 1000, 60},
                          {40, 39, 39, 1},  {40, 20, 10, 9},    {171, 1, 170, 255}};
    for (const Case& c : cases) {
        std::string data(c.size, '\0');
        for (std::size_t i = 0; i < c.size; ++i) data[i] = static_cast<char>(i * 37 + 11);
        std::string expected = data;
        std::uint8_t key = c.key;
        for (std::size_t i = c.from; i <= c.to && i < expected.size(); ++i) {
            expected[i] = static_cast<char>(static_cast<std::uint8_t>(expected[i]) ^ key++);
        }
        std::string scrambled = data;
        scramble(scrambled, c.from, c.to, c.key);
        EXPECT_EQ(scrambled, expected) << c.size << " " << c.from << " " << c.to << " " << +c.key;
        descramble(scrambled, c.from, c.to, c.key);
        EXPECT_EQ(scrambled, data) << c.size << " " << c.from << " " << c.to << " " << +c.key;
    }
}

}  // namespace
}  // namespace dp
