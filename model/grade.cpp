#include "model/grade.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/offset.h"
#include "geometry/smooth.h"
#include "model/basepoint.h"
#include "model/features.h"
#include "model/kindxform.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "model/pointrow.h"
#include "model/queries.h"
#include "model/series.h"
#include "model/stitchmark.h"
#include "model/symmetry.h"

namespace {

constexpr uint32_t kPieceForOutput = 0x100000u;

void GradeThrough(TBasePoint& basePoint, int size, TPointF& p) { GradePoint(basePoint, size, p); }

const TGradePoint& GradeFunction() {
  static const TGradePoint grade = GradeThrough;
  return grade;
}

// Appends a next-linked chain to the end of a list.
template <class T>
void AppendChain(T*& head, T*& tail, T* chain) {
  if (chain == nullptr) return;
  if (tail == nullptr) {
    for (tail = head; tail != nullptr && tail->next != nullptr; tail = tail->next) {}
  }
  if (tail == nullptr) head = chain;
  else tail->next = chain;
  for (tail = chain; tail->next != nullptr; tail = tail->next) {}
}

// The chord of an axis line: its first and last control points. False without points.
bool AxisChord(const TLine* axis, TPointF& a, TPointF& b) {
  if (axis == nullptr || axis->vertices.empty()) return false;
  a = axis->vertices.front().Pt();
  b = axis->vertices.back().Pt();
  return true;
}

// Copy k of the axis line; the axis itself when it has no copies (it is then the same at
// every size); nullptr when its chain ends before k.
const TLine* AxisAtSize(const TLine* axis, int k) {
  if (axis->graded == nullptr) return axis;
  const TLine* c = axis->graded;
  for (int i = 0; i < k && c != nullptr; ++i) c = c->graded;
  return c;
}

template <class T>
void MirrorCopies(T& element, int count) {
  T* copy = element.graded;
  for (int k = 0; k < count && copy != nullptr; ++k, copy = copy->graded) {
    TPointF a, b;
    if (!AxisChord(AxisAtSize(element.symAxis, k), a, b)) break;
    MirrorAboutLine(a, *copy, b);
  }
}

// Every coordinate that grading turns, mirrors or moves in the base elements, visited in
// one fixed order: lines' control points, stitch-mark centres, size labels, notches,
// motifs with their shapes, texts and base points.
template <class F>
void VisitBaseCoordinates(TPart& part, F&& f) {
  for (TLine* list : {part.outlineLines, part.innerLines}) {
    for (TLine* l = list; l != nullptr; l = l->next) {
      for (TVertex& v : l->vertices) {
        f(v.x);
        f(v.y);
      }
    }
  }
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) {
    f(m->x);
    f(m->y);
  }
  for (TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next) {
    f(s->x);
    f(s->y);
    f(s->angle);
  }
  for (TNotch* n = part.notches; n != nullptr; n = n->next) {
    f(n->x);
    f(n->y);
  }
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) {
    f(m->x);
    f(m->y);
    for (TPolyline* c = m->chain; c != nullptr; c = c->next) {
      for (TPointF& p : c->points) {
        f(p.x);
        f(p.y);
      }
    }
  }
  for (TText* t = part.texts; t != nullptr; t = t->next) {
    f(t->x);
    f(t->y);
  }
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) {
    f(b->x);
    f(b->y);
    f(b->angle);
  }
}

std::vector<float> SaveBaseCoordinates(TPart& part) {
  std::vector<float> saved;
  VisitBaseCoordinates(part, [&](float& v) { saved.push_back(v); });
  return saved;
}

void RestoreBaseCoordinates(TPart& part, const std::vector<float>& saved) {
  size_t n = 0;
  VisitBaseCoordinates(part, [&](float&) { ++n; });
  if (n != saved.size()) return;  // the lists changed shape: nothing to put back
  size_t i = 0;
  VisitBaseCoordinates(part, [&](float& v) { v = saved[i++]; });
}

// Shape of every graded motif := the base motif's shape moved to the copy's anchor.
void PlaceGradedMotifShapes(TPart& part) {
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) {
    for (TMotif* c = m->graded; c != nullptr; c = c->graded) {
      FreeChain(c->chain);
      c->chain = CopyChain(m->chain);
      MoveChain(c->chain, {c->x - m->x, c->y - m->y});
    }
  }
}

// The polyline an element reference reads, for writing: a seam allowance's or symmetry
// line's points, a line's rendered points, a piece segment's working points (piece) or cut
// points.
std::vector<TPointF>* MutablePolyline(const TElemRef& ref, bool working) {
  if (ref.record == nullptr) return nullptr;
  switch (ref.Kind()) {
    case kKindSeamAllow: return &ref.SeamAllow()->points;
    case kKindSymLine: return &ref.SymLine()->points;
    case kKindLine: return &ref.Line()->points;
    case kKindPieceSeg: return working ? &ref.PieceSeg()->working : &ref.PieceSeg()->cut;
    default: return nullptr;
  }
}

// Keeps the points from arc length `length` on, the first replaced by t.
void CutStartAt(std::vector<TPointF>& points, float length, TPointF t) {
  std::vector<TPointF> rest;
  const float total = PolylineLength(points);
  if (SubPolyline(length, total, rest, points) < 2) rest.assign({t, points.back()});
  rest.front() = t;
  points = std::move(rest);
}

template <class T, class F>
bool AllToSize(T* list, F&& f) {
  for (T* e = list; e != nullptr; e = e->next) {
    if (!f(*e)) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Graded copies

void GradeLines(TPart& part, int count) {
  TLine* tail = nullptr;
  for (TLine* list : {part.outlineLines, part.innerLines}) {
    for (TLine* l = list; l != nullptr; l = l->next) {
      TLine* copies = MakeGraded(*l, count, GradeFunction());
      if (copies == nullptr) continue;
      l->graded = copies;
      AppendChain(part.gradedLines, tail, copies);
    }
  }
}

void GradeStitchMarks(TPart& part, int count) {
  TDZ* tail = nullptr;
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) {
    TDZ* copies = MakeGraded(*m, count, GradeFunction());
    if (copies == nullptr) continue;
    m->graded = copies;
    AppendChain(part.gradedStitchMarks, tail, copies);
  }
}

TPointF GradedAlongAxis(const TBasePoint& root, int size, TPointF p) { return GradedAlongAxis(root, root, size, p); }

TPointF GradedAlongAxis(const TBasePoint& root, const TBasePoint& point, int size, TPointF p) {
  // Turned so that the axis lies along x, moved, and turned back, as GradePart turns the part.
  const double angle = root.angle;
  const TPointF centre{root.x, root.y};
  const auto turn = [&](TPointF q, double by) {
    const double c = std::cos(by), s = std::sin(by);
    const double dx = q.x - centre.x, dy = q.y - centre.y;
    return TPointF{static_cast<float>(centre.x + dx * c - dy * s), static_cast<float>(centre.y + dx * s + dy * c)};
  };
  RotationSaver rotation;  // a link off its axis turns through the shared rotation
  if (angle != 0) p = turn(p, -angle);
  GradePointTurned(point, size, p, centre, root.angle);
  if (angle != 0) p = turn(p, angle);
  return p;
}

bool UngradeAlongAxis(const TBasePoint& root, int size, TPointF& p) { return UngradeAlongAxis(root, root, size, p); }

bool UngradeAlongAxis(const TBasePoint& root, const TBasePoint& point, int size, TPointF& p) {
  // The grading moves a point affinely: a Newton step from p solves it, a second one takes
  // up the first one's rounding. The differences are taken over kReach, far enough for
  // floats at pattern sizes.
  constexpr float kReach = 1000.0f;
  const TPointF target = p;
  TPointF q = p;
  for (int pass = 0; pass < 2; ++pass) {
    const TPointF g = GradedAlongAxis(root, point, size, q);
    const TPointF gx = GradedAlongAxis(root, point, size, {q.x + kReach, q.y});
    const TPointF gy = GradedAlongAxis(root, point, size, {q.x, q.y + kReach});
    const double a = (static_cast<double>(gx.x) - g.x) / kReach, c = (static_cast<double>(gx.y) - g.y) / kReach;
    const double b = (static_cast<double>(gy.x) - g.x) / kReach, d = (static_cast<double>(gy.y) - g.y) / kReach;
    const double det = a * d - b * c;
    if (!std::isfinite(det) || std::abs(det) < 1e-6) return false;
    const double ex = static_cast<double>(target.x) - g.x, ey = static_cast<double>(target.y) - g.y;
    q.x = static_cast<float>(q.x + (d * ex - b * ey) / det);
    q.y = static_cast<float>(q.y + (a * ey - c * ex) / det);
  }
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  p = q;
  return true;
}

namespace {

// The grading of one record put into a graded part: its copies (MakeGraded) bound to the
// record's base point in the frame of the part's root axis, or at the places given, one a
// size.
template <class T>
T* GradedCopiesOf(const TPart& part, const T& record, int count, std::span<const TPointF> places) {
  const TBasePoint* root = part.basePoints;
  const TBasePoint* point = record.basePoint;
  if (root == nullptr || point == nullptr) return nullptr;
  const bool placed = static_cast<int>(places.size()) == count;
  const TGradePoint grade = [&](TBasePoint&, int size, TPointF& p) {
    p = placed ? places[static_cast<std::size_t>(size)] : GradedAlongAxis(*root, *point, size, p);
  };
  return MakeGraded(record, count, grade);
}

}  // namespace

bool GradeStitchMark(TPart& part, TDZ& mark, int count, std::span<const TPointF> places) {
  TDZ* copies = GradedCopiesOf(part, mark, count, places);
  if (copies == nullptr) return false;
  // The part holds the copies before their circles are built, so that memory running out
  // while they are leaves them to be freed with it.
  mark.graded = copies;
  TDZ* tail = nullptr;
  AppendChain(part.gradedStitchMarks, tail, copies);
  RebuildCirclesAll(copies);  // as the grading leaves its copies: they are the list's tail
  return true;
}

bool GradeLine(TPart& part, TLine& line, int count) {
  TLine* copies = GradedCopiesOf(part, line, count, {});
  if (copies == nullptr) return false;
  for (TLine* c = copies; c != nullptr; c = c->graded) Regenerate(*c);
  line.graded = copies;
  TLine* tail = nullptr;
  AppendChain(part.gradedLines, tail, copies);
  return true;
}

bool GradeMotif(TPart& part, TMotif& motif, int count) {
  TMotif* copies = GradedCopiesOf(part, motif, count, {});
  if (copies == nullptr) return false;
  // Each copy's shape is the motif's moved to the copy's anchor, as the grading leaves it.
  for (TMotif* c = copies; c != nullptr; c = c->graded) MoveChain(c->chain, {c->x - motif.x, c->y - motif.y});
  motif.graded = copies;
  TMotif* tail = nullptr;
  AppendChain(part.gradedMotifs, tail, copies);
  return true;
}

void GradeMotifs(TPart& part, int count) {
  TMotif* tail = nullptr;
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) {
    TMotif* copies = MakeGraded(*m, count, GradeFunction());
    if (copies == nullptr) continue;
    m->graded = copies;
    AppendChain(part.gradedMotifs, tail, copies);
  }
}

void ApplyFrontSymmetry(TPart& part) {
  TPointF a, b;
  for (TLine* list : {part.outlineLines, part.innerLines}) {
    for (TLine* l = list; l != nullptr; l = l->next) {
      if (AxisChord(l->symAxis, a, b)) MirrorAboutLine(a, *l, b);
    }
  }
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) {
    if (AxisChord(m->symAxis, a, b)) MirrorAboutLine(a, *m, b);
  }
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) {
    if (AxisChord(m->symAxis, a, b)) MirrorAboutLine(a, *m, b);
  }
  for (TBasePoint* p = part.basePoints; p != nullptr; p = p->next) {
    if (AxisChord(p->axisLine, a, b)) MirrorAboutLine(a, b, *p);
  }
}

void ApplyFrontSymmetryGraded(TPart& part, int count) {
  // The copies first: each folds about its axis's copy as it stands, before a base axis
  // line that is itself mirrored moves.
  if (count > 0) {
    for (TLine* list : {part.outlineLines, part.innerLines}) {
      for (TLine* l = list; l != nullptr; l = l->next) {
        if (l->symAxis != nullptr) MirrorCopies(*l, count);
      }
    }
    for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) {
      if (m->symAxis != nullptr) MirrorCopies(*m, count);
    }
    for (TMotif* m = part.motifs; m != nullptr; m = m->next) {
      if (m->symAxis != nullptr) MirrorCopies(*m, count);
    }
  }
  ApplyFrontSymmetry(part);
}

// ---------------------------------------------------------------------------------------
// Grading

bool GradePart(const TSizeSeries& series, TPart& part, int count) {
  TBasePoint* root = part.basePoints;
  if (root == nullptr || count <= 0) return false;

  // Everything below turns and mirrors the base elements; their coordinates are put back
  // from this copy at the end, bit for bit.
  const std::vector<float> saved = SaveBaseCoordinates(part);

  for (TShared* s = part.shared; s != nullptr; s = s->next) PrepareGrading(*s, IndexAtFraction);
  for (TFixDist* f = part.fixDists; f != nullptr; f = f->next) PrepareGrading(*f, IndexAtFraction);

  // The root's axis along x.
  const float angle = root->angle;
  const TPointF centre{root->x, root->y};
  if (angle != 0) Rotate(centre, part, -angle);

  // The outline is turned with the part for the factors only, so that its length is
  // measured along the axis; it is put back unchanged.
  std::vector<TPointF> outline;
  if (angle != 0) {
    outline = part.outline;
    SetCurrentRotation(-angle);
    RotatePoints(centre, part.outline);
  }
  ComputeBaseFactors(series, part);
  if (angle != 0) part.outline = std::move(outline);
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) ComputeDisplacements(*b, count);

  ApplyFrontSymmetry(part);
  GradeLines(part, count);
  GradeStitchMarks(part, count);
  GradeMotifs(part, count);
  for (TShared* s = part.shared; s != nullptr; s = s->next)
    ApplyGrading(*s, count, GradeFunction(), StretchPointRange);
  ApplyFrontSymmetryGraded(part, count);

  if (angle != 0) Rotate(centre, part, angle);
  RestoreBaseCoordinates(part, saved);

  for (TFixDist* f = part.fixDists; f != nullptr; f = f->next)
    ApplyGrading(*f, series, StretchPointRange);

  RegenerateList(part.gradedLines);
  RebuildCirclesAll(part.gradedStitchMarks);
  PlaceGradedMotifShapes(part);
  return true;
}

bool Grade(TPattern& pattern) {
  TSizeSeries& series = pattern.series;
  // A range that cannot be indexed, or a count that no longer matches it, would give copies
  // equal to the base size or sizes without end.
  if (!RangeValid(series) || (series.count != 0 && series.count != SizeCount(series)))
    return false;
  RotationSaver rotation;

  // The user's choice of output sizes survives the clear when it still fits.
  std::vector<uint8_t> output = series.output;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) ClearGraded(*p);
  series.flags &= ~kSeriesHasGraded;
  ClearGrading(pattern);

  InitCount(series);
  if (series.increments.empty()) BuildStepIncrements(series);
  const int count = series.count;
  if (count > 0 && series.output.empty()) {
    if (static_cast<int>(output.size()) == count) series.output = std::move(output);
    else series.output.assign(static_cast<size_t>(count), 0);
  }

  for (TPart* p = &pattern.first; p != nullptr; p = p->next) GradePart(series, *p, count);

  if (HasGradedCopies(pattern)) series.flags |= kSeriesHasGraded;
  else ClearGrading(pattern);
  return true;
}

bool GradeLikePattern(TSizeSeries& series, TPart& part) {
  const int count = series.count;
  if ((series.flags & kSeriesHasGraded) == 0 || count <= 0 || part.basePoints == nullptr) return false;
  if (!RangeValid(series) || count != SizeCount(series)) return false;
  RotationSaver rotation;
  // A pattern read from a file has its copies but not the increments they were made with.
  if (series.increments.empty()) BuildStepIncrements(series);
  ClearGraded(part);
  return GradePart(series, part, count);
}

namespace {

bool LacksFactors(const TPart& part, int count) {
  for (const TBasePoint* b = part.basePoints; b != nullptr; b = b->next)
    if (b->factors.size() != static_cast<std::size_t>(count)) return true;
  return false;
}

// The factors and displacements of the part's base points as GradePart computes them: in
// the frame in which the root's axis lies along x. Only the base points and the outline are
// turned for it, and both are put back exactly.
void ComputePartFactors(const TSizeSeries& series, TPart& part, int count) {
  TBasePoint* root = part.basePoints;
  if (root == nullptr) return;
  const float angle = root->angle;
  const TPointF centre{root->x, root->y};
  struct TSaved {
    float x, y, angle;
  };
  std::vector<TSaved> saved;
  for (const TBasePoint* b = root; b != nullptr; b = b->next) saved.push_back({b->x, b->y, b->angle});
  std::vector<TPointF> outline;
  if (angle != 0) {
    outline = part.outline;
    RotateAll(centre, part.basePoints, -angle);
    SetCurrentRotation(-angle);
    RotatePoints(centre, part.outline);
  }
  ComputeBaseFactors(series, part);
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) ComputeDisplacements(*b, count);
  if (angle != 0) {
    part.outline = std::move(outline);
    std::size_t i = 0;
    for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next, ++i) {
      b->x = saved[i].x;
      b->y = saved[i].y;
      b->angle = saved[i].angle;
    }
  }
}

}  // namespace

bool RestoreGradingFactors(TPattern& pattern) {
  TSizeSeries& series = pattern.series;
  const int count = series.count;
  if ((series.flags & kSeriesHasGraded) == 0 || count <= 0) return false;
  if (!RangeValid(series) || count != SizeCount(series)) return false;
  if (series.output.empty()) series.output.assign(static_cast<std::size_t>(count), 0);
  bool lacking = false;
  for (const TPart* p = &pattern.first; p != nullptr && !lacking; p = p->next) lacking = LacksFactors(*p, count);
  if (!lacking) return false;
  RotationSaver rotation;
  if (series.increments.empty()) BuildStepIncrements(series);
  for (TPart* p = &pattern.first; p != nullptr; p = p->next)
    if (LacksFactors(*p, count)) ComputePartFactors(series, *p, count);
  return true;
}

// ---------------------------------------------------------------------------------------
// Point operations

int IndexAtFraction(float fraction, float length, bool side, const TLine& line) {
  const int n = static_cast<int>(line.vertices.size());
  if (n == 0) return 0;
  if (!(fraction > 0)) return 0;
  if (fraction >= 1) return n - 1;
  const float at = FiniteOr(fraction * length, 0.0f);
  const TSmooth& smooth = Smoother();

  // The first control point at or after the point at `at` along points.
  auto firstAtOrAfter = [&](std::span<const TPointF> points, std::span<const TVertex> vertices,
                            float position) {
    int segment = 0;
    const TPointF p = PointAtLength(points, position, segment);
    int i = VertexInsertIndex(vertices, p);
    if (i > 0 && i <= n && smooth.PointsNear(vertices[i - 1].Pt(), p)) --i;
    return std::clamp(i, 0, n - 1);
  };

  if (side) return firstAtOrAfter(line.points, line.vertices, at);
  // The same point found from the other end: reversed copies of both arrays.
  std::vector<TPointF> points(line.points.rbegin(), line.points.rend());
  std::vector<TVertex> vertices(line.vertices.rbegin(), line.vertices.rend());
  const float total = PolylineLength(points);
  const int j = firstAtOrAfter(points, vertices, std::max(0.0f, total - at));
  return n - 1 - j;
}

void StretchPointRange(std::span<TVertex> points, int first, int last, int a, int b,
                       TPointF oldA, TPointF oldB) {
  const int n = static_cast<int>(points.size());
  if (a < 0 || a >= n || b < 0 || b >= n) return;
  first = std::max(first, 0);
  last = std::min(last, n);
  // Old anchors closer than one unit on an axis give no scale there: the points follow a.
  constexpr float kMinExtent = 1.0f;
  auto scaleOf = [](float now, float old) {
    return std::fabs(old) < kMinExtent ? 1.0f : FiniteOr(now / old, 1.0f);
  };
  const TPointF pa = points[a].Pt();
  const TPointF pb = points[b].Pt();
  const float sx = scaleOf(pb.x - pa.x, oldB.x - oldA.x);
  const float sy = scaleOf(pb.y - pa.y, oldB.y - oldA.y);
  for (int i = first; i < last; ++i) {
    if (i == a || i == b) continue;
    points[i].x = FiniteOr(pa.x + (points[i].x - oldA.x) * sx, points[i].x);
    points[i].y = FiniteOr(pa.y + (points[i].y - oldA.y) * sy, points[i].y);
  }
}

// ---------------------------------------------------------------------------------------
// Dependent elements at one size

bool GradeAllToSize(TPointRow* rows, int k, int sizeOffset) {
  return AllToSize(rows, [&](TPointRow& r) { return GradeToSize(sizeOffset, r, k); });
}

bool GradeAllToSize(TSeamAllow* allowances, int k) {
  return AllToSize(allowances, [&](TSeamAllow& a) {
    if (a.line == nullptr || k < 0) return false;
    TLine* copy = a.line;
    for (int i = 0; i <= k && copy != nullptr; ++i) copy = copy->graded;
    if (copy == nullptr) return false;
    TLine* own = std::exchange(a.line, copy);
    Rebuild(a);
    a.line = own;
    return true;
  });
}

bool GradeAllToSize(TSymLine* lines, int k) {
  return AllToSize(lines, [&](TSymLine& s) { return GradeToSize(s, k); });
}

bool GradeAllToSize(TSlot* slots, int k) {
  return AllToSize(slots, [&](TSlot& s) { return GradeToSize(s, k); });
}

bool GradeAllToSize(TSymElem* elems, int k) {
  return AllToSize(elems, [&](TSymElem& e) { return GradeToSize(k, e); });
}

bool GradeAllToSize(TPieceSeg* segs, int k) {
  return AllToSize(segs, [&](TPieceSeg& s) {
    const std::span<const TPointF> source = ElementPolylineAtSize(s.source, k);
    if (source.empty()) return false;
    const std::vector<TPointF> points(source.begin(), source.end());  // may be s's own
    CutFrom(points, s);
    return true;
  });
}

void OffsetRenderedBySeam(TLine& line) {
  if (line.offsetDist == 0 || line.points.size() < 2) return;
  const std::vector<float> widths(line.points.size(), line.offsetDist);
  OffsetPolylineVar(widths, line.points, 1);
}

void OffsetRenderedBySeam(TLine* lines) {
  for (TLine* l = lines; l != nullptr; l = l->next) OffsetRenderedBySeam(*l);
}

TSizeOps GradeSizeOps() {
  TSizeOps ops = ModelSizeOps();
  ops.seamAllow = [](TSeamAllow& a, int k) {
    TSeamAllow* next = std::exchange(a.next, nullptr);
    const bool ok = GradeAllToSize(&a, k);
    a.next = next;
    return ok;
  };
  ops.offsetRenderedBySeam = [](TLine& line) { OffsetRenderedBySeam(line); };
  ops.chamferBetween = [](TChamfer& c, std::span<const TPointF> a, std::span<const TPointF> b) {
    // The lines themselves when both are known and distinct, so a full cut trims them.
    std::vector<TPointF>* pa = MutablePolyline(c.first, false);
    std::vector<TPointF>* pb = MutablePolyline(c.second, false);
    if (pa != nullptr && pb != nullptr && pa != pb) {
      BuildBetween(c, *pa, *pb);
      return;
    }
    std::vector<TPointF> ca(a.begin(), a.end());
    std::vector<TPointF> cb(b.begin(), b.end());
    BuildBetween(c, ca, cb);
  };
  return ops;
}

// ---------------------------------------------------------------------------------------
// Chamfers

void BuildBetween(TChamfer& chamfer, std::vector<TPointF>& a, std::vector<TPointF>& b) {
  if (a.size() < 2 || b.size() < 2) return;
  const bool reverseA = (chamfer.flags & kChamferFirstOtherEnd) != 0;
  const bool reverseB = (chamfer.flags & kChamferSecondOtherEnd) != 0;
  if (reverseA) ReversePoints(a);
  if (reverseB) ReversePoints(b);

  TPointF centre, t1, t2, middle;
  float atA = 0;
  float atB = 0;
  if (PtNear(a[0].x, a[0].y, b[0].x, b[0].y)) {
    TCornerFillet fillet;
    fillet.line1 = a;
    fillet.line2 = b;
    fillet.radius = FiniteOr(chamfer.radius, 0.0f);
    CornerFilletPoints(fillet);
    centre = fillet.centre;
    t1 = fillet.tangent1;
    t2 = fillet.tangent2;
    atA = atB = fillet.length;
    // Middle of the arc: on the bisector of the tangent points, one radius from the centre.
    const TPointF mid{(t1.x + t2.x) / 2, (t1.y + t2.y) / 2};
    const float d = Distance(centre, mid);
    const float r = Distance(centre, t1);
    middle = d > 1e-6f ? TPointF{centre.x + (mid.x - centre.x) * (r / d),
                                 centre.y + (mid.y - centre.y) * (r / d)}
                       : mid;
  } else {
    t1 = a[0];
    t2 = b[0];
    centre = {(t1.x + t2.x) / 2, (t1.y + t2.y) / 2};
    const float half = Distance(t1, t2) / 2;
    middle = PerpendicularOffsetPoint(t1, t2, 1, IsLeftOf(t1, t2, a[1]) ? half : -half);
  }

  std::vector<TPointF> arc;
  const TPointF start{t1.x - centre.x, t1.y - centre.y};
  const float radius = Distance(centre, t1);
  if (radius > 1e-6f) {
    const float sweep = ArcSweep({t2.x - centre.x, t2.y - centre.y},
                                 {middle.x - centre.x, middle.y - centre.y}, start);
    ArcPolyline(centre, arc, FiniteOr(sweep, 0.0f), radius, 50, start);
  }
  if (arc.empty()) arc.push_back(t1);
  if (arc.size() < 2) arc.push_back(t2);
  arc.back() = t2;
  chamfer.centre = centre;
  chamfer.middle = middle;

  if ((chamfer.flags & kElemOutputMask) == kOutFullCut) {
    if (atA > 0) CutStartAt(a, atA, t1);
    if (atB > 0) CutStartAt(b, atB, t2);
    // The arc ends on B's first point; that point is not doubled.
    while (!arc.empty() && PtEqual(arc.back(), b.front())) arc.pop_back();
    b.insert(b.begin(), arc.begin(), arc.end());
  } else {
    chamfer.points = std::move(arc);
  }

  if (reverseA) ReversePoints(a);
  if (reverseB) ReversePoints(b);
}

void RebuildChamfers(TPiece& piece) {
  for (TChamfer* c = piece.chamfers; c != nullptr; c = c->next) {
    std::vector<TPointF>* a = MutablePolyline(c->first, true);
    std::vector<TPointF>* b = MutablePolyline(c->second, true);
    if (a == nullptr || b == nullptr) continue;
    if (a != b) {
      BuildBetween(*c, *a, *b);
    } else {
      std::vector<TPointF> copy = *b;
      BuildBetween(*c, *a, copy);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Output nodes

void MirrorPointsAboutLine(std::span<TPointF> points, TPointF p, float angle) {
  const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
  const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
  for (TPointF& q : points) {
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    // Turned by -angle, reflected, turned back.
    const float u = dx * c + dy * s;
    const float v = -(dy * c - dx * s);
    q.x = p.x + (u * c - v * s);
    q.y = p.y + (u * s + v * c);
  }
}

// ---------------------------------------------------------------------------------------
// Display

void ShowSize(TPattern& pattern, bool useCurrent, bool onlyFree) {
  TSizeSeries& series = pattern.series;
  // The "##" texts show the size the lines show.
  if (series.shownAtBase == useCurrent) {
    series.shownAtBase = !useCurrent;
    RelayoutSizeNames(pattern);
  }
  int code = -1;
  if (useCurrent) {
    code = series.current == BaseIndex(series) ? -2 : series.current;
    // Without copies "every copy" would show nothing at all: the base stands for them.
    if (code == -2 && !HasGradedCopies(pattern)) code = -1;
  }

  for (TPart* p = &pattern.first; p != nullptr; p = p->next) ShowSize(-3, *p);
  if (onlyFree) {
    for (TPart* p = &pattern.first; p != nullptr; p = p->next)
      ShowSizeUnassigned(pattern.pieces, *p, code);
    return;
  }
  bool anySelected = false;
  for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) {
    if ((piece->flags & kPieceForOutput) == 0) continue;
    anySelected = true;
    ShowSize(*piece, code);
  }
  if (anySelected) return;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) ShowSize(code, *p);
}

// ---------------------------------------------------------------------------------------
// Copies left behind by an edit of the base

namespace {

constexpr float kSameAsBase = 1.0f;  // 0.01 mm: the base-size copy is the element

bool Near(float ax, float ay, float bx, float by) {
  return std::fabs(ax - bx) <= kSameAsBase && std::fabs(ay - by) <= kSameAsBase;
}

// The copy at size index k of an element's copy chain, or none.
template <class T>
const T* CopyAt(const T& element, int k) {
  const T* copy = element.graded;
  for (int i = 0; i < k && copy != nullptr; ++i) copy = copy->graded;
  return k >= 0 ? copy : nullptr;
}

bool LineIsItsBaseCopy(const TLine& line, int base) {
  const TLine* copy = CopyAt(line, base);
  if (copy == nullptr || copy->vertices.size() != line.vertices.size()) return false;
  for (std::size_t i = 0; i < line.vertices.size(); ++i)
    if (!Near(line.vertices[i].x, line.vertices[i].y, copy->vertices[i].x, copy->vertices[i].y)) return false;
  return true;
}

template <class T>
bool AtItsBaseCopy(const T& element, int base) {
  const T* copy = CopyAt(element, base);
  return copy != nullptr && Near(element.x, element.y, copy->x, copy->y);
}

}  // namespace

bool BaseChangedSinceGrading(const TPattern& pattern) {
  const TSizeSeries& s = pattern.series;
  if ((s.flags & kSeriesHasGraded) == 0 || s.count <= 0 || !HasGradedCopies(pattern)) return false;
  const int base = BaseIndex(s);
  for (const TPart* part = &pattern.first; part != nullptr; part = part->next) {
    if (part->basePoints == nullptr) continue;
    for (const TLine* list : {part->outlineLines, part->innerLines})
      for (const TLine* l = list; l != nullptr; l = l->next)
        if (l->basePoint != nullptr && !LineIsItsBaseCopy(*l, base)) return true;
    for (const TDZ* m = part->stitchMarks; m != nullptr; m = m->next)
      if (m->basePoint != nullptr && !AtItsBaseCopy(*m, base)) return true;
    for (const TMotif* m = part->motifs; m != nullptr; m = m->next)
      if (m->basePoint != nullptr && !AtItsBaseCopy(*m, base)) return true;
  }
  return false;
}

void TSizeEditsKeeper::Keep(const TPattern& pattern) {
  kept_.clear();
  const TSizeSeries& s = pattern.series;
  if ((s.flags & kSeriesHasGraded) == 0 || s.count <= 0) return;
  const int base = BaseIndex(s);
  for (const TPart* part = &pattern.first; part != nullptr; part = part->next)
    for (TLine* list : {part->outlineLines, part->innerLines})
      for (TLine* l = list; l != nullptr; l = l->next) {
        if (l->basePoint == nullptr || !LineIsItsBaseCopy(*l, base)) continue;
        TKept k{l, {}};
        for (const TLine* c = l->graded; c != nullptr; c = c->graded) k.copies.push_back(c->vertices);
        kept_.push_back(std::move(k));
      }
}

void TSizeEditsKeeper::PutBack() {
  for (TKept& k : kept_) {
    std::size_t n = 0;
    for (const TLine* c = k.line->graded; c != nullptr; c = c->graded) ++n;
    if (n != k.copies.size()) continue;
    std::size_t i = 0;
    for (TLine* c = k.line->graded; c != nullptr; c = c->graded, ++i) {
      if (c->vertices.size() == k.copies[i].size() &&
          std::equal(c->vertices.begin(), c->vertices.end(), k.copies[i].begin(),
                     [](const TVertex& a, const TVertex& b) { return a.x == b.x && a.y == b.y; }))
        continue;
      c->vertices = std::move(k.copies[i]);
      Regenerate(*c);
    }
  }
  kept_.clear();
}
