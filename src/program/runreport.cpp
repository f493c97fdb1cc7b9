// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/runreport.h"

#include <algorithm>
#include <array>
#include <optional>

#include "io/text.h"
#include "program/runlines.h"
#include "updates/updatefile.h"

namespace dp {
namespace {

std::string number(int n) {
    return std::to_string(n);
}

// "NAME (team T)".
std::string namedteam(const LeagueModel& league, int t) {
    return statusteamname(league, t) + " (team " + number(t) + ")";
}

// A player as the report names him: his name, else his id.
std::string who(std::uint16_t id, PlayerNames& names) {
    const std::string* name = names.name(id);
    return name != nullptr ? *name : "player " + number(id);
}

// The report's text in UTF-8: control bytes shown as \xNN, text that is not UTF-8 taken as the
// game's bytes (one Latin-1 character per byte).
std::string utf8(const std::string& bytes) {
    const std::string shown = io::shownbytes(bytes);
    if (io::isutf8(shown)) return shown;
    std::string out;
    io::appendlatin1asutf8(out, shown);
    return out;
}

// The parts of a report, written in one of the formats.
class Document {
  public:
    explicit Document(ReportFormat format) : format_(format) {}

    void title(const std::string& text) {
        switch (format_) {
            case ReportFormat::text:
                out_ += plain(text) + "\n" + underline(text, '=') + "\n";
                break;
            case ReportFormat::markdown:
                out_ += "# " + markdown(text) + "\n";
                break;
            case ReportFormat::bbcode:
                out_ += "[b]" + plain(text) + "[/b]\n";
                break;
        }
    }
    void paragraph(const std::string& text) { out_ += "\n" + escaped(text) + "\n"; }
    void section(const std::string& text) {
        switch (format_) {
            case ReportFormat::text:
                out_ += "\n" + plain(text) + "\n" + underline(text, '-') + "\n";
                break;
            case ReportFormat::markdown:
                out_ += "\n## " + markdown(text) + "\n";
                break;
            case ReportFormat::bbcode:
                out_ += "\n[b][u]" + plain(text) + "[/u][/b]\n";
                break;
        }
    }
    // A team's (or a file's) heading within a section, with the lines that tell about it;
    // labelled lines ("Why", "Tell the owner") show their label in bold.
    struct Line {
        std::string label;
        std::string text;
    };
    void entry(const std::string& heading, const std::vector<Line>& lines) {
        switch (format_) {
            case ReportFormat::text:
                out_ += "\n" + plain(heading) + "\n";
                for (const Line& line : lines) {
                    out_ += "  - " + (line.label.empty() ? "" : plain(line.label) + ": ") +
                            plain(line.text) + "\n";
                }
                break;
            case ReportFormat::markdown:
                out_ += "\n### " + markdown(heading) + "\n";
                if (!lines.empty()) out_ += "\n";
                for (const Line& line : lines) {
                    out_ += "- " +
                            (line.label.empty() ? "" : "**" + markdown(line.label) + ":** ") +
                            markdown(line.text) + "\n";
                }
                break;
            case ReportFormat::bbcode:
                out_ += "\n[b]" + plain(heading) + "[/b]\n";
                if (lines.empty()) break;
                out_ += "[list]\n";
                for (const Line& line : lines) {
                    out_ += "[*]" +
                            (line.label.empty() ? "" : "[b]" + plain(line.label) + ":[/b] ") +
                            plain(line.text) + "\n";
                }
                out_ += "[/list]\n";
                break;
        }
    }

    std::string& text() { return out_; }

  private:
    static std::string plain(const std::string& text) { return utf8(text); }
    // A line of c as long as text's characters.
    static std::string underline(const std::string& text, char c) {
        const std::string shown = utf8(text);
        const auto characters = std::count_if(shown.begin(), shown.end(), [](char byte) {
            return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
        });
        return std::string(static_cast<std::size_t>(characters), c);
    }
    // Markdown's characters of markup taken literally (a name such as "Last_2" stays as it is).
    static std::string markdown(const std::string& text) {
        std::string out;
        for (char c : utf8(text)) {
            if (std::string_view("\\`*_[]<>#|~!").find(c) != std::string_view::npos) out += '\\';
            out += c;
        }
        return out;
    }
    std::string escaped(const std::string& text) const {
        return format_ == ReportFormat::markdown ? markdown(text) : plain(text);
    }

    const ReportFormat format_;
    std::string out_;
};

// The words of the report's sections and its summary, for a run and for its dry run.
struct Wording {
    const char* updated;
    const char* refused;
    const char* skipped;
    const char* passedOver;
};
constexpr Wording kRun{"updated", "refused", "not updated", "passed over"};
constexpr Wording kDryRun{"would be updated", "would be refused", "would not be updated",
                          "would be passed over"};

std::string capitalised(std::string text) {
    if (!text.empty()) text[0] = io::asciiuppercase(text.substr(0, 1))[0];
    return text;
}

// One player's way through the file's player changes.
struct Move {
    int from = 0;  // his slot before, 0: not on the roster before
    int to = 0;    // his slot after, 0: off the roster
    std::uint16_t id = 0;
};

// The moves that the file's player changes make: each player placed into a changed slot is
// matched with a changed slot he left (the first one not matched yet), else he is new; the
// players left unmatched leave the roster.
std::vector<Move> moves(const FileReport& file) {
    std::vector<const SlotChange*> changes;
    for (const SlotChange& change : file.changes) {
        if (change.kind == ChangeKind::player) changes.push_back(&change);
    }
    std::vector<bool> left(changes.size(), false);
    std::vector<Move> out;
    for (const SlotChange* into : changes) {
        if (into->toNumber == 0) continue;
        Move move{0, into->slot, static_cast<std::uint16_t>(into->toNumber)};
        for (std::size_t k = 0; k < changes.size(); ++k) {
            if (!left[k] && changes[k]->fromNumber == into->toNumber) {
                left[k] = true;
                move.from = changes[k]->slot;
                break;
            }
        }
        out.push_back(move);
    }
    for (std::size_t k = 0; k < changes.size(); ++k) {
        if (!left[k] && changes[k]->fromNumber != 0) {
            out.push_back(
                {changes[k]->slot, 0, static_cast<std::uint16_t>(changes[k]->fromNumber)});
        }
    }
    return out;
}

// "NAME (team T, FILE)".
std::string teamheading(const FileReport& file, const LeagueModel& league) {
    return statusteamname(league, file.team) + " (team " + number(file.team) + ", " + file.file +
           ")";
}

// "SPRING (Spring League), update run of DATE": the league, the kind of run and when.
std::string reporttitle(const LeagueModel& league, bool dryRun, std::time_t when) {
    std::string title = io::asciiuppercase(league.leagueName);
    const std::string leagueTitle = io::withoutpadding(league.leagueTitle);
    if (!leagueTitle.empty()) title += " (" + leagueTitle + ")";
    title += dryRun ? ", preview of the update run" : ", update run";
    const std::string date = localminute(when);
    if (!date.empty()) title += " of " + date;
    return title;
}

// The counts in words: "3 updated, 1 refused, 2 of 12 teams sent no file."
std::string summaryline(const RunCounts& counts, const Wording& words) {
    std::string summary = capitalised(number(counts.updated) + " " + words.updated) + ", " +
                          number(counts.refused) + " " + words.refused;
    if (counts.skipped > 0) summary += ", " + number(counts.skipped) + " " + words.skipped;
    summary += ", " + number(counts.noFile) + " of " + number(counts.teams) + " teams sent no file";
    if (counts.passedOver > 0) {
        summary += ", " + number(counts.passedOver) +
                   (counts.passedOver == 1 ? " file " : " files ") + words.passedOver;
    }
    return summary + ".";
}

}  // namespace

const char* reasoncode(FileReason reason) {
    switch (reason) {
        case FileReason::updated:
            return "updated";
        case FileReason::notATeam:
            return "not-a-team";
        case FileReason::unreadable:
            return "unreadable";
        case FileReason::wrongLength:
            return "wrong-length";
        case FileReason::playersDiffer:
            return "players-differ";
        case FileReason::otherCopy:
            return "other-copy";
        case FileReason::wrongTeam:
            return "wrong-team";
        case FileReason::otherLeague:
            return "other-league";
        case FileReason::noRoster:
            return "no-roster";
        case FileReason::rosterOutside:
            break;
    }
    return "roster-outside";
}

std::string whywords(const FileReport& file, const LeagueModel& league) {
    switch (file.reason) {
        case FileReason::updated:
            return "Updated.";
        case FileReason::notATeam:
            return "The league has no team " + number(file.team) + ".";
        case FileReason::unreadable:
            return "The file could not be read.";
        case FileReason::wrongLength:
            return "The file is not a whole DepthPost file: a DepthPost file is " +
                   number(kUpdateFileBytes) + " bytes long.";
        case FileReason::playersDiffer:
            return "The players in the file are not the team's players in the league (a trade or "
                   "signing the owner's copy of the league does not have yet).";
        case FileReason::otherCopy:
            return "The file was made from another copy of the league, an older or newer "
                   "download of it.";
        case FileReason::wrongTeam:
            return "The file holds the players of " + namedteam(league, file.belongsToTeam) +
                   ", not of this team: the wrong team was picked" +
                   (file.madeWithKey ? " in another copy of the league." : ".");
        case FileReason::otherLeague: {
            const int players = playercount(league, file.team);
            const int common = players - static_cast<int>(file.missing.size());
            return "The file was made from another league or season: it holds only " +
                   number(common) + " of the team's " + number(players) + " players.";
        }
        case FileReason::noRoster:
            return "The league file holds no roster for this team.";
        case FileReason::rosterOutside:
            break;
    }
    return "The team's roster lies outside the league file.";
}

std::string ownerwords(const FileReport& file, const LeagueModel& league) {
    switch (file.reason) {
        case FileReason::wrongLength:
            return "Make the file again (Create DepthPost File) and send it just as it was "
                   "written.";
        case FileReason::playersDiffer:
            return "Get the current league, set the roster in it and make the file again.";
        case FileReason::otherCopy:
        case FileReason::otherLeague:
            return "Get the current league and make the file again from it.";
        case FileReason::wrongTeam:
            return "Pick your own team, " + namedteam(league, file.team) +
                   ", and make the file again" +
                   (file.madeWithKey ? " from the current league." : ".");
        case FileReason::unreadable:
            return "Send the file again.";
        case FileReason::updated:
        case FileReason::notATeam:
        case FileReason::noRoster:
        case FileReason::rosterOutside:
            break;
    }
    return {};
}

std::vector<std::string> differwords(const FileReport& file, PlayerNames& names) {
    std::vector<std::string> lines;
    const auto listed = [&](const char* what, std::uint16_t id) {
        const std::string* name = names.name(id);
        lines.push_back(std::string(what) + ": " +
                        (name != nullptr ? *name + " (player " + number(id) + ")"
                                         : "player " + number(id) + " (not in the player file)"));
    };
    for (std::uint16_t id : file.unexpected) listed("In the file, not on the team's roster", id);
    for (std::uint16_t id : file.missing) listed("On the team's roster, not in the file", id);
    return lines;
}

std::vector<std::string> changewords(const FileReport& file, PlayerNames& names) {
    const std::vector<Move> all = moves(file);
    std::vector<std::string> lines;
    auto move = all.begin();
    const auto moved = [&](const Move& m) {
        const std::string name = who(m.id, names);
        if (m.to == 0) return name + ": off the roster (was in slot " + number(m.from) + ")";
        if (m.from == 0) return name + ": into slot " + number(m.to) + " (new on the roster)";
        return name + ": slot " + number(m.from) + " to slot " + number(m.to);
    };
    for (const SlotChange& change : file.changes) {
        switch (change.kind) {
            case ChangeKind::player:
                // The moves into slots come in the order of their slots, as the changes do.
                if (move != all.end() && move->to == change.slot) lines.push_back(moved(*move++));
                break;
            case ChangeKind::jersey: {
                const std::string whose =
                    change.player != 0 ? who(change.player, names) : "slot " + number(change.slot);
                lines.push_back(whose + ": jersey " + number(change.fromNumber) + " to " +
                                number(change.toNumber));
                break;
            }
            case ChangeKind::position:
                lines.push_back(who(change.player, names) + ": position " + change.fromText +
                                " to " + change.toText);
                break;
            case ChangeKind::name:
                lines.push_back(change.fromText + ": name to " + change.toText);
                break;
        }
    }
    for (; move != all.end(); ++move) lines.push_back(moved(*move));
    return lines;
}

std::string runreport(const ProgramState& state, const ApplyResult& result, bool dryRun,
                      std::time_t when, PlayerNames& names, ReportFormat format) {
    const LeagueModel& league = state.league;
    const Wording& words = dryRun ? kDryRun : kRun;
    Document document(format);
    document.title(reporttitle(league, dryRun, when));
    if (dryRun) document.paragraph("A preview: nothing was written.");
    if (!result.status) document.paragraph("The update run stopped: " + result.status.message());
    document.paragraph(summaryline(runcounts(league, result), words));

    // The files of the league's teams by outcome, each section in the order of the team numbers
    // (the run's order is that of the names).
    std::vector<const FileReport*> files;
    for (const FileReport& file : result.files) files.push_back(&file);
    std::stable_sort(files.begin(), files.end(),
                     [](const FileReport* a, const FileReport* b) { return a->team < b->team; });
    const auto section = [&](const char* heading, auto&& belongs, auto&& lines) {
        bool first = true;
        for (const FileReport* file : files) {
            if (!belongs(*file)) continue;
            if (first) document.section(capitalised(heading));
            first = false;
            document.entry(teamheading(*file, league), lines(*file));
        }
    };
    using Line = Document::Line;
    section(
        words.updated,
        [](const FileReport& f) { return f.teamName && f.outcome == FileOutcome::applied; },
        [&](const FileReport& f) {
            std::vector<Line> lines;
            for (std::string& text : changewords(f, names)) lines.push_back({{}, std::move(text)});
            if (lines.empty())
                lines.push_back({{}, "No change: the file holds the roster as the league has it."});
            return lines;
        });
    const auto notapplied = [&](const FileReport& f) {
        std::vector<Line> lines{{"Why", whywords(f, league)}};
        if (f.reason == FileReason::playersDiffer) {
            for (std::string& text : differwords(f, names)) lines.push_back({{}, std::move(text)});
        }
        if (std::string owner = ownerwords(f, league); !owner.empty()) {
            lines.push_back({"Tell the owner", std::move(owner)});
        }
        return lines;
    };
    section(
        words.refused,
        [](const FileReport& f) { return f.teamName && f.outcome == FileOutcome::refused; },
        notapplied);
    section(
        words.skipped,
        [](const FileReport& f) { return f.teamName && f.outcome == FileOutcome::skipped; },
        notapplied);

    const std::vector<int> without = teamswithoutfile(league, result);
    if (!without.empty()) {
        document.section("No file");
        std::string list;
        for (int t : without) list += (list.empty() ? "" : ", ") + namedteam(league, t);
        document.paragraph(list + ".");
    }
    bool passedOver = false;
    for (const FileReport& file : result.files) {
        if (file.teamName) continue;
        if (!passedOver) document.section(capitalised(words.passedOver));
        passedOver = true;
        document.entry(file.file, {{"Why", whywords(file, league)}});
    }
    return std::move(document.text());
}

std::string localminute(std::time_t when) {
    const std::tm* local = std::localtime(&when);
    std::array<char, 32> text{};
    if (local == nullptr || std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M", local) == 0) {
        return {};
    }
    return text.data();
}

std::string utcsecond(std::time_t when) {
    const std::tm* utc = std::gmtime(&when);
    std::array<char, 32> text{};
    if (utc == nullptr || std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", utc) == 0) {
        return {};
    }
    return text.data();
}

}  // namespace dp
