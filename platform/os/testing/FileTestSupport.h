// Conditions of the file system that saves meet in use and tests make on purpose: a small file
// system that fills up, and an ordinary user's rights while the tests run as root; and huge
// files that cost no disk, with the count of bytes the process read, for readers that are not
// to read them whole.
#pragma once
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace os_test {

// A tmpfs of the given size at a new folder of its own, unmounted and removed at the end. Mounted()
// is false where the process may not mount (not root, or a sandbox that refuses): such a test skips.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(size_t bytes) {
    char name[] = "/tmp/quelm_tmpfs_XXXXXX";
    if (!::mkdtemp(name)) return;
    m_Folder = name;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    m_Mounted = ::mount("tmpfs", name, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallTmpfs() {
    if (m_Mounted) ::umount2(m_Folder.c_str(), MNT_DETACH);
    if (!m_Folder.empty()) ::rmdir(m_Folder.c_str());
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool Mounted() const { return m_Mounted; }
  std::string Path(const std::string& name) const { return m_Folder + "/" + name; }

 private:
  std::string m_Folder;
  bool m_Mounted = false;
};

// While it lives, a process run as root acts with the rights of the user "nobody" (the effective
// user id of every thread; root's stays saved and comes back at the end). A process that is not
// root is an ordinary user already and stays as it is. Files it makes meanwhile need a folder that
// everyone may write.
class AsOrdinaryUser {
 public:
  static constexpr uid_t kNobody = 65534;
  AsOrdinaryUser() : m_WasRoot(::geteuid() == 0) {
    if (m_WasRoot && ::seteuid(kNobody) != 0) std::abort();
  }
  ~AsOrdinaryUser() {
    if (m_WasRoot && ::seteuid(0) != 0) std::abort();
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  bool m_WasRoot;
};

// While it lives, the process' current folder is the given one (relative names resolve in it).
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : m_Before(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(m_Before); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path m_Before;
};

// Writes head and makes the file size bytes long (at least the head's), the rest a hole of zeros
// that takes no disk. False when the file system cannot hold such a file.
inline bool MakeSparseFile(const std::filesystem::path& path, const std::string& head, uintmax_t size) {
  std::ofstream(path, std::ios::binary) << head;
  std::error_code error;
  std::filesystem::resize_file(path, std::max<uintmax_t>(size, head.size()), error);
  if (error) std::filesystem::remove(path, error);
  return std::filesystem::exists(path);
}

// The bytes every thread of the process has read from files so far (with read and its kin,
// wherever they came from, a hole of a sparse file included); 0 where the system does not tell.
inline uint64_t BytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

}  // namespace os_test
