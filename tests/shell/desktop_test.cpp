// SPDX-License-Identifier: GPL-3.0-or-later
// The window program at home on a desktop: the LEAGUE argument and a league file dropped onto
// the main window open as File > Open League File does, the window keeps its size whatever
// the league's title, the frames' lines keep clear of their controls, the message list copies
// its selected lines, and the folder chooser shows deep folders whole.
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "io/files.h"
#include "io/places.h"
#include "io/text.h"
#include "shell/arguments.h"
#include "shell/frmmain.h"
#include "shell/newdirfrm.h"
#include "shell/programicon.h"
#include "shell/statuspanel.h"
#include "support/scratch.h"
#include "windowtesting.h"

using namespace dp;

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A main window over a scratch folder, whose boxes are recorded.
struct Window {
    test::ScratchFolder scratch;
    std::string program = scratch.file("program");
    std::string data = scratch.file("data/");
    test::ScriptedDialogs dialogs;
    std::unique_ptr<FrmMain> window;

    Window() {
        io::makefolders(program);
        window = std::make_unique<FrmMain>(dialogs,
                                           ProgramPlaces{program, data + "depthpost.ini", data});
    }
    template <typename T>
    T* find(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QStringList lines() const {
        QStringList out;
        const auto* list = find<QListWidget>("List1");
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    bool showandactivate() const {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) return false;
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
};

// A four-team league with the given title, written as folder + name + ".lge" and ".pyr".
std::string writeleague(const std::string& folder, const std::string& name,
                        const std::string& title = "Test League") {
    test::TestLeague league = test::standardleague(3, 4, 10);
    league.title = title;
    return league.write(folder, name);
}

// Drops data onto the window as a file manager does: enter, then drop, at its middle.
bool drop(QWidget* window, const QMimeData& data) {
    const QPoint middle = window->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &dropped);
    return dropped.isAccepted();
}

QMimeData* filesdata(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// The row of a group frame's top line: the first row, from the top, where the frame's picture
// (its controls hidden) differs from the background, taken near its right edge, away from the
// title.
int framelinerow(QGroupBox* frame) {
    const QList<QWidget*> children = frame->findChildren<QWidget*>();
    for (QWidget* child : children) child->hide();
    const QImage picture = frame->grab().toImage();
    for (QWidget* child : children) child->show();
    const int x = picture.width() - 10;
    const QRgb background = picture.pixel(x, 0);
    for (int y = 0; y < picture.height(); ++y) {
        if (picture.pixel(x, y) != background) return y;
    }
    return -1;
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT

  public:
    static void initMain() { test::usetestfonts(); }

  private Q_SLOTS:
    void cleanup() {
        // Opening a league moves the current folder into scratch folders that are gone now.
        QVERIFY(::chdir("/") == 0);
        QApplication::clipboard()->clear();
    }

    void argumentsGiveAtMostOneLeague_data();
    void argumentsGiveAtMostOneLeague();
    void helpAndVersionAreAnsweredBeforeQtStarts();
    void theWindowsProgramCarriesItsIconAndManifest();
    void openingAFileAsTheArgumentDoesOpenLeagueFile();
    void aDroppedLeagueFileOpens();
    void otherDropsAreRefused();
    void theWindowKeepsItsWidthWhateverTheTitle_data();
    void theWindowKeepsItsWidthWhateverTheTitle();
    void frameLinesKeepAboveTheirControls();
    void statusPanelsStandApart();
    void copyPutsTheSelectedLinesOnTheClipboard();
    void folderChooserShowsDeepFoldersWhole();
};

void DesktopTest::argumentsGiveAtMostOneLeague_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("league");
    const QString program = QStringLiteral("depthpost");
    QTest::newRow("none") << QStringList{program} << true << QString();
    QTest::newRow("one league") << QStringList{program, QStringLiteral("/l/spring.lge")} << true
                                << QStringLiteral("/l/spring.lge");
    QTest::newRow("a name after --")
        << QStringList{program, QStringLiteral("--"), QStringLiteral("-odd.lge")} << true
        << QStringLiteral("-odd.lge");
    QTest::newRow("unknown option")
        << QStringList{program, QStringLiteral("--bogus")} << false << QString();
    QTest::newRow("two leagues") << QStringList{program, QStringLiteral("a.lge"),
                                                QStringLiteral("b.lge")}
                                 << false << QString();
}

void DesktopTest::argumentsGiveAtMostOneLeague() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(QString, league);
    QString found;
    std::string error;
    QCOMPARE(leagueargument(arguments, found, error), ok);
    QCOMPARE(error.empty(), ok);
    if (ok) QCOMPARE(found, league);
}

void DesktopTest::helpAndVersionAreAnsweredBeforeQtStarts() {
    const struct {
        std::vector<const char*> argv;
        EarlyAnswer answer;
    } cases[] = {
        {{"depthpost"}, EarlyAnswer::none},
        {{"depthpost", "spring.lge"}, EarlyAnswer::none},
        {{"depthpost", "--help"}, EarlyAnswer::help},
        {{"depthpost", "-platform", "offscreen", "-h"}, EarlyAnswer::help},
        {{"depthpost", "--version", "--help"}, EarlyAnswer::version},
        {{"depthpost", "--", "--help"}, EarlyAnswer::none},
    };
    for (const auto& c : cases) {
        QCOMPARE(earlyanswer(static_cast<int>(c.argv.size()), c.argv.data()), c.answer);
    }
    QVERIFY(QString::fromLatin1(kWindowProgramUsage).startsWith(u"Usage: depthpost [LEAGUE]\n"));
}

// depthpost.exe as Windows sees it before it runs: the program icon in every size of the
// built-in one, and a manifest that keeps it at the user's rights and DPI aware, as
// depthpost-cli.exe's keeps it (but for DPI); Windows starts it with that manifest (a bad one
// stops it before main), and it answers --version.
void DesktopTest::theWindowsProgramCarriesItsIconAndManifest() {
#ifndef _WIN32
    QSKIP("Windows resources of depthpost.exe");
#else
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/depthpost.exe");
    // A resource of the program file (type, number 1), or nothing.
    const auto resource = [](const QString& file, LPCWSTR type) {
        const std::wstring path = QDir::toNativeSeparators(file).toStdWString();
        const HMODULE module = ::LoadLibraryExW(
            path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (module == nullptr) return QByteArray();
        const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), type);
        const HGLOBAL loaded = found == nullptr ? nullptr : ::LoadResource(module, found);
        const void* bytes = loaded == nullptr ? nullptr : ::LockResource(loaded);
        QByteArray copy;
        if (bytes != nullptr) {
            copy = QByteArray(static_cast<const char*>(bytes),
                              static_cast<qsizetype>(::SizeofResource(module, found)));
        }
        ::FreeLibrary(module);
        return copy;
    };
    const QByteArray icons = resource(program, RT_GROUP_ICON);
    const QByteArray manifest = resource(program, RT_MANIFEST);

    // The icon group: a 6-byte head with the count, then 14 bytes for each image, its width
    // first (0 for 256).
    QVERIFY(icons.size() >= 6);
    const int count = static_cast<unsigned char>(icons[4]) | static_cast<unsigned char>(icons[5])
                                                                 << 8;
    QCOMPARE(icons.size(), 6 + 14 * count);
    QList<int> widths;
    for (int i = 0; i < count; ++i) {
        const int width = static_cast<unsigned char>(icons[6 + 14 * i]);
        widths << (width == 0 ? 256 : width);
    }
    QList<int> builtIn;
    for (const QSize& size : programicon().availableSizes()) builtIn << size.width();
    std::sort(widths.begin(), widths.end());
    std::sort(builtIn.begin(), builtIn.end());
    QCOMPARE(widths, builtIn);

    // Both programs: the user's rights, Windows 10 and 11 (the calls they import need it: no
    // claim of Windows 7 or 8), paths of any length; the window program DPI aware.
    const QByteArray cliManifest = resource(
        QCoreApplication::applicationDirPath() + QStringLiteral("/depthpost-cli.exe"), RT_MANIFEST);
    for (const QByteArray& each : {manifest, cliManifest}) {
        for (const char* part : {"level=\"asInvoker\"", "supportedOS",
                                 "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "<longPathAware"}) {
            QVERIFY2(each.contains(part), part);
        }
        for (const char* windows78 :
             {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
              "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"}) {
            QVERIFY2(!each.contains(windows78), windows78);
        }
    }
    for (const char* part : {"<dpiAware", "PerMonitorV2"}) QVERIFY2(manifest.contains(part), part);
    QVERIFY(!cliManifest.contains("dpiAware"));

    QProcess run;
    run.start(program, {QStringLiteral("--version")});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(run.readAllStandardOutput().startsWith("depthpost "), "no version");
#endif
}

// The argument's road: the league opens with the dialog's checks, boxes and settings restore,
// and the team list has the focus for the arrow keys.
void DesktopTest::openingAFileAsTheArgumentDoesOpenLeagueFile() {
    Window w;
    QVERIFY(w.showandactivate());
    const std::string league = writeleague(w.scratch.path(), "spring");
    // The league's section remembers team 3.
    io::makefolders(w.data);
    test::writefile(w.data + "depthpost.ini",
                    "[league:spring]\r\nvalidlastteam=yes\r\nlastteam=3\r\n");

    w.window->openleaguepath(qs(league));
    QCOMPARE(w.dialogs.boxes.size(), std::size_t{0});
    QCOMPARE(w.lines(), QStringList{QStringLiteral("SPRING league file loaded")});
    QCOMPARE(w.window->state().league.leagueFilePath, league);
    auto* combo = w.find<QComboBox>("Combo1");
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(QApplication::focusWidget(), combo);
    // Drawn with its focus ring, as the style draws it after a focus change by the keyboard.
    QStyleOption drawn;
    drawn.initFrom(combo);
    QVERIFY(drawn.state & QStyle::State_HasFocus);
    QVERIFY(drawn.state & QStyle::State_KeyboardFocusChange);
    QCOMPARE(io::withseparator(io::currentfolder()), w.scratch.path());

    // A file that is no league: the same "Error" box as the dialog's, the league stays.
    const std::string bad = w.scratch.file("bad.lge");
    test::writefile(bad, "XXXX" + std::string(100, '\0'));
    w.window->openleaguepath(qs(bad));
    QCOMPARE(w.dialogs.boxes.size(), std::size_t{1});
    QCOMPARE(w.dialogs.boxes.front().title, QStringLiteral("Error"));
    QCOMPARE(w.window->state().league.leagueFilePath, league);
}

void DesktopTest::aDroppedLeagueFileOpens() {
    Window w;
    QVERIFY(w.showandactivate());
    // In capitals, as a league copied from another system may be named.
    const std::string league = writeleague(w.scratch.path(), "FALL");
    std::filesystem::rename(league, w.scratch.file("FALL.LGE"));
    const std::unique_ptr<QMimeData> data(filesdata({qs(w.scratch.file("FALL.LGE"))}));
    QVERIFY(drop(w.window.get(), *data));
    QTRY_COMPARE(w.lines(), QStringList{QStringLiteral("FALL league file loaded")});
    QCOMPARE(w.window->state().league.leagueName, std::string("FALL"));
    QCOMPARE(QApplication::focusWidget(), w.find<QComboBox>("Combo1"));
}

void DesktopTest::otherDropsAreRefused() {
    Window w;
    const std::string league = writeleague(w.scratch.path(), "spring");
    test::writefile(w.scratch.file("notes.txt"), "text");
    const QStringList refused[] = {
        {qs(w.scratch.file("notes.txt"))},
        {qs(w.scratch.file("spring.pyr"))},
        {qs(w.scratch.file("gone.lge"))},
        {qs(league), qs(league)},
    };
    for (const QStringList& paths : refused) {
        const std::unique_ptr<QMimeData> data(filesdata(paths));
        QVERIFY2(!drop(w.window.get(), *data), qPrintable(paths.join(u' ')));
    }
    QMimeData text;
    text.setText(qs(league));
    QVERIFY(!drop(w.window.get(), text));
    QApplication::processEvents();  // a deferred open would run now
    QVERIFY(w.lines().isEmpty());
    QVERIFY(!w.window->state().league.isloaded());
}

void DesktopTest::theWindowKeepsItsWidthWhateverTheTitle_data() {
    // whole: an ordinary title, which every font the machine may have shows whole; an
    // unusually wide one may be cut.
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("whole");
    QTest::newRow("1 character") << QStringLiteral("X") << true;
    QTest::newRow("25 characters") << QStringLiteral("The Greater Riverbend Foo") << true;
    QTest::newRow("30 characters") << QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW") << false;
}

void DesktopTest::theWindowKeepsItsWidthWhateverTheTitle() {
    QFETCH(QString, title);
    QFETCH(bool, whole);
    Window w;
    QVERIFY(w.showandactivate());
    const QSize before = w.window->size();
    const QRect client = w.window->centralWidget()->geometry();

    w.window->openleaguepath(qs(writeleague(w.scratch.path(), "spring", title.toStdString())));
    QApplication::processEvents();
    QCOMPARE(w.window->size(), before);
    QCOMPARE(w.window->centralWidget()->geometry(), client);

    // The title field holds at most 25 characters; a text too long for the panel is cut.
    auto* panel = w.find<StatusPanel>("Panel1");
    const QString full = QStringLiteral("League:") + title.left(25);
    QCOMPARE(panel->text(), full);
    QCOMPARE(panel->toolTip(), full);
    const QString shown = panel->showntext();
    QVERIFY(panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width());
    if (whole) {
        QCOMPARE(shown, full);
    } else if (shown != full) {
        QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() < full.size(), qPrintable(shown));
    }
}

void DesktopTest::frameLinesKeepAboveTheirControls() {
    Window w;
    QVERIFY(w.showandactivate());
    for (const char* name : {"Frame4", "Frame7", "Frame1"}) {
        auto* frame = w.find<QGroupBox>(name);
        const int line = framelinerow(frame);
        QVERIFY2(line >= 0, name);
        for (const QWidget* control : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(line < control->geometry().top(),
                     qPrintable(QString::fromLatin1(name) + QStringLiteral(": the line at ") +
                                QString::number(line) + QStringLiteral(" crosses ") +
                                control->objectName()));
        }
    }
}

void DesktopTest::statusPanelsStandApart() {
    Window w;
    QVERIFY(w.showandactivate());
    const auto* one = w.find<StatusPanel>("Panel1");
    const auto* two = w.find<StatusPanel>("Panel2");
    const auto* three = w.find<StatusPanel>("Panel3");
    for (const StatusPanel* panel : {one, two, three}) {
        QVERIFY(panel->frameShape() != QFrame::NoFrame);
        QVERIFY(panel->frameWidth() > 0);
        // The date and the time are shown whole, and no panel cuts its text's descenders.
        QCOMPARE(panel->showntext(), panel->text());
        QVERIFY2(panel->height() >= panel->sizeHint().height(),
                 qPrintable(QString::number(panel->height())));
    }
    QVERIFY(one->geometry().right() < two->geometry().left());
    QVERIFY(two->geometry().right() < three->geometry().left());
}

void DesktopTest::copyPutsTheSelectedLinesOnTheClipboard() {
    Window w;
    QVERIFY(w.showandactivate());
    w.window->openleaguepath(qs(writeleague(w.scratch.path(), "spring")));
    w.window->openleaguepath(qs(writeleague(w.scratch.path(), "fall")));
    w.window->openleaguepath(qs(writeleague(w.scratch.path(), "winter")));
    auto* list = w.find<QListWidget>("List1");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    // The first and the last line: a click, then a Ctrl+click.
    list->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(2)).center());
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("SPRING league file loaded\nWINTER league file loaded"));

    // The context menu's Copy, after Select All.
    QAction* copy = nullptr;
    QAction* all = nullptr;
    for (QAction* action : list->actions()) {
        if (action->text() == QStringLiteral("&Copy")) copy = action;
        if (action->text() == QStringLiteral("Select &All")) all = action;
    }
    QVERIFY(copy != nullptr && all != nullptr);
    QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    QApplication::clipboard()->clear();
    all->trigger();
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("SPRING league file loaded\nFALL league file loaded\n"
                            "WINTER league file loaded"));
}

// Six levels down, the open folder and its parents are shown whole: the list scrolls sideways,
// every folder has its full path as its tooltip, and the highlighted one stays marked when the
// list is not focused.
void DesktopTest::folderChooserShowsDeepFoldersWhole() {
    test::ScratchFolder scratch;
    const std::string parent = "Spring League Files/season two/owners/incoming mail/week twelve";
    const std::string deep = scratch.file(parent + "/a folder with a long name");
    std::filesystem::create_directories(scratch.file(parent + "/a folder with a long name/below"));
    QVERIFY(io::setcurrentfolder(deep));
    test::ScriptedDialogs dialogs;
    NewDirFrm chooser(dialogs, FolderMode::source, DriveFolders{}, nullptr,
                      {driveoffolder({}, deep)});
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));

    auto* dir1 = chooser.findChild<QTreeWidget*>(QStringLiteral("Dir1"));
    QCOMPARE(dir1->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    QCOMPARE(dir1->textElideMode(), Qt::ElideNone);
    QVERIFY2(dir1->horizontalScrollBar()->maximum() > 0, "the list does not scroll sideways");

    QTreeWidgetItem* open = dir1->currentItem();
    QVERIFY(open != nullptr);
    QCOMPARE(open->text(0), QStringLiteral("a folder with a long name"));
    QCOMPARE(open->toolTip(0), qs(deep));
    QCOMPARE(open->child(0)->toolTip(0), qs(io::withseparator(deep) + "below"));
    QCOMPARE(open->parent()->toolTip(0), qs(scratch.file(parent)));
    // Its text is not cut: the column holds the indented name.
    const QRect shown = dir1->visualItemRect(open);
    QVERIFY(shown.left() + dir1->fontMetrics().horizontalAdvance(open->text(0)) <=
            dir1->header()->sectionSize(0));
    QVERIFY(open->isSelected());
    const QPalette palette = dir1->palette();
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight),
             palette.color(QPalette::Active, QPalette::Highlight));
}

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
