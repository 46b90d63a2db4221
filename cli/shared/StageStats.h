#pragma once
// Count, minimum, maximum, mean and standard deviation of the readings, stage by stage,
// and how many of them were saturated. The mean and the spread are updated one reading
// at a time (Welford), so they stay exact to double precision over any number of
// readings, where summing squares would cancel away the spread of large raw values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/shared/JsonText.h"
#include "cli/text/LineEnd.h"
#include "devicelib/MeasurementChannel.h"

namespace lr51::cli {

struct RunningStats {
  std::uint64_t count = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  double m2 = 0.0;              // sum of squared distances from the mean
  std::uint64_t saturated = 0;  // readings at the top of the range, counted by the caller

  void Add(double value);
  // The sample standard deviation (n - 1); none below two readings.
  std::optional<double> StandardDeviation() const;
};

// What the rows of lr51 stats hold beyond their figures: the dark reading subtracted
// from each stage and the name of its record (--dark).
struct StatsDark {
  std::array<double, kStageCount> offsets{};
  std::string record;
};

class StageStats {
 public:
  // A reading; with `offset` the figures are those of the reading less it. A reading at
  // the top of the range is counted as saturated whatever the offset.
  void Add(std::uint8_t amplificationCode, std::uint16_t value, double offset = 0.0);
  const RunningStats& Stage(int stage) const { return stages_[static_cast<std::size_t>(stage)]; }
  const RunningStats& NoStage() const { return noStage_; }
  bool Empty() const;
  void Clear() { *this = StageStats(); }

  // "stage,count,min,max,mean,stddev,peak_to_peak,saturated" and a row per stage that has
  // readings, in stage order, then one with an empty stage for readings whose code names
  // none. `lineEnd` after every line; mean and stddev with three decimals, stddev empty
  // below two. With `dark`, min and max have three decimals too, and each row ends with
  // the stage's dark reading and the record's name (both empty for no stage).
  std::string Csv(LineEnd lineEnd, const StatsDark* dark = nullptr) const;
  // The same rows as JSON objects, with the figures in full and null for what the CSV
  // leaves empty.
  Json JsonRows(const StatsDark* dark = nullptr) const;

 private:
  std::array<RunningStats, kStageCount> stages_{};
  RunningStats noStage_;
};

// A figure as lr51's CSV writes it: a whole number as it is where the readings were
// whole, else with three decimals.
void AppendFigure(std::string& out, double value, bool whole);

// count,min,max,mean,stddev of `s` as every row of figures has them (the mean and the
// sample standard deviation with three decimals; stddev empty for one reading).
void AppendSpread(std::string& out, const RunningStats& s, bool whole);

}  // namespace lr51::cli
