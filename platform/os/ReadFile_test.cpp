#include "platform/os/ReadFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/os/WideText.h"
#include "testing/FifoWatchdog.h"

namespace {

class ReadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/quelm_readfile_XXXXXX";
    m_Root = ::mkdtemp(name);
    std::filesystem::create_directories(m_Root + "/Folder");
    std::ofstream(m_Root + "/Media.bin", std::ios::binary) << std::string("ab\0cd", 5);
  }
  void TearDown() override { std::filesystem::remove_all(m_Root); }
  std::string m_Root;
};

}  // namespace

TEST_F(ReadFileTest, ReadsRegularFilesWithWindowsPathsAndMaxSize) {
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(FromUtf8(m_Root) + u"\\MEDIA.BIN", bytes));
  EXPECT_EQ(bytes, std::string("ab\0cd", 5));
  EXPECT_TRUE(ReadNativeFileBytes(m_Root + "/Media.bin", bytes, 5));
  EXPECT_FALSE(ReadNativeFileBytes(m_Root + "/Media.bin", bytes, 4));
  EXPECT_TRUE(bytes.empty());
  std::FILE* file = OpenFileForReading(FromUtf8(m_Root) + u"/media.bin");
  ASSERT_NE(file, nullptr);
  char first = 0;
  EXPECT_EQ(std::fread(&first, 1, 1, file), 1u);
  EXPECT_EQ(first, 'a');
  std::fclose(file);
}

// Nothing but a regular file is opened, and a FIFO without a writer is refused at once rather
// than waited on.
TEST_F(ReadFileTest, RefusesEverythingButRegularFiles) {
  FifoWatchdog fifo(m_Root + "/pipe.bin");
  ASSERT_TRUE(fifo.Made());
  for (const std::string path : {m_Root + "/pipe.bin", m_Root + "/Folder", std::string("/dev/null"),
                                 m_Root + "/missing.bin", std::string()}) {
    std::string bytes = "old";
    EXPECT_FALSE(ReadNativeFileBytes(path, bytes)) << path;
    EXPECT_TRUE(bytes.empty()) << path;
    std::FILE* file = OpenNativeFileForReading(path);
    EXPECT_EQ(file, nullptr) << path;
    if (file) std::fclose(file);
  }
  EXPECT_FALSE(fifo.Blocked());
}

// A file larger than the process can hold (here a sparse one, which costs no disk) is one that
// cannot be read: the reader says so instead of throwing out of its caller.
TEST_F(ReadFileTest, AFileTooLargeToHoldIsRefusedWithoutAThrow) {
  const std::string huge = "/dev/shm/quelm_readfile_huge_" + std::to_string(::getpid());
  std::ofstream(huge).close();
  std::error_code error;
  std::filesystem::resize_file(huge, uintmax_t(3) << 61, error);
  if (error) {
    std::filesystem::remove(huge);
    GTEST_SKIP() << "no sparse file of that size here: " << error.message();
  }
  std::string bytes = "old";
  bool read = true;
  EXPECT_NO_THROW(read = ReadNativeFileBytes(huge, bytes));
  std::filesystem::remove(huge);
  EXPECT_FALSE(read);
  EXPECT_TRUE(bytes.empty());
}
