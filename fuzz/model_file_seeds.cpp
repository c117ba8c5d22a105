// Writes the seed files of the pattern-file fuzz targets, each without its signature, into
// <dir>/v65, <dir>/v63 and <dir>/v50 (the folders must exist): the every-kind fixture
// ungraded and graded and a few small patterns in the current generation, and the files the
// older readers' tests are built on.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/file/xie.h"
#include "model/grade.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/model/old_file_writers.h"
#include "tests/support/pattern_builder.h"

namespace {

bool Save(const std::string& path, const uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

bool Seed(const std::string& dir, const char* name, TPattern& p) {
  ByteWriter w;
  if (!WritePatternFile(p, w)) return false;
  return Save(dir + "/v65/" + name, w.data().data() + 64, w.size() - 64);
}

bool Seed(const std::string& dir, const char* name, const std::vector<uint8_t>& bytes) {
  return Save(dir + "/" + name, bytes.data(), bytes.size());
}

// The block without its signature.
std::vector<uint8_t> Block(TPattern& p) {
  ByteWriter w;
  if (!WritePatternFile(p, w)) return {};
  return std::vector<uint8_t>(w.data().begin() + 64, w.data().end());
}

void PatchU32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where the bytes of v first stand in a block (its size when nowhere).
std::size_t FindFloat(const std::vector<uint8_t>& bytes, float v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  return static_cast<std::size_t>(std::search(bytes.begin(), bytes.end(), b, b + 4) - bytes.begin());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace old_files;
  const std::string dir = argc > 1 ? argv[1] : ".";
  bool ok = true;
  {
    EveryKind fx;
    ok &= Seed(dir, "every_kind", fx.pattern);
    Grade(fx.pattern);
    fx.pattern.series.flags |= kSeriesSaveGraded;
    ok &= Seed(dir, "every_kind_graded", fx.pattern);
  }
  {
    TPattern p;
    ok &= Seed(dir, "empty", p);
    PatternBuilder(p).Part(1).Line({{0, 0}, {100, 0}, {100, 100}}).BasePoint({0, 0});
    ok &= Seed(dir, "two_parts", p);
  }
  {
    // Size ranges at and past the 1000 sizes a series may have, without a count: the
    // header (after the preview count and its pairs) holds smallest, largest and step at
    // bytes 9, 11 and 13.
    TPattern p;
    p.series.smallest = 10;
    p.series.largest = 1009;
    p.series.step = 1;
    p.series.base = 500;
    std::vector<uint8_t> block = Block(p);
    ok &= !block.empty() && Seed(dir, "v65/range_1000_sizes", block);
    if (block.size() > 18) {
      const uint32_t pairs = block[0] | (block[1] << 8) | (block[2] << 16) | (uint32_t{block[3]} << 24);
      const std::size_t header = 4 + 8 * static_cast<std::size_t>(pairs);
      block[header + 11] = 0x60;  // largest 60000
      block[header + 12] = 0xEA;
      ok &= Seed(dir, "v65/range_59991_sizes", block);
    }
  }
  {
    // References whose kind word names no table (a dimension's anchor, a slot's source)
    // and an empty dimension text.
    EveryKind fx;
    fx.dim->ratio = 4321.25f;
    fx.slot->from = 0.0123457f;
    fx.dim->text.clear();
    std::vector<uint8_t> block = Block(fx.pattern);
    const std::size_t dim = FindFloat(block, 4321.25f);
    const std::size_t slot = FindFloat(block, 0.0123457f);
    if (dim + 40 <= block.size() && slot >= 4 && slot < block.size()) {
      PatchU32(block, dim + 36, 0xC8);
      PatchU32(block, slot - 4, 0xC8);
      ok &= Seed(dir, "v65/unknown_reference_kinds", block);
    } else {
      ok = false;
    }
  }
  {
    // Seam-allowance controls stored falling, as an earlier version left them when it
    // reversed their line.
    TPattern p;
    PatternBuilder b(p);
    b.Part(1).BasePoint({0, 0}).Line({{0, 0}, {1000, 0}, {1000, 1000}}).SeamAllow();
    TSeamAllow* sa = b.CurrentPart().seamAllows;
    if (sa != nullptr) {
      sa->positions = {1.0f, 0.5f, 0.0f};
      sa->widths = {-200, -300, -400};
      ok &= Seed(dir, "falling_seam_controls", p);
    } else {
      ok = false;
    }
  }
  ok &= Seed(dir, "v63/two_parts", WriteV63(TwoParts()));
  ok &= Seed(dir, "v63/graded_sizes", WriteV63(FullV63()));
  for (int version : {1, 2}) {
    V63File f = TwoParts();
    f.version = version;
    ok &= Seed(dir, version == 1 ? "v63/no_trailer" : "v63/short_trailer", WriteV63(f));
  }
  ok &= Seed(dir, "v50/plain", WriteV50(V50File{}));
  {
    V50File f;  // a range of 29,991 sizes without a count
    f.smallest = 10;
    f.largest = 30000;
    f.step = 1;
    f.base = 100;
    ok &= Seed(dir, "v50/range_without_count", WriteV50(f));
  }
  ok &= Seed(dir, "v50/full", WriteV50(FullV50()));
  {
    V50File f;
    f.parts[0].outline = Square();
    f.parts[0].outline[0].row = true;
    f.parts[0].outline[0].rowRec.kind = 1;
    f.parts[0].outline[0].rowRec.spacing = 50;
    ok &= Seed(dir, "v50/row_by_spacing", WriteV50(f));
  }
  if (!ok) std::fprintf(stderr, "could not write every seed under %s\n", dir.c_str());
  return ok ? 0 : 1;
}
