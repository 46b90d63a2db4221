#include "Monitor/CommandIcons.h"

#include "Monitor/MonitorIds.h"
#include "shell/SvgPicture.h"

namespace lr51::monitor {

QIcon CommandIcon(int command) {
  const char* name = nullptr;
  switch (command) {
    case kConnectCommand:
      name = "pictures/monitor-connect";
      break;
    case kStartCommand:
      name = "pictures/monitor-start";
      break;
    case kStopCommand:
      name = "pictures/stop";
      break;
    case kAboutCommand:
      name = "pictures/monitor-about";
      break;
    default:
      return {};
  }
  return PictureIcon(QString::fromUtf8(name), {kToolbarButtonPixels});
}

}  // namespace lr51::monitor
