// The list's and the start time's texts: their formats, the time zone they follow and
// their independence of the locale (these cases run once more under de_DE.UTF-8).
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Derezarori/HistogramText.h"

namespace lr51 {
namespace {

using namespace std::chrono;

// 2024-03-05 07:08:09.012 in Berlin (winter time, UTC+1).
constexpr std::int64_t kBerlinMorningMs = 1709618889012;

class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) oldZone = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    setenv("TZ", oldZone.c_str(), 1);
    tzset();
  }

 private:
  std::string oldZone = "Europe/Berlin";
};

// The C library's locale as the environment names it, as QApplication sets it in the
// programs; the C locale again afterwards.
class HistogramTextTest : public ::testing::Test {
 protected:
  HistogramTextTest() { std::setlocale(LC_ALL, ""); }
  ~HistogramTextTest() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(HistogramTextTest, TimestampAndStartTimeOfOneInstant) {
  struct Row {
    const char* zone;
    const char* timestamp;
    const char* start;
  };
  const Row rows[] = {
      {"Europe/Berlin", "05.03.2024 07:08:09 012", "05.03.2024 07:08:09.0012"},
      {"UTC", "05.03.2024 06:08:09 012", "05.03.2024 06:08:09.0012"},
      {"America/New_York", "05.03.2024 01:08:09 012", "05.03.2024 01:08:09.0012"},
  };
  for (const Row& row : rows) {
    const TimeZone zone(row.zone);
    EXPECT_EQ(TimestampText(kBerlinMorningMs), row.timestamp) << row.zone;
    EXPECT_EQ(StartTimeText(system_clock::time_point(milliseconds(kBerlinMorningMs))), row.start)
        << row.zone;
  }
}

TEST_F(HistogramTextTest, FieldWidthsOfBothTimeFormats) {
  const TimeZone zone("UTC");
  // Midnight of the first day: the millisecond is three digits in the list, four in 1005.
  EXPECT_EQ(TimestampText(0), "01.01.1970 00:00:00 000");
  EXPECT_EQ(TimestampText(999), "01.01.1970 00:00:00 999");
  const auto late = system_clock::time_point(seconds(7258118399) + milliseconds(999));
  EXPECT_EQ(StartTimeText(late), "31.12.2199 23:59:59.0999");
  EXPECT_EQ(TimestampText(7258118399999), "31.12.2199 23:59:59 999");
}

TEST_F(HistogramTextTest, NumbersIgnoreTheLocale) {
  EXPECT_EQ(UnsignedText(0), "0");
  EXPECT_EQ(UnsignedText(65535), "65535");
  EXPECT_EQ(UnsignedText(4294967295u), "4294967295");
  EXPECT_EQ(UnsignedText(18446744073709551615u), "18446744073709551615");
  EXPECT_EQ(PercentText(3, 400), "0.750");
  EXPECT_EQ(PercentText(1, 3), "33.333");
  EXPECT_EQ(PercentText(2, 3), "66.667");
  EXPECT_EQ(PercentText(5, 2), "250.000");
  EXPECT_EQ(PercentText(1234567, 1000), "123456.700");
}

TEST_F(HistogramTextTest, PercentWhileTheRunHasNoReadingIsADash) {
  // Kept bins at the first tick of a run that has not read yet: no "inf", no "nan".
  EXPECT_EQ(PercentText(7, 0), "-");
  EXPECT_EQ(PercentText(0, 0), "-");
}

TEST_F(HistogramTextTest, GermanLocaleIsReallyInEffect) {
  // Under de_DE the C library itself writes a decimal comma; the texts above must not.
  const char* asked = std::getenv("LC_ALL");
  if (asked == nullptr || std::string(asked).rfind("de_DE", 0) != 0)
    GTEST_SKIP() << "not the German run";
  char text[16];
  std::snprintf(text, sizeof text, "%0.3f", 0.75);
  EXPECT_STREQ(text, "0,750") << "the German locale is not installed";
  EXPECT_EQ(PercentText(3, 400), "0.750");
}

}  // namespace
}  // namespace lr51
