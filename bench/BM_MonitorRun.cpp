// Monitor measuring the paced simulated instrument at 8000 reports a second for 10
// seconds, with the real window on Qt's offscreen platform and its event loop running.
//
// BM_MonitorRun8000. Counters:
//   delivered       reports the worker read during the run
//   dropped         reports lost because the reader fell behind (0 is the figure)
//   min_covered     1 when Min and Max, as the window shows them, equal the smallest and
//                   largest value the instrument delivered (the simulator keeps them)
//   shown_min/max, delivered_min/max   the numbers compared
//   cpu_share       processor time of the whole process (window thread, worker and the
//                   simulator's producer) over the wall time, 1.0 = one core busy
//   paints_per_s    chart paints per second (the worker asks for 381 a second; the window
//                   system coalesces them)
//   tick_late_max_ms  the longest a 10 ms timer on the window thread fired late
//
// Min and Max are published after every 21st reading, so at the end of the run the
// instrument is held (no new reports) and the worker is given the readings that complete
// its last 21: copies of the smallest value delivered, which change neither side.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "Monitor/CMainFrame.h"
#include "Monitor/CMonitorView.h"
#include "Monitor/MonitorIds.h"
#include "bench/RunLength.h"
#include "chart/CGraph.h"
#include "shell/testing/CPaintCounter.h"
#include "shell/testing/TestContext.h"
#include "sim/SimPlatform.h"

namespace lr51 {
namespace {

using namespace std::chrono;
using namespace monitor;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

using testing::CPaintCounter;

// Runs the window's event loop until `done` holds or `limit` has passed.
bool RunUntil(const std::function<bool()>& done, milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void BM_MonitorRun8000(benchmark::State& state) {
  constexpr double kRate = 8000.0;
  const milliseconds runLength = RunLength(std::chrono::seconds{10});
  for (auto _ : state) {
    SimPlatform sim;
    SimInstrument& instrument = sim.AddInstrument();
    SimLight light;
    light.lightLevel = 2000;
    light.noise = 0.02;
    instrument.SetLight(light);
    instrument.SetPacing(SimPacing::kPaced, kRate);
    TestContext context(sim);
    CMainFrame frame(context.Context());
    frame.show();
    auto* view = frame.View();
    auto* chart = view->findChild<CGraph*>(QString::number(kChartControl));
    CPaintCounter paints;
    chart->installEventFilter(&paints);
    const auto command = [&](int id) { view->CommandAction(id)->trigger(); };

    command(kConnectCommand);
    instrument.ResetCounters();
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = steady_clock::now();
    command(kStartCommand);

    // The window thread's own event loop for the run, with a 10 ms tick watching it.
    double lateMax = 0.0;
    auto lastTick = steady_clock::now();
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const auto now = steady_clock::now();
      lateMax = std::max(lateMax, duration<double, std::milli>(now - lastTick).count() - 10.0);
      lastTick = now;
    });
    QEventLoop loop;
    QTimer::singleShot(runLength, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    lastTick = steady_clock::now();
    tick.start();
    loop.exec();
    tick.stop();
    const double wall = duration<double>(steady_clock::now() - wallBefore).count();
    const double cpu = ProcessCpuSeconds() - cpuBefore;

    // Hold the instrument and let the worker empty its queue.
    instrument.SetPacing(SimPacing::kOnDemand);
    RunUntil(
        [&] {
          return instrument.ReadsInFlight() == 1 &&
                 instrument.Queued(SimInterface::kMeasurement) == 0;
        },
        5s);
    const SimCounters run = instrument.Counters();
    const std::size_t missing = (21 - run.delivered % 21) % 21;
    std::vector<std::uint16_t> filler(missing, run.minValue);
    instrument.EmitValues(filler);
    const auto text = [&](int id) {
      return view->findChild<QLabel*>(QString::number(id))->text().toInt();
    };
    const bool published = RunUntil(
        [&] {
          return instrument.Counters().delivered == run.delivered + missing &&
                 instrument.ReadsInFlight() == 1 && text(kMinText) == run.minValue &&
                 text(kMaxText) == run.maxValue;
        },
        2s);
    const int shownMin = text(kMinText);
    const int shownMax = text(kMaxText);
    instrument.SetNoAnswer(true);  // the read in progress ends at once
    command(kStopCommand);
    frame.close();

    state.SetIterationTime(wall);
    state.counters["delivered"] = static_cast<double>(run.delivered);
    state.counters["dropped"] = static_cast<double>(run.dropped);
    state.counters["min_covered"] =
        published && shownMin == run.minValue && shownMax == run.maxValue;
    state.counters["shown_min"] = shownMin;
    state.counters["shown_max"] = shownMax;
    state.counters["delivered_min"] = run.minValue;
    state.counters["delivered_max"] = run.maxValue;
    state.counters["cpu_share"] = cpu / wall;
    state.counters["paints_per_s"] = paints.paints / wall;
    state.counters["tick_late_max_ms"] = lateMax;
  }
}
BENCHMARK(BM_MonitorRun8000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lr51
