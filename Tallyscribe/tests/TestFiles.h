#pragma once
// Small file helpers of Tallyscribe's tests: a temporary folder, the bytes of a file and
// its UTF-16LE lines.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace lr51::testing {

// A fresh folder under the system's temporary folder, removed with all it holds.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  QString QPath() const { return QString::fromStdString(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The file read as UTF-16LE and split after every CR LF; a rest without CR LF at the
// end becomes a last line of its own, prefixed "<unterminated>", so a half line shows.
std::vector<std::string> LogLines(const std::string& path);

// The UTF-16LE bytes of `lines`, each followed by CR LF: what a log file should hold.
std::vector<std::uint8_t> Utf16Lines(const std::vector<std::string>& lines);

}  // namespace lr51::testing
