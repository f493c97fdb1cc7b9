// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon, the same the desktop shows for it.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace dp {

QPixmap programiconpixmap(int size);
QIcon programicon();

}  // namespace dp
