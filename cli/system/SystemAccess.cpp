#include "cli/system/SystemAccess.h"

#include <cstdlib>

#include "cli/dark/DarkRecord.h"
#include "cli/system/SystemHidrawNodes.h"
#include "devicelib/system/SystemPlatform.h"

namespace lr51::cli {

SystemAccess::SystemAccess() : platform_(MakeSystemPlatform(busProblem_)) {}

void SystemAccess::Wire(CliContext& context) const {
  context.inaccessibleNodes = InaccessibleHidrawNodes;
  context.busProblem = busProblem_;
  context.darkFolder = DarkFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace lr51::cli
