// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/faults.h"

namespace dp::io::faults {
namespace {
int target = 0;
int counted = 0;
bool counting = false;
bool killed = false;
}  // namespace

void arm(int n) {
    target = n;
    counted = 0;
    counting = true;
    killed = false;
}

void armkill(int n) {
    arm(n);
    // With n <= 0 this stays false; otherwise counted >= target would fail every operation.
    killed = n > 0;
}

void disarm() {
    target = 0;
    counted = 0;
    counting = false;
    killed = false;
}

int count() {
    return counted;
}

bool injectfailure() {
    if (!counting) return false;
    ++counted;
    // After arm(3) only the third call fails; after armkill(3) the third and all later ones do.
    return killed ? counted >= target : counted == target;
}

}  // namespace dp::io::faults
