#include "Derezarori/HistogramDisplay.h"

#include <algorithm>

#include "chart/CGraph.h"
#include "chart/ChartGeometry.h"

namespace lr51 {

ShownHistogram ShowHistogram(const Histogram& histogram, const std::atomic<std::uint64_t>& runCount,
                             CHistogramListModel& list, CGraph& chart,
                             std::vector<HistogramRow>& scratch) {
  histogram.Snapshot(scratch);
  ShownHistogram shown;
  shown.runCount = runCount.load();
  list.Refresh(scratch, shown.runCount);
  const std::vector<HistogramRow>& rows = list.Rows();

  // A chart narrower than 15 pixels drops nothing; one of exactly 15 keeps one point.
  const int limit = PointLimit(chart.width());
  const std::size_t keep =
      limit < 0 ? rows.size() : std::min(rows.size(), static_cast<std::size_t>(std::max(limit, 1)));
  chart.ClearPoints();
  for (std::size_t i = rows.size() - keep; i < rows.size(); ++i) {
    chart.AppendPoint(ChartValue(rows[i].bin.hitCount));
  }
  shown.largestCount = LargestCount(rows);
  return shown;
}

}  // namespace lr51
