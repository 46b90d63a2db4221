#include "cli/shared/StageStats.h"

#include <cmath>

#include "cli/shared/CsvFields.h"

namespace lr51::cli {
namespace {

void AppendRow(std::string& out, const std::string& stage, const RunningStats& s, bool whole) {
  out += stage;
  out += ',';
  AppendSpread(out, s, whole);
  out += ',';
  AppendFigure(out, s.maximum - s.minimum, whole);
  out += ',';
  AppendNumber(out, s.saturated);
}

// A figure of whole readings stays a whole number in JSON, not 7.0.
Json Figure(double value, bool whole) {
  return whole ? Json(static_cast<std::int64_t>(std::llround(value))) : Json(value);
}

Json JsonRow(const Json& stage, const RunningStats& s, bool whole) {
  const auto sd = s.StandardDeviation();
  Json row;
  row["stage"] = stage;
  row["count"] = s.count;
  row["min"] = Figure(s.minimum, whole);
  row["max"] = Figure(s.maximum, whole);
  row["mean"] = s.mean;
  row["stddev"] = sd ? Json(*sd) : Json();
  row["peakToPeak"] = Figure(s.maximum - s.minimum, whole);
  row["saturated"] = s.saturated;
  return row;
}

}  // namespace

void AppendFigure(std::string& out, double value, bool whole) {
  if (whole) {
    AppendFixed(out, value, 0);
  } else {
    AppendFixed(out, value, 3);
  }
}

void AppendSpread(std::string& out, const RunningStats& s, bool whole) {
  AppendNumber(out, s.count);
  out += ',';
  AppendFigure(out, s.minimum, whole);
  out += ',';
  AppendFigure(out, s.maximum, whole);
  out += ',';
  AppendFixed(out, s.mean, 3);
  out += ',';
  if (const auto sd = s.StandardDeviation()) AppendFixed(out, *sd, 3);
}

void RunningStats::Add(double value) {
  if (count == 0) {
    minimum = maximum = value;
  } else {
    if (value < minimum) minimum = value;
    if (value > maximum) maximum = value;
  }
  ++count;
  const double delta = value - mean;
  mean += delta / static_cast<double>(count);
  m2 += delta * (value - mean);
}

std::optional<double> RunningStats::StandardDeviation() const {
  if (count < 2) return std::nullopt;
  return std::sqrt(m2 / static_cast<double>(count - 1));
}

void StageStats::Add(std::uint8_t amplificationCode, std::uint16_t value, double offset) {
  const int stage = AmplificationStage(amplificationCode);
  RunningStats& s =
      stage >= 0 && stage < kStageCount ? stages_[static_cast<std::size_t>(stage)] : noStage_;
  s.Add(static_cast<double>(value) - offset);
  if (value >= kSaturatedValue) ++s.saturated;
}

bool StageStats::Empty() const {
  if (noStage_.count > 0) return false;
  for (const RunningStats& s : stages_) {
    if (s.count > 0) return false;
  }
  return true;
}

std::string StageStats::Csv(LineEnd lineEnd, const StatsDark* dark) const {
  const std::string_view end = LineEndText(lineEnd);
  std::string out = "stage,count,min,max,mean,stddev,peak_to_peak,saturated";
  if (dark) out += ",dark,dark_record";
  out += end;
  for (int stage = 0; stage < kStageCount; ++stage) {
    if (Stage(stage).count == 0) continue;
    AppendRow(out, std::to_string(stage), Stage(stage), dark == nullptr);
    if (dark) {
      out += ',';
      AppendFixed(out, dark->offsets[static_cast<std::size_t>(stage)], 3);
      out += ',';
      out += dark->record;
    }
    out += end;
  }
  if (noStage_.count > 0) {
    // Readings without a stage have no dark reading: their figures are as read.
    AppendRow(out, "", noStage_, true);
    if (dark) out += ",,";
    out += end;
  }
  return out;
}

Json StageStats::JsonRows(const StatsDark* dark) const {
  Json rows = Json::array();
  for (int stage = 0; stage < kStageCount; ++stage) {
    if (Stage(stage).count == 0) continue;
    Json row = JsonRow(stage, Stage(stage), dark == nullptr);
    if (dark) row["dark"] = dark->offsets[static_cast<std::size_t>(stage)];
    rows.push_back(row);
  }
  if (noStage_.count > 0) {
    Json row = JsonRow(nullptr, noStage_, true);
    if (dark) row["dark"] = nullptr;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace lr51::cli
