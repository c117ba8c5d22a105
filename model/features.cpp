// Seam allowances, slot lines, marks, notches and chamfers, rebuilt from their sources.
#include "model/features.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/arcs.h"
#include "geometry/intersect.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/offset.h"
#include "geometry/shapes.h"
#include "geometry/transform.h"
#include "model/elements.h"
#include "model/part.h"

namespace {

// Arc length at every vertex of the polyline.
std::vector<float> CumulativeLengths(std::span<const TPointF> points) {
  std::vector<float> s(points.size(), 0.0f);
  for (size_t i = 1; i < points.size(); ++i) s[i] = s[i - 1] + Distance(points[i - 1], points[i]);
  return s;
}

// Index of the vertex nearest to p; the lower index on a tie. 0 for no points.
int NearestPointIndex(std::span<const TPointF> points, TPointF p) {
  int best = 0;
  float bestD = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    float d = Distance(points[i], p);
    if (i == 0 || d < bestD) {
      best = static_cast<int>(i);
      bestD = d;
    }
  }
  return best;
}

// The stretch of a polyline between two fractions of its length; empty for fewer than two
// points or fractions that are not numbers.
std::vector<TPointF> Stretch(std::span<const TPointF> source, float from, float to) {
  std::vector<TPointF> out;
  if (source.size() < 2) return out;
  float length = PolylineLength(source);
  SubPolyline(FiniteOr(from, 0.0f) * length, FiniteOr(to, 1.0f) * length, out, source);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Seam allowances

void Rebuild(TSeamAllow& allowance) {
  allowance.points.clear();
  if (allowance.line == nullptr) return;
  std::vector<TPointF> stretch = Stretch(allowance.line->points, allowance.from, allowance.to);
  const int n = static_cast<int>(stretch.size());
  if (n < 2) return;
  const std::vector<float> s = CumulativeLengths(stretch);
  const float total = s.back();

  // Each control sets the width of one vertex; a later control on the same vertex wins,
  // except that a control at the very position of the one before it, on an inner vertex,
  // steps the width there: the edge before the vertex keeps the earlier width, the edge
  // after takes the later one.
  std::vector<float> widths(n, 0.0f);   // on the edge arriving at the vertex
  std::vector<float> leaving(n, 0.0f);  // on the edge leaving it
  std::vector<char> set(n, 0);
  bool steps = false;
  const size_t controls = std::min(allowance.positions.size(), allowance.widths.size());
  float lastPosition = 0;
  int lastVertex = -1;
  for (size_t j = 0; j < controls; ++j) {
    float p = allowance.positions[j];
    if (!std::isfinite(p)) continue;
    int v;
    if (p == 0.0f) {
      v = 0;
    } else if (p == 1.0f) {
      v = n - 1;
    } else {
      int segment = 0;
      v = NearestPointIndex(stretch, PointAtLength(stretch, p * total, segment));
    }
    const float w = FiniteOr(allowance.widths[j], 0.0f);
    const bool step = v == lastVertex && p == lastPosition && v > 0 && v < n - 1;
    if (!step) widths[v] = w;
    leaving[v] = w;
    steps |= step && leaving[v] != widths[v];
    set[v] = 1;
    lastPosition = p;
    lastVertex = v;
  }

  if (controls == 1) {
    // One control is a uniform allowance (IsUniform): its width holds everywhere.
    std::fill(widths.begin(), widths.end(), FiniteOr(allowance.widths[0], 0.0f));
    leaving = widths;
  } else {
    // Between two set vertices the width runs linearly by arc length; outside them it is 0.
    int prev = -1;
    for (int i = 0; i < n; ++i) {
      if (!set[i]) continue;
      if (prev >= 0) {
        float span = s[i] - s[prev];
        for (int k = prev + 1; k < i; ++k) {
          float t = span > 0.0f ? (s[k] - s[prev]) / span : 0.0f;
          widths[k] = leaving[prev] + (widths[i] - leaving[prev]) * t;
          leaving[k] = widths[k];
        }
      }
      prev = i;
    }
  }

  if (steps) OffsetPolylineSteps(widths, leaving, stretch, 1);
  else OffsetPolylineVar(widths, stretch, 1);
  allowance.points = std::move(stretch);
}

bool IsUniform(const TSeamAllow& allowance) {
  if (allowance.widths.size() <= 1) return true;
  return AllFloatsEqual(allowance.widths) != 0;
}

// ---------------------------------------------------------------------------------------
// Slot lines

void Rebuild(TSlot& slot) {
  slot.points = Stretch(ElementPolyline(slot.source), slot.from, slot.to);
  SlotOutline(slot.points, FiniteOr(slot.offset, 0.0f), FiniteOr(slot.depth, 0.0f),
              FiniteOr(slot.angle, 0.0f), (slot.flags & kSlotOneSided) != 0,
              (slot.flags & kSlotWithNotch) != 0);
}

void BuildMirror(TSlot& slot) {
  slot.mirrored.clear();
  if (slot.foldSeg == nullptr || slot.foldSeg->working.size() < 2) return;
  const TPointF b = slot.foldSeg->working.front();
  const TPointF a = slot.foldSeg->working.back();
  const float t = SegmentAngle(b, a);
  // Turn by -t about b, mirror across the horizontal through b, turn back by +t.
  slot.mirrored = slot.points;
  if (t != 0.0f) {
    TPointF v{1, 0};
    SetRotation(v, -t);
    RotatePoints(b, slot.mirrored);
  }
  MirrorPoints(b, slot.mirrored, 1);
  if (t != 0.0f) {
    TPointF v{1, 0};
    SetRotation(v, t);
    RotatePoints(b, slot.mirrored);
  }
}

bool GradeToSize(TSlot& slot, int k) {
  switch (slot.source.Kind()) {
    case kKindSeamAllow:
    case kKindSymLine:
      Rebuild(slot);
      return true;
    case kKindLine: {
      if (k < 0 || slot.source.record == nullptr) return false;
      TLine* copy = slot.source.Line();
      for (int i = 0; i <= k && copy != nullptr; ++i) copy = copy->graded;
      if (copy == nullptr) return false;
      const TElemRef base = slot.source;
      slot.source.record = copy;
      Rebuild(slot);
      slot.source = base;
      return true;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------
// Marks

void Rebuild(TMark& mark) {
  BuildOnLines(ElementPolyline(mark.first), mark, ElementPolyline(mark.second));
}

void BuildOnLines(std::span<const TPointF> first, TMark& mark, std::span<const TPointF> second) {
  // A mark that cannot be built any more has no polygon: one kept from before would be drawn
  // and cut where its lines no longer cross, and would be gone after the next open.
  mark.points.clear();
  const int na = static_cast<int>(first.size());
  if (na < 2 || second.size() < 2) return;
  const float length = PolylineLength(first);
  int s = 1;
  const TPointF p = PointAtLength(first, FiniteOr(mark.fraction, 0.0f) * length, s);
  s = std::clamp(s, 1, na - 1);

  // Walk toward the side of `first` where `second` lies.
  TPointF f = p;
  NearestOnPolyline(f, second);
  const TPointF dir{first[s].x - first[s - 1].x, first[s].y - first[s - 1].y};
  const bool ahead = dir.x * (f.x - p.x) + dir.y * (f.y - p.y) > 0.0f;
  std::vector<TPointF> path{p};
  if (ahead) {
    for (int i = s; i < na; ++i) path.push_back(first[i]);
  } else {
    for (int i = s - 1; i >= 0; --i) path.push_back(first[i]);
  }

  const float depth = FiniteOr(mark.depth, 0.0f);
  const float width = FiniteOr(mark.width, 0.0f);
  float walked = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    for (size_t j = 1; j < second.size(); ++j) {
      TPointF q;
      if (!IntersectSegments(path[i - 1], path[i], q, second[j - 1], second[j])) continue;
      int index = 0;
      const TPointF w = PointAtLength(path, walked + Distance(path[i - 1], q) - depth, index);
      TPointF t1 = q, t2 = q;
      EndTick(w, q, width, t1, t2);
      mark.points = {t1, w, t2};
      break;  // the first crossing of this path segment; later segments may replace it
    }
    walked += Distance(path[i - 1], path[i]);
  }
}

bool CutIntoOutline(const TMark& mark, std::vector<TPointF>& outline) {
  if (mark.points.size() < 3 || outline.size() < 2) return false;
  const TPointF w = mark.points[1];
  const int count = static_cast<int>(outline.size());
  TPointF hit1, hit2;
  const int i1 = RayHitsPolyline(mark.points[0], hit1, outline, w);
  const int i2 = RayHitsPolyline(mark.points[2], hit2, outline, w);
  if (i1 >= count || i2 >= count) return false;
  SpliceVNotch(w, i1, i2, outline, hit1, hit2);
  return true;
}

// ---------------------------------------------------------------------------------------
// Notches

void Rebuild(TNotch& notch, std::span<const TPointF> outline) {
  std::array<TPointF, 3> v{};
  MakeVNotch({notch.x, notch.y}, v, FiniteOr(notch.angle, 0.0f), FiniteOr(notch.depth, 0.0f),
             outline);
  notch.points.assign(v.begin(), v.end());
}

TNotch* NewNotchAt(TPointF p, TPart& part, bool cut, float depth, float angle) {
  TNotch* notch = NewNotch(part.notches);
  notch->flags = (notch->flags & ~kElemOutputMask) | (cut ? kOutFullCut : kOutPen);
  notch->x = FiniteOr(p.x, 0.0f);
  notch->y = FiniteOr(p.y, 0.0f);
  notch->depth = FiniteOr(depth, 0.0f);
  notch->angle = FiniteOr(angle, 0.0f);
  Rebuild(*notch, part.outline);
  return notch;
}

// ---------------------------------------------------------------------------------------
// Chamfers

namespace {

std::vector<TPointF> ChamferSource(const TElemRef& ref) {
  if (const TPieceSeg* seg = ref.PieceSeg()) return seg->working;
  std::span<const TPointF> points = ElementPolyline(ref);
  return {points.begin(), points.end()};
}

}  // namespace

void Rebuild(TChamfer& chamfer) {
  // Copies, turned so that both start at the chamfered end; the sources stay as they are.
  std::vector<TPointF> a = ChamferSource(chamfer.first);
  std::vector<TPointF> b = ChamferSource(chamfer.second);
  chamfer.points.clear();
  if (a.empty() || b.empty()) return;
  if (chamfer.flags & kChamferFirstOtherEnd) ReversePoints(a);
  if (chamfer.flags & kChamferSecondOtherEnd) ReversePoints(b);
  const TPointF p = a.front();
  const TPointF q = b.front();
  const float radius = FiniteOr(chamfer.radius, 0.0f);

  TPointF t1, t2, centre, middle;
  if (PtNear(p.x, p.y, q.x, q.y)) {
    TCornerFillet fillet;
    fillet.line1 = a;
    fillet.line2 = b;
    fillet.radius = radius;
    CornerFilletPoints(fillet);
    t1 = fillet.tangent1;
    t2 = fillet.tangent2;
    centre = fillet.centre;
    // The corner lies on the bisector, so the arc's middle is radius from the centre toward it.
    const float d = Distance(centre, p);
    middle = d > kEqualTol
                 ? TPointF{centre.x + (p.x - centre.x) * (radius / d), centre.y + (p.y - centre.y) * (radius / d)}
                 : centre;
  } else {
    t1 = p;
    t2 = q;
    centre = MidPoint(p, q);
    const float half = Distance(p, q) / 2;
    const bool left = a.size() >= 2 && IsLeftOf(t1, t2, a[1]);
    middle = PerpendicularOffsetPoint(t1, t2, 1, left ? half : -half);
  }
  chamfer.centre = centre;
  chamfer.middle = middle;

  const TPointF v1{t1.x - centre.x, t1.y - centre.y};
  const TPointF v2{t2.x - centre.x, t2.y - centre.y};
  const TPointF vm{middle.x - centre.x, middle.y - centre.y};
  // Sampled by the arc's own radius: a bridge's half circle is not of the chamfer's radius.
  ArcPolyline(centre, chamfer.points, ArcSweep(v2, vm, v1), Distance(centre, t1), 50, v1);
  if (chamfer.points.empty()) chamfer.points.push_back(t1);
  chamfer.points.back() = t2;
}
