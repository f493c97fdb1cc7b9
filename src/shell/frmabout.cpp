// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frmabout.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <utility>

#include "io/registry.h"
#include "program/systeminfo.h"
#include "program/version.h"
#include "shell/dialogs.h"
#include "shell/programicon.h"
#include "shell/windowtext.h"

namespace dp {

using namespace Qt::Literals::StringLiterals;

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* label = placewidget<QLabel>(parent, name, place, text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

QStringList systeminfoprograms() {
    return {u"hardinfo"_s, u"gnome-system-monitor"_s, u"kinfocenter"_s, u"lshw-gtk"_s};
}

QString firstprogramonpath(const QStringList& programs) {
    // Fixed names only, looked up on PATH.
    for (const QString& name : programs) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty()) return program;
    }
    return {};
}

QString findsysteminfotool() {
#ifdef _WIN32
    return localtext(systeminfotool(io::machineregistrystring));
#else
    return firstprogramonpath(systeminfoprograms());
#endif
}

FrmAbout::FrmAbout(Dialogs& dialogs, QWidget* parent, SystemInfoFinder findTool)
    : QDialog(parent), dialogs_(dialogs), findTool_(std::move(findTool)) {
    setObjectName(u"frmAbout"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(u"About DepthPost"_s);
    setWindowIcon(programicon());
    setFont(windowfont());
    setFixedSize(twips(5865), twips(3705));

    QLabel* picIcon = label(this, "picIcon", QString(), twipsrect(240, 240, 540, 540));
    picIcon->setAlignment(Qt::AlignCenter);
    picIcon->setPixmap(programiconpixmap(qMin(picIcon->width(), picIcon->height()) - 4));
    picIcon->setAutoFillBackground(true);
    QPalette grey = picIcon->palette();
    grey.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    picIcon->setPalette(grey);

    QLabel* title = label(this, "lblTitle", QString::fromLatin1(kProgramTitle),
                          twipsrect(1050, 240, 4092, 480));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);

    label(this, "lblVersion",
          u"Version %1.%2.%3"_s.arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision),
          twipsrect(1050, 780, 4092, 225));

    QLabel* description = label(
        this, "lblDescription",
        u"DepthPost is a utility that will allow league commissioners to quickly and correctly "
        u"update each and every teams roster dealing with player depth, A/O/I slots, name "
        u"changes, jersey number changes, and positional changes such as DT to DE. "_s,
        twipsrect(1050, 1125, 4095, 1170));
    description->setWordWrap(true);

    // The etched line: a dark line over a light one.
    auto* line1 = new QFrame(this);
    line1->setObjectName(u"Line1"_s);
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    line1->setLineWidth(1);
    line1->setGeometry(twips(120), twips(2520), width() - 2 * twips(120), 2);

    ok_ = placewidget<QPushButton>(this, "cmdOK", twipsrect(4200, 2760, 1467, 345), u"OK"_s);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* sysInfo = placewidget<QPushButton>(this, "cmdSysInfo", twipsrect(4200, 3240, 1452, 345),
                                             u"&System Info..."_s);
    sysInfo->setAutoDefault(false);
    connect(sysInfo, &QPushButton::clicked, this, &FrmAbout::startsysteminfo);
}

void FrmAbout::reject() {
    ok_->click();
}

void FrmAbout::startsysteminfo() {
    // The program by its full path, started without a shell or arguments, in a window of its
    // own; the About box stays open.
    const QString program = findTool_ ? findTool_() : QString();
    if (!program.isEmpty() && QProcess::startDetached(program, {})) return;
    showmessagebox(dialogs_, this, QString::fromLatin1(kProgramTitle),
                   u"System Information Is Unavailable At This Time"_s, BoxIcon::none);
}

}  // namespace dp
