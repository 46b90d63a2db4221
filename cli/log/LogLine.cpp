#include "cli/log/LogLine.h"

#include "devicelib/MeasurementChannel.h"

namespace lr51::cli {

void LogLineFormatter::Append(const Reading& reading, std::string& out) {
  utc_.Append(reading.utc, out);
  out += ',';
  AppendSeconds(out, reading.elapsed);
  out += ',';
  AppendNumber(out, reading.index);
  out += ',';
  const int stage = AmplificationStage(reading.code);
  const bool staged = stage >= 0 && stage < kStageCount;
  if (staged) AppendNumber(out, static_cast<std::uint64_t>(stage));
  out += ',';
  AppendNumber(out, reading.value);
  out += reading.value >= kSaturatedValue ? ",1" : ",0";
  const double value = reading.value - format_.DarkOffset(stage);
  if (format_.dark) {
    out += ',';
    if (staged) AppendFixed(out, value, 3);
  }
  if (format_.levels) {
    out += ',';
    if (staged) AppendSignificant(out, value / format_.Factor(stage), 6);
  }
  if (format_.gaps) {
    out += ',';
    if (reading.gap.count() > 0) AppendSeconds(out, reading.gap);
  }
  if (format_.dark) {
    out += ',';
    if (reading.index == 0) out += format_.dark->name;
  }
  out += lineEnd_;
}

std::string LogHeader(const LogFormat& format) {
  std::string header = "utc_time,elapsed_s,index,stage,value,saturated";
  if (format.dark) header += ",corrected";
  if (format.levels) header += ",level";
  if (format.gaps) header += ",gap_s";
  if (format.dark) header += ",dark_record";
  header += LineEndText(format.lineEnd);
  return header;
}

std::string UtcTimeText(std::chrono::system_clock::time_point time) {
  UtcTimeFormatter formatter;
  std::string text;
  formatter.Append(time, text);
  return text;
}

}  // namespace lr51::cli
