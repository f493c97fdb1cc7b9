// SPDX-License-Identifier: GPL-3.0-or-later
// A panel of the main window's status bar: a sunken frame around one line of text that is cut
// with an ellipsis when it does not fit, so that a long text (a league's title) never widens
// the fixed-size window; the whole text is the panel's tooltip.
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

    // The whole text's width; a panel that may be squeezed asks for no width at least.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Room between the frame and the text, on either side.
    int room() const;
    QRect textarea() const;
};

}  // namespace dp
