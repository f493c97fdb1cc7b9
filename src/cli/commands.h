// One function per command of depthpost-cli. Each gets the arguments after the command name.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <QStringList>

namespace dp::cli {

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
