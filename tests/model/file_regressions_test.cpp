// Damaged pattern files that once crashed or hung a reader, kept in data/fuzz/<generation>
// (each the block after the signature). Each must now be refused, leaving the pattern
// empty, or read into a sound pattern that saves and reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/file/xie.h"
#include "model/file/xie_old.h"
#include "model/pattern.h"
#include "tests/support/validate.h"

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int ReadAs(const std::string& generation, TPattern& pattern, const std::vector<uint8_t>& bytes) {
  if (generation == "v65") {
    std::vector<uint8_t> block(kSignatureV65, kSignatureV65 + 64);
    block.insert(block.end(), bytes.begin(), bytes.end());
    return LoadPatternBlock(pattern, block);
  }
  ByteReader r(bytes.data(), bytes.size());
  if (generation == "v63") return ReadPatternV63(pattern, r, 80.0f, 0.7f);
  return ReadPatternV50(pattern, r, {2000, 1, 1});
}

TEST(FileRegressions, DamagedFilesAreReadSafely) {
  const std::filesystem::path root = std::filesystem::path(QOLM_TEST_DATA) / "fuzz";
  int files = 0;
  for (const char* generation : {"v65", "v63", "v50"}) {
    const std::filesystem::path dir = root / generation;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      SCOPED_TRACE(entry.path().string());
      ++files;
      TPattern pattern;
      const int layer = ReadAs(generation, pattern, ReadAll(entry.path()));
      ASSERT_GE(layer, -1);
      ASSERT_LE(layer, 3);
      if (layer < 0) {
        EXPECT_TRUE(IsEmpty(pattern));
        continue;
      }
      EXPECT_TRUE(PatternIsValid(pattern));
      ByteWriter w;
      if (WritePatternFile(pattern, w)) {
        TPattern again;
        EXPECT_GE(LoadPatternBlock(again, w.data()), 0);
      }
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
