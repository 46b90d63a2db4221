#pragma once
// The fields of the lines lr51 plot reads, and the numbers in them, read without the C
// library's locale (the tools' lines: cli/text/SuiteLines.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lr51::plot {

// The fields of a CSV line; quoted fields lose their quotes (doubled ones become one).
std::vector<std::string> Fields(std::string_view line);
// A finite number: "inf" and "nan" read as numbers, but no log holds them.
bool Number(const std::string& text, double& value);
// A whole number of digits alone.
bool Whole(const std::string& text, std::uint64_t& value);

}  // namespace lr51::plot
