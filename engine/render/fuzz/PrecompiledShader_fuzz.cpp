// Feeds arbitrary bytes to the precompiled cache reader as a cache file whose key matches, so
// that the length and the byte code behind the header are exercised too.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/core/ByteArray.h"
#include "engine/core/MessageQueue.h"
#include "engine/render/ShaderCompiler.h"
#include "platform/os/WideText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/quelm_fuzz_precompiled_" + std::to_string(getpid()) + ".VSO";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  uint32_t key[2] = {0, 0};
  for (size_t i = 8; i < 16 && i < size; i++) key[(i - 8) / 4] |= uint32_t(data[i]) << (8 * (i % 4));
  MessageQueue queue;
  ShaderCompileContext context;
  context.m_pMessageQueue = &queue;
  ByteArray* result = nullptr;
  if (LoadPrecompiledShader(FromUtf8(path).c_str(), context, key[0], key[1], &result)) {
    // The header's length field names the byte code; bytes after it are not part of it.
    uint32_t length = 0;
    for (size_t i = 16; i < 20 && i < size; i++) length |= uint32_t(data[i]) << (8 * (i % 4));
    if (!result || size < 24 || uint32_t(result->m_Length) != length || length > size - 24)
      __builtin_trap();
  }
  delete result;
  std::remove(path.c_str());
  return 0;
}
