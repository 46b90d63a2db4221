#pragma once
// The field texts of lr51's CSV, appended to a line without the C library, whose numbers
// follow the locale, and without a string of their own for each field: a log at 8000
// readings a second formats a line every 125 us.

#include <chrono>
#include <cstdint>
#include <string>

namespace lr51::cli {

void AppendNumber(std::string& out, std::uint64_t value);
// Exactly `digits` digits with leading zeros.
void AppendPadded(std::string& out, std::uint64_t value, int digits);
// `decimals` digits after the full stop, rounded as printf rounds.
void AppendFixed(std::string& out, double value, int decimals);
// `digits` significant digits, in the shorter of the plain and the exponent form
// ("0.02", "6.5535e-08"), as printf's %g has them.
void AppendSignificant(std::string& out, double value, int digits);
// Seconds with six decimals: "1234.567890".
void AppendSeconds(std::string& out, std::chrono::microseconds duration);

// "2025-03-07T13:05:09.042Z", the date and time of day worked out once a second.
class UtcTimeFormatter {
 public:
  void Append(std::chrono::system_clock::time_point time, std::string& out);

 private:
  long long cachedSecond_ = 0;
  bool cached_ = false;
  char secondText_[64] = {};  // "2025-03-07T13:05:09"
};

}  // namespace lr51::cli
