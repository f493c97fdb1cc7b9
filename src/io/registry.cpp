// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/registry.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>

#include "io/native.h"
#endif

namespace dp::io {

// Asks RegGetValueW for the value in a single call with a buffer of fixed size, so any failure, a
// value too long included, ends as nullopt.
std::optional<std::string> machineregistrystring(const std::string& key, const std::string& name) {
#ifdef _WIN32
    // Room for kRegistryValueChars characters and the zero after them.
    std::wstring buffer(kRegistryValueChars + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LSTATUS status =
        ::RegGetValueW(HKEY_LOCAL_MACHINE, native::widen(key).c_str(), native::widen(name).c_str(),
                       RRF_RT_REG_SZ, nullptr, buffer.data(), &bytes);
    if (status != ERROR_SUCCESS) return std::nullopt;
    // bytes now counts what was written, the ending zero included: "ab" gives 6 bytes, so 3
    // characters, which the cut at the first zero makes 2.
    buffer.resize(std::min<std::size_t>(bytes / sizeof(wchar_t), buffer.size()));
    if (const std::size_t zero = buffer.find(L'\0'); zero != std::wstring::npos) {
        buffer.resize(zero);
    }
    return native::narrow(buffer);
#else
    (void)key;
    (void)name;
    return std::nullopt;
#endif
}

}  // namespace dp::io
