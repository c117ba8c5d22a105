/*
 * Derives a part's outline polygon, box, outward copy and orientation bit from its outline lines,
 * and looks up, edits and transforms the linked lists that hang off the part. UpdateOutline joins
 * the rendered lines and settles the orientation bit. BuildSeamOutline later reads that bit to
 * tell which offsets lie outside, and puts the output outline in the same polygon, box and outward
 * copy. ContainsPoint tests against the outward copy, so its answer is only as fresh as the last
 * of these two calls. The whole-part transforms leave those derived values alone, apart from the
 * orientation bit that Mirror flips, so the outline has to be derived again after them. The head
 * of the base-point list acts as the main base point throughout.
 */
#include "model/outline.h"

#include <cmath>
#include <cstdio>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/offset.h"
#include "geometry/transform.h"
#include "model/basepoint.h"
#include "model/elements.h"
#include "model/gradectl.h"
#include "model/kindcopy.h"
#include "model/line.h"
#include "model/kindxform.h"
#include "model/queries.h"
#include "model/text.h"

namespace {

// This is the slack for hit tests: a point up to this far beside the outline still counts as on
// the part.
constexpr float kOutwardDistance = 100.0f;  // 1 mm

// Takes the bare flag word rather than a record, so it also serves base points, whose hidden bit
// sits in their mode field.
bool Hidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }
bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }
bool IsAxis(const TLine& line) { return (line.flags & kLineSymAxis) != 0; }

// Compares addresses, not contents, so a null line is never found and an equal copy of a line does
// not count.
bool InList(const TLine* list, const TLine* line) {
  for (; list != nullptr; list = list->next)
    if (list == line) return true;
  return false;
}

// Calls f on every outline line, then every inner line.
template <class F>
void ForEachPartLine(const TPart& part, F&& f) {
  // The successor is read after f returns, so f may change the line but must not unlink or free
  // it.
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) f(*l);
  for (TLine* l = part.innerLines; l != nullptr; l = l->next) f(*l);
}

// Searches in the same order as ForEachPartLine but stops at the first hit, so an outline line
// wins over an inner line that also matches.
template <class Pred>
TLine* FirstPartLine(const TPart& part, Pred&& pred) {
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next)
    if (pred(*l)) return l;
  for (TLine* l = part.innerLines; l != nullptr; l = l->next)
    if (pred(*l)) return l;
  return nullptr;
}

// The outward copy of the polygon: 100 to the right of a counter-clockwise ring, 100 to the
// left of a clockwise one; no loop removal, so it keeps the polygon's count.
std::vector<TPointF> OutwardCopy(const std::vector<TPointF>& polygon, bool ccw) {
  std::vector<TPointF> copy = polygon;
  OffsetPolyline(copy, ccw ? kOutwardDistance : -kOutwardDistance, 0);
  return copy;
}

// The mode a line had before it became the axis is not stored anywhere, so it comes back as a full
// cut whatever it was.
void ClearAxis(TLine& line) {
  line.flags &= ~kLineSymAxis;
  line.flags = (line.flags & ~kLineOutputMask) | kOutFullCut;
  // Swapping with an empty temporary releases the mirrored half's memory; clear() would keep the
  // capacity.
  std::vector<TPointF>().swap(line.offset);
}

// Calling an empty std::function throws, so the test is what makes the builder optional. Unlike
// UpdateOutline, callers of this helper have no fallback: without a builder the old glyph stays.
void Glyph(const TBaseGlyph& rebuild, TBasePoint& bp) {
  if (rebuild) rebuild(bp);
}

// A null chain, such as that of an element not laid out yet, leaves the box as it is.
void ExtendByChain(TBoxF& box, const TPolyline* chain) {
  for (; chain != nullptr; chain = chain->next) ExtendBox(box, chain->points);
}

// One point turned a quarter counter-clockwise about centre.
void Quarter(TPointF centre, float& x, float& y) {
  // The geometry routine works on a span, so the coordinate pair goes through a local point and is
  // copied back. About (0, 0), the point (3, 1) becomes (-1, 3).
  TPointF p{x, y};
  RotatePoints90(centre, std::span<TPointF>(&p, 1));
  x = p.x;
  y = p.y;
}

// Wraps a single position for MirrorPoints in the way Quarter does for a turn; flag picks the
// mirror line as in Mirror.
void MirrorOne(TPointF centre, float& x, float& y, int flag) {
  TPointF p{x, y};
  MirrorPoints(centre, std::span<TPointF>(&p, 1), flag);
  x = p.x;
  y = p.y;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Outline

void UpdateOutline(TPart& part, const TBaseGlyph& rebuildGlyph) {
  // Without rendered points only the polygon is emptied; the box, outward copy, orientation bit
  // and base point keep their earlier values.
  if (JoinRendered(part.outlineLines, part.outline) <= 0) {
    part.outline.clear();
    return;
  }
  BoundingBox(part.box, part.outline);
  // The side of the outward copy follows the orientation of this outline, not the one the
  // part held before: a new counter-clockwise part would otherwise get an inward copy.
  const bool ccw = IsCounterClockwise(part.outline) != 0;
  part.outward = OutwardCopy(part.outline, ccw);
  if (ccw) part.flags |= kPartCcw;
  else part.flags &= ~kPartCcw;

  TBasePoint* main = part.basePoints;
  if (main == nullptr) return;
  // The value minimised below is each point's projection on the direction (c, s). At a quarter
  // turn c is 0 and s is 1, so it is plain y and the lowest point wins.
  const float c = CosF(main->angle);
  const float s = SinF(main->angle);
  size_t best = 0;
  float bestValue = 0;
  for (size_t i = 0; i < part.outline.size(); ++i) {
    const float v = part.outline[i].x * c + part.outline[i].y * s;
    // The strict comparison keeps the first of several equally low points, so a flat bottom edge
    // gives the point that comes first in the polygon.
    if (i == 0 || v < bestValue) {
      best = i;
      bestValue = v;
    }
  }
  // Must be taken before the two assignments below, which would make the comparison always equal.
  const bool moved = main->x != part.outline[best].x || main->y != part.outline[best].y;
  main->x = part.outline[best].x;
  main->y = part.outline[best].y;
  // The glyph is drawn where it was built: a point that moved is drawn anew, by the
  // caller's builder or else by the program's own.
  if (rebuildGlyph) rebuildGlyph(*main);
  else if (moved) BuildGlyph(*main);
}

// Walks the outline lines once and appends either the seam side or the rendered side of each. It
// reads the orientation bit instead of computing it, so the bit has to match the current lines.
void SeamOutlineAtSize(const TPart& part, int k, std::vector<TPointF>& out) {
  const bool ccw = (part.flags & kPartCcw) != 0;
  out.clear();
  bool overwriteLast = false;  // the previous contribution's last point gives way
  std::vector<TPointF> sized;
  for (const TLine* l = part.outlineLines; l != nullptr; l = l->next) {
    // A positive distance shifts to the right, which is outside on a counter-clockwise ring; a
    // negative one is outside on a clockwise ring. A distance of 0 fails both tests and takes the
    // rendered points.
    const bool useOffset = (l->offsetDist < 0 && !ccw) || (l->offsetDist > 0 && ccw);
    const TLine* copy = GradedCopyAt(*l, k);
    // The line's own points are the default and stand when there is no graded copy at this size.
    const std::vector<TPointF>* pts = useOffset ? &l->offset : &l->points;
    if (copy != nullptr) {
      pts = &copy->points;
      if (useOffset) {
        // The copy's seam line, offset as the line's own.
        sized = SeamLineOf(copy->points, l->offsetDist);
        pts = &sized;
      }
    }
    // A line with nothing to add is skipped before overwriteLast is touched, so the join between
    // its neighbours is still handled.
    if (pts->empty()) continue;
    // Two rendered neighbours share their corner, so the earlier copy of it goes: lines of 3 and 4
    // points give 6, not 7. Next to an offset line the ends differ, and both are kept so that a
    // straight edge joins them.
    if (overwriteLast && !useOffset && !out.empty()) out.pop_back();
    out.insert(out.end(), pts->begin(), pts->end());
    overwriteLast = !useOffset;
  }
  // Closes the ring only when its ends differ, so that no doubled end point arises.
  if (!out.empty() && PtDiffer(out.front(), out.back())) out.push_back(out.front());
}

void BuildSeamOutline(TPart& part) {
  // The orientation is taken from the bit, not measured anew, and neither the bit nor the main
  // base point is changed here. UpdateOutline should therefore have run since the lines last
  // changed direction.
  const bool ccw = (part.flags & kPartCcw) != 0;
  std::vector<TPointF> result;
  SeamOutlineAtSize(part, -1, result);
  // The result is built in a local vector and then moved in, so the part holds its old polygon
  // until the new one is complete.
  part.outline = std::move(result);
  if (part.outline.empty()) {
    part.outward.clear();
    return;
  }
  BoundingBox(part.box, part.outline);
  part.outward = OutwardCopy(part.outline, ccw);
}

// Prepares the other half of a part that is cut on the fold: the rest of the ring is reflected
// about the axis chord, giving a path from the axis's end back to its start. The axis's offset
// slot stays as it was when one of the checks fails.
void BuildMirrorHalf(TLine* axis, TPart& part) {
  if (axis == nullptr) {
    for (TLine* l = part.outlineLines; l != nullptr && axis == nullptr; l = l->next)
      if (IsAxis(*l)) axis = l;
  }
  if (axis == nullptr || !IsAxis(*axis) || !InList(part.outlineLines, axis)) return;
  if (axis->vertices.empty()) return;
  const TPointF p0 = axis->vertices.front().Pt();
  const TPointF p1 = axis->vertices.back().Pt();
  // A chord of zero length has no direction to reflect about.
  if (PtEqual(p0, p1)) return;
  const float a = SegmentAngle(p0, p1);

  // The other lines in ring order after the axis, each without its last point; a line
  // without rendered points adds nothing.
  std::vector<TPointF> half;
  // Starts behind the axis and goes round the ring until it meets the axis again. An axis that is
  // the only outline line ends the loop at once, leaving just its start point.
  for (TLine* l = NextLineInLoop(axis, part.outlineLines); l != nullptr && l != axis;
       l = NextLineInLoop(l, part.outlineLines)) {
    // Each line's last point is the next line's first, so it is dropped to avoid doubles. The
    // final line's last point is the axis start, which is added after the loop.
    if (l->points.size() > 1) half.insert(half.end(), l->points.begin(), l->points.end() - 1);
  }
  const float c = CosF(a);
  const float s = SinF(a);
  for (TPointF& p : half) {
    const float dx = p.x - p0.x;
    const float dy = p.y - p0.y;
    // Into the axis frame (turned by -a), y negated, back by +a.
    const float u = dx * c + dy * s;
    const float v = -(-dx * s + dy * c);
    p.x = u * c - v * s + p0.x;
    p.y = u * s + v * c + p0.y;
  }
  // The axis start lies on the mirror line and is its own reflection, so it can be added
  // untransformed.
  half.push_back(p0);
  axis->offset = std::move(half);
}

// At most one outline line is the axis afterwards. A null line, or one that is not an outline
// line, just clears whatever axis there is. The part's outline tool is not refreshed here;
// UpdateOutlineTool does that.
void ToggleSymmetryAxis(TLine* line, TPart& part) {
  const bool isOutline = line != nullptr && InList(part.outlineLines, line);
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next)
    if (l != line && IsAxis(*l)) ClearAxis(*l);
  if (!isOutline) return;
  if (IsAxis(*line)) {
    ClearAxis(*line);
    return;
  }
  // The axis bit has to be set before the next call, because BuildMirrorHalf returns without doing
  // anything for a line that lacks it.
  line->flags = (line->flags & ~kLineOutputMask) | kOutHalfCut | kLineSymAxis;
  BuildMirrorHalf(line, part);
}

// Starting at 3 also covers a part without outline lines or with nothing but an axis. Modes 3, 2
// and 3 give 2. The axis is left out because its own half-cut mode would otherwise lower a part of
// full-cut lines.
uint32_t OutlineToolOf(const TPart& part) {
  uint32_t tool = 3;
  for (const TLine* l = part.outlineLines; l != nullptr; l = l->next)
    if (!IsAxis(*l)) tool = std::min(tool, l->OutputMode());
  return tool;
}

void UpdateOutlineTool(TPart& part) {
  // The old tool is masked out first, since OR alone could not lower it. The value is at most 3,
  // so it stays within its four bits.
  part.flags = (part.flags & ~kPartOutlineToolMask) | (OutlineToolOf(part) << kPartOutlineToolShift);
}

bool ContainsPoint(const TPart& part, TPointF p) {
  const std::vector<TPointF>& ring = part.outward;
  // The size test comes first, so front() and back() are not called on an empty ring.
  if (ring.size() < 2 || PtEqual(ring.front(), ring.back())) return WindingNumber(ring, p) != 0;
  // Outline lines that do not close: without its closing edge the winding would count the
  // points on a ray from the gap as inside, however far beside the part they lie.
  std::vector<TPointF> closed = ring;
  closed.push_back(ring.front());
  return WindingNumber(closed, p) != 0;
}

bool ContainsPointAtSize(const TPart& part, int k, TPointF p) {
  // Negative sizes use the stored outward copy; graded sizes have no stored one and are built for
  // each call.
  if (k < 0) return ContainsPoint(part, p);
  std::vector<TPointF> ring;
  if (JoinRenderedAtSize(part.outlineLines, k, ring) <= 0 || ring.size() < 2) return false;
  // Here the ring is closed before it is offset, so the closing edge also gets its outward
  // distance.
  if (!PtEqual(ring.front(), ring.back())) ring.push_back(ring.front());
  // Orientation is measured on the graded ring itself rather than read from the part's flag, which
  // describes the base outline.
  return WindingNumber(OutwardCopy(ring, IsCounterClockwise(ring) != 0), p) != 0;
}

// Tests the outline itself, without the 1 mm slack of ContainsPoint. A null line turns the
// exclusion off, so every visible selected part is tested.
bool PointInSelectedPart(const TPart* parts, TPointF p, const TLine* line) {
  for (const TPart* part = parts; part != nullptr; part = part->next) {
    if (Hidden(part->flags) || !Selected(part->flags)) continue;
    if (line != nullptr && InList(part->outlineLines, line)) continue;
    if (WindingNumber(part->outline, p) != 0) return true;
  }
  return false;
}

// The box only grows, so the caller must start it off. The outline and its lines count whatever
// their flags say, while the other elements count only when visible.
void ExtendBox(const TPart& part, TBoxF& box) {
  ExtendBox(box, part.outline);
  for (const TLine* l = part.outlineLines; l != nullptr; l = l->next) ExtendBox(box, l->points);
  for (const TLine* l = part.innerLines; l != nullptr; l = l->next)
    if (!Hidden(l->flags)) ExtendBox(box, l->points);
  for (const TLine* l = part.gradedLines; l != nullptr; l = l->next)
    if (!Hidden(l->flags)) ExtendBox(box, l->points);
  for (const TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
    if (!Hidden(m->flags)) ExtendBox(box, m->points);
  for (const TDZ* m = part.gradedStitchMarks; m != nullptr; m = m->next)
    if (!Hidden(m->flags)) ExtendBox(box, m->points);
  for (const TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next)
    if (!Hidden(s->flags)) ExtendByChain(box, s->chain);
  for (const TMotif* m = part.motifs; m != nullptr; m = m->next)
    if (!Hidden(m->flags)) ExtendByChain(box, m->chain);
  for (const TMotif* m = part.gradedMotifs; m != nullptr; m = m->next)
    if (!Hidden(m->flags)) ExtendByChain(box, m->chain);
  for (const TText* t = part.texts; t != nullptr; t = t->next)
    if (!Hidden(t->flags)) ExtendByChain(box, t->chain);
  for (const TBasePoint* b = part.basePoints; b != nullptr; b = b->next)
    if (!Hidden(b->mode)) ExtendByChain(box, b->glyph);
  for (const TPointRow* r = part.pointRows; r != nullptr; r = r->next) {
    if (!IsVisible(*r)) continue;
    ExtendBox(box, r->points);
    ExtendBox(box, r->second);
  }
  for (const TSeamAllow* s = part.seamAllows; s != nullptr; s = s->next)
    if (IsVisible(*s)) ExtendBox(box, s->points);
  for (const TSymLine* s = part.symLines; s != nullptr; s = s->next)
    if (IsVisible(*s)) ExtendBox(box, s->points);
  for (const TChamfer* c = part.chamfers; c != nullptr; c = c->next)
    if (IsVisible(*c)) ExtendBox(box, c->points);
  for (const TSymElem* e = part.symElems; e != nullptr; e = e->next)
    if (IsVisible(*e)) ExtendByChain(box, e->chain);
}

// The angle is input and is kept; each line is measured in that frame. Width and height are
// maximised separately and may come from different lines: 500 by 10 and 20 by 300 give 500 by 300,
// which is not the box around both.
void SelectedLinesBox(TRotatedBox& box, const TPart& part) {
  box.width = 0;
  box.height = 0;
  ForEachPartLine(part, [&](const TLine& l) {
    if (!Selected(l.flags) || l.points.empty()) return;
    TRotatedBox r;
    r.angle = box.angle;
    RotatedBoundingBox(r, l.points);
    box.width = std::max(box.width, r.width);
    box.height = std::max(box.height, r.height);
  });
}

// ---------------------------------------------------------------------------------------
// Lookups

TLine* FirstUnsmoothedLine(const TPart& part) {
  return FirstPartLine(part, [](const TLine& l) { return (l.flags & kLineTidied) == 0; });
}

TLine* FindLengthLine(const TPart& part) {
  return FirstPartLine(part, [](const TLine& l) { return l.Type() == 1; });
}

TLine* FindWidthLine(const TPart& part) {
  return FirstPartLine(part, [](const TLine& l) { return l.Type() == 2; });
}

// The first rule that fits ends the search. Position matters only for rules that drive a line; for
// other kinds it is ignored.
TLine* FindFixDistMaster(const TPart& part, const void* element, float position) {
  if (element == nullptr) return nullptr;
  for (const TFixDist* r = part.fixDists; r != nullptr; r = r->next) {
    if (r->driven.record != element) continue;
    // A rule left out of grading has no fractions: it holds its whole line.
    if (r->driven.Kind() == kKindLine && !LeftOutOfGrading(*r) &&
        !(position >= r->fraction[0] && position <= r->fraction[3]))
      continue;
    return r->master;
  }
  return nullptr;
}

// Both ends of the range count, so where two segments meet at the given position the one earlier
// in the list wins.
TBasePoint* FindSharedBlend(const TPart& part, const TLine* line, float position) {
  for (const TShared* s = part.shared; s != nullptr; s = s->next)
    if (s->line == line && position >= s->fraction[0] && position <= s->fraction[3])
      return s->basePoint;
  return nullptr;
}

bool IsFrontSymAxis(const TPart& part, const TLine* line) {
  // Without this test a null argument would match any line whose symAxis is null.
  if (line == nullptr) return false;
  return FirstPartLine(part, [&](const TLine& l) { return l.symAxis == line; }) != nullptr;
}

// Compares a with from and b with to, so a swapped pair does not match. With from at 0.25, an a of
// 0.255 is accepted and 0.27 is not.
TSymLine* FindSymLine(const TPart& part, const TLine* line, float a, float b) {
  for (TSymLine* s = part.symLines; s != nullptr; s = s->next)
    if (s->master.record == line && line != nullptr && std::fabs(s->from - a) < 0.01f &&
        std::fabs(s->to - b) < 0.01f)
      return s;
  return nullptr;
}

float MeanNeedleDiameter(const TPart& part) {
  double sum = 0;
  int n = 0;
  for (const TDZ* m = part.stitchMarks; m != nullptr; m = m->next, ++n) sum += m->diameter;
  // The mean is summed in double; no marks, or a mean that is not finite, gives 0.
  return n == 0 ? 0.0f : FiniteOr(static_cast<float>(sum / n), 0.0f);
}

float SelectedLineLength(const TPart& part) {
  float total = 0;
  ForEachPartLine(part, [&](const TLine& l) {
    if (Selected(l.flags)) total += PolylineLength(l.points);
  });
  return total;
}

int MaxBasePointIndex(const TPart& part) {
  // Starting at -1 means the result plus 1 is an unused index, which is 0 for an empty list.
  int best = -1;
  for (const TBasePoint* b = part.basePoints; b != nullptr; b = b->next) best = std::max(best, b->index);
  return best;
}

TBasePoint* FindBasePoint(const TPart& part, int index) {
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next)
    if (b->index == index) return b;
  return nullptr;
}

// Counts each kind of use by adding comparison results as 0 or 1. Two lines and one motif give
// "(2,0,1,0,0)". Base points count at any depth below this one, not just its direct children.
std::string BaseRefCountText(const TBasePoint* basePoint, const TPart& part) {
  if (basePoint == nullptr) return {};
  int lines = 0, marks = 0, motifs = 0, children = 0, shared = 0;
  ForEachPartLine(part, [&](const TLine& l) { lines += l.basePoint == basePoint; });
  for (const TDZ* m = part.stitchMarks; m != nullptr; m = m->next) marks += m->basePoint == basePoint;
  for (const TMotif* m = part.motifs; m != nullptr; m = m->next) motifs += m->basePoint == basePoint;
  const size_t limit = ListLength(part.basePoints);
  for (const TBasePoint* b = part.basePoints; b != nullptr; b = b->next) {
    if (b == basePoint) continue;
    // The parent chain, bounded by the list length so that a damaged cycle ends.
    size_t steps = 0;
    for (const TBasePoint* p = b->parent; p != nullptr && steps <= limit; p = p->parent, ++steps) {
      if (p == basePoint) {
        ++children;
        break;
      }
    }
  }
  for (const TShared* s = part.shared; s != nullptr; s = s->next) shared += s->basePoint == basePoint;
  if (lines + marks + motifs + children + shared == 0) return {};
  // Five ints of up to 11 characters, four commas, two brackets and the terminator need 62 bytes,
  // so the text fits.
  char text[80];
  std::snprintf(text, sizeof text, "(%d,%d,%d,%d,%d)", lines, marks, motifs, children, shared);
  return text;
}

// ---------------------------------------------------------------------------------------
// Base points

void RebaseOnParent(TBasePoint* basePoint, TPart& part) {
  if (basePoint == nullptr) return;
  // A base point at the top has no parent, and its users then end up with a null base point. The
  // base point itself stays in the list with its own parent unchanged.
  TBasePoint* parent = basePoint->parent;
  ForEachPartLine(part, [&](TLine& l) {
    if (l.basePoint == basePoint) l.basePoint = parent;
  });
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
    if (m->basePoint == basePoint) m->basePoint = parent;
  for (TMotif* m = part.motifs; m != nullptr; m = m->next)
    if (m->basePoint == basePoint) m->basePoint = parent;
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next)
    if (b->parent == basePoint) b->parent = parent;
}

void BindToMainBase(TPart& part) {
  // Without base points this is null, and every line, mark and motif loses its reference. The
  // parent links among base points are not touched.
  TBasePoint* main = part.basePoints;
  ForEachPartLine(part, [&](TLine& l) { l.basePoint = main; });
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) m->basePoint = main;
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) m->basePoint = main;
}

void PlaceBaseBelowLabel(TPart& part, const TBaseGlyph& rebuildGlyph) {
  TBasePoint* main = part.basePoints;
  // The head of the list is used, which is the label CreateSizeLabel added last.
  const TSizeLabel* label = part.sizeLabels;
  if (main == nullptr || label == nullptr) return;
  const float c = CosF(main->angle);
  const float s = SinF(main->angle);
  // (0, -300) turned by the axis angle.
  main->x = label->x + 300.0f * s;
  main->y = label->y - 300.0f * c;
  Glyph(rebuildGlyph, *main);
}

void RenumberBasePoints(TPart& part, const TBaseGlyph& rebuildGlyph) {
  int i = 0;
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next, ++i) {
    // Only a changed index needs a new glyph: 0, 2, 3 becomes 0, 1, 2 and the first glyph is left
    // alone.
    if (b->index == i) continue;
    b->index = i;
    Glyph(rebuildGlyph, *b);
  }
}

// ---------------------------------------------------------------------------------------
// Size label

TSizeLabel* CreateSizeLabel(TPointF size, TPart& part, const std::string& text, uint32_t mode) {
  TSizeLabel* label = nullptr;
  NewSizeLabel(label);
  // Linked first: the list owns it should its layout run out of memory.
  label->next = part.sizeLabels;
  part.sizeLabels = label;
  label->charWidth = size.x;
  label->charHeight = size.y;
  label->colour = SizeLabelColour(part.Layer());
  // The mode is masked but not shifted, so it must arrive already in its bit position; any other
  // bits in it are dropped.
  label->flags = (label->flags & ~kElemOutputMask) | (mode & kElemOutputMask);
  TPointF centre;
  PolylineCentroid(part.outline, centre);
  label->x = centre.x;
  label->y = centre.y;
  Layout(*label, text);
  // On a concave outline the centroid may lie off the material.
  PlaceLabelInside(*label, part.outline);
  return label;
}

// All labels get the same text and size. PlaceLabelInside is not run again, so a label that grows
// is not checked against the outline.
void ResizeSizeLabels(TPart& part, const std::string& text, TPointF size) {
  for (TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next) {
    s->charWidth = size.x;
    s->charHeight = size.y;
    Layout(*s, text);
  }
}

// ---------------------------------------------------------------------------------------
// Whole-part transforms

void Move(TPointF v, TPart& part) {
  // The stored offset sums up every move of the whole part. MoveContents leaves it alone, because
  // it shifts the contents relative to the outline.
  part.storedOffset.x += v.x;
  part.storedOffset.y += v.y;
  MoveAll(part.gradedLines, v);
  MoveAll(part.outlineLines, v);
  MoveContents(v, part);
}

void MoveContents(TPointF v, TPart& part) {
  MoveAll(part.innerLines, v);
  // Serves the elements placed by a single x and y; lines and motifs go through MoveAll instead.
  auto shift = [&](float& x, float& y) {
    x += v.x;
    y += v.y;
  };
  for (TDZ* m = part.gradedStitchMarks; m != nullptr; m = m->next) shift(m->x, m->y);
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) shift(m->x, m->y);
  for (TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next) shift(s->x, s->y);
  for (TNotch* n = part.notches; n != nullptr; n = n->next) shift(n->x, n->y);
  for (TText* t = part.texts; t != nullptr; t = t->next) shift(t->x, t->y);
  MoveAll(part.gradedMotifs, v);
  MoveAll(part.motifs, v);
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) shift(b->x, b->y);
}

// The graded links are followed in step with the vectors, and whichever runs out first ends the
// walk. With (0, 0) and (5, 0) the first copy stays, the second moves by 5 in x and later ones are
// untouched.
void OffsetGradedCopies(TPart& part, std::span<const TPointF> vectors) {
  const int count = static_cast<int>(vectors.size());
  ForEachPartLine(part, [&](TLine& l) {
    TLine* copy = l.graded;
    // Shifts the rendered points directly, which are also what SeamOutlineAtSize reads from a
    // graded copy.
    for (int k = 0; k < count && copy != nullptr; ++k, copy = copy->graded)
      MovePoints(copy->points, vectors[k].x, vectors[k].y);
  });
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) {
    TDZ* copy = m->graded;
    for (int k = 0; k < count && copy != nullptr; ++k, copy = copy->graded) {
      // Position and drawn points shift together, so the mark's shape stays in place around its
      // origin.
      copy->x += vectors[k].x;
      copy->y += vectors[k].y;
      MovePoints(copy->points, vectors[k].x, vectors[k].y);
    }
  }
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) {
    TMotif* copy = m->graded;
    for (int k = 0; k < count && copy != nullptr; ++k, copy = copy->graded) {
      copy->x += vectors[k].x;
      copy->y += vectors[k].y;
      MoveChain(copy->chain, vectors[k]);
    }
  }
}

void Rotate(TPointF centre, TPart& part, float angle) {
  // RotateVertices is not given an angle and works with the current rotation, so this has to come
  // before the loops.
  SetCurrentRotation(angle);
  for (TLine* l = part.gradedLines; l != nullptr; l = l->next) RotateVertices(centre, l->vertices);
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) RotateVertices(centre, l->vertices);
  RotateContents(centre, part, angle);
}

void RotateContents(TPointF centre, TPart& part, float angle) {
  // Set here as well, because this function can be called without Rotate.
  SetCurrentRotation(angle);
  for (TLine* l = part.innerLines; l != nullptr; l = l->next) RotateVertices(centre, l->vertices);
  RotateAll(part.gradedStitchMarks, centre);
  RotateAll(part.stitchMarks, centre);
  RotateAll(centre, part.sizeLabels, angle);
  RotateAll(centre, part.notches, angle);
  // Set once more for the motif calls, which take no angle. This way they do not depend on what
  // the label and notch calls, given an angle of their own, leave as the current rotation.
  SetCurrentRotation(angle);
  RotateAll(centre, part.gradedMotifs);
  RotateAll(centre, part.motifs);
  RotateAll(centre, part.texts, angle);
  RotateAll(centre, part.basePoints, angle);
}

void Mirror(int flag, TPart& part, TPointF p) {
  // Mirroring reverses the ring's direction, so the bit flips with it. Without this a following
  // BuildSeamOutline would take the wrong side as outside.
  part.flags ^= kPartCcw;
  MirrorAll(part.gradedLines, p, flag);
  MirrorAll(part.outlineLines, p, flag);
  MirrorAll(part.innerLines, p, flag);
  MirrorAll(part.gradedStitchMarks, flag, p);
  MirrorAll(part.stitchMarks, flag, p);
  // Labels and notches have just their position mirrored here. With flag 0 and p at (100, 0), a
  // label at (130, 20) goes to (70, 20).
  for (TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next) MirrorOne(p, s->x, s->y, flag);
  for (TNotch* n = part.notches; n != nullptr; n = n->next) MirrorOne(p, n->x, n->y, flag);
  MirrorAll(part.gradedMotifs, p, flag);
  MirrorAll(part.motifs, p, flag);
  MirrorAll(part.texts, flag, p);
  MirrorAll(part.basePoints, flag, p);
}

// The orientation bit stays as it is, since a turn keeps the ring's direction. No current rotation
// is needed either, as the quarter turn is fixed in the routines called.
void Rotate90(TPointF p, TPart& part) {
  for (TLine* l = part.gradedLines; l != nullptr; l = l->next) RotateVertices90(p, l->vertices);
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) RotateVertices90(p, l->vertices);
  for (TLine* l = part.innerLines; l != nullptr; l = l->next) RotateVertices90(p, l->vertices);
  for (TDZ* m = part.gradedStitchMarks; m != nullptr; m = m->next) Quarter(p, m->x, m->y);
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) Quarter(p, m->x, m->y);
  for (TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next) Quarter(p, s->x, s->y);
  for (TNotch* n = part.notches; n != nullptr; n = n->next) Quarter(p, n->x, n->y);
  Rotate90All(p, part.gradedMotifs);
  Rotate90All(p, part.motifs);
  Rotate90All(part.texts, p);
  Rotate90All(part.basePoints, p);
}
