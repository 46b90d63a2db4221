#include "cli/StageStats.h"

#include <cmath>

#include "devicelib/MeasurementChannel.h"
#include "devicelib/NumberText.h"

namespace lr51::cli {
namespace {

void AppendRow(std::string& out, const std::string& stage, const RunningStats& s,
               std::string_view lineEnd) {
  const auto sd = s.StandardDeviation();
  out += stage + "," + std::to_string(s.count) + "," + std::to_string(s.minimum) + "," +
         std::to_string(s.maximum) + "," + FixedText(s.mean, 3) + "," +
         (sd ? FixedText(*sd, 3) : std::string()) + "," + std::to_string(s.maximum - s.minimum);
  out += lineEnd;
}

Json JsonRow(const Json& stage, const RunningStats& s) {
  const auto sd = s.StandardDeviation();
  Json row;
  row["stage"] = stage;
  row["count"] = s.count;
  row["min"] = s.minimum;
  row["max"] = s.maximum;
  row["mean"] = s.mean;
  row["stddev"] = sd ? Json(*sd) : Json();
  row["peakToPeak"] = s.maximum - s.minimum;
  return row;
}

}  // namespace

void RunningStats::Add(std::uint16_t value) {
  if (count == 0) {
    minimum = maximum = value;
  } else {
    if (value < minimum) minimum = value;
    if (value > maximum) maximum = value;
  }
  ++count;
  const double x = value;
  const double delta = x - mean;
  mean += delta / static_cast<double>(count);
  m2 += delta * (x - mean);
}

std::optional<double> RunningStats::StandardDeviation() const {
  if (count < 2) return std::nullopt;
  return std::sqrt(m2 / static_cast<double>(count - 1));
}

void StageStats::Add(std::uint8_t amplificationCode, std::uint16_t value) {
  const int stage = AmplificationStage(amplificationCode);
  if (stage >= 0 && stage < kStageCount) {
    stages_[static_cast<std::size_t>(stage)].Add(value);
  } else {
    noStage_.Add(value);
  }
}

std::string StageStats::Csv(LineEnd lineEnd) const {
  const std::string_view end = LineEndText(lineEnd);
  std::string out = "stage,count,min,max,mean,stddev,peak_to_peak";
  out += end;
  for (int stage = 0; stage < kStageCount; ++stage) {
    if (Stage(stage).count > 0) AppendRow(out, std::to_string(stage), Stage(stage), end);
  }
  if (noStage_.count > 0) AppendRow(out, "", noStage_, end);
  return out;
}

Json StageStats::JsonRows() const {
  Json rows = Json::array();
  for (int stage = 0; stage < kStageCount; ++stage) {
    if (Stage(stage).count > 0) rows.push_back(JsonRow(stage, Stage(stage)));
  }
  if (noStage_.count > 0) rows.push_back(JsonRow(nullptr, noStage_));
  return rows;
}

}  // namespace lr51::cli
