/*
 * Converts text between its in-memory form and Windows text-mode bytes, and writes such bytes to a
 * file. Reading compacts the bytes in place in one pass, writing expands each LF into a new
 * string, and WriteTextModeFile refuses folders, pipes and sockets before writing through stdio.
 */
#include "platform/os/TextModeFile.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/os/Paths.h"

void FromTextModeInPlace(std::string& bytes) {
  size_t out = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char b = bytes[i];
    if (b == 26) break;
    // A CR is dropped only when an LF follows it, so a lone CR stays: "a\r\r\nb" becomes "a\r\nb".
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    bytes[out++] = b;
  }
  bytes.resize(out);
}

std::string ToTextMode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

bool ZeroTerminatedTextRead(std::string_view bytes, size_t from) {
  // Below the head's bytes a NUL seen before is looked for again.
  const std::string_view unseen = bytes.substr(from < kTextHeadBytes ? 0 : from);
  if (unseen.find(char(26)) != std::string_view::npos) return true;
  // A NUL counts only once the whole head is present, since the head is read even past a NUL.
  return bytes.size() >= kTextHeadBytes && unseen.find('\0') != std::string_view::npos;
}

bool WriteTextModeFile(const char16_t* path, std::string_view text) {
  if (!path || !*path) return false;
  const std::string native = ResolvePath(path);
  // Opening a pipe for writing would wait for a reader.
  struct stat st;
  // When stat fails, as for a missing file, fopen is still tried so that the file can be created.
  if (::stat(native.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISDIR(st.st_mode)))
    return false;
  std::FILE* file = std::fopen(native.c_str(), "wb");
  if (!file) return false;
  const std::string bytes = ToTextMode(text);
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = std::fflush(file) == 0 && written;
  return std::fclose(file) == 0 && written;
}
