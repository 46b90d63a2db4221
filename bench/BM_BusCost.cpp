// What one measurement report costs through the virtual bus, in the reader and in the
// service, beside the floor of any report transport: one read(2) of 64 bytes from a pipe.
// Needs a running lr51-sim (bench/bus_cost.sh starts one at 8000 reports/s and names its
// process in LR51_SIM_PID). The reader's cost is this thread's CPU time per report; the
// service's is the CPU time its process used meanwhile, per report read.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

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
