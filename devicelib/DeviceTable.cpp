#include "devicelib/DeviceTable.h"

#include <limits>

#include "devicelib/Transport.h"

namespace lr51 {
namespace {

// The platform's string queries are given fixed buffers: 510 bytes for a product string,
// 32 bytes for the serial. A string that fills its buffer has no terminator left, so it
// is cut to the buffer's units.
constexpr std::size_t kProductUnits = 510 / 2;
constexpr std::size_t kSerialUnits = 32 / 2;

std::u16string ReadProduct(HidDevice& probe) {
  std::u16string s;
  if (!probe.GetProductString(s)) return {};
  if (s.size() > kProductUnits) s.resize(kProductUnits);
  return s;
}

std::u16string ReadSerial(HidDevice& probe) {
  std::u16string s;
  if (!probe.GetSerialString(s)) return {};
  if (s.size() > kSerialUnits) s.resize(kSerialUnits);
  return s;
}

int SlotOf(const std::u16string& product) {
  if (product == kMeasurementProduct) return 0;
  if (product == kParameterProduct) return 1;
  return -1;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

}  // namespace

DeviceTable::~DeviceTable() { CloseDevices(*this); }

std::uint32_t ParseSerialNumber(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  // A "0x" without digits behind it reads as the number 0, as it would without the skip.
  if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) i += 2;
  std::uint64_t value = 0;
  bool overflow = false;
  for (; i < s.size(); ++i) {
    const int d = HexDigit(s[i]);
    if (d < 0) break;
    value = value * 16 + static_cast<unsigned>(d);
    if (value > std::numeric_limits<std::uint32_t>::max()) {
      overflow = true;
      value = std::numeric_limits<std::uint32_t>::max();
    }
  }
  if (overflow) return std::numeric_limits<std::uint32_t>::max();
  auto v = static_cast<std::uint32_t>(value);
  return negative ? static_cast<std::uint32_t>(0u - v) : v;
}

int FindDevices(HidPlatform& platform, DeviceTable& table) {
  const auto paths = platform.ListInterfaces();
  if (!paths) return 0;

  int matchCount = 0;
  std::size_t entryIndex = 0;
  for (const std::string& path : *paths) {
    // The table holds 16 instruments; interfaces past the 16th pair are not taken.
    if (entryIndex >= kMaxInstruments) break;

    DeviceHandle probe = platform.Open(path, OpenMode::kProbe);
    if (!probe) probe = platform.Open(path, OpenMode::kProbeNoAccess);
    if (!probe) continue;

    HidAttributes attributes;
    if (!probe->GetAttributes(attributes) || attributes.vendorId != kVendorId ||
        attributes.productId != kProductId) {
      continue;
    }

    // The slot comes from the product string alone. An interface with the instrument's
    // ids but neither name is no part of an instrument: it is skipped, not counted, so it
    // can neither replace an open handle nor shift the pairing.
    int slot = SlotOf(ReadProduct(*probe));
    if (slot < 0) slot = SlotOf(ReadProduct(*probe));
    if (slot < 0) continue;

    DeviceEntry& entry = table.entries[entryIndex];
    DeviceHandle working = platform.Open(path, OpenMode::kWorking);
    (slot == 0 ? entry.measurementHandle : entry.parameterHandle) = std::move(working);

    entry.serial = ReadSerial(*probe);
    if (slot == 1) entry.exchangeLock = platform.ExchangeLockOf(path, entry.serial);
    entry.serialNumber = ParseSerialNumber(entry.serial);
    entry.product = ReadProduct(*probe);

    ++matchCount;
    entryIndex = static_cast<std::size_t>(matchCount / 2);
  }
  return static_cast<int>(entryIndex);
}

void CloseDevices(DeviceTable& table) {
  for (DeviceEntry& entry : table.entries) {
    entry.measurementHandle.reset();
    entry.parameterHandle.reset();
  }
}

}  // namespace lr51
