#include "devicelib/InstrumentArrival.h"

namespace lr51 {

bool IsInstrumentArrival(const std::u16string& interfaceName) {
  std::u16string upper = interfaceName;
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return upper.find(u"VID_07C0") != std::u16string::npos &&
         upper.find(u"PID_1185") != std::u16string::npos;
}

}  // namespace lr51
