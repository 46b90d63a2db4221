#include "Derezarori/CommandIcons.h"

#include "Derezarori/DerezaroriIds.h"
#include "shell/SvgPicture.h"

namespace lr51::derezarori {

QIcon CommandIcon(int command) {
  const char* name = nullptr;
  switch (command) {
    case kNewCommand:
      name = "pictures/derezarori-new";
      break;
    case kSaveCommand:
      name = "pictures/derezarori-save";
      break;
    case kConnectCommand:
      name = "pictures/derezarori-connect";
      break;
    case kRunCommand:
      name = "pictures/derezarori-run";
      break;
    case kStopCommand:
      name = "pictures/stop";
      break;
    default:
      return {};
  }
  return PictureIcon(QString::fromUtf8(name), {kToolbarButtonPixels});
}

}  // namespace lr51::derezarori
