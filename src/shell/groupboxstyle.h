// SPDX-License-Identifier: GPL-3.0-or-later
// The group frames' look: an etched frame whose top line runs through the middle of the title,
// which stands in a gap of the line, so that the line keeps above the controls placed in the
// frame (the platform style draws it below the title, through controls that sit close under
// it).
#pragma once

#include <QProxyStyle>

namespace dp {

class GroupBoxStyle : public QProxyStyle {
  public:
    // Draws with the application's style for everything else.
    GroupBoxStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
};

}  // namespace dp
