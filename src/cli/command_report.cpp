// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli report: what apply would do with the input folder's update files, as a report for
// the league (a dry run: nothing is written). Its argument and options are in the table of
// cli.cpp.
#include <ctime>

#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "cli/rundocuments.h"
#include "program/runlines.h"

namespace dp::cli {
namespace {

LeagueUse reportuse(const ParsedArguments&) {
    return LeagueUse::dryRun;
}

ReportChoice reportchoice(const std::string& format) {
    if (format == "json") return {true, ReportFormat::text};
    if (format == "markdown") return {false, ReportFormat::markdown};
    if (format == "bbcode") return {false, ReportFormat::bbcode};
    return {false, ReportFormat::text};
}

}  // namespace

int commandreport(CommandContext& context) {
    ParsedArguments parsed;
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parsed, context, reportuse, MarkUpdates::no, command)) {
        return *stop;
    }
    const std::string format = parsed.isset("format") ? parsed.value("format") : "text";
    if (format != "text" && format != "markdown" && format != "bbcode" && format != "json") {
        context.err << "depthpost-cli: --format must be text, markdown, bbcode or json\n";
        return kUsage;
    }
    ProgramState& state = command.state;
    readrunoptions(parsed, state);
    const std::time_t when = std::time(nullptr);
    // As apply --dry-run: over the bytes the open read under its lock.
    GameFileBytes filesNow{std::move(command.opened.leagueBytes),
                           std::move(command.opened.playerBytes)};
    CliReporter reporter(context.out, context.err);
    // The report tells what the other boxes told; a fault is told on err as well.
    NullReporter lines;
    PreviewRun preview(state, lines, &reporter);
    if (!preview.run(&filesNow)) {
        passonbutfaults(preview.boxes(), reporter);
        return kFileError;
    }
    PlayerNames names(state.league, state.codes);
    const ApplyResult& result = preview.result();
    const std::string text = rundocument(state, result, true, when, names, reportchoice(format));
    context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return result.status ? kDone : kFileError;
}

}  // namespace dp::cli
