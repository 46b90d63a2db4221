#pragma once
// The platform backend of the virtual instrument bus: the interfaces that a running
// lr51-sim serves, listed, opened, read and written like HID interfaces. Every open
// interface is a connection of its own, so each gets its own copy of every report, as
// hidraw gives each open file. With no service running, listing costs one stat().

#include <string>

#include "devicelib/HidPlatform.h"

namespace lr51::vbus {

inline constexpr char kPathPrefix[] = "vbus:";

class VirtualBusPlatform : public HidPlatform {
 public:
  explicit VirtualBusPlatform(std::string socketPath);  // usually BusSocketPath()

  std::optional<std::vector<std::string>> ListInterfaces() override;
  DeviceHandle Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<ArrivalSource> WatchArrivals() override;

 private:
  std::string socketPath_;
};

}  // namespace lr51::vbus
