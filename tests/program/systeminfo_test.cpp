// SPDX-License-Identifier: GPL-3.0-or-later
// Which program System Info starts from the registry's two values, and the registry read.
#include "program/systeminfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "io/files.h"
#include "io/registry.h"
#include "io/text.h"
#include "support/scratch.h"

namespace dp {
namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

RegistryLookup lookupin(const Values& values) {
    return
        [&values](const std::string& key, const std::string& name) -> std::optional<std::string> {
            const auto found = values.find({key, name});
            if (found == values.end()) return std::nullopt;
            return found->second;
        };
}

TEST(SystemInfoTool, TheToolValueFirstThenTheFolderValueWhenItsFileIsThere) {
    test::ScratchFolder scratch;
    // A tool whose path holds a blank, and a folder that holds MSINFO32.EXE.
    const std::string tool = scratch.file("Common Files/MSInfo/msinfo32.exe");
    std::filesystem::create_directories(scratch.file("Common Files/MSInfo"));
    test::writefile(tool, "program");
    const std::string withFile = scratch.file("with");
    const std::string withoutFile = scratch.file("without");
    std::filesystem::create_directories(withFile);
    std::filesystem::create_directories(withoutFile);
    test::writefile(io::withseparator(withFile) + kToolFileName, "program");
    const std::string inFolder = io::withseparator(withFile) + kToolFileName;

    const std::pair<std::string, std::string> toolValue{kToolKey, kToolValue};
    const std::pair<std::string, std::string> folderValue{kToolFolderKey, kToolFolderValue};
    const struct {
        const char* what;
        Values values;
        std::string started;  // empty: the "unavailable" box
    } cases[] = {
        {"neither value", {}, ""},
        {"the tool's value", {{toolValue, tool}}, tool},
        {"the tool's value in quotes", {{toolValue, "\"" + tool + "\""}}, tool},
        {"the tool's value wins over the folder's",
         {{toolValue, tool}, {folderValue, withFile}},
         tool},
        // Windows would look for it in the current folder first.
        {"a relative tool's value, and nothing else is tried",
         {{toolValue, "msinfo32.exe"}, {folderValue, withFile}},
         ""},
        {"only the folder value, MSINFO32.EXE there", {{folderValue, withFile}}, inFolder},
        {"the folder value ending in a separator",
         {{folderValue, io::withseparator(withFile)}},
         inFolder},
        {"only the folder value, no MSINFO32.EXE there", {{folderValue, withoutFile}}, ""},
        {"the folder value names a folder that is not there",
         {{folderValue, scratch.file("gone")}},
         ""},
        {"a relative folder value", {{folderValue, "with"}}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(systeminfotool(lookupin(c.values)), c.started) << c.what;
    }
}

#ifdef _WIN32
TEST(SystemInfoTool, TheMachinesRegistryIsRead) {
    const std::optional<std::string> root =
        io::machineregistrystring("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot");
    ASSERT_TRUE(root.has_value());
    EXPECT_TRUE(io::isfolder(*root)) << *root;
    EXPECT_EQ(root->find('\0'), std::string::npos);
    EXPECT_FALSE(io::machineregistrystring("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                           "DepthPostNoSuchValue"));
    EXPECT_FALSE(io::machineregistrystring("SOFTWARE\\DepthPostNoSuchKey", "PATH"));
}
#endif

}  // namespace
}  // namespace dp
