// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli scan: the week's status: which of the league's teams have an update file in a
// folder and which have none. Its argument and options are in the table of cli.cpp.
#include <algorithm>
#include <array>

#include "cli/cli.h"
#include "cli/jsonwriter.h"
#include "cli/options.h"
#include "io/text.h"
#include "program/runlines.h"
#include "updates/updatefile.h"

namespace dp::cli {
namespace {

// The update files of the league's name in the folder, by the team they stand for.
struct Scan {
    std::array<std::vector<std::string>, kMaxTeams + 1> files;  // [t]: team t's files
    std::vector<std::string> passedOver;  // files of numbers that are no team of the league
    int withFile = 0;
    int withoutFile = 0;
};

Scan scanfolder(const LeagueModel& league, const std::vector<std::string>& names) {
    Scan scan;
    for (const std::string& name : names) {
        const int t = updatefileteam(name);
        if (isdeclaredteam(league, t)) {
            scan.files[static_cast<std::size_t>(t)].push_back(name);
        } else {
            scan.passedOver.push_back(name);
        }
    }
    for (int t = 1; isdeclaredteam(league, t); ++t) {
        if (!scan.files[static_cast<std::size_t>(t)].empty()) {
            ++scan.withFile;
        } else if (t <= statusteamcount(league)) {
            ++scan.withoutFile;
        }
    }
    return scan;
}

std::string scanjson(const ProgramState& state, const Scan& scan) {
    const LeagueModel& league = state.league;
    JsonWriter json;
    json.begindocument();
    json.key("inputFolder");
    json.localtext(state.inputFolder);
    json.key("leagueFile");
    json.localtext(league.leagueFilePath);
    json.key("passedOver");
    json.beginarray();
    for (const std::string& name : scan.passedOver) json.localtext(name);
    json.endarray();
    json.key("schema");
    json.value(std::int64_t{kJsonSchema});
    json.key("teams");
    json.beginarray();
    for (int t = 1; isdeclaredteam(league, t); ++t) {
        const auto& files = scan.files[static_cast<std::size_t>(t)];
        if (files.empty() && t > statusteamcount(league)) continue;
        json.beginobject();
        json.key("files");
        json.beginarray();
        for (const std::string& name : scan.files[static_cast<std::size_t>(t)])
            json.localtext(name);
        json.endarray();
        json.key("team");
        json.value(std::int64_t{t});
        json.key("teamName");
        json.gametext(statusteamname(league, t));
        json.endobject();
    }
    json.endarray();
    json.key("withFile");
    json.value(std::int64_t{scan.withFile});
    json.key("withoutFile");
    json.value(std::int64_t{scan.withoutFile});
    return std::move(json.finish());
}

// "   7  NAME" with the team's files after the name's column.
std::string teamline(const LeagueModel& league, int t, const std::vector<std::string>& files) {
    const std::string number = std::to_string(t);
    std::string line = std::string(4 - std::min<std::size_t>(number.size(), 4), ' ') + number +
                       "  " + statusteamname(league, t);
    if (files.empty()) return line;
    line.resize(std::max(line.size() + 1, std::size_t{6 + kTeamNameWidth + 2}), ' ');
    for (std::size_t k = 0; k < files.size(); ++k) line += (k > 0 ? ", " : "") + files[k];
    return line;
}

std::string teams(int count) {
    return std::to_string(count) + (count == 1 ? " team" : " teams");
}

}  // namespace

int commandscan(CommandContext& context) {
    ParsedArguments parsed;
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parsed, context, readonce, MarkUpdates::no, command)) {
        return *stop;
    }
    const ProgramState& state = command.state;
    const LeagueModel& league = state.league;
    std::vector<std::string> names;
    if (Status listed = findupdatefiles(state.inputFolder, league.leagueName, names); !listed) {
        return filefault(context, listed);
    }
    const Scan scan = scanfolder(league, names);
    if (parsed.isset("json")) {
        const std::string json = scanjson(state, scan);
        context.out.write(json.data(), static_cast<std::streamsize>(json.size()));
        return kDone;
    }
    std::string out;
    const auto add = [&out](const std::string& line) { out += io::shownbytes(line) + '\n'; };
    if (scan.withFile == 0) {
        add(nofilesline(state));
    } else {
        add("Files from " + std::to_string(scan.withFile) + " of " +
            teams(statusteamcount(league)) + " in " + state.inputFolder + ":");
        for (int t = 1; isdeclaredteam(league, t); ++t) {
            const auto& files = scan.files[static_cast<std::size_t>(t)];
            if (!files.empty()) add(teamline(league, t, files));
        }
        if (scan.withoutFile > 0) {
            add("No file from " + teams(scan.withoutFile) + ":");
            for (int t = 1; t <= statusteamcount(league); ++t) {
                if (scan.files[static_cast<std::size_t>(t)].empty()) add(teamline(league, t, {}));
            }
        }
    }
    for (const std::string& name : scan.passedOver) {
        add(name + " is passed over: the league has no team of that number.");
    }
    context.out.write(out.data(), static_cast<std::streamsize>(out.size()));
    return kDone;
}

}  // namespace dp::cli
