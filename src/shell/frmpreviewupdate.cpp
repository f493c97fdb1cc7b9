// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frmpreviewupdate.h"

#include "frontend/qttext.h"
#include "shell/frmviewupdate.h"
#include "shell/windowtext.h"

namespace dp {

using namespace Qt::Literals::StringLiterals;

FrmPreviewUpdate::FrmPreviewUpdate(const std::vector<std::string>& lines, QWidget* parent)
    : QDialog(parent) {
    const QString note = lines.empty() ? u"The update run would add no line. Nothing was written."_s
                                       : u"What the update run would do. Nothing was written."_s;
    QStringList shown;
    for (const std::string& line : lines) shown << messagetext(line);
    // The viewer's look, larger: a run's lines are more and longer than one file's slots.
    setuplineswindow(
        *this,
        {"frmPreviewUpdate", u"Preview Update"_s, 9495, 4380, u"Update League Rosters"_s, note},
        shown);
}

}  // namespace dp
