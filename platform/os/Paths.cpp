/*
 * Maps Windows-style UTF-16 paths onto the POSIX file system. ResolvePath turns backslashes into
 * slashes, then walks the path one name at a time; any name that is not on disk is replaced by a
 * directory entry that matches it ignoring case. The current-directory and module-name functions
 * are thin wrappers that convert between UTF-8 and WString, and SetCurrentDirectoryW resolves its
 * argument the same way first.
 */
#include "platform/os/Paths.h"

#include <dirent.h>
#include <errno.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  // lstat rather than stat, so a dangling symbolic link still counts as existing and is not
  // case-matched.
  return ::lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringCase(const WString& a, const WString& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToUpper16(a[i]) != ToUpper16(b[i])) return false;
  return true;
}

// The entry of folder that matches name ignoring case, or empty.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  const WString wanted = FromUtf8(name);
  std::vector<std::string> matches;
  while (dirent* entry = ::readdir(dir)) {
    std::string candidate = entry->d_name;
    if (SameIgnoringCase(FromUtf8(candidate), wanted)) matches.push_back(std::move(candidate));
  }
  ::closedir(dir);
  if (matches.empty()) return {};
  // Several entries can match, for example "a.txt" and "A.TXT". The bytewise smallest is taken, so
  // the choice does not depend on readdir order.
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string ResolvePath(std::u16string_view path) {
  std::string written = ToUtf8(path);
  std::replace(written.begin(), written.end(), '\\', '/');
  // A path that already exists is returned as written, with no directory scanning.
  if (written.empty() || Exists(written)) return written;

  std::string result = written[0] == '/' ? "/" : "";
  size_t pos = 0;
  bool matching = true;
  // The <= makes the loop also handle the piece after the last slash. Example: "Data\Tex.DDS" on a
  // disk holding data/tex.dds becomes "Data/Tex.DDS" and is missing. "Data" is then found as
  // "data" in ".", and "Tex.DDS" is found as "tex.dds" in "data/", giving "data/tex.dds".
  while (pos <= written.size()) {
    size_t end = written.find('/', pos);
    if (end == std::string::npos) end = written.size();
    std::string name = written.substr(pos, end - pos);
    bool last = end == written.size();
    if (!name.empty()) {
      std::string folder = result;
      if (matching && name != "." && name != ".." && !Exists(folder + name)) {
        std::string found = FindIgnoringCase(folder.empty() ? "." : folder, name);
        // Once a name has no match, its folder cannot exist, so every later name is copied as
        // written without scanning.
        if (found.empty()) matching = false;
        else name = found;
      }
      result += name;
      if (!last) result += '/';
    } else if (!last && pos != 0) {
      result += '/';  // keep doubled separators as they were written
    }
    pos = end + 1;
  }
  return result;
}

WString GetCurrentDirectoryW() {
  std::vector<char> buffer(PATH_MAX);
  // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles until it fits.
  // Any other error gives an empty string.
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return FromUtf8(buffer.data());
}

bool SetCurrentDirectoryW(const char16_t* path) {
  if (!path || !*path) return false;
  return ::chdir(ResolvePath(path).c_str()) == 0;
}

WString GetModuleFileNameW(const void* addressInModule) {
  Dl_info info{};
  if (!addressInModule || !::dladdr(addressInModule, &info) || !info.dli_fname || !*info.dli_fname)
    return {};
  std::string name = info.dli_fname;
  // The main program may be reported by the name it was started with; take its real path.
  char real[PATH_MAX];
  if (::realpath(name.c_str(), real)) name = real;
  else if (::realpath("/proc/self/exe", real) && name.find('/') == std::string::npos) name = real;
  return FromUtf8(name);
}
