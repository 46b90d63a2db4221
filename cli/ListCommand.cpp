#include "cli/Commands.h"
#include "cli/shared/InstrumentInfo.h"
#include "cli/shared/InstrumentListing.h"
#include "cli/shared/InstrumentSelect.h"
#include "devicelib/ShownForms.h"

namespace lr51::cli {
namespace {

std::string ListText(const InstrumentListing& listing) {
  std::string text;
  for (const ListedInstrument& i : listing.instruments) {
    text += i.serial;
    if (i.accessible) {
      text += "  firmware " + (i.firmware ? FirmwareText(*i.firmware) : std::string("unknown"));
    } else {
      text += "  not accessible";
    }
    text += i.simulated ? "  simulated (lr51-sim)\n" : "\n";
  }
  if (!listing.busProblem.empty()) text += "virtual bus not used: " + listing.busProblem + "\n";
  for (const HidrawNode& node : listing.nodes) {
    text += "not accessible: " + node.path + " (" + node.product;
    if (!node.serial.empty()) text += ", serial " + node.serial;
    text += "): " + node.reason + "\n";
  }
  return text;
}

}  // namespace

// One line per instrument: its serial number and firmware version, or why it cannot be
// used, and whether it is simulated; why the virtual bus could not be used, if it could
// not; then every hidraw node of the instrument that this user may not open. With
// --serial, only what belongs to that instrument.
int RunList(const CliCommand& command, CliContext& context) {
  const InstrumentListing listing = ListInstruments(context, command.serial);
  const std::string text = command.json ? ListingJson(listing) : ListText(listing);
  if (!context.out.Write(text)) {
    return Fail(context, "cannot write to standard output: " + context.out.ErrorText());
  }
  const auto& instruments = listing.instruments;
  const bool usable = std::any_of(instruments.begin(), instruments.end(),
                                  [](const ListedInstrument& i) { return i.accessible; });
  const bool unusable = std::any_of(instruments.begin(), instruments.end(),
                                    [](const ListedInstrument& i) { return !i.accessible; });
  if (unusable || !listing.nodes.empty()) {
    return Fail(context, "this user may not open the instrument: " + std::string(kUdevRuleHint));
  }
  if (!usable) {
    return Fail(context, NotFoundText(context, command.serial));
  }
  return kExitOk;
}

}  // namespace lr51::cli
