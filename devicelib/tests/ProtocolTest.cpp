// The byte layouts of the instrument's reports, tested with raw bytes and no platform.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "devicelib/ConfigRecord.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ParameterChannel.h"

namespace lr51 {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::span<const std::uint8_t> s) { return Bytes(s.begin(), s.end()); }

// ---- measurement report ---------------------------------------------------------------

struct MeasurementRow {
  std::array<std::uint8_t, kMeasurementReportLength> bytes;
  std::uint16_t value;
  std::uint8_t code;
  int stage;
};

TEST(MeasurementReportTest, DecodesValueLittleEndianAndCodeFromByte5) {
  const MeasurementRow rows[] = {
      {{0x00, 0x34, 0x12, 0x00, 0x00, 0x10, 0x00}, 0x1234, 0x10, 2},
      {{0x00, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00}, 65535, 0x80, 5},
      {{0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00}, 1, 0x04, 0},
      {{0x00, 0x00, 0x01, 0x00, 0x00, 0x08, 0x00}, 256, 0x08, 1},
      // The unused bytes 3, 4 and 6 and the report id play no part.
      {{0xAA, 0x00, 0x80, 0xFF, 0xFF, 0x20, 0xFF}, 0x8000, 0x20, 3},
  };
  for (const auto& row : rows) {
    MeasurementReport report{row.bytes};
    EXPECT_EQ(report.RawValue(), row.value);
    EXPECT_EQ(report.AmplificationCode(), row.code);
    EXPECT_EQ(AmplificationStage(report.AmplificationCode()), row.stage);
  }
}

// ---- set-amplification report and parameter commands ------------------------------------

TEST(CommandReportTest, SetAmplificationIsReportIdThenStageIndex) {
  EXPECT_EQ(ToBytes(SetAmplificationReport(3)), (Bytes{0x00, 0x03}));
  EXPECT_EQ(ToBytes(SetAmplificationReport(0)), (Bytes{0x00, 0x00}));
  EXPECT_EQ(ToBytes(SetAmplificationReport(5)), (Bytes{0x00, 0x05}));
}

TEST(CommandReportTest, ReadConfigurationIs65ZeroBytes) {
  EXPECT_EQ(ToBytes(ReadConfigCommandReport()), Bytes(65, 0x00));
}

TEST(CommandReportTest, StartupStageCarriesLowThreeBitsOfStage) {
  const struct {
    int stage;
    std::uint8_t argument;
  } rows[] = {{0, 0}, {2, 2}, {5, 5}, {7, 7}, {8, 0}, {13, 5}, {-1, 7}};
  for (const auto& row : rows) {
    Bytes expected(65, 0x00);
    expected[1] = 0x02;
    expected[2] = row.argument;
    EXPECT_EQ(ToBytes(StartupStageCommandReport(row.stage)), expected) << "stage " << row.stage;
  }
}

// ---- amplification codes ------------------------------------------------------------

TEST(AmplificationExponentTest, OneHotCodesGiveBitPositionPlusOneOthersZero) {
  const struct {
    std::uint16_t code;
    std::uint8_t exponent;
  } rows[] = {
      {0x0001, 1},  {0x0002, 2},  {0x0004, 3},  {0x0008, 4},  {0x0010, 5},  {0x0020, 6},
      {0x0040, 7},  {0x0080, 8},  {0x0100, 9},  {0x0200, 10}, {0x0400, 11}, {0x0800, 12},
      {0x1000, 13}, {0x2000, 14}, {0x4000, 15}, {0x8000, 16}, {0x0000, 0},  {0x000C, 0},
      {0x0003, 0},  {0x8001, 0},  {0xFFFF, 0},  {0x0180, 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(AmplificationExponent(row.code), row.exponent) << std::hex << "code 0x" << row.code;
  }
}

TEST(AmplificationExponentTest, StageIsExponentMinusThreeAndMinusThreeWhenNotOneHot) {
  const struct {
    std::uint16_t code;
    int stage;
  } rows[] = {{0x04, 0}, {0x08, 1},  {0x10, 2},  {0x20, 3},   {0x40, 4},
              {0x80, 5}, {0x00, -3}, {0x0C, -3}, {0xFFFF, -3}};
  for (const auto& row : rows) {
    EXPECT_EQ(AmplificationStage(row.code), row.stage) << std::hex << "code 0x" << row.code;
  }
}

// ---- configuration answer -----------------------------------------------------------

using Answer = std::array<std::uint8_t, kParameterReportLength>;

Answer AnswerWith(std::size_t at, std::initializer_list<std::uint8_t> bytes) {
  Answer a{};
  for (std::uint8_t b : bytes) a[at++] = b;
  return a;
}

// Every byte different, so a field taken from the wrong offset or in the wrong order
// shows at once.
TEST(DecodeConfigTest, EveryFieldFromItsOffsetAndByteOrder) {
  Answer answer;
  for (std::size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<std::uint8_t>(i);
  const ConfigRecord r = DecodeConfig(answer);
  EXPECT_EQ(r.raw, answer);
  EXPECT_EQ(r.word0, 0x0403);
  EXPECT_EQ(r.word1, 0x0605);
  EXPECT_EQ(r.word2, 0x0807);
  EXPECT_EQ(r.word3, 0x0A09);
  EXPECT_EQ(r.word4, 0x0C0B);
  EXPECT_EQ(r.serialNumber, 0x100F0E0Du);
  EXPECT_EQ(r.eraseCount, 0x1211);
  EXPECT_EQ(r.eraseParameter, 0x1413);
  EXPECT_EQ(r.productionDate, 0x18171615);
  EXPECT_EQ(r.photodiode, 0x191A1B1Cu);  // big-endian: byte 25 most significant
  EXPECT_EQ(r.stageCode,
            (std::array<std::uint16_t, 6>{0x1E1D, 0x201F, 0x2221, 0x2423, 0x2625, 0x2827}));
}

TEST(DecodeConfigTest, SerialNumberLittleEndian) {
  EXPECT_EQ(DecodeConfig(AnswerWith(13, {0x78, 0x56, 0x34, 0x12})).serialNumber, 0x12345678u);
}

TEST(DecodeConfigTest, ProductionDateIsSigned) {
  EXPECT_EQ(DecodeConfig(AnswerWith(21, {0xFF, 0xFF, 0xFF, 0xFF})).productionDate, -1);
  EXPECT_EQ(DecodeConfig(AnswerWith(21, {0x00, 0x00, 0x00, 0x80})).productionDate, INT32_MIN);
  EXPECT_EQ(DecodeConfig(AnswerWith(21, {0xFF, 0xFF, 0xFF, 0x7F})).productionDate, INT32_MAX);
}

TEST(DecodeConfigTest, PhotodiodeBigEndianAndItsPackedFields) {
  const std::uint32_t p = DecodeConfig(AnswerWith(25, {0x17, 0x53, 0x25, 0x51})).photodiode;
  EXPECT_EQ(p, 0x17532551u);
  EXPECT_EQ(PhotodiodeType(p), 1u);
  EXPECT_EQ(PhotodiodeSpectrum(p), 0x55u);
  EXPECT_EQ(PhotodiodeEfficiency(p), 0x32u);
  EXPECT_EQ(PhotodiodeSizeTenths(p), 5u);
  EXPECT_EQ(PhotodiodeSizeUnits(p), 7u);
  EXPECT_EQ(PhotodiodeMaterial(p), 1u);

  // All bits set: every field at its maximum, none spilling into its neighbour.
  EXPECT_EQ(PhotodiodeType(0xFFFFFFFFu), 15u);
  EXPECT_EQ(PhotodiodeSpectrum(0xFFFFFFFFu), 255u);
  EXPECT_EQ(PhotodiodeEfficiency(0xFFFFFFFFu), 255u);
  EXPECT_EQ(PhotodiodeSizeTenths(0xFFFFFFFFu), 15u);
  EXPECT_EQ(PhotodiodeSizeUnits(0xFFFFFFFFu), 15u);
  EXPECT_EQ(PhotodiodeMaterial(0xFFFFFFFFu), 15u);
}

TEST(DecodeConfigTest, StageCodesOfTheSixStages) {
  const ConfigRecord r = DecodeConfig(
      AnswerWith(29, {0x04, 0x00, 0x08, 0x00, 0x10, 0x00, 0x20, 0x00, 0x40, 0x00, 0x80, 0x00}));
  EXPECT_EQ(r.stageCode, (std::array<std::uint16_t, 6>{0x04, 0x08, 0x10, 0x20, 0x40, 0x80}));
}

// Bytes 0 to 2 and 41 to 64 are not decoded: they reach raw and nothing else.
TEST(DecodeConfigTest, UndecodedBytesOnlyInRaw) {
  Answer answer{};
  for (std::size_t i : {0, 1, 2}) answer[i] = 0xEE;
  for (std::size_t i = 41; i < answer.size(); ++i) answer[i] = 0xEE;
  ConfigRecord expected;
  expected.raw = answer;
  EXPECT_EQ(DecodeConfig(answer), expected);
}

}  // namespace
}  // namespace lr51
