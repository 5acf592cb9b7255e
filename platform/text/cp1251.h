#pragma once
// Code page 1251 <-> UTF-8. The program keeps text in UTF-8; files that need the
// Windows Cyrillic code page (event log, node texts of the results file) convert here.

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// Code point of one code-page-1251 byte. Every byte maps somewhere: the one byte the
// code page leaves undefined (0x98) maps to U+0098 so that any byte string round-trips.
char32_t Cp1251ToCodePoint(std::uint8_t byte);

// The byte of a code point, or '?' when the code page has no such character.
std::uint8_t CodePointToCp1251(char32_t codePoint);

std::string Cp1251ToUtf8(std::string_view cp1251);

// Characters the code page cannot hold, and malformed UTF-8 sequences, become '?'.
std::string Utf8ToCp1251(std::string_view utf8);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace text
