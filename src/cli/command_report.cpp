// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli report: what apply would do with the input folder's update files, as a report for
// the league (a dry run: nothing is written). Its argument and options are in the table of
// cli.cpp.
#include <ctime>

#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "cli/rundocuments.h"
#include "program/runhistory.h"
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

// report --run N: the report of a kept run, made again from its history entry; the league itself
// is not read.
int historyrunreport(CommandContext& context, const ParsedArguments& parsed,
                     const LeaguePath& league, const std::string& format) {
    const std::optional<int> number = integeroption(parsed, "run", 0, context.err);
    if (!number) return kUsage;
    const RunHistory kept = runhistory(league.path, league.backupFolder);
    if (!kept.history.status) {
        context.err << "depthpost-cli: " << kept.history.status.message() << "\n";
        return kFileError;
    }
    for (const HistoryEntry& entry : kept.history.entries) {
        if (entry.number != *number) continue;
        RemadeRun run;
        if (Status made = remakerun(entry, run); !made) {
            context.err << "depthpost-cli: " << made.message() << "\n";
            return kFileError;
        }
        PlayerNames names(run.state.league, run.state.codes, run.playerBytes);
        const std::string text =
            rundocument(run.state, run.result, false, run.when, names, reportchoice(format));
        context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return kDone;
    }
    context.err << "depthpost-cli: run " << *number << " is not in the history of " << league.path
                << "\n";
    return kFileError;
}

int commandreport(CommandContext& context) {
    // A kept run's report needs only the history.
    {
        ParsedArguments first;
        LeaguePath league;
        if (auto stop = parseleaguepath(first, context, league)) return *stop;
        if (first.isset("run")) {
            const std::string format = first.isset("format") ? first.value("format") : "text";
            if (format != "text" && format != "markdown" && format != "bbcode" &&
                format != "json") {
                context.err << "depthpost-cli: --format must be text, markdown, bbcode or json\n";
                return kUsage;
            }
            return historyrunreport(context, first, league, format);
        }
    }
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
