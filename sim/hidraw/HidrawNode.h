#pragma once
// One emulated /dev/hidrawN node: it answers what a program does with the node as hidraw
// does. The program opens the node through umockdev's preload, which connects the file to
// this node's socket and hands every read(), write() and ioctl() on it over (PreloadWire).
//
// Open files. Every open file of the node is one working handle of the instrument's
// interface, so each has its own queue of input reports (the model's queue, as deep as
// hidraw's) and its own copy of every report, answers included; what a full queue cannot
// take is dropped (the newest) and counted for that file. Each write() is one output
// report to the model. HIDIOCGRDESCSIZE, HIDIOCGRDESC and HIDIOCGRAWINFO answer from the
// node's report descriptor and ids; every other request gets ENOTTY. A close() ends the
// file's connection, and the file with it: it takes no report after that.
//
// Waking. The node file is a link to a pty of the emulation. hidapi waits in poll() on
// it, which the preload does not see, so the emulation keeps one byte in the pty while
// any open file of the node has a report waiting and takes it back once none has: a
// program that is alone on the node wakes exactly when it has a report. Beside another
// open file it may wake for that one's report; its read() then ends at once with EAGAIN
// (hidapi: nothing read), as a read after a poll() that found nothing. A read that comes
// back within kWaitLoop of such an empty one is hidapi's wait going on: it waits up to
// kReadHold for a report of its own (hidraw would block until one came) and then ends
// with EAGAIN too.
//
// Unplugging. Every reader of the node wakes, a read waiting or made afterwards ends
// with EIO and a write with ENODEV, as hidraw does for a device that is gone; files
// opened before a plug-in stay dead after it. The pty is not hung up while a file of it
// is open: a program that opened the node as a session leader has the pty as its
// terminal, and would get SIGHUP.
//
// Threads. The bus's loop takes the connections (Accept), their calls (Handle) and
// serves the waiting reads (Serve); Plug and Unplug come from the control thread.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimHandle.h"
#include "sim/SimInstrument.h"
#include "sim/hidraw/PreloadWire.h"

namespace lr51::hidraw {

inline constexpr std::chrono::milliseconds kReadHold{10};
inline constexpr std::chrono::milliseconds kWaitLoop{5};

// What one open file of a node was sent and what its reader took.
struct OpenFileCounts {
  std::string path;
  std::uint64_t made = 0;       // reports the interface sent while the file was open
  std::uint64_t delivered = 0;  // put into the file's queue
  std::uint64_t dropped = 0;    // lost because the queue was full
  std::uint64_t read = 0;       // taken by read()
};

// What a node serves: an instrument's interface, or an interface that sends nothing
// (a foreign device, an interface of another product name).
struct NodeFunction {
  SimInstrument* instrument = nullptr;  // nullptr: nothing to read
  SimInterface interface = SimInterface::kMeasurement;
  std::vector<std::uint8_t> descriptor;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

class HidrawNode {
 public:
  // `wake` is called (from any thread) when the loop should look at this node soon.
  // With `logWrites`, every report written is printed on standard output.
  HidrawNode(std::string devnode, NodeFunction function, std::function<void()> wake,
             bool logWrites);
  ~HidrawNode();  // closes every connection
  HidrawNode(const HidrawNode&) = delete;
  HidrawNode& operator=(const HidrawNode&) = delete;

  const std::string& Devnode() const { return devnode_; }

  // Listens on `socketPath`, where the preload connects every file opened on the node
  // (once). Every user may connect: the node's own mode says who may open it.
  bool Listen(const std::string& socketPath, std::string& error);
  int ListenerFd() const { return listener_; }
  // Takes the files opened since; their connections, for the loop to watch.
  std::vector<int> Accept();
  // Answers the call waiting on connection `fd`. False when the file is closed: the
  // connection is closed then, and the loop stops watching it.
  bool Handle(int fd);

  // A new pty for a plug-in: its slave's path and device number, with the owner and
  // mode asked for (nullopt: leave as made). False with the reason when it cannot be had.
  bool Plug(std::optional<uid_t> owner, std::optional<gid_t> group, mode_t mode,
            std::string& error);
  const std::string& PtyPath() const { return ptyPath_; }
  dev_t PtyDevice() const { return ptyDevice_; }
  // The instrument is gone: waiting reads end with EIO, and so does every read after.
  void Unplug();

  // Answers the waiting reads that have a report now or whose hold is over, and keeps
  // the pty's byte as the queues say. The earliest hold still running, if any.
  std::optional<std::chrono::steady_clock::time_point> Serve(
      std::chrono::steady_clock::time_point now);

  // Every file opened so far, closed ones too, in the order they were opened.
  std::vector<OpenFileCounts> Counts() const;

 private:
  struct OpenFile;
  void Read(OpenFile& file, const PreloadRequest& request);
  void Write(OpenFile& file, const PreloadRequest& request);
  void Ioctl(OpenFile& file, const PreloadRequest& request);
  // Takes a closed file out of the table, keeps its counts and closes its connection;
  // under mutex_. Gives its handle back, to be let go of outside the lock: the model
  // takes its own.
  std::shared_ptr<SimHandle> ForgetLocked(int fd);
  // Completes `file`'s waiting read when it can be answered now; under mutex_.
  bool AnswerLocked(OpenFile& file);
  void KeepWakeLocked();
  void ClosePtyLocked();
  void CloseRetiredLocked();  // the ptys of unplugs that no file and no session uses any more
  OpenFileCounts CountsOf(const OpenFile& file) const;

  const std::string devnode_;
  const NodeFunction function_;
  const std::function<void()> wake_;
  const bool logWrites_;
  int listener_ = -1;

  mutable std::mutex mutex_;
  std::map<int, std::shared_ptr<OpenFile>> files_;  // by connection
  std::vector<std::shared_ptr<OpenFile>> opened_;   // every file ever opened, for the counts
  std::uint64_t generation_ = 0;                    // one for each plug-in
  bool plugged_ = false;
  int master_ = -1;
  int slave_ = -1;  // the emulation's own end, from which the wake byte is taken back
  bool awake_ = false;
  struct RetiredPty {
    int master = -1;
    int slave = -1;
    std::uint64_t generation = 0;
  };
  std::vector<RetiredPty> retired_;
  std::string ptyPath_;
  dev_t ptyDevice_ = 0;
};

}  // namespace lr51::hidraw
