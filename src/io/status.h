// SPDX-License-Identifier: GPL-3.0-or-later
// Outcome of a fallible call: ok, or an error with a message that names the file and the
// reason. Cheap to copy; returned by value from every call that can fail.
#pragma once

#include <string>
#include <utility>

namespace dp {

class Status {
  public:
    Status() = default;  // ok

    static Status ok() { return Status(); }
    static Status error(std::string message) { return Status(std::move(message)); }

    explicit operator bool() const { return !failed_; }  // true when ok
    const std::string& message() const { return message_; }

  private:
    explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

    bool failed_ = false;
    std::string message_;
};

}  // namespace dp
