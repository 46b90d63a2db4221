#include "cli/plot/AxisTicks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lr51::plot {
namespace {

std::string Text(double value, int decimals) {
  if (std::fabs(value) < 1e-12) value = 0.0;  // no "-0"
  char buffer[64];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, r.ptr);
}

}  // namespace

Axis LinearAxis(double low, double high, int most) {
  most = std::max(most, 2);
  if (!(high > low)) {
    // One value: an axis around it.
    const double half = std::max(std::fabs(low) * 0.1, 1.0);
    low -= half;
    high += half;
  }
  const double rough = (high - low) / (most - 1);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power * 10;
  for (const double f : {1.0, 2.0, 5.0, 10.0}) {
    if (power * f >= rough) {
      step = power * f;
      break;
    }
  }
  Axis axis;
  axis.low = std::floor(low / step + 1e-9) * step;
  axis.high = std::ceil(high / step - 1e-9) * step;
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  for (double v = axis.low; v <= axis.high + step * 1e-6; v += step) {
    const double rounded = std::round(v / step) * step;
    axis.ticks.push_back({rounded, Text(rounded, decimals)});
  }
  return axis;
}

Axis DecadeAxis(double low, double high) {
  const int from = static_cast<int>(std::floor(std::log10(low) + 1e-9));
  int to = static_cast<int>(std::ceil(std::log10(high) - 1e-9));
  if (to <= from) to = from + 1;
  Axis axis;
  axis.low = std::pow(10.0, from);
  axis.high = std::pow(10.0, to);
  for (int k = from; k <= to; ++k)
    axis.ticks.push_back({std::pow(10.0, k), "1e" + std::to_string(k)});
  return axis;
}

TimeUnit TimeUnitFor(double spanSeconds) {
  if (spanSeconds >= 2 * 3600.0) return {3600.0, "h"};
  if (spanSeconds >= 120.0) return {60.0, "min"};
  return {1.0, "s"};
}

}  // namespace lr51::plot
