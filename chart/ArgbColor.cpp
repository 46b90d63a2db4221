#include "chart/ArgbColor.h"

namespace lr51 {
namespace {

constexpr ArgbColor kOpaqueBlack = 0xFF000000u;

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads the text as the C library's wide-text to long conversion does with base 16 in the C
// locale. The colour texts are fixed-width pairs, so the value always fits.
long ReadHexLong(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && IsBlank(text[i].unicode())) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  // A "0x" prefix counts only when a hex digit follows; otherwise the "0" is the number.
  if (i + 2 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
      HexDigit(text[i + 2].unicode()) >= 0) {
    i += 2;
  }
  long value = 0;
  for (; i < n; ++i) {
    const int digit = HexDigit(text[i].unicode());
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return negative ? -value : value;
}

ArgbColor LowByte(long value) {
  return static_cast<ArgbColor>(static_cast<unsigned long>(value) & 0xFFu);
}

}  // namespace

ArgbColor ParseColor(const QString& text) {
  qsizetype first = 0;
  if (text.startsWith(u'#')) {
    if (text.size() != 9) return kOpaqueBlack;
    first = 1;
  } else if (text.size() != 8) {
    return kOpaqueBlack;
  }
  const QStringView view(text);
  const ArgbColor red = LowByte(ReadHexLong(view.mid(first, 2)));
  const ArgbColor green = LowByte(ReadHexLong(view.mid(first + 2, 2)));
  const ArgbColor blue = LowByte(ReadHexLong(view.mid(first + 4, 2)));
  const ArgbColor alpha = LowByte(ReadHexLong(view.mid(first + 6, 2)));
  return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

}  // namespace lr51
