// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/messagelist.h"

#include <QMetaObject>
#include <QStyledItemDelegate>

namespace dp {
namespace {

// Every line has the list's one size; a new line's own size is measured once, as it comes.
class LineDelegate final : public QStyledItemDelegate {
  public:
    explicit LineDelegate(MessageList& list) : QStyledItemDelegate(&list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize size = list_.linesize();
        return size.isValid() ? size : QStyledItemDelegate::sizeHint(option, index);
    }

    QSize ownsize(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        return QStyledItemDelegate::sizeHint(option, index);
    }

  private:
    MessageList& list_;
};

}  // namespace

MessageList::MessageList(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new LineDelegate(*this));
    setUniformItemSizes(true);
    // Scrolled by pixels, the list finds where to scroll without walking all its rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void MessageList::appendline(const QString& text) {
    auto* item = new QListWidgetItem(text);
    item->setToolTip(text);
    addItem(item);
    if (!endPending_) {
        endPending_ = true;
        QMetaObject::invokeMethod(this, &MessageList::scrolltoend, Qt::QueuedConnection);
    }
}

void MessageList::showfrom(int row) {
    endPending_ = false;
    if (row >= 0 && row < count()) scrollToItem(item(row), QAbstractItemView::PositionAtTop);
}

void MessageList::scrolltoend() {
    if (!endPending_) return;
    endPending_ = false;
    scrollToBottom();
}

void MessageList::rowsInserted(const QModelIndex& parent, int start, int end) {
    // The new lines' own sizes before the list lays itself out again (the base class lets it).
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto* delegate = static_cast<const LineDelegate*>(itemDelegate());
    for (int row = start; row <= end; ++row) {
        lineSize_ = lineSize_.expandedTo(delegate->ownsize(option, model()->index(row, 0, parent)));
    }
    QListWidget::rowsInserted(parent, start, end);
}

}  // namespace dp
