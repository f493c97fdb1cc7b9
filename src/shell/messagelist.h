// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's message list (List1): one line per message, every line as tall and as wide
// as the widest, so that adding a line costs the same however many the list holds. A list whose
// lines may differ in size lays every line out again, measuring its text, whenever one is
// added; with one size for all it only places them. And the list scrolls to its end once for
// all the lines a command adds, after the command, not once for each.
#pragma once

#include <QListWidget>
#include <QSize>

namespace dp {

class MessageList final : public QListWidget {
    Q_OBJECT

  public:
    explicit MessageList(QWidget* parent = nullptr);

    // Adds a line at the end, its whole text as its tooltip (the list is narrow). Once the
    // command that adds it is done, the list shows its end, unless showfrom said otherwise.
    void appendline(const QString& text);

    // Shows the line at row at the top of the list (or as near as the list goes), and no
    // longer scrolls to the end for the lines added before: a run's summary is its first line.
    void showfrom(int row);

    // The size of every line: the largest that a line's text needs.
    QSize linesize() const { return lineSize_; }

  protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

  private:
    void scrolltoend();

    QSize lineSize_;
    bool endPending_ = false;  // a scroll to the end is posted and still wanted
};

}  // namespace dp
