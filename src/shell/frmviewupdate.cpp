// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frmviewupdate.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include "shell/placement.h"
#include "shell/windowtext.h"
#include "updates/viewer.h"

namespace dp {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qreal kViewerPoints = 9.75;
constexpr qreal kFramePoints = 8.25;

// Whether every character of text in font takes one width: asked of the font the system really
// gives for the request (QFontInfo), never of the name asked for, and checked on the widths of
// a narrow and a wide letter, a digit and a blank, since a font may call itself fixed-pitch and
// not be.
bool isfixedpitch(const QFont& font) {
    if (!QFontInfo(font).fixedPitch()) return false;
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(u'i');
    for (const QChar c : {u'W', u'm', u'0', u' '}) {
        if (metrics.horizontalAdvance(c) != width) return false;
    }
    return width > 0;
}

}  // namespace

namespace {

// font at the viewer's size, drawn without the ligatures and kerning a font may have: a "fi"
// drawn as one glyph one column wide would put every column after it out of line.
QFont viewersize(QFont font) {
    font.setPointSizeF(kViewerPoints);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

}  // namespace

QFont viewerfont() {
    // Courier, or the font the system gives for it (its metric twins carry other names).
    QFont courier(u"Courier"_s);
    courier.setStyleHint(QFont::TypeWriter);
    courier = viewersize(courier);
    if (isfixedpitch(courier)) return courier;
    // The system's own fixed-width font, when it is one (under Wine, say, it names a font that
    // is not there and comes out proportional).
    const QFont fixed = viewersize(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (isfixedpitch(fixed)) return fixed;
    // Else the first scalable fixed-pitch font for Latin text that the machine has.
    const QStringList families = QFontDatabase::families(QFontDatabase::Latin);
    for (const QString& family : families) {
        if (!QFontDatabase::isFixedPitch(family) || !QFontDatabase::isSmoothlyScalable(family)) {
            continue;
        }
        QFont candidate(family);
        candidate.setStyleHint(QFont::TypeWriter);
        candidate = viewersize(candidate);
        if (isfixedpitch(candidate)) return candidate;
    }
    return fixed;  // the machine has none: the system's choice is as good as any
}

// Places everything by fixed coordinates instead of layouts, which works because the window cannot
// be resized. Child positions are relative to the frame, not the dialog.
void setuplineswindow(QDialog& dialog, const LinesWindow& window, const QStringList& lines) {
    dialog.setObjectName(QString::fromLatin1(window.objectName));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog.setWindowTitle(window.title);
    dialog.setFixedSize(twips(window.width), twips(window.height));

    // The frame fills the window but for its margins; the heading and the list fill the frame.
    const int frameWidth = window.width - 240;
    // The 345 is 120 above the frame and 225 below it. A window of 6495 by 2880 gives a frame of
    // 6255 by 2535.
    const int frameHeight = window.height - 345;
    auto* frame1 = placewidget<QGroupBox>(
        &dialog, "Frame1", twipsrect(120, 120, frameWidth, frameHeight), window.frameTitle);
    QFont frameFont = frame1->font();
    frameFont.setPointSizeF(kFramePoints);
    frame1->setFont(frameFont);

    const QFont fixed = viewerfont();
    auto* label1 = placewidget<QLabel>(frame1, "Label1", twipsrect(180, 345, frameWidth - 240, 255),
                                       window.heading);
    label1->setFont(fixed);

    // The list starts where the heading ends, 345 + 255 = 600. In a frame 2535 high it is 1815
    // high and ends at 2415, leaving 120 below; a window too low would make this height negative.
    auto* list1 = placewidget<QListWidget>(
        frame1, "List1", twipsrect(120, 600, frameWidth - 240, frameHeight - 720));
    list1->setFont(fixed);
    list1->setSortingEnabled(false);
    list1->addItems(lines);

    centreonscreen(dialog);
}

FrmViewUpdate::FrmViewUpdate(const std::vector<std::string>& lines, QWidget* parent)
    : QDialog(parent) {
    QStringList shown;
    // Each line is converted separately, so one string stays one row.
    for (const std::string& line : lines) shown << gametext(line);
    setuplineswindow(*this,
                     {"frmViewUpdate", u"View DepthPost Data File Contents"_s, 6495, 2880,
                      u"DepthPost Roster"_s, QString::fromLatin1(kViewerHeading)},
                     shown);
}

}  // namespace dp
