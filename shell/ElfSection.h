#pragma once
// Finding one named section in an ELF file that comes from outside: every offset, size
// and count is checked against the file before it is used.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lr51 {

struct ElfSectionBytes {
  std::vector<std::uint8_t> bytes;
  bool bigEndian = false;
};

// Reads `out.size()` bytes at `offset`; false when they cannot all be read.
using ReadAtFn = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> out)>;

// The contents of section `name` (ELF32 or ELF64, either byte order) of a file of
// `fileSize` bytes, when it exists and is at most `maxSize` bytes; nullopt otherwise.
std::optional<ElfSectionBytes> ReadElfSection(const ReadAtFn& readAt, std::uint64_t fileSize,
                                              std::string_view name, std::uint64_t maxSize);

}  // namespace lr51
