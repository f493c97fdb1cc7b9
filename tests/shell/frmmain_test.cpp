// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven through its menus, keys and controls, over builder-made leagues in a
// scratch folder; the open dialog, the folder chooser, the viewer and every box are answered
// through the dialog seam.
#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <csignal>
#include <memory>
#include <string>

#include "io/filelock.h"
#include "io/files.h"
#include "io/text.h"
#include "league/leaguefile.h"
#include "program/privateprofile.h"
#include "program/runhistory.h"
#include "program/version.h"
#include "shell/frmabout.h"
#include "shell/frmhistory.h"
#include "shell/frmmain.h"
#include "shell/frmpreviewupdate.h"
#include "shell/frmviewupdate.h"
#include "shell/messagelist.h"
#include "shell/newdirfrm.h"
#include "shell/programstyle.h"
#include "support/leaguefixture.h"
#include "support/otherlock.h"
#include "support/reporters.h"
#include "support/scratch.h"
#include "updates/makeupdatefile.h"
#include "updates/updatefile.h"
#include "windowtesting.h"

using namespace dp;
using dp::test::ScriptedDialogs;
using namespace Qt::Literals::StringLiterals;

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// One run of the window program over a scratch folder: the program folder, the data folder
// (not there until something is saved) and the settings file in it.
struct Session {
    test::ScratchFolder scratch;
    std::string program = scratch.file("program");           // given without its separator
    std::string programFolder = io::withseparator(program);  // as the window shows it
    std::string data = scratch.file("data/");
    std::string settings = data + "depthpost.ini";
    ScriptedDialogs dialogs;
    std::unique_ptr<FrmMain> window;

    // blockData: a plain file stands where the data folder would be made.
    explicit Session(bool blockData = false) {
        io::makefolders(program);
        if (blockData) test::writefile(scratch.file("data"), "not a folder");
        window = std::make_unique<FrmMain>(dialogs, ProgramPlaces{program, settings, data});
    }

    template <typename T>
    T* find(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QAction* action(const char* name) const { return find<QAction>(name); }
    void trigger(const char* name) const { action(name)->trigger(); }
    bool enabled(const char* name) const { return action(name)->isEnabled(); }

    void open(const std::string& path) {
        dialogs.then(test::choosefile(qs(path)));
        trigger("mnuFileOpen");
    }

    QStringList lines() const {
        QStringList out;
        const auto* list = find<QListWidget>("List1");
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    QString status() const { return find<QLabel>("Panel1")->text(); }
    QComboBox* combo() const { return find<QComboBox>("Combo1"); }
    QStringList teams() const {
        QStringList out;
        for (int i = 0; i < combo()->count(); ++i) out << combo()->itemText(i);
        return out;
    }
    QString boxtexts() const {
        QStringList texts;
        for (const test::RecordedBox& box : dialogs.boxes) texts << box.title + ": " + box.text;
        return texts.join(QStringLiteral(" | "));
    }
    QString field(const char* name) const { return find<QLineEdit>(name)->text(); }

    // Picks a team the way a user does: arrow keys on the drop-down.
    void selectteam(int position) const {
        QComboBox* box = combo();
        while (box->currentIndex() < position) QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > position) QTest::keyClick(box, Qt::Key_Up);
    }

    bool showandactivate() const {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) return false;
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
};

// A four-team league of 40 players a team, written as folder + name + ".lge" and ".pyr".
std::string writeleague(const std::string& folder, const std::string& name) {
    return test::standardleague(3, 4, 40).write(folder, name);
}

// An owner's update file for team t of the league at leaguePath, as the owner's program makes
// it, then changed by change(contents) and written into folder.
template <typename Change>
std::string writeupdatefile(const std::string& leaguePath, int t, const std::string& folder,
                            Change change) {
    ProgramState owner;
    if (readleaguefile(leaguePath, owner.league, owner.codes).outcome != OpenOutcome::loaded) {
        return {};
    }
    owner.outputFolder = folder;
    NullReporter reporter;
    const CreateResult made = makeupdatefile(owner, t, reporter);
    if (!made.status) return {};
    const std::uint8_t key = owner.league.team(t).keyByte;
    UpdateContents contents = decodeupdatefile(test::readfile(made.path), t, key);
    change(contents);
    test::writefile(made.path, encodeupdatefile(contents, t, key));
    return made.path;
}

// The six entries a league's section holds after a save, as the settings file stores them.
std::string sectiontext(const std::string& league, const std::string& in, const std::string& out,
                        const std::string& team) {
    return "[league:" + league + "]\r\nvalidinpath=yes\r\ninpath=" + in +
           "\r\nvalidoutpath=yes\r\noutpath=" + out + "\r\nvalidlastteam=yes\r\nlastteam=" + team +
           "\r\n";
}
std::string sectiontext(const std::string& league, const std::string& in, const std::string& out,
                        int team) {
    return sectiontext(league, in, out, std::to_string(team));
}

QTreeWidgetItem* folderitem(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Drives the real folder chooser: double-clicks the folders named in open one after the other
// ("parent/child": the open folder's parent, then its subfolder child), then presses O.K. (ok)
// or Cancel. Records the caption and the folder it started in.
struct ChooserScript {
    explicit ChooserScript(QString folder, bool pressOk = true)
        : open(std::move(folder)), ok(pressOk) {}

    QString open;
    bool ok;
    QString caption;
    QString instruction;
    std::string startFolder;

    ScriptedDialogs::Handler handler() {
        return [this](QDialog& dialog) {
            auto* chooser = qobject_cast<NewDirFrm*>(&dialog);
            if (chooser == nullptr) return int(QDialog::Rejected);
            caption = chooser->windowTitle();
            instruction = chooser->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            startFolder = chooser->openfolder();
            chooser->show();
            if (!QTest::qWaitForWindowExposed(chooser)) return int(QDialog::Rejected);
            auto* dir1 = chooser->findChild<QTreeWidget*>(QStringLiteral("Dir1"));
            for (const QString& name : open.split(u'/', Qt::SkipEmptyParts)) {
                QTreeWidgetItem* item = folderitem(dir1, name);
                if (item == nullptr) return int(QDialog::Rejected);
                dir1->scrollToItem(item);
                const QPoint where = test::onitemname(dir1, item);
                QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, where);
                QTest::mouseDClick(dir1->viewport(), Qt::LeftButton, {}, where);
            }
            auto* button = chooser->findChild<QPushButton*>(ok ? QStringLiteral("Command1")
                                                               : QStringLiteral("Command2"));
            QTest::mouseClick(button, Qt::LeftButton);
            return chooser->result();
        };
    }
};

// Whether texts line up in columns in font as it is drawn: every text as wide as its number of
// characters times the width of one.
bool linesup(const QFont& font, const QStringList& texts) {
    const QFontMetricsF metrics(font);
    const qreal one = metrics.horizontalAdvance(u'0');
    if (one <= 0) return false;
    for (const QString& text : texts) {
        if (std::abs(metrics.horizontalAdvance(text) - one * text.size()) > 0.5) return false;
    }
    return true;
}

}  // namespace

class FrmMainTest : public QObject {
    Q_OBJECT

  public:
    static void initMain() { test::usetestfonts(); }

  private Q_SLOTS:
    // The main window as the program shows it: in the program's style.
    void initTestCase() { useprogramstyle(); }

    void cleanup() {
        // The open command moves the current folder into scratch folders that are gone now.
        QVERIFY(::chdir("/") == 0);
    }

    void startsWithItsControlsMenusAndFolders();
    void menuTitlesStandSideBySideWithNarrowPadding();
    void openingALeagueFillsTheWindowAndSavesItsSettings();
    void openDialogOffersLeagueFilesInAnyLetterCase();
    void choosingTheOpenLeagueAgainDoesNothingButOtherLetterCaseReads();
    void reopeningALeagueRestoresItsFoldersAndTeam();
    void foldersOfAnyLengthAreShownAndKeptWhole();
    void storedTeamPicksTheSelection();
    void unwritableSettingsWarnAndTheOpenGoesOn();
    void settingsFileThatIsANamedPipeWarnsAtOnce();
    void refusedFileKeepsTheOpenLeague_data();
    void refusedFileKeepsTheOpenLeague();
    void unusedPartsOfALeagueAreListedInOneBox();
    void teamChunksPastTheThirtiethAreSkipped();
    void functionKeysCreateAndApply();
    void messageListShowsARunsFirstLineAndWholeLines();
    void messageListEndsAtItsNewestLineAndKeepsTheWidestWhole();
    void commandsAtWorkShowAWaitCursorButNoBoxDoes();
    void optionsSteerTheUpdateRun_data();
    void optionsSteerTheUpdateRun();
    void undoPutsBothFilesBack();
    void filesOfAnotherSeasonAreNotWrittenInto();
    void anotherRunHoldingTheLeagueIsRefused();
    void waitingForAnotherRunKeepsTheWindowAlive_data();
    void waitingForAnotherRunKeepsTheWindowAlive();
    void undoOverANewerSeasonAsksFirst();
    void viewerListsTheSelectedTeamsFile();
    void previewShowsTheCommandsLinesInItsWindow();
    void updateHistoryShowsTheLeaguesRunsAndRestoresOne();
    void browseButtonsSetTheFolders_data();
    void browseButtonsSetTheFolders();
    void aboutOpensTheAboutBox();
};

void FrmMainTest::startsWithItsControlsMenusAndFolders() {
    Session s;
    FrmMain& w = *s.window;
    QCOMPARE(w.objectName(), QStringLiteral("frmMain"));
    // The caption runs the minor version and the revision together (6.0.2 reads "6.02"); the
    // numbers are the build's.
    QCOMPARE(w.windowTitle(), QStringLiteral(" DepthPost %1.%2%3")
                                  .arg(kVersionMajor)
                                  .arg(kVersionMinor)
                                  .arg(kVersionRevision));

    const struct {
        const char* name;
        const char* title;
    } frames[] = {{"Frame4", "Team"},
                  {"Frame7", "Output Directory for DepthPost Files"},
                  {"Frame1", "Path to DepthPost Files to be Processed"}};
    for (const auto& frame : frames) {
        auto* box = s.find<QGroupBox>(frame.name);
        QVERIFY2(box != nullptr, frame.name);
        QCOMPARE(box->title(), QString::fromLatin1(frame.title));
    }
    for (const char* name : {"Command6", "Command1"}) {
        QCOMPARE(s.find<QPushButton>(name)->text(), QStringLiteral("Browse"));
        QVERIFY(s.find<QPushButton>(name)->isEnabled());
    }
    QVERIFY(s.find<QStatusBar>("sbStatusBar") != nullptr);
    QVERIFY(s.find<QListWidget>("List1")->count() == 0);

    // Both folders: the program folder with its trailing separator.
    for (const char* name : {"Text2", "Text3"}) {
        auto* field = s.find<QLineEdit>(name);
        QCOMPARE(field->text(), qs(s.programFolder));
        QVERIFY(field->isReadOnly());
        QVERIFY(field->maxLength() >= 4096);  // holds the longest path the system has
    }
    QVERIFY(!s.combo()->isEnabled());
    QVERIFY(!s.combo()->isEditable());
    QCOMPARE(s.status(), QStringLiteral("Status"));
    QCOMPARE(s.find<QLabel>("Panel2")->text(),
             QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    QVERIFY(!s.find<QLabel>("Panel3")->text().isEmpty());

    // The menus, item by item: "-" is a separator; check 1/0 is a check mark on/off, -1 none.
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
        int check;
        bool enabled;
    };
    const struct {
        const char* name;
        const char* title;
        std::vector<Item> items;
    } menus[] = {
        {"mnufile",
         "&File",
         {{"mnuFileOpen", "&Open League File", "", -1, true},
          {"-", "", "", -1, true},
          {"mnuFileExit", "E&xit", "", -1, true}}},
        {"mnu_owner",
         "&Owner Functions",
         {{"mnu_depthpost", "Create DepthPost File", "F1", -1, false}}},
        {"mnu_commish",
         "&Commissioner Functions",
         {{"mnu_verify", "Verify Rosters", "", 1, true},
          {"mnu_namechange", "Allow Name Changes", "", 1, true},
          {"mnu_positionchange", "Allow Position Changes", "", 1, true},
          {"-", "", "", -1, true},
          {"mnu_update", "&Update League Rosters", "F12", -1, false},
          {"mnu_undo", "Undo Last Update", "", -1, false},
          {"mnu_history", "Update History\u2026", "", -1, false},
          {"-", "", "", -1, true},
          {"mnu_compare", "View DepthPost Data File", "", -1, false},
          {"-", "", "", -1, true},
          {"mnu_preview", "Preview Update", "", -1, false}}},
        {"mnuHelp", "&Help", {{"mnuHelpAbout", "&About ", "", -1, true}}},
    };
    const QList<QAction*> bar = w.menuBar()->actions();
    QCOMPARE(bar.size(), 4);
    for (int m = 0; m < 4; ++m) {
        const auto& expected = menus[m];
        QMenu* menu = bar[m]->menu();
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), QString::fromLatin1(expected.name));
        QCOMPARE(menu->title(), QString::fromLatin1(expected.title));
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), static_cast<qsizetype>(expected.items.size()));
        for (std::size_t i = 0; i < expected.items.size(); ++i) {
            const Item& item = expected.items[i];
            QAction* action = items[static_cast<qsizetype>(i)];
            if (std::string(item.name) == "-") {
                QVERIFY(action->isSeparator());
                continue;
            }
            QCOMPARE(action->objectName(), QString::fromLatin1(item.name));
            QCOMPARE(action->text(), QString::fromUtf8(item.caption));
            QCOMPARE(action->shortcut().toString(), QString::fromLatin1(item.shortcut));
            QCOMPARE(action->isCheckable(), item.check >= 0);
            QCOMPARE(action->isChecked(), item.check == 1);
            QCOMPARE(action->isEnabled(), item.enabled);
        }
    }

    // Fixed in size, the controls where their twips put them at 96 dpi.
    QVERIFY(s.showandactivate());
    QCOMPARE(w.minimumSize(), w.maximumSize());
    if (QGuiApplication::primaryScreen()->logicalDotsPerInch() == 96) {
        QCOMPARE(s.find<QListWidget>("List1")->geometry(), QRect(16, 160, 273, 82));
        QCOMPARE(s.combo()->geometry(), QRect(8, 16, 257, 21));
        QCOMPARE(s.find<QPushButton>("Command1")->geometry(), QRect(200, 16, 65, 17));
        // The old desktop's 18 pixels, or more when the panels' text needs it.
        QVERIFY(s.find<QStatusBar>("sbStatusBar")->height() >= 18);
    }
}

// The four menus fit the window's width: no space between the items, and each item only its
// title's text with 4 pixels of padding left and right and 2 above and below.
void FrmMainTest::menuTitlesStandSideBySideWithNarrowPadding() {
    Session s;
    QVERIFY(s.showandactivate());
    QMenuBar* bar = s.window->menuBar();
    const QFontMetrics metrics = bar->fontMetrics();
    int left = 0;
    for (QAction* title : bar->actions()) {
        // The title's text as the bar shows it: the mnemonic underlined, its mark not drawn.
        const QSize text = metrics.size(Qt::TextShowMnemonic, title->text());
        QCOMPARE(bar->actionGeometry(title), QRect(left, 0, text.width() + 8, text.height() + 4));
        left += text.width() + 8;
    }
    QCOMPARE(bar->sizeHint().width(), left);
    QVERIFY(bar->width() >= left);
}

void FrmMainTest::openingALeagueFillsTheWindowAndSavesItsSettings() {
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");

    // What the open dialog was asked to be.
    QString title, directory;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool native = true;
    s.dialogs.then([&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        title = files.windowTitle();
        filters = files.nameFilters();
        mode = files.fileMode();
        native = !files.testOption(QFileDialog::DontUseNativeDialog);
        directory = files.directory().absolutePath();
        return test::choosefile(qs(league))(dialog);
    });
    QVERIFY(::chdir(s.scratch.path().c_str()) == 0);
    s.trigger("mnuFileOpen");

    QCOMPARE(title, QStringLiteral("Open"));
    QCOMPARE(filters, QStringList{QStringLiteral("League Files (*.lge)")});
    QCOMPARE(mode, QFileDialog::ExistingFile);
    QVERIFY(!native);
    // No file chosen yet: the current folder (Qt gives '/' between the parts on Windows too).
    QCOMPARE(QDir::toNativeSeparators(directory + u'/'), qs(s.scratch.path()));

    QVERIFY2(s.dialogs.boxes.empty(), qPrintable(s.boxtexts()));
    QCOMPARE(s.teams(), (QStringList{"Team 1", "Team 2", "Team 3", "Team 4"}));
    QVERIFY(s.combo()->isEnabled());
    QCOMPARE(s.combo()->currentIndex(), 0);  // a league seen for the first time: its first team
    QCOMPARE(s.status(), QStringLiteral("League:Test League"));
    QCOMPARE(s.lines(), QStringList{QStringLiteral("SPRING league file loaded")});
    QVERIFY(s.enabled("mnu_depthpost"));
    QVERIFY(s.enabled("mnu_update"));
    QVERIFY(!s.enabled("mnu_undo"));
    QVERIFY(!s.enabled("mnu_compare"));  // no update file for team 1
    QCOMPARE(s.window->state().leagueBackupPath, s.data + "spring.tbf1");
    QCOMPARE(s.window->state().playerBackupPath, s.data + "spring.tbf2");

    // The data folder was made for the settings, whose section is complete.
    const std::string folder = s.programFolder;
    QCOMPARE(test::readfile(s.settings), sectiontext("spring", folder, folder, 1));

    // The next open dialog starts at the file chosen last; cancelling it changes nothing.
    QStringList selected;
    s.dialogs.then([&](QDialog& dialog) {
        selected = static_cast<QFileDialog&>(dialog).selectedFiles();
        return int(QDialog::Rejected);
    });
    s.trigger("mnuFileOpen");
    QCOMPARE(selected.size(), 1);
    QCOMPARE(QDir::toNativeSeparators(selected.front()), qs(league));
    QCOMPARE(s.lines().size(), 1);
    QVERIFY(s.dialogs.allanswered());
    QVERIFY(s.dialogs.unexpected.isEmpty());
}

void FrmMainTest::openDialogOffersLeagueFilesInAnyLetterCase() {
    Session s;
    for (const char* name : {"a.lge", "B.LGE", "c.Lge", "notes.txt", "a.lge.bak"}) {
        test::writefile(s.scratch.file(name), "x");
    }
    io::makefolders(s.scratch.file("leagues"));
    QVERIFY(::chdir(s.scratch.path().c_str()) == 0);

    QStringList offered;
    s.dialogs.then([&](QDialog& dialog) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        if (model == nullptr) return int(QDialog::Rejected);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog.show();
        if (!QTest::qWaitFor([&] { return loaded.count() > 0; }, 5000)) {
            return int(QDialog::Rejected);
        }
        const QModelIndex root = model->index(qs(s.scratch.path()));
        for (int row = 0; row < model->rowCount(root); ++row) {
            offered << model->fileName(model->index(row, 0, root));
        }
        offered.sort();
        dialog.hide();
        return int(QDialog::Rejected);
    });
    s.trigger("mnuFileOpen");
    // Folders stay visible for moving about; of the files only league files.
    QCOMPARE(offered, (QStringList{"B.LGE", "a.lge", "c.Lge", "leagues", "program"}));
}

void FrmMainTest::choosingTheOpenLeagueAgainDoesNothingButOtherLetterCaseReads() {
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    s.open(league);
    s.trigger("mnu_update");  // no update files: backups only, and Undo becomes available
    QVERIFY(s.enabled("mnu_undo"));
    const QStringList lines = s.lines();
    const std::string settings = test::readfile(s.settings);

    s.open(league);
    QCOMPARE(s.lines(), lines);
    QVERIFY(s.enabled("mnu_undo"));
    QCOMPARE(test::readfile(s.settings), settings);
    QVERIFY2(s.dialogs.boxes.empty(), qPrintable(s.boxtexts()));

    // The same name with its extension in capitals: on Linux another file, which is read; on
    // Windows, which keeps one file for both names, the open league again, which is not.
    const std::string upper = s.scratch.file("spring.LGE");
    test::writefile(upper, test::readfile(league));
    s.open(upper);
#ifdef _WIN32
    QCOMPARE(s.lines(), lines);
    QVERIFY(s.enabled("mnu_undo"));
#else
    QCOMPARE(s.lines(), lines + QStringList{QStringLiteral("SPRING league file loaded")});
    QVERIFY(!s.enabled("mnu_undo"));
#endif
    QVERIFY2(s.dialogs.boxes.empty(), qPrintable(s.boxtexts()));
}

void FrmMainTest::reopeningALeagueRestoresItsFoldersAndTeam() {
    Session s;
    const std::string spring = writeleague(s.scratch.path(), "spring");
    const std::string autumn = writeleague(s.scratch.path(), "autumn");
    io::makefolders(s.scratch.file("out"));

    s.open(spring);
    s.selectteam(2);
    // The chooser starts in the folder the field shows, the program's; out lies beside it.
    const QString scratchName =
        qs(io::nameofpath(s.scratch.path().substr(0, s.scratch.path().size() - 1)));
    ChooserScript chooser(scratchName + u"/out"_s);
    s.dialogs.then(chooser.handler());
    s.find<QPushButton>("Command6")->click();
    const std::string out = s.scratch.file("out/");
    QCOMPARE(s.field("Text2"), qs(out));
    const std::string in = s.programFolder;
    QCOMPARE(test::readfile(s.settings), sectiontext("spring", in, out, 3));

    // A league seen for the first time keeps the folders in use and takes its first team.
    s.open(autumn);
    QCOMPARE(s.combo()->currentIndex(), 0);
    const std::string saved = test::readfile(s.settings);
    QCOMPARE(saved, sectiontext("spring", in, out, 3) + sectiontext("autumn", in, out, 1));

    // Changing the folders, then reopening spring: its own folders and team come back, and
    // the file holds exactly what it held.
    ChooserScript here{scratchName};  // up to the scratch folder
    s.dialogs.then(here.handler());
    s.find<QPushButton>("Command1")->click();
    QCOMPARE(s.field("Text3"), qs(s.scratch.path()));
    const std::string changed = test::readfile(s.settings);
    s.open(spring);
    QCOMPARE(s.combo()->currentIndex(), 2);
    QCOMPARE(s.field("Text2"), qs(out));
    QCOMPARE(s.field("Text3"), qs(in));
    QCOMPARE(test::readfile(s.settings), changed);
    QVERIFY2(s.dialogs.boxes.empty(), qPrintable(s.boxtexts()));
    QVERIFY(s.dialogs.unexpected.isEmpty());
}

// Folders deeper than 255 characters: shown whole in the fields, and stored and read back
// whole (cut, they would name folders that do not exist).
void FrmMainTest::foldersOfAnyLengthAreShownAndKeptWhole() {
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    io::makefolders(s.data);
    std::string in = s.scratch.path();
    while (in.size() < 300) in = io::withseparator(in + std::string(40, 'd'));
    const std::string out = io::withseparator(in + "out");
    io::makefolders(out);
    QVERIFY(in.size() >= 300);
    test::writefile(s.settings, sectiontext("spring", in, out, 2));

    s.open(league);
    QCOMPARE(s.field("Text3"), qs(in));
    QCOMPARE(s.field("Text2"), qs(out));
    s.selectteam(3);  // saves the league's entries
    QCOMPARE(test::readfile(s.settings), sectiontext("spring", in, out, 4));
    QVERIFY2(s.dialogs.boxes.empty(), qPrintable(s.boxtexts()));
}

// The stored team selects its drop-down entry, and the selection is saved (the rules of a stored
// team are the settings' and the commands' tests').
void FrmMainTest::storedTeamPicksTheSelection() {
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    io::makefolders(s.data);
    const std::string in = s.programFolder;
    test::writefile(s.settings, sectiontext("spring", in, in, 3));
    s.open(league);
    QCOMPARE(s.combo()->currentIndex(), 2);
    QCOMPARE(getprivateprofilestring("league:spring", "lastteam", "-", 255, s.settings),
             std::string("3"));
    QVERIFY(s.enabled("mnu_depthpost"));
    QVERIFY(!s.enabled("mnu_compare"));
    QVERIFY2(s.dialogs.boxes.empty(), qPrintable(s.boxtexts()));
}

void FrmMainTest::unwritableSettingsWarnAndTheOpenGoesOn() {
    Session s(true);
    s.open(writeleague(s.scratch.path(), "spring"));
    // The restore, with the selection's save in it, writes the file once: its failure warns
    // once.
    QCOMPARE(s.dialogs.boxes.size(), std::size_t{1});
    for (const test::RecordedBox& box : s.dialogs.boxes) {
        QCOMPARE(box.title, QStringLiteral("DepthPost"));
        QCOMPARE(box.text, QStringLiteral("An error has occurred while calling the API function"));
        QCOMPARE(box.icon, QMessageBox::Warning);
    }
    QCOMPARE(s.lines(), QStringList{QStringLiteral("SPRING league file loaded")});
    QCOMPARE(s.combo()->currentIndex(), 0);
    QVERIFY(s.enabled("mnu_update"));
}

// A named pipe as the settings file: the open neither waits for a writer nor replaces the pipe;
// the settings' writes warn and the open goes on. Under a watchdog: should the open block, the
// pipe is opened from outside after 5 s to release it, and the test fails.
void FrmMainTest::settingsFileThatIsANamedPipeWarnsAtOnce() {
#ifdef _WIN32
    QSKIP("Windows keeps named pipes out of the file system: a settings file cannot be one");
#else
    Session s;
    QVERIFY(io::makefolders(s.data));
    QCOMPARE(::mkfifo(s.settings.c_str(), 0644), 0);
    int fired[2];
    QCOMPARE(::pipe2(fired, O_NONBLOCK), 0);
    const pid_t watchdog = ::fork();
    QVERIFY(watchdog >= 0);
    if (watchdog == 0) {
        ::sleep(5);
        (void)!::write(fired[1], "!", 1);
        const int fd = ::open(s.settings.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        ::_exit(0);
    }
    s.open(writeleague(s.scratch.path(), "spring"));
    ::kill(watchdog, SIGKILL);
    ::waitpid(watchdog, nullptr, 0);
    char byte = 0;
    const bool hung = ::read(fired[0], &byte, 1) == 1;
    ::close(fired[0]);
    ::close(fired[1]);
    QVERIFY2(!hung, "the open did not return within 5 s");
    struct stat info {};
    QCOMPARE(::lstat(s.settings.c_str(), &info), 0);
    QVERIFY2(S_ISFIFO(info.st_mode), "the pipe was replaced");
    QVERIFY(!s.dialogs.boxes.empty());
    for (const test::RecordedBox& box : s.dialogs.boxes) QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(s.lines(), QStringList{QStringLiteral("SPRING league file loaded")});
    QVERIFY(s.enabled("mnu_update"));
#endif
}

void FrmMainTest::refusedFileKeepsTheOpenLeague_data() {
    QTest::addColumn<bool>("leagueOpen");
    QTest::addColumn<int>("fault");  // 0 bad magic, 1 player file missing, 2 player file short
    QTest::newRow("bad magic, no league open") << false << 0;
    QTest::newRow("bad magic, a league open") << true << 0;
    QTest::newRow("missing player file, a league open") << true << 1;
    QTest::newRow("short player file, a league open") << true << 2;
}

void FrmMainTest::refusedFileKeepsTheOpenLeague() {
    QFETCH(bool, leagueOpen);
    QFETCH(int, fault);
    Session s;
    if (leagueOpen) s.open(writeleague(s.scratch.path(), "spring"));
    const QStringList lines = s.lines();

    std::string bad = s.scratch.file("bad.lge");
    if (fault == 0) {
        test::writefile(bad, "XXXX" + std::string(100, '\0'));
    } else {
        bad = writeleague(s.scratch.path(), "bad");
        if (fault == 1) {
            QVERIFY(::unlink(s.scratch.file("bad.pyr").c_str()) == 0);
        } else {
            test::writefile(s.scratch.file("bad.pyr"), std::string(1000, 'p'));
        }
    }
    s.open(bad);

    // One fault, one title: whatever keeps the league from opening is an "Error" box.
    QCOMPARE(s.dialogs.boxes.size(), std::size_t{1});
    const test::RecordedBox& box = s.dialogs.boxes.front();
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.title, QStringLiteral("Error"));
    if (fault == 0) {
        // "XXXX" read as a little-endian number.
        QCOMPARE(box.text,
                 QStringLiteral("This does not appear to be a valid league file. 1482184792"));
    } else if (fault == 1) {
        QCOMPARE(box.text,
                 "The player file bad.pyr was not found. It must lie beside the league "
                 "file bad.lge, in the folder " +
                     qs(s.scratch.path().substr(0, s.scratch.path().size() - 1)) + ".");
    } else {
        QVERIFY2(box.text.contains(QStringLiteral("bad.pyr")), qPrintable(box.text));
    }
    QCOMPARE(s.lines(), lines);
    QCOMPARE(s.combo()->isEnabled(), leagueOpen);
    QCOMPARE(s.enabled("mnu_update"), leagueOpen);
    QCOMPARE(s.enabled("mnu_preview"), leagueOpen);
    QCOMPARE(s.enabled("mnu_history"), leagueOpen);
    QCOMPARE(s.enabled("mnu_depthpost"), leagueOpen);
    if (leagueOpen) {
        QCOMPARE(s.status(), QStringLiteral("League:Test League"));
        QCOMPARE(s.teams().size(), 4);
        QCOMPARE(s.window->state().league.leagueName, std::string("spring"));
    } else {
        QCOMPARE(s.status(), QStringLiteral("Status"));
        QVERIFY(!s.window->state().league.isloaded());
    }
}

void FrmMainTest::unusedPartsOfALeagueAreListedInOneBox() {
    Session s;
    test::TestLeague league = test::standardleague(3, 2, 10);
    league.teams[0].ids[0] = 5000;  // beyond the player file's records
    s.open(league.write(s.scratch.path(), "spring"));
    QCOMPARE(s.lines(), QStringList{QStringLiteral("SPRING league file loaded")});
    QCOMPARE(s.dialogs.boxes.size(), std::size_t{1});
    QCOMPARE(s.dialogs.boxes[0].title, QStringLiteral("DepthPost"));
    QVERIFY2(s.dialogs.boxes[0].text.contains(QStringLiteral("player 5000")),
             qPrintable(s.boxtexts()));
}

// A league file may hold more than 30 team chunks: the drop-down lists the first 30, a box says
// the rest were skipped, and every entry is a team a command can act on.
void FrmMainTest::teamChunksPastTheThirtiethAreSkipped() {
    Session s;
    test::TestLeague league = test::standardleague(3, 30, 2);
    for (int i = 0; i < 5; ++i) {
        test::TestTeam again = league.teams[static_cast<std::size_t>(i)];
        again.name = "Again";
        league.teams.push_back(again);
    }
    s.open(league.write(s.scratch.path(), "spring"));
    QCOMPARE(s.teams().size(), 30);
    QVERIFY(!s.teams().contains(QStringLiteral("Again")));
    QCOMPARE(s.dialogs.boxes.size(), std::size_t{1});
    QCOMPARE(s.dialogs.boxes[0].text.count(QStringLiteral("a team chunk beyond the first 30")), 5);

    s.selectteam(29);
    QCOMPARE(s.combo()->currentIndex(), 29);
    QVERIFY(s.enabled("mnu_depthpost"));
    s.trigger("mnu_depthpost");
    QCOMPARE(test::readfile(s.programFolder + "spring.D30").size(), std::size_t{1890});
}

void FrmMainTest::functionKeysCreateAndApply() {
    Session s;
    QVERIFY(s.showandactivate());
    const std::string updateFile = s.programFolder + "spring.D01";

    QTest::keyClick(s.window.get(), Qt::Key_F1);  // no league yet: disabled, nothing happens
    QVERIFY(!test::fileexists(updateFile));
    QVERIFY2(s.dialogs.boxes.empty(), qPrintable(s.boxtexts()));

    s.open(writeleague(s.scratch.path(), "spring"));
    QTest::keyClick(s.window.get(), Qt::Key_F1);
    QCOMPARE(test::readfile(updateFile).size(), std::size_t{1890});
    QCOMPARE(s.dialogs.boxes.size(), std::size_t{1});
    QCOMPARE(s.dialogs.boxes[0].title, QStringLiteral("Finished"));
    QCOMPARE(s.dialogs.boxes[0].text, "  DepthPost file created. Please send " + qs(updateFile) +
                                          " to your league commissioner.");
    QCOMPARE(s.lines().last(), QStringLiteral("DepthPost file created for Team 1           "));

    // The owner's folder is also the input folder here: F12 applies the file just made.
    QTest::keyClick(s.window.get(), Qt::Key_F12);
    QCOMPARE(s.lines().last(), QStringLiteral("Team 1 succesfully updated!"));
    QVERIFY(s.enabled("mnu_undo"));
    QVERIFY(test::fileexists(s.data + "spring.tbf1"));
    QVERIFY(test::fileexists(s.data + "spring.tbf2"));
}

// A run that adds more lines than the list shows ends with its first line at the top; every
// line's whole text is its tooltip, for lines wider than the list.
void FrmMainTest::messageListShowsARunsFirstLineAndWholeLines() {
    Session s;
    QVERIFY(s.showandactivate());
    const std::string league = writeleague(s.scratch.path(), "spring");
    for (int t = 1; t <= 4; ++t) {
        writeupdatefile(league, t, s.programFolder, [](UpdateContents& c) { c.ids[5] = 104; });
    }
    s.open(league);
    const int first = static_cast<int>(s.lines().size());
    QTest::keyClick(s.window.get(), Qt::Key_F12);
    auto* list = s.find<QListWidget>("List1");
    QVERIFY2(list->count() - first > 8, qPrintable(s.lines().join(u'|')));
    const QRect shown = list->viewport()->rect();
    QCOMPARE(list->visualItemRect(list->item(first)).top(), shown.top());
    for (int row = 0; row < list->count(); ++row) {
        QCOMPARE(list->item(row)->toolTip(), list->item(row)->text());
    }
}

// Lines added outside a run leave the list at its newest line once the command is done; a
// wide line keeps the list scrolling sideways to its end however many narrow lines follow it
// (every line is as wide as the widest); a run's first line stays at the top, not the end.
void FrmMainTest::messageListEndsAtItsNewestLineAndKeepsTheWidestWhole() {
    Session s;
    QVERIFY(s.showandactivate());
    auto* list = s.find<MessageList>("List1");
    QVERIFY(list != nullptr);
    const QString wide = QString(200, u'w');
    list->appendline(wide);
    for (int i = 0; i < 30; ++i) list->appendline(QStringLiteral("line %1").arg(i));
    QApplication::processEvents();
    const QRect shown = list->viewport()->rect();
    const QRect newest = list->visualItemRect(list->item(list->count() - 1));
    QVERIFY2(newest.top() >= shown.top() && newest.bottom() <= shown.bottom(),
             qPrintable(QStringLiteral("%1..%2").arg(newest.top()).arg(newest.bottom())));
    QVERIFY(list->visualItemRect(list->item(0)).bottom() < shown.top());
    const int wideWidth = list->fontMetrics().horizontalAdvance(wide);
    QVERIFY2(list->horizontalScrollBar()->maximum() + shown.width() >= wideWidth,
             qPrintable(QString::number(list->horizontalScrollBar()->maximum())));
    QCOMPARE(list->visualItemRect(list->item(0)).height(),
             list->visualItemRect(list->item(list->count() - 1)).height());

    const int first = list->count();
    for (int i = 0; i < 30; ++i) list->appendline(QStringLiteral("run %1").arg(i));
    list->showfrom(first);
    QApplication::processEvents();
    QCOMPARE(list->visualItemRect(list->item(first)).top(), list->viewport()->rect().top());
}

// Every line comes while the command shows a wait cursor; every box waits for the user with
// the ordinary cursor, and none is left behind.
void FrmMainTest::commandsAtWorkShowAWaitCursorButNoBoxDoes() {
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    test::writefile(s.programFolder + "spring.D02", std::string(100, 'x'));  // a "Sorry" box
    auto* list = s.find<QListWidget>("List1");
    QStringList idle;
    connect(list->model(), &QAbstractItemModel::rowsInserted,
            [&](const QModelIndex&, int row, int) {
                if (QApplication::overrideCursor() == nullptr) idle << list->item(row)->text();
            });
    s.open(league);
    s.trigger("mnu_depthpost");  // a "Finished" box
    s.trigger("mnu_update");
    s.dialogs.then([](QDialog&) { return int(QDialog::Rejected); });
    s.trigger("mnu_preview");
    s.trigger("mnu_undo");
    QVERIFY(s.dialogs.allanswered());
    QVERIFY2(s.dialogs.boxes.size() >= 2, qPrintable(s.boxtexts()));
    QVERIFY2(s.lines().size() >= 4, qPrintable(s.lines().join(u'|')));
    QVERIFY2(idle.isEmpty(), qPrintable(idle.join(u'|')));
    QVERIFY2(s.dialogs.underwaitcursor.isEmpty(), qPrintable(s.dialogs.underwaitcursor.join(u'|')));
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void FrmMainTest::optionsSteerTheUpdateRun_data() {
    QTest::addColumn<bool>("verify");
    QTest::addColumn<bool>("names");
    QTest::addColumn<bool>("positions");
    QTest::addColumn<bool>("foreignPlayer");  // one id of the file is not on the team
    QTest::addColumn<bool>("applied");
    QTest::addColumn<bool>("nameWritten");
    QTest::addColumn<bool>("positionWritten");
    QTest::newRow("all on") << true << true << true << false << true << true << true;
    QTest::newRow("names off") << true << false << true << false << true << false << true;
    QTest::newRow("positions off") << true << true << false << false << true << true << false;
    QTest::newRow("verify on, a foreign player")
        << true << true << true << true << false << false << false;
    QTest::newRow("verify off, a foreign player")
        << false << true << true << true << true << true << true;
}

void FrmMainTest::optionsSteerTheUpdateRun() {
    QFETCH(bool, verify);
    QFETCH(bool, names);
    QFETCH(bool, positions);
    QFETCH(bool, foreignPlayer);
    QFETCH(bool, applied);
    QFETCH(bool, nameWritten);
    QFETCH(bool, positionWritten);

    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    ProgramState before;
    QCOMPARE(readleaguefile(league, before.league, before.codes).outcome, OpenOutcome::loaded);
    const std::uint16_t moved = before.league.slot(1, 40).playerId;  // goes to slot 1
    const std::uint8_t oldPosition = before.league.slot(1, 40).positionCode;

    // The owner turned team 1's order round, renamed and moved the player now in slot 1.
    const std::string file = writeupdatefile(league, 1, s.programFolder, [&](UpdateContents& c) {
        std::reverse(c.ids.begin() + 1, c.ids.begin() + 41);
        std::reverse(c.jerseys.begin() + 1, c.jerseys.begin() + 41);
        std::reverse(c.positions.begin() + 1, c.positions.begin() + 41);
        std::reverse(c.firstNames.begin() + 1, c.firstNames.begin() + 41);
        std::reverse(c.lastNames.begin() + 1, c.lastNames.begin() + 41);
        c.lastNames[1] = "Changed";
        c.positions[1] = static_cast<std::uint8_t>((oldPosition + 1) % 15);
        if (foreignPlayer) c.ids[2] = 9999;
    });
    QVERIFY(!file.empty());

    s.open(league);
    if (!verify) s.trigger("mnu_verify");
    if (!names) s.trigger("mnu_namechange");
    if (!positions) s.trigger("mnu_positionchange");
    QCOMPARE(s.action("mnu_verify")->isChecked(), verify);
    QCOMPARE(s.action("mnu_namechange")->isChecked(), names);
    QCOMPARE(s.action("mnu_positionchange")->isChecked(), positions);
    QCOMPARE(s.window->state().verifyRosters, verify);
    QCOMPARE(s.window->state().allowNameChanges, names);
    QCOMPARE(s.window->state().allowPositionChanges, positions);
    s.trigger("mnu_update");

    ProgramState after;
    QCOMPARE(readleaguefile(league, after.league, after.codes).outcome, OpenOutcome::loaded);
    QCOMPARE(after.league.slot(1, 1).playerId == moved, applied);
    const int slot = applied ? 1 : 40;
    QCOMPARE(after.league.slot(1, slot).playerId, moved);
    QCOMPARE(after.league.slot(1, slot).lastName == fixedwidth("Changed", 13), nameWritten);
    QCOMPARE(after.league.slot(1, slot).positionCode != oldPosition, positionWritten);
    const QStringList lines = s.lines();
    if (applied) {
        QCOMPARE(lines.last(), QStringLiteral("Team 1 succesfully updated!"));
    } else {
        // The refusal's two reasons (its tests hold their words) follow the team's line.
        QCOMPARE(lines.at(lines.size() - 3), QStringLiteral("Team 1 was not updated!"));
        QVERIFY(lines.at(lines.size() - 2).startsWith(QStringLiteral("  ")));
        QVERIFY(lines.last().startsWith(QStringLiteral("  ")));
        // The player in the file's slot 2 took the place of the one now missing.
        QVERIFY(lines.at(lines.size() - 2).contains(QStringLiteral(" 9999 ")));
        QVERIFY(lines.last().contains(QStringLiteral(" 138 ")));
    }
}

void FrmMainTest::undoPutsBothFilesBack() {
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    writeupdatefile(league, 2, s.programFolder, test::changeasowner);
    const std::string leagueBytes = test::readfile(league);
    const std::string playerBytes = test::readfile(s.scratch.file("spring.pyr"));

    s.open(league);
    s.trigger("mnu_update");
    QCOMPARE(s.lines().last(), QStringLiteral("Team 2 succesfully updated!"));
    QVERIFY(test::readfile(league) != leagueBytes);
    QVERIFY(test::readfile(s.scratch.file("spring.pyr")) != playerBytes);

    const int linesBefore = static_cast<int>(s.lines().size());
    s.trigger("mnu_undo");
    QCOMPARE(test::readfile(league), leagueBytes);
    QCOMPARE(test::readfile(s.scratch.file("spring.pyr")), playerBytes);
    QVERIFY(!test::fileexists(s.data + "spring.tbf1"));
    QVERIFY(!test::fileexists(s.data + "spring.tbf2"));
    QVERIFY(!s.enabled("mnu_undo"));
    // One line says that both files are back; no box.
    QCOMPARE(static_cast<int>(s.lines().size()), linesBefore + 1);
    QCOMPARE(s.lines().last(), QStringLiteral("SPRING undone: the league file and the player file "
                                              "are back as they were before the last update run."));
    QVERIFY2(s.dialogs.boxes.empty(), qPrintable(s.boxtexts()));
}

// The game's next season, written over the league's files while the window keeps the model it
// read: other rosters, other player-file keys.
void writenextseason(const std::string& folder, const std::string& name) {
    test::TestLeague next = test::standardleague(3, 4, 40);
    next.title = "Next Season";
    next.substitutionSeed = 99;
    std::swap(next.teams[1].ids[0], next.teams[1].ids[5]);
    next.write(folder, name);
}

void FrmMainTest::filesOfAnotherSeasonAreNotWrittenInto() {
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    writeupdatefile(league, 2, s.programFolder, test::changeasowner);
    s.open(league);
    s.selectteam(1);
    writenextseason(s.scratch.path(), "spring");
    const std::string leagueBytes = test::readfile(league);
    const std::string playerBytes = test::readfile(s.scratch.file("spring.pyr"));
    const std::string updateBytes = test::readfile(s.programFolder + "spring.D02");
    s.dialogs.boxes.clear();

    for (const char* command : {"mnu_depthpost", "mnu_update"}) {
        s.trigger(command);
        QVERIFY2(s.dialogs.boxes.size() == 1, command);
        QVERIFY2(
            s.dialogs.boxes[0].text.contains(QStringLiteral("have changed since they were opened")),
            qPrintable(s.boxtexts()));
        s.dialogs.boxes.clear();
    }
    QCOMPARE(test::readfile(league), leagueBytes);
    QCOMPARE(test::readfile(s.scratch.file("spring.pyr")), playerBytes);
    QCOMPARE(test::readfile(s.programFolder + "spring.D02"), updateBytes);
    QVERIFY(!test::fileexists(s.data + "spring.tbf1"));
    QVERIFY(!s.enabled("mnu_undo"));
    QCOMPARE(s.lines().last(), QStringLiteral("SPRING league file loaded"));
}

// Another program (here: another open file description, as another process has) holds the
// league: F12 waits a little, then a box says that another update is running; nothing written.
void FrmMainTest::anotherRunHoldingTheLeagueIsRefused() {
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    writeupdatefile(league, 2, s.programFolder, test::changeasowner);
    s.open(league);
    const std::string leagueBytes = test::readfile(league);
    s.dialogs.boxes.clear();
    io::setlockwait(std::chrono::milliseconds(50));
    auto other = std::make_unique<test::OtherLock>(league, false);
    QVERIFY(other->held());
    s.trigger("mnu_update");
    other.reset();
    io::setlockwait(io::kDefaultLockWait);
    QCOMPARE(s.dialogs.boxes.size(), std::size_t{1});
    QVERIFY2(s.dialogs.boxes[0].text.startsWith(
                 qs(league + ": another update of this league is running")),
             qPrintable(s.boxtexts()));
    QCOMPARE(test::readfile(league), leagueBytes);
    QVERIFY(!test::fileexists(s.data + "spring.tbf1"));
    QVERIFY(!s.enabled("mnu_undo"));

    s.trigger("mnu_update");
    QCOMPARE(s.lines().last(), QStringLiteral("Team 2 succesfully updated!"));
}

#ifdef _WIN32
// On Windows another handle's lock stands for the other process: LockFileEx's locks belong to
// the handle, so this process's own runs wait for it as for another program's.
class OtherRun {
  public:
    explicit OtherRun(const std::string& path)
        : lock_(std::make_unique<test::OtherLock>(path, true)) {}
    bool locked() const { return lock_ != nullptr && lock_->held(); }
    void letgo() { lock_.reset(); }

  private:
    std::unique_ptr<test::OtherLock> lock_;
};
#else
// Another process that holds an exclusive lock on path until told to let go (or until it is
// killed when the test ends early).
class OtherRun {
  public:
    explicit OtherRun(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release_[1]);  // so that the parent's close ends the read below
            io::FileLocks locks;
            const char taken = locks.lockfile(path, io::LockKind::exclusive) ? 'y' : 'n';
            (void)!::write(ready[1], &taken, 1);
            char byte = 0;
            (void)!::read(release_[0], &byte, 1);
            ::_exit(0);
        }
        char taken = 0;
        locked_ = pid_ > 0 && ::read(ready[0], &taken, 1) == 1 && taken == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~OtherRun() {
        letgo();
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);  // ended already, unless the test stopped early
        ::waitpid(pid_, nullptr, 0);
    }
    bool locked() const { return locked_; }
    void letgo() {
        if (release_[1] < 0) return;
        ::close(release_[1]);
        ::close(release_[0]);
        release_[1] = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool locked_ = false;
};
#endif

// While another process holds the league, F12 waits without freezing the window: the clock's
// timers run, a wait cursor and the status panel say what it waits for, and a box offers to
// stop waiting. Stopping gives the refusal as before; when the other run ends first, the
// update goes on.
void FrmMainTest::waitingForAnotherRunKeepsTheWindowAlive_data() {
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("the user stops waiting") << true;
    QTest::newRow("the other run ends") << false;
}

void FrmMainTest::waitingForAnotherRunKeepsTheWindowAlive() {
    QFETCH(bool, giveUp);
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    writeupdatefile(league, 2, s.programFolder, test::changeasowner);
    s.open(league);
    const QString statusBefore = s.status();
    const std::string leagueBytes = test::readfile(league);
    s.dialogs.boxes.clear();
    OtherRun other(league);
    QVERIFY(other.locked());

    int ticks = 0;
    QTimer ticking;
    connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
    ticking.start(10);
    bool seen = false;
    QString label, status;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    int ticksWhileWaiting = 0;
    QTimer::singleShot(300, [&] {
        auto* box = s.window->findChild<QProgressDialog*>(u"dlgLockWait"_s);
        seen = box != nullptr && box->isVisible() && box->isModal();
        label = box != nullptr ? box->labelText() : QString();
        status = s.status();
        cursor = s.window->cursor().shape();
        ticksWhileWaiting = ticks;
        if (giveUp && box != nullptr) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            other.letgo();
        }
    });
    s.trigger("mnu_update");
    ticking.stop();

    QVERIFY(seen);
    QVERIFY2(label.contains(qs(league)), qPrintable(label));
    QCOMPARE(status, u"Waiting for spring.lge"_s);
    QCOMPARE(cursor, Qt::WaitCursor);
    QVERIFY2(ticksWhileWaiting >= 10, qPrintable(QString::number(ticksWhileWaiting)));
    QVERIFY(s.window->findChild<QProgressDialog*>(u"dlgLockWait"_s) == nullptr);
    QCOMPARE(s.window->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(s.status(), statusBefore);
    if (giveUp) {
        QCOMPARE(s.dialogs.boxes.size(), std::size_t{1});
        QVERIFY2(s.dialogs.boxes[0].text.startsWith(
                     qs(league + ": another update of this league is running")),
                 qPrintable(s.boxtexts()));
        QCOMPARE(test::readfile(league), leagueBytes);
        QVERIFY(!s.enabled("mnu_undo"));
    } else {
        QVERIFY2(s.dialogs.boxes.empty(), qPrintable(s.boxtexts()));
        QCOMPARE(s.lines().last(), u"Team 2 succesfully updated!"_s);
        QVERIFY(s.enabled("mnu_undo"));
    }
}

void FrmMainTest::undoOverANewerSeasonAsksFirst() {
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    const std::string player = s.scratch.file("spring.pyr");
    writeupdatefile(league, 2, s.programFolder, test::changeasowner);
    const std::string leagueBefore = test::readfile(league);
    const std::string playerBefore = test::readfile(player);
    s.open(league);
    s.trigger("mnu_update");
    QCOMPARE(s.lines().last(), QStringLiteral("Team 2 succesfully updated!"));
    writenextseason(s.scratch.path(), "spring");
    const std::string leagueNewer = test::readfile(league);
    const std::string playerNewer = test::readfile(player);
    s.dialogs.boxes.clear();

    s.dialogs.answer(QMessageBox::No);
    s.trigger("mnu_undo");
    QCOMPARE(s.dialogs.boxes.size(), std::size_t{1});
    QCOMPARE(s.dialogs.boxes[0].icon, QMessageBox::Question);
    QVERIFY2(
        s.dialogs.boxes[0].text.contains(QStringLiteral("The league has changed since the update")),
        qPrintable(s.boxtexts()));
    QVERIFY(s.dialogs.boxes[0].text.contains(qs(s.data + "spring.tbf1.replaced.1")));
    QCOMPARE(test::readfile(league), leagueNewer);
    QCOMPARE(test::readfile(player), playerNewer);
    QVERIFY(test::fileexists(s.data + "spring.tbf1"));
    QVERIFY(!test::fileexists(s.data + "spring.tbf1.replaced.1"));
    QVERIFY(s.enabled("mnu_undo"));

    s.dialogs.answer(QMessageBox::Yes);
    s.trigger("mnu_undo");
    QVERIFY(s.dialogs.allanswered());
    QCOMPARE(test::readfile(league), leagueBefore);
    QCOMPARE(test::readfile(player), playerBefore);
    QCOMPARE(test::readfile(s.data + "spring.tbf1.replaced.1"), leagueNewer);
    QCOMPARE(test::readfile(s.data + "spring.tbf2.replaced.1"), playerNewer);
    QVERIFY(!test::fileexists(s.data + "spring.tbf1"));
    QVERIFY(!s.enabled("mnu_undo"));
    // The question, then the closing box that names the kept pair.
    QCOMPARE(s.dialogs.boxes.size(), std::size_t{3});
    QVERIFY(s.dialogs.boxes[2].text.contains(qs(s.data + "spring.tbf2.replaced.1")));
    QVERIFY(s.dialogs.unexpected.isEmpty());
}

void FrmMainTest::viewerListsTheSelectedTeamsFile() {
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    QVERIFY(!writeupdatefile(league, 2, s.programFolder, [](UpdateContents&) {}).empty());
    s.open(league);
    QVERIFY(!s.enabled("mnu_compare"));  // team 1 has no file
    s.selectteam(1);
    QVERIFY(s.enabled("mnu_compare"));

    QString caption, frame, heading;
    QStringList lines;
    bool columns = false;
    s.dialogs.then([&](QDialog& dialog) {
        auto* viewer = qobject_cast<FrmViewUpdate*>(&dialog);
        if (viewer == nullptr) return int(QDialog::Rejected);
        caption = viewer->windowTitle();
        frame = viewer->findChild<QGroupBox*>(QStringLiteral("Frame1"))->title();
        auto* label = viewer->findChild<QLabel*>(QStringLiteral("Label1"));
        heading = label->text();
        auto* list = viewer->findChild<QListWidget*>(QStringLiteral("List1"));
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        // The digits, letters and blanks of the heading and the lines.
        columns = linesup(list->font(), lines) && linesup(label->font(), {heading});
        return int(QDialog::Rejected);
    });
    s.trigger("mnu_compare");
    QVERIFY(s.dialogs.allanswered());
    QCOMPARE(caption, QStringLiteral("View DepthPost Data File Contents"));
    QCOMPARE(frame, QStringLiteral("DepthPost Roster"));
    QCOMPARE(heading, QStringLiteral("Id#      Name                         #  Pos Slot"));
    QVERIFY(columns);
    QCOMPARE(lines.size(), 40);  // the 23 empty slots have no line
    // Team 2, slot 1: player 140, jersey 1, position code 1.
    QCOMPARE(lines.first(), QStringLiteral("140      Last2_1, First2_1             1 FB  A"));

    // Back to team 1, which has no file: the command is off again.
    s.selectteam(0);
    QVERIFY(!s.enabled("mnu_compare"));

    // Team 2's file went away after the scan: a box says so, and no viewer opens.
    const std::string file = s.programFolder + "spring.D02";
    QVERIFY(::unlink(file.c_str()) == 0);
    s.selectteam(1);
    QVERIFY(s.enabled("mnu_compare"));
    s.trigger("mnu_compare");
    QVERIFY(s.dialogs.unexpected.isEmpty());
    QCOMPARE(s.dialogs.boxes.size(), std::size_t{1});
    QCOMPARE(s.dialogs.boxes[0].title, QStringLiteral("DepthPost"));
    QVERIFY2(s.dialogs.boxes[0].text.contains(qs(file)), qPrintable(s.boxtexts()));
    QVERIFY(!test::fileexists(file));
}

// What a preview window shows: its caption, note and lines, and, once shown at its first size
// and then made narrower, whether its longest line wraps instead of needing a sideways scroll.
struct PreviewSeen {
    QString caption;
    QString note;
    QStringList lines;
    bool resizable = false;
    bool wraps = false;
    bool columns = false;  // the note and the lines in a font whose characters line up
};

ScriptedDialogs::Handler readpreview(PreviewSeen& seen) {
    return [&seen](QDialog& dialog) {
        auto* preview = qobject_cast<FrmPreviewUpdate*>(&dialog);
        if (preview == nullptr) return int(QDialog::Rejected);
        seen.caption = preview->windowTitle();
        seen.note = preview->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        auto* list = preview->findChild<QListWidget*>(QStringLiteral("List1"));
        for (int i = 0; i < list->count(); ++i) seen.lines << list->item(i)->text();
        seen.columns =
            linesup(list->font(), seen.lines) &&
            linesup(preview->findChild<QLabel*>(QStringLiteral("Label1"))->font(), {seen.note});
        preview->show();
        if (!QTest::qWaitForWindowExposed(preview)) return int(QDialog::Rejected);
        const QSize first = preview->size();
        preview->resize(first.width() / 2 + 40, first.height() + 100);
        QApplication::processEvents();
        seen.resizable = preview->size() == QSize(first.width() / 2 + 40, first.height() + 100);
        int longest = 0;
        for (int i = 1; i < list->count(); ++i) {
            if (list->item(i)->text().size() > list->item(longest)->text().size()) longest = i;
        }
        const int lineHeight = list->visualItemRect(list->item(0)).height();
        seen.wraps = !list->horizontalScrollBar()->isVisible() &&
                     list->visualItemRect(list->item(longest)).height() > lineHeight &&
                     list->visualItemRect(list->item(longest)).right() <= list->viewport()->width();
        return int(QDialog::Rejected);
    };
}

// The preview window shows the command's lines (their words are runlines' and the commands'
// tests'): its caption and note, the lines in a font whose characters line up, and the longest
// line wrapped when the window is made narrower; the message list is left as it was and no box
// shows (the invalid file's box is one of the lines). When the league file cannot be read any
// more, the command's box shows and no preview opens.
void FrmMainTest::previewShowsTheCommandsLinesInItsWindow() {
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    const std::string input = s.programFolder;
    QVERIFY(
        !writeupdatefile(league, 2, input, [](UpdateContents& c) { c.jerseys[3] = 88; }).empty());
    QVERIFY(!writeupdatefile(league, 3, input, [](UpdateContents& c) {
                 c.ids[5] = 104;
                 c.ids[6] = 60000;
             }).empty());
    test::writefile(input + "spring.D04", std::string(100, 'x'));   // not an update file
    test::writefile(input + "spring.D09", std::string(1890, 'x'));  // a team the league lacks
    QVERIFY(!s.enabled("mnu_preview"));
    s.open(league);
    QVERIFY(s.enabled("mnu_update"));
    QVERIFY(s.enabled("mnu_preview"));
    const QStringList linesBefore = s.lines();

    PreviewSeen seen;
    s.dialogs.then(readpreview(seen));
    s.trigger("mnu_preview");
    QVERIFY(s.dialogs.allanswered());
    QVERIFY2(s.dialogs.unexpected.isEmpty(), qPrintable(s.dialogs.unexpected.join(u' ')));
    QCOMPARE(seen.caption, QStringLiteral("Preview Update"));
    QCOMPARE(seen.note, QStringLiteral("What the update run would do. Nothing was written."));
    QCOMPARE(seen.lines.size(), 14);
    QCOMPARE(seen.lines.first(), u"Team 2 would be updated."_s);
    QCOMPARE(seen.lines.last(),
             u"In all: 1 would be updated, 2 would not, 1 of 4 teams sent no "
             u"file, 1 file would be passed over."_s);
    QVERIFY(seen.resizable);
    QVERIFY(seen.wraps);
    QVERIFY(seen.columns);
    QCOMPARE(s.lines(), linesBefore);
    QVERIFY(!s.enabled("mnu_undo"));
    QVERIFY2(s.dialogs.boxes.empty(), qPrintable(s.boxtexts()));

    QVERIFY(::unlink(league.c_str()) == 0);
    s.trigger("mnu_preview");
    QVERIFY2(s.dialogs.unexpected.isEmpty(), qPrintable(s.dialogs.unexpected.join(u' ')));
    QCOMPARE(s.dialogs.boxes.size(), std::size_t{1});
    QVERIFY2(s.dialogs.boxes[0].text.contains(qs(league)), qPrintable(s.boxtexts()));
}

// What the history window showed while it was open, and what pressing Restore did to it.
struct HistorySeen {
    QStringList rows;  // each row's columns, joined by '|'
    QString report;    // the pane with the oldest run chosen
    QStringList rowsAfterRestore;
    bool shown = false;
};

QStringList historyrows(const QTreeWidget* list) {
    QStringList rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QStringList columns;
        for (int column = 0; column < list->columnCount(); ++column) {
            columns << list->topLevelItem(row)->text(column);
        }
        rows << columns.join(u'|');
    }
    return rows;
}

QStringList historyrows(const RunHistory& runs) {
    QStringList rows;
    for (std::size_t i = 0; i < runs.history.entries.size(); ++i) {
        const HistoryColumns c = historycolumns(runs.history.entries[i], runs.since[i]);
        rows << QStringList{qs(c.number),  qs(c.time),    qs(c.inputFolder), qs(c.updated),
                            qs(c.refused), qs(c.skipped), qs(c.since),       qs(c.disk)}
                    .join(u'|');
    }
    return rows;
}

// Reads the history window; with restore, chooses its last (oldest) row first and presses
// Restore League Before This Run.
ScriptedDialogs::Handler readhistory(HistorySeen& seen, bool restore) {
    return [&seen, restore](QDialog& dialog) {
        auto* window = qobject_cast<FrmHistory*>(&dialog);
        if (window == nullptr) return int(QDialog::Rejected);
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) return int(QDialog::Rejected);
        seen.shown = true;
        auto* list = window->findChild<QTreeWidget*>(u"List1"_s);
        auto* pane = window->findChild<QPlainTextEdit*>(u"Text1"_s);
        seen.rows = historyrows(list);
        if (list->topLevelItemCount() > 0) {
            QTreeWidgetItem* oldest = list->topLevelItem(list->topLevelItemCount() - 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(oldest).center());
        }
        seen.report = pane->toPlainText();
        if (restore) {
            QTest::mouseClick(window->findChild<QPushButton*>(u"Command2"_s), Qt::LeftButton);
            seen.rowsAfterRestore = historyrows(list);
        }
        QTest::mouseClick(window->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
        return window->result();
    };
}

// Update History, after Undo Last Update, is on and off with Update League Rosters; it lists
// the open league's kept runs as the store has them, shows the chosen run's report, and its
// Restore puts the league back as it was before that run (asking first when the league has
// changed since).
void FrmMainTest::updateHistoryShowsTheLeaguesRunsAndRestoresOne() {
    Session s;
    QAction* history = s.action("mnu_history");
    QVERIFY(history != nullptr);
    QCOMPARE(history->text(), u"Update History\u2026"_s);
    const QList<QAction*> items = s.find<QMenu>("mnu_commish")->actions();
    QCOMPARE(items.indexOf(history), items.indexOf(s.action("mnu_undo")) + 1);
    QVERIFY(!s.enabled("mnu_update"));
    QVERIFY(!history->isEnabled());

    const std::string league = writeleague(s.scratch.path(), "spring");
    const std::string player = s.scratch.file("spring.pyr");
    const std::string leagueBefore = test::readfile(league);
    const std::string playerBefore = test::readfile(player);
    s.open(league);
    QVERIFY(s.enabled("mnu_update"));
    QVERIFY(history->isEnabled());

    // No run yet.
    HistorySeen none;
    s.dialogs.then(readhistory(none, false));
    s.trigger("mnu_history");
    QVERIFY(none.shown);
    QVERIFY(none.rows.isEmpty());
    QCOMPARE(none.report, QString::fromLatin1(kNoRunsKept));

    // Two runs: team 2's file, then team 3's.
    const std::string file2 = writeupdatefile(
        league, 2, s.programFolder, [](UpdateContents& c) { std::swap(c.ids[1], c.ids[2]); });
    QVERIFY(!file2.empty());
    s.trigger("mnu_update");
    QCOMPARE(s.lines().last(), u"Team 2 succesfully updated!"_s);
    QVERIFY(::unlink(file2.c_str()) == 0);
    QVERIFY(!writeupdatefile(league, 3, s.programFolder, [](UpdateContents& c) {
                 std::swap(c.ids[3], c.ids[4]);
             }).empty());
    s.trigger("mnu_update");
    QCOMPARE(s.lines().last(), u"Team 3 succesfully updated!"_s);
    const RunHistory kept = runhistory(league, s.data);
    QVERIFY2(kept.history.status, kept.history.status.message().c_str());
    QCOMPARE(kept.history.entries.size(), std::size_t{2});
    std::string report;
    QVERIFY(historyreport(kept.history.entries[1], ReportFormat::text, report));

    // Restore before the first run, answered Yes.
    s.dialogs.boxes.clear();
    const int linesBefore = static_cast<int>(s.lines().size());
    HistorySeen seen;
    s.dialogs.then(readhistory(seen, true));
    s.dialogs.answer(QMessageBox::Yes);
    s.trigger("mnu_history");
    QVERIFY(s.dialogs.allanswered());
    QVERIFY2(s.dialogs.unexpected.isEmpty(), qPrintable(s.dialogs.unexpected.join(u' ')));
    QVERIFY2(s.dialogs.underwaitcursor.isEmpty(), qPrintable(s.dialogs.underwaitcursor.join(u' ')));
    QCOMPARE(seen.rows, historyrows(kept));
    QCOMPARE(seen.report, qs(report));
    // The question (the league has changed since run 1), then the box that names where the
    // files it replaced are kept.
    QCOMPARE(s.dialogs.boxes.size(), std::size_t{2});
    QCOMPARE(s.dialogs.boxes[0].icon, QMessageBox::Question);
    QVERIFY2(s.dialogs.boxes[1].text.startsWith(u"The league was put back."_s),
             qPrintable(s.boxtexts()));
    QCOMPARE(test::readfile(league), leagueBefore);
    QCOMPARE(test::readfile(player), playerBefore);
    // The list as the store has it after the restore, and one line in the message list.
    QCOMPARE(seen.rowsAfterRestore, historyrows(runhistory(league, s.data)));
    QVERIFY(seen.rowsAfterRestore != seen.rows);
    QCOMPARE(static_cast<int>(s.lines().size()), linesBefore + 1);
    QVERIFY(!s.enabled("mnu_undo"));
}

void FrmMainTest::browseButtonsSetTheFolders_data() {
    QTest::addColumn<bool>("input");
    QTest::addColumn<bool>("ok");
    QTest::newRow("output folder chosen") << false << true;
    QTest::newRow("output folder cancelled") << false << false;
    QTest::newRow("input folder chosen") << true << true;
    QTest::newRow("input folder cancelled") << true << false;
}

void FrmMainTest::browseButtonsSetTheFolders() {
    QFETCH(bool, input);
    QFETCH(bool, ok);
    Session s;
    const std::string league = writeleague(s.scratch.path(), "spring");
    io::makefolders(s.scratch.file("mail"));
    s.open(league);  // the chooser starts in the league's folder from now on
    const std::string settings = test::readfile(s.settings);

    // Update files for team 1 arrive after the league was opened, in the folder about to be
    // chosen and in the input folder in use: either way the input folder is scanned again.
    writeupdatefile(league, 1, s.scratch.file("mail/"), [](UpdateContents&) {});
    writeupdatefile(league, 1, s.programFolder, [](UpdateContents&) {});

    // The chooser starts in the folder its field shows, the program's; mail lies beside it.
    const std::string scratch = s.scratch.path().substr(0, s.scratch.path().size() - 1);
    ChooserScript chooser(qs(io::nameofpath(scratch)) + u"/mail"_s, ok);
    s.dialogs.then(chooser.handler());
    s.find<QPushButton>(input ? "Command1" : "Command6")->click();
    QVERIFY(s.dialogs.allanswered());
    QVERIFY(s.dialogs.unexpected.isEmpty());
    QCOMPARE(chooser.startFolder, s.program);
    QCOMPARE(chooser.caption, input ? QStringLiteral("Select Source Folder")
                                    : QStringLiteral("Select Destination Folder"));
    QCOMPARE(chooser.instruction,
             input ? QStringLiteral("Select the drive and path to the directory where the "
                                    "DepthPost files to be processed are located.")
                   : QStringLiteral("Select the drive and path to the directory where you would "
                                    "like the completed DepthPost file to be placed."));

    const std::string program = s.programFolder;
    const std::string chosen = ok ? s.scratch.file("mail/") : program;
    QCOMPARE(s.field(input ? "Text3" : "Text2"), qs(chosen));
    QCOMPARE(s.field(input ? "Text2" : "Text3"), qs(program));
    if (ok) {
        QCOMPARE(test::readfile(s.settings), input ? sectiontext("spring", chosen, program, 1)
                                                   : sectiontext("spring", program, chosen, 1));
    } else {
        QCOMPARE(test::readfile(s.settings), settings);
    }
    // The scan after the input folder's chooser marks team 1, and View follows at once; the
    // output folder's does not scan.
    QCOMPARE(s.window->state().league.team(1).hasUpdate, input);
    QCOMPARE(s.enabled("mnu_compare"), input);
    s.selectteam(1);
    s.selectteam(0);
    QCOMPARE(s.enabled("mnu_compare"), input);
}

void FrmMainTest::aboutOpensTheAboutBox() {
    Session s;
    QString caption;
    s.dialogs.then([&](QDialog& dialog) {
        caption = dialog.objectName() + "|" + dialog.windowTitle();
        return int(QDialog::Accepted);
    });
    s.trigger("mnuHelpAbout");
    QCOMPARE(caption, QStringLiteral("frmAbout|About DepthPost"));
}

QTEST_MAIN(FrmMainTest)
#include "frmmain_test.moc"
