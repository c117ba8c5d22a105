// CDIB on BMP files written by ImageMagick (tests/platform/data) and on blocks built here,
// hostile ones included.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/dib.h"
#include "tests/support/platform/fakes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
std::string Data(const char* name) { return std::string(QOLM_TEST_DATA) + "/" + name; }

std::uint32_t Get32(const Bytes& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put16(Bytes& b, std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

// The same file stored top-down: negative height, rows in the opposite order.
Bytes TopDown(Bytes f) {
  std::uint32_t off = Get32(f, 10);
  std::int32_t w = static_cast<std::int32_t>(Get32(f, 18)), h = static_cast<std::int32_t>(Get32(f, 22));
  int bits = f[28];
  std::size_t stride = ((static_cast<std::size_t>(bits) * w + 31) / 32) * 4;
  Bytes rows(f.begin() + off, f.begin() + off + stride * h);
  for (int y = 0; y < h; ++y)
    std::memcpy(f.data() + off + y * stride, rows.data() + (h - 1 - y) * stride, stride);
  Put32(f, 22, static_cast<std::uint32_t>(-h));
  return f;
}

// The palette colour of pixel (x, y) of an image of 1 to 8 bits, as 0xRRGGBB.
std::uint32_t PaletteColour(const CDIB& d, int x, int y) {
  const std::uint8_t* row = d.Row(y);
  int bits = d.bitsPerPixel;
  int perByte = 8 / bits;
  int byte = row[x / perByte];
  int shift = 8 - bits * (x % perByte + 1);
  int index = (byte >> shift) & ((1 << bits) - 1);
  const std::uint8_t* e = d.colours + 4 * index;
  return static_cast<std::uint32_t>(e[2] << 16 | e[1] << 8 | e[0]);
}

// The colour of a pixel of a 24- or 32-bit image, as 0xRRGGBB.
std::uint32_t DirectColour(const CDIB& d, int x, int y) {
  const std::uint8_t* p = d.Row(y) + x * (d.bitsPerPixel / 8);
  return static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

struct FileCase {
  const char* file;
  int bits;
  int width;
  int stride;
  int format;
  int colours;
  std::uint32_t topLeft, bottomRight;
};

const FileCase kFiles[] = {
    {"bits1.bmp", 1, 9, 4, 0, 2, 0x000000, 0x000000},
    {"bits4.bmp", 4, 9, 8, 2, 16, 0xFF0000, 0x0000FF},
    {"bits8.bmp", 8, 40, 40, 4, 256, 0x000000, 0xFFFFFF},
    {"bits24.bmp", 24, 9, 28, 8, 0, 0xFF0000, 0x0000FF},
    {"bits32.bmp", 32, 9, 36, 9, 0, 0xFF0000, 0x0000FF},
};

class DibFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(DibFiles, ReadBottomUpAndTopDownAlike) {
  const FileCase& c = GetParam();
  TTempProgramFolder tmp;
  Bytes bottomUp = ReadFile(Data(c.file));
  ASSERT_GT(bottomUp.size(), 54u);
  WriteFile(tmp.File("td.bmp"), TopDown(bottomUp));
  for (const std::string& path : {Data(c.file), tmp.File("td.bmp")}) {
    SCOPED_TRACE(path);
    CDIB d;
    ASSERT_EQ(d.Load(path.c_str()), 1);
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, 5);
    EXPECT_EQ(d.bitsPerPixel, c.bits);
    EXPECT_EQ(d.stride, c.stride);
    EXPECT_EQ(d.formatCode, c.format);
    EXPECT_EQ(d.coloursUsed, c.colours);
    EXPECT_EQ(d.ownership, CDIB::kOwnsHeader);
    bool topDown = path != Data(c.file);
    EXPECT_EQ(d.rowStep, topDown ? d.stride : -d.stride);
    EXPECT_EQ(d.topRow, topDown ? d.pixels : d.pixels + 4 * d.stride);
    auto colour = [&](int x, int y) { return c.bits <= 8 ? PaletteColour(d, x, y) : DirectColour(d, x, y); };
    EXPECT_EQ(colour(0, 0), c.topLeft);
    EXPECT_EQ(colour(c.width - 1, 4), c.bottomRight);
    if (c.bits != 8) {
      EXPECT_EQ(colour(1, 1), 0xFFFFFFu);  // the white ground
    }
    // Every row lies inside the block.
    EXPECT_LE(d.pixels + static_cast<std::ptrdiff_t>(d.stride) * 5, d.header + d.BlockSize());
  }
}

INSTANTIATE_TEST_SUITE_P(ImageMagick, DibFiles, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::to_string(info.param.bits) + "bits"; });

TEST(Dib, TheMasksOfAVersion5HeaderComeFromInsideIt) {
  // ImageMagick's 32-bit file: a 124-byte header with compression 3 and its masks inside;
  // the pixels follow the header directly.
  Bytes f = ReadFile(Data("bits32.bmp"));
  CDIB d;
  ASSERT_EQ(d.Load(Data("bits32.bmp").c_str()), 1);
  ASSERT_NE(d.masks, nullptr);
  EXPECT_EQ(d.masks[0], 0xFF0000u);
  EXPECT_EQ(d.masks[1], 0xFF00u);
  EXPECT_EQ(d.masks[2], 0xFFu);
  EXPECT_EQ(d.pixels - d.header, static_cast<std::ptrdiff_t>(Get32(f, 10) - 14));
}

// A packed block: info header of the size, then table, masks and pixel bytes as asked.
Bytes Block(std::uint32_t headerSize, std::int32_t w, std::int32_t h, int bits, std::uint32_t comp = 0,
            std::int32_t used = 0, std::size_t extra = 0) {
  Bytes b(headerSize, 0);
  Put32(b, 0, headerSize);
  if (headerSize == 12) {
    Put16(b, 4, static_cast<std::uint16_t>(w));
    Put16(b, 6, static_cast<std::uint16_t>(h));
    Put16(b, 8, 1);
    Put16(b, 10, static_cast<std::uint16_t>(bits));
  } else if (headerSize >= 40) {
    Put32(b, 4, static_cast<std::uint32_t>(w));
    Put32(b, 8, static_cast<std::uint32_t>(h));
    Put16(b, 12, 1);
    Put16(b, 14, static_cast<std::uint16_t>(bits));
    Put32(b, 16, comp);
    Put32(b, 32, static_cast<std::uint32_t>(used));
  }
  b.resize(b.size() + extra, 0);
  return b;
}

TEST(Dib, LayoutsOfTheHeaderKinds) {
  // 24 bits 3 wide: stride 12; 1 bit 33 wide: stride 8.
  CDIB a;
  ASSERT_EQ(a.Attach(Block(40, 3, 2, 24, 0, 0, 24)), 1);
  EXPECT_EQ(a.stride, 12);
  EXPECT_EQ(a.imageSize, 24);
  ASSERT_EQ(a.Attach(Block(40, 33, 2, 1, 0, 0, 8 + 16)), 1);
  EXPECT_EQ(a.stride, 8);
  EXPECT_EQ(a.coloursUsed, 2);
  // 16 colours stored: the pixels start 64 bytes after the header.
  ASSERT_EQ(a.Attach(Block(40, 4, 1, 8, 0, 16, 64 + 4)), 1);
  EXPECT_EQ(a.pixels - a.header, 40 + 64);
  EXPECT_EQ(a.coloursImportant, 16);
  // 16 bits: masks after a 40-byte header choose 5-6-5; without compression 5-5-5.
  Bytes b = Block(40, 2, 1, 16, 3, 0, 12 + 4);
  Put32(b, 40, 0xF800);
  Put32(b, 44, 0x7E0);
  Put32(b, 48, 0x1F);
  ASSERT_EQ(a.Attach(b), 1);
  EXPECT_EQ(a.formatCode, 7);
  EXPECT_EQ(a.pixels - a.header, 52);
  ASSERT_EQ(a.Attach(Block(40, 2, 1, 16, 0, 0, 4)), 1);
  EXPECT_EQ(a.formatCode, 6);
  // The old core header: 3-byte colour entries.
  ASSERT_EQ(a.Attach(Block(12, 8, 1, 4, 0, 0, 16 * 3 + 4)), 1);
  EXPECT_NE(a.coreColours, nullptr);
  EXPECT_EQ(a.colours, nullptr);
  EXPECT_EQ(a.pixels - a.header, 12 + 48);
  // Run-length data has no rows: its stored size must fit, 0 means the rest.
  ASSERT_EQ(a.Attach(Block(40, 100, 100, 8, 1, 0, 1024 + 10)), 1);
  EXPECT_EQ(a.formatCode, 5);
  EXPECT_EQ(a.imageSize, 10);
  EXPECT_EQ(a.topRow, nullptr);
}

TEST(Dib, HostileHeadersAreRefusedAndTheOldBitmapStays) {
  struct Case {
    const char* name;
    Bytes block;
  } cases[] = {
      {"shorter than 12 bytes", Bytes(11, 0)},
      {"header size 64", Block(64, 4, 4, 24, 0, 0, 64)},
      {"header cut off", [] { Bytes b = Block(40, 4, 4, 24); b.resize(30); return b; }()},
      {"huge colour count", Block(40, 4, 4, 8, 0, 0x7FFFFFFF, 64)},
      {"negative colour count", Block(40, 4, 4, 8, 0, -1, 64)},
      {"colour table past the block", Block(40, 4, 1, 8, 0, 256, 100)},
      {"rows past the block", Block(40, 4, 5000, 24, 0, 0, 64)},
      {"lowest height", Block(40, 4, INT_MIN, 24, 0, 0, 64)},
      {"zero width", Block(40, 0, 4, 24, 0, 0, 64)},
      {"negative width", Block(40, -4, 4, 24, 0, 0, 64)},
      {"zero height", Block(40, 4, 0, 24, 0, 0, 64)},
      {"width beyond any stride", Block(40, 0x7FFFFFFF, 1, 32, 0, 0, 64)},
      {"masks past the block", Block(40, 1, 1, 16, 3, 0, 4)},
      {"unknown bit count", Block(40, 4, 4, 7, 0, 0, 64)},
      {"JPEG without its data", [] { Bytes b = Block(40, 4, 4, 0, 4); Put32(b, 20, 1000); return b; }()},
      {"image size past the block", [] { Bytes b = Block(40, 1, 1, 24, 0, 0, 4); Put32(b, 20, 100); return b; }()},
      {"no planes", [] { Bytes b = Block(40, 1, 1, 24, 0, 0, 4); Put16(b, 12, 0); return b; }()},
  };
  CDIB d;
  ASSERT_EQ(d.Load(Data("bits24.bmp").c_str()), 1);
  const std::uint8_t* row = d.Row(0);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(d.Attach(std::move(c.block)), 0);
    EXPECT_EQ(d.width, 9);
    EXPECT_EQ(d.Row(0), row);
    EXPECT_EQ(DirectColour(d, 0, 0), 0xFF0000u);
  }
}

TEST(Dib, LoadChecksTheFileHeaderAndKeepsTheOldBitmapOnFailure) {
  TTempProgramFolder tmp;
  Bytes good = ReadFile(Data("bits24.bmp"));
  Bytes zeroSize = good;
  Put32(zeroSize, 2, 0);  // allowed by the format: the block is the rest of the file
  Bytes tooLong = good;
  Put32(tooLong, 2, static_cast<std::uint32_t>(good.size() + 1));
  Bytes notBm = good;
  notBm[0] = 'X';
  Bytes cut(good.begin(), good.end() - 20);
  Bytes cutZero = cut;
  Put32(cutZero, 2, 0);
  Bytes exact = good;  // the scanning tool's form: the size without the file header
  Put32(exact, 2, static_cast<std::uint32_t>(good.size() - 14));
  struct Case {
    const char* name;
    const Bytes& bytes;
    int result;
  } cases[] = {{"stored size 0", zeroSize, 1}, {"stored size beyond the file", tooLong, 0},
               {"not BM", notBm, 0},           {"cut short", cut, 0},
               {"cut short, size 0", cutZero, 0}, {"size without the file header", exact, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(tmp.File("f.bmp"), c.bytes);
    CDIB d;
    ASSERT_EQ(d.Load(Data("bits8.bmp").c_str()), 1);
    EXPECT_EQ(d.Load(tmp.File("f.bmp").c_str()), c.result);
    EXPECT_EQ(d.width, c.result ? 9 : 40);
  }
  CDIB d;
  EXPECT_EQ(d.Load(nullptr), 0);
  EXPECT_EQ(d.Load(tmp.File("missing.bmp").c_str()), 0);
  EXPECT_EQ(d.header, nullptr);
  EXPECT_EQ(d.planes, 1);
  EXPECT_EQ(d.pixelsPerMetreX, 10000);
}

// The headers alone give the size and bit count of what Load takes, and of a file whose
// pixels are not there at all; a file that is no BMP, or one cut inside its info header, is
// told apart from one that cannot be opened.
TEST(Dib, ReadSizeReadsTheHeadersAlone) {
  TTempProgramFolder tmp;
  Bytes good = ReadFile(Data("bits1.bmp"));
  Bytes headersOnly(good.begin(), good.begin() + 54);
  Put32(headersOnly, 18, 2000000000u);
  Bytes topDown = TopDown(good);
  Bytes core(26, 0);  // a 12-byte header of 300 x 200 at 4 bits
  core[0] = 'B', core[1] = 'M';
  Put32(core, 14, 12);
  Put16(core, 18, 300);
  Put16(core, 20, 200);
  Put16(core, 22, 1);
  Put16(core, 24, 4);
  Bytes notBm = good;
  notBm[0] = 'X';
  Bytes cut(good.begin(), good.begin() + 40);
  CDIB loaded;
  ASSERT_EQ(loaded.Load(Data("bits1.bmp").c_str()), 1);
  const struct {
    const char* name;
    const Bytes& bytes;
    int result;
    std::int64_t width, height;
    int bits;
  } cases[] = {
      {"as Load sees it", good, 1, loaded.width, loaded.height, 1},
      {"top-down", topDown, 1, loaded.width, loaded.height, 1},
      {"headers without pixels", headersOnly, 1, 2000000000, loaded.height, 1},
      {"a 12-byte header", core, 1, 300, 200, 4},
      {"not BM", notBm, -1, 0, 0, 0},
      {"cut in the info header", cut, -1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(tmp.File("f.bmp"), c.bytes);
    TDibSize size;
    ASSERT_EQ(CDIB::ReadSize(tmp.File("f.bmp").c_str(), size), c.result);
    if (c.result != 1) continue;
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    EXPECT_EQ(size.bitsPerPixel, c.bits);
  }
  TDibSize size;
  EXPECT_EQ(CDIB::ReadSize(tmp.File("missing.bmp").c_str(), size), 0);
  EXPECT_EQ(CDIB::ReadSize(nullptr, size), 0);
}

}  // namespace
