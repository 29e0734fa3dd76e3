/*
 * Runs Texture_FindFile in a fresh temporary folder that is made current for each test, with
 * texture files created under its Textures subfolder. Find returns the found path on success and
 * otherwise every queued message joined together, so one string checks either outcome.
 */
#include "engine/render/TextureFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/MessageQueue.h"
#include "platform/os/Paths.h"
#include "platform/os/WideText.h"

namespace {

namespace fs = std::filesystem;

class TextureFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and remove_all clears anything an aborted earlier
    // run left behind.
    m_Dir = fs::temp_directory_path() / ("quelm_texturefiles_" + std::to_string(getpid()));
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir / "Textures");
    m_OldFolder = GetCurrentDirectoryW();
    ASSERT_TRUE(SetCurrentDirectoryW(FromUtf8(m_Dir.string()).c_str()));
  }
  void TearDown() override {
    // The previous folder is made current again before the temporary one is removed.
    SetCurrentDirectoryW(m_OldFolder.c_str());
    fs::remove_all(m_Dir);
  }
  void Touch(const char* name) { std::ofstream(m_Dir / "Textures" / name) << "x"; }
  // The found path, or the queued message.
  std::string Find(const char16_t* name) {
    char16_t found[260] = u"unchanged";
    if (Texture_FindFile(m_Queue, name, found)) return ToUtf8(found);
    std::string all;
    // TakeFirst yields null once the queue is empty, and each taken text is released with
    // FreeText.
    while (char16_t* text = m_Queue.TakeFirst()) {
      all += ToUtf8(text);
      MessageQueue::FreeText(text);
    }
    return all;
  }

  fs::path m_Dir;
  WString m_OldFolder;
  MessageQueue m_Queue;
};

TEST_F(TextureFilesTest, SearchOrder) {
  Touch("Stone.png");
  EXPECT_EQ("Textures\\Stone.png", Find(u"Textures\\Stone"));
  Touch("Stone.bmp");
  // bmp comes before png in the search, so it wins once both files exist.
  EXPECT_EQ("Textures\\Stone.bmp", Find(u"Textures\\Stone.png")) << "the given extension plays no part";
  Touch("Stone.dds");
  EXPECT_EQ("Textures\\Stone.dds", Find(u"Textures\\Stone.png"));
  Touch("WOOD.JPG");
  // The returned path keeps the name as given with jpg appended, not the spelling on disk.
  EXPECT_EQ("Textures/wood.jpg", Find(u"Textures/wood")) << "found on disk without regard to case";
  EXPECT_EQ(0, m_Queue.Count());
}

TEST_F(TextureFilesTest, FailuresAreQueued) {
  const std::string folder = ToUtf8(GetCurrentDirectoryW());
  EXPECT_EQ("Texture_Load: \"Textures\\Missing\" could not be found with the extensions dds, bmp, png and jpg from the path \"" +
                folder + "\".",
            Find(u"Textures\\Missing"));
  const WString longName(256, u'a');
  const std::string expected = "Texture_Load: The filename \"" + ToUtf8(longName).substr(0, 200);
  EXPECT_EQ(expected, Find(longName.c_str()).substr(0, expected.size()));
}

}  // namespace
