// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <QCommandLineParser>
#include <QString>

#include "cli/commands.h"
#include "frontend/qttext.h"
#include "program/version.h"

namespace dp::cli {
namespace {

constexpr Command kCommands[] = {
    {"info", "Show a league: title, format, teams and rosters.", "LEAGUE [--in DIR] [--json]",
     commandinfo},
    {"sample", "Write a made-up league to try DepthPost on.",
     "DIR [--name NAME] [--teams 8|10|12|18|28|30] [--format 1|2|3] [--seed N]", commandsample},
    {"create", "Create a team's DepthPost file (owner).", "LEAGUE --team N [--out DIR]",
     commandcreate},
    {"scan", "List the teams that have a DepthPost file in a folder.", "LEAGUE [--in DIR]",
     commandscan},
    {"view", "List the contents of a team's DepthPost file.", "LEAGUE --team N [--in DIR]",
     commandview},
    {"apply", "Apply the DepthPost files of a folder to the league (commissioner).",
     "LEAGUE [--in DIR] [--backup-dir DIR] [--no-verify] [--no-name-changes] "
     "[--no-position-changes] [--dry-run] [--json]",
     commandapply},
    {"undo", "Undo the last apply.", "LEAGUE [--backup-dir DIR] [--force]", commandundo},
};

void printusage(std::ostream& stream) {
    stream << "Usage: depthpost-cli COMMAND [OPTIONS]\n\nCommands:\n";
    for (const Command& command : kCommands) {
        stream << "  " << command.name << std::string(10 - std::string(command.name).size(), ' ')
               << command.summary << '\n';
    }
    stream << "\nLines of the message list go to stdout, message boxes to stderr as TITLE: TEXT.\n"
              "Exit codes: 0 done, 1 a file could not be opened, read or written (or another\n"
              "update of the league is running, or undo was refused), 2 bad usage or a rejected\n"
              "league file.\n"
              "\nRun depthpost-cli COMMAND --help for a command's options; see depthpost-cli(1).\n";
}

}  // namespace

QString argumenttext(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string argumentbytes(const QString& text) {
    return text.toLatin1().toStdString();
}

int runcli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() < 2) {
        printusage(err);
        return kUsage;
    }
    const std::string& name = arguments[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printusage(out);
        return kDone;
    }
    if (name == "--version" || name == "-v") {
        out << "depthpost-cli " << kVersionNumber << '\n';
        return kDone;
    }
    for (const Command& command : kCommands) {
        if (name != command.name) continue;
        CommandContext context{
            {}, out, err, std::string("depthpost-cli ") + command.name + ' ' + command.arguments};
        context.arguments << argumenttext(arguments[0]);
        for (std::size_t i = 2; i < arguments.size(); ++i) {
            context.arguments << argumenttext(arguments[i]);
        }
        return command.run(context);
    }
    err << "depthpost-cli: unknown command '" << name << "'\n";
    printusage(err);
    return kUsage;
}

int runcliandcheckoutput(const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err) {
    const int code = runcli(arguments, out, err);
    out.flush();
    if (out) {
        err.flush();
        return err ? code : kFileError;
    }
    err << "depthpost-cli: the output could not be written (standard output: a full disk or a "
           "closed pipe); the command "
        << (code == kDone ? "itself was done" : "failed as well") << '\n';
    err.flush();
    return kFileError;
}

}  // namespace dp::cli
