#include "model/file/readfinish.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_map>

#include "model/basepoint.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "model/propagate.h"
#include "model/series.h"

bool CoordFits(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxFileCoord; }

bool VerticesFit(std::span<const TVertex> vertices) {
  return std::all_of(vertices.begin(), vertices.end(),
                     [](const TVertex& v) { return CoordFits(v.x) && CoordFits(v.y); });
}

float ReadFinite(ByteReader& r) {
  const float f = r.F32();
  if (!std::isfinite(f)) {
    r.Fail();
    return 0.0f;
  }
  return f;
}

int32_t BoundBackupNumber(int32_t stored) {
  return stored >= -1 && stored <= kMaxBackupNumber ? stored : -1;
}

bool ReadPerSizeBytes(ByteReader& r, int count, std::vector<uint8_t>& out) {
  if (count <= 0) return true;
  if (!r.Fits(static_cast<uint64_t>(count), 1)) return false;
  out.resize(static_cast<std::size_t>(count));
  return r.Raw(out.data(), out.size());
}

bool SizeFieldsFit(const TSizeSeries& series) {
  // The range is checked even without a count: grading would take its size count from it.
  if (series.count < 0 || series.count > kMaxSizeCount || !RangeValid(series)) return false;
  if (series.count == 0) return true;
  return series.count == SizeCount(series) && series.current >= 0 &&
         series.current < series.count;
}

// Each point is walked once: a walk stops at a point already known to reach a root, and
// meeting a point of the current walk is a cycle.
bool BaseParentsAcyclic(const TPattern& pattern) {
  enum : uint8_t { kOnPath = 1, kDone = 2 };
  std::unordered_map<const TBasePoint*, uint8_t> state;
  std::vector<const TBasePoint*> path;
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next) {
    for (const TBasePoint* b = p->basePoints; b != nullptr; b = b->next) {
      path.clear();
      for (const TBasePoint* a = b; a != nullptr; a = a->parent) {
        auto [it, fresh] = state.emplace(a, kOnPath);
        if (!fresh) {
          if (it->second == kOnPath) return false;
          break;
        }
        path.push_back(a);
      }
      for (const TBasePoint* a : path) state[a] = kDone;
    }
  }
  return true;
}

namespace {

// One kind of a part: base lists and graded list. Each copy of graded may be linked once;
// walking from every record that nothing links must then reach every linked copy, or some
// copies form a loop.
template <class T>
bool GradedChainsSound(std::initializer_list<const T*> bases, const T* graded) {
  std::unordered_map<const T*, int> links;  // graded copy -> records linking it
  for (const T* c = graded; c != nullptr; c = c->next) links.emplace(c, 0);
  auto link = [&](const T* r) {
    if (r->graded == nullptr) return true;
    auto it = links.find(r->graded);
    return it != links.end() && ++it->second == 1;
  };
  for (const T* head : bases)
    for (const T* r = head; r != nullptr; r = r->next)
      if (!link(r)) return false;
  std::size_t linked = 0;
  for (const T* c = graded; c != nullptr; c = c->next) {
    if (!link(c)) return false;
  }
  for (const auto& [copy, n] : links) linked += n > 0 ? 1 : 0;
  std::size_t reached = 0;
  auto walk = [&](const T* r) {
    for (const T* c = r->graded; c != nullptr; c = c->graded) ++reached;
  };
  for (const T* head : bases)
    for (const T* r = head; r != nullptr; r = r->next) walk(r);
  for (const T* c = graded; c != nullptr; c = c->next)
    if (links[c] == 0) walk(c);
  return reached == linked;
}

}  // namespace

bool GradedChainsSound(const TPattern& pattern) {
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next) {
    if (!GradedChainsSound<TLine>({p->outlineLines, p->innerLines}, p->gradedLines) ||
        !GradedChainsSound<TDZ>({p->stitchMarks}, p->gradedStitchMarks) ||
        !GradedChainsSound<TMotif>({p->motifs}, p->gradedMotifs))
      return false;
  }
  return true;
}

int FinishPatternRead(TPattern& pattern) {
  // The first part is the pattern's own and always on layer 3.
  pattern.first.flags = (pattern.first.flags & ~kPartLayerMask) | 3u;
  // Segments may join across pieces: all pieces are cleaned together.
  DropDanglingElementsAll(pattern.pieces);
  DropDanglingElements(pattern.first, pattern.pieces);
  for (TPart* p = pattern.first.next; p != nullptr; p = p->next) {
    if (p->Layer() > 2) SetLayer(*p, 0);  // its size labels take layer 0's colour
    DropDanglingElements(*p, pattern.pieces);
  }
  const TBaseGlyph glyph = [](TBasePoint& b) { BuildGlyph(b); };
  int layer = 3;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    RenumberBasePoints(*p, glyph);
    RebuildKeepingMainBase(*p, pattern.series, pattern.pieces, glyph);
    if (!IsEmpty(*p)) layer = std::min(layer, p->Layer());
  }
  for (TPiece* pc = pattern.pieces; pc != nullptr; pc = pc->next) RebuildIfDirty(*pc);
  if (HasGradedCopies(pattern)) {
    pattern.series.flags |= kSeriesHasGraded;
  } else {
    pattern.series.flags &= ~kSeriesHasGraded;
  }
  // The lowest layer with something on it: loose lines taken out of a part (layer 3) do not
  // hide the parts they came from.
  return layer;
}
