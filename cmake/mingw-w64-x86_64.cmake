# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix flavour, whose
# libstdc++ has std::mutex and std::thread). Programs are linked statically, so that they need
# no DLL beyond Windows' own; Wine runs them when CMake or CTest has to (test discovery, tests).
# DEPTHPOST_WINDOWS_PREFIXES (a list, from the cache or the environment) names further roots
# to find packages in: the cross-built Qt and GoogleTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DEPTHPOST_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DEPTHPOST_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DEPTHPOST_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${DEPTHPOST_MINGW}-windres)
set(CMAKE_AR ${DEPTHPOST_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${DEPTHPOST_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT DEFINED DEPTHPOST_WINDOWS_PREFIXES AND DEFINED ENV{DEPTHPOST_WINDOWS_PREFIXES})
    set(DEPTHPOST_WINDOWS_PREFIXES "$ENV{DEPTHPOST_WINDOWS_PREFIXES}")
endif()
# Try-compiles run with a toolchain file of their own: hand the roots on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEPTHPOST_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${DEPTHPOST_MINGW} ${DEPTHPOST_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config would find the build machine's Linux libraries: only mingw's own count.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${DEPTHPOST_MINGW}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The build's programs run under Wine (cmake/wine-run), for the sample league and test discovery.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
endif()
