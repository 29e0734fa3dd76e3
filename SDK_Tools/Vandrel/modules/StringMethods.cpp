#include "SDK_Tools/Vandrel/modules/StringMethods.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/ReadFile.h"

WString ReadWholeFile(const WString& FileName) {
  std::string bytes;
  if (!ReadFileBytes(FileName, bytes)) {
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
