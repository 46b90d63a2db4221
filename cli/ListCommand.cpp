#include <cstdio>

#include "cli/Commands.h"
#include "cli/InstrumentInfo.h"
#include "cli/InstrumentSelect.h"
#include "devicelib/ShownForms.h"

namespace lr51::cli {
namespace {

std::string Hex4(std::uint16_t value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(value));
  return buffer;
}

}  // namespace

// One line per instrument: its serial number and firmware version, or why it cannot be
// used; then every hidraw node of the instrument that this user may not open. With
// --serial, only what belongs to that instrument.
int RunList(const CliCommand& command, CliContext& context) {
  DeviceTable table;
  const int found = FindDevices(context.hid, table);
  const std::string wanted = command.serial ? SerialNumberText(*command.serial) : "";
  std::string text;
  int usable = 0;
  int unusable = 0;
  for (int i = 0; i < found; ++i) {
    const DeviceEntry& entry = table.entries[static_cast<std::size_t>(i)];
    if (command.serial && entry.serialNumber != *command.serial) continue;
    text += SerialNumberText(entry.serialNumber);
    if (entry.measurementHandle && entry.parameterHandle) {
      const auto firmware = FirmwareVersionOf(entry.parameterHandle);
      text += "  firmware " + (firmware ? Hex4(*firmware) : std::string("unknown")) + "\n";
      ++usable;
    } else {
      text += "  not accessible\n";
      ++unusable;
    }
  }
  CloseDevices(table);
  auto nodes = context.inaccessibleNodes();
  if (command.serial) {
    std::erase_if(nodes, [&wanted](const HidrawNode& node) { return node.serial != wanted; });
  }
  for (const HidrawNode& node : nodes) {
    text += "not accessible: " + node.path + " (" + node.product;
    if (!node.serial.empty()) text += ", serial " + node.serial;
    text += "): " + node.reason + "\n";
  }
  if (!context.out.Write(text)) {
    return Fail(context, "cannot write to standard output: " + context.out.ErrorText());
  }
  if (unusable > 0 || !nodes.empty()) {
    return Fail(context, "this user may not open the instrument: " + std::string(kUdevRuleHint));
  }
  if (usable == 0) {
    return Fail(context, command.serial ? "no instrument with serial number " + wanted + " found"
                                        : std::string("no Lumenrider51-K7 found"));
  }
  return kExitOk;
}

}  // namespace lr51::cli
