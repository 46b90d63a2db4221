#include "devicelib/ShownForms.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "devicelib/MeasurementChannel.h"
#include "devicelib/NumberText.h"

namespace lr51 {
namespace {

// Integer conversions of printf do not depend on the locale; only the decimal point does.
template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  // snprintf answers the length it would have written; never read past what it did write.
  const std::size_t written = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof buffer - 1) : 0;
  return std::string(buffer, written);
}

}  // namespace

std::string SerialNumberText(std::uint32_t serialNumber) {
  return Printf("%08X", static_cast<unsigned>(serialNumber));
}

std::string EraseCountText(std::uint16_t count) { return Printf("%d", static_cast<int>(count)); }

std::string ProductionDateText(std::int32_t productionDate) {
  if (productionDate == -1) return "00.00.0000 00:00:00";
  // A moment before 1970 has no defined local time on the instrument's side; show the
  // raw number rather than a made-up date.
  if (productionDate < -1) return Printf("Invalid date (%d)", static_cast<int>(productionDate));
  const std::time_t t = productionDate;
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr)
    return Printf("Invalid date (%d)", static_cast<int>(productionDate));
  return Printf("%02d.%02d.%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
}

std::string PhotodiodeTypeText(unsigned type) {
  switch (type) {
    case 0:
      return "Custom";
    case 1:
      return "BPX65";
    default:
      return Printf("Unnamed (%u)", type);
  }
}

std::string SpectrumText(unsigned spectrumField) { return Printf("%u", spectrumField * 10u); }

std::string EfficiencyText(unsigned efficiency) { return Printf("%u", efficiency); }

std::string SizeText(unsigned units, unsigned tenths) {
  // Computed in single precision, as the instrument's own software shows it.
  const float size = static_cast<float>(units) + static_cast<float>(tenths) / 10.0f;
  return FixedText(static_cast<double>(size), 2);
}

std::string MaterialText(unsigned material) {
  static const char* const kNames[] = {"Unknown", "Silicon", "InGaAs", "Silicon Carbide",
                                       "Germanium"};
  if (material < std::size(kNames)) return kNames[material];
  return Printf("Unnamed (%u)", material);
}

std::string StageText(std::uint16_t stageCode) {
  return Printf("10^%d", static_cast<int>(AmplificationExponent(stageCode)));
}

}  // namespace lr51
