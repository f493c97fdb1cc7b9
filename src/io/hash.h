// SPDX-License-Identifier: GPL-3.0-or-later
// XXH3, the hash of the contents prints, as the build found it (see CMakeLists.txt): with the
// library's run-time choice of the widest vector unit the CPU has, plain from the library, or
// compiled in from its header alone.
#pragma once

#if defined(DEPTHPOST_XXHASH_INLINE)
#define XXH_INLINE_ALL
#include <xxhash.h>
#elif defined(DEPTHPOST_XXHASH_DISPATCH)
#include <xxh_x86dispatch.h>
#else
#include <xxhash.h>
#endif
