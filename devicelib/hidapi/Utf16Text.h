#pragma once
// hidapi hands out strings as wchar_t (UTF-32 here) and sysfs as UTF-8; the library
// keeps UTF-16. Anything that is not a valid character becomes U+FFFD.

#include <string>
#include <string_view>

namespace lr51 {

std::u16string Utf16FromWide(std::wstring_view text);
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace lr51
