#include "devicelib/hidapi/HidapiDevice.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwchar>
#include <mutex>
#include <utility>

#include "devicelib/hidapi/ReportIdFraming.h"
#include "devicelib/hidapi/Utf16Text.h"

namespace lr51 {
namespace {

// A USB string descriptor holds at most 126 characters.
constexpr std::size_t kStringChars = 256;

using StringCall = int (HidSystemCalls::*)(hid_device*, wchar_t*, std::size_t);

bool ReadWideString(HidSystemCalls& calls, StringCall call, hid_device* device,
                    std::u16string& out) {
  std::array<wchar_t, kStringChars> text{};
  if ((calls.*call)(device, text.data(), text.size()) < 0) return false;
  text.back() = L'\0';
  out = Utf16FromWide(std::wstring_view(text.data()));
  return true;
}

}  // namespace

HidapiDevice::HidapiDevice(std::shared_ptr<HidSystemCalls> calls, hid_device* device,
                           std::string path)
    : calls_(std::move(calls)), device_(device), path_(std::move(path)) {}

// Runs only once the last reference is gone, and every call holds one while it runs:
// nothing is in flight on the device here.
HidapiDevice::~HidapiDevice() { calls_->Close(device_); }

bool HidapiDevice::GetAttributes(HidAttributes& out) {
  const auto keep = shared_from_this();
  std::lock_guard lock(mutex_);
  const hid_device_info* info = calls_->GetDeviceInfo(device_);
  if (info == nullptr) return false;
  out = {info->vendor_id, info->product_id, info->release_number};
  return true;
}

bool HidapiDevice::GetProductString(std::u16string& out) {
  const auto keep = shared_from_this();
  // hidapi knows only the device's product string; an interface's own string lives in
  // sysfs, and only when the interface has one.
  if (const auto facts = calls_->DescribeInterface(path_); facts && facts->interfaceString) {
    out = Utf16FromUtf8(*facts->interfaceString);
    return true;
  }
  std::lock_guard lock(mutex_);
  return ReadWideString(*calls_, &HidSystemCalls::GetProductString, device_, out);
}

bool HidapiDevice::GetSerialString(std::u16string& out) {
  const auto keep = shared_from_this();
  std::lock_guard lock(mutex_);
  return ReadWideString(*calls_, &HidSystemCalls::GetSerialString, device_, out);
}

ReadResult HidapiDevice::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  const auto keep = shared_from_this();
  if (buffer.size() < 2) return {ReadStatus::kError, 0};
  const std::span<std::uint8_t> payload = IncomingPayload(buffer);
  const auto deadline = steady_clock::now() + std::max(wait, milliseconds{0});
  for (;;) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
    const int sliceMs = static_cast<int>(std::clamp(left, milliseconds{0}, kReadSlice).count());
    int got = 0;
    {
      std::lock_guard lock(mutex_);
      errno = 0;
      got = calls_->ReadTimeout(device_, payload.data(), payload.size(), sliceMs);
      const int error = errno;
      // A signal that interrupts the wait is no failure of the device.
      if (got < 0 && error != EINTR) return {ClassifyReadFailure(error), 0};
    }
    if (got > 0) {
      const auto bytes = std::min(static_cast<std::size_t>(got), payload.size());
      return {ReadStatus::kOk, CompleteIncoming(buffer, bytes)};
    }
    if (steady_clock::now() >= deadline) return {ReadStatus::kTimeout, 0};
  }
}

// hidraw tells an unplugged device in one of three ways: the wait ends with a hang-up
// (which hidapi reports as "device disconnected"), the read fails with EIO, or a write
// sees ENODEV. The device node going away confirms it when the text says nothing.
ReadStatus HidapiDevice::ClassifyReadFailure(int error) {
  if (error == ENODEV || error == EIO) return ReadStatus::kEndOfFile;
  if (const wchar_t* text = calls_->Error(device_);
      text != nullptr && std::wcsstr(text, L"disconnected") != nullptr) {
    return ReadStatus::kEndOfFile;
  }
  if (!calls_->NodePresent(path_)) return ReadStatus::kEndOfFile;
  return ReadStatus::kError;
}

int HidapiDevice::Write(std::span<const std::uint8_t> report) {
  const auto keep = shared_from_this();
  if (report.empty()) return -1;
  const std::span<const std::uint8_t> out = OutgoingReport(report);
  std::lock_guard lock(mutex_);
  const int written = calls_->Write(device_, out.data(), out.size());
  return written < 0 ? -1 : written;
}

}  // namespace lr51
