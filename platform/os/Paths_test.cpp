/*
 * Tests path resolution, the current folder, module file names, and the text-mode translation and
 * head reading that sit on top of them. The fixture builds a fresh temporary tree for each test
 * and removes it afterwards. That tree holds a file whose name differs in case from most inputs
 * and a file whose name has a two-byte UTF-8 letter. The current-folder test changes the process's
 * folder and then sets it back.
 */
#include "platform/os/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/os/ReadFile.h"
#include "platform/os/TextModeFile.h"
#include "platform/os/testing/TextModeCopy.h"

namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X's in place, so the name must be a writable array rather than a
    // literal.
    char name[] = "/tmp/quelm_paths_XXXXXX";
    m_Root = ::mkdtemp(name);
    std::filesystem::create_directories(m_Root + "/Media/Textures");
    std::ofstream(m_Root + "/Media/Textures/Wood.PNG") << "x";
    std::ofstream(m_Root + "/Media/Caf\xC3\xA9.vqt") << "y";
  }
  void TearDown() override { std::filesystem::remove_all(m_Root); }
  WString W(const std::string& tail) const { return FromUtf8(m_Root + tail); }
  std::string m_Root;
};

}  // namespace

TEST_F(PathsTest, ResolvesSeparatorsAndCaseComponentByComponent) {
  // As traced for the second case, backslashes act as separators and each component takes the case
  // found on disk. The doubled slash, ".", ".." and anything after the first missing component
  // keep their written form.
  const std::pair<std::string, std::string> cases[] = {
      {"/Media/Textures/Wood.PNG", "/Media/Textures/Wood.PNG"},  // exists as written
      {R"(\media\TEXTURES\wood.png)", "/Media/Textures/Wood.PNG"},
      {"/MEDIA/textures//Wood.png", "/Media/Textures//Wood.PNG"},
      {"/media/CAF\xC3\x89.VQT", "/Media/Caf\xC3\xA9.vqt"},     // Latin-1 letters fold too
      {"/media/textures/Missing.png", "/Media/Textures/Missing.png"},
      {"/media/Nothing/Here/x.png", "/Media/Nothing/Here/x.png"},  // the rest stays as written
      {"/media/./Textures/../Textures/wood.png", "/Media/./Textures/../Textures/Wood.PNG"},
  };
  // The root is prefixed exactly as it exists, so only the written tail is resolved against the
  // tree.
  for (const auto& [written, resolved] : cases) {
    EXPECT_EQ(ResolvePath(FromUtf8(m_Root) + FromUtf8(written)), m_Root + resolved) << written;
  }
}

TEST_F(PathsTest, RelativePathsFollowTheCurrentFolder) {
  const WString before = GetCurrentDirectoryW();
  ASSERT_TRUE(SetCurrentDirectoryW(W(R"(\MEDIA)").c_str()));
  // The root is compared in canonical form because the current folder is reported with symbolic
  // links resolved, as under /tmp.
  EXPECT_EQ(ToUtf8(GetCurrentDirectoryW()), std::filesystem::canonical(m_Root + "/Media").string());
  // A relative input stays relative: only its components are matched, with no current folder put
  // in front.
  EXPECT_EQ(ResolvePath(u"textures\\WOOD.png"), "Textures/Wood.PNG");
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(u"TEXTURES/wood.png", bytes));
  EXPECT_EQ(os_test::FromTextMode(bytes), "x");
  EXPECT_FALSE(SetCurrentDirectoryW(u"no such folder"));
  EXPECT_FALSE(SetCurrentDirectoryW(u""));
  // Setting the folder back keeps later tests' relative paths where they began.
  ASSERT_TRUE(SetCurrentDirectoryW(before.c_str()));
}

TEST(Paths, ModuleFileNameIsTheFileThatHoldsTheCode) {
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  static int objectInThisProgram;
  EXPECT_EQ(ToUtf8(GetModuleFileNameW(&objectInThisProgram)), self);
  // ResolvePath's address must map to the os library's file, not to the test program that calls
  // it.
  const std::string os = ToUtf8(GetModuleFileNameW(reinterpret_cast<const void*>(&ResolvePath)));
  EXPECT_NE(os.find("libquelm_os"), std::string::npos) << os;  // the os layer is a library of its own
  const std::string libc = ToUtf8(GetModuleFileNameW(reinterpret_cast<const void*>(&::getpid)));
  EXPECT_NE(libc.find("libc"), std::string::npos) << libc;
  EXPECT_TRUE(GetModuleFileNameW(nullptr).empty());
}

TEST(TextModeFile, Translations) {
  const std::pair<std::string, std::string> reading[] = {
      {"a\r\nb", "a\nb"}, {"a\rb", "a\rb"}, {"a\r\r\n", "a\r\n"}, {"a\r", "a\r"},
      {"ab\x1A" "cd", "ab"}, {"\x1A", ""}, {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // CR LF becomes LF, a lone CR stays, byte 26 ends the text and NUL passes through.
  for (const auto& [bytes, text] : reading) EXPECT_EQ(os_test::FromTextMode(bytes), text);
  EXPECT_EQ(ToTextMode("a\nb\n\n"), "a\r\nb\r\n\r\n");
  // An existing CR is kept, so a CR LF pair gains a second CR.
  EXPECT_EQ(ToTextMode("a\r\nb"), "a\r\r\nb");
}

TEST(TextModeFile, HeadIsTheFirstFourCharactersAsTheReaderSeesThem) {
  struct Case {
    std::string bytes;
    bool toNul;
    std::u16string head;
  };
  const Case cases[] = {
      {"VQT1\r\nrest", true, u"VQT1"},
      // Four CR LF pairs take eight bytes; the ninth tells whether the last CR is dropped.
      {"\r\n\r\n\r\n\r\n", true, u"\n\n\n\n"},
      {"\r\n\r\n\r\n\rx", true, u"\n\n\n\r"},
      {"ab\r", true, u"ab\r"},
      {"ab\x1A" "cd", false, u"ab"},
      {std::string("\0\0\xFE\xFF", 4), false, std::u16string(u"\0\0\xFE\xFF", 4)},
      {std::string("ab\0cd", 5), true, u"ab"},
  };
  for (const Case& c : cases) {
    // With toNul true the head stops at a NUL, so "ab\0cd" gives "ab"; with false the NULs are
    // characters.
    const TextHead head = ReadTextHead(std::string_view(c.bytes), true, c.toNul);
    EXPECT_EQ(std::u16string(head.Characters, head.Length), c.head) << c.bytes;
    // Slots past Length must be zero, not left over.
    for (size_t i = head.Length; i < kTextHeadLength; ++i) EXPECT_EQ(head.Characters[i], 0) << c.bytes;
  }
  // A text in memory, not read in text mode, keeps its CRs and byte 26; wide characters stay.
  const TextHead wide = ReadTextHead(std::u16string_view(u"\r\n\x1A\x263A"), false, true);
  EXPECT_EQ(std::u16string(wide.Characters, wide.Length), u"\r\n\x1A\x263A");
}
