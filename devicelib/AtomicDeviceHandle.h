#pragma once
// A device handle as the table keeps it. A worker takes entry 0's handle for every read
// while the window thread may close the table at the same moment (a Connect or a window
// close during a measurement): each load and store of the handle is atomic, and what a
// load gives is a handle of its own, which keeps the interface open until the read that
// took it returns.
//
// It stands where a DeviceHandle is wanted: every function that takes a
// `const DeviceHandle&` gets a copy loaded at the call.
//
// A mutex held for the copy alone, not std::atomic<std::shared_ptr>: GCC 12's version of
// that lets go of its inner lock after a load without release order, so a load and the
// store that follows it are not ordered (ThreadSanitizer reports them, rightly).

#include <memory>
#include <mutex>
#include <utility>

#include "devicelib/HidPlatform.h"

namespace lr51 {

class AtomicDeviceHandle {
 public:
  AtomicDeviceHandle() = default;
  AtomicDeviceHandle(const AtomicDeviceHandle& other) : handle_(other.Load()) {}
  AtomicDeviceHandle& operator=(const AtomicDeviceHandle& other) { return *this = other.Load(); }
  AtomicDeviceHandle& operator=(DeviceHandle handle) {
    Exchange(std::move(handle));
    return *this;
  }

  DeviceHandle Load() const {
    std::lock_guard lock(mutex_);
    return handle_;
  }
  operator DeviceHandle() const { return Load(); }
  explicit operator bool() const { return Load() != nullptr; }
  void reset() { Exchange(nullptr); }

 private:
  // The handle let go of here may be the interface's last reference: it closes after the
  // lock is released, never under it.
  void Exchange(DeviceHandle handle) {
    {
      std::lock_guard lock(mutex_);
      handle_.swap(handle);
    }
  }

  mutable std::mutex mutex_;
  DeviceHandle handle_;
};

}  // namespace lr51
