#pragma once
// The lines of the tools' two files, as lr51 convert and lr51 plot read them:
//   a Tallyscribe log        line 1 the stage (0..5), then "14:05:09.042;1234": the local
//                            time of day with milliseconds and the raw reading 0..65535
//   a Derezarori export      quoted fields "Value","Count","Timestamp","%": the raw
//                            reading, its count, "05.03.2024 07:08:09 012" (empty where
//                            the time could not be told) and "0.750" ("-" for no run)
// Each reader takes the texts of a line's fields and says what is wrong with them (null
// when nothing is), never echoing them: a line from outside may hold anything.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lr51::cli {

// No line of either file comes near this; a longer one is no such file.
inline constexpr std::size_t kLongestLine = 64 * 1024;

inline constexpr char kExportHeader[] = "\"Value\",\"Count\",\"Timestamp\",\"%\"";

// Whether line 1 can be a Tallyscribe log's (digits alone), and then the stage it names.
bool LooksLikeTallyscribeStage(std::string_view line);
const char* TallyscribeStageProblem(std::string_view line, int& stage);

struct TallyscribeReading {
  std::uint32_t millisecondOfDay = 0;  // 14:05:09.042 is 50709042
  std::uint16_t value = 0;
};
// Every line of a log but the first: called millions of times, so it is quick.
const char* TallyscribeReadingProblem(std::string_view time, std::string_view reading,
                                      TallyscribeReading& out);

struct ExportRow {
  std::uint16_t value = 0;
  std::uint64_t count = 0;
  std::string lastSeen;  // "2024-03-05 07:08:09", which sorts as text; empty for none
};
const char* ExportRowProblem(std::string_view value, std::string_view count,
                             std::string_view timestamp, std::string_view percent, ExportRow& out);

}  // namespace lr51::cli
