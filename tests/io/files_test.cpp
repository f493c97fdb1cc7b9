// SPDX-License-Identifier: GPL-3.0-or-later
// The file operations over real files in a scratch folder: reads whole and of a file's start,
// safe writes, copies and renames that leave no temporary file, in-place writes inside a file's
// bounds, listings, the fault hook, what is not a regular file refused at once, the locks between
// runs, resolved paths and one file however spelled, and paths of any length.
#include "io/files.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "io/faults.h"
#include "io/filelock.h"
#include "io/places.h"
#include "io/text.h"
#include "support/otherlock.h"
#include "support/scratch.h"

namespace dp::io {
namespace {

using test::readfile;
using test::ScratchFolder;
using test::writefile;
#ifdef _WIN32
using test::winezpath;
#endif

TEST(FilePattern, QuestionMarkIsOneCharacterAndCaseIsIgnored) {
    struct Case {
        const char* name;
        bool matches;
    };
    // A '?' takes any single character, not just a digit, so "spring.D1A" matches. It must take
    // exactly one: "spring.D5" is a character short and "spring.D123" one too long. The dot is
    // literal, which is why "springXD05" fails.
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
    std::filesystem::create_directory(folder.file("lg.D04"));  // a folder with a matching name
    std::vector<std::string> names;
    ASSERT_TRUE(listfolder(folder.path(), "lg.D??", names));
    // Byte order is neither alphabetical nor numeric. 'L' (0x4C) sorts before 'l' (0x6C), so
    // "LG.D01" comes first, and 'D' (0x44) before 'd' (0x64) puts "lg.D10" ahead of "lg.d02".
    // "lg.D3" is left out because it has one character where the pattern wants two.
    EXPECT_EQ(names, (std::vector<std::string>{"LG.D01", "lg.D10", "lg.d02"}));

    // A folder that cannot be listed is a failure, not an empty list, so callers can tell "nothing
    // there" from "could not look".
    EXPECT_FALSE(listfolder(folder.file("missing/"), "lg.D??", names));
}

TEST(WholeFiles, ReadWriteAndReplaceLeaveNoTemporaryFiles) {
    ScratchFolder folder;
    const std::string path = folder.file("a.bin");
    // The long write goes first so that the second has something to replace: 3 bytes over 4000
    // must leave exactly 3, with no tail of 'x'. The explicit length in std::string("\0ab", 3)
    // matters too, since a plain literal would end at its leading NUL and give an empty string.
    ASSERT_TRUE(writewholefile(path, std::string(4000, 'x')));
    ASSERT_TRUE(writewholefile(path, std::string("\0ab", 3)));
    std::string bytes;
    ASSERT_TRUE(readwholefile(path, bytes));
    EXPECT_EQ(bytes, std::string("\0ab", 3));
    std::vector<std::string> all;
    ASSERT_TRUE(listfolder(folder.path(), "?????", all));
    EXPECT_EQ(all, std::vector<std::string>{"a.bin"});

    // A Status converts to true on success, and a failed one carries a message that must name the
    // path, as the user sees nothing else to tell which file was meant.
    Status missing = readwholefile(folder.file("none"), bytes);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.message().find(folder.file("none")), std::string::npos);
    EXPECT_FALSE(readwholefile(folder.path(), bytes)) << "a folder is not a file";
}

TEST(FileStart, GivesTheFirstBytesOrTheWholeShorterFile) {
    ScratchFolder folder;
    const std::string path = folder.file("a.bin");
    const std::string contents("\0abcdefgh", 9);
    writefile(path, contents);
    // The file has 9 bytes, so the lengths cover nothing, one byte, one short of the end, the
    // exact end, one past it and far past it. A length beyond the end is not an error: substr
    // clips in the same way, so 10 and 1 << 20 both expect all 9 bytes.
    for (const std::int64_t length : {0, 1, 8, 9, 10, 1 << 20}) {
        FileBytes bytes;
        ASSERT_TRUE(readfilestart(path, bytes, length)) << length;
        EXPECT_EQ(bytes.view(), contents.substr(0, static_cast<std::size_t>(length))) << length;
    }
    FileBytes whole;
    ASSERT_TRUE(readwholefile(path, whole));
    EXPECT_EQ(whole.view(), contents);
    EXPECT_EQ(contentsprint(whole), contentsprint(contents));
    // Dropping only the leading NUL must change the print, so zero bytes count like others.
    EXPECT_NE(contentsprint(whole), contentsprint(contents.substr(1)));
    // The limit is 8 and the file 9 bytes long. The buffer still holds the bytes of the successful
    // read above, so finding it empty afterwards shows that a refused read clears its output
    // instead of leaving old contents behind.
    EXPECT_FALSE(readwholefile(path, whole, 8)) << "larger than its limit";
    EXPECT_TRUE(whole.empty());
}

// The print of a file, read in pieces, is the print of its bytes whole, at every length around
// the pieces' edges; a file that cannot be read has none.
TEST(ContentsPrintOfFile, IsThePrintOfTheWholeBytes) {
    ScratchFolder folder;
    const std::string path = folder.file("a.bin");
    constexpr std::size_t kPiece = std::size_t{1} << 17;
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{1}, kPiece - 1, kPiece, kPiece + 1, 3 * kPiece + 5}) {
        std::string contents(length, '\0');
        for (std::size_t i = 0; i < length; ++i) contents[i] = static_cast<char>(i * 31 + i / 7);
        writefile(path, contents);
        ContentsPrint print;
        ASSERT_TRUE(printoffile(path, print)) << length;
        EXPECT_EQ(print, contentsprint(contents)) << length;
    }
    ContentsPrint print;
    EXPECT_FALSE(printoffile(folder.file("none"), print));
    EXPECT_FALSE(print.known());
    EXPECT_FALSE(printoffile(folder.path(), print)) << "a folder is not a file";
}

TEST(CopyFileSafely, CopiesExactlyAndFailsWithoutTouchingTheTarget) {
    ScratchFolder folder;
    // Three megabytes over a target of 3 bytes: the copy has to carry on over a large source and
    // replace the short target completely.
    std::string big(3 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    writefile(folder.file("src"), big);
    writefile(folder.file("dst"), "old");
    ASSERT_TRUE(copyfilesafely(folder.file("src"), folder.file("dst")));
    EXPECT_EQ(readfile(folder.file("dst")), big);

    // The target is put back to "old" so that the failing copy has contents to spoil. A missing
    // source has to be noticed before the target is changed.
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

    // The first rename used up "new", so the same call now has no source. Its message must name
    // the target, and the target must keep the contents it got from the successful rename.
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
    // A temporary's name is the whole name of its target, then ".dp-", 16 hexadecimal digits and
    // ".tmp". The near misses each break one part: another target, a digit too few (15), an extra
    // ".source" before the mark, or an extra letter in front. A looser match would delete files
    // that belong to someone else.
    const Case cases[] = {
        {"lg.tbf1.dp-0123456789abcdef.tmp", true},
        {"lg.tbf1.dp-fedcba9876543210.tmp", true},
        {"lg.tbf1", false},
        {"lg.tbf2.dp-0123456789abcdef.tmp", false},
#ifndef _WIN32  // the same name as lg.tbf1's temporary on Windows
        {"LG.TBF1.dp-0123456789abcdef.tmp", false},
#endif
        {"lg.tbf1.dp-0123456789abcde.tmp", false},
        {"lg.tbf1.source.dp-0123456789abcdef.tmp", false},
        {"xlg.tbf1.dp-0123456789abcdef.tmp", false},
    };
    ScratchFolder folder;
    for (const Case& c : cases) writefile(folder.file(c.name), "x");
    ASSERT_TRUE(removestaletemporaries(folder.file("lg.tbf1")));
    // The kept names matter as much as the removed ones, so every case is checked, including
    // "lg.tbf1" itself, whose temporaries are being cleared.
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
    // Positions count from 1 and a write must fit entirely within the 10 bytes. "ab" at 1 replaces
    // bytes 1 and 2, and "yz" at 9 replaces 9 and 10, the last that fit. At 10 the second letter
    // would need byte 11, so the whole write is refused, not cut short. That leaves "ab" +
    // "234567" + "yz".
    EXPECT_TRUE(file.write(1, "ab"));
    EXPECT_TRUE(file.write(9, "yz"));
    EXPECT_FALSE(file.write(10, "yz")) << "one byte past the end";
    EXPECT_FALSE(file.write(0, "a")) << "positions are 1-based";
    EXPECT_FALSE(file.write(-5, "a"));
    // The result is read back only after close, whose own status is checked because an error may
    // first show there.
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readfile(path), "ab234567yz");

    InPlaceFile none;
    EXPECT_FALSE(none.open(folder.file("absent")));
    EXPECT_FALSE(test::fileexists(folder.file("absent")));
}

TEST(FaultHook, FailsExactlyTheArmedOperation) {
    ScratchFolder folder;
    writefile(folder.file("src"), "data");
    // arm(n) makes the nth operation from that call on fail. Reading a whole file takes two, so
    // with 3 armed it succeeds and the count stands at 2. Adding an operation to readwholefile
    // shifts these numbers.
    faults::arm(3);
    std::string bytes;
    EXPECT_TRUE(readwholefile(folder.file("src"), bytes));  // open, read: operations 1 and 2
    EXPECT_EQ(faults::count(), 2);
    // The count starts again at each arm, so this fails the read that follows a successful open.
    // The buffer still holds "data" from the call before, and must come back empty.
    faults::arm(2);
    EXPECT_FALSE(readwholefile(folder.file("src"), bytes));
    EXPECT_TRUE(bytes.empty());
    // The copy fails at its very first operation, before any target can exist. The hook is
    // disarmed once the status is held, so that the checks and later tests run without it.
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
    std::filesystem::create_directory(folder.file("sub"));
    std::vector<std::string> names;
    std::string mounts;
#ifdef _WIN32
    const std::string kernelfile = folder.file("mounts");  // Windows has no such files
    writefile(kernelfile, "C:\\");
#else
    const std::string kernelfile = "/proc/self/mounts";
#endif
    // Both calls succeed first, so names and mounts are filled. The checks for empty outputs
    // further down therefore show that a failure clears them, not merely that nothing was ever put
    // there.
    ASSERT_TRUE(listsubfolders(folder.path(), names));
    ASSERT_TRUE(readkernelfile(kernelfile, mounts));
    EXPECT_FALSE(mounts.empty()) << "its size reads as 0, its contents do not";

    faults::arm(1);
    const Status listed = listsubfolders(folder.path(), names);
    faults::arm(2);  // open, then the first read
    const Status read = readkernelfile(kernelfile, mounts);
    faults::disarm();
    EXPECT_NE(listed.message().find("injected"), std::string::npos);
    EXPECT_TRUE(names.empty());
    EXPECT_NE(read.message().find("injected"), std::string::npos);
    EXPECT_TRUE(mounts.empty());
}

TEST(ListSubfolders, ListsFoldersAndLinksToThemInByteOrder) {
    ScratchFolder folder;
#ifdef _WIN32
    const char* upper = "C";  // "B" is "b" on Windows
#else
    const char* upper = "B";
#endif
    // The hidden folder and the two that differ only in case where the file system allows it are
    // made out of order, so the sorted result cannot come from the order of creation.
    for (const char* name : {"b", "a", ".hidden", upper}) {
        std::filesystem::create_directory(folder.file(name));
    }
    writefile(folder.file("file"), "x");
#ifdef _WIN32
    // Links to folders need rights a user rarely has on Windows: an ordinary folder instead.
    std::filesystem::create_directory(folder.file("link"));
#else
    ASSERT_EQ(::symlink(folder.file("a").c_str(), folder.file("link").c_str()), 0);
#endif
    std::vector<std::string> names;
    ASSERT_TRUE(listsubfolders(folder.path(), names));
    // In byte order '.' (0x2E) comes before the capitals, and those before 'a' (0x61). The plain
    // file "file" is missing from the list, while "link" is there because it leads to a folder.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", upper, "a", "b", "link"}));
    // Listing a plain file fails, and the five names from the call above must be gone from the
    // output.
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

#ifndef _WIN32
// Linux's forms: links and modes of the file system.
// The game files are written in place by overwritefile: whatever name leads to the file, the
// file itself gets the bytes and keeps its mode; nothing is made beside it.
TEST(OverwriteFile, WritesThroughLinksKeepsTheModeAndCreatesNothing) {
    ScratchFolder folder;
    const std::string real = folder.file("real.lge");
    writefile(real, std::string(5000, 'o'));
    ::chmod(real.c_str(), 0664);
    std::filesystem::create_symlink(real, folder.file("link.lge"));
    std::filesystem::create_hard_link(real, folder.file("other.lge"));

    ASSERT_TRUE(overwritefile(folder.file("link.lge"), "shorter"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.lge")));
    for (const char* name : {"real.lge", "link.lge", "other.lge"}) {
        EXPECT_EQ(readfile(folder.file(name)), "shorter") << name;
    }
    ASSERT_TRUE(overwritefile(folder.file("other.lge"), std::string(6000, 'l')));
    EXPECT_EQ(readfile(real), std::string(6000, 'l'));
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(info.st_nlink, 2u);

    EXPECT_FALSE(overwritefile(folder.file("absent"), "x"));
    EXPECT_FALSE(test::fileexists(folder.file("absent"))) << "never creates";
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "real.lge" || name == "link.lge" || name == "other.lge") << name;
    }
}

#endif  // _WIN32

// Every call that opens a file, by name, for the test below: the bytes it reads go to bytes, a
// copy to folder's "c".
using OpeningCall = std::function<Status(const std::string&)>;
std::vector<std::pair<const char*, OpeningCall>> openingcalls(const ScratchFolder& folder,
                                                              std::string& bytes) {
    return {
        {"readwholefile", [&](const std::string& p) { return readwholefile(p, bytes); }},
        {"readfilestart",
         [](const std::string& p) {
             FileBytes start;
             return readfilestart(p, start, 4);
         }},
        {"copyfilesafely",
         [&](const std::string& p) { return copyfilesafely(p, folder.file("c")); }},
        {"overwritefile", [](const std::string& p) { return overwritefile(p, "x"); }},
        {"InPlaceFile::open",
         [](const std::string& p) {
             InPlaceFile file;
             return file.open(p);
         }},
        {"FileLocks::lockfile",
         [](const std::string& p) {
             FileLocks locks;
             return locks.lockfile(p, LockKind::shared).status;
         }},
    };
}

// call(path). On Linux under a watchdog: should the call wait on the named pipe pipe, the
// watchdog opens it after 5 s to release the call, and the case fails.
Status callatonce(const OpeningCall& call, const std::string& path,
                  [[maybe_unused]] const std::string& pipe) {
#ifdef _WIN32
    return call(path);
#else
    // The watchdog says on fired[1] that it had to release the call, before it does.
    int fired[2];
    if (::pipe2(fired, O_NONBLOCK) != 0) return Status::error("no pipe for the watchdog");
    const pid_t watchdog = ::fork();
    if (watchdog == 0) {
        ::sleep(5);
        (void)!::write(fired[1], "!", 1);
        const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        ::_exit(0);
    }
    EXPECT_GE(watchdog, 0) << "no watchdog";
    const Status status = call(path);
    if (watchdog > 0) {
        ::kill(watchdog, SIGKILL);
        int ignored = 0;
        ::waitpid(watchdog, &ignored, 0);
    }
    char byte = 0;
    EXPECT_NE(::read(fired[0], &byte, 1), 1) << "did not return within 5 s";
    ::close(fired[0]);
    ::close(fired[1]);
    return status;
#endif
}

// Every way of opening a file refuses what is not a regular file (a named pipe, a device, a
// folder) at once instead of waiting for a writer.
TEST(NonRegularFiles, AreRefusedAtOnce) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.file("dir"));
#ifdef _WIN32
    const std::string pipe =
        "\\\\.\\pipe\\depthpost-test-" + std::to_string(::GetCurrentProcessId());
    const HANDLE pipeHandle = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                                 PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
    ASSERT_NE(pipeHandle, INVALID_HANDLE_VALUE);
    const std::string device = "NUL";
#else
    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string device = "/dev/null";
#endif
    std::string bytes;
    const auto calls = openingcalls(folder, bytes);
    for (const std::string& path : {pipe, device, folder.file("dir")}) {
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(std::string(name) + " of " + path);
            const Status status = callatonce(call, path, pipe);
            EXPECT_FALSE(status) << "accepted";
            EXPECT_NE(status.message().find(path), std::string::npos) << status.message();
            EXPECT_EQ(status.message().find("injected"), std::string::npos);
        }
    }
#ifdef _WIN32
    ::CloseHandle(pipeHandle);
#else
    EXPECT_EQ(readfile(device), "");
#endif
    EXPECT_FALSE(test::fileexists(folder.file("c")));
}

// Locks between processes: another holder of the protocol's lock (another open file, as
// another process has) holds it; this process's own locks nest.
TEST(FileLocks, ExclusiveWaitsThenRefusesSharedShareAndOwnLocksNest) {
    ScratchFolder folder;
    const std::string path = folder.file("league.lge");
    writefile(path, "league");
#ifdef _WIN32
    std::filesystem::create_hard_link(path, folder.file("link.lge"));
#else
    std::filesystem::create_symlink(path, folder.file("link.lge"));
#endif
    // The wait is cut to 50 ms because the first exclusive lock below has to run out of time
    // before it is refused. The setting outlives the test, so it is put back at the end.
    setlockwait(std::chrono::milliseconds(50));
    // Taken before any lock exists, as the figure to return to. The reader below never calls
    // release, so the comparison at the end also covers locks that are let go by the destructor.
    const int descriptors = test::openfiledescriptors();
    {
        // The false asks for a shared hold. That is why the exclusive request is refused after its
        // wait while the shared one is granted at once.
        test::OtherLock other(path, false);
        ASSERT_TRUE(other.held());
        FileLocks writer;
        const LockResult refused = writer.lockfile(folder.file("link.lge"), LockKind::exclusive);
        EXPECT_FALSE(refused) << "a link leads to the same lock";
        // The busy flag tells the two refusals in this test apart. Here another holder is in the
        // way and a later try may succeed. For the upgrade below it is false, since the obstacle
        // is this process's own shared lock and waiting would not remove it.
        EXPECT_TRUE(refused.busy);
        EXPECT_NE(refused.status.message().find(folder.file("link.lge")), std::string::npos);
        FileLocks locks;
        EXPECT_TRUE(locks.lockfile(path, LockKind::shared)) << "readers share";
    }
    {
        FileLocks reader;
        ASSERT_TRUE(reader.lockfile(path, LockKind::shared));
        FileLocks writer;
        const LockResult upgrade = writer.lockfile(path, LockKind::exclusive);
        EXPECT_FALSE(upgrade) << "this process holds it for reading: no upgrade";
        EXPECT_FALSE(upgrade.busy);
    }
    {
        // The inner locks are granted on top of the outer exclusive one, even through the link and
        // even when they ask only for a shared lock. Releasing them must not give up the file,
        // which stays locked until the last holder lets go.
        FileLocks outer;
        ASSERT_TRUE(outer.lockfile(path, LockKind::exclusive));
        ASSERT_TRUE(outer.lockfolder(folder.path(), LockKind::exclusive));
        FileLocks inner;
        EXPECT_TRUE(inner.lockfile(folder.file("link.lge"), LockKind::shared)) << "nests";
        EXPECT_TRUE(inner.lockfile(path, LockKind::exclusive));
        inner.release();
        // The two probes differ on purpose. A shared probe is turned away only by an exclusive
        // holder, so it shows the lock was not weakened. The exclusive probe after the last
        // release is turned away by any holder, so it shows nothing is left.
        EXPECT_TRUE(test::OtherLock::taken(path, false)) << "the outer lock is still held";
        outer.release();
        EXPECT_FALSE(test::OtherLock::taken(path, true)) << "released with the last holder";
    }
    EXPECT_EQ(test::openfiledescriptors(), descriptors) << "no lock outlives its holder";
    setlockwait(kDefaultLockWait);
}

// The lock covers one byte far past the file's end, nothing of its data: a program that locks
// what it reads or writes (as the game may, and Windows enforces such locks) is never blocked
// by a run, and a run holding the whole data range as another program would still gets in.
TEST(FileLocks, LocksNoneOfTheFilesData) {
    ScratchFolder folder;
    const std::string path = folder.file("league.lge");
    writefile(path, std::string(5000, 'x'));
    FileLocks run;
    ASSERT_TRUE(run.lockfile(path, LockKind::exclusive));
#ifdef _WIN32
    const HANDLE other = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED data{};
    // The range is the file's entire 5000 bytes, locked exclusively and without waiting, so a lock
    // of the run on any data byte would make this fail.
    EXPECT_TRUE(
        ::LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 5000, 0, &data))
        << "the data is free";
    char byte = 0;
    DWORD got = 0;
    EXPECT_TRUE(::ReadFile(other, &byte, 1, &got, nullptr) && got == 1) << "and can be read";
    OVERLAPPED protocol{};
    // LockFileEx takes its offset in two halves. Only the upper one is filled in, so the probe
    // hits kLockByte as long as the low 32 bits of that constant are zero.
    protocol.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(kLockByte) >> 32);
    EXPECT_FALSE(::LockFileEx(other, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &protocol))
        << "the protocol's byte is held";
#else
    // Opened for writing as well, because a write lock needs a descriptor that can write.
    const int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock data {};
    data.l_type = F_WRLCK;
    data.l_whence = SEEK_SET;
    data.l_start = 0;
    // Starting at 0, this length covers bytes 0 to kLockByte - 1 and stops just short of the
    // protocol's byte.
    data.l_len = kLockByte;  // every byte before the lock's
    // Locks set with F_OFD_SETLK belong to the open file, not the process, so this second open
    // conflicts with the run's lock just as another process would. The call needs l_pid to be 0,
    // which the empty braces provide.
    EXPECT_EQ(::fcntl(other, F_OFD_SETLK, &data), 0) << "the data is free";
    struct flock protocol {};
    // Even a read lock must be refused, which shows that the run holds its byte exclusively.
    protocol.l_type = F_RDLCK;
    protocol.l_whence = SEEK_SET;
    protocol.l_start = kLockByte;
    protocol.l_len = 1;
    EXPECT_NE(::fcntl(other, F_OFD_SETLK, &protocol), 0) << "the protocol's byte is held";
#endif
    run.release();
    // The other handle still holds the data range at this point and is closed only after the
    // check. Closing it earlier would drop its lock and leave nothing to test.
    FileLocks again;
    EXPECT_TRUE(again.lockfile(path, LockKind::exclusive))
        << "the data lock does not stand in the way";
#ifdef _WIN32
    ::CloseHandle(other);
#else
    ::close(other);
#endif
}

// Every spelling of one file resolves to one text, and so does a file about to be made: the
// runs' records and the program's places compare these texts.
TEST(ResolvedPath, EverySpellingOfAFileGivesOneText) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.file("Long Folder Name/inner"));
    writefile(scratch.file("Long Folder Name/spring.lge"), "league");
    std::string file, folder;
    ASSERT_TRUE(resolvedpath(scratch.file("Long Folder Name/spring.lge"), file));
    ASSERT_TRUE(resolvedpath(scratch.file("Long Folder Name"), folder));
    const std::string made = withseparator(folder) + "new.lge";

    std::vector<std::pair<std::string, std::string>> spellings = {
        {scratch.file("Long Folder Name/./spring.lge"), file},
        {scratch.file("Long Folder Name/inner/../spring.lge"), file},
        {scratch.file("Long Folder Name/inner/../new.lge"), made},
    };
#ifdef _WIN32
    // The folder's short name (8.3), where the file system gives one.
    const std::wstring longName =
        std::filesystem::path(std::u8string(folder.begin(), folder.end())).wstring();
    std::wstring shortName(MAX_PATH + 1, L'\0');
    const DWORD length = ::GetShortPathNameW(longName.c_str(), shortName.data(),
                                             static_cast<DWORD>(shortName.size()));
    shortName.resize(length < shortName.size() ? length : 0);
    if (!shortName.empty() && shortName != longName) {
        const std::u8string bytes = std::filesystem::path(shortName).u8string();
        // Only the last part short: Wine's short names of the scratch folders' parents are not
        // unique among folders of like names (tests that run at once), Windows' are.
        const std::string shortFolder = withseparator(folderofpath(folder)) +
                                        nameofpath(std::string(bytes.begin(), bytes.end()));
        spellings.push_back({withseparator(shortFolder) + "spring.lge", file});
        spellings.push_back({withseparator(shortFolder) + "new.lge", made});
    }
#endif
#ifdef _WIN32
    // The system's spellings: other letter case (beyond A-Z too), the \\?\ form, a trailing
    // dot, and under Wine the Z: drive's path of a drive's folder. The text is the one the
    // system reports, in the letter case the folders keep.
    // (Made through the io layer: the test helpers take a narrow path in the ANSI code page.)
    ASSERT_TRUE(makefolders(scratch.file("Temporada \xC3\x91")));
    ASSERT_TRUE(writewholefile(scratch.file("Temporada \xC3\x91/Liga.lge"), "league"));
    std::string cased;
    ASSERT_TRUE(resolvedpath(scratch.file("Temporada \xC3\x91/Liga.lge"), cased));
    EXPECT_NE(cased.find("Temporada \xC3\x91\\Liga.lge"), std::string::npos) << cased;
    EXPECT_TRUE(isabsolutepath(cased) && cased.compare(0, 4, "\\\\?\\") != 0) << cased;
    spellings.push_back({asciiuppercase(scratch.file("temporada \xC3\xB1/liga.lge")), cased});
    spellings.push_back({"\\\\?\\" + scratch.file("Temporada \xC3\x91/Liga.lge"), cased});
    spellings.push_back({scratch.file("Temporada \xC3\x91/Liga.lge."), cased});
    const std::string z = winezpath(scratch.file("Temporada \xC3\x91/Liga.lge"));
    const bool underwine =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll"), "wine_get_version") != nullptr;
    EXPECT_EQ(z.empty(), !underwine) << "Wine's Z: path of a drive's folder";
    if (!z.empty()) {
        spellings.push_back({z, cased});
        spellings.push_back({winezpath(withseparator(folder)) + "new.lge", made});
    }
#endif
    for (const auto& [spelling, expected] : spellings) {
        std::string resolved;
        ASSERT_TRUE(resolvedpath(spelling, resolved)) << spelling;
        EXPECT_EQ(resolved, expected) << spelling;
    }
}

// One file however it is spelled, two files never, and a file never the same as a file that
// is not there; two paths of files about to be made are one when the system takes them for one.
TEST(SameFile, EverySpellingIsTheFileAndNoOtherFileIs) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.file("Season/inner"));
    writefile(scratch.file("Season/spring.lge"), "league");
    writefile(scratch.file("Season/autumn.lge"), "league");
    const std::string file = scratch.file("Season/spring.lge");
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    std::vector<Case> cases = {
        {file, file, true},
        {file, scratch.file("Season/inner/../spring.lge"), true},
        {file, scratch.file("Season/autumn.lge"), false},
        {file, scratch.file("Season/new.lge"), false},
        {scratch.file("Season/new.lge"), scratch.file("Season/inner/../new.lge"), true},
        {scratch.file("Season/new.lge"), scratch.file("Season/old.lge"), false},
    };
#ifdef _WIN32
    cases.push_back({file, asciiuppercase(file), true});
    cases.push_back({file, "\\\\?\\" + file, true});
    cases.push_back(
        {scratch.file("Season/new.lge"), asciiuppercase(scratch.file("Season/NEW.lge")), true});
    if (const std::string z = winezpath(file); !z.empty()) cases.push_back({file, z, true});
#else
    ASSERT_EQ(::symlink(file.c_str(), scratch.file("link.lge").c_str()), 0);
    cases.push_back({file, scratch.file("link.lge"), true});
    cases.push_back({file, scratch.file("Season/SPRING.lge"), false});  // another name on Linux
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(samefile(c.a, c.b), c.same) << c.a << " and " << c.b;
        EXPECT_EQ(samefile(c.b, c.a), c.same) << c.b << " and " << c.a;
    }
}

// Paths of any length: a folder deeper than Windows' old limit of 260 characters is made,
// listed, locked, written, copied, read, resolved and emptied as any other.
TEST(LongPaths, WorkAsAnyOther) {
    ScratchFolder scratch;
    std::string deep = scratch.path() + "deep";
    while (deep.size() < 300) deep = withseparator(deep) + "a folder with a rather long name";
    ASSERT_TRUE(makefolders(deep));
    const std::string league = withseparator(deep) + "spring.lge";
    const std::string copy = withseparator(deep) + "spring.tbf";
    ASSERT_TRUE(writewholefile(league, "league bytes"));
    ASSERT_TRUE(copyfilesafely(league, copy));
    std::vector<std::string> names;
    ASSERT_TRUE(listfolder(deep, "spring.???", names));
    EXPECT_EQ(names, (std::vector<std::string>{"spring.lge", "spring.tbf"}));
    ASSERT_TRUE(listsubfolders(folderofpath(deep), names));
    EXPECT_EQ(names, std::vector<std::string>{nameofpath(deep)});
    {
        FileLocks locks;
        EXPECT_TRUE(locks.lockfile(league, LockKind::exclusive));
        EXPECT_TRUE(locks.lockcurrentfile(copy, LockKind::exclusive));
        EXPECT_TRUE(locks.lockfolder(deep, LockKind::exclusive));
    }
    InPlaceFile file;
    ASSERT_TRUE(file.open(league));
    EXPECT_TRUE(file.write(1, "L"));
    EXPECT_TRUE(file.close());
    std::string bytes;
    ASSERT_TRUE(readwholefile(copy, bytes));
    EXPECT_EQ(bytes, "league bytes");
    ASSERT_TRUE(readwholefile(league, bytes));
    EXPECT_EQ(bytes, "League bytes");
    std::string resolved;
    ASSERT_TRUE(resolvedpath(league, resolved));
    EXPECT_TRUE(samefile(resolved, league)) << resolved;
    EXPECT_TRUE(removefile(copy));
    EXPECT_TRUE(removefile(league));
    ASSERT_TRUE(listfolder(deep, "spring.???", names));
    EXPECT_TRUE(names.empty());
}

// A path from the user as the system takes it: one that depends on a drive's current folder,
// and one with a trailing dot or blank, which Windows drops, are the full path it names.
TEST(SystemPath, IsThePathTheSystemTakes) {
    const std::string here = currentfolder();
#ifdef _WIN32
    const std::string drive = here.substr(0, 2);
    const std::pair<std::string, std::string> cases[] = {
        {drive + "bad", here + "bad"},
        {"\\bad", drive + "\\bad"},
        {here + "liga.lge.", here + "liga.lge"},
        {here + "liga.lge ", here + "liga.lge"},
        {"bad\\liga.lge.", here + "bad\\liga.lge"},
        {"bad\\liga.lge", "bad\\liga.lge"},
        {here + "liga.lge", here + "liga.lge"},
        {"..\\liga.lge", "..\\liga.lge"},
    };
#else
    const std::pair<std::string, std::string> cases[] = {
        {"C:bad", "C:bad"}, {here + "liga.lge.", here + "liga.lge."}, {"bad/x ", "bad/x "}};
#endif
    for (const auto& [given, taken] : cases) EXPECT_EQ(systempath(given), taken) << given;
}

}  // namespace
}  // namespace dp::io

namespace dp::io {
namespace {

// A league's name may hold a '?' on this file system: listing its files must take it as
// itself, not as a wildcard that also lists another league's files.
TEST(ListFolder, ANameIsTakenLiterallyWithOnlyTheTailFree) {
#ifdef _WIN32
    GTEST_SKIP() << "a '?' cannot be part of a file's name on Windows";
#endif
    ScratchFolder folder;
    for (const char* name : {"a?b.D01", "A?B.d02", "axb.D01", "a?b.D1", "a?b.pyr", "axb.pyr"}) {
        writefile(folder.file(name), "x");
    }
    std::vector<std::string> names;
    // The name is given as a literal head and a count of free characters after it. With 2 free,
    // "a?b.D1" is too short, and "axb.D01" fails because 'x' is not '?'. Case is still ignored,
    // which lets in "A?B.d02", sorted first because 'A' precedes 'a'.
    ASSERT_TRUE(listfilesnamed(folder.path(), "a?b.D", 2, names));
    EXPECT_EQ(names, (std::vector<std::string>{"A?B.d02", "a?b.D01"}));
    // With no free characters the head is the entire name, so just the one file that equals it
    // apart from case is listed.
    ASSERT_TRUE(listfilesnamed(folder.path(), "A?B.PYR", 0, names));
    EXPECT_EQ(names, std::vector<std::string>{"a?b.pyr"});
}

}  // namespace
}  // namespace dp::io

namespace dp::io {
namespace {

#ifndef _WIN32  // symbolic links and fork(): Linux's
// Writes through a settings file that is a link go to the file the link finally names.
TEST(ResolveLinks, FollowsEachLinkToTheFileItNames) {
    ScratchFolder folder;
    std::filesystem::create_directories(folder.file("real"));
    writefile(folder.file("real/file.ini"), "x");
    // The target is stored as the text given and need not exist, so dangling links and the first
    // half of a loop can be made. A relative target counts from the folder that holds the link,
    // not from the current folder.
    const auto link = [&](const std::string& target, const char* name) {
        std::filesystem::create_symlink(target, folder.file(name));
    };
    link(folder.file("real/file.ini"), "absolute.ini");
    link("real/file.ini", "relative.ini");
    link("relative.ini", "chain.ini");
    link("real/missing.ini", "dangling.ini");
    link("loop-b.ini", "loop-a.ini");
    link("loop-a.ini", "loop-b.ini");
    std::filesystem::create_directories(folder.file("links"));
    link("../real/file.ini", "links/up.ini");

    // A missing file is no error, whether named directly or by a dangling link: the result is the
    // path where a write would create it. For "links/up.ini" the target is joined to the link's
    // folder and the ".." stays in the text. A loop never reaches a file, so it must fail, with a
    // message naming the path first asked for.
    const struct {
        const char* name;
        std::string expected;  // empty: an error
    } cases[] = {
        {"real/file.ini", folder.file("real/file.ini")},
        {"absent.ini", folder.file("absent.ini")},
        {"absolute.ini", folder.file("real/file.ini")},
        {"relative.ini", folder.file("real/file.ini")},
        {"chain.ini", folder.file("real/file.ini")},
        {"dangling.ini", folder.file("real/missing.ini")},
        {"links/up.ini", folder.file("links/../real/file.ini")},
        {"loop-a.ini", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string target;
        const Status status = resolvelinks(folder.file(c.name), target);
        if (c.expected.empty()) {
            EXPECT_FALSE(status);
            EXPECT_NE(status.message().find(folder.file(c.name)), std::string::npos);
        } else {
            ASSERT_TRUE(status) << status.message();
            EXPECT_EQ(target, c.expected);
        }
    }
}

// A file that its writers replace by renaming a new one over it: a lock granted on the file
// that was replaced while waiting guards nothing, so the lock is taken again on the new one.
TEST(FileLocks, ACurrentFileLockFollowsAReplacementMadeWhileWaiting) {
    ScratchFolder folder;
    const std::string path = folder.file("depthpost.ini");
    writefile(path, "old");
    // Over this pipe the child reports that it holds the lock. Without it the parent might lock
    // the file first, and there would be no waiting to test.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The child keeps its lock for 200 ms so that the parent is waiting by the time of the
        // replacement. writewholefile then puts a new file at the path while the lock stays on the
        // old one until the child exits. The exit codes 1 and 2 tell a failed lock from a failed
        // write.
        test::OtherLock lock(path, true);
        if (!lock.held()) ::_exit(1);
        (void)!::write(ready[1], "!", 1);
        ::usleep(200 * 1000);
        if (!writewholefile(path, "new")) ::_exit(2);
        ::_exit(0);  // releases the lock on the replaced file
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    FileLocks locks;
    const LockResult locked = locks.lockcurrentfile(path, LockKind::exclusive);
    // The child's exit status is checked before the lock's result, because without a successful
    // replacement the rest would prove nothing.
    int status = 0;
    ::waitpid(holder, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(locked) << locked.status.message();
    EXPECT_EQ(readfile(path), "new");
    // The probe opens whatever is at the path now, the new file. Had the lock stayed on the
    // replaced one, the probe would find the path free.
    EXPECT_TRUE(test::OtherLock::taken(path, false)) << "the file now at the path is locked";
    locks.release();
    EXPECT_FALSE(test::OtherLock::taken(path, false));
}
#endif

TEST(CreateFileIfMissing, CreatesAnEmptyFileOnlyWhereNothingIs) {
    ScratchFolder folder;
    writefile(folder.file("kept"), "kept");
    bool created = false;
    ASSERT_TRUE(createfileifmissing(folder.file("new"), created));
    EXPECT_TRUE(created);
    EXPECT_EQ(readfile(folder.file("new")), "");
    // Finding a file already there counts as success; created is what tells the caller that
    // nothing was made. The contents must survive, so the existing file may not be truncated.
    ASSERT_TRUE(createfileifmissing(folder.file("kept"), created));
    EXPECT_FALSE(created);
    EXPECT_EQ(readfile(folder.file("kept")), "kept");
    // The folder "absent" does not exist and is not made on the way, so this is a real failure,
    // unlike the case above.
    EXPECT_FALSE(createfileifmissing(folder.file("absent/new"), created));
    EXPECT_FALSE(created);
}

}  // namespace
}  // namespace dp::io
