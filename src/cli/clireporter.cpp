// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clireporter.h"

#include "io/text.h"

namespace dp::cli {

void CliReporter::addline(const std::string& bytes) {
    // One line per line: a control byte of a name or path is shown, not obeyed.
    if (buffered_) {
        io::appendshownbytes(kept_, bytes);
        kept_ += '\n';
        return;
    }
    const std::string line = io::shownbytes(bytes);
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.put('\n');
    out_.flush();
}

void CliReporter::flush() {
    if (kept_.empty()) return;
    out_.write(kept_.data(), static_cast<std::streamsize>(kept_.size()));
    out_.flush();
    kept_.clear();
}

void CliReporter::messagebox(const std::string& title, const std::string& text, BoxIcon) {
    flush();
    err_ << title << ": " << io::shownbytes(text, io::LineBreaks::kept) << '\n';
    err_.flush();
}

}  // namespace dp::cli
