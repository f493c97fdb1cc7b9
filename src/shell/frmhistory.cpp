// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frmhistory.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStringList>
#include <QTreeWidget>
#include <vector>

#include "io/text.h"
#include "shell/frmviewupdate.h"
#include "shell/placement.h"
#include "shell/windowtext.h"

namespace dp {

using namespace Qt::Literals::StringLiterals;

namespace {

// The size it opens at, and the least it can be made, in twips.
constexpr int kWidth = 11400;
constexpr int kHeight = 7200;
constexpr int kLeastWidth = 6000;
constexpr int kLeastHeight = 4200;

// A text of the core on one line: a control byte of a name or path is shown, not obeyed.
QString shownline(const std::string& text) {
    return messagetext(io::shownbytes(text));
}

QStringList columntexts(const HistoryColumns& columns) {
    QStringList texts;
    for (const std::string* text :
         {&columns.number, &columns.time, &columns.inputFolder, &columns.updated, &columns.refused,
          &columns.skipped, &columns.since, &columns.disk}) {
        texts << shownline(*text);
    }
    return texts;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setAutoDefault(false);
    return made;
}

}  // namespace

FrmHistory::FrmHistory(HistorySource& source, QWidget* parent) : QDialog(parent), source_(source) {
    setObjectName(u"frmHistory"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(u"Update History"_s);
    setSizeGripEnabled(true);

    // The list above, the chosen run below; the user moves the line between them.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(u"Splitter1"_s);
    splitter->setChildrenCollapsible(false);

    auto* top = new QWidget(splitter);
    list1_ = new QTreeWidget(top);
    list1_->setObjectName(u"List1"_s);
    list1_->setRootIsDecorated(false);
    list1_->setItemsExpandable(false);
    list1_->setUniformRowHeights(true);
    list1_->setAllColumnsShowFocus(true);
    list1_->setSortingEnabled(false);
    list1_->setSelectionMode(QAbstractItemView::SingleSelection);
    list1_->setHeaderLabels(columntexts(historyheadings()));
    list1_->header()->setSectionsMovable(false);
    list1_->header()->setStretchLastSection(false);
    label1_ = new QLabel(top);
    label1_->setObjectName(u"Label1"_s);
    label1_->setWordWrap(true);
    label1_->setTextFormat(Qt::PlainText);
    label1_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(list1_, 1);
    topLayout->addWidget(label1_);

    auto* bottom = new QWidget(splitter);
    label2_ = new QLabel(bottom);
    label2_->setObjectName(u"Label2"_s);
    label2_->setWordWrap(true);
    label2_->setTextFormat(Qt::PlainText);
    label2_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text1_ = new QPlainTextEdit(bottom);
    text1_->setObjectName(u"Text1"_s);
    text1_->setReadOnly(true);
    text1_->setFont(viewerfont());
    // Long lines wrap at the pane's width, so that nothing needs scrolling sideways.
    text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(label2_);
    bottomLayout->addWidget(text1_, 1);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);

    command1_ = button(this, "Command1", u"Copy Report"_s);
    command2_ = button(this, "Command2", u"Restore League Before This Run"_s);
    QPushButton* command3 = button(this, "Command3", u"Close"_s);
    connect(command1_, &QPushButton::clicked, this, &FrmHistory::copyreport);
    connect(command2_, &QPushButton::clicked, this, &FrmHistory::restorechosen);
    connect(command3, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1_);
    buttons->addWidget(command2_);
    buttons->addStretch(1);
    buttons->addWidget(command3);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(twips(120), twips(120), twips(120), twips(120));
    outer->addWidget(splitter, 1);
    outer->addLayout(buttons);

    connect(list1_, &QTreeWidget::currentItemChanged, this, &FrmHistory::showchosen);

    setMinimumSize(twips(kLeastWidth), twips(kLeastHeight));
    resize(twips(kWidth), twips(kHeight));
    reload(0);
    centreonscreen(*this);
}

const HistoryEntry* FrmHistory::chosenentry() const {
    QTreeWidgetItem* item = list1_->currentItem();
    if (item == nullptr) return nullptr;
    const int row = list1_->indexOfTopLevelItem(item);
    if (row < 0 || static_cast<std::size_t>(row) >= history_.history.entries.size()) {
        return nullptr;
    }
    return &history_.history.entries[static_cast<std::size_t>(row)];
}

int FrmHistory::chosenrun() const {
    const HistoryEntry* entry = chosenentry();
    return entry == nullptr ? 0 : entry->number;
}

void FrmHistory::reload(int keep) {
    history_ = source_.load();
    reports_.clear();

    const std::vector<HistoryEntry>& entries = history_.history.entries;
    QTreeWidgetItem* chosen = nullptr;
    {
        // The pane follows the chosen row once the rest of the window is set below.
        const QSignalBlocker blocker(list1_);
        list1_->clear();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const LeagueSince since =
                i < history_.since.size() ? history_.since[i] : LeagueSince::unknown;
            auto* item =
                new QTreeWidgetItem(list1_, columntexts(historycolumns(entries[i], since)));
            if (chosen == nullptr && entries[i].number == keep) chosen = item;
        }
        for (int column = 0; column < list1_->columnCount(); ++column) {
            list1_->resizeColumnToContents(column);
        }
        if (chosen == nullptr) chosen = list1_->topLevelItem(0);
        list1_->setCurrentItem(chosen);
    }

    // What could not be read: a history that could not be listed (its message names the folder
    // and why), and each entry left out.
    QStringList unread;
    if (!history_.history.status) unread << shownline(history_.history.status.message());
    const std::vector<std::string>& damaged = history_.history.damaged;
    if (!damaged.empty()) {
        unread << (damaged.size() == 1 ? u"This kept run could not be read:"_s
                                       : u"These kept runs could not be read:"_s);
        for (const std::string& line : damaged) unread << shownline(line);
    }
    const QString unreadText = unread.join(u'\n');

    if (entries.empty()) {
        // The pane says what there is, the list under it nothing.
        label1_->clear();
        label1_->hide();
        text1_->setPlainText(unreadText.isEmpty() ? QString::fromLatin1(kNoRunsKept) : unreadText);
    } else {
        label1_->setText(unreadText);
        label1_->setVisible(!unreadText.isEmpty());
    }
    showchosen();
}

void FrmHistory::showchosen() {
    const HistoryEntry* entry = chosenentry();
    shownReport_.clear();
    if (entry == nullptr) {
        label2_->clear();
        label2_->hide();
        // With no runs the pane keeps what reload put there.
        if (!history_.history.entries.empty()) text1_->clear();
        command1_->setEnabled(false);
        command2_->setEnabled(false);
        return;
    }
    const int number = entry->number;
    QStringList teams;
    for (const std::string& line : historyteamlines(*entry)) teams << shownline(line);
    label2_->setText(teams.join(u'\n'));
    label2_->setVisible(!teams.isEmpty());

    auto made = reports_.find(number);
    if (made == reports_.end()) {
        const std::string report = source_.report(number);
        made = reports_.emplace(number, messagetext(io::shownbytes(report, io::LineBreaks::kept)))
                   .first;
    }
    shownReport_ = made->second;
    if (shownReport_.isEmpty()) {
        text1_->setPlainText(u"The report of run %1 could not be made."_s.arg(number));
    } else {
        text1_->setPlainText(shownReport_);
    }
    command1_->setEnabled(!shownReport_.isEmpty());
    command2_->setEnabled(true);
}

void FrmHistory::copyreport() {
    if (!shownReport_.isEmpty()) QApplication::clipboard()->setText(shownReport_);
}

void FrmHistory::restorechosen() {
    const int number = chosenrun();
    if (number == 0) return;
    source_.restore(number);
    // What the league's files hold since has changed (or not, when the user said No).
    reload(number);
}

}  // namespace dp
