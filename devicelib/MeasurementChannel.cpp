#include "devicelib/MeasurementChannel.h"

#include <bit>

#include "devicelib/Transport.h"

namespace lr51 {

int ReadMeasurement(const DeviceHandle& measurementHandle, std::uint16_t& lastValue,
                    std::uint8_t& lastAmplification) {
  MeasurementReport report;
  const int result = ReadReport(measurementHandle, report.bytes.data(), kMeasurementReportLength);
  if (result == kMeasurementReportLength) {
    lastAmplification = report.AmplificationCode();
    lastValue = report.RawValue();
  } else {
    // A failed read looks like a reading of 0 with no amplification code.
    lastValue = 0;
    lastAmplification = 0;
  }
  return result;
}

int ReadMeasurement(DeviceTable& table) {
  return ReadMeasurement(table.entries[0].measurementHandle, table.lastValue,
                         table.lastAmplification);
}

std::array<std::uint8_t, kSetAmplificationLength> SetAmplificationReport(int stage) {
  return {0x00, static_cast<std::uint8_t>(stage)};
}

int SetAmplification(const DeviceHandle& measurementHandle, int stage) {
  const auto report = SetAmplificationReport(stage);
  return WriteReport(measurementHandle, report.data(), kSetAmplificationLength);
}

std::uint8_t AmplificationExponent(std::uint16_t code) {
  if (!std::has_single_bit(code)) return 0;
  return static_cast<std::uint8_t>(std::countr_zero(code) + 1);
}

int AmplificationStage(std::uint16_t code) { return AmplificationExponent(code) - 3; }

}  // namespace lr51
