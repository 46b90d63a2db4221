#pragma once
// The service's figures of every interface opened for work (lr51-sim --stats), bounded
// however long it runs: every interface still open, and of those closed the kKeptClosed
// whose readers read the most, so a long run's reader keeps its line however many short
// clients come after it. The figures of the others closed are summed, one line for each
// interface path, so the totals stay exact. Safe to use from any thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devicelib/vbus/ReaderCounts.h"

namespace lr51::vbus {

// What one interface opened for work was sent: made while it was open, handed to its
// socket, and lost because its reader did not keep up (in the service or the instrument).
// The service's loop counts; whoever asks for the figures reads.
struct InterfaceCounts {
  std::string path;
  std::atomic<std::uint64_t> made{0};
  std::atomic<std::uint64_t> delivered{0};
  std::atomic<std::uint64_t> dropped{0};
  // What its reader took and dropped: shared with the reader while it is open (set before
  // the figures are given to ServiceFigures, let go by it), kept here once it has closed.
  std::unique_ptr<ReaderCounts> reader;
  bool streamed = false;
  std::uint64_t order = 0;  // given by ServiceFigures: the how-manieth opened

  // Reports lost in the service for this reader; its reader is told (in the memory the
  // two share) before anything made after them is sent. The loop's thread only.
  void AddDropped(std::uint64_t reports) {
    dropped += reports;
    if (reader) reader->AddDroppedInService(reports);
  }
};

// The figures of one interface opened for work, or of several closed ones summed.
struct ConnectionStats {
  std::string path;
  std::uint64_t made = 0;                // reports the instrument made while it was open
  std::uint64_t delivered = 0;           // handed to its connection
  std::uint64_t dropped = 0;             // lost because its reader did not take them in time
  std::optional<std::uint64_t> read;     // taken by its reader so far (a streamed interface)
  std::uint64_t readWithoutWaiting = 0;  // of those, taken by reads that did not wait
  std::uint64_t summed = 0;              // closed interfaces summed here; 0 for one interface
};

inline constexpr std::size_t kKeptClosed = 4096;

class ServiceFigures {
 public:
  explicit ServiceFigures(std::size_t keptClosed = kKeptClosed) : keptClosed_(keptClosed) {}

  void Opened(const std::shared_ptr<InterfaceCounts>& counts);
  // Its reader's counts are copied and the memory they shared let go.
  void Closed(const std::shared_ptr<InterfaceCounts>& counts);

  // Those open and kept, in the order they were opened, then the sums, by path.
  std::vector<ConnectionStats> Stats() const;

 private:
  // An interface open (its counts), or closed (its last figures alone).
  struct Entry {
    std::shared_ptr<InterfaceCounts> open;
    ConnectionStats closed;
  };
  static ConnectionStats Now(const InterfaceCounts& c);

  const std::size_t keptClosed_;
  mutable std::mutex mutex_;
  std::uint64_t opened_ = 0;
  std::map<std::uint64_t, Entry> entries_;                          // by InterfaceCounts::order
  std::set<std::pair<std::uint64_t, std::uint64_t>> closedByRead_;  // (read, order) of closed
  std::map<std::string, ConnectionStats> summed_;                   // by path
};

}  // namespace lr51::vbus
