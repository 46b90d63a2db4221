#include "devicelib/InstrumentArrival.h"

#include <gtest/gtest.h>

namespace lr51 {
namespace {

struct ArrivalCase {
  const char16_t* name;
  bool instrument;
};

TEST(InstrumentArrival, ActsOnlyOnBothIdsInAnyCase) {
  const ArrivalCase cases[] = {
      {u"\\\\?\\HID#VID_07C0&PID_1185&MI_00#sim-0001A2B3", true},
      {u"\\\\?\\hid#vid_07c0&pid_1185&mi_01#7&1a2b", true},  // the system may write it lower-case
      {u"/sys/devices/usb1/1-2/1-2:1.0/VID_07C0/PID_1185", true},  // ids anywhere in the name
      {u"\\\\?\\HID#VID_046D&PID_C077#mouse", false},              // another device
      {u"\\\\?\\HID#VID_07C0&PID_1186&MI_00#other", false},        // same maker, other product
      {u"\\\\?\\HID#VID_07C1&PID_1185&MI_00#other", false},        // same product id, other maker
      {u"VID_07C0", false},
      {u"", false},
  };
  for (const ArrivalCase& c : cases) {
    EXPECT_EQ(IsInstrumentArrival(c.name), c.instrument)
        << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  }
}

}  // namespace
}  // namespace lr51
