#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/text/cp1251.h"
#include "tests/bad_inputs.h"

namespace {

// What glibc makes of one code-page-1251 byte, as UTF-8 ("" when it refuses the byte).
std::string IconvToUtf8(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return "";
  return std::string(out, sizeof out - outLeft);
}

TEST(Cp1251, EveryByteMatchesGlibcExceptTheUndefinedOne) {
  for (int b = 0; b < 256; ++b) {
    if (b == 0x98) continue;
    const std::string ours = text::Cp1251ToUtf8(std::string(1, static_cast<char>(b)));
    EXPECT_EQ(ours, IconvToUtf8(static_cast<unsigned char>(b))) << "byte " << b;
  }
}

TEST(Cp1251, EveryByteRoundTripsIncluding0x98) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = text::Cp1251ToUtf8(all);
  EXPECT_EQ(text::Utf8ToCp1251(utf8), all);
  EXPECT_EQ(text::Cp1251ToCodePoint(0x98), U'\u0098');
}

TEST(Cp1251, CharactersOutsideTheCodePageAndBrokenUtf8BecomeQuestionMarks) {
  EXPECT_EQ(text::Utf8ToCp1251("a\u00e9b"), "a?b");  // é is not in the code page
  EXPECT_EQ(text::Utf8ToCp1251("\xD0"), "?");        // cut sequence
  EXPECT_EQ(text::Utf8ToCp1251("\xFF"
                               "x"),
            "?x");  // invalid lead byte
  EXPECT_EQ(text::Utf8ToCp1251("Сталь"), "\xD1\xF2\xE0\xEB\xFC");
}

// Each malformed piece is one '?': overlong forms, surrogates and values past U+10FFFF
// included; well-formed neighbours of those ranges stay one character each.
TEST(Cp1251, MalformedUtf8PiecesBecomeOneQuestionMarkEach) {
  for (const wbtest::BadInput& input : wbtest::BadInputs("text")) {
    SCOPED_TRACE(input.file);
    EXPECT_EQ(text::Utf8ToCp1251(std::string(input.bytes.begin(), input.bytes.end())),
              input.expected);
  }
  const std::pair<const char*, const char*> edges[] = {
      {"\xC2\x80", "?"},                     // U+0080, the first two-byte value
      {"\xE0\xA0\x80", "?"},                 // U+0800, the first three-byte value
      {"\xED\x9F\xBF", "?"},                 // U+D7FF, just below the surrogates
      {"\xF0\x90\x80\x80", "?"},             // U+10000, the first four-byte value
      {"\xF4\x8F\xBF\xBF", "?"},             // U+10FFFF, the last value
      {"\xE2\x84\x96\xD1\x91", "\xB9\xB8"},  // "№ё"
  };
  for (const auto& [utf8, cp1251] : edges) EXPECT_EQ(text::Utf8ToCp1251(utf8), cp1251) << utf8;
}

}  // namespace
