// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/formatchoices.h"

#include <string_view>
#include <vector>

#include "league/format.h"

namespace dp::cli {
namespace {

// numbers joined by separator, the last pair by last.
template <typename Numbers>
std::string joined(const Numbers& numbers, std::string_view separator, std::string_view last) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += i + 1 == numbers.size() ? last : separator;
        text += std::to_string(numbers[i]);
    }
    return text;
}

std::vector<int> versionnumbers() {
    std::vector<int> numbers;
    for (const FormatVersion& version : kFormatVersions) numbers.push_back(version.number);
    return numbers;
}

}  // namespace

const std::string& teamcountchoices() {
    static const std::string text = joined(kTeamCounts, "|", "|");
    return text;
}

const std::string& teamcountlist() {
    static const std::string text = joined(kTeamCounts, ", ", " or ");
    return text;
}

const std::string& formatversionchoices() {
    static const std::string text = joined(versionnumbers(), "|", "|");
    return text;
}

const std::string& formatversionlist() {
    static const std::string text = joined(versionnumbers(), ", ", " or ");
    return text;
}

}  // namespace dp::cli
