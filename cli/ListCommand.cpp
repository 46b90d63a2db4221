#include <cstdio>

#include "cli/Commands.h"
#include "cli/InstrumentInfo.h"
#include "cli/InstrumentSelect.h"
#include "cli/JsonText.h"
#include "devicelib/ShownForms.h"

namespace lr51::cli {
namespace {

std::string Hex4(std::uint16_t value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(value));
  return buffer;
}

struct Listed {
  std::string serial;
  bool accessible = false;
  std::optional<std::uint16_t> firmware;  // of an accessible one, when it could be read
  bool simulated = false;                 // lr51-sim serves it
};

std::string ListText(const std::vector<Listed>& instruments, const std::vector<HidrawNode>& nodes,
                     const std::string& busProblem) {
  std::string text;
  for (const Listed& i : instruments) {
    text += i.serial;
    if (i.accessible) {
      text += "  firmware " + (i.firmware ? Hex4(*i.firmware) : std::string("unknown"));
    } else {
      text += "  not accessible";
    }
    text += i.simulated ? "  simulated (lr51-sim)\n" : "\n";
  }
  if (!busProblem.empty()) text += "virtual bus not used: " + busProblem + "\n";
  for (const HidrawNode& node : nodes) {
    text += "not accessible: " + node.path + " (" + node.product;
    if (!node.serial.empty()) text += ", serial " + node.serial;
    text += "): " + node.reason + "\n";
  }
  return text;
}

std::string ListJson(const std::vector<Listed>& instruments, const std::vector<HidrawNode>& nodes,
                     const std::string& busProblem) {
  Json out;
  Json& listed = out["instruments"] = Json::array();
  for (const Listed& i : instruments) {
    Json item;
    item["serialNumber"] = i.serial;
    item["accessible"] = i.accessible;
    item["firmwareVersion"] = i.firmware ? Json(Hex4(*i.firmware)) : Json();
    item["simulated"] = i.simulated;
    listed.push_back(item);
  }
  Json& inaccessible = out["inaccessibleNodes"] = Json::array();
  for (const HidrawNode& node : nodes) {
    Json item;
    item["path"] = node.path;
    item["product"] = node.product;
    item["serialNumber"] = node.serial.empty() ? Json() : Json(node.serial);
    item["reason"] = node.reason;
    inaccessible.push_back(item);
  }
  out["virtualBusProblem"] = busProblem.empty() ? Json() : Json(busProblem);
  return JsonText(out);
}

}  // namespace

// One line per instrument: its serial number and firmware version, or why it cannot be
// used, and whether it is simulated; why the virtual bus could not be used, if it could
// not; then every hidraw node of the instrument that this user may not open. With
// --serial, only what belongs to that instrument.
int RunList(const CliCommand& command, CliContext& context) {
  DeviceTable table;
  const int found = FindDevices(context.hid, table);
  const std::string wanted = command.serial ? SerialNumberText(*command.serial) : "";
  std::vector<Listed> instruments;
  for (int i = 0; i < found; ++i) {
    const DeviceEntry& entry = table.entries[static_cast<std::size_t>(i)];
    if (command.serial && entry.serialNumber != *command.serial) continue;
    Listed& listed = instruments.emplace_back();
    listed.serial = SerialNumberText(entry.serialNumber);
    listed.accessible = entry.measurementHandle && entry.parameterHandle;
    if (listed.accessible) listed.firmware = FirmwareVersionOf(entry.parameterHandle);
    listed.simulated =
        context.simulated(entry.parameterHandle ? entry.parameterHandle : entry.measurementHandle);
  }
  const std::string busProblem = context.busProblem();
  CloseDevices(table);
  auto nodes = context.inaccessibleNodes();
  if (command.serial) {
    std::erase_if(nodes, [&wanted](const HidrawNode& node) { return node.serial != wanted; });
  }
  const std::string text = command.json ? ListJson(instruments, nodes, busProblem)
                                        : ListText(instruments, nodes, busProblem);
  if (!context.out.Write(text)) {
    return Fail(context, "cannot write to standard output: " + context.out.ErrorText());
  }
  const bool usable = std::any_of(instruments.begin(), instruments.end(),
                                  [](const Listed& i) { return i.accessible; });
  const bool unusable = std::any_of(instruments.begin(), instruments.end(),
                                    [](const Listed& i) { return !i.accessible; });
  if (unusable || !nodes.empty()) {
    return Fail(context, "this user may not open the instrument: " + std::string(kUdevRuleHint));
  }
  if (!usable) {
    return Fail(context, NotFoundText(context, command.serial));
  }
  return kExitOk;
}

}  // namespace lr51::cli
