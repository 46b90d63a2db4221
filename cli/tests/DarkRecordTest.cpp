// The dark records: their folder, their names, their text read back, and which one a run
// takes.

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/DarkRecord.h"
#include "cli/tests/CliHarness.h"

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

}  // namespace
}  // namespace lr51::cli
