#include "SDK_Tools/Vandrel/modules/StringMethods.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  std::ofstream(dir / "nul.txt", std::ios::binary) << std::string("a\0b\n\0\0\0c", 8);
  // Zeros in a hole between two stretches of data (the one before padded with real zeros to its
  // block's end), which a sparse file keeps without disk.
  {
    std::ofstream hole(dir / "hole.txt", std::ios::binary);
    hole << "a\n";
    hole.seekp(std::streamoff(1) << 30);
    hole << "b";
  }
  MessageBoxRecorder boxes;
  EXPECT_EQ(ReadWholeFile(FromUtf8((dir / "a.txt").string())), u"v 1\r\n\u00e9\u20ac");  // ANSI, bytes as they are
  EXPECT_EQ(ReadWholeFile(FromUtf8((dir / "empty.txt").string())), u"");
  // A NUL is a character; a run of them is one, zeros that are never read among them.
  EXPECT_EQ(ReadWholeFile(FromUtf8((dir / "nul.txt").string())), WString(u"a\0b\n\0c", 6));
  EXPECT_EQ(ReadWholeFile(FromUtf8((dir / "hole.txt").string())), WString(u"a\n\0b", 4));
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

// Lines are cut from the pieces a file's reading hands over, wherever those end: a line feed ends
// a line, a carriage return is dropped, and a run of NULs is one NUL however it comes: real zeros
// in one piece or across pieces, a hole (H below), or zeros and holes together. Every line goes
// on, an empty one too, and the last without a line feed.
TEST(StringMethods, LinesAreCutFromPiecesAsTheyCome) {
  using namespace std::string_literals;
  const struct {
    std::vector<std::string> Pieces;  // "H" alone: a hole
    std::vector<WString> Lines;
  } cases[] = {
      {{"v 1\r\nv", " 2\n\nf 1"}, {u"v 1", u"v 2", u"", u"f 1"}},
      {{"a\n"}, {u"a", u""}},
      {{"\xE9\r\x80\r\r"}, {u"\u00e9\u20ac"}},
      {{"f 1\0\0\0x\n\0\0"s}, {WString(u"f 1\0x", 5), WString(u"\0", 1)}},
      {{"f 1\0"s, "\0"s, "H", "\0x"s, "H"}, {WString(u"f 1\0x\0", 6)}},
      {{"H", "v\n", "H", "H"}, {WString(u"\0v", 2), WString(u"\0", 1)}},
      {{"\0\r\0"s}, {WString(u"\0\0", 2)}},  // not one run: a byte stands between
      {{std::string("a").append(21, '\0').append("b\n").append(9, '\0'), std::string(17, '\0').append("c")},
       {WString(u"a\0b", 3), WString(u"\0c", 2)}},  // runs longer than a machine word
  };
  for (const auto& c : cases) {
    std::vector<WString> lines;
    LineCutter cutter([&](std::u16string_view line) { lines.emplace_back(line); });
    for (const std::string& piece : c.Pieces) {
      if (piece == "H") cutter.Hole();
      else cutter.Bytes(piece);
    }
    cutter.End();
    EXPECT_EQ(lines, c.Lines) << c.Pieces.front();
  }
}
