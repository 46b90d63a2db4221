#pragma once
// The version record the build writes into every program file (see lr51_version_record
// in shell/CMakeLists.txt): a small fixed block in the ELF section ".lr51_version".

#include <cstdint>

namespace lr51 {

inline constexpr char kVersionSection[] = ".lr51_version";
inline constexpr std::uint32_t kVersionMagic = 0x3135524C;  // "LR51" in little-endian bytes
inline constexpr std::uint32_t kVersionRecordSize = 16;

// The fixed file-information block: the file version as two 32-bit words, most
// significant first (major << 16 | minor, patch << 16 | build). Stored in the byte
// order of the program file, which the ELF header names.
struct VersionRecord {
  std::uint32_t magic;
  std::uint32_t recordSize;  // kVersionRecordSize
  std::uint32_t fileVersionMS;
  std::uint32_t fileVersionLS;
};
static_assert(sizeof(VersionRecord) == kVersionRecordSize);

}  // namespace lr51
