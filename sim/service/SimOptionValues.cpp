#include "sim/service/SimOptionValues.h"

#include <sstream>

#include "cmdline/HexNumber.h"
#include "sim/SimConfigFields.h"

namespace lr51::vbus {
namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (std::getline(in, word, ',')) words.push_back(word);
  if (!text.empty() && text.back() == ',') words.emplace_back();
  return words;
}

std::optional<std::uint16_t> Hex16(const std::string& text) {
  const auto value = HexNumber(text, 4);
  if (!value) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

}  // namespace

std::optional<std::vector<SimFault>> FaultsOf(const std::string& words, SimCommandFault fault,
                                              std::string& unknown) {
  std::vector<SimFault> faults;
  for (const std::string& word : Words(words)) {
    SimFault f;
    f.fault = fault;
    if (word == "stage") f.command = SimCommand::kSetStage;
    if (word == "read-config") f.command = SimCommand::kReadConfig;
    if (word == "store-startup") f.command = SimCommand::kStoreStartup;
    if (fault == SimCommandFault::kRefused && word == "measurement")
      f.interface = SimInterface::kMeasurement;
    if (fault == SimCommandFault::kRefused && word == "parameter")
      f.interface = SimInterface::kParameter;
    if (!f.command && !f.interface) {
      unknown = word;
      return std::nullopt;
    }
    faults.push_back(f);
  }
  return faults;
}

std::optional<std::uint32_t> DeviceIdsOf(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto vendor = Hex16(text.substr(0, colon));
  const auto product = Hex16(text.substr(colon + 1));
  if (!vendor || !product) return std::nullopt;
  return static_cast<std::uint32_t>(*vendor) << 16 | *product;
}

std::optional<std::vector<std::string>> ConfigFieldsOf(const std::string& text, std::string& why) {
  std::vector<std::string> fields = Words(text);
  SimConfigAnswer scratch{};
  for (const std::string& field : fields) {
    if (auto refused = SetConfigField(scratch, field)) {
      why = *refused;
      return std::nullopt;
    }
  }
  return fields;
}

}  // namespace lr51::vbus
