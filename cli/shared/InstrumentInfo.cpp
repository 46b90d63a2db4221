#include "cli/shared/InstrumentInfo.h"

#include <charconv>
#include <cstdio>

#include "cli/shared/JsonText.h"

#include "devicelib/DeviceInfoTree.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ShownForms.h"

namespace lr51::cli {
namespace {

// The number as the sheet shows it, read back without the locale.
template <typename Number>
Number Shown(const std::string& text) {
  Number value{};
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

Json StageObject(std::uint16_t code) {
  Json stage;
  stage["code"] = code;
  stage["exponent"] = AmplificationExponent(code);
  stage["factor"] = StageText(code);
  return stage;
}

}  // namespace

std::string FirmwareText(std::uint16_t version) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(version));
  return buffer;
}

InstrumentInfo GatherInfo(CliContext& context, DeviceTable& table) {
  InstrumentInfo info;
  info.config = table.config;
  info.firmwareVersion = FirmwareVersionOf(table.entries[0].parameterHandle);
  info.simulated = context.simulated(table.entries[0].parameterHandle);
  if (ReadMeasurement(table) == kMeasurementReportLength) info.actualCode = table.lastAmplification;
  return info;
}

std::string IncompleteInfoProblem(const InstrumentInfo& info) {
  if (!info.actualCode) return "no measurement report arrived: the active stage is unknown";
  if (!info.firmwareVersion) return "the firmware version could not be read";
  return {};
}

std::optional<std::uint16_t> FirmwareVersionOf(const DeviceHandle& parameterHandle) {
  HidAttributes attributes;
  if (!parameterHandle || !parameterHandle->GetAttributes(attributes)) return std::nullopt;
  return attributes.versionNumber;
}

std::vector<std::string> InfoLines(const InstrumentInfo& info) {
  std::vector<std::string> lines = TreeLines(BuildDeviceInfoTree(
      info.config, info.firmwareVersion.value_or(kNoFirmwareVersion), info.actualCode.value_or(0)));
  if (info.simulated) lines.push_back("(a simulated instrument, served by lr51-sim)");
  return lines;
}

std::string InfoJson(const InstrumentInfo& info) {
  const ConfigRecord& c = info.config;
  const std::uint32_t p = c.photodiode;
  Json out;
  out["serialNumber"] = SerialNumberText(c.serialNumber);
  out["firmwareVersion"] =
      info.firmwareVersion ? Json(FirmwareText(*info.firmwareVersion)) : Json();
  out["productionDate"] = c.productionDate;
  out["productionDateText"] = ProductionDateText(c.productionDate);
  out["eraseCount"] = c.eraseCount;
  out["eraseParameter"] = c.eraseParameter;
  Json& photodiode = out["photodiode"];
  photodiode["type"] = PhotodiodeType(p);
  photodiode["typeText"] = PhotodiodeTypeText(PhotodiodeType(p));
  photodiode["spectrumNm"] = Shown<unsigned>(SpectrumText(PhotodiodeSpectrum(p)));
  photodiode["efficiencyPercent"] = Shown<unsigned>(EfficiencyText(PhotodiodeEfficiency(p)));
  photodiode["sizeMm2"] = Shown<double>(SizeText(PhotodiodeSizeUnits(p), PhotodiodeSizeTenths(p)));
  photodiode["material"] = PhotodiodeMaterial(p);
  photodiode["materialText"] = MaterialText(PhotodiodeMaterial(p));
  Json& stages = out["stages"] = Json::array();
  for (std::size_t stage = 0; stage < c.stageCode.size(); ++stage) {
    Json item;
    item["stage"] = stage;
    item.update(StageObject(c.stageCode[stage]));
    stages.push_back(item);
  }
  if (info.actualCode) {
    Json actual = StageObject(*info.actualCode);
    const int stage = AmplificationStage(*info.actualCode);
    actual["stage"] = stage >= 0 && stage < kStageCount ? Json(stage) : Json();
    out["actual"] = actual;
  } else {
    out["actual"] = nullptr;
  }
  out["simulated"] = info.simulated;
  return JsonText(out);
}

}  // namespace lr51::cli
