#pragma once
// The configuration answer set field by field or byte by byte, as lr51-sim's --config and
// --config-bytes give it: a way to show every case the tools handle through the service
// (a production date of -1, an unknown material, a stage code of 0).
//
// Fields (numbers decimal, or hexadecimal after 0x):
//   serial=HEX (8 digits at most)   erase-count=N   erase-parameter=N   word0=N .. word4=N
//   date=N (seconds since 1970-01-01 UTC, -2147483648..2147483647; -1 is "no date")
//   photodiode=HEX (the packed word), or its parts: type=N (0..15), spectrum=N (tens of
//   nm, 0..255), efficiency=N (%, 0..255), size=U.T (mm2, each digit 0..15), material=N
//   (0..15)
//   stage0=CODE .. stage5=CODE (the amplification code the instrument lists, 0..65535)

#include <optional>
#include <string>
#include <string_view>

#include "sim/SimInstrument.h"

namespace lr51 {

// Sets one "name=value" field in `answer`; the reason when it cannot, nothing when done.
std::optional<std::string> SetConfigField(SimConfigAnswer& answer, std::string_view field);

// The 65 bytes of an answer from 130 hexadecimal digits (spaces and colons between them
// are ignored); nothing for anything else.
std::optional<SimConfigAnswer> ConfigAnswerFromHex(std::string_view hex);

}  // namespace lr51
