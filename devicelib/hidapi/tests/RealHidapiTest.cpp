// The backend on this machine's real hidapi and udev, whatever is attached to it. What
// the machine has is read from sysfs and the bus folder directly, not through the code
// under test: only where neither holds an instrument must nothing be found.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "devicelib/DeviceTable.h"
#include "devicelib/hidapi/HidapiPlatform.h"
#include "devicelib/system/SystemPlatform.h"

namespace lr51 {
namespace {

// hidraw nodes of the instrument (both interfaces count): the kernel names the ids of
// every HID device in its uevent ("HID_ID=0003:000007C0:00001185").
int InstrumentNodesOnThisMachine() {
  std::error_code error;
  int nodes = 0;
  for (const auto& node : std::filesystem::directory_iterator("/sys/class/hidraw", error)) {
    std::ifstream uevent(node.path() / "device" / "uevent");
    for (std::string line; std::getline(uevent, line);) {
      if (line.starts_with("HID_ID=") && line.ends_with(":000007C0:00001185")) ++nodes;
    }
  }
  return nodes;
}

// True when a service answers on the socket of the user's bus: the runtime folder's, or
// the one in /tmp where the session has no runtime folder.
bool BusServiceAnswers() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime != nullptr && runtime[0] == '/'
                                 ? std::string(runtime) + "/lumenrider51"
                                 : "/tmp/lumenrider51-" + std::to_string(getuid());
  const std::string path = folder + "/bus.sock";
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool answers =
      fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  return answers;
}

void ExpectNothingFound(HidPlatform& platform) {
  DeviceTable table;
  EXPECT_EQ(FindDevices(platform, table), 0);
  for (const DeviceEntry& entry : table.entries) {
    EXPECT_FALSE(entry.measurementHandle);
    EXPECT_FALSE(entry.parameterHandle);
  }
}

TEST(RealHidapi, ListsWithoutErrorAndFindsAnInstrumentOnlyWhereOneIsAttached) {
  const int nodes = InstrumentNodesOnThisMachine();
  HidapiPlatform hidapi;
  ASSERT_TRUE(hidapi.ListInterfaces().has_value());
  if (nodes == 0) {
    ExpectNothingFound(hidapi);
  } else {
    // An instrument is two interfaces; one the user may not open is found without access.
    DeviceTable table;
    EXPECT_LE(FindDevices(hidapi, table), nodes / 2);
  }

  const auto system = MakeSystemPlatform();
  ASSERT_TRUE(system->ListInterfaces().has_value());
  if (nodes == 0 && !BusServiceAnswers()) ExpectNothingFound(*system);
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
