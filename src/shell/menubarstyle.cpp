// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/menubarstyle.h"

#include <QStyleOptionMenuItem>

namespace dp {

MenuBarStyle::MenuBarStyle() = default;

int MenuBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
    switch (metric) {
        case PM_MenuBarItemSpacing:
        case PM_MenuBarHMargin:
        case PM_MenuBarVMargin:
        case PM_MenuBarPanelWidth:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                     const QSize& size, const QWidget* widget) const {
    switch (type) {
        case CT_MenuBarItem:
            // The text's size and the padding, nothing the style would add.
            return size + QSize(2 * kItemPaddingX, 2 * kItemPaddingY);
        case CT_MenuBar:
            // The items and the bar's (empty) margins already make the whole size.
            return size;
        default:
            return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
}

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuBarItem || item == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The style draws the item, its highlight included, inside the padding.
    QStyleOptionMenuItem inside = *item;
    inside.rect = item->rect.adjusted(kItemPaddingX, kItemPaddingY, -kItemPaddingX, -kItemPaddingY);
    QProxyStyle::drawControl(element, &inside, painter, widget);
}

}  // namespace dp
