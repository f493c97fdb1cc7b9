// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed leagues that the update-file fuzzers apply and list update files against, and the
// scratch folder they work in. make_seeds builds its update-file seeds from the same leagues,
// so that the seeds' scrambling matches the keys the fuzzers load.
#pragma once

#include <string>

#include "updates/programstate.h"

namespace dp::fuzz {

// The league's name: update files are "lg.D01" and so on.
inline constexpr const char* kLeagueName = "lg";
inline constexpr int kVariants = 2;

struct LeagueFiles {
    std::string league;  // the .lge bytes
    std::string player;  // the .pyr bytes
};

// Variant 0: format 3, a one-to-one player-file substitution. Variant 1: format 1, a
// substitution with repeats, so that some plain values have no stored form. Both declare 8
// teams and hold 5 team chunks; team 5 has no roster chunk; team 2 holds one player twice, an
// id beyond the player file and empty slots between players; team 3 is full; team 4 holds an
// id below 100. owner: the owner's copy, in which teams 1 to 4 have reordered their players and
// changed jerseys, names and positions.
LeagueFiles buildleague(int variant, bool owner = false);

// A folder of this process under /dev/shm (or /tmp when that is missing), with a trailing '/';
// made on first use and removed when the process ends normally.
const std::string& scratchfolder();

// Writes files into folder + kLeagueName + ".lge" / ".pyr" and opens them into state the way
// the programs do, with the input folder folder + "in/" (created) and the backups in
// folder + "backup/". Aborts when the league is not loaded: the fuzzers' fixed input is broken.
void loadleague(const LeagueFiles& files, const std::string& folder, ProgramState& state);

}  // namespace dp::fuzz
