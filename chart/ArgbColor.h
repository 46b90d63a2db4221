#pragma once
// The chart's colour value and its text form.

#include <QString>
#include <cstdint>

namespace lr51 {

// Alpha in bits 24 to 31, red in 16 to 23, green in 8 to 15, blue in 0 to 7; 0xFF alpha is
// opaque. QRgb has the same layout, so QColor::fromRgba takes the value as it is.
using ArgbColor = std::uint32_t;

// Colour text to value: "#RRGGBBAA" (nine characters) or "RRGGBBAA" (eight). Alpha comes last
// in the text and first in the value, so "#aeaeae80" gives 0x80AEAEAE. A text of any other
// length gives opaque black; each pair is read as a base-16 long is read from wide text in the
// C locale (blanks skipped, a sign taken, reading stops at the first non-digit, no digit
// reads 0) and only its low 8 bits count.
ArgbColor ParseColor(const QString& text);

}  // namespace lr51
