#pragma once
// The files lr51 writes. Neither ever replaces an existing file, and neither leaves half
// a line behind.

#include <chrono>
#include <memory>
#include <string>

#include "cli/OutputSink.h"

namespace lr51::cli {

// A file created new (refused when the name exists) and filled as a run goes. A write the
// system refuses is cut back to the last whole text written, so the file always ends
// after a complete line. Data reach the disk at least once a second and at Close.
class NewFile final : public OutputSink {
 public:
  // nullptr and the reason in `error` when the file cannot be created.
  static std::unique_ptr<NewFile> Create(const std::string& path, std::string& error);
  ~NewFile() override;  // closes without a check; call Close to learn of a failure
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool Write(std::string_view text) override;
  std::string ErrorText() const override;

  bool SyncIfDue();  // fdatasync when the last one is a second ago
  bool Close();      // fsync and close; false when either fails
  void Remove();     // closes and deletes the file (it was created by this object)
  const std::string& Path() const { return path_; }

 private:
  NewFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
  int error_ = 0;
  off_t whole_ = 0;  // bytes of complete texts written
  std::chrono::steady_clock::time_point lastSync_ = std::chrono::steady_clock::now();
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
