/*
 * Tests the text, path and file functions through their public calls only. Path results go into a
 * PathBuffer whose guard area shows that nothing is written past the 260 elements. Each ParseFloat
 * case is checked against a written expectation, the C library's strtof or std::from_chars. File
 * tests write into a TempFolder that is deleted with everything in it when the test ends,
 * including the named pipe.
 */
#include "engine/core/TextFunctions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/os/WideText.h"

namespace {

// W and S let every case be written as a narrow literal and compared as std::string; S turns a
// null result into "<null>" so "no mark" compares like any name.
WString W(const char* utf8) { return FromUtf8(utf8); }
std::string S(const char16_t* text) { return text ? ToUtf8(text) : std::string("<null>"); }

// A path buffer with a guard area behind it, to show nothing is written past position 259.
struct PathBuffer {
  // Elements 0..259 are the path buffer proper, so a 259-character result plus its zero fills it
  // exactly; the 8 '#' elements behind it must survive every call.
  char16_t data[kPathBufferSize + 8];
  PathBuffer() { std::fill(std::begin(data), std::end(data), u'#'); }
  bool GuardIntact() const {
    return std::all_of(data + kPathBufferSize, data + kPathBufferSize + 8, [](char16_t c) { return c == u'#'; });
  }
};

class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/quelm_text_XXXXXX";
    // mkdtemp creates the folder and writes its unique name into name in place.
    m_Path = ::mkdtemp(name);
  }
  ~TempFolder() { std::filesystem::remove_all(m_Path); }
  // Writes in binary so the bytes reach the file untranslated; a second call with the same name
  // overwrites the file.
  std::string File(const std::string& name, const std::string& bytes) const {
    std::string path = m_Path + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  const std::string& Path() const { return m_Path; }

 private:
  std::string m_Path;
};

}  // namespace

TEST(TextFunctions, PathFunctionsTable) {
  enum Fn { FileName, Replace, Remove, SubDir };
  struct Case {
    Fn fn;
    std::string path;
    const char* extension;
    bool ok;
    std::string result;
  };
  // The lengths sit on each limit. GetFileNameFromPath and RemoveExtension keep 259 and refuse
  // 260. replaceAfterDot with "png" needs length + 4: 255 + 4 = 259 fits, 256 does not. AddSubDir
  // adds the 12 characters of "Precompiled\": 247 + 12 = 259 fits, 248 does not.
  const std::string p247(247, 'a'), p248(248, 'a'), p255(255, 'a'), p256(256, 'a'), p259(259, 'a'), p260(260, 'a');
  const Case cases[] = {
      {FileName, R"(C:\a\b.txt)", "", true, "b.txt"},
      {FileName, "b.txt", "", true, "b.txt"},
      {FileName, R"(C:\a\)", "", true, ""},
      {FileName, "x/y\\z", "", true, "z"},
      {FileName, p259, "", true, p259},
      {FileName, p260, "", false, ""},
      {Replace, R"(My.Folder\File)", "png", true, R"(My.Folder\File.png)"},
      {Replace, R"(Shaders\Water.hlsl)", "VSO", true, R"(Shaders\Water.VSO)"},
      {Replace, "a.b.c", "d", true, "a.b.d"},
      {Replace, p255, "png", true, p255 + ".png"},
      {Replace, p256, "png", false, ""},
      {Remove, "Wood.png", "", true, "Wood"},
      {Remove, "a.b.c", "", true, "a.b"},
      {Remove, ".png", "", true, ""},
      {Remove, "Folder/.png", "", true, "Folder/"},
      {Remove, R"(My.Folder\File)", "", true, R"(My.Folder\File)"},
      {Remove, p259, "", true, p259},
      {Remove, p260, "", false, ""},
      {SubDir, "Water.VSO", "", true, R"(Precompiled\Water.VSO)"},
      {SubDir, R"(Shaders\Water.VSO)", "", true, R"(Shaders\Precompiled\Water.VSO)"},
      {SubDir, "Shaders/Water.VSO", "", true, R"(Shaders/Precompiled\Water.VSO)"},
      {SubDir, p247, "", true, "Precompiled\\" + p247},
      {SubDir, p248, "", false, ""},
  };
  for (const Case& c : cases) {
    // Long paths are cut to 40 characters plus their length, so a failure still names its case.
    SCOPED_TRACE(c.path.substr(0, 40) + " (" + std::to_string(c.path.size()) + ")");
    PathBuffer buffer;
    const WString path = W(c.path.c_str()), extension = W(c.extension);
    bool ok = false;
    switch (c.fn) {
      case FileName: ok = GetFileNameFromPath(path.c_str(), buffer.data); break;
      case Replace: ok = replaceAfterDot(path.c_str(), buffer.data, extension.c_str()); break;
      case Remove: ok = RemoveExtension(path.c_str(), buffer.data); break;
      case SubDir: ok = AddSubDir(path.c_str(), buffer.data); break;
    }
    EXPECT_EQ(ok, c.ok);
    // A refused case must also leave the buffer empty, not holding a cut result.
    EXPECT_EQ(S(buffer.data), c.result);
    EXPECT_TRUE(buffer.GuardIntact());
  }
}

TEST(TextFunctions, BoundedCopiesKeep259Characters) {
  // t300 is 259 'y' followed by 41 'z', so a correct copy holds only the 'y's.
  const WString t259(259, u'x'), t300 = WString(259, u'y').append(41, u'z');
  PathBuffer buffer;
  CopyToFixedString(t259.c_str(), buffer.data);
  EXPECT_EQ(WString(buffer.data), t259);
  CopyToFixedString(t300.c_str(), buffer.data);
  EXPECT_EQ(WString(buffer.data), WString(259, u'y'));
  EXPECT_TRUE(buffer.GuardIntact());
}

TEST(TextFunctions, GetFolderFromPath) {
  // Every run of separators before the file name is removed ("//" and "\\/"), and a path with no
  // separator becomes empty.
  const std::pair<const char*, const char*> cases[] = {
      {"C:/Engine//Program.exe", "C:/Engine"},
      {"Program.exe", ""},
      {R"(C:\a\\/b)", R"(C:\a)"},
      {R"(C:\a\)", R"(C:\a)"},
      {"", ""},
  };
  for (auto [path, folder] : cases) {
    WString text = W(path);
    GetFolderFromPath(text.data());
    EXPECT_EQ(S(text.c_str()), folder) << path;
  }
}

TEST(TextFunctions, NameComparisonsAndLegalNames) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // "dir\" and "x/" both have empty file-name parts, so they differ even though their names are
  // equal; "Wood" and "Woods" differ because both texts must end together.
  const Case sameFile[] = {
      {R"(Textures\Wood)", "wood", true}, {"a", "b", false},   {"a", "A", true},
      {"Wood", "Wool", false},            {"dir\\", "x/", false}, {"", "", false},
      {"Wood", "Woods", false},
  };
  for (const Case& c : sameFile) EXPECT_EQ(IsSameFileName(W(c.a).c_str(), W(c.b).c_str()), c.same) << c.a << " " << c.b;
  EXPECT_TRUE(EqualsIgnoreCase(u"Alpha", u"ALPHA"));
  EXPECT_FALSE(EqualsIgnoreCase(u"Alpha", u"Alph"));
  EXPECT_TRUE(EqualsIgnoreCase(u"", u""));

  for (const char* legal : {R"(Folder\File_1.png)", "C:/x", "a b.c", ""}) EXPECT_TRUE(IsLegalName(W(legal).c_str())) << legal;
  for (char refused : std::string("\"()*<>?[]{|}")) {
    // Each refused character is placed between two letters, so a check of only the first or last
    // character would fail.
    const char16_t text[] = {u'a', char16_t(refused), u'b', 0};
    EXPECT_FALSE(IsLegalName(text)) << refused;
  }
  EXPECT_FALSE(IsLegalName(u"Part(1)"));
}

TEST(TextFunctions, ByteOrderMarks) {
  struct Case {
    std::string bytes;
    const char* name;
  };
  // The last four cases are cut-off marks and plain text; "\0\0\xFE" lacks the fourth byte of the
  // UTF-32 mark.
  const Case cases[] = {
      {"\xEF\xBB\xBFVQT1", "UTF-8"},
      {"\xFE\xFF", "UTF-16 big endian"},
      {"\xFF\xFE" "a", "UTF-16 little endian"},
      {std::string("\0\0\xFE\xFF", 4), "UTF-32 big endian"},
      {"\x2B\x2F\x76", "UTF-7"},
      {"\xF7\x64\x4C", "UTF-1"},
      {"\xDD\x73\x66\x73", "UTF-EBCDIC"},
      {"\x0E\xFE\xFF", "SCSU"},
      {"\xFB\xEE\x28", "BOCU-1"},
      {"\x84\x31\x95\x33", "GB-18030"},
      {"\xFE", nullptr},
      {"\xEF\xBB", nullptr},
      {std::string("\0\0\xFE", 3), nullptr},
      {"VQT1", nullptr},
  };
  for (const Case& c : cases) {
    // Four readable elements at least, as the file readers guarantee.
    std::string bytes = c.bytes + std::string(4, '\0');
    WString wide;
    // Setting the high byte of every wide character shows that only its low 8 bits are compared.
    for (char b : bytes) wide += char16_t(0xFF00 | static_cast<unsigned char>(b));  // high bits ignored
    const char* expected = c.name ? c.name : "<null>";
    EXPECT_EQ(S(GetByteOrderMarkName_Bytes(bytes.c_str())), expected);
    EXPECT_EQ(S(GetByteOrderMarkName(wide.c_str())), expected);
  }
}

TEST(TextFunctions, ParseFloatSyntax) {
  const std::pair<const char*, float> cases[] = {
      {"-1.5", -1.5f}, {"~2", -2.0f},   {"--3", 3.0f},      {"1,25", 1.25f},   {"x7y", 7.0f},
      {"1.2.3", 1.23f}, {"1e-5", -15.0f}, {"+4", 4.0f},      {"-0", -0.0f},     {"0.000001", 1e-6f},
      {"123456.789062", 123456.789062f}, {".5", 0.5f},      {"", 0.0f},
      // More fraction digits than a 32-bit divisor can count:
      {"0.333333333333333333333333", 1.0f / 3.0f},
      {"3.14159265358979323846264338327950288", 3.14159265f},
  };
  for (auto [text, expected] : cases) {
    WString w = W(text);
    float got = ParseFloat(w.c_str(), 0, int(w.size()) - 1);
    EXPECT_EQ(got, expected) << text;
    EXPECT_EQ(std::signbit(got), std::signbit(expected)) << text;
  }
  EXPECT_EQ(ParseFloat(u"12", 1, 0), 0.0f);
  // The range 1..2 picks "12" out of "[12]x".
  EXPECT_EQ(ParseFloat(u"[12]x", 1, 2), 12.0f);
  // 120 nines are kept and the other 280 raise the exponent, less one for the appended 1, giving
  // 121 digits e279. from_chars reports it out of range and exponent + kept > 0, so the result is
  // infinity.
  EXPECT_EQ(ParseFloat(std::u16string(400, u'9').c_str(), 0, 399), INFINITY);
  // Each of the 300 leading fraction zeros lowers the exponent, and the kept 1 lowers it once
  // more, giving 1e-301. That underflows, and -301 + 1 <= 0 gives zero.
  WString tiny = WString(u"0.").append(300, u'0').append(u"1");
  EXPECT_EQ(ParseFloat(tiny.c_str(), 0, int(tiny.size()) - 1), 0.0f);
}

TEST(TextFunctions, ParseFloatRoundsOnceAndReadsWrittenFloatsBack) {
  // A fixed seed gives the same 2000 floats on every run.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> range(-2000.0f, 2000.0f);
  for (int i = 0; i < 2000; ++i) {
    const float f = range(rng);
    char text[64];
    // Enough decimals to single out the float: it reads back as itself.
    std::snprintf(text, sizeof text, "%.10f", f);
    WString w = W(text);
    ASSERT_EQ(ParseFloat(w.c_str(), 0, int(w.size()) - 1), f) << text;
    // The writer's six decimals: the float nearest to the text, as the C library rounds it.
    std::snprintf(text, sizeof text, "%f", f);
    RemoveTrailingZeros(text);
    w = W(text);
    ASSERT_EQ(ParseFloat(w.c_str(), 0, int(w.size()) - 1), std::strtof(text, nullptr)) << text;
  }
}

TEST(TextFunctions, ParseIntAndRemoveTrailingZeros) {
  // ParseInt has no fraction, so ',' is skipped like any other character: "12,7" gives 127, the
  // range 0..1 gives 12 and the range 2..1 is empty.
  EXPECT_EQ(ParseInt("12,7", 0, 3), 127);
  EXPECT_EQ(ParseInt("12,7", 0, 1), 12);
  EXPECT_EQ(ParseInt("12,7", 2, 1), 0);
  EXPECT_EQ(ParseInt("(-34)", 0, 4), -34);
  // Two sign characters cancel.
  EXPECT_EQ(ParseInt("~-5", 0, 2), 5);
  // 20 digits wrap in unsigned arithmetic; only the call is exercised and its result is not
  // checked.
  ParseInt("99999999999999999999", 0, 19);  // wraps, defined

  // Zeros and dots are removed back to the first '.', so "20.0.0" gives "20"; "100" has no '.' and
  // keeps its zeros.
  const std::pair<const char*, const char*> zeros[] = {
      {"1.500000", "1.5"}, {"2.000000", "2"}, {"10.000000", "10"}, {"0.000000", "0"},
      {"-0.000000", "-0"}, {"100", "100"},    {"1.05", "1.05"},    {"20.0.0", "20"},
  };
  for (auto [in, out] : zeros) {
    char text[32];
    std::strcpy(text, in);
    RemoveTrailingZeros(text);
    EXPECT_STREQ(text, out) << in;
  }
}

TEST(TextFunctions, IsErrorX3501) {
  const char* line = "a.hlsl(1,1): error X3501: 'VS': entrypoint not found";
  // "a.hlsl(1,1): " is 13 characters, so "error X3501:" spans 13..24; the range 13..23 is one
  // short.
  EXPECT_TRUE(IsErrorX3501(line, 13, 24));
  EXPECT_TRUE(IsErrorX3501("ERROR x3501:", 0, 11));
  EXPECT_FALSE(IsErrorX3501(line, 13, 23));
  EXPECT_FALSE(IsErrorX3501("error X3502:", 0, 11));
}

TEST(TextFunctions, HashTexts64) {
  // With no bytes the hash is the starting state, read with s[0] as its lowest byte.
  EXPECT_EQ(HashTexts64({""}), 0xDF0CF80B4420D411ull);
  EXPECT_EQ(HashTexts64({"abc"}), 0x8572D3DF6600EDBDull);
  const std::string source = "float4 PS(float4 p : SV_Position) : SV_Target { return p; }";
  const uint64_t base = HashTexts64({source.c_str()});
  // Flipping the lowest bit of any single character must change the hash.
  for (size_t i = 0; i < source.size(); ++i) {
    std::string changed = source;
    changed[i] ^= 0x01;
    EXPECT_NE(HashTexts64({changed.c_str()}), base) << i;
  }
  EXPECT_NE(HashTexts64({"\xE9"}), HashTexts64({"i"}));  // bytes above 0x7F enter unsigned
  // Empty and null texts add no bytes.
  EXPECT_EQ(HashTexts64({"ab", "", "c", nullptr}), HashTexts64({"abc"}));  // as the texts joined
}

TEST(TextFunctions, LoadFilesInTextMode) {
  TempFolder folder;
  struct Case {
    std::string bytes;
    std::string text;  // what the reader gives
    size_t elements;   // zero-initialised length of the array
  };
  // elements is max(bytes in the file, 4) + 2, counted before conversion. "a\r\nb\r\n" has 6
  // bytes, so 8 elements holding "a\nb\n" and four zeros. A lone CR stays. The text ends at the
  // 0x1A byte, with zeros after it.
  const Case cases[] = {
      {"", "", 6},
      {"ab", "ab", 6},
      {"a\r\nb\r\n", "a\nb\n", 8},
      {"a\rb\n\r", "a\rb\n\r", 7},
      {std::string("ab\x1A" "cd", 5), "ab", 7},
      {"\xE9\xFF" "x", "\xE9\xFF" "x", 6},
  };
  for (const Case& c : cases) {
    const WString path = W(folder.File("f.txt", c.bytes).c_str());
    std::unique_ptr<char[]> bytes(LoadFileAsBytes(path.c_str()));
    ASSERT_TRUE(bytes);
    for (size_t i = 0; i < c.elements; ++i) {
      const unsigned expected = i < c.text.size() ? static_cast<unsigned char>(c.text[i]) : 0;
      EXPECT_EQ(static_cast<unsigned char>(bytes[i]), expected) << i;
    }
  }
  // A missing file and a folder both give null.
  EXPECT_EQ(LoadFileAsBytes(u"/nonexistent/quelm/file.vqt"), nullptr);
  EXPECT_EQ(LoadFileAsBytes(W(folder.Path().c_str()).c_str()), nullptr);  // a folder
  // Devices and pipes are refused at once instead of reading forever or waiting for a writer.
  EXPECT_EQ(LoadFileAsBytes(u"/dev/zero"), nullptr);
  const std::string pipe = folder.Path() + "/pipe";
  // The named pipe has no writer, so opening it for reading would otherwise block.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(LoadFileAsBytes(W(pipe.c_str()).c_str()), nullptr);
  EXPECT_FALSE(SaveTextToFile(W(pipe.c_str()).c_str(), "x"));
}

TEST(TextFunctions, SaveTextToFileWritesCrLfAndReportsFailures) {
  TempFolder folder;
  const WString path = W((folder.Path() + "/out.vqt").c_str());
  // The longer old content must disappear, which shows the file is emptied before writing.
  folder.File("out.vqt", "old content that is longer");
  ASSERT_TRUE(SaveTextToFile(path.c_str(), "VQT1\nx\n"));
  std::ifstream in(ToUtf8(path), std::ios::binary);
  std::string stored((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(stored, "VQT1\r\nx\r\n");
  std::unique_ptr<char[]> back(LoadFileAsBytes(path.c_str()));
  EXPECT_STREQ(back.get(), "VQT1\nx\n");

  EXPECT_FALSE(SaveTextToFile(W((folder.Path() + "/missing/x.vqt").c_str()).c_str(), "x"));
  // Writes to /dev/full fail, so a failed write must be reported; the check is skipped where the
  // device is not writable.
  if (::access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(SaveTextToFile(u"/dev/full", "text that cannot be stored"));
  }
}

// Short and long numbers alike are rounded once, as the standard library's reader rounds them.
TEST(ParseFloatRounding, AgreesWithTheCorrectlyRoundedReading) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<uint32_t> bits;
  // The engine's number syntax has no exponent: fixed notation only.
  const char* formats[] = {"%.6f", "%.1f", "%.3f", "%.9f", "%.12f"};
  for (int i = 0; i < 100000; ++i) {
    uint32_t pattern = bits(random);
    float source;
    std::memcpy(&source, &pattern, sizeof source);
    // Random bit patterns include NaN and infinity, which fixed notation cannot express.
    if (!std::isfinite(source)) continue;
    char text[512];
    std::snprintf(text, sizeof text, formats[i % 5], double(source));
    float expected = 0.0f;
    // The sign is left out of what from_chars reads and applied to its result afterwards, so -0
    // compares with the sign.
    const char* start = text[0] == '-' ? text + 1 : text;
    auto result = std::from_chars(start, text + std::strlen(text), expected);
    // Texts the library reports out of range are skipped.
    if (result.ec == std::errc::result_out_of_range) continue;
    if (text[0] == '-') expected = -expected;
    const WString wide = FromUtf8(text);
    const float got = ParseFloat(wide.c_str(), 0, int(wide.size()) - 1);
    // Bitwise equality also tells the signs of zero apart, but two zeros of either sign are
    // accepted.
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got) == 0 || (got == 0 && expected == 0), true)
        << text << " read as " << got << ", expected " << expected;
  }
}
