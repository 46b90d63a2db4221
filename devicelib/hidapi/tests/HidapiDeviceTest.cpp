// The hidapi device's own logic against the fake hidapi: result mapping, report ids,
// slicing, serialisation and lifetime.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <thread>

#include "devicelib/hidapi/HidapiDevice.h"
#include "devicelib/hidapi/HidapiPlatform.h"
#include "devicelib/hidapi/tests/FakeHidSystem.h"

namespace lr51::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr char kPath[] = "/dev/hidraw7";
constexpr std::wstring_view kHangUp =
    L"hid_read_timeout: unexpected poll error (device disconnected)";

class HidapiDeviceTest : public ::testing::Test {
 protected:
  DeviceHandle OpenWorking(FakeDeviceSetup setup = {}) {
    fake->AddDevice(kPath, std::move(setup));
    return platform.Open(kPath, OpenMode::kWorking);
  }

  std::shared_ptr<FakeHidSystem> fake = std::make_shared<FakeHidSystem>();
  HidapiPlatform platform{fake};
};

// --- reads: what hid_read_timeout gives, and what the library sees

struct ReadCase {
  const char* name;
  std::vector<FakeRead> script;
  std::size_t bufferSize;
  std::chrono::milliseconds wait;
  bool nodeStays;
  ReadStatus status;
  Bytes expected;  // the whole report as the library sees it
  int reads = -1;  // calls into hidapi, when it matters
};

class ReadMapping : public HidapiDeviceTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadMapping, GivesTheLibrarysStatusAndReport) {
  const ReadCase& c = GetParam();
  DeviceHandle device = OpenWorking();
  ASSERT_TRUE(device);
  fake->SetNodePresent(kPath, c.nodeStays);
  for (const auto& read : c.script) fake->QueueRead(kPath, read);

  Bytes buffer(c.bufferSize, 0xEE);
  const ReadResult result = device->Read(buffer, c.wait);

  EXPECT_EQ(result.status, c.status);
  ASSERT_EQ(result.bytes, c.expected.size());
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<long>(result.bytes)), c.expected);
  if (c.reads >= 0) {
    EXPECT_EQ(fake->RecordOf(kPath).reads, c.reads);
  }
}

// clang-format off
const ReadCase kReadCases[] = {
    {"MeasurementReportGetsItsIdByteBack",
     {FakeRead::Report({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})}, 7, 1000ms, true, ReadStatus::kOk,
     {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}},
    {"LongerReportIsCutToTheBuffer", {FakeRead::Report({1, 2, 3, 4})}, 3, 1000ms, true,
     ReadStatus::kOk, {0x00, 1, 2}},
    {"NothingWithinTheWaitIsATimeout", {}, 7, 30ms, true, ReadStatus::kTimeout, {}},
    {"ZeroWaitLooksOnceWithoutWaiting", {}, 7, 0ms, true, ReadStatus::kTimeout, {}, 1},
    {"NoDeviceIsEndOfFile", {FakeRead::Failure(ENODEV, L"hid_read_timeout: No such device")}, 7,
     1000ms, true, ReadStatus::kEndOfFile, {}},
    {"IoErrorOfAnUnpluggedNodeIsEndOfFile",
     {FakeRead::Failure(EIO, L"hid_read_timeout: Input/output error")}, 7, 1000ms, true,
     ReadStatus::kEndOfFile, {}},
    {"HangUpOfThePollIsEndOfFile", {FakeRead::Failure(0, std::wstring(kHangUp))}, 7, 1000ms, true,
     ReadStatus::kEndOfFile, {}},
    {"FailureAfterTheNodeWentIsEndOfFile", {FakeRead::Failure(EBADF, L"Bad file descriptor")}, 7,
     1000ms, false, ReadStatus::kEndOfFile, {}},
    {"OtherFailureIsError", {FakeRead::Failure(EBADF, L"Bad file descriptor")}, 7, 1000ms, true,
     ReadStatus::kError, {}},
    {"InterruptedWaitGoesOnWaiting",
     {FakeRead::Failure(EINTR, L"Interrupted system call"), FakeRead::Report({0x01})}, 7, 1000ms,
     true, ReadStatus::kOk, {0x00, 0x01}, 2},
    {"BufferWithoutRoomForAReportIsAnErrorUntried", {FakeRead::Report({1})}, 1, 1000ms, true,
     ReadStatus::kError, {}, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Hidraw, ReadMapping, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HidapiDeviceTest, ReadWaitsInShortSlicesUntilTheBound) {
  DeviceHandle device = OpenWorking();
  std::array<std::uint8_t, 7> buffer{};
  EXPECT_EQ(device->Read(buffer, 100ms).status, ReadStatus::kTimeout);
  const auto slices = fake->RecordOf(kPath).sliceMs;
  EXPECT_GE(slices.size(), 2u) << "a 100 ms wait is more than one 10 ms slice";
  for (const int ms : slices) {
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, kReadSlice.count());
  }
}

// --- writes: the report goes out as the library built it, id byte first

TEST_F(HidapiDeviceTest, WriteHandsTheReportWithItsIdByteToHidapi) {
  DeviceHandle device = OpenWorking();
  Bytes command(65, 0x00);
  command[1] = 0x42;
  const Bytes reports[] = {{0x00, 0x08}, command};
  for (const Bytes& report : reports) {
    EXPECT_EQ(device->Write(report), static_cast<int>(report.size()));
    EXPECT_EQ(fake->RecordOf(kPath).written.back(), report);
  }
}

TEST_F(HidapiDeviceTest, FailedOrEmptyWriteIsNegative) {
  DeviceHandle device = OpenWorking();
  EXPECT_LT(device->Write({}), 0);
  EXPECT_TRUE(fake->RecordOf(kPath).written.empty()) << "an empty report never reaches hidapi";
  fake->SetWriteResult(kPath, -1);
  const Bytes report{0x00, 0x08};
  EXPECT_LT(device->Write(report), 0);
}

// --- threads

// The window thread writes the set-amplification report while a worker waits for a
// measurement report on the same device: the write must get through within one slice,
// not after the whole pending read.
TEST_F(HidapiDeviceTest, WriteDuringAPendingReadWaitsAtMostOneSlice) {
  DeviceHandle device = OpenWorking();
  ReadResult result;
  std::array<std::uint8_t, 3> buffer{};
  std::thread worker([&] { result = device->Read(buffer, 5000ms); });

  const Bytes report{0x00, 0x10};
  for (int round = 1; round <= 5; ++round) {
    fake->AwaitReads(kPath, fake->RecordOf(kPath).reads + 1);  // the read is waiting
    const int readsBefore = fake->RecordOf(kPath).reads;
    EXPECT_EQ(device->Write(report), 2);
    EXPECT_LE(fake->RecordOf(kPath).readsWhenWriteCame - readsBefore, 1)
        << "write " << round << " waited for more than the slice in progress";
  }
  fake->QueueRead(kPath, FakeRead::Report({0x11, 0x22}));
  worker.join();

  EXPECT_EQ(result.status, ReadStatus::kOk) << "the read went on waiting around the writes";
  EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), (Bytes{0x00, 0x11, 0x22}));
  EXPECT_EQ(fake->RecordOf(kPath).written.size(), 5u);
  EXPECT_EQ(fake->Overlaps(), 0);
}

TEST_F(HidapiDeviceTest, CallsFromSeveralThreadsNeverOverlapOnTheDevice) {
  DeviceHandle device = OpenWorking();
  fake->AnswerEveryWrite(kPath, {0x01});
  constexpr int kRounds = 20;
  std::thread reader([&] {
    std::array<std::uint8_t, 7> buffer{};
    for (int i = 0; i < kRounds; ++i) device->Read(buffer, 15ms);
  });
  std::thread writer([&] {
    const Bytes report{0x00, 0x04};
    for (int i = 0; i < kRounds; ++i) device->Write(report);
  });
  std::thread asker([&] {
    for (int i = 0; i < kRounds; ++i) {
      HidAttributes attributes;
      std::u16string text;
      device->GetAttributes(attributes);
      device->GetProductString(text);
      device->GetSerialString(text);
    }
  });
  reader.join();
  writer.join();
  asker.join();
  EXPECT_EQ(fake->Overlaps(), 0);
}

// A window closed during a measurement drops the table's handle while the worker is
// still inside the read: the device must stay open until that read returns.
TEST_F(HidapiDeviceTest, CloseWaitsForTheReadInFlight) {
  DeviceHandle handle = OpenWorking();
  HidDevice* device = handle.get();
  ReadResult result;
  std::array<std::uint8_t, 7> buffer{};
  std::thread worker([&] { result = device->Read(buffer, 5000ms); });
  fake->AwaitReads(kPath, 1);

  handle.reset();  // the last reference outside the read
  EXPECT_EQ(fake->RecordOf(kPath).closes, 0);

  fake->QueueRead(kPath, FakeRead::Report({1, 2, 3, 4, 5, 6}));
  worker.join();
  EXPECT_EQ(result.status, ReadStatus::kOk);
  EXPECT_EQ(fake->RecordOf(kPath).closes, 1);
  EXPECT_EQ(fake->UseAfterClose(), 0);
}

TEST_F(HidapiDeviceTest, ClosesOnceWhenTheLastReferenceGoesEvenAfterThePlatform) {
  auto platformFirst = std::make_unique<HidapiPlatform>(fake);
  fake->AddDevice(kPath, {});
  DeviceHandle first = platformFirst->Open(kPath, OpenMode::kWorking);
  DeviceHandle second = first;
  platformFirst.reset();
  first.reset();
  EXPECT_EQ(fake->RecordOf(kPath).closes, 0);
  const Bytes report{0x00, 0x04};
  EXPECT_EQ(second->Write(report), 2);
  second.reset();
  EXPECT_EQ(fake->RecordOf(kPath).closes, 1);
}

}  // namespace
}  // namespace lr51::test
