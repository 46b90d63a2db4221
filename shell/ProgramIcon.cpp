#include "shell/ProgramIcon.h"

#include "shell/SvgPicture.h"

namespace lr51 {
namespace {

// The sizes a window, its title bar, the task bar and the about box show.
constexpr std::initializer_list<int> kSides = {16, 24, 32, 48};

}  // namespace

QIcon ProgramIcon(ToolId tool) {
  return PictureIcon(QString::fromUtf8(DesktopFileName(tool)), kSides);
}

QIcon WaitIcon() { return PictureIcon(QStringLiteral("pictures/wait"), kSides); }

}  // namespace lr51
