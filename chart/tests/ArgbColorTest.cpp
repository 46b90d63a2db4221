// Colour texts as the tools write them, and the malformed ones a hand-edited setting gives.
#include <gtest/gtest.h>

#include <cstdio>

#include "chart/ArgbColor.h"
#include "devicelib/tests/TextCaseName.h"

namespace lr51 {
namespace {

struct ColorCase {
  const char16_t* text;
  ArgbColor expected;
};

class ParseColorTest : public ::testing::TestWithParam<ColorCase> {};

std::string CaseName(const ::testing::TestParamInfo<ColorCase>& info) {
  return TextCaseName(info.param.text);
}

TEST_P(ParseColorTest, GivesTheValue) {
  const ColorCase& row = GetParam();
  const QString text = QString::fromUtf16(row.text);
  char expected[16];
  std::snprintf(expected, sizeof expected, "0x%08X", static_cast<unsigned>(row.expected));
  char got[16];
  std::snprintf(got, sizeof got, "0x%08X", static_cast<unsigned>(ParseColor(text)));
  EXPECT_STREQ(expected, got) << "text \"" << text.toStdString() << "\"";
}

// Alpha is last in the text and first in the value.
INSTANTIATE_TEST_SUITE_P(
    ToolSettings, ParseColorTest,
    ::testing::Values(ColorCase{u"#D224DBFF", 0xFFD224DBu}, ColorCase{u"#aeaeae80", 0x80AEAEAEu},
                      ColorCase{u"#CCFF00FF", 0xFFCCFF00u}, ColorCase{u"#000000FF", 0xFF000000u},
                      ColorCase{u"#E900FFFF", 0xFFE900FFu}, ColorCase{u"#FFFFFFFF", 0xFFFFFFFFu}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(Forms, ParseColorTest,
                         ::testing::Values(ColorCase{u"D224DBFF", 0xFFD224DBu},
                                           ColorCase{u"#d224dbff", 0xFFD224DBu},
                                           ColorCase{u"#12345600", 0x00123456u}),
                         CaseName);

// Wrong length: opaque black whatever the digits. A "#" text must have nine characters, any
// other text eight.
INSTANTIATE_TEST_SUITE_P(
    WrongLength, ParseColorTest,
    ::testing::Values(ColorCase{u"", 0xFF000000u}, ColorCase{u"#", 0xFF000000u},
                      ColorCase{u"#ABCD", 0xFF000000u}, ColorCase{u"#D224DBF", 0xFF000000u},
                      ColorCase{u"#D224DBFF0", 0xFF000000u}, ColorCase{u"D224DBFF0", 0xFF000000u},
                      ColorCase{u"D224DBF", 0xFF000000u}),
    CaseName);

// A pair is read as a base-16 long: reading stops at the first non-digit (no digit reads 0),
// leading blanks are skipped, a sign is taken, and only the low 8 bits count.
INSTANTIATE_TEST_SUITE_P(
    MalformedPairs, ParseColorTest,
    ::testing::Values(ColorCase{u"#GH0000FF", 0xFF000000u}, ColorCase{u"#1G0000FF", 0xFF010000u},
                      ColorCase{u"# 10000FF", 0xFF010000u}, ColorCase{u"#\t10000FF", 0xFF010000u},
                      ColorCase{u"#1 0000FF", 0xFF010000u}, ColorCase{u"#-10000FF", 0xFFFF0000u},
                      ColorCase{u"#+F0000FF", 0xFF0F0000u}, ColorCase{u"#0x0000FF", 0xFF000000u},
                      ColorCase{u"#00000000", 0x00000000u},
                      ColorCase{u"#\u00C400000FF", 0xFF000000u},
                      ColorCase{u"#\uFF1100000FF", 0xFF000000u}),
    CaseName);

}  // namespace
}  // namespace lr51
