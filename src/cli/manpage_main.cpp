// SPDX-License-Identifier: GPL-3.0-or-later
// Writes depthpost-cli's manual page at build time: depthpost-cli-manpage SOURCE PAGE (see
// cli/manualpage.h).
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "cli/commands.h"
#include "cli/manualpage.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: depthpost-cli-manpage SOURCE PAGE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    std::string page;
    if (const dp::Status made = dp::cli::manualpage(source, dp::cli::commandtable(), page); !made) {
        std::cerr << argv[1] << ": " << made.message() << '\n';
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
