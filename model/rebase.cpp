// Parts of another base size brought to a size of their own series.
#include "model/rebase.h"

#include <vector>

#include "geometry/list.h"
#include "geometry/transform.h"
#include "model/basepoint.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "model/propagate.h"
#include "model/series.h"

namespace {

// Copy k of a stitch mark or motif; none past the chain's end.
template <class T>
const T* CopyAt(const T& record, int k) {
  const T* copy = k >= 0 ? record.graded : nullptr;
  for (int i = 0; i < k && copy != nullptr; ++i) copy = copy->graded;
  return copy;
}

// Every record of the list that is graded has copy k.
template <class T, class F>
bool AllHave(const T* list, int k, F&& copyAt) {
  for (const T* r = list; r != nullptr; r = r->next)
    if (r->graded != nullptr && copyAt(*r, k) == nullptr) return false;
  return true;
}

}  // namespace

int IndexOfSize(const TSizeSeries& series, int size) {
  if (!RangeValid(series)) return -1;
  TSizeSeries counted;
  CopySeriesValues(series, counted);
  counted.count = SizeCount(series);
  for (int i = 0; i < counted.count; ++i)
    if (SizeAt(counted, i) == size) return i;
  return -1;
}

void TakeCopiesAt(TPart& part, int k) {
  for (TLine* list : {part.outlineLines, part.innerLines})
    for (TLine* l = list; l != nullptr; l = l->next)
      if (const TLine* copy = GradedCopyAt(*l, k); copy != nullptr && !copy->vertices.empty())
        l->vertices = copy->vertices;
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
    if (const TDZ* copy = CopyAt(*m, k)) {
      m->x = copy->x;
      m->y = copy->y;
    }
  for (TMotif* m = part.motifs; m != nullptr; m = m->next)
    if (const TMotif* copy = CopyAt(*m, k)) {
      MoveChain(m->chain, {copy->x - m->x, copy->y - m->y});
      m->x = copy->x;
      m->y = copy->y;
    }
}

bool TakeSizeAsBase(TPart& part, int k) {
  const auto lineAt = [](const TLine& l, int i) { return GradedCopyAt(l, i); };
  const auto markAt = [](const TDZ& m, int i) { return CopyAt(m, i); };
  const auto motifAt = [](const TMotif& m, int i) { return CopyAt(m, i); };
  if (!AllHave(part.outlineLines, k, lineAt) || !AllHave(part.innerLines, k, lineAt) ||
      !AllHave(part.stitchMarks, k, markAt) || !AllHave(part.motifs, k, motifAt))
    return false;
  // The base points after the main one move with their parents: all are placed from where
  // they stand now, before any moves.
  const TBasePoint* root = part.basePoints;
  std::vector<TPointF> places;
  for (const TBasePoint* b = root; b != nullptr; b = b->next) {
    TPointF p{b->x, b->y};
    if (b != root && b->parent != nullptr) {
      for (const TBasePoint* l = b->parent; l != nullptr; l = l->parent)
        if (static_cast<int>(l->factors.size()) <= k) return false;
      p = GradedAlongAxis(*root, *b->parent, k, p);
    }
    places.push_back(p);
  }

  TakeCopiesAt(part, k);
  std::size_t i = 0;
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next, ++i) {
    b->x = places[i].x;
    b->y = places[i].y;
    std::vector<TPointF>().swap(b->factors);
    std::vector<TPointF>().swap(b->displacements);
  }
  return true;
}

bool BringToSize(TPattern& read, int counted, int size) {
  TSizeSeries& series = read.series;
  const int k = IndexOfSize(series, size);
  if (k < 0) return false;
  if (HasGradedCopies(read)) {
    // The file keeps its copies but not the factors the base points move by.
    if (counted != SizeCount(series)) return false;
    series.count = counted;
    series.flags |= kSeriesHasGraded;
    RestoreGradingFactors(read);
  } else {
    series.count = 0;
    if (!Grade(read)) return false;
  }
  if (series.count != SizeCount(series)) return false;
  for (TPart* p = &read.first; p != nullptr; p = p->next)
    if (!TakeSizeAsBase(*p, k)) return false;
  const TBaseGlyph glyph = [](TBasePoint& b) { BuildGlyph(b); };
  for (TPart* p = &read.first; p != nullptr; p = p->next) RebuildKeepingMainBase(*p, series, read.pieces, glyph);
  for (TPiece* pc = read.pieces; pc != nullptr; pc = pc->next) RebuildIfDirty(*pc);
  return true;
}
