// What one measurement report costs through the virtual bus, in the reader and in the
// service, beside the floor of any report transport: one read(2) of 64 bytes from a pipe;
// and beside the floor of a report handed over at the moment it is made: one wake-up at
// the same rate (a thread blocked in read(2) of a pipe, another that sleeps until each
// report is due and writes it), what a reader of hidraw and whoever sends to it pay.
// Needs a running lr51-sim (bench/bus_cost.sh starts one at 8000 reports/s, names its
// process in LR51_SIM_PID and the rate in LR51_RATE). The reader's cost is this thread's
// CPU time per report; the service's is the CPU time its process used meanwhile, per
// report read.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <time.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "bench/ProcessCpu.h"
#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/VirtualBusPlatform.h"

namespace {

constexpr std::size_t kPipeRead = 64;

void BM_PipeRead64(benchmark::State& state) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    state.SkipWithError("pipe failed");
    return;
  }
  // A large pipe refilled now and then, outside the timing: every read finds its bytes.
  const int capacity = fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  const std::size_t reads = capacity > 0 ? static_cast<std::size_t>(capacity) / kPipeRead : 64;
  std::array<char, kPipeRead> buffer{};
  const std::string fill(reads * kPipeRead, 'x');
  std::size_t left = 0;
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      for (std::size_t done = 0; done < fill.size();) {
        const ssize_t n = write(fds[1], fill.data() + done, fill.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      left = reads;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(read(fds[0], buffer.data(), buffer.size()));
    --left;
  }
  close(fds[0]);
  close(fds[1]);
}
BENCHMARK(BM_PipeRead64);

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_WakeUp64(benchmark::State& state) {
  const char* rateText = std::getenv("LR51_RATE");
  const double rate = rateText ? std::atof(rateText) : 8000.0;
  int fds[2];
  if (rate <= 0 || pipe2(fds, O_CLOEXEC) != 0) {
    state.SkipWithError("no pipe, or no rate");
    return;
  }
  std::atomic<bool> stop{false};
  double writerSeconds = 0;
  std::uint64_t written = 0;
  std::thread writer([&] {
    const double began = ThreadCpuSeconds();
    const std::array<char, kPipeRead> report{};
    const auto period = static_cast<long>(1e9 / rate);
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    while (!stop.load(std::memory_order_relaxed)) {
      due.tv_nsec += period;
      while (due.tv_nsec >= 1'000'000'000) {
        due.tv_nsec -= 1'000'000'000;
        ++due.tv_sec;
      }
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
      if (write(fds[1], report.data(), report.size()) > 0) ++written;
    }
    writerSeconds = ThreadCpuSeconds() - began;
  });
  std::array<char, kPipeRead> buffer{};
  for (auto _ : state) benchmark::DoNotOptimize(read(fds[0], buffer.data(), buffer.size()));
  stop = true;
  writer.join();  // after one more report at the most, which the pipe holds
  close(fds[0]);
  close(fds[1]);
  state.SetItemsProcessed(state.iterations());
  if (written > 0) state.counters["writer_us"] = 1e6 * writerSeconds / static_cast<double>(written);
}
// Real time decides how long it runs: the reader waits for the writer's pace.
BENCHMARK(BM_WakeUp64)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BusReport(benchmark::State& state) {
  lr51::vbus::VirtualBusPlatform platform(lr51::vbus::BusSocketPath());
  lr51::DeviceTable table;
  if (lr51::FindDevices(platform, table) != 1) {
    state.SkipWithError("no instrument served: start lr51-sim first (bench/bus_cost.sh)");
    return;
  }
  const char* servicePid = std::getenv("LR51_SIM_PID");
  const auto serviceBefore = servicePid ? lr51::ProcessCpuSeconds(servicePid) : std::nullopt;
  std::int64_t failed = 0;
  for (auto _ : state) {
    if (lr51::ReadMeasurement(table) != lr51::kMeasurementReportLength) ++failed;
    benchmark::DoNotOptimize(table.lastValue);
  }
  const auto serviceAfter = servicePid ? lr51::ProcessCpuSeconds(servicePid) : std::nullopt;
  lr51::CloseDevices(table);
  state.SetItemsProcessed(state.iterations());
  state.counters["failed"] = static_cast<double>(failed);
  if (serviceBefore && serviceAfter && state.iterations() > 0) {
    state.counters["service_us"] =
        1e6 * (*serviceAfter - *serviceBefore) / static_cast<double>(state.iterations());
  }
}
// Real time decides how long it runs: the reader waits for the service's pace.
BENCHMARK(BM_BusReport)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
