#pragma once
// The files lr51 writes. Neither ever replaces an existing file, and neither leaves half
// a line behind.

#include <memory>
#include <string>

#include "cli/shared/OutputSink.h"
#include "shell/lines/LineWriter.h"

namespace lr51::cli {

// A file created new (refused when the name exists) and filled line by line as a run goes,
// each text with one system write (LineWriter). A write the system refuses is cut back to
// the last whole line, so the file always ends after a complete line and holds every line
// that fitted. Lines reach the disk once a second, on the writer's own thread, and at
// Close.
class NewFile final : public OutputSink {
 public:
  // nullptr and the reason in `error` when the file cannot be created.
  static std::unique_ptr<NewFile> Create(const std::string& path, std::string& error,
                                         FileSync sync = SystemSync);
  ~NewFile() override = default;  // closes without a check; call Close to learn of a failure
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Whole lines, in one write; false when not all of them are in the file.
  bool Write(std::string_view text) override;
  // Why the last write was refused, or else why a sync failed.
  std::string ErrorText() const override;

  // Whether a sync to the disk failed: lines written may be lost. Readable any time.
  bool SyncFailed() const { return writer_.SyncFailed(); }
  bool Close();   // fsync and close; false when either, or a sync before, failed
  void Remove();  // closes and deletes the file (it was created by this object)
  const std::string& Path() const { return path_; }

 private:
  explicit NewFile(std::string path) : path_(std::move(path)) {}
  LineWriter writer_{LineUnit::kByte};
  std::string path_;
};

// A file that appears under its name only once complete: written beside it under a
// temporary name and then linked to its name, which fails when the name exists by then.
class CompleteFile final : public OutputSink {
 public:
  static std::unique_ptr<CompleteFile> Create(const std::string& path, std::string& error);
  ~CompleteFile() override;  // a file never committed is removed
  CompleteFile(const CompleteFile&) = delete;
  CompleteFile& operator=(const CompleteFile&) = delete;

  bool Write(std::string_view text) override;
  std::string ErrorText() const override;
  // Syncs, closes and gives the file its name; false (and nothing under the name) on failure.
  bool Commit();

 private:
  CompleteFile(int fd, std::string path, std::string temporary)
      : fd_(fd), path_(std::move(path)), temporary_(std::move(temporary)) {}
  int fd_;
  std::string path_;
  std::string temporary_;
  int error_ = 0;
};

}  // namespace lr51::cli
