// Trace input on the back screen: the digitizer button codes in back-screen tool states 1
// and 197 and the output paths they make on the current page.
#include "io/tdocinp2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "io/textdlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/smooth.h"
#include "model/outnode.h"
#include "model/pltc.h"
#include "platform/feedback.h"
#include "platform/messages.h"

namespace {

constexpr uint32_t kCloseFlag = 0x20u;       // Alt (the dispatch's flag) closes the contour
constexpr int kJoinTool = 197;
constexpr int kPickPixels = 5;               // the joining trace's pick box, ± pixels
constexpr TColour kTextPreviewColour = 0x984000;
constexpr int kTraceStatusPane = 5;

// Each value is shifted before it is masked, so one too large for its field loses its high bits
// instead of spilling into the neighbouring fields.
uint32_t PathFlags(uint32_t kind, uint32_t toolType, int32_t pen) {
  return (kind & kOutKindMask) | ((toolType << kOutToolTypeShift) & kOutToolTypeMask) |
         ((static_cast<uint32_t>(pen) << kOutToolNumberShift) & kOutToolNumberMask);
}

// Tool types 1 to 4 become the zero-based indices 0 to 3; any other type gets pen 0.
int32_t PenOf(const TCutSettings& cut, uint32_t toolType) {
  return toolType >= 1 && toolType <= 4 ? cut.PenForToolType(static_cast<int>(toolType) - 1) : 0;
}

// Appends p unless it repeats the last point.
void PushDistinct(std::vector<TPointF>& out, TPointF p) {
  // The comparison is exact and looks only at the last point, so a closed contour may still end on
  // its first point.
  if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
}

// The segment s (from point s to s + 1) of a NearestOnPolyline result: a foot on segment
// i - 1 .. i, or vertex j, which lies on segment j (the last vertex on the last segment).
int SegmentOf(int nearest, int count) {
  // A result of 3 means segment 2..3 and gives 2; a result of -4 means vertex 4 and gives 4, which
  // the clamp lowers to 3 on a path of 5 points.
  const int s = nearest > 0 ? nearest - 1 : -nearest;
  return std::clamp(s, 0, std::max(count - 2, 0));
}

// Cuts the path at the point of it nearest to p: keeps the head (points 0..s, then P) or
// the tail (P, then s + 1 to the end), by which end lies nearer the new curve; with neither
// near, the shorter piece goes. p becomes the cut point.
void CutPathAt(TOutNode& path, TPointF& p, std::span<const TPointF> curve) {
  std::vector<TPointF>& pts = path.points;
  if (pts.size() < 2) return;
  // The search moves its argument onto the path, so it works on a copy and p still holds the
  // traced point for the length test below.
  TPointF cut = p;
  const int s = SegmentOf(NearestOnPolyline(cut, pts), static_cast<int>(pts.size()));
  bool keepHead = false;
  switch (NearerPathEnd(pts, curve)) {
    // The last point lies nearer the new curve, so the tail is the piece being replaced and the
    // head stays.
    case 1: keepHead = true; break;
    case 0: keepHead = false; break;
    default: {
      TPointF q = p;
      // With a cut 30 along a path of length 100 the head is the shorter piece, so the tail is
      // kept; a cut exactly halfway keeps the head.
      keepHead = ArcLengthAtNearest(q, pts) >= PolylineLength(pts) / 2.0f;
      break;
    }
  }
  std::vector<TPointF> kept;
  if (keepHead) {
    for (int i = 0; i <= s; ++i) PushDistinct(kept, pts[static_cast<std::size_t>(i)]);
    PushDistinct(kept, cut);
  } else {
    kept.push_back(cut);
    for (std::size_t i = static_cast<std::size_t>(s) + 1; i < pts.size(); ++i) PushDistinct(kept, pts[i]);
  }
  pts = std::move(kept);
  // The caller moves its trace end to this point, which makes the new path meet the shortened one
  // exactly.
  p = cut;
}

}  // namespace

int NearerPathEnd(std::span<const TPointF> path, std::span<const TPointF> curve) {
  if (path.empty() || curve.size() < 2) return 2;
  auto distance = [&](TPointF e) {
    float best = std::numeric_limits<float>::infinity();
    TPointF foot;
    for (std::size_t i = 1; i < curve.size(); ++i) {
      // A nonzero result means the foot falls outside the segment. For a segment from (0,0) to
      // (10,0), the end (4,3) counts with distance 3, while (12,1) does not count and leaves the
      // distance infinite.
      if (ProjectOnSegment(curve[i - 1], e, curve[i], foot) != 0) continue;
      best = std::min(best, Distance(e, foot));
    }
    return best;
  };
  const float first = distance(path.front());
  const float last = distance(path.back());
  // This must come before the comparison: two infinities compare as equal and would be reported as
  // the last point.
  if (std::isinf(first) && std::isinf(last)) return 2;
  return last <= first ? 1 : 0;
}

TDocInp2::TDocInp2() = default;
TDocInp2::~TDocInp2() = default;

bool TDocInp2::PageTakesPaths() {
  if (!CurrentPageOf().IsSending()) return true;
  BeepHigh();
  return false;
}

void TDocInp2::MouseToLayoutButton(uint32_t flags) {
  const auto& b = front.setup.buttons;
  if ((flags & MouseKeyShift) != 0) LayoutTraceButton(b[2]);
  else if ((flags & MouseKeyCtrl) != 0) LayoutTraceButton(b[4]);
  else LayoutTraceButton(b[0]);
}

void TDocInp2::LayoutRightButton(uint32_t flags) {
  if ((flags & kCloseFlag) != 0 && pointCount > 2) {
    // The buffer has to grow before the write, because the closing vertex goes one past the
    // pending points.
    ReservePoints(pointCount + 1);
    points[static_cast<std::size_t>(pointCount)] = points[0];
    ++pointCount;
  }
  LayoutTraceButton(front.setup.buttons[3]);
}

void TDocInp2::LayoutTraceButton(int code) {
  const auto& b = front.setup.buttons;
  const int kind = Dat().inputKind;
  if (code == b[0] || code == b[4]) {
    if (kind <= 2) {
      // With input kind 2 the third accepted point finishes the path by itself. Passing 0 keeps
      // that point pending as the start of the next piece.
      if (AddTracePoint(code != b[0] ? 1u : 0u) != 0 && kind == 2 && pointCount == 3) FinishLayoutPath(0);
    } else if (kind == 3) {
      PunchPath();
    } else if (kind == 8) {
      LayoutText();
    }
  } else if (code == b[1]) {
    LayoutTraceBack();
  } else if (code == b[2]) {
    // With nothing pending the finish code punches a hole; otherwise the cursor point is added
    // first, and a point that is not accepted leaves the trace unfinished.
    if (pointCount == 0) PunchPath();
    else if (AddTracePoint(0) != 0) FinishLayoutPath(0);
  } else if (code == b[3]) {
    FinishLayoutPath(1);
  } else {
    return;
  }
  ShowTraceStatus();
}

void TDocInp2::LayoutTraceBack() {
  if (pointCount > 0) --pointCount;
  if (pointCount > 0) {
    BeepLow();
    // The slot after the pending points holds the moving end of the rubber band. Going back from 3
    // points to 2 puts the cursor in slot 2 without counting it.
    points[static_cast<std::size_t>(pointCount)] = MakeVertex(cur.world);
    UpdateInputRubberBand();
  } else {
    // Reached both when nothing was pending and when the only point has just been dropped, so no
    // preview line is left behind.
    BeepHigh();
    FreePreviewLine();
    Present();
  }
}

void TDocInp2::FinishLayoutPath(int close) {
  if (pointCount <= 0) return;
  // One point cannot form a path, so it is discarded, whatever close says.
  if (pointCount == 1) {
    pointCount = 0;
    FreePreviewLine();
    Present();
    return;
  }
  // Refusing before anything is changed leaves the points pending, so the trace can be finished
  // later.
  if (!PageTakesPaths()) return;
  PLTC& page = CurrentPageOf();
  const TDat& dat = Dat();
  TSmooth& smooth = Smoother();
  smooth.curveType = dat.inputKind == 1 ? 4 : dat.inputKind == 2 ? 3 : dat.traceCurveType;
  smooth.samples = dat.traceSamples;
  // This is a view of the point buffer, not a copy: the ends moved by the joining step below reach
  // the final curve through it. The buffer must not be reallocated while it is in use.
  std::span<TVertex> buffered(points.data(), static_cast<std::size_t>(pointCount));

  bool cutAny = false;
  if (tool == kJoinTool) {
    // A provisional curve through the uncut ends, needed only to decide which piece of each path
    // to keep; the stored curve is computed again afterwards.
    std::vector<TPointF> curve;
    smooth.EvalCurve(curve, buffered);
    const float s = view.scale;
    // Converts pixels to world units: at scale 2, 5 pixels become 2.5. A zero, negative or
    // non-finite scale shrinks the box to the point itself instead of dividing by it.
    const float half = s > 0.0f && std::isfinite(s) ? static_cast<float>(kPickPixels) / s : 0.0f;
    auto box = [&](TPointF p) { return TBoxF{p.x - half, p.y - half, p.x + half, p.y + half}; };
    // The start: the path it lies on keeps the piece away from the new curve.
    int32_t startItem = -1;
    TVertex& first = points[0];
    TPointF p{first.x, first.y};
    int32_t count = 0;
    TOutNode* hit = nullptr;
    startItem = page.ItemAtRect(count, hit, box(p));
    if (startItem >= 0 && hit != nullptr) {
      CutPathAt(*hit, p, curve);
      first.x = p.x;
      first.y = p.y;
      cutAny = true;
    }
    // The end, on a path of another item.
    TVertex& last = points[static_cast<std::size_t>(pointCount - 1)];
    TPointF q{last.x, last.y};
    hit = nullptr;
    // Leaving out the start's item keeps the end from cutting the path that was just shortened;
    // startItem is negative when the start hit nothing.
    if (page.ItemAtRectExcept(count, hit, box(q), startItem) >= 0 && hit != nullptr) {
      CutPathAt(*hit, q, curve);
      last.x = q.x;
      last.y = q.y;
      cutAny = true;
    }
    smooth.samples = dat.traceSamples;
  }

  const auto toolType = static_cast<uint32_t>(dat.NewPathToolType());
  const int32_t id = page.nextItemId++;
  std::vector<TPointF> curve;
  smooth.EvalCurve(curve, buffered);
  TOutNode* path = NewOutNode(page.paths, curve, PathFlags(kOutKindOutline, toolType, PenOf(page.cut, toolType)), id);

  if (close != 0) {
    pointCount = 0;
    FreePreviewLine();
  } else {
    // Taken after the joining step, so the next piece starts at the end point as moved onto the
    // cut path.
    points[0] = points[static_cast<std::size_t>(pointCount - 1)];
    pointCount = 1;
    FreePreviewLine();
  }
  // The removed pieces are still on the screen after a cut, which takes a full redraw; without
  // one, drawing the new path over the rest is enough.
  if (cutAny) RedrawBackScreen();
  else DrawPagePath(*path);
  Present();
  // Taken last, so one snapshot covers both the cuts and the new path.
  page.PushSnapshot();
}

void TDocInp2::PunchPath() {
  if (!PageTakesPaths()) return;
  BeepMid();
  PLTC& page = CurrentPageOf();
  const auto toolType = static_cast<uint32_t>(Dat().NewPathToolType());
  const float diameter = Shell().StitchMarkDiameter(Dat().needleDiameter);
  std::vector<TPointF> circle;
  EllipsePolygon(circle, diameter, diameter);
  // The polygon is built around the origin and then shifted to the cursor.
  for (TPointF& p : circle) p = TPointF{p.x + cur.world.x, p.y + cur.world.y};
  const int32_t id = page.nextItemId++;
  TOutNode* path = NewOutNode(page.paths, circle, PathFlags(kOutKindOutline, toolType, PenOf(page.cut, toolType)), id);
  DrawPagePath(*path);
  Present();
  page.PushSnapshot();
}

void TDocInp2::LayoutText() {
  // Checked before the dialog opens, so no text is typed for a page that would refuse it.
  if (!PageTakesPaths()) return;
  const float size = Dat().textSizes[0];
  TTxtInpValues dialog;
  dialog.libraryPath = TextLibraryPath();
  dialog.TakeFontSettings(StrokeFont());
  dialog.width = size;
  dialog.height = size;
  TPolyline* chain = nullptr;
  if (RunTxtInp(dialog, canvas) == kIdOk) {
    // Font settings are written back only on OK; cancelling skips this and leaves chain null.
    dialog.GiveFontSettings(StrokeFont());
    chain = PlaceLayoutText(dialog.result);
  }
  Present();
  if (chain != nullptr) TextChainToPaths(chain);
}

TPolyline* TDocInp2::PlaceLayoutText(const std::string& text) {
  if (text.empty()) return nullptr;
  TPointF extent{};
  TPolyline* chain = StrokeFont().TextToChain(text, extent);
  if (chain == nullptr) return nullptr;
  Dat().currentColour = kTextPreviewColour;
  float angle = 0;
  if (PlaceChainRotated(chain, cur.world, angle) == 0) {
    // A refused placement still owns the chain here, so it is freed; on success ownership passes
    // to the caller.
    FreeChain(chain);
    BeepLow();
    return nullptr;
  }
  BeepMid();
  return chain;
}

void TDocInp2::TextChainToPaths(TPolyline* chain) {
  PLTC& page = CurrentPageOf();
  // One id is taken for the whole text, so all its strokes belong to the same item.
  const int32_t id = page.nextItemId++;
  const uint32_t flags = PathFlags(kOutKindLabel, kToolTypePen, PenOf(page.cut, kToolTypePen));
  for (TPolyline* p = chain; p != nullptr; p = p->next) DrawPagePath(*NewOutNode(page.paths, p->points, flags, id));
  // Freed only after the loop, which reads the points and next links of every polyline.
  FreeChain(chain);
  Present();
  page.PushSnapshot();
}

void TDocInp2::FinishPageTrace() {
  // With no points pending this returns at once, and only the status pane is cleared.
  FinishLayoutPath(1);
  Shell().SetPaneText(kTraceStatusPane, std::string());
}
