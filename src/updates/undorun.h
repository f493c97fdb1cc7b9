// SPDX-License-Identifier: GPL-3.0-or-later
// "Undo Last Update": writes the backups of the last update run back into the game files, in
// place, and removes them. It needs only the backups and their record, not a readable league:
// a league file the game left damaged or empty can be undone too.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "io/files.h"
#include "io/status.h"
#include "updates/backup.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

namespace dp {

// What undo works on: the league file as the user named it, the player file beside it, and the
// backup pair of the league's name.
struct UndoTarget {
    std::string leagueFile;
    std::string playerFile;
    std::string leagueBackupPath;
    std::string playerBackupPath;
    // A run of the league's history (history.h): undo puts the league back as it was before that
    // run; 0: before the last update run, from the backup pair.
    int run = 0;
};
// The open league's.
UndoTarget undotarget(const ProgramState& state);
// The league at leaguePath (as the open dialog or the command line names it), without reading
// it, with its backups in backupFolder.
UndoTarget undotargetofpath(const std::string& leaguePath, const std::string& backupFolder);

struct UndoResult {
    Status status;          // ok when both files were restored (or nothing was left to undo)
    bool restored = false;  // both game files hold their backups' bytes
    UndoChange undo = UndoChange::keep;
    // The game files may hold something else than what the update run left in them (the game
    // has played on, or the run's end is unknown): nothing was done and nothing was shown;
    // status.message() tells what would be lost and where the files would be kept.
    bool newerFiles = false;
    KeptPair kept;  // where a confirmed undo kept the files it replaced (empty: none)
    // After a restore: the prints of what the game files now hold.
    io::ContentsPrint leaguePrint;
    io::ContentsPrint playerPrint;
    // What the recovery of a cut-off run or undo did first.
    Recovery recovery;
};

// What undo does when it cannot show that the game files are still the run's own result.
enum class IfNewer {
    refuse,         // restore nothing; report newerFiles for the caller to ask or refuse
    keepAndRestore  // the user agreed: keep the current files as a kept pair, then restore
};

// One undo, start to end:
// 1. takes the locks of an update run, brings what a cut-off run or undo left to a whole state
//    (its box says what was done; an undo that was cut off is thereby finished, and so is this
//    one);
// 2. checks that the backups belong to this league (the record names the same file, links
//    resolved) and still hold what was backed up;
// 3. unless the game files hold exactly what the run left (the record's after), refuses with
//    newerFiles, or, with IfNewer::keepAndRestore, first keeps them as the next free kept pair;
// 4. records that the restore begins, writes both backups back in place, flushed, records that
//    both are written, then deletes both backups and, last, their record. A failure to delete
//    after both files were restored is told in a box and is no failure of the undo.
// With a run of the history (UndoTarget::run), the league as it was before that run is what the
// restore writes: read from the run's entry and checked against its prints; the game files are
// never taken for the run's own then (even the last run's result is kept), so the user is asked
// first and they are kept as the next kept pair.
// The entry's bytes become the pending backup pair with a record that says the restore begins
// (run N), and go in place once both files are written; a cut-off restore is thereby finished
// by the next command as a cut-off undo is. The pair in place must be kept in the history too
// (it is the last run's, whose entry holds the same bytes), since the restore replaces it.
// No backups at all: a box says that there is nothing to undo (undo disable). Every failure shows
// a "DepthPost" box that names the file and the reason and says what is kept; while a backup
// may still be needed both are kept and undo stays available (undo keep). Adds no line.
// The backups are read only when they are the program's own files (io::readownfile), and their
// record only when it is of this league (recordofleague); the game files are opened once, and
// every look at them and every write goes through those descriptors: a path that no longer names
// the file that was checked is refused, and each file is checked again after its write (not cut
// short or replaced meanwhile).
class UndoRun {
  public:
    UndoRun(UndoTarget target, Reporter& reporter, IfNewer ifNewer);
    UndoResult run();

  private:
    // The backups as read, with their prints, and their record (none: an earlier version's
    // backups without one).
    struct Backups {
        std::optional<RunRecord> record;
        io::FileBytes league;
        io::FileBytes player;
        io::ContentsPrint leaguePrint;
        io::ContentsPrint playerPrint;
    };
    // The game files, open to be read and written in place; their bytes only when they are not
    // the run's own (to be kept).
    struct GameFiles {
        io::InPlaceFile league;
        io::InPlaceFile player;
        Status leagueRead;
        Status playerRead;
        io::FileBytes leagueBytes;
        io::FileBytes playerBytes;
    };

    GivenLeague given() const;
    // Step 2 of a restore from the history: the run's entry, read and checked, as the backups;
    // and the pair in place is kept in the history.
    Status readhistoryrun(Backups& backups, HistoryEntry& entry);
    // The restore of a history run: the entry's bytes as the pending pair (its record says the
    // restore begins), the check right before the first write, both files written back, and
    // then the pair placed and cleared as after an undo.
    UndoResult restorehistoryrun(const Backups& backups, GameFiles& game, const KeptPair& kept);
    // The question asked before a restore of a history run.
    std::string historyquestion(const HistoryEntry& entry, const GameFiles& game,
                                const KeptPair& kept) const;
    // Step 1: the locks and the recovery first; a result when that ended the undo.
    std::optional<UndoResult> lockandrecover(io::FileLocks& locks);
    // Step 2: the backups and their record, checked to be this league's and whole.
    Status readbackups(Backups& backups);
    // Whether the game files hold exactly what the run left (its record's after).
    bool stillrunsown(const Backups& backups, GameFiles& game) const;
    // Step 4: unless the game files are the run's own, their bytes are read, and the undo stops
    // with the question (IfNewer::refuse) or keeps them as kept (IfNewer::keepAndRestore); a
    // result when the undo ends here.
    std::optional<UndoResult> keepornot(const Backups& backups, const HistoryEntry& entry,
                                        GameFiles& game, KeptPair& kept);
    // Steps 5 and 6 of an undo of the last run: the restore recorded, both files written back,
    // the backups cleared away.
    UndoResult restorepair(const Backups& backups, GameFiles& game, const KeptPair& kept);
    // Right before the first write: both paths still name the files that were checked, and
    // nobody wrote them since.
    static Status stillasread(GameFiles& game);
    // Both files written back in place from backups and closed; an error says how far it got.
    static Status writeback(const Backups& backups, GameFiles& game);
    // The result of an undo that put both files back, keeping kept.
    static UndoResult restoredresult(const KeptPair& kept, const RunRecord& restoring);
    // The question asked before an undo over files that are not the run's own.
    std::string newerfilesquestion(const Backups& backups, const GameFiles& game,
                                   const KeptPair& kept) const;
    // Keeps the game files as they are now as the kept pair (removed again on failure).
    Status keepcurrent(const GameFiles& game, const KeptPair& kept) const;
    void dropkept(const KeptPair& kept) const;
    // Records (flushed) that the restore begins; on failure the record is as it was.
    Status markrestoring(const Backups& backups, RunRecord& restoring) const;
    // Puts the record back as it was before markrestoring, as well as it can.
    void unmarkrestoring(const Backups& backups) const;
    // After both files were restored: the record says so, then the backups and the record go.
    void clearbackups(RunRecord restoring);

    UndoResult fail(const std::string& message, UndoChange undo = UndoChange::keep);
    // A failure that restored nothing, told with what is kept.
    UndoResult failkept(const Status& status);
    // What to say about the backups after a failure that restored nothing.
    std::string keptbackups() const;

    UndoTarget target_;
    Reporter& reporter_;
    IfNewer ifNewer_;
    BackupFiles files_;
};

// A test seam: pause runs in an undo after it has recorded that the restore begins, right before
// its first write into the game files, where another program may swap a file. An empty function:
// none.
void setpausebeforerestore(std::function<void()> pause);

// UndoRun on the open league; after a restore, state.league's prints are those of the restored
// files.
UndoResult undolastupdate(ProgramState& state, Reporter& reporter,
                          IfNewer ifNewer = IfNewer::refuse);
// The same for run of the open league's history: the league as it was before that run (0: as
// undolastupdate).
UndoResult undotorun(ProgramState& state, Reporter& reporter, int run, IfNewer ifNewer);

}  // namespace dp
