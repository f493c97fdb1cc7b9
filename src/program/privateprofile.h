// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing single entries of a sectioned key/value settings file (the classic
// private-profile format: "[section]" lines, then "key=value" lines). Text is 8-bit, one byte
// per character, and is never converted.
//
// Reading rules:
// - A line ends at "\r\n", at "\n" or at a "\r" that no "\n" follows, mixed as they come; the
//   line ending belongs to no line. The last line needs no line ending.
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
// Writing rules (the file is written back whole through io::writewholefile, so a failed write
// leaves the old file as it was; a symbolic link is written through: its target gets the new
// bytes and the link stays). A file that is not the user's own (checkprofilefile) is neither
// read nor written:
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
//
// A file is read once for a run of lookups and stores (see ProfileFile), and its lines are
// looked at once at most, however large it is: the first look for a section searches its
// header, and the section's lines are indexed as far as the lookups need, each only once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/status.h"

namespace dp {

// Ok when the settings file at path is the user's own to read and write, and target is then
// the file that is read and written: path itself, or the file its symbolic links lead to (see
// io::resolvelinks). What another user could have put there is never taken for the user's
// settings, nor written over with them:
// - the folder that holds path is trusted (io::checktrustedfolder: the user's or root's, and
//   nobody else may write in it unless it is sticky), or, when it is not there yet, may be made
//   (io::checkfoldertomake);
// - a link is followed only into a trusted folder;
// - the file, when there, is a regular file owned by the user that nobody else may write.
// A link the user made to a file of his own (in a folder of dotfiles, say) thus keeps working,
// while a link to another user's file (root's, for a user; a user's, for root) is refused, and
// so is a settings file in another user's home folder for root. The error names path and the
// reason. An empty path is ok: it names no file, which reads as empty and is never written.
Status checkprofilefile(const std::string& path, std::string& target);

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
// store; the file is then unchanged. A key that holds an '=' is written as it is, as the
// platform does: its line reads back as the key before the '='.
bool writeprivateprofilestring(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);

// A settings file for a run of lookups and stores that ends in at most one write. It is read
// once, at the first lookup. Stores are kept as entries of their own; save() then takes an
// exclusive lock on the file, reads it again and changes only those entries, so that another
// program's (or another window's) entries written in the meantime are kept.
class ProfileFile {
  public:
    // For the file at path; nothing is read yet. A missing file holds no entries; so does one
    // that exists but cannot be read, or something that is not a regular file, or a file that
    // is not the user's own (checkprofilefile), or an empty path, and save() then refuses to
    // write, so that a passing read failure never wipes the other sections.
    explicit ProfileFile(std::string path);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    // The lookup of getprivateprofilestring over the bytes read (and the entries stored since).
    std::string get(const std::string& section, const std::string& key,
                    const std::string& defaultValue, int size) const;

    // The same lookup without a buffer: the value (or the default) whole, however long.
    std::string get(const std::string& section, const std::string& key,
                    const std::string& defaultValue) const;

    // Stores the entry in memory. Fails, changing nothing, for an entry the format cannot
    // store (see writeprivateprofilestring), and for a key that holds an '=', which would not
    // read back as itself. A store that gives an entry the bytes it already has in the reading
    // is no change.
    Status set(const std::string& section, const std::string& key, const std::string& value);

    // When stores changed entries: checks the file (checkprofilefile), locks it (the file a
    // symbolic link names; a missing file is made empty first), reads it again, changes those
    // entries in what it holds now and writes it back whole (one write, one flush; none when it
    // already holds them). Nothing when no store changed anything. Fails with the reason when the
    // file could not be read at the first lookup, or cannot be locked, read or written; the file on
    // disk then holds what it held (an empty file made here is removed again after a failed write).
    Status save();

  private:
    friend bool writeprivateprofilestring(const std::string&, const std::string&,
                                          const std::string&, const std::string&);
    // What a store does with a key that holds an '=': set refuses it, the platform's write
    // keeps it as it is.
    enum class EqualsInKey { refuse, keep };
    Status store(const std::string& section, const std::string& key, const std::string& value,
                 EqualsInKey equals);

    struct Reading;
    struct Edit {
        std::string section;  // as stored: leading blanks removed
        std::string key;
        std::string value;
    };

    // Reads the settings file at path.
    static std::unique_ptr<Reading> read(const std::string& path);
    // The bytes of the reading with edits stored in it.
    static std::string withedits(Reading& reading, const std::vector<Edit>& edits);

    // The reading of the first lookup, made when first needed.
    Reading& reading() const;
    // The value bytes of key in section, as this object sees them; none when missing.
    std::optional<std::string_view> stored(std::string_view section, std::string_view key) const;

    std::string path_;
    mutable std::unique_ptr<Reading> reading_;
    std::vector<Edit> edits_;  // in the order of their first store
};

}  // namespace dp
