// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/consolestream.h"

#include <algorithm>

#include "io/text.h"

namespace dp::cli {
namespace {

// Held bytes are written once this many are there (and at every flush).
constexpr std::size_t kHold = 4096;

}  // namespace

ConsoleStream::ConsoleStream(HANDLE handle) : handle_(handle) {
    DWORD mode = 0;
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
               ::GetConsoleMode(handle_, &mode) != 0;
}

ConsoleStream::~ConsoleStream() {
    (void)writeheld(Unfinished::written);
}

ConsoleStream::int_type ConsoleStream::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
    if (failed_) return traits_type::eof();
    held_ += traits_type::to_char_type(c);
    if (held_.size() >= kHold && !writeheld(Unfinished::wait)) return traits_type::eof();
    return c;
}

std::streamsize ConsoleStream::xsputn(const char* data, std::streamsize length) {
    if (failed_) return 0;
    held_.append(data, static_cast<std::size_t>(length));
    if (held_.size() >= kHold && !writeheld(Unfinished::wait)) return 0;
    return length;
}

int ConsoleStream::sync() {
    return writeheld(Unfinished::wait) ? 0 : -1;
}

bool ConsoleStream::writeheld(Unfinished unfinished) {
    if (failed_) return false;
    if (held_.empty()) return true;
    if (!console_) {
        failed_ = true;
        held_.clear();
        return false;
    }
    // The whole characters as UTF-16 (bytes that are not UTF-8 become U+FFFD); the start of one
    // whose other bytes are still to come waits, unless no more are coming.
    const std::size_t whole =
        unfinished == Unfinished::wait ? io::wholeutf8prefix(held_) : held_.size();
    if (whole == 0) return true;
    const int units =
        ::MultiByteToWideChar(CP_UTF8, 0, held_.data(), static_cast<int>(whole), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(std::max(units, 0)), L'\0');
    if (units <= 0 || ::MultiByteToWideChar(CP_UTF8, 0, held_.data(), static_cast<int>(whole),
                                            text.data(), units) != units) {
        failed_ = true;
        held_.clear();
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        // Pieces a console takes at once.
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
        if (!::WriteConsoleW(handle_, text.data() + done, piece, &written, nullptr) ||
            written == 0) {
            failed_ = true;
            held_.clear();
            return false;
        }
        done += written;
    }
    held_.erase(0, whole);
    return true;
}

}  // namespace dp::cli
