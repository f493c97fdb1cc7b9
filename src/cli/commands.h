// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of depthpost-cli: what each is (Command) and what runs it. Each command is
// described once, in the table of cli.cpp: its name, summary, argument and options. Its parser,
// its usage line, depthpost-cli --help, COMMAND --help and the manual page's synopsis, headings
// and option entries are all made from that one description.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dp::cli {

// One option of a command.
struct OptionSpec {
    const char* name;   // without the leading "--"
    const char* value;  // the name of its value ("DIR"), or nullptr for an option without one
    const char* help;   // its line in COMMAND --help; the manual page's entry begins with it
    bool required = false;
    // What the usage line and the synopsis show for the value instead of its name, when its
    // values are few ("1|2|3").
    const char* choices = nullptr;
};

// The command's one argument.
struct ArgumentSpec {
    const char* name;  // "LEAGUE"
    const char* help;
};

struct Command;

struct CommandContext {
    // Everything after the command's name, as bytes: a file name on Linux need not be valid in
    // any encoding, and every name reaches the file system exactly as it was given.
    std::vector<std::string> arguments;
    std::ostream& out;
    std::ostream& err;
    const Command& command;  // the table's entry of the command that runs
};

// One command of depthpost-cli, registered once in the table of cli.cpp.
struct Command {
    const char* name;
    const char* summary;  // its line in depthpost-cli --help
    ArgumentSpec argument;
    std::span<const OptionSpec> options;
    int (*run)(CommandContext& context);

    // The option of that name, or nullptr when the command has none of it.
    const OptionSpec* option(const char* optionName) const;
};

// The option of that name among options, or nullptr.
const OptionSpec* findoption(std::span<const OptionSpec> options, std::string_view name);

// Every command, in the order depthpost-cli --help and the manual page list them.
std::span<const Command> commandtable();

// "depthpost-cli NAME ARGUMENT --required VALUE [--option VALUE] [--flag]", the options in the
// table's order.
std::string usageline(const Command& command);

}  // namespace dp::cli
