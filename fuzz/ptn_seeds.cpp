// Writes the motif-cell fuzz seeds into the folder given: 40 empty cells, and cells of every
// kind (two line lists, a stitch mark, a motif shape, a text) among empty ones.
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/chain.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/records.h"
#include "model/file/ptnfile.h"

namespace {

// Writes the encoded cells whole, with nothing cut off the front, because the fuzz target decodes
// its input from the first byte.
bool Save(const std::string& path, const std::vector<TMotifCell>& cells) {
  ByteWriter w;
  EncodeMotifCells(cells, w);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(w.data().data(), 1, w.data().size(), f) == w.data().size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = std::string(argv[1]) + "/";
  std::vector<TMotifCell> cells(kMotifCellCount);
  // Saved while the cells are still untouched; a failure here ends the run with 1 before kinds.ptn
  // is tried.
  if (!Save(dir + "empty.ptn", cells)) return 1;

  cells[0].shownWidth = cells[0].shownHeight = cells[0].contentWidth = cells[0].contentHeight = 200;
  TMotifCell& lines = cells[1];
  // The loop goes over pointers to the two list heads, so that *list is the cell's own head and
  // not a copy. Both lists get a line with the same three vertices.
  for (TLine** list : {&lines.lines, &lines.lines2}) {
    TLine* l = NewLine(*list, kLineNewColour);
    l->vertices = {TVertex{0, 0, kVertexCorner}, TVertex{300, 100, kVertexCorner}, TVertex{600, 0, 0}};
  }
  lines.shownWidth = lines.contentWidth = 600;
  lines.shownHeight = lines.contentHeight = 100;
  TDZ* mark = NewStitchMark(cells[20].stitchMarks);
  mark->diameter = 40;
  mark->flags |= kOutPen;
  cells[20].shownWidth = cells[20].shownHeight = 40;
  TMotif* motif = NewMotif(cells[2].motifs);
  // The chain closes by repeating its first point, so these four points make a triangle.
  motif->chain = NewPolyline({{0, 0}, {500, 0}, {250, 400}, {0, 0}});
  cells[2].shownWidth = cells[2].contentWidth = 500;
  cells[2].shownHeight = cells[2].contentHeight = 400;
  // Unlike the other filled cells, this one keeps the sizes a new cell starts with.
  TText* text = NewText(cells[3].texts);
  text->text = "QOLM";
  text->charWidth = text->charHeight = 400;
  return Save(dir + "kinds.ptn", cells) ? 0 : 1;
}
