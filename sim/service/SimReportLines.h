#pragma once
// The lines in which a simulated instrument's server tells what happened, the same for
// lr51-sim and the hidraw emulation, so one test reads either: a report written to an
// instrument, and what one opened interface was sent and what its reader took.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lr51::vbus {

// "<program>: write <path>: 00 03", with " (refused)" behind a write that failed; ends
// with a line feed.
std::string WriteLine(const std::string& program, const std::string& path,
                      std::span<const std::uint8_t> report, int result);

struct InterfaceFigures {
  std::string path;
  std::uint64_t made = 0;
  std::uint64_t delivered = 0;
  std::uint64_t dropped = 0;
  std::optional<std::uint64_t> read;                // what its reader took, where known
  std::optional<std::uint64_t> readWithoutWaiting;  // of those, by reads that did not wait
};

// "<program>: <path>: 9 reports made, 9 delivered, 0 dropped, 9 read (0 without waiting)"
// with a line feed; the read part only where it is known.
std::string StatsLine(const std::string& program, const InterfaceFigures& figures);

}  // namespace lr51::vbus
