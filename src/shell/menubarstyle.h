// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar's look: narrow items, so that the four menus fit the window's width. The items
// stand next to each other with no space between them, each its title's text with 4 pixels of
// padding left and right and 2 above and below, drawn by the application's style inside that
// padding; the bar has no margins or frame of its own.
#pragma once

#include <QProxyStyle>

namespace dp {

class MenuBarStyle : public QProxyStyle {
  public:
    // The padding around each item's text, in pixels.
    static constexpr int kItemPaddingX = 4;
    static constexpr int kItemPaddingY = 2;

    // Draws with the application's style for everything else.
    MenuBarStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

}  // namespace dp
