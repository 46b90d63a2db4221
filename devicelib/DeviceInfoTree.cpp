#include "devicelib/DeviceInfoTree.h"

#include <cstdio>

#include "devicelib/ShownForms.h"

namespace lr51 {
namespace {

std::string Number(const char* format, int value) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

DeviceInfoItem Item(std::string text) { return DeviceInfoItem{std::move(text), {}}; }

void AppendLines(const DeviceInfoItem& item, int depth, std::vector<std::string>& lines) {
  lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + item.text);
  for (const DeviceInfoItem& child : item.children) AppendLines(child, depth + 1, lines);
}

}  // namespace

std::uint16_t FirmwareVersion(const DeviceHandle& parameterHandle) {
  HidAttributes attributes;
  if (!parameterHandle || !parameterHandle->GetAttributes(attributes)) return kNoFirmwareVersion;
  return attributes.versionNumber;
}

DeviceInfoItem BuildDeviceInfoTree(const ConfigRecord& config, std::uint16_t firmwareVersion,
                                   std::uint8_t actualCode) {
  const std::uint32_t p = config.photodiode;
  // The bracket of the type item carries the material value, as the instrument's own
  // sheet has always shown it, not the type value.
  const std::string material = "[" + Number("%d", static_cast<int>(PhotodiodeMaterial(p))) + "]";

  DeviceInfoItem hardware = Item("Hardware");
  hardware.children = {
      Item("Serialnumber: " + SerialNumberText(config.serialNumber)),  // "Serialnumber: %08X"
      Item(Number("Firmware version: %04X", firmwareVersion)),
      Item("Production date: " + ProductionDateText(config.productionDate)),
  };

  DeviceInfoItem erase = Item("Erase");
  erase.children = {
      Item("Erase count: " + EraseCountText(config.eraseCount)),          // "Erase count: %d"
      Item("Erase parameter: " + EraseCountText(config.eraseParameter)),  // "Erase parameter: %d"
  };

  DeviceInfoItem photodiode = Item("Photodiode");
  photodiode.children = {
      // "Type: Custom [%d]", "Type: BPX65 [%d]"
      Item("Type: " + PhotodiodeTypeText(PhotodiodeType(p)) + " " + material),
      Item("Spectrum: " + SpectrumText(PhotodiodeSpectrum(p)) + " nm"),      // "Spectrum: %d nm"
      Item("Efficency: " + EfficiencyText(PhotodiodeEfficiency(p)) + " %"),  // "Efficency: %d %%"
      // "Size: %0.2f mm²"
      Item("Size: " + SizeText(PhotodiodeSizeUnits(p), PhotodiodeSizeTenths(p)) + " mm\u00B2"),
      // "Material: Unknown [%d]", "Material: Silicon [%d]", "Material: InGaAs [%d]",
      // "Material: Silicon Carbide [%d]", "Material: Germanium [%d]"
      Item("Material: " + MaterialText(PhotodiodeMaterial(p)) + " " + material),
  };

  // The stages as "10^%d" of AmplificationExponent of their code; a code that is not
  // one-hot (0 included) shows as 10^0.
  DeviceInfoItem amplification = Item("Amplification");
  for (int stage = 0; stage < static_cast<int>(config.stageCode.size()); ++stage) {
    // "%d: 10^%d"
    amplification.children.push_back(
        Item(Number("%d: ", stage) + StageText(config.stageCode[static_cast<std::size_t>(stage)])));
  }
  amplification.children.push_back(Item("Actual: " + StageText(actualCode)));  // "Actual: 10^%d"

  DeviceInfoItem root = Item("Lumenrider51-USB");
  root.children = {std::move(hardware), std::move(erase), std::move(photodiode),
                   std::move(amplification)};
  return root;
}

std::vector<std::string> TreeLines(const DeviceInfoItem& root) {
  std::vector<std::string> lines;
  AppendLines(root, 0, lines);
  return lines;
}

}  // namespace lr51
