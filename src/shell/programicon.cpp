// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/programicon.h"

#include <QString>

namespace dp {

QIcon programicon() {
    // The desktop's icon of the program, rendered at the hicolor theme's sizes and built in.
    QIcon icon;
    for (int size : {DEPTHPOST_ICON_SIZES}) {  // from packaging/icons/sizes
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/depthpost.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

QPixmap programiconpixmap(int size) {
    return programicon().pixmap(size, size);
}

}  // namespace dp
