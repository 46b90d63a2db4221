// The serial string read as a hexadecimal number.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "devicelib/DeviceTable.h"
#include "devicelib/tests/TextCaseName.h"

namespace lr51 {
namespace {

struct SerialRow {
  std::u16string serial;
  std::uint32_t number;
};

// Shown in a failure as the units of the string, escaped where not printable ASCII.
void PrintTo(const SerialRow& row, std::ostream* os) {
  *os << '"';
  for (char16_t u : row.serial) {
    if (u >= 0x20 && u < 0x7F) {
      *os << static_cast<char>(u);
    } else {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(u));
      *os << escaped;
    }
  }
  char number[16];
  std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(row.number));
  *os << "\" -> " << number;
}

class ParseSerialNumberTest : public ::testing::TestWithParam<SerialRow> {};

TEST_P(ParseSerialNumberTest, ReadsAsHexadecimal) {
  EXPECT_EQ(ParseSerialNumber(GetParam().serial), GetParam().number);
}

std::string RowName(const ::testing::TestParamInfo<SerialRow>& info) {
  return TextCaseName(info.param.serial);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseSerialNumberTest,
    ::testing::Values(
        // digits of either case
        SerialRow{u"1A2B", 0x1A2B}, SerialRow{u"1a2b", 0x1A2B}, SerialRow{u"12345678", 0x12345678},
        SerialRow{u"FFFFFFFF", 0xFFFFFFFF}, SerialRow{u"0", 0},
        // leading zeros are not significant
        SerialRow{u"00001A2B", 0x1A2B}, SerialRow{u"0000000000000001", 1},
        SerialRow{u"00000000FFFFFFFF", 0xFFFFFFFF},
        // leading white space
        SerialRow{u"   1A2B", 0x1A2B}, SerialRow{u"\t\r\n 1A2B", 0x1A2B},
        // digits up to the first other character
        SerialRow{u"1A2BXYZ", 0x1A2B}, SerialRow{u"1 2", 1}, SerialRow{u"12-34", 0x12},
        SerialRow{std::u16string(u"12\0"
                                 u"34",
                                 5),
                  0x12},
        // sign
        SerialRow{u"+1A2B", 0x1A2B}, SerialRow{u"-1", 0xFFFFFFFF}, SerialRow{u"-1A2B", 0xFFFFE5D5},
        SerialRow{u"-0", 0}, SerialRow{u"  -10", 0xFFFFFFF0},
        // 0x prefix, after an optional sign
        SerialRow{u"0x1A2B", 0x1A2B}, SerialRow{u"0X1a2b", 0x1A2B}, SerialRow{u"-0x10", 0xFFFFFFF0},
        SerialRow{u"0x", 0}, SerialRow{u"0xG", 0}, SerialRow{u"0x0x1", 0},
        // no digits
        SerialRow{u"", 0}, SerialRow{u"   ", 0}, SerialRow{u"G123", 0}, SerialRow{u"-", 0},
        SerialRow{u"+-1", 0}, SerialRow{u"- 1", 0}, SerialRow{u"x1", 0},
        // look-alike digits from outside ASCII are no digits
        SerialRow{u"\uFF11\uFF12", 0}, SerialRow{u"\u0661", 0}, SerialRow{u"\u00A01", 0},
        // nine or more significant digits: all bits set, with or without a sign
        SerialRow{u"100000000", 0xFFFFFFFF}, SerialRow{u"123456789ABCDEF0", 0xFFFFFFFF},
        SerialRow{u"0x100000000", 0xFFFFFFFF}, SerialRow{u"-100000000", 0xFFFFFFFF},
        SerialRow{u"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 0xFFFFFFFF}),
    RowName);

}  // namespace
}  // namespace lr51
