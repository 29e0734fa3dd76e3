// Conditions of the file system that saves meet in use and tests make on purpose: a small file
// system that fills up, and an ordinary user's rights while the tests run as root.
#pragma once
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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

}  // namespace os_test
