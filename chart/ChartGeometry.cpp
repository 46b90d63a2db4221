#include "chart/ChartGeometry.h"

namespace lr51 {

std::optional<double> ScaleFor(int clientHeight, std::int32_t valueMax) {
  if (valueMax <= 0) return std::nullopt;
  return (static_cast<double>(clientHeight) - 15.0) / static_cast<double>(valueMax);
}

float ValueY(std::int32_t value, double scale, int clientHeight) {
  const float plotBottom = static_cast<float>(clientHeight - 10);
  return plotBottom - static_cast<float>(static_cast<double>(value) * scale);
}

float PointX(int index, int count, int clientWidth) {
  const float step = static_cast<float>(clientWidth - 10) / static_cast<float>(count);
  return 5.0f + static_cast<float>(index) * step;
}

float VerticalGridX(int k, int n, int clientWidth) {
  const float step = static_cast<float>(clientWidth - 10) / static_cast<float>(n);
  return static_cast<float>(k) * step;
}

float HorizontalGridY(int k, int n, int clientHeight) {
  const float step = static_cast<float>(clientHeight - 10) / static_cast<float>(n);
  return static_cast<float>(k) * step - step + 5.0f;
}

std::vector<QPointF> SeriesPolyline(const std::vector<std::int32_t>& values, double scale,
                                    int clientWidth, int clientHeight) {
  std::vector<QPointF> vertices;
  vertices.reserve(values.size());
  const int count = static_cast<int>(values.size());
  for (int i = 0; i < count; ++i) {
    vertices.emplace_back(PointX(i, count, clientWidth),
                          ValueY(values[static_cast<std::size_t>(i)], scale, clientHeight));
  }
  return vertices;
}

int PointLimit(int clientWidth) { return clientWidth - 15; }

bool DropsOldest(int limit, std::size_t held) {
  return limit >= 0 && held > 0 && held >= static_cast<std::size_t>(limit);
}

}  // namespace lr51
