#include "SDK_Tools/Vandrel/modules/StringMethods.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/os/MessageBox.h"
#include "platform/os/testing/MessageBoxRecorder.h"

namespace {

TEST(StringMethods, PathsTrimsAndCharacters) {
  struct {
    WString (*Op)(const WString&);
    WString In, Out;
  } cases[] = {
      {GetFolder, u"C:\\Models\\box.obj", u"C:\\Models"},
      {GetFolder, u"box.obj", u""},
      {GetFolder, u"/box.obj", u""},
      {GetFolder, u"a/b\\c", u"a/b"},
      {GetExtension, u"box.obj", u"obj"},
      {GetExtension, u"a.b.c", u"c"},
      {GetExtension, u"name", u"name"},
      {GetExtension, u"name.", u""},
      {GetExtension, u"dir.x/file", u"x/file"},
      {TrimBlanks, u"  a b  ", u"a b"},
      {TrimBlanks, u"\ta ", u"\ta"},
      {TrimBlanks, u"   ", u""},
      {TrimLeft, u"  a ", u"a "},
      {TrimRight, u"  a ", u"  a"},
      {DotToComma, u"1.5.2", u"1,5,2"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Op(c.In), c.Out) << ToUtf8(c.In);
  EXPECT_EQ(CharAt(u"abc", 0), u" ");
  EXPECT_EQ(CharAt(u"abc", 4), u" ");
  EXPECT_EQ(CharAt(u"abc", 2), u"b");
}

TEST(StringMethods, ReadWholeFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("quelm_strings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "a.txt", std::ios::binary) << "v 1\r\n\xE9\x80";
  std::ofstream(dir / "empty.txt", std::ios::binary);
  std::ofstream(dir / "nul.txt", std::ios::binary) << std::string("a\0b\n", 4);
  MessageBoxRecorder boxes;
  EXPECT_EQ(ReadWholeFile(FromUtf8((dir / "a.txt").string())), u"v 1\r\n\u00e9\u20ac");  // ANSI, bytes as they are
  EXPECT_EQ(ReadWholeFile(FromUtf8((dir / "empty.txt").string())), u"");
  EXPECT_EQ(ReadWholeFile(FromUtf8((dir / "nul.txt").string())), WString(u"a\0b\n", 4));  // a NUL is a character
  EXPECT_TRUE(boxes.Boxes().empty());
  const WString missing = FromUtf8((dir / "missing.txt").string());
  EXPECT_EQ(ReadWholeFile(missing), u"");
  EXPECT_EQ(ReadWholeFile(FromUtf8(dir.string())), u"");  // a folder cannot be read
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, u"An error occured while reading " + missing);
  EXPECT_EQ(boxes.Boxes()[0].caption, kEditorTitle);
  EXPECT_EQ(boxes.Boxes()[0].type, MB_OK);
  std::filesystem::remove_all(dir);
}

}  // namespace

TEST(StringMethods, LeadingNumber) {
  struct {
    const char16_t* Text;
    double Value;
  } numbers[] = {{u"7", 7}, {u"-2.5e2x", -250}, {u"1e", 1}, {u"1e+", 1}, {u".5", 0.5}, {u"5.", 5}, {u"1.5.3", 1.5},
                 {u"x1", 0}, {u"-", 0}, {u"", 0}, {u"1e999", INFINITY}, {u"-1e999", -INFINITY}, {u"1e-999", 0},
                 {u" \t-3.5", -3.5}, {u"  ", 0}, {u"- 1", 0}, {u".", 0}, {u"15 ", 15}};
  for (const auto& n : numbers) EXPECT_EQ(LeadingNumber(n.Text), n.Value) << ToUtf8(n.Text);
}
