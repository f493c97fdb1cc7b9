// SPDX-License-Identifier: GPL-3.0-or-later
// A window program that ends at once, for the tests that start a program on Windows: it opens
// no window and no console, so that nothing of it outlives the test.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}
