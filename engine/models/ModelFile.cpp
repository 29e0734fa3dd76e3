#include "engine/models/ModelFile.h"

#include <cstdio>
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

// Whether enough of the file is read to see that its text does not begin with the magic, which
// the reader refuses whatever follows.
bool ModelHeadRefused(std::string_view bytes) {
  if (bytes.size() < kTextHeadBytes) return false;
  const TextHead head = ReadTextHead(bytes, true, true);
  return head.Length < kTextHeadLength ||
         std::char_traits<char16_t>::compare(head.Characters, u"VQT1", kTextHeadLength) != 0;
}

// Whether the reader has what it needs of the file: all its text, or a head it refuses.
bool ModelTextRead(std::string_view bytes, size_t from) {
  return ZeroTerminatedTextRead(bytes, from) || ModelHeadRefused(bytes);
}

}  // namespace

ModelFileBytes LoadModelFileBytes(const char16_t* path) {
  if (!path || !*path) return {};
  ModelFileBytes out;
  if (!ReadFileBytesUntil(path, out.Bytes, ModelTextRead, ModelHeadRefused)) return {};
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
  return GetByteOrderMarkName(ReadTextHead(std::string_view(file.Bytes.data(), file.Size), true, false).Characters);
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
