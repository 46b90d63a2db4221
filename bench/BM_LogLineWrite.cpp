// One log line per reading: the time of day with milliseconds, ";" and the value, widened
// to UTF-16 and appended with one system write. A high-speed HID interface delivers at
// most 8000 reports a second; the counter vs_8000_per_s says how many times over the
// logging keeps up with that.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "shell/CLineFile.h"

namespace {

constexpr double kFastestReportsPerSecond = 8000.0;

// "HH:MM:SS.mmm;value" from one reading of the system clock, as 8-bit text widened to
// UTF-16.
int FormatLogLine(std::chrono::system_clock::time_point now, unsigned value, char16_t* out) {
  const auto sinceEpoch = now.time_since_epoch();
  const std::time_t seconds = static_cast<std::time_t>(
      std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count());
  const int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::size_t n = std::strftime(text, sizeof text, "%H:%M:%S", &local);
  n +=
      static_cast<std::size_t>(std::snprintf(text + n, sizeof text - n, ".%03d;%u", millis, value));
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(text[i]);
  return static_cast<int>(n);
}

void BM_LogLineWrite(benchmark::State& state) {
  QTemporaryDir dir;
  lr51::CLineFile file;
  file.fileName = dir.filePath(QStringLiteral("bench.csv"));
  if (file.Open() != 1) {
    state.SkipWithError("cannot open the log file");
    return;
  }
  file.WriteLine(u"3");
  unsigned value = 0;
  char16_t line[64];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const int length = FormatLogLine(std::chrono::system_clock::now(), value, line);
    value = (value + 7919) & 0xFFFF;
    if (!file.WriteLine(QStringView(line, length))) {
      state.SkipWithError("write refused");
      break;
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const bool closed = file.Close();
  if (!closed) state.SkipWithError("close or sync failed");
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
