// The raster tracer: a 1-bit scan into outline pieces (split at corners and grouped by
// containment) and, in mode 1, centre lines of the drawn strokes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/intersect.h"
#include "geometry/paths.h"
#include "geometry/polygon.h"
#include "geometry/refine.h"
#include "geometry/transform.h"
#include "io/tvector.h"
#include "shell/common/dib.h"

namespace {

// Largest image taken (pixels with the border): an A0 sheet at 400 dpi fits.
constexpr std::int64_t kMaxPixels = std::int64_t{300} << 20;

// Neighbours 0..7 in rotational order: (r, c+1), (r-1, c+1), (r-1, c), (r-1, c-1),
// (r, c-1), (r+1, c-1), (r+1, c), (r+1, c+1).
struct TNeighbours {
  explicit TNeighbours(int stride) : at{1, -stride + 1, -stride, -stride - 1, -1, stride - 1, stride, stride + 1} {}
  int at[8];
};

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

// One thinning pass decides every pixel on the image as it was before the pass; only the
// pixels still of the drawing are looked at, which gives the same passes as a full scan.
void TVector::ThinImage(int rows, std::vector<std::uint8_t>& image, int stride) {
  auto ink = [&](int i) { return image[static_cast<std::size_t>(i)] == 0 ? 1 : 0; };
  const TNeighbours n(stride);
  auto changes = [&](int i) {
    int count = 0;
    for (int k = 0; k < 8; ++k) count += ink(i + n.at[k]) == 0 && ink(i + n.at[(k + 1) & 7]) == 1;
    return count;
  };
  std::vector<int> drawing;
  for (int r = 2; r <= rows - 3; ++r)
    for (int c = 2; c <= stride - 3; ++c)
      if (ink(r * stride + c)) drawing.push_back(r * stride + c);
  std::vector<int> removed;
  for (;;) {
    removed.clear();
    for (int i : drawing) {
      int around = 0;
      for (int k = 0; k < 8; ++k) around += ink(i + n.at[k]);
      if (around < 2 || around > 6 || changes(i) != 1) continue;
      const int left = i - 1, right = i + 1, up = i + stride, down = i - stride;
      if (ink(left) * ink(right) * ink(up) != 0 && changes(up) == 1) continue;
      if (ink(left) * ink(down) * ink(up) != 0 && changes(left) == 1) continue;
      removed.push_back(i);
    }
    if (removed.empty()) return;
    for (int i : removed) image[static_cast<std::size_t>(i)] = 255;
    std::erase_if(drawing, [&](int i) { return image[static_cast<std::size_t>(i)] != 0; });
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
  // The closing joint between b and a.
  bool join = false;
  int first = 0, last = count - 1;   // the polyline runs first .. last
  const float closing = Turn(dir[static_cast<std::size_t>(b)], dir[static_cast<std::size_t>(a)]);
  if (a > 0 || b < segs - 1) {
    if (closing > params.minTurn) {
      const TPointF corner = Meet(P(b), P(b + 1), P(a), P(a + 1));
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
  } else if (closing <= params.minTurn) {
    join = true;
  }

  // current ends with the point that stands for the start of segment a.
  std::vector<TPointF> current{P(first)};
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

// The last item while its chain is still open (its last point is not its first).
static TTraceResult* OpenItem(std::vector<TTraceResult>& results) {
  if (results.empty() || results.back().pieces == nullptr) return nullptr;
  const TPolyline* chain = results.back().pieces;
  const TPolyline* tail = chain;
  while (tail->next != nullptr) tail = tail->next;
  const TPointF a = chain->points.front(), z = tail->points.back();
  return std::fabs(a.x - z.x) > 1e-8f || std::fabs(a.y - z.y) > 1e-8f ? &results.back() : nullptr;
}

void TVector::GroupPieces(std::vector<TTracedPiece>& pieces, bool keepInner) {
  for (TTracedPiece& piece : pieces) {
    if (piece.points.empty()) continue;
    // The pieces of one contour follow each other: while the last item's chain is open, a
    // piece that starts where it ends continues it (its outline is not whole yet, so
    // containment in it means nothing).
    TTraceResult* open = OpenItem(results);
    const bool continues = open != nullptr && open->outline.back() == piece.points.front();
    const TPointF middle = piece.points[piece.points.size() / 2];
    TTraceResult* holder = nullptr;
    for (auto it = results.rbegin(); !continues && it != results.rend(); ++it)
      if (&*it != open && !it->outline.empty() && WindingNumber(it->outline, middle) != 0) {
        holder = &*it;
        break;
      }
    if (holder != nullptr) {
      TPointF centre;
      float size = 0;
      if (keepInner || IsSmallCircle(piece.points, centre, size, params.maxStitchSize, 150.0f))
        AppendToChain(holder->inner, NewPolyline(std::move(piece.points)));
      continue;
    }
    if (piece.cls == 1 && !continues) continue;
    // A class 2 piece starts an item, or continues the last one while its chain is open.
    if (open == nullptr) {
      results.emplace_back();
      open = &results.back();
    }
    std::vector<TPointF>& outline = open->outline;
    const std::size_t skip = outline.empty() ? 0 : 1;
    outline.insert(outline.end(), piece.points.begin() + static_cast<std::ptrdiff_t>(skip), piece.points.end());
    AppendToChain(open->pieces, NewPolyline(std::move(piece.points)));
  }
  pieces.clear();
}

int TVector::Trace(const std::string& name, int layer3, int fullPath) {
  const std::string path = NativePath(fullPath ? name : folder + name);
  CDIB dib;
  if (!dib.Load(path.c_str()) || dib.bitsPerPixel != 1 || dib.width <= 0 || dib.height <= 0 || dib.colours == nullptr)
    return 0;
  const int width = dib.width, height = dib.height;
  if (static_cast<std::int64_t>(width + 2) * (height + 2) > kMaxPixels) return 0;
  Status("读入图象...");
  FreeResults();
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
  for (int r = 0; r < height; ++r) {
    const std::uint8_t* row = dib.Row(height - 1 - r);   // work row 1 is the bottom row
    std::uint8_t* to = image.data() + static_cast<std::size_t>(r + 1) * static_cast<std::size_t>(stride) + 1;
    for (int c = 0; c < width; ++c) {
      const int bit = (row[c >> 3] >> (7 - (c & 7))) & 1;
      to[c] = bit == inkBit ? 255 : 0;
    }
  }
  const float X = static_cast<float>(stride / 2) * pixelX;
  const float Y = static_cast<float>(rows / 2) * pixelY;
  const TPointF centre{Y + ky * X, X + kx * Y};
  // The centre-line pass works on the drawing as 0 inside a border of 0.
  std::vector<std::uint8_t> strokes;
  if (mode == 1) {
    strokes = image;
    for (int r = 1; r + 1 < rows; ++r)
      for (int c = 1; c + 1 < stride; ++c) {
        std::uint8_t& v = strokes[static_cast<std::size_t>(r * stride + c)];
        v = v == 0 ? 255 : 0;
      }
  }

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

  // Outlines.
  Status("处理图象...");
  EdgeExtract(image, stride, rows);
  Status("处理图象......");
  const TNeighbours n(stride);
  std::vector<TTracedPiece> pieces;
  std::vector<int> pixels;
  const bool splitOutlines = mode == 0 || (mode == 1 && layer3 == 0);
  for (int i = stride; i < static_cast<int>(image.size()) - stride; ++i) {
    if (image[static_cast<std::size_t>(i)] == 0) continue;
    Follow(
        image, n, i, [&](int q) { return image[static_cast<std::size_t>(q)] != 0; }, [&](int q) { return q == i; },
        pixels);
    for (int q : pixels) image[static_cast<std::size_t>(q)] = 0;
    if (static_cast<int>(pixels.size()) <= params.minStitchRun) continue;
    const int cls = static_cast<int>(pixels.size()) < params.minPartPixels ? 1 : 2;
    std::vector<TPointF> pts = toWorld(pixels);
    simplify(pts, cls);
    pts.push_back(pts.front());
    if (splitOutlines) {
      for (TTracedPiece& piece : SplitAtCorners(std::move(pts), cls)) pieces.push_back(std::move(piece));
    } else {
      pieces.push_back({2, std::move(pts)});
    }
  }
  GroupPieces(pieces, mode != 1);

  // Centre lines.
  if (mode == 1) {
    Status("再次处理图象...");
    FloodFillOutside(strokes, stride, rows);
    Status("三次处理图象......");
    ThinImage(rows, strokes, stride);
    Status("最后处理图象.........");
    for (int i = stride; i < static_cast<int>(strokes.size()) - stride; ++i) {
      if (strokes[static_cast<std::size_t>(i)] == 255) continue;
      strokes[static_cast<std::size_t>(i)] = 255;
      Follow(
          strokes, n, i,
          [&](int q) {
            if (strokes[static_cast<std::size_t>(q)] == 255) return false;
            strokes[static_cast<std::size_t>(q)] = 255;
            return true;
          },
          [](int) { return false; }, pixels);
      if (static_cast<int>(pixels.size()) <= params.minStitchRun) continue;
      std::vector<TPointF> pts = toWorld(pixels);
      simplify(pts, 2);
      for (TTracedPiece& piece : SplitAtCorners(std::move(pts), 2)) pieces.push_back(std::move(piece));
    }
    GroupPieces(pieces, true);
  }

  // Rows run along world x and columns along y: the mirror keeps the scan's handedness.
  for (TTraceResult& r : results) {
    MirrorChainY(r.pieces, centre);
    MirrorChainY(r.inner, centre);
    for (TPointF& p : r.outline) p.y = 2 * centre.y - p.y;
  }
  return 1;
}
