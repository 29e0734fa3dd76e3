#include "platform/os/WideText.h"

#include <gtest/gtest.h>

TEST(WideText, FormatsTheMessagePlaceholders) {
  char16_t buf[256];
  swprintf_s(buf, 256, u"%s: %s equals %i and is not a valid %s reference.", u"Model_Delete", u"Model", -7,
             u"Model");
  EXPECT_EQ(WString(buf), u"Model_Delete: Model equals -7 and is not a valid Model reference.");
  swprintf_s(buf, 256, u"%f|%.2f|%5i|%-3i|%%|%c", 1.5, 0.125, 42, 7, 'Z');
  EXPECT_EQ(WString(buf), u"1.500000|0.12|   42|7  |%|Z");
}

TEST(WideText, CutsHostTextThatDoesNotFit) {
  WString huge(100000, u'x');
  char16_t buf[16];
  int n = swprintf_s(buf, 16, u"A: %s", huge.c_str());
  EXPECT_EQ(n, 15);
  EXPECT_EQ(WString(buf), u"A: xxxxxxxxxxxx");
  // Width and precision from the format are bounded too.
  char16_t small[8];
  swprintf_s(small, 8, u"%999999999i", 1);
  EXPECT_EQ(wcslen16(small), 7u);
  char16_t wide[64];
  swprintf_s(wide, 64, u"[%*i][%*s][%*i]", -3, 1, -2, u"a", -2147483647 - 1, 2);
  EXPECT_EQ(WString(wide).substr(0, 13), u"[1  ][a ][2  ");
  swprintf_s(small, 8, u"%s", static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(WString(small), u"(null)");
}

TEST(WideText, AnsiAndUtf8RoundTrip) {
  EXPECT_EQ(FromAnsi("\xE9\x80"), WString(u"\u00E9\u20AC"));
  EXPECT_EQ(ToAnsi(u"\u00E9\u20AC\u4E00"), "\xE9\x80?");
  EXPECT_EQ(FromUtf8(ToUtf8(u"a\u00E9\u4E00\U0001F600")), u"a\u00E9\u4E00\U0001F600");
  EXPECT_EQ(FromUtf8("\xC3"), u"?");
}
