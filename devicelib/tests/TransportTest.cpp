// ReadReport and WriteReport on a scripted interface: what reaches the interface and
// how each outcome of the platform maps to the library's codes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "devicelib/ResultCodes.h"
#include "devicelib/Transport.h"

namespace lr51 {
namespace {

// An open interface that answers every read with `readResult` and every write with
// `writeResult`, and records what it was asked.
struct ScriptedDevice : HidDevice {
  ReadResult readResult{ReadStatus::kOk, 0};
  int writeResult = 0;
  int calls = 0;
  std::size_t readLength = 0;
  std::chrono::milliseconds readWait{-1};
  std::vector<std::uint8_t> written;

  bool GetAttributes(HidAttributes&) override { return ++calls, false; }
  bool GetProductString(std::u16string&) override { return ++calls, false; }
  bool GetSerialString(std::u16string&) override { return ++calls, false; }
  ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) override {
    ++calls;
    readLength = buffer.size();
    readWait = wait;
    return readResult;
  }
  int Write(std::span<const std::uint8_t> report) override {
    ++calls;
    written.assign(report.begin(), report.end());
    return writeResult;
  }
};

TEST(TransportTest, InvalidHandleOrNoBufferGivesMinus3WithoutTouchingTheInterface) {
  auto device = std::make_shared<ScriptedDevice>();
  const DeviceHandle handle = device;
  std::uint8_t buffer[7] = {};

  EXPECT_EQ(ReadReport(DeviceHandle{}, buffer, 7), kInvalidHandle);
  EXPECT_EQ(WriteReport(DeviceHandle{}, buffer, 7), kInvalidHandle);
  EXPECT_EQ(ReadReport(handle, nullptr, 7), kInvalidHandle);
  EXPECT_EQ(WriteReport(handle, nullptr, 7), kInvalidHandle);
  EXPECT_EQ(device->calls, 0);
}

TEST(TransportTest, ReadOutcomesMapToTheLibraryCodes) {
  const struct {
    ReadResult platform;
    int result;
  } rows[] = {
      {{ReadStatus::kOk, 7}, 7},
      {{ReadStatus::kOk, 6}, 6},  // a short report is passed on as its byte count
      {{ReadStatus::kOk, 0}, 0},
      {{ReadStatus::kTimeout, 0}, kReadTimeout},
      {{ReadStatus::kEndOfFile, 0}, kEndOfFile},
      {{ReadStatus::kResultFailed, 0}, kResultFailed},
      {{ReadStatus::kWaitFailed, 0}, kWaitSetupFailed},
      {{ReadStatus::kError, 0}, kReadError},
  };
  for (const auto& row : rows) {
    auto device = std::make_shared<ScriptedDevice>();
    device->readResult = row.platform;
    std::uint8_t buffer[65] = {};
    EXPECT_EQ(ReadReport(device, buffer, 65), row.result)
        << "status " << static_cast<int>(row.platform.status);
  }
  EXPECT_EQ(kAnswerIncomplete, -1);
  EXPECT_EQ(kWriteFailed, -2);
  EXPECT_EQ(kInvalidHandle, -3);
  EXPECT_EQ(kResultFailed, -5);
  EXPECT_EQ(kWaitSetupFailed, -7);
  EXPECT_EQ(kReadTimeout, -8);
  EXPECT_EQ(kEndOfFile, -9);
  EXPECT_EQ(kReadError, -11);
}

TEST(TransportTest, ReadAsksForTheGivenLengthAndWaitsAtMost1000Ms) {
  auto device = std::make_shared<ScriptedDevice>();
  device->readResult = {ReadStatus::kOk, 7};
  std::uint8_t buffer[65] = {};
  ReadReport(device, buffer, 7);
  EXPECT_EQ(device->readLength, 7u);
  EXPECT_EQ(device->readWait, std::chrono::milliseconds(1000));
}

TEST(TransportTest, WriteSendsTheBytesAndMapsFailureToMinus2) {
  const struct {
    int platform;
    int result;
  } rows[] = {{2, 2}, {1, 1}, {0, 0}, {-1, kWriteFailed}, {-100, kWriteFailed}};
  for (const auto& row : rows) {
    auto device = std::make_shared<ScriptedDevice>();
    device->writeResult = row.platform;
    const std::uint8_t report[2] = {0x00, 0x03};
    EXPECT_EQ(WriteReport(device, report, 2), row.result) << "platform " << row.platform;
    EXPECT_EQ(device->written, (std::vector<std::uint8_t>{0x00, 0x03}));
  }
}

}  // namespace
}  // namespace lr51
