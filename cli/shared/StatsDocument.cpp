#include "cli/shared/StatsDocument.h"

#include "cli/shared/JsonText.h"
#include "devicelib/ShownForms.h"

namespace lr51::cli {

StatsDark StatsDarkOf(const DarkRecord& record) {
  StatsDark dark;
  for (int stage = 0; stage < kStageCount; ++stage) {
    dark.offsets[static_cast<std::size_t>(stage)] = record.Offset(stage);
  }
  dark.record = record.name;
  return dark;
}

void AddReading(StageStats& stats, const Reading& reading, const StatsDark* dark) {
  const int stage = AmplificationStage(reading.code);
  const bool staged = dark && stage >= 0 && stage < kStageCount;
  stats.Add(reading.code, reading.value,
            staged ? dark->offsets[static_cast<std::size_t>(stage)] : 0.0);
}

std::string StatsJson(std::uint32_t serialNumber, const StageStats& stats, const StatsDark* dark,
                      const std::vector<std::chrono::microseconds>* gaps,
                      const std::optional<std::uint64_t>* dropped) {
  Json document;
  document["serialNumber"] = SerialNumberText(serialNumber);
  if (dark) document["darkRecord"] = dark->record;
  document["stages"] = stats.JsonRows(dark);
  if (gaps) {
    Json list = Json::array();
    for (const auto gap : *gaps) list.push_back(static_cast<double>(gap.count()) / 1e6);
    document["gaps"] = list;
  }
  if (dropped) document["droppedReports"] = *dropped ? Json(**dropped) : Json(nullptr);
  return JsonText(document);
}

}  // namespace lr51::cli
