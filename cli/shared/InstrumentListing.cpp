#include "cli/shared/InstrumentListing.h"

#include "cli/shared/InstrumentInfo.h"
#include "cli/shared/JsonText.h"
#include "devicelib/ShownForms.h"

namespace lr51::cli {

InstrumentListing ListInstruments(CliContext& context, std::optional<std::uint32_t> serial) {
  InstrumentListing listing;
  DeviceTable table;
  const int found = FindDevices(context.hid, table);
  for (int i = 0; i < found; ++i) {
    const DeviceEntry& entry = table.entries[static_cast<std::size_t>(i)];
    if (serial && entry.serialNumber != *serial) continue;
    ListedInstrument& listed = listing.instruments.emplace_back();
    listed.serial = SerialNumberText(entry.serialNumber);
    listed.accessible = entry.measurementHandle && entry.parameterHandle;
    if (listed.accessible) listed.firmware = FirmwareVersionOf(entry.parameterHandle);
    listed.simulated =
        context.simulated(entry.parameterHandle ? entry.parameterHandle : entry.measurementHandle);
  }
  listing.busProblem = context.busProblem();
  CloseDevices(table);
  listing.nodes = context.inaccessibleNodes();
  if (serial) {
    const std::string wanted = SerialNumberText(*serial);
    std::erase_if(listing.nodes,
                  [&wanted](const HidrawNode& node) { return node.serial != wanted; });
  }
  return listing;
}

std::string ListingJson(const InstrumentListing& listing) {
  Json out;
  Json& listed = out["instruments"] = Json::array();
  for (const ListedInstrument& i : listing.instruments) {
    Json item;
    item["serialNumber"] = i.serial;
    item["accessible"] = i.accessible;
    item["firmwareVersion"] = i.firmware ? Json(FirmwareText(*i.firmware)) : Json();
    item["simulated"] = i.simulated;
    listed.push_back(item);
  }
  Json& inaccessible = out["inaccessibleNodes"] = Json::array();
  for (const HidrawNode& node : listing.nodes) {
    Json item;
    item["path"] = node.path;
    item["product"] = node.product;
    item["serialNumber"] = node.serial.empty() ? Json() : Json(node.serial);
    item["reason"] = node.reason;
    inaccessible.push_back(item);
  }
  out["virtualBusProblem"] = listing.busProblem.empty() ? Json() : Json(listing.busProblem);
  return JsonText(out);
}

}  // namespace lr51::cli
