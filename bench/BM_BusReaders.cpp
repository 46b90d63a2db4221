// How many measurement reports a second one lr51-sim serves to readers at once, each with
// its own DeviceTable through the virtual bus backend, as separate tools read, and what
// each report costs a reader (its thread's CPU time) and the service. Needs a running
// service (bench/bus_readers.sh starts one); one item is one report read.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

#include "bench/ProcessCpu.h"
#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/vbus/BusConnection.h"
#include "devicelib/vbus/VirtualBusPlatform.h"

namespace {

void BM_BusReaders(benchmark::State& state) {
  lr51::vbus::VirtualBusPlatform platform(lr51::vbus::BusSocketPath());
  lr51::DeviceTable table;
  if (lr51::FindDevices(platform, table) != 1) {
    state.SkipWithError("no instrument served: start lr51-sim first (bench/bus_readers.sh)");
    return;
  }
  // Thread 0 measures the service (named in LR51_SIM_PID) over the run of all of them.
  const char* servicePid = state.thread_index() == 0 ? std::getenv("LR51_SIM_PID") : nullptr;
  const auto serviceBefore = servicePid ? lr51::ProcessCpuSeconds(servicePid) : std::nullopt;
  std::int64_t failed = 0;
  for (auto _ : state) {
    // A read that does not give the whole report is a reading the reader lost.
    if (lr51::ReadMeasurement(table) != lr51::kMeasurementReportLength) ++failed;
    benchmark::DoNotOptimize(table.lastValue);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["per_reader"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kAvgThreads);
  state.counters["failed"] = static_cast<double>(failed);
  const auto serviceAfter = servicePid ? lr51::ProcessCpuSeconds(servicePid) : std::nullopt;
  if (serviceBefore && serviceAfter && state.iterations() > 0) {
    state.counters["service_us"] = 1e6 * (*serviceAfter - *serviceBefore) /
                                   static_cast<double>(state.iterations() * state.threads());
  }
  lr51::CloseDevices(table);
}
// Four and eight readers show where the service, not its pacing, sets the limit. Each
// measures for 5 s (bus_readers.sh asks for that; a smoke run for less).
BENCHMARK(BM_BusReaders)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace
