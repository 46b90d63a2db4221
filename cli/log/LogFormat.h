#pragma once
// What the rows of a run of lr51 log hold beyond the columns every log has, each asked
// for by an option; the same for a row per reading and a row per interval (--every).

#include <optional>

#include "cli/dark/DarkRecord.h"
#include "cli/run/AutoRange.h"
#include "cli/text/LineEnd.h"

namespace lr51::cli {

struct LogFormat {
  LineEnd lineEnd = LineEnd::kLf;
  std::optional<DarkRecord> dark;        // --dark: subtracted per stage, named on the first row
  std::optional<StageExponents> levels;  // --auto-range: the level column, on this stage table
  bool gaps = false;                     // --reconnect: the gap_s column

  // The offset subtracted from a reading at `stage`: 0 without --dark or a stage.
  double DarkOffset(int stage) const {
    return dark && stage >= 0 && stage < kStageCount ? dark->Offset(stage) : 0.0;
  }
  // The factor a reading at `stage` is divided by for its level, or 0 for none.
  double Factor(int stage) const;
};

}  // namespace lr51::cli
