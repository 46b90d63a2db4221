#include "cli/dark/DarkRecord.h"

#include <cmath>
#include <ctime>
#include <filesystem>

#include "cli/shared/JsonText.h"
#include "cli/shared/OutputFile.h"
#include "devicelib/ShownForms.h"
#include "shell/files/InputFile.h"

namespace lr51::cli {
namespace {

constexpr char kPrefix[] = "dark-";
constexpr char kSuffix[] = ".json";
// A record is some 620 bytes; anything much larger is no record.
constexpr std::uint64_t kMostRecordBytes = 16 * 1024;
constexpr double kMostReading = 65535.0;

std::string UtcText(std::chrono::system_clock::time_point t, const char* format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, format, &utc);
  return text;
}

// "2025-03-07T13:05:09Z" back to its moment; none for another text or a moment no clock
// shows (a month 13, a second 99).
std::optional<std::chrono::system_clock::time_point> ParseUtc(const std::string& text) {
  static constexpr char kPattern[] = "DDDD-DD-DDTDD:DD:DDZ";
  if (text.size() != sizeof kPattern - 1) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kPattern[i] == 'D' ? !digit : text[i] != kPattern[i]) return std::nullopt;
  }
  const auto number = [&text](std::size_t at, std::size_t length) {
    return std::stoi(text.substr(at, length));
  };
  std::tm utc{};
  utc.tm_year = number(0, 4) - 1900;
  utc.tm_mon = number(5, 2) - 1;
  utc.tm_mday = number(8, 2);
  utc.tm_hour = number(11, 2);
  utc.tm_min = number(14, 2);
  utc.tm_sec = number(17, 2);
  // timegm carries what is out of range into the next field: a moment is one only when it
  // reads back as it was written.
  const std::time_t seconds = timegm(&utc);
  // The clock's own range (some 292 years either side of 1970) bounds what it can hold.
  constexpr auto kMostSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max())
          .count();
  if (seconds > kMostSeconds || seconds < -kMostSeconds) return std::nullopt;
  const auto moment = std::chrono::system_clock::from_time_t(seconds);
  if (UtcText(moment, "%Y-%m-%dT%H:%M:%SZ") != text) return std::nullopt;
  return moment;
}

// A mean or standard deviation of raw readings lies within their range.
bool InReadingRange(const Json& value) {
  if (!value.is_number()) return false;
  const double v = value.get<double>();
  return std::isfinite(v) && v >= 0.0 && v <= kMostReading;
}

}  // namespace

std::string DarkFolder(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    return std::string(xdgConfigHome) + "/lumenrider51";
  }
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/lumenrider51";
  return {};
}

std::string DarkRecordName(std::uint32_t serialNumber,
                           std::chrono::system_clock::time_point measured) {
  return kPrefix + SerialNumberText(serialNumber) + "-" + UtcText(measured, "%Y%m%dT%H%M%SZ") +
         kSuffix;
}

std::string DarkRecordText(const DarkRecord& record) {
  Json document;
  document["serialNumber"] = SerialNumberText(record.serialNumber);
  document["measured"] = UtcText(record.measured, "%Y-%m-%dT%H:%M:%SZ");
  Json stages = Json::array();
  for (int stage = 0; stage < kStageCount; ++stage) {
    const DarkStage& s = record.stages[static_cast<std::size_t>(stage)];
    Json row;
    row["stage"] = stage;
    row["count"] = s.count;
    row["mean"] = s.mean;
    row["stddev"] = s.stddev ? Json(*s.stddev) : Json();
    stages.push_back(row);
  }
  document["stages"] = stages;
  return JsonText(document);
}

std::optional<DarkRecord> ParseDarkRecord(const std::string& text, std::string& error) {
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    error = "not JSON";
    return std::nullopt;
  }
  DarkRecord record;
  const auto serial = document.find("serialNumber");
  const auto measured = document.find("measured");
  const auto stages = document.find("stages");
  if (serial == document.end() || !serial->is_string() || measured == document.end() ||
      !measured->is_string() || stages == document.end() || !stages->is_array() ||
      stages->size() != kStageCount) {
    error = "not a dark record (serialNumber, measured and six stages)";
    return std::nullopt;
  }
  const std::string serialText = serial->get<std::string>();
  if (serialText.empty() || serialText.size() > 8 ||
      serialText.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
    error = "the serial number '" + serialText + "' is not one";
    return std::nullopt;
  }
  record.serialNumber = static_cast<std::uint32_t>(std::stoul(serialText, nullptr, 16));
  const auto when = ParseUtc(measured->get<std::string>());
  if (!when) {
    error = "the time '" + measured->get<std::string>() + "' is not one";
    return std::nullopt;
  }
  record.measured = *when;
  for (int stage = 0; stage < kStageCount; ++stage) {
    const Json& row = (*stages)[static_cast<std::size_t>(stage)];
    const auto number = row.find("stage");
    const auto count = row.find("count");
    const auto mean = row.find("mean");
    if (!row.is_object() || number == row.end() || !number->is_number_integer() ||
        number->get<int>() != stage || count == row.end() || !count->is_number_unsigned() ||
        count->get<std::uint64_t>() == 0 || mean == row.end() || !mean->is_number()) {
      error = "stage " + std::to_string(stage) + " has no count and mean of its own";
      return std::nullopt;
    }
    const auto sd = row.find("stddev");
    const bool spread = sd != row.end() && !sd->is_null();
    const auto outside = [&error, stage](const char* what, const Json& value) {
      error = std::string("the ") + what + " " + value.dump() + " of stage " +
              std::to_string(stage) + " lies outside the range of readings (0 to 65535)";
      return std::nullopt;
    };
    if (!InReadingRange(*mean)) return outside("mean", *mean);
    if (spread && !InReadingRange(*sd)) return outside("standard deviation", *sd);
    DarkStage& s = record.stages[static_cast<std::size_t>(stage)];
    s.count = count->get<std::uint64_t>();
    s.mean = mean->get<double>();
    if (spread) s.stddev = sd->get<double>();
  }
  return record;
}

std::optional<DarkRecord> NewestDarkRecord(const std::string& folder, std::uint32_t serialNumber,
                                           std::string& error) {
  const std::string prefix = kPrefix + SerialNumberText(serialNumber) + "-";
  std::string newest;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // The names of one instrument differ only by their time, which sorts as text.
    if (name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 16 + 5 &&
        name.compare(name.size() - 5, 5, kSuffix) == 0 && name > newest) {
      newest = name;
    }
  }
  if (newest.empty()) {
    error = "no dark record of instrument " + SerialNumberText(serialNumber) + " in " + folder +
            " (measure one with lr51 dark)";
    return std::nullopt;
  }
  const std::string path = folder + "/" + newest;
  // lr51 dark never makes a link there: one under a record's name was put there by
  // someone else.
  std::string why;
  const std::optional<std::string> text =
      InputFile::ReadWhole(path, LinkRule::kRefuse, kMostRecordBytes, why);
  auto record = text ? ParseDarkRecord(*text, why) : std::nullopt;
  if (record && record->serialNumber != serialNumber) {
    why = "it is of instrument " + SerialNumberText(record->serialNumber);
    record.reset();
  }
  if (!record) {
    error = "cannot use the dark record " + path + ": " + why;
    return std::nullopt;
  }
  record->name = newest;
  return record;
}

std::string StoreDarkRecord(const std::string& folder, DarkRecord& record, std::string& error) {
  if (folder.empty()) {
    error = "no folder for the dark record: neither XDG_CONFIG_HOME nor HOME is set";
    return {};
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot make " + folder + ": " + ec.message();
    return {};
  }
  record.name = DarkRecordName(record.serialNumber, record.measured);
  const std::string path = folder + "/" + record.name;
  auto file = CompleteFile::Create(path, error);
  if (!file) return {};
  if (!file->Write(DarkRecordText(record)) || !file->Commit()) {
    error = "cannot write " + path + ": " + file->ErrorText();
    return {};
  }
  return path;
}

}  // namespace lr51::cli
