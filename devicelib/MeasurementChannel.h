#pragma once
// The measurement interface: the 7-byte measurement report and the 2-byte
// set-amplification report.

#include <array>
#include <cstdint>

#include "devicelib/DeviceTable.h"

namespace lr51 {

inline constexpr std::uint8_t kMeasurementReportLength = 7;
inline constexpr std::uint8_t kSetAmplificationLength = 2;
inline constexpr int kStageCount = 6;
// The top of the range: a reading there is saturated, whatever the light beyond it.
inline constexpr std::uint16_t kSaturatedValue = 65535;

struct MeasurementReport {
  std::array<std::uint8_t, kMeasurementReportLength> bytes{};
  std::uint16_t RawValue() const { return static_cast<std::uint16_t>(bytes[1] | (bytes[2] << 8)); }
  std::uint8_t AmplificationCode() const { return bytes[5]; }
};

// Reads one report from entry 0's measurement interface into lastValue and
// lastAmplification; a result other than 7 leaves both at 0. Returns ReadReport's result.
int ReadMeasurement(DeviceTable& table);

// Same steps on a given handle: for the tools that read in their own code.
int ReadMeasurement(const DeviceHandle& measurementHandle, std::uint16_t& lastValue,
                    std::uint8_t& lastAmplification);

// Writes 00 <stage>; the stage is not checked. 2, -2 or -3.
int SetAmplification(const DeviceHandle& measurementHandle, int stage);

std::array<std::uint8_t, kSetAmplificationLength> SetAmplificationReport(int stage);

// Position of the single set bit plus one, or 0 for any code that is not one-hot.
std::uint8_t AmplificationExponent(std::uint16_t code);

// The stage index that belongs to a code: exponent minus 3 (-3 for a code not one-hot).
int AmplificationStage(std::uint16_t code);

}  // namespace lr51
