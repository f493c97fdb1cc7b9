// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <algorithm>
#include <string_view>

#include "cli/commands.h"
#include "cli/formatchoices.h"
#include "program/version.h"

namespace dp::cli {

// The commands' runs, each in its own file; each gets the arguments after the command's name.
int commandinfo(CommandContext& context);
int commandsample(CommandContext& context);
int commandcreate(CommandContext& context);
int commandscan(CommandContext& context);
int commandview(CommandContext& context);
int commandapply(CommandContext& context);
int commandundo(CommandContext& context);
int commandreport(CommandContext& context);
int commandhistory(CommandContext& context);

namespace {

constexpr ArgumentSpec kLeague{"LEAGUE",
                               "The league file (.lge); its player file (.pyr) lies beside it."};

// The options that several commands share.
constexpr OptionSpec kTeam{"team", "N", "The team: its place in the team list, the first being 1.",
                           true};
constexpr OptionSpec kScannedFolder{
    "in", "DIR", "Folder scanned for update files (default: the current folder)."};
constexpr OptionSpec kInputFolder{
    "in", "DIR", "Folder that holds the update files (default: the current folder)."};
constexpr OptionSpec kBackupFolder{
    "backup-dir", "DIR",
    "Folder of the backups (default: the per-user data folder; the program's own folder in a "
    "copy unpacked into a folder of the user's)."};

// The checks of an update run, which apply and report share.
constexpr OptionSpec kNoVerify{"no-verify", nullptr,
                               "Apply files whose players differ from the league's."};
constexpr OptionSpec kNoNameChanges{"no-name-changes", nullptr,
                                    "Write no names into the player file."};
constexpr OptionSpec kNoPositionChanges{"no-position-changes", nullptr,
                                        "Write no positions into the player file."};

constexpr OptionSpec kInfoOptions[] = {
    kScannedFolder,
    {"json", nullptr, "Print one JSON object instead of the summary."},
};
// The team counts and format versions are the format table's.
const std::string kTeamsHelp = "Number of teams: " + teamcountlist() + " (default: 12).";
const std::string kFormatHelp =
    "Format version of the league file, " + formatversionlist() + " (default: 3).";
const OptionSpec kSampleOptions[] = {
    {"name", "NAME", "League name, a plain file name (default: sample)."},
    {"teams", "N", kTeamsHelp.c_str(), false, teamcountchoices().c_str()},
    {"format", "V", kFormatHelp.c_str(), false, formatversionchoices().c_str()},
    {"seed", "N", "Seed of the made-up names (default: 1)."},
};
constexpr OptionSpec kCreateOptions[] = {
    kTeam,
    {"out", "DIR", "Folder the update file is written to (default: the current folder)."},
};
constexpr OptionSpec kScanOptions[] = {
    kScannedFolder,
    {"json", nullptr, "Print one JSON object instead of the lists."},
};
constexpr OptionSpec kViewOptions[] = {kTeam, kInputFolder};
constexpr OptionSpec kApplyOptions[] = {
    kInputFolder,
    kBackupFolder,
    kNoVerify,
    kNoNameChanges,
    kNoPositionChanges,
    {"dry-run", nullptr, "Check and tell what would change; write nothing."},
    {"json", nullptr, "Print one JSON object instead of the lines."},
    {"strict", nullptr,
     "Exit with status 3 when a file was (or would be) not applied, or no file was found."},
    {"report", "FILE",
     "Also write the run's report to FILE: Markdown for a name ending in .md, BBCode for .bbcode, "
     "JSON for .json, else plain text."},
    {"keep", "N",
     "Keep the last N runs in the league's history (1 to 9999; default: the settings file's "
     "keptruns, else 20)."},
};
constexpr OptionSpec kReportOptions[] = {
    kInputFolder,
    kBackupFolder,
    kNoVerify,
    kNoNameChanges,
    kNoPositionChanges,
    {"format", "F", "What the report is written in (default: text).", false,
     "text|markdown|bbcode|json"},
    {"run", "N",
     "The report of run N of the league's history (see history), made again from what it keeps, "
     "instead of a dry run of the input folder."},
};
constexpr OptionSpec kUndoOptions[] = {
    kBackupFolder,
    {"force", nullptr,
     "Undo also when the league files may hold something else than the update left in them (the "
     "game has played on, or the run's end is not known); they are kept beside the backups "
     "(.replaced.N) first."},
    {"run", "N",
     "Put the league back as it was before run N of its history (see history), not only before "
     "the last apply; the league files as they are now are kept first (.replaced.N), and without "
     "--force nothing is restored."},
};
constexpr OptionSpec kHistoryOptions[] = {
    kBackupFolder,
    {"json", nullptr, "Print one JSON object instead of the lines."},
};

const Command kCommands[] = {
    {"info", "Show a league: title, format, teams and rosters.", kLeague, kInfoOptions,
     commandinfo},
    {"sample",
     "Write a made-up league to try DepthPost on.",
     {"DIR", "Folder to write the league into."},
     kSampleOptions,
     commandsample},
    {"create", "Create a team's DepthPost file (owner).", kLeague, kCreateOptions, commandcreate},
    {"scan", "List the teams that have a DepthPost file in a folder.", kLeague, kScanOptions,
     commandscan},
    {"view", "List the contents of a team's DepthPost file.", kLeague, kViewOptions, commandview},
    {"apply", "Apply the DepthPost files of a folder to the league (commissioner).", kLeague,
     kApplyOptions, commandapply},
    {"undo", "Undo the last apply.", kLeague, kUndoOptions, commandundo},
    {"report", "Report what apply would do, for the league to read.", kLeague, kReportOptions,
     commandreport},
    {"history", "List the league's kept update runs, newest first.", kLeague, kHistoryOptions,
     commandhistory},
};

constexpr ExitCodeMeaning kExitCodes[] = {
    {kDone, "done", "Done."},
    {kFileError,
     "a file could not be opened, read or written (or another update of the league is running, "
     "or undo was refused)",
     "A file could not be opened, read or written, another update of the league is running, the\n"
     "game files changed under the command, or\n"
     ".B undo\n"
     "found nothing to undo or a league the game has rewritten since the update (without\n"
     ".BR \\-\\-force ),\n"
     "or the output could not be written (a full disk, a closed pipe: the command still runs to\n"
     "its end);\n"
     "standard error names the file and tells why."},
    {kUsage, "bad usage or a rejected league file",
     "Bad usage (an unknown command or option, a missing argument, a team that is not in the\n"
     "league), or a league file that DepthPost rejects (a missing player file included)."},
    {kNotAllApplied, "apply --strict: a file was not applied, or none was found",
     ".B apply \\-\\-strict\n"
     "only: an update file was not applied (or, with\n"
     ".BR \\-\\-dry\\-run ,\n"
     "would not be), or the folder held no update file of a team of the league."},
};

// The exit codes as --help lists them, "N brief, ..." folded into lines of at most 79.
void printexitcodes(std::ostream& stream) {
    std::string line = "Exit codes:";
    for (std::size_t i = 0; i < std::size(kExitCodes); ++i) {
        const std::string entry = std::to_string(kExitCodes[i].code) + " " + kExitCodes[i].brief +
                                  (i + 1 < std::size(kExitCodes) ? "," : ".");
        // Word by word, so that a line breaks between words.
        std::size_t at = 0;
        while (at < entry.size()) {
            const std::size_t end = std::min(entry.find(' ', at), entry.size());
            const std::string word = entry.substr(at, end - at);
            if (line.size() + 1 + word.size() > 79) {
                stream << line << '\n';
                line = word;
            } else {
                line += " " + word;
            }
            at = end + 1;
        }
    }
    stream << line << '\n';
}

void printusage(std::ostream& stream) {
    stream << "Usage: depthpost-cli COMMAND [OPTIONS]\n\nCommands:\n";
    for (const Command& command : kCommands) {
        const std::size_t length = std::string_view(command.name).size();
        stream << "  " << command.name << std::string(length < 10 ? 10 - length : 1, ' ')
               << command.summary << '\n';
    }
    stream << "\nLines of the message list go to stdout, message boxes to stderr as TITLE: TEXT.\n";
    printexitcodes(stream);
    stream << "\nRun depthpost-cli COMMAND --help for a command's options; see depthpost-cli(1).\n";
}

}  // namespace

std::span<const ExitCodeMeaning> exitcodes() {
    return kExitCodes;
}

const OptionSpec* findoption(std::span<const OptionSpec> options, std::string_view name) {
    for (const OptionSpec& spec : options) {
        if (name == spec.name) return &spec;
    }
    return nullptr;
}

const OptionSpec* Command::option(const char* optionName) const {
    return findoption(options, optionName);
}

std::span<const Command> commandtable() {
    return kCommands;
}

std::string usageline(const Command& command) {
    std::string line = std::string("depthpost-cli ") + command.name + ' ' + command.argument.name;
    for (const OptionSpec& spec : command.options) {
        std::string shown = std::string("--") + spec.name;
        if (spec.value != nullptr)
            shown += std::string(" ") + (spec.choices ? spec.choices : spec.value);
        line += spec.required ? ' ' + shown : " [" + shown + ']';
    }
    return line;
}

int runcli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() < 2) {
        printusage(err);
        return kUsage;
    }
    const std::string& name = arguments[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printusage(out);
        return kDone;
    }
    if (name == "--version" || name == "-v") {
        out << "depthpost-cli " << kVersionNumber << '\n';
        return kDone;
    }
    for (const Command& command : kCommands) {
        if (name != command.name) continue;
        CommandContext context{{arguments.begin() + 2, arguments.end()}, out, err, command};
        return command.run(context);
    }
    err << "depthpost-cli: unknown command '" << name << "'\n";
    printusage(err);
    return kUsage;
}

int runcliandcheckoutput(const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err) {
    const int code = runcli(arguments, out, err);
    out.flush();
    if (out) {
        err.flush();
        return err ? code : kFileError;
    }
    err << "depthpost-cli: the output could not be written (standard output: a full disk or a "
           "closed pipe); the command "
        << (code == kDone ? "itself was done" : "failed as well") << '\n';
    err.flush();
    return kFileError;
}

}  // namespace dp::cli
