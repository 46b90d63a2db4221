#include "shell/ElfSection.h"

#include <array>
#include <cstring>

namespace lr51 {
namespace {

constexpr std::uint64_t kMaxTableBytes = 64u << 20;   // section headers
constexpr std::uint64_t kMaxStringBytes = 16u << 20;  // section names
constexpr std::uint32_t kShtNobits = 8;
constexpr std::uint16_t kShnXindex = 0xFFFF;

class Decoder {
 public:
  explicit Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
  std::uint64_t Get(const std::uint8_t* p, int bytes) const {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      const int shift = bigEndian_ ? 8 * (bytes - 1 - i) : 8 * i;
      v |= static_cast<std::uint64_t>(p[i]) << shift;
    }
    return v;
  }

 private:
  bool bigEndian_;
};

// Where the fields sit in the two classes of ELF file.
struct Layout {
  std::size_t headerSize, shoff, shoffBytes, shentsize, shnum, shstrndx;
  std::size_t entryMin, nameAt, typeAt, linkAt, offsetAt, sizeAt, wordBytes;
};
constexpr Layout kElf32{52, 0x20, 4, 0x2E, 0x30, 0x32, 40, 0, 4, 24, 16, 20, 4};
constexpr Layout kElf64{64, 0x28, 8, 0x3A, 0x3C, 0x3E, 64, 0, 4, 40, 24, 32, 8};

// offset + size lies inside a file of fileSize bytes (without overflowing).
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

struct Section {
  std::uint32_t name, type, link;
  std::uint64_t offset, size;
};

}  // namespace

std::optional<ElfSectionBytes> ReadElfSection(const ReadAtFn& readAt, std::uint64_t fileSize,
                                              std::string_view name, std::uint64_t maxSize) {
  std::array<std::uint8_t, 64> header{};
  if (fileSize < 16 || !readAt(0, std::span(header).first(16))) return std::nullopt;
  if (header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') {
    return std::nullopt;
  }
  const std::uint8_t elfClass = header[4];
  const std::uint8_t elfData = header[5];
  if ((elfClass != 1 && elfClass != 2) || (elfData != 1 && elfData != 2)) return std::nullopt;
  const Layout& l = elfClass == 1 ? kElf32 : kElf64;
  const Decoder d(elfData == 2);
  if (fileSize < l.headerSize || !readAt(0, std::span(header).first(l.headerSize))) {
    return std::nullopt;
  }

  const std::uint64_t shoff = d.Get(&header[l.shoff], static_cast<int>(l.shoffBytes));
  const std::uint64_t entSize = d.Get(&header[l.shentsize], 2);
  std::uint64_t count = d.Get(&header[l.shnum], 2);
  std::uint64_t strIndex = d.Get(&header[l.shstrndx], 2);
  if (shoff == 0 || entSize < l.entryMin) return std::nullopt;

  const auto readSection = [&](std::uint64_t index, Section& out) {
    std::array<std::uint8_t, 64> e{};
    if (index > (fileSize - shoff) / entSize) return false;  // also keeps index*entSize small
    const std::uint64_t at = shoff + index * entSize;
    if (!Inside(at, l.entryMin, fileSize) || !readAt(at, std::span(e).first(l.entryMin))) {
      return false;
    }
    const int w = static_cast<int>(l.wordBytes);
    out.name = static_cast<std::uint32_t>(d.Get(&e[l.nameAt], 4));
    out.type = static_cast<std::uint32_t>(d.Get(&e[l.typeAt], 4));
    out.link = static_cast<std::uint32_t>(d.Get(&e[l.linkAt], 4));
    out.offset = d.Get(&e[l.offsetAt], w);
    out.size = d.Get(&e[l.sizeAt], w);
    return true;
  };

  // Many sections: the real count and name-table index live in section 0.
  if (count == 0 || strIndex == kShnXindex) {
    Section first{};
    if (!readSection(0, first)) return std::nullopt;
    if (count == 0) count = first.size;
    if (strIndex == kShnXindex) strIndex = first.link;
  }
  if (!Inside(shoff, 0, fileSize) || count > (fileSize - shoff) / entSize ||
      count * entSize > kMaxTableBytes || strIndex >= count) {
    return std::nullopt;
  }

  Section strings{};
  if (!readSection(strIndex, strings) || strings.type == kShtNobits ||
      strings.size > kMaxStringBytes || !Inside(strings.offset, strings.size, fileSize)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> names(strings.size);
  if (!readAt(strings.offset, names)) return std::nullopt;

  for (std::uint64_t i = 0; i < count; ++i) {
    Section s{};
    if (!readSection(i, s)) return std::nullopt;
    // The name must fit with its terminating zero inside the name table.
    if (s.name >= names.size() || names.size() - s.name < name.size() + 1) continue;
    if (std::memcmp(&names[s.name], name.data(), name.size()) != 0 ||
        names[s.name + name.size()] != 0) {
      continue;
    }
    if (s.type == kShtNobits || s.size > maxSize || !Inside(s.offset, s.size, fileSize)) {
      return std::nullopt;
    }
    ElfSectionBytes found;
    found.bigEndian = elfData == 2;
    found.bytes.resize(s.size);
    if (!readAt(s.offset, found.bytes)) return std::nullopt;
    return found;
  }
  return std::nullopt;
}

}  // namespace lr51
