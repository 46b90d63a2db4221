#pragma once
// Small file helpers of Tallyscribe's tests: a log file's UTF-16LE lines, beside the
// folder and the bytes of shell/files/testing.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/files/testing/TempFolder.h"

namespace lr51::testing {

// The path of a test's folder (TempFolder, shell/files/testing) as Qt takes it.
inline QString QPath(const TempFolder& folder) { return QString::fromStdString(folder.Path()); }

// The file read as UTF-16LE and split after every CR LF; a rest without CR LF at the
// end becomes a last line of its own, prefixed "<unterminated>", so a half line shows.
std::vector<std::string> LogLines(const std::string& path);

// The UTF-16LE bytes of `lines`, each followed by CR LF: what a log file should hold.
std::vector<std::uint8_t> Utf16Lines(const std::vector<std::string>& lines);

}  // namespace lr51::testing
