// Object snap: pulling the world cursor onto nearby geometry while the mouse moves on the
// front screen, and the XOR marker that shows where it snapped.
//
// The tests run in a fixed order and the first success wins. Each test walks the parts that
// are visible on the current layer, in list order, and within a part its outline lines and
// then its inner lines; hidden lines, stitch marks, motifs and reference groups are skipped.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdocbase.h"
#include "geometry/intersect.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "model/queries.h"
#include "platform/feedback.h"

namespace {

constexpr int kCrossingWindow = 15;  // points on either side of a hit searched for a crossing
constexpr TColour kMarkerColour = 0x008080u;

bool Hidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }

TPointF Centre(const TBoxF& box) { return {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2}; }

// The points from index - before to index + after, clamped to the polyline.
std::span<const TPointF> Around(std::span<const TPointF> points, int index, int before, int after) {
  const int n = static_cast<int>(points.size());
  if (n == 0) return {};
  const int from = std::clamp(index - before, 0, n - 1);
  const int to = std::clamp(index + after, 0, n - 1);
  return points.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from + 1));
}

// The end index of the first segment that touches the box, or -1.
int HitIndex(const TBoxF& box, std::span<const TPointF> points) {
  int inside = 0;
  const int end = PolylineHitsRect(box, points, inside);
  return end != 0 ? end : -1;
}

// The box centre moved onto the polyline near the touched segment.
TPointF OntoPolyline(const TBoxF& box, std::span<const TPointF> points, int index) {
  TPointF p = Centre(box);
  NearestOnPolyline(p, Around(points, index, 1, 1));
  return p;
}

// Calls f on each visible part of the layer until it returns true.
template <class F>
bool ForEachPart(TPattern& pattern, int layer, F&& f) {
  for (TPart* p = &pattern.first; p != nullptr; p = p->next)
    if (!Hidden(p->flags) && p->Layer() == layer && f(*p)) return true;
  return false;
}

// Outline lines, then inner lines, of each visible part of the layer.
template <class F>
bool ForEachLineList(TPattern& pattern, int layer, F&& f) {
  return ForEachPart(pattern, layer, [&](TPart& part) { return f(part.outlineLines) || f(part.innerLines); });
}

}  // namespace

int TDocBase::SnapReferenceLine(const TBoxF& box) {
  for (TRefGroup* g = refGroups; g != nullptr; g = g->next) {
    if (Hidden(g->flags)) continue;
    for (TPolyline* p = g->chain; p != nullptr; p = p->next) {
      const int i = HitIndex(box, p->points);
      if (i < 0) continue;
      cur.world = OntoPolyline(box, p->points, i);
      return 1;
    }
  }
  return 0;
}

int TDocBase::SnapIsolatedPoint(const TDZ* marks, const TBoxF& box) {
  for (const TDZ* m = marks; m != nullptr; m = m->next)
    if (!Hidden(m->flags) && HitsRect(box, *m)) {
      cur.world = {m->x, m->y};
      return 1;
    }
  return 0;
}

int TDocBase::SnapPerpendicular(const TLine* lines, const TBoxF& box) {
  if (pointCount < 1) return 0;
  const TPointF previous = points[static_cast<std::size_t>(pointCount - 1)].Pt();
  for (const TLine* l = lines; l != nullptr; l = l->next) {
    if (Hidden(l->flags) || HitIndex(box, l->points) < 0) continue;
    TPointF foot = previous;
    NearestOnPolyline(foot, l->points);
    if (PtInRectF(foot, box)) {
      cur.world = foot;
      return 1;
    }
  }
  return 0;
}

int TDocBase::SnapEndPoint(const TLine* lines, const TBoxF& box) {
  for (const TLine* l = lines; l != nullptr; l = l->next) {
    if (Hidden(l->flags) || l->points.empty()) continue;
    for (TPointF end : {l->points.front(), l->points.back()})
      if (PtInRectF(end, box)) {
        cur.world = end;
        return 1;
      }
  }
  return 0;
}

int TDocBase::SnapIntersection(const TBoxF& box) {
  // Line A is the first line touching the box anywhere; every later touching line is tried
  // against it, near both hits.
  std::span<const TPointF> a;
  int aIndex = -1;
  return ForEachLineList(pattern, Dat().currentLayer, [&](TLine* list) {
    for (const TLine* l = list; l != nullptr; l = l->next) {
      if (Hidden(l->flags)) continue;
      const int i = HitIndex(box, l->points);
      if (i < 0) continue;
      if (aIndex < 0) {
        a = l->points;
        aIndex = i;
        continue;
      }
      TPointF crossing;
      if (FirstCrossingPoint(crossing, Around(a, aIndex, kCrossingWindow, kCrossingWindow),
                             Around(l->points, i, kCrossingWindow, kCrossingWindow)) != 0 &&
          PtInRectF(crossing, box)) {
        cur.world = crossing;
        return true;
      }
    }
    return false;
  }) ? 1 : 0;
}

int TDocBase::SnapMidPoint(const TLine* lines, const TBoxF& box) {
  for (const TLine* l = lines; l != nullptr; l = l->next) {
    if (Hidden(l->flags) || HitIndex(box, l->points) < 0) continue;
    int index = 0;
    const TPointF mid = MidLengthPoint(l->points, index);
    if (PtInRectF(mid, box)) {
      cur.world = mid;
      return 1;
    }
  }
  return 0;
}

int TDocBase::SnapNode(const TLine* lines, const TBoxF& box) {
  for (const TLine* l = lines; l != nullptr; l = l->next) {
    if (Hidden(l->flags)) continue;
    for (const TVertex& v : l->vertices)
      if (PtInRectF(v.Pt(), box)) {
        cur.world = v.Pt();
        return 1;
      }
  }
  return 0;
}

int TDocBase::SnapOnLine(const TLine* lines, const TBoxF& box) {
  for (const TLine* l = lines; l != nullptr; l = l->next) {
    if (Hidden(l->flags)) continue;
    const int i = HitIndex(box, l->points);
    if (i < 0) continue;
    cur.world = OntoPolyline(box, l->points, i);
    return 1;
  }
  return 0;
}

int TDocBase::SnapCursor() {
  TDat& dat = Dat();
  const uint32_t modes = dat.snapModes;
  const int layer = dat.currentLayer;
  const TBoxF box = PickBox(dat.snapAperture);

  if (dat.Shows(kShowScanLines) && (modes & kSnapReference) != 0 &&
      !IsCtrlDown() && !IsShiftDown() && !IsAltDown() && SnapReferenceLine(box))
    return 1;

  if ((modes & (kSnapHorizontal | kSnapVertical)) != 0 && pointCount >= 1) {
    const TPointF previous = points[static_cast<std::size_t>(pointCount - 1)].Pt();
    const TPointI p = WorldToScreen(previous);
    bool vertical = false;
    if ((modes & kSnapVertical) != 0 && std::abs(p.x - cur.lastMouse.x) < dat.snapAperture) {
      cur.world = PixelToWorld(cur.lastMouse);
      cur.world.x = previous.x;
      cur.lastMouse.x = p.x;
      vertical = true;
    }
    if ((modes & kSnapHorizontal) != 0 && std::abs(p.y - cur.lastMouse.y) < dat.snapAperture) {
      cur.world = PixelToWorld(cur.lastMouse);
      // Both locks: the previous point itself, not its pixel converted back.
      if (vertical) cur.world.x = previous.x;
      cur.world.y = previous.y;
      cur.lastMouse.y = p.y;
      return 1;
    }
    if (vertical) return 1;
  }

  if ((modes & kSnapGrid) != 0 && dat.Shows(kShowGrid)) {
    const float pitch = dat.GridPitch();  // never 0
    const TPointF c = Centre(box);
    const TPointF node{static_cast<float>(RoundHalfAway(c.x / pitch)) * pitch,
                       static_cast<float>(RoundHalfAway(c.y / pitch)) * pitch};
    if (PtInRectF(node, box)) {
      cur.world = node;
      return 1;
    }
  }

  if ((modes & kSnapIsolated) != 0 &&
      ForEachPart(pattern, layer, [&](TPart& part) {
        if (const TBasePoint* b = PickInRect(part.basePoints, box)) {
          cur.world = {b->x, b->y};
          return true;
        }
        if (SnapIsolatedPoint(part.stitchMarks, box)) return true;
        if (const TMotif* m = PickInRect(part.motifs, kFlagHidden, box)) {
          cur.world = {m->x, m->y};
          return true;
        }
        return false;
      }))
    return 1;

  auto lines = [&](int (TDocBase::*test)(const TLine*, const TBoxF&)) {
    return ForEachLineList(pattern, layer, [&](TLine* list) { return (this->*test)(list, box) != 0; });
  };
  if ((modes & kSnapPerpendicular) != 0 && pointCount >= 1 && lines(&TDocBase::SnapPerpendicular))
    return 1;
  if ((modes & kSnapEnd) != 0 && lines(&TDocBase::SnapEndPoint)) return 1;
  if ((modes & kSnapCrossing) != 0 && SnapIntersection(box)) return 1;
  if ((modes & kSnapMid) != 0 && lines(&TDocBase::SnapMidPoint)) return 1;
  if ((modes & kSnapNode) != 0 && lines(&TDocBase::SnapNode)) return 1;
  if ((modes & kSnapOnLine) != 0 && lines(&TDocBase::SnapOnLine)) return 1;
  return 0;
}

void TDocBase::TrackCursor() {
  TDat& dat = Dat();
  if ((dat.snapModes & kSnapAll) == 0) {
    cur.world = PixelToWorld(cur.lastMouse);
    return;
  }
  if (SnapCursor()) {
    cur.lastMouse = WorldToScreen(cur.world);
    if (dat.snapped != 0) {
      if (cur.snapMarker == cur.lastMouse) return;
      DrawSnapMarker();  // erase at the old pixel
    }
    cur.snapMarker = cur.lastMouse;
    DrawSnapMarker();
    Present();
    dat.snapped = 1;
    return;
  }
  cur.world = PixelToWorld(cur.lastMouse);
  if (dat.snapped != 0) {
    DrawSnapMarker();
    Present();
    dat.snapped = 0;
  }
}

void TDocBase::TrackCursorSilently() {
  TDat& dat = Dat();
  if ((dat.snapModes & kSnapAll) != 0) {
    dat.snapped = SnapCursor();
    if (dat.snapped != 0) {
      cur.lastMouse = WorldToScreen(cur.world);
      cur.snapMarker = cur.lastMouse;
      return;
    }
  }
  cur.world = PixelToWorld(cur.lastMouse);
}

void TDocBase::DrawSnapMarker() {
  TDC& dc = SceneDc();
  const int x = cur.snapMarker.x + buffers.scroll.x;
  const int y = cur.snapMarker.y + buffers.scroll.y;
  const TPen pen = dc.SelectPen(TPen{PenSolid, 1, kMarkerColour});
  const TRop rop = dc.SetRop(RopXor);
  const std::array<TPointI, 5> path{{{x - 5, y - 6}, {x + 5, y - 6}, {x - 5, y + 6}, {x + 5, y + 6},
                                     {x - 5, y - 6}}};
  dc.Polyline(path);
  dc.SetRop(rop);
  dc.SelectPen(pen);
}

void TDocBase::ClearSnapModes() {
  TDat& dat = Dat();
  dat.snapModes &= ~kSnapAll;
  if (dat.snapped != 0) {
    dat.snapped = 0;
    DrawSnapMarker();
    Present();
  }
}
