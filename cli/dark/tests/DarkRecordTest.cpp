// The dark records: their folder, their names, their text read back, and which one a run
// takes.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "cli/dark/DarkRecord.h"
#include "cli/testing/CliHarness.h"

namespace lr51::cli {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

DarkRecord Record(std::uint32_t serial, long long measured, double offset) {
  DarkRecord r;
  r.serialNumber = serial;
  r.measured = system_clock::time_point(seconds(measured));
  for (int stage = 0; stage < kStageCount; ++stage) {
    r.stages[static_cast<std::size_t>(stage)] = {1000, offset + stage, 0.25};
  }
  return r;
}

// `text` with the first `from` made `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(DarkRecord, FolderFollowsXdgConfigHomeThenHome) {
  EXPECT_EQ(DarkFolder("/cfg", "/home/u"), "/cfg/lumenrider51");
  EXPECT_EQ(DarkFolder(nullptr, "/home/u"), "/home/u/.config/lumenrider51");
  // A relative XDG_CONFIG_HOME is to be ignored.
  EXPECT_EQ(DarkFolder("cfg", "/home/u"), "/home/u/.config/lumenrider51");
  EXPECT_EQ(DarkFolder("", nullptr), "");
}

TEST(DarkRecord, TextReadsBackAndNamesTheInstrumentAndTheTime) {
  const DarkRecord r = Record(0x0001A2B3, 1709622489, 12.5);  // 2024-03-05 07:08:09 UTC
  EXPECT_EQ(DarkRecordName(r.serialNumber, r.measured), "dark-0001A2B3-20240305T070809Z.json");
  const std::string text = DarkRecordText(r);
  EXPECT_NE(text.find("\"measured\": \"2024-03-05T07:08:09Z\""), std::string::npos) << text;
  std::string error;
  const auto back = ParseDarkRecord(text, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->serialNumber, r.serialNumber);
  EXPECT_EQ(back->measured, r.measured);
  for (int stage = 0; stage < kStageCount; ++stage) {
    EXPECT_EQ(back->Offset(stage), 12.5 + stage);
    EXPECT_EQ(back->stages[static_cast<std::size_t>(stage)].count, 1000u);
    EXPECT_EQ(back->stages[static_cast<std::size_t>(stage)].stddev, 0.25);
  }
  // A covered sensor may read 0 throughout: a mean of 0 is a dark reading.
  const auto zero = ParseDarkRecord(DarkRecordText(Record(0x0001A2B3, 1709622489, 0)), error);
  ASSERT_TRUE(zero) << error;
  EXPECT_EQ(zero->Offset(0), 0.0);
  const struct {
    std::string text;
    std::string error;
  } refused[] = {
      {"", "not JSON"},
      {"[1]", "not JSON"},
      {R"({"serialNumber": "0001A2B3", "measured": "2024-03-05T07:08:09Z", "stages": []})",
       "not a dark record (serialNumber, measured and six stages)"},
      {R"({"serialNumber": "XYZ", "measured": "2024-03-05T07:08:09Z", "stages": [{},{},{},{},{},{}]})",
       "the serial number 'XYZ' is not one"},
      {R"({"serialNumber": "1", "measured": "yesterday", "stages": [{},{},{},{},{},{}]})",
       "the time 'yesterday' is not one"},
      {R"({"serialNumber": "1", "measured": "2024-03-05T07:08:09Z", "stages": [{},{},{},{},{},{}]})",
       "stage 0 has no count and mean of its own"},
      // Values no instrument and no clock can give.
      {Replaced(text, "2024-03-05T07:08:09Z", "2999-13-45T99:99:99Z"),
       "the time '2999-13-45T99:99:99Z' is not one"},
      // A date, but beyond what the clock holds (its nanoseconds overflowed).
      {Replaced(text, "2024-03-05T07:08:09Z", "2999-12-31T23:59:59Z"),
       "the time '2999-12-31T23:59:59Z' is not one"},
      {Replaced(text, "2024-03-05T07:08:09Z", "2023-02-29T07:08:09Z"),
       "the time '2023-02-29T07:08:09Z' is not one"},
      {Replaced(text, "2024-03-05T07:08:09Z", "+024-03-05T07:08:09Z"),
       "the time '+024-03-05T07:08:09Z' is not one"},
      {Replaced(text, "\"mean\": 14.5", "\"mean\": 1e308"),
       "the mean 1e+308 of stage 2 lies outside the range of readings (0 to 65535)"},
      {Replaced(text, "\"mean\": 14.5", "\"mean\": -0.5"),
       "the mean -0.5 of stage 2 lies outside the range of readings (0 to 65535)"},
      {Replaced(text, "\"mean\": 14.5", "\"mean\": 65535.5"),
       "the mean 65535.5 of stage 2 lies outside the range of readings (0 to 65535)"},
      {Replaced(text, "\"stddev\": 0.25", "\"stddev\": 1e300"),
       "the standard deviation 1e+300 of stage 0 lies outside the range of readings (0 to "
       "65535)"},
      {Replaced(text, "\"stddev\": 0.25", "\"stddev\": \"wide\""),
       "the standard deviation \"wide\" of stage 0 lies outside the range of readings (0 to "
       "65535)"},
  };
  for (const auto& r2 : refused) {
    error.clear();
    EXPECT_FALSE(ParseDarkRecord(r2.text, error)) << r2.text;
    EXPECT_EQ(error, r2.error) << r2.text;
  }
}

TEST(DarkRecord, ARunTakesTheNewestRecordOfItsInstrument) {
  TempFolder folder;
  const std::string dir = folder / "lumenrider51";
  std::string error;
  EXPECT_FALSE(NewestDarkRecord(dir, 0x0001A2B3, error));
  EXPECT_EQ(error,
            "no dark record of instrument 0001A2B3 in " + dir + " (measure one with lr51 dark)");
  // Stored into a folder that does not exist yet, never replacing one of the same second.
  DarkRecord older = Record(0x0001A2B3, 1709622489, 1);
  DarkRecord newer = Record(0x0001A2B3, 1709622490, 2);
  DarkRecord other = Record(0x0001A2B4, 1709622999, 3);
  for (DarkRecord* r : {&newer, &older, &other}) {
    const std::string path = StoreDarkRecord(dir, *r, error);
    EXPECT_EQ(path, dir + "/" + r->name) << error;
    EXPECT_EQ(r->name, DarkRecordName(r->serialNumber, r->measured));
  }
  DarkRecord again = Record(0x0001A2B3, 1709622490, 9);
  EXPECT_EQ(StoreDarkRecord(dir, again, error), "");
  EXPECT_EQ(error, "cannot create " + dir + "/dark-0001A2B3-20240305T070810Z.json: File exists");
  const auto newest = NewestDarkRecord(dir, 0x0001A2B3, error);
  ASSERT_TRUE(newest) << error;
  EXPECT_EQ(newest->name, "dark-0001A2B3-20240305T070810Z.json");
  EXPECT_EQ(newest->Offset(0), 2.0);
  // A record that cannot be read is not passed over for an older one.
  WriteFile(dir + "/dark-0001A2B3-20250101T000000Z.json", "{");
  EXPECT_FALSE(NewestDarkRecord(dir, 0x0001A2B3, error));
  EXPECT_EQ(error,
            "cannot use the dark record " + dir + "/dark-0001A2B3-20250101T000000Z.json: not JSON");
  // Nor is one that names another instrument than its name does.
  WriteFile(dir + "/dark-0001A2B3-20250101T000000Z.json", DarkRecordText(other));
  EXPECT_FALSE(NewestDarkRecord(dir, 0x0001A2B3, error));
  EXPECT_EQ(error, "cannot use the dark record " + dir +
                       "/dark-0001A2B3-20250101T000000Z.json: it is of instrument 0001A2B4");
}

// What another program or user can put under the name of the newest record: none of it
// is read, and the run says why it cannot use it (a link to /dev/zero was read until
// memory ran out, a FIFO waited for a writer for good).
TEST(DarkRecord, ANewestRecordThatIsNoFileOfARecordsSizeIsRefusedUnread) {
  TempFolder folder;
  const std::string dir = folder / "lumenrider51";
  std::string error;
  DarkRecord good = Record(0x0001A2B3, 1709622489, 1);
  ASSERT_NE(StoreDarkRecord(dir, good, error), "") << error;
  const std::string path = dir + "/dark-0001A2B3-29991231T235959Z.json";
  const auto plant = [&](const std::function<void()>& make, const std::string& why) {
    make();
    EXPECT_FALSE(NewestDarkRecord(dir, 0x0001A2B3, error)) << why;
    EXPECT_EQ(error, "cannot use the dark record " + path + ": " + why);
    std::filesystem::remove(path);
  };
  const std::string link = "it is a symbolic link, which is not followed here";
  plant([&] { std::filesystem::create_symlink("/dev/zero", path); }, link);
  plant([&] { std::filesystem::create_symlink(dir + "/" + good.name, path); }, link);
  plant([&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "it is a FIFO (named pipe), not a file");
  plant([&] { std::filesystem::create_directory(path); }, "it is a folder, not a file");
  // A record followed by blanks is still JSON, but no record is this long.
  const std::string padded = DarkRecordText(good) + std::string(16 * 1024, ' ');
  plant([&] { WriteFile(path, padded); },
        "it holds " + std::to_string(padded.size()) +
            " bytes, more than such a file can (at most 16384 bytes)");
  // Without them the good record is used.
  const auto newest = NewestDarkRecord(dir, 0x0001A2B3, error);
  ASSERT_TRUE(newest) << error;
  EXPECT_EQ(newest->name, good.name);
}

}  // namespace
}  // namespace lr51::cli
