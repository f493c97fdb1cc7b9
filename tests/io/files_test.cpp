#include "io/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/faults.h"
#include "support/scratch.h"

namespace dp::io {
namespace {

using test::readfile;
using test::ScratchFolder;
using test::writefile;

TEST(FilePattern, QuestionMarkIsOneCharacterAndCaseIsIgnored) {
    struct Case {
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"spring.D05", true},   {"SPRING.d05", true},  {"spring.D1A", true},  {"spring.D5", false},
        {"spring.D123", false}, {"autumn.D05", false}, {"springXD05", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesfilepattern(c.name, "spring.D??"), c.matches) << c.name;
    }
}

TEST(ListFolder, ListsMatchingRegularFilesInByteOrder) {
    ScratchFolder folder;
    for (const char* name : {"lg.D10", "lg.d02", "LG.D01", "lg.D3", "other.D01"}) {
        writefile(folder.file(name), "x");
    }
    ::mkdir(folder.file("lg.D04").c_str(), 0755);  // a folder with a matching name
    std::vector<std::string> names;
    ASSERT_TRUE(listfolder(folder.path(), "lg.D??", names));
    EXPECT_EQ(names, (std::vector<std::string>{"LG.D01", "lg.D10", "lg.d02"}));

    EXPECT_FALSE(listfolder(folder.file("missing/"), "lg.D??", names));
}

TEST(WholeFiles, ReadWriteAndReplaceLeaveNoTemporaryFiles) {
    ScratchFolder folder;
    const std::string path = folder.file("a.bin");
    ASSERT_TRUE(writewholefile(path, std::string(4000, 'x')));
    ASSERT_TRUE(writewholefile(path, std::string("\0ab", 3)));
    std::string bytes;
    ASSERT_TRUE(readwholefile(path, bytes));
    EXPECT_EQ(bytes, std::string("\0ab", 3));
    std::vector<std::string> all;
    ASSERT_TRUE(listfolder(folder.path(), "?????", all));
    EXPECT_EQ(all, std::vector<std::string>{"a.bin"});

    Status missing = readwholefile(folder.file("none"), bytes);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.message().find(folder.file("none")), std::string::npos);
    EXPECT_FALSE(readwholefile(folder.path(), bytes)) << "a folder is not a file";
}

TEST(CopyFileSafely, CopiesExactlyAndFailsWithoutTouchingTheTarget) {
    ScratchFolder folder;
    std::string big(3 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    writefile(folder.file("src"), big);
    writefile(folder.file("dst"), "old");
    ASSERT_TRUE(copyfilesafely(folder.file("src"), folder.file("dst")));
    EXPECT_EQ(readfile(folder.file("dst")), big);

    writefile(folder.file("dst"), "old");
    EXPECT_FALSE(copyfilesafely(folder.file("missing"), folder.file("dst")));
    EXPECT_EQ(readfile(folder.file("dst")), "old");
}

TEST(RenameFile, ReplacesTheTargetOrLeavesBothAsTheyWere) {
    ScratchFolder folder;
    writefile(folder.file("new"), "new");
    writefile(folder.file("old"), "old");
    ASSERT_TRUE(renamefile(folder.file("new"), folder.file("old")));
    EXPECT_EQ(readfile(folder.file("old")), "new");
    EXPECT_FALSE(test::fileexists(folder.file("new")));

    Status missing = renamefile(folder.file("new"), folder.file("old"));
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.message().find(folder.file("old")), std::string::npos);
    EXPECT_EQ(readfile(folder.file("old")), "new");
}

TEST(StaleTemporaries, OnlyThoseOfThePathAreRemoved) {
    // What a killed writewholefile of lg.tbf1 leaves, beside names that are not its own.
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {"lg.tbf1.dp-0123456789abcdef.tmp", true},
        {"lg.tbf1.dp-fedcba9876543210.tmp", true},
        {"lg.tbf1", false},
        {"lg.tbf2.dp-0123456789abcdef.tmp", false},
        {"LG.TBF1.dp-0123456789abcdef.tmp", false},
        {"lg.tbf1.dp-0123456789abcde.tmp", false},
        {"lg.tbf1.source.dp-0123456789abcdef.tmp", false},
        {"xlg.tbf1.dp-0123456789abcdef.tmp", false},
    };
    ScratchFolder folder;
    for (const Case& c : cases) writefile(folder.file(c.name), "x");
    ASSERT_TRUE(removestaletemporaries(folder.file("lg.tbf1")));
    for (const Case& c : cases)
        EXPECT_EQ(test::fileexists(folder.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(removestaletemporaries(folder.file("lg.tbf1"))) << "none left is fine";
}

TEST(InPlaceFile, WritesOnlyInsideTheFileAndNeverCreatesOne) {
    ScratchFolder folder;
    const std::string path = folder.file("game");
    writefile(path, "0123456789");
    InPlaceFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.size(), 10);
    EXPECT_TRUE(file.write(1, "ab"));
    EXPECT_TRUE(file.write(9, "yz"));
    EXPECT_FALSE(file.write(10, "yz")) << "one byte past the end";
    EXPECT_FALSE(file.write(0, "a")) << "positions are 1-based";
    EXPECT_FALSE(file.write(-5, "a"));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readfile(path), "ab234567yz");

    InPlaceFile none;
    EXPECT_FALSE(none.open(folder.file("absent")));
    EXPECT_FALSE(test::fileexists(folder.file("absent")));
}

TEST(FaultHook, FailsExactlyTheArmedOperation) {
    ScratchFolder folder;
    writefile(folder.file("src"), "data");
    faults::arm(3);
    std::string bytes;
    EXPECT_TRUE(readwholefile(folder.file("src"), bytes));  // open, read: operations 1 and 2
    EXPECT_EQ(faults::count(), 2);
    faults::arm(2);
    EXPECT_FALSE(readwholefile(folder.file("src"), bytes));
    EXPECT_TRUE(bytes.empty());
    faults::arm(1);
    Status failed = copyfilesafely(folder.file("src"), folder.file("dst"));
    faults::disarm();
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.message().find("injected"), std::string::npos);
    EXPECT_FALSE(test::fileexists(folder.file("dst")));
}

// The folder chooser's reads go through io too, so the fault hook reaches them.
TEST(FaultHook, ReachesSubfolderListingsAndKernelFiles) {
    ScratchFolder folder;
    ::mkdir(folder.file("sub").c_str(), 0755);
    std::vector<std::string> names;
    std::string mounts;
    ASSERT_TRUE(listsubfolders(folder.path(), names));
    ASSERT_TRUE(readkernelfile("/proc/self/mounts", mounts));
    EXPECT_FALSE(mounts.empty()) << "its size reads as 0, its contents do not";

    faults::arm(1);
    const Status listed = listsubfolders(folder.path(), names);
    faults::arm(2);  // open, then the first read
    const Status read = readkernelfile("/proc/self/mounts", mounts);
    faults::disarm();
    EXPECT_NE(listed.message().find("injected"), std::string::npos);
    EXPECT_TRUE(names.empty());
    EXPECT_NE(read.message().find("injected"), std::string::npos);
    EXPECT_TRUE(mounts.empty());
}

TEST(ListSubfolders, ListsFoldersAndLinksToThemInByteOrder) {
    ScratchFolder folder;
    for (const char* name : {"b", "a", ".hidden", "B"}) ::mkdir(folder.file(name).c_str(), 0755);
    writefile(folder.file("file"), "x");
    ASSERT_EQ(::symlink(folder.file("a").c_str(), folder.file("link").c_str()), 0);
    std::vector<std::string> names;
    ASSERT_TRUE(listsubfolders(folder.path(), names));
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "B", "a", "b", "link"}));
    EXPECT_FALSE(listsubfolders(folder.file("file"), names));
    EXPECT_TRUE(names.empty());
}

TEST(ReadKernelFile, RefusesMoreThanItsLimit) {
    ScratchFolder folder;
    writefile(folder.file("f"), std::string(40000, 'x'));
    std::string bytes;
    EXPECT_TRUE(readkernelfile(folder.file("f"), bytes, 40000));
    EXPECT_EQ(bytes.size(), 40000u);
    EXPECT_FALSE(readkernelfile(folder.file("f"), bytes, 39999));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(readkernelfile(folder.file("missing"), bytes));
}

TEST(DataFolder, UsesXdgDataHomeWhenAbsolute) {
    ::setenv("XDG_DATA_HOME", "/some/where", 1);
    EXPECT_EQ(userdatafolder(), "/some/where/DepthPost/");
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(userdatafolder(), "/home/u/.local/share/DepthPost/");
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace dp::io

namespace dp::io {
namespace {

// A league's name may hold a '?' on this file system: listing its files must take it as
// itself, not as a wildcard that also lists another league's files.
TEST(ListFolder, ANameIsTakenLiterallyWithOnlyTheTailFree) {
    ScratchFolder folder;
    for (const char* name : {"a?b.D01", "A?B.d02", "axb.D01", "a?b.D1", "a?b.pyr", "axb.pyr"}) {
        writefile(folder.file(name), "x");
    }
    std::vector<std::string> names;
    ASSERT_TRUE(listfolder(folder.path(), "a?b.D", 2, names));
    EXPECT_EQ(names, (std::vector<std::string>{"A?B.d02", "a?b.D01"}));
    ASSERT_TRUE(listfolder(folder.path(), "A?B.PYR", 0, names));
    EXPECT_EQ(names, std::vector<std::string>{"a?b.pyr"});
}

}  // namespace
}  // namespace dp::io
