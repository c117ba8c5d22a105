/*
 * Reflects marks, motifs, slots and stretches of lines about a straight axis, and rebuilds those
 * reflections for a base record or for one of its graded copies. Symmetry elements and lines take
 * the axis from a line's control points and store the result; piece elements take it from a fold
 * segment and may reflect a symmetry element's stored chain once more, so that chain has to be
 * current first. The per-size functions swap graded records in for the length of a call and then
 * put the base ones back, but the geometry they build stays until the next build. Reflecting
 * points overwrites the shared current rotation.
 */
#include "model/symmetry.h"

#include <algorithm>
#include <cmath>

#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/transform.h"
#include "model/stitchmark.h"

namespace {

// Stores an angle as the current rotation (also 0), cosine and sine computed in double.
void StoreAngle(float angle) {
  CurrentRotation() = {static_cast<float>(std::cos(static_cast<double>(angle))),
                       static_cast<float>(std::sin(static_cast<double>(angle)))};
}

// Graded copy k of a record chained through `graded`: the record reached by following the
// link k + 1 times; nullptr when the chain ends first or k is negative.
template <class T>
T* GradedCopy(T* record, int k) {
  if (record == nullptr || k < 0) return nullptr;
  T* copy = record;
  // k = 0 takes one step, so size 0 is the first record after the given one, not the given one
  // itself.
  for (int i = 0; i <= k && copy != nullptr; ++i) copy = copy->graded;
  return copy;
}

// Sets a reference back when the scope ends.
template <class T>
class Restore {
 public:
  explicit Restore(T& field) : field_(field), saved_(field) {}
  ~Restore() { field_ = saved_; }
  // A copy would write the saved value back a second time, possibly over a later change.
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& field_;
  T saved_;
};

void MirrorPointAboutAxis(float& x, float& y, TPointF a, TPointF b) {
  TPointF p{x, y};
  MirrorAboutAxis(std::span<TPointF>(&p, 1), a, b);
  x = p.x;
  y = p.y;
}

}  // namespace

// Turns the points about b until the axis lies level, flips them across it and turns them back.
// With b (0, 0) and a (0, 10), t is a quarter turn: (3, 4) turns to (4, -3), flips to (4, 3) and
// turns back to (-3, 4). RotatePoints takes no angle, so each turn needs its StoreAngle just
// before it.
void MirrorAboutAxis(std::span<TPointF> points, TPointF a, TPointF b) {
  const float t = SegmentAngle(b, a);
  StoreAngle(-t);
  RotatePoints(b, points);
  MirrorPoints(b, points, 1);
  StoreAngle(t);
  RotatePoints(b, points);
}

void MirrorChainAboutAxis(TPolyline* chain, TPointF a, TPointF b) {
  const float t = SegmentAngle(b, a);
  RotateChain(chain, b, -t);
  MirrorChainY(chain, b);
  RotateChain(chain, b, t);
}

bool AxisEnds(const TLine* axis, TPointF& a, TPointF& b) {
  if (axis == nullptr || axis->vertices.empty()) return false;
  // Only the first and last control points count, so a curved axis acts as the straight line
  // between its ends. When this returns false, a and b are not set.
  b = axis->vertices.front().Pt();
  a = axis->vertices.back().Pt();
  return true;
}

// ---------------------------------------------------------------------------------------
// Symmetry elements

void Rebuild(TSymElem& elem) {
  TPointF a, b;
  if (!AxisEnds(elem.axis, a, b)) return;
  StoreAngle(-SegmentAngle(b, a));
  switch (elem.master.Kind()) {
    case kKindStitchMark: {
      const TDZ* mark = elem.master.StitchMark();
      if (mark == nullptr) return;
      elem.x = mark->x;
      elem.y = mark->y;
      // The old chain is freed only once the master is known to exist; a missing master leaves the
      // element as it was.
      FreeChain(elem.chain);
      elem.chain = NewPolyline(mark->points);
      MirrorPointAboutAxis(elem.x, elem.y, a, b);
      MirrorChainAboutAxis(elem.chain, a, b);
      break;
    }
    case kKindMotif: {
      const TMotif* motif = elem.master.Motif();
      if (motif == nullptr) return;
      elem.x = motif->x;
      elem.y = motif->y;
      FreeChain(elem.chain);
      elem.chain = CopyChain(motif->chain);
      MirrorPointAboutAxis(elem.x, elem.y, a, b);
      MirrorChainAboutAxis(elem.chain, a, b);
      break;
    }
    case kKindSlot: {
      const TSlot* slot = elem.master.Slot();
      if (slot == nullptr) return;
      FreeChain(elem.chain);
      elem.chain = NewPolyline(slot->points);
      MirrorChainAboutAxis(elem.chain, a, b);
      break;
    }
    default: break;
  }
}

// Each false return comes before the position or chain is touched, and the axis is put back on
// every path, so a refused size leaves the element unchanged.
bool GradeToSize(int k, TSymElem& elem) {
  TLine* axis = GradedCopy(elem.axis, k);
  if (axis == nullptr) return false;
  Restore<TLine*> keepAxis(elem.axis);
  elem.axis = axis;
  TPointF a, b;
  if (!AxisEnds(axis, a, b)) return false;

  switch (elem.master.Kind()) {
    case kKindStitchMark: {
      const TDZ* mark = elem.master.StitchMark();
      const TDZ* copy = GradedCopy(mark, k);
      if (copy == nullptr) return false;
      elem.x = copy->x;
      elem.y = copy->y;
      FreeChain(elem.chain);
      elem.chain = NewPolyline(mark->points);
      // The base outline is shifted by the distance the copy moved, before mirroring: a mark at
      // (10, 5) with its copy at (12, 5) shifts by (2, 0). The outline itself is not scaled.
      MoveChain(elem.chain, {copy->x - mark->x, copy->y - mark->y});
      break;
    }
    case kKindMotif: {
      const TMotif* motif = elem.master.Motif();
      const TMotif* copy = GradedCopy(motif, k);
      if (copy == nullptr) return false;
      elem.x = copy->x;
      elem.y = copy->y;
      FreeChain(elem.chain);
      elem.chain = CopyChain(motif->chain);
      MoveChain(elem.chain, {copy->x - motif->x, copy->y - motif->y});
      break;
    }
    case kKindSlot:
      if (elem.master.Slot() == nullptr) return false;
      // Rebuild reads elem.axis, which is the graded axis here; the slot's own points are the base
      // ones for every size.
      Rebuild(elem);
      return true;
    default: return false;
  }
  MirrorPointAboutAxis(elem.x, elem.y, a, b);
  MirrorChainAboutAxis(elem.chain, a, b);
  return true;
}

// The element keeps its own chain; the caller owns the returned copy.
TPolyline* MirroredChain(TPointF a, TPointF b, const TSymElem& elem) {
  TPolyline* chain = CopyChain(elem.chain);
  MirrorChainAboutAxis(chain, a, b);
  return chain;
}

// ---------------------------------------------------------------------------------------
// Symmetry lines

void Rebuild(TSymLine& line) {
  TPointF a, b;
  if (!AxisEnds(line.axis, a, b)) return;
  StoreAngle(-SegmentAngle(b, a));
  std::span<const TPointF> master;
  if (const TSeamAllow* allowance = line.master.SeamAllow()) master = allowance->points;
  else if (const TLine* source = line.master.Line()) master = source->points;
  else return;
  const float length = PolylineLength(master);
  // The ends are fractions of the master's length, so they carry over to graded masters: 0.25 to
  // 0.75 is 50 to 150 on a length of 200, and 60 to 180 on 240. Non-finite values are replaced
  // first, because clamp would let a NaN through.
  const float from = std::clamp(FiniteOr(line.from, 0.0f), 0.0f, 1.0f);
  const float to = std::clamp(FiniteOr(line.to, 1.0f), 0.0f, 1.0f);
  std::vector<TPointF> stretch;
  SubPolyline(from * length, to * length, stretch, master);
  // The stretch is a separate vector, so mirroring it leaves the master's points alone.
  MirrorAboutAxis(stretch, a, b);
  line.points = std::move(stretch);
}

bool GradeToSize(TSymLine& line, int k) {
  TLine* axis = GradedCopy(line.axis, k);
  if (axis == nullptr) return false;
  Restore<TLine*> keepAxis(line.axis);
  line.axis = axis;
  switch (line.master.Kind()) {
    case kKindSeamAllow:
      if (line.master.SeamAllow() == nullptr) return false;
      Rebuild(line);
      return true;
    case kKindLine: {
      TLine* master = GradedCopy(line.master.Line(), k);
      if (master == nullptr) return false;
      Restore<TElemRef> keepMaster(line.master);
      // Only the record is exchanged; the kind stays, so Rebuild takes the line branch with the
      // graded line's points.
      line.master.record = master;
      Rebuild(line);
      return true;
    }
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------
// Slots and piece elements

TPolyline* MirroredPolygon(const TSlot& slot, TPointF a, TPointF b) {
  if (slot.points.empty()) return nullptr;
  TPolyline* chain = NewPolyline(slot.points);
  MirrorChainAboutAxis(chain, a, b);
  return chain;
}

void BuildMirror(TPieceElem& elem) {
  // Freed before any check, so the old outline does not outlast a missing fold or element.
  FreeChain(elem.chain);
  if (elem.foldSeg == nullptr || elem.foldSeg->working.size() < 2) return;
  // The last point is a and the first is b, the same order as in AxisEnds.
  const TPointF a = elem.foldSeg->working.back();
  const TPointF b = elem.foldSeg->working.front();
  switch (elem.element.Kind()) {
    case kKindStitchMark:
      if (const TDZ* mark = elem.element.StitchMark()) elem.chain = MirroredOutline(*mark, a, b);
      break;
    case kKindMotif:
      if (const TMotif* motif = elem.element.Motif()) elem.chain = MirroredShape(a, b, motif->chain);
      break;
    case kKindSlot:
      if (const TSlot* slot = elem.element.Slot()) elem.chain = MirroredPolygon(*slot, a, b);
      break;
    case kKindSymElem:
      if (const TSymElem* sym = elem.element.As<TSymElem>(kKindSymElem)) elem.chain = MirroredChain(a, b, *sym);
      break;
    default: break;  // point rows and other kinds are not folded
  }
}

void MirrorForSize(int k, TPieceElem& elem) {
  switch (elem.element.Kind()) {
    case kKindStitchMark: {
      const TDZ* mark = elem.element.StitchMark();
      TDZ* copy = GradedCopy(elem.element.StitchMark(), k);
      if (copy == nullptr) return;
      std::vector<TPointF> circle;
      NeedleCircle(circle, static_cast<int>(elem.flags & kElemOutputMask), mark->diameter);
      // The circle is made about the origin from the base mark's diameter, then moved to the
      // copy's position.
      MovePoints(circle, copy->x, copy->y);
      copy->points = std::move(circle);
      // BuildMirror reads elem.element, so the copy stands in for the base mark until this scope
      // ends. The fold segment is not exchanged.
      Restore<TElemRef> keep(elem.element);
      elem.element.record = copy;
      BuildMirror(elem);
      break;
    }
    case kKindMotif: {
      const TMotif* motif = elem.element.Motif();
      TMotif* copy = GradedCopy(elem.element.Motif(), k);
      if (copy == nullptr) return;
      TPolyline* shape = CopyChain(motif->chain);
      MoveChain(shape, {copy->x - motif->x, copy->y - motif->y});
      // The graded motif owns its chain, so the previous one is released before the moved copy of
      // the base shape takes its place.
      FreeChain(copy->chain);
      copy->chain = shape;
      Restore<TElemRef> keep(elem.element);
      elem.element.record = copy;
      BuildMirror(elem);
      break;
    }
    case kKindSlot:
    // No graded copy is looked up here: a symmetry element is folded with the chain it holds now,
    // so GradeToSize has to run on it first if the size's own shape is wanted.
    case kKindSymElem: BuildMirror(elem); break;
    default: break;
  }
}
