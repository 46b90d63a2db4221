#pragma once
// Finding the one instrument a command works with.

#include <cstdint>
#include <optional>
#include <string>

#include "cli/shared/CliContext.h"
#include "devicelib/DeviceTable.h"

namespace lr51::cli {

// Finds the instruments and brings the chosen one (the only one, or the one with
// `serial`) to entry 0, where the library's operations work. Empty on success; else the
// one-line message that says what is wrong and what to do.
std::string SelectInstrument(CliContext& context, DeviceTable& table,
                             std::optional<std::uint32_t> serial);

// Reads the configuration of entry 0 afresh into table.config. Empty on success; else
// the one-line message that says what the instrument failed to answer, and through
// `lockNotHad` whether that was because the instrument's lock could not be had.
std::string ReadConfigProblem(DeviceTable& table, bool* lockNotHad = nullptr);

// SelectInstrument, then ReadConfigProblem: the instrument and its configuration, for a
// command that needs both before it does anything.
std::string SelectWithConfig(CliContext& context, DeviceTable& table,
                             std::optional<std::uint32_t> serial);

// That no instrument (or none with `serial`) was found, and why the virtual bus could not
// be asked where it could not: every command says it so.
std::string NotFoundText(CliContext& context, std::optional<std::uint32_t> serial);

// The hint for a user whose instrument is there but may not be opened.
extern const char kUdevRuleHint[];

}  // namespace lr51::cli
