// The program's icon: a football on a strip of field, drawn at the sizes windows ask for.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace dp {

QPixmap programiconpixmap(int size);
QIcon programicon();

}  // namespace dp
