// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/arguments.h"

#include <cstring>

namespace dp {

const char* const kWindowProgramUsage =
    "Usage: depthpost [LEAGUE]\n"
    "The window program of DepthPost. With LEAGUE, a league file (.lge), it opens that league\n"
    "as File > Open League File does; the player file (.pyr) must lie beside it.\n"
    "\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Qt's own options, such as -platform NAME, are taken too. See depthpost(1).\n";

EarlyAnswer earlyanswer(int argc, const char* const argv[]) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return EarlyAnswer::help;
        }
        if (std::strcmp(argv[i], "--version") == 0) return EarlyAnswer::version;
    }
    return EarlyAnswer::none;
}

bool leagueargument(const QStringList& arguments, QString& league, std::string& error) {
    league.clear();
    bool optionsEnd = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnd && argument == QLatin1String("--")) {
            optionsEnd = true;
        } else if (!optionsEnd && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            error = "unknown option " + argument.toStdString();
            return false;
        } else if (!league.isEmpty()) {
            error = "only one league file can be opened";
            return false;
        } else {
            league = argument;
        }
    }
    return true;
}

}  // namespace dp
