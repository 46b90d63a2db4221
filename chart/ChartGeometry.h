#pragma once
// Where the chart puts things, in pixels of a client area w x h whose origin is its top-left
// corner. The plot is framed by the vertical axis x = 5 (y from 5 to h - 10) and the
// horizontal axis y = h - 10 (x from 5 to w - 10). Shared by the paint, the series limit and
// the tests, so that the picture and the numbers cannot drift apart.

#include <QPointF>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lr51 {

// Pixels per value unit that put `valueMax` on y = 5 and 0 on the horizontal axis. A
// non-positive `valueMax` has no scale.
std::optional<double> ScaleFor(int clientHeight, std::int32_t valueMax);

// y of a value: (h - 10) - v * scale; the product is taken in double, then as float.
// Nothing is clamped: values above the top or below 0 lie outside the frame.
float ValueY(std::int32_t value, double scale, int clientHeight);

// x of point `index` of `count`: the points are spread with the step (w - 10) / count,
// starting on the vertical axis.
float PointX(int index, int count, int clientWidth);

// Vertical grid line k of n (k = 1 ... n) stands at k * (w - 10) / n, counted from x = 0, so
// the last one is at the right end of the horizontal axis.
float VerticalGridX(int k, int n, int clientWidth);

// Horizontal grid line k of n (k = 1 ... n) lies at 5 + (k - 1) * (h - 10) / n: the first on
// the top end of the vertical axis, none on the horizontal axis.
float HorizontalGridY(int k, int n, int clientHeight);

// The series as a polyline: one vertex per value, oldest at the vertical axis.
std::vector<QPointF> SeriesPolyline(const std::vector<std::int32_t>& values, double scale,
                                    int clientWidth, int clientHeight);

// How many values a chart of this width holds before it drops the oldest: w - 15. Negative
// for a chart 14 pixels wide or narrower, which never drops.
int PointLimit(int clientWidth);

// Whether appending to a series of `held` values first drops the oldest one. At most one value
// goes per append, so a series that outgrew a chart made narrower keeps its length.
bool DropsOldest(int limit, std::size_t held);

}  // namespace lr51
