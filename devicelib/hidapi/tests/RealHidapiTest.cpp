// The backend on this machine's real hidapi and udev. No instrument is attached here.

#include <gtest/gtest.h>

#include "devicelib/DeviceTable.h"
#include "devicelib/SystemPlatform.h"
#include "devicelib/hidapi/HidapiPlatform.h"

namespace lr51 {
namespace {

TEST(RealHidapi, ListsWithoutErrorAndFindsNoInstrument) {
  HidapiPlatform hidapi;
  const auto system = MakeSystemPlatform();
  for (HidPlatform* platform : {static_cast<HidPlatform*>(&hidapi), system.get()}) {
    EXPECT_TRUE(platform->ListInterfaces().has_value());
    DeviceTable table;
    EXPECT_EQ(FindDevices(*platform, table), 0);
    for (const DeviceEntry& entry : table.entries) {
      EXPECT_FALSE(entry.measurementHandle);
      EXPECT_FALSE(entry.parameterHandle);
    }
  }
}

TEST(RealHidapi, ArrivalWatchStartsOrIsRefusedCleanly) {
  HidapiPlatform hidapi;
  const auto system = MakeSystemPlatform();
  for (HidPlatform* platform : {static_cast<HidPlatform*>(&hidapi), system.get()}) {
    const auto arrivals = platform->WatchArrivals();
    if (!arrivals) continue;
    EXPECT_GE(arrivals->PollFd(), 0);
    arrivals->Dispatch([](const std::u16string&) {});  // returns at once with nothing waiting
  }
}

TEST(RealHidapi, WhatIsNoHidrawNodeDoesNotOpen) {
  HidapiPlatform hidapi;
  for (const char* path : {"/dev/null", "/nonexistent/hidraw99", ""}) {
    for (const OpenMode mode : {OpenMode::kProbe, OpenMode::kProbeNoAccess, OpenMode::kWorking}) {
      EXPECT_FALSE(hidapi.Open(path, mode)) << path;
    }
  }
}

}  // namespace
}  // namespace lr51
