// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clireporter.h"

namespace dp::cli {

void CliReporter::addline(const std::string& line) {
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.put('\n');
    out_.flush();
}

void CliReporter::messagebox(const std::string& title, const std::string& text, BoxIcon) {
    err_ << title << ": " << text << '\n';
    err_.flush();
}

}  // namespace dp::cli
