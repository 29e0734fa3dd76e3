/*
 * Tests the shader compiler against CountingCompiler, a fake that needs no HLSL toolchain, with
 * each test running in its own temporary folder named after the process and the test. The fixture
 * writes Shaders/Water.hlsl, compiles it through CompileShaderFromFile, and copies then deletes
 * each ByteArray result. Tests compare byte code, count compiler calls to tell cache hits from
 * recompiles, and read cache files back byte for byte. Cases cover the cache layout, single-byte
 * damage, stale keys, truncated files, refused encodings and long paths, entry points, queued
 * compiler messages, and the bound of RewriteCompilerMessage.
 */
#include "engine/render/ShaderCompiler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/ByteArray.h"
#include "engine/core/MessageQueue.h"
#include "engine/render/ShaderTexts.h"
#include "platform/os/WideText.h"
#include "engine/core/testing/UtilTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the HLSL compiler: "compiles" a text holding the entry point's name into bytes
// derived from the text, reports X3501 otherwise, and counts its calls.
class CountingCompiler : public HlslCompiler {
 public:
  const char* FormatTag() const override { return m_Tag.c_str(); }
  // Forced errors take precedence over compiling; m_FailSilently with empty m_ForcedErrors yields
  // a failure with no text, which exercises the fixed fallback message.
  bool Compile(const char* text, size_t length, const char* entry, const char*,
               std::vector<uint8_t>& byteCode, std::string& errors) override {
    m_Calls++;
    m_LastLength = length;
    if (!m_ForcedErrors.empty() || m_FailSilently) {
      errors = m_ForcedErrors;
      return false;
    }
    // text is zero-terminated, so the source ends at the first zero; finding "VS(" in it counts as
    // the entry point existing.
    const std::string source(text);
    if (source.find(std::string(entry) + "(") == std::string::npos) {
      errors = "error X3501: '" + std::string(entry) + "': entrypoint not found\n";
      return false;
    }
    // The output embeds the text's size, so a change to the header or the source shows up in the
    // byte code the tests compare.
    const std::string code = "code of " + std::string(entry) + " from " + std::to_string(source.size());
    byteCode.assign(code.begin(), code.end());
    return true;
  }
  // Changing m_Tag between compiles simulates a new compiler format, which must produce a new
  // cache key.
  std::string m_Tag = "format 1";
  std::string m_ForcedErrors;
  bool m_FailSilently = false;
  int m_Calls = 0;
  size_t m_LastLength = 0;
};

class ShaderCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id plus the test name keep concurrent runs and tests apart, and leftovers from
    // an earlier run are wiped first.
    m_Dir = fs::temp_directory_path() /
            ("quelm_shadercache_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir / "Shaders");
    m_Context.m_pMessageQueue = &m_Queue;
    m_Context.m_pCompiler = &m_Compiler;
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  void WriteSource(const std::string& bytes) {
    std::ofstream(m_Dir / "Shaders" / "Water.hlsl", std::ios::binary) << bytes;
  }
  WString SourcePath() const { return FromUtf8((m_Dir / "Shaders" / "Water.hlsl").string()); }
  // Mirrors the path CompileShaderFromFile derives: the source's folder plus Precompiled, with the
  // extension replaced.
  fs::path CachePath(const char* extension) const {
    return m_Dir / "Shaders" / "Precompiled" / (std::string("Water.") + extension);
  }
  // The result is taken even on failure, when it is still null, so m_Result then ends up empty.
  int Compile(const char* entry = "VS", bool allowMissing = false, const char16_t* extension = u"VSO") {
    ByteArray* result = nullptr;
    const int outcome = CompileShaderFromFile(m_Context, ShaderKind_Material, SourcePath().c_str(), extension,
                                              entry, "vs_4_0", &result, allowMissing);
    Take(result);
    return outcome;
  }
  int CompileString(const char* source, int kind, const char* entry) {
    ByteArray* result = nullptr;
    const int outcome = CompileShaderFromString(source, m_Context, kind, entry, "vs_4_0", &result);
    Take(result);
    return outcome;
  }
  // Keeps the bytes of a result and deletes it, as the shader loaders do.
  void Take(ByteArray* result) {
    m_Result.clear();
    if (result) m_Result.assign(result->m_pData, result->m_pData + result->m_Length);
    delete result;
  }
  // Queued messages come back joined, each followed by '|', as the expected strings below show.
  std::string TakeMessages() { return DrainWithBars(m_Queue); }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path m_Dir;
  MessageQueue m_Queue;
  CountingCompiler m_Compiler;
  ShaderCompileContext m_Context;
  std::vector<uint8_t> m_Result;
};

const char kSource[] = "float4 VS(float4 p : POSITION) : SV_POSITION { return p; }\n";

// The second compile must come from the cache, with one compiler call and identical bytes; after
// that the file is decoded independently of the loader.
TEST_F(ShaderCompilerTest, UnchangedSourceCompilesOnceAndTheCacheFileHasItsLayout) {
  WriteSource(kSource);
  ASSERT_EQ(ShaderCompile_Done, Compile());
  const std::vector<uint8_t> compiled = m_Result;
  ASSERT_EQ(ShaderCompile_Done, Compile());
  EXPECT_EQ(1, m_Compiler.m_Calls);
  EXPECT_EQ(compiled, m_Result);
  EXPECT_EQ("", TakeMessages());

  const std::string combined = CombineShaderText(kShaderText_MaterialHeader, kSource);
  // The +3 counts the two added line feeds and the terminating zero included in the length passed
  // to Compile.
  EXPECT_EQ(std::strlen(kShaderText_MaterialHeader) + std::strlen(kSource) + 3, m_Compiler.m_LastLength);
  const uint64_t key = ShaderCacheKey(combined, "format 1");
  const std::string file = ReadFile(CachePath("VSO"));
  ASSERT_EQ(24 + compiled.size(), file.size());
  // Reads a little-endian word without using the code under test.
  auto word = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<uint8_t>(file[at + i]);
    return v;
  };
  EXPECT_EQ("RZN1", file.substr(0, 4));
  // Bytes 4..7 are unused and written as zero.
  EXPECT_EQ(0u, word(4));
  EXPECT_EQ(uint32_t(key), word(8));
  EXPECT_EQ(uint32_t(key >> 32), word(12));
  EXPECT_EQ(compiled.size(), word(16));
  EXPECT_EQ(PrecompiledCheck(reinterpret_cast<const uint8_t*>(file.data()), compiled.data(), compiled.size()), word(20));
  EXPECT_EQ(std::string(compiled.begin(), compiled.end()), file.substr(24));
}

// Each byte of a good cache file is flipped three ways. Either outcome is accepted: if no compile
// happened, the program read must still match; otherwise the damaged file must be restored byte
// for byte.
TEST_F(ShaderCompilerTest, EveryChangedByteIsCompiledAgainAndRewrittenOrReadsTheSameProgram) {
  WriteSource(kSource);
  ASSERT_EQ(ShaderCompile_Done, Compile());
  const std::vector<uint8_t> compiled = m_Result;
  const std::string good = ReadFile(CachePath("VSO"));
  for (size_t at = 0; at < good.size(); ++at)
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      SCOPED_TRACE("byte " + std::to_string(at) + " ^ " + std::to_string(flip));
      std::string damaged = good;
      damaged[at] = char(damaged[at] ^ flip);
      std::ofstream(CachePath("VSO"), std::ios::binary | std::ios::trunc) << damaged;
      const int calls = m_Compiler.m_Calls;
      ASSERT_EQ(ShaderCompile_Done, Compile());
      EXPECT_EQ(compiled, m_Result);
      TakeMessages();
      if (m_Compiler.m_Calls == calls) continue;  // read from the file: the same program
      EXPECT_EQ(good, ReadFile(CachePath("VSO"))) << "the damaged file is rewritten";
    }
}

// The two ways a file goes stale are one changed source character and a changed compiler format
// tag. Each must alter the key words at offsets 8..15 and cause exactly one recompile, after which
// the rewritten file is read again.
TEST_F(ShaderCompilerTest, StaleCacheFilesAreCompiledAgainAndOverwritten) {
  struct Change {
    const char* name;
    std::string source;
    std::string tag;
  };
  std::string oneCharacter = kSource;
  oneCharacter[oneCharacter.find('p')] = 'q';
  const Change changes[] = {
      {"one character of the source", oneCharacter, "format 1"},
      {"another compiler format", kSource, "format 2"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    WriteSource(kSource);
    m_Compiler.m_Tag = "format 1";
    ASSERT_EQ(ShaderCompile_Done, Compile());
    const std::string before = ReadFile(CachePath("VSO"));
    const int calls = m_Compiler.m_Calls;
    WriteSource(change.source);
    m_Compiler.m_Tag = change.tag;
    ASSERT_EQ(ShaderCompile_Done, Compile());
    EXPECT_EQ(calls + 1, m_Compiler.m_Calls);
    const std::string after = ReadFile(CachePath("VSO"));
    EXPECT_NE(before.substr(8, 8), after.substr(8, 8));
    ASSERT_EQ(ShaderCompile_Done, Compile());
    EXPECT_EQ(calls + 1, m_Compiler.m_Calls) << "the rewritten file is taken";
  }
  EXPECT_EQ("", TakeMessages());
  // The new file replaced the old one whole: no file under another name is left beside it.
  for (const auto& entry : fs::directory_iterator(CachePath("VSO").parent_path()))
    EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
}

TEST_F(ShaderCompilerTest, DamagedCacheFiles) {
  WriteSource(kSource);
  ASSERT_EQ(ShaderCompile_Done, Compile());
  const std::string good = ReadFile(CachePath("VSO"));
  struct Damage {
    const char* name;
    std::string bytes;
    const char* message;
  };
  std::string foreignMagic = good;
  foreignMagic[3] = '2';
  std::string hugeLength = good;
  // The length word now claims far more bytes than the file holds.
  hugeLength.replace(16, 4, "\xff\xff\xff\x7f");
  // Damage after a valid header is reported with a retrieval message, while a short header, wrong
  // magic or empty file is a silent miss; every case recompiles and restores the good file.
  const Damage cases[] = {
      {"cut after the header", good.substr(0, 24), "Could not retrieve the content from the file"},
      {"cut inside the byte code", good.substr(0, good.size() - 1), "Could not retrieve the content"},
      {"a length past the end", hugeLength, "Could not retrieve the content"},
      {"cut inside the header", good.substr(0, 23), nullptr},
      {"another magic", foreignMagic, nullptr},
      {"empty", "", nullptr},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.name);
    std::ofstream(CachePath("VSO"), std::ios::binary | std::ios::trunc) << damage.bytes;
    const int calls = m_Compiler.m_Calls;
    ASSERT_EQ(ShaderCompile_Done, Compile());
    EXPECT_EQ(calls + 1, m_Compiler.m_Calls);
    const std::string messages = TakeMessages();
    if (damage.message) {
      EXPECT_NE(std::string::npos, messages.find(damage.message)) << messages;
    } else {
      EXPECT_EQ("", messages);
    }
    EXPECT_EQ(good, ReadFile(CachePath("VSO")));
  }
}

TEST_F(ShaderCompilerTest, RefusedSources) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF" + std::string(kSource), "is not ANSI encoded. It is encoded as UTF-8"},
      {"UTF-16 big endian mark", "\xFE\xFF" + std::string(kSource), "It is encoded as UTF-16 big endian"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSource(c.bytes);
    EXPECT_EQ(ShaderCompile_Failed, Compile());
    EXPECT_NE(std::string::npos, TakeMessages().find(c.message));
  }
  // A missing source fails before any compile and before the cache folder is created.
  fs::remove(m_Dir / "Shaders" / "Water.hlsl");
  EXPECT_EQ(ShaderCompile_Failed, Compile());
  EXPECT_NE(std::string::npos, TakeMessages().find("Water.hlsl\" could not be loaded."));
  EXPECT_EQ(0, m_Compiler.m_Calls);
  EXPECT_FALSE(fs::exists(m_Dir / "Shaders" / "Precompiled"));

  // A path of 248 characters leaves no room for the cache folder (the queue cuts the message).
  const std::string folder = (m_Dir / "").string();
  // The filler makes folder + filler + ".hlsl" exactly 248 characters.
  const std::string longPath = folder + std::string(248 - folder.size() - 5, 'a') + ".hlsl";
  std::ofstream(longPath, std::ios::binary) << kSource;
  ByteArray* result = nullptr;
  EXPECT_EQ(ShaderCompile_Failed, CompileShaderFromFile(m_Context, 0, FromUtf8(longPath).c_str(), u"VSO", "VS",
                                                        "vs_4_0", &result, false));
  EXPECT_EQ(nullptr, result);
  const std::string longMessages = TakeMessages();
  EXPECT_NE(std::string::npos, longMessages.find("CompileShaderFromFile: The filename \"" + folder)) << longMessages;
  EXPECT_EQ(0, m_Compiler.m_Calls);
}

TEST_F(ShaderCompilerTest, MissingEntryPoints) {
  WriteSource("float4 PS(float4 p : SV_POSITION) : SV_TARGET { return p; }\n");
  // An optional stage that is missing: nothing queued, nothing cached.
  EXPECT_EQ(ShaderCompile_EntryPointMissing, Compile("GS", true, u"GSO"));
  EXPECT_EQ("", TakeMessages());
  EXPECT_FALSE(fs::exists(CachePath("GSO")));
  // A required one: the compiler's line as it is.
  EXPECT_EQ(ShaderCompile_Failed, Compile("VS", false));
  // Without the allowance, the X3501 line is copied unchanged under the "Error in" heading.
  EXPECT_NE(std::string::npos, TakeMessages().find("Error in " + ToUtf8(SourcePath()) + "\nerror X3501: 'VS': entrypoint not found"));
}

TEST_F(ShaderCompilerTest, CompilerFailuresAreQueued) {
  WriteSource(kSource);
  const int h = ShaderHeaderLineCount(kShaderText_MaterialHeader);
  m_Compiler.m_ForcedErrors = "(" + std::to_string(h + 2) + ",7): error X3004: undeclared identifier 'x'";
  EXPECT_EQ(ShaderCompile_Failed, Compile());
  EXPECT_NE(std::string::npos, TakeMessages().find("\nAt line 2 column 7 : error X3004: undeclared identifier 'x'"));
  m_Compiler.m_ForcedErrors.clear();
  m_Compiler.m_FailSilently = true;
  EXPECT_EQ(ShaderCompile_Failed, Compile());
  EXPECT_EQ("EngineCore::CompileShaderFromFile: The HLSL compiler did not give any message about the error.|",
            TakeMessages());
  // The string path falls back to its own message, told apart by its function name.
  EXPECT_EQ(ShaderCompile_Failed, CompileString("x", ShaderKind_Line, "VS"));
  EXPECT_EQ("EngineCore::CompileShaderFromString: The HLSL compiler did not give any message about the error.|",
            TakeMessages());
  // No failed compile leaves a cache file behind.
  EXPECT_FALSE(fs::exists(CachePath("VSO")));
}

TEST_F(ShaderCompilerTest, StringsAreNeverCached) {
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(ShaderCompile_Done,
              CompileString(kShaderText_LineVS, ShaderKind_Line, "VS"));
  }
  // Two identical string compiles both call the compiler, because strings bypass the cache.
  EXPECT_EQ(2, m_Compiler.m_Calls);
  EXPECT_FALSE(m_Result.empty());
  EXPECT_EQ(ShaderCompile_Failed,
            CompileString(kShaderText_LineVS, ShaderKind_Line, "PS"));
  EXPECT_EQ("Error in <No filename>\nerror X3501: 'PS': entrypoint not found|", TakeMessages());
}

TEST(RewriteCompilerMessage, Lines) {
  const char header[] = "a\nb\nc\n";  // 4 header lines: source line n is line n + 4
  struct Case {
    const char* errors;
    bool allowMissing;
    bool result;
    const char16_t* expected;
  };
  // Cases cover a second position kept as text, empty numbers parsing as 0, several rewritten
  // lines, a malformed prefix copied as is, X3501 on any line aborting only when allowed, and a
  // bare "error X3501" too short to count.
  const Case cases[] = {
      {"(9,3): error X3000: syntax error", false, true, u"Error in F.hlsl\nAt line 5 column 3 : error X3000: syntax error"},
      {"(5,12)-(5,20): warning", false, true, u"Error in F.hlsl\nAt line 1 column 12 -(5,20): warning"},
      {"(,)x", false, true, u"Error in F.hlsl\nAt line -4 column 0 x"},
      {"(2,1): a\n(6,2): b\nplain line", false, true, u"Error in F.hlsl\nAt line -2 column 1 : a\nAt line 2 column 2 : b\nplain line"},
      {"(7;1): not a position\n", false, true, u"Error in F.hlsl\n(7;1): not a position"},
      {"ERROR x3501: 'GS': entrypoint not found", true, false, nullptr},
      {"(5,1): first\nerror X3501: 'GS': entrypoint not found", true, false, nullptr},
      {"error X3501: 'GS': entrypoint not found", false, true, u"Error in F.hlsl\nerror X3501: 'GS': entrypoint not found"},
      {"error X3501", true, true, u"Error in F.hlsl\nerror X3501"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    // The buffer is twice the limit, so only the writer's bound can stop the text.
    char16_t output[2048];
    EXPECT_EQ(c.result, RewriteCompilerMessage(output, c.errors, header, u"F.hlsl", c.allowMissing));
    if (c.expected) {
      EXPECT_EQ(WString(c.expected), WString(output));
    }
  }
}

TEST(RewriteCompilerMessage, StopsAtTheLimit) {
  char16_t output[2048];
  // The '#' fill shows which slots the writer touched.
  for (char16_t& c : output) c = u'#';
  const std::string errors(3000, 'x');
  // 3000 characters on a single line overflow the limit: exactly 1023 characters and a zero are
  // written, and index 1024 keeps its '#'.
  EXPECT_TRUE(RewriteCompilerMessage(output, errors.c_str(), "", u"F", false));
  const WString text(output);
  EXPECT_EQ(1023u, text.size());
  EXPECT_EQ(u'#', output[1024]);
}

}  // namespace
