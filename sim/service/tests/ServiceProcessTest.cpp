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

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

  void StartSim() {
    const std::string out = root_ + "/sim.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {LR51_SIM_PROGRAM, "--socket", socketPath_};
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
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
  setrlimit(RLIMIT_NOFILE, &limit);
  ASSERT_GT(limit.rlim_cur, kBurst + 64) << "too few descriptors for the test itself";
  StartSim();

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
  std::vector<std::unique_ptr<BusConnection>> burst;
  std::size_t refused = 0;
  for (std::size_t i = 0; i < kBurst; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ++refused;
      close(fd);
      continue;
    }
    burst.push_back(std::make_unique<BusConnection>(fd));
  }
  EXPECT_EQ(refused, 0u);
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
