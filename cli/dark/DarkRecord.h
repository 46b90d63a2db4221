#pragma once
// The dark readings of an instrument: for each stage what it reads with the sensor
// covered, measured by lr51 dark and subtracted by log --dark and stats --dark. One file
// per measurement, never replaced, in the user's configuration folder:
//   $XDG_CONFIG_HOME/lumenrider51/dark-0001A2B3-20250307T130509Z.json
// (or ~/.config/lumenrider51/), named by the serial number and the UTC time of the
// measurement, so that a run names the record it used and the record stays there to be
// looked at. The newest record of the instrument is the one a run uses.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "devicelib/MeasurementChannel.h"

namespace lr51::cli {

struct DarkStage {
  std::uint64_t count = 0;
  double mean = 0.0;
  std::optional<double> stddev;  // none below two readings
};

struct DarkRecord {
  std::uint32_t serialNumber = 0;
  std::chrono::system_clock::time_point measured;  // whole seconds, UTC
  std::array<DarkStage, kStageCount> stages{};
  std::string name;  // the record's file name, without its folder

  double Offset(int stage) const { return stages[static_cast<std::size_t>(stage)].mean; }
};

// The folder of the records: $XDG_CONFIG_HOME/lumenrider51, or with XDG_CONFIG_HOME unset
// or not absolute $HOME/.config/lumenrider51; empty when neither can be told.
std::string DarkFolder(const char* xdgConfigHome, const char* home);

// "dark-0001A2B3-20250307T130509Z.json"
std::string DarkRecordName(std::uint32_t serialNumber,
                           std::chrono::system_clock::time_point measured);

// The record as its file holds it (JSON).
std::string DarkRecordText(const DarkRecord& record);
// The record of a file's text; empty and why in `error` when it is none.
std::optional<DarkRecord> ParseDarkRecord(const std::string& text, std::string& error);

// The newest record of the instrument in `folder`; empty with the reason in `error` when
// there is none or it cannot be read.
std::optional<DarkRecord> NewestDarkRecord(const std::string& folder, std::uint32_t serialNumber,
                                           std::string& error);

// Writes the record into `folder` (made when missing) under its name, complete or not
// at all; a record of the same second is never replaced. The path, or empty and why in `error`.
std::string StoreDarkRecord(const std::string& folder, DarkRecord& record, std::string& error);

}  // namespace lr51::cli
