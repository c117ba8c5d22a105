// The raster tracer: a 1-bit scan into outline pieces (split at corners and grouped by
// containment) and, in mode 1, centre lines of the drawn strokes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/intersect.h"
#include "geometry/nearest.h"
#include "geometry/paths.h"
#include "geometry/polygon.h"
#include "geometry/refine.h"
#include "geometry/transform.h"
#include "document/tvector.h"
#include "document/tvector_grid.h"
#include "platform/dib.h"

namespace {

// Dust: specks of paper dust and toner are up to about 0.8 mm; a punched hole is larger.
constexpr float kDustSize = 100.0f;

void Status(const char* text) {
  Shell().SetPaneText(3, text);
}

// A trace from start: at each pixel the neighbours after the one it came from are tried in
// order, the first that passes `take` is the next. Records every pixel stepped on.
template <class Take, class Stop>
void Follow(const std::vector<std::uint8_t>& image, const TNeighbours& n, int start, Take take, Stop stop,
            std::vector<int>& out) {
  out.clear();
  out.push_back(start);
  int at = start;
  int from = 3;
  const std::size_t limit = image.size() * 2;   // a contour visits a pixel at most a few times
  while (out.size() < limit) {
    int next = -1;
    int dir = 0;
    for (int j = 1; j <= 8; ++j) {
      const int d = (from + j) & 7;
      const int q = at + n.at[d];
      if (take(q)) {
        next = q;
        dir = d;
        break;
      }
    }
    if (next < 0 || stop(next)) return;
    out.push_back(next);
    at = next;
    from = (dir + 4) & 7;
  }
}

float Turn(float a, float b) {
  float t = b - a;
  while (t > std::numbers::pi_v<float>) t -= 2 * std::numbers::pi_v<float>;
  while (t < -std::numbers::pi_v<float>) t += 2 * std::numbers::pi_v<float>;
  return std::fabs(t);
}

TPointF Meet(TPointF a0, TPointF a1, TPointF b0, TPointF b1) {
  TPointF out;
  if (IntersectLines(a0, a1, out, b0, b1)) return out;
  return TPointF{(a1.x + b0.x) / 2, (a1.y + b0.y) / 2};
}

// 9/16 (p + q) - 1/16 (r + s): a smoothed joint.
TPointF Smoothed(TPointF p, TPointF q, TPointF r, TPointF s) {
  return TPointF{9.0f / 16.0f * (p.x + q.x) - 1.0f / 16.0f * (r.x + s.x),
                 9.0f / 16.0f * (p.y + q.y) - 1.0f / 16.0f * (r.y + s.y)};
}

// The bitmap's rows into the work image (row 1 the bottom row, 255 for ink) and, when
// strokes is not empty, into strokes (0 for ink, 255 for paper), a byte of bits at a time.
void UnpackRows(const CDIB& dib, int inkBit, int stride, std::vector<std::uint8_t>& image,
                std::vector<std::uint8_t>& strokes) {
  std::uint8_t ink[256][8];
  for (int b = 0; b < 256; ++b)
    for (int k = 0; k < 8; ++k) ink[b][k] = ((b >> (7 - k)) & 1) == inkBit ? 255 : 0;
  const int width = dib.width, height = dib.height, whole = width / 8;
  for (int r = 0; r < height; ++r) {
    const std::uint8_t* row = dib.Row(height - 1 - r);
    const std::size_t at = static_cast<std::size_t>(r + 1) * static_cast<std::size_t>(stride) + 1;
    std::uint8_t* to = image.data() + at;
    for (int b = 0; b < whole; ++b) std::memcpy(to + 8 * b, ink[row[b]], 8);
    for (int c = 8 * whole; c < width; ++c) to[c] = ink[row[c >> 3]][c & 7];
    if (strokes.empty()) continue;
    std::uint8_t* other = strokes.data() + at;
    for (int c = 0; c < width; ++c) other[c] = static_cast<std::uint8_t>(~to[c]);
  }
}

// The pixel box of a contour (work-image rows and columns) and the area it encloses
// (square pixels, through the pixels' centres).
struct TContourBox {
  float r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  float area = 0;
};

TContourBox PixelBox(const std::vector<int>& pixels, int stride) {
  int r0 = pixels[0] / stride, r1 = r0, c0 = pixels[0] % stride, c1 = c0;
  std::int64_t twice = 0;
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    const int i = pixels[k], j = pixels[(k + 1) % pixels.size()];
    r0 = std::min(r0, i / stride);
    r1 = std::max(r1, i / stride);
    c0 = std::min(c0, i % stride);
    c1 = std::max(c1, i % stride);
    twice += static_cast<std::int64_t>(i % stride) * (j / stride) - static_cast<std::int64_t>(j % stride) * (i / stride);
  }
  return {static_cast<float>(r0), static_cast<float>(r1), static_cast<float>(c0), static_cast<float>(c1),
          static_cast<float>(std::llabs(twice)) / 2};
}

// Whether a contour is the outline of a round filled mark (a punched hole drawn as a dot):
// round by the stitch-mark test's own measure (every point within 50 of the circle of its
// mean size) and ink all over the middle of it (drawing 0 in strokes). A dot has no centre
// line, so in the centre-line mode its outline is what stands for it.
bool IsFilledDot(const std::vector<TPointF>& pts, const std::vector<std::uint8_t>& strokes, int stride,
                 const TContourBox& box) {
  TBoxF b;
  BoundingBox(b, pts);
  const float size = ((b.x1 - b.x0) + (b.y1 - b.y0)) / 2;
  if (AllWithinCircle(pts, size / 2, 50.0f, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2) == 0) return false;
  const float cr = (box.r0 + box.r1) / 2, cc = (box.c0 + box.c1) / 2;
  const float reach = 0.6f * std::min(box.r1 - box.r0, box.c1 - box.c0) / 2;
  // At most one pixel in 50 of paper (the scan's own noise).
  const int allowed = static_cast<int>(std::numbers::pi_v<float> * reach * reach / 50);
  int paper = 0, all = 0;
  for (int r = static_cast<int>(std::ceil(cr - reach)); r <= static_cast<int>(cr + reach) && paper <= allowed; ++r)
    for (int c = static_cast<int>(std::ceil(cc - reach)); c <= static_cast<int>(cc + reach); ++c) {
      if (std::hypot(static_cast<float>(r) - cr, static_cast<float>(c) - cc) > reach) continue;
      ++all;
      paper += strokes[static_cast<std::size_t>(r) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(c)] != 0 ? 1 : 0;
    }
  return all > 0 && paper <= allowed;
}

// Containment in a large outline (a dithered grey traced as one huge contour): the
// outline's edges sorted into horizontal bands, so that a point is tested against the
// edges of its own band only. The winding number counts the edges that cross the
// horizontal ray to the right of the point, upwards +1 and downwards -1.
class TBandedOutline {
 public:
  // The outline's points must stay where they are (the item is whole: it grows no more).
  explicit TBandedOutline(const std::vector<TPointF>& outline) : points_(outline.data()), n_(outline.size()) {
    const std::size_t n = outline.size();
    y0_ = y1_ = outline[0].y;
    for (const TPointF& p : outline) {
      y0_ = std::min(y0_, p.y);
      y1_ = std::max(y1_, p.y);
    }
    bands_ = std::clamp<std::size_t>(n / 4, 1, std::size_t{1} << 20);
    step_ = (y1_ - y0_) / static_cast<float>(bands_);
    start_.assign(bands_ + 1, 0);
    auto range = [&](std::size_t e, std::size_t& a, std::size_t& b) {
      const TPointF p = outline[e], q = outline[(e + 1) % n];
      a = Band(std::min(p.y, q.y));
      b = Band(std::max(p.y, q.y));
    };
    std::size_t a = 0, b = 0;
    for (std::size_t e = 0; e < n; ++e) {
      range(e, a, b);
      for (std::size_t k = a; k <= b; ++k) ++start_[k + 1];
    }
    for (std::size_t k = 0; k < bands_; ++k) start_[k + 1] += start_[k];
    edges_.resize(start_[bands_]);
    std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
    for (std::size_t e = 0; e < n; ++e) {
      range(e, a, b);
      for (std::size_t k = a; k <= b; ++k) edges_[fill[k]++] = static_cast<std::uint32_t>(e);
    }
  }

  int Winding(TPointF p) const {
    if (!(p.y >= y0_ && p.y <= y1_)) return 0;
    const std::size_t band = Band(p.y), n = n_;
    int w = 0;
    for (std::size_t k = start_[band]; k < start_[band + 1]; ++k) {
      const TPointF a = points_[edges_[k]], b = points_[(edges_[k] + 1) % n];
      const double side = (double(b.x) - a.x) * (double(p.y) - a.y) - (double(p.x) - a.x) * (double(b.y) - a.y);
      if (a.y <= p.y) {
        if (b.y > p.y && side > 0) ++w;
      } else if (b.y <= p.y && side < 0) {
        --w;
      }
    }
    return w;
  }

 private:
  std::size_t Band(float y) const {
    if (!(step_ > 0)) return 0;
    const float k = (y - y0_) / step_;
    return k <= 0 ? 0 : std::min(static_cast<std::size_t>(k), bands_ - 1);
  }
  const TPointF* points_;
  std::size_t n_;
  float y0_ = 0, y1_ = 0, step_ = 0;
  std::size_t bands_ = 1;
  std::vector<std::size_t> start_;
  std::vector<std::uint32_t> edges_;
};

// Outlines of more points than this are tested through bands; a part's outline has a few
// hundred.
constexpr std::size_t kBandedOutline = 4096;

}  // namespace

void TVector::FreeResults() {
  for (TTraceResult& r : results) {
    FreeChain(r.pieces);
    FreeChain(r.inner);
  }
  results.clear();
}

// In place, row by row: the decisions read the rows above and below as they were, kept in
// two row copies, so no copy of the whole image is made.
void TVector::EdgeExtract(std::vector<std::uint8_t>& image, int stride, int rows) {
  if (rows < 3 || stride < 3) return;
  const std::size_t w = static_cast<std::size_t>(stride);
  std::vector<std::uint8_t> below(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(w));
  std::vector<std::uint8_t> here(w);
  for (int r = 1; r + 1 < rows; ++r) {
    std::uint8_t* row = image.data() + static_cast<std::size_t>(r) * w;
    const std::uint8_t* above = row + w;   // not written yet
    std::copy(row, row + w, here.begin());
    for (std::size_t c = 1; c + 1 < w; ++c) {
      const std::uint8_t v = here[c];
      if (v == 0) continue;
      const std::uint8_t a = here[c - 1], b = here[c + 1], d = below[c], u = above[c];
      if ((a == v && b == v && d == v && u == v) || (a == 0 && b == 0 && d == 0 && u == 0)) row[c] = 0;
    }
    below.swap(here);
  }
}

void TVector::FloodFillOutside(std::vector<std::uint8_t>& image, int stride, int rows) {
  if (image.empty() || image[0] != 0) return;
  std::vector<int> stack{0};
  image[0] = 255;
  const int size = stride * rows;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const int r = i / stride, c = i % stride;
    const int next[4] = {c + 1 < stride ? i + 1 : -1, c > 0 ? i - 1 : -1, r + 1 < rows ? i + stride : -1,
                         r > 0 ? i - stride : -1};
    for (int q : next) {
      if (q < 0 || q >= size) continue;
      std::uint8_t& v = image[static_cast<std::size_t>(q)];
      if (v != 0) continue;
      v = 255;
      stack.push_back(q);
    }
  }
}

std::vector<TTracedPiece> TVector::SplitAtCorners(std::vector<TPointF> p, int cls) const {
  std::vector<TTracedPiece> pieces;
  const int count = static_cast<int>(p.size());
  if (count <= params.minPartPixels || count < 3) {
    pieces.push_back({cls, std::move(p)});
    return pieces;
  }
  const int segs = count - 1;
  std::vector<float> dir(static_cast<std::size_t>(segs)), len(static_cast<std::size_t>(segs));
  auto measure = [&] {
    for (int i = 0; i < segs; ++i) {
      const float dx = p[static_cast<std::size_t>(i + 1)].x - p[static_cast<std::size_t>(i)].x;
      const float dy = p[static_cast<std::size_t>(i + 1)].y - p[static_cast<std::size_t>(i)].y;
      const float l = std::sqrt(dx * dx + dy * dy);
      len[static_cast<std::size_t>(i)] = l;
      dir[static_cast<std::size_t>(i)] = l > 0 ? std::atan2(dy, dx) : 0.0f;
    }
  };
  measure();
  auto longSeg = [&](int i) { return len[static_cast<std::size_t>(i)] >= params.minSegment; };
  int a = 0;
  while (a < segs && !longSeg(a)) ++a;
  int b = segs - 1;
  while (b >= 0 && !longSeg(b)) --b;
  if (a >= segs || b < 0 || a >= b) {
    pieces.push_back({cls, std::move(p)});
    return pieces;
  }
  auto P = [&](int i) { return p[static_cast<std::size_t>(i)]; };
  // The closing joint between b and a, of a closed polyline only: an open one (a centre
  // line) starts and ends where it does.
  const bool closed = p.front() == p.back();
  bool join = false;
  int first = 0, last = count - 1;   // the polyline runs first .. last
  const float closing = Turn(dir[static_cast<std::size_t>(b)], dir[static_cast<std::size_t>(a)]);
  if (closed && (a > 0 || b < segs - 1)) {
    if (closing > params.minTurn) {
      // As at any corner, an extreme turn (the end of a stroke, whose two edges run nearly
      // parallel) takes the middle of the two ends, not where their lines would meet.
      const TPointF corner = closing < params.extremeTurn
                                 ? Meet(P(b), P(b + 1), P(a), P(a + 1))
                                 : TPointF{(P(b + 1).x + P(a).x) / 2, (P(b + 1).y + P(a).y) / 2};
      p[static_cast<std::size_t>(a)] = corner;
      p[static_cast<std::size_t>(b + 1)] = corner;
    } else {
      const TPointF s = Smoothed(P(a), P(b + 1), P(a + 1), P(b));
      p[static_cast<std::size_t>(a)] = s;
      p[static_cast<std::size_t>(b + 1)] = s;
      join = true;
    }
    first = a;
    last = b + 1;
  } else if (closed && closing <= params.minTurn) {
    join = true;
  }

  // current ends with the point that stands for the start of segment a.
  std::vector<TPointF> current(p.begin() + first, p.begin() + (closed ? first : a) + 1);
  for (int i = a + 1; i <= b; ++i) {
    if (!longSeg(i)) continue;
    const float turn = Turn(dir[static_cast<std::size_t>(a)], dir[static_cast<std::size_t>(i)]);
    if (turn > params.minTurn) {
      const bool shortBetween = i > a + 1;
      const TPointF corner = shortBetween && turn < params.extremeTurn
                                 ? Meet(P(a), P(a + 1), P(i), P(i + 1))
                                 : TPointF{(P(a + 1).x + P(i).x) / 2, (P(a + 1).y + P(i).y) / 2};
      current.push_back(corner);
      pieces.push_back({cls, current});
      current.assign({corner});
    } else if (i - a == 2 || i - a == 3) {
      current.push_back(Smoothed(P(a + 1), P(i), P(i + 1), P(a)));   // one or two short segments
    } else {
      for (int k = a + 1; k <= i; ++k) current.push_back(P(k));
    }
    a = i;
  }
  for (int k = a + 1; k <= last; ++k) current.push_back(P(k));
  pieces.push_back({cls, current});
  if (join && pieces.size() > 1) {
    TTracedPiece lastPiece = std::move(pieces.back());
    pieces.pop_back();
    lastPiece.points.insert(lastPiece.points.end(), pieces.front().points.begin() + 1, pieces.front().points.end());
    pieces.front() = std::move(lastPiece);
  }
  return pieces;
}

void TVector::GroupPieces(std::vector<TTracedPiece>& pieces, bool keepInner) {
  // Per item: the box of its outline and the last node of each chain, so that neither a
  // containment test nor an append walks more than it must.
  struct TItem {
    TBoxF box;
    TPolyline* lastPiece = nullptr;
    TPolyline* lastInner = nullptr;
    std::unique_ptr<TBandedOutline> bands;   // made at the first test of a large outline
  };
  auto lastNode = [](TPolyline* c) {
    while (c != nullptr && c->next != nullptr) c = c->next;
    return c;
  };
  std::vector<TItem> items;
  for (TTraceResult& r : results) {
    items.push_back({{}, lastNode(r.pieces), lastNode(r.inner), nullptr});
    if (!r.outline.empty()) BoundingBox(items.back().box, r.outline);
  }
  auto winds = [&](std::size_t k, TPointF p) {
    const std::vector<TPointF>& outline = results[k].outline;
    if (outline.size() <= kBandedOutline) return WindingNumber(outline, p) != 0;
    if (items[k].bands == nullptr) items[k].bands = std::make_unique<TBandedOutline>(outline);
    return items[k].bands->Winding(p) != 0;
  };
  auto append = [](TPolyline*& head, TPolyline*& last, std::vector<TPointF> points) {
    TPolyline* node = NewPolyline(std::move(points));
    if (last == nullptr) head = node;
    else last->next = node;
    last = node;
  };
  auto inBox = [](const TBoxF& b, TPointF p, float margin) {
    return p.x >= b.x0 - margin && p.x <= b.x1 + margin && p.y >= b.y0 - margin && p.y <= b.y1 + margin;
  };
  // The last item while its chain is still open (its last point is not its first).
  auto openItem = [&]() -> int {
    if (results.empty() || results.back().pieces == nullptr) return -1;
    const TPointF a = results.back().outline.front(), z = results.back().outline.back();
    return std::fabs(a.x - z.x) > 1e-8f || std::fabs(a.y - z.y) > 1e-8f ? static_cast<int>(results.size()) - 1 : -1;
  };
  const float nearCentreLine = params.largeDeviation + 2 * std::max(pixelX, pixelY);
  int collector = -1;   // the item without pieces that takes centre lines outside every item
  for (TTracedPiece& piece : pieces) {
    if (piece.points.empty()) continue;
    // The pieces of one contour follow each other: while the last item's chain is open, a
    // piece that starts where it ends continues it (its outline is not whole yet, so
    // containment in it means nothing).
    int open = openItem();
    const bool continues = !piece.centreLine && open >= 0 && results[static_cast<std::size_t>(open)].outline.back() == piece.points.front();
    const TPointF middle = piece.points[piece.points.size() / 2];
    int holder = -1;
    for (int k = static_cast<int>(results.size()) - 1; !continues && k >= 0; --k) {
      const TTraceResult& r = results[static_cast<std::size_t>(k)];
      if (k != open && !r.outline.empty() && inBox(items[static_cast<std::size_t>(k)].box, middle, 0) &&
          winds(static_cast<std::size_t>(k), middle)) {
        holder = k;
        break;
      }
    }
    if (piece.centreLine && holder < 0) {
      float best = nearCentreLine;
      for (std::size_t k = 0; k < results.size(); ++k) {
        if (static_cast<int>(k) == open || results[k].outline.empty() || !inBox(items[k].box, middle, best)) continue;
        TPointF foot = middle;
        NearestOnPolyline(foot, results[k].outline);
        const float d = std::hypot(foot.x - middle.x, foot.y - middle.y);
        if (d <= best) {
          best = d;
          holder = static_cast<int>(k);
        }
      }
      if (holder < 0) {
        if (collector < 0) {
          results.emplace_back();
          items.emplace_back();
          collector = static_cast<int>(results.size()) - 1;
        }
        holder = collector;
      }
    }
    if (holder >= 0) {
      TPointF centre;
      float size = 0;
      if (keepInner || piece.dot || IsSmallCircle(piece.points, centre, size, params.maxStitchSize, 150.0f))
        append(results[static_cast<std::size_t>(holder)].inner, items[static_cast<std::size_t>(holder)].lastInner,
               std::move(piece.points));
      continue;
    }
    if (piece.cls == 1 && !continues) continue;
    // A class 2 piece starts an item, or continues the last one while its chain is open.
    if (open < 0) {
      results.emplace_back();
      items.emplace_back();
      open = static_cast<int>(results.size()) - 1;
    }
    TTraceResult& item = results[static_cast<std::size_t>(open)];
    std::vector<TPointF>& outline = item.outline;
    const std::size_t skip = outline.empty() ? 0 : 1;
    if (skip == 0) BoundingBox(items[static_cast<std::size_t>(open)].box, piece.points);
    else ExtendBox(items[static_cast<std::size_t>(open)].box, piece.points);
    outline.insert(outline.end(), piece.points.begin() + static_cast<std::ptrdiff_t>(skip), piece.points.end());
    append(item.pieces, items[static_cast<std::size_t>(open)].lastPiece, std::move(piece.points));
  }
  pieces.clear();
}

int TVector::Trace(const std::string& name, int layer3, int fullPath) {
  const std::string path = NativePath(fullPath ? name : folder + name);
  // The headers first: a bitmap of another kind or too large is refused before its pixels
  // are read (a 250 MB file of one row would take seconds to read for nothing).
  refusedSize = TDibSize{};
  const int probe = CDIB::ReadSize(path.c_str(), refusedSize);
  refusal = probe == 0 ? TRefusal::kCannotOpen : probe < 0 ? TRefusal::kNotBitmap : TRefusal::kNone;
  if (refusal == TRefusal::kNone && (refusedSize.width < 1 || refusedSize.height < 1)) refusal = TRefusal::kNotBitmap;
  if (refusal == TRefusal::kNone && refusedSize.bitsPerPixel != 1) refusal = TRefusal::kNotOneBit;
  if (refusal == TRefusal::kNone && (refusedSize.width + 2) * (refusedSize.height + 2) > kMaxPixels)
    refusal = TRefusal::kTooLarge;
  if (refusal != TRefusal::kNone) return 0;
  CDIB dib;
  if (!dib.Load(path.c_str()) || dib.bitsPerPixel != 1 || dib.width <= 0 || dib.height <= 0 || dib.colours == nullptr) {
    refusal = TRefusal::kNotBitmap;
    return 0;
  }
  const int width = dib.width, height = dib.height;
  Status("读入图象...");
  FreeResults();
  centreLinesLeftOut = false;
  imageWidth = width;
  imageHeight = height;

  const float dpi = static_cast<float>(resolution > 0 ? resolution : 200);
  pixelX = dib.pixelsPerMetreX > 0 ? sx * 100000.0f / static_cast<float>(dib.pixelsPerMetreX) : sx * 2540.0f / dpi;
  pixelY = dib.pixelsPerMetreY > 0 ? sy * 100000.0f / static_cast<float>(dib.pixelsPerMetreY) : sy * 2540.0f / dpi;

  // Ink is the darker palette entry (bit 1 when both look alike).
  auto luminance = [&](int i) {
    const std::uint8_t* e = dib.colours + 4 * i;
    return 114 * e[0] + 587 * e[1] + 299 * e[2];
  };
  const int inkBit = dib.coloursUsed == 1 ? 1 : (luminance(0) < luminance(1) ? 0 : 1);
  const int stride = width + 2, rows = height + 2;
  std::vector<std::uint8_t> image(static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows), 0);
  // The centre-line pass works on the drawing as 0 inside a border of 0: the same rows
  // with the values the other way round.
  std::vector<std::uint8_t> strokes;
  if (mode == 1) strokes.assign(image.size(), 0);
  UnpackRows(dib, inkBit, stride, image, strokes);
  const float X = static_cast<float>(stride / 2) * pixelX;
  const float Y = static_cast<float>(rows / 2) * pixelY;
  const TPointF centre{Y + ky * X, X + kx * Y};

  auto toWorld = [&](const std::vector<int>& pixels) {
    std::vector<TPointF> pts;
    pts.reserve(pixels.size() + 1);
    for (int i : pixels) {
      const float c = static_cast<float>(i % stride - 1), r = static_cast<float>(i / stride - 1);
      pts.push_back({r * pixelY + ky * c * pixelX, c * pixelX + kx * r * pixelY});
    }
    return pts;
  };
  auto simplify = [&](std::vector<TPointF>& pts, int cls) {
    SimplifyPolyline(pts, 1, params.maxStep, cls == 1 ? params.smallDeviation : params.largeDeviation);
  };

  // A contour smaller than this is dust; a stitch mark is larger (and keeps at least the
  // upper half of the range of stitch-mark sizes).
  const float speck = std::min(kDustSize, params.maxStitchSize / 2);

  // Outlines.
  Status("处理图象...");
  EdgeExtract(image, stride, rows);
  Status("处理图象......");
  const TNeighbours n(stride);
  std::vector<TTracedPiece> pieces;
  std::vector<int> pixels;
  const bool splitOutlines = mode == 0 || (mode == 1 && layer3 == 0);
  const std::size_t scanEnd = image.size() - static_cast<std::size_t>(stride);
  for (std::size_t at = Skip(image, static_cast<std::size_t>(stride), scanEnd, 0); at < scanEnd;
       at = Skip(image, at + 1, scanEnd, 0)) {
    const int i = static_cast<int>(at);
    Follow(
        image, n, i, [&](int q) { return image[static_cast<std::size_t>(q)] != 0; }, [&](int q) { return q == i; },
        pixels);
    for (int q : pixels) image[static_cast<std::size_t>(q)] = 0;
    if (static_cast<int>(pixels.size()) <= params.minStitchRun) continue;
    const TContourBox box = PixelBox(pixels, stride);
    // Dust: small all round. Its size is the diameter of a circle of the area inside the
    // contour, grown by the pixel that the contour through pixel centres leaves off (the
    // area does not grow by a stray pixel on the edge the way the extent does).
    const float extent = std::max((box.r1 - box.r0 + 1) * pixelY, (box.c1 - box.c0 + 1) * pixelX);
    const float across = 2 * std::sqrt(box.area * pixelX * pixelY / std::numbers::pi_v<float>) + (pixelX + pixelY) / 2;
    if (across < speck && extent < 1.5f * speck) continue;
    const int cls = static_cast<int>(pixels.size()) < params.minPartPixels ? 1 : 2;
    std::vector<TPointF> pts = toWorld(pixels);
    const bool dot = mode == 1 && IsFilledDot(pts, strokes, stride, box);
    simplify(pts, cls);
    pts.push_back(pts.front());
    if (splitOutlines) {
      for (TTracedPiece& piece : SplitAtCorners(std::move(pts), cls)) {
        piece.dot = dot;
        pieces.push_back(std::move(piece));
      }
    } else {
      pieces.push_back({2, std::move(pts), false, dot});
    }
  }
  GroupPieces(pieces, mode != 1);

  // Centre lines.
  if (mode == 1) {
    Status("再次处理图象...");
    FloodFillOutside(strokes, stride, rows);
    centreLinesLeftOut = static_cast<std::size_t>(std::count(strokes.begin(), strokes.end(), 0)) > mostThinnedPixels;
    if (!centreLinesLeftOut) {
      Status("三次处理图象......");
      const std::vector<int> skeleton = ThinImage(rows, strokes, stride);
      Status("最后处理图象.........");
      TraceSkeletons(strokes, stride, skeleton, pieces);
      GroupPieces(pieces, true);
    }
  }

  // Rows run along world x and columns along y: the mirror keeps the scan's handedness.
  for (TTraceResult& r : results) {
    MirrorChainY(r.pieces, centre);
    MirrorChainY(r.inner, centre);
    for (TPointF& p : r.outline) p.y = 2 * centre.y - p.y;
  }
  return 1;
}
