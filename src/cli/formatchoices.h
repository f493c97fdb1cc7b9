// SPDX-License-Identifier: GPL-3.0-or-later
// The values the format table allows for depthpost-cli sample's --teams and --format: as the
// option's choices show them ("8|10|..."), and as a help line or a message lists them
// ("8, 10, ... or 30"). Static text, made once from league/format.h.
#pragma once

#include <string>

namespace dp::cli {

const std::string& teamcountchoices();
const std::string& teamcountlist();
const std::string& formatversionchoices();
const std::string& formatversionlist();

}  // namespace dp::cli
