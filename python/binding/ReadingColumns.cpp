#include "python/binding/ReadingColumns.h"

#include <limits>

#include "devicelib/MeasurementChannel.h"

namespace lr51::script {

ReadingColumns ColumnsFor(const cli::LogFormat& format, std::uint64_t firstIndex) {
  ReadingColumns columns;
  columns.firstIndex = firstIndex;
  if (format.dark) columns.corrected.emplace();
  if (format.levels) columns.level.emplace();
  return columns;
}

void ReadingColumns::Reserve(std::size_t count) {
  utc.Reserve(count);
  elapsed.Reserve(count);
  values.Reserve(count);
  stages.Reserve(count);
  saturated.Reserve(count);
  if (corrected) corrected->Reserve(count);
  if (level) level->Reserve(count);
}

void ReadingColumns::Append(const cli::Reading& reading, const cli::LogFormat& format) {
  const int stage = AmplificationStage(reading.code);
  const bool staged = stage >= 0 && stage < kStageCount;
  utc.Push(
      std::chrono::duration_cast<std::chrono::nanoseconds>(reading.utc.time_since_epoch()).count());
  elapsed.Push(static_cast<double>(reading.elapsed.count()) / 1e6);
  values.Push(reading.value);
  stages.Push(static_cast<std::int8_t>(staged ? stage : -1));
  saturated.Push(reading.value >= kSaturatedValue ? 1 : 0);
  // As lr51 log has them: a reading without a stage has neither (NaN here, empty there).
  const double nothing = std::numeric_limits<double>::quiet_NaN();
  const double value = reading.value - format.DarkOffset(stage);
  if (corrected) corrected->Push(staged ? value : nothing);
  if (level) level->Push(staged ? value / format.Factor(stage) : nothing);
}

}  // namespace lr51::script
