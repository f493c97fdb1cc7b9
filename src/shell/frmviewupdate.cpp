// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frmviewupdate.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>

#include "shell/windowtext.h"
#include "updates/viewer.h"

namespace dp {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qreal kViewerPoints = 9.75;
constexpr qreal kFramePoints = 8.25;

}  // namespace

QFont viewerfont() {
    QFont courier(u"Courier"_s);
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(kViewerPoints);
    const QFontInfo found(courier);
    if (found.family().startsWith(u"Courier"_s, Qt::CaseInsensitive) && found.fixedPitch()) {
        return courier;
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(kViewerPoints);
    return fixed;
}

FrmViewUpdate::FrmViewUpdate(const std::vector<std::string>& lines, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"frmViewUpdate"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(u"View DepthPost Data File Contents"_s);
    setFixedSize(twips(6495), twips(2880));

    auto* frame1 = placewidget<QGroupBox>(this, "Frame1", twipsrect(120, 120, 6255, 2535),
                                          u"DepthPost Roster"_s);
    QFont frameFont = frame1->font();
    frameFont.setPointSizeF(kFramePoints);
    frame1->setFont(frameFont);

    const QFont fixed = viewerfont();
    auto* label1 = placewidget<QLabel>(frame1, "Label1", twipsrect(180, 345, 6015, 255),
                                       QString::fromLatin1(kViewerHeading));
    label1->setFont(fixed);

    auto* list1 = placewidget<QListWidget>(frame1, "List1", twipsrect(120, 600, 6015, 1815));
    list1->setFont(fixed);
    list1->setSortingEnabled(false);
    for (const std::string& line : lines) list1->addItem(gametext(line));

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

}  // namespace dp
