#include "platform/os/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace {

namespace fs = std::filesystem;

// The file a chain of symbolic links ends at (the path itself when it is no link); empty for a
// chain longer than the system follows.
std::string LinkTarget(const std::string& path) {
  constexpr int kMaxLinks = 40;
  fs::path p(path);
  for (int i = 0; i < kMaxLinks; ++i) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) return {};
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return {};
}

// Syncs the folder holding path, so that a rename in it is on the disk.
bool SyncFolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  const int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// The name of the new file beside target: the target's own name and a suffix of this process,
// its name cut short (at a character's start) where the whole would not fit in a folder entry.
std::string TemporaryName(const std::string& target, int attempt) {
  const std::string suffix = ".saving" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
  const size_t slash = target.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t keep = target.size() - start;
  if (keep + suffix.size() > NAME_MAX) {
    keep = NAME_MAX - suffix.size();
    while (keep > 0 && (uint8_t(target[start + keep]) & 0xC0) == 0x80) --keep;
  }
  return target.substr(0, start + keep) + suffix;
}

// Gives the new file fd the owner, group and mode of the old file, as far as the process may.
// The owner comes first, since a change of owner clears the set-user and set-group bits, and the
// mode after the last write, since a write by an ordinary user clears them too. Those bits are
// never carried onto a file whose owner (or, for set-group, group) is not the old one's. An owner
// the process may not give leaves the file the saver's; a mode it cannot give fails the save,
// which would otherwise put a private file in the old one's place.
bool TakeOwnerAndMode(int fd, uid_t owner, gid_t group, mode_t mode) {
  const FileOwnershipCalls& calls = ReplacingFileOwnershipCalls();
  if (calls.Fchown(fd, owner, group) != 0) calls.Fchown(fd, uid_t(-1), group);
  struct stat now;
  const bool known = ::fstat(fd, &now) == 0;
  if (!known || now.st_uid != owner) mode &= ~mode_t(S_ISUID | S_ISGID);
  if (!known || now.st_gid != group) mode &= ~mode_t(S_ISGID);
  return calls.Fchmod(fd, mode) == 0;  // the old file's mode whole, whatever the umask takes away
}

}  // namespace

FileOwnershipCalls& ReplacingFileOwnershipCalls() {
  static FileOwnershipCalls calls;
  return calls;
}

ReplacingFile::ReplacingFile(std::string path) : m_Path(std::move(path)) {}

ReplacingFile::~ReplacingFile() {
  if (m_File) std::fclose(m_File);
  if (!m_Committed && !m_Temporary.empty()) ::unlink(m_Temporary.c_str());
}

bool ReplacingFile::Open() {
  if (m_File || m_Path.empty()) return false;
  m_Target = LinkTarget(m_Path);
  if (m_Target.empty()) return false;
  struct stat old;
  const bool replacing = ::stat(m_Target.c_str(), &old) == 0;
  if (replacing) {
    // A file this process may not write is not replaced, though its folder would allow it.
    if (!S_ISREG(old.st_mode) || ::faccessat(AT_FDCWD, m_Target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    m_Replacing = true;
    m_Owner = old.st_uid;
    m_Group = old.st_gid;
    m_Mode = old.st_mode & 07777;
  } else if (errno != ENOENT) {
    return false;
  }
  // A name of this process' own; one left behind by an earlier run is passed over.
  constexpr int kAttempts = 100;
  for (int i = 0; i < kAttempts && !m_File; ++i) {
    const std::string name = TemporaryName(m_Target, i);
    // A new file gets what the umask leaves of 0666; a replacing one stays private until Commit
    // gives it the old one's owner and mode.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    m_Temporary = name;
    m_File = ::fdopen(fd, "wb");
    if (!m_File) {
      ::close(fd);
      return false;
    }
  }
  return m_File != nullptr;
}

void ReplacingFile::Write(const void* data, size_t size) {
  if (!m_File) m_Failed = true;
  if (m_Failed) return;  // the file will not be committed: nothing more goes to the disk
  if (size && std::fwrite(data, 1, size, m_File) != size) m_Failed = true;
  m_Written += size;
  // Each megabyte or more goes to the disk while the caller makes the rest; the fsync of Commit
  // still stands for all of it.
  constexpr size_t kStart = size_t(1) << 20;
  if (m_Failed || m_Written - m_Started < kStart) return;
  if (std::fflush(m_File) != 0) {
    m_Failed = true;
    return;
  }
  ::sync_file_range(::fileno(m_File), off64_t(m_Started), off64_t(m_Written - m_Started), SYNC_FILE_RANGE_WRITE);
  m_Started = m_Written;
}

bool ReplacingFile::Commit() {
  if (!m_File) return false;
  // The bytes reach the disk before the name does: after a power loss the name holds either the
  // old file or the whole new one, never an empty file.
  bool ok = !m_Failed && std::fflush(m_File) == 0;
  ok = ok && (!m_Replacing || TakeOwnerAndMode(::fileno(m_File), m_Owner, m_Group, m_Mode));
  ok = ok && ::fsync(::fileno(m_File)) == 0;
  ok = std::fclose(m_File) == 0 && ok;
  m_File = nullptr;
  if (!ok || ::rename(m_Temporary.c_str(), m_Target.c_str()) != 0) return false;
  m_Committed = true;
  // The new file is in place; a folder that cannot be synced is reported, the file stays.
  return SyncFolderOf(m_Target);
}

bool ReplaceFileContents(const std::string& path, const void* data, size_t size) {
  ReplacingFile file(path);
  if (!file.Open()) return false;
  file.Write(data, size);
  return file.Commit();
}
