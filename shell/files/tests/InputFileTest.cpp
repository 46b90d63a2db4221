// Files from outside: only a regular file within its bound is read; a folder, a device, a
// FIFO, a socket and (where asked) a link are refused by name, without waiting and
// without reading.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "shell/files/FileKind.h"
#include "shell/files/InputFile.h"
#include "shell/files/testing/TempFolder.h"

namespace lr51 {
namespace {

using Folder = testing::TempFolder;
using testing::WriteFile;

// A socket bound under `path`, as a program could leave one in a folder.
int BoundSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return fd;
}

TEST(InputFile, ReadsARegularFileWithinItsBoundAndNothingElse) {
  Folder folder;
  WriteFile(folder / "record.json", "{\"a\": 1}");
  WriteFile(folder / "full.json", std::string(16, 'x'));
  WriteFile(folder / "large.json", std::string(17, 'x'));
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "folder");
  std::filesystem::create_symlink("/dev/zero", folder / "zero");
  std::filesystem::create_symlink(folder / "record.json", folder / "link.json");
  std::filesystem::create_symlink(folder / "fifo", folder / "fifo-link");
  const int socket = BoundSocket(folder / "socket");
  const std::string link = "it is a symbolic link, which is not followed here";
  const struct {
    std::string name;
    LinkRule links;
    std::string text;   // what is read
    std::string error;  // or why not
  } cases[] = {
      {"record.json", LinkRule::kRefuse, "{\"a\": 1}", ""},
      {"link.json", LinkRule::kFollow, "{\"a\": 1}", ""},
      {"link.json", LinkRule::kRefuse, "", link},
      {"zero", LinkRule::kRefuse, "", link},
      {"zero", LinkRule::kFollow, "", "it is a device, not a file"},
      // The open of a FIFO without a writer would wait for one for good.
      {"fifo", LinkRule::kFollow, "", "it is a FIFO (named pipe), not a file"},
      {"fifo-link", LinkRule::kFollow, "", "it is a FIFO (named pipe), not a file"},
      {"folder", LinkRule::kFollow, "", "it is a folder, not a file"},
      {"socket", LinkRule::kFollow, "", "it is a socket, not a file"},
      {"missing", LinkRule::kFollow, "", "No such file or directory"},
      {"full.json", LinkRule::kFollow, std::string(16, 'x'), ""},
      {"large.json", LinkRule::kFollow, "",
       "it holds 17 bytes, more than such a file can (at most 16 bytes)"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto text = InputFile::ReadWhole(folder / c.name, c.links, 16, error);
    EXPECT_EQ(text.value_or(""), c.text) << c.name;
    EXPECT_EQ(text.has_value(), c.error.empty()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  close(socket);
  // Without a bound a file is read to its end, however long, in reads of any size.
  const std::string long_(1 << 20, 'y');
  WriteFile(folder / "long.csv", long_);
  std::string error;
  EXPECT_EQ(InputFile::ReadWhole(folder / "long.csv", LinkRule::kFollow, kAnySize, error), long_);
  auto file = InputFile::Open(folder / "long.csv", LinkRule::kFollow, kAnySize, error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->Size(), long_.size());
  std::uint8_t at[3] = {};
  EXPECT_TRUE(file->ReadAt(long_.size() - 3, at));
  EXPECT_FALSE(file->ReadAt(long_.size() - 2, at));
}

TEST(FileKind, NamesWhatIsUnderANameWithoutFollowingIt) {
  Folder folder;
  WriteFile(folder / "file", "");
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", folder / "link");
  EXPECT_EQ(FileKindAt(folder / "file"), "a file");
  EXPECT_EQ(FileKindAt(folder / "fifo"), "a FIFO (named pipe)");
  EXPECT_EQ(FileKindAt(folder / "link"), "a symbolic link");
  EXPECT_EQ(FileKindAt(folder.Path()), "a folder");
  EXPECT_EQ(FileKindAt("/dev/null"), "a device");
  EXPECT_EQ(FileKindAt(folder / "missing"), "");
}

}  // namespace
}  // namespace lr51
