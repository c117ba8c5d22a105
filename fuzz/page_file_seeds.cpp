// Writes the page-file fuzz seeds, each without its signature, into <dir>/page_v65,
// page_v63, page_v50 and page_rusk (the folders must exist): an empty page, a page of every
// path kind with knife layouts, and small files of each older generation.
#include <cstdio>
#include <string>
#include <vector>

#include "model/pltc.h"
#include "tests/support/page_writers.h"

namespace {

// Drops the first kPageSignatureSize bytes, since the fuzz target puts a signature in front of its
// input itself. The file must be at least that long, or the unsigned subtraction wraps to a huge
// count.
bool Save(const std::string& path, const std::vector<uint8_t>& file) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const std::size_t n = file.size() - kPageSignatureSize;
  const bool ok = std::fwrite(file.data() + kPageSignatureSize, 1, n, f) == n;
  // fclose runs first, so the file is closed even after a short write, and a failed flush counts
  // as a failure too.
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> Written(const PLTC& page) {
  ByteWriter w;
  WritePageFile(page, w);
  return w.Take();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = std::string(argv[1]) + "/";
  PLTC page;
  page.FreePaths();
  bool ok = Save(dir + "page_v65/empty", Written(page));
  // Tool type and item id follow from the kind: kind 5 gets tool type 0 and item 2, kind 8 tool
  // type 3 and item 4.
  for (uint32_t kind = 1; kind <= 8; ++kind)
    AddPath(page, {{0, 0}, {100.0f * static_cast<float>(kind), 50}, {0, 80}}, kind, kind % 5,
            static_cast<int32_t>(kind / 2));
  AddPath(page, {}, kOutKindInner, kToolTypePen, 9, kOutHidden);
  AddPath(page, {{5, 5}}, kOutKindStitch, kToolTypePen, 9, kOutSelected | kOutNotDrawn);
  // Each layout goes in at the head of the list, so item 1 ends up before item 0.
  for (int i = 0; i < 2; ++i) {
    auto* k = new TKnifeLayout;
    k->itemId = i;
    k->rows = 2;
    k->step = {100, 0};
    k->next = page.knifeLayouts;
    page.knifeLayouts = k;
  }
  // Save stands before ok, so this seed is written even when an earlier one failed.
  ok = Save(dir + "page_v65/kinds", Written(page)) && ok;
  const std::vector<TOldPagePath> old = {
      {kOutKindOutline | 0x30, 1, {{0, 0}, {1000, 0}, {1000, 500}}},
      {kOutKindLabel | 0x20 | kOutSelected, 1, {{10, 10}}},
      {kOutKindInner | 0x10, 2, {}},
  };
  ok = Save(dir + "page_v63/paths", PageFileV63(old)) && ok;
  ok = Save(dir + "page_rusk/paths", PageFileRusk(old)) && ok;
  ok = Save(dir + "page_v50/records",
            PageFileV50({{0x2, 0x47, 1, 3, {{0, 0}, {40, 0}, {40, 40}, {0, 0}, {8, 8}}},
                         {0x1, 0x21, 2, 1, {{4, 4}}},
                         {0, 0x5, 2, 0, {}}})) && ok;
  return ok ? 0 : 1;
}
