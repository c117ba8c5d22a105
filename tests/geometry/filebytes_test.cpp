/*
 * Checks a bounded file reader on real files in a temporary folder that is removed afterwards. A
 * read within the limit replaces the buffer's contents, while an absent path and one that exists
 * but is refused give different results.
 */
#include "geometry/filebytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TTempDir {
  fs::path path = fs::temp_directory_path() / ("filebytes_" + std::to_string(getpid()));
  TTempDir() { fs::create_directories(path); }
  ~TTempDir() { fs::remove_all(path); }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const fs::path p = path / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
};

}  // namespace

TEST(ReadFileBounded, ReadsWholeFilesAndRefusesWhatItMustNot) {
  TTempDir dir;
  std::vector<std::uint8_t> big(300000);
  // The i / 251 term keeps the pattern from repeating every 256 bytes, so a misplaced 4096-byte
  // block would show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  std::vector<std::uint8_t> bytes{1, 2, 3};  // replaced, not appended to

  EXPECT_EQ(ReadFileBounded(dir.Write("big", big), big.size(), bytes), TFileRead::kRead);
  EXPECT_EQ(bytes, big);
  EXPECT_EQ(ReadFileBounded(dir.Write("empty", {}), 10, bytes), TFileRead::kRead);
  EXPECT_TRUE(bytes.empty());

  // The limit is inclusive: the exact size was accepted above, one byte less is refused.
  EXPECT_EQ(ReadFileBounded(dir.Write("over", big), big.size() - 1, bytes), TFileRead::kUnreadable);
  EXPECT_EQ(ReadFileBounded((dir.path / "none").string(), 10, bytes), TFileRead::kMissing);
  EXPECT_EQ(ReadFileBounded(dir.path.string(), 1 << 20, bytes), TFileRead::kUnreadable);
  const std::string fifo = (dir.path / "fifo").string();
  // Opening a pipe for reading normally blocks until a writer appears, so a reader that opened it
  // could hang here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadFileBounded(fifo, 1 << 20, bytes), TFileRead::kUnreadable);  // never opened
}
