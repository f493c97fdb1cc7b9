# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made with `cpack -G DEB` in a build folder (or the `package` target).
# Included from the top CMakeLists after every install rule.

set(CPACK_PACKAGE_NAME depthpost)
set(CPACK_PACKAGE_VENDOR "The DepthPost developers")
# No address or home page is given: the project has none published yet.
set(CPACK_PACKAGE_CONTACT "The DepthPost developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "roster updates between the owners and the commissioner of a football league")
set(CPACK_PACKAGE_INSTALL_DIRECTORY DepthPost)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
# The build has debug information for the developers; the package does without it.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME depthpost)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
# depthpost_VERSION_ARCH.deb, as Debian names its packages.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# "utils": the games section is for the games themselves, which live in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary above as the description's first line and indents these lines as a
# Debian control file wants them; an empty line parts two paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"DepthPost carries roster changes between the members of a league that is
played with an American-football simulation game. A team owner creates a
small update file with his team's roster order, jerseys, names and
positions; the commissioner applies all owners' files to the master league
in one run, after a backup of both game files, and can undo the last run.

This package has the window program depthpost and its command-line
companion depthpost-cli, which does the same jobs headless and scriptable.")
# The window program runs under Wayland with Qt's Wayland plugin, and under X11 without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

# The shared libraries the programs link (Qt among them, for the window program) become the
# package's dependencies through dpkg-shlibdeps (Debian package dpkg-dev). Without it, the
# libraries the programs link directly are named by hand.
find_program(DEPTHPOST_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DEPTHPOST_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    message(STATUS "dpkg-shlibdeps not found: the Debian package names its Qt dependencies by hand")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6, libstdc++6, libgcc-s1, libxxhash0, libzstd1")
    if(TARGET depthpost)
        string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
               ", libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4)")
    endif()
endif()

# One package of everything a user needs (what `cmake --install` installs, the component
# "Unspecified") and the Debian files (the component "debian").
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

include(CPack)
