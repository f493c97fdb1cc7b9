// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file reader and writer over arbitrary file bytes and arbitrary names. The input
// is: the initial file, then after a zero byte, up to three '\n'-separated fields (section,
// key, value) for reads with several buffer sizes and one write. A read never returns more than
// its buffer holds, and a write must never change another section's entries. Three stores
// saved together must give the bytes that the same stores written one at a time give.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzleague.h"
#include "io/files.h"
#include "program/privateprofile.h"

namespace {

const std::string& settingspath() {
    static const std::string path = dp::fuzz::scratchfolder() + "settings.ini";
    return path;
}

const std::string& togetherpath() {
    static const std::string path = dp::fuzz::scratchfolder() + "together.ini";
    return path;
}

std::vector<std::string> fields(std::string_view text) {
    std::vector<std::string> out;
    while (out.size() < 3) {
        const auto cut = text.find('\n');
        out.emplace_back(text.substr(0, cut));
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    while (out.size() < 3) out.emplace_back();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto zero = input.find('\0');
    const std::string initial(input.substr(0, zero));
    const std::vector<std::string> names =
        fields(zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1));
    const std::string& path = settingspath();
    if (!dp::io::writewholefile(path, initial)) std::abort();

    for (int bufferSize : {0, 1, 5, 255}) {
        std::string value =
            dp::getprivateprofilestring(names[0], names[1], "default", bufferSize, path);
        if (bufferSize > 0 && value.size() > static_cast<std::size_t>(bufferSize - 1)) std::abort();
    }
    const std::string untouched = dp::getprivateprofilestring("fuzz-other", "k", "none", 255, path);
    if (dp::writeprivateprofilestring(names[0], names[1], names[2], path)) {
        // Reading the entry back must not fail, and an unrelated section keeps its value.
        (void)dp::getprivateprofilestring(names[0], names[1], "default", 255, path);
        std::string lower = names[0];
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const bool sameSection = lower.find("fuzz-other") != std::string::npos;
        if (!sameSection &&
            dp::getprivateprofilestring("fuzz-other", "k", "none", 255, path) != untouched) {
            std::abort();
        }
    }

    // The same stores, and two more, saved together and written one by one.
    struct Store {
        std::string section, key, value;
    };
    const Store stores[] = {{names[0], names[1], names[2]},
                            {names[0], "fuzz-key", names[1]},
                            {"fuzz-other", names[1], names[2]}};
    if (!dp::io::writewholefile(path, initial) ||
        !dp::io::writewholefile(togetherpath(), initial)) {
        std::abort();
    }
    dp::ProfileFile together(togetherpath());
    (void)together.get(names[0], names[1], "default");  // a reading first, as a restore has
    bool stored = true;
    for (const Store& store : stores) {
        // A run of stores refuses a key with an '=' (it would not read back as itself).
        if (store.key.find('=') != std::string::npos) continue;
        const bool one = dp::writeprivateprofilestring(store.section, store.key, store.value, path);
        const bool kept = static_cast<bool>(together.set(store.section, store.key, store.value));
        if (one != kept) std::abort();
        stored &= one;
    }
    if (!together.save()) std::abort();
    std::string oneByOne, atOnce;
    if (!dp::io::readwholefile(path, oneByOne) || !dp::io::readwholefile(togetherpath(), atOnce) ||
        oneByOne != atOnce) {
        std::abort();
    }
    (void)stored;
    return 0;
}
