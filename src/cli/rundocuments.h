// SPDX-License-Identifier: GPL-3.0-or-later
// The documents of an update run or its dry run: its JSON, as apply --json and report --format json
// print it (its fields are described in the manual page's entry of apply --json), and its report
// in any of the formats that report --format and apply --report write.
#pragma once

#include <ctime>
#include <string>

#include "program/playernames.h"
#include "program/runreport.h"
#include "updates/applyupdates.h"
#include "updates/programstate.h"

namespace dp::cli {

// A file's outcome as scripts see it: "applied", "refused" or "skipped".
const char* outcomename(FileOutcome outcome);

// The document of result, the run of state's league (dry: its dry run) at time when.
std::string runjson(const ProgramState& state, const ApplyResult& result, bool dry,
                    std::time_t when, PlayerNames& names);

// What a report is written in: one of the report's formats, or the run's JSON.
struct ReportChoice {
    bool json = false;
    ReportFormat format = ReportFormat::text;
};
// The report written in choice.
std::string rundocument(const ProgramState& state, const ApplyResult& result, bool dry,
                        std::time_t when, PlayerNames& names, ReportChoice choice);

}  // namespace dp::cli
