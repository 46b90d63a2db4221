#include "cli/plot/PlotSource.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

#include "cli/plot/FieldText.h"
#include "cli/plot/LineReader.h"
#include "cli/plot/TimeBuckets.h"
#include "cli/text/SuiteLines.h"
#include "devicelib/MeasurementChannel.h"

namespace lr51::plot {
namespace {

using cli::kExportHeader;

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "240 000": thousands apart, as the captions of the picture show them.
std::string Grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<std::size_t>(i), " ");
  }
  return digits;
}

std::string Plural(std::uint64_t n, const char* one, const char* many) {
  return Grouped(n) + " " + (n == 1 ? one : many);
}

// The counts of a histogram, kept per raw value.
struct Histogram {
  std::map<std::uint32_t, std::uint64_t> counts;
  void Into(PlotData& data) const {
    data.kind = PlotKind::kHistogram;
    data.bins.assign(counts.begin(), counts.end());
    data.readings = 0;
    for (const auto& [value, count] : counts) data.readings += count;
    data.xLabel = "reading (counts)";
    data.yLabel = "readings";
  }
};

// An lr51 log: its columns by name.
struct LogColumns {
  int utc = -1, elapsed = -1, stage = -1, value = -1, level = -1, gap = -1, saturated = -1;
  int count = -1, minimum = -1, maximum = -1, mean = -1;
  bool intervals = false;
  static std::optional<LogColumns> Of(const std::vector<std::string>& header) {
    LogColumns c;
    for (int i = 0; i < static_cast<int>(header.size()); ++i) {
      const std::string& name = header[static_cast<std::size_t>(i)];
      int* slot = name == "utc_time"    ? &c.utc
                  : name == "elapsed_s" ? &c.elapsed
                  : name == "stage"     ? &c.stage
                  : name == "value"     ? &c.value
                  : name == "level"     ? &c.level
                  : name == "gap_s"     ? &c.gap
                  : name == "saturated" ? &c.saturated
                  : name == "count"     ? &c.count
                  : name == "min"       ? &c.minimum
                  : name == "max"       ? &c.maximum
                  : name == "mean"      ? &c.mean
                                        : nullptr;
      if (slot != nullptr) *slot = i;
    }
    if (header.size() < 2 || header[0] != "utc_time" || header[1] != "elapsed_s") {
      return std::nullopt;
    }
    c.intervals = c.value < 0;
    if (c.intervals ? (c.count < 0 || c.minimum < 0 || c.maximum < 0 || c.mean < 0) : c.value < 0) {
      return std::nullopt;
    }
    return c;
  }
};

std::string Field(const std::vector<std::string>& f, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < f.size()
             ? f[static_cast<std::size_t>(index)]
             : std::string();
}

std::string LineError(std::uint64_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// What the rows of an lr51 log add up to, a row at a time: a reading each, or an
// interval's figures (log --every).
class LogRows {
 public:
  LogRows(const LogColumns& columns, const SourceRequest& request)
      : columns_(columns), request_(request) {}

  // One row of the log; the reason it is not one, or empty.
  std::string Add(const std::vector<std::string>& f) {
    if (firstUtc_.empty()) firstUtc_ = Field(f, columns_.utc);
    double t = 0;
    if (!Number(Field(f, columns_.elapsed), t)) return "no elapsed_s";
    std::uint64_t stage = 0;
    const std::string stageText = Field(f, columns_.stage);
    if (Whole(stageText, stage) && stage < kStageCount) stages_ |= 1u << stage;
    // Between readings of two stages the run dropped the reports that settle.
    const bool switched = !previousStage_.empty() && stageText != previousStage_;
    previousStage_ = stageText;
    double gap = 0;
    if (Number(Field(f, columns_.gap), gap)) buckets_.MarkGap(t, gap);
    std::uint64_t saturatedHere = 0;
    if (Whole(Field(f, columns_.saturated), saturatedHere)) saturated_ += saturatedHere;
    return columns_.intervals ? AddInterval(f, t, switched) : AddReading(f, t, switched);
  }

  // The picture's data of every row added; false, with the reason, where they give none.
  bool Into(PlotData& data, std::string& error) {
    if (columns_.intervals && request_.histogram) {
      error = "a log of intervals (--every) holds no single readings for a histogram";
      return false;
    }
    if (request_.histogram) {
      histogram_.Into(data);
    } else {
      buckets_.Finish(data);
      // Rows per interval: the readings they count, not the rows.
      data.readings = columns_.intervals ? intervalReadings_ : rowReadings_;
      data.xLabel = "time since the first reading";
      data.logarithmic = columns_.level >= 0;
      data.yLabel =
          data.logarithmic ? "level (reading / stage factor, relative)" : "reading (counts)";
      data.band = columns_.intervals;
    }
    if (data.readings == 0 && data.buckets.empty() && data.bins.empty()) {
      error = "the log holds no readings";
      return false;
    }
    data.subtitle = Subtitle(data);
    return true;
  }

 private:
  std::string AddInterval(const std::vector<std::string>& f, double t, bool switched) {
    double count = 0, low = 0, high = 0, mean = 0;
    if (!Number(Field(f, columns_.count), count) || !Number(Field(f, columns_.minimum), low) ||
        !Number(Field(f, columns_.maximum), high) || !Number(Field(f, columns_.mean), mean) ||
        count < 0 || low > high) {
      return "not a row of an interval (count, min up to max, mean)";
    }
    intervalReadings_ += static_cast<std::uint64_t>(count);
    double level = 0;
    if (columns_.level >= 0 && Number(Field(f, columns_.level), level) && mean != 0) {
      // The level of the band by the row's own factor.
      const double factor = mean / level;
      if (!(factor > 0) || !std::isfinite(factor)) {
        return "a level that is not the mean by a stage's factor";
      }
      low /= factor;
      high /= factor;
      mean = level;
    } else if (columns_.level >= 0) {
      return {};  // no stage, no level
    }
    buckets_.Add(t, mean, low, high, switched);
    return {};
  }

  std::string AddReading(const std::vector<std::string>& f, double t, bool switched) {
    std::uint64_t raw = 0;
    if (!Whole(Field(f, columns_.value), raw) || raw > 65535) return "no raw value from 0 to 65535";
    if (request_.histogram) {
      ++histogram_.counts[static_cast<std::uint32_t>(raw)];
      return {};
    }
    ++rowReadings_;
    double value = static_cast<double>(raw);
    if (columns_.level >= 0) {
      // A level of nothing (a reading of 0 at a stage too low for the light) has no place
      // on a logarithmic axis.
      if (!Number(Field(f, columns_.level), value) || value <= 0) return {};
    }
    buckets_.Add(t, value, value, value, switched);
    return {};
  }

  // The date of the first reading, the readings, the stages, the saturated ones, the gaps.
  std::string Subtitle(const PlotData& data) const {
    std::string subtitle = firstUtc_.size() >= 19
                               ? firstUtc_.substr(0, 10) + " " + firstUtc_.substr(11, 8) + " UTC"
                               : "no date";
    subtitle += ", " + Plural(data.readings, "reading", "readings");
    if (columns_.intervals) subtitle += " in rows per interval";
    std::string stageText;
    for (int s = 0; s < kStageCount; ++s) {
      if (stages_ & (1u << s)) stageText += (stageText.empty() ? "" : ", ") + std::to_string(s);
    }
    if (!stageText.empty()) {
      subtitle += std::string(stageText.size() > 1 ? ", stages " : ", stage ") + stageText;
    }
    if (saturated_ > 0) subtitle += ", " + Grouped(saturated_) + " saturated";
    if (!data.gaps.empty()) subtitle += ", " + Plural(data.gaps.size(), "gap", "gaps");
    return subtitle;
  }

  const LogColumns& columns_;
  const SourceRequest& request_;
  TimeBuckets buckets_;
  Histogram histogram_;
  std::uint64_t saturated_ = 0;
  unsigned stages_ = 0;  // a bit for each stage the rows name
  std::string firstUtc_;
  std::string previousStage_;
  std::uint64_t rowReadings_ = 0;       // a row per reading: all of them, also those not drawn
  std::uint64_t intervalReadings_ = 0;  // rows per interval: the readings they count
};

bool ReadLog(LineReader& reader, const LogColumns& columns, const SourceRequest& request,
             PlotData& data, std::string& error) {
  LogRows rows(columns, request);
  std::string line;
  // Line 1 is the header.
  for (std::uint64_t number = 2; reader.Next(line); ++number) {
    if (line.empty()) continue;
    if (const std::string why = rows.Add(Fields(line)); !why.empty()) {
      error = LineError(number, why);
      return false;
    }
  }
  if (!reader.Error().empty()) {
    error = reader.Error();
    return false;
  }
  return rows.Into(data, error);
}

bool ReadTallyscribe(LineReader& reader, const std::string& stage, const SourceRequest& request,
                     PlotData& data, std::string& error) {
  TimeBuckets buckets;
  Histogram histogram;
  std::string line;
  std::uint64_t number = 1;
  double first = -1, previous = -1, day = 0;
  std::string firstTime;
  while (reader.Next(line)) {
    ++number;
    const auto f = Fields(line);
    cli::TallyscribeReading reading;
    const char* problem = f.size() == 2 ? cli::TallyscribeReadingProblem(f[0], f[1], reading) : "";
    if (problem != nullptr) {
      const std::string what = "not a line of a Tallyscribe log (time;reading)";
      error = LineError(number, *problem == '\0' ? what : what + ": " + problem);
      return false;
    }
    double t = reading.millisecondOfDay / 1000.0;
    const auto raw = reading.value;
    // The log holds times of day only: one earlier than the one before is the next day.
    if (previous >= 0 && t + day < previous - 12 * 3600.0) day += 24 * 3600.0;
    t += day;
    previous = t;
    if (first < 0) {
      first = t;
      firstTime = f[0].substr(0, 8);
    }
    if (request.histogram) {
      ++histogram.counts[static_cast<std::uint32_t>(raw)];
    } else {
      buckets.Add(t - first, static_cast<double>(raw), static_cast<double>(raw),
                  static_cast<double>(raw));
    }
  }
  if (!reader.Error().empty()) {
    error = reader.Error();
    return false;
  }
  if (first < 0) {
    error = "the Tallyscribe log holds no readings";
    return false;
  }
  if (request.histogram) {
    histogram.Into(data);
  } else {
    buckets.Finish(data);
    data.xLabel = "time since the first reading";
    data.yLabel = "reading (counts)";
  }
  const std::string date = TallyscribeDate(request.path, previous - first);
  data.subtitle = (date.empty() ? std::string() : date + " ") + firstTime + " local time, " +
                  Plural(data.readings, "reading", "readings") + ", stage " + stage +
                  " (Tallyscribe log)";
  if (!data.gaps.empty()) data.subtitle += ", " + Plural(data.gaps.size(), "gap", "gaps");
  return true;
}

bool ReadExport(LineReader& reader, PlotData& data, std::string& error) {
  Histogram histogram;
  std::string line;
  std::uint64_t number = 1;
  std::string latest;  // "YYYY-MM-DD HH:MM:SS", which sorts as text
  int tables = 1;
  while (reader.Next(line)) {
    ++number;
    if (line == kExportHeader) {
      // Saved twice into one file: the last table is the histogram as it was last.
      histogram.counts.clear();
      latest.clear();
      ++tables;
      continue;
    }
    const auto f = Fields(line);
    cli::ExportRow row;
    const char* problem = f.size() == 4 ? cli::ExportRowProblem(f[0], f[1], f[2], f[3], row) : "";
    if (problem != nullptr) {
      const std::string what = "not a row of a Derezarori export";
      error = LineError(number, *problem == '\0' ? what : what + ": " + problem);
      return false;
    }
    histogram.counts[row.value] += row.count;
    if (latest < row.lastSeen) latest = row.lastSeen;
  }
  if (!reader.Error().empty()) {
    error = reader.Error();
    return false;
  }
  if (histogram.counts.empty()) {
    error = "the Derezarori export holds no histogram";
    return false;
  }
  histogram.Into(data);
  // Derezarori writes no time stamp where it cannot tell the time.
  data.subtitle = (latest.empty() ? std::string("last reading at an unknown time, ")
                                  : "last reading " + latest + " local time, ") +
                  Plural(data.readings, "reading", "readings") + " in " +
                  Plural(data.bins.size(), "value", "values") + " (Derezarori export" +
                  (tables > 1 ? ", the last of " + std::to_string(tables) + " tables" : "") + ")";
  return true;
}

}  // namespace

std::string TallyscribeDate(const std::string& path, double span) {
  const std::string name = BaseName(path);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  if (name.size() >= 19 &&
      std::sscanf(name.c_str(), "%4d-%2d-%2d_%2d-%2d-%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) ==
          7 &&
      tail == '.') {
    return name.substr(0, 10);
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  const std::time_t began = st.st_mtime - static_cast<std::time_t>(span);
  std::tm local{};
  localtime_r(&began, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::optional<PlotData> ReadPlotSource(const SourceRequest& request, std::string& error) {
  const std::string name = BaseName(request.path);
  LineReader reader(request.path);
  if (!reader.Opened()) {
    error = "cannot open " + request.path + ": " + reader.Error();
    return std::nullopt;
  }
  std::string header;
  if (!reader.Next(header)) {
    error = request.path + ": " + (reader.Error().empty() ? "the file is empty" : reader.Error());
    return std::nullopt;
  }
  PlotData data;
  data.title = name;
  bool ok = false;
  std::string why;
  if (const auto columns = LogColumns::Of(Fields(header))) {
    ok = ReadLog(reader, *columns, request, data, why);
  } else if (cli::LooksLikeTallyscribeStage(header)) {
    int stage = 0;
    if (const char* problem = cli::TallyscribeStageProblem(header, stage)) {
      why = std::string("line 1: ") + problem;
    } else {
      ok = ReadTallyscribe(reader, header, request, data, why);
    }
  } else if (header == kExportHeader) {
    ok = ReadExport(reader, data, why);
  } else {
    why = "neither an lr51 log, a Tallyscribe log nor a Derezarori export (line 1: " +
          header.substr(0, 60) + ")";
  }
  if (!ok) {
    error = request.path + ": " + why;
    return std::nullopt;
  }
  return data;
}

}  // namespace lr51::plot
