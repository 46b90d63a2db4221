#pragma once
// The in-process HID platform of simulated instruments: what FindDevices and the tools
// see in tests, in place of the operating system's HID stack.
//
// Listing. Every instrument added is listed as two consecutive interfaces, the
// measurement interface first unless its listing order says otherwise. Extra entries can
// be put at any position of the listing (a position past the end appends): a foreign
// device, or an interface with the instrument's ids but another product string. An
// unplugged instrument keeps its positions but is not listed until it is plugged again.
//
// Arrivals. WatchArrivals gives a source whose descriptor becomes readable when an
// instrument is plugged (both of its interfaces arrive, MI_00 then MI_01) or a foreign
// device arrives. Names look like \\?\HID#VID_07C0&PID_1185&MI_00#sim-0001A2B3.
//
// Exchanges. Each instrument's exchange lock is held in memory (SimExchangeLock), one per
// serial string for the platform's life: the users of one platform exclude each other, and
// no file is touched. A reading thread's priority is left as it is.
//
// The platform outlives nothing it hands out: handles, arrival sources and locks stay safe
// to use after it is gone (handles report the interface as gone).

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicelib/HidPlatform.h"
#include "sim/SimInstrument.h"

namespace lr51 {

class SimArrivals;
class SimExchangeLock;
class SimExtraDevice;

enum class SimListingOrder { kMeasurementFirst, kParameterFirst };

inline constexpr std::uint16_t kSimForeignVendor = 0x046D;
inline constexpr std::uint16_t kSimForeignProduct = 0xC077;

class SimPlatform : public HidPlatform {
 public:
  SimPlatform();
  ~SimPlatform() override;
  SimPlatform(const SimPlatform&) = delete;
  SimPlatform& operator=(const SimPlatform&) = delete;

  // --- instruments (appended to the listing; the platform owns them)
  SimInstrument& AddInstrument(std::u16string serial = u"0001A2B3",
                               SimListingOrder order = SimListingOrder::kMeasurementFirst);
  std::size_t InstrumentCount() const;
  SimInstrument& Instrument(std::size_t index);  // in the order added

  // Unplug: no longer listed, every open handle reads end of file and fails writes.
  // Plug: listed again at its old place, the active stage falls back to the stored
  // start-up stage, and its arrival is reported to every watcher.
  void Unplug(SimInstrument& instrument);
  void Plug(SimInstrument& instrument);

  // --- extra entries; `position` counts entries of the listing, unplugged ones included
  // (an instrument takes two). Their handles answer queries; a read on them reports a
  // timeout at once.
  void InsertForeignDevice(std::size_t position, std::uint16_t vendorId = kSimForeignVendor,
                           std::uint16_t productId = kSimForeignProduct,
                           std::u16string product = u"USB Optical Mouse");
  void InsertUnknownProductInterface(std::size_t position, std::u16string product = u"LR51 Service",
                                     std::u16string serial = u"0001A2B3");
  // A foreign device is appended to the listing and its arrival reported.
  void ForeignDeviceArrives(std::uint16_t vendorId = kSimForeignVendor,
                            std::uint16_t productId = kSimForeignProduct);
  // Handles alive on extra entries (probes included).
  int ExtraOpenInterfaces() const;

  // Makes what is due of every driven instrument (SimPacing::kDriven); when to call
  // again, nothing when none is driven.
  std::optional<std::chrono::steady_clock::time_point> ProduceDue(
      std::chrono::steady_clock::time_point now);

  // --- platform faults
  void SetListFails(bool on);   // ListInterfaces answers nullopt
  void SetWatchFails(bool on);  // WatchArrivals answers nullptr
  int ListCalls() const;        // how often ListInterfaces was asked
  int OpenCalls() const;        // how often Open was asked, failed opens included
  // Arrivals announced to a watcher that has not taken them yet (Dispatch).
  std::size_t ArrivalsWaiting() const;

  // --- HidPlatform
  std::optional<std::vector<std::string>> ListInterfaces() override;
  DeviceHandle Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<ArrivalSource> WatchArrivals() override;
  // The lock of the instrument whose serial string is `serial` (the path is not needed).
  std::shared_ptr<ExchangeLock> ExchangeLockOf(const std::string& path,
                                               std::u16string_view serial) override;
  std::string RaiseReadingPriority() override;

  // The same lock, for a test that holds it as another program would.
  std::shared_ptr<ExchangeLock> ExchangeLockOf(std::u16string_view serial);

  // The arrival name of an interface: \\?\HID#VID_xxxx&PID_xxxx&MI_0n#sim-<serial>.
  static std::u16string ArrivalName(std::uint16_t vendorId, std::uint16_t productId,
                                    int interfaceNumber, const std::u16string& serial);

 private:
  // One position of the listing: an instrument's interface or an extra entry.
  struct Entry {
    SimInstrument* instrument = nullptr;
    SimInterface interface = SimInterface::kMeasurement;
    std::shared_ptr<SimExtraDevice> extra;
    std::string path;
  };
  void Announce(const std::u16string& name);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<SimInstrument>> instruments_;
  std::vector<std::shared_ptr<SimExtraDevice>> extras_;
  std::vector<Entry> entries_;
  std::shared_ptr<SimArrivals> arrivals_;
  std::map<std::u16string, std::shared_ptr<SimExchangeLock>, std::less<>> locks_;
  bool listFails_ = false;
  bool watchFails_ = false;
  int listCalls_ = 0;
  int openCalls_ = 0;
  int extraCount_ = 0;
};

}  // namespace lr51
