// The back buffers, the world-to-pixel mapping, fitting and zooming, and the moves of the
// view between the document and the screens' holders.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdoc.h"
#include "document/tdocbase.h"
#include "document/worldpixel.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "model/outline.h"
#include "model/cutsettings.h"
#include "model/outnode.h"
#include "platform/draw.h"
#include "platform/windows.h"

namespace {

// Default prompt of a canvas that exists.
constexpr int kViewPrompt = 33001;
// Zoom limits relative to the fit scale.
constexpr float kMaxZoom = 100.0f;
// Both limits apply to scale / fitScale: with a fit scale of 0.01 the scale may run from 0.0005 to
// 1.
constexpr float kMinZoom = 0.05f;
// Scale used when an empty window or area gives no scale of its own: 1 pixel per mm.
constexpr float kFallbackScale = 0.01f;

// NaN, infinity, zero and negative values all fail, so a scale that passes can be a divisor.
bool UsableScale(float s) { return std::isfinite(s) && s > 0.0f; }


// v / s with the same fallback.
float Div(float v, float s) { return UsableScale(s) ? v / s : 0.0f; }

// Both ends of the range are included. Without a usable fit scale there is nothing to compare
// with, so the zoom is refused.
bool ZoomAllowed(float scale, float fitScale) {
  if (!UsableScale(scale) || !UsableScale(fitScale)) return false;
  float r = scale / fitScale;
  return r <= kMaxZoom && r >= kMinZoom;
}

// Inverted on purpose: the first point taken in replaces all four sides, and a box that met no
// point still has x0 > x1, which the zoom methods test for.
constexpr TBoxF kEmptyBox{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};

}  // namespace

// ---------------------------------------------------------------------------------------
// Buffers and presenting

void TDocBase::CreateView(TWinHandle window) {
  canvas = window;
  TRectI rc = ClientRect(window);
  client = rc;
  const int w = std::max(0, rc.Width());
  const int h = std::max(0, rc.Height());
  buffers.window = TDC::ForWindow(window);
  buffers.workOrigin = {0, 0};
  // The scene is three windows wide and high, and scroll is the corner of its middle window: 800 x
  // 600 gives a 2400 x 1800 scene with the visible part at (800, 600). FitArea reads scroll and
  // sceneRect through SetOrigin, so they must be set before the fits below.
  buffers.scene = {3 * w, 3 * h};
  buffers.sceneRect = {0, 0, 3 * w, 3 * h};
  buffers.scroll = {w, h};
  const TColour background = HasDat() ? Dat().backgroundColour : 0;
  buffers.sceneBitmap = TBitmap(3 * w, 3 * h, background);
  buffers.sceneDc = TDC(buffers.sceneBitmap);
  buffers.workBitmap = TBitmap(w, h, background);
  buffers.work = TDC(buffers.workBitmap);

  // The fit works on the shared working state, so each screen is loaded, fitted to its own area
  // and stored again.
  RestoreFrontView();
  FitArea(area.x, area.y);
  SaveFrontView();
  for (int p = 0; p < 2; ++p) {
    RestorePageView(p);
    FitArea(area.x, area.y);
    SavePageView(p);
  }
  if (auto* doc = dynamic_cast<TDoc*>(this)) doc->defaultPrompt = kViewPrompt;
  // The loop leaves page 1 in the working state; load the screen that is really shown before
  // drawing it.
  if (cur.backScreen != 0) {
    RestorePageView(cur.currentPage);
    ClearBackScreen();
  } else {
    RestoreFrontView();
    ClearScene();
  }
  InitStatus();
}

void TDocBase::DestroyView() {
  // The contexts are dropped before the hook runs; the bitmaps are left as they are.
  buffers.work = TDC();
  buffers.sceneDc = TDC();
  buffers.window = TDC();
  OnDestroyView();
}

// Compares sizes, not positions. 0 also stands for a missing or dead window, so a caller that
// wants to resize has to rule that out itself.
int TDocBase::ViewMatchesWindow() const {
  if (canvas == 0 || !IsWindowAlive(canvas)) return 0;
  TRectI rc = ClientRect(canvas);
  return rc.Width() == client.Width() && rc.Height() == client.Height() ? 1 : 0;
}

namespace {
// While the view exists, a canvas of another size gets buffers of its size before anything
// is drawn into them or copied from them. Returns 1 when it made them again.
int KeepBuffersInStep(TDocBase& doc) {
  if (!doc.buffers.window.IsValid() || !IsWindowAlive(doc.canvas) || doc.ViewMatchesWindow() != 0) return 0;
  return doc.ResizeView();
}
}  // namespace

int TDocBase::ResizeView() {
  // Returns 0 with nothing changed when there is no live window; otherwise the buffers are remade
  // and the shown screen redrawn, since the new bitmaps hold just the background.
  if (canvas == 0 || !IsWindowAlive(canvas)) return 0;
  TRectI rc = ClientRect(canvas);
  client = rc;
  const int w = std::max(0, rc.Width());
  const int h = std::max(0, rc.Height());
  const TColour background = HasDat() ? Dat().backgroundColour : 0;
  // The contexts point at the bitmap members, so they follow the new images.
  buffers.sceneBitmap = TBitmap(3 * w, 3 * h, background);
  buffers.workBitmap = TBitmap(w, h, background);
  if (!buffers.sceneDc.IsValid()) buffers.sceneDc = TDC(buffers.sceneBitmap);
  if (!buffers.work.IsValid()) buffers.work = TDC(buffers.workBitmap);
  if (!buffers.window.IsValid()) buffers.window = TDC::ForWindow(canvas);
  buffers.scene = {3 * w, 3 * h};
  buffers.sceneRect = {0, 0, 3 * w, 3 * h};
  buffers.scroll = {w, h};
  // Every screen keeps its scale and screen origin; what depends on the scroll offset and
  // the scene size follows.
  auto follow = [this](TViewWords& v) {
    // SetOrigin writes to the working view, so a stored view is swapped in, recomputed and copied
    // back, and the working view is put back after it. With screen origin (0, 600) and scroll now
    // (1000, 700), the buffer origin becomes (1000, 1300).
    TViewWords keep = view;
    view = v;
    SetOrigin(v.screenOrigin);
    v = view;
    view = keep;
  };
  // This has to follow the new scroll and sceneRect, which SetOrigin reads.
  follow(front.view);
  follow(pages[0].view);
  follow(pages[1].view);
  // The working view is a separate copy from the three stored ones, so it needs its own update.
  SetOrigin(view.screenOrigin);
  if (cur.backScreen != 0) {
    RedrawBackScreen();
  } else {
    RedrawScene();
  }
  return 1;
}

int TDocBase::Present() {
  KeepBuffersInStep(*this);
  int shown = DrawToolOverlay();
  // A nonzero overlay result ends the call: the plain scene is not copied over it and presentCount
  // is not raised here.
  if (shown != 0) return shown;
  if (!buffers.window.IsValid() || !buffers.sceneDc.IsValid()) return 0;
  buffers.window.BitBlt(0, 0, client.Width(), client.Height(), buffers.sceneDc, buffers.scroll.x,
                        buffers.scroll.y);
  ++cur.presentCount;
  return 1;
}

void TDocBase::BeginRubberBand() {
  KeepBuffersInStep(*this);
  // Copies the visible part of the scene into the window-sized work buffer, so temporary drawing
  // there leaves the scene as it was.
  buffers.work.BitBlt(0, 0, client.Width(), client.Height(), buffers.sceneDc, buffers.scroll.x,
                      buffers.scroll.y);
}

void TDocBase::EndRubberBand() {
  if (KeepBuffersInStep(*this) != 0) {
    // The frame was drawn for the old size: show the scene at the new size instead.
    buffers.window.BitBlt(0, 0, client.Width(), client.Height(), buffers.sceneDc,
                          buffers.scroll.x, buffers.scroll.y);
    ++cur.presentCount;
    return;
  }
  // The work buffer is exactly one window in size, so it is copied from (0, 0) without the scroll
  // offset.
  buffers.window.BitBlt(0, 0, client.Width(), client.Height(), buffers.work, 0, 0);
  ++cur.presentCount;
}

// ---------------------------------------------------------------------------------------
// Coordinate mapping

void TDocBase::WorldToScreenFloat(TPointF& p) const {
  // Converts in place and keeps fractions. World y grows upwards and pixel y downwards: at scale
  // 0.01 with origin (0, 600), the point (1000, 2000) becomes (10, 580).
  const float s = view.scale;
  p.x = p.x * s + static_cast<float>(view.screenOrigin.x);
  p.y = static_cast<float>(view.screenOrigin.y) - p.y * s;
}

TPointI TDocBase::WorldToScreen(TPointF p) const {
  // The scaled value is rounded before the whole-pixel origin is applied, so moving the origin
  // shifts every point by the same number of pixels and shapes do not change while panning.
  const float s = view.scale;
  return {AddPixels(RoundHalfAway(p.x * s), view.screenOrigin.x),
          SubPixels(view.screenOrigin.y, RoundHalfAway(p.y * s))};
}

void TDocBase::ScreenToWorld(TPointF& p) const {
  const float s = view.scale;
  p.x = Div(p.x - static_cast<float>(view.screenOrigin.x), s);
  p.y = Div(static_cast<float>(view.screenOrigin.y) - p.y, s);
}

TPointF TDocBase::PixelToWorld(TPointI p) const {
  // The difference is taken in 64 bits because an origin far off screen could overflow an int at
  // high zoom.
  const float s = view.scale;
  return {Div(static_cast<float>(static_cast<int64_t>(p.x) - view.screenOrigin.x), s),
          Div(static_cast<float>(static_cast<int64_t>(view.screenOrigin.y) - p.y), s)};
}

namespace {
// The rectangle's bottom edge gives y0 and its top gives y1, as y is flipped. {0, 0, 800, 600}
// with origin (0, 600) and scale 0.01 becomes {0, 0, 80000, 60000}.
TBoxF RectToWorld(const TRectI& r, TPointI o, float s) {
  auto f = [](int64_t v) { return static_cast<float>(v); };
  return {Div(f(static_cast<int64_t>(r.left) - o.x), s), Div(f(static_cast<int64_t>(o.y) - r.bottom), s),
          Div(f(static_cast<int64_t>(r.right) - o.x), s), Div(f(static_cast<int64_t>(o.y) - r.top), s)};
}
}  // namespace

TBoxF TDocBase::ScreenRectToWorld(const TRectI& r) const {
  return RectToWorld(r, view.screenOrigin, view.scale);
}

TPointI TDocBase::WorldToBuffer(TPointF p) const { return WorldPixel(p, view.scale, view.bufferOrigin); }

namespace {

// Float and integer vectors of the same width, so that comparison masks and bit patterns of one
// can be applied to the other.
template <int kLanes>
struct TLanes;
template <>
struct TLanes<4> {
  using F = float __attribute__((vector_size(16)));
  using I = int32_t __attribute__((vector_size(16)));
};
template <>
struct TLanes<8> {
  using F = float __attribute__((vector_size(32)));
  using I = int32_t __attribute__((vector_size(32)));
};

// WorldPixels in vectors of kLanes floats (kLanes / 2 points at a time).
template <int kLanes>
[[gnu::always_inline]] inline TPixelBounds WorldPixelsIn(std::span<const TPointF> points, float s, TPointI origin,
                                                         TPointI* out) {
  using TF = typename TLanes<kLanes>::F;
  using TI = typename TLanes<kLanes>::I;
  // A rounded value and an origin that both stay within 2^30 add up to less than 2^31, so the
  // vector sum cannot overflow. An origin outside that range takes the scalar path for the whole
  // run.
  constexpr int kBig = 1 << 30;
  constexpr float kLimit = 1073741824.0f;  // 2^30
  constexpr std::size_t kPoints = kLanes / 2;
  const std::size_t n = points.size();
  // With no points the bounds come back inverted, lo above hi.
  TPixelBounds b{{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
                 {std::numeric_limits<int>::min(), std::numeric_limits<int>::min()}};
  // Point-by-point path, used for the tail and whenever the vectors cannot be trusted with the
  // values; it widens the same bounds b.
  auto scalar = [&](std::size_t from) {
    for (std::size_t i = from; i < n; ++i) {
      const TPointI q = WorldPixel(points[i], s, origin);
      out[i] = q;
      b.lo = {std::min(b.lo.x, q.x), std::min(b.lo.y, q.y)};
      b.hi = {std::max(b.hi.x, q.x), std::max(b.hi.y, q.y)};
    }
  };
  if (!(origin.x > -kBig && origin.x < kBig && origin.y > -kBig && origin.y < kBig)) {
    scalar(0);
    return b;
  }
  TF vs;
  TI signBit, half, negY, o, lo, hi;
  // Even lanes hold x and odd lanes hold y, matching the order of the coordinates in a point.
  for (int k = 0; k < kLanes; ++k) {
    const bool y = k % 2 != 0;
    vs[k] = s;
    signBit[k] = INT32_MIN;
    half[k] = 0x3F000000;  // 0.5f
    negY[k] = y ? -1 : 0;
    o[k] = y ? origin.y : origin.x;
    lo[k] = y ? b.lo.y : b.lo.x;
    hi[k] = y ? b.hi.y : b.hi.x;
  }
  TI unfit = {};  // lanes that met a value the vector path cannot take
  std::size_t i = 0;
  for (; i + kPoints <= n; i += kPoints) {
    TF p;
    // memcpy asks for no alignment, but it relies on TPointF and TPointI being two packed 32-bit
    // values.
    std::memcpy(&p, &points[i], sizeof p);
    const TF v = p * vs;
    // Gives 0.5 the sign of v and adds it, so the truncating conversion rounds halves away from
    // zero: -2.5 becomes -3.0 and then -3.
    TF t = v + reinterpret_cast<TF>((reinterpret_cast<TI>(v) & signBit) | half);
    const TI fits = (t < kLimit) & (t > -kLimit);  // false for NaN
    unfit |= ~fits;
    // Unfit lanes are zeroed because converting NaN or a too large float to int has no defined
    // result; unfit remembers that they occurred.
    t = fits ? t : TF{};
    const TI r = __builtin_convertvector(t, TI);
    // XOR with -1 and then subtracting -1 negates a lane, while 0 leaves it alone: 3 becomes -4
    // and then -3. This flips y without a branch.
    const TI q = o + ((r ^ negY) - negY);  // x: ox + R(x s); y: oy - R(y s)
    std::memcpy(static_cast<void*>(&out[i]), &q, sizeof q);
    lo = q < lo ? q : lo;
    hi = q > hi ? q : hi;
  }
  int32_t bad = 0;
  for (int k = 0; k < kLanes; ++k) bad |= unfit[k];
  if (bad != 0) {
    // Nothing from lo and hi has reached b yet, so the restart begins with clean bounds and
    // overwrites what the vectors wrote to out.
    scalar(0);  // the whole run the plain way
    return b;
  }
  for (int k = 0; k < kLanes; k += 2) {
    b.lo = {std::min(b.lo.x, lo[k]), std::min(b.lo.y, lo[k + 1])};
    b.hi = {std::max(b.hi.x, hi[k]), std::max(b.hi.y, hi[k + 1])};
  }
  // The points left over when the count is not a multiple of kPoints.
  scalar(i);
  return b;
}

// The always_inline body is compiled here with AVX2 enabled. It must be reached through the
// WideVectors test, since other processors cannot run these instructions.
__attribute__((target("avx2"))) TPixelBounds WorldPixelsAvx2(std::span<const TPointF> points, float s,
                                                               TPointI origin, TPointI* out) {
  return WorldPixelsIn<8>(points, s, origin, out);
}

}  // namespace

// Two points at a time in four-lane vectors, or four at a time in eight-lane ones where the
// processor has AVX2; the arithmetic is the same in both.
TPixelBounds WorldPixels(std::span<const TPointF> points, float s, TPointI origin, TPointI* out) {
  if (WideVectors()) return WorldPixelsAvx2(points, s, origin, out);
  return WorldPixelsIn<4>(points, s, origin, out);
}

TBoxF TDocBase::BufferRectToWorld(const TRectI& r) const {
  return RectToWorld(r, view.bufferOrigin, view.scale);
}

TBoxF TDocBase::PickBox(int n) const {
  TPointF c = PixelToWorld(cur.lastMouse);
  // n is a distance in pixels on each side, so the box covers the same screen area at every usable
  // scale: n = 3 at scale 0.01 gives 300 world units each way.
  float d = Div(static_cast<float>(n), view.scale);
  return {c.x - d, c.y - d, c.x + d, c.y + d};
}

TBoxF TDocBase::PointOpPickBox(TPointI mouse) const {
  constexpr int64_t kHalf = 3;
  const float s = view.scale;
  const int64_t mx = mouse.x, my = mouse.y;
  const int64_t ox = view.screenOrigin.x, oy = view.screenOrigin.y;
  auto f = [](int64_t v) { return static_cast<float>(v); };
  // The 3 pixels are applied to whole numbers before dividing. Mouse (100, 200) with origin (0,
  // 600) and scale 0.01 gives x 9700 to 10300 and y 39700 to 40300.
  return {Div(f(mx - ox - kHalf), s), Div(f(oy - my - kHalf), s), Div(f(mx - ox + kHalf), s),
          Div(f(oy - my + kHalf), s)};
}

// Overwrites the chain's points with screen coordinates whichever box is asked for, so a second
// call would convert them twice. screenBox chooses whether the bounds are taken after or before
// the conversion. A chain without points gives a zero box.
TBoxF TDocBase::ChainToScreenBounds(TPolyline* chain, bool screenBox) const {
  TBoxF box{0, 0, 0, 0};
  bool started = false;
  for (TPolyline* n = chain; n != nullptr; n = n->next) {
    for (TPointF& p : n->points) {
      TPointF before = p;
      WorldToScreenFloat(p);
      const TPointF q = screenBox ? p : before;
      if (!started) {
        box = {q.x, q.y, q.x, q.y};
        started = true;
      } else {
        box.x0 = std::min(box.x0, q.x);
        box.y0 = std::min(box.y0, q.y);
        box.x1 = std::max(box.x1, q.x);
        box.y1 = std::max(box.y1, q.y);
      }
    }
  }
  return box;
}

TRectI TDocBase::ChainScreenBox(TPolyline* chain) const {
  // The chain is left in screen coordinates. The bounds are taken after the y flip, so top is
  // still the smaller value.
  TBoxF b = ChainToScreenBounds(chain, true);
  return {RoundHalfAway(b.x0), RoundHalfAway(b.y0), RoundHalfAway(b.x1), RoundHalfAway(b.y1)};
}

TPointF TDocBase::ChainCentre(TPolyline* chain, bool screenBox) const {
  // Here too the chain ends up in screen coordinates, even when the centre returned is in world
  // units.
  TBoxF b = ChainToScreenBounds(chain, screenBox);
  return {(b.x0 + b.x1) / 2.0f, (b.y0 + b.y1) / 2.0f};
}

// ---------------------------------------------------------------------------------------
// View

void TDocBase::FitArea(float width, float height) {
  area = {width, height};
  const int W = client.right - client.left;
  const int H = client.bottom - client.top;
  float s;
  // Compares the two ratios by cross-multiplying and takes the tighter side. A 100000 x 50000 area
  // in an 800 x 600 window is limited by its width: 800 / 100000 = 0.008.
  if (height * static_cast<float>(W) > width * static_cast<float>(H)) {
    s = static_cast<float>(H) / height;
  } else {
    s = static_cast<float>(W) / width;
  }
  // An empty window or area has no fit of its own: keep the last usable scale.
  if (!UsableScale(s)) s = UsableScale(view.fitScale) ? view.fitScale : kFallbackScale;
  view.scale = s;
  view.fitScale = s;
  // World (0, 0) goes to the lower left corner of the window.
  SetOrigin({0, client.bottom});
}

// Keeps the screen origin, the buffer origin and the visible world box in step. The box depends on
// view.scale, so a new scale must be stored before this call.
void TDocBase::SetOrigin(TPointI origin) {
  view.screenOrigin = origin;
  view.bufferOrigin = {AddPixels(origin.x, buffers.scroll.x), AddPixels(origin.y, buffers.scroll.y)};
  view.visible = BufferRectToWorld(buffers.sceneRect);
}

void TDocBase::ZoomToWorldRect(const TBoxF& box) {
  // The extra 1000 units leave a margin of 500 on each side and keep the divisor above zero for a
  // flat box. The result is relative to the fit: area 100000 x 50000 and box 24000 x 11500 give r
  // = 4. The zoom limits are not applied here.
  const float r = std::min(area.y / (box.y1 - box.y0 + 1000.0f), area.x / (box.x1 - box.x0 + 1000.0f));
  const float s = view.fitScale * r;
  if (!UsableScale(s)) return;
  view.scale = s;
  const float cx = static_cast<float>(static_cast<int64_t>(client.left) + client.right) / 2.0f;
  const float cy = static_cast<float>(static_cast<int64_t>(client.top) + client.bottom) / 2.0f;
  // Solves the mapping for the origin that puts the box centre at the window centre; the y term is
  // added because y is flipped.
  SetOrigin({RoundHalfAway(cx - s * (box.x0 + box.x1) / 2.0f), RoundHalfAway(cy + s * (box.y0 + box.y1) / 2.0f)});
}

void TDocBase::ZoomToPixelRect(const TRectI& rect) {
  // A rectangle dragged in any direction; an empty one gives no zoom.
  TRectI r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
           std::max(rect.top, rect.bottom)};
  if (r.Width() <= 0 || r.Height() <= 0 || !UsableScale(view.scale)) return;
  // The world box has to be read while the old scale and origin are still in force.
  const TBoxF w0 = ScreenRectToWorld(r);
  const float W = static_cast<float>(client.Width());
  const float H = static_cast<float>(client.Height());
  // The smaller ratio keeps the whole rectangle in view: 200 x 100 pixels in an 800 x 600 window
  // zooms by 4, not 6.
  float s = view.scale * std::min(W / static_cast<float>(r.Width()), H / static_cast<float>(r.Height()));
  if (UsableScale(view.fitScale)) {
    // Unlike ZoomBy, which refuses, this clamps to the limits. The negated test also sends an
    // infinite ratio to the upper limit.
    if (!(s / view.fitScale <= kMaxZoom)) s = view.fitScale * kMaxZoom;
    else if (s / view.fitScale < kMinZoom) s = view.fitScale * kMinZoom;
  }
  if (!UsableScale(s)) return;
  view.scale = s;
  const float lr = static_cast<float>(static_cast<int64_t>(client.left) + client.right);
  const float tb = static_cast<float>(static_cast<int64_t>(client.top) + client.bottom);
  SetOrigin({RoundHalfAway((lr - (w0.x0 + w0.x1) * s) / 2.0f), RoundHalfAway(((w0.y0 + w0.y1) * s + tb) / 2.0f)});
}

void TDocBase::ZoomToLayer(int layer) {
  TBoxF box = kEmptyBox;
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next) {
    // Layer -1 takes in every part, hidden ones too; a particular layer leaves its hidden parts
    // out. The reference groups below count for any layer.
    if (layer == -1 || (p->Layer() == layer && (p->flags & kFlagHidden) == 0)) ExtendBox(*p, box);
  }
  for (const TRefGroup* g = refGroups; g != nullptr; g = g->next) {
    for (const TPolyline* n = g->chain; n != nullptr; n = n->next) ExtendBox(box, n->points);
  }
  if (box.x0 > box.x1 || box.y0 > box.y1) box = {0, 0, 0, 0};
  // An empty box, or one without width or height, leaves the view unchanged. The caller has to
  // redraw.
  if (box.x1 - box.x0 > 0 && box.y1 - box.y0 > 0) ZoomToWorldRect(box);
}

void TDocBase::ZoomToPagePaths() {
  TBoxF box = kEmptyBox;
  // Any page number other than 1 is treated as page 0.
  const int page = cur.currentPage == 1 ? 1 : 0;
  for (const TOutNode* n = pages[page].paths; n != nullptr; n = n->next) ExtendBox(box, n->points);
  if (box.x0 > box.x1 || box.y0 > box.y1) box = {0, 0, 0, 0};
  if (box.x1 - box.x0 > 0 && box.y1 - box.y0 > 0) ZoomToWorldRect(box);
}

namespace {
// The cursor in the canvas's client pixels.
TPointI CursorInClient(TWinHandle canvas) { return ScreenToClient(canvas, CursorPos()); }
}  // namespace

int TDocBase::ZoomBy(float factor, bool centre) {
  const float s = factor * view.scale;
  if (!ZoomAllowed(s, view.fitScale)) return 0;
  const TPointI cursor = CursorInClient(canvas);
  // The world point under the cursor is taken at the old scale, before the view changes, and is
  // then pinned to the pixel at.
  const TPointF p = PixelToWorld(cursor);
  TPointI at = cursor;
  if (centre) {
    // Centring moves the cursor along with the point, so repeated zooms keep working on the same
    // spot.
    at = {static_cast<int>((static_cast<int64_t>(client.left) + client.right) / 2),
          static_cast<int>((static_cast<int64_t>(client.top) + client.bottom) / 2)};
    SetCursorPos(ClientToScreen(canvas, at));
  }
  view.scale = s;
  // Example: cursor (100, 200), scale 0.01 and origin (0, 600) give the point (10000, 40000). At
  // scale 0.015 the origin becomes (-50, 800), which maps that point back to (100, 200).
  SetOrigin({RoundHalfAway(static_cast<float>(at.x) - s * p.x), RoundHalfAway(p.y * s + static_cast<float>(at.y))});
  RedrawScene();
  Present();
  return 1;
}

int TDocBase::ZoomBackScreenBy(float factor) {
  // The sign of factor is a switch, not part of the zoom: -2 doubles the scale and puts the origin
  // at the lower left corner, while 2 doubles it about the cursor.
  const bool aboutCorner = factor < 0;
  const float f = std::fabs(factor);
  const float s = f * view.scale;
  if (!ZoomAllowed(s, view.fitScale)) return 0;
  if (aboutCorner) {
    view.scale = s;
    SetOrigin({0, client.bottom});
  } else {
    const TPointI cursor = CursorInClient(canvas);
    const TPointF p = PixelToWorld(cursor);
    view.scale = s;
    SetOrigin({RoundHalfAway(static_cast<float>(cursor.x) - s * p.x),
               RoundHalfAway(p.y * s + static_cast<float>(cursor.y))});
  }
  RedrawBackScreen();
  Present();
  return 1;
}

void TDocBase::OnMouseWheel(int16_t delta) {
  // The size of delta is ignored, so each call is one zoom step. The two factors are close to
  // reciprocals, so a step in and a step out nearly cancel.
  const float factor = delta >= 1 ? 1.5f : 0.6666667f;
  if (cur.backScreen != 0) {
    ZoomBackScreenBy(factor);
  } else {
    ZoomBy(factor, false);
  }
}

void TDocBase::RestoreSavedZoom() {
  // A view that was never saved has no scale to go back to.
  if (!UsableScale(view.savedScale)) return;
  view.scale = view.savedScale;
  SetOrigin(view.savedOrigin);
}

// ---------------------------------------------------------------------------------------
// Screens

void TDocBase::RestoreFrontView() {
  prevTool = front.prevTool;
  tool = front.tool;
  step = front.step;
  // picks points straight into the front screen's own storage, so changes made through it need no
  // saving.
  picks = front.picks.data();
  area = FrontAreaSize(front.setup);
  view = front.view;
}

void TDocBase::SaveFrontView() {
  // picks and area are not written back: the first already refers to the stored data, and the
  // second is worked out from the setup on restore.
  front.prevTool = prevTool;
  front.tool = tool;
  front.step = step;
  front.view = view;
}

void TDocBase::RestorePageView(int page) {
  // Any other page number is ignored and the working state stays as it was.
  if (page != 0 && page != 1) return;
  PLTC& pg = pages[static_cast<std::size_t>(page)];
  prevTool = pg.prevTool;
  tool = pg.tool;
  step = pg.step;
  picks = pg.picks.data();
  area = pg.cut.SheetSize();
  view = pg.view;
}

void TDocBase::SavePageView(int page) {
  if (page != 0 && page != 1) return;
  PLTC& pg = pages[static_cast<std::size_t>(page)];
  pg.prevTool = prevTool;
  pg.tool = tool;
  pg.step = step;
  pg.view = view;
}

int TDocBase::ApplyFrontSetup(const TFrontSetup& setup) {
  const TPointF size = FrontAreaSize(setup);
  // Written so that NaN fails too; a refused setup leaves the old one in place.
  if (!(size.x > 0 && size.y > 0)) return 0;
  const TPointF old = FrontAreaSize(front.setup);
  front.setup = setup;
  // An equal size keeps the current zoom and position, though the new setup is stored.
  if (!PtDiffer(size, old)) return 1;
  if (cur.backScreen != 0) {
    // Fit the front screen's own view words; the page's tool words stay where they are.
    const int page = cur.currentPage == 1 ? 1 : 0;
    // The page's working state is stored first because FitArea overwrites view and area;
    // RestorePageView then brings both back.
    SavePageView(page);
    view = front.view;
    FitArea(size.x, size.y);
    front.view = view;
    RestorePageView(page);
  } else {
    FitArea(size.x, size.y);
  }
  return 1;
}

int TDocBase::ApplyPageSetup(const TCutSettings& settings) {
  const TPointF size = settings.SheetSize();
  if (!(size.x > 0 && size.y > 0)) return 0;
  const int page = cur.currentPage == 1 ? 1 : 0;
  PLTC& pg = pages[static_cast<std::size_t>(page)];
  const TPointF old = pg.cut.SheetSize();
  pg.cut = settings;
  if (!PtDiffer(size, old)) return 1;
  pg.cut.BuildSheetRect();
  if (cur.backScreen == 0) {
    // Only the page's view words change; the front screen keeps its working state.
    const TViewWords keepView = view;
    // FitArea also sets the working area, so it has to be kept along with the view.
    const TPointF keepArea = area;
    view = pg.view;
    FitArea(size.x, size.y);
    pg.view = view;
    view = keepView;
    area = keepArea;
  } else {
    // The page being set up is the one in the working state, so the fit applies to it directly;
    // its stored view is not touched here.
    FitArea(size.x, size.y);
  }
  return 1;
}
