#include "devicelib/system/InstrumentLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "devicelib/system/RuntimeFolder.h"

namespace lr51 {
namespace {

using std::chrono::microseconds;
using std::chrono::steady_clock;

// flock has no timed wait: a lock held by another is asked for again after a pause that
// starts short (an exchange takes well under a millisecond) and grows to a millisecond.
constexpr microseconds kFirstPause{50};
constexpr microseconds kLongestPause{1000};

bool IsPlain(char16_t u) {
  return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// <runtime folder>/instrument-<serial><ending>, the serial's letters and digits as they
// are and every other unit spelled as _XXXX.
std::string InstrumentFilePath(std::u16string_view serial, const char* ending) {
  std::string name = "instrument-";
  for (const char16_t u : serial) {
    if (IsPlain(u)) {
      name += static_cast<char>(u);
    } else {
      char spelled[8];
      std::snprintf(spelled, sizeof spelled, "_%04X", static_cast<unsigned>(u));
      name += spelled;
    }
  }
  return RuntimeFolder() + "/" + name + ending;
}

}  // namespace

std::string InstrumentLockPath(std::u16string_view serial) {
  return InstrumentFilePath(serial, ".lock");
}

std::string InstrumentLockTurnPath(std::u16string_view serial) {
  return InstrumentFilePath(serial, ".turn");
}

InstrumentLock InstrumentLock::Take(std::u16string_view serial, std::chrono::milliseconds wait) {
  const auto asked = steady_clock::now();
  const auto deadline = asked + wait;
  std::string error;
  if (!MakePrivateFolder(RuntimeFolder(), error)) return InstrumentLock(-1);
  const std::string path = InstrumentLockPath(serial);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return InstrumentLock(-1);
  // A waiter asks again only now and then, and the program that has just let go asks at
  // once: it would have the lock back time after time. So whoever waits first holds the
  // turn, and only the holder of the turn asks for the lock: a program that lets go and
  // wants it again waits for the turn behind the one already waiting. A holder of the turn
  // that never goes on (a stopped program) keeps the others in line for half their wait;
  // then they ask for the lock without it.
  const std::string turnPath = InstrumentLockTurnPath(serial);
  const int turn = open(turnPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  const auto withoutTurn = asked + wait / 2;
  bool inTurn = false;
  microseconds pause = kFirstPause;
  for (;;) {
    if (!inTurn && turn >= 0 && flock(turn, LOCK_EX | LOCK_NB) == 0) {
      inTurn = true;
      pause = kFirstPause;
    }
    const auto now = steady_clock::now();
    if (inTurn || turn < 0 || now >= withoutTurn) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (turn >= 0) close(turn);  // the next in line may have its turn
        return InstrumentLock(fd);
      }
      if (errno != EWOULDBLOCK && errno != EINTR) break;
    }
    if (now >= deadline) break;
    std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
  }
  if (turn >= 0) close(turn);
  close(fd);
  return InstrumentLock(-1);
}

std::string InstrumentLock::Problem(std::u16string_view serial) {
  std::string error;
  if (!MakePrivateFolder(RuntimeFolder(), error)) return error;
  const std::string path = InstrumentLockPath(serial);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return path + " cannot be opened: " + std::strerror(errno);
  const bool held = flock(fd, LOCK_EX | LOCK_NB) == 0;
  const int flockError = errno;
  close(fd);
  if (held) return {};
  if (flockError == EWOULDBLOCK) return "another program holds " + path;
  return path + " cannot be locked: " + std::strerror(flockError);
}

InstrumentLock::InstrumentLock(InstrumentLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

// Closing the file lets go of the lock with it.
InstrumentLock::~InstrumentLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace lr51
