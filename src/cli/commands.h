// SPDX-License-Identifier: GPL-3.0-or-later
// One function per command of depthpost-cli. Each gets the arguments after the command name.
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
};

int commandinfo(CommandContext& context);
int commandsample(CommandContext& context);
int commandcreate(CommandContext& context);
int commandscan(CommandContext& context);
int commandview(CommandContext& context);
int commandapply(CommandContext& context);
int commandundo(CommandContext& context);

}  // namespace dp::cli
