#pragma once
// What lr51 list finds: the instruments, the virtual bus's problem and the hidraw nodes of
// the instrument this user may not open; the same listing as lr51 list --json prints it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/shared/CliContext.h"

namespace lr51::cli {

struct ListedInstrument {
  std::string serial;
  bool accessible = false;
  std::optional<std::uint16_t> firmware;  // of an accessible one, when it could be read
  bool simulated = false;                 // lr51-sim serves it
};

struct InstrumentListing {
  std::vector<ListedInstrument> instruments;
  std::vector<HidrawNode> nodes;  // the instrument's nodes this user may not open
  std::string busProblem;         // why the virtual bus could not be used; empty when it could
};

// Every instrument found, or with `serial` only that one and its nodes; each one's
// interfaces are let go again before this returns.
InstrumentListing ListInstruments(CliContext& context, std::optional<std::uint32_t> serial);

// The listing as one JSON document: `instruments`, `inaccessibleNodes`, `virtualBusProblem`.
std::string ListingJson(const InstrumentListing& listing);

}  // namespace lr51::cli
