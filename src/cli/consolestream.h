// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli's standard output and error on Windows when they are a console: the console
// is given the text through WriteConsoleW, as UTF-16, so that it shows it whatever its code
// page (bytes written to it are read in its code page: "Temporada Ñ" came out as "Temporada
// Ã±"). A file or a pipe gets the bytes through the C library as before (UTF-8).
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <streambuf>
#include <string>

namespace dp::cli {

class ConsoleStream : public std::streambuf {
  public:
    // handle: the standard output's or error's handle (GetStdHandle), or a console's.
    explicit ConsoleStream(HANDLE handle);
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;
    ~ConsoleStream() override;

    // Whether handle is a console's; only then is anything written.
    bool console() const { return console_; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize length) override;
    // Writes what is held (a character still unfinished at the end waits for its other bytes).
    // -1 when the writing failed, or the handle is no console's; what is written after a
    // failure is dropped.
    int sync() override;

  private:
    // What becomes of a character still unfinished at the end: it waits for its other bytes,
    // or (when none are coming) is written as U+FFFD.
    enum class Unfinished { wait, written };
    bool writeheld(Unfinished unfinished);

    HANDLE handle_;
    bool console_ = false;
    bool failed_ = false;
    std::string held_;
};

}  // namespace dp::cli

#endif
