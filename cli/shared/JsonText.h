#pragma once
// The JSON that lr51 prints: keys in the order they are set, two spaces a level, one
// document a run, ending with a line feed.

#include <nlohmann/json.hpp>
#include <string>

namespace lr51::cli {

using Json = nlohmann::ordered_json;

std::string JsonText(const Json& document);

}  // namespace lr51::cli
