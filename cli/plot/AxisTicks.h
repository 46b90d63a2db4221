#pragma once
// The numbers along the axes of lr51 plot: steps of 1, 2 or 5 times a power of ten on a
// linear axis, the decades on a logarithmic one, and the unit of a time axis. Texts are
// locale-independent.

#include <string>
#include <vector>

namespace lr51::plot {

struct Tick {
  double value = 0.0;
  std::string label;
};

struct Axis {
  double low = 0.0;  // the ends of the axis, widened to whole steps
  double high = 1.0;
  std::vector<Tick> ticks;
};

// At most `most` numbers (at least two), the axis widened to take in `low` and `high`.
Axis LinearAxis(double low, double high, int most);
// The decades 10^k from below `low` to above `high` (both above 0).
Axis DecadeAxis(double low, double high);

// A span of seconds shown in seconds, minutes or hours.
struct TimeUnit {
  double seconds = 1.0;  // of one unit
  std::string name;      // "s", "min", "h"
};
TimeUnit TimeUnitFor(double spanSeconds);

}  // namespace lr51::plot
