// Saving a file so that it is never seen half-written: the bytes go to a new file in the folder
// of the file they replace, reach the disk, and take its name in one rename; the folder is then
// synced so that the rename outlives a power loss too. A symbolic link is written through: the
// file it names is replaced and the link stays a link.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

class ReplacingFile {
 public:
  // path is a native path; nothing is touched before Open.
  explicit ReplacingFile(std::string path);
  // A file that was not committed is removed; the old one stays as it was.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the new file beside the one it replaces. False when the path names something other
  // than a regular file or a link to one, a file this process may not write, or nothing can be
  // made.
  bool Open();
  // Appends; a write or flush that falls short makes Commit fail, and what follows it is not
  // written. The disk starts on what is written as
  // it comes, so that Commit waits only for the last of it.
  void Write(const void* data, size_t size);
  // Whether a write has failed: the file will not be committed.
  bool Failed() const { return m_Failed; }
  // Puts the new file in place, with the owner, group and mode of the one it replaces where the
  // process may set them (set-user and set-group bits only with the old owner, set-group only
  // with the old group); false (the old file kept) when anything failed, the mode included; an
  // owner the process may not give is no failure.
  bool Commit();

 private:
  std::string m_Path, m_Target, m_Temporary;
  std::FILE* m_File = nullptr;
  size_t m_Written = 0, m_Started = 0;  // bytes written, and those the disk was asked to write
  bool m_Failed = false, m_Committed = false;
  // The owner, group and mode of the file replaced, which the new file takes at Commit.
  bool m_Replacing = false;
  uid_t m_Owner = 0;
  gid_t m_Group = 0;
  mode_t m_Mode = 0;
};

// The whole file at once, as ReplacingFile writes it.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size);

// The calls that give a replacing file the old one's owner and mode: the system's, which tests
// replace to see a save whose call fails.
struct FileOwnershipCalls {
  int (*Fchown)(int fd, uid_t owner, gid_t group) = ::fchown;
  int (*Fchmod)(int fd, mode_t mode) = ::fchmod;
};
FileOwnershipCalls& ReplacingFileOwnershipCalls();
