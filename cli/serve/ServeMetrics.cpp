#include "cli/serve/ServeMetrics.h"

#include <utility>

#include "devicelib/MeasurementChannel.h"

namespace lr51::cli {
namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;

std::vector<ClientMetric::Label> InstrumentLabels(std::string serial, bool simulated) {
  std::vector<ClientMetric::Label> labels{{"serial", std::move(serial)}};
  if (simulated) labels.push_back({"simulated", "true"});
  return labels;
}

// One family of one sample of the instrument, a counter or a gauge.
MetricFamily Single(const char* name, const char* help, MetricType type, double value,
                    const std::vector<ClientMetric::Label>& labels) {
  ClientMetric metric;
  metric.label = labels;
  if (type == MetricType::Counter) {
    metric.counter.value = value;
  } else {
    metric.gauge.value = value;
  }
  return MetricFamily{name, help, type, {metric}};
}

}  // namespace

ServeMetrics::ServeMetrics(std::string serial, bool simulated, const LogFormat& format,
                           std::string version)
    : labels_(InstrumentLabels(std::move(serial), simulated)),
      format_(format),
      version_(std::move(version)) {}

void ServeMetrics::Add(const Reading& reading, std::optional<std::uint64_t> droppedSinceOpened) {
  const int stage = AmplificationStage(reading.code);
  const bool staged = stage >= 0 && stage < kStageCount;
  const double corrected = reading.value - format_.DarkOffset(stage);
  std::optional<double> level;
  if (format_.levels && staged) level = corrected / format_.Factor(stage);
  // What the summary is of: the level, the corrected value or the raw value.
  std::optional<double> quantity;
  if (format_.levels) {
    quantity = level;
  } else if (format_.dark) {
    if (staged) quantity = corrected;
  } else {
    quantity = reading.value;
  }

  const std::lock_guard<std::mutex> lock(mutex_);
  Figures& f = figures_;
  f.present = true;
  ++f.readings;
  if (reading.value >= kSaturatedValue) ++f.saturated;
  if (droppedSinceOpened) {
    if (!droppedAtFirst_) droppedAtFirst_ = droppedSinceOpened;
    const std::uint64_t since =
        *droppedSinceOpened > *droppedAtFirst_ ? *droppedSinceOpened - *droppedAtFirst_ : 0;
    f.dropped = droppedBefore_ + since;
  }
  f.stage = staged ? std::optional<int>(stage) : std::nullopt;
  f.lastValue = reading.value;
  f.lastCorrected = format_.dark && staged ? std::optional<double>(corrected) : std::nullopt;
  f.lastLevel = level;
  if (quantity) {
    ++f.summaryCount;
    f.summarySum += *quantity;
    f.window.Add(*quantity);
  }
}

void ServeMetrics::Away() {
  const std::lock_guard<std::mutex> lock(mutex_);
  figures_.present = false;
  if (figures_.dropped) droppedBefore_ = *figures_.dropped;
  droppedAtFirst_.reset();
}

std::vector<MetricFamily> ServeMetrics::Collect() const {
  Figures f;
  {
    // Held for a copy only: the reading loop never waits for a scrape.
    const std::lock_guard<std::mutex> lock(mutex_);
    f = figures_;
    figures_.window = RunningStats();
  }
  std::vector<MetricFamily> families;
  ClientMetric info;
  info.label = {{"version", version_}};
  info.gauge.value = 1;
  families.push_back({"lr51_build_info",
                      "The version of lr51 that serves these metrics.",
                      MetricType::Gauge,
                      {info}});
  families.push_back(Single("lr51_instrument_present",
                            "1 while the instrument is there, 0 while lr51 serve --reconnect "
                            "waits for it to come back.",
                            MetricType::Gauge, f.present ? 1 : 0, labels_));
  families.push_back(Single("lr51_readings_total", "Readings taken.", MetricType::Counter,
                            static_cast<double>(f.readings), labels_));
  families.push_back(Single("lr51_saturated_readings_total",
                            "Readings at the top of the range (65535).", MetricType::Counter,
                            static_cast<double>(f.saturated), labels_));
  if (f.dropped) {
    families.push_back(Single("lr51_dropped_reports_total",
                              "Reports the platform dropped because they were not read in time.",
                              MetricType::Counter, static_cast<double>(*f.dropped), labels_));
  }
  if (f.stage) {
    families.push_back(Single("lr51_stage", "The amplification stage (0..5) of the last reading.",
                              MetricType::Gauge, *f.stage, labels_));
  }
  if (f.lastValue) {
    families.push_back(Single("lr51_last_value", "The raw value (0..65535) of the last reading.",
                              MetricType::Gauge, *f.lastValue, labels_));
  }
  if (f.lastCorrected) {
    families.push_back(Single("lr51_last_corrected",
                              "The last reading less the dark reading of its stage.",
                              MetricType::Gauge, *f.lastCorrected, labels_));
  }
  if (f.lastLevel) {
    families.push_back(Single("lr51_last_level",
                              "The last reading divided by the factor of its stage: a light "
                              "level relative to the instrument, across its stages.",
                              MetricType::Gauge, *f.lastLevel, labels_));
  }
  ClientMetric summary;
  summary.label = labels_;
  summary.summary.sample_count = f.summaryCount;
  summary.summary.sample_sum = f.summarySum;
  if (f.window.count > 0) {
    summary.summary.quantile = {{0.0, f.window.minimum}, {1.0, f.window.maximum}};
  }
  const char* name = "lr51_value";
  const char* help =
      "The raw values of the readings: quantile 0 and 1 since the last scrape, count and sum "
      "since the start.";
  if (format_.levels) {
    name = "lr51_level";
    help =
        "The levels of the readings (corrected values with --dark, divided by the factor of "
        "their stage): quantile 0 and 1 since the last scrape, count and sum since the start.";
  } else if (format_.dark) {
    name = "lr51_corrected";
    help =
        "The readings less the dark reading of their stage: quantile 0 and 1 since the last "
        "scrape, count and sum since the start.";
  }
  families.push_back({name, help, MetricType::Summary, {summary}});
  return families;
}

}  // namespace lr51::cli
