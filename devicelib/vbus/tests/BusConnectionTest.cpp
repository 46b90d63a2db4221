// A client's connection to the bus is bounded in time at every step: a service that
// takes no connection, or takes one and never answers, costs it the bound and a reason.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/VirtualBusPlatform.h"

namespace lr51::vbus {
namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

// A socket that listens and never takes a connection in: a service that is hung.
class HungService : public ::testing::Test {
 protected:
  HungService() {
    char pattern[] = "/tmp/lr51-hung-XXXXXX";
    root_ = mkdtemp(pattern);
    path_ = root_ + "/bus.sock";
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd_, 0), 0);
  }
  ~HungService() override {
    close(fd_);
    std::filesystem::remove_all(root_);
  }
  std::string root_;
  std::string path_;
  int fd_ = -1;
};

TEST_F(HungService, AConnectThatIsNeverTakenInEndsAtItsBoundWithTheReason) {
  // The backlog fills; the connect after that waits for room.
  std::vector<std::unique_ptr<BusConnection>> queued;
  std::string why;
  for (int i = 0; i < 8; ++i) {
    const auto began = steady_clock::now();
    auto c = BusConnection::Connect(path_, 200ms, &why);
    const auto took = steady_clock::now() - began;
    if (!c) {
      EXPECT_GE(took, 150ms);
      EXPECT_LT(took, 1s);
      EXPECT_EQ(why, "lr51-sim at " + path_ + " took no connection within 200 ms");
      return;
    }
    queued.push_back(std::move(c));
  }
  ADD_FAILURE() << "every connect was taken into the backlog";
}

TEST_F(HungService, AListingOfAServiceThatNeverAnswersEndsWithinASecondAndSaysWhy) {
  VirtualBusPlatform bus(path_);
  const auto began = steady_clock::now();
  const auto listed = bus.ListInterfaces();
  EXPECT_LT(steady_clock::now() - began, 1500ms);
  ASSERT_TRUE(listed.has_value());
  EXPECT_TRUE(listed->empty());
  EXPECT_EQ(bus.Problem(), "lr51-sim at " + path_ + " did not answer within 1000 ms");
}

// Regression: with the fallback folder /tmp/lumenrider51-<uid> made by another user, the
// tools said only that no instrument was found.
TEST(BusFolder, AFolderOfAnotherUserIsNotUsedAndTheListingSaysWhose) {
  char pattern[] = "/tmp/lr51-foreign-XXXXXX";
  const std::string root = mkdtemp(pattern);
  // As root a folder is given away; anybody else finds one of root's.
  std::string folder = "/tmp";
  if (geteuid() == 0) {
    folder = root + "/lumenrider51";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // Root in a user namespace that maps no other user (a rootless container) cannot.
    if (chown(folder.c_str(), 65534, 65534) != 0) {
      const int error = errno;
      std::filesystem::remove_all(root);
      GTEST_SKIP() << "no other user to give " << folder << " to: chown: " << std::strerror(error);
    }
  }
  VirtualBusPlatform bus(folder + "/bus.sock");
  const auto listed = bus.ListInterfaces();
  ASSERT_TRUE(listed.has_value());
  EXPECT_TRUE(listed->empty());
  const std::string owner = "(uid " + std::to_string(geteuid() == 0 ? 65534 : 0) + ")";
  EXPECT_EQ(bus.Problem().rfind(folder + " is not private to this user: it belongs to ", 0), 0u)
      << bus.Problem();
  EXPECT_EQ(bus.Problem().substr(bus.Problem().size() - owner.size()), owner) << bus.Problem();
  std::filesystem::remove_all(root);
}

// Regression: a runtime folder of mode 0777 was taken as it was, and only the suite's
// folder inside it checked, although anybody could move that folder away. The listing
// names the reason, whether the suite's folder is there yet or not.
TEST(BusFolder, ARuntimeFolderOthersMayWriteToIsNotUsedAndTheListingSaysWhy) {
  char pattern[] = "/tmp/lr51-shared-XXXXXX";
  const std::string runtime = mkdtemp(pattern);
  ASSERT_EQ(chmod(runtime.c_str(), 0777), 0);
  const std::string folder = runtime + "/lumenrider51";
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there ? "the suite's folder is there" : "no folder yet");
    if (there) {
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    VirtualBusPlatform bus(folder + "/bus.sock");
    const auto listed = bus.ListInterfaces();
    ASSERT_TRUE(listed.has_value());
    EXPECT_TRUE(listed->empty());
    EXPECT_EQ(bus.Problem(), folder + " is not private to this user: others may write to " +
                                 runtime + ", which holds it, and could move it away (mode 0777, " +
                                 "not sticky)");
  }
  std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace lr51::vbus
