#pragma once
// What lr51 serve tells Prometheus of its instrument, as metric families of the text
// format (the web server only hands them out). The reading loop adds every reading; each
// scrape takes the figures at that moment and the smallest and the largest reading since
// the scrape before. Every sample of the instrument carries its serial number (label
// serial) and, where lr51-sim serves it, simulated="true".
//
//   lr51_build_info{version}           1: the version of lr51 that serves
//   lr51_instrument_present            1 while the instrument is there, 0 while a run with
//                                      --reconnect waits for it to come back
//   lr51_readings_total                readings taken (counter)
//   lr51_saturated_readings_total      of them at the top of the range, 65535 (counter)
//   lr51_dropped_reports_total         reports the platform dropped because they were not
//                                      read in time; only where the platform can tell
//   lr51_stage                         the stage of the last reading, 0..5
//   lr51_last_value                    the last reading's raw value
//   lr51_last_corrected                --dark: less the dark reading of its stage
//   lr51_last_level                    --auto-range: the value (corrected, with --dark)
//                                      divided by the factor of its stage
//   lr51_value, lr51_corrected or lr51_level
//                                      a summary of the readings as the option picks them
//                                      (the level with --auto-range, else the corrected
//                                      value with --dark, else the raw value): quantile 0
//                                      and 1 the smallest and largest since the last
//                                      scrape (none when it took none), _count and _sum
//                                      over the whole run, so that the count and the mean
//                                      since the last scrape are idelta(_count) and
//                                      idelta(_sum) / idelta(_count)
// A reading whose report names no stage has no corrected value and no level: it counts
// in lr51_readings_total, not in the summary of those.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <prometheus/collectable.h>
#include <prometheus/metric_family.h>

#include "cli/log/LogFormat.h"
#include "cli/run/Acquisition.h"
#include "cli/shared/StageStats.h"

namespace lr51::cli {

class ServeMetrics : public prometheus::Collectable {
 public:
  // `format` says what the readings are turned into (its dark record and stage table).
  ServeMetrics(std::string serial, bool simulated, const LogFormat& format, std::string version);

  // The reading loop's side. `droppedSinceOpened`: what the platform says it dropped
  // for the interface the reading came from since it was opened (none where it cannot
  // tell); what it had dropped before the first reading after the interface was opened
  // belongs to no run.
  void Add(const Reading& reading, std::optional<std::uint64_t> droppedSinceOpened);
  // The run waits for the instrument to come back; the next reading is from an interface
  // opened anew.
  void Away();

  // A scrape's side, on the web server's threads.
  std::vector<prometheus::MetricFamily> Collect() const override;

 private:
  struct Figures {
    bool present = true;
    std::uint64_t readings = 0;
    std::uint64_t saturated = 0;
    std::optional<std::uint64_t> dropped;
    std::optional<int> stage;
    std::optional<std::uint16_t> lastValue;
    std::optional<double> lastCorrected;
    std::optional<double> lastLevel;
    std::uint64_t summaryCount = 0;
    double summarySum = 0.0;
    RunningStats window;  // of the summary's quantity since the last scrape
  };

  const std::vector<prometheus::ClientMetric::Label> labels_;
  const LogFormat format_;
  const std::string version_;

  mutable std::mutex mutex_;
  mutable Figures figures_;
  std::uint64_t droppedBefore_ = 0;              // by the interfaces the run read before this one
  std::optional<std::uint64_t> droppedAtFirst_;  // by this one before its first reading
};

}  // namespace lr51::cli
