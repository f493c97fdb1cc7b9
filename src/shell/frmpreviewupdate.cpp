// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frmpreviewupdate.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>

#include "frontend/qttext.h"
#include "shell/frmviewupdate.h"
#include "shell/placement.h"
#include "shell/windowtext.h"

namespace dp {

using namespace Qt::Literals::StringLiterals;

namespace {

// The size it opens at, and the least it can be made, in twips.
constexpr int kWidth = 9495;
constexpr int kHeight = 4380;
constexpr int kLeastWidth = 4500;
constexpr int kLeastHeight = 2400;

}  // namespace

// Builds the whole dialog here: the rows are copied into list items, so lines need not outlive the
// call. Child widgets belong to their parents, which delete them with the dialog.
FrmPreviewUpdate::FrmPreviewUpdate(const std::vector<std::string>& lines, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"frmPreviewUpdate"_s);
    // CustomizeWindowHint drops the default title bar buttons, so only those named here are asked
    // for: a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(u"Preview Update"_s);
    setSizeGripEnabled(true);

    auto* frame1 = new QGroupBox(u"Update League Rosters"_s, this);
    frame1->setObjectName(u"Frame1"_s);
    auto* label1 = new QLabel(u"What the update run would do. Nothing was written."_s, frame1);
    label1->setObjectName(u"Label1"_s);
    label1->setWordWrap(true);
    auto* list1 = new QListWidget(frame1);
    list1->setObjectName(u"List1"_s);
    list1->setSortingEnabled(false);
    // Long lines wrap at the list's width and follow it as the window is resized.
    list1->setWordWrap(true);
    // Without this, text that does not fit could be shortened with an ellipsis.
    list1->setTextElideMode(Qt::ElideNone);
    // The default mode lays the rows out once; Adjust lays them out again at each resize, which
    // the wrapping depends on.
    list1->setResizeMode(QListView::Adjust);
    list1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const QFont fixed = viewerfont();
    label1->setFont(fixed);
    list1->setFont(fixed);
    for (const std::string& line : lines) {
        // Constructing an item with the list as its parent appends it and gives the list
        // ownership, so rows keep the order of lines. No lines leaves an empty list.
        auto* item = new QListWidgetItem(messagetext(line), list1);
        item->setToolTip(item->text());
    }

    auto* inner = new QVBoxLayout(frame1);
    inner->addWidget(label1);
    // The stretch of 1 gives spare height to the list, while the label keeps the height its text
    // needs.
    inner->addWidget(list1, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(twips(120), twips(120), twips(120), twips(120));
    outer->addWidget(frame1);

    setMinimumSize(twips(kLeastWidth), twips(kLeastHeight));
    resize(twips(kWidth), twips(kHeight));
    centreonscreen(*this);
}

}  // namespace dp
