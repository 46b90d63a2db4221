#include "Derezarori/HistogramText.h"

#include <cstdio>
#include <ctime>

#include "Derezarori/Histogram.h"
#include "devicelib/NumberText.h"

namespace lr51 {
namespace {

bool LocalTime(std::uint64_t seconds, std::tm& out) {
  const auto t = static_cast<std::time_t>(seconds);
  return localtime_r(&t, &out) != nullptr;
}

}  // namespace

std::string UnsignedText(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
  return text;
}

std::string TimestampText(std::int64_t lastSeenMs) {
  const auto ms = static_cast<std::uint64_t>(lastSeenMs);
  std::tm local{};
  if (!LocalTime(ms / 1000, local)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d %03d", local.tm_mday,
                local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(ms % 1000));
  return text;
}

std::string PercentText(std::uint64_t hitCount, std::uint64_t runCount) {
  if (runCount == 0) return kNoPercentText;
  return FixedText(Percentage(hitCount, runCount), 3);
}

std::string StartTimeText(std::chrono::system_clock::time_point now) {
  const auto sinceEpoch = now.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds);
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d.%4d %02d:%02d:%02d.%04d", local.tm_mday,
                local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(ms.count()));
  return text;
}

}  // namespace lr51
