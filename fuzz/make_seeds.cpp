// Writes the fuzzers' seed corpora, made with the league builder: fuzz_seeds OUTDIR
#include <cstdio>
#include <string>

#include "io/files.h"
#include "league/leaguebuilder.h"

namespace {

dp::LeagueFileBuilder smallleague(int version, int teams) {
    dp::LeagueFileBuilder league(version);
    league.title("Seed League").sizeCode(0);
    for (int t = 1; t <= teams; ++t) {
        dp::RosterIds ids{};
        dp::RosterJerseys jerseys{};
        for (int s = 0; s < 6; ++s) {
            ids[static_cast<std::size_t>(s)] = static_cast<std::uint16_t>(100 + t * 10 + s);
            jerseys[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s + 1);
        }
        league.teamChunk(t, "Seed Team " + std::to_string(t));
        league.chunk("MISC", std::string(8, '\x05'));
        league.rosterChunk(t, static_cast<std::uint8_t>(t * 31), ids, jerseys);
    }
    return league;
}

bool write(const std::string& path, const std::string& bytes) {
    dp::Status status = dp::io::writewholefile(path, bytes);
    if (!status) std::fprintf(stderr, "%s\n", status.message().c_str());
    return status.isok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    const std::string out = dp::io::withslash(argv[1]);
    bool ok = dp::io::makefolders(out + "league").isok() &&
              dp::io::makefolders(out + "privateprofile").isok();
    for (int version = 1; version <= 3; ++version) {
        // Even first byte: the fuzzer supplies a well-formed player file.
        ok &= write(out + "league/v" + std::to_string(version),
                    std::string("\0\0", 2) + smallleague(version, 3).bytes());
    }
    // Odd first byte: league and player file both from the input, split at byte 2's share.
    const std::string league = smallleague(1, 2).bytes();
    dp::PlayerFileBuilder players(54);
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
    };
    const char* ops[] = {"league:spring\ninpath\n/other/", "b\nx\n  v  ", "new\nkey\nvalue"};
    for (int i = 0; i < 3; ++i) {
        ok &= write(out + "privateprofile/seed" + std::to_string(i),
                    std::string(ini[i]) + std::string(1, '\0') + ops[i]);
    }
    return ok ? 0 : 1;
}
