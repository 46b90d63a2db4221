// Any 65 bytes the instrument may answer must decode into a record and show as texts
// without a crash, an out-of-bounds access or undefined behaviour. Shorter inputs are
// padded with zeros (as the zeroed answer buffer would be), longer ones cut to 65.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "devicelib/ConfigRecord.h"
#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ShownForms.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "dd.mm.yyyy hh:mm:ss"
bool LooksLikeDate(const std::string& t) {
  if (t.size() != 19) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char expected = i == 2 || i == 5 ? '.' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '#';
    if (expected == '#' ? !IsDigit(t[i]) : t[i] != expected) return false;
  }
  return true;
}

// "<digits>.<two digits>", never a decimal comma.
bool LooksLikeSize(const std::string& t) {
  const auto dot = t.find('.');
  if (dot == std::string::npos || dot == 0 || t.size() != dot + 3) return false;
  return std::all_of(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(dot), IsDigit) &&
         IsDigit(t[dot + 1]) && IsDigit(t[dot + 2]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, lr51::kParameterReportLength> answer{};
  std::copy_n(data, std::min(size, answer.size()), answer.begin());

  const lr51::ConfigRecord r = lr51::DecodeConfig(answer);
  Check(r.raw == answer);
  Check(lr51::DecodeConfig(r.raw) == r);

  const std::string serial = lr51::SerialNumberText(r.serialNumber);
  Check(serial.size() == 8);
  Check(lr51::ParseSerialNumber(std::u16string(serial.begin(), serial.end())) == r.serialNumber);

  Check(std::stoul(lr51::EraseCountText(r.eraseCount)) == r.eraseCount);
  Check(std::stoul(lr51::EraseCountText(r.eraseParameter)) == r.eraseParameter);

  const std::string date = lr51::ProductionDateText(r.productionDate);
  Check(!date.empty());
  if (r.productionDate >= -1) Check(LooksLikeDate(date));

  const std::uint32_t p = r.photodiode;
  Check(!lr51::PhotodiodeTypeText(lr51::PhotodiodeType(p)).empty());
  Check(std::stoul(lr51::SpectrumText(lr51::PhotodiodeSpectrum(p))) ==
        lr51::PhotodiodeSpectrum(p) * 10);
  Check(std::stoul(lr51::EfficiencyText(lr51::PhotodiodeEfficiency(p))) ==
        lr51::PhotodiodeEfficiency(p));
  Check(LooksLikeSize(lr51::SizeText(lr51::PhotodiodeSizeUnits(p), lr51::PhotodiodeSizeTenths(p))));
  Check(!lr51::MaterialText(lr51::PhotodiodeMaterial(p)).empty());

  for (std::uint16_t code : r.stageCode) {
    Check(lr51::StageText(code) == "10^" + std::to_string(lr51::AmplificationExponent(code)));
  }
  return 0;
}
