/*
 * Creates, converts, mirrors, scales and grades two kinds of anchored record: marks, whose circle
 * is derived from position and diameter, and motifs, which carry their own shape chain. A mark's
 * points are absolute, so BuildOutline has to run after x, y or diameter changes; a motif's chain
 * must instead be transformed along with its anchor. Mirroring and scaling use a rotation shared
 * between calls: RotateChain sets it and RotatePoint applies it, so that order matters. MakeGraded
 * returns detached copies, which ShowGradedSize reaches only once the caller has hung them on the
 * base record's graded pointer.
 */
#include "model/stitchmark.h"

#include <algorithm>
#include <cmath>

#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/transform.h"
#include "model/elements.h"
#include "model/gradectl.h"

namespace {

// Mirrors p about the line through b and a: turned so that the line is horizontal, flipped
// through b, turned back. Leaves the current rotation at the line's direction b -> a.
void MirrorPointAboutLine(TPointF a, TPointF& p, TPointF b) {
  // With b (0,0), a (0,10) and p (3,4), the turn gives (4,-3), the flip (4,3) and the turn back
  // (-3,4).
  const float t = SegmentAngle(b, a);
  RotateChain(nullptr, b, -t);  // sets the rotation only
  RotatePoint(b, p);
  p.y = 2.0f * b.y - p.y;
  // RotatePoint uses the rotation set last, so the opposite angle must be set before p is turned
  // back.
  RotateChain(nullptr, b, t);
  RotatePoint(b, p);
}

// Shows or hides a record by setting or clearing bit 28.
template <class T>
void SetShown(T& record, bool shown) {
  if (shown)
    record.flags &= ~kFlagHidden;
  else
    record.flags |= kFlagHidden;
}

// Visibility of a record and its graded copies by display code (-1, -2, -3 or copy k).
template <class T>
void ShowGraded(T& record, int code) {
  // Code 1 with three copies hides the base and copies 0 and 2. A code that matches nothing, such
  // as -3 or an index past the last copy, hides every record.
  SetShown(record, code == -1);
  int k = 0;
  for (T* copy = record.graded; copy != nullptr; copy = copy->graded, ++k)
    SetShown(*copy, code == -2 || (code >= 0 && code == k));
}

// Moves p through the base point to size i; unmoved without a grading function.
TPointF GradedPosition(const TGradePoint& grade, TBasePoint& basePoint, int i, TPointF p) {
  if (grade) grade(basePoint, i, p);
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Stitch marks

TDZ* NewStitchMarkAt(TDZ*& head, TPointF p, TBasePoint* basePoint, bool cut, float diameter) {
  TDZ* mark = NewStitchMark(head);
  mark->flags = (mark->flags & ~kElemOutputMask) | (cut ? kOutFullCut : kOutPen);
  mark->x = p.x;
  mark->y = p.y;
  mark->diameter = diameter;
  mark->basePoint = basePoint;
  // Comes last because the outline is computed from the position and diameter stored above.
  BuildOutline(*mark);
  return mark;
}

void BuildOutline(TDZ& mark) {
  mark.points.clear();
  // The polygon is centred on the origin until MovePoints shifts it. A small diameter is raised
  // for the polygon only; the stored value stays as given.
  EllipsePolygon(mark.points, mark.diameter, mark.diameter);
  MovePoints(mark.points, mark.x, mark.y);
}

void RebuildCirclesAll(TDZ* list) {
  for (TDZ* mark = list; mark != nullptr; mark = mark->next) BuildOutline(*mark);
}

bool SetDiameter(TFixDist* fixDists, TDZ& mark, float diameter) {
  // NaN compares unequal to everything, so the equality test alone would let it through.
  if (!std::isfinite(diameter) || diameter == mark.diameter) return false;
  mark.diameter = diameter;
  BuildOutline(mark);
  for (TFixDist* rule = fixDists; rule != nullptr; rule = rule->next)
    if (rule->driven.StitchMark() == &mark) RebuildGuide(*rule);
  return true;
}

// Takes no rule list, so unlike SetDiameter it rebuilds no guides.
bool SetDiameterAll(TDZ* list, float diameter) {
  if (!std::isfinite(diameter)) return false;
  bool changed = false;
  for (TDZ* mark = list; mark != nullptr; mark = mark->next) {
    if (mark->diameter == diameter) continue;
    mark->diameter = diameter;
    BuildOutline(*mark);
    changed = true;
  }
  return changed;
}

int NeedleCircle(std::vector<TPointF>& out, int mode, float diameter) {
  out.clear();
  // Tested before the minimum is applied, which would otherwise turn 0 into a real hole.
  if (diameter == 0.0f) {
    out.push_back({0, 0});
    return 1;
  }
  // A diameter of 100 stays 100 in mode 1 but becomes 150 in mode 3.
  const float least = (mode >= 2 && mode <= 4) ? 150.0f : 40.0f;
  // A diameter that is not a number gets the least hole of its mode.
  const float d = std::isfinite(diameter) ? std::max(diameter, least) : least;
  return EllipsePolygon(out, d, d);
}

TMotif* ToMotif(TPointF reference, const TDZ& mark, const TPolyline* shape) {
  // A local empty head keeps the new record out of the caller's lists; the caller receives the
  // sole pointer.
  TMotif* unlinked = nullptr;
  TMotif* motif = NewMotif(unlinked);
  motif->flags = (motif->flags & ~kElemOutputMask) | (mark.flags & kElemOutputMask);
  motif->chain = CopyChain(shape);
  // The shape is drawn relative to reference: with reference (100,100) and the mark at (250,130),
  // it moves by (150,30).
  MoveChain(motif->chain, {mark.x - reference.x, mark.y - reference.y});
  motif->x = mark.x;
  motif->y = mark.y;
  motif->basePoint = mark.basePoint;
  motif->symAxis = mark.symAxis;
  return motif;
}

// Moves only the position; the points keep the old circle until BuildOutline is called.
void MirrorAboutLine(TPointF a, TDZ& mark, TPointF b) {
  TPointF p{mark.x, mark.y};
  MirrorPointAboutLine(a, p, b);
  mark.x = p.x;
  mark.y = p.y;
}

TPolyline* MirroredOutline(const TDZ& mark, TPointF a, TPointF b) {
  if (mark.points.empty()) return nullptr;
  TPolyline* chain = NewPolyline(mark.points);
  MirrorChainLine(a, b, chain);
  return chain;
}

TDZ* MakeGraded(const TDZ& mark, int count, const TGradePoint& grade) {
  if (mark.basePoint == nullptr || count <= 0) return nullptr;
  TListBuilder<TDZ> copies;  // freed should memory run out part way
  TDZ* last = nullptr;
  for (int i = 0; i < count; ++i) {
    TDZ* copy = copies.Add(new TDZ());
    copy->flags = mark.flags | kElemGraded;
    // Each size is graded from the base position, not from the previous copy, so offsets do not
    // accumulate.
    const TPointF p = GradedPosition(grade, *mark.basePoint, i, {mark.x, mark.y});
    copy->x = p.x;
    copy->y = p.y;
    // Links copy to copy only; the base mark is const, so its own graded pointer is left to the
    // caller.
    if (last != nullptr) last->graded = copy;
    last = copy;
  }
  return copies.Take();
}

void ShowGradedSize(TDZ& mark, int code) { ShowGraded(mark, code); }

// ---------------------------------------------------------------------------------------
// Motifs

TMotif* NewMotifAt(TMotif*& head, TPointF p, TBasePoint* basePoint, bool cut, TPolyline* shape) {
  TMotif* motif = NewMotif(head);
  motif->flags = (motif->flags & ~kElemOutputMask) | (cut ? kOutHalfCut : kOutPen);
  motif->x = p.x;
  motif->y = p.y;
  motif->chain = shape;
  motif->basePoint = basePoint;
  return motif;
}

// The motif's shape is not carried over, so converting back with ToMotif needs the shape supplied
// again.
TDZ* ToStitchMark(const TMotif& motif, float diameter) {
  TDZ* unlinked = nullptr;
  TDZ* mark = NewStitchMark(unlinked);
  mark->flags = (mark->flags & ~kElemOutputMask) | (motif.flags & kElemOutputMask);
  mark->x = motif.x;
  mark->y = motif.y;
  mark->diameter = diameter;
  mark->basePoint = motif.basePoint;
  mark->symAxis = motif.symAxis;
  BuildOutline(*mark);
  return mark;
}

void MirrorAboutLine(TPointF a, TMotif& motif, TPointF b) {
  TPointF p{motif.x, motif.y};
  MirrorPointAboutLine(a, p, b);
  motif.x = p.x;
  motif.y = p.y;
  // The chain holds its own coordinates, so it needs the same mirror as the anchor or the two
  // would drift apart.
  MirrorChainLine(a, b, motif.chain);
}

TPolyline* MirroredShape(TPointF a, TPointF b, const TPolyline* shape) {
  TPolyline* copy = CopyChain(shape);
  MirrorChainLine(a, b, copy);
  return copy;
}

void ScaleAbout(TMotif& motif, TPointF centre, float angle, TPointF factors) {
  TPointF p{motif.x, motif.y};
  // The factors act along axes turned by angle. For a quarter turn about (0,0) with factors (2,1),
  // the anchor (0,5) turns to (5,0), scales to (10,0) and turns back to (0,10).
  if (angle != 0.0f) {
    RotateChain(motif.chain, centre, -angle);
    RotatePoint(centre, p);
  }
  p.x = centre.x + (p.x - centre.x) * factors.x;
  p.y = centre.y + (p.y - centre.y) * factors.y;
  ScaleChain(centre, factors, motif.chain);
  if (angle != 0.0f) {
    RotateChain(motif.chain, centre, angle);
    RotatePoint(centre, p);
  }
  motif.x = p.x;
  motif.y = p.y;
}

TMotif* MakeGraded(const TMotif& motif, int count, const TGradePoint& grade) {
  if (motif.basePoint == nullptr || count <= 0) return nullptr;
  TListBuilder<TMotif> copies;  // freed should memory run out part way
  TMotif* last = nullptr;
  for (int i = 0; i < count; ++i) {
    TMotif* copy = copies.Add(new TMotif());
    copy->flags = motif.flags | kElemGraded;
    // Every copy gets its own chain; only the anchor below is graded, so the chain keeps the base
    // shape's coordinates.
    copy->chain = CopyChain(motif.chain);
    const TPointF p = GradedPosition(grade, *motif.basePoint, i, {motif.x, motif.y});
    copy->x = p.x;
    copy->y = p.y;
    if (last != nullptr) last->graded = copy;
    last = copy;
  }
  return copies.Take();
}

void ShowGradedSize(TMotif& motif, int code) { ShowGraded(motif, code); }
