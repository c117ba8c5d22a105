// The knife layout's repeat over the sheet, the count of the copies on it, the clipped
// area of a copy in the unit cell, and the preview's copies with their slides.
#include "output/knifelayout.h"

#include <algorithm>
#include <cmath>

#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/refine.h"
#include "geometry/shapes.h"
#include "geometry/transform.h"
#include "model/kindxform.h"
#include "output/tdocrng.h"

namespace {

TPointF Add(TPointF a, TPointF b) { return {a.x + b.x, a.y + b.y}; }
TPointF Sub(TPointF a, TPointF b) { return {a.x - b.x, a.y - b.y}; }
bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::vector<TPointF> MovedCopy(const std::vector<TPointF>& shape, TPointF at) {
  std::vector<TPointF> out = shape;
  MovePoints(out, at.x, at.y);
  return out;
}

// The base shape: turned by angle about its box centre, simplified, box corner at (0, 0).
bool BaseShape(std::span<const TPointF> outline, float angle, std::vector<TPointF>& plain, TBoxF& box) {
  // On false, plain and box may already hold half-finished values, so callers use them only after
  // true.
  plain.assign(outline.begin(), outline.end());
  if (plain.size() < 3) return false;
  BoundingBox(box, plain);
  if (angle != 0) {
    // RotatePoints takes its angle from the current rotation, so it must be set first. The centre
    // comes from the box of the unturned outline.
    SetCurrentRotation(angle);
    RotatePoints({(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2}, plain);
  }
  SimplifyPolyline(plain, 1, 1000.0f, 100.0f);
  // Turning and simplifying both change the extent, so the box is measured again before its corner
  // is moved to (0, 0). With the corner there, a copy's offset is also the lower corner of its
  // box, which the row and sheet tests rely on.
  BoundingBox(box, plain);
  MovePoints(plain, -box.x0, -box.y0);
  box = {0, 0, box.x1 - box.x0, box.y1 - box.y0};
  // Simplifying can leave fewer than three points. A flat or non-finite box is refused too, since
  // its sides become steps and sizes later.
  return plain.size() >= 3 && box.x1 > 0 && box.y1 > 0 && std::isfinite(box.x1) && std::isfinite(box.y1);
}

// A half turn about the box centre keeps the same box, so plain and turned copies can be placed
// with the same offsets.
std::vector<TPointF> Turned(const std::vector<TPointF>& plain, TPointF centre) {
  std::vector<TPointF> t = plain;
  RotatePoints180(centre, t);
  return t;
}

// Sutherland-Hodgman against one edge of a convex polygon (inside on the side of sign).
void ClipByEdge(std::vector<TPointF>& poly, TPointF a, TPointF b, double sign) {
  if (poly.empty()) return;
  auto side = [&](TPointF p) {
    // The cross product is taken in double, because float products of large coordinates would blur
    // which side a point near the edge is on. Zero, a point on the edge, counts as inside.
    return sign * ((static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) -
                   (static_cast<double>(b.y) - a.y) * (static_cast<double>(p.x) - a.x));
  };
  std::vector<TPointF> out;
  out.reserve(poly.size() + 4);
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const TPointF p = poly[i];
    const TPointF q = poly[(i + 1) % poly.size()];
    const double sp = side(p);
    const double sq = side(q);
    if (sp >= 0) out.push_back(p);
    if ((sp >= 0) != (sq >= 0)) {
      // The two sides differ in sign here, so sp - sq is never 0. With sp = 3 and sq = -1, t is
      // 0.75 and the crossing lies three quarters of the way from p to q.
      const double t = sp / (sp - sq);
      out.push_back({static_cast<float>(p.x + (q.x - p.x) * t), static_cast<float>(p.y + (q.y - p.y) * t)});
    }
  }
  poly = std::move(out);
}

// The result is signed by the direction of travel: ClippedArea reads the cell's orientation from
// it, while callers that want a size take the absolute value.
double ShoelaceArea(std::span<const TPointF> poly) {
  double a = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const TPointF p = poly[i];
    const TPointF q = poly[(i + 1) % poly.size()];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return a / 2;
}

}  // namespace

// ---- repeat layout ----

namespace {

// LayoutRepeat, with the row (from 0) of every copy of the chain in rowOf.
TPolyline* RepeatRows(std::span<const TPointF> outline, float angle, TKnifeLayout& k, std::vector<int>& rowOf) {
  // Cleared before any test, so that a refused layout reports no rows and no copies instead of
  // those of an earlier call.
  rowOf.clear();
  k.rows = 0;
  k.perRow = 0;
  std::vector<TPointF> plain;
  TBoxF box;
  if (!BaseShape(outline, angle, plain, box)) return nullptr;
  const float W = k.sheetWidth;
  const float H = k.sheetHeight;
  const TPointF twin = k.twinOffset;
  const TPointF step = k.step;
  const TPointF pairStep = Add(k.rowStep, k.secondRowStep);
  // Steps that would not move on across or up the sheet, or values that are not numbers,
  // would repeat forever: such a record places nothing.
  if (!(std::isfinite(W) && std::isfinite(H) && W > 0 && H > 0) || !Finite(twin) || !Finite(step) ||
      !Finite(k.rowStep) || !Finite(pairStep) || !(step.x >= kKnifeMinStep) || !(pairStep.y >= kKnifeMinStep))
    return nullptr;
  const std::vector<TPointF> turned = (k.flags & kKnifeTwin) != 0 ? Turned(plain, {box.x1 / 2, box.y1 / 2}) : plain;
  const bool twinned = (k.flags & kKnifeTwin) != 0;
  const bool alternate = twinned && (k.flags & kKnifeAlternate) != 0;

  TPolyline* chain = nullptr;
  // Appending through tail keeps the chain in the order of placing, so entry i of rowOf belongs to
  // the i-th polyline. RepeatOnSheet walks the two side by side.
  TPolyline** tail = &chain;
  int copies = 0;
  auto place = [&](const std::vector<TPointF>& shape, TPointF at) {
    *tail = NewPolyline(MovedCopy(shape, at));
    tail = &(*tail)->next;
    rowOf.push_back(k.rows - 1);
    ++copies;
  };
  auto row = [&](TPointF start, const std::vector<TPointF>& first, const std::vector<TPointF>& second) {
    // The row is counted before its first copy is placed, because place records k.rows - 1 as the
    // row index.
    ++k.rows;
    int inRow = 0;
    TPointF at = start;
    while (copies < kKnifeMaxCopies) {
      place(first, at);
      ++inRow;
      if (at.x + twin.x > W) break;
      place(second, Add(at, twin));
      ++inRow;
      at = Add(at, step);
      if (at.x > W) break;
    }
    // Back from the start towards x = 0.
    for (int i = 1; copies < kKnifeMaxCopies; ++i) {
      // Rows can start to the right of x = 0, and this fills the gap on the left. With a start at
      // 17, a step of 10 and a twin offset of 5, it places 12 and 7, then the twin at 2, and stops
      // as the next base copy would be at -3.
      const TPointF back{start.x - step.x * static_cast<float>(i), start.y - step.y * static_cast<float>(i)};
      const TPointF backTwin = Add(back, twin);
      if (backTwin.x < 0) break;
      place(second, backTwin);
      ++inRow;
      if (back.x < 0) break;
      place(first, back);
      ++inRow;
    }
    k.perRow = std::max(k.perRow, inRow);
  };
  // Without twins every copy is plain. With twins, plain and turned copies take turns within each
  // row; with the alternate flag as well, whole rows take turns, the first all plain and the
  // second all turned.
  const std::vector<TPointF>& firstRowSecond = twinned && !alternate ? turned : plain;
  const std::vector<TPointF>& secondRowFirst = alternate ? turned : plain;
  const std::vector<TPointF>& secondRowSecond = twinned ? turned : plain;
  // Each pass lays two rows and moves on by both row steps. With a height of 100 and both steps 40
  // up, rows start at 0, 40 and 80, and the one at 120 ends the loop.
  for (TPointF pair{0, 0}; copies < kKnifeMaxCopies;) {
    row(pair, plain, firstRowSecond);
    const TPointF second = Add(pair, k.rowStep);
    if (second.y >= H) break;
    row(second, secondRowFirst, secondRowSecond);
    pair = Add(pair, pairStep);
    if (pair.y >= H) break;
  }
  return chain;
}

// Whether every point of the copy lies on the sheet (edges included).
bool WholeOnSheet(std::span<const TPointF> copy, float width, float height) {
  // Written as a negated test so that a coordinate that is not a number also fails.
  for (TPointF q : copy)
    if (!(q.x >= 0 && q.x <= width && q.y >= 0 && q.y <= height)) return false;
  return !copy.empty();
}

}  // namespace

TPolyline* TDocRng::LayoutRepeat(std::span<const TPointF> outline, float angle, TKnifeLayout& k) {
  std::vector<int> rowOf;
  // Here k.rows and k.perRow also count copies that hang over an edge; RepeatOnSheet replaces them
  // with counts of whole copies.
  return RepeatRows(outline, angle, k, rowOf);
}

float TDocRng::CountPlacedCopies(TPolyline*& chain, float width, float height, float pieceArea) {
  // A copy cut off by an edge is no piece: it is neither counted nor kept.
  int pieces = 0;
  // link points at the pointer that leads to the current copy, so removing the head needs no
  // special case. After a removal it stays put, and the copy that moved up is tested next.
  for (TPolyline** link = &chain; *link != nullptr;) {
    TPolyline* p = *link;
    if (!WholeOnSheet(p->points, width, height)) {
      *link = p->next;
      // Cut loose first, so that FreeChain gets this copy alone and not the rest of the chain.
      p->next = nullptr;
      FreeChain(p);
      continue;
    }
    ++pieces;
    link = &p->next;
  }
  // One product, so that the pieces per sheet come back whole.
  return static_cast<float>(pieces) * pieceArea;
}

float TDocRng::ClippedArea(std::span<const TPointF> polygon, std::span<const TPointF> cell) {
  if (polygon.size() < 3 || cell.size() < 4) return 0;
  std::vector<TPointF> poly(polygon.begin(), polygon.end());
  if (PtEqual(poly.front(), poly.back())) poly.pop_back();
  const std::size_t corners = PtEqual(cell.front(), cell.back()) ? cell.size() - 1 : cell.size();
  // The sign makes the inside positive whichever way the cell's corners run. The cell has to be
  // convex; the polygon need not be, as the joining edges that clipping may leave along the cell's
  // border enclose no area.
  const double orientation = ShoelaceArea(cell.first(corners)) >= 0 ? 1.0 : -1.0;
  for (std::size_t i = 0; i < corners && !poly.empty(); ++i) ClipByEdge(poly, cell[i], cell[(i + 1) % corners], orientation);
  const double area = std::abs(ShoelaceArea(poly));
  return std::isfinite(area) ? static_cast<float>(area) : 0.0f;
}

// ---- the preview's copies ----

float KnifePieceArea(std::span<const TPointF> outline) { return std::abs(PolygonAreaScan(outline)); }

bool MakeKnifeShapes(TKnifeCopies& c, std::span<const TPointF> outline, float angle) {
  TBoxF box;
  if (!BaseShape(outline, angle, c.plain, box)) return false;
  c.w = box.x1;
  c.h = box.y1;
  c.o = {c.w / 2, c.h / 2};
  c.turned = Turned(c.plain, c.o);
  // The area is that of the given outline, not of the simplified shape, so simplifying does not
  // alter the yield. Turning leaves an area as it is.
  c.pieceArea = KnifePieceArea(outline);
  return true;
}

// from names the first stage to derive again: 0 the twin, 1 the step along the row, 2 the second
// row, above that only the pair above. An offset set by its reference points just before that
// stage is taken as it stands, and later ones are slid clear. Stages skipped keep their copies and
// offsets from an earlier call, so the first call starts at 0 with fresh set.
void DeriveKnifeCopies(TKnifeCopies& c, TKnifeLayout& k, int from, bool fresh) {
  auto& cp = c.copies;
  const bool twinned = (k.flags & kKnifeTwin) != 0;
  const bool alternate = twinned && (k.flags & kKnifeAlternate) != 0;
  const std::vector<TPointF>& twinShape = twinned && !alternate ? c.turned : c.plain;
  const std::vector<TPointF>& row2Shape = alternate ? c.turned : c.plain;
  const std::vector<TPointF>& row2Twin = twinned ? c.turned : c.plain;
  TPointF* ref = k.reference.data();  // A .. F
  cp[kCopyBase] = c.plain;
  if (from <= 0) {
    if (fresh) {
      ref[0] = c.o;
      ref[1] = Add(c.o, {c.w + kKnifeSpacing, 0});
    }
    k.twinOffset = Sub(ref[1], ref[0]);
    cp[kCopyTwin] = MovedCopy(twinShape, k.twinOffset);
    SlideUntilClear(cp[kCopyBase], cp[kCopyTwin], k.twinOffset);
    // The slide can change the offset, so the reference point is put back in step with it;
    // otherwise a later call would derive the old offset again.
    ref[1] = Add(ref[0], k.twinOffset);
  }
  if (from <= 1) {
    if (from == 1) {
      k.twinOffset = Sub(ref[1], ref[0]);
      cp[kCopyTwin] = MovedCopy(twinShape, k.twinOffset);
    }
    // The next base copy starts past the right side of the twin's box: with a width of 10 and a
    // twin offset of 8, that is 18 plus the spacing. The slide then settles it against the twin.
    k.step = {c.w + k.twinOffset.x + kKnifeSpacing, 0};
    cp[kCopyNext] = MovedCopy(c.plain, k.step);
    SlideUntilClear(cp[kCopyTwin], cp[kCopyNext], k.step);
    if (fresh) {
      ref[2] = c.o;
      // A twin that sits higher than the base raises the second row as well: with a height of 20
      // and a twin 5 up, the row starts at 25 plus the spacing.
      ref[3] = Add(c.o, {0, c.h + kKnifeSpacing + std::max(k.twinOffset.y, 0.0f)});
    }
  }
  if (from <= 2) {
    k.rowStep = Sub(ref[3], ref[2]);
    cp[kCopyRow2] = MovedCopy(row2Shape, k.rowStep);
    cp[kCopyRow2Twin] = MovedCopy(row2Twin, Add(k.rowStep, k.twinOffset));
    cp[kCopyRow2Next] = MovedCopy(row2Shape, Add(k.rowStep, k.step));
    // With from at 2 the row step was given by its reference points, so it is not slid.
    if (from <= 1) {
      SlideCopiesUntilClear(cp[kCopyBase], cp[kCopyTwin], cp[kCopyNext], cp[kCopyRow2], cp[kCopyRow2Twin],
                            cp[kCopyRow2Next], k.rowStep);
      ref[3] = Add(ref[2], k.rowStep);
    }
    if (fresh) {
      TBoxF b;
      BoundingBox(b, cp[kCopyRow2]);
      ref[4] = {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
      ref[5] = Add(ref[4], {0, c.h + kKnifeSpacing});
    }
  }
  // Done for every from, because the pair's copies depend on all the offsets before them.
  k.secondRowStep = Sub(ref[5], ref[4]);
  const TPointF pair = Add(k.rowStep, k.secondRowStep);
  cp[kCopyPair] = MovedCopy(c.plain, pair);
  cp[kCopyPairTwin] = MovedCopy(twinShape, Add(pair, k.twinOffset));
  cp[kCopyPairNext] = MovedCopy(c.plain, Add(pair, k.step));
  if (from <= 2) {
    SlideCopiesUntilClear(cp[kCopyRow2], cp[kCopyRow2Twin], cp[kCopyRow2Next], cp[kCopyPair], cp[kCopyPairTwin],
                          cp[kCopyPairNext], k.secondRowStep);
    ref[5] = Add(ref[4], k.secondRowStep);
  }
}

float KnifeCellCoverage(const TKnifeCopies& c, const TKnifeLayout& k, float& cellArea) {
  const bool twinned = (k.flags & kKnifeTwin) != 0;
  const bool alternate = twinned && (k.flags & kKnifeAlternate) != 0;
  const bool byColumn = twinned && !alternate;
  const TPointF u = Add(k.rowStep, k.secondRowStep);
  const TPointF v = byColumn ? k.step : k.twinOffset;
  const std::array<TPointF, 5> cell = {c.o, Add(c.o, u), Add(Add(c.o, u), v), Add(c.o, v), c.o};
  // Only the four corners are passed, without the closing point.
  cellArea = static_cast<float>(std::abs(ShoelaceArea(std::span<const TPointF>(cell.data(), 4))));
  static constexpr int kPairCopies[] = {kCopyBase, kCopyTwin, kCopyRow2, kCopyRow2Twin, kCopyPair, kCopyPairTwin};
  static constexpr int kRowCopies[] = {kCopyBase, kCopyTwin, kCopyNext, kCopyRow2, kCopyRow2Twin, kCopyRow2Next};
  float covered = 0;
  for (int i : byColumn ? std::span<const int>(kRowCopies) : std::span<const int>(kPairCopies))
    covered += TDocRng::ClippedArea(c.copies[static_cast<std::size_t>(i)], cell);
  // A cell without area, as when its two sides are parallel, would divide by zero. The negated
  // test also catches a value that is not a number.
  if (!(cellArea > 0) || !std::isfinite(cellArea)) {
    cellArea = 0;
    return 0;
  }
  return std::max(covered / cellArea, 0.0f);
}

float RepeatOnSheet(std::span<const TPointF> outline, float angle, TKnifeLayout& k, TPolyline*& chain) {
  chain = nullptr;
  const float e = std::isfinite(k.edgeSpacing) && k.edgeSpacing > 0 ? k.edgeSpacing : 0.0f;
  TKnifeLayout inner = k;
  // The margin is taken off both sides, so a width of 100 with a margin of 5 is laid out as 90. A
  // margin that uses up the sheet leaves no positive size, and RepeatRows then places nothing.
  inner.sheetWidth = k.sheetWidth - 2 * e;
  inner.sheetHeight = k.sheetHeight - 2 * e;
  std::vector<int> rowOf;
  chain = RepeatRows(outline, angle, inner, rowOf);
  // The rows and the largest row of the copies whole on the sheet, which are those counted.
  std::vector<int> perRow(static_cast<std::size_t>(std::max(inner.rows, 0)), 0);
  std::size_t i = 0;
  // This has to run before CountPlacedCopies, which removes copies from the chain and would put it
  // out of step with rowOf.
  for (const TPolyline* p = chain; p != nullptr && i < rowOf.size(); p = p->next, ++i)
    if (WholeOnSheet(p->points, inner.sheetWidth, inner.sheetHeight)) ++perRow[static_cast<std::size_t>(rowOf[i])];
  k.rows = static_cast<int>(std::count_if(perRow.begin(), perRow.end(), [](int n) { return n > 0; }));
  k.perRow = perRow.empty() ? 0 : *std::max_element(perRow.begin(), perRow.end());
  const float covered = TDocRng::CountPlacedCopies(chain, inner.sheetWidth, inner.sheetHeight, KnifePieceArea(outline));
  // The layout was made with the inner sheet's corner at (0, 0); the copies kept now move in by
  // the margin to their place on the full sheet.
  for (TPolyline* p = chain; p != nullptr; p = p->next) MovePoints(p->points, e, e);
  return covered;
}
