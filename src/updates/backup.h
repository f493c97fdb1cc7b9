// SPDX-License-Identifier: GPL-3.0-or-later
// The backups of the two game files and the road of an update run through them. Before every
// update run both files are copied to leagueName + ".tbf1" (the league file) and ".tbf2" (the
// player file) in the data folder; "Undo Last Update" (undorun.h) writes them back. One level
// of undo: leagues of the same name share one pair.
//
// A run is a small transaction whose record (runrecord.h) lies beside the backups:
// 1. the new pair is written beside the earlier one (".new"), from the bytes the run checked,
//    each flushed, then its record (".source.new", stage writing) with what the run will leave
//    in the game files and every byte run it will write: from here on a cut-off run can be told
//    from anything else;
// 2. the run writes the game files in place and flushes them;
// 3. the record says done, and the new pair and record are renamed over the earlier ones, the
//    record last.
// The earlier pair stays whole until step 3. Every command that writes the game files or the
// backups first brings what a cut-off run or undo left to one whole state (recoverinterruptedrun).
// The game files are only ever written in place: a symbolic link still leads to the league,
// a hard-linked name sees the writes, mode, owner and group stay, and nothing is made in the
// league's folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/filelock.h"
#include "io/status.h"
#include "updates/history.h"
#include "updates/programstate.h"
#include "updates/reporter.h"
#include "updates/runrecord.h"

namespace dp {

// What a command does to the enabled state of "Undo Last Update".
enum class UndoChange { keep, enable, disable };

// The names of a backup pair and of its records, the one place that spells them.
inline constexpr std::string_view kLeagueBackupSuffix = ".tbf1";
inline constexpr std::string_view kPlayerBackupSuffix = ".tbf2";
inline constexpr std::string_view kRecordSuffix = ".source";  // after the league backup's name
inline constexpr std::string_view kPendingSuffix = ".new";    // of a run under way

// The backup pair of the league named leagueName in folder: folder + leagueName + ".tbf1" and
// ".tbf2" (a separator put after folder unless it ends in one); both empty for an empty folder.
struct BackupPair {
    std::string league;
    std::string player;
};
BackupPair backuppair(const std::string& folder, const std::string& leagueName);

// Sets state.leagueBackupPath and state.playerBackupPath to folder + leagueName + ".tbf1" and
// ".tbf2" (a separator is put after folder unless it ends in one); both empty for an empty folder
// (no data folder at all: the commands that need backups say so). Call after a league is opened.
void setbackuppaths(ProgramState& state, const std::string& folder);

// The files of one backup pair: the pair and its record in place, and beside them the pair and
// record of a run under way.
struct BackupFiles {
    std::string league;  // leagueBackupPath
    std::string player;  // playerBackupPath
    std::string record;  // leagueBackupPath + ".source"
    std::string pendingLeague;
    std::string pendingPlayer;
    std::string pendingRecord;
};
BackupFiles backupfiles(const std::string& leagueBackupPath, const std::string& playerBackupPath);
BackupFiles backupfiles(const ProgramState& state);

// The record of state's backups: leagueBackupPath + ".source".
std::string backupsourcepath(const ProgramState& state);

// True when any file of the pair is there (in place or under way), or a run's pending history
// entry.
bool anybackups(const BackupFiles& files);

// Where a confirmed undo keeps the game files it replaces: leagueBackupPath + ".replaced." + K
// and playerBackupPath + ".replaced." + K, K the smallest number from 1 up that names neither
// file yet, so that no kept pair ever replaces another (whichever league of the name made it).
struct KeptPair {
    std::string league;
    std::string player;
};
KeptPair nextkeptpair(const BackupFiles& files);

// Reads the record at path. A record that is not there is ok and leaves record empty; one that
// cannot be read or is damaged is an error that names it.
Status readrecord(const std::string& path, std::optional<RunRecord>& record);

// Step 1 of a run: the new pair from the bytes the run checked, then its record (stage
// writing), beside the pair in place, which stays as it is. REQUIRES: the caller holds
// lockforupdate's locks, and what an earlier run left has been recovered. On error nothing that
// the pair in place needs was touched; what was written of the new pair is removed.
Status makenewbackups(const BackupFiles& files, const std::vector<std::string_view>& leagueBytes,
                      const std::vector<std::string_view>& playerBytes, const RunRecord& record);
// Step 3: the new record says done (with the prints of what the run left), flushed: from here
// on the run is complete, and a cut-off one is no longer put back.
Status marknewbackupsdone(const BackupFiles& files, RunRecord record);
// Then the new pair and record replace the ones in place, the record last. An error part of the
// way is finished by the next recovery (the new record says done).
Status placenewbackups(const BackupFiles& files);
// The new pair and record go in place with nothing known of what the run left (stage cutOff,
// after unknown): for a run whose files someone else changed before it could be put back
// whole. Undo then asks before it restores them.
Status placecutoffbackups(const BackupFiles& files, RunRecord record);
// Removes the new pair and record of a run that wrote nothing (or put back what it wrote), so
// that the pair in place is again the last run's. Best effort; the next recovery finishes it.
void discardnewbackups(const BackupFiles& files);

// What recoverinterruptedrun found and did.
enum class Recovered {
    nothing,       // no run or undo had been cut off (what was left needed no word)
    back,          // a run cut off while it wrote: both files were put back as before it
    notWritten,    // a run cut off before its first write: its new backups were removed
    changedSince,  // a run cut off, and the league changed since: the files were left as they
                   // are; its backups are in place and undo asks before it restores them
    undoFinished,  // an undo cut off: it was finished, the league is as before the last run
    failed,        // it could not be brought to a whole state: status says why
};

// What a command may do after the recovery that comes first (recoverinterruptedrun,
// recoverbeforeopen): the one rule of "recover first, and stop on a change since".
enum class AfterRecovery {
    goOn,         // the league is whole: the command goes on
    stop,         // the recovery failed (its message says why): nothing may be written
    keepBackups,  // a cut-off run's league changed since: its backups are the only copy of the
                  // league before that run, so a command that would replace them (an update
                  // run) stops; undo goes on (it restores them, and asks first)
};

// What an update run that was to come after a changedSince recovery says: it stopped, so that
// the cut-off run's backups (the only copy of the league before it) stay for an undo.
inline constexpr const char* kStoppedAfterChange =
    "The update run was stopped; no game file was changed. Run it again to update the league as "
    "it is now.";

struct Recovery {
    Status status;
    Recovered what = Recovered::nothing;
    std::string message;  // for the user, when what is not nothing
    // With undoFinished: what the update run had left in the game files, and what they hold now
    // (the state before that run), so that a program that remembered the one knows the other.
    io::ContentsPrint leagueAfterRun;
    io::ContentsPrint playerAfterRun;
    io::ContentsPrint leagueNow;
    io::ContentsPrint playerNow;
};

// The rule of AfterRecovery for what recovery found and did.
AfterRecovery afterrecovery(const Recovery& recovery);

// The print of a backup's bytes, read from path; one that differs from the print the run's record
// holds of it (when that is known) is an error that says the backup was changed since.
Status backupprint(const std::string& path, std::string_view bytes,
                   const io::ContentsPrint& recorded, io::ContentsPrint& print);

// The league a command was given: its league file as the user named it, and its player file.
// Recovery and undo write into these two files and no others.
struct GivenLeague {
    std::string leagueFile;
    std::string playerFile;
};
// The league at leaguePath (as the open dialog or the command line names it), found without
// reading it.
GivenLeague givenleague(const std::string& leaguePath);

// Ok when record (read from recordPath) is of the given league: it names the same league file
// and player file, both compared with every link resolved (a record of an earlier version: its
// spelling of the league file's name). Otherwise an error that names both leagues and what to
// do: open the record's league to finish its run, or move the backups away.
Status recordofleague(const RunRecord& record, const GivenLeague& given,
                      const std::string& recordPath);

// The folder of the history of the backups in files (history.h): the league backup's path without
// ".tbf1", and ".history"; empty for an empty path.
std::string historyfolder(const BackupFiles& files);

// The entries of the history of files that are of the given league (as recordofleague tells
// it), newest first; entries of another league of the same name are left out.
History historyofleague(const BackupFiles& files, const GivenLeague& given);

// Brings what a cut-off run or undo left beside the backups (files) to one whole state, never a
// mix: a cut-off run is put back (the state before it, from its backups), a cut-off undo is
// finished (the same state), and a run that was done but for renaming its backups into place
// gets them renamed.
// Writes only into the given league's two files, and only when the record left beside the
// backups is of that league (recordofleague) and both files are there: any other record is
// refused before the first write, and nothing is changed. The backup folder must be one the
// user alone can write (io::checktrustedfolder), and every record and backup read must be the
// program's own file (io::readownfile); anything else is refused. Every check and write of a
// game file goes through one descriptor, checked again after the write.
// Locks (in locks) the given league's game files. REQUIRES: the caller holds the lock of the
// backup folder. Writes a game file only where the record shows that the run or undo that was
// cut off wrote it, and only from backups whose prints the record holds. New backups without
// their record (a run cut off before it wrote anything) are removed, and said so (notWritten).
Recovery recoverinterruptedrun(const BackupFiles& files, const GivenLeague& given,
                               io::FileLocks& locks);

// What recoverinterruptedrun would find, told without writing, renaming or deleting anything
// (for a dry run): nothing when it would have nothing to do (or only backups to put in place);
// else what is back, notWritten or undoFinished, with a message that says what a cut-off run or
// undo left, what an update run does about it and that the dry run changed nothing; failed with
// the refusal recoverinterruptedrun would give.
Recovery lookatinterruptedrun(const BackupFiles& files, const GivenLeague& given);

// Tells the user what recovery did (a warning box), when it did anything; nothing otherwise.
void reportrecovery(Reporter& reporter, const Recovery& recovery);

// After recovery: when league remembered what the cut-off undo's run had left in the files, it
// now remembers what they hold after the undo was finished (as after any undo).
void takefinishedundo(LeagueModel& league, const Recovery& recovery);

// The same for the league at leaguePath whose backups lie in backupFolder, before it is opened:
// takes and releases the locks itself; a folder without any backups of the name costs a look
// only. Does nothing when no backup folder is known.
Recovery recoverbeforeopen(const std::string& leaguePath, const std::string& backupFolder);

// lookatinterruptedrun for the league at leaguePath whose backups lie in backupFolder, before it
// is opened; takes no lock.
Recovery lookbeforeopen(const std::string& leaguePath, const std::string& backupFolder);

// The folder recoverbeforeopen locks for the league at leaguePath: backupFolder when it holds
// what runs of the league leave (a record or new backups), else empty (nothing to lock).
std::string folderofcutoffrun(const std::string& leaguePath, const std::string& backupFolder);

}  // namespace dp
