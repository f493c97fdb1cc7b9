// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frmpreviewupdate.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>

#include "frontend/qttext.h"
#include "shell/frmviewupdate.h"
#include "shell/windowtext.h"

namespace dp {

using namespace Qt::Literals::StringLiterals;

FrmPreviewUpdate::FrmPreviewUpdate(const std::vector<std::string>& lines, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"frmPreviewUpdate"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(u"Preview Update"_s);
    // The viewer's look, larger: a run's lines are more and longer than one file's slots.
    setFixedSize(twips(9495), twips(4380));

    auto* frame1 = placewidget<QGroupBox>(this, "Frame1", twipsrect(120, 120, 9255, 4035),
                                          u"Update League Rosters"_s);
    QFont frameFont = frame1->font();
    frameFont.setPointSizeF(8.25);
    frame1->setFont(frameFont);

    const QFont fixed = viewerfont();
    const QString note = lines.empty() ? u"The update run would add no line. Nothing was written."_s
                                       : u"What the update run would do. Nothing was written."_s;
    auto* label1 = placewidget<QLabel>(frame1, "Label1", twipsrect(180, 345, 9015, 255), note);
    label1->setFont(fixed);

    auto* list1 = placewidget<QListWidget>(frame1, "List1", twipsrect(120, 600, 9015, 3315));
    list1->setFont(fixed);
    list1->setSortingEnabled(false);
    for (const std::string& line : lines) list1->addItem(messagetext(line));

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

}  // namespace dp
