// SPDX-License-Identifier: GPL-3.0-or-later
// Test hook: makes the Nth file operation (counted from the last arm()) fail, so that tests can
// walk through every failure point of a command. Every operation of files.h that touches the
// file system counts: each open, read, write, flush, rename, copy, delete and folder listing.
// Not thread-safe; DepthPost has one thread.
#pragma once

#include <string>

namespace dp::io::faults {

// From now on, count operations from 1; operation n fails (n <= 0: none fails).
void arm(int n);
// The same, but operation n and every one after it fail: as if the process had been killed
// right before operation n, nothing it does from there on reaches the files.
void armkill(int n);
// Stops failing and counting.
void disarm();
// Operations counted since the last arm().
int count();

// Used by files.cpp: counts one operation and tells whether it must fail.
bool injectfailure();

}  // namespace dp::io::faults
