// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser, the About box and the update history driven through their own widgets:
// clicks, double clicks, the drive list and the keyboard.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/files.h"
#include "io/places.h"
#include "io/text.h"
#include "program/folderchooser.h"
#include "program/version.h"
#include "shell/dialogs.h"
#include "shell/frmabout.h"
#include "shell/frmhistory.h"
#include "shell/frmpreviewupdate.h"
#include "shell/frmviewupdate.h"
#include "shell/newdirfrm.h"
#include "shell/programicon.h"
#include "shell/programstyle.h"
#include "support/scratch.h"
#include "updates/applyupdates.h"
#include "windowtesting.h"

using namespace dp;
using dp::test::ScriptedDialogs;
using namespace Qt::Literals::StringLiterals;

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QTreeWidgetItem* folderitem(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A scratch folder with the process's current folder a/ (subfolders b and c) and a folder
// "drive" (subfolder x) that the chooser is told is a mounted file system.
struct ChooserPlace {
    test::ScratchFolder scratch;
    std::string top = chooserpath(scratch.path());
    // The root of the scratch folder's drive: "/", or "C:\\" on Windows.
    std::string root = driveoffolder({}, top);

    ChooserPlace() {
        for (const char* folder : {"a/b", "a/c", "a/.hidden", "drive/x"}) {
            std::filesystem::create_directories(scratch.file(folder));
        }
        if (!io::setcurrentfolder(scratch.file("a"))) std::abort();
    }
    ~ChooserPlace() { (void)io::setcurrentfolder(root); }

    // A path of the table below: "<root>" is the root, anything else is relative to the
    // scratch folder ('/' between its parts).
    std::string path(const QString& relative) const {
        if (relative == QStringLiteral("<root>")) return root;
        if (relative.isEmpty()) return {};
        return chooserpath(scratch.file(relative.toStdString()));
    }
};

// A run of a league of three teams: its files in the order handled, as outcome and reason.
HistoryEntry historyrun(int number, std::int64_t time, const std::string& inputFolder,
                        std::vector<HistoryFile> files) {
    HistoryEntry entry;
    entry.number = number;
    entry.path = "/leagues/spring.history/run-" + std::to_string(number);
    entry.time = time;
    entry.leagueFile = "/leagues/spring.lge";
    entry.playerFile = "/leagues/spring.pyr";
    entry.inputFolder = inputFolder;
    entry.files = std::move(files);
    entry.diskBytes = 1000 * number + 412;
    return entry;
}

HistoryFile historyfile(int team, const char* name, FileOutcome outcome, FileReason reason) {
    return {"spring.D0" + std::to_string(team), team, name, static_cast<int>(outcome),
            static_cast<int>(reason)};
}

// Three runs, newest first, and a report for each.
struct HandMadeHistory : HistorySource {
    RunHistory runs;
    std::map<int, std::string> reports;
    int loads = 0;
    std::vector<int> asked;     // the runs whose report was asked for, in order
    std::vector<int> restored;  // the runs put back

    HandMadeHistory() {
        const HistoryFile updated2 =
            historyfile(2, "Bears", FileOutcome::applied, FileReason::updated);
        const HistoryFile updated3 =
            historyfile(3, "Lions", FileOutcome::applied, FileReason::updated);
        const HistoryFile refused1 =
            historyfile(1, "Hawks", FileOutcome::refused, FileReason::playersDiffer);
        const HistoryFile skipped9 = historyfile(9, "", FileOutcome::skipped, FileReason::notATeam);
        runs.history.entries = {
            historyrun(3, 1799300000, "/mail/week 3/", {updated2, updated3}),
            historyrun(2, 1798700000, "/mail/week 2/", {refused1, updated3, skipped9}),
            historyrun(1, 1798100000, "/mail/week 1/", {updated2}),
        };
        runs.since = {LeagueSince::asLeft, LeagueSince::changed, LeagueSince::unknown};
        reports = {{3, "Run 3\nTeam 2 updated.\nTeam 3 updated.\n"},
                   {2, "Run 2\nTeam 1 was not updated.\n"},
                   {1, "Run 1\nTeam 2 updated.\n"}};
    }

    RunHistory load() override {
        ++loads;
        return runs;
    }
    std::string report(int number) override {
        asked.push_back(number);
        const auto found = reports.find(number);
        return found == reports.end() ? std::string() : found->second;
    }
    // The league as it was before the run: the run's "since" says so, the later runs' that the
    // league has changed since they left it.
    void restore(int number) override {
        restored.push_back(number);
        for (std::size_t i = 0; i < runs.history.entries.size(); ++i) {
            const int run = runs.history.entries[i].number;
            if (run >= number) {
                runs.since[i] = run == number ? LeagueSince::asBefore : LeagueSince::changed;
            }
        }
    }
};

QStringList columntexts(const HistoryColumns& columns) {
    return {qs(columns.number),  qs(columns.time),    qs(columns.inputFolder), qs(columns.updated),
            qs(columns.refused), qs(columns.skipped), qs(columns.since),       qs(columns.disk)};
}

QStringList rowtexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int column = 0; column < item->columnCount(); ++column) texts << item->text(column);
    return texts;
}

QString teamtext(const HistoryEntry& entry) {
    QStringList lines;
    for (const std::string& line : historyteamlines(entry)) lines << qs(line);
    return lines.join(u'\n');
}

// The parts of the history window a test reads and presses.
struct HistoryWindow {
    FrmHistory& window;
    QTreeWidget* list = window.findChild<QTreeWidget*>(u"List1"_s);
    QLabel* unread = window.findChild<QLabel*>(u"Label1"_s);
    QLabel* teams = window.findChild<QLabel*>(u"Label2"_s);
    QPlainTextEdit* pane = window.findChild<QPlainTextEdit*>(u"Text1"_s);
    QPushButton* copy = window.findChild<QPushButton*>(u"Command1"_s);
    QPushButton* restore = window.findChild<QPushButton*>(u"Command2"_s);
    QPushButton* close = window.findChild<QPushButton*>(u"Command3"_s);

    bool whole() const {
        return list != nullptr && unread != nullptr && teams != nullptr && pane != nullptr &&
               copy != nullptr && restore != nullptr && close != nullptr;
    }
    void clickrow(int row) const {
        QTreeWidgetItem* item = list->topLevelItem(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
};

}  // namespace

class WindowsTest : public QObject {
    Q_OBJECT

  public:
    static void initMain() { test::usetestfonts(); }

  private Q_SLOTS:
    void chooserShowsTheOpenFoldersTreeAndItsTexts();
    void chooserReturnsTheOpenFolder_data();
    void chooserReturnsTheOpenFolder();
    void chooserOpensCentredOnTheScreen();
    void chooserShowsWhereItIsTenFoldersDown();
    void aboutBoxShowsTheProgram();
    void programIconDrawsEachSizeWhenAsked();
    void programStyleGivesTheOverflowIconOfItsStyle();
    void historyListsTheRunsAndShowsTheChosenRunsReport();
    void historyRestoresTheChosenRunAndListsTheRunsAgain();
    void historyWithoutARunOrWithUnreadEntries_data();
    void historyWithoutARunOrWithUnreadEntries();
    void everyDialogStaysADialog();
    void systemInfoStartsAToolOrSaysItCannot_data();
    void systemInfoStartsAToolOrSaysItCannot();
};

void WindowsTest::chooserShowsTheOpenFoldersTreeAndItsTexts() {
    ChooserPlace place;
    ScriptedDialogs dialogs;
    NewDirFrm chooser(dialogs, FolderMode::source, DriveFolders{}, nullptr,
                      {place.root, place.path(QStringLiteral("drive"))});
    QCOMPARE(chooser.objectName(), QStringLiteral("newdirfrm"));
    QCOMPARE(chooser.windowTitle(), QStringLiteral("Select Source Folder"));
    QVERIFY(!(chooser.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(chooser.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(chooser.minimumSize(), chooser.maximumSize());
    QCOMPARE(chooser.choice().code, kFolderNotAnswered);
    for (const char* name : {"Command1", "Command2"}) {
        auto* button = chooser.findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY(!button->isDefault() && !button->autoDefault());
    }
    QCOMPARE(chooser.findChild<QPushButton*>(QStringLiteral("Command1"))->text(),
             QStringLiteral("O.K."));
    QCOMPARE(chooser.findChild<QPushButton*>(QStringLiteral("Command2"))->text(),
             QStringLiteral("Cancel"));
    auto* label = chooser.findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(label->wordWrap());

    auto* drive1 = chooser.findChild<QComboBox*>(QStringLiteral("Drive1"));
    QCOMPARE(drive1->count(), 2);
    QCOMPARE(drive1->currentText(), qs(place.root));

    // From the root down to a, which is highlighted, with its visible subfolders below it.
    auto* dir1 = chooser.findChild<QTreeWidget*>(QStringLiteral("Dir1"));
    QCOMPARE(dir1->topLevelItemCount(), 1);
    QTreeWidgetItem* item = dir1->topLevelItem(0);
    QCOMPARE(item->text(0), qs(place.root));
    QStringList chain;
    while (item->childCount() == 1) {
        item = item->child(0);
        chain << item->text(0);
    }
    QCOMPARE(chain.join(QChar::fromLatin1(io::pathseparator())),
             qs(place.path(QStringLiteral("a")).substr(place.root.size())));
    QCOMPARE(dir1->currentItem(), item);
    QStringList below;
    for (int i = 0; i < item->childCount(); ++i) below << item->child(i)->text(0);
    QCOMPARE(below, (QStringList{"b", "c"}));
}

void WindowsTest::chooserOpensCentredOnTheScreen() {
    ChooserPlace place;
    ScriptedDialogs dialogs;
    NewDirFrm chooser(dialogs, FolderMode::source, DriveFolders{}, nullptr,
                      {place.root, place.path(QStringLiteral("drive"))});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint off = chooser.frameGeometry().center() - screen.center();
    QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1,
             qPrintable(QStringLiteral("off the centre by %1, %2").arg(off.x()).arg(off.y())));
}

void WindowsTest::chooserReturnsTheOpenFolder_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("secondDrive");  // in the scratch folder
    QTest::addColumn<QString>("notedFolder");  // noted as current on its drive before
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("boxes");

    const QString drive = QStringLiteral("drive");
    QTest::newRow("O.K. at once: where it started")
        << QStringList{"ok"} << drive << QString() << kFolderChosen << "a" << 0;
    QTest::newRow("a single click only highlights")
        << QStringList{"click:b", "ok"} << drive << QString() << kFolderChosen << "a" << 0;
    QTest::newRow("a double click opens")
        << QStringList{"double:b", "ok"} << drive << QString() << kFolderChosen << "a/b" << 0;
    QTest::newRow("Enter opens the highlighted folder")
        << QStringList{"click:c", "enter", "ok"} << drive << QString() << kFolderChosen << "a/c"
        << 0;
    QTest::newRow("the root keeps its slash") << QStringList{"double:<root>", "ok"} << drive
                                              << QString() << kFolderChosen << "<root>" << 0;
    QTest::newRow("another drive: its mount point")
        << QStringList{"drive:1", "ok"} << drive << QString() << kFolderChosen << "drive" << 0;
    QTest::newRow("another drive: the folder last current on it")
        << QStringList{"drive:1", "ok"} << drive << "drive/x" << kFolderChosen << "drive/x" << 0;
    QTest::newRow("back on the first drive: the process's current folder")
        << QStringList{"double:b", "drive:1", "drive:0", "ok"} << drive << QString()
        << kFolderChosen << "a" << 0;
    QTest::newRow("Esc does nothing") << QStringList{"double:b", "esc", "ok"} << drive << QString()
                                      << kFolderChosen << "a/b" << 0;
    QTest::newRow("Cancel after moving") << QStringList{"double:b", "drive:1", "cancel"} << drive
                                         << QString() << kFolderCancelled << QString() << 0;
    QTest::newRow("a drive that cannot be read keeps the folder shown")
        << QStringList{"double:b", "drive:1", "ok"} << "gone" << QString() << kFolderChosen << "a/b"
        << 1;
}

// Ten folders down, started at the folder a field shows: the open folder's whole path below the
// list, its name scrolled into view, and drawn apart from a folder that is only highlighted.
void WindowsTest::chooserShowsWhereItIsTenFoldersDown() {
    ChooserPlace place;
    std::string below = "a";
#ifdef _WIN32
    // Windows' paths end at 260 characters.
    const std::string prefix = "long-folder-name-";
#else
    const std::string prefix = "folder-with-a-long-name-";
#endif
    for (int i = 0; i < 10; ++i) below += "/" + prefix + std::to_string(i);
    const std::string deep = place.path(QString::fromStdString(below));
    std::filesystem::create_directories(place.scratch.file(below + "/inside"));
    ScriptedDialogs dialogs;
    NewDirFrm chooser(dialogs, FolderMode::source, DriveFolders{}, nullptr, {place.root},
                      io::withseparator(deep));
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QCOMPARE(chooser.openfolder(), deep);
    auto* label2 = chooser.findChild<QLabel*>(QStringLiteral("Label2"));
    QVERIFY(label2 != nullptr && label2->isVisible());
    QCOMPARE(label2->text().remove(QChar(0x200B)), qs(deep));
    // The whole path fits the label's lines.
    QVERIFY(label2->heightForWidth(label2->width()) <= label2->height());

    auto* dir1 = chooser.findChild<QTreeWidget*>(QStringLiteral("Dir1"));
    QTreeWidgetItem* open = folderitem(dir1, qs(prefix + "9"));
    QTreeWidgetItem* inside = folderitem(dir1, QStringLiteral("inside"));
    QVERIFY(open != nullptr && inside != nullptr);
    const QRect name = dir1->visualItemRect(open);
    QVERIFY2(name.left() >= 0 && name.left() < dir1->viewport()->width() / 2,
             qPrintable(QString::number(name.left())));
    QVERIFY(open->font(0).bold());
    // Its subfolder is in view below it, not under the list's lower edge.
    const QRect under = dir1->visualItemRect(inside);
    QVERIFY2(
        under.top() > name.top() && under.bottom() < dir1->viewport()->height(),
        qPrintable(QStringLiteral("%1 of %2").arg(under.bottom()).arg(dir1->viewport()->height())));
    QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, test::onitemname(dir1, inside));
    QCOMPARE(dir1->currentItem(), inside);
    QVERIFY(!inside->font(0).bold());
    QVERIFY(open->font(0).bold());
    QCOMPARE(chooser.openfolder(), deep);

    // A start folder that is not there: the process's current folder, as before.
    NewDirFrm fallback(dialogs, FolderMode::source, DriveFolders{}, nullptr, {place.root},
                       place.scratch.file("gone/"));
    QCOMPARE(fallback.openfolder(), place.path(QStringLiteral("a")));
    QVERIFY(dialogs.boxes.empty());
}

void WindowsTest::chooserReturnsTheOpenFolder() {
    QFETCH(QStringList, steps);
    QFETCH(QString, secondDrive);
    QFETCH(QString, notedFolder);
    QFETCH(int, code);
    QFETCH(QString, path);
    QFETCH(int, boxes);

    ChooserPlace place;
    ScriptedDialogs dialogs;
    DriveFolders noted;
    if (!notedFolder.isEmpty()) noted.notecurrentfolder(place.path(notedFolder));
    NewDirFrm chooser(dialogs, FolderMode::destination, noted, nullptr,
                      {place.root, place.path(secondDrive)});
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    auto* dir1 = chooser.findChild<QTreeWidget*>(QStringLiteral("Dir1"));
    auto* drive1 = chooser.findChild<QComboBox*>(QStringLiteral("Drive1"));

    for (const QString& step : steps) {
        const QString what = step.section(':', 0, 0);
        QString arg = step.section(':', 1);
        if (arg == QStringLiteral("<root>")) arg = qs(place.root);
        if (what == QStringLiteral("click") || what == QStringLiteral("double")) {
            QTreeWidgetItem* item = folderitem(dir1, arg);
            QVERIFY2(item != nullptr, qPrintable(step));
            dir1->scrollToItem(item);  // as the user scrolls to it
            const QPoint where = test::onitemname(dir1, item);
            QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, where);
            if (what == QStringLiteral("double")) {
                QTest::mouseDClick(dir1->viewport(), Qt::LeftButton, {}, where);
            }
        } else if (what == QStringLiteral("enter")) {
            QTest::keyClick(dir1, Qt::Key_Return);
        } else if (what == QStringLiteral("drive")) {
            const int moves = arg.toInt() - drive1->currentIndex();
            for (int i = 0; i < std::abs(moves); ++i) {
                QTest::keyClick(drive1, moves > 0 ? Qt::Key_Down : Qt::Key_Up);
            }
        } else if (what == QStringLiteral("esc")) {
            QTest::keyClick(&chooser, Qt::Key_Escape);
            QVERIFY(chooser.isVisible());
            QCOMPARE(chooser.choice().code, kFolderNotAnswered);
        } else {
            const bool ok = what == QStringLiteral("ok");
            QTest::mouseClick(chooser.findChild<QPushButton*>(ok ? QStringLiteral("Command1")
                                                                 : QStringLiteral("Command2")),
                              Qt::LeftButton);
        }
    }

    QVERIFY(!chooser.isVisible());
    QCOMPARE(chooser.choice().code, code);
    QCOMPARE(qs(chooser.choice().path), qs(place.path(path)));
    QCOMPARE(static_cast<int>(dialogs.boxes.size()), boxes);
    if (boxes > 0) {
        QCOMPARE(dialogs.boxes[0].title, QStringLiteral("DepthPost"));
        QVERIFY(dialogs.boxes[0].text.contains(qs(place.path(secondDrive))));
        QCOMPARE(drive1->currentIndex(), 0);  // the drive list went back as well
    }
}

void WindowsTest::historyListsTheRunsAndShowsTheChosenRunsReport() {
    HandMadeHistory source;
    FrmHistory window(source);
    HistoryWindow w{window};
    QVERIFY(w.whole());
    QCOMPARE(window.objectName(), u"frmHistory"_s);
    QCOMPARE(window.windowTitle(), u"Update History"_s);
    QVERIFY(window.minimumSize() != window.maximumSize());
    QCOMPARE(w.copy->text(), u"Copy Report"_s);
    QCOMPARE(w.restore->text(), u"Restore League Before This Run"_s);
    QCOMPARE(w.close->text(), u"Close"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // One row a run, newest first, in the columns the command line prints.
    QCOMPARE(w.list->columnCount(), 8);
    QCOMPARE(rowtexts(w.list->headerItem()), columntexts(historyheadings()));
    const std::vector<HistoryEntry>& entries = source.runs.history.entries;
    QCOMPARE(w.list->topLevelItemCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const auto i = static_cast<std::size_t>(row);
        QCOMPARE(rowtexts(w.list->topLevelItem(row)),
                 columntexts(historycolumns(entries[i], source.runs.since[i])));
    }
    QVERIFY(!w.unread->isVisible());

    // The newest is chosen: its teams and its report, read-only, in a fixed-pitch font.
    QCOMPARE(window.chosenrun(), 3);
    QCOMPARE(w.teams->text(), teamtext(entries[0]));
    QCOMPARE(w.pane->toPlainText(), qs(source.reports[3]));
    QVERIFY(w.pane->isReadOnly());
    QVERIFY(QFontInfo(w.pane->font()).fixedPitch());
    QCOMPARE(w.pane->font(), viewerfont());
    QVERIFY(w.copy->isEnabled() && w.restore->isEnabled());

    // A click on the oldest shows its run; the keyboard goes back up.
    w.clickrow(2);
    QCOMPARE(window.chosenrun(), 1);
    QCOMPARE(w.teams->text(), teamtext(entries[2]));
    QCOMPARE(w.pane->toPlainText(), qs(source.reports[1]));
    QTest::keyClick(w.list, Qt::Key_Up);
    QCOMPARE(window.chosenrun(), 2);
    QCOMPARE(w.teams->text(), teamtext(entries[1]));
    QCOMPARE(w.pane->toPlainText(), qs(source.reports[2]));

    // Copy Report puts the shown report on the clipboard.
    QApplication::clipboard()->setText(u"before"_s);
    QTest::mouseClick(w.copy, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), qs(source.reports[2]));

    // Each report is made once while the user moves through the list.
    w.clickrow(0);
    QCOMPARE(w.pane->toPlainText(), qs(source.reports[3]));
    QCOMPARE(source.asked, (std::vector<int>{3, 1, 2}));
    QVERIFY(source.restored.empty());
    QCOMPARE(source.loads, 1);

    QTest::mouseClick(w.close, Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

void WindowsTest::historyRestoresTheChosenRunAndListsTheRunsAgain() {
    HandMadeHistory source;
    FrmHistory window(source);
    HistoryWindow w{window};
    QVERIFY(w.whole());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    w.clickrow(1);
    QCOMPARE(window.chosenrun(), 2);

    QTest::mouseClick(w.restore, Qt::LeftButton);
    QCOMPARE(source.restored, std::vector<int>{2});
    QCOMPARE(source.loads, 2);
    // The list as loaded again: what the league holds since each run, the same run chosen.
    const std::vector<HistoryEntry>& entries = source.runs.history.entries;
    QCOMPARE(w.list->topLevelItemCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const auto i = static_cast<std::size_t>(row);
        QCOMPARE(rowtexts(w.list->topLevelItem(row)),
                 columntexts(historycolumns(entries[i], source.runs.since[i])));
    }
    QCOMPARE(w.list->topLevelItem(1)->text(6),
             qs(historycolumns(entries[1], LeagueSince::asBefore).since));
    QCOMPARE(window.chosenrun(), 2);
    QCOMPARE(w.pane->toPlainText(), qs(source.reports[2]));

    // A run the reload no longer has: the newest is chosen.
    source.runs.history.entries.erase(source.runs.history.entries.begin() + 2);
    source.runs.since.pop_back();
    w.clickrow(2);
    QTest::mouseClick(w.restore, Qt::LeftButton);
    QCOMPARE(source.restored, (std::vector<int>{2, 1}));
    QCOMPARE(w.list->topLevelItemCount(), 2);
    QCOMPARE(window.chosenrun(), 3);
    QCOMPARE(w.pane->toPlainText(), qs(source.reports[3]));
}

void WindowsTest::historyWithoutARunOrWithUnreadEntries_data() {
    QTest::addColumn<int>("runs");        // of the hand-made three, the newest first
    QTest::addColumn<bool>("reports");    // the source can make them
    QTest::addColumn<QString>("status");  // why the history could not be read at all
    QTest::addColumn<QStringList>("damaged");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("unread");  // Label1, under the list; empty: hidden
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("restore");

    const QString damaged2 = u"/leagues/spring.history/run-0002: not a whole entry"_s;
    const QString damaged5 = u"/leagues/spring.history/run-0005: its league print differs"_s;
    const QString report3 = u"Run 3\nTeam 2 updated.\nTeam 3 updated.\n"_s;
    QTest::newRow("no run kept") << 0 << true << QString() << QStringList()
                                 << QString::fromLatin1(kNoRunsKept) << QString() << false << false;
    QTest::newRow("only entries that cannot be read")
        << 0 << true << QString() << QStringList{damaged2, damaged5}
        << u"These kept runs could not be read:\n"_s + damaged2 + u'\n' + damaged5 << QString()
        << false << false;
    QTest::newRow("a history that cannot be listed")
        << 0 << true << u"/leagues/spring.history: another user may write in it"_s << QStringList()
        << u"/leagues/spring.history: another user may write in it"_s << QString() << false
        << false;
    QTest::newRow("an entry that cannot be read beside runs")
        << 1 << true << QString() << QStringList{damaged2} << report3
        << u"This kept run could not be read:\n"_s + damaged2 << true << true;
    QTest::newRow("a run whose report cannot be made")
        << 1 << false << QString() << QStringList() << u"The report of run 3 could not be made."_s
        << QString() << false << true;
}

void WindowsTest::historyWithoutARunOrWithUnreadEntries() {
    QFETCH(int, runs);
    QFETCH(bool, reports);
    QFETCH(QString, status);
    QFETCH(QStringList, damaged);
    QFETCH(QString, pane);
    QFETCH(QString, unread);
    QFETCH(bool, copy);
    QFETCH(bool, restore);

    HandMadeHistory source;
    source.runs.history.entries.resize(static_cast<std::size_t>(runs));
    source.runs.since.resize(static_cast<std::size_t>(runs));
    if (!reports) source.reports.clear();
    if (!status.isEmpty()) source.runs.history.status = Status::error(status.toStdString());
    for (const QString& line : damaged) source.runs.history.damaged.push_back(line.toStdString());
    FrmHistory window(source);
    HistoryWindow w{window};
    QVERIFY(w.whole());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(w.list->topLevelItemCount(), runs);
    QCOMPARE(w.pane->toPlainText(), pane);
    QCOMPARE(w.unread->isVisible(), !unread.isEmpty());
    if (!unread.isEmpty()) QCOMPARE(w.unread->text(), unread);
    QCOMPARE(w.copy->isEnabled(), copy);
    QCOMPARE(w.restore->isEnabled(), restore);
    if (runs == 0) {
        QCOMPARE(window.chosenrun(), 0);
        QVERIFY(!w.teams->isVisible());
        QVERIFY(source.asked.empty());
    }
}

// Every modal window, as the program runs it: a dialog window without minimize or maximize
// buttons (a message box keeps its close button), and minimizing it (a window manager may
// offer it anyway) brings it and the main window back at once.
void WindowsTest::everyDialogStaysADialog() {
    ScriptedDialogs dialogs;
    QMainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("DepthPost"), QStringLiteral("text"),
                    QMessageBox::Ok, &main);
    FrmViewUpdate viewer({"a line"}, &main);
    FrmPreviewUpdate preview({"a line"}, &main);
    FrmAbout about(dialogs, &main);
    NewDirFrm chooser(dialogs, FolderMode::source, DriveFolders{}, &main, machinedrives());
    HandMadeHistory source;
    FrmHistory history(source, &main);
    for (QDialog* dialog :
         std::initializer_list<QDialog*>{&box, &viewer, &preview, &about, &chooser, &history}) {
        const QByteArray name = dialog->metaObject()->className();
        const bool closable = dialog == &box || (dialog->windowFlags() & Qt::WindowCloseButtonHint);
        keepasdialog(*dialog);
        const Qt::WindowFlags flags = dialog->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closable);

        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        main.setWindowState(Qt::WindowMinimized);
        dialog->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY2(!dialog->isMinimized(), name.constData());
        QVERIFY2(!main.isMinimized(), name.constData());
        dialog->hide();
    }
}

void WindowsTest::programIconDrawsEachSizeWhenAsked() {
    const QIcon icon = programicon();
    const QList<QSize> sizes = icon.availableSizes();
    QCOMPARE(sizes.size(), 7);
    for (const QSize& size : sizes) {
        QCOMPARE(icon.pixmap(size).size(), size);  // each built-in image is found
        // The pixmap of the theme's image (the desktop's icon), pixel for pixel.
        const QImage theme(QStringLiteral(":/theme/%1x%1/apps/depthpost.png").arg(size.width()));
        QVERIFY(!theme.isNull());
        QCOMPARE(icon.pixmap(size).toImage(), QPixmap::fromImage(theme).toImage());
    }
    QCOMPARE(icon.pixmap(QSize(20, 20)).size(), QSize(20, 20));  // the next larger, made smaller
    QCOMPARE(icon.pixmap(QSize(600, 600)).size(), QSize(256, 256));  // the largest, as it is
}

void WindowsTest::programStyleGivesTheOverflowIconOfItsStyle() {
    // The program's style over the style Qt chose, beside a second copy of that style.
    const QString name = QApplication::style()->name();
    ProgramStyle program(QStyleFactory::create(name));
    std::unique_ptr<QStyle> chosen(QStyleFactory::create(name));
    QVERIFY(chosen != nullptr);
    QMenuBar bar;
    const auto which = QStyle::SP_ToolBarHorizontalExtensionButton;
    const QIcon deferred = program.standardIcon(which, nullptr, &bar);
    const QIcon expected = chosen->standardIcon(which, nullptr, &bar);
    QCOMPARE(deferred.isNull(), expected.isNull());
    QCOMPARE(deferred.availableSizes(), expected.availableSizes());
    const auto image = [](const QPixmap& pixmap) { return pixmap.toImage(); };
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        for (const int side : {4, 8, 12, 16, 20, 32, 48}) {
            const QSize size(side, side);
            const QByteArray what = QByteArray::number(side) + " mode " + QByteArray::number(mode);
            QVERIFY2(deferred.actualSize(size, mode) == expected.actualSize(size, mode), what);
            QVERIFY2(image(deferred.pixmap(size, mode)) == image(expected.pixmap(size, mode)),
                     what);
            QVERIFY2(
                image(deferred.pixmap(size, 2.0, mode)) == image(expected.pixmap(size, 2.0, mode)),
                what);
            // Drawn into a button's rectangle, at the screen's ratio and at twice it.
            for (const qreal ratio : {1.0, 2.0}) {
                QImage drawn[2];
                for (int i = 0; i < 2; ++i) {
                    drawn[i] = QImage(QSize(50, 30) * ratio, QImage::Format_ARGB32_Premultiplied);
                    drawn[i].setDevicePixelRatio(ratio);
                    drawn[i].fill(Qt::transparent);
                    QPainter painter(&drawn[i]);
                    (i == 0 ? deferred : expected)
                        .paint(&painter, QRect(3, 2, side, side), Qt::AlignCenter, mode);
                }
                QVERIFY2(drawn[0] == drawn[1], what + " ratio " + QByteArray::number(ratio));
            }
        }
    }
    // Every other icon is the style's at once.
    const auto warning = QStyle::SP_MessageBoxWarning;
    QVERIFY(image(program.standardIcon(warning, nullptr, nullptr).pixmap(32)) ==
            image(chosen->standardIcon(warning, nullptr, nullptr).pixmap(32)));
}

void WindowsTest::aboutBoxShowsTheProgram() {
    ScriptedDialogs dialogs;
    FrmAbout about(dialogs);
    QCOMPARE(about.objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(about.windowTitle(), QStringLiteral("About DepthPost"));
    // The version as the build has it, its three numbers apart.
    const std::string version = "Version " + std::to_string(kVersionMajor) + "." +
                                std::to_string(kVersionMinor) + "." +
                                std::to_string(kVersionRevision);
    const struct {
        const char* name;
        const char* text;
    } labels[] = {
        {"lblTitle", "DepthPost"},
        {"lblVersion", version.c_str()},
        {"lblDescription",
         "DepthPost is a utility that will allow league commissioners to quickly and correctly "
         "update each and every teams roster dealing with player depth, A/O/I slots, name "
         "changes, jersey number changes, and positional changes such as DT to DE. "},
    };
    for (const auto& label : labels) {
        auto* widget = about.findChild<QLabel*>(QString::fromLatin1(label.name));
        QVERIFY2(widget != nullptr, label.name);
        QCOMPARE(widget->text(), QString::fromLatin1(label.text));
    }
    QVERIFY(about.findChild<QLabel*>(QStringLiteral("lblDescription"))->wordWrap());
    QVERIFY(!about.findChild<QLabel*>(QStringLiteral("picIcon"))->pixmap().isNull());
    QCOMPARE(about.findChild<QFrame*>(QStringLiteral("Line1"))->frameShadow(), QFrame::Sunken);
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    QCOMPARE(about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(),
             QStringLiteral("&System Info..."));
    QCOMPARE(about.minimumSize(), about.maximumSize());

    // Esc presses OK, and so does Enter.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        about.setResult(-1);
        QTest::keyClick(&about, key);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }
}

void WindowsTest::systemInfoStartsAToolOrSaysItCannot_data() {
    QTest::addColumn<QString>("tool");  // what the finder gives
    QTest::addColumn<bool>("box");
    QTest::newRow("none found") << QString() << true;
    QTest::newRow("one that cannot be started") << QStringLiteral("<missing>") << true;
    QTest::newRow("the one found is started") << QStringLiteral("<installed>") << false;
}

void WindowsTest::systemInfoStartsAToolOrSaysItCannot() {
    QFETCH(QString, tool);
    QFETCH(bool, box);
    test::ScratchFolder scratch;
    if (tool == QStringLiteral("<missing>")) tool = qs(scratch.file("no-such-tool"));
    if (tool == QStringLiteral("<installed>")) {
        // A program that ends at once.
#ifdef _WIN32
        // Beside this test program.
        tool = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                        QStringLiteral("/quietprogram.exe"));
#else
        tool =
            firstprogramonpath({QStringLiteral("depthpost-no-such-tool"), QStringLiteral("true")});
#endif
        QVERIFY(!tool.isEmpty());
    }
    ScriptedDialogs dialogs;
    FrmAbout about(dialogs, nullptr, [tool] { return tool; });
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);
    QVERIFY(about.isVisible());  // the About box stays open either way
    QCOMPARE(dialogs.boxes.size(), std::size_t{box ? 1u : 0u});
    if (box) {
        QCOMPARE(dialogs.boxes[0].title, QStringLiteral("DepthPost"));
        QCOMPARE(dialogs.boxes[0].text,
                 QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(dialogs.boxes[0].icon, QMessageBox::NoIcon);
    }
}

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
