// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli apply: the update files of a folder applied to the league (the commissioner's
// road). Its argument and options are in the table of cli.cpp.
#include <ctime>

#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "cli/rundocuments.h"
#include "io/text.h"
#include "program/runlines.h"
#include "updates/applyupdates.h"

namespace dp::cli {
namespace {

// A dry run checks the bytes its open hands back and needs no prints of them (and a run that
// writes refuses a league opened without them).
LeagueUse applyuse(const ParsedArguments& parsed) {
    return parsed.isset("dry-run") ? LeagueUse::dryRun : LeagueUse::update;
}

// What --report FILE is written in, by the end of its name.
ReportChoice reportchoiceof(const std::string& path) {
    const std::string name = io::asciilowercase(io::nameofpath(path));
    const auto endswith = [&name](std::string_view end) {
        return name.size() > end.size() &&
               name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    if (endswith(".json")) return {true, ReportFormat::text};
    if (endswith(".md") || endswith(".markdown")) return {false, ReportFormat::markdown};
    if (endswith(".bbcode")) return {false, ReportFormat::bbcode};
    return {false, ReportFormat::text};
}

}  // namespace

int commandapply(CommandContext& context) {
    ParsedArguments parsed;
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parsed, context, applyuse, MarkUpdates::no, command)) {
        return *stop;
    }
    if (parsed.isset("report") && parsed.value("report").empty()) {
        context.err << "depthpost-cli: --report needs a file\n";
        return kUsage;
    }
    ProgramState& state = command.state;
    readrunoptions(parsed, state);
    if (auto stop = readkeptruns(parsed, context, state)) return *stop;
    const bool dry = parsed.isset("dry-run");
    const bool json = parsed.isset("json");
    const std::time_t when = std::time(nullptr);
    // A dry run's lines go out in one write at the end (before a box, to keep their order).
    CliReporter lines(context.out, context.err,
                      dry ? CliReporter::Lines::buffered : CliReporter::Lines::flushedEach);
    ApplyResult result;
    if (dry) {
        // The league was read whole a moment ago under this command's exclusive lock on it,
        // which every run of DepthPost that writes the league takes first: the dry run checks
        // those very bytes instead of reading both files again.
        GameFileBytes filesNow{std::move(command.opened.leagueBytes),
                               std::move(command.opened.playerBytes)};
        if (json) {
            // The lines go into the document; boxes still go to err.
            LinesApartReporter boxes(lines);
            result = dryrunupdatefiles(state, boxes, std::move(filesNow));
        } else {
            // The window's preview, line for line; a fault's box goes to err as well.
            PreviewRun preview(state, lines, &lines);
            if (!preview.run(&filesNow)) passonbutfaults(preview.boxes(), lines);
            result = std::move(preview.result());
        }
    } else {
        // A run that writes checks through the descriptors it writes that the files still hold
        // the bytes the open read, and plans its writes in them. With --json its lines go into
        // the document; boxes still go to err.
        LinesApartReporter boxes(lines);
        result = applyupdatefiles(state, json ? static_cast<Reporter&>(boxes) : lines,
                                  GameFileBytes{std::move(command.opened.leagueBytes),
                                                std::move(command.opened.playerBytes)});
        if (result.status && !json) {
            if (std::optional<std::string> none = nofilesline(state, result)) lines.addline(*none);
        }
    }
    // Names the rosters do not hold come from the player file as it is now.
    PlayerNames names(state.league, state.codes);
    if (json) {
        const std::string text = runjson(state, result, dry, when, names);
        context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
        context.out.flush();
    }
    lines.flush();
    bool reported = true;
    if (parsed.isset("report")) {
        const std::string path = parsed.value("report");
        const std::string text = rundocument(state, result, dry, when, names, reportchoiceof(path));
        if (Status written = io::writewholefile(path, text); !written) {
            reportfault(lines, written.message() + ". The report was not written.");
            reported = false;
        }
    }
    // Nothing of a dry run may pass for a real run's.
    if (dry) context.err << "DepthPost: dry run, nothing was written.\n";
    if (!result.status || !reported) return kFileError;
    if (parsed.isset("strict")) {
        const RunCounts counts = runcounts(state.league, result);
        if (counts.updated == 0 || counts.updated != counts.files) return kNotAllApplied;
    }
    return kDone;
}

}  // namespace dp::cli
