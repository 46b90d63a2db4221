#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "shell/CVersionInfo.h"
#include "shell/ElfSection.h"

namespace lr51 {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct FakeSection {
  std::string name;
  std::uint32_t type = 1;  // PROGBITS; 8 is NOBITS
  Bytes bytes;
};

struct ElfShape {
  bool elf32 = false;
  bool bigEndian = false;
  bool countInSectionZero = false;  // the numbering of files with very many sections
};

void Put(Bytes& out, std::size_t at, std::uint64_t value, int size, bool bigEndian) {
  if (out.size() < at + size) out.resize(at + size);
  for (int i = 0; i < size; ++i) {
    out[at + i] = static_cast<std::uint8_t>(value >> (bigEndian ? 8 * (size - 1 - i) : 8 * i));
  }
}

// A minimal ELF file: header, section contents, name table, then the section headers
// (the null section, the given ones, the name table).
Bytes BuildElf(const ElfShape& shape, const std::vector<FakeSection>& sections) {
  const bool be = shape.bigEndian;
  const std::size_t headerSize = shape.elf32 ? 52 : 64;
  const std::size_t entSize = shape.elf32 ? 40 : 64;
  const int word = shape.elf32 ? 4 : 8;
  Bytes out(headerSize, 0);
  out[0] = 0x7F, out[1] = 'E', out[2] = 'L', out[3] = 'F';
  out[4] = shape.elf32 ? 1 : 2;
  out[5] = be ? 2 : 1;
  out[6] = 1;

  std::string names(1, '\0');
  struct Placed {
    std::uint32_t name, type;
    std::uint64_t offset, size;
  };
  std::vector<Placed> placed;
  for (const FakeSection& s : sections) {
    placed.push_back(
        {static_cast<std::uint32_t>(names.size()), s.type, out.size(), s.bytes.size()});
    names += s.name + '\0';
    if (s.type != 8) out.insert(out.end(), s.bytes.begin(), s.bytes.end());
  }
  placed.push_back({static_cast<std::uint32_t>(names.size()), 3, out.size(), 0});
  names += std::string(".shstrtab") + '\0';
  placed.back().size = names.size();
  out.insert(out.end(), names.begin(), names.end());

  const std::uint64_t shoff = out.size();
  const std::uint64_t count = placed.size() + 1;
  const std::size_t shoffAt = shape.elf32 ? 0x20 : 0x28;
  const std::size_t countAt = shape.elf32 ? 0x2E : 0x3A;
  Put(out, shoffAt, shoff, word, be);
  Put(out, countAt, entSize, 2, be);
  Put(out, countAt + 2, shape.countInSectionZero ? 0 : count, 2, be);
  Put(out, countAt + 4, shape.countInSectionZero ? 0xFFFF : count - 1, 2, be);
  out.resize(shoff + count * entSize, 0);
  const std::size_t linkAt = shape.elf32 ? 24 : 40;
  const std::size_t offsetAt = shape.elf32 ? 16 : 24;
  if (shape.countInSectionZero) {
    Put(out, shoff + offsetAt + word, count, word, be);  // sh_size of section 0
    Put(out, shoff + linkAt, count - 1, 4, be);          // sh_link of section 0
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const std::size_t at = shoff + (i + 1) * entSize;
    Put(out, at, placed[i].name, 4, be);
    Put(out, at + 4, placed[i].type, 4, be);
    Put(out, at + offsetAt, placed[i].offset, word, be);
    Put(out, at + offsetAt + word, placed[i].size, word, be);
  }
  return out;
}

std::optional<ElfSectionBytes> Find(const Bytes& file, std::string_view name,
                                    std::uint64_t maxSize = 4096) {
  const auto readAt = [&file](std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > file.size() || out.size() > file.size() - offset) return false;
    std::memcpy(out.data(), file.data() + offset, out.size());
    return true;
  };
  return ReadElfSection(readAt, file.size(), name, maxSize);
}

const Bytes kPayload = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(ElfSectionTest, FindsTheNamedSectionInEveryClassAndByteOrder) {
  const ElfShape shapes[] = {
      {false, false, false}, {false, true, false}, {true, false, false},
      {true, true, false},   {false, false, true}, {true, true, true},
  };
  for (const ElfShape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << "elf32=" << shape.elf32 << " be=" << shape.bigEndian
                                    << " count in section 0=" << shape.countInSectionZero);
    const Bytes file = BuildElf(shape, {{".text", 1, {9, 9}}, {".lr51_version", 1, kPayload}});
    const auto found = Find(file, ".lr51_version");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->bytes, kPayload);
    EXPECT_EQ(found->bigEndian, shape.bigEndian);
  }
}

TEST(ElfSectionTest, OnlyTheExactNameWithContentsWithinTheLimitCounts) {
  const Bytes near = BuildElf({}, {{".lr51_versio", 1, kPayload}, {".lr51_version2", 1, kPayload}});
  EXPECT_FALSE(Find(near, ".lr51_version"));
  const Bytes empty = BuildElf({}, {{".lr51_version", 8, kPayload}});
  EXPECT_FALSE(Find(empty, ".lr51_version")) << "a section without contents in the file";
  const Bytes big = BuildElf({}, {{".lr51_version", 1, Bytes(5000, 1)}});
  EXPECT_FALSE(Find(big, ".lr51_version"));
  EXPECT_TRUE(Find(big, ".lr51_version", 5000));
}

TEST(ElfSectionTest, EveryCutOfAFileFailsQuietly) {
  const Bytes file = BuildElf({}, {{".lr51_version", 1, kPayload}});
  ASSERT_TRUE(Find(file, ".lr51_version"));
  for (std::size_t size = 0; size < file.size(); ++size) {
    const Bytes cut(file.begin(), file.begin() + static_cast<long>(size));
    EXPECT_FALSE(Find(cut, ".lr51_version")) << "cut at " << size;
  }
}

Bytes Record(std::uint32_t magic, std::uint32_t size, std::uint32_t ms, std::uint32_t ls) {
  Bytes r;
  Put(r, 0, magic, 4, true);
  Put(r, 4, size, 4, true);
  Put(r, 8, ms, 4, true);
  Put(r, 12, ls, 4, true);
  return r;
}

TEST(VersionTextTest, RecordIsReadInTheByteOrderOfItsFile) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    Bytes record;
    const char* text;
  };
  const Case cases[] = {
      {"big_endian_32", Record(kVersionMagic, 16, 0x00010000, 0x00040000), "1.0.4.0"},
      {"high_parts", Record(kVersionMagic, 16, 0xFFFF8000, 0x7FFF0001), "65535.32768.32767.1"},
      {"wrong_magic", Record(0x12345678, 16, 0x00010000, 0x00040000), "Unbekannt"},
      {"record_size_beyond", Record(kVersionMagic, 17, 0x00010000, 0x00040000), "Unbekannt"},
      {"record_too_short", Bytes(12, 0), "Unbekannt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = BuildElf({true, true, false}, {{".lr51_version", 1, c.record}});
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    CVersionInfo info;
    info.Load(path);
    EXPECT_EQ(info.VersionText(), QString::fromLatin1(c.text));
  }
}

}  // namespace
}  // namespace lr51
