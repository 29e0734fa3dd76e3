// Text mode's reading translation on a copy of bytes already in memory, for tests and fuzz targets
// that compare a reader of a file's bytes with one of its text; the program translates in place.
#pragma once
#include <string>
#include <string_view>

#include "platform/os/TextModeFile.h"

namespace os_test {

inline std::string FromTextMode(std::string_view bytes) {
  std::string text(bytes);
  FromTextModeInPlace(text);
  return text;
}

}  // namespace os_test
