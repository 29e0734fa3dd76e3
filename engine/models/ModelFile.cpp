#include "engine/models/ModelFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "engine/core/TextFunctions.h"
#include "engine/models/VQTWriter.h"
#include "platform/os/Paths.h"
#include "platform/os/ReadFile.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/TextModeFile.h"
#include "platform/os/WideText.h"

namespace {

constexpr size_t kZeros = 8;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

}  // namespace

ModelFileBytes LoadModelFileBytes(const char16_t* path) {
  if (!path || !*path) return {};
  File file(OpenFileForReading(path), std::fclose);
  struct stat st;
  if (!file || ::fstat(::fileno(file.get()), &st) != 0 || st.st_size < 0) return {};
  ModelFileBytes out;
  size_t capacity = size_t(st.st_size);
  out.Bytes.reset(new (std::nothrow) char[capacity + kZeros]);
  if (!out.Bytes) return {};
  // One read for the whole file; a file that grew meanwhile is read to its new end.
  for (;;) {
    if (out.Size == capacity) {
      const int probe = std::fgetc(file.get());
      if (probe == EOF) {
        if (std::ferror(file.get())) return {};
        break;
      }
      capacity = capacity * 2 + 4096;
      std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity + kZeros]);
      if (!grown) return {};
      std::memcpy(grown.get(), out.Bytes.get(), out.Size);
      grown[out.Size++] = char(probe);
      out.Bytes = std::move(grown);
      continue;
    }
    const size_t n = std::fread(out.Bytes.get() + out.Size, 1, capacity - out.Size, file.get());
    out.Size += n;
    if (n == 0 && std::ferror(file.get())) return {};
    if (n == 0) break;
  }
  std::memset(out.Bytes.get() + out.Size, 0, kZeros);
  return out;
}

const char16_t* ModelFileByteOrderMark(const ModelFileBytes& file) {
  // The marks are at most 4 characters; text mode drops a CR before an LF and ends at byte 26.
  char head[kZeros] = {};
  int length = 0;
  for (size_t i = 0; i < file.Size && length < 4; ++i) {
    const char b = file.Bytes[i];
    if (b == 26) break;
    if (b == '\r' && i + 1 < file.Size && file.Bytes[i + 1] == '\n') continue;
    head[length++] = b;
  }
  return GetByteOrderMarkName_Bytes(head);
}

bool SaveModelBytesReplacing(const char16_t* path, const char* bytes, size_t size) {
  // Resolved as a later load resolves it, so that an existing file of another letter case is
  // the one replaced.
  return ReplaceFileContents(ResolvePath(path), bytes, size);
}

ModelSave SaveModelReplacing(const char16_t* path, VQTWriter& writer, ModelClass& model) {
  ReplacingFile file(ResolvePath(path));
  const bool opened = file.Open();
  // The whole text is made even when the file could not be opened: a text that cannot be made
  // is reported as such first.
  const bool made = writer.WriteFileBytes(model, [&](const char* bytes, size_t size) {
    if (opened) file.Write(bytes, size);
  });
  if (!made) return ModelSave::NotMade;
  return opened && file.Commit() ? ModelSave::Saved : ModelSave::NotSaved;
}

bool SaveModelTextReplacing(const char16_t* path, const char* text) {
  const std::string bytes = ToTextMode(text ? text : "");
  return SaveModelBytesReplacing(path, bytes.data(), bytes.size());
}
