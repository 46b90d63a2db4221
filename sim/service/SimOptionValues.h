#pragma once
// The values of lr51-sim's options for faults, configurations and foreign devices, read
// from their words.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimInstrument.h"

namespace lr51::vbus {

// What --refuse or --unanswered names: one command, or (--refuse only) every write to one
// interface.
struct SimFault {
  std::optional<SimCommand> command;
  std::optional<SimInterface> interface;
  SimCommandFault fault = SimCommandFault::kRefused;
  bool operator==(const SimFault&) const = default;
};

// The faults of a comma-separated list of words: stage, read-config, store-startup and,
// for refusals, measurement and parameter. The word not known when there is one.
std::optional<std::vector<SimFault>> FaultsOf(const std::string& words, SimCommandFault fault,
                                              std::string& unknown);

// "VVVV:PPPP", vendor and product id in hexadecimal, as vendor << 16 | product.
std::optional<std::uint32_t> DeviceIdsOf(const std::string& text);

// The fields of a comma-separated NAME=VALUE list (see SimConfigFields.h), each checked;
// the reason for the first one that cannot be set.
std::optional<std::vector<std::string>> ConfigFieldsOf(const std::string& text, std::string& why);

}  // namespace lr51::vbus
