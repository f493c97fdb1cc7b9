// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace dp::cli {
namespace {

constexpr std::string_view kHelpNames[] = {"h", "help"};
constexpr std::string_view kHelpText = "Show this help.";

bool ishelpname(std::string_view name) {
    return std::find(std::begin(kHelpNames), std::end(kHelpNames), name) != std::end(kHelpNames);
}

}  // namespace

std::optional<std::string> ParsedArguments::parse(std::span<const OptionSpec> options,
                                                  std::span<const std::string> arguments) {
    options_ = options;
    // A value that is missing or not wanted stops the command with its own message (the last
    // one, when there are several); options that are not known are named together.
    std::string fault;
    std::vector<std::string> unknown;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positional_.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t dashes = argument[1] == '-' ? 2 : 1;
        std::string_view name = std::string_view(argument).substr(dashes);
        const std::size_t equals = name.find('=');
        const bool hasValue = equals != std::string_view::npos;
        std::string_view inlineValue;
        if (hasValue) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const OptionSpec* spec = findoption(options, name);
        const bool help = spec == nullptr && ishelpname(name);
        if (spec == nullptr && !help) {
            unknown.emplace_back(name);
            continue;
        }
        if (spec == nullptr || spec->value == nullptr) {
            if (hasValue) {
                fault = "Unexpected value after '" + argument.substr(0, dashes + equals) + "'.";
                continue;
            }
            if (help) {
                help_ = true;
            } else {
                given_.push_back({std::string(name), {}});
            }
            continue;
        }
        if (hasValue) {
            given_.push_back({std::string(name), std::string(inlineValue)});
        } else if (i + 1 < arguments.size()) {
            given_.push_back({std::string(name), arguments[++i]});
        } else {
            fault = "Missing value after '" + argument + "'.";
        }
    }
    if (!fault.empty()) return fault;
    if (unknown.size() == 1) return "Unknown option '" + unknown.front() + "'.";
    if (!unknown.empty()) {
        std::string names;
        for (const std::string& name : unknown) names += (names.empty() ? "" : ", ") + name;
        return "Unknown options: " + names + ".";
    }
    return std::nullopt;
}

void ParsedArguments::requireknown(std::string_view name) const {
    if (findoption(options_, name) != nullptr) return;
    std::fprintf(stderr,
                 "depthpost-cli: internal error: the command reads option --%.*s, which "
                 "its table does not hold\n",
                 static_cast<int>(name.size()), name.data());
    std::abort();
}

bool ParsedArguments::isset(std::string_view name) const {
    requireknown(name);
    return std::any_of(given_.begin(), given_.end(),
                       [&](const Given& given) { return given.name == name; });
}

std::string ParsedArguments::value(std::string_view name) const {
    requireknown(name);
    for (auto given = given_.rbegin(); given != given_.rend(); ++given) {
        if (given->name == name) return given->value;
    }
    return {};
}

namespace {

constexpr std::size_t kLineWidth = 79;
constexpr std::string_view kIndent = "  ";

// One entry of the help: its names in a column as wide as the widest names and one blank more,
// then its help line, wrapped at the last blank that keeps a line within kLineWidth (a word too
// long for a line is cut), each further line indented to the help's column.
void appendentry(std::string& text, std::string_view names, std::size_t column,
                 std::string_view help) {
    const std::size_t width =
        kLineWidth > kIndent.size() + column + 1 ? kLineWidth - kIndent.size() - column - 1 : 1;
    bool first = true;
    do {
        std::string_view line = help;
        std::string_view rest;
        if (help.size() > width) {
            const std::size_t blank = help.rfind(' ', width);
            if (blank == std::string_view::npos) {
                line = help.substr(0, width);
                rest = help.substr(width);
            } else {
                line = help.substr(0, blank);
                rest = help.substr(blank + 1);
            }
        }
        text += kIndent;
        const std::string_view shown = first ? names : std::string_view();
        text += shown;
        text.append(column > shown.size() ? column - shown.size() : 0, ' ');
        text += ' ';
        text += line;
        text += '\n';
        help = rest;
        first = false;
    } while (!help.empty());
}

std::string optionnames(const OptionSpec& spec) {
    std::string names = std::string("--") + spec.name;
    if (spec.value != nullptr) names += std::string(" <") + spec.value + '>';
    return names;
}

}  // namespace

std::string optionshelp(const Command& command) {
    const std::string helpNames = "-h, --help";
    std::size_t column = std::max(helpNames.size(), std::string_view(command.argument.name).size());
    for (const OptionSpec& spec : command.options) {
        column = std::max(column, optionnames(spec).size());
    }
    ++column;
    std::string text = "Options:\n";
    for (const OptionSpec& spec : command.options) {
        appendentry(text, optionnames(spec), column, spec.help);
    }
    appendentry(text, helpNames, column, kHelpText);
    text += "\nArguments:\n";
    appendentry(text, command.argument.name, column, command.argument.help);
    return text;
}

std::optional<int> wholenumber(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const std::size_t begin = text.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos) return std::nullopt;
    text = text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
    // from_chars takes a '-' but no '+'.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace dp::cli
