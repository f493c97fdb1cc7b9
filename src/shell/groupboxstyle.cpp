// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/groupboxstyle.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QRegion>
#include <QStyleOptionGroupBox>

namespace dp {

GroupBoxStyle::GroupBoxStyle() = default;

void GroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr || box->text.isEmpty() ||
        (box->subControls & SC_GroupBoxFrame) == 0) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The frame from the middle of the title down, with a gap where the title stands ...
    const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
    QRect frame = box->rect;
    frame.setTop(label.center().y());
    const int gap = box->fontMetrics.averageCharWidth() / 2;
    painter->save();
    painter->setClipRegion(QRegion(box->rect).subtracted(label.adjusted(-gap, 0, gap, 0)));
    qDrawShadeRect(painter, frame, box->palette, /*sunken=*/true, /*lineWidth=*/1);
    painter->restore();
    // ... then the title as the style draws it.
    QStyleOptionGroupBox title = *box;
    title.subControls = box->subControls & ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &title, painter, widget);
}

}  // namespace dp
