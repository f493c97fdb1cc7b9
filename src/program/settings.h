// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: per league, the input folder, the output folder and the last selected
// team, kept in one private-profile file ("depthpost.ini", see ProgramPlaces). Nothing is
// kept between commands: a save (checkvalid) and a restore each read the file once and
// write it at most once, flushed once, so that the file holds what was last saved. The write locks
// the file, reads it again and changes only the entries this object stored, so that two
// windows (or two programs) saving at the same time keep each other's entries.
//
// Each league has the section "league:" + its name in ASCII lower case, so leagues whose
// names differ only in case share one section. It holds three pairs of a flag and a value:
// validinpath/inpath, validoutpath/outpath and validlastteam/lastteam. A flag counts as set
// only when its value is exactly "yes".
//
// A settings file that is not the user's own (see checkprofilefile: in another user's folder,
// another user's file, a link to one, one that others may write) is neither read nor written:
// its reads give what a missing file gives, its writes store nothing, and a warning box names
// the file and the reason once, not at every save.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "program/privateprofile.h"
#include "program/winefolders.h"

#include "updates/programstate.h"
#include "updates/reporter.h"

namespace dp {

// The text of the warning box shown for an empty stored value and for a failed write.
inline constexpr const char* kSettingsErrorText =
    "An error has occurred while calling the API function";
// That box carries the program title.
inline constexpr const char* kSettingsErrorTitle = "DepthPost";

// "league:" + leagueName with ASCII letters in lower case.
std::string leaguesection(const std::string& leagueName);

class Settings {
  public:
    // Works on the settings file at path and reports through reporter, which must outlive
    // this object. The file need not exist. Folder values written on Windows are looked up
    // through the Wine prefix that wine finds (see restoreleaguesettings).
    Settings(std::string path, Reporter& reporter, WineSearch wine = WineSearch::ofenvironment());

    const std::string& path() const { return path_; }

    // Makes the settings file's folder when it is missing, as a folder only the user may enter,
    // unless the file may not be kept there (another user's folder above it: the box says so).
    // A folder that cannot be made shows up as the failed writes' warning boxes.
    void makefolder();

    // Reads key in section, whole however long it is (a folder cut short would name a folder
    // that does not exist), with the settings path as the default, so a missing file, section
    // or key yields the settings path. A present but empty (or blank)
    // value shows the warning box and yields the empty text. Otherwise returns the value with
    // the spaces at both ends removed.
    std::string readinisetting(const std::string& section, const std::string& key);

    // Stores value for key in section. A failed write shows the warning box; nothing else
    // happens (no retry, the file stays as it was). Within a save or a restore the entry is
    // stored with the others and written with them at the end; a write that fails there shows
    // one box.
    void writeinisetting(const std::string& section, const std::string& key,
                         const std::string& value);

    // How many update runs a league's history keeps: the whole number 1..9999 in the entry
    // keptruns of the section "history"; kDefaultKeptRuns when it is missing or no such number.
    // Reads only: a missing entry is not written.
    int keptruns();

    // Saves a league's six entries, in this order: validinpath=yes, inpath=inputFolder,
    // validoutpath=yes, outpath=outputFolder, validlastteam=yes, lastteam=teamNumber in
    // decimal (0 when no team is selected). The six entries are written to the file at once:
    // a failed write shows one box.
    void checkvalid(const std::string& leagueName, const std::string& inputFolder,
                    const std::string& outputFolder, int teamNumber);

    // checkvalid with the open league's name, the state's folders and its selected team:
    // the save that the team-selection step makes.
    void savestate(const ProgramState& state);

    // Called to select drop-down position `position` (0-based, -1 = no team). The window sets
    // Combo1 to it; selecting a team (position >= 0) is a team selection and runs the
    // team-selection step (which calls savestate) before returning. Clearing the selection
    // (-1) is not a team selection and runs no step.
    using TeamSelector = std::function<void(int position)>;

    // Restores the open league's folders and last team, for state.league.leagueName:
    // 1. reads validinpath, then inpath: when the flag is set, state.inputFolder becomes the
    //    value as stored; otherwise writes validinpath=yes and inpath=state.inputFolder. On
    //    Linux a value written on Windows ("C:\...") becomes the folder it names in the Wine
    //    prefix of the league (storedfolderhere), and one that names none there counts as not
    //    set;
    // 2. the same with validoutpath, outpath and state.outputFolder;
    // 3. reads validlastteam, then lastteam: when the flag is set and the number at the start
    //    of the value (0 when it does not start with a digit) is at most the number of teams
    //    in the drop-down (state.league.teamList), selects position number - 1 (-1 for 0);
    //    otherwise selects the first team (none when the list is empty) and then writes
    //    validlastteam=yes and lastteam=the selected team number.
    // A selection sets state.selectedPosition and then calls selectteam. The caller shows the
    // two folders of state in its fields. Failures only show boxes; state keeps what it had.
    // The whole restore, with the saves that selectteam makes through this object, reads the
    // file once and writes it at most once, at the end.
    void restoreleaguesettings(ProgramState& state, const TeamSelector& selectteam);

  private:
    // While one lives, every read and write of this object works on one reading of the file,
    // which is written back when the outermost one ends. A read failing between two reads can
    // thus never pair a set flag with a value that reads as missing (the settings path).
    class Session {
      public:
        explicit Session(Settings& settings);
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
        ~Session();

      private:
        Settings& settings_;
    };

    // Reads a flag/value pair; when the flag is set and the value names a folder here, folder
    // becomes it, otherwise the pair is written with the current folder.
    void restorefolder(const std::string& section, const std::string& flagKey,
                       const std::string& valueKey, const std::string& leagueFilePath,
                       std::string& folder);

    // Shows the box of a settings file that is not the user's own, unless it was the last one
    // shown: a refused file is said once, and again only after it passed a check.
    void tellrefused(const Status& refused);

    std::string path_;
    Reporter& reporter_;
    WineSearch wine_;
    // The reading of the open session; none in a session whose file was refused.
    std::optional<ProfileFile> file_;
    int sessions_ = 0;  // sessions open, nested
    std::string told_;  // the refusal last shown; empty once the file passed a check
};

}  // namespace dp
