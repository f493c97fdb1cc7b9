// SPDX-License-Identifier: GPL-3.0-or-later
// Applying update files to a fixed builder-made league. The input is one update file of any
// length; its first four bytes choose the run:
//   byte 0: bit 0 verify rosters, bit 1 allow name changes, bit 2 allow position changes,
//           bit 3 dry run, bit 4 undo afterwards, bit 5 the league variant (fuzzleague.h);
//   byte 1: the file name's last two characters (bits 0-3, from kSuffixes), ".d" instead of
//           ".D" (bit 7);
//   bytes 2, 3: zero, or one more entry in the input folder: a name (bits 0-3) and what it is
//           (bits 4-5: the same bytes, one byte shorter, cut or padded to 1890 bytes, a folder).
// The rest is the file's bytes. Each input starts from fresh copies of the game files. After
// the run the league file must equal the original with, for each team, its roster block taken
// from the last file (in name order) the run accepts for it; player-file bytes may change only
// at the names and positions of the players of those teams, as the options allow; the backups
// hold the original files; a dry run changes and creates nothing; the lines are the files'
// reasons (and a dry run's changes), and a file refused because its players differ is told why;
// undo brings back both files byte for byte.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzleague.h"
#include "io/files.h"
#include "league/leaguefile.h"
#include "updates/applyupdates.h"
#include "updates/undorun.h"
#include "updates/updatefile.h"

namespace {

using dp::fuzz::kLeagueName;

const char* const kSuffixes[16] = {"01", "02", "03", "04", "05", "06", "08", "09",
                                   "00", "31", "-1", " 3", "3A", "AB", "+2", "99"};

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_apply: %s\n", what);
    std::abort();
}

class CheckingReporter : public dp::Reporter {
  public:
    explicit CheckingReporter(const dp::LeagueModel& league) : league_(league) {}
    // A line tells more about the team line before it (it begins with two blanks), or begins
    // with a team's name.
    void addline(const std::string& line) override {
        lines_.push_back(line);
        if (line.rfind("  ", 0) == 0) return;
        bool named = false;
        for (int t = 1; t <= league_.teamCount && !named; ++t) {
            const std::string name = dp::trimmedteamname(league_.team(t));
            named = line.compare(0, name.size(), name) == 0;
        }
        check(named, "a line does not start with a team's name");
    }
    void messagebox(const std::string&, const std::string& text, dp::BoxIcon) override {
        check(!text.empty(), "an empty message box");
    }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    const dp::LeagueModel& league_;
    std::vector<std::string> lines_;
};

// Whether a file was refused because its players are not the team's, which the run must explain.
bool refusedforplayers(const dp::FileReport& file) {
    return file.outcome == dp::FileOutcome::refused && file.reason != dp::FileReason::wrongLength;
}

// The run's lines are its files' reasons, file after file, and under a file that a dry run
// applied its changes; the lines that begin with two blanks among a file's reasons say why its
// players differ, and a file refused for its players always has them.
void checklines(const std::vector<std::string>& lines, const dp::ApplyResult& result, bool dry) {
    std::vector<std::string> expected;
    for (const dp::FileReport& file : result.files) {
        bool explained = false;
        for (const std::string& reason : file.reasons) {
            expected.push_back(reason);
            if (reason.rfind("  ", 0) != 0) continue;
            check(refusedforplayers(file), "a reason with two blanks for another outcome");
            explained = true;
        }
        check(explained || !refusedforplayers(file),
              "a file whose players differ was refused without a reason");
        if (!dry || file.outcome != dp::FileOutcome::applied) continue;
        for (const dp::SlotChange& change : file.changes) {
            expected.push_back(dp::changeline(change));
        }
    }
    check(lines == expected, "the run's lines are not its files' reasons and changes");
}

struct Fixture {
    std::string folder;
    dp::fuzz::LeagueFiles original;
    std::unique_ptr<dp::ProgramState> state = std::make_unique<dp::ProgramState>();
};

Fixture& fixture(int variant) {
    static std::array<std::unique_ptr<Fixture>, dp::fuzz::kVariants> fixtures;
    auto& slot = fixtures[static_cast<std::size_t>(variant)];
    if (!slot) {
        slot = std::make_unique<Fixture>();
        slot->folder = dp::fuzz::scratchfolder() + "v" + std::to_string(variant) + "/";
        slot->original = dp::fuzz::buildleague(variant);
        dp::fuzz::loadleague(slot->original, slot->folder, *slot->state);
    }
    return *slot;
}

struct Entry {
    std::string name;
    std::string bytes;
    bool folder = false;
};

std::string filename(std::uint8_t choice) {
    return std::string(kLeagueName) + ((choice & 0x80) ? ".d" : ".D") + kSuffixes[choice & 15];
}

void addentry(std::vector<Entry>& entries, Entry entry) {
    for (const Entry& e : entries) {
        if (e.name == entry.name) return;
    }
    entries.push_back(std::move(entry));
}

std::vector<std::uint16_t> sortedids(const dp::UpdateContents& contents) {
    std::vector<std::uint16_t> ids(contents.ids.begin() + 1, contents.ids.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The league file as the run must leave it.
std::string expectedleague(const Fixture& f, const std::vector<Entry>& entries, bool verify,
                           std::array<bool, dp::kMaxTeams + 1>& accepted) {
    const dp::LeagueModel& league = f.state->league;
    std::string expected = f.original.league;
    std::vector<const Entry*> files;
    for (const Entry& e : entries) {
        if (!e.folder) files.push_back(&e);
    }
    std::sort(files.begin(), files.end(),
              [](const Entry* a, const Entry* b) { return a->name < b->name; });
    for (const Entry* e : files) {
        const int t = dp::updatefileteam(e->name);
        if (t < 1 || t > league.teamCount || t > dp::kMaxTeams) continue;
        if (e->bytes.size() != static_cast<std::size_t>(dp::kUpdateFileBytes)) continue;
        const dp::TeamRecord& team = league.team(t);
        if (verify) {
            std::vector<std::uint16_t> model;
            for (int s = 1; s <= dp::kSlots; ++s) model.push_back(league.slot(t, s).playerId);
            std::sort(model.begin(), model.end());
            if (sortedids(dp::decodeupdatefile(e->bytes, t, team.keyByte)) != model) continue;
        }
        if (team.rosterPos == 0) continue;
        accepted[static_cast<std::size_t>(t)] = true;
        expected.replace(static_cast<std::size_t>(team.rosterPos - 1), dp::kRosterBlockBytes,
                         e->bytes, 0, dp::kRosterBlockBytes);
    }
    return expected;
}

// Where the player file may differ: 1 = a name byte, 2 = a position byte of a player of a team
// with an accepted file.
std::vector<std::uint8_t> playerwritemap(const Fixture& f,
                                         const std::array<bool, dp::kMaxTeams + 1>& accepted) {
    std::vector<std::uint8_t> map(f.original.player.size(), 0);
    for (int t = 1; t <= dp::kMaxTeams; ++t) {
        if (!accepted[static_cast<std::size_t>(t)]) continue;
        for (int s = 1; s <= dp::kSlots; ++s) {
            const dp::RosterSlot& slot = f.state->league.slot(t, s);
            if (slot.namePos == 0) continue;
            for (int i = 0; i < 2 * dp::kNameWidth; ++i) {
                map.at(static_cast<std::size_t>(slot.namePos - 1 + i)) = 1;
            }
            map.at(static_cast<std::size_t>(slot.positionPos - 1)) = 2;
        }
    }
    return map;
}

std::string readorempty(const std::string& path) {
    std::string bytes;
    (void)dp::io::readwholefile(path, bytes);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint8_t options = data[0];
    Fixture& f = fixture((options >> 5) & 1);
    dp::ProgramState& state = *f.state;
    state.verifyRosters = options & 1;
    state.allowNameChanges = options & 2;
    state.allowPositionChanges = options & 4;
    const bool dry = options & 8;
    const bool undo = options & 16;

    const std::string content(reinterpret_cast<const char*>(data) + 4, size - 4);
    std::vector<Entry> entries;
    addentry(entries, {filename(data[1]), content});
    for (std::size_t i = 2; i <= 3; ++i) {
        if (data[i] == 0) continue;
        Entry extra{filename(data[i] & 15), content};
        switch ((data[i] >> 4) & 3) {
            case 0:
                break;
            case 1:
                extra.bytes.resize(extra.bytes.empty() ? 0 : extra.bytes.size() - 1);
                break;
            case 2:
                extra.bytes.resize(dp::kUpdateFileBytes, '\0');
                break;
            default:
                extra.folder = true;
                break;
        }
        addentry(entries, std::move(extra));
    }
    for (const Entry& e : entries) {
        const std::string path = state.inputFolder + e.name;
        const bool made = static_cast<bool>(e.folder ? dp::io::makefolders(path)
                                                     : dp::io::writewholefile(path, e.bytes));
        check(made, "cannot write the input folder");
    }

    CheckingReporter reporter(state.league);
    const dp::ApplyResult result =
        dp::applyupdatefiles(state, reporter, dry ? dp::ApplyMode::dryRun : dp::ApplyMode::write);
    check(static_cast<bool>(result.status), "the run failed without a file fault");
    checklines(reporter.lines(), result, dry);
    int applied = 0;
    for (const dp::FileReport& file : result.files) {
        applied += file.outcome == dp::FileOutcome::applied;
        if (file.outcome == dp::FileOutcome::applied)
            check(
                file.madeWithKey == std::nullopt && file.belongsToTeam == 0 && file.missing.empty(),
                "an applied file has a refusal");
    }
    check(applied == result.applied, "the files' outcomes do not count the applied files");

    const std::string& leaguePath = state.league.leagueFilePath;
    const std::string& playerPath = state.league.playerFilePath;
    const std::string league = readorempty(leaguePath);
    const std::string player = readorempty(playerPath);
    check(league.size() == f.original.league.size(), "the league file changed its length");
    check(player.size() == f.original.player.size(), "the player file changed its length");
    if (dry) {
        check(league == f.original.league && player == f.original.player,
              "a dry run wrote into a game file");
        check(!dp::io::isregularfile(state.leagueBackupPath) &&
                  !dp::io::isregularfile(state.playerBackupPath),
              "a dry run made a backup");
    } else {
        check(result.undo == dp::UndoChange::enable, "undo not enabled after a run");
        check(readorempty(state.leagueBackupPath) == f.original.league &&
                  readorempty(state.playerBackupPath) == f.original.player,
              "the backups do not hold the files as they were");
        std::array<bool, dp::kMaxTeams + 1> accepted{};
        check(league == expectedleague(f, entries, state.verifyRosters, accepted),
              "the league file differs from the accepted files' rosters");
        const std::vector<std::uint8_t> writable = playerwritemap(f, accepted);
        for (std::size_t i = 0; i < player.size(); ++i) {
            if (player[i] == f.original.player[i]) continue;
            check(writable[i] != 0, "a player-file byte outside the teams' players changed");
            check(writable[i] == 1 ? state.allowNameChanges : state.allowPositionChanges,
                  "a player-file change the options forbid");
        }
        if (undo) {
            dp::UndoResult undone = dp::undolastupdate(state, reporter);
            check(undone.status && undone.restored, "undo failed");
            check(readorempty(leaguePath) == f.original.league &&
                      readorempty(playerPath) == f.original.player,
                  "undo did not restore both files byte for byte");
            check(!dp::io::isregularfile(state.leagueBackupPath) &&
                      !dp::io::isregularfile(state.playerBackupPath),
                  "undo left a backup behind");
        } else {
            if (league != f.original.league)
                (void)dp::io::writewholefile(leaguePath, f.original.league);
            if (player != f.original.player)
                (void)dp::io::writewholefile(playerPath, f.original.player);
            // The files are the loaded league's again: the next run may write into them.
            state.league.leagueFilePrint = dp::io::contentsprint(f.original.league);
            state.league.playerFilePrint = dp::io::contentsprint(f.original.player);
        }
    }
    std::error_code error;
    std::filesystem::remove_all(f.folder + "in", error);
    std::filesystem::remove_all(f.folder + "backup", error);
    check(static_cast<bool>(dp::io::makefolders(f.folder + "in")), "cannot make the input folder");
    return 0;
}
