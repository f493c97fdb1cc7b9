// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli's manual page, made at build time from its source (packaging/depthpost-cli.1.in,
// the prose) and the commands' table (every name, argument, option and help line), so that the
// page cannot describe another set of options than the program takes.
//
// The source is roff with four kinds of marker lines, each a roff comment:
//   .\" @synopsis             the synopsis of every command, in the table's order
//   .\" @exitstatus           an entry for each exit code, from exitcodes() (cli.h)
//   .\" @command NAME         the heading of NAME's part (.SS); the part runs up to the next
//                             @command or .SH, and ends with an entry for each of its options
//   .\" @option NAME OPTION   the lines after it, up to the next marker, .SS or .SH, go into
//                             OPTION's entry after its help line, instead of where they stand
// Each option's entry is its name and value, its help line, "Required." for a required option,
// and then its @option lines.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "io/status.h"

namespace dp::cli {

// The page of source with the markers replaced for commands. An error (a command without its
// part or with two, a part or an @option of a command or option not in the table, a marker
// that is none of the four) names the line and leaves page empty.
Status manualpage(std::string_view source, std::span<const Command> commands, std::string& page);

}  // namespace dp::cli
