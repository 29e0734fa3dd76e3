#include "engine/models/ModelFile.h"

#include <cstdio>

#include "engine/core/TextFunctions.h"
#include "platform/os/Paths.h"
#include "platform/os/WideText.h"

bool SaveModelTextReplacing(const char16_t* path, const char* text) {
  const WString temporary = WString(path) + u".saving";
  if (!SaveTextToFile(temporary.c_str(), text)) {
    std::remove(ResolvePath(temporary).c_str());
    return false;
  }
  // Resolved after the write so that an existing file of another letter case is the one
  // replaced, as it is the one a later load finds.
  if (std::rename(ResolvePath(temporary).c_str(), ResolvePath(path).c_str()) != 0) {
    std::remove(ResolvePath(temporary).c_str());
    return false;
  }
  return true;
}
