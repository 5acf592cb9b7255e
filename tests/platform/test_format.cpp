/*
 * Checks the text formatting and parsing helpers against fixed expectations: FormatFloat with
 * digit-placeholder patterns of up to three sections, FloatToStr's fifteen-digit general form, the
 * printf-like Format with its argument type checks, and ParseFloat and StrToFloat. Every formatter
 * reads the decimal and thousand separators from process-wide UiLocale state. Each test therefore
 * sets the decimal separator it needs through ScopedDecimalSeparator, which puts the earlier value
 * back when it goes out of scope. The thousand separator and the date formats are saved and
 * restored by hand. The last test reads the separators from the environment through
 * InitFromSystem.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/text/format.h"

namespace {

struct PatternCase {
  const char* pattern;
  double value;
  const char* expected;
};

class FormatFloatComma : public ::testing::TestWithParam<PatternCase> {
 protected:
  // Built before and destroyed after each parameterised case, so every row formats with a comma
  // and the separator is back afterwards.
  text::ScopedDecimalSeparator comma_{','};
};

TEST_P(FormatFloatComma, Formats) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(text::FormatFloat(c.pattern, c.value), c.expected)
      << "pattern " << c.pattern << " value " << c.value;
}

// Worked rows: with "0.000e+00", 9.9996 rounds to 10.00 in four digits and is renormalised to
// 1,000e+01; "E-" writes a sign only for negative exponents, so 123456 gives 1,23E05; "##.#E+00"
// keeps two integer places, so 1 becomes 10E-01; in "0-0" the literal goes before the last digit,
// giving 123-4; sections are positive;negative;zero, and an empty negative section uses the first
// with a leading minus.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatComma,
    ::testing::Values(
        PatternCase{"0.######", 0.1, "0,1"}, PatternCase{"0.######", 1.0 / 3, "0,333333"},
        PatternCase{"0.######", 12.0, "12"}, PatternCase{"0.######", -2.5, "-2,5"},
        PatternCase{"(0.## мм)", 12, "(12 мм)"}, PatternCase{"(0.## мм)", 0.125, "(0,13 мм)"},
        PatternCase{"0.000e+00", 0.0032569556, "3,257e-03"},
        PatternCase{"0.000e+00", 9.9996, "1,000e+01"},
        PatternCase{"0.000e+00", 1e100, "1,000e+100"}, PatternCase{"0.000e+00", 0, "0,000e+00"},
        PatternCase{"0.00E-00", 123456, "1,23E05"},
        PatternCase{"0.00E+00", -0.000123456, "-1,23E-04"}, PatternCase{"#.##E+00", 0, "0E+00"},
        PatternCase{"##.#E+00", 1, "10E-01"}, PatternCase{"0.", 3183, "3183"},
        PatternCase{"0.", 2.5, "3"}, PatternCase{"0", -2.5, "-3"},
        // Halves away from zero on the value's 18-digit form: 0.125 is a true half, the
        // doubles nearest 2.675 and 1.005 lie just below theirs.
        PatternCase{"0.##", 2.675, "2,67"}, PatternCase{"0.##", 0.125, "0,13"},
        PatternCase{"0.##", 1.005, "1"}, PatternCase{"0.##", 1.015625, "1,02"},
        PatternCase{"0.##", -0.001, "0"}, PatternCase{"0.###", 1234567.891234, "1234567,891"},
        PatternCase{"0.## Гц", 3.16227766, "3,16 Гц"}, PatternCase{"0.#", 99.96, "100"},
        PatternCase{"0.######;Нет данных;", -1e-6, "Нет данных"},
        PatternCase{"0.######;Нет данных;", 0, "0"},
        PatternCase{"0.######;Нет данных;", 4.5, "4,5"},
        PatternCase{"0.0;(0.0);\"ноль\"", -3.25, "(3,3)"},
        PatternCase{"0.0;(0.0);\"ноль\"", 0, "ноль"}, PatternCase{"0.0;;\"zero\"", -5, "-5,0"},
        // A value its section rounds to zero takes the zero section, or the first one
        // without a sign; a section of text alone keeps the value.
        PatternCase{"0.0;(0.0);\"ноль\"", 0.01, "ноль"},
        PatternCase{"0.0;(0.0);\"ноль\"", -0.04, "ноль"}, PatternCase{"0.0;(0.0)", -0.04, "0,0"},
        PatternCase{"0.######;Нет данных;", -1e-9, "Нет данных"},
        PatternCase{"00000000", 123.6, "00000124"}, PatternCase{"###0.###", 0.0004, "0"},
        PatternCase{"#.##", 0, ""}, PatternCase{".##", 0.5, ",5"}, PatternCase{"0.0#", 1.5, "1,5"},
        PatternCase{"0-0", 1234, "123-4"}, PatternCase{"\"x\"0.0", -3, "-x3,0"},
        PatternCase{"'a;b'0", 7, "a;b7"}, PatternCase{"", 0.1, "0,1"},
        PatternCase{"0.#", 1e20, "1E20"}));

TEST(FormatFloat, GroupsWithTheThousandSeparator) {
  text::ScopedDecimalSeparator comma(',');
  // Saved here and put back at the end; EXPECT failures do not stop the test, so the restore
  // always runs.
  const std::string saved = text::UiLocale::ThousandSeparator();
  text::UiLocale::SetThousandSeparator(" ");
  // Groups of three from the right use the current separator: 1234567.891 gives 1 234 567,89, and
  // 999 has no group to split; %n uses two decimals with grouping.
  EXPECT_EQ(text::FormatFloat("#,##0.00", 1234567.891), "1 234 567,89");
  EXPECT_EQ(text::FormatFloat("#,##0", 999), "999");
  EXPECT_EQ(text::Format("%n", 1234.5), "1 234,50");
  text::UiLocale::SetThousandSeparator(saved);
}

TEST(FormatFloat, NonFiniteValues) {
  EXPECT_EQ(text::FormatFloat("0.##", std::nan("")), "NAN");
  EXPECT_EQ(text::FormatFloat("0.##", std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(text::FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FormatFloat, UsesTheCurrentSeparator) {
  text::ScopedDecimalSeparator point('.');
  EXPECT_EQ(text::FormatFloat("0.######", 0.1), "0.1");
  EXPECT_EQ(text::Format("%.1f", 25), "25.0");
  {
    text::ScopedDecimalSeparator comma(',');
    EXPECT_EQ(text::FormatFloat("0.######", 0.1), "0,1");
  }
  // The inner scope's destructor put the outer '.' back.
  EXPECT_EQ(text::UiLocale::DecimalSeparator(), '.');
}

// The general form keeps fifteen significant digits, so 0.1 + 0.2 prints 0,3. 0.0001 and
// 0.00012345 stay plain, while 0.00001 gives 1E-5. Past fifteen integer digits it also switches to
// an exponent, and 1234567890123456 rounds its sixteenth digit into 1,23456789012346E15.
TEST(FloatToStr, GeneralFifteenDigits) {
  text::ScopedDecimalSeparator comma(',');
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0.1, "0,1"},
      {1.0 / 3, "0,333333333333333"},
      {0.1 + 0.2, "0,3"},
      {100, "100"},
      {-2.5, "-2,5"},
      {0, "0"},
      {0.0001, "0,0001"},
      {0.00012345, "0,00012345"},
      {0.00001, "1E-5"},
      {0.0000015, "1,5E-6"},
      {1e20, "1E20"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1,23456789012346E15"},
      {15000, "15000"},
      {53.8, "53,8"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::FloatToStr(c.value), c.expected) << c.value;
}

// These rows pin down where Format departs from C printf: %g gives fifteen digits with an exponent
// written as E3, and %f without a precision gives two decimals. %e gives fifteen digits and three
// exponent digits, and precisions past eighteen fall back to the default. %.1g and %.1e still show
// two digits, %x writes upper case, %s width and precision count letters rather than UTF-8 bytes,
// and "%1:s" picks an argument by index.
TEST(Format, TypesAndWidths) {
  text::ScopedDecimalSeparator comma(',');
  EXPECT_EQ(text::Format("%g", 1.0 / 3), "0,333333333333333");
  EXPECT_EQ(text::Format("%g", 3.0), "3");
  EXPECT_EQ(text::Format("%.3g", 1234.5), "1,23E3");
  EXPECT_EQ(text::Format("%.1f", 25), "25,0");
  EXPECT_EQ(text::Format("%f", 2.5), "2,50");
  EXPECT_EQ(text::Format("%.3f", 1.0005), "1,000");  // the double lies below the half
  EXPECT_EQ(text::Format("%.2f", 0.125), "0,13");    // a true half: away from zero
  EXPECT_EQ(text::Format("%.25f", 1.5), "1,50");     // beyond 18 decimals: the default
  EXPECT_EQ(text::Format("%.1g|%.1e", 25.0, 25.0), "25|2,5E+001");  // at least 2 digits
  EXPECT_EQ(text::Format("%.17g", 0.1), "0,10000000000000001");
  EXPECT_EQ(text::Format("%.1f", -0.01), "0,0");
  EXPECT_EQ(text::Format("%e", 1.0), "1,00000000000000E+000");
  EXPECT_EQ(text::Format("%.3e", -0.00123456), "-1,23E-003");
  EXPECT_EQ(text::Format("%d: %s", 3, "Прямоугольный карман"), "3: Прямоугольный карман");
  EXPECT_EQ(text::Format("%5d|%-5d|%.3d|%x", 42, 42, 7, 255), "   42|42   |007|FF");
  EXPECT_EQ(text::Format("%u", 4000000000u), "4000000000");
  EXPECT_EQ(text::Format("%.2f%%", 12.345), "12,35%");
  EXPECT_EQ(text::Format("%-4s|%4s|%.2s", "ая", "я", "абв"), "ая  |   я|аб");
  EXPECT_EQ(text::Format("%1:s %0:s", "a", "b"), "b a");
  EXPECT_EQ(text::Format("%s%s", std::string("x"), 'y'), "xy");
  EXPECT_EQ(text::Format("Используется %.1f Мб, свободно %.1f Мб (%d%%) памяти", 10.25, 2048.0, 37),
            "Используется 10,3 Мб, свободно 2048,0 Мб (37%) памяти");
}

// Each mismatch throws instead of printing: a double for %d, an int for %s, too few arguments, an
// unknown type letter, a lone %.
TEST(Format, RejectsMismatchedArguments) {
  EXPECT_THROW(text::Format("%d", 2.5), text::FormatError);
  EXPECT_THROW(text::Format("%s", 2), text::FormatError);
  EXPECT_THROW(text::Format("%d %d", 1), text::FormatError);
  EXPECT_THROW(text::Format("%q", 1), text::FormatError);
  EXPECT_THROW(text::Format("%", 1), text::FormatError);
}

struct ParseCase {
  const char* text;
  char separator;
  bool valid;
  double value;
};

// Only the given separator acts as a decimal point, and spaces may surround the number. A
// separator may lack digits on one side, but it cannot stand alone. Underflow becomes zero, while
// overflow, inf, nan, hex, inner spaces, a bare exponent and non-ASCII digits are refused.
TEST(ParseFloat, AcceptsOnlyPlainNumbers) {
  const ParseCase cases[] = {
      {"2,5", ',', true, 2.5},  {"-2,5", ',', true, -2.5},    {"+7", ',', true, 7},
      {" 12 ", ',', true, 12},  {"5,", ',', true, 5},         {",5", ',', true, 0.5},
      {"1e3", ',', true, 1000}, {"1,5E-2", ',', true, 0.015}, {"2.5", '.', true, 2.5},
      {"1e-400", '.', true, 0}, {"0e999", '.', true, 0},      {"2.5", ',', false, 0},
      {"1,2,3", ',', false, 0}, {"", ',', false, 0},          {" ", ',', false, 0},
      {",", ',', false, 0},     {"-", ',', false, 0},         {"abc", ',', false, 0},
      {"inf", '.', false, 0},   {"nan", '.', false, 0},       {"0x10", '.', false, 0},
      {"1 000", '.', false, 0}, {"1e", '.', false, 0},        {"1e+", '.', false, 0},
      {"1e400", '.', false, 0}, {"--1", '.', false, 0},       {"1.5x", '.', false, 0},
      {"١", '.', false, 0},
  };
  for (const ParseCase& c : cases) {
    const std::optional<double> parsed = text::ParseFloat(c.text, c.separator);
    // ASSERT ends the test before an empty optional would be dereferenced.
    ASSERT_EQ(parsed.has_value(), c.valid) << '"' << c.text << '"';
    if (c.valid) {
      EXPECT_EQ(*parsed, c.value) << c.text;
    }
  }
}

// Exponents too long to count: the magnitude is still judged from digits and exponent
// together, so a huge value is refused and a tiny one is zero, however long the text.
TEST(ParseFloat, LongExponentsAreJudgedByTheWholeMagnitude) {
  const std::string zeros(150000, '0');
  const std::string nines(200000, '9');
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"0." + zeros + "1e1000000", false},  // about 1e850000
      {"1" + zeros + "e-1000000", true},    // about 1e-850000
      {"1e" + nines, false},
      {"-1e-" + nines, true},
      {"0." + zeros + "1e-" + nines, true},
      {"1" + zeros + "e" + nines, false},
  };
  for (const auto& c : cases) {
    const std::optional<double> parsed = text::ParseFloat(c.text, '.');
    // Only the first eight characters are printed, as the texts run to hundreds of thousands.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text.substr(0, 8) << "... of " << c.text.size();
    if (c.valid) {
      // Every accepted case here lies far below the smallest double and so comes out as zero.
      EXPECT_EQ(*parsed, 0.0);
    }
  }
}

TEST(ParseFloat, RoundTripsTheGeneralFormat) {
  text::ScopedDecimalSeparator comma(',');
  // Each value's fifteen-digit form must read back within EXPECT_DOUBLE_EQ's four-ULP margin, with
  // ',' as the separator in both directions.
  for (double v : {0.1, 53.8, 3.37, 31600.0, 1e-7, 123456789012345.0, -8.41}) {
    const std::optional<double> back = text::StrToFloat(text::FloatToStr(v));
    ASSERT_TRUE(back.has_value()) << v;
    EXPECT_DOUBLE_EQ(*back, v);
  }
}

}  // namespace

namespace {

TEST(UiLocale, EnvironmentGivesTheSeparatorAndThePlainLocaleKeepsTheDefaults) {
  // Holding the current separator puts it back when the test ends.
  const text::ScopedDecimalSeparator restore(text::UiLocale::DecimalSeparator());
  const std::string savedDate = text::UiLocale::ShortDateFormat();
  const std::string savedTime = text::UiLocale::LongTimeFormat();
  ::setenv("LC_ALL", "C", 1);
  // Set to ',' first, so that reading '.' afterwards proves InitFromSystem took it from the C
  // locale.
  text::UiLocale::SetDecimalSeparator(',');
  text::UiLocale::InitFromSystem();
  EXPECT_EQ(text::UiLocale::DecimalSeparator(), '.');
  EXPECT_EQ(text::UiLocale::ShortDateFormat(), savedDate);
  // The C locale with an encoding keeps the day-first date too (its own is month-first).
  // So does the group separator of chart labels: a no-break space, never a "," that a
  // Russian reader takes for a decimal comma ("360,000,000").
  text::UiLocale::SetDateTimeFormats("%d.%m.%Y", "%H:%M:%S");
  const std::string savedThousands = text::UiLocale::ThousandSeparator();
  for (const char* plain : {"C.UTF-8", "C.utf8", "POSIX"}) {
    ::setenv("LC_ALL", plain, 1);
    // Reset to ',' before each read, so the no-break space seen below comes from InitFromSystem.
    text::UiLocale::SetThousandSeparator(",");
    text::UiLocale::InitFromSystem();
    EXPECT_EQ(text::UiLocale::ShortDateFormat(), "%d.%m.%Y") << plain;
    EXPECT_EQ(text::UiLocale::LongTimeFormat(), "%H:%M:%S") << plain;
    EXPECT_EQ(text::FormatFloat("#,##0.###", 360000000), "360\u00A0000\u00A0000") << plain;
  }
  text::UiLocale::SetThousandSeparator(savedThousands);
  // The Russian locale is checked only where it is installed; newlocale serves as the probe and is
  // freed at once.
  if (locale_t ru = newlocale(LC_NUMERIC_MASK, "ru_RU.UTF-8", static_cast<locale_t>(nullptr))) {
    freelocale(ru);
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    text::UiLocale::InitFromSystem();
    EXPECT_EQ(text::UiLocale::DecimalSeparator(), ',');
  }
  ::unsetenv("LC_ALL");
  // The date and time formats are restored by hand, like the thousand separator above.
  text::UiLocale::SetDateTimeFormats(savedDate, savedTime);
}

}  // namespace
