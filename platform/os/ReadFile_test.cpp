#include "platform/os/ReadFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/os/WideText.h"
#include "platform/os/testing/FileTestSupport.h"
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
  for (const std::string& path : {m_Root + "/pipe.bin", m_Root + "/Folder", std::string("/dev/null"),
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

// A file as its blocks come: its data as it is, and each hole the file system keeps (a sparse
// file's zeros, which take no disk) told by its length instead of read, wherever it lies: at
// the start, between data and at the end. A file without holes comes whole, also one that tells
// no size; one that cannot be opened gives nothing.
TEST_F(ReadFileTest, BlocksComeAsTheyAreReadAndHolesAreToldWithoutBeingRead) {
  const uint64_t gib = uint64_t(1) << 30;
  struct Written {
    uint64_t At;
    std::string Bytes;
  };
  const struct {
    const char* Name;
    std::vector<Written> Data;
    uint64_t Size;
    uint64_t Holes;
  } cases[] = {
      {"Middle.obj", {{0, std::string("v 1\0x", 5)}, {4 * gib, "mid"}, {8 * gib, "tail"}}, 8 * gib + 4, 2},
      {"Start.obj", {{gib, "end"}}, 2 * gib, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = m_Root + "/" + c.Name;
    {
      std::ofstream out(path, std::ios::binary);
      for (const Written& w : c.Data) {
        out.seekp(std::streamoff(w.At));
        out << w.Bytes;
      }
    }
    std::error_code error;
    std::filesystem::resize_file(path, c.Size, error);
    if (error) GTEST_SKIP() << "no sparse file of that size here: " << error.message();
    // Where the file system keeps no holes the file would be read as its gigabytes of zeros.
    const int fd = ::open(path.c_str(), O_RDONLY);
    const off_t firstHole = ::lseek(fd, 0, SEEK_HOLE);
    ::close(fd);
    if (firstHole < 0 || uint64_t(firstHole) >= c.Size) GTEST_SKIP() << "this file system keeps no holes";

    uint64_t at = 0, holes = 0, holeBytes = 0;
    bool asWritten = true, holeFirst = false;
    const uint64_t before = os_test::BytesReadByProcess();
    ASSERT_TRUE(ReadFileBlocks(
        FromUtf8(path),
        [&](std::string_view block) {
          for (const char byte : block) {  // each byte as written: zero where nothing was
            char expected = 0;
            for (const Written& w : c.Data)
              if (at >= w.At && at < w.At + w.Bytes.size()) expected = w.Bytes[size_t(at - w.At)];
            asWritten &= byte == expected;
            ++at;
          }
        },
        [&](uint64_t zeros) {
          holeFirst |= at == 0;
          ++holes;
          holeBytes += zeros;
          at += zeros;
        }));
    EXPECT_LT(os_test::BytesReadByProcess() - before, uint64_t(1) << 20);
    EXPECT_TRUE(asWritten);
    EXPECT_EQ(at, c.Size);
    EXPECT_EQ(holes, c.Holes);
    EXPECT_GT(holeBytes, c.Size - (uint64_t(4) << 20));
    EXPECT_EQ(holeFirst, c.Data[0].At > 0);
  }

  std::string bytes;
  uint64_t holes = 0;
  const auto data = [&](std::string_view block) { bytes.append(block); };
  const auto hole = [&](uint64_t) { ++holes; };
  ASSERT_TRUE(ReadFileBlocks(FromUtf8(m_Root) + u"/Media.bin", data, hole));
  EXPECT_EQ(bytes, std::string("ab\0cd", 5));
  // A file whose size the system does not tell (its own, under /proc) is read to its end.
  bytes.clear();
  ASSERT_TRUE(ReadFileBlocks(u"/proc/self/status", data, hole));
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
  EXPECT_EQ(holes, 0u);
  bytes.clear();
  EXPECT_FALSE(ReadFileBlocks(FromUtf8(m_Root) + u"/Folder", data, hole));
  EXPECT_FALSE(ReadFileBlocks(FromUtf8(m_Root) + u"/missing.bin", data, hole));
  EXPECT_TRUE(bytes.empty());
}
