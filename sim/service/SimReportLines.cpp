#include "sim/service/SimReportLines.h"

#include <cstdio>

namespace lr51::vbus {

std::string WriteLine(const std::string& program, const std::string& path,
                      std::span<const std::uint8_t> report, int result) {
  std::string line = program + ": write " + path + ":";
  char hex[4];
  for (std::uint8_t b : report) {
    std::snprintf(hex, sizeof hex, " %02X", b);
    line += hex;
  }
  if (result < 0) line += " (refused)";
  return line + "\n";
}

std::string StatsLine(const std::string& program, const InterfaceFigures& f) {
  std::string line = program + ": " + f.path + ": " + std::to_string(f.made) + " reports made, " +
                     std::to_string(f.delivered) + " delivered, " + std::to_string(f.dropped) +
                     " dropped";
  if (f.read) {
    line += ", " + std::to_string(*f.read) + " read";
    if (f.readWithoutWaiting) {
      line += " (" + std::to_string(*f.readWithoutWaiting) + " without waiting)";
    }
  }
  return line + "\n";
}

}  // namespace lr51::vbus
