#pragma once
// The hold an exchange on the parameter interface has on its instrument. Every open
// interface receives every input report, so while one program waits for the answer to
// its command, no other program of the suite may send one: the answer would reach both,
// and nothing in it names its command.
//
// The lock is an advisory lock (flock) on a file named after the instrument in the
// suite's runtime folder. It is held by an open file of its own, so two exchanges of one
// process exclude each other as two programs do, and it goes with the file: when the
// holder lets go, and when its process dies, however it dies.

#include <chrono>
#include <string>
#include <string_view>

namespace lr51 {

class InstrumentLock {
 public:
  // Takes the lock of the instrument whose serial string is `serial`, waiting at most
  // `wait` for another holder to let go. Holds nothing when the lock could not be had in
  // that time or its file cannot be made in a folder private to this user.
  static InstrumentLock Take(std::u16string_view serial, std::chrono::milliseconds wait);

  InstrumentLock(InstrumentLock&& other) noexcept;
  InstrumentLock& operator=(InstrumentLock&&) = delete;
  InstrumentLock(const InstrumentLock&) = delete;
  InstrumentLock& operator=(const InstrumentLock&) = delete;
  ~InstrumentLock();  // lets go

  bool Held() const { return fd_ >= 0; }

  // Why the lock of `serial` cannot be had at this moment, in words for the user: the
  // folder's reason when its file cannot be made, or that another program holds it.
  // Empty when it could be had (it is let go again at once). For the message of an
  // exchange that failed as not written.
  static std::string Problem(std::u16string_view serial);

 private:
  explicit InstrumentLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The lock file of an instrument: <runtime folder>/instrument-<serial>.lock, the serial's
// letters and digits as they are and every other unit spelled as _XXXX.
std::string InstrumentLockPath(std::u16string_view serial);

// The file whose lock is the turn of the program waiting for the instrument's lock:
// instrument-<serial>.turn beside it.
std::string InstrumentLockTurnPath(std::u16string_view serial);

}  // namespace lr51
