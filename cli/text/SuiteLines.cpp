#include "cli/text/SuiteLines.h"

#include <charconv>

namespace lr51::cli {
namespace {

bool Digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!Digit(c)) return false;
  }
  return true;
}

// `text` against a pattern of 'D' for a digit and other characters for themselves.
bool Matches(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == 'D' ? !Digit(text[i]) : text[i] != pattern[i]) return false;
  }
  return true;
}

int Number(std::string_view text, std::size_t at, std::size_t length) {
  int n = 0;
  for (std::size_t i = at; i < at + length; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

// A whole number of digits alone, at most `most`.
bool Whole(std::string_view text, std::uint64_t most, std::uint64_t& value) {
  if (!AllDigits(text)) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && value <= most;
}

// Up to five digits of at most 65535.
bool RawReading(std::string_view text, std::uint16_t& value) {
  if (text.empty() || text.size() > 5) return false;
  std::uint32_t v = 0;
  for (const char c : text) {
    if (!Digit(c)) return false;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (v > 65535) return false;
  value = static_cast<std::uint16_t>(v);
  return true;
}

bool ClockTime(int hour, int minute, int second) {
  return hour <= 23 && minute <= 59 && second <= 59;
}

}  // namespace

bool LooksLikeTallyscribeStage(std::string_view line) { return AllDigits(line); }

const char* TallyscribeStageProblem(std::string_view line, int& stage) {
  if (line.size() != 1 || line[0] < '0' || line[0] > '5') {
    return "not the stage of a Tallyscribe log (0 to 5)";
  }
  stage = line[0] - '0';
  return nullptr;
}

const char* TallyscribeReadingProblem(std::string_view time, std::string_view reading,
                                      TallyscribeReading& out) {
  // Every character at once, without a branch for each: the check runs for every line of
  // a log.
  const auto is = [](bool b) { return static_cast<unsigned>(b); };
  const auto digit = [&is](char c) { return is(Digit(c)); };
  const bool ok = time.size() == 12 &&
                  (is(time[2] == ':') & is(time[5] == ':') & is(time[8] == '.') & digit(time[0]) &
                   digit(time[1]) & digit(time[3]) & digit(time[4]) & digit(time[6]) &
                   digit(time[7]) & digit(time[9]) & digit(time[10]) & digit(time[11])) != 0;
  if (!ok || !ClockTime(Number(time, 0, 2), Number(time, 3, 2), Number(time, 6, 2))) {
    return "no time of day (HH:MM:SS.mmm) before the reading";
  }
  if (!RawReading(reading, out.value)) return "no reading from 0 to 65535 after the time";
  out.millisecondOfDay = static_cast<std::uint32_t>(
      ((Number(time, 0, 2) * 60 + Number(time, 3, 2)) * 60 + Number(time, 6, 2)) * 1000 +
      Number(time, 9, 3));
  return nullptr;
}

const char* ExportRowProblem(std::string_view value, std::string_view count,
                             std::string_view timestamp, std::string_view percent, ExportRow& out) {
  if (!RawReading(value, out.value)) return "no value from 0 to 65535";
  if (!Whole(count, UINT64_MAX, out.count)) return "no count";
  out.lastSeen.clear();
  if (!timestamp.empty()) {
    const char* const stampProblem = "no time stamp (DD.MM.YYYY HH:MM:SS mmm)";
    if (!Matches(timestamp, "DD.DD.DDDD DD:DD:DD DDD")) return stampProblem;
    const int day = Number(timestamp, 0, 2), month = Number(timestamp, 3, 2);
    if (day < 1 || day > 31 || month < 1 || month > 12 ||
        !ClockTime(Number(timestamp, 11, 2), Number(timestamp, 14, 2), Number(timestamp, 17, 2))) {
      return stampProblem;
    }
    out.lastSeen = std::string(timestamp.substr(6, 4)) + "-" + std::string(timestamp.substr(3, 2)) +
                   "-" + std::string(timestamp.substr(0, 2)) + " " +
                   std::string(timestamp.substr(11, 8));
  }
  // "%0.3f" of a share, or "-" before any reading.
  const bool share =
      percent == "-" ||
      ((Matches(percent, "D.DDD") || Matches(percent, "DD.DDD") || Matches(percent, "DDD.DDD")) &&
       (percent.size() < 7 || percent <= "100.000"));
  if (!share) return "no percentage (0.000 to 100.000)";
  return nullptr;
}

}  // namespace lr51::cli
