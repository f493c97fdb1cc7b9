// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/newdirfrm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <utility>

#include "io/places.h"
#include "io/text.h"
#include "shell/dialogs.h"
#include "shell/placement.h"
#include "shell/windowtext.h"

namespace dp {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kPathRole = Qt::UserRole;

QByteArray pathdata(const std::string& path) {
    return QByteArray(path.data(), static_cast<qsizetype>(path.size()));
}

// A subfolder's path: the folder (a root such as "/" or "C:\\" ends in its separator already)
// and the name, apart by the platform's separator.
std::string childpath(const std::string& folder, const std::string& name) {
    return io::withseparator(folder) + name;
}

// The window's size in twips without the path below the list.
constexpr int kWidth = 4680;
constexpr int kHeight = 3195;

// path as the path label shows it: it may break after each separator (a zero-width space
// there).
QString pathlabeltext(const std::string& path) {
    const QString text = localtext(path);
    QString shown;
    shown.reserve(text.size() + text.size() / 4);
    for (const QChar c : text) {
        shown += c;
        if (c.unicode() < 0x80 && io::ispathseparator(static_cast<char>(c.unicode())))
            shown += QChar(0x200B);
    }
    return shown;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* button = placewidget<QPushButton>(parent, name, place, caption);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

NewDirFrm::NewDirFrm(Dialogs& dialogs, FolderMode mode, const DriveFolders& driveFolders,
                     QWidget* parent, std::vector<std::string> drives,
                     const std::string& startFolder)
    : QDialog(parent), dialogs_(dialogs), driveFolders_(driveFolders) {
    setObjectName(u"newdirfrm"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QString::fromLatin1(foldercaption(mode)));
    setFont(windowfont());
    setFixedSize(twips(kWidth), twips(kHeight));

    drive1_ = placewidget<QComboBox>(this, "Drive1", twipsrect(120, 240, 2415, 315));
    connect(drive1_, &QComboBox::activated, this, &NewDirFrm::choosedrive);

    dir1_ = placewidget<QTreeWidget>(this, "Dir1", twipsrect(120, 720, 2415, 2115));
    dir1_->setHeaderHidden(true);
    dir1_->setColumnCount(1);
    dir1_->setRootIsDecorated(false);
    dir1_->setItemsExpandable(false);
    dir1_->setExpandsOnDoubleClick(false);
    dir1_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Deep folders indent far: the column is as wide as its names, and the list scrolls
    // sideways rather than cutting them to "...".
    dir1_->header()->setStretchLastSection(false);
    dir1_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    dir1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dir1_->setTextElideMode(Qt::ElideNone);
    // The highlighted folder is marked as plainly when the list does not have the focus.
    QPalette marked = dir1_->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        marked.setColor(QPalette::Inactive, role, marked.color(QPalette::Active, role));
    }
    dir1_->setPalette(marked);
    dir1_->installEventFilter(this);
    connect(dir1_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { openitem(item); });

    // The open folder's whole path, broken after its slashes when it is longer than a line; the
    // window grows by the lines it needs.
    label2_ = placewidget<QLabel>(this, "Label2", twipsrect(120, kHeight - 120, kWidth - 240, 0));
    label2_->setWordWrap(true);
    label2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label2_->setTextFormat(Qt::PlainText);

    auto* label1 = placewidget<QLabel>(this, "Label1", twipsrect(2760, 240, 1695, 1575),
                                       QString::fromLatin1(folderinstruction(mode)));
    label1->setWordWrap(true);
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(button(this, "Command1", u"O.K."_s, twipsrect(3360, 2040, 1095, 375)),
            &QPushButton::clicked, this, &NewDirFrm::ok);
    connect(button(this, "Command2", u"Cancel"_s, twipsrect(3360, 2520, 1095, 375)),
            &QPushButton::clicked, this, &NewDirFrm::cancel);

    ChooserStart start =
        chooserstart(std::move(drives), startFolder, io::currentfolder(), driveFolders_);
    drives_ = std::move(start.drives);
    for (const std::string& drive : drives_) drive1_->addItem(localtext(drive));
    driveIndex_ = static_cast<int>(start.drive);
    drive1_->setCurrentIndex(driveIndex_);
    if (start.listed) {
        fillfolder(drives_[start.drive], start.folder, start.names);
    } else {
        open_ = start.folder;
        treeTop_ = drives_[start.drive];
        showpath();
    }

    centreonscreen(*this);
}

void NewDirFrm::choosedrive(int index) {
    if (index < 0 || index >= static_cast<int>(drives_.size()) || index == driveIndex_) return;
    const std::string& drive = drives_[static_cast<std::size_t>(index)];
    if (showfolder(drive, driveFolders_.currentfolderof(drives_, drive))) {
        driveIndex_ = index;
        return;
    }
    // A drive that cannot be read: back to the drive and folder that were shown.
    const QSignalBlocker blocker(drive1_);
    drive1_->setCurrentIndex(driveIndex_);
}

bool NewDirFrm::showfolder(const std::string& drive, const std::string& folder) {
    std::vector<std::string> names;
    const Status listed = visiblesubfolders(folder, names);
    if (!listed) {
        showmessagebox(dialogs_, this, QString::fromLatin1(kProgramTitle),
                       messagetext(listed.message()), BoxIcon::none);
        return false;
    }
    fillfolder(drive, folder, names);
    return true;
}

void NewDirFrm::fillfolder(const std::string& drive, const std::string& folder,
                           const std::vector<std::string>& names) {
    open_ = chooserpath(folder);
    treeTop_ = drive;
    dir1_->clear();

    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem* parent = nullptr;
    const std::vector<std::string> chain = folderchain(drive, open_);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        auto* item = parent == nullptr ? new QTreeWidgetItem(dir1_) : new QTreeWidgetItem(parent);
        item->setText(0, localtext(i == 0 ? chain[i] : io::nameofpath(chain[i])));
        item->setIcon(0, openIcon);
        item->setData(0, kPathRole, pathdata(chain[i]));
        item->setToolTip(0, localtext(chain[i]));
        parent = item;
    }
    // The open folder stands out from a folder that is only highlighted.
    QFont bold = parent->font(0);
    bold.setBold(true);
    parent->setFont(0, bold);
    for (const std::string& name : names) {
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, localtext(name));
        item->setIcon(0, closedIcon);
        item->setData(0, kPathRole, pathdata(childpath(open_, name)));
        item->setToolTip(0, localtext(childpath(open_, name)));
    }
    dir1_->expandAll();
    dir1_->setCurrentItem(parent);
    scrolltoopen();
    showpath();
    // Again once the list has laid out its new items.
    QTimer::singleShot(0, this, &NewDirFrm::scrolltoopen);
}

void NewDirFrm::scrolltoopen() {
    const QList<QTreeWidgetItem*> found =
        dir1_->findItems(QString(), Qt::MatchStartsWith | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : found) {
        if (!item->font(0).bold()) continue;
        // The open folder in view with as many of its subfolders below it as the list holds
        // (deep down its parents alone would fill the list).
        if (item->childCount() > 0) dir1_->scrollToItem(item->child(item->childCount() - 1));
        dir1_->scrollToItem(item);
        // Deep down the open folder's name is indented past the list's right edge: scroll
        // sideways so that it starts near the left.
        QScrollBar* sideways = dir1_->horizontalScrollBar();
        sideways->setValue(sideways->value() + dir1_->visualItemRect(item).left() -
                           dir1_->indentation());
        return;
    }
}

void NewDirFrm::showpath() {
    label2_->setText(pathlabeltext(open_));
    label2_->setToolTip(localtext(open_));
    const int lines = label2_->heightForWidth(label2_->width());
    label2_->setFixedHeight(lines);
    setFixedSize(twips(kWidth), twips(kHeight) + lines);
}

void NewDirFrm::openitem(QTreeWidgetItem* item) {
    if (item == nullptr) return;
    const QByteArray data = item->data(0, kPathRole).toByteArray();
    const std::string path(data.constData(), static_cast<std::size_t>(data.size()));
    if (path != open_) showfolder(treeTop_, path);
}

bool NewDirFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dir1_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            openitem(dir1_->currentItem());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NewDirFrm::ok() {
    choice_.path = open_;
    choice_.code = kFolderChosen;
    cancel();
}

void NewDirFrm::cancel() {
    if (choice_.code != kFolderChosen) choice_.code = kFolderCancelled;
    done(choice_.code == kFolderChosen ? QDialog::Accepted : QDialog::Rejected);
}

void NewDirFrm::closeEvent(QCloseEvent* event) {
    if (isVisible()) cancel();
    event->accept();
}

}  // namespace dp
