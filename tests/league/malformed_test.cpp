// SPDX-License-Identifier: GPL-3.0-or-later
// League and player files from other people's machines: every malformed file is rejected with
// a message that names the file and the problem, or loaded as far as it is sound with a note
// of what was skipped. Nothing is created, nothing is left open, nothing is read out of bounds
// (the sanitizer build runs these too).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "league/leaguebuilder.h"
#include "league/leaguefile.h"
#include "support/scratch.h"

namespace dp {
namespace {

struct Files {
    std::string league;
    std::string player;  // empty: no player file
};

Files goodfiles(const std::function<void(LeagueFileBuilder&)>& extra = {}) {
    test::TestLeague description = test::standardleague(3, 2, 20);
    LeagueFileBuilder league = description.leaguebuilder();
    if (extra) extra(league);
    return {league.bytes(), description.playerbuilder().bytes()};
}

std::string withint32(std::string bytes, std::size_t offset, std::int32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] =
            static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    }
    return bytes;
}

RosterIds someids() {
    RosterIds ids{};
    ids[0] = 100;
    return ids;
}

struct Case {
    const char* what;
    std::function<Files()> files;
    OpenOutcome outcome;
    const char* text;       // found in the message (rejected, failed) or in a skipped line (loaded)
    std::size_t teams = 0;  // team-list entries when loaded
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"file ends inside the header",
         [] {
             return Files{"L03:\x30\0", ""};
         },
         OpenOutcome::rejected, "ends inside its header"},
        {"negative header length",
         [] {
             return Files{withint32(goodfiles().league, 4, -5), goodfiles().player};
         },
         OpenOutcome::rejected, "header length -5 is negative"},
        {"header length past the end",
         [] {
             return Files{withint32(goodfiles().league, 4, 0x7FFFFFFF), goodfiles().player};
         },
         OpenOutcome::rejected, "reaches past the end"},
        {"size code 6",
         [] {
             std::string l = goodfiles().league;
             l[8] = 6;
             return Files{l, goodfiles().player};
         },
         OpenOutcome::rejected, "league-size code 6"},
        {"size code 255",
         [] {
             std::string l = goodfiles().league;
             l[8] = '\xFF';
             return Files{l, goodfiles().player};
         },
         OpenOutcome::rejected, "league-size code 255"},
        {"player file missing",
         [] {
             return Files{goodfiles().league, ""};
         },
         OpenOutcome::rejected,
         "The player file x.pyr was not found. It must lie beside the "
         "league file x.lge, in the folder "},
        {"player file too short for the probes",
         [] {
             return Files{goodfiles().league, goodfiles().player.substr(0, 256 * 60)};
         },
         OpenOutcome::rejected, "x.pyr: the player file is too short"},
        {"negative chunk length",
         [] {
             return goodfiles(
                 [](LeagueFileBuilder& b) { b.chunk("GAME", -100, "").teamchunk(3, "Lost"); });
         },
         OpenOutcome::loaded, "negative length -100", 2},
        {"chunk length past the end",
         [] { return goodfiles([](LeagueFileBuilder& b) { b.chunk("GAME", 0x7FFFFFF0, "abc"); }); },
         OpenOutcome::loaded, "more than the file holds", 2},
        {"zero-length chunks between teams",
         [] {
             return goodfiles([](LeagueFileBuilder& b) {
                 b.chunk("ZERO", "").chunk("NULL", "").teamchunk(3, "Three");
             });
         },
         OpenOutcome::loaded, nullptr, 3},
        {"team chunk for team 0",
         [] { return goodfiles([](LeagueFileBuilder& b) { b.teamchunk(0, "Zero"); }); },
         OpenOutcome::loaded, "team chunk for team number 0", 2},
        {"team chunk for team 31",
         [] { return goodfiles([](LeagueFileBuilder& b) { b.teamchunk(31, "Big"); }); },
         OpenOutcome::loaded, "team chunk for team number 31", 2},
        {"roster chunk for team 255",
         [] {
             return goodfiles([](LeagueFileBuilder& b) { b.rosterchunk(255, 1, someids(), {}); });
         },
         OpenOutcome::loaded, "roster chunk for team number 255", 2},
        {"roster chunk cut short",
         [] {
             std::string l =
                 goodfiles([](LeagueFileBuilder& b) { b.rosterchunk(3, 1, someids(), {}); }).league;
             return Files{l.substr(0, l.size() - 10), goodfiles().player};
         },
         OpenOutcome::loaded, "roster chunk cut short", 2},
        {"team chunk cut short",
         [] {
             std::string l =
                 goodfiles([](LeagueFileBuilder& b) { b.teamchunk(3, "Short"); }).league;
             return Files{l.substr(0, l.size() - 100), goodfiles().player};
         },
         OpenOutcome::loaded, "team chunk cut short", 2},
        {"a few bytes after the last chunk",
         [] { return goodfiles([](LeagueFileBuilder& b) { b.trailing("R03:"); }); },
         OpenOutcome::loaded, "too few for a chunk", 2},
        {"player ids without a record",
         [] {
             return goodfiles([](LeagueFileBuilder& b) {
                 RosterIds ids{};
                 ids[0] = 1;
                 ids[1] = 99;
                 ids[2] = 65535;
                 b.rosterchunk(2, 3, ids, {});
             });
         },
         OpenOutcome::loaded, "slot 3: player 65535 has no record", 2},
    };
    return all;
}

TEST(MalformedLeague, EveryCaseHasAClearOutcomeAndTouchesNothing) {
    for (const OpenReads reads : {OpenReads::wholeFiles, OpenReads::rostersOnly}) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(reads == OpenReads::wholeFiles ? "whole files" : "rosters only");
            test::ScratchFolder folder;
            const Files files = c.files();
            test::writefile(folder.file("x.lge"), files.league);
            if (!files.player.empty()) test::writefile(folder.file("x.pyr"), files.player);
            const auto before = std::filesystem::directory_iterator(folder.path());
            const int descriptors = test::openfiledescriptors();

            LeagueModel model;
            PlayerCodeTable codes;
            OpenResult result =
                readleaguefile(folder.file("x.lge"), model, codes, WhenOpen::keep, reads);

            EXPECT_EQ(result.outcome, c.outcome);
            EXPECT_EQ(test::openfiledescriptors(), descriptors);
            std::size_t entries = 0;
            for (auto it = std::filesystem::directory_iterator(folder.path());
                 it != std::filesystem::directory_iterator(); ++it)
                ++entries;
            EXPECT_EQ(entries, files.player.empty() ? 1u : 2u) << "no file is created";
            if (c.outcome == OpenOutcome::loaded) {
                EXPECT_EQ(model.teamList.size(), c.teams);
                if (c.text == nullptr) {
                    EXPECT_TRUE(result.skipped.empty());
                } else {
                    bool found = false;
                    for (const std::string& line : result.skipped)
                        found |= line.find(c.text) != std::string::npos;
                    EXPECT_TRUE(found) << "skipped lines lack: " << c.text;
                }
            } else {
                EXPECT_FALSE(model.isloaded());
                EXPECT_NE(result.message.find(c.text), std::string::npos) << result.message;
                if (c.outcome == OpenOutcome::rejected &&
                    std::string(c.text).find(".pyr") == std::string::npos) {
                    EXPECT_NE(result.message.find(folder.file("x.lge")), std::string::npos)
                        << "the message names the file: " << result.message;
                }
            }
        }
    }
}

TEST(MalformedLeague, PlayerFileThatIsAFolderOrUnreadableFails) {
    test::ScratchFolder folder;
    test::writefile(folder.file("x.lge"), goodfiles().league);
    std::filesystem::create_directory(folder.file("x.pyr"));
    LeagueModel model;
    PlayerCodeTable codes;
    for (OpenReads reads : {OpenReads::wholeFiles, OpenReads::rostersOnly}) {
        OpenResult folderResult =
            readleaguefile(folder.file("x.lge"), model, codes, WhenOpen::keep, reads);
        EXPECT_EQ(folderResult.outcome, OpenOutcome::failed);
        EXPECT_NE(folderResult.message.find("folder"), std::string::npos) << folderResult.message;
    }

#ifndef _WIN32               // Windows has no mode that keeps the owner from reading a file
    if (::geteuid() != 0) {  // root reads every file whatever its mode
        ::rmdir(folder.file("x.pyr").c_str());
        test::writefile(folder.file("x.pyr"), goodfiles().player);
        ::chmod(folder.file("x.pyr").c_str(), 0);
        EXPECT_EQ(readleaguefile(folder.file("x.lge"), model, codes).outcome, OpenOutcome::failed);
    }
#endif
}

}  // namespace
}  // namespace dp
