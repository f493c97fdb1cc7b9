// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli sample: a made-up league written to try DepthPost on. Its argument and options are
// in the table of cli.cpp.
#include "cli/cli.h"
#include "cli/formatchoices.h"
#include "cli/options.h"
#include "io/files.h"
#include "io/text.h"
#include "league/format.h"
#include "league/sampleleague.h"

namespace dp::cli {

int commandsample(CommandContext& context) {
    ParsedArguments parsed;
    if (auto stop = parsearguments(parsed, context)) return *stop;

    auto teams = integeroption(parsed, "teams", 12, context.err);
    auto format = integeroption(parsed, "format", 3, context.err);
    auto seed = integeroption(parsed, "seed", 1, context.err);
    if (!teams || !format || !seed) return kUsage;
    if (sizecodeofteamcount(*teams) < 0) {
        context.err << "depthpost-cli: --teams must be " << teamcountlist() << "\n";
        return kUsage;
    }
    if (findformatversion(*format) == nullptr) {
        context.err << "depthpost-cli: --format must be " << formatversionlist() << "\n";
        return kUsage;
    }
    const std::string name = parsed.isset("name") ? parsed.value("name") : "sample";
    // The league's files are NAME.lge and NAME.pyr: NAME must make a valid file name on this
    // platform (on Windows none of < > : " | ? * \\, no device name, no trailing dot).
    if (name.empty() || !io::isvalidfilename(name + ".lge")) {
        context.err << "depthpost-cli: --name must be a plain file name\n";
        return kUsage;
    }
    const std::string folder = io::systempath(parsed.positional().front());
    if (Status made = io::makefolders(folder); !made) {
        return filefault(context, made);
    }
    if (Status written =
            writesampleleague(folder, name, *teams, *format, static_cast<std::uint32_t>(*seed));
        !written) {
        return filefault(context, written);
    }
    context.out << io::withseparator(folder) << name << ".lge\n";
    return kDone;
}

}  // namespace dp::cli
