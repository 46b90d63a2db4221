// One log line per reading: the time of day with milliseconds, ";" and the value
// (Tallyscribe's LogLine), widened to UTF-16 and appended with one system write. A
// high-speed HID interface delivers at most 8000 reports a second; the counter
// vs_8000_per_s says how many times over the logging keeps up with that.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <string>

#include "Tallyscribe/LogLine.h"
#include "shell/CLineFile.h"

namespace {

constexpr double kFastestReportsPerSecond = 8000.0;

void BM_LogLineWrite(benchmark::State& state) {
  QTemporaryDir dir;
  lr51::CLineFile file;
  file.fileName = dir.filePath(QStringLiteral("bench.csv"));
  if (file.Open() != 1) {
    state.SkipWithError("cannot open the log file");
    return;
  }
  file.WriteLine(u"3");
  std::uint16_t value = 0;
  std::u16string line;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const std::string text = lr51::LogLine(std::chrono::system_clock::now(), value);
    line.assign(text.begin(), text.end());  // 8-bit text: one UTF-16 unit per character
    value = static_cast<std::uint16_t>(value + 7919);
    if (!file.WriteLine(QStringView(line.data(), static_cast<qsizetype>(line.size())))) {
      state.SkipWithError("write refused");
      break;
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!file.Close()) state.SkipWithError("close or sync failed");
  state.SetItemsProcessed(state.iterations());
  // A plain ratio (lines per second over 8000), not a rate of its own.
  if (elapsed.count() > 0) {
    state.counters["vs_8000_per_s"] =
        static_cast<double>(state.iterations()) / elapsed.count() / kFastestReportsPerSecond;
  }
  state.counters["failed_lines"] = static_cast<double>(file.FailedLines());
}
BENCHMARK(BM_LogLineWrite)->MinTime(2.0)->UseRealTime();

}  // namespace
