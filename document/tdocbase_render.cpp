// Rendering of the scene: the frames of both screens (background, grid, axes, sheet) and the
// painters of every record kind, all into the scene buffer at the current view.
//
// Most painters draw through the settings' current pen: they set its colour (and width) and
// call DrawPolyline. Painting changes nothing but the scene buffer and that current pen; a
// painter that rotates a copy of a shape keeps the shared current rotation as it was.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <span>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdocbase.h"
#include "document/worldpixel.h"
#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "document/tpic.h"
#include "model/basepoint.h"
#include "model/queries.h"
#include "model/cutsettings.h"
#include "model/outnode.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/pltc.h"

namespace {

// Fixed colours of the painters.
constexpr TColour kGridColour = 0x303030;
constexpr TColour kGridTenthColour = 0x383838;
constexpr TColour kAxesColour = 0xB8B8B8;
constexpr TColour kSheetFrameColour = 0x3232A0;
constexpr TColour kRulerColour = 0x008080;
constexpr TColour kMaterialColour = 0x808080;
constexpr TColour kElementColour = 0x807D80;  // stitch marks, motifs, texts, row shapes
constexpr TColour kDimensionColour = 0x984000;
constexpr TColour kSlotColour = 0x006060;       // slots and chamfers
constexpr TColour kMarkColour = 0x0000FF;       // marks, notches, base-point index texts
constexpr TColour kBasePointColour = 0x282870;  // base points whose sizes disagree
constexpr TColour kMagenta = 0xA000A0;          // selected size labels and reference groups
constexpr TColour kMarkerColour = 0x0058B4;     // square markers, highlighted holes

// The tool state of the point-operation tool, which draws only what it edits.
constexpr int32_t kPointOpTool = 35;

// Above this many times the fit scale polylines are clipped segment by segment.
constexpr float kClipZoom = 40.0f;
// Polylines whose pixels stay this close to the buffer are drawn unclipped; anything farther
// is clipped whatever the zoom, so no line is ever walked far outside the buffer.
constexpr int kUnclippedReach = 1 << 15;

bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }
bool Hidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }

// A mark (a few pixels about p) can show: p lies within reach of the buffer. Marks of far
// points are skipped, so the small offsets added to their pixels never overflow.
bool NearBuffer(const TRectI& scene, TPointI p) {
  return p.x >= scene.left - kUnclippedReach && p.x <= scene.right + kUnclippedReach &&
         p.y >= scene.top - kUnclippedReach && p.y <= scene.bottom + kUnclippedReach;
}

// Each byte times 2/3, as TDat::DimCurrentColour.
TColour Dimmed(TColour c) {
  const auto dim = [](int v) { return v * 2 / 3; };
  return MakeColour(dim(ColourRed(c)), dim(ColourGreen(c)), dim(ColourBlue(c)));
}

void SetColour(TColour c) { Dat().currentColour = c; }

// Output mode of a record other than a line (flag bits 0-3).
int OutputType(uint32_t flags) { return static_cast<int>(flags & kElemOutputMask); }

// The corner mark of the material outline: a filled 4 x 4 square from x - 2 to x + 2.
void MaterialSquare(TDC& dc, TPointI p) { dc.Rectangle({p.x - 2, p.y - 2, p.x + 2, p.y + 2}); }

}  // namespace

TColour TDocBase::TypeColour(int type) {
  switch (type) {
    case 0:
      return 0xA000A0;
    case 1:
      return 0x808030;
    case 2:
      return 0x008080;
    case 3:
    case 4:
      return 0x0058B4;
    default:
      return 0x5C5C5C;
  }
}

// ---------------------------------------------------------------------------------------
// Frames

namespace {

// Threads RedrawScene may use: 0 as many as the machine offers up to kMaxRedrawThreads
// (every band walks the whole scene, so more cost more than they give).
int gRedrawThreads = 0;
constexpr unsigned kMaxRedrawThreads = 4;
// Fewer rows than this a band are not worth a thread: every band walks the whole scene.
constexpr int kMinBandRows = 256;

// What the band threads of one redraw share: the pixel bounds of every run DrawRun draws
// (counted in the order drawn, which is the same on every band's thread), written by the
// first thread to convert the run's points, so that a thread that finds them there leaves
// out a run outside its band without converting it.
struct TRunBounds {
  std::atomic<int> state{0};  // 0 none, 1 being written, 2 written
  TPixelBounds bounds;
};

// One band of the scene buffer's rows, drawn by a thread of its own: on that thread the
// painters draw with the band's context and settings.
struct TSceneBand {
  TBitmap rows;
  TDC dc;
  TDat dat;
  int top = 0;
  int bottom = 0;
  std::span<TRunBounds> runs;     // shared by the bands
  std::size_t nextRun = 0;
  std::vector<float>* load = nullptr;  // one band's thread sums where the points lie
};
thread_local TSceneBand* tBand = nullptr;

// The calling thread paints into band for the scope's lifetime, however it ends.
class TBandScope {
 public:
  explicit TBandScope(TSceneBand& band) : previous_(std::exchange(tBand, &band)) {}
  ~TBandScope() { tBand = previous_; }
  TBandScope(const TBandScope&) = delete;
  TBandScope& operator=(const TBandScope&) = delete;

 private:
  TSceneBand* previous_;
};

// Joins every helper thread when the scope ends, however it ends.
class TJoinAll {
 public:
  explicit TJoinAll(std::vector<std::thread>& threads) : threads_(threads) {}
  ~TJoinAll() {
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }
  TJoinAll(const TJoinAll&) = delete;
  TJoinAll& operator=(const TJoinAll&) = delete;

 private:
  std::vector<std::thread>& threads_;
};

// Where the last redraw's work lay, as a hint for the next: the band tops that share it
// evenly, and the number of runs drawn. Only the pace depends on it, never a pixel.
struct TRedrawHint {
  const void* doc = nullptr;
  int height = 0;
  std::vector<int> tops;
  std::size_t runs = 0;
};
TRedrawHint gRedrawHint;

// The weight of one point against one pixel filled, roughly as the two cost.
constexpr float kPointWeight = 7.0f;

// Band tops that share the rows' load (the fill of every row, and the points of the runs
// spread evenly over the rows each spans, as differences per row) among count bands.
std::vector<int> BalancedTops(const std::vector<float>& pointsDelta, int width, int count) {
  const int height = static_cast<int>(pointsDelta.size()) - 1;
  std::vector<double> cumulative(static_cast<std::size_t>(height) + 1, 0.0);
  double density = 0;
  for (int y = 0; y < height; ++y) {
    density += pointsDelta[static_cast<std::size_t>(y)];
    cumulative[static_cast<std::size_t>(y) + 1] =
        cumulative[static_cast<std::size_t>(y)] + width + kPointWeight * std::max(density, 0.0);
  }
  std::vector<int> tops(static_cast<std::size_t>(count), 0);
  int y = 0;
  for (int i = 1; i < count; ++i) {
    const double share = cumulative.back() * i / count;
    while (y < height && cumulative[static_cast<std::size_t>(y) + 1] < share) ++y;
    // At least a row a band.
    y = std::clamp(y, tops[static_cast<std::size_t>(i) - 1] + 1, height - (count - i));
    tops[static_cast<std::size_t>(i)] = y;
  }
  return tops;
}

}  // namespace

int SetRedrawThreads(int threads) { return std::exchange(gRedrawThreads, std::max(threads, 0)); }

TDC& TDocBase::SceneDc() { return tBand != nullptr ? tBand->dc : buffers.sceneDc; }

void TDocBase::RedrawScene() {
  // Asked once: the question reads the system's files.
  static const unsigned hardware = std::max(std::thread::hardware_concurrency(), 1u);
  const unsigned wanted = gRedrawThreads > 0 ? static_cast<unsigned>(gRedrawThreads)
                                             : std::min(hardware, kMaxRedrawThreads);
  const int height = buffers.sceneBitmap.Height();
  const int count = static_cast<int>(std::min<unsigned>(wanted, static_cast<unsigned>(height / kMinBandRows)));
  if (count < 2 || tBand != nullptr) {
    DrawFrontScene();
    return;
  }
  const bool hinted = gRedrawHint.doc == this && gRedrawHint.height == height &&
                     gRedrawHint.tops.size() == static_cast<std::size_t>(count);
  std::vector<TRunBounds> runs(hinted ? gRedrawHint.runs + gRedrawHint.runs / 8 + 64 : 0);
  std::vector<float> load(static_cast<std::size_t>(height) + 1, 0.0f);
  std::vector<TSceneBand> bands(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    TSceneBand& band = bands[static_cast<std::size_t>(i)];
    band.top = hinted ? gRedrawHint.tops[static_cast<std::size_t>(i)]
                      : static_cast<int>(static_cast<long long>(height) * i / count);
    band.bottom = i + 1 < count ? (hinted ? gRedrawHint.tops[static_cast<std::size_t>(i) + 1]
                                          : static_cast<int>(static_cast<long long>(height) * (i + 1) / count))
                                : height;
    band.rows = buffers.sceneBitmap.Rows(band.top, band.bottom);
    band.dc = buffers.sceneDc.Band(band.rows, band.top);
    // A context on something else, or one a test records: one thread draws it all.
    if (!band.dc.IsValid()) {
      DrawFrontScene();
      return;
    }
    band.dat = Dat();
    band.runs = runs;
  }
  bands[0].load = &load;
  const TRotation rotation = CurrentRotation();
  // A band that fails (memory running out part way) keeps its failure for the caller: it
  // must not end its thread, nor unwind past helpers that still draw.
  std::vector<std::exception_ptr> failures(bands.size());
  const auto draw = [this, rotation](TSceneBand& band, std::exception_ptr& failure) noexcept {
    try {
      ThreadDatScope own(band.dat);
      CurrentRotation() = rotation;
      TBandScope scope(band);
      DrawFrontScene();
    } catch (...) {
      failure = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(bands.size() - 1);
  std::size_t started = 1;
  {
    TJoinAll joined(helpers);
    for (; started < bands.size(); ++started) {
      try {
        helpers.emplace_back(draw, std::ref(bands[started]), std::ref(failures[started]));
      } catch (...) {
        break;  // no thread to be had: the calling thread draws the bands left
      }
    }
    draw(bands[0], failures[0]);
    bool failed = failures[0] != nullptr;
    for (std::size_t i = started; i < bands.size() && !failed; ++i) {
      draw(bands[i], failures[i]);
      failed = failures[i] != nullptr;
    }
  }
  for (const std::exception_ptr& failure : failures)
    if (failure != nullptr) std::rethrow_exception(failure);
  // Every band made the same changes to its settings' current pen and to its context:
  // those of one thread (painting changes nothing else).
  TDat& dat = Dat();
  dat.currentColour = bands[0].dat.currentColour;
  dat.penWidth = bands[0].dat.penWidth;
  buffers.sceneDc.TakeState(bands[0].dc);
  gRedrawHint = {this, height, BalancedTops(load, buffers.sceneBitmap.Width(), count), bands[0].nextRun};
}

void TDocBase::DrawFrontScene() {
  ClearScene();
  const TDat& dat = Dat();
  const int layer = dat.currentLayer;
  if (tool == kPointOpTool && step > 0) {
    for (TPart* part = &pattern.first; part != nullptr; part = part->next) {
      if (Hidden(part->flags) || part->Layer() != layer) continue;
      DrawMotifs(part->motifs);
      DrawStitchMarks(part->stitchMarks);
    }
    const auto* edited = reinterpret_cast<const TLineRef*>(temps.Word(0));
    // A command run while the tool waits may have freed listed lines, and a layer key may
    // have switched to another layer: only listed lines shown on this layer are drawn.
    const auto held = LinesShownOnLayer(pattern, layer);
    for (const TLineRef* ref = edited; ref != nullptr; ref = ref->next) {
      if (ref->line == nullptr || held.count(ref->line) == 0) continue;
      DrawControlPolyline(ref->line->vertices);
      for (TPart* part = &pattern.first; part != nullptr; part = part->next) {
        if (part->Layer() != layer) continue;
        for (const TSymLine* sym = part->symLines; sym != nullptr; sym = sym->next) {
          if (sym->master.Line() != ref->line) continue;
          SetColour(Dat().symmetryColour);
          DrawPolyline(sym->points);
        }
      }
    }
  } else {
    // The third scene list holds records that carry nothing to draw.
    DrawPictures();
    if (dat.Shows(kShowScanLines)) DrawRefGroups();
    for (TPart* part = &pattern.first; part != nullptr; part = part->next)
      if (!Hidden(part->flags) && part->Layer() == layer) DrawPart(*part);
    for (const TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next)
      if (!Hidden(piece->flags)) DrawPiece(*piece);
  }
  if (Dat().snapped != 0) DrawSnapMarker();
}

void TDocBase::RedrawBackScreen() {
  ClearBackScreen();
  DrawPagePaths(pages[static_cast<std::size_t>(cur.currentPage & 1)].paths);
}

void TDocBase::ClearScene() {
  SceneDc().FillRect(buffers.sceneRect, {BrushSolid, Dat().backgroundColour});
  if (Dat().Shows(kShowGrid)) DrawGrid();
  DrawCross({0, 0}, 0, 20, kAxesColour);
}

void TDocBase::ClearBackScreen() {
  SceneDc().FillRect(buffers.sceneRect, {BrushSolid, Dat().backgroundColour});
  DrawSheetFrame();
  const TCutSettings& cut = pages[static_cast<std::size_t>(cur.currentPage & 1)].cut;
  if ((cut.flags & kCutRuler) != 0) DrawRulerLines(cut.rulerOrigin);
  if ((cut.flags & kCutBorder) != 0) DrawMaterialOutline();
}

void TDocBase::DrawGrid() {
  const float g = Dat().GridPitch();
  const float s = view.scale;
  if (!(g > 0) || !(s > 0) || RoundHalfAway(g * s) < 9) return;
  TDC& dc = SceneDc();
  const TRectI& scene = buffers.sceneRect;
  const TBoxF& vis = view.visible;
  // At 9 pixels a pitch or more the buffer holds at most this many lines each way; the bound
  // keeps a damaged visible rectangle from running the loops for long.
  const long long limitX = scene.Width() / 9 + 2;
  const long long limitY = scene.Height() / 9 + 2;
  const TPen thin{PenSolid, 1, kGridColour};
  const TPen thick{PenSolid, 2, kGridTenthColour};
  const TPen saved = dc.Pen();
  const long long i0 = RoundHalfAway(vis.x0 / g);
  const long long i1 = std::min<long long>(RoundHalfAway(vis.x1 / g), i0 + limitX);
  for (long long i = i0; i < i1; ++i) {
    const long long xl =
        static_cast<long long>(RoundHalfAway(static_cast<float>(i) * g * s)) + view.bufferOrigin.x;
    if (xl < scene.left - 2 || xl > scene.right + 2) continue;
    const int x = static_cast<int>(xl);
    dc.SelectPen(i % 10 == 0 ? thick : thin);
    dc.MoveTo(x, scene.top);
    dc.LineTo(x, scene.bottom);
  }
  const long long j0 = RoundHalfAway(vis.y0 / g);
  const long long j1 = std::min<long long>(RoundHalfAway(vis.y1 / g), j0 + limitY);
  for (long long j = j0; j < j1; ++j) {
    const long long yl =
        static_cast<long long>(view.bufferOrigin.y) - RoundHalfAway(static_cast<float>(j) * g * s);
    if (yl < scene.top - 2 || yl > scene.bottom + 2) continue;
    const int y = static_cast<int>(yl);
    dc.SelectPen(j % 10 == 0 ? thick : thin);
    dc.MoveTo(scene.left, y);
    dc.LineTo(scene.right, y);
  }
  dc.SelectPen(saved);
}

void TDocBase::DrawCross(TPointF p, int a, int b, TColour colour) {
  TDC& dc = SceneDc();
  const TPointI q = WorldToBuffer(p);
  if (!NearBuffer(buffers.sceneRect, q)) return;
  dc.SelectPen({PenSolid, 1, colour});
  dc.MoveTo(q.x - a, q.y);
  dc.LineTo(q.x + b, q.y);
  dc.MoveTo(q.x, q.y - b);
  dc.LineTo(q.x, q.y + a);
}

void TDocBase::DrawSheetFrame() {
  const TPointI lowLeft = WorldToBuffer({0, 0});
  const TPointI upRight = WorldToBuffer(area);
  // One pixel out on the right and at the bottom, so both corner pixels are covered. The
  // frame is cut to a margin about the buffer: the edges inside it are the same, and a frame
  // of a far-away sheet at high zoom is not walked pixel by pixel.
  const TRectI& scene = buffers.sceneRect;
  const auto cut = [](long long v, int lo, int hi) {
    return static_cast<int>(std::clamp<long long>(v, lo, hi));
  };
  const int lx = scene.left - 1, hx = scene.right + 1, ly = scene.top - 1, hy = scene.bottom + 1;
  SceneDc().FrameRect(
      {cut(lowLeft.x, lx, hx), cut(upRight.y, ly, hy), cut(static_cast<long long>(upRight.x) + 1, lx, hx),
       cut(static_cast<long long>(lowLeft.y) + 1, ly, hy)},
      kSheetFrameColour);
}

void TDocBase::DrawRulerLines(TPointF p) {
  TDC& dc = SceneDc();
  const TPointI q = WorldToBuffer(p);
  const TPointI s = buffers.scroll;
  dc.SelectPen({PenSolid, 1, kRulerColour});
  dc.MoveTo(s.x, q.y);
  dc.LineTo(s.x + client.Width(), q.y);
  dc.MoveTo(q.x, s.y);
  dc.LineTo(q.x, s.y + client.Height());
}

void TDocBase::DrawMaterialOutline() {
  const std::vector<TPointF>& pts = pages[static_cast<std::size_t>(cur.currentPage & 1)].cut.outline;
  if (pts.empty()) return;
  TDC& dc = SceneDc();
  dc.SelectPen({PenSolid, 1, kMaterialColour});
  const TBrush savedBrush = dc.SelectBrush({BrushSolid, kMaterialColour});
  // The page is current, so its view lives in the document's working words; the copy kept
  // in the page is the view it had when it was last left.
  const TBoxF& vis = view.visible;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    TPointF a = pts[i - 1];
    TPointF b = pts[i];
    if (ClipSegmentToRect(vis, a, b) == 0) continue;
    const TPointI pa = WorldToBuffer(a);
    const TPointI pb = WorldToBuffer(b);
    dc.MoveTo(pa.x, pa.y);
    dc.LineTo(pb.x, pb.y);
    if (PtInRectF(pts[i - 1], vis)) MaterialSquare(dc, WorldToBuffer(pts[i - 1]));
    dc.MoveTo(pb.x, pb.y);
  }
  if (PtInRectF(pts.back(), vis)) MaterialSquare(dc, WorldToBuffer(pts.back()));
  dc.SelectBrush(savedBrush);
}

// ---------------------------------------------------------------------------------------
// Shared painters

namespace {

// Pixels of the run being drawn, kept between calls so a redraw does not allocate per line.
std::vector<TPointI>& ScratchPixels() {
  static thread_local std::vector<TPointI> pixels;
  return pixels;
}

// Segment by segment with the selected pen: only what lies in the visible world rectangle
// is converted, so the pixels stay inside the buffer at any zoom. A segment whose start
// point lay inside continues from the pen position.
void DrawClipped(TDocBase& doc, std::span<const TPointF> points) {
  TDC& dc = doc.SceneDc();
  const TBoxF& vis = doc.view.visible;
  bool previousEndInside = false;
  for (std::size_t i = 1; i < points.size(); ++i) {
    TPointF a = points[i - 1];
    TPointF b = points[i];
    if (ClipSegmentToRect(vis, a, b) != 0) {
      if (!previousEndInside) {
        const TPointI pa = doc.WorldToBuffer(a);
        dc.MoveTo(pa.x, pa.y);
      }
      const TPointI pb = doc.WorldToBuffer(b);
      dc.LineTo(pb.x, pb.y);
    }
    previousEndInside = PtInRectF(points[i], vis);
  }
}

// A band's share of a run: whether it can reach the band's rows (a wide pen reaches as far
// as its width from the points); on the thread that sums the load, where the run lies.
bool RunInBand(TSceneBand& band, const TPixelBounds& b, std::size_t count, int penWidth, int height) {
  if (band.load != nullptr && b.lo.y <= b.hi.y) {
    const int lo = std::clamp(b.lo.y, 0, height - 1);
    const int hi = std::clamp(b.hi.y, 0, height - 1);
    const float each = static_cast<float>(count) / static_cast<float>(hi - lo + 1);
    (*band.load)[static_cast<std::size_t>(lo)] += each;
    (*band.load)[static_cast<std::size_t>(hi) + 1] -= each;
  }
  const int reach = std::max(penWidth, 1) + 2;
  return b.hi.y >= band.top - reach && b.lo.y < band.bottom + reach;
}

// One polyline of buffer pixels with the selected pen (repeated pixels dropped when asked).
// A run that reaches farther than kUnclippedReach beyond the buffer is clipped instead: the
// same pixels show, and no line is walked for millions of pixels outside the buffer.
//
// A band's thread leaves out the runs that cannot reach its rows: drawing them would set no
// pixel of the band and leave the context as it finds it (the pen was just chosen). It
// converts a run's points only when no band has yet given the run's bounds, or when the run
// reaches its rows.
void DrawRun(TDocBase& doc, std::span<const TPointF> points, bool dropRepeats) {
  if (points.empty()) return;
  const TRectI& scene = doc.buffers.sceneRect;
  const auto farOut = [&scene](const TPixelBounds& b) {
    return b.lo.x < scene.left - kUnclippedReach || b.hi.x > scene.right + kUnclippedReach ||
           b.lo.y < scene.top - kUnclippedReach || b.hi.y > scene.bottom + kUnclippedReach;
  };
  TSceneBand* band = tBand;
  TRunBounds* shared = nullptr;
  int penWidth = 0;
  if (band != nullptr) {
    if (band->nextRun < band->runs.size()) shared = &band->runs[band->nextRun];
    ++band->nextRun;
    penWidth = doc.SceneDc().Pen().width;
  }
  const int height = doc.buffers.sceneBitmap.Height();
  const bool known = shared != nullptr && shared->state.load(std::memory_order_acquire) == 2;
  if (known) {
    if (farOut(shared->bounds)) {
      DrawClipped(doc, points);
      return;
    }
    if (!RunInBand(*band, shared->bounds, points.size(), penWidth, height)) return;
  }
  std::vector<TPointI>& pixels = ScratchPixels();
  if (pixels.size() < points.size()) pixels.resize(points.size());
  TPointI* out = pixels.data();
  const TPixelBounds b = WorldPixels(points, doc.view.scale, doc.view.bufferOrigin, out);
  if (!known) {
    int none = 0;
    if (shared != nullptr && shared->state.compare_exchange_strong(none, 1, std::memory_order_acq_rel)) {
      shared->bounds = b;
      shared->state.store(2, std::memory_order_release);
    }
    if (farOut(b)) {
      DrawClipped(doc, points);
      return;
    }
    if (band != nullptr && !RunInBand(*band, b, points.size(), penWidth, height)) return;
  }
  const std::span<const TPointI> run(out, points.size());
  if (dropRepeats)
    doc.SceneDc().PolylineWithoutRepeats(run);
  else
    doc.SceneDc().Polyline(run);
}

}  // namespace

void TDocBase::DrawPolyline(std::span<const TPointF> points) {
  if (points.empty()) return;
  SceneDc().SelectPen(Dat().CurrentPen());
  if (view.fitScale > 0 && view.scale / view.fitScale > kClipZoom)
    DrawClipped(*this, points);
  else
    DrawRun(*this, points, true);
}

void TDocBase::DrawPolylineScene(std::span<const TPointF> points) {
  if (points.empty()) return;
  SceneDc().SelectPen({PenSolid, 1, Dat().currentColour});
  DrawRun(*this, points, false);
}

void TDocBase::DrawTypedPolylineScene(std::span<const TPointF> points, int type) {
  if (points.empty()) return;
  SceneDc().SelectPen({PenSolid, 1, TypeColour(type)});
  DrawRun(*this, points, false);
}

void TDocBase::DrawEndMarker(TPointF p) {
  TDC& dc = SceneDc();
  const TPointI q = WorldToBuffer(p);
  if (!NearBuffer(buffers.sceneRect, q)) return;
  dc.SelectPen(Dat().PenAt(kPenEndBox));
  const TBrush saved = dc.SelectBrush({BrushHollow, 0});
  dc.Rectangle({q.x - 1, q.y - 1, q.x + 2, q.y + 2});
  dc.SelectBrush(saved);
}

void TDocBase::DrawSquareMarker(TPointI pixel) {
  TDC& dc = SceneDc();
  if (!NearBuffer(buffers.sceneRect, pixel)) return;
  dc.SelectPen({PenSolid, 1, kMarkerColour});
  const TBrush saved = dc.SelectBrush({BrushHollow, 0});
  dc.Rectangle({pixel.x - 5, pixel.y - 5, pixel.x + 5, pixel.y + 5});
  dc.SelectBrush(saved);
}

void TDocBase::DrawCircledCross(TPointF p) {
  TDC& dc = SceneDc();
  const TPointI q = WorldToBuffer(p);
  if (!NearBuffer(buffers.sceneRect, q)) return;
  dc.SelectPen({PenSolid, 1, 0x808080});
  dc.MoveTo(q.x - 10, q.y - 10);
  dc.LineTo(q.x + 10, q.y + 10);
  dc.MoveTo(q.x + 10, q.y - 10);
  dc.LineTo(q.x - 10, q.y + 10);
  const TBrush saved = dc.SelectBrush({BrushHollow, 0});
  dc.Ellipse({q.x - 10, q.y - 10, q.x + 10, q.y + 10});
  dc.SelectBrush(saved);
}

void TDocBase::DrawChain(const TPolyline* chain) {
  for (const TPolyline* node = chain; node != nullptr; node = node->next) DrawPolyline(node->points);
}

// ---------------------------------------------------------------------------------------
// Record painters

namespace {

bool FrontSymmetric(const TLine* axis) {
  return axis != nullptr && Dat().Shows(kShowAuxiliary) && Dat().Shows(kShowFrontSymmetry);
}

// Colour of a stitch mark or motif: selected, front-symmetric, else the element colour.
TColour ElementColour(uint32_t flags, const TLine* axis) {
  if (Selected(flags)) return Dat().highlightColour;
  if (FrontSymmetric(axis)) return Dat().frontSymmetryColour;
  return kElementColour;
}

}  // namespace

void TDocBase::DrawLine(const TLine& line) {
  TDat& dat = Dat();
  TColour colour = line.colour;
  bool dim = false;
  if (Selected(line.flags)) {
    colour = dat.highlightColour;
  } else if (FrontSymmetric(line.symAxis)) {
    colour = dat.frontSymmetryColour;
  } else if (line.Type() == 1) {
    colour = dat.lengthLineColour;
  } else if (line.Type() == 2) {
    colour = dat.widthLineColour;
  } else if (line.basePoint != nullptr && line.basePoint->index > 0 && dat.Shows(kShowAuxiliary) &&
             IsFixed(*line.basePoint, pattern.series.count)) {
    colour = dat.fixedColour;
  } else if ((line.flags & kLineAuxiliary) != 0) {
    colour = dat.auxiliaryColour;
  } else {
    dim = !line.offset.empty() && (pattern.series.flags & kSeriesPatternKind) == 0;
  }
  dat.currentColour = colour;
  if (dim) dat.DimCurrentColour();
  dat.penWidth = static_cast<int32_t>(line.Width());
  DrawPolyline(line.points);
  dat.penWidth = 1;
  if (!line.offset.empty()) {
    dat.currentColour = dat.seamColour;
    DrawPolyline(line.offset);
  }
  if ((line.flags & kLineGradedCopy) == 0 && dat.Shows(kShowEndMarkers) && !line.points.empty()) {
    DrawEndMarker(line.points.front());
    DrawEndMarker(line.points.back());
  }
}

void TDocBase::DrawLines(const TLine* list) {
  for (const TLine* line = list; line != nullptr; line = line->next) {
    // The record after the next and the next one's points are fetched while this line is
    // drawn: the lines' records and points lie apart in memory.
    if (const TLine* next = line->next) {
      if (const char* after = reinterpret_cast<const char*>(next->next))
        for (std::size_t k = 0; k < sizeof(TLine); k += 64) __builtin_prefetch(after + k);
      // A band's thread draws few of the lines it walks: it leaves their points alone.
      const char* points = reinterpret_cast<const char*>(next->points.data());
      const std::size_t bytes =
          tBand != nullptr ? 0 : std::min<std::size_t>(next->points.size() * sizeof(TPointF), 4096);
      for (std::size_t k = 0; k < bytes; k += 64) __builtin_prefetch(points + k);
    }
    if (!Hidden(line->flags)) DrawLine(*line);
  }
}

void TDocBase::DrawBasePoint(const TBasePoint& point) {
  TDat& dat = Dat();
  TColour colour = kBasePointColour;
  if (Selected(point.mode)) {
    colour = dat.highlightColour;
  } else if (FrontSymmetric(point.axisLine)) {
    colour = dat.frontSymmetryColour;
  } else if (!point.sharing.empty()) {
    const uint8_t first = point.sharing.front() & 0x7F;
    const bool same = std::all_of(point.sharing.begin(), point.sharing.end(),
                                  [first](uint8_t code) { return (code & 0x7F) == first; });
    colour = same ? dat.fixedColour : kBasePointColour;
  }
  dat.currentColour = colour;
  DrawChain(point.glyph);
  dat.penWidth = 2;
  dat.currentColour = kMarkColour;
  DrawChain(point.indexText);
  dat.penWidth = 1;
}

void TDocBase::DrawStitchMark(const TDZ& mark) {
  const TColour colour = ElementColour(mark.flags, mark.symAxis);
  SetColour(colour);
  DrawPolyline(mark.points);
  DrawCross({mark.x, mark.y}, 1, 1, colour);
}

void TDocBase::DrawMotif(const TMotif& motif) {
  const TColour colour = ElementColour(motif.flags, motif.symAxis);
  SetColour(colour);
  DrawChain(motif.chain);
  DrawCross({motif.x, motif.y}, 1, 1, colour);
}

void TDocBase::DrawTextElement(const TText& text) {
  const TColour colour = Selected(text.flags) ? Dat().highlightColour : kElementColour;
  SetColour(colour);
  DrawChain(text.chain);
  DrawCross({text.x, text.y}, 2, 2, colour);
}

void TDocBase::DrawDimension(const TDim& dim) {
  Dat().penWidth = 1;
  SetColour(kDimensionColour);
  DrawChain(dim.textChain);
  DrawChain(dim.lineChain);
}

void TDocBase::DrawPointRow(const TPointRow& row) {
  const int arrangement = static_cast<int>((row.flags & kRowArrangeMask) >> kRowArrangeShift);
  if (row.shape == nullptr) {
    const int highlighted = arrangement == 2 ? row.nodeIndex : -1;
    DrawHoles(row.points, highlighted, row.diameter);
    if (!row.second.empty()) DrawHoles(row.second, highlighted, row.diameter);
    return;
  }
  // Turning the copies goes through the shared rotation; painting leaves it as it was.
  RotationSaver keepRotation;
  const auto shapeAt = [&](TPointF at, float angle) {
    TPolyline* copy = CopyChain(row.shape);
    MoveChain(copy, at);
    RotateChain(copy, at, angle);
    SetColour(kElementColour);
    DrawChain(copy);
    DrawCross(at, 1, 1, kElementColour);
    FreeChain(copy);
  };
  const std::vector<TPointF>& pts = row.points;
  const std::size_t count = pts.size();
  if (arrangement == 2) {
    for (std::size_t i = 0; i + 1 < count; i += 2) shapeAt(pts[i], SegmentAngle(pts[i], pts[i + 1]));
  } else if (arrangement == 1) {
    const std::size_t advance = row.pairDist > 0 ? 2 : 1;
    for (std::size_t i = 0; i + 1 < count; i += advance) shapeAt(pts[i], SegmentAngle(pts[i], pts[i + 1]));
  } else if (arrangement == 0) {
    for (std::size_t i = 0; i < count; ++i) {
      const float angle = i < row.directions.size() ? row.directions[i] : 0.0f;
      shapeAt(pts[i], angle);
      if (i < row.second.size()) shapeAt(row.second[i], angle);
    }
  }
}

void TDocBase::DrawHoles(std::span<const TPointF> points, int highlighted, float diameter) {
  std::vector<TPointF> circle;
  EllipsePolygon(circle, diameter, diameter);
  std::vector<TPointF> moved(circle.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TColour colour = static_cast<int>(i) == highlighted ? kMarkerColour : Dat().holeColour;
    SetColour(colour);
    for (std::size_t k = 0; k < circle.size(); ++k)
      moved[k] = {circle[k].x + points[i].x, circle[k].y + points[i].y};
    DrawPolylineScene(moved);
    DrawCross(points[i], 1, 1, colour);
  }
}

void TDocBase::DrawSeamAllowance(const TSeamAllow& allowance) {
  SetColour(Dat().seamColour);
  DrawPolyline(allowance.points);
}

void TDocBase::DrawSymLine(const TSymLine& symLine) {
  SetColour(Dat().symmetryColour);
  DrawPolyline(symLine.points);
}

void TDocBase::DrawSymElem(const TSymElem& elem) {
  const TColour colour = Dat().symmetryColour;
  SetColour(colour);
  DrawChain(elem.chain);
  const uint8_t kind = elem.master.Kind();
  if (kind == kKindStitchMark || kind == kKindMotif) DrawCross({elem.x, elem.y}, 1, 1, colour);
}

namespace {

// Pieces of a guide chain alternate between two pens: piece k % 3 == 1 takes the first.
void DrawAlternating(TDocBase& doc, const TPolyline* guide, const TPen& first, const TPen& other) {
  int k = 0;
  for (const TPolyline* piece = guide; piece != nullptr; piece = piece->next, ++k) {
    doc.SceneDc().SelectPen(k % 3 == 1 ? first : other);
    DrawRun(doc, piece->points, false);
  }
}

}  // namespace

void TDocBase::DrawSharedSegment(const TShared& shared) {
  if (shared.line != nullptr && Selected(shared.line->flags)) return;
  const TDat& dat = Dat();
  DrawAlternating(*this, shared.guide, dat.PenAt(kPenSharedArea), dat.PenAt(kPenJoinArea));
}

void TDocBase::DrawFixDist(const TFixDist& fixDist) {
  if (fixDist.master != nullptr && Selected(fixDist.master->flags)) return;
  const TDat& dat = Dat();
  const TPen fixed = dat.PenAt(kPenFixedDistance);
  const TPen other = fixDist.driven.Kind() == kKindLine ? dat.PenAt(kPenJoinArea) : fixed;
  DrawAlternating(*this, fixDist.guide, fixed, other);
}

void TDocBase::DrawSizeLabel(const TSizeLabel& label) {
  SetColour(Selected(label.flags) ? kMagenta : label.colour);
  DrawChain(label.chain);
}

void TDocBase::DrawNotch(const TNotch& notch) {
  SetColour(kMarkColour);
  DrawPolyline(notch.points);
}

void TDocBase::DrawSlot(const TSlot& slot) {
  SetColour(kSlotColour);
  DrawPolyline(slot.points);
}

void TDocBase::DrawMark(const TMark& mark) {
  SetColour(kMarkColour);
  DrawPolyline(mark.points);
}

void TDocBase::DrawChamfer(const TChamfer& chamfer) {
  SetColour(kSlotColour);
  DrawPolyline(chamfer.points);
}

// ---------------------------------------------------------------------------------------
// List painters of a part

void TDocBase::DrawStitchMarks(const TDZ* list) {
  for (const TDZ* r = list; r != nullptr; r = r->next)
    if (!Hidden(r->flags)) DrawStitchMark(*r);
}

void TDocBase::DrawMotifs(const TMotif* list) {
  for (const TMotif* r = list; r != nullptr; r = r->next)
    if (!Hidden(r->flags)) DrawMotif(*r);
}

void TDocBase::DrawTexts(const TText* list) {
  for (const TText* r = list; r != nullptr; r = r->next)
    if (!Hidden(r->flags)) DrawTextElement(*r);
}

void TDocBase::DrawSizeLabels(const TSizeLabel* list) {
  for (const TSizeLabel* r = list; r != nullptr; r = r->next)
    if (!Hidden(r->flags)) DrawSizeLabel(*r);
}

void TDocBase::DrawNotches(const TNotch* list) {
  for (const TNotch* r = list; r != nullptr; r = r->next)
    if (!Hidden(r->flags)) DrawNotch(*r);
}

void TDocBase::DrawDimensions(const TDim* list) {
  for (const TDim* r = list; r != nullptr; r = r->next) {
    // Only a hidden line as second anchor hides a dimension.
    const TLine* anchor = r->anchor2.Line();
    if (anchor != nullptr && Hidden(anchor->flags)) continue;
    DrawDimension(*r);
  }
}

void TDocBase::DrawBasePoints(const TBasePoint* list) {
  for (const TBasePoint* r = list; r != nullptr; r = r->next)
    if (!Hidden(r->mode)) DrawBasePoint(*r);
}

void TDocBase::DrawPointRows(const TPointRow* list) {
  for (const TPointRow* r = list; r != nullptr; r = r->next)
    if (IsVisible(*r)) DrawPointRow(*r);
}

void TDocBase::DrawSeamAllowances(const TSeamAllow* list) {
  for (const TSeamAllow* r = list; r != nullptr; r = r->next)
    if (IsVisible(*r)) DrawSeamAllowance(*r);
}

void TDocBase::DrawSymLines(const TSymLine* list) {
  for (const TSymLine* r = list; r != nullptr; r = r->next)
    if (IsVisible(*r)) DrawSymLine(*r);
}

void TDocBase::DrawSlots(const TSlot* list) {
  for (const TSlot* r = list; r != nullptr; r = r->next)
    if (IsVisible(*r)) DrawSlot(*r);
}

void TDocBase::DrawMarks(const TMark* list) {
  for (const TMark* r = list; r != nullptr; r = r->next)
    if (IsVisible(*r)) DrawMark(*r);
}

void TDocBase::DrawChamfers(const TChamfer* list) {
  for (const TChamfer* r = list; r != nullptr; r = r->next)
    if (IsVisible(*r)) DrawChamfer(*r);
}

void TDocBase::DrawSymElems(const TSymElem* list) {
  for (const TSymElem* r = list; r != nullptr; r = r->next)
    if (IsVisible(*r)) DrawSymElem(*r);
}

void TDocBase::DrawSharedSegments(const TShared* list) {
  for (const TShared* r = list; r != nullptr; r = r->next) DrawSharedSegment(*r);
}

void TDocBase::DrawFixDists(const TFixDist* list) {
  for (const TFixDist* r = list; r != nullptr; r = r->next) DrawFixDist(*r);
}

void TDocBase::DrawHiddenElements(const TPart& part) {
  TDat& dat = Dat();
  for (const TLine* list : {part.outlineLines, part.innerLines}) {
    for (const TLine* line = list; line != nullptr; line = line->next) {
      if (!Hidden(line->flags)) continue;
      dat.currentColour = Dimmed(line->colour);
      DrawPolyline(line->points);
    }
  }
  const auto elementColour = [&](uint32_t flags) {
    return Dimmed(Selected(flags) ? dat.highlightColour : kElementColour);
  };
  for (const TDZ* mark = part.stitchMarks; mark != nullptr; mark = mark->next) {
    if (!Hidden(mark->flags)) continue;
    const TColour colour = elementColour(mark->flags);
    dat.currentColour = colour;
    DrawPolyline(mark->points);
    DrawCross({mark->x, mark->y}, 1, 1, colour);
  }
  for (const TMotif* motif = part.motifs; motif != nullptr; motif = motif->next) {
    if (!Hidden(motif->flags)) continue;
    const TColour colour = elementColour(motif->flags);
    dat.currentColour = colour;
    DrawChain(motif->chain);
    DrawCross({motif->x, motif->y}, 1, 1, colour);
  }
}

void TDocBase::DrawPart(const TPart& part) {
  const TDat& dat = Dat();
  if (dat.Shows(kShowAllSizes)) {
    DrawLines(part.gradedLines);
    DrawMotifs(part.gradedMotifs);
    DrawStitchMarks(part.gradedStitchMarks);
  }
  if (dat.Shows(kShowAuxiliary)) {
    DrawSizeLabels(part.sizeLabels);
    DrawDimensions(part.dims);
    DrawSeamAllowances(part.seamAllows);
    DrawSymLines(part.symLines);
    DrawSlots(part.slots);
    DrawMarks(part.marks);
    DrawChamfers(part.chamfers);
    DrawSymElems(part.symElems);
  }
  DrawNotches(part.notches);
  DrawTexts(part.texts);
  DrawLines(part.innerLines);
  DrawMotifs(part.motifs);
  DrawStitchMarks(part.stitchMarks);
  if (Selected(part.flags) && !part.outline.empty()) {
    SetColour(dat.highlightColour);
    DrawPolylineScene(part.outline);
  } else {
    DrawLines(part.outlineLines);
  }
  DrawBasePoints(part.basePoints);
  if (dat.Shows(kShowAuxiliary)) DrawPointRows(part.pointRows);
  if (dat.Shows(kShowSharedSegments)) DrawSharedSegments(part.shared);
  if (dat.Shows(kShowFixedDistances)) DrawFixDists(part.fixDists);
  if (dat.Shows(kShowHiddenFaded)) DrawHiddenElements(part);
}

// ---------------------------------------------------------------------------------------
// Pieces

void TDocBase::DrawPiece(const TPiece& piece) {
  // The outline tool worked out from the segments: the flag bits may be older (an undo
  // brings back the bits a snapshot was taken with).
  DrawTypedPolylineScene(piece.outline, static_cast<int>(OutlineToolOf(piece)));
  for (const TPieceSeg* seg = piece.outlineSegs; seg != nullptr; seg = seg->next) {
    if ((seg->flags & kSegSymAxis) == 0) continue;
    DrawTypedPolylineScene(seg->working, OutputType(seg->flags));
    break;
  }
  DrawPieceSegments(piece.innerSegs);
  DrawPieceElements(piece.elems);
  DrawTextsByType(piece.sizeLabels);
  DrawTextsByType(piece.texts);
  DrawPieceSlots(piece.slots);
  DrawMarksByType(piece.marks);
  DrawChamfersByType(piece.chamfers);
}

void TDocBase::DrawPieceSegments(const TPieceSeg* list) {
  for (const TPieceSeg* seg = list; seg != nullptr; seg = seg->next) {
    DrawTypedPolylineScene(seg->working, OutputType(seg->flags));
    if (!seg->mirrored.empty()) DrawTypedPolylineScene(seg->mirrored, 5);
  }
}

void TDocBase::DrawPieceElements(const TPieceElem* list) {
  std::vector<TPointF> circle;
  std::vector<TPointF> moved;
  for (const TPieceElem* e = list; e != nullptr; e = e->next) {
    const int type = OutputType(e->flags);
    switch (e->element.Kind()) {
      case kKindStitchMark:
        if (const TDZ* mark = e->element.StitchMark()) DrawTypedPolylineScene(mark->points, type);
        break;
      case kKindMotif:
        if (const TMotif* motif = e->element.Motif())
          for (const TPolyline* n = motif->chain; n != nullptr; n = n->next)
            DrawTypedPolylineScene(n->points, type);
        break;
      case kKindPointRow:
        if (const auto* row = e->element.As<TPointRow>(kKindPointRow)) {
          EllipsePolygon(circle, row->diameter, row->diameter);
          moved.resize(circle.size());
          for (const TPointF& p : row->points) {
            for (std::size_t k = 0; k < circle.size(); ++k) moved[k] = {circle[k].x + p.x, circle[k].y + p.y};
            DrawTypedPolylineScene(moved, type);
          }
        }
        break;
      case kKindSlot:
        if (const TSlot* slot = e->element.Slot()) DrawTypedPolylineScene(slot->points, type);
        break;
      case kKindSymElem:
        if (const auto* sym = e->element.As<TSymElem>(kKindSymElem))
          for (const TPolyline* n = sym->chain; n != nullptr; n = n->next)
            DrawTypedPolylineScene(n->points, type);
        break;
      default:
        break;
    }
    for (const TPolyline* n = e->chain; n != nullptr; n = n->next) DrawTypedPolylineScene(n->points, 5);
  }
}

void TDocBase::DrawPieceSlots(const TSlot* list) {
  for (const TSlot* slot = list; slot != nullptr; slot = slot->next) {
    DrawTypedPolylineScene(slot->points, OutputType(slot->flags));
    if (!slot->mirrored.empty()) DrawTypedPolylineScene(slot->mirrored, 5);
  }
}

void TDocBase::DrawTextsByType(const TText* list) {
  for (const TText* text = list; text != nullptr; text = text->next)
    for (const TPolyline* n = text->chain; n != nullptr; n = n->next)
      DrawTypedPolylineScene(n->points, OutputType(text->flags));
}

void TDocBase::DrawTextsByType(const TSizeLabel* list) {
  for (const TSizeLabel* label = list; label != nullptr; label = label->next)
    for (const TPolyline* n = label->chain; n != nullptr; n = n->next)
      DrawTypedPolylineScene(n->points, OutputType(label->flags));
}

void TDocBase::DrawMarksByType(const TMark* list) {
  for (const TMark* mark = list; mark != nullptr; mark = mark->next)
    DrawTypedPolylineScene(mark->points, OutputType(mark->flags));
}

void TDocBase::DrawChamfersByType(const TChamfer* list) {
  for (const TChamfer* chamfer = list; chamfer != nullptr; chamfer = chamfer->next)
    DrawTypedPolylineScene(chamfer->points, OutputType(chamfer->flags));
}

// ---------------------------------------------------------------------------------------
// Back-screen paths

void TDocBase::DrawPagePath(const TOutNode& path) {
  if ((path.flags & kOutNotDrawn) != 0 || path.points.empty()) return;
  TDat& dat = Dat();
  dat.SetColourForState(path.flags, static_cast<int>(path.ToolType()));
  if (path.points.size() == 1)
    DrawCross(path.points.front(), 1, 1, dat.currentColour);
  else
    DrawPolyline(path.points);
}

void TDocBase::DrawPagePaths(const TOutNode* list) {
  for (const TOutNode* path = list; path != nullptr; path = path->next) DrawPagePath(*path);
}

// ---------------------------------------------------------------------------------------
// Document lists

void TDocBase::DrawRefGroup(const TRefGroup& group) {
  const TColour base = Selected(group.flags) ? kMagenta : group.colour;
  if (Hidden(group.flags)) {
    if (!Dat().Shows(kShowHiddenFaded)) return;
    SetColour(Dimmed(base));
  } else {
    SetColour(base);
  }
  DrawChain(group.chain);
}

void TDocBase::DrawRefGroups() {
  for (const TRefGroup* group = refGroups; group != nullptr; group = group->next) DrawRefGroup(*group);
}

void TDocBase::DrawPicture(const TPIC& picture) {
  const TBitmap& source = picture.deviceBitmap;
  if (source.IsEmpty()) return;
  const int w = RoundHalfAway(picture.worldWidth * view.scale);
  const int h = RoundHalfAway(picture.worldHeight * view.scale);
  if (w <= 0 || h <= 0) return;
  const TPointI corner = WorldToBuffer(picture.position);  // lower left
  const bool mirrorX = Dat().HasOption(kOptPicturesMirrorX);
  const bool mirrorY = Dat().HasOption(kOptPicturesMirrorY);
  // The picture covers the columns corner.x .. corner.x + w - 1 and the rows
  // corner.y + 1 - h .. corner.y, mirrored or not. Only the part inside the buffer is
  // sampled (nearest pixel under each target pixel's centre), so a picture far larger than
  // the buffer at high zoom costs no more than one that fits.
  const long long left = corner.x;
  const long long top = static_cast<long long>(corner.y) + 1 - h;
  // A band's thread sets only the rows of its band, through the band's own bitmap.
  const TBitmap& scene = buffers.sceneBitmap;
  TBitmap& target = tBand != nullptr ? tBand->rows : buffers.sceneBitmap;
  const long long rowOffset = tBand != nullptr ? tBand->top : 0;
  const long long x0 = std::max<long long>(left, 0);
  const long long x1 = std::min<long long>(left + w, scene.Width());
  const long long y0 = std::max<long long>(top, tBand != nullptr ? tBand->top : 0);
  const long long y1 = std::min<long long>(top + h, tBand != nullptr ? tBand->bottom : scene.Height());
  if (x0 >= x1 || y0 >= y1) return;
  const long long sw = source.Width();
  const long long sh = source.Height();
  std::vector<int> column(static_cast<std::size_t>(x1 - x0));
  for (long long x = x0; x < x1; ++x) {
    const long long i = mirrorX ? left + w - 1 - x : x - left;
    column[static_cast<std::size_t>(x - x0)] = static_cast<int>((2 * i + 1) * sw / (2LL * w));
  }
  for (long long y = y0; y < y1; ++y) {
    const long long j = mirrorY ? top + h - 1 - y : y - top;
    const int sy = static_cast<int>((2 * j + 1) * sh / (2LL * h));
    for (long long x = x0; x < x1; ++x)
      target.SetPixel(static_cast<int>(x), static_cast<int>(y - rowOffset),
                      source.Pixel(column[static_cast<std::size_t>(x - x0)], sy));
  }
}

void TDocBase::DrawPictures() {
  for (const TPIC* picture = pictures; picture != nullptr; picture = picture->next)
    if (!picture->Hidden()) DrawPicture(*picture);
}

// ---------------------------------------------------------------------------------------
// Control polygon

void TDocBase::DrawControlPolyline(std::span<const TVertex> points) {
  if (points.empty()) return;
  TDC& dc = SceneDc();
  const TDat& dat = Dat();
  std::vector<TPointF> world(points.size());
  std::vector<TPointI> pixels(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    world[i] = points[i].Pt();
    pixels[i] = WorldToBuffer(world[i]);
  }
  dc.SelectPen(dat.PenAt(kPenEditPolyline));
  DrawRun(*this, world, false);
  const std::size_t last = points.size() - 1;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (Selected(points[i].flags) || !NearBuffer(buffers.sceneRect, pixels[i])) continue;
    dc.SelectPen(dat.PenAt(i == 0 || i == last ? kPenEndBox : kPenControlBox));
    DrawPixelBox(dc, 1, pixels[i]);
  }
  dc.SelectPen(dat.PenAt(kPenHighlight));
  for (std::size_t i = 0; i < points.size(); ++i)
    if (Selected(points[i].flags) && NearBuffer(buffers.sceneRect, pixels[i])) DrawPixelBox(dc, 1, pixels[i]);
}
