// SPDX-License-Identifier: GPL-3.0-or-later
// The commands' one description: the manual page made from its prose and the table, each
// command's --help and usage errors made from its table entry, and the README's synopsis
// checked against it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/manualpage.h"
#include "io/files.h"
#include "support/bytejson.h"
#include "support/scratch.h"

namespace dp::cli {
namespace {

int norun(CommandContext&) {
    return kDone;
}

constexpr OptionSpec kMakeOptions[] = {
    {"team", "N", "The team.", true},
    {"level", "V", "A level, 1 or 2.", false, "1|2"},
    {"dry-run", nullptr, "--dry-run writes \\ nothing."},
};
constexpr OptionSpec kLongOptions[] = {
    {"backup-dir", "DIR", ".Backups."},       {"first-long-option", nullptr, "One."},
    {"second-long-option", nullptr, "Two."},  {"third-long-option", nullptr, "Three."},
    {"fourth-long-option", nullptr, "Four."},
};
constexpr Command kTable[] = {
    {"make", "Makes.", {"LEAGUE", "The league."}, kMakeOptions, norun},
    {"long", "Long.", {"DIR", "A folder."}, kLongOptions, norun},
};

TEST(ManualPage, MakesTheSynopsisHeadingsAndEntriesFromTheTable) {
    const std::string source =
        ".SH SYNOPSIS\n"
        ".\\\" @synopsis\n"
        ".SH COMMANDS\n"
        ".\\\" @command make\n"
        "Makes a file.\n"
        ".\\\" @option make team\n"
        "Its number.\n"
        ".PP\n"
        ".\\\" @command long\n"
        "Is long.\n"
        ".SH FILES\n"
        ".SS Not a part\n";
    const std::string expected =
        ".SH SYNOPSIS\n"
        ".B depthpost-cli make\n.I LEAGUE\n.B \\-\\-team\n.I N\n"
        ".RB [ \\-\\-level\n.BR 1 | 2 ]\n.RB [ \\-\\-dry\\-run ]\n.br\n"
        ".B depthpost-cli long\n.I DIR\n.RB [ \\-\\-backup\\-dir\n.IR DIR ]\n"
        ".RB [ \\-\\-first\\-long\\-option ]\n.RB [ \\-\\-second\\-long\\-option ]\n"
        ".RB [ \\-\\-third\\-long\\-option ]\n.RB [ \\-\\-fourth\\-long\\-option ]\n.br\n"
        ".SH COMMANDS\n"
        ".SS make \\fILEAGUE\\fR \\fB\\-\\-team\\fR \\fIN\\fR [\\fB\\-\\-level\\fR \\fIV\\fR] "
        "[\\fB\\-\\-dry\\-run\\fR]\n"
        "Makes a file.\n"
        ".TP\n.BI \\-\\-team \" N\"\nThe team.\nRequired.\nIts number.\n.PP\n"
        ".TP\n.BI \\-\\-level \" V\"\nA level, 1 or 2.\n"
        ".TP\n.B \\-\\-dry\\-run\n\\-\\-dry\\-run writes \\e nothing.\n"
        ".SS long \\fIDIR\\fR [\\fIOPTIONS\\fR]\n"
        "Is long.\n"
        ".TP\n.BI \\-\\-backup\\-dir \" DIR\"\n\\&.Backups.\n"
        ".TP\n.B \\-\\-first\\-long\\-option\nOne.\n"
        ".TP\n.B \\-\\-second\\-long\\-option\nTwo.\n"
        ".TP\n.B \\-\\-third\\-long\\-option\nThree.\n"
        ".TP\n.B \\-\\-fourth\\-long\\-option\nFour.\n"
        ".SH FILES\n"
        ".SS Not a part\n";
    std::string page;
    const Status made = manualpage(source, kTable, page);
    ASSERT_TRUE(made) << made.message();
    EXPECT_EQ(page, expected);
}

// A page that would describe other commands or options than the table's is not made.
TEST(ManualPage, RefusesAPageThatDoesNotMatchTheTable) {
    const std::string both = ".\\\" @command make\n.\\\" @command long\n";
    const struct {
        std::string source;
        const char* says;
    } cases[] = {
        {".\\\" @command make\n", "no part for the command long"},
        {both + ".\\\" @command make\n", "line 3 of the manual page: a second part for make"},
        {both + ".\\\" @command gone\n", "line 3 of the manual page: no command gone"},
        {both + ".\\\" @option long quiet\n", "long has no option quiet"},
        {both + ".\\\" @option make team\n", "@option make outside its part"},
        {".\\\" @command make\n.\\\" @option make team\nA.\n.\\\" @option make team\nB.\n" + both,
         "a second @option for team"},
        {both + ".\\\" @options make\n", "an unknown marker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::string page = "stale";
        const Status made = manualpage(c.source, kTable, page);
        ASSERT_FALSE(made);
        EXPECT_NE(made.message().find(c.says), std::string::npos) << made.message();
        EXPECT_EQ(page, "");
    }
}

// Each command's --help and its usage errors show the usage line of its table entry, and its
// --help lists every option of the entry.
TEST(CommandTable, HelpAndUsageErrorsComeFromTheEntry) {
    for (const Command& command : commandtable()) {
        SCOPED_TRACE(command.name);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runcli({"depthpost-cli", command.name, "--help"}, out, err), kDone);
        EXPECT_EQ(out.str().rfind("Usage: " + usageline(command) + "\n", 0), 0u) << out.str();
        for (const OptionSpec& spec : command.options) {
            EXPECT_NE(out.str().find(std::string("--") + spec.name), std::string::npos)
                << spec.name;
        }
        std::ostringstream none;
        std::ostringstream usage;
        EXPECT_EQ(runcli({"depthpost-cli", command.name, "--no-such-option"}, none, usage), kUsage);
        EXPECT_NE(usage.str().find("\nUsage: " + usageline(command) + "\n"), std::string::npos)
            << usage.str();
    }
    const Command& create =
        *std::find_if(commandtable().begin(), commandtable().end(),
                      [](const Command& c) { return c.name == std::string_view("create"); });
    EXPECT_EQ(usageline(create), "depthpost-cli create LEAGUE --team N [--out DIR]");
}

// The README's synopsis (the first block under "Scripting a season with depthpost-cli") shows
// every command's usage line as the table makes it, in the table's order, so that a new command
// or a changed option the README does not show fails here. Its lines may be aligned with runs
// of blanks and wrapped (a continuation line begins with a blank).
TEST(CommandTable, TheReadmeShowsEveryUsageLine) {
    std::string readme;
    ASSERT_TRUE(io::readwholefile(DEPTHPOST_SOURCE_DIR "/README.md", readme));
    const std::size_t heading = readme.find("\n## Scripting a season with depthpost-cli\n");
    ASSERT_NE(heading, std::string::npos);
    const std::string fence = "\n```\n";
    const std::size_t open = readme.find(fence, heading);
    ASSERT_NE(open, std::string::npos);
    const std::size_t start = open + fence.size();
    const std::size_t close = readme.find(fence, start - 1);
    ASSERT_NE(close, std::string::npos);

    std::vector<std::string> shown;
    std::istringstream block(readme.substr(start, close + 1 - start));
    for (std::string line; std::getline(block, line);) {
        std::istringstream words(line);
        std::string joined;
        for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
        if (line.starts_with(' ') && !shown.empty()) {
            shown.back() += " " + joined;
        } else {
            shown.push_back(joined);
        }
    }
    std::vector<std::string> made;
    for (const Command& command : commandtable()) made.push_back(usageline(command));
    EXPECT_EQ(shown, made);
}

// Every member name in a document, at any depth.
void membernames(const nlohmann::json& value, std::set<std::string>& names) {
    if (value.is_object()) {
        for (const auto& [name, member] : value.items()) {
            names.insert(name);
            membernames(member, names);
        }
    } else if (value.is_array()) {
        for (const nlohmann::json& element : value) membernames(element, names);
    }
}

// The JSON documents of info, scan, apply (its dry run and a real run) and history name only
// members that the command's part of the manual page describes, each in bold, so that a new member
// the page does not describe fails here. The league and files are such that every kind of member
// shows.
TEST(ManualPage, DescribesEveryMemberOfTheJsonDocuments) {
    std::string source;
    ASSERT_TRUE(io::readwholefile(DEPTHPOST_SOURCE_DIR "/packaging/depthpost-cli.1.in", source));
    std::string page;
    ASSERT_TRUE(manualpage(source, commandtable(), page));

    test::ScratchFolder scratch;
    std::filesystem::create_directories(scratch.file("owner"));
    std::filesystem::create_directories(scratch.file("mail"));
    test::TestLeague league = test::standardleague(3, 4, 40);
    const std::string commish = league.write(scratch.path(), "spring");
    std::swap(league.teams[1].ids[0], league.teams[1].ids[1]);
    league.teams[1].jerseys[2] = 88;
    league.teams[2].ids[3] = 9999;  // a player the commissioner's league lacks
    league.players.push_back({9999, 1, "New", "Player"});
    const std::string owner = league.write(scratch.file("owner/"), "spring");
    const std::string mail = scratch.file("mail/");
    const auto cli = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "depthpost-cli");
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_NE(runcli(arguments, out, err), kUsage) << err.str();
        std::string error;
        auto document = test::parsebytejson(out.str(), "the output", error);
        EXPECT_TRUE(document.has_value()) << error << out.str();
        return document.value_or(nlohmann::json::object());
    };
    for (const char* team : {"2", "3"}) {
        std::ostringstream out;
        ASSERT_EQ(
            runcli({"depthpost-cli", "create", owner, "--team", team, "--out", mail}, out, out),
            kDone)
            << out.str();
    }

    const struct {
        const char* command;
        std::vector<std::string> arguments;
    } documents[] = {
        {"info", {"info", commish, "--in", mail, "--json"}},
        {"scan", {"scan", commish, "--in", mail, "--json"}},
        {"apply", {"apply", commish, "--in", mail, "--dry-run", "--json"}},
        {"apply",
         {"apply", commish, "--in", mail, "--backup-dir", scratch.file("backups"), "--json"}},
        {"history", {"history", commish, "--backup-dir", scratch.file("backups"), "--json"}},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.arguments.back() + " of " + d.command);
        std::set<std::string> names;
        membernames(cli(d.arguments), names);
        const std::size_t start = page.find(std::string(".SS ") + d.command + " ");
        ASSERT_NE(start, std::string::npos);
        const std::size_t end =
            std::min(page.find("\n.SS ", start + 1), page.find("\n.SH ", start));
        const std::string part = page.substr(start, end - start);
        for (const std::string& name : names) {
            const bool described = part.find("\n.B " + name + "\n") != std::string::npos ||
                                   part.find("\n.B " + name + " ") != std::string::npos ||
                                   part.find("\n.BR " + name + " ") != std::string::npos ||
                                   part.find("\\fB" + name + "\\fR") != std::string::npos;
            EXPECT_TRUE(described) << name;
        }
        EXPECT_FALSE(names.empty());
    }
}

}  // namespace
}  // namespace dp::cli
