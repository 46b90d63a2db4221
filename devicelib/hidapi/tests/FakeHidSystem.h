#pragma once
// A stand-in for hidapi and udev behind the backend's call seam. Devices are scripted:
// what each read delivers, what a write answers, which paths open and what udev says.
// It records every call and notices any call that overlaps another on the same device,
// or touches a device after it was closed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "devicelib/hidapi/HidSystemCalls.h"

namespace lr51::test {

// One scripted outcome of hid_read_timeout: a report (without the id byte, as hidraw
// delivers it), or a failure with the errno and hidapi error text it leaves.
struct FakeRead {
  std::vector<std::uint8_t> report{};
  bool fails = false;
  int error = 0;
  std::wstring errorText{};

  static FakeRead Report(std::vector<std::uint8_t> bytes) { return {std::move(bytes)}; }
  static FakeRead Failure(int error, std::wstring text) {
    return {{}, true, error, std::move(text)};
  }
};

struct FakeDeviceSetup {
  std::uint16_t vendorId = 0x07C0;
  std::uint16_t productId = 0x1185;
  std::uint16_t release = 0x0102;
  std::wstring product = L"LR51 USB";
  std::wstring serial = L"0001A2B3";
  bool opens = true;                      // false: hid_open_path fails (no access)
  std::optional<InterfaceFacts> facts{};  // what udev says; nullopt: nothing
};

class FakeHidSystem final : public HidSystemCalls {
 public:
  // --- set-up
  void AddDevice(const std::string& path, FakeDeviceSetup setup);
  void SetListing(std::vector<std::string> paths);  // repeats allowed, as hidapi lists
  void SetInitResult(int result);
  void SetEnumerationAvailable(bool available);  // false: the bus cannot be scanned
  void QueueRead(const std::string& path, FakeRead read);
  void AnswerEveryWrite(const std::string& path, std::vector<std::uint8_t> report);
  void SetWriteResult(const std::string& path, int result);
  void SetNodePresent(const std::string& path, bool present);

  // --- what happened
  struct Record {
    int opens = 0;
    int closes = 0;
    int reads = 0;                // hid_read_timeout calls
    int readsWhenWriteCame = -1;  // reads begun when the last write arrived
    std::vector<int> sliceMs;     // the timeout of every read call
    std::vector<std::vector<std::uint8_t>> written;
    bool readInFlight = false;
  };
  Record RecordOf(const std::string& path);
  int Overlaps();       // calls that entered while another ran on the same device
  int UseAfterClose();  // calls on a closed device
  // Blocks until `path` has begun at least `reads` reads.
  void AwaitReads(const std::string& path, int reads);

  // --- HidSystemCalls
  int Init() override;
  hid_device_info* Enumerate() override;
  void FreeEnumeration(hid_device_info* list) override;
  hid_device* OpenPath(const char* path) override;
  void Close(hid_device* device) override;
  int Write(hid_device* device, const unsigned char* data, std::size_t length) override;
  int ReadTimeout(hid_device* device, unsigned char* data, std::size_t length,
                  int milliseconds) override;
  hid_device_info* GetDeviceInfo(hid_device* device) override;
  int GetProductString(hid_device* device, wchar_t* text, std::size_t maxChars) override;
  int GetSerialString(hid_device* device, wchar_t* text, std::size_t maxChars) override;
  const wchar_t* Error(hid_device* device) override;
  bool CanEnumerate() override;
  std::optional<InterfaceFacts> DescribeInterface(const std::string& path) override;
  bool NodePresent(const std::string& path) override;

 private:
  struct Device {  // one path
    FakeDeviceSetup setup;
    std::deque<FakeRead> reads;
    std::optional<std::vector<std::uint8_t>> answer;
    std::optional<int> writeResult;  // nullopt: the length written
    bool nodePresent = true;
    Record record;
  };
  struct Handle {  // one hid_open_path; kept until the fake goes, so late calls are seen
    Device* device = nullptr;
    bool closed = false;
    bool inFlight = false;
    std::wstring error = L"Success";
    hid_device_info info{};
  };
  Handle& Enter(hid_device* device);  // under mutex_
  void Leave(Handle& handle);         // under mutex_

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Device> devices_;
  std::vector<std::unique_ptr<Handle>> handles_;
  std::vector<std::string> listing_;
  int initResult_ = 0;
  bool enumerationAvailable_ = true;
  int overlaps_ = 0;
  int useAfterClose_ = 0;
};

}  // namespace lr51::test
