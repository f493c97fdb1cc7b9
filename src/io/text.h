// SPDX-License-Identifier: GPL-3.0-or-later
// Rules for byte text that every layer shares: the letter case of ASCII letters (only A-Z and
// a-z change; every other byte, those above 127 too, stays as it is) and the parts of a path.
// Pure text operations: nothing here touches the file system.
//
// Paths are UTF-8 on Windows and bytes on Linux. On Linux only '/' separates the parts of a
// path (a '\' is a character of a name); on Windows both '\' and '/' do, and a path may begin
// with a drive ("C:") or a share ("\\server\share"). Each path function has a form that takes
// the style, so that both styles are checked on every platform; the plain form takes the
// style of the platform the program runs on.
#pragma once

#include <string>
#include <string_view>

namespace dp::io {

char asciilower(char c);
std::string asciilowercase(std::string text);
std::string asciiuppercase(std::string text);

// True when a and b are the same but for the letter case of ASCII letters.
bool sameignoringcase(std::string_view a, std::string_view b);

// What shownbytes does with a line break.
enum class LineBreaks { shown, kept };

// text for a message line or box: every control byte (0x00-0x1F and 0x7F) written as \xNN, so
// that a name or path that holds one can neither break a line in two nor hide what follows;
// with LineBreaks::kept a '\n' stays a line break (a box's own layout). Other bytes stay.
std::string shownbytes(std::string_view text, LineBreaks breaks = LineBreaks::shown);
// The same, appended to shown.
void appendshownbytes(std::string& shown, std::string_view text,
                      LineBreaks breaks = LineBreaks::shown);

enum class PathStyle { posix, windows };
#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::posix;
#endif

// The separator the style puts between a folder and a name: '/' or '\'.
char pathseparator(PathStyle style = kNativePathStyle);
// True when c separates the parts of a path in style.
bool ispathseparator(char c, PathStyle style = kNativePathStyle);

// The length of path's root: "/" on Linux; "C:\", "C:" (a drive's current folder), "\" (the
// current drive's root) or "\\server\share\" on Windows. 0 for a relative path.
std::size_t pathrootlength(std::string_view path, PathStyle style = kNativePathStyle);

// True when path names the same place whatever the current folder is: it begins with '/' on
// Linux; on Windows with a drive and a separator ("C:\", "C:/") or two separators (a share).
// "C:name" and "\name" depend on the current drive's folder or the current drive: not absolute.
bool isabsolutepath(std::string_view path, PathStyle style = kNativePathStyle);

// The folder part of path, without a trailing separator: "." when path holds no separator
// (and no root), the root itself ("/", "C:\", "C:") for a name right below it.
std::string folderofpath(const std::string& path, PathStyle style = kNativePathStyle);

// The part of path after its last separator and its root (all of path when it holds neither).
std::string nameofpath(const std::string& path, PathStyle style = kNativePathStyle);

// folder followed by the style's separator, unless it already ends in a separator (or is a
// drive's current folder "C:", which a separator would change into the drive's root).
std::string withseparator(const std::string& folder, PathStyle style = kNativePathStyle);

// True when path is top or lies below it, trailing separators aside: "/home/ann" is within
// "/home" but "/homework" is not. On Windows letter case and the kind of separator ('\' or '/')
// do not count, as Windows does not tell such paths apart.
bool pathwithin(std::string_view path, std::string_view top, PathStyle style = kNativePathStyle);

// The characters Windows refuses in a file name, besides the separators and the bytes below
// 32: < > : " | ? *. The style's refusals: for Linux only '/' and NUL.
bool isforbiddeninname(char c, PathStyle style = kNativePathStyle);
// True when name can be a file's name in style: not empty, not "." or "..", no forbidden
// character; on Windows also no trailing dot or blank, and none of the device names (CON,
// PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9, LPT1-9 and COM and LPT with a superscript 1, 2 or 3,
// with or without an extension and blanks before it, in any letter case).
bool isvalidfilename(std::string_view name, PathStyle style = kNativePathStyle);

// text without the blanks (' ') at its end.
std::string withouttrailingblanks(std::string_view text);
// A fixed-width text field as the name it holds: the bytes before its first zero byte (all of
// them when it has none), without the blanks at their end.
std::string withoutpadding(std::string_view text);

// Text as UTF-8, for output that must be valid UTF-8 (depthpost-cli's JSON):
// - the game's bytes, one character per byte (Latin-1), appended to utf8;
void appendlatin1asutf8(std::string& utf8, std::string_view bytes);
// - bytes that should be UTF-8 (paths on Windows, paths and messages on Linux, where names are
//   UTF-8 by custom): each byte that does not begin a whole, shortest-form UTF-8 sequence of a
//   character (none above U+10FFFF, no surrogates) becomes U+FFFD, the rest stays;
void appendutf8orreplacement(std::string& utf8, std::string_view bytes);
// - and whether bytes are UTF-8 that way throughout.
bool isutf8(std::string_view bytes);
// The length of bytes without the unfinished UTF-8 sequence at their end, if any (the start of
// a character whose other bytes are still to come), for text that is written out in pieces:
// the rest waits for the next piece. Bytes that cannot begin a character never wait.
std::size_t wholeutf8prefix(std::string_view bytes);

}  // namespace dp::io
