#include "engine/render/TextureFiles.h"

#include <sys/stat.h>

#include "engine/core/MessageQueue.h"
#include "engine/core/TextFunctions.h"
#include "platform/os/Paths.h"

namespace {
const char16_t* const kTextureExtensions[] = {u"dds", u"bmp", u"png", u"jpg"};

// The file's attributes can be read: it exists (a folder of that name counts, as it does for
// the attribute query the search stands for).
bool FileExists(const char16_t* path) {
  struct stat info;
  return stat(ResolvePath(path).c_str(), &info) == 0;
}
}  // namespace

bool Texture_FindFile(MessageQueue& queue, const char16_t* fileName, char16_t* found) {
  for (const char16_t* extension : kTextureExtensions) {
    if (!replaceAfterDot(fileName, found, extension)) {
      queue.InsertFormatted(u"Texture_Load: The filename \"%s\" is too long.", fileName);
      return false;
    }
    if (FileExists(found)) return true;
  }
  const WString folder = GetCurrentDirectoryW();
  queue.InsertFormatted(u"Texture_Load: \"%s\" could not be found with the extensions dds, bmp, png and jpg from the path \"%s\".",
                        fileName, folder.substr(0, kMaxPathLength).c_str());
  found[0] = 0;
  return false;
}
