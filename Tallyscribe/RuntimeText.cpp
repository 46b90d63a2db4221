#include "Tallyscribe/RuntimeText.h"

#include <algorithm>
#include <limits>

namespace lr51 {

namespace {

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

}  // namespace

std::int32_t ParseRuntimeText(const QString& text) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Accumulated in 64 bits and held at the limit, so a long row of digits cannot wrap.
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i].unicode() - u'0'), kMax + 1);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int32_t>(std::clamp(value, kMin, kMax));
}

std::int32_t StepRuntime(std::int32_t runtimeSeconds, int step) {
  const std::int64_t stepped = static_cast<std::int64_t>(runtimeSeconds) + step;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(stepped, kRuntimeSpinMin, kRuntimeSpinMax));
}

}  // namespace lr51
