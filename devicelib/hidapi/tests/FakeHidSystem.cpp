#include "devicelib/hidapi/tests/FakeHidSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace lr51::test {

void FakeHidSystem::AddDevice(const std::string& path, FakeDeviceSetup setup) {
  std::lock_guard lock(mutex_);
  devices_[path].setup = std::move(setup);
}

void FakeHidSystem::SetListing(std::vector<std::string> paths) {
  std::lock_guard lock(mutex_);
  listing_ = std::move(paths);
}

void FakeHidSystem::SetInitResult(int result) {
  std::lock_guard lock(mutex_);
  initResult_ = result;
}

void FakeHidSystem::SetEnumerationAvailable(bool available) {
  std::lock_guard lock(mutex_);
  enumerationAvailable_ = available;
}

void FakeHidSystem::QueueRead(const std::string& path, FakeRead read) {
  {
    std::lock_guard lock(mutex_);
    devices_[path].reads.push_back(std::move(read));
  }
  changed_.notify_all();
}

void FakeHidSystem::AnswerEveryWrite(const std::string& path, std::vector<std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  devices_[path].answer = std::move(report);
}

void FakeHidSystem::SetWriteResult(const std::string& path, int result) {
  std::lock_guard lock(mutex_);
  devices_[path].writeResult = result;
}

void FakeHidSystem::SetNodePresent(const std::string& path, bool present) {
  std::lock_guard lock(mutex_);
  devices_[path].nodePresent = present;
}

FakeHidSystem::Record FakeHidSystem::RecordOf(const std::string& path) {
  std::lock_guard lock(mutex_);
  return devices_[path].record;
}

int FakeHidSystem::Overlaps() {
  std::lock_guard lock(mutex_);
  return overlaps_;
}

int FakeHidSystem::UseAfterClose() {
  std::lock_guard lock(mutex_);
  return useAfterClose_;
}

void FakeHidSystem::AwaitReads(const std::string& path, int reads) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return devices_[path].record.reads >= reads; });
}

FakeHidSystem::Handle& FakeHidSystem::Enter(hid_device* device) {
  auto& handle = *reinterpret_cast<Handle*>(device);
  if (handle.closed) ++useAfterClose_;
  if (handle.inFlight) ++overlaps_;
  handle.inFlight = true;
  return handle;
}

void FakeHidSystem::Leave(Handle& handle) { handle.inFlight = false; }

int FakeHidSystem::Init() {
  std::lock_guard lock(mutex_);
  return initResult_;
}

hid_device_info* FakeHidSystem::Enumerate() {
  std::lock_guard lock(mutex_);
  hid_device_info* first = nullptr;
  hid_device_info** next = &first;
  for (const auto& path : listing_) {
    auto* info = new hid_device_info{};
    info->path = strdup(path.c_str());
    *next = info;
    next = &info->next;
  }
  return first;
}

void FakeHidSystem::FreeEnumeration(hid_device_info* list) {
  while (list != nullptr) {
    hid_device_info* next = list->next;
    std::free(list->path);
    delete list;
    list = next;
  }
}

hid_device* FakeHidSystem::OpenPath(const char* path) {
  std::lock_guard lock(mutex_);
  const auto found = devices_.find(path);
  if (found == devices_.end() || !found->second.setup.opens) return nullptr;
  Device& device = found->second;
  ++device.record.opens;
  auto handle = std::make_unique<Handle>();
  handle->device = &device;
  handle->info.vendor_id = device.setup.vendorId;
  handle->info.product_id = device.setup.productId;
  handle->info.release_number = device.setup.release;
  handles_.push_back(std::move(handle));
  return reinterpret_cast<hid_device*>(handles_.back().get());
}

void FakeHidSystem::Close(hid_device* device) {
  {
    std::lock_guard lock(mutex_);
    Handle& handle = Enter(device);
    ++handle.device->record.closes;
    handle.closed = true;
    Leave(handle);
  }
  changed_.notify_all();
}

int FakeHidSystem::Write(hid_device* device, const unsigned char* data, std::size_t length) {
  int result = 0;
  {
    std::lock_guard lock(mutex_);
    Handle& handle = Enter(device);
    Device& d = *handle.device;
    d.record.written.emplace_back(data, data + length);
    d.record.readsWhenWriteCame = d.record.reads;
    if (d.answer) d.reads.push_back(FakeRead::Report(*d.answer));
    result = d.writeResult.value_or(static_cast<int>(length));
    Leave(handle);
  }
  changed_.notify_all();
  return result;
}

int FakeHidSystem::ReadTimeout(hid_device* device, unsigned char* data, std::size_t length,
                               int milliseconds) {
  std::unique_lock lock(mutex_);
  Handle& handle = Enter(device);
  Device& d = *handle.device;
  ++d.record.reads;
  d.record.sliceMs.push_back(milliseconds);
  d.record.readInFlight = true;
  changed_.notify_all();
  changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                    [&] { return !d.reads.empty(); });
  int result = 0;
  int error = 0;
  if (!d.reads.empty()) {
    FakeRead read = std::move(d.reads.front());
    d.reads.pop_front();
    if (read.fails) {
      result = -1;
      error = read.error;
      handle.error = read.errorText;
    } else {
      // hidraw hands over at most what the buffer takes and drops the rest.
      const std::size_t n = std::min(length, read.report.size());
      std::copy_n(read.report.begin(), n, data);
      result = static_cast<int>(n);
    }
  }
  d.record.readInFlight = false;
  Leave(handle);
  lock.unlock();
  errno = error;
  return result;
}

hid_device_info* FakeHidSystem::GetDeviceInfo(hid_device* device) {
  std::lock_guard lock(mutex_);
  Handle& handle = Enter(device);
  Leave(handle);
  return &handle.info;
}

namespace {
int CopyWide(const std::wstring& source, wchar_t* text, std::size_t maxChars) {
  std::wcsncpy(text, source.c_str(), maxChars);
  text[maxChars - 1] = L'\0';
  return 0;
}
}  // namespace

int FakeHidSystem::GetProductString(hid_device* device, wchar_t* text, std::size_t maxChars) {
  std::lock_guard lock(mutex_);
  Handle& handle = Enter(device);
  Leave(handle);
  return CopyWide(handle.device->setup.product, text, maxChars);
}

int FakeHidSystem::GetSerialString(hid_device* device, wchar_t* text, std::size_t maxChars) {
  std::lock_guard lock(mutex_);
  Handle& handle = Enter(device);
  Leave(handle);
  return CopyWide(handle.device->setup.serial, text, maxChars);
}

const wchar_t* FakeHidSystem::Error(hid_device* device) {
  std::lock_guard lock(mutex_);
  Handle& handle = Enter(device);
  Leave(handle);
  return handle.error.c_str();
}

bool FakeHidSystem::CanEnumerate() {
  std::lock_guard lock(mutex_);
  return enumerationAvailable_;
}

std::optional<InterfaceFacts> FakeHidSystem::DescribeInterface(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto found = devices_.find(path);
  if (found == devices_.end()) return std::nullopt;
  return found->second.setup.facts;
}

bool FakeHidSystem::NodePresent(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto found = devices_.find(path);
  return found != devices_.end() && found->second.nodePresent;
}

}  // namespace lr51::test
