// Bitmaps and device contexts on QImage (Format_RGB32). Thin lines, rectangle frames and
// fills are set pixel by pixel so that the raster operation touches every pixel exactly
// once; ellipses, arcs, polygon insides and wide lines are rasterised by QPainter into a
// mask first and then applied the same way. Text and copies use QPainter and row copies.
#include "platform/draw.h"

#include <utility>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/qt_bridge.h"
#include "platform/resources.h"
#include "platform/system.h"

// ---- vector width ----

namespace {
bool ProcessorHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
std::atomic<bool> gWideVectors{ProcessorHasAvx2()};
}  // namespace

bool WideVectors() { return gWideVectors.load(std::memory_order_relaxed); }
bool SetWideVectors(bool on) { return gWideVectors.exchange(on && ProcessorHasAvx2(), std::memory_order_relaxed); }

// ---- bitmaps ----

namespace {
constexpr int kMaxSide = 32767;
constexpr long long kMaxBytes = 1ll << 30;

bool SizeAllowed(int w, int h) {
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && 4ll * w * h <= kMaxBytes;
}
}  // namespace

TBitmap::TBitmap() : impl_(std::make_unique<TImpl>()) {}
TBitmap::TBitmap(int width, int height, TColour fill) : impl_(std::make_unique<TImpl>()) {
  if (!SizeAllowed(width, height)) return;
  impl_->image = QImage(width, height, QImage::Format_RGB32);
  if (impl_->image.isNull()) return;
  impl_->image.fill(ToQRgb(fill));
}
TBitmap::~TBitmap() = default;
TBitmap::TBitmap(const TBitmap& o) : impl_(std::make_unique<TImpl>(*o.impl_)) {}
TBitmap& TBitmap::operator=(const TBitmap& o) {
  if (this != &o) *impl_ = *o.impl_;
  return *this;
}
TBitmap::TBitmap(TBitmap&& o) noexcept : impl_(std::make_unique<TImpl>()) { std::swap(impl_, o.impl_); }
TBitmap& TBitmap::operator=(TBitmap&& o) noexcept {
  std::swap(impl_, o.impl_);
  return *this;
}
bool TBitmap::IsEmpty() const { return impl_->image.isNull(); }
int TBitmap::Width() const { return impl_->image.width(); }
int TBitmap::Height() const { return impl_->image.height(); }
TColour TBitmap::Pixel(int x, int y) const {
  const QImage& im = impl_->image;
  if (x < 0 || y < 0 || x >= im.width() || y >= im.height()) return 0;
  return FromQRgb(reinterpret_cast<const QRgb*>(im.constScanLine(y))[x]);
}
void TBitmap::SetPixel(int x, int y, TColour c) {
  QImage& im = impl_->image;
  if (x < 0 || y < 0 || x >= im.width() || y >= im.height()) return;
  reinterpret_cast<QRgb*>(im.scanLine(y))[x] = ToQRgb(c);
}
int TBitmap::LoadFile(std::string_view path) {
  StartPlatform();
  QImage im(QString::fromUtf8(path.data(), static_cast<int>(path.size())));
  if (im.isNull() || !SizeAllowed(im.width(), im.height())) return 0;
  impl_->image = im.convertToFormat(QImage::Format_RGB32);
  return 1;
}
int TBitmap::LoadResource(int id) {
  const TImageResource* res = FindBitmap(id);
  return res != nullptr && res->path != nullptr ? LoadFile(res->path) : 0;
}
TBitmap TBitmap::Rows(int top, int bottom) {
  TBitmap rows;
  QImage& im = impl_->image;
  if (im.isNull() || top < 0 || bottom > im.height() || top >= bottom) return rows;
  // bits() detaches a shared image once, here, so that the rows are this bitmap's own.
  uchar* bits = im.bits();
  rows.impl_->image = QImage(bits + static_cast<qsizetype>(top) * im.bytesPerLine(), im.width(), bottom - top,
                             im.bytesPerLine(), QImage::Format_RGB32);
  return rows;
}
int TBitmap::SavePng(std::string_view path) const {
  if (IsEmpty()) return 0;
  return impl_->image.save(QString::fromUtf8(path.data(), static_cast<int>(path.size())), "PNG") ? 1 : 0;
}

// ---- fonts ----

QFont MakeQFont(const TFontDesc& desc) {
  StartPlatform();
  QString face = QString::fromStdString(desc.face);
  static const QStringList cjk = {QStringLiteral("宋体"), QStringLiteral("SYSTEM"), QStringLiteral("System"),
                                  QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("新宋体"),
                                  QStringLiteral("仿宋")};
  QString family = QStringLiteral("WenQuanYi Zen Hei");
  if (!cjk.contains(face) && !face.isEmpty() && QFontDatabase::hasFamily(face)) family = face;
  QFont f(family);
  f.setPixelSize(std::clamp(std::abs(desc.height), 1, 2000));
  f.setWeight(desc.weight >= 600 ? QFont::Bold : QFont::Normal);
  f.setItalic(desc.italic);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

// ---- device contexts ----

struct TDC::TImpl {
  TBitmap* bitmap = nullptr;
  TWinHandle window = 0;
  QImage* page = nullptr;       // a printer page
  TPen pen;
  TBrush brush;
  TFontDesc font;
  TRop rop = RopCopy;
  TColour back = 0xFFFFFF;
  bool transparent = true;
  TColour text = 0;
  TPointI origin;
  QRect frame;                  // a band's whole image in its target's pixels; null: the target
  TPointI pos;
  int styleStep = 0;            // position in the pen's dash pattern
  TDrawObserver* observer = nullptr;
  std::vector<TPointI> kept;    // PolylineWithoutRepeats' points

  QImage* Target() const {
    if (bitmap != nullptr) return bitmap->Impl()->image.isNull() ? nullptr : &bitmap->Impl()->image;
    if (page != nullptr) return page;
    if (window != 0) {
      TWinRecord* rec = FindRecord(window);
      if (rec == nullptr) return nullptr;
      EnsureBacking(*rec);
      return &rec->backing;
    }
    return nullptr;
  }
  void Shown() const {
    if (window != 0) UpdateWin(window);
  }
  void Record(const char* op, std::initializer_list<int> args, std::string_view text = {}) const {
    if (observer == nullptr) return;
    TDrawRecord r;
    r.op = op;
    r.args.assign(args);
    r.text = std::string(text);
    observer->OnDraw(r);
  }
};

namespace {

// Applies a raster operation to one pixel.
inline void Plot(QImage& im, int x, int y, TColour c, TRop rop) {
  if (x < 0 || y < 0 || x >= im.width() || y >= im.height()) return;
  QRgb& p = reinterpret_cast<QRgb*>(im.scanLine(y))[x];
  switch (rop) {
    case RopCopy: p = ToQRgb(c); break;
    case RopXor: p = (p ^ (ToQRgb(c) & 0x00FFFFFFu)) | 0xFF000000u; break;
    case RopNot: p = (~p & 0x00FFFFFFu) | 0xFF000000u; break;
  }
}

// Dash patterns in pixels: on, off, on, off ...
const std::vector<int>& Pattern(TPenStyle s) {
  static const std::vector<int> solid{};
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  switch (s) {
    case PenDash: return dash;
    case PenDot: return dot;
    case PenDashDot: return dashDot;
    default: return solid;
  }
}

// Whether step k of a pattern is drawn (true) or a gap.
bool PatternOn(const std::vector<int>& pat, int k) {
  if (pat.empty()) return true;
  int total = 0;
  for (int v : pat) total += v;
  int r = k % total;
  for (std::size_t i = 0; i < pat.size(); ++i) {
    if (r < pat[i]) return i % 2 == 0;
    r -= pat[i];
  }
  return true;
}

bool HatchOn(TBrushKind kind, int x, int y) {
  int ax = x & 7, ay = y & 7;
  bool h = ay == 0, v = ax == 0, down = ((x - y) & 7) == 0, up = ((x + y) & 7) == 0;
  switch (kind) {
    case BrushHatchHorizontal: return h;
    case BrushHatchVertical: return v;
    case BrushHatchDown: return down;
    case BrushHatchUp: return up;
    case BrushHatchCross: return h || v;
    case BrushHatchDiagCross: return down || up;
    default: return true;
  }
}

// Fills one pixel with a brush: hatch lines in the brush colour, the rest in the back
// colour unless transparent. The hatch lies on the whole image's pixels: a band's context
// passes its image's place in the whole image (frame; a null one's corner is (0, 0)).
inline void BrushPixel(QImage& im, int x, int y, const TBrush& b, TRop rop, TColour back, bool transparent,
                       const QRect& frame) {
  if (b.kind == BrushHollow) return;
  if (b.kind == BrushSolid || HatchOn(b.kind, x - frame.left(), y - frame.top())) {
    Plot(im, x, y, b.colour, rop);
  } else if (!transparent) {
    Plot(im, x, y, back, rop);
  }
}

// A shape rasterised by QPainter into a mask of the target's size, clipped to the box.
struct TMask {
  QImage img;
  QRect box;
};

// The box is cut to the image the context draws on: for a band, the whole image, so that a
// shape is laid out as it would be there (the pixels outside the band are then left out).
template <typename Paint>
TMask MakeMask(const TDC::TImpl& d, const QImage& target, QRect box, Paint paint) {
  TMask m;
  m.box = box.intersected(d.frame.isNull() ? QRect(0, 0, target.width(), target.height()) : d.frame);
  if (m.box.isEmpty()) return m;
  m.img = QImage(m.box.size(), QImage::Format_Grayscale8);
  m.img.fill(0);
  QPainter p(&m.img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.translate(-m.box.left(), -m.box.top());
  paint(p);
  return m;
}

template <typename Each>
void ForMask(const TMask& m, Each each) {
  if (m.img.isNull()) return;
  for (int y = 0; y < m.img.height(); ++y) {
    const uchar* row = m.img.constScanLine(y);
    for (int x = 0; x < m.img.width(); ++x)
      if (row[x] != 0) each(m.box.left() + x, m.box.top() + y);
  }
}

}  // namespace

TDC::TDC() : impl_(std::make_unique<TImpl>()) {}
TDC::TDC(TBitmap& bitmap) : impl_(std::make_unique<TImpl>()) { impl_->bitmap = &bitmap; }
TDC::~TDC() = default;
TDC::TDC(TDC&& o) noexcept : impl_(std::make_unique<TImpl>()) { std::swap(impl_, o.impl_); }
TDC& TDC::operator=(TDC&& o) noexcept {
  std::swap(impl_, o.impl_);
  return *this;
}

TDC TDC::ForWindow(TWinHandle win) {
  TDC dc;
  if (FindRecord(win) != nullptr) dc.impl_->window = win;
  return dc;
}

TDC TDC::Band(TBitmap& rows, int top) const {
  TDC band;
  const TImpl& d = *impl_;
  if (d.bitmap == nullptr || d.bitmap->IsEmpty() || d.observer != nullptr || rows.IsEmpty()) return band;
  TImpl& b = *band.impl_;
  b = d;
  b.bitmap = &rows;
  b.origin = {d.origin.x, d.origin.y - top};
  const QImage& whole = d.bitmap->Impl()->image;
  b.frame = QRect(0, -top, whole.width(), whole.height());
  b.kept.clear();
  return band;
}

void TDC::TakeState(const TDC& other) {
  const TImpl& o = *other.impl_;
  TImpl& d = *impl_;
  d.pen = o.pen;
  d.brush = o.brush;
  d.font = o.font;
  d.rop = o.rop;
  d.back = o.back;
  d.transparent = o.transparent;
  d.text = o.text;
  d.pos = o.pos;
  d.styleStep = o.styleStep;
}

bool TDC::IsValid() const { return impl_->Target() != nullptr; }
TSizeI TDC::Size() const {
  QImage* im = impl_->Target();
  return im != nullptr ? TSizeI{im->width(), im->height()} : TSizeI{};
}

TPen TDC::SelectPen(const TPen& pen) {
  TPen old = impl_->pen;
  impl_->pen = pen;
  impl_->styleStep = 0;
  return old;
}
TBrush TDC::SelectBrush(const TBrush& brush) { return std::exchange(impl_->brush, brush); }
TFontDesc TDC::SelectFont(const TFontDesc& font) { return std::exchange(impl_->font, font); }
TRop TDC::SetRop(TRop rop) { return std::exchange(impl_->rop, rop); }
TColour TDC::SetBackColour(TColour c) { return std::exchange(impl_->back, c); }
bool TDC::SetTransparent(bool t) { return std::exchange(impl_->transparent, t); }
TColour TDC::SetTextColour(TColour c) { return std::exchange(impl_->text, c); }
TPointI TDC::SetOrigin(TPointI o) { return std::exchange(impl_->origin, o); }
TPen TDC::Pen() const { return impl_->pen; }
TBrush TDC::Brush() const { return impl_->brush; }
void TDC::SetObserver(TDrawObserver* obs) { impl_->observer = obs; }

TColour TDC::GetPixel(int x, int y) const {
  QImage* im = impl_->Target();
  x += impl_->origin.x;
  y += impl_->origin.y;
  if (im == nullptr || x < 0 || y < 0 || x >= im->width() || y >= im->height()) return 0;
  return FromQRgb(reinterpret_cast<const QRgb*>(im->constScanLine(y))[x]);
}
void TDC::SetPixel(int x, int y, TColour c) {
  QImage* im = impl_->Target();
  if (im == nullptr) return;
  Plot(*im, x + impl_->origin.x, y + impl_->origin.y, c, RopCopy);
  impl_->Shown();
}

void TDC::MoveTo(int x, int y) {
  impl_->pos = TPointI{x, y};
  impl_->styleStep = 0;
}
TPointI TDC::CurrentPos() const { return impl_->pos; }

// A wide pen in copy mode stamps a disc of the pen's width at every pixel of the line,
// ends included (round caps and joins), straight into the target. Copy mode makes the
// overlaps harmless; XOR pens go through the mask below, which sets every pixel once.
static bool PaintsDirectly(const TDC::TImpl& d) { return d.pen.width > 1 && d.rop == RopCopy; }

struct TDisc {
  int lo = 0, hi = 0;          // offsets lo..hi on both axes
  std::vector<uint8_t> inside; // (hi - lo + 1)^2 flags, row by row
  std::vector<std::pair<int, int>> spans;  // per row the columns [first, second) inside
};

static TDisc MakeDisc(int width) {
  TDisc d;
  d.lo = -(width / 2);
  d.hi = (width - 1) / 2;
  const double c = (d.lo + d.hi) / 2.0, r = width / 2.0;
  for (int j = d.lo; j <= d.hi; ++j)
    for (int i = d.lo; i <= d.hi; ++i) d.inside.push_back((i - c) * (i - c) + (j - c) * (j - c) <= r * r);
  // A disc's row is one run of columns.
  const int n = d.hi - d.lo + 1;
  for (int j = 0; j < n; ++j) {
    int first = 0;
    while (first < n && !d.inside[static_cast<std::size_t>(j * n + first)]) ++first;
    int end = first;
    while (end < n && d.inside[static_cast<std::size_t>(j * n + end)]) ++end;
    d.spans.emplace_back(first, end);
  }
  return d;
}

// Every disc is made at the first call, once for all threads (bands of one image are drawn
// on several).
static const TDisc& DiscOf(int width) {
  static const std::array<TDisc, 65> discs = [] {
    std::array<TDisc, 65> all;
    for (int w = 2; w <= 64; ++w) all[static_cast<std::size_t>(w)] = MakeDisc(w);
    return all;
  }();
  return discs[static_cast<std::size_t>(std::clamp(width, 2, 64))];
}

// The pixels of an image as rows taken once: bits() detaches (when shared) a single time,
// where scanLine would check on every call.
struct TRows {
  QRgb* bits;
  qsizetype stride;  // pixels per row
  int w, h;
  explicit TRows(QImage& im)
      : bits(reinterpret_cast<QRgb*>(im.bits())), stride(im.bytesPerLine() / 4), w(im.width()),
        h(im.height()) {}
  QRgb* Row(int y) const { return bits + y * stride; }
};

static void StampDisc(const TRows& im, int x, int y, const TDisc& disc, QRgb c) {
  const int n = disc.hi - disc.lo + 1;
  const uint8_t* inside = disc.inside.data();
  // Columns of the disc inside the image.
  const int i0 = std::max(0, -(x + disc.lo)), i1 = std::min(n, im.w - (x + disc.lo));
  for (int j = 0; j < n; ++j) {
    const int yy = y + disc.lo + j;
    if (yy < 0 || yy >= im.h) continue;
    QRgb* row = im.Row(yy) + (x + disc.lo + i0);
    const uint8_t* flags = inside + j * n + i0;
    for (int i = 0; i < i1 - i0; ++i)
      if (flags[i]) row[i] = c;
  }
}

// StampDisc for a disc that lies wholly inside the image.
// Bresenham from (x0, y0) to (x1, y1): visit(x, y) for every pixel, the end pixel only
// with withEnd. Inlined into each caller, so the drawing loops keep their speed.
template <class Visit>
static inline void WalkBresenham(int x0, int y0, int x1, int y1, bool withEnd, Visit&& visit) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    const bool last = x0 == x1 && y0 == y1;
    if (last && !withEnd) return;
    visit(x0, y0);
    if (last) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

static void StampDiscInside(const TRows& im, int x, int y, const TDisc& disc, QRgb c) {
  QRgb* row = im.Row(y + disc.lo) + (x + disc.lo);
  for (const auto& [first, end] : disc.spans) {
    std::fill(row + first, row + end, c);
    row += im.stride;
  }
}

// One line from the current position to (x, y), end pixel excluded (wide pens: included).
// rows are im's, taken once by the caller for all the lines it draws.
static void DrawLine(TDC::TImpl& d, QImage& im, const TRows& rows, TPointI a, TPointI b) {
  const TPen& pen = d.pen;
  if (pen.style == PenNull) return;
  int ox = d.origin.x, oy = d.origin.y;
  if (PaintsDirectly(d)) {
    const TDisc& disc = DiscOf(pen.width);
    const QRgb c = ToQRgb(pen.colour);
    const int x0 = a.x + ox, y0 = a.y + oy;
    const int x1 = b.x + ox, y1 = b.y + oy;
    const int margin = disc.hi - disc.lo + 1;
    // A line whose discs all lie inside the image stamps them without a test.
    const auto lowX = static_cast<long long>(std::min(x0, x1)) + disc.lo;
    const auto highX = static_cast<long long>(std::max(x0, x1)) + disc.hi;
    const auto lowY = static_cast<long long>(std::min(y0, y1)) + disc.lo;
    const auto highY = static_cast<long long>(std::max(y0, y1)) + disc.hi;
    if (lowX >= 0 && lowY >= 0 && highX < rows.w && highY < rows.h) {
      WalkBresenham(x0, y0, x1, y1, true, [&](int x, int y) { StampDiscInside(rows, x, y, disc, c); });
      return;
    }
    // No disc reaches the image (a band's context meets most lines of the others' rows so).
    if (highX < 0 || highY < 0 || lowX >= rows.w || lowY >= rows.h) return;
    WalkBresenham(x0, y0, x1, y1, true, [&](int x, int y) {
      if (x >= -margin && y >= -margin && x < rows.w + margin && y < rows.h + margin) StampDisc(rows, x, y, disc, c);
    });
    return;
  }
  if (pen.width > 1) {
    // A wide pen: round ends and joins, solid.
    TMask m = MakeMask(d, im,
                       QRect(QPoint(std::min(a.x, b.x) + ox, std::min(a.y, b.y) + oy),
                             QPoint(std::max(a.x, b.x) + ox, std::max(a.y, b.y) + oy))
                           .adjusted(-pen.width, -pen.width, pen.width, pen.width),
                       [&](QPainter& p) {
                         p.setPen(QPen(Qt::white, pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                         p.drawLine(a.x + ox, a.y + oy, b.x + ox, b.y + oy);
                       });
    ForMask(m, [&](int x, int y) { Plot(im, x, y, pen.colour, d.rop); });
    return;
  }
  const std::vector<int>& pat = Pattern(pen.style);
  if (pat.empty() && d.rop == RopCopy) {
    // Solid copy-mode lines: plain Bresenham writing straight into the rows.
    const QRgb c = ToQRgb(pen.colour);
    const int w = rows.w, h = rows.h;
    WalkBresenham(a.x + ox, a.y + oy, b.x + ox, b.y + oy, false, [&](int x, int y) {
      if (static_cast<unsigned>(x) < static_cast<unsigned>(w) && static_cast<unsigned>(y) < static_cast<unsigned>(h))
        rows.Row(y)[x] = c;
      ++d.styleStep;
    });
    return;
  }
  WalkBresenham(a.x, a.y, b.x, b.y, false, [&](int x, int y) {
    if (PatternOn(pat, d.styleStep)) {
      Plot(im, x + ox, y + oy, pen.colour, d.rop);
    } else if (!d.transparent) {
      Plot(im, x + ox, y + oy, d.back, d.rop);
    }
    ++d.styleStep;
  });
}

static void DrawLine(TDC::TImpl& d, QImage& im, TPointI a, TPointI b) {
  DrawLine(d, im, TRows(im), a, b);
}

// Whether DrawLine draws with d's pen as a solid one-pixel copy-mode line.
static bool SolidThin(const TDC::TImpl& d) {
  return d.pen.style != PenNull && d.pen.width <= 1 && d.rop == RopCopy && Pattern(d.pen.style).empty();
}

// The Bresenham walk of DrawLine's solid copy-mode lines from (x0, y0) to (x1, y1), end
// pixel excluded; Clip tests every pixel against the image, which a segment lying inside
// it does not need.
template <bool Clip>
[[gnu::noinline]] static void WalkSolid(const TRows& rows, int x0, int y0, int x1, int y1, QRgb c) {
  WalkBresenham(x0, y0, x1, y1, false, [&](int x, int y) {
    if (!Clip || (static_cast<unsigned>(x) < static_cast<unsigned>(rows.w) &&
                  static_cast<unsigned>(y) < static_cast<unsigned>(rows.h)))
      rows.Row(y)[x] = c;
  });
}

// A polyline with a solid one-pixel copy-mode pen, as DrawLine draws its segments. A
// segment that stays on its pixel sets it too: a later segment starts there and sets it
// anyway, once the points repeating the last one are left off. A solid pen has no dash
// pattern, so the position in one is left as it is.
struct TSolidRun {
  const TRows& rows;
  std::span<const TPointI> pts;  // without the repeats of the last point; two or more
  QRgb c;
  int ox, oy;

  TSolidRun(const TDC::TImpl& d, const TRows& r, std::span<const TPointI> points)
      : rows(r), pts(points), c(ToQRgb(d.pen.colour)), ox(d.origin.x), oy(d.origin.y) {
    std::size_t n = pts.size();
    while (n >= 2 && pts[n - 1] == pts[n - 2]) --n;
    pts = pts.first(n);
  }

  // Segment i, from point i - 1 to point i: the image bounds are tested once, a segment of
  // one step (the common case of a curve drawn at a small scale) or two sets its pixels
  // directly, and longer ones are walked by calls of their own, so that the callers' loops
  // keep their values in registers.
  [[gnu::always_inline]] void Segment(std::size_t i) const {
    const unsigned w = static_cast<unsigned>(rows.w), h = static_cast<unsigned>(rows.h);
    const int x0 = pts[i - 1].x + ox, y0 = pts[i - 1].y + oy;
    const int x1 = pts[i].x + ox, y1 = pts[i].y + oy;
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const bool startInside = static_cast<unsigned>(x0) < w && static_cast<unsigned>(y0) < h;
    if ((dx | dy) <= 1) {
      if (startInside) rows.Row(y0)[x0] = c;
    } else if (std::max(dx, dy) == 2 && startInside && static_cast<unsigned>(x1) < w &&
               static_cast<unsigned>(y1) < h) {
      // The start pixel and the one the walk takes next.
      const int e2 = 2 * (dx - dy);
      const int xm = x0 + (e2 >= -dy ? (x0 < x1 ? 1 : -1) : 0);
      const int ym = y0 + (e2 <= dx ? (y0 < y1 ? 1 : -1) : 0);
      rows.Row(y0)[x0] = c;
      rows.Row(ym)[xm] = c;
    } else if (startInside && static_cast<unsigned>(x1) < w && static_cast<unsigned>(y1) < h) {
      WalkSolid<false>(rows, x0, y0, x1, y1, c);
    } else if (std::max(x0, x1) >= 0 && std::max(y0, y1) >= 0 && std::min(x0, x1) < rows.w &&
               std::min(y0, y1) < rows.h) {
      // (A segment whose box misses the image sets no pixel of it.)
      WalkSolid<true>(rows, x0, y0, x1, y1, c);
    }
  }
};

static void SolidPolylinePlain(const TSolidRun& run) {
  for (std::size_t i = 1; i < run.pts.size(); ++i) run.Segment(i);
}

// Four segments at a time are tested together in eight-lane vectors: when all four are short
// and start inside, their four start pixels are set at once. A block the test refuses goes
// segment by segment, so that one long segment costs one refused block, not four.
__attribute__((target("avx2"))) static void SolidPolylineAvx2(const TSolidRun& run) {
  const std::size_t n = run.pts.size();
  const TPointI* pts = run.pts.data();
  QRgb* const bits = run.rows.bits;
  const QRgb c = run.c;
  const __m256i origin = _mm256_setr_epi32(run.ox, run.oy, run.ox, run.oy, run.ox, run.oy, run.ox, run.oy);
  const int w1 = run.rows.w - 1, h1 = run.rows.h - 1;
  const __m256i last = _mm256_setr_epi32(w1, h1, w1, h1, w1, h1, w1, h1);  // the last column and row
  const __m256i one = _mm256_set1_epi32(1), two = _mm256_set1_epi32(2);
  // Pixel indices of the image fit in 32 bits: it holds at most 2^28 pixels.
  const __m256i stride = _mm256_set1_epi32(static_cast<int32_t>(run.rows.stride));
  std::size_t i = 1;
  for (; i + 4 <= n; i += 4) {
    const __m256i p = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pts + i - 1)), origin);
    const __m256i q = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pts + i)), origin);
    // A step of -1, 0 or 1 on both axes, and a start inside (unsigned: negatives are large).
    const __m256i shifted = _mm256_add_epi32(_mm256_sub_epi32(q, p), one);
    const __m256i stepOk = _mm256_cmpeq_epi32(_mm256_max_epu32(shifted, two), two);
    const __m256i insideOk = _mm256_cmpeq_epi32(_mm256_min_epu32(p, last), p);
    if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(stepOk, insideOk))) != 0xFF) {
      for (std::size_t k = i; k < i + 4; ++k) run.Segment(k);
      continue;
    }
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_shuffle_epi32(p, 0xF5), stride), p);
    bits[_mm256_extract_epi32(at, 0)] = c;
    bits[_mm256_extract_epi32(at, 2)] = c;
    bits[_mm256_extract_epi32(at, 4)] = c;
    bits[_mm256_extract_epi32(at, 6)] = c;
  }
  for (; i < n; ++i) run.Segment(i);
}

static void SolidPolyline(const TDC::TImpl& d, const TRows& rows, std::span<const TPointI> pts) {
  const TSolidRun run(d, rows, pts);
  if (run.pts.size() < 2) return;
  if (WideVectors())
    SolidPolylineAvx2(run);
  else
    SolidPolylinePlain(run);
}

// The lines of a polyline as DrawLine draws them with a wide copy-mode pen, when every disc
// lies inside the image. The discs DrawLine stamps along each segment's walk, ends included,
// are the discs at every point and at the inner pixels of the segments longer than a step:
// each point is stamped once and only those segments are walked. Copy mode makes the order
// and the overlaps of the stamps harmless. Returns false, drawing nothing, when a disc would
// reach out of the image.
static bool StampPolylineInside(const TDC::TImpl& d, const TRows& rows, std::span<const TPointI> pts) {
  const TDisc& disc = DiscOf(d.pen.width);
  int minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (const TPointI& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const long long ox = d.origin.x, oy = d.origin.y;
  if (minX + ox + disc.lo < 0 || minY + oy + disc.lo < 0 || maxX + ox + disc.hi >= rows.w ||
      maxY + oy + disc.hi >= rows.h)
    return false;
  const QRgb c = ToQRgb(d.pen.colour);
  const auto walk = [&](auto&& stamp) {
    const int offX = static_cast<int>(ox), offY = static_cast<int>(oy);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      const int x0 = pts[i].x + offX, y0 = pts[i].y + offY;
      const int x1 = pts[i + 1].x + offX, y1 = pts[i + 1].y + offY;
      if (std::abs(x1 - x0) <= 1 && std::abs(y1 - y0) <= 1)
        stamp(x0, y0);
      else
        WalkBresenham(x0, y0, x1, y1, false, stamp);
    }
    stamp(pts.back().x + offX, pts.back().y + offY);
  };
  if (disc.hi - disc.lo == 1) {
    // Width 2: the disc is the square of two pixels by two, one pair of pixels a row.
    const uint64_t pair = (static_cast<uint64_t>(c) << 32) | c;
    walk([&](int x, int y) {
      QRgb* p = rows.Row(y - 1) + (x - 1);
      std::memcpy(p, &pair, sizeof pair);
      std::memcpy(p + rows.stride, &pair, sizeof pair);
    });
  } else {
    walk([&](int x, int y) { StampDiscInside(rows, x, y, disc, c); });
  }
  return true;
}

void TDC::LineTo(int x, int y) {
  QImage* im = impl_->Target();
  impl_->Record("LineTo", {impl_->pos.x, impl_->pos.y, x, y});
  if (im != nullptr) DrawLine(*impl_, *im, impl_->pos, TPointI{x, y});
  impl_->pos = TPointI{x, y};
  impl_->Shown();
}

void TDC::Polyline(std::span<const TPointI> pts) {
  if (pts.empty()) return;
  impl_->Record("Polyline", {static_cast<int>(pts.size())});
  QImage* im = impl_->Target();
  TPointI keep = impl_->pos;
  impl_->styleStep = 0;
  // A null pen draws nothing, however wide (the disc stamps below do not look at the style).
  if (im != nullptr && impl_->pen.style != PenNull) {
    const TRows rows(*im);
    if (SolidThin(*impl_)) {
      SolidPolyline(*impl_, rows, pts);
    } else if (pts.size() < 2 || !PaintsDirectly(*impl_) || !StampPolylineInside(*impl_, rows, pts)) {
      for (std::size_t i = 1; i < pts.size(); ++i) DrawLine(*impl_, *im, rows, pts[i - 1], pts[i]);
    }
  }
  impl_->pos = keep;
  impl_->Shown();
}

void TDC::PolylineWithoutRepeats(std::span<const TPointI> pts) {
  // A thin pen draws nothing for a segment that stays on its pixel, and a wide copy-mode
  // pen stamps its disc there once more, which changes nothing unless every point is the
  // same: those draw the points as they are. Recorders see the points left.
  const TImpl& d = *impl_;
  const auto moves = [&] { return std::adjacent_find(pts.begin(), pts.end(), std::not_equal_to<>()) != pts.end(); };
  const bool same = d.observer == nullptr && (d.pen.width <= 1 || (PaintsDirectly(d) && moves()));
  if (same || pts.size() < 2) {
    Polyline(pts);
    return;
  }
  std::vector<TPointI>& kept = impl_->kept;
  kept.assign(1, pts[0]);
  for (std::size_t i = 1; i < pts.size(); ++i)
    if (pts[i] != kept.back()) kept.push_back(pts[i]);
  Polyline(kept);
}

static void FillBox(TDC::TImpl& d, QImage& im, int l, int t, int r, int b, const TBrush& br) {
  l += d.origin.x;
  r += d.origin.x;
  t += d.origin.y;
  b += d.origin.y;
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, im.width());
  b = std::min(b, im.height());
  if (l >= r || t >= b || br.kind == BrushHollow) return;
  if (br.kind == BrushSolid && d.rop != RopNot) {
    // Whole rows at once: the common case of clearing a buffer or filling a box.
    const QRgb c = ToQRgb(br.colour);
    for (int y = t; y < b; ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(im.scanLine(y));
      if (d.rop == RopCopy) {
        std::fill(row + l, row + r, c);
      } else {
        const QRgb x = c & 0x00FFFFFFu;
        for (int i = l; i < r; ++i) row[i] = (row[i] ^ x) | 0xFF000000u;
      }
    }
    return;
  }
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) BrushPixel(im, x, y, br, d.rop, d.back, d.transparent, d.frame);
}

void TDC::Rectangle(const TRectI& rc) {
  QImage* im = impl_->Target();
  impl_->Record("Rectangle", {rc.left, rc.top, rc.right, rc.bottom});
  if (im == nullptr) return;
  TRectI r{std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
           std::max(rc.top, rc.bottom)};
  if (r.Width() < 1 || r.Height() < 1) return;
  if (impl_->pen.style == PenNull) {
    FillBox(*impl_, *im, r.left, r.top, r.right, r.bottom, impl_->brush);
  } else {
    FillBox(*impl_, *im, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, impl_->brush);
    TPointI keep = impl_->pos;
    impl_->styleStep = 0;
    TPointI c[5] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1},
                    {r.left, r.top}};
    if (r.Width() == 1 || r.Height() == 1) {
      // A one-pixel-thin rectangle: every pixel once.
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
          Plot(*im, x + impl_->origin.x, y + impl_->origin.y, impl_->pen.colour, impl_->rop);
    } else {
      for (int i = 1; i < 5; ++i) DrawLine(*impl_, *im, c[i - 1], c[i]);
    }
    impl_->pos = keep;
  }
  impl_->Shown();
}

void TDC::FillRect(const TRectI& r, const TBrush& brush) {
  QImage* im = impl_->Target();
  impl_->Record("FillRect", {r.left, r.top, r.right, r.bottom});
  if (im == nullptr) return;
  FillBox(*impl_, *im, r.left, r.top, r.right, r.bottom, brush);
  impl_->Shown();
}

void TDC::FrameRect(const TRectI& r, TColour c) {
  QImage* im = impl_->Target();
  impl_->Record("FrameRect", {r.left, r.top, r.right, r.bottom});
  if (im == nullptr || r.Width() < 1 || r.Height() < 1) return;
  int ox = impl_->origin.x, oy = impl_->origin.y;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (y == r.top || y == r.bottom - 1 || x == r.left || x == r.right - 1) Plot(*im, x + ox, y + oy, c, impl_->rop);
  impl_->Shown();
}

void TDC::InvertRect(const TRectI& r) {
  QImage* im = impl_->Target();
  if (im == nullptr) return;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) Plot(*im, x + impl_->origin.x, y + impl_->origin.y, 0, RopNot);
  impl_->Shown();
}

// Rasterises an outline with a pen into a mask and applies it.
template <typename Paint>
static void StrokeShape(TDC::TImpl& d, QImage& im, QRect box, Paint paint) {
  if (d.pen.style == PenNull) return;
  int w = std::max(1, d.pen.width);
  TMask m = MakeMask(d, im, box.adjusted(-w, -w, w, w), [&](QPainter& p) {
    QPen qp(Qt::white, w > 1 ? w : 0);
    qp.setCapStyle(Qt::FlatCap);
    if (d.pen.style == PenDash) qp.setDashPattern({18, 6});
    if (d.pen.style == PenDot) qp.setDashPattern({3, 3});
    if (d.pen.style == PenDashDot) qp.setDashPattern({9, 6, 3, 6});
    p.setPen(qp);
    p.setBrush(Qt::NoBrush);
    paint(p);
  });
  ForMask(m, [&](int x, int y) { Plot(im, x, y, d.pen.colour, d.rop); });
}

template <typename Paint>
static void FillShape(TDC::TImpl& d, QImage& im, QRect box, Paint paint) {
  if (d.brush.kind == BrushHollow) return;
  TMask m = MakeMask(d, im, box, [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    paint(p);
  });
  ForMask(m, [&](int x, int y) { BrushPixel(im, x, y, d.brush, d.rop, d.back, d.transparent, d.frame); });
}

void TDC::Ellipse(const TRectI& r) {
  QImage* im = impl_->Target();
  impl_->Record("Ellipse", {r.left, r.top, r.right, r.bottom});
  if (im == nullptr || r.Width() < 2 || r.Height() < 2) return;
  QRect box(r.left + impl_->origin.x, r.top + impl_->origin.y, r.Width() - 1, r.Height() - 1);
  // The inside first, without the outline's pixels, so that every pixel is set once.
  TMask outline = MakeMask(*impl_, *im, box.adjusted(-2, -2, 2, 2), [&](QPainter& p) {
    p.setPen(QPen(Qt::white, 0));
    p.drawEllipse(box);
  });
  if (impl_->brush.kind != BrushHollow) {
    TMask inside = MakeMask(*impl_, *im, box.adjusted(-2, -2, 2, 2), [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(box);
    });
    ForMask(inside, [&](int x, int y) {
      int mx = x - outline.box.left(), my = y - outline.box.top();
      bool onOutline = impl_->pen.style != PenNull && !outline.img.isNull() && mx >= 0 && my >= 0 &&
                       mx < outline.img.width() && my < outline.img.height() &&
                       outline.img.constScanLine(my)[mx] != 0;
      if (!onOutline) BrushPixel(*im, x, y, impl_->brush, impl_->rop, impl_->back, impl_->transparent, impl_->frame);
    });
  }
  if (impl_->pen.width <= 1 && impl_->pen.style == PenSolid) {
    ForMask(outline, [&](int x, int y) { Plot(*im, x, y, impl_->pen.colour, impl_->rop); });
  } else {
    StrokeShape(*impl_, *im, box, [&](QPainter& p) { p.drawEllipse(box); });
  }
  impl_->Shown();
}

void TDC::Arc(const TRectI& r, TPointI start, TPointI end) {
  QImage* im = impl_->Target();
  impl_->Record("Arc", {r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y});
  if (im == nullptr || r.Width() < 2 || r.Height() < 2) return;
  double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  double a0 = std::atan2(cy - start.y, start.x - cx) * 180.0 / M_PI;
  double a1 = std::atan2(cy - end.y, end.x - cx) * 180.0 / M_PI;
  double span = a1 - a0;
  while (span <= 0) span += 360.0;
  QRect box(r.left + impl_->origin.x, r.top + impl_->origin.y, r.Width() - 1, r.Height() - 1);
  StrokeShape(*impl_, *im, box, [&](QPainter& p) {
    p.drawArc(box, static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16)));
  });
  impl_->Shown();
}

void TDC::Polygon(std::span<const TPointI> pts) {
  QImage* im = impl_->Target();
  impl_->Record("Polygon", {static_cast<int>(pts.size())});
  if (im == nullptr || pts.size() < 2) return;
  QPolygon poly;
  int minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
  for (const TPointI& p : pts) {
    poly << QPoint(p.x + impl_->origin.x, p.y + impl_->origin.y);
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  QRect box(QPoint(minx + impl_->origin.x, miny + impl_->origin.y), QPoint(maxx + impl_->origin.x, maxy + impl_->origin.y));
  FillShape(*impl_, *im, box.adjusted(-1, -1, 1, 1), [&](QPainter& p) { p.drawPolygon(poly, Qt::OddEvenFill); });
  // The outline, closed, each pixel once.
  TPointI keep = impl_->pos;
  impl_->styleStep = 0;
  for (std::size_t i = 1; i <= pts.size(); ++i) DrawLine(*impl_, *im, pts[i - 1], pts[i % pts.size()]);
  impl_->pos = keep;
  impl_->Shown();
}

void TDC::TextOut(int x, int y, std::string_view utf8) {
  QImage* im = impl_->Target();
  impl_->Record("TextOut", {x, y}, utf8);
  if (im == nullptr || utf8.empty()) return;
  QString s = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
  QFont f = MakeQFont(impl_->font);
  QPainter p(im);
  p.setFont(f);
  QFontMetrics fm(f);
  QPoint at(x + impl_->origin.x, y + impl_->origin.y);
  if (!impl_->transparent) p.fillRect(QRect(at, QSize(fm.horizontalAdvance(s), fm.height())), ToQColor(impl_->back));
  p.setPen(ToQColor(impl_->text));
  p.drawText(at.x(), at.y() + fm.ascent(), s);
  p.end();
  impl_->Shown();
}

TSizeI TDC::TextExtent(std::string_view utf8) const {
  QFont f = MakeQFont(impl_->font);
  QFontMetrics fm(f);
  QString s = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
  return TSizeI{fm.horizontalAdvance(s), fm.height()};
}

void TDC::BitBlt(int x, int y, int w, int h, const TDC& src, int sx, int sy, TBlit op) {
  QImage* dst = impl_->Target();
  QImage* from = src.impl_->Target();
  impl_->Record("BitBlt", {x, y, w, h, sx, sy, static_cast<int>(op)});
  if (dst == nullptr || w <= 0 || h <= 0) return;
  x += impl_->origin.x;
  y += impl_->origin.y;
  if (op == BlitInvert) {
    for (int j = std::max(0, y); j < std::min(dst->height(), y + h); ++j)
      for (int i = std::max(0, x); i < std::min(dst->width(), x + w); ++i) Plot(*dst, i, j, 0, RopNot);
    impl_->Shown();
    return;
  }
  if (from == nullptr) return;
  sx += src.impl_->origin.x;
  sy += src.impl_->origin.y;
  // Source pixels outside the source read as black. Within one image the rows go in the
  // order that reads each source row before it is written, through a row buffer, so that
  // overlapping copies come out as if the block were copied first.
  const TRows to(*dst);
  const int fw = from->width(), fh = from->height();
  const QRgb* fbits = reinterpret_cast<const QRgb*>(from->constBits());
  const qsizetype fstride = from->bytesPerLine() / 4;
  const bool same = fbits == to.bits;
  // Block columns inside the target, and of those the ones inside the source.
  const int i0 = std::max(0, -x), i1 = std::min(w, to.w - x);
  const int k0 = std::clamp(-sx, i0, std::max(i0, i1)), k1 = std::clamp(fw - sx, k0, std::max(k0, i1));
  std::vector<QRgb> buffer(same ? static_cast<std::size_t>(std::max(0, k1 - k0)) : 0);
  auto apply = [op](QRgb* d, const QRgb* s, int n) {
    switch (op) {
      case BlitCopy: for (int i = 0; i < n; ++i) d[i] = s[i] | 0xFF000000u; break;
      case BlitXor: for (int i = 0; i < n; ++i) d[i] = (d[i] ^ (s[i] | 0xFF000000u)) | 0xFF000000u; break;
      case BlitAnd: for (int i = 0; i < n; ++i) d[i] = d[i] & (s[i] | 0xFF000000u); break;
      default: break;
    }
  };
  auto applyBlack = [op](QRgb* d, int n) {
    for (int i = 0; i < n; ++i) {
      switch (op) {
        case BlitCopy: d[i] = 0xFF000000u; break;
        case BlitXor: d[i] = (d[i] ^ 0xFF000000u) | 0xFF000000u; break;
        case BlitAnd: d[i] = d[i] & 0xFF000000u; break;
        default: break;
      }
    }
  };
  const bool upward = same && y > sy;
  for (int n = 0; n < h && i0 < i1; ++n) {
    const int j = upward ? h - 1 - n : n;
    const int ty = y + j;
    if (ty < 0 || ty >= to.h) continue;
    QRgb* d = to.Row(ty);
    const int fy = sy + j;
    if (fy < 0 || fy >= fh) {
      applyBlack(d + (x + i0), i1 - i0);
      continue;
    }
    const QRgb* s = fbits + fy * fstride + (sx + k0);
    if (same && k1 > k0) {
      std::copy(s, s + (k1 - k0), buffer.begin());
      s = buffer.data();
    }
    applyBlack(d + (x + i0), k0 - i0);
    apply(d + (x + k0), s, k1 - k0);
    applyBlack(d + (x + k1), i1 - k1);
  }
  impl_->Shown();
}

void TDC::StretchBlt(int x, int y, int w, int h, const TDC& src, int sx, int sy, int sw, int sh) {
  QImage* dst = impl_->Target();
  QImage* from = src.impl_->Target();
  impl_->Record("StretchBlt", {x, y, w, h, sx, sy, sw, sh});
  if (dst == nullptr || from == nullptr || w == 0 || h == 0 || sw == 0 || sh == 0) return;
  QImage source = *from;  // a shallow copy; detaches only if this context is the source
  int ox = impl_->origin.x, oy = impl_->origin.y;
  int sox = src.impl_->origin.x, soy = src.impl_->origin.y;
  int aw = std::abs(w), ah = std::abs(h), asw = std::abs(sw), ash = std::abs(sh);
  // Destination column i (0..|w|-1) lies at x + i, or x - i when the width is negative;
  // it takes the source column under its centre, counted the same way.
  for (int j = 0; j < ah; ++j) {
    int ty = (h > 0 ? y + j : y - j) + oy;
    if (ty < 0 || ty >= dst->height()) continue;
    long long sj = (static_cast<long long>(2 * j + 1) * ash) / (2ll * ah);
    int syy = (sh > 0 ? sy + static_cast<int>(sj) : sy - static_cast<int>(sj)) + soy;
    if (syy < 0 || syy >= source.height()) continue;
    const QRgb* srow = reinterpret_cast<const QRgb*>(source.constScanLine(syy));
    QRgb* drow = reinterpret_cast<QRgb*>(dst->scanLine(ty));
    for (int i = 0; i < aw; ++i) {
      int tx = (w > 0 ? x + i : x - i) + ox;
      if (tx < 0 || tx >= dst->width()) continue;
      long long si = (static_cast<long long>(2 * i + 1) * asw) / (2ll * aw);
      int sxx = (sw > 0 ? sx + static_cast<int>(si) : sx - static_cast<int>(si)) + sox;
      if (sxx < 0 || sxx >= source.width()) continue;
      drow[tx] = srow[sxx] | 0xFF000000u;
    }
  }
  impl_->Shown();
}

void TDC::DrawBitmap(int x, int y, const TBitmap& bmp) {
  QImage* dst = impl_->Target();
  if (dst == nullptr || bmp.IsEmpty()) return;
  QPainter p(dst);
  p.drawImage(x + impl_->origin.x, y + impl_->origin.y, bmp.Impl()->image);
  p.end();
  impl_->Shown();
}

void AttachPageImage(TDC& dc, QImage* page) { dc.Impl()->page = page; }
