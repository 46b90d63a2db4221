#include "cli/shared/PlotRequest.h"

namespace lr51::cli {

std::optional<PictureFormat> PictureFormatOf(const std::string& path) {
  if (path.size() < 5) return std::nullopt;
  std::string ending = path.substr(path.size() - 4);
  for (char& c : ending) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ending == ".png") return PictureFormat::kPng;
  if (ending == ".svg") return PictureFormat::kSvg;
  return std::nullopt;
}

}  // namespace lr51::cli
