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

// Where the data of a file of size bytes ends: from there to its end the file system keeps a
// hole, zeros that take no disk and need not be read. The size where the system tells of no holes.
uint64_t DataEnd(int fd, uint64_t size) {
  uint64_t end = 0;
  while (end < size) {
    const off_t data = ::lseek(fd, off_t(end), SEEK_DATA);
    if (data < 0) return errno == ENXIO ? end : size;  // ENXIO: a hole from there to the end
    const off_t hole = ::lseek(fd, data, SEEK_HOLE);
    if (hole <= data) return size;
    end = uint64_t(hole);
  }
  return size;
}

// The file's bytes from its start, while done leaves anything to read: the whole file when done
// is empty, and with zerosAfter only as far as its data goes (the number of zeros of the hole
// after it there). A file whose size says it is over maxSize is refused before its first byte
// is read; one that grows past maxSize while it is read, when it gets there.
bool ReadBytes(const std::string& nativePath, std::string& bytes, size_t maxSize, const ReadDone& done,
               const ReadRefused& refused, uint64_t* zerosAfter = nullptr) {
  bytes.clear();
  if (zerosAfter) *zerosAfter = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenNativeFileForReading(nativePath), std::fclose);
  if (!file) return false;
  // A file the process cannot hold is one it cannot read: the caller hears so, as of any other
  // unreadable file, instead of an allocation failure thrown through it; unless its first block
  // already gives its reader another reason to refuse it.
  struct stat st;
  const int fd = ::fileno(file.get());
  const uint64_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
  const bool holdable = size <= std::min<uint64_t>(MemoryBytes(), bytes.max_size());
  if (size > maxSize || (!holdable && !refused)) return false;
  // Where the read stops at the latest: at the hole the file ends in, or at its end, however
  // long it has grown by then (a file that tells no size, as the system's own, has no hole).
  uint64_t end = UINT64_MAX;
  if (zerosAfter && size > 0) {
    const uint64_t data = DataEnd(fd, size);
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    if (data < size) end = data;
  }
  try {
    // A read that may stop early takes room as it goes, not for a file it may never read.
    if (size > 0 && !done) bytes.reserve(size_t(std::min(size, end)));
    char chunk[65536];
    size_t n;
    while (bytes.size() < end &&
           (n = std::fread(chunk, 1, size_t(std::min<uint64_t>(sizeof chunk, end - bytes.size())), file.get())) > 0) {
      if (n > maxSize - bytes.size()) {
        bytes.clear();
        return false;
      }
      const size_t from = bytes.size();
      bytes.append(chunk, n);
      if (!holdable) {
        if (refused(bytes)) return true;
        bytes = std::string();
        return false;
      }
      if (done && done(bytes, from)) return true;
    }
  } catch (const std::exception&) {  // no room for the bytes: bad_alloc or length_error
    bytes = std::string();
    return false;
  }
  if (std::ferror(file.get())) {
    bytes.clear();
    return false;
  }
  if (zerosAfter) *zerosAfter = size > end ? size - end : 0;
  return true;
}

}  // namespace

bool ReadNativeFileBytes(const std::string& nativePath, std::string& bytes, size_t maxSize) {
  return ReadBytes(nativePath, bytes, maxSize, {}, {});
}

bool ReadFileBytes(std::u16string_view path, std::string& bytes, size_t maxSize) {
  bytes.clear();
  if (path.empty()) return false;
  return ReadNativeFileBytes(ResolvePath(path), bytes, maxSize);
}

bool ReadFileBytesUntil(std::u16string_view path, std::string& bytes, const ReadDone& done,
                        const ReadRefused& refused) {
  bytes.clear();
  if (path.empty()) return false;
  return ReadBytes(ResolvePath(path), bytes, SIZE_MAX, done, refused);
}

bool ReadFileBytesBeforeHole(std::u16string_view path, std::string& bytes, uint64_t& zerosAfter) {
  bytes.clear();
  zerosAfter = 0;
  if (path.empty()) return false;
  return ReadBytes(ResolvePath(path), bytes, SIZE_MAX, {}, {}, &zerosAfter);
}
