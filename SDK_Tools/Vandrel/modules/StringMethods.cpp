#include "SDK_Tools/Vandrel/modules/StringMethods.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The whole file's bytes; false when it is not a regular file or cannot be opened.
bool ReadBytes(const WString& name, std::string& bytes) {
  if (name.empty()) return false;
  const std::string native = ResolvePath(name);
  struct stat st;
  // Only regular files: a folder cannot be read, and a pipe or a device would block.
  if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  File file(std::fopen(native.c_str(), "rb"), std::fclose);
  if (!file) return false;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, n);
  return true;
}

}  // namespace

WString ReadWholeFile(const WString& FileName) {
  std::string bytes;
  if (!ReadBytes(FileName, bytes)) {
    const WString text = u"An error occured while reading " + FileName;
    MessageBoxW(nullptr, text.c_str(), kEditorTitle, MB_OK);
    return {};
  }
  return FromAnsi(bytes);
}

WString GetFolder(const WString& Path) {
  const size_t at = Path.find_last_of(u"/\\");
  return at == WString::npos ? WString() : Path.substr(0, at);
}

WString GetExtension(const WString& Path) {
  const size_t at = Path.rfind(u'.');
  return at == WString::npos ? Path : Path.substr(at + 1);
}

WString TrimLeft(const WString& Text) {
  const size_t first = Text.find_first_not_of(u' ');
  return first == WString::npos ? WString() : Text.substr(first);
}

WString TrimRight(const WString& Text) {
  const size_t last = Text.find_last_not_of(u' ');
  return last == WString::npos ? WString() : Text.substr(0, last + 1);
}

WString TrimBlanks(const WString& Text) { return TrimRight(TrimLeft(Text)); }

WString CharAt(const WString& Text, int Index) {
  if (Index < 1 || size_t(Index) > Text.size()) return u" ";
  return Text.substr(size_t(Index) - 1, 1);
}

WString DotToComma(const WString& Text) {
  WString out = Text;
  for (char16_t& c : out)
    if (c == u'.') c = u',';
  return out;
}
