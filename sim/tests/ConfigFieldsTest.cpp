// The configuration answer set by field: each field lands where the tools' decoder reads
// it, and nothing else changes.

#include <gtest/gtest.h>

#include <functional>

#include "devicelib/ConfigRecord.h"
#include "sim/SimConfigFields.h"

namespace lr51 {
namespace {

TEST(ConfigFields, EachFieldIsWhereTheDecoderReadsIt) {
  struct Row {
    const char* field;
    std::function<bool(const ConfigRecord&)> holds;
  };
  const Row rows[] = {
      {"serial=00c0ffee", [](const ConfigRecord& r) { return r.serialNumber == 0x00C0FFEEu; }},
      {"erase-count=65535", [](const ConfigRecord& r) { return r.eraseCount == 65535; }},
      {"erase-parameter=0x10", [](const ConfigRecord& r) { return r.eraseParameter == 16; }},
      {"word4=010", [](const ConfigRecord& r) { return r.word4 == 10; }},  // not octal
      {"date=-1", [](const ConfigRecord& r) { return r.productionDate == -1; }},
      {"date=2147483647", [](const ConfigRecord& r) { return r.productionDate == 2147483647; }},
      {"photodiode=12345678", [](const ConfigRecord& r) { return r.photodiode == 0x12345678u; }},
      {"type=9", [](const ConfigRecord& r) { return PhotodiodeType(r.photodiode) == 9; }},
      {"spectrum=200",
       [](const ConfigRecord& r) { return PhotodiodeSpectrum(r.photodiode) == 200; }},
      {"efficiency=99",
       [](const ConfigRecord& r) { return PhotodiodeEfficiency(r.photodiode) == 99; }},
      {"size=7.5",
       [](const ConfigRecord& r) {
         return PhotodiodeSizeUnits(r.photodiode) == 7 && PhotodiodeSizeTenths(r.photodiode) == 5;
       }},
      {"material=3", [](const ConfigRecord& r) { return PhotodiodeMaterial(r.photodiode) == 3; }},
      {"stage0=0", [](const ConfigRecord& r) { return r.stageCode[0] == 0; }},
      {"stage5=0xFFFF", [](const ConfigRecord& r) { return r.stageCode[5] == 0xFFFF; }},
  };
  SimConfigAnswer base{};
  for (std::size_t i = 0; i < base.size(); ++i) base[i] = static_cast<std::uint8_t>(i * 7);
  for (const Row& row : rows) {
    SimConfigAnswer answer = base;
    ASSERT_EQ(SetConfigField(answer, row.field), std::nullopt) << row.field;
    const ConfigRecord record = DecodeConfig(answer);
    EXPECT_TRUE(row.holds(record)) << row.field;
    // What no field names stays as it was.
    std::size_t changed = 0;
    for (std::size_t i = 0; i < answer.size(); ++i) changed += answer[i] != base[i];
    EXPECT_LE(changed, 4u) << row.field;
  }
}

TEST(ConfigFields, ValuesOutOfRangeAndStrayWordsAreRefused) {
  for (const char* field :
       {"erase-count=65536", "date=2147483648", "type=16", "size=16.0", "size=7.x",
        "serial=123456789", "stage1=-1", "stage6=4", "word0=", "=3"}) {
    SimConfigAnswer answer{};
    EXPECT_NE(SetConfigField(answer, field), std::nullopt) << field;
    EXPECT_EQ(answer, SimConfigAnswer{}) << field;
  }
  EXPECT_FALSE(ConfigAnswerFromHex(std::string(128, '0')).has_value());
  EXPECT_FALSE(ConfigAnswerFromHex(std::string(132, '0')).has_value());
  EXPECT_FALSE(ConfigAnswerFromHex(std::string(129, '0') + "g").has_value());
  const auto spaced = ConfigAnswerFromHex("01:02 " + std::string(126, 'f'));
  ASSERT_TRUE(spaced.has_value());
  EXPECT_EQ((*spaced)[0], 0x01);
  EXPECT_EQ((*spaced)[1], 0x02);
  EXPECT_EQ((*spaced)[64], 0xFF);
}

}  // namespace
}  // namespace lr51
