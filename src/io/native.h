// SPDX-License-Identifier: GPL-3.0-or-later
// Inside src/io: what the common part and the platform parts share: the fault hook's error,
// temporary names, how a path of the program (UTF-8 on Windows, bytes on Linux) becomes the
// platform's, and the platform's error codes as text. Implemented by files_posix.cpp and
// files_windows.cpp; places.cpp and places_*.cpp use them too.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/files.h"
#include "io/status.h"

namespace dp::io::native {

// The error of an operation that the fault hook failed.
Status injected(const std::string& path, const std::string& what);

// A temporary name beside path, unlikely to collide with anything the user keeps, and the
// listfolder pattern that matches every such name of path.
std::string temporaryname(const std::string& path);
std::string temporarypattern(const std::string& path);

// A path for std::filesystem: the bytes as they are on Linux; on Windows read as UTF-8 (a
// narrow path would be read in the ANSI code page there).
std::filesystem::path fspath(const std::string& path);
// The program's form of a std::filesystem path: its bytes on Linux, UTF-8 on Windows.
std::string frompath(const std::filesystem::path& path);

// Appends to names the names of the entries of folder (the current folder when empty) that are
// regular files (folders when folders), a link counting as what it leads to, and that satisfy
// matches. The name is matched first and the kind looked up only for a name that matches. The
// names come in the folder's own order. A folder that cannot be read is an error.
Status listentries(const std::string& folder, bool folders,
                   const std::function<bool(std::string_view)>& matches,
                   std::vector<std::string>& names);

// Makes the memory of a large new buffer present in one step where it is not yet (a buffer the
// size of a player file otherwise takes a thousand page faults as it is first written, which cost
// more than the read that fills it). Only a hint: the bytes are untouched, and a platform or
// kernel without the means does nothing.
void prefault(char* data, std::size_t length);

// Reads the regular file at path (under readwholefile's rules) in pieces of at most chunk bytes
// through one buffer, handing each to take in order: for a caller that only looks at the bytes
// once, such as a print, and need not hold a large file whole.
Status readinpieces(const std::string& path, std::size_t chunk,
                    const std::function<void(std::string_view)>& take);

// Makes the one folder path (its parent exists) with mode (Linux only); a folder already there
// is no failure. A failure names folder, the whole path being made.
Status makefolder(const std::string& path, const std::string& folder, std::uint32_t mode);

// Reads length bytes (fewer at the end, none past it) at offset into data: got says how many.
using ReadAt =
    std::function<Status(char* data, std::size_t length, std::int64_t offset, std::size_t& got)>;
// The print of the bytes read through readat from offset 0 to the end, in pieces through one
// buffer; path names the file in messages.
Status printinpieces(const std::string& path, const ReadAt& readat, ContentsPrint& print);

// The identity of the file or folder path leads to (links followed): its volume's serial
// number and its file index on Windows, its device and inode on Linux. False when nothing is
// there or it cannot be looked at.
using FileIdentity = std::pair<unsigned long long, unsigned long long>;
bool fileidentity(const std::string& path, FileIdentity& identity);

// Whether two resolved paths (resolvedpath) are one by the system's rule for names: byte for
// byte on Linux; on Windows letter case ignored as the system ignores it (CompareStringOrdinal,
// whose upper case is the file system's, for every letter, not only A-Z).
bool samepathtext(const std::string& a, const std::string& b);

#ifdef _WIN32
// UTF-8 to UTF-16 and back. Bytes that are not UTF-8 become U+FFFD.
std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& wide);
// A path as every Windows call of the program takes it: UTF-16, made full as Windows makes a
// path full (against the current folder, or a drive's own; "." and ".." resolved, '/' as '\',
// a trailing dot or blank of the last part dropped), in the \\?\ form (\\?\UNC\ for a share),
// which no call limits to 260 characters. A device (CON, NUL, \\.\pipe\...) and a path in the
// \\?\ form already stay as they are; so does a path that cannot be made full.
std::wstring syspath(const std::string& path);
std::wstring syspath(const std::wstring& path);
// A Windows error code as text in the system's own words (FormatMessageW, in the language of
// its messages), one line, with its number: "Access is denied (Windows error 5)".
std::string errortext(unsigned long code);
// GetFullPathNameW of path into full; false when the system cannot make it full.
bool fullpathname(const std::wstring& path, std::wstring& full);
// full (a full path) as the system names what is there: its final path
// (GetFinalPathNameByHandleW), its long names in the letter case the folders keep, without the
// \\?\ form (see resolvedpath).
std::wstring resolvedform(const std::wstring& full);
#endif

}  // namespace dp::io::native
