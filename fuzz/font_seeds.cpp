// Writes the seed files of the stroke-font fuzz target into <dir>: small fonts in the
// file's layout (an index of ASCII entries, then glyph data), one with a GB2312 row, and
// the head of the font the program ships (its index only reaches the first glyphs).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// A font of entries glyphs; glyphs[e] are the byte pairs of entry e (empty: no pairs).
std::vector<uint8_t> Font(const std::vector<std::vector<uint8_t>>& glyphs) {
  std::vector<uint8_t> bytes(4 * glyphs.size(), 0);
  for (std::size_t e = 0; e < glyphs.size(); ++e) {
    const std::size_t offset = bytes.size();
    bytes[4 * e] = static_cast<uint8_t>(offset & 0xFF);
    bytes[4 * e + 1] = static_cast<uint8_t>((offset >> 8) & 0xFF);
    bytes[4 * e + 2] = static_cast<uint8_t>((offset >> 16) & 0xFF);
    bytes[4 * e + 3] = static_cast<uint8_t>(glyphs[e].size() / 2);
    bytes.insert(bytes.end(), glyphs[e].begin(), glyphs[e].end());
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const std::string shipped = argc > 2 ? argv[2] : "";
  // Two strokes: a V and a bar, with a closing pair.
  const std::vector<uint8_t> glyph = {10, 120, 64, 8, 118, 120, 0, 0, 30, 60, 98, 60, 0, 0};
  {
    std::vector<std::vector<uint8_t>> ascii(128);
    for (int c : {'0', '1', '2', '5', '9', 'A', 'z', '-', '.', '|'}) ascii[c] = glyph;
    Save(dir + "/ascii", Font(ascii));
  }
  {
    std::vector<std::vector<uint8_t>> withRow(128 + 94 * 40);
    withRow['A'] = glyph;
    withRow[128] = glyph;                            // the first hanzi
    withRow[128 + (0xD6 - 0xB0) * 94 + 0x2F] = glyph;  // one further down
    Save(dir + "/hanzi", Font(withRow));
  }
  Save(dir + "/empty_index", Font({{}, {}, glyph}));
  if (!shipped.empty()) {
    std::ifstream in(shipped, std::ios::binary);
    std::vector<uint8_t> head(std::istreambuf_iterator<char>(in), {});
    if (head.size() > 16384) head.resize(16384);
    Save(dir + "/shipped_head", head);
  }
  return 0;
}
