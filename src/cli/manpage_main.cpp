// SPDX-License-Identifier: GPL-3.0-or-later
// Writes depthpost-cli's manual page at build time: depthpost-cli-manpage SOURCE PAGE (see
// cli/manualpage.h).
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/manualpage.h"
#include "io/files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: depthpost-cli-manpage SOURCE PAGE\n";
        return 2;
    }
    std::string source;
    if (const dp::Status read = dp::io::readwholefile(argv[1], source); !read) {
        std::cerr << read.message() << '\n';
        return 1;
    }
    std::string page;
    if (const dp::Status made = dp::cli::manualpage(source, dp::cli::commandtable(), page); !made) {
        std::cerr << argv[1] << ": " << made.message() << '\n';
        return 1;
    }
    // Written the safe way: a build cut off here leaves the old page or none, never half of one.
    if (const dp::Status written = dp::io::writewholefile(argv[2], page); !written) {
        std::cerr << written.message() << '\n';
        return 1;
    }
    return 0;
}
