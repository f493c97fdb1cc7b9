// SPDX-License-Identifier: GPL-3.0-or-later
// The private-profile layer against the cases recorded from the platform's own functions
// (ini-vectors.json), plus the write rules those cases leave open.
#include "program/privateprofile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "io/faults.h"
#include "io/files.h"
#include "io/places.h"
#include "support/bytejson.h"
#include "support/scratch.h"

#ifndef DEPTHPOST_TEST_DATA_DIR
#error "DEPTHPOST_TEST_DATA_DIR must name the folder that holds ini-vectors.json"
#endif

namespace dp {
namespace {

using nlohmann::json;
using test::member;
using test::ScratchFolder;

// The cases recorded from the platform, and its rules that those cases do not show.
const std::string kVectorFiles[] = {
    std::string(DEPTHPOST_TEST_DATA_DIR) + "/ini-vectors.json",
    std::string(DEPTHPOST_TEST_DATA_DIR) + "/ini-rules.json",
};

struct VectorCase {
    std::string label;  // group_name, usable as a test name
    json recorded;
};

void PrintTo(const VectorCase& c, std::ostream* out) {
    *out << c.label;
}

struct LoadedVectors {
    std::vector<VectorCase> cases;
    std::string error;  // empty when the file was read and understood
};

std::string testname(const std::string& group, const std::string& name) {
    std::string label = group + "_" + name;
    for (char& c : label) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!ok) c = '_';
    }
    return label;
}

const LoadedVectors& vectors() {
    static const LoadedVectors loaded = [] {
        LoadedVectors result;
        for (const std::string& path : kVectorFiles) {
            std::string error;
            const auto document = test::readbytejson(path, error);
            if (!document) {
                result.error += error + "\n";
                continue;
            }
            const std::size_t before = result.cases.size();
            for (const json& c : member(*document, "cases")) {
                const json& group = member(c, "group");
                const json& name = member(c, "name");
                if (!group.is_string() || !name.is_string()) {
                    result.error += path + ": a case without a group or a name\n";
                    continue;
                }
                result.cases.push_back(
                    {testname(group.get<std::string>(), name.get<std::string>()), c});
            }
            if (result.cases.size() == before) result.error += path + ": no cases\n";
        }
        return result;
    }();
    return loaded;
}

// Without the recorded cases the layer is untested: that must fail the run, not skip it.
TEST(PrivateProfileVectors, FilesArePresentAndHoldCases) {
    EXPECT_EQ(vectors().error, "");
    EXPECT_FALSE(vectors().cases.empty());
}

class PrivateProfileVector : public ::testing::TestWithParam<VectorCase> {};

TEST_P(PrivateProfileVector, MatchesThePlatform) {
    const json& c = GetParam().recorded;
    // A member a case lacks or holds in another type throws from here, which the test framework
    // reports as this case's failure.
    const auto text = [](const json& object, const char* name) {
        return object.at(name).get<std::string>();
    };
    ScratchFolder scratch;
    // The case's file lives in the scratch folder; a "missing folder" case points one level
    // further down, into a folder nobody creates.
    const std::string folder =
        c.value("folder_missing", false) ? scratch.path() + "absent/" : scratch.path();
    const std::string path = folder + "settings.ini";
    if (!member(c, "initial").is_null()) {
        test::writefile(path, text(c, "initial"));
    }

    int step = 0;
    for (const json& op : c.at("ops")) {
        const std::string kind = text(op, "op");
        SCOPED_TRACE("operation " + std::to_string(++step) + " (" + kind + " [" +
                     text(op, "section") + "] " + text(op, "key") + ")");
        if (kind == "get") {
            const std::string got =
                getprivateprofilestring(text(op, "section"), text(op, "key"), text(op, "default"),
                                        op.at("size").get<int>(), path);
            EXPECT_EQ(got, text(op, "text"));
            EXPECT_EQ(got.size(), op.at("count").get<std::size_t>());
        } else if (kind == "write") {
            const bool ok = writeprivateprofilestring(text(op, "section"), text(op, "key"),
                                                      text(op, "value"), path);
            EXPECT_EQ(ok, op.at("ok").get<bool>());
            if (member(op, "file").is_null()) {
                EXPECT_FALSE(test::fileexists(path));
            } else {
                EXPECT_EQ(test::readfile(path), text(op, "file"));
            }
        } else {
            ADD_FAILURE() << "unknown operation " << kind;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Recorded, PrivateProfileVector, ::testing::ValuesIn(vectors().cases),
                         [](const auto& info) { return info.param.label; });

// Writes into file shapes the recorded cases do not cover. Each expectation keeps every line
// that the write does not touch byte for byte.
struct WriteCase {
    const char* name;
    std::string initial;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
};

const WriteCase kWriteCases[] = {
    {"LfFileGetsCrlfLinesAppended", "[a]\nx=1\n", "a", "y", "2", "[a]\nx=1\ny=2\r\n"},
    {"LfFileKeepsItsLinesOnReplace", "[a]\nx=1\ny=2\n", "a", "x", "9", "[a]\nx=9\ny=2\n"},
    {"LastLineWithoutEndingGainsOneForNewKey", "[a]\r\nx=1", "a", "y", "2",
     "[a]\r\nx=1\r\ny=2\r\n"},
    {"LastLineWithoutEndingGainsOneForNewSection", "[a]\r\nx=1", "b", "y", "2",
     "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
    {"ReplacedLastLineStaysWithoutEnding", "[a]\r\nx=1", "a", "x", "22", "[a]\r\nx=22"},
    {"NewKeyGoesBeforeBlankLinesThatEndTheSection", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "a", "z",
     "3", "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
    {"ReplaceKeepsKeySpellingAndBlanksBeforeValue", "[A]\r\n  InPath =  old  \r\n", "a", "inpath",
     "new", "[A]\r\n  InPath =new\r\n"},
    {"BareKeyLineGetsItsValue", "[a]\r\n  bare  \r\nk=v\r\n", "a", "bare", "1",
     "[a]\r\n  bare=1\r\nk=v\r\n"},
    {"OnlyFirstDuplicateKeyIsReplaced", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "3",
     "[a]\r\nk=3\r\nk=2\r\n"},
    {"LinesBeforeFirstSectionAreNoSection", "k=0\r\n[a]\r\n", "a", "k", "1",
     "k=0\r\n[a]\r\nk=1\r\n"},
    {"HeaderWithoutClosingBracketIsNoSection", "[a\r\nk=0\r\n", "a", "k", "1",
     "[a\r\nk=0\r\n[a]\r\nk=1\r\n"},
    {"SemicolonLineIsAnEntryNotAComment", "[a]\r\n;k=0\r\n", "a", "k", "1",
     "[a]\r\n;k=0\r\nk=1\r\n"},
    {"NewSectionNameLosesLeadingBlanksOnly", "", "  s ", "k", "v", "[s ]\r\nk=v\r\n"},
    // A lone CR ends a line as CR LF and LF do, mixed in one file; the lines after the changed
    // one stay as they were.
    {"LoneCrFileKeepsTheLinesAfterAReplacedValue", "[a]\rx=1\ry=2\r[b]\rx=3\r", "a", "x", "9",
     "[a]\rx=9\ry=2\r[b]\rx=3\r"},
    {"LoneCrFileGetsANewKeyInItsSection", "[a]\rx=1\r\r[b]\ry=2\r", "a", "z", "3",
     "[a]\rx=1\rz=3\r\n\r[b]\ry=2\r"},
    {"LoneCrLastLineCountsAsEnded", "[a]\rx=1\r", "b", "k", "v", "[a]\rx=1\r[b]\r\nk=v\r\n"},
    {"MixedEndingsEachEndALine", "[a]\r\nx=1\ry=2\n[b]\rk=v", "b", "k", "w",
     "[a]\r\nx=1\ry=2\n[b]\rk=w"},
    {"CrBeforeCrLfIsTwoLineEndings", "[a]\rx=1\r\r\ny=2", "a", "y", "3", "[a]\rx=1\r\r\ny=3"},
    {"LoneCrBareKeyGetsItsValue", "[a]\rbare\rk=v\r", "a", "bare", "1", "[a]\rbare=1\rk=v\r"},
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class PrivateProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(PrivateProfileWrite, ChangesOnlyTheEntry) {
    const WriteCase& c = GetParam();
    ScratchFolder scratch;
    const std::string path = scratch.path() + "settings.ini";
    test::writefile(path, c.initial);

    ASSERT_TRUE(writeprivateprofilestring(c.section, c.key, c.value, path));
    EXPECT_EQ(test::readfile(path), c.expected);
    EXPECT_EQ(getprivateprofilestring(c.section, c.key, "default", 255, path), c.value);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrivateProfileWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Values the settings store (folders, team numbers) read back exactly as they were written.
TEST(PrivateProfile, SettingsValuesReadBackAsWritten) {
    const std::string values[] = {
        "/home/commissioner/league files/",
        "C:\\in\\",
        "\\\\srv\\share\\out dir\\",
        "/m\xe9"
        "dia/\xff/",
        "12",
        "0",
        "a=b;c#d[e]",
        std::string(254, 'x'),
    };
    ScratchFolder scratch;
    const std::string path = scratch.path() + "depthpost.ini";
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(writeprivateprofilestring("league:x", "inpath", value, path));
        EXPECT_EQ(getprivateprofilestring("league:x", "inpath", "", 255, path), value);
    }
}

// Every line ending ends a line for a lookup too: a lone CR no longer joins a line to the
// lines after it.
TEST(PrivateProfile, EveryLineEndingEndsALineForLookups) {
    ScratchFolder scratch;
    const std::string path = scratch.path() + "settings.ini";
    test::writefile(path,
                    "[a]\rk=1\r[b]\rk=2\r\n[c]\nk=3\rj=\"x\"\r\r\n[d]\r\rk=4\n[e]\rk\r k = 5\r");
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"a", "k", "1"}, {"b", "k", "2"}, {"c", "k", "3"},
        {"c", "j", "x"}, {"d", "k", "4"}, {"a", "[b]", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(getprivateprofilestring(c.section, c.key, "-", 255, path), c.expected);
    }
}

TEST(PrivateProfile, LineBreaksCannotBeStored) {
    ScratchFolder scratch;
    const std::string path = scratch.path() + "settings.ini";
    test::writefile(path, "[a]\r\nk=v\r\n");
    EXPECT_FALSE(writeprivateprofilestring("a", "k", "two\nlines", path));
    EXPECT_FALSE(writeprivateprofilestring("a", "k\r", "v", path));
    EXPECT_FALSE(writeprivateprofilestring("a\nb", "k", "v", path));
    EXPECT_EQ(test::readfile(path), "[a]\r\nk=v\r\n");
}

// Found by fuzzing: a key written as "[b]=v" into section a read back as a new section [b],
// which took the place of the real [b] further down.
TEST(PrivateProfile, KeysThatWouldReadAsSectionHeadersAreRefused) {
    ScratchFolder scratch;
    const std::string path = scratch.path() + "settings.ini";
    const std::string before = "[a]\r\nk=v\r\n[b]\r\nx=1\r\n";
    test::writefile(path, before);
    EXPECT_FALSE(writeprivateprofilestring("a", "[b]", "v", path));
    EXPECT_FALSE(writeprivateprofilestring("a", "  [b", "v", path));
    EXPECT_EQ(test::readfile(path), before);
    EXPECT_EQ(getprivateprofilestring("b", "x", "none", 255, path), "1");
    EXPECT_TRUE(writeprivateprofilestring("a", "k[b]", "v", path)) << "'[' inside a key is fine";
    EXPECT_EQ(getprivateprofilestring("b", "x", "none", 255, path), "1");
}

// Found by fuzzing: a key "x=y" is written as the line "x=y=v" (as the platform does), which
// reads back as key x; in a run of stores the entry could thus never be found again. The run
// refuses such a key; the single write keeps the platform's behaviour.
TEST(PrivateProfile, ARunOfStoresRefusesAKeyHoldingAnEqualsSign) {
    ScratchFolder scratch;
    const std::string path = scratch.path() + "settings.ini";
    test::writefile(path, "[a]\r\nx=1\r\n");
    ProfileFile file(path);
    EXPECT_FALSE(file.set("a", "x=y", "v"));
    EXPECT_TRUE(file.set("a", "k", "y=v")) << "'=' in a value is fine";
    ASSERT_TRUE(file.save());
    EXPECT_EQ(test::readfile(path), "[a]\r\nx=1\r\nk=y=v\r\n");
    EXPECT_TRUE(writeprivateprofilestring("a", "x=y", "v", path));
    EXPECT_EQ(test::readfile(path), "[a]\r\nx=1\r\nk=y=v\r\nx=y=v\r\n");
}

// A settings file that exists but cannot be read is left alone rather than replaced by a file
// holding only the new entry.
TEST(PrivateProfile, UnreadableFileIsNotOverwritten) {
    ScratchFolder scratch;
    const std::string path = scratch.path() + "settings.ini";
    test::writefile(path, "[other]\r\nk=keep\r\n");
    io::faults::arm(1);  // the read of the existing file
    const bool ok = writeprivateprofilestring("a", "k", "v", path);
    io::faults::disarm();
    EXPECT_FALSE(ok);
    EXPECT_EQ(test::readfile(path), "[other]\r\nk=keep\r\n");
}

TEST(PrivateProfile, PathThatIsAFolderReadsDefaultAndRefusesWrites) {
    ScratchFolder scratch;
    EXPECT_EQ(getprivateprofilestring("a", "k", "dflt", 255, scratch.path()), "dflt");
    EXPECT_FALSE(writeprivateprofilestring("a", "k", "v", scratch.path()));
    EXPECT_TRUE(io::isfolder(scratch.path()));
}

// No settings path (a user without a home folder) is no file: nothing is written anywhere,
// the current folder included.
TEST(PrivateProfile, NoPathReadsDefaultAndRefusesWrites) {
    ScratchFolder scratch;
    const std::string here = io::currentfolder();
    ASSERT_TRUE(io::setcurrentfolder(scratch.path()));
    EXPECT_EQ(getprivateprofilestring("a", "k", "dflt", 255, ""), "dflt");
    EXPECT_FALSE(writeprivateprofilestring("a", "k", "v", ""));
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    ASSERT_TRUE(io::setcurrentfolder(here));
}

TEST(PrivateProfile, BufferSizeBounds) {
    ScratchFolder scratch;
    const std::string path = scratch.path() + "settings.ini";
    test::writefile(path, "[a]\r\nk=value\r\n");
    struct {
        int size;
        const char* expected;
    } const cases[] = {{-1, ""}, {0, ""}, {1, ""}, {2, "v"}, {6, "value"}, {7, "value"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(getprivateprofilestring("a", "k", "dflt", c.size, path), c.expected);
        EXPECT_EQ(getprivateprofilestring("a", "missing", "dflt", c.size, path),
                  std::string("dflt").substr(0, c.size > 0 ? c.size - 1 : 0));
    }
}

TEST(PrivateProfile, SingleQuotesAreStrippedLikeDoubleQuotes) {
    ScratchFolder scratch;
    const std::string path = scratch.path() + "settings.ini";
    test::writefile(path, "[a]\r\nsq='C:\\in\\'\r\nmixed='x\"\r\n");
    EXPECT_EQ(getprivateprofilestring("a", "sq", "", 255, path), "C:\\in\\");
    EXPECT_EQ(getprivateprofilestring("a", "mixed", "", 255, path), "'x\"");
}

}  // namespace
}  // namespace dp

namespace dp {
namespace {

// Saving the settings again with the same values is the common case (every team selection
// saves all six entries): such a write must leave the file alone rather than rewrite and flush
// it, and a changed value must still be written.
TEST(PrivateProfile, AWriteThatChangesNothingLeavesTheFileAlone) {
    test::ScratchFolder scratch;
    const std::string path = scratch.path() + "settings.ini";
    ASSERT_TRUE(writeprivateprofilestring("league:x", "inpath", "/in/", path));
    const std::uint64_t first = test::fileidentity(path);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(writeprivateprofilestring("league:x", "inpath", "/in/", path));
    EXPECT_TRUE(writeprivateprofilestring("LEAGUE:X", " inpath", "/in/", path));
    EXPECT_EQ(test::fileidentity(path), first);
    EXPECT_TRUE(writeprivateprofilestring("league:x", "inpath", "/other/", path));
    EXPECT_NE(test::fileidentity(path), first);
    EXPECT_EQ(getprivateprofilestring("league:x", "inpath", "", 255, path), "/other/");
}

}  // namespace
}  // namespace dp

namespace dp {
namespace {

std::vector<std::string> namesin(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A settings file that is a symbolic link (into a folder of dotfiles, say) is written through:
// the link stays a link, the file it names gets the new bytes by a rename in its own folder,
// and nothing is left beside the link or the file.
TEST(PrivateProfile, ALinkedFileIsWrittenThroughAndTheLinkStays) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need rights most Windows users lack, and mingw's library "
                    "cannot make them";
#endif
    const struct {
        const char* name;
        const char* target;   // the link's text; "<abs>" + name: the absolute path in "real/"
        const char* initial;  // nullptr: the target does not exist yet
    } cases[] = {
        {"RelativeLinkIntoAnotherFolder", "real/depthpost.ini", "[other]\r\nk=kept\r\n"},
        {"AbsoluteLink", "<abs>", "[other]\r\nk=kept\r\n"},
        {"LinkToALink", "chain.ini", "[other]\r\nk=kept\r\n"},
        {"DanglingLinkCreatesItsTarget", "real/depthpost.ini", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder scratch;
        std::filesystem::create_directories(scratch.file("real"));
        const std::string real = scratch.file("real/depthpost.ini");
        if (c.initial != nullptr) test::writefile(real, c.initial);
        std::filesystem::create_symlink("real/depthpost.ini", scratch.file("chain.ini"));
        const std::string target = std::string(c.target) == "<abs>" ? real : c.target;
        const std::string link = scratch.file("depthpost.ini");
        std::filesystem::create_symlink(target, link);
        const std::uint64_t before = test::fileidentity(real);

        ASSERT_TRUE(writeprivateprofilestring("league:x", "inpath", "/in/", link));
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), target);
        const std::string expected =
            std::string(c.initial != nullptr ? c.initial : "") + "[league:x]\r\ninpath=/in/\r\n";
        EXPECT_EQ(test::readfile(real), expected);
        if (c.initial != nullptr) {
            EXPECT_NE(test::fileidentity(real), before) << "replaced by a rename";
        }
        EXPECT_EQ(getprivateprofilestring("league:x", "inpath", "", 255, link), "/in/");
        EXPECT_EQ(namesin(scratch.path()),
                  (std::vector<std::string>{"chain.ini", "depthpost.ini", "real"}));
        EXPECT_EQ(namesin(scratch.file("real")), std::vector<std::string>{"depthpost.ini"});
    }
}

TEST(PrivateProfile, ALinkLoopIsAFailedWriteThatChangesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need rights most Windows users lack, and mingw's library "
                    "cannot make them";
#endif
    test::ScratchFolder scratch;
    std::filesystem::create_symlink("b.ini", scratch.file("a.ini"));
    std::filesystem::create_symlink("a.ini", scratch.file("b.ini"));
    ProfileFile file(scratch.file("a.ini"));
    ASSERT_TRUE(file.set("a", "k", "v"));
    const Status saved = file.save();
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.message().find("a.ini"), std::string::npos) << saved.message();
    EXPECT_EQ(namesin(scratch.path()), (std::vector<std::string>{"a.ini", "b.ini"}));
}

// Two readers of one file, as two windows are: each save changes only the entries its own
// object stored, in the file as it is at the save, so neither loses the other's entries.
TEST(PrivateProfile, TwoReadersSavingKeepEachOthersEntries) {
    test::ScratchFolder scratch;
    const std::string path = scratch.file("depthpost.ini");
    test::writefile(path, "[league:a]\r\ninpath=/a/\r\n[league:b]\r\ninpath=/b/\r\n");
    ProfileFile first(path);
    ProfileFile second(path);
    EXPECT_EQ(first.get("league:a", "inpath", "-"), "/a/");
    EXPECT_EQ(second.get("league:b", "inpath", "-"), "/b/");

    ASSERT_TRUE(first.set("league:a", "inpath", "/a2/"));
    ASSERT_TRUE(first.set("league:new", "k", "1"));
    ASSERT_TRUE(second.set("league:b", "inpath", "/b2/"));
    ASSERT_TRUE(second.set("league:b", "outpath", "/b-out/"));
    ASSERT_TRUE(second.set("league:a", "inpath", "/a/")) << "as read: not a change";
    ASSERT_TRUE(first.save());
    ASSERT_TRUE(second.save());

    EXPECT_EQ(test::readfile(path),
              "[league:a]\r\ninpath=/a2/\r\n"
              "[league:b]\r\ninpath=/b2/\r\noutpath=/b-out/\r\n"
              "[league:new]\r\nk=1\r\n");
    EXPECT_EQ(second.get("league:a", "inpath", "-"), "/a2/") << "a save reads the file anew";
}

// The stores of one object, applied together at its save, give the bytes that the same
// stores written one at a time give.
TEST(PrivateProfile, StoresSavedTogetherMatchStoresWrittenOneByOne) {
    const std::string initial = "[a]\r\nx=1\r\n  bare\r\n\r\n[b]\ny=2\n[a]\nx=dup\nlast=0";
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } stores[] = {
        {"b", "new", "n"}, {"a", "x", "9"},   {"c", "k", "1"},    {"A", " BARE", "b"},
        {"a", "z", "3"},   {"c ", "K", "2"},  {"b", "y", "2"},    {"d", "k", "4"},
        {"a", "x", "10"},  {"  c", "j", "5"}, {"b", "new", "n2"},
    };
    test::ScratchFolder scratch;
    const std::string oneByOne = scratch.file("one.ini");
    const std::string together = scratch.file("together.ini");
    test::writefile(oneByOne, initial);
    test::writefile(together, initial);
    ProfileFile file(together);
    // Lookups first, as a restore makes them: the index of a is made only as far as x, that
    // of b whole.
    EXPECT_EQ(file.get("a", "x", "-"), "1");
    EXPECT_EQ(file.get("b", "absent", "-"), "-");
    for (const auto& s : stores) {
        ASSERT_TRUE(writeprivateprofilestring(s.section, s.key, s.value, oneByOne));
        ASSERT_TRUE(file.set(s.section, s.key, s.value));
        EXPECT_EQ(file.get(s.section, s.key, "-"), s.value);
    }
    ASSERT_TRUE(file.save());
    EXPECT_EQ(test::readfile(together), test::readfile(oneByOne));
}

TEST(PrivateProfile, FailuresCarryTheReason) {
    test::ScratchFolder scratch;
    ProfileFile missingFolder(scratch.file("absent/depthpost.ini"));
    ASSERT_TRUE(missingFolder.set("a", "k", "v"));
    const Status saved = missingFolder.save();
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.message().find(scratch.file("absent/depthpost.ini")), std::string::npos)
        << saved.message();
#ifdef _WIN32
    // The system's own words (its language's), and the error's number.
    EXPECT_NE(saved.message().find("(Windows error 3)"), std::string::npos) << saved.message();
#else
    EXPECT_NE(saved.message().find("No such file"), std::string::npos) << saved.message();
#endif

    ProfileFile file(scratch.file("depthpost.ini"));
    const Status refused = file.set("a", "k", "two\nlines");
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.message().find("line break"), std::string::npos) << refused.message();
}

}  // namespace
}  // namespace dp
