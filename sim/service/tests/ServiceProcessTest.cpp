// lr51-sim as a process of its own, where what the system gives it runs out: a burst of
// connects is taken in whole, and out of descriptors it neither spins nor leaves a client
// hanging, and it serves again as soon as a descriptor is free.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/VirtualBusPlatform.h"
#include "sim/service/tests/ServiceFixture.h"

extern char** environ;

namespace lr51::vbus {
namespace {

using std::chrono::steady_clock;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// User and system time of a process so far, in seconds.
double CpuSeconds(pid_t pid) {
  const std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::size_t OpenDescriptors(pid_t pid) {
  const auto folder = "/proc/" + std::to_string(pid) + "/fd";
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator()));
}

// Descriptors for this process up to `wanted`, as far as its hard limit allows: how many.
rlim_t RaiseDescriptorLimit(rlim_t wanted) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::max(limit.rlim_cur, std::min(limit.rlim_max, wanted));
  setrlimit(RLIMIT_NOFILE, &limit);
  return limit.rlim_cur;
}

// `count` connections made at once, non-blocking, to the service at `socketPath`; the
// connects it refused are counted in `refused`.
std::vector<std::unique_ptr<BusConnection>> ConnectAtOnce(const std::string& socketPath,
                                                          std::size_t count, std::size_t& refused) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  std::vector<std::unique_ptr<BusConnection>> burst;
  refused = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ++refused;
      close(fd);
      continue;
    }
    burst.push_back(std::make_unique<BusConnection>(fd));
  }
  return burst;
}

class ServiceProcessTest : public ::testing::Test {
 protected:
  ServiceProcessTest() {
    char pattern[] = "/tmp/lr51-sim-test-XXXXXX";
    root_ = mkdtemp(pattern);
    socketPath_ = root_ + "/lumenrider51/bus.sock";
  }
  ~ServiceProcessTest() override {
    if (pid_ > 0) {
      kill(pid_, SIGINT);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(root_);
  }

  void StartSim(const std::vector<std::string>& options = {}) {
    const std::string out = root_ + "/sim.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {LR51_SIM_PROGRAM, "--socket", socketPath_};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_TRUE(Eventually([&] { return ReadFile(out).find("ready") != std::string::npos; }))
        << ReadFile(out);
  }

  std::string root_;
  std::string socketPath_;
  pid_t pid_ = -1;
};

// Regression: with a backlog of 64 and one accept a pass, 354 of 500 connects were refused.
TEST_F(ServiceProcessTest, ABurstOf500ConnectsIsTakenInWhole) {
  constexpr std::size_t kBurst = 500;
  ASSERT_GT(RaiseDescriptorLimit(4096), kBurst + 64) << "too few descriptors for the test itself";
  StartSim();
  std::size_t refused = 0;
  auto burst = ConnectAtOnce(socketPath_, kBurst, refused);
  EXPECT_EQ(refused, 0u);
  ASSERT_EQ(burst.size() + refused, kBurst);
  // And each of them is served.
  for (auto& c : burst) ASSERT_TRUE(c->Send(Message(MessageType::kList)));
  std::size_t answered = 0;
  for (auto& c : burst) {
    BusMessage answer;
    if (c->Receive(answer, kDeadline) == ReceiveStatus::kOk &&
        answer.type == MessageType::kListReply && answer.paths.size() == 2) {
      ++answered;
    }
  }
  EXPECT_EQ(answered, burst.size());
}

// Regression: 1500 connections at once beside a streaming reader made lr51-sim drop some
// 190 of its reports at 2000 a second (5000 beside lr51 log at 20000 a second: 2175): the
// loop took every connection in one go, and each time its descriptor table grew, the
// kernel waited some 30 ms for a grace period in the middle of it. The reports go out on
// a thread of their own, and the table has its size from the start.
TEST_F(ServiceProcessTest, ABurstOfConnectionsCostsAStreamingReaderNothing) {
  constexpr std::size_t kBurst = 1500;
  if (RaiseDescriptorLimit(kBurst + 256) < kBurst + 64) {
    GTEST_SKIP() << "this process may not have the " << kBurst + 64 << " descriptors it needs";
  }
  StartSim({"--rate", "2000", "--stats"});
  VirtualBusPlatform bus(socketPath_);
  DeviceTable table;
  ASSERT_EQ(FindDevices(bus, table), 1);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> readings{0};
  std::thread reader([&] {
    while (!stop && ReadMeasurement(table) == kMeasurementReportLength) ++readings;
  });
  ASSERT_TRUE(Eventually([&] { return readings > 200; }));
  std::size_t refused = 0;
  auto burst = ConnectAtOnce(socketPath_, kBurst, refused);
  std::size_t answered = 0;
  for (auto& c : burst) {
    if (c->Exchange(Message(MessageType::kList), MessageType::kListReply, kDeadline) ||
        !c->Refusal().empty()) {
      ++answered;
    }
  }
  const std::size_t connected = burst.size();
  burst.clear();
  const std::uint64_t after = readings;
  EXPECT_TRUE(Eventually([&] { return readings > after + 200; }));
  stop = true;
  reader.join();
  EXPECT_EQ(connected + refused, kBurst);
  EXPECT_EQ(answered, connected) << "every connection answered, or told why it is not served";
  EXPECT_EQ(table.entries[0].measurementHandle.Load()->DroppedReports(), 0u);
  CloseDevices(table);
  // And as the service counted them: the reader's line of its figures.
  kill(pid_, SIGINT);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  const std::string stats = ReadFile(root_ + "/sim.out");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      stats, m, std::regex(R"(MI_00: (\d+) reports made, (\d+) delivered, (\d+) dropped, [1-9])")))
      << stats;
  EXPECT_EQ(m[3], "0") << m[0];
}

// Regression: at the descriptor limit the service retried accept at once, at 112 % of a
// core, and `lr51 list` hung in its connect.
TEST_F(ServiceProcessTest, OutOfDescriptorsItWaitsForOneAndAClientGivesUpWithinASecond) {
  StartSim();
  // Room for a few connections more, no more.
  rlimit old{};
  ASSERT_EQ(prlimit(pid_, RLIMIT_NOFILE, nullptr, &old), 0);
  const rlimit lowered{OpenDescriptors(pid_) + 4, old.rlim_max};
  ASSERT_EQ(prlimit(pid_, RLIMIT_NOFILE, &lowered, nullptr), 0);
  std::vector<std::unique_ptr<BusConnection>> held;
  for (int i = 0; i < 40; ++i) {
    held.push_back(BusConnection::Connect(socketPath_));
    ASSERT_NE(held.back(), nullptr) << i;
  }

  const double before = CpuSeconds(pid_);
  std::this_thread::sleep_for(1s);  // a spinning service burns this second
  EXPECT_LT(CpuSeconds(pid_) - before, 0.3);

  VirtualBusPlatform bus(socketPath_);
  const auto began = steady_clock::now();
  const auto listed = bus.ListInterfaces();
  EXPECT_LT(steady_clock::now() - began, 2500ms);
  ASSERT_TRUE(listed.has_value());
  EXPECT_TRUE(listed->empty());
  EXPECT_NE(bus.Problem().find("did not answer within 1000 ms"), std::string::npos)
      << bus.Problem();

  held.clear();
  EXPECT_TRUE(Eventually([&] { return bus.ListInterfaces()->size() == 2; })) << bus.Problem();
}

}  // namespace
}  // namespace lr51::vbus
