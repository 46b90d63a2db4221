// Derezarori's two costs: one tick of timer 310 with every one of the 65536 bins present
// (the copy of the histogram under its lock, the list's model, the chart's series),
// beside the same rows put into a QTableWidget item by item as a naive list would; and
// AddReading under its lock, beside a histogram kept in a std::map. Ratios come from one
// run of this program.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "Derezarori/CHistogramListModel.h"
#include "Derezarori/COwnListCtrl.h"
#include "Derezarori/DerezaroriIds.h"
#include "Derezarori/Histogram.h"
#include "Derezarori/HistogramDisplay.h"
#include "Derezarori/HistogramText.h"
#include "chart/CGraph.h"
#include "shell/SystemClock.h"

namespace {

using namespace lr51;

// The list and the chart at about the size the form gives them on a common screen.
constexpr QSize kListSize(360, 560);
constexpr QSize kChartSize(570, 560);

// A histogram with every value read once, or every value but 0 (so that alternating the
// two forces the list to be rebuilt on every tick, as when new values keep arriving).
void Fill(Histogram& h, bool withZero) {
  for (std::uint32_t v = withZero ? 0 : 1; v < kMaxHistogramBins; ++v) {
    h.AddReading(static_cast<std::uint16_t>(v));
  }
}

struct TickSetup {
  SystemClock clock;
  Histogram full{clock};
  Histogram allButZero{clock};
  std::atomic<std::uint64_t> runCount{kMaxHistogramBins};
  CGraph chart;
  TickSetup() {
    Fill(full, true);
    Fill(allButZero, false);
    chart.resize(kChartSize);
  }
};

// One tick as the view makes it with list drawing off, the delayed layout of the list
// included. Arg 1: the rows change on every tick (the list is rebuilt), 0: only texts.
void BM_HistogramTick(benchmark::State& state) {
  TickSetup setup;
  CHistogramListModel model;
  COwnListCtrl list;
  list.setModel(&model);
  list.resize(kListSize);
  list.show();
  std::vector<HistogramRow> scratch;
  ShowHistogram(setup.full, setup.runCount, model, setup.chart, scratch);
  QCoreApplication::processEvents();
  list.setUpdatesEnabled(false);
  const bool rowsChange = state.range(0) != 0;
  bool useFull = false;
  for (auto _ : state) {
    const Histogram& h = rowsChange && !useFull ? setup.allButZero : setup.full;
    useFull = !useFull;
    const ShownHistogram shown = ShowHistogram(h, setup.runCount, model, setup.chart, scratch);
    benchmark::DoNotOptimize(shown.largestCount);
    QCoreApplication::processEvents();
  }
  state.counters["rows"] = static_cast<double>(model.rowCount());
  state.counters["points"] = static_cast<double>(setup.chart.Points().size());
}
BENCHMARK(BM_HistogramTick)->ArgName("rowsChange")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The part of a tick that holds the histogram's lock, which HistogramThread may wait for.
void BM_HistogramSnapshot(benchmark::State& state) {
  TickSetup setup;
  std::vector<HistogramRow> rows;
  for (auto _ : state) {
    setup.full.Snapshot(rows);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_HistogramSnapshot)->Unit(benchmark::kMicrosecond);

// The same tick with the rows put into a QTableWidget item by item, every text formed.
void BM_HistogramTickTableWidget(benchmark::State& state) {
  TickSetup setup;
  QTableWidget table(0, CHistogramListModel::kColumnCount);
  table.resize(kListSize);
  table.show();
  table.setUpdatesEnabled(false);
  std::vector<HistogramRow> rows;
  for (auto _ : state) {
    setup.full.Snapshot(rows);
    const std::uint64_t runCount = setup.runCount.load();
    table.setRowCount(0);
    setup.chart.ClearPoints();
    for (const HistogramRow& r : rows) {
      setup.chart.AppendPoint(ChartValue(r.bin.hitCount));
      const int at = table.rowCount();
      table.insertRow(at);
      const std::string texts[] = {UnsignedText(r.value), UnsignedText(r.bin.hitCount),
                                   TimestampText(r.bin.lastSeenMs),
                                   PercentText(r.bin.hitCount, runCount)};
      for (int c = 0; c < CHistogramListModel::kColumnCount; ++c) {
        table.setItem(at, c, new QTableWidgetItem(QString::fromStdString(texts[c])));
      }
    }
    benchmark::DoNotOptimize(LargestCount(rows));
    QCoreApplication::processEvents();
  }
  state.counters["rows"] = static_cast<double>(table.rowCount());
}
BENCHMARK(BM_HistogramTickTableWidget)->Unit(benchmark::kMillisecond)->Iterations(3);

// Readings spread over 16384 values in an order without pattern, as noise gives them.
std::vector<std::uint16_t> Readings() {
  std::vector<std::uint16_t> v(1 << 16);
  std::uint32_t x = 12345;
  for (auto& r : v) {
    x = x * 1664525u + 1013904223u;
    r = static_cast<std::uint16_t>(20000 + ((x >> 8) & 0x3FFF));
  }
  return v;
}

// One reading an item, the same readings for either histogram.
template <class HistogramType>
void AddReadings(benchmark::State& state) {
  SystemClock clock;
  HistogramType h(clock);
  const std::vector<std::uint16_t> readings = Readings();
  std::size_t i = 0;
  for (auto _ : state) {
    h.AddReading(readings[i]);
    i = (i + 1) & 0xFFFF;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bins"] = static_cast<double>(h.BinCount());
}

void BM_AddReading(benchmark::State& state) { AddReadings<Histogram>(state); }
BENCHMARK(BM_AddReading);

// The ordered map of the design, under the same kind of lock with the same time stamp.
class MapHistogram {
 public:
  explicit MapHistogram(const Clock& clock) : clock_(clock) {}
  void AddReading(std::uint16_t reading) {
    const std::int64_t stamp = TimeStampMs(clock_.Now());
    const std::lock_guard<std::mutex> lock(mutex_);
    auto [at, inserted] = bins_.try_emplace(reading, HistogramBin{1, stamp});
    if (!inserted) {
      ++at->second.hitCount;
      at->second.lastSeenMs = stamp;
    }
  }
  std::size_t BinCount() const { return bins_.size(); }

 private:
  const Clock& clock_;
  std::mutex mutex_;
  std::map<std::uint16_t, HistogramBin> bins_;
};

void BM_AddReadingStdMap(benchmark::State& state) { AddReadings<MapHistogram>(state); }
BENCHMARK(BM_AddReadingStdMap);

}  // namespace
