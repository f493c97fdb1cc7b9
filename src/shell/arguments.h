// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's command line: depthpost [LEAGUE]. --help and --version are answered
// before Qt starts, so that they need no display; what is left once Qt has taken its own
// options (-platform NAME, ...) is at most one league file.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace dp {

// depthpost --help.
extern const char* const kWindowProgramUsage;

enum class EarlyAnswer { none, help, version };

// --help (or -h) or --version among the arguments before a "--"; the first one counts.
EarlyAnswer earlyanswer(int argc, const char* const argv[]);

// The league file among arguments (the program's name first, Qt's options taken out): empty
// when there is none. Returns false, with the reason in error, for an unknown option or more
// than one file. "--" ends the options, so that a file whose name starts with '-' can be given.
bool leagueargument(const QStringList& arguments, QString& league, std::string& error);

}  // namespace dp
