// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzzers' seed corpora, made with the league builder: fuzz_seeds OUTDIR
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzleague.h"
#include "io/files.h"
#include "io/text.h"
#include "league/format.h"
#include "league/leaguebuilder.h"
#include "updates/makeupdatefile.h"
#include "updates/updatefile.h"

namespace {

dp::LeagueFileBuilder smallleague(int version, int teams) {
    dp::LeagueFileBuilder league(version);
    league.title("Seed League").sizecode(0);
    for (int t = 1; t <= teams; ++t) {
        dp::RosterIds ids{};
        dp::RosterJerseys jerseys{};
        for (int s = 0; s < 6; ++s) {
            ids[static_cast<std::size_t>(s)] = static_cast<std::uint16_t>(100 + t * 10 + s);
            jerseys[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s + 1);
        }
        league.teamchunk(t, "Seed Team " + std::to_string(t));
        league.chunk("MISC", std::string(8, '\x05'));
        league.rosterchunk(t, static_cast<std::uint8_t>(t * 31), ids, jerseys);
    }
    return league;
}

bool write(const std::string& path, const std::string& bytes) {
    dp::Status status = dp::io::writewholefile(path, bytes);
    if (!status) std::fprintf(stderr, "%s\n", status.message().c_str());
    return static_cast<bool>(status);
}

// The update files of teams 1 to 4 that the owner of each team makes from his copy of the
// fuzzers' league (fuzzleague.h), as makeupdatefile writes them; [0] is unused.
std::vector<std::string> ownerfiles(int variant) {
    const std::string folder = dp::fuzz::scratchfolder() + "owner" + std::to_string(variant) + "/";
    dp::ProgramState state;
    dp::fuzz::loadleague(dp::fuzz::buildleague(variant, true), folder, state);
    state.outputFolder = folder;
    dp::NullReporter reporter;
    std::vector<std::string> files(5);
    for (int t = 1; t <= 4; ++t) {
        const dp::CreateResult created = dp::makeupdatefile(state, t, reporter);
        if (!created.status ||
            !dp::io::readwholefile(created.path, files[static_cast<std::size_t>(t)])) {
            std::fprintf(stderr, "%s\n", created.status.message().c_str());
            std::exit(1);
        }
    }
    return files;
}

std::string header(std::uint8_t a, std::uint8_t b, std::uint8_t c = 0, std::uint8_t d = 0) {
    return {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)};
}

// Seeds of fuzz_apply (its input layout is described there): each owner's file with every
// option on, and runs that reach the other roads: options off, dry run, undo, a second and a
// third entry in the input folder, a team without a roster, a short file.
bool applyseeds(const std::string& out) {
    constexpr std::uint8_t kChecks = 0x07, kDry = 0x08, kUndo = 0x10, kFormat1 = 0x20;
    bool ok = true;
    for (int variant = 0; variant < dp::fuzz::kVariants; ++variant) {
        const std::vector<std::string> files = ownerfiles(variant);
        const auto v = static_cast<std::uint8_t>(variant == 0 ? 0 : kFormat1);
        const std::string prefix = out + "apply/v" + std::to_string(variant) + "-";
        for (int t = 1; t <= 4; ++t) {
            ok &= write(prefix + "team" + std::to_string(t),
                        header(v | kChecks | kUndo, static_cast<std::uint8_t>(t - 1)) +
                            files[static_cast<std::size_t>(t)]);
        }
        ok &= write(prefix + "unchecked", header(v | kUndo, 1) + files[2]);
        ok &= write(prefix + "dryrun", header(v | kChecks | kDry, 2) + files[3]);
        // lg.d01, then lg.D02 one byte short and a folder named lg.D03.
        ok &= write(prefix + "extras", header(v | kChecks, 0x80, 0x11, 0x32) + files[1]);
    }
    const std::string norosterteam = dp::encodeupdatefile(dp::UpdateContents{}, 5, 0);
    ok &= write(out + "apply/noroster", header(0x06, 4) + norosterteam);
    ok &= write(out + "apply/short", header(0x07, 0) + std::string("short file"));
    return ok;
}

// Seeds of fuzz_viewer: team number, league variant, then the file.
std::string viewerheader(int t, int variant) {
    return {static_cast<char>(t), static_cast<char>(variant)};
}

bool viewerseeds(const std::string& out) {
    bool ok = true;
    for (int variant = 0; variant < dp::fuzz::kVariants; ++variant) {
        const std::vector<std::string> files = ownerfiles(variant);
        for (int t = 1; t <= 4; ++t) {
            ok &= write(out + "viewer/v" + std::to_string(variant) + "-team" + std::to_string(t),
                        viewerheader(t, variant) + files[static_cast<std::size_t>(t)]);
        }
    }
    const std::string file = ownerfiles(0)[3];
    ok &= write(out + "viewer/long", viewerheader(3, 0) + file + "trailing bytes");
    ok &= write(out + "viewer/short", viewerheader(3, 0) + file.substr(0, 1000));
    ok &= write(out + "viewer/noteam", viewerheader(0, 0) + file);
    ok &= write(out + "viewer/team31", viewerheader(31, 0) + file);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    const std::string out = dp::io::withseparator(argv[1]);
    bool ok = dp::io::makefolders(out + "league") && dp::io::makefolders(out + "privateprofile") &&
              dp::io::makefolders(out + "apply") && dp::io::makefolders(out + "viewer");
    for (int version = 1; version <= 3; ++version) {
        // Even first byte: the fuzzer supplies a well-formed player file.
        ok &= write(out + "league/v" + std::to_string(version),
                    std::string("\0\0", 2) + smallleague(version, 3).bytes());
    }
    // Odd first byte: league and player file both from the input, split at byte 2's share.
    const std::string league = smallleague(1, 2).bytes();
    dp::PlayerFileBuilder players(dp::formatversion(1).recordSize);
    players.substitution(dp::shuffledsubstitution(9));
    const std::string player = players.bytes();
    const auto split =
        static_cast<unsigned char>(league.size() * 255 / (league.size() + player.size()) + 1);
    ok &=
        write(out + "league/split",
              std::string(1, '\x01') + std::string(1, static_cast<char>(split)) + league + player);

    const char* ini[] = {
        "[league:spring]\r\nvalidinpath=yes\r\ninpath=/home/u/in/\r\nlastteam=3\r\n",
        "[a]\nk = \"quoted\" \n;c=1\n[b]\r\nx=1",
        "",
        "[a]\rk=1\r\r[b]\r\nbare\nx=2\r",
        "[fuzz-other]\r\nk=1\r\n",
    };
    const char* ops[] = {"league:spring\ninpath\n/other/", "b\nx\n  v  ", "new\nkey\nvalue",
                         "b\nbare\nv", "fuzz-other\np=q\nv"};
    for (int i = 0; i < 5; ++i) {
        ok &= write(out + "privateprofile/seed" + std::to_string(i),
                    std::string(ini[i]) + std::string(1, '\0') + ops[i]);
    }
    ok &= applyseeds(out);
    ok &= viewerseeds(out);
    return ok ? 0 : 1;
}
