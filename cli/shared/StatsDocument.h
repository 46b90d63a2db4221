#pragma once
// The figures of a run of lr51 stats: each reading added to its stage (less the dark
// reading of its stage, with --dark), and the document stats --json prints.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "cli/dark/DarkRecord.h"
#include "cli/run/Acquisition.h"
#include "cli/shared/StageStats.h"

namespace lr51::cli {

// The offsets and the name of a dark record, as the rows of stats give them.
StatsDark StatsDarkOf(const DarkRecord& record);

// Adds a reading of the run to `stats`, less its stage's offset where `dark` is given.
void AddReading(StageStats& stats, const Reading& reading, const StatsDark* dark);

// {"serialNumber", "darkRecord" (with dark), "stages", "gaps" (with `gaps`, in seconds),
// "droppedReports" (with `dropped`: the reports lost on their way during the run, null
// where the platform cannot know)}.
std::string StatsJson(std::uint32_t serialNumber, const StageStats& stats, const StatsDark* dark,
                      const std::vector<std::chrono::microseconds>* gaps,
                      const std::optional<std::uint64_t>* dropped = nullptr);

}  // namespace lr51::cli
