/*
 * Places chosen stretches of lines, stitch marks and motifs on the graded copies by rules of their
 * own. PrepareGrading turns a control's fractions into control-point indices, or records nearest
 * master points and offsets, and flags held points on the base line. ApplyGrading reads those
 * fields back, clears the flags and walks the graded lists, overwriting positions and then
 * stretching the blend zones. What is stored between the two calls must stay untouched, and the
 * base line must keep its number of control points. The rest manages the control lists and their
 * guide chains.
 */
#include "model/gradectl.h"

#include <cmath>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "model/series.h"

// ---------------------------------------------------------------------------------------
// Lists

TShared* NewShared(TShared*& list) {
  auto* segment = new TShared;
  AppendToList(list, segment);
  return segment;
}

TFixDist* NewFixDist(TFixDist*& list) {
  auto* rule = new TFixDist;
  AppendToList(list, rule);
  return rule;
}

// The delete depends on the unlink succeeding: a segment that this list does not hold may still be
// linked elsewhere, so it is left alone.
int RemoveShared(TShared*& list, TShared* segment) {
  if (segment == nullptr || UnlinkFromList(list, segment) == 0) return 0;
  delete segment;
  return 1;
}

int RemoveFixDist(TFixDist* rule, TFixDist*& list) {
  if (rule == nullptr || UnlinkFromList(list, rule) == 0) return 0;
  delete rule;
  return 1;
}

void FreeSharedList(TShared*& list) { FreeList(list); }
void FreeFixDistList(TFixDist*& list) { FreeList(list); }

// Reads next before the delete, so a caller can free a run of rules by passing the result back in
// until it is null.
TFixDist* DeleteFixDist(TFixDist* rule) {
  if (rule == nullptr) return nullptr;
  TFixDist* next = rule->next;
  delete rule;
  return next;
}

// ---------------------------------------------------------------------------------------
// Guides

void RebuildGuide(TShared& segment) {
  // Freed before the line is looked at, so a segment without a line keeps no outdated guide.
  FreeChain(segment.guide);
  if (segment.line == nullptr) return;
  const auto& f = segment.fraction;
  segment.guide = SplitByFractions(segment.line->points, f[0], f[1], f[2], f[3]);
}

void RebuildGuide(TFixDist& rule) {
  FreeChain(rule.guide);
  if (TDZ* mark = rule.driven.StitchMark()) {
    rule.guide = NewPolyline(mark->points);
  } else if (TMotif* motif = rule.driven.Motif()) {
    rule.guide = CopyChain(motif->chain);
  } else if (TLine* line = rule.driven.Line(); line != nullptr && !LeftOutOfGrading(rule)) {
    const auto& f = rule.fraction;
    rule.guide = SplitByFractions(line->points, f[0], f[1], f[2], f[3]);
  }
}

// ---------------------------------------------------------------------------------------
// Grading

namespace {

// The second index lies above the third, so loops over the held stretch run zero times, SetFlag
// from 1 to 0 touches nothing, and RangesFit refuses the set.
constexpr std::array<int32_t, 4> kEmptyRanges{1, 1, 0, 0};

// Both ends are included, and the range is clipped to the vector, so indices that do not suit the
// line cannot write outside it.
void SetFlag(std::vector<TVertex>& v, int first, int last, uint32_t bit, bool on) {
  const int n = static_cast<int>(v.size());
  for (int i = std::max(first, 0); i <= last && i < n; ++i) {
    if (on) v[i].flags |= bit;
    else v[i].flags &= ~bit;
  }
}

// The blend-zone anchors B, C, E, F of the indices on a line of count control points.
struct TAnchors {
  int b = 0, c = 0, e = 0, f = 0;
};

// The outer anchors lie one point outside the blend zones, the inner ones on the ends of the held
// stretch: indices 3, 5, 8, 10 on 14 points give 2, 5, 8, 11. Where the line has no point further
// out, its end point serves.
TAnchors AnchorIndices(const std::array<int32_t, 4>& i, int count) {
  TAnchors a;
  a.b = std::max(i[0] - 1, 0);
  a.c = i[1];
  a.e = i[2];
  a.f = i[3] + 1 < count ? i[3] + 1 : i[3];
  return a;
}

// Indices usable on an array of count points: in order and inside it.
bool RangesFit(const std::array<int32_t, 4>& i, int count) {
  return i[0] >= 0 && i[0] <= i[1] && i[1] <= i[2] && i[2] <= i[3] && i[3] < count;
}

// Re-maps the blend zones of a copy's points from the base anchors.
void StretchBlendZones(std::span<TVertex> points, const std::array<int32_t, 4>& i, const TAnchors& a,
                       const std::array<TPointF, 4>& old, const TStretchPointRange& stretch) {
  // Calling an empty std::function would throw std::bad_function_call.
  if (!stretch) return;
  // With indices 3, 5, 8, 10 this moves points 3 and 4, and the next call moves 9 and 10. Points 5
  // and 8 stay out because they are anchors and already placed.
  if (i[0] < i[1]) stretch(points, i[0], i[1], a.b, a.c, old[0], old[1]);
  if (i[2] < i[3]) stretch(points, i[2] + 1, i[3] + 1, a.e, a.f, old[2], old[3]);
}

// p moved away from anchor so that its distance grows by d; unchanged when d is 0 or p lies
// on the anchor (within 0.01 on both axes).
TPointF Lengthen(TPointF p, TPointF anchor, float d) {
  if (d == 0) return p;
  const float dx = p.x - anchor.x;
  const float dy = p.y - anchor.y;
  if (std::fabs(dx) < 0.01f && std::fabs(dy) < 0.01f) return p;
  const float len = SqrtF(dx * dx + dy * dy);
  // Written as a negated comparison so that a NaN length leaves here too.
  if (!(len > 0)) return p;
  // With p at (3, 4), the anchor at the origin and d = 5, the length is 5 and p goes to (6, 8). A
  // negative d pulls p towards the anchor, and beyond it once its size exceeds the length.
  return {FiniteOr(p.x + dx / len * d, p.x), FiniteOr(p.y + dy / len * d, p.y)};
}

TPointF Add(TPointF a, TPointF b) { return {a.x + b.x, a.y + b.y}; }
TPointF Sub(TPointF a, TPointF b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

std::array<int32_t, 4> FractionsToIndices(const TLine& line, const std::array<float, 4>& fraction,
                                          const TIndexAtFraction& indexAtFraction) {
  const int count = static_cast<int>(line.vertices.size());
  if (count == 0 || !indexAtFraction) return kEmptyRanges;
  const float length = PolylineLength(line.points);
  std::array<int32_t, 4> i{};
  // The first two indices round forward and the last two backward, so the ranges take in only
  // control points lying between the fractions.
  for (int k = 0; k < 4; ++k) i[k] = indexAtFraction(fraction[k], length, k < 2, line);
  if (!RangesFit(i, count)) return kEmptyRanges;
  // Keeps the line's end points out of the blend zones so that they can be the outer anchors: 0,
  // 3, 6, 9 on ten points becomes 1, 3, 6, 8. An empty zone is left as it is, and the held stretch
  // may then reach the end.
  if (i[0] == 0 && i[1] > 0) i[0] = 1;
  if (i[3] == count - 1 && i[2] < i[3]) i[3] -= 1;
  return i;
}

void PrepareGrading(TShared& segment, const TIndexAtFraction& indexAtFraction) {
  if (segment.line == nullptr) {
    segment.index = kEmptyRanges;
    return;
  }
  segment.index = FractionsToIndices(*segment.line, segment.fraction, indexAtFraction);
  SetFlag(segment.line->vertices, segment.index[0], segment.index[3], kVertexHeldShared, true);
}

void ApplyGrading(TShared& segment, int count, const TGradePoint& grade,
                  const TStretchPointRange& stretch) {
  TLine* line = segment.line;
  if (line == nullptr) return;
  const auto& i = segment.index;
  // Done before the range check, so the hold is released even when nothing is graded. It must see
  // the same indices that PrepareGrading flagged.
  SetFlag(line->vertices, i[0], i[3], kVertexHeldShared, false);
  const int n = static_cast<int>(line->vertices.size());
  if (!RangesFit(i, n)) return;
  const TAnchors a = AnchorIndices(i, n);
  const std::array<TPointF, 4> old{line->vertices[a.b].Pt(), line->vertices[a.c].Pt(),
                                   line->vertices[a.e].Pt(), line->vertices[a.f].Pt()};
  TLine* copy = line->graded;
  for (int k = 0; k < count && copy != nullptr; ++k, copy = copy->graded) {
    auto& v = copy->vertices;
    if (static_cast<int>(v.size()) != n) continue;  // not a copy of this line's points
    // Without a base point the held points stay where the copy has them, but the blend zones are
    // still fitted to them.
    if (segment.basePoint != nullptr && grade) {
      for (int j = i[1]; j <= i[2]; ++j) {
        TPointF p = v[j].Pt();
        grade(*segment.basePoint, k, p);
        v[j].x = p.x;
        v[j].y = p.y;
      }
    }
    // Must follow the loop above: the inner anchors are held points and need their final place on
    // this copy.
    StretchBlendZones(v, i, a, old, stretch);
  }
}

bool LeftOutOfGrading(const TFixDist& rule) {
  return rule.fileWords.has_value() && rule.driven.Kind() == kKindLine;
}

void PrepareGrading(TFixDist& rule, const TIndexAtFraction& indexAtFraction) {
  // Emptied before the early return, so a rule that can no longer be graded does not reuse the
  // anchors of an earlier run.
  rule.anchors.clear();
  rule.offsets.clear();
  rule.index = kEmptyRanges;
  const TLine* master = rule.master;
  if (master == nullptr || master->vertices.empty() || LeftOutOfGrading(rule)) return;
  auto hold = [&](TPointF p) {
    const int a = NearestVertexIndex(master->vertices, p);
    if (a < 0 || a >= static_cast<int>(master->vertices.size())) return;
    rule.anchors.push_back(a);
    // Pushed together with the anchor so that one index serves both arrays. A point at (12, 5)
    // whose nearest master point is (10, 5) stores the offset (2, 0).
    rule.offsets.push_back(Sub(p, master->vertices[a].Pt()));
  };
  if (TDZ* mark = rule.driven.StitchMark()) {
    hold({mark->x, mark->y});
  } else if (TMotif* motif = rule.driven.Motif()) {
    hold({motif->x, motif->y});
  } else if (TLine* line = rule.driven.Line()) {
    rule.index = FractionsToIndices(*line, rule.fraction, indexAtFraction);
    const auto& i = rule.index;
    SetFlag(line->vertices, i[0], i[3], kVertexHeldFixDist, true);
    for (int k = i[1]; k <= i[2]; ++k) hold(line->vertices[k].Pt());
  }
}

void ApplyGrading(TFixDist& rule, const TSizeSeries& series, const TStretchPointRange& stretch) {
  const TLine* master = rule.master;
  if (master == nullptr) return;
  const int count = series.count;
  // The master copy's anchor point of held point h, or false when it has no such point.
  auto anchorOf = [&](const TLine& masterCopy, size_t h, TPointF& out) {
    if (h >= rule.anchors.size() || h >= rule.offsets.size()) return false;
    const int a = rule.anchors[h];
    if (a < 0 || a >= static_cast<int>(masterCopy.vertices.size())) return false;
    out = masterCopy.vertices[a].Pt();
    return true;
  };

  if (TLine* line = rule.driven.Line()) {
    const auto& i = rule.index;
    SetFlag(line->vertices, i[0], i[3], kVertexHeldFixDist, false);
    const int n = static_cast<int>(line->vertices.size());
    if (!RangesFit(i, n)) return;
    const TAnchors a = AnchorIndices(i, n);
    const std::array<TPointF, 4> old{line->vertices[a.b].Pt(), line->vertices[a.c].Pt(),
                                     line->vertices[a.e].Pt(), line->vertices[a.f].Pt()};
    const TLine* m = master->graded;
    TLine* copy = line->graded;
    // Both graded lists advance together, so copy k of the line is measured from copy k of the
    // master; the shorter list ends the walk.
    for (int k = 0; k < count && m != nullptr && copy != nullptr;
         ++k, m = m->graded, copy = copy->graded) {
      auto& v = copy->vertices;
      if (static_cast<int>(v.size()) != n) continue;
      const float d = SumIncrementsFromBase(rule.note, series, k);
      for (int j = i[1]; j <= i[2]; ++j) {
        TPointF anchor;
        // Anchors were stored from i[1] on, so control point j has entry j - i[1].
        const size_t h = static_cast<size_t>(j - i[1]);
        if (!anchorOf(*m, h, anchor)) continue;
        // An offset of (2, 0) with d = 0.5 puts the point 2.5 to the right of the master copy's
        // anchor.
        const TPointF p = Lengthen(Add(anchor, rule.offsets[h]), anchor, d);
        v[j].x = p.x;
        v[j].y = p.y;
      }
      StretchBlendZones(v, i, a, old, stretch);
    }
    return;
  }

  // A stitch mark or motif: its graded copies' positions.
  auto place = [&](float& x, float& y, const TLine& m, int k) {
    TPointF anchor;
    // A mark or motif has one held point, entry 0. Without it the copy keeps its position.
    if (!anchorOf(m, 0, anchor)) return;
    const float d = SumIncrementsFromBase(rule.note, series, k);
    const TPointF p = Lengthen(Add(anchor, rule.offsets[0]), anchor, d);
    x = p.x;
    y = p.y;
  };
  const TLine* m = master->graded;
  if (TDZ* mark = rule.driven.StitchMark()) {
    TDZ* copy = mark->graded;
    for (int k = 0; k < count && m != nullptr && copy != nullptr; ++k, m = m->graded, copy = copy->graded)
      place(copy->x, copy->y, *m, k);
  } else if (TMotif* motif = rule.driven.Motif()) {
    TMotif* copy = motif->graded;
    for (int k = 0; k < count && m != nullptr && copy != nullptr; ++k, m = m->graded, copy = copy->graded)
      place(copy->x, copy->y, *m, k);
  }
}
