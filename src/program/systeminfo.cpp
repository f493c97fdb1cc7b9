// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/systeminfo.h"

#include <string_view>

#include "io/files.h"
#include "io/text.h"

namespace dp {
namespace {

// value without the blanks around it and without one pair of quotes around the rest.
std::string unquoted(std::string_view value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

}  // namespace

std::string systeminfotool(const RegistryLookup& lookup) {
    if (const std::optional<std::string> tool = lookup(kToolKey, kToolValue)) {
        const std::string program = unquoted(*tool);
        return io::isabsolutepath(program) ? program : std::string();
    }
    if (const std::optional<std::string> folder = lookup(kToolFolderKey, kToolFolderValue)) {
        const std::string place = unquoted(*folder);
        if (!io::isabsolutepath(place)) return {};
        const std::string program = io::withseparator(place) + kToolFileName;
        if (io::isregularfile(program)) return program;
    }
    return {};
}

}  // namespace dp
