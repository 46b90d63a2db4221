// How many measurement reports a second ReadMeasurement gets from a simulated instrument
// that sends a report whenever one is asked for. One item is one report.

#include <benchmark/benchmark.h>

#include "devicelib/DeviceTable.h"
#include "devicelib/MeasurementChannel.h"
#include "sim/SimPlatform.h"

namespace {

void BM_ReadMeasurementSim(benchmark::State& state) {
  lr51::SimPlatform platform;
  lr51::SimInstrument& instrument = platform.AddInstrument();
  instrument.SetPacing(lr51::SimPacing::kFreeRunning);
  lr51::DeviceTable table;
  if (lr51::FindDevices(platform, table) != 1) {
    state.SkipWithError("the simulated instrument was not found");
    return;
  }
  for (auto _ : state) {
    if (lr51::ReadMeasurement(table) != lr51::kMeasurementReportLength) {
      state.SkipWithError("a read failed");
      break;
    }
    benchmark::DoNotOptimize(table.lastValue);
  }
  state.SetItemsProcessed(state.iterations());
  const lr51::SimCounters counters = instrument.Counters();
  state.counters["dropped"] = static_cast<double>(counters.dropped);
}
BENCHMARK(BM_ReadMeasurementSim);

}  // namespace
