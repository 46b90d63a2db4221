// The composite of platforms that MakeSystemPlatform builds: listing order, routing of
// opens and exchange locks, and the merged arrival watch.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "devicelib/system/CompositePlatform.h"

namespace lr51 {
namespace {

using Paths = std::vector<std::string>;

class NullDevice final : public HidDevice {
 public:
  bool GetAttributes(HidAttributes&) override { return false; }
  bool GetProductString(std::u16string&) override { return false; }
  bool GetSerialString(std::u16string&) override { return false; }
  ReadResult Read(std::span<std::uint8_t>, std::chrono::milliseconds) override { return {}; }
  int Write(std::span<const std::uint8_t>) override { return -1; }
};

// Arrivals written into a pipe, one byte each; Dispatch reports "<prefix><byte>".
class PipeArrivals final : public ArrivalSource {
 public:
  PipeArrivals(std::string prefix, int readFd) : prefix_(std::move(prefix)), fd_(readFd) {}
  ~PipeArrivals() override { close(fd_); }
  int PollFd() const override { return fd_; }
  void Dispatch(const Callback& onArrival) override {
    pollfd ready{fd_, POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0 && read(fd_, &c, 1) == 1) {
      const std::string name = prefix_ + c;
      onArrival(std::u16string(name.begin(), name.end()));
    }
  }

 private:
  std::string prefix_;
  int fd_;
};

// A lock that tells whose it is and for which serial (as its problem).
class NamedLock final : public ExchangeLock {
 public:
  explicit NamedLock(std::string name) : name_(std::move(name)) {}
  std::unique_ptr<Hold> Take(std::chrono::milliseconds) override { return nullptr; }
  std::string Problem() override { return name_; }

 private:
  std::string name_;
};

struct Member {
  std::optional<Paths> listing{};
  Paths opens{};            // paths it can open
  Paths* opened = nullptr;  // where it notes each open it was asked for
  int arrivalFd = -1;       // read end of its arrival pipe; -1: cannot watch
  std::string name{};
};

class StubPlatform final : public HidPlatform {
 public:
  explicit StubPlatform(Member member) : m_(std::move(member)) {}
  std::optional<Paths> ListInterfaces() override { return m_.listing; }
  DeviceHandle Open(const std::string& path, OpenMode) override {
    if (m_.opened != nullptr) m_.opened->push_back(m_.name + ":" + path);
    if (std::find(m_.opens.begin(), m_.opens.end(), path) == m_.opens.end()) return {};
    return std::make_shared<NullDevice>();
  }
  std::unique_ptr<ArrivalSource> WatchArrivals() override {
    if (m_.arrivalFd < 0) return nullptr;
    return std::make_unique<PipeArrivals>(m_.name + ":", m_.arrivalFd);
  }
  std::shared_ptr<ExchangeLock> ExchangeLockOf(const std::string& path,
                                               std::u16string_view serial) override {
    if (std::find(m_.opens.begin(), m_.opens.end(), path) == m_.opens.end()) return nullptr;
    return std::make_shared<NamedLock>(m_.name + ":" + std::string(serial.begin(), serial.end()));
  }
  std::string RaiseReadingPriority() override { return m_.name; }

 private:
  Member m_;
};

CompositePlatform Compose(std::vector<Member> members) {
  std::vector<std::unique_ptr<HidPlatform>> platforms;
  for (auto& m : members) platforms.push_back(std::make_unique<StubPlatform>(std::move(m)));
  return CompositePlatform(std::move(platforms));
}

TEST(CompositePlatform, ListsTheMembersInOrderAndFailsOnlyWhenAllFail) {
  struct Row {
    const char* name;
    std::optional<Paths> first;
    std::optional<Paths> second;
    std::optional<Paths> expected;
  };
  const Row rows[] = {
      {"both", Paths{"/dev/hidraw0", "/dev/hidraw1"}, Paths{"vbus:1"},
       Paths{"/dev/hidraw0", "/dev/hidraw1", "vbus:1"}},
      {"first cannot list", std::nullopt, Paths{"vbus:1"}, Paths{"vbus:1"}},
      {"both empty", Paths{}, Paths{}, Paths{}},
      {"none can list", std::nullopt, std::nullopt, std::nullopt},
      {"a path listed twice", Paths{"x"}, Paths{"x", "y"}, Paths{"x", "y"}},
  };
  for (const Row& row : rows) {
    auto platform = Compose({{.listing = row.first}, {.listing = row.second}});
    EXPECT_EQ(platform.ListInterfaces(), row.expected) << row.name;
  }
}

TEST(CompositePlatform, OpensThroughTheMemberThatListedThePath) {
  Paths opened;
  auto platform = Compose({
      {.listing = Paths{"/dev/hidraw0"},
       .opens = {"/dev/hidraw0", "vbus:1"},
       .opened = &opened,
       .name = "hid"},
      {.listing = Paths{"vbus:1"}, .opens = {"vbus:1"}, .opened = &opened, .name = "bus"},
  });
  ASSERT_TRUE(platform.ListInterfaces());
  EXPECT_TRUE(platform.Open("vbus:1", OpenMode::kWorking));
  EXPECT_TRUE(platform.Open("/dev/hidraw0", OpenMode::kProbe));
  EXPECT_EQ(opened, (Paths{"bus:vbus:1", "hid:/dev/hidraw0"}));

  // A path never listed is offered to each member in turn.
  opened.clear();
  EXPECT_FALSE(platform.Open("/dev/hidraw9", OpenMode::kProbe));
  EXPECT_EQ(opened, (Paths{"hid:/dev/hidraw9", "bus:/dev/hidraw9"}));
}

// An instrument's exchange lock is the one of the member that listed its parameter
// interface: a real instrument's must exclude every program on its hidraw nodes, whatever
// another member would give.
TEST(CompositePlatform, HandsOutTheLockOfTheMemberThatListedThePath) {
  auto platform = Compose({
      {.listing = Paths{"/dev/hidraw0"}, .opens = {"/dev/hidraw0", "vbus:1"}, .name = "hid"},
      {.listing = Paths{"vbus:1"}, .opens = {"vbus:1", "vbus:9"}, .name = "bus"},
  });
  ASSERT_TRUE(platform.ListInterfaces());
  const auto whose = [&](const std::string& path) {
    const auto lock = platform.ExchangeLockOf(path, u"FFFF0001");
    return lock ? lock->Problem() : std::string("none");
  };
  EXPECT_EQ(whose("vbus:1"), "bus:FFFF0001");
  EXPECT_EQ(whose("/dev/hidraw0"), "hid:FFFF0001");
  // A path never listed gets the first lock a member gives.
  EXPECT_EQ(whose("vbus:9"), "bus:FFFF0001");
  EXPECT_EQ(whose("/dev/hidraw9"), "none");
  // One process asks for a reading thread's priority once, through the first member.
  EXPECT_EQ(platform.RaiseReadingPriority(), "hid");
}

TEST(CompositePlatform, MergesTheArrivalsOfItsMembers) {
  int first[2];
  int second[2];
  ASSERT_EQ(pipe(first), 0);
  ASSERT_EQ(pipe(second), 0);
  auto platform = Compose({{.arrivalFd = first[0], .name = "hid"},
                           {.arrivalFd = -1, .name = "none"},
                           {.arrivalFd = second[0], .name = "bus"}});
  const auto arrivals = platform.WatchArrivals();
  ASSERT_TRUE(arrivals);
  pollfd watch{arrivals->PollFd(), POLLIN, 0};
  EXPECT_EQ(poll(&watch, 1, 0), 0) << "nothing has arrived yet";

  ASSERT_EQ(write(second[1], "7", 1), 1);
  ASSERT_EQ(write(first[1], "3", 1), 1);
  EXPECT_EQ(poll(&watch, 1, 0), 1);
  std::vector<std::u16string> names;
  arrivals->Dispatch([&](const std::u16string& name) { names.push_back(name); });
  EXPECT_EQ(names, (std::vector<std::u16string>{u"hid:3", u"bus:7"}));
  EXPECT_EQ(poll(&watch, 1, 0), 0) << "everything waiting was dispatched";

  // A member whose descriptor hangs up is dropped from the watch, not polled for ever.
  close(second[1]);
  EXPECT_EQ(poll(&watch, 1, 0), 1);
  arrivals->Dispatch([](const std::u16string&) {});
  EXPECT_EQ(poll(&watch, 1, 0), 0);
  close(first[1]);
}

TEST(CompositePlatform, NoWatchWhenNoMemberCanWatch) {
  auto platform = Compose({{.name = "a"}, {.name = "b"}});
  EXPECT_EQ(platform.WatchArrivals(), nullptr);
}

}  // namespace
}  // namespace lr51
