#include "shell/CVersionInfo.h"

#include <unistd.h>

#include <QFile>
#include <cstdio>
#include <cstring>

#include "shell/ElfSection.h"
#include "shell/files/InputFile.h"

namespace lr51 {
namespace {

constexpr char kSelf[] = "/proc/self/exe";

std::uint32_t Word(const std::uint8_t* p, bool bigEndian) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    v |= static_cast<std::uint32_t>(p[i]) << (bigEndian ? 8 * (3 - i) : 8 * i);
  }
  return v;
}

QString RunningProgramPath() {
  char buffer[4096];
  const ssize_t n = ::readlink(kSelf, buffer, sizeof buffer - 1);
  if (n <= 0) return QString::fromLatin1(kSelf);
  return QFile::decodeName(QByteArray(buffer, static_cast<int>(n)));
}

}  // namespace

CVersionInfo::CVersionInfo() { Load(QString()); }

bool CVersionInfo::Load(const QString& from) {
  const bool self = from.isEmpty();
  path = self ? RunningProgramPath() : from;
  data.reset();
  size = 0;
  fixed = nullptr;

  // The running program is read through /proc, which finds it even when its file has
  // been replaced or removed since the start.
  // A device, FIFO or folder has no record to read, and is not even opened.
  std::string why;
  const std::optional<InputFile> file =
      InputFile::Open((self ? QByteArray(kSelf) : QFile::encodeName(path)).toStdString(),
                      LinkRule::kFollow, kAnySize, why);
  if (!file) return false;
  const auto readAt = [&file](std::uint64_t offset, std::span<std::uint8_t> out) {
    return file->ReadAt(offset, out);
  };
  std::optional<ElfSectionBytes> section =
      ReadElfSection(readAt, file->Size(), kVersionSection, 4096);
  if (!section || section->bytes.size() < kVersionRecordSize) return false;

  const std::uint8_t* record = section->bytes.data();
  const std::uint32_t magic = Word(record, section->bigEndian);
  const std::uint32_t recordSize = Word(record + 4, section->bigEndian);
  if (magic != kVersionMagic || recordSize < kVersionRecordSize ||
      recordSize > section->bytes.size()) {
    return false;
  }
  size = static_cast<std::uint32_t>(section->bytes.size());
  data = std::make_unique<std::uint8_t[]>(size);
  std::memcpy(data.get(), record, size);
  bigEndian = section->bigEndian;
  fixed = data.get() + offsetof(VersionRecord, fileVersionMS);
  return true;
}

QString CVersionInfo::VersionText() const {
  if (!data || !fixed) return QStringLiteral("Unbekannt");
  const std::uint32_t ms = Word(fixed, bigEndian);
  const std::uint32_t ls = Word(fixed + 4, bigEndian);
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(ms >> 16),
                static_cast<int>(ms & 0xFFFF), static_cast<int>(ls >> 16),
                static_cast<int>(ls & 0xFFFF));
  return QString::fromLatin1(text);
}

QString CVersionInfo::VersionText(const QString& prefix) const { return prefix + VersionText(); }

}  // namespace lr51
