// Feeds outside bytes through what the model and shader readers do with a file's content: the
// text-mode translation, the byte-order-mark test, the number readers over every range the input
// names, and the path functions on the text as a file name.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/TextFunctions.h"
#include "platform/os/TextModeFile.h"
#include "platform/os/testing/TextModeCopy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = os_test::FromTextMode(std::string_view(reinterpret_cast<const char*>(data), size));

  // The array as LoadFileAsBytes builds it, and the same characters wide.
  const size_t elements = std::max<size_t>(size, 4) + 2;
  std::unique_ptr<char16_t[]> wide(new char16_t[elements]());
  std::unique_ptr<char[]> bytes(new char[elements]());
  for (size_t i = 0; i < text.size(); ++i) {
    wide[i] = static_cast<unsigned char>(text[i]);
    bytes[i] = text[i];
  }
  GetByteOrderMarkName(wide.get());
  GetByteOrderMarkName_Bytes(bytes.get());
  HashTexts64({bytes.get()});

  const int length = static_cast<int>(text.size());
  for (int i = 0; i + 1 < length && i < 64; i += 2) {
    const int first = static_cast<unsigned char>(text[i]) % (length + 1) - 1;
    const int last = static_cast<unsigned char>(text[i + 1]) % (length + 1) - 1;
    if (first < 0 || last >= length) continue;
    ParseFloat(wide.get(), first, last);
    ParseInt(bytes.get(), first, last);
    IsErrorX3501(bytes.get(), first, last);
  }
  ParseFloat(wide.get(), 0, length - 1);

  char number[64];
  std::strncpy(number, bytes.get(), sizeof number - 1);
  number[sizeof number - 1] = 0;
  RemoveTrailingZeros(number);

  char16_t buffer[kPathBufferSize];
  const char16_t* path = wide.get();
  CopyToFixedString(path, buffer);
  GetFileNameFromPath(path, buffer);
  replaceAfterDot(path, buffer, u"vqt");
  replaceAfterDot(u"a.b", buffer, path);
  RemoveExtension(path, buffer);
  AddSubDir(path, buffer);
  IsSameFileName(path, buffer);
  EqualsIgnoreCase(path, buffer);
  IsLegalName(path);
  GetFolderFromPath(wide.get());
  return 0;
}
