#pragma once
// A test's own folder under the system's temporary folder, and the bytes of its files.
// No Qt: the tests of lr51 link it as the tools' tests do.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lr51::testing {

// A fresh folder (mode 0700), removed with all it holds.
class TempFolder {
 public:
  // `prefix` begins the folder's name, so that one a test left behind says whose it is.
  explicit TempFolder(std::string_view prefix = "lr51-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The path of `name` in the folder.
  std::string File(std::string_view name) const;
  std::string operator/(std::string_view name) const { return File(name); }
  // The names of the folder's entries, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

// The file's bytes; empty for a file that cannot be read.
std::string ReadFile(const std::string& path);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
// Makes or replaces the file with `bytes`.
void WriteFile(const std::string& path, std::string_view bytes);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace lr51::testing
