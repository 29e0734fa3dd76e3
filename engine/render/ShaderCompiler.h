// Turns HLSL sources into compiled byte code: the source joined after the header of its kind,
// compiled by the HLSL compiler, compiler messages rewritten to the author's line numbers, and
// file-based shader stages kept in a precompiled cache beside the source ("Precompiled"
// folder, one "RZN1" file per stage) so that an unchanged stage is read instead of compiled.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteArray;
class MessageQueue;

// The HLSL compiler as the engine calls it: the combined text (length counts its terminating
// zero), entry point and profile in, byte code or the compiler's error text out.
class HlslCompiler {
 public:
  virtual ~HlslCompiler() = default;
  // Names the compiler and the format of its byte code. Cache files are keyed by it too, so
  // that byte code written by another compiler version is compiled again, never taken.
  virtual const char* FormatTag() const = 0;
  // True with byte code; false with the error text (possibly empty).
  virtual bool Compile(const char* text, size_t length, const char* entry, const char* profile,
                       std::vector<uint8_t>& byteCode, std::string& errors) = 0;
};

// What compiling needs of the engine: where messages go and which compiler runs.
struct ShaderCompileContext {
  MessageQueue* m_pMessageQueue = nullptr;
  HlslCompiler* m_pCompiler = nullptr;
  // False: a file-based stage is compiled even when its cache file is current (and the file is
  // rewritten), for byte code from the cache that the device refused.
  bool m_ReadCache = true;
  // Set by CompileShaderFromFile: whether the byte code it gave came from the cache.
  bool m_FromCache = false;
};

enum ShaderCompileResult : int {
  ShaderCompile_Failed = 0,
  ShaderCompile_Done = 1,
  ShaderCompile_EntryPointMissing = 2,
};

// A precompiled cache file: 24-byte header, then the byte code. The header's last word checks
// the rest (key, length and byte code), so that a damaged file is compiled again, not used.
constexpr char kPrecompiledMagic[4] = {'R', 'Z', 'N', '1'};
constexpr size_t kPrecompiledHeaderSize = 24;
constexpr size_t kPrecompiledCheckAt = 20;
// The check of a cache file: FNV-1a over the header's key and length words, then the byte code.
// Any single changed byte changes it.
uint32_t PrecompiledCheck(const uint8_t* header, const uint8_t* byteCode, size_t length);

// Header text of the kind, a line feed, the source, a line feed (a std::string keeps the zero).
std::string CombineShaderText(const char* header, const char* source);
// The cache key of a combined text for the compiler's format tag.
uint64_t ShaderCacheKey(const std::string& combinedText, const char* formatTag);

// The out slots receive a new ByteArray of byte code, which the caller deletes; they are left
// unchanged on failure.

// A file-based stage, through the cache. cacheExtension is u"VSO", u"PSO" or u"GSO".
int CompileShaderFromFile(ShaderCompileContext& context, int kind, const char16_t* path,
                          const char16_t* cacheExtension, const char* entry, const char* profile,
                          ByteArray** result, bool allowMissingEntryPoint);
// A built-in source, never cached; never allows a missing entry point.
int CompileShaderFromString(const char* source, ShaderCompileContext& context, int kind,
                            const char* entry, const char* profile, ByteArray** result);

bool LoadPrecompiledShader(const char16_t* path, ShaderCompileContext& context, uint32_t keyLow,
                           uint32_t keyHigh, ByteArray** result);
bool SavePrecompiledShader(uint32_t keyLow, uint32_t keyHigh, const ByteArray& byteCode,
                           const char16_t* path, ShaderCompileContext& context);

// Writes "Error in <file>" and the compiler's lines into output (never at or past index 1024),
// "(line,col)" prefixes becoming "At line <line - header lines> column <col>". False when the
// text reports a missing entry point (error X3501) and that is allowed: nothing to queue.
bool RewriteCompilerMessage(char16_t* output, const char* errors, const char* header,
                            const char16_t* fileName, bool allowMissingEntryPoint);
