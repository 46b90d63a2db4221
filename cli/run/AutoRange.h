#pragma once
// When a run with --auto-range changes the stage. One stage down (less amplification) at
// a saturated reading; one stage up once every reading has stayed low enough for a
// quarter of a second that, amplified by the next stage's factor, it would still read
// well inside the range. The gap between the two thresholds is the hysteresis: a
// reading that has just come down from saturation reads a tenth of the top of the range,
// above the threshold for going up again, so a steady source at a stage boundary makes
// the run switch once, never back and forth.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "devicelib/ConfigRecord.h"
#include "devicelib/MeasurementChannel.h"

namespace lr51::cli {

// The decade exponent of each stage's factor (3 for 10^3), from the instrument's stage
// table.
using StageExponents = std::array<int, kStageCount>;

// The exponents of the instrument's stage table; empty and why in `problem` when the table
// cannot carry a range that rises stage by stage (a code that names no factor, or a
// factor no larger than the stage's below).
std::optional<StageExponents> StageTableExponents(const ConfigRecord& config, std::string& problem);

class AutoRange {
 public:
  // The highest reading, amplified by the next stage, at which the run goes up: about
  // 60 % of the range, room for the drift and noise of a source and for a stage whose
  // gain is not quite its nominal factor.
  static constexpr double kUpCeiling = 40000.0;
  static constexpr std::chrono::milliseconds kUpHold{250};

  explicit AutoRange(const StageExponents& exponents) : exponents_(exponents) {}

  // After a reading at `stage` taken `elapsed` into the run: the stage to switch to, or
  // none.
  std::optional<int> Next(int stage, std::uint16_t value, std::chrono::microseconds elapsed);
  // The run switched: the hold for going up starts anew.
  void Switched() { lowSince_.reset(); }

  // The reading below which a reading at `stage` counts as low (none at the top stage).
  std::optional<double> UpThreshold(int stage) const;

 private:
  StageExponents exponents_;
  std::optional<std::chrono::microseconds> lowSince_;
};

}  // namespace lr51::cli
