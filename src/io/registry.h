// SPDX-License-Identifier: GPL-3.0-or-later
// The one thing the program reads from the Windows registry: a string value of the machine's
// part (HKEY_LOCAL_MACHINE). Systems without a registry have no values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace dp::io {

// The longest value read, in characters: a longer one counts as unreadable (cut short, a path
// would name another file).
inline constexpr std::size_t kRegistryValueChars = 1024;

// The string value name of key (a path below HKEY_LOCAL_MACHINE, parts apart by '\'), both
// UTF-8, taken up to its first zero character, an expandable string with its %NAME% parts
// expanded. Nothing when the key or the value is missing, the value is not a string or longer
// than kRegistryValueChars; always nothing on a system without the registry.
std::optional<std::string> machineregistrystring(const std::string& key, const std::string& name);

}  // namespace dp::io
