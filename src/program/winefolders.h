// SPDX-License-Identifier: GPL-3.0-or-later
// Folder values of a settings file written on Windows ("C:\Leagues\Inbox\"), read on Linux by
// a player whose game runs under Wine: such a value names a folder inside a Wine prefix, and is
// mapped there instead of being taken as a (relative, meaningless) Linux path.
//
// A Wine prefix is a folder that holds "dosdevices" and "drive_c". Its drive letters are the
// links in dosdevices ("c:" -> ../drive_c, "z:" -> /), and Windows matches names without regard
// to letter case, so "PROGRAM FILES" finds the folder "Program Files". The value only ever
// names a folder: nothing is run, created or changed here, and ".." never leads above the
// drive's root (as on Windows).
//
// On Windows such values are native: they are taken as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dp {

// Where a Wine prefix is looked for besides the league's own folders.
struct WineSearch {
    std::string prefixVariable;  // $WINEPREFIX as set (empty: unset)
    std::string homeFolder;      // the user's home folder, whose ".wine" is Wine's default

    // The running user's: $WINEPREFIX and io::homefolder().
    static WineSearch ofenvironment();
};

// True when value is written the Windows way and means nothing as a Linux path: it begins with
// a drive ("C:", with or without a separator after it) or with '\' (a drive's root, a share).
bool iswindowsfoldervalue(std::string_view value);

// True when folder holds a folder "dosdevices" and a folder "drive_c", and both folder and its
// dosdevices are trusted (io::checktrustedfolder: the user's or root's, and nobody else may
// write in them unless they are sticky). Another user's prefix is no prefix here: its drive
// links would lead the user's folder values wherever that user chose.
bool iswineprefix(const std::string& folder);

// The Wine prefix for a league in leagueFolder (an absolute path): the nearest folder at or
// above leagueFolder that is a prefix (one that another user planted above the league is
// passed by), else $WINEPREFIX when it is an absolute path naming a
// prefix, else homeFolder + ".wine" when that is one. Empty when there is none. The prefix is
// chosen before any value is looked at: one league's values are all read through one prefix.
std::string wineprefixfor(const std::string& leagueFolder, const WineSearch& search);

// The Linux folder that the Windows folder value names in the prefix: its drive letter through
// prefix/dosdevices, then each name of the value (separated by '\' or '/'; "." and empty names
// skipped, ".." going back one name but never above the drive's root) matched to an existing
// folder, the exact name first, else one that differs only in ASCII letter case. Ends with '/'
// exactly when the value ends with a separator (the value is kept as stored). Nothing when the
// value has no drive followed by a separator ("C:name", "\name", "\\server\share"), the drive is
// not there, or a name finds no folder.
std::optional<std::string> mapwinefolder(std::string_view value, const std::string& prefix);

// The folder a stored folder value names on this system, for the league whose league file is
// leagueFilePath: a Windows value mapped through the Wine prefix of the league's folder (links
// resolved, so a league reached through a link lies where its file is; nothing when the value
// maps nowhere), any other value as it is. On Windows every value is taken as it is.
std::optional<std::string> storedfolderhere(const std::string& value,
                                            const std::string& leagueFilePath,
                                            const WineSearch& search);

}  // namespace dp
