// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/manualpage.h"

#include "cli/cli.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace dp::cli {
namespace {

// A part's heading longer than this (the page's width less the heading's indent) shows its
// optional options as [OPTIONS]; the synopsis and the entries below list them all.
constexpr std::size_t kHeadingWidth = 75;

// Text as roff shows it literally: a backslash escaped, the dashes of a word that begins with
// one (an option's name) minus signs, and a line that would start with a request's dot or quote
// begun with a zero-width character.
std::string rofftext(std::string_view text) {
    std::string out;
    bool option = false;  // in a word that begins with a dash
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 0 || text[i - 1] == ' ') option = c == '-';
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && option) {
            out += "\\-";
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string dashed(std::string_view name) {
    std::string out = "\\-\\-";
    for (char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// The synopsis of one command: its name and argument, each option as its usage line shows it.
void synopsis(const Command& command, std::string& page) {
    page +=
        std::string(".B depthpost-cli ") + command.name + "\n.I " + command.argument.name + "\n";
    for (const OptionSpec& spec : command.options) {
        const std::string name = dashed(spec.name);
        std::string value;
        if (spec.choices != nullptr) {
            // Bold values between roman bars.
            std::string_view choices = spec.choices;
            for (std::size_t at = 0;;) {
                const std::size_t bar = choices.find('|', at);
                value += std::string(choices.substr(at, bar - at));
                if (bar == std::string_view::npos) break;
                value += " | ";
                at = bar + 1;
            }
        }
        if (spec.required) {
            page += ".B " + name + "\n";
            if (spec.choices != nullptr) {
                page += ".BR " + value + "\n";
            } else if (spec.value != nullptr) {
                page += std::string(".I ") + spec.value + "\n";
            }
        } else if (spec.value == nullptr) {
            page += ".RB [ " + name + " ]\n";
        } else {
            page += ".RB [ " + name + "\n";
            page += spec.choices != nullptr ? ".BR " + value + " ]\n"
                                            : std::string(".IR ") + spec.value + " ]\n";
        }
    }
    page += ".br\n";
}

// The part's heading: the name, the argument and the options with their values' names.
std::string heading(const Command& command) {
    std::string plain = std::string(command.name) + ' ' + command.argument.name;
    std::string required = std::string(command.name) + " \\fI" + command.argument.name + "\\fR";
    std::string all = required;
    bool optional = false;
    for (const OptionSpec& spec : command.options) {
        const std::string value =
            spec.value != nullptr ? std::string(" \\fI") + spec.value + "\\fR" : std::string();
        const std::string shown = "\\fB" + dashed(spec.name) + "\\fR" + value;
        const std::string text =
            std::string("--") + spec.name + (spec.value ? std::string(" ") + spec.value : "");
        if (spec.required) {
            required += ' ' + shown;
            all += ' ' + shown;
            plain += ' ' + text;
        } else {
            optional = true;
            all += " [" + shown + ']';
            plain += " [" + text + ']';
        }
    }
    if (plain.size() <= kHeadingWidth || !optional) return ".SS " + all + "\n";
    return ".SS " + required + " [\\fIOPTIONS\\fR]\n";
}

struct Part {
    const Command* command = nullptr;
    // Each option's lines from its @option block, by its place in the table.
    std::map<std::size_t, std::string> more;
};

void entries(const Part& part, std::string& page) {
    const Command& command = *part.command;
    for (std::size_t k = 0; k < command.options.size(); ++k) {
        const OptionSpec& spec = command.options[k];
        page += ".TP\n";
        page += spec.value != nullptr ? ".BI " + dashed(spec.name) + " \" " + spec.value + "\"\n"
                                      : ".B " + dashed(spec.name) + "\n";
        page += rofftext(spec.help) + "\n";
        if (spec.required) page += "Required.\n";
        if (const auto more = part.more.find(k); more != part.more.end()) page += more->second;
    }
}

// The EXIT STATUS section's entries, one for each exit code.
void exitstatusentries(std::string& page) {
    for (const ExitCodeMeaning& meaning : exitcodes()) {
        page += ".TP\n.B " + std::to_string(meaning.code) + "\n" + meaning.roff + "\n";
    }
}

// The place of the entry named name among entries (commands, options), or entries.size().
template <typename Entries>
std::size_t placeof(const Entries& entries, std::string_view name) {
    std::size_t k = 0;
    while (k < entries.size() && name != entries[k].name) ++k;
    return k;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        out.push_back(text.substr(start, end - start));
        at = end;
    }
    return out;
}

}  // namespace

Status manualpage(std::string_view source, std::span<const Command> commands, std::string& page) {
    page.clear();
    std::string out;
    std::vector<bool> described(commands.size(), false);
    std::optional<Part> part;
    std::string* block = nullptr;  // the @option block being gathered
    std::size_t number = 0;
    const auto fail = [&](const std::string& what) {
        return Status::error("line " + std::to_string(number) + " of the manual page: " + what);
    };
    const auto endpart = [&] {
        if (part) entries(*part, out);
        part.reset();
        block = nullptr;
    };
    constexpr std::string_view kMarker = ".\\\" @";
    for (std::size_t at = 0; at < source.size();) {
        const std::size_t end = std::min(source.find('\n', at), source.size());
        const std::string_view line = source.substr(at, end - at);
        at = end + 1;
        ++number;
        if (line.substr(0, kMarker.size()) == kMarker) {
            const std::vector<std::string_view> marker = words(line.substr(kMarker.size()));
            block = nullptr;
            if (marker.size() == 1 && marker[0] == "synopsis") {
                for (const Command& command : commands) synopsis(command, out);
                continue;
            }
            if (marker.size() == 1 && marker[0] == "exitstatus") {
                exitstatusentries(out);
                continue;
            }
            if (marker.size() == 2 && marker[0] == "command") {
                endpart();
                const std::size_t k = placeof(commands, marker[1]);
                if (k == commands.size()) return fail("no command " + std::string(marker[1]));
                if (described[k]) return fail("a second part for " + std::string(marker[1]));
                described[k] = true;
                part = Part{&commands[k], {}};
                out += heading(commands[k]);
                continue;
            }
            if (marker.size() == 3 && marker[0] == "option") {
                if (!part || marker[1] != part->command->name) {
                    return fail("@option " + std::string(marker[1]) + " outside its part");
                }
                const std::span<const OptionSpec> options = part->command->options;
                const std::size_t k = placeof(options, marker[2]);
                if (k == options.size()) {
                    return fail(std::string(marker[1]) + " has no option " +
                                std::string(marker[2]));
                }
                if (part->more.count(k) != 0) {
                    return fail("a second @option for " + std::string(marker[2]));
                }
                block = &part->more[k];
                continue;
            }
            return fail("an unknown marker");
        }
        if (line.substr(0, 3) == ".SH" || line.substr(0, 3) == ".SS") {
            endpart();
        }
        std::string& into = block != nullptr ? *block : out;
        into += line;
        into += '\n';
    }
    endpart();
    for (std::size_t k = 0; k < commands.size(); ++k) {
        if (!described[k]) {
            return Status::error("the manual page has no part for the command " +
                                 std::string(commands[k].name));
        }
    }
    page = std::move(out);
    return Status::ok();
}

}  // namespace dp::cli
