// SPDX-License-Identifier: GPL-3.0-or-later
// Every file operation of DepthPost: reads, writes of its own files and in place into the game
// files, copies, renames and removals, listings, what a path is and whom it belongs to, and its
// resolved form. All file-system access goes through this unit, so that every failure path can
// be exercised (see faults.h) and every file is handled the same safe way:
// - a file is read once for a use: whole, as much of its start as the caller needs, or in pieces
//   through one small buffer where only its print is wanted; what follows works on those bytes;
// - writes into game files happen in place, at 1-based positions, inside the file's bounds,
//   and never create a file; a restore of a game file also writes in place (overwritefile),
//   so that links, mode, owner and the folder stay the user's;
// - files DepthPost writes itself (update files, backups, settings) are written under a
//   temporary name, flushed to disk and renamed over the old file, so that a crash never
//   leaves a half-written file in place of a good one;
// - nothing waits on a file that is not a regular file (a named pipe, a device): such a file
//   is refused at once.
// The user's and the system's folders are in places.h, locks between DepthPost's runs in
// filelock.h. No call throws; each returns a Status whose message names the file and the reason.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/status.h"

namespace dp::io {

// The bytes of a file as read, in a buffer that is not filled before the read (filling a
// string of the file's length first cost as much as reading the file).
class FileBytes {
  public:
    std::string_view view() const { return {data_.get(), size_}; }
    operator std::string_view() const { return view(); }  // NOLINT: used as bytes throughout
    const char* data() const { return data_.get(); }
    char* data() { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        data_.reset();
        size_ = 0;
    }
    // A buffer for length bytes, not filled: the caller fills the first size() (see keepfirst).
    char* makeunfilled(std::size_t length);
    // Keeps the first length bytes (length <= size()).
    void keepfirst(std::size_t length) { size_ = length; }
    // Holds a copy of bytes.
    void assign(std::string_view bytes) {
        char* to = makeunfilled(bytes.size());
        if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    }

  private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
};

// Reads the whole regular file at path into bytes. A missing file, a folder, a named pipe or
// device (refused at once, never waited on) or a file larger than maxbytes is an error. On
// error, bytes is left empty.
Status readwholefile(const std::string& path, FileBytes& bytes,
                     std::int64_t maxbytes = std::int64_t{1} << 30);
Status readwholefile(const std::string& path, std::string& bytes,
                     std::int64_t maxbytes = std::int64_t{1} << 30);

// Reads the first length bytes of the regular file at path (all of a shorter file) into bytes,
// under the rules of readwholefile: for a caller that needs only the start of a large file.
Status readfilestart(const std::string& path, FileBytes& bytes, std::int64_t length);

// Reads a file of the kernel's (such as /proc/self/mounts), whose size reads as 0, in blocks
// until its end. More than maxbytes is an error. On error, bytes is left empty.
Status readkernelfile(const std::string& path, std::string& bytes,
                      std::int64_t maxbytes = std::int64_t{1} << 20);

// What a call that renames or deletes a file in a folder does about the folder: flushes it
// itself, as well as it can (a failed flush is not reported), or leaves it to the caller, who
// flushes it once (flushfolder) after a group of such calls whose order a crash may not change.
enum class FolderFlush { bestEffort, byCaller };

// Creates or replaces the file at path so that it holds exactly bytes: written to a temporary
// file in the same folder, flushed, then renamed over path. On error the old file (if any) is
// untouched and no temporary file is left behind.
Status writewholefile(const std::string& path, std::string_view bytes,
                      FolderFlush folder = FolderFlush::bestEffort);

// The permission bits a file that DepthPost writes beside a user's data gets: those of the file
// at like (its read and write bits), so that a copy of a private league is as private as the
// league; owner-only when like cannot be looked at. Windows keeps no such bits: there the new
// file takes its folder's permissions, and the value is not used.
using FileMode = std::uint32_t;
FileMode modelike(const std::string& like);

// writewholefile, the new file made with mode (never more than mode: the process's umask still
// takes bits away) instead of the mode of the file it replaces.
Status writewholefile(const std::string& path, std::string_view bytes, FolderFlush folder,
                      FileMode mode);
// The same for bytes given in pieces, written one after the other: for bytes that are not in one
// buffer, which would cost a copy of them all.
Status writewholefile(const std::string& path, const std::vector<std::string_view>& pieces,
                      FolderFlush folder, FileMode mode);

// Copies the regular file from over to (created or replaced) the same safe way as
// writewholefile, using the kernel's copy. On error `to` is untouched.
Status copyfilesafely(const std::string& from, const std::string& to);

// Makes the existing regular file at path hold exactly bytes, written in place from its start
// and cut to their length, then flushed: the file stays the same file (a symbolic link still
// leads to it, every hard-linked name sees the new bytes, its mode, owner and group stay) and
// nothing is created beside it, so the folder needs no write permission. Never creates a file.
// A failure part of the way may leave the file partly written: callers keep what they need to
// finish the job.
Status overwritefile(const std::string& path, std::string_view bytes);

// What a file held: its length and a 64-bit hash of its bytes (XXH3, at memory speed), so that
// a later look can tell whether someone has rewritten it since. size -1: not known.
struct ContentsPrint {
    std::int64_t size = -1;
    std::uint64_t hash = 0;
    bool known() const { return size >= 0; }
    bool operator==(const ContentsPrint&) const = default;
};
ContentsPrint contentsprint(std::string_view bytes);
// Reads the regular file at path and gives its print (unknown on error).
Status printoffile(const std::string& path, ContentsPrint& print);

// Deletes the file at path. A file that is already gone is an error.
Status removefile(const std::string& path, FolderFlush folder = FolderFlush::bestEffort);

// Renames the file from over to (replacing a file there) in one step, and flushes the folder as
// folder says (a failed flush is not reported: call flushfolder where it must be known).
// REQUIRES: both lie in the same folder. On error nothing was renamed.
Status renamefile(const std::string& from, const std::string& to,
                  FolderFlush folder = FolderFlush::bestEffort);

// Deletes the temporary files that writewholefile or copyfilesafely of path left beside it
// when their process was killed before it could rename or remove them (a call that returns
// never leaves one). Ok when there was none.
Status removestaletemporaries(const std::string& path);

// True when path names an existing regular file (no fault hook: a plain query).
bool isregularfile(const std::string& path);

// True when something (a file of any kind, a folder) is at path (no fault hook: a plain query).
bool pathexists(const std::string& path);

// True when path names an existing folder (no fault hook: a plain query).
bool isfolder(const std::string& path);

// Lists the names (without folder) of the regular files in folder that match pattern, in
// which '?' stands for exactly one character and letters match regardless of case. Names come
// back in ascending byte order. A folder that cannot be read is an error.
Status listfolder(const std::string& folder, const std::string& pattern,
                  std::vector<std::string>& names);

// Lists the names of the subfolders of folder (a link to a folder counts as one), in ascending
// byte order. A folder that cannot be read is an error, and leaves names empty.
Status listsubfolders(const std::string& folder, std::vector<std::string>& names);

// Lists the names of the regular files in folder that are name (letter case ignored, every
// character taken as itself, '?' too) followed by exactly anycharacters characters of any kind,
// in ascending byte order. For names built from a league's name, which may hold a '?' itself.
Status listfilesnamed(const std::string& folder, std::string_view name, std::size_t anycharacters,
                      std::vector<std::string>& names);

// True when name matches pattern by the rule of listfolder.
bool matchesfilepattern(std::string_view name, std::string_view pattern);

// Creates folder and its missing parents, each flushed in its parent folder so that a crash
// does not take it away again. An existing folder is fine. Each folder made is made with mode
// (and the umask), on Linux; Windows' folders take their parent's permissions.
Status makefolders(const std::string& folder, FileMode mode = 0777);

// What the file system says of the thing at path itself: a symbolic link is not followed.
struct PathFacts {
    bool exists = false;
    bool link = false;     // a symbolic link (on Windows: any reparse point)
    bool regular = false;  // a regular file (not through a link)
    bool folder = false;   // a folder (not through a link)
    // Owned by the user the program runs as, or by the system's administrator (root). Windows:
    // both true, since its owners are not compared here.
    bool ownedbyuser = false;
    bool ownedbyroot = false;
    std::uint32_t owner = 0;  // the owner's number (uid); 0 on Windows
    // Group or others may write it (a folder: create, rename and delete names in it); sticky: in
    // such a folder only a name's owner may rename or delete it.
    bool otherswrite = false;
    bool sticky = false;
    std::uint64_t links = 1;  // the number of names (hard links) of the file
};
// The facts of path. Nothing at path is ok with exists false; a failure to look is an error.
Status pathfacts(const std::string& path, PathFacts& facts);

// Reads the whole file at path as readwholefile does, but only when it is one that DepthPost
// itself made for this user: not a symbolic link (on Windows, no reparse point), a regular file,
// owned by the user who runs the program, with no other name (a hard link). A file that is not
// there is an error too. Anything else is refused with a message that names the file and what
// it is, so that a file another user planted among the program's own is never taken for one.
Status readownfile(const std::string& path, FileBytes& bytes,
                   std::int64_t maxbytes = std::int64_t{1} << 30);
Status readownfile(const std::string& path, std::string& bytes,
                   std::int64_t maxbytes = std::int64_t{1} << 30);

// Ok when the program may trust what it finds in folder and write its own files there: the
// folder is owned by the user who runs the program (or by root), and nobody else may write in
// it unless it is sticky (as /tmp is: then nobody else may rename or delete the program's
// files, and what they plant is refused by readownfile). The error names the folder and the
// mend ("chmod go-w FOLDER"). A folder that is not there is an error.
Status checktrustedfolder(const std::string& folder);

// Ok when folder may be made by makefolders for the user who runs the program: the nearest of
// its parents that exists is owned by that user or by root and is a trusted folder as
// checktrustedfolder says (nobody else could then take a folder made there). For root, whose
// writes no permission stops, this keeps it from making folders in another user's home. An
// existing folder is checked as checktrustedfolder checks it.
Status checkfoldertomake(const std::string& folder);

// The file that path names once symbolic links are followed: path itself when it is no link
// (or names nothing), else its link's target, followed again while that is a link (a relative
// target counts from the link's folder). A target that does not exist is the answer too, so
// that a write through a dangling link creates it. Only the last part of the path is followed;
// the folders on the way are resolved by the kernel as usual. More than 40 links in a row (a
// loop) is an error, and so is a link that cannot be read.
Status resolvelinks(const std::string& path, std::string& target);

// Creates an empty regular file at path when nothing is there (created tells whether it did).
// Something already at path is no error: callers look at what it is.
Status createfileifmissing(const std::string& path, bool& created);

// Flushes folder itself to disk, so that the names created, renamed or deleted in it survive a
// crash. A file system that cannot flush folders at all passes; any other failure is an error.
Status flushfolder(const std::string& folder);

// The absolute path of the file at path with every symbolic link, "." and ".." resolved, so
// that two spellings of one file give the same text and two files never do. On Windows the
// path the system reports for the file (GetFinalPathNameByHandleW): its long names in the
// letter case the folders keep, on the drive letter that holds it (under Wine the drive's own,
// not Z:), without the \\?\ form. A file that is not there gives its resolved folder followed
// by its name. On error resolved is left empty.
Status resolvedpath(const std::string& path, std::string& resolved);

// Whether a and b name one file (or folder): by its identity (volume and file index on Windows,
// device and inode on Linux) when both are there, so that every spelling of it is one (another
// letter case, a short name, the \\?\ form, a link, under Wine the Z: drive's path of a
// drive's folder); when neither is there, by their resolved paths (resolvedpath) compared as the
// system compares names (on Windows without regard to letter case, by the system's own rule).
// False when only one of them is there.
bool samefile(const std::string& a, const std::string& b);

// path as the system takes it, for a path from the user (an argument) that is kept and shown:
// on Windows a path that depends on a drive's current folder ("C:bad") or on the current drive
// ("\bad") made full, and so is one with a part that ends in a dot or a blank, which Windows
// drops ("C:\bad\liga.lge." names "C:\bad\liga.lge"); every other path, and every path on
// Linux, as it is.
std::string systempath(const std::string& path);

// True when a file can be created in folder (it exists and is writable by this process) and
// the folder is the user's own (owned by the user who runs the program): root may write in
// every folder, but a folder of another user's is not the program's to keep its files in.
bool folderwritable(const std::string& folder);

// What tells one file and one version of its bytes from another, as the file system keeps it:
// the file (device and inode), its length and the times of its last write and change. The
// change time moves with every write and cannot be set back by a program.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::int64_t size = -1;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;   // nanoseconds
    bool known() const { return size >= 0; }
    bool operator==(const FileStamp&) const = default;
};

// Something that bytes are written into at 1-based positions, inside its bounds: a file
// written in place, or a plan of the writes a run will make.
class PositionalWriter {
  public:
    virtual ~PositionalWriter() = default;
    // The file's path, for messages.
    virtual const std::string& path() const = 0;
    // Writes bytes at the 1-based position; a write that would reach outside writes nothing and
    // is an error.
    virtual Status write(std::int64_t position, std::string_view bytes) = 0;
};

// An existing file opened for reading and writing in place. It is never created and never
// grows: every write must lie inside the file as it was when opened. The destructor closes a
// file that is still open (without flushing); call close() to flush and learn the outcome.
class InPlaceFile : public PositionalWriter {
  public:
    InPlaceFile() = default;
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;
    InPlaceFile(InPlaceFile&& other) noexcept;
    InPlaceFile& operator=(InPlaceFile&& other) noexcept;
    ~InPlaceFile() override;

    // Opens the existing regular file at path; anything else (a named pipe, a device, a folder)
    // is refused at once. REQUIRES: this object holds no open file.
    Status open(const std::string& path);

    const std::string& path() const override { return path_; }
    // The file's length in bytes when it was opened.
    std::int64_t size() const { return size_; }

    // Writes bytes at the 1-based position. A write that would reach before position 1 or past
    // the end of the file writes nothing and is an error; so is a failed or short write. So is a
    // write past the file's end as it is now: a file that another program cut short since it was
    // opened is never padded out to its old length.
    Status write(std::int64_t position, std::string_view bytes) override;

    // Makes the file hold exactly bytes: written from its start, then cut to their length (not
    // flushed: call flush or close). size() is then their length. A failure part of the way may
    // leave the file partly written, as overwritefile may.
    Status replaceall(std::string_view bytes);

    // The print of what the file holds now, read through this descriptor in pieces.
    Status print(ContentsPrint& print) const;
    // print, and notes the file's stamp as readall does (for checkunchanged): for a caller that
    // holds the file's bytes already (read by path a moment before) and only needs to know that
    // the file it writes holds them. A file that another program writes meanwhile is an error.
    Status readprint(ContentsPrint& print);
    // The file's identity and version now, through this descriptor.
    Status currentstamp(FileStamp& stamp) const;

    // The file's length now, through this descriptor.
    Status currentsize(std::int64_t& size) const;

    // From now on every successful write is also made in *bytes, which must hold the file's
    // bytes (so the caller knows what the file holds without reading it again). nullptr: none.
    void mirror(std::string* bytes) { mirror_ = bytes; }

    // Reads the whole file through this descriptor (the bytes of the file that will be written,
    // not of whatever the path names by then) and notes its stamp. A file that another program
    // writes while it is read is an error. On error bytes is left empty.
    Status readall(FileBytes& bytes);

    // Ok when the path still names this file and nobody has written it since readall (or, when
    // readall was not called, that the path still names it): called right before the first
    // write, it finds a program that saved the file in the meantime, by writing it in place or
    // by renaming a new file over it.
    Status checkunchanged() const;
    // Ok when the path still names this file: called after the last write, it finds a program
    // that renamed a new file over it while it was written (the writes then went to a file that
    // is no longer the league's).
    Status checkstillatpath() const;
    // checkstillatpath, and the file still has the length it had when opened (or when
    // replaceall last set it): called after the last write, it also finds a program that cut
    // the file short or made it longer while it was written.
    Status checkwhole() const;

    // Flushes the file to disk; it stays open.
    Status flush();

    // Flushes the file to disk (when it was written since it was opened or last flushed) and
    // closes it. Closing a file that is not open is ok.
    Status close();

  private:
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::string path_;
    std::string* mirror_ = nullptr;
    FileStamp readStamp_;
    bool unflushed_ = false;  // written (or a write tried) since opened or last flushed
};

}  // namespace dp::io
