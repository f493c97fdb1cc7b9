// SPDX-License-Identifier: GPL-3.0-or-later
// A command's arguments read against its options, and its --help made from them: plain C++, so
// that depthpost-cli starts without any library beyond the standard one.
//
// The rules are those depthpost-cli has always had:
// - "--name" and "-name" both give the option of that name ("-h" and "--help" ask for help);
//   "--name=value" gives an option its value, and an option with a value otherwise takes the
//   argument after it, whatever that looks like;
// - "--" ends the options: every argument after it is one of the command's own; so is "-" and
//   any argument that does not begin with '-';
// - an option given more than once counts with its last value.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"

namespace dp::cli {

class ParsedArguments {
  public:
    // Reads arguments (those after the command's name) against options and the help option.
    // Returns the first line of a usage error ("Unknown option 'x'."), or nothing when every
    // argument was understood.
    std::optional<std::string> parse(std::span<const OptionSpec> options,
                                     std::span<const std::string> arguments);

    // Whether the option of that name was given. REQUIRES: name is one of the options parse read
    // against: a name the command's table does not hold (a typo, an option of another command)
    // stops the program with a message, so that the first test that runs the read finds it,
    // instead of reading as "not given".
    bool isset(std::string_view name) const;
    // The option's value as last given; empty when it was not given. REQUIRES: as isset.
    std::string value(std::string_view name) const;
    // Whether -h or --help was given.
    bool helpasked() const { return help_; }
    // The arguments that are not options, in their order.
    const std::vector<std::string>& positional() const { return positional_; }

  private:
    struct Given {
        std::string name;
        std::string value;
    };
    // Stops the program when name is not one of options_.
    void requireknown(std::string_view name) const;

    std::span<const OptionSpec> options_;
    std::vector<Given> given_;
    std::vector<std::string> positional_;
    bool help_ = false;
};

// What COMMAND --help shows below its usage line: its options with their help lines, then
// -h, --help, then its argument, the help lines wrapped at 79 columns.
std::string optionshelp(const Command& command);

// text as a whole number: decimal digits with an optional sign, blanks around it allowed, within
// the range of int. Nothing otherwise.
std::optional<int> wholenumber(std::string_view text);

}  // namespace dp::cli
