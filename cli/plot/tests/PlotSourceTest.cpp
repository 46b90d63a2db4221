// What lr51 plot reads of each file: the readings over time with their gaps, or the
// histogram, and what the title says; and the files it refuses.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "cli/plot/PlotSource.h"
#include "cli/plot/TimeBuckets.h"
#include "cli/plot/tests/PlotFiles.h"

namespace lr51::plot {
namespace {

PlotData Read(const std::string& path, bool histogram = false) {
  std::string error;
  auto data = ReadPlotSource({path, histogram}, error);
  EXPECT_TRUE(data) << error;
  return data.value_or(PlotData{});
}

std::uint64_t Readings(const PlotData& data) {
  std::uint64_t n = 0;
  for (const TimeBucket& b : data.buckets) n += b.count;
  return n;
}

TEST(PlotSource, AnLr51LogOverTimeWithItsGap) {
  PlotFolder folder;
  // 3 s at 1000 a second, the instrument away from 1 s to 2 s.
  Write(folder / "run.csv", Lr51Log(
                                2000, 1000, [](int i) { return 3000 + i % 7; }, 1.0, 2.0));
  const PlotData data = Read(folder / "run.csv");
  EXPECT_EQ(data.kind, PlotKind::kOverTime);
  EXPECT_EQ(data.title, "run.csv");
  EXPECT_EQ(data.subtitle, "2025-03-07 13:05:09 UTC, 2 000 readings, stage 0, 1 gap");
  EXPECT_EQ(data.readings, 2000u);
  EXPECT_EQ(Readings(data), 2000u);
  EXPECT_NEAR(data.span, 2.999, 1e-6);
  ASSERT_EQ(data.gaps.size(), 1u);
  EXPECT_NEAR(data.gaps[0].from, 0.999, 1e-6);  // the last reading before it
  EXPECT_NEAR(data.gaps[0].to, 2.0, 1e-6);
  EXPECT_FALSE(data.logarithmic);
  EXPECT_EQ(data.yLabel, "reading (counts)");
  double low = 1e9, high = 0;
  for (const TimeBucket& b : data.buckets) {
    low = std::min(low, b.minimum);
    high = std::max(high, b.maximum);
    // No bucket holds a reading from within the gap.
    EXPECT_FALSE(b.start > 1.0 + data.bucketWidth && b.start + data.bucketWidth < 2.0) << b.start;
  }
  EXPECT_EQ(low, 3000);
  EXPECT_EQ(high, 3006);
}

// A pause far longer than the usual interval is a gap also where the log does not mark
// it; reports that come in bursts (the virtual bus's batches) make none.
TEST(PlotSource, GapsFoundByTheirLengthButNotBetweenBursts) {
  PlotFolder folder;
  Write(folder / "unmarked.csv",
        Lr51Log(
            4000, 1000, [](int) { return 20; }, 2.0, 2.5, /*marked=*/false));
  EXPECT_EQ(Read(folder / "unmarked.csv").gaps.size(), 1u);
  // 8000 a second in bursts of 40 every 5 ms, for 10 s.
  std::string bursts = "utc_time,elapsed_s,index,stage,value,saturated\n";
  for (int i = 0; i < 80000; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "2025-03-07T13:05:09.000Z,%.6f,%d,0,20,0\n",
                  (i / 40) * 0.005 + (i % 40) * 1e-6, i);
    bursts += line;
  }
  Write(folder / "bursts.csv", bursts);
  const PlotData data = Read(folder / "bursts.csv");
  EXPECT_EQ(data.gaps.size(), 0u);
  EXPECT_EQ(Readings(data), 80000u);
  EXPECT_LE(data.buckets.size(), TimeBuckets::kMostBuckets);
  // Nor is the pause of a stage switch of --auto-range (the settling reports dropped);
  // and a level of nothing has no place on its logarithmic axis.
  std::string ranged = "utc_time,elapsed_s,index,stage,value,saturated,level\n";
  for (int i = 0; i < 3000; ++i) {
    const bool after = i >= 1500;
    char line[128];
    std::snprintf(line, sizeof line, "2025-03-07T13:05:09.000Z,%.6f,%d,%d,%d,0,%s\n",
                  i * 0.001 + (after ? 0.2 : 0), i, after ? 2 : 1, after ? 500 : 50,
                  i == 10 ? "0"
                  : after ? "0.005"
                          : "0.005");
    ranged += line;
  }
  Write(folder / "ranged.csv", ranged);
  const PlotData levels = Read(folder / "ranged.csv");
  EXPECT_TRUE(levels.logarithmic);
  EXPECT_EQ(levels.gaps.size(), 0u);
  EXPECT_EQ(Readings(levels), 2999u);  // drawn
  EXPECT_EQ(levels.subtitle, "2025-03-07 13:05:09 UTC, 3 000 readings, stages 1, 2");
}

TEST(PlotSource, RowsPerIntervalAndLevelsOverDecades) {
  PlotFolder folder;
  Write(folder / "every.csv",
        "utc_time,elapsed_s,stage,count,min,max,mean,stddev,saturated,level\n"
        "2025-03-07T13:05:09.000Z,0.000000,3,1000,19000,21000,20000.000,5.000,0,0.02\n"
        "2025-03-07T13:05:10.000Z,1.000000,3,400,60000,65535,64000.000,5.000,2,0.064\n"
        "2025-03-07T13:05:10.000Z,1.000000,2,500,6000,6600,6400.000,5.000,0,0.064\n"
        "2025-03-07T13:05:11.000Z,2.000000,,3,9,9,9.000,,0,\n");
  const PlotData data = Read(folder / "every.csv");
  EXPECT_TRUE(data.band);
  EXPECT_TRUE(data.logarithmic);
  EXPECT_EQ(data.readings, 1903u);
  EXPECT_EQ(
      data.subtitle,
      "2025-03-07 13:05:09 UTC, 1 903 readings in rows per interval, stages 2, 3, 2 saturated");
  ASSERT_EQ(data.buckets.size(), 2u);  // the row without a stage has no level
  EXPECT_NEAR(data.buckets[0].minimum, 0.019, 1e-9);
  EXPECT_NEAR(data.buckets[0].maximum, 0.021, 1e-9);
  EXPECT_NEAR(data.buckets[1].Mean(), 0.064, 1e-9);
  // The band of both stages' rows, each by its own factor: 6000 and 6600 / 10^5.
  EXPECT_NEAR(data.buckets[1].minimum, 0.06, 1e-9);
  EXPECT_NEAR(data.buckets[1].maximum, 0.066, 1e-9);
}

TEST(PlotSource, ATallyscribeLogAcrossMidnightAndItsHistogram) {
  PlotFolder folder;
  const std::string path = folder / "2025-03-07_23-59-58.csv";
  Write(path, Wide("3\r\n23:59:58.500;100\r\n23:59:59.500;102\r\n00:00:00.500;100\r\n"
                   "00:00:01.500;65535\r\n"));
  const PlotData data = Read(path);
  EXPECT_EQ(data.subtitle, "2025-03-07 23:59:58 local time, 4 readings, stage 3 (Tallyscribe log)");
  EXPECT_NEAR(data.span, 3.0, 1e-9);
  EXPECT_EQ(Readings(data), 4u);
  const PlotData histogram = Read(path, true);
  EXPECT_EQ(histogram.kind, PlotKind::kHistogram);
  EXPECT_EQ(histogram.bins,
            (std::vector<std::pair<std::uint32_t, std::uint64_t>>{{100, 2}, {102, 1}, {65535, 1}}));
  EXPECT_EQ(histogram.xLabel, "reading (counts)");
  // Converted by lr51 convert first: the same.
  Write(folder / "converted.csv", "3\n23:59:58.500,100\n23:59:59.500,102\n");
  EXPECT_EQ(Read(folder / "converted.csv").readings, 2u);
}

TEST(PlotSource, ADerezaroriExportSavedTwiceGivesItsLastTable) {
  PlotFolder folder;
  const std::string header = "\"Value\",\"Count\",\"Timestamp\",\"%\"\r\n";
  Write(folder / "histogram.csv",
        Wide(header + "\"20\",\"5\",\"05.03.2024 07:08:09 012\",\"100.000\"\r\n" + header +
             "\"20\",\"7\",\"05.03.2024 07:08:10 000\",\"70.000\"\r\n"
             "\"200\",\"3\",\"05.03.2024 07:08:11 500\",\"30.000\"\r\n"));
  const PlotData data = Read(folder / "histogram.csv");
  EXPECT_EQ(data.kind, PlotKind::kHistogram);
  EXPECT_EQ(data.bins, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{{20, 7}, {200, 3}}));
  EXPECT_EQ(data.readings, 10u);
  EXPECT_EQ(data.subtitle,
            "last reading 2024-03-05 07:08:11 local time, 10 readings in 2 values (Derezarori "
            "export, the last of 2 tables)");
}

TEST(PlotSource, RefusesWhatItCannotDrawAndSaysWhere) {
  PlotFolder folder;
  const struct {
    const char* name;
    std::string bytes;
    bool histogram;
    std::string error;  // after "PATH: "
  } cases[] = {
      {"empty.csv", "", false, "the file is empty"},
      {"other.csv", "a,b,c\n1,2,3\n", false,
       "neither an lr51 log, a Tallyscribe log nor a Derezarori export (line 1: a,b,c)"},
      {"header.csv", "utc_time,elapsed_s,index,stage,value,saturated\n", false,
       "the log holds no readings"},
      {"bad.csv", "utc_time,elapsed_s,index,stage,value,saturated\nx,0.1,0,0,20,0\nx,y,1,0,20,0\n",
       false, "line 3: no elapsed_s"},
      {"value.csv", "utc_time,elapsed_s,index,stage,value,saturated\nx,0.1,0,0,70000,0\n", false,
       "line 2: no raw value from 0 to 65535"},
      {"rows.csv", "utc_time,elapsed_s,stage,count,min,max,mean,stddev,saturated\n", true,
       "a log of intervals (--every) holds no single readings for a histogram"},
      {"band.csv",
       "utc_time,elapsed_s,stage,count,min,max,mean,stddev,saturated\nx,0,0,5,21,20,20,0,0\n",
       false, "line 2: not a row of an interval (count, min up to max, mean)"},
      {"level.csv",
       "utc_time,elapsed_s,stage,count,min,max,mean,stddev,saturated,level\n"
       "x,0,0,5,20,21,20,0,0,-0.02\n",
       false, "line 2: a level that is not the mean by a stage's factor"},
      {"tally.csv", Wide("3\r\n14:05:09.042;12\r\n14:05:09;13\r\n"), false,
       "line 3: not a line of a Tallyscribe log (time;reading): no time of day (HH:MM:SS.mmm) "
       "before the reading"},
      {"cut.csv", Wide("3\r\n14:05:09.042;12"), false,
       "line 2: the file ends inside a line (no CR LF after it); is it still being written?"},
      // The lines of the tools' files as lr51 convert takes them: the same reader, in
      // either encoding.
      {"stage.csv", "7\n12:00:00.000,5\n", false,
       "line 1: not the stage of a Tallyscribe log (0 to 5)"},
      {"nan.csv", "3\n12:00:00.000,nan\n", false,
       "line 2: not a line of a Tallyscribe log (time;reading): no reading from 0 to 65535 after "
       "the time"},
      {"midnight.csv", Wide("3\r\n24:00:00.000;5\r\n"), false,
       "line 2: not a line of a Tallyscribe log (time;reading): no time of day (HH:MM:SS.mmm) "
       "before the reading"},
      {"export.csv",
       "\"Value\",\"Count\",\"Timestamp\",\"%\"\n\"5\",\"1\",\"31.02.2024 07:08:09\",\"1.000\"\n",
       false, "line 2: not a row of a Derezarori export: no time stamp (DD.MM.YYYY HH:MM:SS mmm)"},
      // The converter's bound on a line holds for UTF-8 files too: a file of zeros (sparse)
      // or one line without an end grew the reader as far as the file went.
      {"zeros.csv", std::string(200 * 1024, '\0'), false,
       "line 1: a line longer than either file format has"},
      {"long.csv", "utc_time,elapsed_s,index,stage,value,saturated\n" + std::string(65 * 1024, '7'),
       false, "line 2: a line longer than either file format has"},
  };
  for (const auto& c : cases) {
    const std::string path = folder / c.name;
    Write(path, c.bytes);
    std::string error;
    EXPECT_FALSE(ReadPlotSource({path, c.histogram}, error)) << c.name;
    EXPECT_EQ(error, path + ": " + c.error) << c.name;
  }
  // Only a regular file is opened: a folder is named as one, not taken for an empty file,
  // and neither a FIFO (whose open waited for a writer) nor a device is read.
  ASSERT_EQ(mkfifo((folder / "fifo.csv").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "folder.csv");
  std::filesystem::create_symlink("/dev/zero", folder / "zero.csv");
  const struct {
    std::string name;
    std::string error;  // after "cannot open PATH: "
  } unopened[] = {
      {"missing.csv", "No such file or directory"},
      {"folder.csv", "it is a folder, not a file"},
      {"fifo.csv", "it is a FIFO (named pipe), not a file"},
      {"zero.csv", "it is a device, not a file"},
  };
  for (const auto& c : unopened) {
    std::string error;
    EXPECT_FALSE(ReadPlotSource({folder / c.name, false}, error)) << c.name;
    EXPECT_EQ(error, "cannot open " + (folder / c.name) + ": " + c.error);
  }
}

}  // namespace
}  // namespace lr51::plot
