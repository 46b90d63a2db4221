#include "sim/SimPlatform.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "devicelib/DeviceTable.h"
#include "sim/SimArrivals.h"
#include "sim/SimExchangeLock.h"
#include "sim/SimExtraDevice.h"

namespace lr51 {
namespace {

std::u16string Hex4(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return {text, text + 4};
}

int InterfaceNumber(SimInterface interface) {
  return interface == SimInterface::kMeasurement ? 0 : 1;
}

}  // namespace

SimPlatform::SimPlatform() : arrivals_(std::make_shared<SimArrivals>()) {}

SimPlatform::~SimPlatform() = default;

SimInstrument& SimPlatform::AddInstrument(std::u16string serial, SimListingOrder order) {
  std::lock_guard lock(mutex_);
  auto instrument = std::make_unique<SimInstrument>(std::move(serial));
  SimInstrument* raw = instrument.get();
  const std::string prefix = "sim:" + std::to_string(instruments_.size()) + ":MI_0";
  instruments_.push_back(std::move(instrument));
  SimInterface first = SimInterface::kMeasurement;
  SimInterface second = SimInterface::kParameter;
  if (order == SimListingOrder::kParameterFirst) std::swap(first, second);
  for (SimInterface i : {first, second}) {
    entries_.push_back({raw, i, nullptr, prefix + std::to_string(InterfaceNumber(i))});
  }
  return *raw;
}

std::size_t SimPlatform::InstrumentCount() const {
  std::lock_guard lock(mutex_);
  return instruments_.size();
}

SimInstrument& SimPlatform::Instrument(std::size_t index) {
  std::lock_guard lock(mutex_);
  return *instruments_.at(index);
}

void SimPlatform::Unplug(SimInstrument& instrument) { instrument.SetPlugged(false); }

void SimPlatform::Plug(SimInstrument& instrument) {
  if (instrument.Plugged()) return;
  instrument.SetPlugged(true);
  const std::u16string serial = instrument.Serial();
  for (int mi : {0, 1}) Announce(ArrivalName(kVendorId, kProductId, mi, serial));
}

void SimPlatform::InsertForeignDevice(std::size_t position, std::uint16_t vendorId,
                                      std::uint16_t productId, std::u16string product) {
  std::lock_guard lock(mutex_);
  auto extra = std::make_shared<SimExtraDevice>(HidAttributes{vendorId, productId, 0x0100},
                                                std::move(product), u"");
  const std::string path = "sim:x" + std::to_string(extraCount_++);
  extras_.push_back(extra);
  entries_.insert(
      entries_.begin() + static_cast<std::ptrdiff_t>(std::min(position, entries_.size())),
      Entry{nullptr, SimInterface::kMeasurement, std::move(extra), path});
}

void SimPlatform::InsertUnknownProductInterface(std::size_t position, std::u16string product,
                                                std::u16string serial) {
  std::lock_guard lock(mutex_);
  auto extra = std::make_shared<SimExtraDevice>(HidAttributes{kVendorId, kProductId, 0x0102},
                                                std::move(product), std::move(serial));
  const std::string path = "sim:x" + std::to_string(extraCount_++);
  extras_.push_back(extra);
  entries_.insert(
      entries_.begin() + static_cast<std::ptrdiff_t>(std::min(position, entries_.size())),
      Entry{nullptr, SimInterface::kMeasurement, std::move(extra), path});
}

void SimPlatform::ForeignDeviceArrives(std::uint16_t vendorId, std::uint16_t productId) {
  InsertForeignDevice(std::numeric_limits<std::size_t>::max(), vendorId, productId);
  Announce(ArrivalName(vendorId, productId, 0, u"foreign"));
}

int SimPlatform::ExtraOpenInterfaces() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& extra : extras_) n += extra->OpenInterfaces();
  return n;
}

std::optional<std::chrono::steady_clock::time_point> SimPlatform::ProduceDue(
    std::chrono::steady_clock::time_point now) {
  std::vector<SimInstrument*> instruments;
  {
    std::lock_guard lock(mutex_);
    for (const auto& i : instruments_) instruments.push_back(i.get());
  }
  std::optional<std::chrono::steady_clock::time_point> next;
  for (SimInstrument* instrument : instruments) {
    if (const auto at = instrument->ProduceDue(now); at && (!next || *at < *next)) next = at;
  }
  return next;
}

void SimPlatform::SetListFails(bool on) {
  std::lock_guard lock(mutex_);
  listFails_ = on;
}

void SimPlatform::SetWatchFails(bool on) {
  std::lock_guard lock(mutex_);
  watchFails_ = on;
}

std::size_t SimPlatform::ArrivalsWaiting() const { return arrivals_->Waiting(); }

int SimPlatform::ListCalls() const {
  std::lock_guard lock(mutex_);
  return listCalls_;
}

int SimPlatform::OpenCalls() const {
  std::lock_guard lock(mutex_);
  return openCalls_;
}

std::optional<std::vector<std::string>> SimPlatform::ListInterfaces() {
  std::lock_guard lock(mutex_);
  ++listCalls_;
  if (listFails_) return std::nullopt;
  std::vector<std::string> paths;
  for (const Entry& entry : entries_) {
    if (entry.instrument && !entry.instrument->Plugged()) continue;
    paths.push_back(entry.path);
  }
  return paths;
}

DeviceHandle SimPlatform::Open(const std::string& path, OpenMode mode) {
  std::lock_guard lock(mutex_);
  ++openCalls_;
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.path == path; });
  if (it == entries_.end()) return {};
  if (it->extra) return it->extra->Open();
  return it->instrument->OpenInterface(it->interface, mode);
}

std::unique_ptr<ArrivalSource> SimPlatform::WatchArrivals() {
  {
    std::lock_guard lock(mutex_);
    if (watchFails_) return nullptr;
  }
  return arrivals_->Watch();
}

void SimPlatform::Announce(const std::u16string& name) { arrivals_->Announce(name); }

std::u16string SimPlatform::ArrivalName(std::uint16_t vendorId, std::uint16_t productId,
                                        int interfaceNumber, const std::u16string& serial) {
  std::u16string name = u"\\\\?\\HID#VID_" + Hex4(vendorId) + u"&PID_" + Hex4(productId) + u"&MI_0";
  name += static_cast<char16_t>(u'0' + std::clamp(interfaceNumber, 0, 9));
  name += u"#sim-" + serial;
  return name;
}

std::shared_ptr<ExchangeLock> SimPlatform::ExchangeLockOf(const std::string&,
                                                          std::u16string_view serial) {
  return ExchangeLockOf(serial);
}

std::shared_ptr<ExchangeLock> SimPlatform::ExchangeLockOf(std::u16string_view serial) {
  std::lock_guard lock(mutex_);
  auto found = locks_.find(serial);
  if (found == locks_.end()) {
    found = locks_.emplace(std::u16string(serial), std::make_shared<SimExchangeLock>()).first;
  }
  return found->second;
}

std::string SimPlatform::RaiseReadingPriority() {
  return "reading thread: normal priority (the in-process simulator needs none)";
}

}  // namespace lr51
