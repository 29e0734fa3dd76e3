/*
 * Compiles HLSL stages by joining a kind-specific header to the source, running the context's
 * HlslCompiler and handing back byte code in a new ByteArray, with every message sent to the
 * context's MessageQueue. CompileShaderFromFile loads the source, derives a cache path in a
 * Precompiled subfolder and first tries LoadPrecompiledShader with a 64-bit key hashed from the
 * combined text and the compiler's format tag. Only on a miss does it call RunCompiler and then
 * SavePrecompiledShader. Cache files hold a 24-byte little-endian header (magic, key halves,
 * length, check word) followed by the byte code. Compiler errors pass through
 * RewriteCompilerMessage, which shifts line numbers back by the header's line count.
 */
#include "engine/render/ShaderCompiler.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdint>
#include <new>
#include <string>

#include <unistd.h>

#include "engine/core/ByteArray.h"
#include "engine/core/MessageQueue.h"
#include "engine/core/TextFunctions.h"
#include "engine/render/ShaderTexts.h"
#include "platform/os/Paths.h"
#include "platform/os/ReadFile.h"
#include "platform/os/ReplacingFile.h"

namespace {

// The output buffer given to BoundedWriter must hold at least this many char16_t; at most 1023
// characters plus the terminating zero are ever stored, as the StopsAtTheLimit test checks.
constexpr size_t kRewriteLimit = 1024;

// Little-endian whatever the host's byte order: bytes {0x10, 0, 0, 0} read as 16, so the cache
// file layout does not depend on the machine.
uint32_t ReadWord(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Inverse of ReadWord, lowest byte first.
void WriteWord(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; i++) bytes[i] = uint8_t(value >> (8 * i));
}

// Appends to the rewrite output, dropping what would land at or past the limit (the last slot
// is kept for the terminating zero).
class BoundedWriter {
 public:
  explicit BoundedWriter(char16_t* output) : m_Output(output) {}
  // Once m_Length reaches 1023, further characters are dropped without notice, so index 1023 stays
  // free for Terminate.
  void Put(char16_t c) {
    if (m_Length + 1 < kRewriteLimit) m_Output[m_Length++] = c;
  }
  void Put(const char16_t* text) {
    // A null text writes nothing.
    for (; text && *text; text++) Put(*text);
  }
  void PutBytes(const char* first, const char* end) {
    // Each byte is widened on its own through unsigned char, so a byte such as 0xE9 becomes U+00E9
    // rather than a sign-extended value; no multibyte decoding happens.
    for (; first < end; first++) Put(char16_t(static_cast<unsigned char>(*first)));
  }
  // An int prints in at most 11 characters, so the 16-byte buffer holds it whole.
  void PutNumber(int value) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", value);
    PutBytes(digits, digits + n);
  }
  // Must be called once at the end; Put itself never writes a zero.
  void Terminate() { m_Output[m_Length] = 0; }

 private:
  char16_t* m_Output;
  size_t m_Length = 0;
};

// "(digits,digits)" at the start of a line: the end of the ')' and both numbers' ranges.
bool ParsePositionPrefix(const char* line, const char* end, const char** close, int* number1,
                         int* number2) {
  // The digits may be absent: "(,)" still matches, and the Lines test shows both numbers then come
  // out as 0.
  if (line >= end || *line != '(') return false;
  const char* p = line + 1;
  const char* first = p;
  while (p < end && *p >= '0' && *p <= '9') p++;
  if (p >= end || *p != ',') return false;
  const char* comma = p++;
  while (p < end && *p >= '0' && *p <= '9') p++;
  if (p >= end || *p != ')') return false;
  *number1 = ParseInt(line, int(first - line), int(comma - line) - 1);
  *number2 = ParseInt(line, int(comma + 1 - line), int(p - line) - 1);
  *close = p;
  return true;
}

// A zeroed array of size bytes, or null when it cannot be had.
ByteArray* NewByteArray(MessageQueue* queue, size_t size) {
  // Sizes above INT32_MAX / 2 are refused before the int conversion, so a huge length read from a
  // cache file can neither wrap nor be requested.
  if (size > size_t(INT32_MAX) / 2) return nullptr;
  ByteArray* array = new (std::nothrow) ByteArray(queue, int(size));
  // A ByteArray whose m_pData is null is handled like a failed new: it is freed and null is
  // returned.
  if (array && !array->m_pData) {
    delete array;
    return nullptr;
  }
  return array;
}

// Byte code out of the compiler, or its message queued.
int RunCompiler(ShaderCompileContext& context, const std::string& combined, const char* entry,
                const char* profile, const char16_t* fileName, bool allowMissingEntryPoint,
                const char16_t* noMessageText, const char16_t* allocationText,
                int kind, ByteArray** result) {
  std::vector<uint8_t> byteCode;
  std::string errors;
  // The length given to the compiler counts the terminating zero.
  if (!context.m_pCompiler->Compile(combined.c_str(), combined.size() + 1, entry, profile, byteCode, errors)) {
    // A failure with empty error text gets the caller's fixed message, since there is nothing to
    // rewrite.
    if (errors.empty()) {
      context.m_pMessageQueue->Insert(noMessageText);
      return ShaderCompile_Failed;
    }
    // The rewrite is built directly in the queue's format buffer and then inserted from it.
    char16_t* buffer = context.m_pMessageQueue->FormatBuffer();
    // False means the text reported a missing entry point that the caller allows: nothing is
    // queued and *result stays untouched.
    if (!RewriteCompilerMessage(buffer, errors.c_str(), ShaderHeaderText(kind), fileName, allowMissingEntryPoint)) {
      return ShaderCompile_EntryPointMissing;
    }
    context.m_pMessageQueue->Insert(buffer);
    return ShaderCompile_Failed;
  }
  ByteArray* array = NewByteArray(context.m_pMessageQueue, byteCode.size());
  if (!array) {
    context.m_pMessageQueue->Insert(allocationText);
    return ShaderCompile_Failed;
  }
  // byteCode is a local vector, so its bytes are copied into the ByteArray the caller will own.
  std::memcpy(array->m_pData, byteCode.data(), byteCode.size());
  *result = array;
  return ShaderCompile_Done;
}

}  // namespace

// Covers header bytes 8..19 (both key words and the length) plus the byte code; the magic is
// compared separately and bytes 4..7 are covered by neither. A 10-byte program, for example, folds
// in 12 header bytes and then 10 code bytes.
uint32_t PrecompiledCheck(const uint8_t* header, const uint8_t* byteCode, size_t length) {
  uint32_t hash = 2166136261u;
  auto add = [&hash](const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; i++) hash = (hash ^ bytes[i]) * 16777619u;
  };
  add(header + 8, kPrecompiledCheckAt - 8);
  add(byteCode, length);
  return hash;
}

// The line feed after the header puts the source's first line on a fresh line whatever the header
// ends with; the reserve covers both added characters.
std::string CombineShaderText(const char* header, const char* source) {
  std::string text;
  text.reserve(std::strlen(header) + std::strlen(source) + 2);
  text.append(header).append(1, '\n').append(source).append(1, '\n');
  return text;
}

uint64_t ShaderCacheKey(const std::string& combinedText, const char* formatTag) {
  return HashTexts64({combinedText.c_str(), formatTag});
}

int CompileShaderFromFile(ShaderCompileContext& context, int kind, const char16_t* path,
                          const char16_t* cacheExtension, const char* entry, const char* profile,
                          ByteArray** result, bool allowMissingEntryPoint) {
  MessageQueue& queue = *context.m_pMessageQueue;
  const char* header = ShaderHeaderText(kind);
  // An unknown kind fails without a message.
  if (!header) return ShaderCompile_Failed;

  // The loaded bytes are used as a zero-terminated string by the byte order mark check and by
  // CombineShaderText, and every later path frees them with delete[].
  char* bytes = LoadFileAsBytes(path);
  if (!bytes) {
    queue.InsertFormatted(u"EngineCore::CompileShaderFromFile: The shader \"%s\" could not be loaded.", path);
    return ShaderCompile_Failed;
  }
  // Any recognised byte order mark refuses the file, and its name goes into the message.
  if (const char16_t* encoding = GetByteOrderMarkName_Bytes(bytes)) {
    delete[] bytes;
    queue.InsertFormatted(u"EngineCore::CompileShaderFromFile: The shader \"%s\" is not ANSI encoded. It is encoded as %s",
                          path, encoding);
    return ShaderCompile_Failed;
  }
  // The combined text is both what gets compiled and what the key is hashed from, so any change to
  // the header or the source changes the key.
  const std::string combined = CombineShaderText(header, bytes);
  delete[] bytes;

  // inFolder is the source path moved into the cache subfolder, folder is that subfolder alone,
  // and cachePath swaps in cacheExtension: Shaders/Water.hlsl becomes
  // Shaders/Precompiled/Water.VSO.
  char16_t inFolder[kPathBufferSize];
  if (!AddSubDir(path, inFolder)) {
    queue.InsertFormatted(u"EngineCore::CompileShaderFromFile: The filename \"%s\" is too long for the function AddSubDir.", path);
    return ShaderCompile_Failed;
  }
  char16_t folder[kPathBufferSize];
  CopyToFixedString(inFolder, folder);
  GetFolderFromPath(folder);
  char16_t cachePath[kPathBufferSize];
  if (!replaceAfterDot(inFolder, cachePath, cacheExtension)) {
    queue.InsertFormatted(u"EngineCore::CompileShaderFromFile: The filename \"%s\" is too long for the function replaceAfterDot.", inFolder);
    return ShaderCompile_Failed;
  }

  const uint64_t key = ShaderCacheKey(combined, context.m_pCompiler->FormatTag());
  // The key is stored as two words, the low half at header offset 8 and the high half at 12.
  const uint32_t keyLow = uint32_t(key), keyHigh = uint32_t(key >> 32);
  // m_FromCache is set on every call that reaches this point, including calls with m_ReadCache
  // off, so callers can tell where the byte code came from.
  context.m_FromCache = context.m_ReadCache && LoadPrecompiledShader(cachePath, context, keyLow, keyHigh, result);
  if (context.m_FromCache) return ShaderCompile_Done;

  const int outcome = RunCompiler(
      context, combined, entry, profile, path, allowMissingEntryPoint,
      u"EngineCore::CompileShaderFromFile: The HLSL compiler did not give any message about the error.",
      u"EngineCore::CompileShaderFromFile: Could not allocate the ByteArray class for storing the compiled shader.",
      kind, result);
  // A failure and a tolerated missing entry point both leave the cache untouched.
  if (outcome != ShaderCompile_Done) return outcome;

  // An existing folder, or one that cannot be made, is not reported here; a failure then surfaces
  // when SavePrecompiledShader cannot open the file.
  std::error_code ignored;
  std::filesystem::create_directory(ResolvePath(folder), ignored);
  // A failed save queues its own message, but the freshly compiled code is still returned as done.
  SavePrecompiledShader(keyLow, keyHigh, **result, cachePath, context);
  return ShaderCompile_Done;
}

int CompileShaderFromString(const char* source, ShaderCompileContext& context, int kind,
                            const char* entry, const char* profile, ByteArray** result) {
  const char* header = ShaderHeaderText(kind);
  if (!header || !source) return ShaderCompile_Failed;
  return RunCompiler(
      context, CombineShaderText(header, source), entry, profile, u"<No filename>", false,
      u"EngineCore::CompileShaderFromString: The HLSL compiler did not give any message about the error.",
      u"EngineCore::CompileShaderFromString: Could not allocate the ByteArray class for storing the compiled shader.",
      kind, result);
}

bool LoadPrecompiledShader(const char16_t* path, ShaderCompileContext& context, uint32_t keyLow,
                           uint32_t keyHigh, ByteArray** result) {
  MessageQueue& queue = *context.m_pMessageQueue;
  std::FILE* file = OpenFileForReading(path);
  // A missing cache file is the normal first-run case and returns false quietly.
  if (!file) return false;
  uint8_t header[kPrecompiledHeaderSize];
  // A short header, another magic, or a key from a different text or compiler format is a plain
  // miss: no message, and the caller recompiles.
  if (std::fread(header, 1, sizeof header, file) != sizeof header ||
      std::memcmp(header, kPrecompiledMagic, 4) != 0 || ReadWord(header + 8) != keyLow ||
      ReadWord(header + 12) != keyHigh) {
    std::fclose(file);
    return false;
  }
  const uint32_t length = ReadWord(header + 16);
  // A length beyond the file's end is a short file: found out before allocating for it.
  long start = std::ftell(file);
  bool shortFile = std::fseek(file, 0, SEEK_END) != 0;
  const long end = std::ftell(file);
  shortFile = shortFile || start < 0 || end < start || uint64_t(end - start) < length ||
              std::fseek(file, start, SEEK_SET) != 0;
  ByteArray* byteCode = nullptr;
  if (!shortFile) {
    byteCode = NewByteArray(&queue, length);
    if (!byteCode) {
      queue.Insert(u"EngineCore::LoadPrecompiledShader: Could not allocate the ByteArray class for storing the compiled shader.");
      std::fclose(file);
      return false;
    }
    // Reading fewer than length bytes also marks the file short.
    shortFile = std::fread(byteCode->m_pData, 1, length, file) != length;
  }
  if (shortFile) {
    queue.InsertFormatted(u"EngineCore::LoadPrecompiledShader: Could not retrieve the content from the file \"%s\".", path);
    delete byteCode;
    std::fclose(file);
    return false;
  }
  if (std::fclose(file) != 0) {
    queue.InsertFormatted(u"EngineCore::LoadPrecompiledShader: The file \"%s\" could not be closed after reading.", path);
    delete byteCode;
    return false;
  }
  // A damaged file, like a stale one, is compiled again and overwritten without a message.
  if (PrecompiledCheck(header, byteCode->m_pData, length) != ReadWord(header + kPrecompiledCheckAt)) {
    delete byteCode;
    return false;
  }
  *result = byteCode;
  return true;
}

bool SavePrecompiledShader(uint32_t keyLow, uint32_t keyHigh, const ByteArray& byteCode,
                           const char16_t* path, ShaderCompileContext& context) {
  MessageQueue& queue = *context.m_pMessageQueue;
  const std::string nativePath = ResolvePath(path);
  // Replaced whole, so that a program reading the cache at the same moment (or after a power
  // loss) sees either the whole old file or the whole new one.
  ReplacingFile file(nativePath);
  if (!file.Open()) {
    queue.InsertFormatted(u"EngineCore::SavePrecompiledShader: The file \"%s\" could not be opened for writing.", path);
    return false;
  }
  // Zero-initialised, so bytes 4..7, which nothing sets, are written as zero.
  uint8_t header[kPrecompiledHeaderSize] = {};
  std::memcpy(header, kPrecompiledMagic, 4);
  WriteWord(header + 8, keyLow);
  WriteWord(header + 12, keyHigh);
  const size_t length = size_t(byteCode.m_Length);
  WriteWord(header + 16, uint32_t(length));
  // The check is computed only after the key and length words are in place, because it covers
  // header bytes 8..19.
  WriteWord(header + kPrecompiledCheckAt, PrecompiledCheck(header, byteCode.m_pData, length));
  file.Write(header, sizeof header);
  file.Write(byteCode.m_pData, length);
  if (!file.Commit()) {
    queue.InsertFormatted(u"EngineCore::SavePrecompiledShader: The file \"%s\" could not be closed after writing.", path);
    return false;
  }
  return true;
}

bool RewriteCompilerMessage(char16_t* output, const char* errors, const char* header,
                            const char16_t* fileName, bool allowMissingEntryPoint) {
  BoundedWriter out(output);
  out.Put(u"Error in ");
  out.Put(fileName);
  out.Put(u'\n');
  const int headerLines = ShaderHeaderLineCount(header);
  const char* line = errors;
  // Lines are split on '\n', and a separator is written before every line but the first; a
  // trailing line feed ends the loop without producing an empty line.
  for (bool firstLine = true; *line != 0; firstLine = false) {
    const char* end = std::strchr(line, '\n');
    if (!end) end = line + std::strlen(line);
    if (!firstLine) out.Put(u'\n');
    const char* close = nullptr;
    int number1 = 0, number2 = 0;
    if (ParsePositionPrefix(line, end, &close, &number1, &number2)) {
      out.Put(u"At line ");
      out.PutNumber(number1 - headerLines);
      out.Put(u" column ");
      out.PutNumber(number2);
      out.Put(u' ');
      // Everything after ')' is copied as written, so "(5,12)-(5,20): warning" keeps its second
      // position untouched.
      out.PutBytes(close + 1, end);
    } else {
      // Only lines without a position prefix are tested for X3501, on any line of the text, and
      // the whole rewrite is abandoned once one matches; lines shorter than 12 characters, such as
      // a bare "error X3501", are never taken as a missing entry point.
      if (allowMissingEntryPoint && end - line >= 12 && IsErrorX3501(line, 0, 11)) return false;
      out.PutBytes(line, end);
    }
    // Steps past the line feed, or stays on the terminating zero so that the loop ends.
    line = *end ? end + 1 : end;
  }
  out.Terminate();
  return true;
}
