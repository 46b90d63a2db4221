// Where the suite's programs meet: the runtime folder they agree on, and the checks that
// keep another user out of it (the bus's socket and the instruments' locks live there).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "devicelib/system/RuntimeFolder.h"

namespace lr51 {
namespace {

// Sets XDG_RUNTIME_DIR (or unsets it, for nullopt) for one case and puts it back after.
class RuntimeVariable {
 public:
  explicit RuntimeVariable(const std::optional<std::string>& value) {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
    if (value) {
      setenv("XDG_RUNTIME_DIR", value->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  ~RuntimeVariable() {
    if (old_) {
      setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(RuntimeFolder, IsTheSessionsRuntimeFolderOrTheUsersOwnInTmp) {
  const std::string fallback = "/tmp/lumenrider51-" + std::to_string(getuid());
  struct Row {
    std::optional<std::string> variable;
    std::string folder;
  };
  for (const Row& row :
       {Row{"/run/user/1000", "/run/user/1000/lumenrider51"}, Row{std::nullopt, fallback},
        Row{"", fallback}, Row{"relative/dir", fallback}}) {
    const RuntimeVariable variable(row.variable);
    EXPECT_EQ(RuntimeFolder(), row.folder) << row.variable.value_or("(unset)");
  }
}

class PrivateFolderTest : public ::testing::Test {
 protected:
  PrivateFolderTest() {
    char pattern[] = "/tmp/lr51-folder-test-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  ~PrivateFolderTest() override { std::filesystem::remove_all(root_); }

  std::string root_;
};

TEST_F(PrivateFolderTest, AMissingFolderIsMadeForThisUserAlone) {
  const std::string folder = root_ + "/lumenrider51";
  std::string error;
  ASSERT_TRUE(MakePrivateFolder(folder, error)) << error;
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  // Made once, it is taken as it is the next time.
  EXPECT_TRUE(MakePrivateFolder(folder, error)) << error;
}

TEST_F(PrivateFolderTest, WhatOthersCouldReachIsRefused) {
  struct Row {
    const char* name;
    std::function<void(const std::string& folder)> make;
    const char* reason;
  };
  const std::string target = root_ + "/elsewhere";
  const Row rows[] = {
      {"a folder others may enter", [](const std::string& f) { mkdir(f.c_str(), 0755); },
       "private"},
      {"a folder of mode 0700 that others may still write",
       [](const std::string& f) {
         mkdir(f.c_str(), 0700);
         chmod(f.c_str(), 0702);
       },
       "private"},
      {"a link to a private folder",
       [&target](const std::string& f) {
         mkdir(target.c_str(), 0700);
         EXPECT_EQ(symlink(target.c_str(), f.c_str()), 0) << f;
       },
       "not a folder"},
      {"a file", [](const std::string& f) { std::ofstream(f) << "x"; }, "not a folder"},
      {"a folder whose parent is missing", [](const std::string&) {}, "cannot create"},
  };
  int index = 0;
  for (const Row& row : rows) {
    // Each case in a parent of its own; the last one's parent is never made.
    const std::string parent = root_ + "/" + std::to_string(index++);
    if (&row != &rows[std::size(rows) - 1]) mkdir(parent.c_str(), 0700);
    const std::string folder = parent + "/lumenrider51";
    row.make(folder);
    std::string error;
    EXPECT_FALSE(MakePrivateFolder(folder, error)) << row.name;
    EXPECT_NE(error.find(row.reason), std::string::npos) << row.name << ": " << error;
  }
}

// Regression: with XDG_RUNTIME_DIR at a folder of mode 0777, only the suite's folder inside
// it was checked, so another user could move it away and put a folder of their own (with
// their socket) in its place. The folder that holds it must be one others cannot move it
// out of: this user's or root's, and not writable by others unless sticky, as /tmp is.
TEST_F(PrivateFolderTest, AFolderOthersCouldMoveAwayIsRefusedWhetherMadeOrThere) {
  struct Row {
    const char* name;
    mode_t parentMode;
    uid_t parentOwner;   // -1: this user
    const char* reason;  // nullptr: accepted
  };
  std::vector<Row> rows = {
      {"a holder others may write to", 0777, static_cast<uid_t>(-1),
       "others may write to PARENT, which holds it, and could move it away (mode 0777, not "
       "sticky)"},
      {"a holder the group may write to", 0770, static_cast<uid_t>(-1), "(mode 0770, not sticky)"},
      {"a sticky holder of this user's", 01777, static_cast<uid_t>(-1), nullptr},
      {"a holder only this user may write to", 0755, static_cast<uid_t>(-1), nullptr},
  };
  if (geteuid() == 0) {
    // Root may give a folder away; its owner could move what it holds however it is set.
    rows.push_back(
        {"a sticky holder of another user's", 01777, 65534, "PARENT, which holds it, belongs to "});
    rows.push_back(
        {"a holder of another user's", 0755, 65534, "PARENT, which holds it, belongs to "});
  }
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string parent = root_ + "/" + std::to_string(index++);
    const std::string folder = parent + "/lumenrider51";
    ASSERT_EQ(mkdir(parent.c_str(), 0700), 0);
    ASSERT_EQ(chmod(parent.c_str(), row.parentMode), 0);
    if (row.parentOwner != static_cast<uid_t>(-1)) {
      ASSERT_EQ(chown(parent.c_str(), row.parentOwner, row.parentOwner), 0);
    }
    std::string reason = row.reason ? row.reason : "";
    if (const auto at = reason.find("PARENT"); at != std::string::npos) {
      reason.replace(at, 6, parent);
    }
    std::string error;
    EXPECT_EQ(MakePrivateFolder(folder, error), row.reason == nullptr) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    struct stat st {};
    EXPECT_EQ(lstat(folder.c_str(), &st) == 0, row.reason == nullptr)
        << "made where it is refused, or not made where it is fine";
    // A private folder made there before (by this user, in the same place): refused the same.
    mkdir(folder.c_str(), 0700);
    error.clear();
    EXPECT_EQ(CheckPrivateFolder(folder, error), row.reason == nullptr) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    EXPECT_EQ(error.rfind(folder + " is not private to this user: ", 0) == 0, row.reason != nullptr)
        << error;
  }
}

}  // namespace
}  // namespace lr51
