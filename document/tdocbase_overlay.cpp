// Previews in the work buffer, marks straight on the window and the value labels beside the
// cursor.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdocbase.h"
#include "geometry/measures.h"
#include "geometry/smooth.h"
#include "platform/messages.h"

namespace {

// The colour constants hold red in the low byte and blue in the high byte, so 0x0000FF is red and
// 0x00FFFF is red plus green, which is yellow.
constexpr TColour kWhite = 0xFFFFFF;
constexpr TColour kRed = 0x0000FF;
constexpr TColour kMagenta = 0xA000A0;
constexpr TColour kGuideColour = 0x00FFFF;
constexpr TColour kCrossColour = 0x0058B4;
constexpr TColour kSharedColour = 0x000080;
constexpr TColour kAlternateColour = 0x008080;
// Cursor resource of the drawing tools (their cross); value labels move further right of it.
constexpr int kDrawingCrossCursor = 508;
// How long a flashed outline stays before the present removes it.
constexpr std::uint32_t kFlashMilliseconds = 200;

TPen SolidPen(int width, TColour colour) { return TPen{PenSolid, width, colour}; }
TPen DatPen(int i) { return Dat().PenAt(i); }
TPen CurrentPen() { return Dat().CurrentPen(); }

// Pixels farther than this outside the target are clipped away before a line is drawn, so
// that a point far out of view never asks the context to walk millions of pixels.
constexpr double kGuard = 32768.0;

// Clips the segment a-b to the box (Liang-Barsky); false when nothing remains.
bool ClipToBox(double& ax, double& ay, double& bx, double& by, double x0, double y0, double x1, double y1) {
  // t0 and t1 bound the part of the segment still inside, as fractions of the way from a to b.
  // Negative p values raise t0 on entering a side, positive ones lower t1 on leaving. With the box
  // 0..100 in both axes, a = (-50, 50) and b = (150, 50), the left side gives t0 = 0.25 and the
  // right side t1 = 0.75, so the ends become (0, 50) and (100, 50).
  double t0 = 0.0, t1 = 1.0;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
  for (int i = 0; i < 4; ++i) {
    // A zero p means the segment runs parallel to this side. The division below would then be by
    // zero, so the sign of q alone decides: negative is wholly outside, zero lies on the side and
    // is kept.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  // Both new ends are computed from the old a before anything is assigned; writing ax or ay first
  // would shift the second end.
  const double nax = ax + t0 * dx, nay = ay + t0 * dy;
  const double nbx = ax + t1 * dx, nby = ay + t1 * dy;
  ax = nax, ay = nay, bx = nbx, by = nby;
  return true;
}

// Draws pixel polylines: a move to the first point and lines to the others, exactly as given
// while the points lie near the target; segments reaching far out are clipped first.
class TPixelPath {
 public:
  // The guard widens the target on all sides: a context 1000 pixels wide accepts x from -32768 to
  // 33768. The size is read once here, so a path object should not outlive a change of the
  // context's size.
  explicit TPixelPath(TDC& dc) : dc_(dc) {
    TSizeI size = dc.Size();
    x0_ = -kGuard;
    y0_ = -kGuard;
    x1_ = size.cx + kGuard;
    y1_ = size.cy + kGuard;
  }
  // A start point outside the guard is remembered but not sent to the context. LineTo later works
  // out where the line from it enters the box.
  void MoveTo(TPointI p) {
    last_ = p;
    started_ = true;
    if (Near(p)) {
      dc_.MoveTo(p.x, p.y);
      penAt_ = true;
    } else {
      penAt_ = false;
    }
  }
  void LineTo(TPointI p) {
    // A path that begins with LineTo treats its first point as a move, so last_ is not read before
    // it has been set.
    if (!started_) {
      MoveTo(p);
      return;
    }
    if (Near(last_) && Near(p)) {
      // The context's pen can lag behind last_ after a clipped segment or a far start, so it is
      // brought there before the line is drawn.
      if (!penAt_) dc_.MoveTo(last_.x, last_.y);
      dc_.LineTo(p.x, p.y);
      penAt_ = true;
    } else {
      // At least one end lies beyond the guard, but the segment may still cross the box, as when
      // both ends are far out on opposite sides. Clipping is done in doubles and rounded back to
      // pixels afterwards.
      double ax = last_.x, ay = last_.y, bx = p.x, by = p.y;
      if (ClipToBox(ax, ay, bx, by, x0_, y0_, x1_, y1_)) {
        const TPointI a{static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay))};
        const TPointI b{static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by))};
        // The move is left out when the pen already stands at last_ and clipping kept that end, so
        // the stroke continues unbroken.
        if (!penAt_ || a != last_) dc_.MoveTo(a.x, a.y);
        dc_.LineTo(b.x, b.y);
        // The pen counts as being at p if the far end survived the clipping. Otherwise it stands
        // at the cut, and the next segment must start with its own move.
        penAt_ = b == p;
      } else {
        penAt_ = false;
      }
    }
    // The unclipped point is stored even when nothing was drawn, since the next segment must start
    // from the true vertex and keep its slope.
    last_ = p;
  }

 private:
  bool Near(TPointI p) const { return p.x >= x0_ && p.x <= x1_ && p.y >= y0_ && p.y <= y1_; }
  TDC& dc_;
  double x0_, y0_, x1_, y1_;
  // Last point passed in, unclipped; it can differ from where the context's pen stands, which
  // penAt_ keeps track of.
  TPointI last_;
  bool started_ = false;
  // True while the context's pen position equals last_. Drawing on the same context outside this
  // object moves that pen unnoticed, so finish one path before drawing anything else there.
  bool penAt_ = false;
};

// Fixed-point text of a float in the C locale ("%.<digits>f").
std::string Fixed(float v, int digits) {
  // Infinity and NaN are shown as zero, so a label never carries "inf" or "nan". The largest float
  // has 39 digits before the point, which leaves ample room in the buffer for the one or two
  // decimals used here.
  if (!std::isfinite(v)) v = 0.0f;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, digits);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr);
}

std::string Integer(int v) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// Percentages from a ratio ("%.0f%%" of v x 100).
std::string Percent(float v) { return Fixed(v * 100.0f, 0) + "%"; }

// The pieces of a shared-segment or fixed-distance guide: the polylines of its chain.
template <class Each>
void ForEachPiece(const TPolyline* chain, Each each) {
  // The index advances for each node, including one without points, because callers choose the
  // colour from the position in the chain.
  int k = 0;
  for (const TPolyline* n = chain; n != nullptr; n = n->next, ++k) each(k, *n);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Preview line of point input

void TDocBase::FreePreviewLine() {
  // clear() keeps the capacity, so shrink_to_fit() follows to ask for the memory itself to be
  // released.
  preview.clear();
  preview.shrink_to_fit();
}

// Rebuilds the preview curve from the input points and shows it between BeginRubberBand and
// EndRubberBand. The result stays in the preview member, so DrawPreviewLine can draw it again
// without another evaluation.
void TDocBase::UpdateInputRubberBand() {
  if (pointCount <= 0) return;
  const TDat& dat = Dat();
  TSmooth& smooth = Smoother();
  // Input kinds 1 and 2 force curve types 4 and 3; other kinds take the type set for tracing. The
  // settings are written into the object that Smoother() refers to and remain there after this
  // call.
  smooth.curveType = dat.inputKind == 1 ? 4 : dat.inputKind == 2 ? 3 : dat.traceCurveType;
  smooth.samples = dat.traceSamples;
  // pointCount is capped by the real size of the buffer, so a count that runs ahead of it cannot
  // index past the end. With three counted points and a fourth entry differing from the third,
  // used becomes 4; if the two are equal, it stays 3 and no zero-length last segment arises.
  const std::size_t n = std::min(static_cast<std::size_t>(pointCount), points.size());
  std::size_t used = n;
  // The rubber point follows the buffered points when it is not on the last of them.
  if (n < points.size() && !PtEqual(points[n].Pt(), points[n - 1].Pt())) used = n + 1;
  // The evaluation writes sample counts into the vertices it is given: give it a copy, so
  // that showing the preview leaves the buffer as the tool left it.
  std::vector<TVertex> input(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(used));
  smooth.EvalCurve(preview, input);
  // A curve of fewer than two points has no line to show. Returning before BeginRubberBand leaves
  // that pair of calls balanced.
  if (preview.size() < 2) return;
  BeginRubberBand();
  DrawPreviewLine();
  EndRubberBand();
}

void TDocBase::DrawPreviewLine() {
  // Returning here also leaves the pen of the work buffer as it was.
  if (preview.size() < 2) return;
  DrawPreviewPolyline(preview);
}

// ---------------------------------------------------------------------------------------
// Polylines in the work buffer

void TDocBase::DrawPolylineWork(std::span<const TPointF> pts) {
  if (pts.empty()) return;
  TPixelPath path(buffers.work);
  path.MoveTo(WorldToScreen(pts[0]));
  for (std::size_t i = 1; i < pts.size(); ++i) path.LineTo(WorldToScreen(pts[i]));
}

void TDocBase::DrawNodePolylineWork(std::span<const TVertex> pts) {
  if (pts.empty()) return;
  TPixelPath path(buffers.work);
  path.MoveTo(WorldToScreen(pts[0].Pt()));
  for (std::size_t i = 1; i < pts.size(); ++i) path.LineTo(WorldToScreen(pts[i].Pt()));
}

// Differs from DrawPreviewPolyline in taking vertices, of which only the position is used, and in
// leaving the pen alone when there are fewer than two.
void TDocBase::DrawPreviewNodes(std::span<const TVertex> pts) {
  if (pts.size() < 2) return;
  buffers.work.SelectPen(DatPen(kPenHighlight));
  DrawNodePolylineWork(pts);
}

void TDocBase::DrawPreviewPolyline(std::span<const TPointF> pts) {
  buffers.work.SelectPen(DatPen(kPenHighlight));
  DrawPolylineWork(pts);
}

void TDocBase::DrawPolylineCurrentPen(std::span<const TPointF> pts) {
  buffers.work.SelectPen(CurrentPen());
  DrawPolylineWork(pts);
}

// Nodes with fewer than two points are skipped. The pen is selected again for each node, since
// DrawPolylineCurrentPen does that itself.
void TDocBase::DrawChainCurrentPen(const TPolyline* chain) {
  for (const TPolyline* n = chain; n != nullptr; n = n->next)
    if (n->points.size() >= 2) DrawPolylineCurrentPen(n->points);
}

// Uses a solid pen one pixel wide in the current colour, where DrawChainCurrentPen takes width and
// style from the current pen as well.
void TDocBase::DrawChainCurrentColour(const TPolyline* chain) {
  buffers.work.SelectPen(SolidPen(1, Dat().currentColour));
  for (const TPolyline* n = chain; n != nullptr; n = n->next) DrawPolylineWork(n->points);
}

// The type sets the colour through TypeColour, and the width is in pixels. The selected pen stays
// in the work buffer afterwards.
void TDocBase::DrawTypedPolyline(std::span<const TPointF> pts, int type, int width) {
  if (pts.empty()) return;
  buffers.work.SelectPen(SolidPen(width, TypeColour(type)));
  DrawPolylineWork(pts);
}

void TDocBase::DrawTypedPolylines(const TPolyline* chain, int type) {
  for (const TPolyline* n = chain; n != nullptr; n = n->next) DrawTypedPolyline(n->points, type, 1);
}

// The bits of the flags under kElemOutputMask serve as the type that picks the colour; the other
// bits must not reach TypeColour. Width 2 sets these segments apart from the one-pixel lines of
// DrawTypedPolylines.
void TDocBase::DrawPieceSegmentsWork(const TPieceSeg* list) {
  for (const TPieceSeg* s = list; s != nullptr; s = s->next)
    DrawTypedPolyline(s->cut, static_cast<int>(s->flags & kElemOutputMask), 2);
}

void TDocBase::DrawGuidePolyline(std::span<const TPointF> pts) {
  buffers.work.SelectPen(SolidPen(1, kGuideColour));
  DrawPolylineWork(pts);
}

// Visits the whole list, because several entries may refer to the same line. Lines are matched by
// address, not by their points.
void TDocBase::DrawSharedPiecesOfLine(const TShared* list, const TLine* line) {
  for (const TShared* s = list; s != nullptr; s = s->next) {
    if (s->line != line) continue;
    ForEachPiece(s->guide, [&](int k, const TPolyline& piece) {
      // The middle piece of each group of three gets its own colour: among five pieces these are
      // the ones with index 1 and 4.
      buffers.work.SelectPen(SolidPen(2, k % 3 == 1 ? kSharedColour : kAlternateColour));
      DrawPolylineWork(piece.points);
    });
  }
}

// Works like DrawSharedPiecesOfLine, but matches on the master line and draws the middle pieces
// with the configured seam pen.
void TDocBase::DrawFixedPiecesOfLine(const TFixDist* list, const TLine* line) {
  for (const TFixDist* f = list; f != nullptr; f = f->next) {
    if (f->master != line) continue;
    ForEachPiece(f->guide, [&](int k, const TPolyline& piece) {
      buffers.work.SelectPen(k % 3 == 1 ? DatPen(kPenSeam) : SolidPen(2, kAlternateColour));
      DrawPolylineWork(piece.points);
    });
  }
}

// The size comes from width and height alone; the other point merely chooses the direction from
// the corner. Corner (10, 10), other (4, 20), width 5 and height 3 give the opposite corner (5,
// 13). Equal coordinates count as the positive direction.
void TDocBase::DrawRectanglePreview(TPointF corner, TPointF other, float width, float height) {
  // Written as a negated test so that NaN is refused along with zero and negative sizes.
  if (!(width > 0 && height > 0)) return;
  const float w = corner.x > other.x ? -width : width;
  const float h = corner.y > other.y ? -height : height;
  const TPointF pts[5] = {{corner.x, corner.y},
                          {corner.x + w, corner.y},
                          {corner.x + w, corner.y + h},
                          {corner.x, corner.y + h},
                          {corner.x, corner.y}};
  DrawTypedPolyline(pts, 0, 1);
}

// The offset is added in document coordinates, before DrawPolylineWork converts to pixels. The
// shift goes into a scratch vector, reused from node to node, so the chain itself stays unchanged.
void TDocBase::DrawDragPreview(const TPolyline* chain, TPointF offset) {
  BeginRubberBand();
  buffers.work.SelectPen(SolidPen(1, Dat().currentColour));
  std::vector<TPointF> moved;
  for (const TPolyline* n = chain; n != nullptr; n = n->next) {
    moved.assign(n->points.begin(), n->points.end());
    for (TPointF& p : moved) p = {p.x + offset.x, p.y + offset.y};
    DrawPolylineWork(moved);
  }
  EndRubberBand();
}

// Unlike DrawDragPreview, this one treats points plus offset as pixels: they are rounded and drawn
// without WorldToScreen. Passing document coordinates here would put the preview in the wrong
// place.
void TDocBase::DrawDragPreviewRounded(const TPolyline* chain, TPointF offset) {
  buffers.work.SetBackColour(Dat().backgroundColour);
  BeginRubberBand();
  buffers.work.SelectPen(SolidPen(1, Dat().currentColour));
  for (const TPolyline* n = chain; n != nullptr; n = n->next) {
    if (n->points.empty()) continue;
    TPixelPath path(buffers.work);
    auto pixel = [&](TPointF p) { return TPointI{RoundHalfAway(p.x + offset.x), RoundHalfAway(p.y + offset.y)}; };
    path.MoveTo(pixel(n->points[0]));
    for (std::size_t i = 1; i < n->points.size(); ++i) path.LineTo(pixel(n->points[i]));
  }
  EndRubberBand();
}

// ---------------------------------------------------------------------------------------
// Marks in the work buffer

void TDocBase::DrawPointBox(TPointF p) {
  const TPointI q = WorldToScreen(p);
  TDC& dc = buffers.work;
  dc.SelectPen(DatPen(kPenHighlight));
  // Filling with the background colour hides the lines beneath the box, so draw it after them. The
  // former brush is put back, while the pen stays selected.
  TBrush old = dc.SelectBrush(TBrush{BrushSolid, Dat().backgroundColour});
  dc.Rectangle({q.x - 3, q.y - 3, q.x + 3, q.y + 3});
  dc.SelectBrush(old);
}

void TDocBase::DrawPreviewSegment(TPointF a, TPointF b) {
  const TPointF pts[2] = {a, b};
  DrawPreviewPolyline(pts);
}

// Takes pixels, not document coordinates, so the caller converts first.
void TDocBase::DrawSmallCross(TPointI q) {
  TDC& dc = buffers.work;
  dc.SelectPen(SolidPen(1, kMagenta));
  dc.MoveTo(q.x - 2, q.y);
  dc.LineTo(q.x + 2, q.y);
  dc.MoveTo(q.x, q.y - 2);
  dc.LineTo(q.x, q.y + 2);
}

void TDocBase::DrawMarkerBoxWork(TPointF p) {
  const TPointI q = WorldToScreen(p);
  TDC& dc = buffers.work;
  dc.SelectPen(DatPen(kPenMarker));
  dc.MoveTo(q.x - 5, q.y - 5);
  dc.LineTo(q.x + 5, q.y - 5);
  dc.MoveTo(q.x - 5, q.y + 5);
  dc.LineTo(q.x + 5, q.y + 5);
  dc.MoveTo(q.x - 5, q.y - 5);
  // The upright sides end at y + 6, one pixel below the bottom edge, so the corners at y + 5 are
  // covered even where a line leaves out its end pixel.
  dc.LineTo(q.x - 5, q.y + 6);
  dc.MoveTo(q.x + 5, q.y - 5);
  dc.LineTo(q.x + 5, q.y + 6);
}

// FillRect is handed its brush directly, so neither the selected pen nor the selected brush
// changes.
void TDocBase::FillPointMarkLarge(TPointF p) {
  const TPointI q = WorldToScreen(p);
  buffers.work.FillRect({q.x - 4, q.y - 4, q.x + 4, q.y + 4}, TBrush{BrushSolid, Dat().highlightColour});
}

void TDocBase::FillPointMarkSmall(TPointF p) {
  const TPointI q = WorldToScreen(p);
  buffers.work.FillRect({q.x - 3, q.y - 3, q.x + 3, q.y + 3}, TBrush{BrushSolid, Dat().highlightColour});
}

namespace {
// Points exactly on the border count as inside, and a NaN coordinate fails the comparisons and is
// left out.
bool InsideBox(TPointF p, const TBoxF& b) { return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1; }
}  // namespace

// Tests each point in document coordinates before converting it, so points outside the visible box
// cost no drawing. The pen is selected once, as DrawPixelBox draws with the one it finds.
void TDocBase::DrawVisiblePointBoxes(std::span<const TVertex> pts) {
  buffers.work.SelectPen(DatPen(kPenControlBox));
  for (const TVertex& v : pts)
    if (InsideBox(v.Pt(), view.visible)) DrawPixelBox(buffers.work, 1, WorldToScreen(v.Pt()));
}

void TDocBase::DrawVisiblePointsInverted(std::span<const TPointF> pts) {
  // Flipping the 24 colour bits makes the boxes contrast with most backgrounds: 0x102030 gives
  // 0xEFDFCF. The mask keeps bits above the colour out of the pen.
  buffers.work.SelectPen(SolidPen(1, (Dat().backgroundColour ^ 0xFFFFFFu) & 0xFFFFFFu));
  for (const TPointF& p : pts)
    if (InsideBox(p, view.visible)) DrawPixelBox(buffers.work, 1, WorldToScreen(p));
}

// ---------------------------------------------------------------------------------------
// Marks on the window

void TDocBase::DrawPixelBox(TDC& dc, int n, TPointI q) {
  dc.MoveTo(q.x - n + 1, q.y - n);
  dc.LineTo(q.x + n - 1, q.y - n);
  dc.MoveTo(q.x - n + 1, q.y + n);
  dc.LineTo(q.x + n - 1, q.y + n);
  dc.MoveTo(q.x - n, q.y - n);
  dc.LineTo(q.x - n, q.y + n);
  dc.MoveTo(q.x + n, q.y - n);
  dc.LineTo(q.x + n, q.y + n);
}

// The angle is in radians and the lengths are in document units. For p = (0, 0) and angle 0 the
// tip is (1000, 0) and the barbs start at (500, -100) and (500, 100), so the head takes up the
// front half of the shaft.
void TDocBase::DrawDirectionArrow(TPointF p, float angle) {
  // Local cosine and sine: painting leaves the shared current rotation alone.
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const TPointF tip{p.x + 1000.0f * c, p.y + 1000.0f * s};
  const TPointF barb1{p.x + (500.0f * c + 100.0f * s), p.y + (500.0f * s - 100.0f * c)};
  const TPointF barb2{p.x + (500.0f * c - 100.0f * s), p.y + (500.0f * s + 100.0f * c)};
  TDC& dc = buffers.window;
  dc.SelectPen(DatPen(kPenHighlight));
  TPixelPath path(dc);
  path.MoveTo(WorldToScreen(p));
  path.LineTo(WorldToScreen(tip));
  path.MoveTo(WorldToScreen(barb1));
  path.LineTo(WorldToScreen(tip));
  path.LineTo(WorldToScreen(barb2));
}

void TDocBase::DrawBasePointMarker(TPointF p) {
  const TPointI q = WorldToScreen(p);
  TDC& dc = buffers.window;
  dc.SelectPen(DatPen(kPenHighlight));
  const TPointI pts[4] = {{q.x - 8, q.y + 4}, {q.x, q.y - 6}, {q.x + 8, q.y + 4}, {q.x - 8, q.y + 4}};
  dc.Polyline(pts);
}

void TDocBase::DrawMarkerBoxOnWindow(TPointF p) {
  buffers.window.SelectPen(DatPen(kPenMarker));
  DrawPixelBox(buffers.window, 4, WorldToScreen(p));
}

void TDocBase::DrawScreenRect(const TRectI& r) {
  TDC& dc = buffers.window;
  dc.SelectPen(DatPen(kPenHighlight));
  const TPointI pts[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
  dc.Polyline(pts);
}

void TDocBase::DrawPageOriginCross() {
  TDC& dc = buffers.window;
  const TPointI o = cur.backOrigin;
  dc.SelectPen(SolidPen(1, kWhite));
  // XOR with white inverts the pixels, so drawing the cross again at the same place over an
  // unchanged picture removes it. The centre is crossed by both arms and thus keeps its colour.
  // The former mode must be restored, or later drawing on the window would invert too.
  TRop old = dc.SetRop(RopXor);
  dc.MoveTo(o.x - 8, o.y);
  dc.LineTo(o.x + 8, o.y);
  dc.MoveTo(o.x, o.y - 8);
  dc.LineTo(o.x, o.y + 8);
  dc.SetRop(old);
}

void TDocBase::DrawSegmentOnWindow(TPointF a, TPointF b) {
  buffers.window.SelectPen(DatPen(kPenHighlight));
  const TPointF pts[2] = {a, b};
  DrawStrokes(pts);
}

void TDocBase::DrawPointCross(TPointF p) {
  const TPointI q = WorldToScreen(p);
  TDC& dc = buffers.window;
  dc.SelectPen(SolidPen(1, kCrossColour));
  dc.MoveTo(q.x - 3, q.y);
  dc.LineTo(q.x + 3, q.y);
  dc.MoveTo(q.x, q.y - 3);
  dc.LineTo(q.x, q.y + 3);
}

void TDocBase::DrawPointCrosses(const TPolyline& polyline) {
  for (const TPointF& p : polyline.points) DrawPointCross(p);
}

// Counterpart of DrawPolylineWork for the window. It selects no pen, so callers must do so first.
void TDocBase::DrawStrokes(std::span<const TPointF> pts) {
  if (pts.empty()) return;
  TPixelPath path(buffers.window);
  path.MoveTo(WorldToScreen(pts[0]));
  for (std::size_t i = 1; i < pts.size(); ++i) path.LineTo(WorldToScreen(pts[i]));
}

void TDocBase::DrawHighlightStrokes(std::span<const TPointF> pts) {
  buffers.window.SelectPen(DatPen(kPenFlash));
  DrawStrokes(pts);
}

void TDocBase::DrawHighlightStrokeList(const TPolyline* chain) {
  buffers.window.SelectPen(DatPen(kPenFlash));
  for (const TPolyline* n = chain; n != nullptr; n = n->next) DrawStrokes(n->points);
}

void TDocBase::HighlightLine(const TLine& line) { DrawHighlightStrokes(line.points); }

void TDocBase::HighlightPartOutline(const TPart& part) { DrawHighlightStrokes(part.outline); }

// Returns 0 for a null part and 1 after the flash. The calling thread is held for the whole flash,
// so no other work is done on it meanwhile.
int TDocBase::FlashPartOutline(const TPart* part) {
  if (part == nullptr) return 0;
  HighlightPartOutline(*part);
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
  // still gives 32.
  const std::uint32_t start = TickCount();
  while (TickCount() - start <= kFlashMilliseconds) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Present();
  return 1;
}

// Joins the positions of the marks, from the given one to the end of the list, into one path. The
// marks' own points are not drawn, and a lone mark yields no line.
void TDocBase::DrawStitchMarkPath(const TDZ* mark) {
  if (mark == nullptr) return;
  buffers.window.SelectPen(DatPen(kPenFlash));
  TPixelPath path(buffers.window);
  path.MoveTo(WorldToScreen({mark->x, mark->y}));
  for (const TDZ* m = mark->next; m != nullptr; m = m->next) path.LineTo(WorldToScreen({m->x, m->y}));
}

void TDocBase::HatchPolygon(std::span<const TPointF> pts) {
  if (pts.empty()) return;
  std::vector<TPointI> pixels;
  pixels.reserve(pts.size());
  for (const TPointF& p : pts) pixels.push_back(WorldToScreen(p));
  TDC& dc = buffers.window;
  // The null pen leaves out the outline, and transparent mode keeps the picture visible between
  // the hatch lines. All three settings are put back in reverse order for the next user of the
  // window context.
  TPen oldPen = dc.SelectPen(TPen{PenNull, 1, 0});
  TBrush oldBrush = dc.SelectBrush(TBrush{BrushHatchUp, kMagenta});
  bool oldTransparent = dc.SetTransparent(true);
  dc.Polygon(pixels);
  dc.SetTransparent(oldTransparent);
  dc.SelectBrush(oldBrush);
  dc.SelectPen(oldPen);
}

// ---------------------------------------------------------------------------------------
// Value labels

namespace {
// Lines of text one below the other from (x, y - 8), each line t pixels below the one
// before, t the height of the first line; opaque on the background colour.
void LabelLines(TDC& dc, int x, int y, TColour colour, std::initializer_list<std::string> lines) {
  dc.SetBackColour(Dat().backgroundColour);
  bool oldTransparent = dc.SetTransparent(false);
  TColour oldText = dc.SetTextColour(colour);
  int t = 0;
  int k = 0;
  for (const std::string& s : lines) {
    // Measured once, so the spacing is even whatever the later lines contain. With y = 100 and a
    // height of 16 the lines start at 92, 108 and 124.
    if (k == 0) t = dc.TextExtent(s).cy;
    dc.TextOut(x, y + k * t - 8, s);
    ++k;
  }
  dc.SetTextColour(oldText);
  dc.SetTransparent(oldTransparent);
}
}  // namespace

void TDocBase::ShowCursorInt(int value) {
  LabelLines(buffers.work, cur.lastMouse.x + 10, cur.lastMouse.y, kWhite, {Integer(value)});
}

void TDocBase::ShowCursorLength(float value) {
  LabelLines(buffers.work, cur.lastMouse.x + 10, cur.lastMouse.y, kRed, {Fixed(value, 2)});
}

namespace {
// A label starts 20 pixels right of the mouse under the drawing cross and 10 under other cursors,
// which keeps the text clear of the cross.
int LabelX(const TCursorState& cur) { return cur.lastMouse.x + (cur.cursor == kDrawingCrossCursor ? 20 : 10); }
}  // namespace

void TDocBase::ShowCursorSize(float a, float b) {
  LabelLines(buffers.work, LabelX(cur), cur.lastMouse.y, kRed, {Fixed(a, 2), Fixed(b, 2)});
}

// The first two values are shown with two decimals; the third is a ratio, so 0.5 appears as "50%".
void TDocBase::ShowCursorRatio(float a, float b, float c) {
  LabelLines(buffers.work, LabelX(cur), cur.lastMouse.y, kRed, {Fixed(a, 2), Fixed(b, 2), Percent(c)});
}

void TDocBase::ShowCursorPercent(float a, float b) {
  LabelLines(buffers.work, LabelX(cur), cur.lastMouse.y, kRed, {Fixed(a, 2), Percent(b)});
}

// The angle arrives in radians and is shown in degrees with one decimal: 1.5708 appears as 90.0°.
void TDocBase::ShowCursorAngle(float a, float angle) {
  LabelLines(buffers.work, LabelX(cur), cur.lastMouse.y, kRed,
             {Fixed(a, 2), Fixed(angle * 180.0f / 3.1415927f, 1) + "°"});
}
