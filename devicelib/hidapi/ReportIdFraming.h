#pragma once
// The one place where the report id byte is reconciled with hidraw. The library always
// speaks in reports that begin with their report id 0x00 (7, 2 and 65 bytes). The
// instrument uses unnumbered reports, and for those hidraw takes an output report with
// the 0x00 first (and strips it itself) but delivers an input report without it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace lr51 {

inline constexpr std::uint8_t kUnnumberedReportId = 0x00;

// What to hand to hid_write for a report of the library: the report as it stands.
inline std::span<const std::uint8_t> OutgoingReport(std::span<const std::uint8_t> report) {
  return report;
}

// Where hid_read should put an input report inside the library's buffer: behind the id
// byte. The buffer must hold the id byte and at least one byte more.
inline std::span<std::uint8_t> IncomingPayload(std::span<std::uint8_t> buffer) {
  return buffer.subspan(1);
}

// Completes an input report of `payloadBytes` bytes read into IncomingPayload(buffer):
// puts the id byte in front and gives the report's length as the library counts it.
inline std::size_t CompleteIncoming(std::span<std::uint8_t> buffer, std::size_t payloadBytes) {
  buffer[0] = kUnnumberedReportId;
  return payloadBytes + 1;
}

}  // namespace lr51
