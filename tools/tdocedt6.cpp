// The fixed dart: a V cut into a line where a straight inner line meets it.
#include "tools/tdocedt6.h"

#include <cmath>
#include <vector>

#include "tools/dartdlgs_values.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/intersect.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/refine.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "model/basepoint.h"
#include "model/carry.h"
#include "model/line.h"
#include "model/lineedge.h"
#include "model/outline.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "model/split.h"
#include "model/stretch.h"
#include "platform/feedback.h"

namespace {

constexpr uint32_t kDartPick = 0x10000u;   // lines
constexpr int kCutLinePen = 6;
constexpr float kStraightTolerance = 20.0f;

const auto kGlyph = [](TBasePoint& b) { BuildGlyph(b); };

TPointF Turned(TPointF v, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

TPointF Plus(TPointF a, TPointF b) { return {a.x + b.x, a.y + b.y}; }

bool IsPartLine(int kind) { return kind == TDoc::kPickOutlineLine || kind == TDoc::kPickInnerLine; }

bool InList(const TLine* list, const TLine* line) {
  for (; list != nullptr; list = list->next)
    if (list == line) return true;
  return false;
}

// Whether SplitLineAtPoint at this index and point leaves a first and a second half.
bool SplitsInTwo(const std::vector<TVertex>& v, int index, TPointF p) {
  const int n = static_cast<int>(v.size());
  if (index <= 0 || index >= n) return false;
  const TSmooth& smooth = Smoother();
  if (smooth.PointsNear(p, v[static_cast<std::size_t>(index)].Pt())) return index != n - 1;
  if (smooth.PointsNear(p, v[static_cast<std::size_t>(index - 1)].Pt())) return index != 1;
  return true;
}

// The place on the line's course nearest to its control point k: the node a user clicked.
TPointF NodeOnCourse(const TLine& line, std::size_t k) {
  TPointF p = line.vertices[k].Pt();
  if (line.points.size() >= 2) NearestOnPolyline(p, line.points);
  return p;
}

// Splits the line at p when p lies inside it; the second piece, or null.
TLine* SplitInside(TPart& part, TLine& line, TPointF p, TPiece*& pieces) {
  const int index = VertexInsertIndex(line.vertices, p);
  if (!SplitsInTwo(line.vertices, index, p)) return nullptr;
  return SplitLineKeepingRecords(part, line, index, p, pieces);
}

}  // namespace

TDocEdt6::TDocEdt6() = default;
TDocEdt6::~TDocEdt6() = default;

void TDocEdt6::FixedDartOnLButtonDown(uint32_t) {
  pick.filter = kDartPick;
  const int kind = HitTest();
  if (!IsPartLine(kind) || pick.part == nullptr || pick.object == nullptr) {
    BeepHigh();
    return;
  }
  auto* line = static_cast<TLine*>(pick.object);
  if (step == 0) {
    TPickSlot& slot = picks[0];
    slot.picked = TElemRef(line, static_cast<uint32_t>(kind));
    slot.part = pick.part;
    slot.filter = pick.filter;
    slot.point = cur.world;
    BeginRubberBand();
    buffers.work.SelectPen(Dat().PenAt(kCutLinePen));
    DrawPolylineWork(line->points);
    EndRubberBand();
    step = 1;
    return;
  }
  auto* cutLine = static_cast<TLine*>(picks[0].picked.record);
  TPart* part = picks[0].part;
  if (kind != kPickInnerLine || pick.part != part || line == cutLine ||
      IsNearlyStraight(line->points, kStraightTolerance) == 0) {
    BeepLow();
    return;
  }
  TPrmShengValues dlg;
  dlg.width = Dat().dartWidth;
  dlg.mode = Dat().dartMode;
  dlg.position = PromptPosition();
  if (RunPrmSheng(dlg, canvas) == kIdOk && BuildDart(*part, *cutLine, *line, dlg.width, dlg.mode) == 0) BeepHigh();
  CancelStep();
}

int TDocEdt6::FixedDartOnKeyDown(uint32_t) {
  if (step <= 0) return 0;
  CancelStep();
  return 1;
}

int TDocEdt6::BuildDart(TPart& part, TLine& cutLine, TLine& centreLine, float width, int mode) {
  if (cutLine.points.size() < 2 || centreLine.points.size() < 2 || cutLine.vertices.size() < 2) return 0;
  const bool outline = InList(part.outlineLines, &cutLine);
  if (!outline && !InList(part.innerLines, &cutLine)) return 0;
  if (!InList(part.innerLines, &centreLine)) return 0;

  // 1. The first crossing that is not one of the cut line's own ends.
  const TPointF q0 = centreLine.points.front(), q1 = centreLine.points.back();
  const std::vector<TPointF>& pts = cutLine.points;
  const std::size_t segments = pts.size() - 1;
  TPointF x{};
  bool found = false;
  for (std::size_t i = 0; i < segments && !found; ++i) {
    TPointF at{};
    if (IntersectSegments(pts[i], pts[i + 1], at, q0, q1) == 0) continue;
    if (i == 0 && PtEqual(at, pts.front())) continue;
    if (i + 1 == segments && PtEqual(at, pts.back())) continue;
    x = at;
    found = true;
  }
  if (!found) return 0;

  // 2-3. The apex and the half angle; a width beyond the chord 2L has no angle.
  const TPointF t = Distance(q0, x) >= Distance(q1, x) ? q0 : q1;
  const float length = Distance(t, x);
  if (!(length > 0.0f) || !std::isfinite(width)) return 0;
  const float ratio = width / (2.0f * length);
  if (!(ratio >= -1.0f && ratio <= 1.0f)) return 0;
  // A closed line has one point for both ends: its edge at X runs between the nodes either
  // side of X, and only that edge opens.
  const int index = VertexInsertIndex(cutLine.vertices, x);
  if (!SplitsInTwo(cutLine.vertices, index, x)) return 0;
  const std::vector<TVertex>& cv = cutLine.vertices;
  const bool closed = IsClosedLine(cutLine);
  const std::size_t at = static_cast<std::size_t>(index);
  const TSmooth& smooth = Smoother();
  const TPointF f = closed ? NodeOnCourse(cutLine, smooth.PointsNear(x, cv[at - 1].Pt()) && at > 1 ? at - 2 : at - 1)
                           : cv.front().Pt();
  const TPointF e = closed ? NodeOnCourse(cutLine, smooth.PointsNear(x, cv[at].Pt()) && at + 1 < cv.size() ? at + 1 : at)
                           : cv.back().Pt();
  float alpha = std::asin(ratio);
  if (IsLeftOf(t, x, e) != 0) alpha = -alpha;

  // 4. The leg ends.
  const TPointF d{x.x - t.x, x.y - t.y};
  TPointF k1, k2;
  switch (mode) {
    case 1: k1 = Plus(t, Turned(d, 2.0f * alpha)); k2 = x; break;
    case 2: k1 = x; k2 = Plus(t, Turned(d, -2.0f * alpha)); break;
    default: k1 = Plus(t, Turned(d, alpha)); k2 = Plus(t, Turned(d, -alpha)); break;
  }

  // 5. The halves, fitted onto their new chords (a crossing that would leave one half empty
  // was refused before anything changed). The halves keep the cut line's attributes and what
  // stands on them.
  // A half that no fit keeps on the cut line's course takes the whole dart back.
  const unsigned refusedBefore = RefusedStretches();
  TLine* first = &cutLine;
  TLine* second = SplitLineKeepingRecords(part, cutLine, index, x, pattern.pieces);
  if (second == nullptr) return RefuseOffCourse(refusedBefore) ? 1 : 0;
  if (closed) {
    // The rest of the ring keeps its course: the edge's halves become lines of their own.
    if (TLine* edge = SplitInside(part, *first, f, pattern.pieces)) first = edge;
    SplitInside(part, *second, e, pattern.pieces);
  }
  {
    RotationSaver keep;
    FitVerticesToChord(first->vertices, f, k1, 0.0f);
    FitVerticesToChord(second->vertices, k2, e, 0.0f);
  }

  // 6. The centre line goes, with everything built on it.
  RemoveLineDependants(part, centreLine, pattern.pieces);
  if (pick.object == &centreLine) pick.object = nullptr;
  RemoveLine(&centreLine, part.innerLines);

  // 7. The legs carry on the cut line's edge: its output mode, style and colour. The dart is
  // cut along its legs, so they have no seam width (the edge's seam lines end where the legs
  // begin, and none runs inside the dart) and no extensions of their own.
  const TDat& dat = Dat();
  auto makeLeg = [&](TLine*& list, TPointF a, TPointF b) {
    TLine* leg = NewLine(list, dat.LineColour(dat.colourIndex));
    const TPointF ends[2] = {a, b};
    SetPointBuffer(ends);
    FillLineFromBuffer(2, part.basePoints, *leg);
    CopyLineAttributes(*first, *leg, kKeepNoExt);
    leg->flags &= ~(kLineSymAxis | kLineSelfSymmetric | kLineFixedLength);
    leg->SetCurveType(2);
    leg->basePoint = part.basePoints;
    leg->offsetDist = 0;
    Regenerate(*leg);
    RebuildOffset(*leg);
    return leg;
  };
  if (outline) {
    TLine* legs = nullptr;
    makeLeg(legs, k1, t);
    TLine* last = makeLeg(legs, t, k2);
    last->next = second;
    first->next = legs;
  } else {
    makeLeg(part.innerLines, t, k1);
    makeLeg(part.innerLines, t, k2);
  }
  // 8. What stands on the halves follows their new course.
  Rebuild(part, pattern.series, pattern.pieces, kGlyph);
  CommitEditOnCourse(refusedBefore);
  return 1;
}
