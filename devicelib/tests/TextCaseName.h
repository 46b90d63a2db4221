#pragma once
// The name of a test case made from the text it reads, for the tables of texts: runs of
// letters and digits stand as they are, every other character is spelled out, so each
// text has a name of its own that is the same from build to build ("# 1A" gives
// "Hash_Space_1A").

#include <cstdio>
#include <string>
#include <string_view>

namespace lr51 {

inline std::string TextCaseName(std::u16string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  bool inRun = false;
  for (const char16_t u : text) {
    const bool alnum =
        (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    if (!name.empty() && !(alnum && inRun)) name += '_';
    inRun = alnum;
    if (alnum) {
      name += static_cast<char>(u);
      continue;
    }
    switch (u) {
      case u'#':
        name += "Hash";
        break;
      case u' ':
        name += "Space";
        break;
      case u'\t':
        name += "Tab";
        break;
      case u'\r':
        name += "Cr";
        break;
      case u'\n':
        name += "Lf";
        break;
      case u'+':
        name += "Plus";
        break;
      case u'-':
        name += "Minus";
        break;
      default: {
        char unit[8];
        std::snprintf(unit, sizeof unit, "U%04X", static_cast<unsigned>(u));
        name += unit;
      }
    }
  }
  return name;
}

}  // namespace lr51
