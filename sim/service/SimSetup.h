#pragma once
// The instruments lr51-sim serves, as its options have them: how many, their serial
// numbers, pace, light, configuration answer and faults, and the extra entries of the
// listing.

#include <string>

#include "sim/SimPlatform.h"
#include "sim/service/SimOptions.h"

namespace lr51::vbus {

// Adds and sets up the instruments of `options` on `platform`; their serial numbers, for
// the ready line ("FFFF0001, FFFF0002").
std::string SetUpInstruments(const SimOptions& options, SimPlatform& platform);

}  // namespace lr51::vbus
