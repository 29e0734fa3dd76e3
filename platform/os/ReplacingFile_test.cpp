#include "platform/os/ReplacingFile.h"

#include "platform/os/testing/FileTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ReplacingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/quelm_replacing_XXXXXX";
    m_Root = ::mkdtemp(name);
    fs::create_directories(m_Root + "/real");
  }
  void TearDown() override { fs::remove_all(m_Root); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static bool Save(const std::string& path, const std::string& text) {
    return ReplaceFileContents(path, text.data(), text.size());
  }
  // Every entry of a folder, so that a test sees no temporary left behind.
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string m_Root;
};

TEST_F(ReplacingFileTest, ReplacesAFileAndKeepsItsPermissions) {
  const std::string path = m_Root + "/real/a.txt";
  ASSERT_TRUE(Save(path, "first"));
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(Save(path, "second, longer"));
  EXPECT_EQ(Read(path), "second, longer");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(m_Root + "/real"), std::vector<std::string>{"a.txt"});
}

TEST_F(ReplacingFileTest, WritesThroughSymbolicLinksToTheirTargets) {
  // A relative link into another folder, a link to that link, and a link whose target is missing.
  const std::string target = m_Root + "/real/model.vqt";
  ASSERT_TRUE(Save(target, "old"));
  fs::create_directories(m_Root + "/links");
  fs::create_symlink("../real/model.vqt", m_Root + "/links/model.vqt");
  fs::create_symlink(m_Root + "/links/model.vqt", m_Root + "/links/again.vqt");
  fs::create_symlink("../real/new.vqt", m_Root + "/links/new.vqt");
  ASSERT_TRUE(Save(m_Root + "/links/again.vqt", "new"));
  ASSERT_TRUE(Save(m_Root + "/links/new.vqt", "made"));
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Read(m_Root + "/real/new.vqt"), "made");
  for (const char* link : {"/links/model.vqt", "/links/again.vqt", "/links/new.vqt"})
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(m_Root + link))) << link;
  EXPECT_EQ(Entries(m_Root + "/links"), (std::vector<std::string>{"again.vqt", "model.vqt", "new.vqt"}));
  EXPECT_EQ(Entries(m_Root + "/real"), (std::vector<std::string>{"model.vqt", "new.vqt"}));
}

TEST_F(ReplacingFileTest, RefusalsAndFailuresKeepTheOldFile) {
  const std::string path = m_Root + "/real/kept.txt";
  ASSERT_TRUE(Save(path, "kept"));
  // A folder, a pipe, a link loop and a missing folder are refused.
  fs::create_directories(m_Root + "/real/folder");
  ASSERT_EQ(::mkfifo((m_Root + "/real/pipe").c_str(), 0600), 0);
  fs::create_symlink("loop", m_Root + "/real/loop");
  for (const char* name : {"/real/folder", "/real/pipe", "/real/loop", "/missing/x.txt"})
    EXPECT_FALSE(Save(m_Root + name, "x")) << name;
  // A write that is never committed leaves the old file and no temporary.
  {
    ReplacingFile file(path);
    ASSERT_TRUE(file.Open());
    file.Write("lost", 4);
  }
  EXPECT_EQ(Read(path), "kept");
  EXPECT_EQ(Entries(m_Root + "/real"), (std::vector<std::string>{"folder", "kept.txt", "loop", "pipe"}));
}

TEST_F(ReplacingFileTest, NamesAsLongAsAFolderHoldsAreSaved) {
  // The new file's name is cut to fit beside a name of 250 or 255 bytes, at a character's start
  // where the name is of two-byte characters.
  std::string twoByte;
  for (int i = 0; i < 127; ++i) twoByte += "\xC3\xA9";
  for (const std::string& name : {std::string(250, 'n'), std::string(255, 'm'), twoByte + "x"}) {
    const std::string path = m_Root + "/real/" + name;
    ASSERT_TRUE(Save(path, "first")) << name.size();
    ASSERT_TRUE(Save(path, "second")) << name.size();
    EXPECT_EQ(Read(path), "second");
    EXPECT_EQ(Entries(m_Root + "/real"), std::vector<std::string>{name});
    fs::remove(path);
  }
}

TEST_F(ReplacingFileTest, AFileTheUserMayNotWriteIsNotReplaced) {
  const std::string folder = m_Root + "/open", locked = folder + "/locked.txt", shared = folder + "/shared.txt";
  fs::create_directories(folder);
  ::chmod(m_Root.c_str(), 0755);
  ::chmod(folder.c_str(), 0777);
  ASSERT_TRUE(Save(locked, "locked"));
  ASSERT_TRUE(Save(shared, "shared"));
  ::chmod(locked.c_str(), 0444);
  ::chmod(shared.c_str(), 0666);
  {
    os_test::AsOrdinaryUser user;
    EXPECT_FALSE(Save(locked, "replaced"));
    EXPECT_TRUE(Save(shared, "replaced"));
  }
  EXPECT_EQ(Read(locked), "locked");
  EXPECT_EQ(Read(shared), "replaced");
  struct stat st;
  ASSERT_EQ(::stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u) << "the replacing file keeps the mode";
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"locked.txt", "shared.txt"}));
}

TEST_F(ReplacingFileTest, AReplacedFileKeepsItsOwnerOrLosesItsSetIdBits) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  // Root saving over a file of nobody's keeps it nobody's, set-id bits and all, and so does
  // nobody saving over its own; nobody saving over a file of root's that it may write makes a
  // file of its own, without those bits.
  const std::string folder = m_Root + "/open";
  fs::create_directories(folder);
  ::chmod(m_Root.c_str(), 0755);
  ::chmod(folder.c_str(), 0777);
  constexpr uid_t kNobody = os_test::AsOrdinaryUser::kNobody;
  constexpr gid_t kGroup = 65534;
  struct Case {
    std::string Path;
    bool AsNobody;
    uid_t OldOwner;
    gid_t OldGroup;
    mode_t OldMode;
    uid_t Owner;
    gid_t Group;
    mode_t Mode;
  } cases[] = {{folder + "/theirs", false, kNobody, kGroup, 06755, kNobody, kGroup, 06755},
               {folder + "/own", true, kNobody, 0, 06755, kNobody, 0, 06755},  // nobody keeps root's group
               {folder + "/roots", true, 0, 0, 06777, kNobody, 0, 0777}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Save(c.Path, "old"));
    ASSERT_EQ(::chown(c.Path.c_str(), c.OldOwner, c.OldGroup), 0);
    ASSERT_EQ(::chmod(c.Path.c_str(), c.OldMode), 0);
    std::optional<os_test::AsOrdinaryUser> user;
    if (c.AsNobody) user.emplace();
    EXPECT_TRUE(Save(c.Path, "new")) << c.Path;
  }
  for (const Case& c : cases) {
    struct stat st;
    ASSERT_EQ(::stat(c.Path.c_str(), &st), 0) << c.Path;
    EXPECT_EQ(Read(c.Path), "new") << c.Path;
    EXPECT_EQ(st.st_uid, c.Owner) << c.Path;
    EXPECT_EQ(st.st_gid, c.Group) << c.Path;
    EXPECT_EQ(st.st_mode & 07777, c.Mode) << c.Path;
  }
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"own", "roots", "theirs"}));
}

TEST_F(ReplacingFileTest, AModeThatCannotBeGivenFailsTheSaveButAnOwnerMayNot) {
  // A new file that cannot take the old mode would replace a shared file with a private one.
  const std::string path = m_Root + "/real/shared.txt";
  ASSERT_TRUE(Save(path, "old"));
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  FileOwnershipCalls& calls = ReplacingFileOwnershipCalls();
  const FileOwnershipCalls system = calls;
  struct Case {
    const char* Name;
    bool ModeFails, OwnerFails;
    bool Saved;
  } cases[] = {{"the mode fails", true, false, false},
               {"the owner fails", false, true, true},
               {"both fail", true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.ModeFails) calls.Fchmod = [](int, mode_t) { return errno = EPERM, -1; };
    if (c.OwnerFails) calls.Fchown = [](int, uid_t, gid_t) { return errno = EPERM, -1; };
    const bool saved = Save(path, c.Name);
    calls = system;
    EXPECT_EQ(saved, c.Saved);
    EXPECT_EQ(Read(path), c.Saved ? std::string(c.Name) : "old");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(Entries(m_Root + "/real"), std::vector<std::string>{"shared.txt"});
    ASSERT_TRUE(Save(path, "old"));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  }
}

TEST_F(ReplacingFileTest, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
  // Room for the old file's page and one megabyte: the bytes held back by the stream, flushed
  // when the first megabyte is complete, find no room.
  constexpr size_t kMegabyte = size_t(1) << 20, kPage = 4096;
  os_test::SmallTmpfs disk(kMegabyte + kPage);
  if (!disk.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  const std::string path = disk.Path("kept.bin");
  ASSERT_TRUE(Save(path, "old bytes"));
  const std::string bytes(kMegabyte, 'x');
  {
    ReplacingFile file(path);
    ASSERT_TRUE(file.Open());
    file.Write(bytes.data(), kMegabyte - 100);
    EXPECT_FALSE(file.Failed());
    file.Write(bytes.data(), 200);
    EXPECT_TRUE(file.Failed()) << "the failed flush marks the file at once";
    file.Write(bytes.data(), 10);
    EXPECT_FALSE(file.Commit());
  }
  // A whole save of more than fits, in one piece.
  EXPECT_FALSE(Save(path, bytes + bytes));
  EXPECT_EQ(Read(path), "old bytes");
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(disk.Path(""))) entries += e.path().filename() == "kept.bin" ? 1 : 100;
  EXPECT_EQ(entries, 1u) << "no new file left behind";
}

}  // namespace
