#include "platform/os/ReadFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "platform/os/Paths.h"

std::FILE* OpenNativeFileForReading(const std::string& nativePath) {
  if (nativePath.empty()) return nullptr;
  // Non-blocking, so that opening a FIFO without a writer returns at once instead of waiting;
  // the type is then checked on what was opened.
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // Reads of a regular file never wait; the flag is cleared anyway so that the stream behaves
  // as one opened by fopen.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) ::close(fd);
  return file;
}

std::FILE* OpenFileForReading(std::u16string_view path) {
  if (path.empty()) return nullptr;
  return OpenNativeFileForReading(ResolvePath(path));
}

namespace {

// The most bytes a whole file read into memory can have: the machine's memory. Asking for more
// room than that only throws (or, under a sanitizer's allocator, ends the process).
uint64_t MemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : UINT64_MAX;
}

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A file opened for one of the reads below, with its size as the system tells it (0 when it
// tells none, as for its own files under /proc).
struct OpenedFile {
  FilePtr File{nullptr, std::fclose};
  int Fd = -1;
  uint64_t Size = 0;
};

OpenedFile Open(const std::string& nativePath) {
  OpenedFile opened;
  opened.File.reset(OpenNativeFileForReading(nativePath));
  if (!opened.File) return opened;
  opened.Fd = ::fileno(opened.File.get());
  struct stat st;
  if (::fstat(opened.Fd, &st) == 0 && st.st_size > 0) opened.Size = uint64_t(st.st_size);
  return opened;
}

// Whether bytes of that many could be held in one string at all.
bool Holdable(uint64_t size) { return size <= std::min<uint64_t>(MemoryBytes(), std::string().max_size()); }

// The one loop every read shares: the file's bytes from where its descriptor stands, block by
// block, at most length of them (UINT64_MAX: to the end, however long the file has grown by
// then), each block handed to take, which returns false to stop there. False when a read fails.
template <class Take>
bool ForEachBlock(int fd, uint64_t length, Take take) {
  char block[65536];
  while (length > 0) {
    const ssize_t n = ::read(fd, block, size_t(std::min<uint64_t>(sizeof block, length)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    length -= uint64_t(n);
    if (!take(std::string_view(block, size_t(n)))) return true;
  }
  return true;
}

// The whole file, refused by its size before its first byte when that is over maxSize or more
// than the process can hold, and when it grows past maxSize while it is read.
bool ReadWhole(const std::string& nativePath, std::string& bytes, size_t maxSize) {
  bytes.clear();
  const OpenedFile opened = Open(nativePath);
  if (!opened.File || opened.Size > maxSize || !Holdable(opened.Size)) return false;
  bool fits = true, read = false;
  try {
    bytes.reserve(size_t(opened.Size));
    read = ForEachBlock(opened.Fd, UINT64_MAX, [&](std::string_view block) {
      fits = block.size() <= maxSize - bytes.size();
      if (fits) bytes.append(block);
      return fits;
    });
  } catch (const std::exception&) {  // no room for the bytes: bad_alloc or length_error
    read = false;
  }
  if (read && fits) return true;
  bytes = std::string();
  return false;
}

// The file's bytes from its start until done says the rest cannot matter. A file larger than the
// process can hold is refused after its first block, which refused may find a reason of its own in.
bool ReadUntil(const std::string& nativePath, std::string& bytes, const ReadDone& done, const ReadRefused& refused) {
  bytes.clear();
  const OpenedFile opened = Open(nativePath);
  if (!opened.File) return false;
  const bool holdable = Holdable(opened.Size);
  if (!holdable && !refused) return false;
  bool stopped = false, kept = true, read = false;
  try {
    read = ForEachBlock(opened.Fd, UINT64_MAX, [&](std::string_view block) {
      const size_t from = bytes.size();
      bytes.append(block);
      if (!holdable) kept = refused(bytes);
      stopped = !holdable || (done && done(bytes, from));
      return !stopped;
    });
  } catch (const std::exception&) {  // no room for the bytes: bad_alloc or length_error
    read = kept = false;
  }
  if ((read || stopped) && kept) return true;
  bytes = std::string();
  return false;
}

// The file as data blocks and holes: the system's map of the file's data (SEEK_DATA, SEEK_HOLE)
// tells where a hole lies, and only the data between holes is read. The last stretch of data is
// read to the end of the file, so that one that grows while it is read is read whole.
bool ReadBlocks(const std::string& nativePath, const ReadBlock& data, const ReadHole& hole) {
  const OpenedFile opened = Open(nativePath);
  if (!opened.File) return false;
  const int fd = opened.Fd;
  auto take = [&](std::string_view block) {
    data(block);
    return true;
  };
  uint64_t at = 0;
  while (at < opened.Size) {
    const off_t dataAt = ::lseek(fd, off_t(at), SEEK_DATA);
    if (dataAt < 0 && errno == ENXIO) {  // a hole from there to the end
      hole(opened.Size - at);
      return true;
    }
    // A system that keeps no map has the whole file as data.
    const off_t holeAt = dataAt < off_t(at) ? -1 : ::lseek(fd, dataAt, SEEK_HOLE);
    if (holeAt <= dataAt) break;
    if (uint64_t(dataAt) > at) hole(uint64_t(dataAt) - at);
    if (::lseek(fd, dataAt, SEEK_SET) != dataAt) return false;
    if (uint64_t(holeAt) >= opened.Size) return ForEachBlock(fd, UINT64_MAX, take);
    if (!ForEachBlock(fd, uint64_t(holeAt - dataAt), take)) return false;
    at = uint64_t(holeAt);
  }
  return ::lseek(fd, off_t(at), SEEK_SET) == off_t(at) && ForEachBlock(fd, UINT64_MAX, take);
}

}  // namespace

bool ReadNativeFileBytes(const std::string& nativePath, std::string& bytes, size_t maxSize) {
  return ReadWhole(nativePath, bytes, maxSize);
}

bool ReadFileBytes(std::u16string_view path, std::string& bytes, size_t maxSize) {
  bytes.clear();
  if (path.empty()) return false;
  return ReadWhole(ResolvePath(path), bytes, maxSize);
}

bool ReadFileBytesUntil(std::u16string_view path, std::string& bytes, const ReadDone& done,
                        const ReadRefused& refused) {
  bytes.clear();
  if (path.empty()) return false;
  return ReadUntil(ResolvePath(path), bytes, done, refused);
}

bool ReadFileBlocks(std::u16string_view path, const ReadBlock& data, const ReadHole& hole) {
  if (path.empty()) return false;
  return ReadBlocks(ResolvePath(path), data, hole);
}
