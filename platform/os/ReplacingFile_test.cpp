#include "platform/os/ReplacingFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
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

}  // namespace
