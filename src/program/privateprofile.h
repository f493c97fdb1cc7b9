// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing single entries of a sectioned key/value settings file (the classic
// private-profile format: "[section]" lines, then "key=value" lines). Text is 8-bit, one byte
// per character, and is never converted.
//
// Reading rules:
// - Lines end at "\n"; a "\r" just before it belongs to the line ending. The last line needs
//   no line ending.
// - A line whose first non-blank byte is '[' and that holds a ']' after it is a section
//   header; the name runs to the last ']' of the line ("[x]y]" is section "x]y"), and text
//   after that ']' is ignored. Any other non-blank line is an entry of the section above it:
//   the key runs to the first '=', the value is the rest ("k=a=b" is key "k", value "a=b").
//   A line without '=' is no entry: looking its text up as a key gives the default. Lines
//   before the first header belong to no section. There are no comment lines: ";k=v" is an
//   entry with the key ";k".
// - Section and key names compare with blanks (space, tab) at both ends removed and ASCII
//   letters matched regardless of case; bytes above 127 must match exactly. An empty section
//   name finds no section, not even a "[]" one.
// - Only the first section of a name counts, and in it the first entry of a key.
// - A value loses its blanks at both ends, then one pair of matching quotes (" or ') that
//   encloses it. The default given by the caller loses only its trailing blanks (its leading
//   ones stay), then such a pair of quotes.
//
// Writing rules (the file is read whole and written back whole through io::writewholefile,
// so a failed write leaves the old file as it was):
// - The key, the value and a new section's name lose their leading blanks; trailing blanks
//   are kept.
// - An existing entry keeps its line up to and including its '=' and its line ending; only
//   the value after the '=' is replaced. A line that holds just the key (no '=') is given
//   its '=' and the value, so that the key reads back. Every other line stays byte for byte.
// - A missing key is added as a new line after the last non-blank line of its section.
// - A missing section is added at the end of the file, after a line ending is supplied for a
//   last line that had none. A missing file is created; something at path that is not a
//   regular file (a named pipe, a folder) is left alone and the write fails.
// - New lines end with "\r\n".
#pragma once

#include <string>
#include <string_view>

namespace dp {

// Returns the value of key in section of the settings file at path, cut to at most size - 1
// bytes (size <= 0 yields the empty text). When the file cannot be read, or the section or
// the key is missing, returns defaultValue (after the blank and quote treatment above), cut
// the same way. An entry that is present with an empty value yields the empty text.
std::string getprivateprofilestring(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, int size,
                                    const std::string& path);

// Stores value for key in section of the settings file at path, creating the file, the
// section or the entry as needed. Returns false when the file exists but cannot be read,
// when it cannot be written (for example its folder is missing), when section, key or value
// holds a line break, when the section name is empty (no read would find it), or when the key
// starts with '[' (its line would read back as a section header), which the format cannot
// store; the file is then unchanged.
bool writeprivateprofilestring(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);

// A settings file read once, for a run of lookups and stores that ends in at most one write:
// the same rules as the two functions above, which are one lookup or one store of it.
class ProfileFile {
  public:
    // Reads the file at path. A missing file holds no entries; so does one that exists but
    // cannot be read, or something that is not a regular file, or an empty path, and save()
    // then refuses to write, so that a passing read failure never wipes the other sections.
    explicit ProfileFile(std::string path);

    // The lookup of getprivateprofilestring over the bytes read (and stored since).
    std::string get(const std::string& section, const std::string& key,
                    const std::string& defaultValue, int size) const;

    // Stores the entry in memory. Returns false, changing nothing, for an entry the format
    // cannot store (see writeprivateprofilestring).
    bool set(const std::string& section, const std::string& key, const std::string& value);

    // Writes the file back whole (one write, one flush) when a store changed its bytes;
    // nothing when none did. Returns false when the write failed or the file could not be
    // read; the file on disk is then as it was.
    bool save();

  private:
    std::string path_;
    std::string text_;
    bool readable_ = true;
    bool changed_ = false;
};

}  // namespace dp
