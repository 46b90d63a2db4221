// Any file given to `lr51 plot`: it is read once into what is drawn, whatever it holds,
// and what comes out keeps the promises the painting relies on: at most kMostBuckets
// buckets, in time order within the span, each with its minimum below its maximum; gaps
// that end after they begin; a histogram's bins in rising order that add up to its
// readings. A file it cannot draw is refused with its path and a reason.
//
// The first input byte chooses the histogram (bit 0); the rest is the file.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/plot/PlotSource.h"
#include "cli/plot/TimeBuckets.h"

namespace {

using lr51::plot::PlotData;
using lr51::plot::PlotKind;

void Check(bool condition) {
  if (!condition) std::abort();
}

// One file of this process, written anew for every input.
const std::string& FilePath() {
  static const std::string path = [] {
    std::string pattern = "/tmp/lr51-fuzz-plot-XXXXXX";
    const int fd = mkstemp(pattern.data());
    Check(fd >= 0);
    close(fd);
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool histogram = (data[0] & 1) != 0;
  const std::string& path = FilePath();
  FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr);
  if (size > 1) Check(std::fwrite(data + 1, 1, size - 1, f) == size - 1);
  std::fclose(f);

  std::string error;
  const auto plot = lr51::plot::ReadPlotSource({path, histogram}, error);
  if (!plot) {
    Check(error.rfind(path + ": ", 0) == 0 && error.size() > path.size() + 2);
    return 0;
  }
  Check(error.empty());
  const PlotData& p = *plot;
  if (p.kind == PlotKind::kHistogram) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < p.bins.size(); ++i) {
      Check(p.bins[i].first <= 65535);
      if (i > 0) Check(p.bins[i - 1].first < p.bins[i].first);
      total += p.bins[i].second;
    }
    Check(!p.bins.empty() && total == p.readings);
    return 0;
  }
  Check(p.buckets.size() <= lr51::plot::TimeBuckets::kMostBuckets);
  for (std::size_t i = 0; i < p.buckets.size(); ++i) {
    const auto& b = p.buckets[i];
    Check(b.count > 0);
    Check(!(b.minimum > b.maximum));
    if (i > 0) Check(p.buckets[i - 1].start < b.start);
  }
  for (const auto& g : p.gaps) Check(!(g.from > g.to));
  return 0;
}
