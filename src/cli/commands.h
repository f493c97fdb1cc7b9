// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of depthpost-cli: what each is (Command) and what runs it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <QStringList>

namespace dp::cli {

// Arguments are bytes: a file name on Linux need not be valid in any encoding. Each byte
// becomes the character of the same value for QCommandLineParser, and back, so that every name
// reaches the file system exactly as it was given.
QString argumenttext(const std::string& bytes);
std::string argumentbytes(const QString& text);

struct CommandContext {
    QStringList arguments;  // program name, then everything after the command's name
    std::ostream& out;
    std::ostream& err;
    std::string usage;  // "depthpost-cli NAME ARGUMENTS", from the command's entry
};

// One command of depthpost-cli, registered once in the table of cli.cpp, from which --help and
// every usage line are made.
struct Command {
    const char* name;
    const char* summary;    // its line in depthpost-cli --help
    const char* arguments;  // its arguments and options as its usage line shows them
    int (*run)(CommandContext& context);
};

// The commands' runs; each gets the arguments after the command's name.
int commandinfo(CommandContext& context);
int commandsample(CommandContext& context);
int commandcreate(CommandContext& context);
int commandscan(CommandContext& context);
int commandview(CommandContext& context);
int commandapply(CommandContext& context);
int commandundo(CommandContext& context);

}  // namespace dp::cli
