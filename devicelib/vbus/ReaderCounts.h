#pragma once
// What a reader of a streamed interface took and dropped, kept in memory that the reader
// and the service share: the service's figures are exact at every moment and stay so when
// the reader dies without a word. The service makes the memory as a file in the bus's
// private folder and names it in its answer to the open; the reader maps it and removes
// the name. Each side writes its own counts only: the reader what it took and dropped,
// the service what it dropped for the reader (which the reader has no other way to know).

#include <cstdint>
#include <memory>
#include <string>

namespace lr51::vbus {

struct ReaderShared;

class ReaderCounts {
 public:
  // The service's side: a new file in `folder` (its name in `name`); nullptr when it
  // cannot be made.
  static std::unique_ptr<ReaderCounts> Create(const std::string& folder, std::string& name);
  // The reader's side: the file the service named, mapped and its name removed; nullptr
  // for a name that is no such file.
  static std::unique_ptr<ReaderCounts> Open(const std::string& folder, const std::string& name);

  ~ReaderCounts();  // unmaps, and removes the name where the reader never took it
  ReaderCounts(const ReaderCounts&) = delete;
  ReaderCounts& operator=(const ReaderCounts&) = delete;

  // A report taken by a read that did not wait: one of those a program drops before a
  // command or a run, as waiting since before it.
  void AddTaken(bool withoutWaiting);
  void AddDropped();
  std::uint64_t Taken() const;  // every report taken, those without waiting too
  std::uint64_t TakenWithoutWaiting() const;
  std::uint64_t Dropped() const;  // by the reader, its queue full

  // The service's side: reports lost before they reached the reader's socket. Counted
  // before the service sends anything made after them, so a reader that has read a report
  // knows of every drop before it.
  void AddDroppedInService(std::uint64_t reports);
  std::uint64_t DroppedInService() const;

 private:
  ReaderCounts(ReaderShared* shared, std::string path);
  ReaderShared* shared_;
  std::string path_;  // the service's: removed at the end if still there
};

}  // namespace lr51::vbus
