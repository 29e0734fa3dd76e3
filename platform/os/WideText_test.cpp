/*
 * Checks the bounded formatter against message placeholders, numbers under the "C" locale and a
 * German one, cutting and bounds on width and precision, and the ANSI and UTF-8 conversions. Each
 * number is tested in every locale that can be set, so the same expected texts must come out
 * whatever the process locale is.
 */
#include "platform/os/WideText.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/os/testing/ProcessLocale.h"

TEST(WideText, FormatsTheMessagePlaceholders) {
  char16_t buf[256];
  swprintf_s(buf, 256, u"%s: %s equals %i and is not a valid %s reference.", u"Model_Delete", u"Model", -7,
             u"Model");
  EXPECT_EQ(WString(buf), u"Model_Delete: Model equals -7 and is not a valid Model reference.");
  swprintf_s(buf, 256, u"%f|%.2f|%5i|%-3i|%%|%c", 1.5, 0.125, 42, 7, 'Z');
  // "%-3i" left-justifies 7 in three columns, so two spaces follow it.
  EXPECT_EQ(WString(buf), u"1.500000|0.12|   42|7  |%|Z");
}

// The engine's texts read the same whatever locale the host runs under: numbers take a point,
// never the locale's comma, and widths count the same characters.
TEST(WideText, NumbersAreFormattedAlikeUnderEveryLocale) {
  struct Case {
    const char16_t* Format;
    double Value;
    const char16_t* Text;
  } cases[] = {
      {u"%f", 1.5, u"1.500000"},
      {u"%f", -0.0, u"-0.000000"},
      {u"%.2f", 0.125, u"0.12"},
      {u"%.0f", 2.5, u"2"},
      {u"%#.0f", 2.0, u"2."},
      {u"%10.3f|", -3.14159, u"    -3.142|"},
      {u"%-9.1f|", 7.25, u"7.2      |"},
      {u"%+08.2f", 1.005, u"+0001.00"},
      {u"% f", 0.5, u" 0.500000"},
      {u"%e", 12345.678, u"1.234568e+04"},
      {u"%.2E", 0.000123, u"1.23E-04"},
      {u"%g", 0.0001, u"0.0001"},
      {u"%g", 1234567.0, u"1.23457e+06"},
      {u"%#g", 2.0, u"2.00000"},
      {u"%G", 1e-10, u"1E-10"},
      {u"%F", 1e300 * 1e300, u"INF"},
      {u"%f", -(1e300 * 1e300), u"-inf"},
      {u"%f", 16777216.0, u"16777216.000000"},
  };
  for (const char* name : {"C", ProcessLocale::kGerman}) {
    ProcessLocale locale(name);
    // A locale the machine cannot set is skipped, so only "C" may be tested.
    if (!locale.Set()) continue;
    for (const Case& c : cases) {
      char16_t buf[64];
      swprintf_s(buf, 64, c.Format, c.Value);
      EXPECT_EQ(WString(buf), c.Text) << name << " " << ToUtf8(c.Format);
    }
    // Integers and text around the numbers are untouched.
    char16_t buf[64];
    swprintf_s(buf, 64, u"%s = %i, %f, %5u", u"Radius", 1234567, 0.75, 42u);
    EXPECT_EQ(WString(buf), u"Radius = 1234567, 0.750000,    42") << name;
  }
}

TEST(WideText, CutsHostTextThatDoesNotFit) {
  WString huge(100000, u'x');
  char16_t buf[16];
  int n = swprintf_s(buf, 16, u"A: %s", huge.c_str());
  // Sixteen slots hold 15 characters and the zero: "A: " and 12 x's; the result is the count
  // written, not the full length.
  EXPECT_EQ(n, 15);
  EXPECT_EQ(WString(buf), u"A: xxxxxxxxxxxx");
  // Width and precision from the format are bounded too.
  char16_t small[8];
  // The width is capped at 4096, and the output is cut to the seven characters that fit.
  swprintf_s(small, 8, u"%999999999i", 1);
  EXPECT_EQ(wcslen16(small), 7u);
  char16_t wide[64];
  swprintf_s(wide, 64, u"[%*i][%*s][%*i]", -3, 1, -2, u"a", -2147483647 - 1, 2);
  // Negative '*' widths left-justify: -3 pads 1 to "1  "; the lowest int becomes a width of 4096,
  // cut by the buffer, so only the first 13 characters are compared.
  EXPECT_EQ(WString(wide).substr(0, 13), u"[1  ][a ][2  ");
  swprintf_s(small, 8, u"%s", static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(WString(small), u"(null)");
}

TEST(WideText, AnsiAndUtf8RoundTrip) {
  // 0xE9 is the same as in Latin-1 and 0x80 maps to U+20AC; U+4E00 has no ANSI code and becomes
  // '?'.
  EXPECT_EQ(FromAnsi("\xE9\x80"), WString(u"\u00E9\u20AC"));
  EXPECT_EQ(ToAnsi(u"\u00E9\u20AC\u4E00"), "\xE9\x80?");
  EXPECT_EQ(FromUtf8(ToUtf8(u"a\u00E9\u4E00\U0001F600")), u"a\u00E9\u4E00\U0001F600");
  EXPECT_EQ(FromUtf8("\xC3"), u"?");
}
