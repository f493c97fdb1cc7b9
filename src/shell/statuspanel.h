// SPDX-License-Identifier: GPL-3.0-or-later
// A panel of the main window's status bar: a sunken frame around one line of text that is cut
// with an ellipsis when it does not fit, so that a long text (a league's title) never widens
// the fixed-size window; the whole text is the panel's tooltip. The window makes each panel
// room for the texts it is to show whole.
#pragma once

#include <QLabel>

namespace dp {

class StatusPanel : public QLabel {
  public:
    explicit StatusPanel(QWidget* parent = nullptr);

    // text() stays the whole text; only the painting cuts it.
    void settext(const QString& text);
    // The text as painted now: the whole text, or its start and an ellipsis.
    QString showntext() const;

    // The panel is as wide as the widest of texts shows whole, whatever its text: its width
    // stays as its text changes, and a text wider than that is cut.
    void makeroomfor(const QStringList& texts);
    // As makeroomfor, for a text textwidth pixels wide.
    void makeroomfor(int textwidth);

    // The room made for a text, or else the whole text's width.
    QSize sizeHint() const override;
    // The room made for a text; none without it (the panel may be squeezed).
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Room between the frame and the text, on either side.
    int room() const;
    QRect textarea() const;
    // The panel's width that shows a text textwidth pixels wide whole, and its height that
    // shows a line whole.
    int widthholding(int textwidth) const;
    int heightholding() const;

    int textroom_ = -1;  // the text width room is made for; -1: none
};

}  // namespace dp
