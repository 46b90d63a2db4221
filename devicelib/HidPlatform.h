#pragma once
// The one seam between the device library and the operating system: four interfaces.
// HidPlatform lists, opens and watches the HID interfaces, hands out each instrument's
// exchange lock and raises a reading thread's priority; HidDevice is one open interface,
// ArrivalSource the arrivals of interfaces, ExchangeLock the lock of one instrument's
// exchanges. The hidapi backend (devicelib/hidapi/), the virtual instrument bus
// (devicelib/vbus/) and the in-process simulator (sim/) implement them. Beyond them the
// library asks the system only for the local time of the dates it shows (localtime_r).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lr51 {

struct HidAttributes {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t versionNumber = 0;  // the device's release number (bcdDevice)
  bool operator==(const HidAttributes&) const = default;
};

// How an interface is opened. The instrument is never held exclusively: every mode
// shares read and write access with other openers, so several tools can use it at once.
enum class OpenMode {
  kProbe,          // read and write access, used for attribute and string queries
  kProbeNoAccess,  // no access rights: enough for attribute and string queries only
  kWorking,        // read and write access, unbuffered: the handle the tools keep
};

// Outcome of one read at the platform level; ReadReport maps it to the library's codes.
enum class ReadStatus {
  kOk,            // `bytes` bytes arrived
  kTimeout,       // nothing arrived within the wait; nothing is left outstanding
  kEndOfFile,     // the interface is gone (unplugged)
  kResultFailed,  // the read ended but its result could not be fetched
  kWaitFailed,    // the wait itself could not be set up
  kError,         // any other failure
};

struct ReadResult {
  ReadStatus status = ReadStatus::kError;
  std::size_t bytes = 0;
};

// One open HID interface. Reports always carry their leading report id byte (0x00)
// here; a backend whose platform strips or wants it handles that itself.
// The interface closes when the last reference to it goes, never while a call on it
// is in flight.
class HidDevice {
 public:
  virtual ~HidDevice() = default;

  virtual bool GetAttributes(HidAttributes& out) = 0;
  virtual bool GetProductString(std::u16string& out) = 0;
  virtual bool GetSerialString(std::u16string& out) = 0;

  // Reads one input report into `buffer` (at most buffer.size() bytes), waiting at most
  // `wait` for it to arrive. Safe to call on a worker thread while another thread writes.
  virtual ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) = 0;

  // Writes one output report; the number of bytes written, or a negative value on failure.
  virtual int Write(std::span<const std::uint8_t> report) = 0;

  // Input reports lost for this open interface since it was opened, because they were made
  // while its queue was full (the reader did not take them in time). nullopt where the
  // platform cannot know: hidraw drops the newest beyond its queue without a word.
  virtual std::optional<std::uint64_t> DroppedReports() const { return std::nullopt; }

  // True for an interface of a simulated instrument that its backend knows as one (the
  // virtual bus's, the in-process simulator's). The emulated hidraw nodes cannot tell.
  virtual bool Simulated() const { return false; }
};

// A device handle is shared ownership of an open interface; the empty handle is the
// invalid handle value. A read in progress on a worker keeps its interface open until it
// returns, even when the table that held the handle has been closed meanwhile.
using DeviceHandle = std::shared_ptr<HidDevice>;

// Arrival of HID interfaces (an instrument plugged in). The source is watched through a
// file descriptor: when PollFd() becomes readable, Dispatch() reports every arrival
// that is waiting, on the calling thread, by the interface's name. The name carries the
// vendor and product ids as "VID_xxxx" and "PID_xxxx" in upper-case hexadecimal.
class ArrivalSource {
 public:
  using Callback = std::function<void(const std::u16string& interfaceName)>;
  virtual ~ArrivalSource() = default;
  virtual int PollFd() const = 0;
  virtual void Dispatch(const Callback& onArrival) = 0;
};

// The lock of one instrument's exchanges on its parameter interface (a command, then its
// answer). Every open interface of the instrument, in this program and in every other,
// receives every answer, and nothing in an answer names its command: while a hold lives,
// no other exchange on the instrument has one, of this program or of another that shares
// the instrument through the same kind of platform.
class ExchangeLock {
 public:
  // Lets go of the instrument when it goes.
  class Hold {
   public:
    virtual ~Hold() = default;
  };

  virtual ~ExchangeLock() = default;

  // A hold of the instrument, had within `wait`; nullptr when it could not be had in that
  // time (or cannot be had at all).
  virtual std::unique_ptr<Hold> Take(std::chrono::milliseconds wait) = 0;

  // Why it cannot be had at this moment, in words for the user; empty when it could be
  // had (what was taken to find that out is let go again at once).
  virtual std::string Problem() = 0;
};

class HidPlatform {
 public:
  virtual ~HidPlatform() = default;

  // Paths of the HID interfaces present now, in the platform's order; nullopt when the
  // set cannot be made at all.
  virtual std::optional<std::vector<std::string>> ListInterfaces() = 0;

  // Opens one interface; the empty handle when it cannot be opened.
  virtual DeviceHandle Open(const std::string& path, OpenMode mode) = 0;

  // Starts watching for arriving interfaces; nullptr when that cannot be registered.
  virtual std::unique_ptr<ArrivalSource> WatchArrivals() = 0;

  // The exchange lock of the instrument whose parameter interface this platform listed as
  // `path` and whose serial string is `serial`; nullptr when it has none to give.
  virtual std::shared_ptr<ExchangeLock> ExchangeLockOf(const std::string& path,
                                                       std::u16string_view serial) = 0;

  // Raises the calling thread's priority for reading reports, where this platform's reads
  // need it and the system allows it; nothing is required. One line that says what it got.
  virtual std::string RaiseReadingPriority() = 0;
};

}  // namespace lr51
