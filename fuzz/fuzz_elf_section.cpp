// Any bytes as a program file: the section search must stay inside them and either find
// the record section or give up.
#include <cstdint>
#include <cstring>

#include "shell/ElfSection.h"
#include "shell/VersionRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto readAt = [data, size](std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > size || out.size() > size - offset) return false;
    if (!out.empty()) std::memcpy(out.data(), data + offset, out.size());
    return true;
  };
  const auto found = lr51::ReadElfSection(readAt, size, lr51::kVersionSection, 4096);
  if (found && found->bytes.size() > 4096) __builtin_trap();
  return 0;
}
