#pragma once
// What a tool knows about the instruments: up to 16, each a pair of interfaces.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "devicelib/AtomicDeviceHandle.h"
#include "devicelib/ConfigRecord.h"
#include "devicelib/HidPlatform.h"

namespace lr51 {

inline constexpr std::uint16_t kVendorId = 0x07C0;
inline constexpr std::uint16_t kProductId = 0x1185;
inline constexpr char16_t kMeasurementProduct[] = u"Photometer";
inline constexpr char16_t kParameterProduct[] = u"LR51 Parameters";
inline constexpr std::size_t kMaxInstruments = 16;

struct DeviceEntry {
  std::u16string product;  // product string of the interface stored last; empty when unreadable
  std::u16string serial;   // serial-number string, at most 16 UTF-16 units
  std::uint32_t serialNumber = 0;
  AtomicDeviceHandle measurementHandle;  // slot 0, "Photometer"
  AtomicDeviceHandle parameterHandle;    // slot 1, "LR51 Parameters"
  // The lock every exchange on the parameter interface holds, from the platform that
  // listed that interface; none where the platform gave none (then no exchange is made).
  std::shared_ptr<ExchangeLock> exchangeLock;
};

// Owns its open handles: CloseDevices or the destructor lets them go.
struct DeviceTable {
  ConfigRecord config{};
  std::array<DeviceEntry, kMaxInstruments> entries{};
  std::uint16_t lastValue = 0;
  std::uint8_t lastAmplification = 0;

  DeviceTable() = default;
  DeviceTable(const DeviceTable&) = delete;
  DeviceTable& operator=(const DeviceTable&) = delete;
  ~DeviceTable();
};

// Enumerates the platform's HID interfaces, pairs the instrument's two interfaces and
// fills the entries; returns the number of complete instruments found.
int FindDevices(HidPlatform& platform, DeviceTable& table);

// Lets go of both handles of all 16 entries. Harmless to call twice.
void CloseDevices(DeviceTable& table);

// serial read as a hexadecimal number: leading white space skipped, optional sign and
// 0x prefix, digits up to the first other character; none gives 0, beyond 32 bits
// gives 0xFFFFFFFF, a minus sign negates modulo 2^32.
std::uint32_t ParseSerialNumber(std::u16string_view serial);

}  // namespace lr51
