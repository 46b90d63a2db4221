#pragma once
// The parameter interface: 65-byte commands, each answered by one 65-byte report.

#include <array>
#include <cstdint>

#include "devicelib/DeviceTable.h"

namespace lr51 {

inline constexpr std::uint8_t kReadConfigCommand = 0x00;
inline constexpr std::uint8_t kStoreStartupStageCommand = 0x02;

using CommandReport = std::array<std::uint8_t, kParameterReportLength>;

CommandReport ReadConfigCommandReport();             // 65 zero bytes
CommandReport StartupStageCommandReport(int stage);  // 00 02 (stage & 7), then zeros

// Reads the configuration of entry 0 into table.config: 65, or -2 (command not written
// whole, invalid handle), -1 (answer not whole). On failure config keeps what it held.
int ReadConfig(DeviceTable& table);

// Stores the stage the instrument starts with; true when the instrument accepted it.
bool SetStartupAmplification(DeviceTable& table, int stage);

}  // namespace lr51
