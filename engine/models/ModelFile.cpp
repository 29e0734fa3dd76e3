#include "engine/models/ModelFile.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "engine/core/TextFunctions.h"
#include "engine/models/VQTWriter.h"
#include "platform/os/Paths.h"
#include "platform/os/ReadFile.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/TextModeFile.h"
#include "platform/os/WideText.h"

namespace {

constexpr size_t kZeros = 8;

// The first (up to) four characters of the file's text as text mode reads it: a CR before an
// LF is dropped and a byte 26 ends the text; with toNul a NUL ends it too, as for the reader.
int TextHead(std::string_view bytes, char (&head)[kZeros], bool toNul) {
  int length = 0;
  for (size_t i = 0; i < bytes.size() && length < 4; ++i) {
    const char b = bytes[i];
    if (b == 26 || (toNul && b == 0)) break;
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    head[length++] = b;
  }
  return length;
}

// Whether the reader has what it needs of the file: all its text, or enough of it to see that
// the text does not begin with the magic, which the reader refuses (a CR before an LF among the
// first four characters takes nine bytes to tell).
bool ModelTextRead(std::string_view bytes, size_t from) {
  if (ZeroTerminatedTextRead(bytes, from)) return true;
  char head[kZeros] = {};
  return bytes.size() >= 9 && (TextHead(bytes, head, true) < 4 || std::memcmp(head, "VQT1", 4) != 0);
}

}  // namespace

ModelFileBytes LoadModelFileBytes(const char16_t* path) {
  if (!path || !*path) return {};
  ModelFileBytes out;
  if (!ReadFileBytesUntil(path, out.Bytes, ModelTextRead)) return {};
  out.Size = out.Bytes.size();
  try {
    out.Bytes.append(kZeros, '\0');
  } catch (const std::exception&) {  // no room for the zeros
    return {};
  }
  out.Read = true;
  return out;
}

const char16_t* ModelFileByteOrderMark(const ModelFileBytes& file) {
  // The marks are at most 4 characters.
  char head[kZeros] = {};
  TextHead(std::string_view(file.Bytes.data(), file.Size), head, false);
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
