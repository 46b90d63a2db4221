#pragma once
// The version text of a program file, from the version record the build writes into it.

#include <QString>
#include <cstdint>
#include <memory>

#include "shell/VersionRecord.h"

namespace lr51 {

class CVersionInfo {
 public:
  // Loads the running program's own record.
  CVersionInfo();

  // Reads the record of the file at `from`, or of the running program when `from` is
  // empty. Any file may be given: one that is not a program, is truncated or damaged, or
  // cannot be read simply has no record and gives false.
  bool Load(const QString& from);

  // "%d.%d.%d.%d" of the four 16-bit halves of the two file-version words (each part
  // 0..65535), or "Unbekannt" when no record is held.
  QString VersionText() const;
  QString VersionText(const QString& prefix) const;

  const QString& Path() const { return path; }

 private:
  QString path;
  std::unique_ptr<std::uint8_t[]> data;  // the whole record section
  std::uint32_t size = 0;
  const std::uint8_t* fixed = nullptr;  // the two file-version words inside data
  bool bigEndian = false;
};

}  // namespace lr51
