#include "cli/log/LogFormat.h"

#include <cmath>

namespace lr51::cli {

double LogFormat::Factor(int stage) const {
  if (!levels || stage < 0 || stage >= kStageCount) return 0.0;
  return std::pow(10.0, (*levels)[static_cast<std::size_t>(stage)]);
}

}  // namespace lr51::cli
