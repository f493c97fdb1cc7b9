// SPDX-License-Identifier: GPL-3.0-or-later
// Where the About box's System Info finds the system-information tool on Windows: two string
// values of the machine's registry, the first naming the tool, the second the folder that
// holds MSINFO32.EXE.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace dp {

// The registry values, all under HKEY_LOCAL_MACHINE.
inline constexpr const char* kToolKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr const char* kToolValue = "PATH";
inline constexpr const char* kToolFolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr const char* kToolFolderValue = "MSINFO";
inline constexpr const char* kToolFileName = "MSINFO32.EXE";

using RegistryLookup =
    std::function<std::optional<std::string>(const std::string& key, const std::string& name)>;

// The program System Info starts, found through lookup (io::machineregistrystring for the
// real registry): the tool's value when it can be read, else MSINFO32.EXE in the folder value when
// that file exists; empty when neither gives one. A value that cannot name a program for sure
// gives none: a relative path (which Windows would look for in the current folder first) or
// one with nothing but blanks. The tool's value is taken as one program's path, blanks and
// all, and the quotes around it are dropped, so that an unquoted path with a blank in it never
// starts another program named by its first part.
std::string systeminfotool(const RegistryLookup& lookup);

}  // namespace dp
