#pragma once
// An interface opened through hidapi (probe or working handle).
//
// hidapi is not safe for a read on one thread while anything else runs on the same
// device on another thread, and closing during a read is undefined. So every call on
// the device takes its lock, a read waits in short slices and lets go of the lock
// between them (a write from the window thread waits at most one slice), and the
// device is closed only when the last reference goes: each call holds a reference of
// its own while it runs.

#include <chrono>
#include <memory>
#include <string>

#include "devicelib/HidPlatform.h"
#include "devicelib/hidapi/FairMutex.h"
#include "devicelib/hidapi/HidSystemCalls.h"

namespace lr51 {

inline constexpr std::chrono::milliseconds kReadSlice{10};

class HidapiDevice final : public HidDevice, public std::enable_shared_from_this<HidapiDevice> {
 public:
  // Takes over `device`, an open hidapi device; create it only through make_shared.
  HidapiDevice(std::shared_ptr<HidSystemCalls> calls, hid_device* device, std::string path);
  ~HidapiDevice() override;
  HidapiDevice(const HidapiDevice&) = delete;
  HidapiDevice& operator=(const HidapiDevice&) = delete;

  bool GetAttributes(HidAttributes& out) override;
  bool GetProductString(std::u16string& out) override;
  bool GetSerialString(std::u16string& out) override;
  ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) override;
  int Write(std::span<const std::uint8_t> report) override;

 private:
  ReadStatus ClassifyReadFailure(int error);  // under mutex_

  const std::shared_ptr<HidSystemCalls> calls_;
  hid_device* const device_;
  const std::string path_;
  FairMutex mutex_;
};

}  // namespace lr51
