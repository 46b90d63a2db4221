#pragma once
// Reads the files lr51 plot draws into what it draws (PlotData), in one pass and in
// little memory whatever their length:
//   an lr51 log              UTF-8 CSV, a row per reading (utc_time,elapsed_s,index,
//                            stage,value,...) or per interval (utc_time,elapsed_s,stage,
//                            count,min,max,mean,...); its level column where it has one
//   a Tallyscribe log        UTF-16LE: the stage, then "time;reading" lines of local time
//   a Derezarori export      UTF-16LE: quoted "Value","Count","Timestamp","%" rows
// and the last two also as lr51 convert makes them (UTF-8).

#include <optional>
#include <string>

#include "cli/plot/PlotData.h"

namespace lr51::plot {

struct SourceRequest {
  std::string path;
  bool histogram = false;  // of a log's values instead of its readings over time
};

// The plot of the file; empty and the one-line reason in `error` when it cannot be read.
std::optional<PlotData> ReadPlotSource(const SourceRequest& request, std::string& error);

// The date of a Tallyscribe log, which holds times of day only: that of its name where it is
// named as Tallyscribe names its logs (2025-03-07_14-05-09.csv), else the local date of
// the file's last change less the `span` of seconds it holds; "YYYY-MM-DD", or empty.
std::string TallyscribeDate(const std::string& path, double span);

}  // namespace lr51::plot
