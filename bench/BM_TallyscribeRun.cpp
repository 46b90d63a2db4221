// Whole Tallyscribe runs against the paced simulated instrument, timed by the program's
// own TimeThread, without a window: a small stand-in for the dialog holds the marks and
// the log file as the dialog does.
//
// BM_ZeroLostReadings8000: 8000 reports a second for a 10-second run. Counters: the
// reports the instrument delivered after the warm-up, the lines in the file, the reports
// dropped because the reader fell behind, and the difference (lost; 0 is the figure).
// It also reports the processor share of the whole process during the run (cpu_share,
// 1.0 = one core busy), from the process's own accounting (getrusage).
// BM_ZeroLostReadings8000SlowSync: the same for 30 seconds on a medium whose every sync
// takes 20 ms, longer than the instrument's queue of 63 reports lasts at 8000 a second.
// Every run also reports the reading thread's longest stall (longest_stall_us): the
// longest time from the return of one read to the start of the next, which is what the
// thread spends on a line; the instrument's queue covers 7.9 ms of it at 8000 a second.
// BM_TimedRun1000: the same at 1000 reports a second.
// BM_TimedRunWithPollingTimer: the same run with a second timer beside it that polls the
// clock without pause, as a timer that never sleeps does: its cpu_share is what the run
// would cost with such a timer.
// BM_TimeThreadEndsRun: how late after its runtime TimeThread asks DataThread to stop,
// and TimeThread's own processor share meanwhile.
// BM_TimeThreadAnswersStop: how long TimeThread takes to leave after its stop mark.

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <QFile>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Tallyscribe/LoggerThreads.h"
#include "Tallyscribe/PrepareLogFile.h"
#include "bench/RunLength.h"
#include "devicelib/HidPlatform.h"
#include "devicelib/system/ReadingPriority.h"
#include "shell/SystemClock.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

class QuietDebug final : public DebugSink {
 public:
  void Write(std::string_view) override {}
};

class CountingMessages final : public MessagePresenter {
 public:
  void Show(QWidget*, const QString&, const QString&, MessageIcon) override { ++boxes; }
  std::atomic<int> boxes{0};
};

class NoFiles final : public FileChooser {
 public:
  std::optional<QString> SaveFileName(QWidget*, const SaveFileRequest&) override { return {}; }
  std::optional<QString> BrowseFolder(QWidget*, const QString&) override { return {}; }
};

// The dialog's part in a run: the marks, the runtime, the count and the file.
class BenchDialog final : public LoggerShared {
 public:
  using LoggerShared::LoggerShared;
  QWidget* Owner() override { return nullptr; }
  int AmplificationSelection() override { return 0; }
};

struct Seams {
  explicit Seams(HidPlatform& hid) : context{hid, messages, files, debug, clock} {}
  CountingMessages messages;
  NoFiles files;
  QuietDebug debug;
  SystemClock clock;
  ToolContext context;
};

// The longest time a reading thread spent between two reads of one interface.
class Stalls {
 public:
  void Note(steady_clock::duration gap) {
    std::int64_t ns = duration_cast<nanoseconds>(gap).count();
    std::int64_t seen = longestNs_.load(std::memory_order_relaxed);
    while (ns > seen && !longestNs_.compare_exchange_weak(seen, ns)) {
    }
  }
  double LongestMicroseconds() const { return longestNs_.load() / 1e3; }

 private:
  std::atomic<std::int64_t> longestNs_{0};
};

// An open interface whose reads are timed: from the return of one read to the start of
// the next, the reading thread does everything else it does per report.
class TimedDevice final : public HidDevice {
 public:
  TimedDevice(DeviceHandle inner, Stalls& stalls) : inner_(std::move(inner)), stalls_(stalls) {}
  bool GetAttributes(HidAttributes& out) override { return inner_->GetAttributes(out); }
  bool GetProductString(std::u16string& out) override { return inner_->GetProductString(out); }
  bool GetSerialString(std::u16string& out) override { return inner_->GetSerialString(out); }
  int Write(std::span<const std::uint8_t> report) override { return inner_->Write(report); }
  ReadResult Read(std::span<std::uint8_t> buffer, milliseconds wait) override {
    const auto start = steady_clock::now();
    if (lastReturn_ != steady_clock::time_point{}) stalls_.Note(start - lastReturn_);
    const ReadResult result = inner_->Read(buffer, wait);
    lastReturn_ = steady_clock::now();
    return result;
  }

 private:
  DeviceHandle inner_;
  Stalls& stalls_;
  steady_clock::time_point lastReturn_{};  // one reading thread per handle
};

// The simulated instrument's platform, with every working handle timed. The reading
// thread asks for its priority as the program's platform has it, so that it reads as
// Tallyscribe's does.
class TimedPlatform final : public HidPlatform {
 public:
  TimedPlatform(HidPlatform& inner, Stalls& stalls) : inner_(inner), stalls_(stalls) {}
  std::optional<std::vector<std::string>> ListInterfaces() override {
    return inner_.ListInterfaces();
  }
  DeviceHandle Open(const std::string& path, OpenMode mode) override {
    DeviceHandle handle = inner_.Open(path, mode);
    if (!handle || mode != OpenMode::kWorking) return handle;
    return std::make_shared<TimedDevice>(std::move(handle), stalls_);
  }
  std::unique_ptr<ArrivalSource> WatchArrivals() override { return inner_.WatchArrivals(); }
  std::shared_ptr<ExchangeLock> ExchangeLockOf(const std::string& path,
                                               std::u16string_view serial) override {
    return inner_.ExchangeLockOf(path, serial);
  }
  std::string RaiseReadingPriority() override { return lr51::RaiseReadingPriority(); }

 private:
  HidPlatform& inner_;
  Stalls& stalls_;
};

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::uint64_t CountLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint64_t lines = 0;
  char unit[2];
  while (in.read(unit, 2)) {
    if (unit[0] == '\n' && unit[1] == 0) ++lines;
  }
  return lines;
}

void WaitFor(const MarkByte& marks, std::uint8_t bits) {
  while (!HasMarks(marks, bits)) std::this_thread::sleep_for(1ms);
}

// One timed run of `seconds` at `rate`, with or without a polling timer beside it, on a
// medium whose syncs take `syncDelay` longer than the system's.
void TimedRun(benchmark::State& state, double rate, int seconds, bool pollingTimer,
              milliseconds syncDelay = milliseconds{0}) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench-tallyscribe-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    SimPlatform platform;
    SimInstrument& instrument = platform.AddInstrument();
    Stalls stalls;
    TimedPlatform timed(platform, stalls);
    Seams seams(timed);
    BenchDialog dlg(seams.context);
    std::atomic<int> syncs{0};
    if (syncDelay > milliseconds{0}) {
      dlg.logFile.SetSync([syncDelay, &syncs](int fd, SyncKind kind) {
        std::this_thread::sleep_for(syncDelay);
        syncs.fetch_add(1, std::memory_order_relaxed);
        return SystemSync(fd, kind);
      });
    }
    const QString name = QStringLiteral("run-%1.csv").arg(state.iterations());
    std::filesystem::remove(folder / name.toStdString());
    if (!PrepareLogFile(dlg.logFile, QString::fromStdString(folder.string()), name, 0).ok) {
      state.SkipWithError("the log file could not be prepared");
      break;
    }
    instrument.SetPacing(SimPacing::kPaced, rate);
    dlg.runtimeSeconds = static_cast<int>(RunLength(std::chrono::seconds{seconds}).count());

    std::atomic<bool> runOver{false};
    std::thread poller;
    if (pollingTimer) {
      // A timer as it would be without sleeping: the clock read again and again.
      poller = std::thread([&runOver] {
        while (!runOver.load(std::memory_order_relaxed)) {
          benchmark::DoNotOptimize(steady_clock::now());
        }
      });
    }
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = steady_clock::now();
    StartThread_Data(&dlg);
    WaitFor(dlg.dataFlags, kEnded);
    const double wall = duration<double>(steady_clock::now() - wallBefore).count();
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    runOver = true;
    if (poller.joinable()) poller.join();
    dlg.dataThread.join();
    instrument.SetPacing(SimPacing::kOnDemand);
    dlg.logFile.Close();

    const SimCounters counters = instrument.Counters();
    const std::uint64_t delivered = counters.delivered - kWarmUpReports;
    const std::uint64_t lines = CountLines((folder / name.toStdString()).string()) - 1;
    state.counters["delivered_after_warmup"] = static_cast<double>(delivered);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["lines_counted"] = static_cast<double>(dlg.readingCount.load());
    state.counters["dropped"] = static_cast<double>(counters.dropped);
    // A failed read would add a line of 0 without a report: lines above delivered count too.
    state.counters["lost"] = std::abs(static_cast<double>(delivered) - static_cast<double>(lines)) +
                             static_cast<double>(counters.dropped);
    state.counters["cpu_share"] = cpu / wall;
    state.counters["longest_stall_us"] = stalls.LongestMicroseconds();
    if (syncDelay > milliseconds{0}) state.counters["slow_syncs"] = syncs.load();
    state.SetIterationTime(wall);
  }
  std::filesystem::remove_all(folder);
}

void BM_ZeroLostReadings8000(benchmark::State& state) { TimedRun(state, 8000.0, 10, false); }
BENCHMARK(BM_ZeroLostReadings8000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ZeroLostReadings8000SlowSync(benchmark::State& state) {
  TimedRun(state, 8000.0, 30, false, milliseconds{20});
}
BENCHMARK(BM_ZeroLostReadings8000SlowSync)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The same run at the simulator's everyday pace of 1000 reports a second.
void BM_TimedRun1000(benchmark::State& state) { TimedRun(state, 1000.0, 10, false); }
BENCHMARK(BM_TimedRun1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_TimedRunWithPollingTimer(benchmark::State& state) { TimedRun(state, 8000.0, 10, true); }
BENCHMARK(BM_TimedRunWithPollingTimer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// From TimeThread's start of timing to its request to stop, minus the runtime; and the
// processor time TimeThread itself used for it, from the thread's own clock.
void BM_TimeThreadEndsRun(benchmark::State& state) {
  SimPlatform platform;
  Seams seams(platform);
  double worst = 0.0;
  double sum = 0.0;
  double cpu = 0.0;
  for (auto _ : state) {
    BenchDialog dlg(seams.context);
    dlg.runtimeSeconds = 1;
    StartThread_Time(&dlg);
    // TimeThread takes its start a moment before it marks itself running.
    while (!HasMarks(dlg.timeFlags, kRunning)) {
    }
    const auto start = steady_clock::now();
    clockid_t timeThreadClock{};
    const bool haveClock =
        pthread_getcpuclockid(dlg.timeThread.native_handle(), &timeThreadClock) == 0;
    while (!HasMarks(dlg.dataFlags, kStopRequested)) {
    }
    const double late = duration<double>(steady_clock::now() - start).count() - 1.0;
    timespec used{};
    if (haveClock && clock_gettime(timeThreadClock, &used) == 0) {
      cpu += static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
    }
    dlg.timeThread.join();
    worst = std::max(worst, late);
    sum += late;
    state.SetIterationTime(1.0 + late);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["late_mean_ms"] = 1e3 * sum / runs;
  state.counters["late_worst_ms"] = 1e3 * worst;
  state.counters["time_thread_cpu_share"] = cpu / (runs + sum);
}
BENCHMARK(BM_TimeThreadEndsRun)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// From setting TimeThread's stop mark until it has marked itself ended.
void BM_TimeThreadAnswersStop(benchmark::State& state) {
  SimPlatform platform;
  Seams seams(platform);
  double worst = 0.0;
  double sum = 0.0;
  for (auto _ : state) {
    BenchDialog dlg(seams.context);
    dlg.runtimeSeconds = 100;
    StartThread_Time(&dlg);
    WaitFor(dlg.timeFlags, kRunning);
    std::this_thread::sleep_for(7ms);  // somewhere inside a sleep slice
    const auto asked = steady_clock::now();
    SetMarks(dlg.timeFlags, kStopRequested);
    while (!HasMarks(dlg.timeFlags, kEnded)) {
    }
    const double took = duration<double>(steady_clock::now() - asked).count();
    dlg.timeThread.join();
    worst = std::max(worst, took);
    sum += took;
    state.SetIterationTime(took);
  }
  state.counters["answer_mean_ms"] = 1e3 * sum / static_cast<double>(state.iterations());
  state.counters["answer_worst_ms"] = 1e3 * worst;
}
BENCHMARK(BM_TimeThreadAnswersStop)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lr51
