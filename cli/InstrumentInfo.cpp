#include "cli/InstrumentInfo.h"

#include <cstdio>

#include "Sensorsheet/DeviceInfoTree.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ShownForms.h"

namespace lr51::cli {
namespace {

std::string Printf(const char* format, unsigned value) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string Int(long long value) { return std::to_string(value); }

// The shown texts are ASCII, but a text of the instrument's own must never break the
// document.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += Printf("\\u%04x", u);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string StageObject(int stage, std::uint16_t code) {
  const int codeStage = AmplificationStage(code);
  std::string out = "{";
  if (stage >= 0) out += "\"stage\": " + Int(stage) + ", ";
  out += "\"code\": " + Int(code) + ", \"exponent\": " + Int(AmplificationExponent(code)) +
         ", \"factor\": " + JsonString(StageText(code));
  if (stage < 0) {
    out += ", \"stage\": ";
    out += codeStage >= 0 && codeStage < kStageCount ? Int(codeStage) : "null";
  }
  return out + "}";
}

}  // namespace

std::optional<std::uint16_t> FirmwareVersionOf(const DeviceHandle& parameterHandle) {
  HidAttributes attributes;
  if (!parameterHandle || !parameterHandle->GetAttributes(attributes)) return std::nullopt;
  return attributes.versionNumber;
}

std::vector<std::string> InfoLines(const InstrumentInfo& info) {
  return TreeLines(BuildDeviceInfoTree(
      info.config, info.firmwareVersion.value_or(kNoFirmwareVersion), info.actualCode.value_or(0)));
}

std::string InfoJson(const InstrumentInfo& info) {
  const ConfigRecord& c = info.config;
  const std::uint32_t p = c.photodiode;
  std::string out = "{\n";
  out += "  \"serialNumber\": " + JsonString(SerialNumberText(c.serialNumber)) + ",\n";
  out += "  \"firmwareVersion\": " +
         (info.firmwareVersion ? JsonString(Printf("%04X", *info.firmwareVersion)) : "null") +
         ",\n";
  out += "  \"productionDate\": " + Int(c.productionDate) + ",\n";
  out += "  \"productionDateText\": " + JsonString(ProductionDateText(c.productionDate)) + ",\n";
  out += "  \"eraseCount\": " + Int(c.eraseCount) + ",\n";
  out += "  \"eraseParameter\": " + Int(c.eraseParameter) + ",\n";
  out += "  \"photodiode\": {\n";
  out += "    \"type\": " + Int(PhotodiodeType(p)) + ",\n";
  out += "    \"typeText\": " + JsonString(PhotodiodeTypeText(PhotodiodeType(p))) + ",\n";
  out += "    \"spectrumNm\": " + SpectrumText(PhotodiodeSpectrum(p)) + ",\n";
  out += "    \"efficiencyPercent\": " + EfficiencyText(PhotodiodeEfficiency(p)) + ",\n";
  out += "    \"sizeMm2\": " + SizeText(PhotodiodeSizeUnits(p), PhotodiodeSizeTenths(p)) + ",\n";
  out += "    \"material\": " + Int(PhotodiodeMaterial(p)) + ",\n";
  out += "    \"materialText\": " + JsonString(MaterialText(PhotodiodeMaterial(p))) + "\n";
  out += "  },\n";
  out += "  \"stages\": [\n";
  for (std::size_t stage = 0; stage < c.stageCode.size(); ++stage) {
    out += "    " + StageObject(static_cast<int>(stage), c.stageCode[stage]) +
           (stage + 1 < c.stageCode.size() ? ",\n" : "\n");
  }
  out += "  ],\n";
  out += "  \"actual\": " + (info.actualCode ? StageObject(-1, *info.actualCode) : "null") + "\n";
  out += "}\n";
  return out;
}

}  // namespace lr51::cli
