// The BMP writer, read back by our own decoder and by ImageMagick, and the preview's
// properties.
#include "scantool/cbmpedit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/scantool/dib_support.h"
#include "tests/support/platform/fakes.h"

namespace {

// Builds packed bitmaps with MakeDib, has WriteDibFile store them in a temporary program folder,
// and judges each file three ways: its raw header fields through ReadAll and U32, a load into
// CDIB, and the text Identify gets from the external identify command. Refused writes are checked
// by their 0 result. The preview test needs no file: it hands a bitmap to ShowDib and compares
// PropertiesText.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The bytes are promoted to int, so the top one is made unsigned first: 0x80 or more shifted by
  // 24 would not fit an int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// What ImageMagick's identify says of a file: "width height depth".
std::string Identify(const std::string& path) {
  const std::string cmd = "identify -format '%w %h %z' '" + path + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return "";
  char buf[128] = {};
  const std::size_t n = fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  return std::string(buf, n);
}

TEST(DibFile, HeaderOffsetsAndSizes) {
  TTempProgramFolder folder;
  struct Row {
    const char* name;
    std::vector<std::uint8_t> dib;
    // The 14-byte file header, the 40-byte info header and 4 bytes per table entry or mask: 54 + 2
    // * 4 = 62 for 1 bit, 54 + 3 * 4 = 66 for the masks.
    std::uint32_t bitsAt;
    // The depth is per channel, so 24 and 32 bits both read as 8.
    const char* identified;
  } rows[] = {
      {"1 bit, two colours", MakeDib(37, 11, 1), 62, "37 11 1"},
      {"8 bits", MakeDib(5, 3, 8), 54 + 1024, "5 3 8"},
      {"24 bits, no table", MakeDib(7, 4, 24), 54, "7 4 8"},
      {"32-bit bit fields, three masks", MakeDib(6, 2, 32, 10000, 0x55, 3), 66, "6 2 8"},
  };
  for (const Row& r : rows) {
    const std::string path = folder.File("out.bmp");
    ASSERT_EQ(WriteDibFile(path, r.dib), 1) << r.name;
    const std::vector<std::uint8_t> file = ReadAll(path);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32(file, 2), file.size()) << r.name;
    EXPECT_EQ(U32(file, 10), r.bitsAt) << r.name;
    CDIB back;
    EXPECT_EQ(back.Load(path.c_str()), 1) << r.name;
    EXPECT_EQ(Identify(path), r.identified) << r.name;
  }
}

TEST(DibFile, TopDownAndBottomUpWriteTheSameBytesCountAndShortBlocksAreRefused) {
  TTempProgramFolder folder;
  ASSERT_EQ(WriteDibFile(folder.File("up.bmp"), MakeDib(9, 5, 8)), 1);
  ASSERT_EQ(WriteDibFile(folder.File("down.bmp"), MakeDib(9, -5, 8)), 1);
  EXPECT_EQ(ReadAll(folder.File("up.bmp")).size(), ReadAll(folder.File("down.bmp")).size());

  std::vector<std::uint8_t> cut = MakeDib(9, 5, 8);
  cut.resize(cut.size() - 1);
  EXPECT_EQ(WriteDibFile(folder.File("cut.bmp"), cut), 0);
  // A missing file also reads as empty.
  EXPECT_TRUE(ReadAll(folder.File("cut.bmp")).empty()) << "nothing written";
  EXPECT_EQ(WriteDibFile(folder.File("no/such/folder/x.bmp"), MakeDib(2, 2, 1)), 0);
}

TEST(Preview, PropertiesInKilobytesAndDotsPerInch) {
  struct Row {
    int ppm;
    // 11811 * 0.0254 is 299.9994, so 299 shows that the fraction is cut, not rounded.
    const char* want;
  } rows[] = {{11811, "1K\n299 x 299"}, {10000, "1K\n254 x 254"}};
  for (const Row& r : rows) {
    CBmpEdit preview;
    std::vector<std::uint8_t> dib = MakeDib(1024, 10, 1, r.ppm);
    // biSizeImage: 10 rows of 128 bytes.
    dib[20] = 0x00;
    // Little-endian 0x0500 is 1280 bytes, shown as 1K.
    dib[21] = 0x05;
    ASSERT_EQ(preview.ShowDib(dib), 1);
    EXPECT_EQ(preview.PropertiesText(), r.want);
  }
  CBmpEdit empty;
  EXPECT_FALSE(empty.HasImage());
  EXPECT_EQ(empty.ShowDib(std::vector<std::uint8_t>(12, 0)), 0) << "not a bitmap";
}

}  // namespace
