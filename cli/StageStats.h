#pragma once
// Count, minimum, maximum, mean and standard deviation of the readings, stage by stage.
// The mean and the spread are updated one reading at a time (Welford), so they stay
// exact to double precision over any number of readings, where summing squares would
// cancel away the spread of large raw values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/JsonText.h"
#include "cli/LineEnd.h"

namespace lr51::cli {

struct RunningStats {
  std::uint64_t count = 0;
  std::uint16_t minimum = 0;
  std::uint16_t maximum = 0;
  double mean = 0.0;
  double m2 = 0.0;  // sum of squared distances from the mean

  void Add(std::uint16_t value);
  // The sample standard deviation (n - 1); none below two readings.
  std::optional<double> StandardDeviation() const;
};

class StageStats {
 public:
  void Add(std::uint8_t amplificationCode, std::uint16_t value);
  const RunningStats& Stage(int stage) const { return stages_[static_cast<std::size_t>(stage)]; }
  const RunningStats& NoStage() const { return noStage_; }

  // "stage,count,min,max,mean,stddev,peak_to_peak" and a row per stage that has readings,
  // in stage order, then one with an empty stage for readings whose code names none.
  // `lineEnd` after every line; mean and stddev with three decimals, stddev empty below
  // two.
  std::string Csv(LineEnd lineEnd) const;
  // The same rows as JSON objects, with the figures in full and null for what the CSV
  // leaves empty.
  Json JsonRows() const;

 private:
  std::array<RunningStats, 6> stages_{};
  RunningStats noStage_;
};

}  // namespace lr51::cli
