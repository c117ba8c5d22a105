// CDIB: one device-independent bitmap in the packed form (info header, colour table and
// pixels in one block), loaded from a BMP file. It only decodes the layout; its users draw
// from the header and the pixel pointers. Every pointer lies inside the block, and the
// rows of an uncompressed image lie wholly inside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a BMP file's headers say of its image, read without its pixels.
struct TDibSize {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, top-down or not
  std::int32_t bitsPerPixel = 0;
};

class CDIB {
 public:
  CDIB();
  virtual ~CDIB();
  CDIB(const CDIB&) = delete;
  CDIB& operator=(const CDIB&) = delete;

  // Reads a BMP file; 1 on success. On failure the bitmap held before is kept.
  int Load(const char* path);
  // The image size and bit count of a BMP file from its headers alone, so that a file too
  // large to take can be refused before it is read: 1 read, 0 when the file cannot be
  // opened, -1 when it does not start with headers the class knows (Load may still refuse
  // a file that passes).
  static int ReadSize(const char* path, TDibSize& out);
  // Takes a packed bitmap block (info header first); 1 when its layout was understood and
  // fits the block, else 0: the block is released and the bitmap held before is kept.
  int Attach(std::vector<std::uint8_t> block);
  // Frees the blocks the object owns.
  void Free();

  // The first byte of the image row y counted from the top (0..height-1), or null.
  const std::uint8_t* Row(int y) const;
  std::size_t BlockSize() const { return block_.size(); }

  // Ownership flags.
  static constexpr std::uint32_t kOwnsHeader = 0x1;
  static constexpr std::uint32_t kOwnsPixels = 0x4;

  // Fields, in the order the class has always kept them.
  std::int32_t formatCode = 0;        // 0..14, see dib.cpp
  std::uint32_t ownership = 0;
  const std::uint8_t* header = nullptr;
  const std::uint8_t* pixels = nullptr;
  const std::uint8_t* coreColours = nullptr;  // 3-byte entries of a 12-byte header
  const std::uint8_t* colours = nullptr;      // 4-byte entries of a 40-, 108- or 124-byte header
  std::int32_t coloursUsed = 0;
  std::int32_t coloursImportant = 0;
  const std::uint32_t* masks = nullptr;       // red, green, blue (compression 3)
  std::int32_t width = 0;
  std::int32_t height = 0;                    // positive after loading
  std::int32_t planes = 1;
  std::int32_t bitsPerPixel = 1;
  std::int32_t bitsTimesPlanes = 1;
  std::int32_t imageSize = 0;
  std::int32_t pixelsPerMetreX = 10000;
  std::int32_t pixelsPerMetreY = 10000;
  std::int32_t stride = 0;
  const std::uint8_t* topRow = nullptr;
  std::int32_t rowStep = 0;
  std::uint32_t compression = 0;

 private:
  std::vector<std::uint8_t> block_;
  std::uint32_t maskCopy_[3] = {0, 0, 0};
};

// The colour (0x00BBGGRR) of pixel (x, y), y from the top, of an uncompressed bitmap of 1,
// 2, 4, 8, 16, 24 or 32 bits; black outside it or for another layout.
std::uint32_t DibPixel(const CDIB& dib, int x, int y);
