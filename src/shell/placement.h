// SPDX-License-Identifier: GPL-3.0-or-later
// Where a window first appears.
#pragma once

class QWidget;

namespace dp {

// Moves window so that its frame lies centred on the primary screen's available area (the
// area without the desktop's panels). Does nothing without a screen.
void centreonscreen(QWidget& window);

}  // namespace dp
