// The emulator's side of umockdev's preload socket, against the preload's side played
// here as the preload does it: send the request, then take the emulation's messages
// until the call's end, writing or handing over memory of "the program" on its word. The
// preload aborts the program on any message it does not expect.

#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "sim/hidraw/HidrawIoctl.h"
#include "sim/hidraw/PreloadWire.h"

namespace lr51::hidraw {
namespace {

using Message = std::array<unsigned long, 3>;

struct CallEnd {
  long result = 0;
  int error = 0;
  int messages = 0;  // messages the emulation sent before the call's end
};

// The preload's side of one call: `request` sent, memory served until the end.
CallEnd PlayPreload(int fd, const Message& request) {
  EXPECT_EQ(send(fd, request.data(), sizeof request, 0), static_cast<ssize_t>(sizeof request));
  CallEnd end;
  for (;;) {
    Message m{};
    if (recv(fd, m.data(), sizeof m, MSG_WAITALL) != static_cast<ssize_t>(sizeof m)) {
      ADD_FAILURE() << "the connection ended before the call's end";
      return end;
    }
    ++end.messages;
    auto* at = reinterpret_cast<std::uint8_t*>(m[1]);
    switch (m[0]) {
      case 3:  // the call's end
        end.result = static_cast<long>(m[1]);
        end.error = static_cast<int>(m[2]);
        return end;
      case 5:  // the emulation reads the program's memory
        EXPECT_EQ(send(fd, at, m[2], 0), static_cast<ssize_t>(m[2]));
        break;
      case 6:  // the emulation writes it
        EXPECT_EQ(recv(fd, at, m[2], MSG_WAITALL), static_cast<ssize_t>(m[2]));
        break;
      default:
        ADD_FAILURE() << "a message the preload does not know: " << m[0];
        return end;
    }
  }
}

class PreloadWireTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_.data()), 0); }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  // The program's call on one side, the emulation's answer (`serve`) on the other.
  template <typename Serve>
  CallEnd Call(const Message& request, Serve serve) {
    std::thread emulation([&] {
      const auto received = ReceivePreloadRequest(fds_[1]);
      ASSERT_TRUE(received);
      serve(*received);
    });
    const CallEnd end = PlayPreload(fds_[0], request);
    emulation.join();
    return end;
  }
  std::array<int, 2> fds_{};
};

TEST_F(PreloadWireTest, AReadIsTheReportAndTheEndInOneSend) {
  std::array<std::uint8_t, 64> buffer{};
  buffer.fill(0xEE);
  const std::array<std::uint8_t, 6> report{0x14, 0x00, 0x00, 0x00, 0x04, 0x00};
  const CallEnd end = Call({7, reinterpret_cast<unsigned long>(buffer.data()), buffer.size()},
                           [&](const PreloadRequest& r) {
                             EXPECT_EQ(r.call, PreloadCall::kRead);
                             EXPECT_EQ(r.arg2, buffer.size());
                             EXPECT_TRUE(CompletePreloadCall(fds_[1], 6, 0, r.arg1, report));
                           });
  EXPECT_EQ(end.result, 6);
  EXPECT_EQ(end.messages, 2);  // the write of the report, then the end: no request for memory
  EXPECT_EQ(0, std::memcmp(buffer.data(), report.data(), report.size()));
  EXPECT_EQ(buffer[6], 0xEE) << "written past the report";
}

TEST_F(PreloadWireTest, AWriteTakesTheReportFromTheProgram) {
  const std::array<std::uint8_t, 2> stage{0x00, 0x03};
  std::vector<std::uint8_t> taken(stage.size());
  const CallEnd end = Call({8, reinterpret_cast<unsigned long>(stage.data()), stage.size()},
                           [&](const PreloadRequest& r) {
                             EXPECT_EQ(r.call, PreloadCall::kWrite);
                             EXPECT_TRUE(FetchPreloadMemory(fds_[1], r.arg1, taken));
                             EXPECT_TRUE(CompletePreloadCall(fds_[1], 2, 0));
                           });
  EXPECT_EQ(end.result, 2);
  EXPECT_EQ(taken, std::vector<std::uint8_t>(stage.begin(), stage.end()));
}

TEST_F(PreloadWireTest, IoctlsAnswerAsHidraw) {
  const std::vector<std::uint8_t> descriptor{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0xC0};
  const HidrawDeviceFacts device{descriptor, 0x07C0, 0x1185};
  int size = -1;
  hidraw_report_descriptor wanted{};
  hidraw_devinfo info{};
  const auto address = [](auto& x) { return reinterpret_cast<unsigned long>(&x); };
  struct Row {
    const char* what;
    unsigned long request;
    unsigned long arg;
    std::uint32_t askedSize;  // put into `wanted` first
    long result;
    int error;
  };
  const Row rows[] = {
      {"descriptor size", HIDIOCGRDESCSIZE, address(size), 0, 0, 0},
      {"descriptor", HIDIOCGRDESC, address(wanted), 8, 0, 0},
      {"descriptor longer than it is", HIDIOCGRDESC, address(wanted), 9, -1, EINVAL},
      {"ids", HIDIOCGRAWINFO, address(info), 0, 0, 0},
      {"no buffer", HIDIOCGRAWINFO, 0, 0, -1, EFAULT},
      {"a request hidraw does not know", HIDIOCGFEATURE(9), address(info), 0, -1, ENOTTY},
  };
  for (const Row& row : rows) {
    wanted.size = row.askedSize;
    const CallEnd end = Call({1, row.request, row.arg}, [&](const PreloadRequest& r) {
      EXPECT_EQ(r.call, PreloadCall::kIoctl);
      AnswerHidrawIoctl(fds_[1], r, device);
    });
    EXPECT_EQ(end.result, row.result) << row.what;
    EXPECT_EQ(end.error, row.error) << row.what;
  }
  EXPECT_EQ(size, 8);
  EXPECT_EQ(0, std::memcmp(wanted.value, descriptor.data(), descriptor.size()));
  EXPECT_EQ(info.bustype, 0x03u);
  EXPECT_EQ(static_cast<std::uint16_t>(info.vendor), 0x07C0);
  EXPECT_EQ(static_cast<std::uint16_t>(info.product), 0x1185);
}

TEST_F(PreloadWireTest, AClosedFileIsNoRequest) {
  shutdown(fds_[0], SHUT_WR);  // as the program's close() ends its side
  EXPECT_FALSE(ReceivePreloadRequest(fds_[1]));
}

}  // namespace
}  // namespace lr51::hidraw
