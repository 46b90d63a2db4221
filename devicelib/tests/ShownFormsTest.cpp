// The texts with which the configuration is shown. The program takes its C locale from
// the environment (as QApplication does), so this fixture does the same: run under a
// German locale, a number that followed the locale would show a decimal comma.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "devicelib/ShownForms.h"

namespace lr51 {
namespace {

class ShownFormsTest : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, ""); }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(ShownFormsTest, SerialNumberIsEightUpperCaseHexDigits) {
  EXPECT_EQ(SerialNumberText(0x12345678u), "12345678");
  EXPECT_EQ(SerialNumberText(0x00ABCDEFu), "00ABCDEF");
  EXPECT_EQ(SerialNumberText(0u), "00000000");
  EXPECT_EQ(SerialNumberText(0xFFFFFFFFu), "FFFFFFFF");
}

TEST_F(ShownFormsTest, EraseCountsAreUnsignedDecimal) {
  EXPECT_EQ(EraseCountText(0), "0");
  EXPECT_EQ(EraseCountText(1234), "1234");
  EXPECT_EQ(EraseCountText(65535), "65535");  // never "-1"
}

TEST_F(ShownFormsTest, PhotodiodeTypeNamesAndUnnamedValues) {
  EXPECT_EQ(PhotodiodeTypeText(0), "Custom");
  EXPECT_EQ(PhotodiodeTypeText(1), "BPX65");
  EXPECT_EQ(PhotodiodeTypeText(2), "Unnamed (2)");
  EXPECT_EQ(PhotodiodeTypeText(15), "Unnamed (15)");
}

TEST_F(ShownFormsTest, MaterialNamesAndUnnamedValues) {
  const char* const names[] = {"Unknown", "Silicon", "InGaAs", "Silicon Carbide", "Germanium"};
  for (unsigned m = 0; m < 5; ++m) EXPECT_EQ(MaterialText(m), names[m]);
  EXPECT_EQ(MaterialText(5), "Unnamed (5)");
  EXPECT_EQ(MaterialText(15), "Unnamed (15)");
}

TEST_F(ShownFormsTest, SpectrumIsFieldTimesTenAndEfficiencyTheField) {
  EXPECT_EQ(SpectrumText(0x55), "850");
  EXPECT_EQ(SpectrumText(0), "0");
  EXPECT_EQ(SpectrumText(255), "2550");
  EXPECT_EQ(EfficiencyText(0x32), "50");
  EXPECT_EQ(EfficiencyText(255), "255");
}

TEST_F(ShownFormsTest, SizeHasTwoDecimalsWithFullStop) {
  const struct {
    unsigned units, tenths;
    const char* text;
  } rows[] = {{7, 5, "7.50"}, {0, 0, "0.00"}, {1, 3, "1.30"}, {0, 9, "0.90"}, {15, 15, "16.50"}};
  for (const auto& row : rows) {
    EXPECT_EQ(SizeText(row.units, row.tenths), row.text)
        << row.units << " + " << row.tenths << "/10";
  }
}

TEST_F(ShownFormsTest, StageIsTenToTheExponentOfItsCode) {
  const struct {
    std::uint16_t code;
    const char* text;
  } rows[] = {{0x04, "10^3"}, {0x08, "10^4"}, {0x10, "10^5"}, {0x20, "10^6"},   {0x40, "10^7"},
              {0x80, "10^8"}, {0x00, "10^0"}, {0x0C, "10^0"}, {0x8000, "10^16"}};
  for (const auto& row : rows) EXPECT_EQ(StageText(row.code), row.text);
}

// ---- production date: local time, with TZ set explicitly per case ----------------

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old, hadOne_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (hadOne_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::string saved_;
  bool hadOne_ = false;
};

TEST_F(ShownFormsTest, ProductionDateInLocalTime) {
  const struct {
    const char* tz;
    std::int32_t date;
    const char* text;
  } rows[] = {
      {"Europe/Berlin", 0, "01.01.1970 01:00:00"},
      {"UTC", 0, "01.01.1970 00:00:00"},
      {"Europe/Berlin", 1640347500, "24.12.2021 13:05:00"},  // winter time, UTC+1
      {"Europe/Berlin", 1625133600, "01.07.2021 12:00:00"},  // summer time, UTC+2
      {"UTC", 1625133600, "01.07.2021 10:00:00"},
      {"Europe/Berlin", INT32_MAX, "19.01.2038 04:14:07"},
      // No date, whatever the zone.
      {"Europe/Berlin", -1, "00.00.0000 00:00:00"},
      {"UTC", -1, "00.00.0000 00:00:00"},
  };
  for (const auto& row : rows) {
    ScopedTimeZone zone(row.tz);
    EXPECT_EQ(ProductionDateText(row.date), row.text) << row.tz << " " << row.date;
  }
}

// A moment before 1970 is no date the instrument can hold; it gets a text of its own
// that names the raw number, never a made-up date and never a crash.
TEST_F(ShownFormsTest, ProductionDateBeforeNoDateValueIsNamedAsInvalid) {
  ScopedTimeZone zone("Europe/Berlin");
  EXPECT_EQ(ProductionDateText(-2), "Invalid date (-2)");
  EXPECT_EQ(ProductionDateText(-86400), "Invalid date (-86400)");
  EXPECT_EQ(ProductionDateText(INT32_MIN), "Invalid date (-2147483648)");
}

}  // namespace
}  // namespace lr51
