// SPDX-License-Identifier: GPL-3.0-or-later
// The settings rules over a real settings file in a scratch folder: what each read yields and
// which boxes it shows, what checkvalid writes and in which order, and what the restore of
// a league does with the state, the selection and the file.
#include "program/settings.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "io/faults.h"
#include "io/filelock.h"
#include "io/files.h"
#include "program/privateprofile.h"
#include "support/reporters.h"
#include "support/scratch.h"
#include "updates/history.h"

namespace dp {
namespace {

using test::ScratchFolder;

using test::RecordingReporter;

// Every box the settings show is the same warning.
void expectonlysettingswarnings(const RecordingReporter& reporter) {
    for (const std::string& box : reporter.boxes) {
        EXPECT_EQ(box, "DepthPost: An error has occurred while calling the API function");
    }
    for (BoxIcon icon : reporter.icons) EXPECT_EQ(icon, BoxIcon::warning);
    EXPECT_TRUE(reporter.lines.empty());
}

const std::string kCurrentIn = "/current/in/";
const std::string kCurrentOut = "/current/out/";

ProgramState openleague(const std::string& name, int teams) {
    ProgramState state;
    state.league.leagueName = name;
    state.league.leagueFilePath = "/leagues/" + name + ".lge";
    for (int t = 1; t <= teams; ++t) state.league.teamList.push_back("Team " + std::to_string(t));
    state.inputFolder = kCurrentIn;
    state.outputFolder = kCurrentOut;
    return state;
}

class SettingsTest : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    const std::string path = scratch.file("depthpost.ini");
    RecordingReporter reporter;
    Settings settings{path, reporter};

    std::string stored(const std::string& section, const std::string& key) {
        return getprivateprofilestring(section, key, "<none>", 4096, path);
    }
};

TEST_F(SettingsTest, SectionNameIsLeagueInAsciiLowerCase) {
    EXPECT_EQ(leaguesection("Spring"), "league:spring");
    EXPECT_EQ(leaguesection(""), "league:");
    EXPECT_EQ(leaguesection("My LEAGUE.v2"), "league:my league.v2");
    // Bytes above 127 are not letters to fold.
    EXPECT_EQ(leaguesection("CAF\xC9"), "league:caf\xC9");
}

TEST_F(SettingsTest, ReadYieldsTrimmedValueOrSettingsPathOrWarnsOnEmpty) {
    test::writefile(path,
                    "[s]\r\n"
                    "plain=/in/\r\n"
                    "padded=   /in/   \r\n"
                    "quotedspaces=\"  /in/  \"\r\n"
                    "empty=\r\n"
                    "blank=    \r\n"
                    "quotedempty=\"\"\r\n");
    struct {
        const char* section;
        const char* key;
        std::string expected;
        std::size_t boxes;
    } const cases[] = {
        {"s", "plain", "/in/", 0},
        {"s", "padded", "/in/", 0},
        {"s", "quotedspaces", "/in/", 0},
        {"s", "empty", "", 1},
        {"s", "blank", "", 1},
        {"s", "quotedempty", "", 1},
        {"s", "missing", path, 0},
        {"nosection", "plain", path, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        reporter.clear();
        EXPECT_EQ(settings.readinisetting(c.section, c.key), c.expected);
        EXPECT_EQ(reporter.boxes.size(), c.boxes);
    }
    expectonlysettingswarnings(reporter);
}

// How many runs the history keeps: a whole number 1..9999 in [history] keptruns, else 20; never
// a box, and nothing written.
TEST_F(SettingsTest, KeptRunsIsAWholeNumberOfRunsElseTwenty) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {"5", 5},   {"  12  ", 12}, {"1", 1}, {"9999", 9999}, {"0", 20},     {"10000", 20},
        {"-3", 20}, {"5 runs", 20}, {"", 20}, {"x", 20},      {nullptr, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(no entry)");
        test::writefile(path, c.value ? std::string("[history]\r\nkeptruns=") + c.value + "\r\n"
                                      : std::string("[other]\r\nkeptruns=5\r\n"));
        reporter.clear();
        EXPECT_EQ(settings.keptruns(), c.expected);
        EXPECT_TRUE(reporter.boxes.empty());
    }
    std::filesystem::remove(path);
    EXPECT_EQ(settings.keptruns(), kDefaultKeptRuns);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a read wrote the file";
}

TEST_F(SettingsTest, MissingFileReadsSettingsPathSilently) {
    EXPECT_EQ(settings.readinisetting("league:x", "inpath"), path);
    EXPECT_TRUE(reporter.boxes.empty());
}

// A folder is stored and read back whole however long its path is: cut to the length of a
// buffer, it would name a folder that does not exist.
TEST_F(SettingsTest, FoldersOfAnyLengthComeBackWhole) {
    for (const std::size_t length : {254u, 255u, 300u, 5000u}) {
        SCOPED_TRACE(length);
        const std::string folder = "/" + std::string(length - 2, 'd') + "/";
        ASSERT_EQ(folder.size(), length);
        settings.checkvalid("Spring", folder, folder + "out/", 2);
        EXPECT_EQ(stored("league:spring", "inpath"), folder.substr(0, 4095));

        ProgramState state = openleague("Spring", 4);
        settings.restoreleaguesettings(state, {});
        EXPECT_EQ(state.inputFolder, folder);
        EXPECT_EQ(state.outputFolder, folder + "out/");
        EXPECT_EQ(state.selectedPosition, 1);
    }
    EXPECT_TRUE(reporter.boxes.empty());
}

// A folder chosen before any league is open is saved under the empty league name.
TEST_F(SettingsTest, CheckvalidWritesSixEntriesInOrder) {
    settings.checkvalid("", "/in dir/", "/out/", 0);
    EXPECT_EQ(test::readfile(path),
              "[league:]\r\n"
              "validinpath=yes\r\n"
              "inpath=/in dir/\r\n"
              "validoutpath=yes\r\n"
              "outpath=/out/\r\n"
              "validlastteam=yes\r\n"
              "lastteam=0\r\n");
    EXPECT_TRUE(reporter.boxes.empty());
}

TEST_F(SettingsTest, CheckvalidReplacesInPlaceAndKeepsOtherLeagues) {
    test::writefile(path,
                    "[league:fall]\r\nlastteam=5\r\n"
                    "[League:Spring]\r\nInPath=/old/\r\nlastteam=2\r\nnote=kept\r\n");
    settings.checkvalid("SPRING", "/new/", "/out/", 12);
    EXPECT_EQ(test::readfile(path),
              "[league:fall]\r\nlastteam=5\r\n"
              "[League:Spring]\r\nInPath=/new/\r\nlastteam=12\r\nnote=kept\r\n"
              "validinpath=yes\r\nvalidoutpath=yes\r\noutpath=/out/\r\nvalidlastteam=yes\r\n");
}

// The team-selection step of the window: record the selection, then save as the window does.
struct Window {
    Settings& settings;
    ProgramState& state;
    bool saves = true;
    std::vector<int> selections;
    std::vector<std::string> fileAtSelection;
    std::string path;

    Settings::TeamSelector selector() {
        return [this](int position) {
            selections.push_back(position);
            fileAtSelection.push_back(test::readfile(path));
            EXPECT_EQ(state.selectedPosition, position);
            if (saves && position >= 0) settings.savestate(state);
        };
    }
};

TEST_F(SettingsTest, FirstOpeningWritesFoldersSelectsFirstTeamThenWritesLastTeam) {
    ProgramState state = openleague("Spring", 4);
    Window window{settings, state, true, {}, {}, path};
    settings.restoreleaguesettings(state, window.selector());

    EXPECT_EQ(window.selections, std::vector<int>{0});
    // Nothing is written while the restore runs ...
    EXPECT_EQ(window.fileAtSelection.at(0), "<missing>");
    // ... then the folders, and the team of the selection's save, in that order.
    EXPECT_EQ(test::readfile(path),
              "[league:spring]\r\n"
              "validinpath=yes\r\ninpath=/current/in/\r\n"
              "validoutpath=yes\r\noutpath=/current/out/\r\n"
              "validlastteam=yes\r\nlastteam=1\r\n");
    EXPECT_EQ(state.inputFolder, kCurrentIn);
    EXPECT_EQ(state.outputFolder, kCurrentOut);
    EXPECT_EQ(state.selectedPosition, 0);
    EXPECT_TRUE(reporter.boxes.empty());
}

// Without the window's save, the file shows the restore's own writes after the selection.
TEST_F(SettingsTest, FirstOpeningWritesLastTeamItselfAfterSelecting) {
    ProgramState state = openleague("Spring", 4);
    Window window{settings, state, false, {}, {}, path};
    settings.restoreleaguesettings(state, window.selector());

    EXPECT_EQ(window.fileAtSelection.at(0).find("lastteam"), std::string::npos);
    EXPECT_EQ(stored("league:spring", "validlastteam"), "yes");
    EXPECT_EQ(stored("league:spring", "lastteam"), "1");
}

TEST_F(SettingsTest, ReopeningCompleteSectionRestoresEverythingAndRewritesSameBytes) {
    const std::string file =
        "[league:other]\r\nlastteam=7\r\n"
        "[league:spring]\r\n"
        "validinpath=yes\r\ninpath=/league/in/\r\n"
        "validoutpath=yes\r\noutpath=/league/out/\r\n"
        "validlastteam=yes\r\nlastteam=3\r\n";
    test::writefile(path, file);
    ProgramState state = openleague("spring", 4);
    Window window{settings, state, true, {}, {}, path};
    settings.restoreleaguesettings(state, window.selector());

    EXPECT_EQ(state.inputFolder, "/league/in/");
    EXPECT_EQ(state.outputFolder, "/league/out/");
    EXPECT_EQ(window.selections, std::vector<int>{2});
    EXPECT_EQ(test::readfile(path), file);
    EXPECT_TRUE(reporter.boxes.empty());
}

TEST_F(SettingsTest, LeaguesDifferingOnlyInCaseShareOneSection) {
    ProgramState first = openleague("Spring", 8);
    first.inputFolder = "/one/in/";
    first.outputFolder = "/one/out/";
    first.selectedPosition = 5;
    settings.savestate(first);

    ProgramState second = openleague("SPRING", 8);
    second.league.leagueFilePath = "/elsewhere/SPRING.lge";
    Window window{settings, second, true, {}, {}, path};
    settings.restoreleaguesettings(second, window.selector());

    EXPECT_EQ(second.inputFolder, "/one/in/");
    EXPECT_EQ(second.outputFolder, "/one/out/");
    EXPECT_EQ(window.selections, std::vector<int>{5});
    EXPECT_EQ(test::readfile(path).find("[league:", 1), std::string::npos);
}

// Restores from a section holding the given entries, with a window that only records its
// selections, so that the file afterwards shows what the restore itself wrote.
struct RestoreCase {
    const char* name;
    std::string section;  // the lines of [league:spring]
    std::string input;    // expected state.inputFolder ("<path>": the settings path)
    std::string output;
    int selected;
    std::size_t boxes;
    std::string storedInpath;  // expected afterwards in the file
    std::string storedOutpath;
    std::string storedLastteam;
};

const std::string kComplete =
    "validinpath=yes\r\ninpath=/s/in/\r\nvalidoutpath=yes\r\noutpath=/s/out/\r\n";

const RestoreCase kRestoreCases[] = {
    {"FlagWithoutValueRestoresSettingsPath",
     "validinpath=yes\r\nvalidoutpath=yes\r\noutpath=/s/out/"
     "\r\nvalidlastteam=yes\r\nlastteam=2\r\n",
     "<path>", "/s/out/", 1, 0, "<none>", "/s/out/", "2"},
    {"EmptyInpathWarnsOnceAndEmptiesInputFolder",
     "validinpath=yes\r\ninpath=\r\nvalidoutpath=yes\r\noutpath=/s/out/\r\nvalidlastteam=yes\r\n"
     "lastteam=2\r\n",
     "", "/s/out/", 1, 1, "", "/s/out/", "2"},
    {"EmptyInpathWithoutFlagStillWarnsThenIsOverwritten",
     "inpath=\r\nvalidoutpath=yes\r\noutpath=/s/out/\r\nvalidlastteam=yes\r\nlastteam=2\r\n",
     kCurrentIn, "/s/out/", 1, 1, kCurrentIn, "/s/out/", "2"},
    {"CapitalYesCountsAsNotSet",
     "validinpath=yes\r\ninpath=/s/in/\r\nvalidoutpath=Yes\r\noutpath=/s/out/\r\n"
     "validlastteam=yes\r\nlastteam=2\r\n",
     "/s/in/", kCurrentOut, 1, 0, "/s/in/", kCurrentOut, "2"},
    {"ValueIsTakenAsStoredWithoutAddingSeparator",
     "validinpath=yes\r\ninpath=  /s/in  \r\nvalidoutpath=yes\r\noutpath=/s/out/\r\n"
     "validlastteam=yes\r\nlastteam=2\r\n",
     "/s/in", "/s/out/", 1, 0, "/s/in", "/s/out/", "2"},
    {"LastTeamZeroSelectsNone", kComplete + "validlastteam=yes\r\nlastteam=0\r\n", "/s/in/",
     "/s/out/", -1, 0, "/s/in/", "/s/out/", "0"},
    {"LastTeamEmptyWarnsAndSelectsNone", kComplete + "validlastteam=yes\r\nlastteam=\r\n", "/s/in/",
     "/s/out/", -1, 1, "/s/in/", "/s/out/", ""},
    {"LastTeamNotStartingWithDigitSelectsNone", kComplete + "validlastteam=yes\r\nlastteam=-3\r\n",
     "/s/in/", "/s/out/", -1, 0, "/s/in/", "/s/out/", "-3"},
    {"LastTeamUsesLeadingDigits", kComplete + "validlastteam=yes\r\nlastteam=3rd\r\n", "/s/in/",
     "/s/out/", 2, 0, "/s/in/", "/s/out/", "3rd"},
    {"LastTeamIsTheLastInTheList", kComplete + "validlastteam=yes\r\nlastteam=4\r\n", "/s/in/",
     "/s/out/", 3, 0, "/s/in/", "/s/out/", "4"},
    {"LastTeamPastTheListCountsAsNotSet", kComplete + "validlastteam=yes\r\nlastteam=5\r\n",
     "/s/in/", "/s/out/", 0, 0, "/s/in/", "/s/out/", "1"},
    {"HugeLastTeamCountsAsNotSet",
     kComplete + "validlastteam=yes\r\nlastteam=99999999999999999999999\r\n", "/s/in/", "/s/out/",
     0, 0, "/s/in/", "/s/out/", "1"},
    {"LastTeamWithoutFlagCountsAsNotSet", kComplete + "lastteam=3\r\n", "/s/in/", "/s/out/", 0, 0,
     "/s/in/", "/s/out/", "1"},
    {"FlagValueYesWithBlanksIsSet", kComplete + "validlastteam=  yes  \r\nlastteam=2\r\n", "/s/in/",
     "/s/out/", 1, 0, "/s/in/", "/s/out/", "2"},
};

class RestoreTest : public SettingsTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, RestoresFromSection) {
    const RestoreCase& c = GetParam();
    test::writefile(path, "[league:spring]\r\n" + c.section);
    ProgramState state = openleague("Spring", 4);
    Window window{settings, state, false, {}, {}, path};
    settings.restoreleaguesettings(state, window.selector());

    const auto expand = [&](const std::string& text) { return text == "<path>" ? path : text; };
    EXPECT_EQ(state.inputFolder, expand(c.input));
    EXPECT_EQ(state.outputFolder, expand(c.output));
    EXPECT_EQ(window.selections, std::vector<int>{c.selected});
    EXPECT_EQ(state.selectedPosition, c.selected);
    EXPECT_EQ(reporter.boxes.size(), c.boxes);
    expectonlysettingswarnings(reporter);
    EXPECT_EQ(stored("league:spring", "inpath"), c.storedInpath);
    EXPECT_EQ(stored("league:spring", "outpath"), c.storedOutpath);
    EXPECT_EQ(stored("league:spring", "lastteam"), c.storedLastteam);
    EXPECT_EQ(stored("league:spring", "validinpath"), "yes");
    EXPECT_EQ(stored("league:spring", "validoutpath"), "yes");
}

INSTANTIATE_TEST_SUITE_P(Sections, RestoreTest, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, EmptyTeamListSelectsNoneAndStoresZero) {
    ProgramState state = openleague("Spring", 0);
    Window window{settings, state, true, {}, {}, path};
    settings.restoreleaguesettings(state, window.selector());
    EXPECT_EQ(window.selections, std::vector<int>{-1});
    EXPECT_EQ(stored("league:spring", "lastteam"), "0");
}

TEST(SettingsFailure, MissingFolderShowsOneBoxPerFailedWriteAndKeepsState) {
    ScratchFolder scratch;
    const std::string path = scratch.path() + "absent/depthpost.ini";
    RecordingReporter reporter;
    Settings settings(path, reporter);

    settings.checkvalid("Spring", "/in/", "/out/", 1);
    EXPECT_EQ(reporter.boxes.size(), 1u);

    reporter.clear();
    ProgramState state = openleague("Spring", 4);
    Window window{settings, state, true, {}, {}, path};
    settings.restoreleaguesettings(state, window.selector());
    // Reads of the missing file are silent; the one write of the restore, with the
    // selection's save in it, fails once.
    EXPECT_EQ(reporter.boxes.size(), 1u);
    expectonlysettingswarnings(reporter);
    EXPECT_EQ(state.inputFolder, kCurrentIn);
    EXPECT_EQ(state.outputFolder, kCurrentOut);
    EXPECT_EQ(window.selections, std::vector<int>{0});
    EXPECT_FALSE(test::fileexists(path));
}

// The file operations of a run, counted by the io layer's fault hook (which fails none here).
int operationsof(const std::function<void()>& run) {
    io::faults::arm(0);
    run();
    const int operations = io::faults::count();
    io::faults::disarm();
    return operations;
}

// Opening a league reads the settings file once; only when the section changes does it save,
// and the save locks the file, reads it again and writes it once, flushed once: its operations
// are those of one whole-file read (none for a missing file) and, when it writes, one lock, one
// more read (of the empty file it makes first when there was none) and one whole-file write.
TEST_F(SettingsTest, OpeningALeagueReadsTheFileOnceAndSavesOnlyAChange) {
    const std::string complete =
        "[league:spring]\r\nvalidinpath=yes\r\ninpath=/s/in/\r\nvalidoutpath=yes\r\n"
        "outpath=/s/out/\r\nvalidlastteam=yes\r\nlastteam=2\r\n";
    struct {
        const char* name;
        const char* initial;  // nullptr: no settings file
        bool writes;
    } const cases[] = {
        {"first opening, no file", nullptr, true},
        {"first opening beside another league", "[league:fall]\r\nlastteam=5\r\n", true},
        {"flags not set", "[league:spring]\r\nvalidinpath=no\r\ninpath=/s/in/\r\n", true},
        {"complete section", complete.c_str(), false},
    };
    const std::string other = scratch.file("other.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        std::filesystem::remove(other);
        int expected = 0;
        std::string bytes;
        if (c.initial != nullptr) {
            test::writefile(path, c.initial);
            expected += operationsof([&] { (void)io::readwholefile(path, bytes); });
        }
        ProgramState state = openleague("Spring", 4);
        const int operations = operationsof([&] {
            settings.restoreleaguesettings(state, [&](int) { settings.savestate(state); });
        });
        const std::string after = test::readfile(path);
        if (c.writes) {
            if (c.initial != nullptr) {
                test::writefile(other, c.initial);
            } else {
                bool created = false;
                expected += operationsof([&] { (void)io::createfileifmissing(other, created); });
            }
            expected += operationsof([&] {
                io::FileLocks locks;
                (void)locks.lockcurrentfile(other, io::LockKind::exclusive);
                (void)io::readwholefile(other, bytes);
                (void)io::writewholefile(other, after);
            });
        } else {
            EXPECT_EQ(after, c.initial);
        }
        EXPECT_EQ(operations, expected);
        EXPECT_TRUE(reporter.boxes.empty());
    }
}

TEST_F(SettingsTest, FailedWriteLeavesFileAndLaterWritesGoOn) {
    settings.writeinisetting("league:x", "inpath", "/first/");
    const std::string before = test::readfile(path);

    io::faults::arm(1);
    settings.writeinisetting("league:x", "inpath", "/second/");
    io::faults::disarm();
    EXPECT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(test::readfile(path), before);

    settings.writeinisetting("league:x", "inpath", "/third/");
    EXPECT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(stored("league:x", "inpath"), "/third/");
    expectonlysettingswarnings(reporter);
}

TEST_F(SettingsTest, AReadFailingBetweenFlagAndValueNeverRestoresTheSettingsPath) {
    // A read that failed between a set flag and its value read the value as missing: the
    // settings path became the input folder and was saved over the stored one.
    const std::string section =
        "[league:spring]\r\nvalidinpath=yes\r\ninpath=/stored/in/\r\nvalidoutpath=yes\r\n"
        "outpath=/stored/out/\r\nvalidlastteam=yes\r\nlastteam=3\r\n";
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " fails");
        test::writefile(path, section);
        ProgramState state = openleague("Spring", 4);
        io::faults::arm(n);
        settings.restoreleaguesettings(state, {});
        io::faults::disarm();
        EXPECT_NE(state.inputFolder, path);
        EXPECT_NE(state.outputFolder, path);
        EXPECT_NE(stored("league:spring", "inpath"), path);
        EXPECT_NE(stored("league:spring", "outpath"), path);
        EXPECT_GE(state.selectedPosition, 0) << "a set last team is never read as none";
    }
}

// Two windows, each with its own state and settings: while one restores a league (its save
// comes at the end), the other saves another league, and then the first saves. The first
// window's save writes its own entries into the file as it is then.
TEST_F(SettingsTest, TwoWindowsSavingAtOnceKeepEachOthersEntries) {
    test::writefile(path, "[league:fall]\r\nvalidinpath=yes\r\ninpath=/fall/old/\r\n");
    RecordingReporter otherReporter;
    Settings otherWindow(path, otherReporter);
    ProgramState spring = openleague("Spring", 4);
    settings.restoreleaguesettings(spring, [&](int) {
        settings.savestate(spring);
        otherWindow.checkvalid("Fall", "/fall/new/", "/fall/out/", 3);
    });
    EXPECT_EQ(stored("league:fall", "inpath"), "/fall/new/");
    EXPECT_EQ(stored("league:fall", "lastteam"), "3");
    EXPECT_EQ(stored("league:spring", "inpath"), kCurrentIn);
    EXPECT_EQ(stored("league:spring", "lastteam"), "1");
    EXPECT_TRUE(reporter.boxes.empty());
    EXPECT_TRUE(otherReporter.boxes.empty());
}

// Two programs saving their own leagues over and over at the same time: the lock and the
// fresh read of each save keep every save of the other.
TEST_F(SettingsTest, TwoProgramsSavingAtOnceLoseNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "other processes are started with fork(), which Windows does not have";
#else
    constexpr int kSaves = 60;
    test::writefile(path, "");
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = ::fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            RecordingReporter quiet;
            Settings mine(path, quiet);
            const std::string name = "league" + std::to_string(child);
            for (int save = 1; save <= kSaves; ++save) {
                mine.checkvalid(name, "/in/" + std::to_string(save) + "/", "/out/", save);
            }
            ::_exit(quiet.boxes.empty() ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    for (const char* section : {"league:league0", "league:league1"}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(stored(section, "inpath"), "/in/" + std::to_string(kSaves) + "/");
        EXPECT_EQ(stored(section, "lastteam"), std::to_string(kSaves));
    }
    const std::string file = test::readfile(path);
    EXPECT_EQ(file.find("[league:", file.find("[league:", 1) + 1), std::string::npos) << file;
#endif
}

}  // namespace
}  // namespace dp

#ifndef _WIN32
namespace dp {
namespace {

namespace fs = std::filesystem;

// Plays another user: files given to it are not the running user's.
constexpr uid_t kOtherUser = 65534;

// Every name below folder with its kind, mode, owner and bytes (a link: its text), so that a
// test can tell that nothing there was made, changed or replaced.
std::vector<std::string> everythingin(const std::string& folder) {
    std::vector<std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().string();
        struct stat info {};
        ::lstat(name.c_str(), &info);
        std::string what = name + " mode " + std::to_string(info.st_mode) + " owner " +
                           std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid);
        if (entry.is_symlink()) {
            what += " -> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            what += " holding " + test::readfile(name);
        }
        all.push_back(what);
    }
    std::sort(all.begin(), all.end());
    return all;
}

void giveaway(const std::string& path) {
    ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
}

const std::string kPlanted =
    "[league:spring]\r\nvalidinpath=yes\r\ninpath=/planted/in/\r\nvalidoutpath=yes\r\n"
    "outpath=/planted/out/\r\nvalidlastteam=yes\r\nlastteam=3\r\n";

std::string notusedtext(const std::string& path, const std::string& why) {
    return "DepthPost: " + path + ": DepthPost neither reads nor writes this settings file: " + why;
}

std::string otheruserfolder(const std::string& folder) {
    return folder +
           ": the folder belongs to another user (uid 65534), who may change what "
           "DepthPost keeps there, so DepthPost keeps nothing there; name a folder of "
           "your own";
}

// A league opened with the window's saves: the folder made, the league's settings restored
// (a selection saves them), then folders chosen and saved again. What it tells is recorded.
struct WindowRun {
    RecordingReporter reporter;
    ProgramState state = openleague("Spring", 4);

    explicit WindowRun(const std::string& path) {
        Settings settings(path, reporter);
        settings.makefolder();
        settings.restoreleaguesettings(state, [&](int) { settings.savestate(state); });
        settings.checkvalid("Spring", "/chosen/in/", "/chosen/out/", 2);
    }
};

// The settings file and its folder are trusted only when they are the user's own: otherwise
// nothing there is read (the stored folders and team are not taken), nothing is written or made
// (every name, owner and byte below the scratch folder stays), and one box names the file and
// the reason, for the whole run of saves. The user's own link to his own file is the control.
TEST(SettingsTrust, AFileThatIsNotTheUsersOwnIsNeitherReadNorWrittenAndIsToldOnce) {
    struct Case {
        const char* name;
        bool giveswaytoanother;  // gives files to another user: needs root
        // Lays the files out below root and returns the settings path and the reason of the
        // box (empty: the file is the user's own and is used).
        std::function<std::pair<std::string, std::string>(const std::string& root)> setup;
    };
    const auto place = [](const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        test::writefile(path, bytes);
    };
    // The settings file as a link to real.ini in folder, the file or the folder (or both)
    // given to another user.
    const auto linkinto = [&](const std::string& root, const std::string& folder, bool theirfile,
                              bool theirfolder) {
        place(root + folder + "/real.ini", kPlanted);
        if (theirfile) giveaway(root + folder + "/real.ini");
        if (theirfolder) giveaway(root + folder);
        fs::create_directories(root + "cfg");
        fs::create_symlink(root + folder + "/real.ini", root + "cfg/depthpost.ini");
        return root + "cfg/depthpost.ini";
    };
    const Case cases[] = {
        {"the user's own link to his own file (used)", false,
         [&](const std::string& root) {
             return std::pair{linkinto(root, "dotfiles", false, false), std::string()};
         }},
        {"another user's file in the user's folder", true,
         [&](const std::string& root) {
             place(root + "cfg/depthpost.ini", kPlanted);
             giveaway(root + "cfg/depthpost.ini");
             return std::pair{root + "cfg/depthpost.ini",
                              std::string("it belongs to another user (uid 65534)")};
         }},
        {"a link to another user's file in that user's folder", true,
         [&](const std::string& root) {
             return std::pair{
                 linkinto(root, "other", true, true),
                 "it is a link to " + root + "other/real.ini: " + otheruserfolder(root + "other")};
         }},
        {"a link to another user's file in the user's folder", true,
         [&](const std::string& root) {
             return std::pair{linkinto(root, "mine", true, false),
                              "it is a link to " + root +
                                  "mine/real.ini, which belongs to another user (uid 65534)"};
         }},
        {"a link to the user's own file in another user's folder", true,
         [&](const std::string& root) {
             return std::pair{
                 linkinto(root, "other", false, true),
                 "it is a link to " + root + "other/real.ini: " + otheruserfolder(root + "other")};
         }},
        {"the settings folder of another user's home (root as a guest)", true,
         [&](const std::string& root) {
             place(root + "cfg/depthpost.ini", kPlanted);
             giveaway(root + "cfg/depthpost.ini");
             giveaway(root + "cfg");
             return std::pair{root + "cfg/depthpost.ini", otheruserfolder(root + "cfg")};
         }},
        {"no settings folder yet, in another user's home", true,
         [&](const std::string& root) {
             fs::create_directories(root + "home");
             giveaway(root + "home");
             return std::pair{root + "home/.config/DepthPost/depthpost.ini",
                              root + "home/.config/DepthPost: cannot create the folder: " +
                                  otheruserfolder(root + "home")};
         }},
        {"a file others may write", false,
         [&](const std::string& root) {
             place(root + "cfg/depthpost.ini", kPlanted);
             ::chmod((root + "cfg/depthpost.ini").c_str(), 0666);
             return std::pair{root + "cfg/depthpost.ini",
                              "it may be written by other users; make it yours alone (chmod go-w " +
                                  root + "cfg/depthpost.ini)"};
         }},
        {"a folder others may write in", false,
         [&](const std::string& root) {
             place(root + "cfg/depthpost.ini", kPlanted);
             ::chmod((root + "cfg").c_str(), 0770);
             return std::pair{root + "cfg/depthpost.ini",
                              root +
                                  "cfg: other users can write in this folder, so DepthPost "
                                  "does not trust what it finds there; make it yours alone "
                                  "(chmod go-w " +
                                  root + "cfg)"};
         }},
    };
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.giveswaytoanother && ::geteuid() != 0) {
            skipped.push_back(c.name);
            continue;
        }
        ScratchFolder scratch;
        const auto [path, why] = c.setup(scratch.path());
        const std::vector<std::string> before = everythingin(scratch.path());
        const WindowRun run(path);
        if (why.empty()) {
            EXPECT_EQ(run.state.inputFolder, "/planted/in/");
            EXPECT_EQ(run.state.selectedPosition, 2);
            EXPECT_TRUE(run.reporter.boxes.empty());
            EXPECT_TRUE(fs::is_symlink(path));
            EXPECT_EQ(getprivateprofilestring("league:spring", "inpath", "", 255, path),
                      "/chosen/in/");
            continue;
        }
        EXPECT_EQ(run.state.inputFolder, kCurrentIn);
        EXPECT_EQ(run.state.outputFolder, kCurrentOut);
        EXPECT_EQ(run.state.selectedPosition, 0) << "the stored team is not read";
        EXPECT_EQ(run.reporter.boxes, std::vector<std::string>{notusedtext(path, why)});
        EXPECT_EQ(run.reporter.icons, std::vector<BoxIcon>{BoxIcon::warning});
        EXPECT_EQ(everythingin(scratch.path()), before);
    }
    if (!skipped.empty()) {
        GTEST_SKIP() << skipped.size()
                     << " cases need root to give files to another user, the first: "
                     << skipped.front();
    }
}

// What a user's own run (not root) is told of a settings file that root left or links to: root
// is trusted with folders, but a file of root's is not the user's settings. Run in a child
// process that becomes another user; its boxes come back through a pipe.
TEST(SettingsTrust, AUsersRunRefusesRootsFilesAmongHisSettings) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    for (fs::path folder = fs::temp_directory_path(); !folder.empty();
         folder = folder.parent_path()) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0) {
            GTEST_SKIP() << "other users cannot enter " << folder.string()
                         << ", which holds the scratch folder: set TMPDIR to a folder they can";
        }
        if (folder == folder.root_path()) break;
    }
    struct Case {
        const char* name;
        const char* settings;  // below the scratch folder
        const char* why;       // "<root>": the scratch folder
    };
    const Case cases[] = {
        {"a file root left in his folder (a run with sudo -E)", "home/cfg/depthpost.ini",
         "it belongs to another user (uid 0)"},
        {"his link to a file of root's in a folder of root's", "home/link/depthpost.ini",
         "it is a link to <root>system/real.ini, which belongs to another user (uid 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string root = scratch.path();
        ::chmod(root.c_str(), 0755);
        fs::create_directories(root + "home/cfg");
        fs::create_directories(root + "home/link");
        fs::create_directories(root + "system");
        test::writefile(root + "home/cfg/depthpost.ini", kPlanted);
        test::writefile(root + "system/real.ini", kPlanted);
        fs::create_symlink(root + "system/real.ini", root + "home/link/depthpost.ini");
        for (const char* mine : {"home", "home/cfg", "home/link", "home/link/depthpost.ini"}) {
            giveaway(root + mine);
        }
        const std::vector<std::string> before = everythingin(root);
        const std::string path = root + c.settings;

        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            std::string told = "could not become another user";
            if (::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 &&
                ::setuid(kOtherUser) == 0) {
                const WindowRun run(path);
                told = run.state.inputFolder + "\n";
                for (const std::string& box : run.reporter.boxes) told += box + "\n";
            }
            (void)!::write(pipe[1], told.data(), told.size());
            ::_exit(0);
        }
        ::close(pipe[1]);
        std::string told;
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
            told.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(pipe[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::string why = c.why;
        if (const std::size_t at = why.find("<root>"); at != std::string::npos) {
            why.replace(at, 6, root);
        }
        EXPECT_EQ(told, kCurrentIn + "\n" + notusedtext(path, why) + "\n");
        EXPECT_EQ(everythingin(root), before);
    }
}

}  // namespace
}  // namespace dp
#endif
