#include "cli/shared/CsvFields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace lr51::cli {
namespace {

long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

void AppendNumber(std::string& out, std::uint64_t value) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

void AppendPadded(std::string& out, std::uint64_t value, int digits) {
  char buffer[24];
  for (int i = digits - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(buffer, static_cast<std::size_t>(digits));
}

void AppendFixed(std::string& out, double value, int decimals) {
  char buffer[400];
  // No "-0.000" for a value that rounds to nothing.
  if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0.0;
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  out.append(buffer, r.ptr);
}

void AppendSignificant(std::string& out, double value, int digits) {
  char buffer[64];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  out.append(buffer, r.ptr);
}

void AppendSeconds(std::string& out, std::chrono::microseconds duration) {
  const auto us = static_cast<std::uint64_t>(duration.count() < 0 ? 0 : duration.count());
  AppendNumber(out, us / 1'000'000);
  out += '.';
  AppendPadded(out, us % 1'000'000, 6);
}

void UtcTimeFormatter::Append(std::chrono::system_clock::time_point time, std::string& out) {
  const long long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  const long long second = FloorDiv(ms, 1000);
  if (!cached_ || second != cachedSecond_) {
    const std::time_t t = static_cast<std::time_t>(second);
    std::tm utc{};
    gmtime_r(&t, &utc);
    std::snprintf(secondText_, sizeof secondText_, "%04d-%02d-%02dT%02d:%02d:%02d",
                  utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    cachedSecond_ = second;
    cached_ = true;
  }
  out.append(secondText_);
  out += '.';
  AppendPadded(out, static_cast<std::uint64_t>(ms - second * 1000), 3);
  out += 'Z';
}

}  // namespace lr51::cli
