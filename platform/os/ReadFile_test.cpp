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

// Zeros that a file system keeps as a hole at a file's end are not read, and their number is
// told; a hole with data after it is read as the zeros it holds, and a file without holes whole,
// also one that tells no size.
TEST_F(ReadFileTest, TheHoleAtAFilesEndIsNotReadButCounted) {
  const std::string head("v 1\0x", 5);
  const uint64_t big = uint64_t(8) << 30;
  const std::string sparse = m_Root + "/Sparse.obj", middle = m_Root + "/Middle.obj";
  std::ofstream(sparse, std::ios::binary) << head;
  std::error_code error;
  std::filesystem::resize_file(sparse, big, error);
  if (error) GTEST_SKIP() << "no sparse file of that size here: " << error.message();
  {
    std::ofstream out(middle, std::ios::binary);
    out << head;
    out.seekp(1 << 20);
    out << "tail";
  }
  std::string bytes;
  uint64_t zeros = 1;
  ASSERT_TRUE(ReadFileBytesBeforeHole(FromUtf8(m_Root) + u"/Media.bin", bytes, zeros));
  EXPECT_EQ(bytes, std::string("ab\0cd", 5));
  EXPECT_EQ(zeros, 0u);

  ASSERT_TRUE(ReadFileBytesBeforeHole(FromUtf8(sparse), bytes, zeros));
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  EXPECT_EQ(bytes.find_first_not_of('\0', head.size()), std::string::npos);  // the rest of a block
  EXPECT_LE(bytes.size(), size_t(1) << 20);
  EXPECT_EQ(bytes.size() + zeros, big);

  ASSERT_TRUE(ReadFileBytesBeforeHole(FromUtf8(middle), bytes, zeros));
  EXPECT_EQ(bytes, head + std::string((1 << 20) - head.size(), '\0') + "tail");
  EXPECT_EQ(zeros, 0u);

  // A file whose size the system does not tell (its own, under /proc) is read to its end.
  ASSERT_TRUE(ReadFileBytesBeforeHole(u"/proc/self/status", bytes, zeros));
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
  EXPECT_EQ(zeros, 0u);

  EXPECT_FALSE(ReadFileBytesBeforeHole(FromUtf8(m_Root) + u"/Folder", bytes, zeros));
  EXPECT_TRUE(bytes.empty());
}
