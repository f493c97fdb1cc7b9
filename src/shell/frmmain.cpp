// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "io/files.h"
#include "io/places.h"
#include "io/text.h"
#include "shell/dialogs.h"
#include "shell/frmabout.h"
#include "shell/frmpreviewupdate.h"
#include "shell/frmviewupdate.h"
#include "shell/groupboxstyle.h"
#include "shell/menubarstyle.h"
#include "shell/messagelist.h"
#include "shell/newdirfrm.h"
#include "shell/placement.h"
#include "shell/programicon.h"
#include "shell/statuspanel.h"
#include "shell/windowtext.h"

namespace dp {

using namespace Qt::Literals::StringLiterals;

namespace {

// The window's inside in twips: the controls' area above the status bar, and the status bar.
// The menu bar comes on top, as it lay outside the client area on the old desktop.
constexpr int kClientWidth = 4635;
constexpr int kClientHeight = 4140;
constexpr int kStatusBarHeight = 270;
// How long the window lives between two tries of a lock another run holds.
constexpr int kLockPauseMs = 50;

QLineEdit* folderfield(QWidget* parent, const char* name) {
    auto* field = placewidget<QLineEdit>(parent, name, twipsrect(240, 240, 2655, 285));
    field->setReadOnly(true);  // and no length limit: a folder cut short does not exist
    return field;
}

QPushButton* browsebutton(QWidget* parent, const char* name) {
    auto* button =
        placewidget<QPushButton>(parent, name, twipsrect(3000, 240, 975, 255), u"Browse"_s);
    button->setAutoDefault(false);
    return button;
}

// The one local league file (.lge, in any letter case) that data holds, or the empty text.
QString droppedleague(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl& url = data->urls().constFirst();
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    if (!path.endsWith(u".lge"_s, Qt::CaseInsensitive) || !QFileInfo(path).isFile()) return {};
    return path;
}

QAction* menuitem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A wait cursor over the whole program while a command works.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The wait cursor lifted while a box waits for the user, and put back after it.
class CursorLifted {
  public:
    CursorLifted() : lifted_(QApplication::overrideCursor() != nullptr) {
        if (lifted_) QApplication::restoreOverrideCursor();
    }
    CursorLifted(const CursorLifted&) = delete;
    CursorLifted& operator=(const CursorLifted&) = delete;
    ~CursorLifted() {
        if (lifted_) QApplication::setOverrideCursor(Qt::WaitCursor);
    }

  private:
    bool lifted_;
};

QMenu* menu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

}  // namespace

FrmMain::FrmMain(Dialogs& dialogs, const ProgramPlaces& places, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      settings_(places.settingsPath, *this),
      commands_(state_, settings_, *this, *this, places) {
    setObjectName(u"frmMain"_s);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(programicon());
    setFont(windowfont());
    setAcceptDrops(true);
    buildcontrols();
    buildmenus();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    commands_.startup();

    showclock();
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &FrmMain::showclock);
    clock->start(1000);

    adjustSize();
    centreonscreen(*this);
}

FrmMain::~FrmMain() = default;

void FrmMain::buildcontrols() {
    auto* client = new QWidget(this);
    client->setFixedSize(twips(kClientWidth), twips(kClientHeight - kStatusBarHeight));
    setCentralWidget(client);

    auto* frame4 =
        placewidget<QGroupBox>(client, "Frame4", twipsrect(240, 120, 4095, 735), u"Team"_s);
    combo1_ = placewidget<QComboBox>(frame4, "Combo1", twipsrect(120, 240, 3855, 315));
    combo1_->setEditable(false);
    connect(combo1_, &QComboBox::activated, this,
            [this](int position) { commands_.selectteam(position); });

    auto* frame7 = placewidget<QGroupBox>(client, "Frame7", twipsrect(240, 960, 4095, 615),
                                          u"Output Directory for DepthPost Files"_s);
    text2_ = folderfield(frame7, "Text2");
    QPushButton* command6 = browsebutton(frame7, "Command6");
    connect(command6, &QPushButton::clicked, this, &FrmMain::browseoutputfolder);

    auto* frame1 = placewidget<QGroupBox>(client, "Frame1", twipsrect(240, 1680, 4095, 615),
                                          u"Path to DepthPost Files to be Processed"_s);
    text3_ = folderfield(frame1, "Text3");
    QPushButton* command1 = browsebutton(frame1, "Command1");
    connect(command1, &QPushButton::clicked, this, &FrmMain::browseinputfolder);

    // The frames' top lines through their titles, above the controls in them.
    auto* frameStyle = new GroupBoxStyle;
    frameStyle->setParent(this);
    for (QGroupBox* frame : {frame4, frame7, frame1}) frame->setStyle(frameStyle);

    // The message lines can be selected (Shift and Ctrl extend) and copied with Ctrl+C or the
    // context menu.
    list1_ = placewidget<MessageList>(client, "List1", twipsrect(240, 2400, 4095, 1230));
    list1_->setSortingEnabled(false);
    list1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list1_->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto listaction = [this](const QString& text, const QString& name,
                                   QKeySequence::StandardKey key) {
        auto* action = new QAction(text, list1_);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        list1_->addAction(action);
        return action;
    };
    connect(listaction(u"&Copy"_s, u"List1Copy"_s, QKeySequence::Copy), &QAction::triggered, this,
            &FrmMain::copymessages);
    connect(listaction(u"Select &All"_s, u"List1SelectAll"_s, QKeySequence::SelectAll),
            &QAction::triggered, list1_, &QListWidget::selectAll);

    buildstatusbar(client);
}

void FrmMain::buildstatusbar(QWidget* client) {
    // Three sunken panels, apart from each other. The date and the time are as wide as their
    // widest texts, so that the first panel keeps its width as the clock turns; the first
    // takes the room they leave, holding at least "League:" and a title of the 25 characters
    // a league file keeps at the letters' average width: with a wider font the window grows
    // rather than cut an ordinary title. A longer text is cut and never widens the window; its
    // whole text is the tooltip.
    auto* bar = new QStatusBar(this);
    bar->setObjectName(u"sbStatusBar"_s);
    bar->setSizeGripEnabled(false);
    statusPanel_ = new StatusPanel(bar);
    statusPanel_->setObjectName(u"Panel1"_s);
    datePanel_ = new StatusPanel(bar);
    datePanel_->setObjectName(u"Panel2"_s);
    timePanel_ = new StatusPanel(bar);
    timePanel_->setObjectName(u"Panel3"_s);
    const QLocale locale = QLocale::system();
    QStringList dates, times;
    for (int month = 1; month <= 12; ++month) {
        dates << locale.toString(QDate(2027, month, 28), QLocale::ShortFormat);
    }
    for (int hour = 0; hour < 24; ++hour) {
        times << locale.toString(QTime(hour, 58, 58), QLocale::ShortFormat);
    }
    datePanel_->makeroomfor(dates);
    timePanel_->makeroomfor(times);
    for (StatusPanel* panel : {datePanel_, timePanel_}) {
        panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    // The letters' average width as this font draws them (its rounding at this size included;
    // the font's own average leaves that out), capitals as many as small letters.
    const QFontMetricsF metrics(statusPanel_->font());
    const QString letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    const qreal letter = metrics.horizontalAdvance(letters) / letters.size();
    statusPanel_->makeroomfor(
        static_cast<int>(std::ceil(metrics.horizontalAdvance(u"League:"_s) + 25 * letter)));
    bar->addWidget(statusPanel_, 1);
    bar->addPermanentWidget(datePanel_);
    bar->addPermanentWidget(timePanel_);
    // As high as the old desktop's bar, or higher when the panels' text needs it (its
    // descenders were cut): the font's height comes out larger than the bar's at some scales.
    bar->setFixedHeight(std::max(twips(kStatusBarHeight), bar->sizeHint().height()));
    setStatusBar(bar);
    if (bar->minimumSizeHint().width() > client->width()) {
        client->setFixedWidth(bar->minimumSizeHint().width());
    }
}

void FrmMain::buildmenus() {
    QMenuBar* bar = menuBar();
    // Narrow items, so that the four menus fit the window's width as they did on the old
    // desktop; with a wider font the window grows rather than hiding a menu (see below).
    auto* barStyle = new MenuBarStyle;
    barStyle->setParent(bar);
    bar->setStyle(barStyle);

    QMenu* file = menu(bar, "mnufile", u"&File"_s);
    connect(menuitem(file, "mnuFileOpen", u"&Open League File"_s), &QAction::triggered, this,
            &FrmMain::openleaguefile);
    file->addSeparator();
    connect(menuitem(file, "mnuFileExit", u"E&xit"_s), &QAction::triggered, this, &FrmMain::close);

    QMenu* owner = menu(bar, "mnu_owner", u"&Owner Functions"_s);
    createAction_ = menuitem(owner, "mnu_depthpost", u"Create DepthPost File"_s);
    createAction_->setShortcut(QKeySequence(Qt::Key_F1));
    connect(createAction_, &QAction::triggered, this, [this] {
        const BusyCursor busy;
        commands_.createupdatefile();
    });

    QMenu* commish = menu(bar, "mnu_commish", u"&Commissioner Functions"_s);
    const auto option = [this, commish](const char* name, const QString& caption, Option which) {
        QAction* action = menuitem(commish, name, caption);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this,
                [this, which] { commands_.toggleoption(which); });
        return action;
    };
    verifyAction_ = option("mnu_verify", u"Verify Rosters"_s, Option::verifyRosters);
    nameChangeAction_ = option("mnu_namechange", u"Allow Name Changes"_s, Option::allowNameChanges);
    positionChangeAction_ =
        option("mnu_positionchange", u"Allow Position Changes"_s, Option::allowPositionChanges);
    commish->addSeparator();
    updateAction_ = menuitem(commish, "mnu_update", u"&Update League Rosters"_s);
    updateAction_->setShortcut(QKeySequence(Qt::Key_F12));
    connect(updateAction_, &QAction::triggered, this, [this] {
        const int first = list1_->count();
        const BusyCursor busy;
        commands_.updaterosters();
        showrunfrom(first);
    });
    undoAction_ = menuitem(commish, "mnu_undo", u"Undo Last Update"_s);
    connect(undoAction_, &QAction::triggered, this, [this] {
        const int first = list1_->count();
        const BusyCursor busy;
        commands_.undoupdate();
        showrunfrom(first);
    });
    historyAction_ = menuitem(commish, "mnu_history", u"Update History\u2026"_s);
    connect(historyAction_, &QAction::triggered, this, &FrmMain::showhistory);
    commish->addSeparator();
    compareAction_ = menuitem(commish, "mnu_compare", u"View DepthPost Data File"_s);
    connect(compareAction_, &QAction::triggered, this, &FrmMain::viewupdatefile);
    commish->addSeparator();
    previewAction_ = menuitem(commish, "mnu_preview", u"Preview Update"_s);
    connect(previewAction_, &QAction::triggered, this, &FrmMain::previewupdate);

    QMenu* help = menu(bar, "mnuHelp", u"&Help"_s);
    connect(menuitem(help, "mnuHelpAbout", u"&About "_s), &QAction::triggered, this,
            &FrmMain::showabout);

    QWidget* client = centralWidget();
    if (bar->sizeHint().width() > client->width()) client->setFixedWidth(bar->sizeHint().width());
}

void FrmMain::showclock() {
    const QLocale locale = QLocale::system();
    datePanel_->settext(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    timePanel_->settext(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

std::string FrmMain::chooseleaguefile() {
    QFileDialog dialog(this, u"Open"_s);
    dialog.setObjectName(u"dlgCommonDialog"_s);
    // Qt's own dialog everywhere, so the pattern matches without regard to letter case.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(u"League Files (*.lge)"_s);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (lastChosenFile_.empty()) {
        dialog.setDirectory(localtext(io::currentfolder()));
    } else {
        dialog.selectFile(localtext(lastChosenFile_));
    }
    if (dialogs_.exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    lastChosenFile_ = pathbytes(dialog.selectedFiles().constFirst());
    return lastChosenFile_;
}

void FrmMain::openleaguefile() {
    // The dialog is gone before the league is read.
    openchosenleague(chooseleaguefile());
}

void FrmMain::openleaguepath(const QString& path) {
    if (lockWait_ != nullptr) return;  // a command is waiting; it goes first
    // As if chosen in the dialog, which then starts with this file.
    lastChosenFile_ = pathbytes(path);
    openchosenleague(lastChosenFile_);
}

void FrmMain::openchosenleague(const std::string& path) {
    if (path.empty()) return;  // cancelled
    OpenOutcome outcome;
    {
        const BusyCursor busy;
        outcome = commands_.openleaguefile(path);
    }
    if (outcome == OpenOutcome::loaded) {
        // With its focus ring, as if reached by the keyboard: the list is where to go on.
        setAttribute(Qt::WA_KeyboardFocusChange);
        combo1_->setFocus(Qt::OtherFocusReason);
    }
}

void FrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedleague(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void FrmMain::dropEvent(QDropEvent* event) {
    const QString league = droppedleague(event->mimeData());
    if (league.isEmpty() || lockWait_ != nullptr) return;
    event->acceptProposedAction();
    activateWindow();
    // After the drop has ended, so that the file manager is not held while the league loads
    // and its boxes are answered.
    QTimer::singleShot(0, this, [this, league] { openleaguepath(league); });
}

void FrmMain::copymessages() {
    QStringList lines;
    for (int row = 0; row < list1_->count(); ++row) {
        const QListWidgetItem* item = list1_->item(row);
        if (item->isSelected()) lines.append(item->text());
    }
    if (!lines.isEmpty()) QApplication::clipboard()->setText(lines.join(u'\n'));
}

FolderChoice FrmMain::choosefolder(FolderMode mode) {
    // It starts in the folder the field beside the Browse button shows.
    const std::string& shown =
        mode == FolderMode::destination ? state_.outputFolder : state_.inputFolder;
    NewDirFrm chooser(dialogs_, mode, commands_.drivefolders(), this, machinedrives(), shown);
    dialogs_.exec(chooser);
    return chooser.choice();
}

void FrmMain::browseoutputfolder() {
    commands_.chooseoutputfolder(choosefolder(FolderMode::destination));
}

void FrmMain::browseinputfolder() {
    const FolderChoice choice = choosefolder(FolderMode::source);
    const BusyCursor busy;  // the scan of the folder
    commands_.chooseinputfolder(choice);
}

void FrmMain::viewupdatefile() {
    ViewResult listed;
    {
        const BusyCursor busy;
        listed = commands_.viewselectedupdatefile();
    }
    if (!listed.status) return;  // the box has said why
    FrmViewUpdate viewer(listed.lines, this);
    dialogs_.exec(viewer);
}

void FrmMain::previewupdate() {
    std::optional<std::vector<std::string>> lines;
    {
        const BusyCursor busy;
        lines = commands_.previewupdate();
    }
    if (!lines) return;  // the box has said why
    FrmPreviewUpdate preview(*lines, this);
    dialogs_.exec(preview);
}

void FrmMain::showhistory() {
    FrmHistory history(*this, this);
    history_ = &history;
    dialogs_.exec(history);
    history_ = nullptr;
}

RunHistory FrmMain::load() {
    const BusyCursor busy;
    return commands_.updatehistory();
}

std::string FrmMain::report(int number) {
    const BusyCursor busy;
    return commands_.historyreport(number, ReportFormat::text);
}

void FrmMain::restore(int number) {
    const int first = list1_->count();
    const BusyCursor busy;
    commands_.restorebeforerun(number);
    showrunfrom(first);
}

QWidget* FrmMain::boxparent() {
    if (history_ != nullptr) return history_;
    return this;
}

void FrmMain::showabout() {
    FrmAbout about(dialogs_, this);
    dialogs_.exec(about);
}

void FrmMain::showcaption(const std::string& caption) {
    setWindowTitle(messagetext(caption));
}

void FrmMain::showstatus(const std::string& text) {
    statusPanel_->settext(gametext(text));
}

void FrmMain::showteamlist(const std::vector<std::string>& names) {
    const QSignalBlocker blocker(combo1_);
    combo1_->clear();
    for (const std::string& name : names) combo1_->addItem(gametext(name));
    combo1_->setCurrentIndex(-1);
}

void FrmMain::showselection(int position) {
    const QSignalBlocker blocker(combo1_);
    combo1_->setCurrentIndex(position);
}

void FrmMain::showfolders(const std::string& inputFolder, const std::string& outputFolder) {
    text3_->setText(localtext(inputFolder));
    text2_->setText(localtext(outputFolder));
}

void FrmMain::showcommands(const CommandStates& states) {
    combo1_->setEnabled(states.teamList);
    createAction_->setEnabled(states.create);
    updateAction_->setEnabled(states.update);
    previewAction_->setEnabled(states.update);
    undoAction_->setEnabled(states.undo);
    historyAction_->setEnabled(states.update);
    compareAction_->setEnabled(states.view);
}

void FrmMain::showoptions(bool verify, bool nameChanges, bool positionChanges) {
    verifyAction_->setChecked(verify);
    nameChangeAction_->setChecked(nameChanges);
    positionChangeAction_->setChecked(positionChanges);
}

bool FrmMain::askyesno(const std::string& title, const std::string& question) {
    const CursorLifted lifted;
    return dp::askyesno(dialogs_, boxparent(), messagetext(title), messagetext(question));
}

bool FrmMain::waitforlock(const std::string& leaguePath, std::chrono::milliseconds waited) {
    if (lockWait_ == nullptr) {
        statusBeforeWait_ = statusPanel_->text();
        // The wait cursor over the main window only: the wait box takes clicks.
        waitLifted_ = QApplication::overrideCursor() != nullptr;
        if (waitLifted_) QApplication::restoreOverrideCursor();
        setCursor(Qt::WaitCursor);
        lockWait_ = new QProgressDialog(boxparent());
        lockWait_->setObjectName(u"dlgLockWait"_s);
        lockWait_->setWindowTitle(u"DepthPost"_s);
        keepasdialog(*lockWait_);
        lockWait_->setCancelButtonText(u"Stop Waiting"_s);
        lockWait_->setRange(0, 0);  // no end known: a busy bar
        lockWait_->setAutoClose(false);
        lockWait_->setAutoReset(false);
        lockWait_->setMinimumDuration(0);
        lockWait_->setWindowModality(Qt::WindowModal);
        lockWait_->setLabelText(
            u"Waiting for %1:\nanother DepthPost run is using the league's files. This goes on "
            "as soon as they are free."_s.arg(localtext(leaguePath)));
        statusPanel_->settext(u"Waiting for "_s + localtext(io::nameofpath(leaguePath)));
        lockWait_->show();
    }
    Q_UNUSED(waited);
    QEventLoop pause;
    QTimer::singleShot(kLockPauseMs, &pause, &QEventLoop::quit);
    pause.exec();
    return !lockWait_->wasCanceled();
}

void FrmMain::lockwaitended() {
    delete lockWait_;
    lockWait_ = nullptr;
    unsetCursor();
    if (waitLifted_) QApplication::setOverrideCursor(Qt::WaitCursor);
    waitLifted_ = false;
    statusPanel_->settext(statusBeforeWait_);
}

void FrmMain::addline(const std::string& line) {
    // One line per line: a control byte of a name or path is shown, not obeyed.
    list1_->appendline(messagetext(io::shownbytes(line)));
}

void FrmMain::showrunfrom(int first) {
    list1_->showfrom(first);
}

void FrmMain::messagebox(const std::string& title, const std::string& text, BoxIcon icon) {
    const CursorLifted lifted;
    showmessagebox(dialogs_, boxparent(), messagetext(title),
                   messagetext(io::shownbytes(text, io::LineBreaks::kept)), icon);
}

}  // namespace dp
