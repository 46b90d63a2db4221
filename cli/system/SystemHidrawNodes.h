#pragma once
// The instrument's hidraw nodes that this user may not open for reading and writing.

#include <vector>

#include "cli/shared/CliContext.h"

namespace lr51::cli {

std::vector<HidrawNode> InaccessibleHidrawNodes();

}  // namespace lr51::cli
