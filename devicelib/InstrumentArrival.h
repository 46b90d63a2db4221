#pragma once
// Which arrivals of HID interfaces (ArrivalSource's names) are the instrument's: the
// arrivals Sensorsheet searches on.

#include <string>

namespace lr51 {

// True when the interface name, upper-cased, carries both the instrument's vendor id
// ("VID_07C0") and its product id ("PID_1185").
bool IsInstrumentArrival(const std::u16string& interfaceName);

}  // namespace lr51
