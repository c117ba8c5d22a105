/*
 * Answers questions over linked lists of drawing records: what is shown, what a pick box or rubber
 * band hits, which record holds an end or a range, and how far a list extends. A typical pick
 * walks the list through next, drops records by their own flags or by those of the records they
 * depend on (IsVisible, RefIsShown), then tests geometry with PolylineHitsRect, ChainHitsRect or
 * PtInRectF. When a graded copy is displayed in place of a hidden record, PickByShownCopy tests
 * the copies but returns the hidden record that owns them. Shared segments and fixed-distance
 * rules use the same range logic, RangeOf and Overlaps. Nothing is kept between calls; selection
 * lives in the records' own flag words.
 */
#include "model/queries.h"

#include <algorithm>
#include <span>

#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "model/gradectl.h"
#include "model/line.h"
#include "model/pieceseg.h"

namespace {

bool Hidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }
bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }

// Keeps the index PolylineHitsRect writes and reduces its return value to yes or no;
// TouchedSegmentEnd does the reverse. The two numbers differ in meaning, so a caller has to choose
// the helper that delivers the one it reports.
bool Touches(const TBoxF& box, std::span<const TPointF> points, int& index) {
  return PolylineHitsRect(box, points, index) != 0;
}
// The end index (1 to size-1) of the first segment that touches the box; 0 when none.
int TouchedSegmentEnd(const TBoxF& box, std::span<const TPointF> points) {
  int vertex = 0;
  return PolylineHitsRect(box, points, vertex);
}
bool Touches(const TBoxF& box, std::span<const TPointF> points) {
  int index = 0;
  return PolylineHitsRect(box, points, index) != 0;
}
// ChainHitsRect takes a non-const chain, hence the cast; only whether it returned something is
// used here, so const callers can share this helper.
bool ChainTouches(const TPolyline* chain, const TBoxF& box) {
  return ChainHitsRect(const_cast<TPolyline*>(chain), box) != nullptr;
}

// A null line counts as shown, so a record without an axis or base line is not hidden for lack of
// one.
bool LineShown(const TLine* line) { return line == nullptr || !Hidden(line->flags); }

// Extends box by points; while first is set the first point starts the box.
void Extend(TBoxF& box, std::span<const TPointF> points, bool& first) {
  for (const TPointF& p : points) {
    if (first) {
      // Starting from the first point rather than from a zero box keeps the origin out: points
      // (5,5) and (7,3) give 5,3 to 7,5, not 0,0 to 7,5.
      box = {p.x, p.y, p.x, p.y};
      first = false;
      continue;
    }
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x);
    box.y1 = std::max(box.y1, p.y);
  }
}
void Extend(TBoxF& box, std::span<const TVertex> vertices, bool& first) {
  for (const TVertex& v : vertices) {
    const TPointF p = v.Pt();
    // Passes the vertex position on as a one-point span, so the min/max logic and the handling of
    // first stay in one place.
    Extend(box, std::span<const TPointF>(&p, 1), first);
  }
}
// Walks the linked polylines with the same first flag, so a chain of several strokes yields one
// box, and a null chain leaves box and first as they were.
void ExtendByChain(TBoxF& box, const TPolyline* chain, bool& first) {
  for (; chain != nullptr; chain = chain->next) Extend(box, chain->points, first);
}

// Lowest and highest of a record's range fractions.
template <class T>
void RangeOf(const T& r, float& lo, float& hi) {
  // The fractions may run in either direction along the line: 0.8 in slot 0 and 0.2 in slot 3
  // still give lo 0.2 and hi 0.8.
  lo = std::min(r.fraction[0], r.fraction[3]);
  hi = std::max(r.fraction[0], r.fraction[3]);
}
// A rule whose file words were no fractions has none (all 0): it stands on its whole line,
// so that a click anywhere on the line finds it and no second rule goes there.
void RangeOf(const TFixDist& r, float& lo, float& hi) {
  // The explicit <TFixDist> selects the template above. A plain RangeOf(r, lo, hi) would prefer
  // this non-template overload and call itself without end.
  if (!LeftOutOfGrading(r)) return RangeOf<TFixDist>(r, lo, hi);
  lo = 0.0f;
  hi = 1.0f;
}

// Whether range lo..hi overlaps s..e (touching at an end does not count, equal ranges do).
bool Overlaps(float lo, float hi, float s, float e) {
  // Equal ranges need their own test because the strict comparisons below all fail for them.
  if (lo == s && hi == e) return true;
  // Asks whether an end of one range lies strictly inside the other. 0.2..0.5 against 0.5..0.8 is
  // no overlap, while 0.2..0.5 against 0.2..0.8 is one, since 0.5 lies inside the second range.
  return (s < lo && lo < e) || (s < hi && hi < e) || (lo < s && s < hi) || (lo < e && e < hi);
}

// Shared by the RangeIsFree functions. key picks the records on the same line or driven element,
// and except, compared by address, leaves one record out so that it does not block its own new
// range.
template <class T, class Key>
bool RangeFree(const T* list, Key key, const T* except, float a, float b) {
  // Callers may give a and b in either order; Overlaps relies on lo not being above hi.
  const float lo = std::min(a, b);
  const float hi = std::max(a, b);
  for (const T* r = list; r != nullptr; r = r->next) {
    if (r == except) continue;
    if (!key(*r)) continue;
    float s = 0, e = 0;
    RangeOf(*r, s, e);
    if (Overlaps(lo, hi, s, e)) return false;
  }
  return true;
}

}  // namespace

bool PtInRectF(TPointF p, const TBoxF& box) {
  return box.x0 <= p.x && p.x <= box.x1 && box.y0 <= p.y && p.y <= box.y1;
}

// ---------------------------------------------------------------------------------------
// Visibility

bool RefIsShown(const TElemRef& ref) {
  if (ref.Empty()) return true;
  switch (ref.Kind()) {
    case kKindSeamAllow: return LineShown(ref.SeamAllow()->line);
    case kKindSymLine: return IsVisible(*ref.SymLine());
    case kKindLine: return !Hidden(ref.Line()->flags);
    case kKindSlot: return IsVisible(*ref.Slot());
    default: return true;
  }
}

// The master is either a seam allowance, judged by the line it belongs to, or a line, judged by
// its own flag. A shown master is not enough: the axis is still tested afterwards.
bool IsVisible(const TSymLine& symLine) {
  if (!symLine.master.Empty()) {
    if (const TSeamAllow* sa = symLine.master.SeamAllow()) {
      if (!LineShown(sa->line)) return false;
    } else if (const TLine* line = symLine.master.Line()) {
      if (Hidden(line->flags)) return false;
    }
  }
  return LineShown(symLine.axis);
}

bool IsVisible(const TChamfer& chamfer) { return RefIsShown(chamfer.first) && RefIsShown(chamfer.second); }
bool IsVisible(const TMark& mark) { return RefIsShown(mark.first) && RefIsShown(mark.second); }

// Calls RefIsShown, which calls back here for slots. Stopping at a slot source bounds the
// recursion to one level, and such a slot is reported as shown without looking at the source's own
// state.
bool IsVisible(const TSlot& slot) {
  // A slot on a slot is not made; guard the recursion all the same.
  if (slot.source.Kind() == kKindSlot) return true;
  return RefIsShown(slot.source);
}

bool IsVisible(const TSeamAllow& allowance) { return LineShown(allowance.line); }
bool IsVisible(const TPointRow& row) { return LineShown(row.line); }

// The axis decides first, then the master by kind. A master that is neither stitch mark, motif nor
// slot does not hide the element.
bool IsVisible(const TSymElem& elem) {
  if (!LineShown(elem.axis)) return false;
  if (const TDZ* mark = elem.master.StitchMark()) return !Hidden(mark->flags);
  if (const TMotif* motif = elem.master.Motif()) return !Hidden(motif->flags);
  if (const TSlot* slot = elem.master.Slot()) return IsVisible(*slot);
  return true;
}

// ---------------------------------------------------------------------------------------
// Hit predicates

bool HitsRect(const TBoxF& box, const TDZ& mark) {
  // The position is tested as well because a small box at the centre of a large circle touches no
  // part of its outline.
  return Touches(box, mark.points) || PtInRectF({mark.x, mark.y}, box);
}

// index is written only on a hit, so a caller's earlier value survives a false result.
bool HitsRect(const TPointRow& row, const TBoxF& box, int& index) {
  if (!IsVisible(row)) return false;
  for (size_t i = 0; i < row.points.size(); ++i) {
    if (PtInRectF(row.points[i], box)) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// Tests geometry only: hidden flags are not consulted for any kind, so a caller that cares about
// visibility has to check it separately.
bool HitsRect(const TBoxF& box, const TPieceElem& elem) {
  if (elem.element.Empty()) return false;
  switch (elem.element.Kind()) {
    case kKindStitchMark: return HitsRect(box, *elem.element.StitchMark());
    case kKindMotif: {
      const TMotif* m = elem.element.Motif();
      return ChainTouches(m->chain, box) || PtInRectF({m->x, m->y}, box);
    }
    // Goes through the points directly instead of calling the point-row overload, which would
    // return false for a row whose line is hidden.
    case kKindPointRow: {
      const TPointRow* row = elem.element.As<TPointRow>(kKindPointRow);
      return std::any_of(row->points.begin(), row->points.end(),
                         [&](TPointF p) { return PtInRectF(p, box); });
    }
    case kKindSlot: return Touches(box, elem.element.Slot()->points);
    case kKindSymElem: return ChainTouches(elem.element.As<TSymElem>(kKindSymElem)->chain, box);
    default: return false;
  }
}

bool HitsRect(const TSlot& slot, const TBoxF& box) { return IsVisible(slot) && Touches(box, slot.points); }

// With the picture at 10,10 and a size of 20 by 10, it spans 10..30 by 10..20; a box from 28,18 to
// 32,22 hits through its minimum corner.
bool PictureHitsRect(TPointF position, float width, float height, const TBoxF& box) {
  const TBoxF picture{position.x, position.y, position.x + width, position.y + height};
  return PtInRectF({box.x0, box.y0}, picture) || PtInRectF({box.x1, box.y1}, picture);
}

// ---------------------------------------------------------------------------------------
// Picks

TLine* PickInRect(int& index, TLine* lines, const TBoxF& box, uint32_t mask) {
  for (TLine* l = lines; l != nullptr; l = l->next) {
    if ((l->flags & mask) != 0) continue;
    if (const int end = TouchedSegmentEnd(box, l->points); end != 0) {
      index = end;
      return l;
    }
  }
  return nullptr;
}

TLine* PickOffsetInRect(int& index, TLine* lines, const TBoxF& box) {
  for (TLine* l = lines; l != nullptr; l = l->next) {
    if (Hidden(l->flags) || l->offset.empty()) continue;
    if (const int end = TouchedSegmentEnd(box, l->offset); end != 0) {
      index = end;
      return l;
    }
  }
  return nullptr;
}

namespace {

// How far the polyline passes from the box centre (the cursor).
float DistanceFromCentre(const TBoxF& box, std::span<const TPointF> points) {
  // The centre is kept apart from q because NearestOnPolyline takes q as the query point and hands
  // the nearest point back in it; the distance needs both.
  const TPointF centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  TPointF q = centre;
  NearestOnPolyline(q, points);
  return Distance(centre, q);
}

}  // namespace

const TLine* ShownCopyInRect(const TLine& line, const TBoxF& box, int& index, float* distance) {
  // Neighbouring sizes lie closer together than the pick box is wide: the copy drawn
  // nearest the cursor is the one under it.
  const TLine* best = nullptr;
  float bestDistance = 0;
  // Copies hang on the line through graded, not next, so this walk stays with the copies of one
  // line.
  for (const TLine* c = line.graded; c != nullptr; c = c->graded) {
    if (Hidden(c->flags)) continue;
    const int end = TouchedSegmentEnd(box, c->points);
    if (end == 0) continue;
    const float d = DistanceFromCentre(box, c->points);
    // bestDistance starts at 0, so the null test is what lets the first touching copy in. The
    // strict comparison keeps the earlier copy on a tie: distances 3, 1, 1 select the second.
    if (best == nullptr || d < bestDistance) {
      best = c;
      bestDistance = d;
      index = end;
    }
  }
  // Written even when no copy touched, and then it is 0, the value of a perfect hit. Test the
  // returned pointer before using the distance.
  if (distance != nullptr) *distance = bestDistance;
  return best;
}

// The hidden bit is taken out of mask because being hidden is the very condition here. With a mask
// of hidden and selected, a hidden unselected line qualifies and a hidden selected one does not.
bool SeenByShownCopies(const TLine& line, uint32_t mask) {
  return Hidden(line.flags) && (line.flags & mask & ~kFlagHidden) == 0;
}

// Picks the nearest in two stages: ShownCopyInRect finds the closest copy of one line, and this
// loop compares those winners across lines. index therefore refers to the winning copy's points,
// not to those of the returned line.
TLine* PickByShownCopy(int& index, TLine* lines, const TBoxF& box, uint32_t mask) {
  TLine* best = nullptr;
  float bestDistance = 0;
  for (TLine* l = lines; l != nullptr; l = l->next) {
    if (!SeenByShownCopies(*l, mask)) continue;
    int end = 0;
    float d = 0;
    if (ShownCopyInRect(*l, box, end, &d) == nullptr) continue;
    if (best == nullptr || d < bestDistance) {
      best = l;
      bestDistance = d;
      index = end;
    }
  }
  return best;
}

namespace {

// Applies the same flag condition as SeenByShownCopies to records other than lines. The first
// shown copy that satisfies hit ends the search; distances are not compared.
template <class T, class Hit>
bool CopyTouches(const T& r, uint32_t mask, const Hit& hit) {
  if (!Hidden(r.flags) || (r.flags & mask & ~kFlagHidden) != 0) return false;
  for (const T* c = r.graded; c != nullptr; c = c->graded)
    if (!Hidden(c->flags) && hit(*c)) return true;
  return false;
}

// Takes the first shown copy in graded order. A hidden record without a shown copy falls back to
// its own position, so the result is defined in either case.
template <class T>
TPointF PlaceShown(const T& r) {
  if (Hidden(r.flags))
    for (const T* c = r.graded; c != nullptr; c = c->graded)
      if (!Hidden(c->flags)) return {c->x, c->y};
  return {r.x, r.y};
}

// T selects the ShownCopyTouches overload, for stitch marks or motifs. Both are declared in the
// header, which is why they can be called ahead of their definitions.
template <class T>
T* FirstByShownCopy(T* list, const TBoxF& box, uint32_t mask) {
  for (T* r = list; r != nullptr; r = r->next)
    if (ShownCopyTouches(*r, box, mask)) return r;
  return nullptr;
}

}  // namespace

bool ShownCopyTouches(const TDZ& mark, const TBoxF& box, uint32_t mask) {
  return CopyTouches(mark, mask, [&](const TDZ& m) { return HitsRect(box, m); });
}

// Uses the same geometry test as the motif PickInRect, so a displayed copy can be caught by its
// shape or by its anchor, just as an ordinary motif can.
bool ShownCopyTouches(const TMotif& motif, const TBoxF& box, uint32_t mask) {
  return CopyTouches(motif, mask,
                     [&](const TMotif& m) { return ChainTouches(m.chain, box) || PtInRectF({m.x, m.y}, box); });
}

TPointF ShownPlace(const TDZ& mark) { return PlaceShown(mark); }
TPointF ShownPlace(const TMotif& motif) { return PlaceShown(motif); }

TDZ* PickByShownCopy(TDZ* marks, const TBoxF& box, uint32_t mask) { return FirstByShownCopy(marks, box, mask); }

TMotif* PickByShownCopy(TMotif* motifs, const TBoxF& box, uint32_t mask) { return FirstByShownCopy(motifs, box, mask); }

// mask alone decides what is skipped: with 0 even hidden marks can be picked. The label and notch
// picks below take no mask and pass over hidden records on their own.
TDZ* PickInRect(TDZ* marks, uint32_t mask, const TBoxF& box) {
  for (TDZ* m = marks; m != nullptr; m = m->next)
    if ((m->flags & mask) == 0 && HitsRect(box, *m)) return m;
  return nullptr;
}

TSizeLabel* PickInRect(TSizeLabel* labels, const TBoxF& box) {
  for (TSizeLabel* l = labels; l != nullptr; l = l->next)
    if (!Hidden(l->flags) && ChainTouches(l->chain, box)) return l;
  return nullptr;
}

TNotch* PickInRect(TNotch* notches, const TBoxF& box) {
  for (TNotch* n = notches; n != nullptr; n = n->next)
    if (!Hidden(n->flags) && Touches(box, n->points)) return n;
  return nullptr;
}

// The anchor counts besides the shape, so a motif can be picked at its position even where no
// stroke passes.
TMotif* PickInRect(TMotif* motifs, uint32_t mask, const TBoxF& box) {
  for (TMotif* m = motifs; m != nullptr; m = m->next)
    if ((m->flags & mask) == 0 && (ChainTouches(m->chain, box) || PtInRectF({m->x, m->y}, box)))
      return m;
  return nullptr;
}

TText* PickInRect(TText* texts, uint32_t mask, const TBoxF& box) {
  for (TText* t = texts; t != nullptr; t = t->next)
    if ((t->flags & mask) == 0 && (ChainTouches(t->chain, box) || PtInRectF({t->x, t->y}, box)))
      return t;
  return nullptr;
}

// Either the text or the line chain is enough for a hit. No flag is tested, so the caller decides
// whether dimensions may be picked at all.
TDim* PickInRect(TDim* dims, const TBoxF& box) {
  for (TDim* d = dims; d != nullptr; d = d->next)
    if (ChainTouches(d->textChain, box) || ChainTouches(d->lineChain, box)) return d;
  return nullptr;
}

TBasePoint* PickInRect(TBasePoint* basePoints, const TBoxF& box) {
  for (TBasePoint* b = basePoints; b != nullptr; b = b->next) {
    // A base point carries its hidden and selected bits in mode, not in a field called flags.
    if (Hidden(b->mode)) continue;
    if (ChainTouches(b->glyph, box) || ChainTouches(b->indexText, box) || PtInRectF({b->x, b->y}, box))
      return b;
  }
  return nullptr;
}

// An allowance is skipped when the line it belongs to is hidden, not by a flag of its own; index
// refers to the allowance's points.
TSeamAllow* PickInRect(int& index, TSeamAllow* allowances, const TBoxF& box) {
  for (TSeamAllow* s = allowances; s != nullptr; s = s->next) {
    if (!IsVisible(*s)) continue;
    if (const int end = TouchedSegmentEnd(box, s->points); end != 0) {
      index = end;
      return s;
    }
  }
  return nullptr;
}

TSymLine* PickInRect(int& index, TSymLine* symLines, const TBoxF& box) {
  for (TSymLine* s = symLines; s != nullptr; s = s->next) {
    if (!IsVisible(*s)) continue;
    if (const int end = TouchedSegmentEnd(box, s->points); end != 0) {
      index = end;
      return s;
    }
  }
  return nullptr;
}

// A mark depends on two references, and hiding either one takes it out of the pick even if its own
// polyline touches the box.
TMark* PickInRect(TMark* marks, const TBoxF& box) {
  for (TMark* m = marks; m != nullptr; m = m->next)
    if (IsVisible(*m) && Touches(box, m->points)) return m;
  return nullptr;
}

TChamfer* PickInRect(TChamfer* chamfers, const TBoxF& box) {
  for (TChamfer* c = chamfers; c != nullptr; c = c->next)
    if (IsVisible(*c) && Touches(box, c->points)) return c;
  return nullptr;
}

TSymElem* PickInRect(TSymElem* elems, const TBoxF& box) {
  for (TSymElem* e = elems; e != nullptr; e = e->next)
    if (IsVisible(*e) && ChainTouches(e->chain, box)) return e;
  return nullptr;
}

// Reports the index PolylineHitsRect writes, not the segment end it returns as the line picks do.
// It can name a vertex, so take the returned pointer, not a nonzero index, as the sign of a hit.
// Visibility is not tested.
TPieceSeg* PickInRect(int& index, TPieceSeg* segs, const TBoxF& box) {
  for (TPieceSeg* s = segs; s != nullptr; s = s->next) {
    int i = 0;
    if (Touches(box, s->working, i)) {
      index = i;
      return s;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Rubber-band selection

bool SelectInRect(TLine* lines, const TBoxF& box, int flag) {
  bool any = false;
  for (TLine* l = lines; l != nullptr; l = l->next) {
    if (Hidden(l->flags)) continue;
    // Touching needs one contact, containment needs each point inside. A line from inside the box
    // to outside it is therefore selected with a nonzero flag and left alone with 0.
    const bool hit = flag != 0 ? Touches(box, l->points)
                               : std::all_of(l->points.begin(), l->points.end(),
                                             [&](TPointF p) { return PtInRectF(p, box); });
    if (hit) {
      l->flags |= kFlagSelected;
      any = true;
    }
  }
  return any;
}

bool SelectInRect(TDZ* marks, const TBoxF& box, int flag) {
  bool any = false;
  for (TDZ* m = marks; m != nullptr; m = m->next) {
    if (Hidden(m->flags)) continue;
    if (flag != 0 ? Touches(box, m->points) : PtInRectF({m->x, m->y}, box)) {
      m->flags |= kFlagSelected;
      any = true;
    }
  }
  return any;
}

namespace {
// Common loop for motifs, texts and base points, which keep their flags, chain and anchor in
// different fields; the three accessors hide that difference.
template <class T, class FlagsOf, class ChainOf, class AnchorOf>
bool SelectChained(T* list, const TBoxF& box, int flag, FlagsOf flagsOf, ChainOf chainOf,
                   AnchorOf anchorOf) {
  bool any = false;
  for (T* r = list; r != nullptr; r = r->next) {
    // Has to be a reference: the selected bit is set through it, and a copy would leave the record
    // unchanged.
    uint32_t& flags = flagsOf(*r);
    if (Hidden(flags)) continue;
    if (flag != 0 ? ChainTouches(chainOf(*r), box) : PtInRectF(anchorOf(*r), box)) {
      flags |= kFlagSelected;
      any = true;
    }
  }
  return any;
}
}  // namespace

bool SelectInRect(TMotif* motifs, const TBoxF& box, int flag) {
  return SelectChained(
      motifs, box, flag, [](TMotif& m) -> uint32_t& { return m.flags; },
      [](TMotif& m) { return m.chain; }, [](TMotif& m) { return TPointF{m.x, m.y}; });
}

bool SelectInRect(TText* texts, const TBoxF& box, int flag) {
  return SelectChained(
      texts, box, flag, [](TText& t) -> uint32_t& { return t.flags; },
      [](TText& t) { return t.chain; }, [](TText& t) { return TPointF{t.x, t.y}; });
}

// Supplies mode as the flag word. Only the glyph chain is tested for touching; the index text,
// which PickInRect accepts, does not select the point here.
bool SelectInRect(TBasePoint* basePoints, const TBoxF& box, int flag) {
  return SelectChained(
      basePoints, box, flag, [](TBasePoint& b) -> uint32_t& { return b.mode; },
      [](TBasePoint& b) { return b.glyph; }, [](TBasePoint& b) { return TPointF{b.x, b.y}; });
}

bool ClearSelectionAll(TLine* lines) {
  bool any = false;
  for (TLine* l = lines; l != nullptr; l = l->next) {
    // The bit must be read before it is cleared on the next line. The loop does not stop at the
    // first selected record, because later ones need clearing too.
    any |= Selected(l->flags);
    l->flags &= ~kFlagSelected;
  }
  return any;
}

bool ClearSelectionAll(TDZ* marks) {
  bool any = false;
  for (TDZ* m = marks; m != nullptr; m = m->next) {
    any |= Selected(m->flags);
    m->flags &= ~kFlagSelected;
  }
  return any;
}

// ---------------------------------------------------------------------------------------
// Lookups

TLine* FindByEndPoint(TPointF p, TLine* lines, const TLine* excluded, int& end) {
  for (TLine* l = lines; l != nullptr; l = l->next) {
    // The empty test guards front() and back(), which are undefined on an empty vector.
    if (l == excluded || l->points.empty()) continue;
    // The start is tested first, so a closed line whose two ends both equal p reports 1.
    if (PtEqual(l->points.front(), p)) {
      end = 1;
      return l;
    }
    if (PtEqual(l->points.back(), p)) {
      end = 0;
      return l;
    }
  }
  return nullptr;
}

TPieceSeg* FindAtEnd(int& end, TPieceSeg* segs, TPointF p, const TPieceSeg* excluded) {
  for (TPieceSeg* s = segs; s != nullptr; s = s->next) {
    if (s == excluded || s->working.empty()) continue;
    // -1 stands for neither end. Only a 0 or 1 from EndAt counts as a match, and end is written
    // only then.
    int which = -1;
    EndAt(p, *s, which);
    if (which == 0 || which == 1) {
      end = which;
      return s;
    }
  }
  return nullptr;
}

TChamfer* FindAtLineEnds(int end1, TChamfer* chamfers, int end2, const void* line1,
                         const void* line2) {
  for (TChamfer* c = chamfers; c != nullptr; c = c->next) {
    // The end each reference of the chamfer uses: 1 the start, 0 the end.
    const int firstEnd = (c->flags & kChamferFirstOtherEnd) != 0 ? 0 : 1;
    // A clear bit means the start (1), a set bit the end (0), matching the values the caller
    // passes in end1 and end2.
    const int secondEnd = (c->flags & kChamferSecondOtherEnd) != 0 ? 0 : 1;
    // A null line matches nothing, so a caller can ask about one line by passing null for the
    // other, and an empty chamfer reference is not mistaken for it. For example, line1 with end1
    // of 1 matches a chamfer whose second record is that line and whose second bit is clear.
    auto uses = [&](const void* line, int end) {
      if (line == nullptr) return false;
      return (c->first.record == line && firstEnd == end) ||
             (c->second.record == line && secondEnd == end);
    };
    if (uses(line1, end1) || uses(line2, end2)) return c;
  }
  return nullptr;
}

TLineRef* MakeLineRefList(TLine* lines) {
  TLineRef* head = nullptr;
  TLineRef* tail = nullptr;
  for (TLine* l = lines; l != nullptr; l = l->next) {
    if (Hidden(l->flags)) continue;
    // NewLineRef stores the new node in the link it is given: head for the first node, the
    // previous node's next after that. This keeps list order without walking to the tail each
    // time.
    TLineRef* node = NewLineRef(tail == nullptr ? head : tail->next);
    node->line = l;
    tail = node;
  }
  return head;
}

TLineRef* PickLineRefPoint(TLineRef* refs, int flag, const TBoxF& box, int& index, bool& hit,
                           const std::unordered_set<const TLine*>* only) {
  hit = false;
  for (TLineRef* r = refs; r != nullptr; r = r->next) {
    // The null test comes first because the line is dereferenced below; a reference with no line
    // is passed over even when no set is given.
    if (r->line == nullptr || (only != nullptr && only->count(r->line) == 0)) continue;
    int i = 0;
    if (VertexHitsRect(i, *r->line, box, flag != 0)) {
      index = i;
      hit = true;
      return r;
    }
  }
  return nullptr;
}

TShared* FindAt(TShared* list, const TLine* line, float fraction) {
  for (TShared* s = list; s != nullptr; s = s->next) {
    if (s->line != line) continue;
    float lo = 0, hi = 0;
    RangeOf(*s, lo, hi);
    // Both comparisons are strict: a segment from 0.2 to 0.6 is found at 0.4 but not at 0.2 or
    // 0.6, so a joint between two neighbouring segments belongs to neither.
    if (lo < fraction && fraction < hi) return s;
  }
  return nullptr;
}

bool RangeIsFree(const TShared* list, const TLine* line, float a, float b) {
  // The cast gives the null pointer a type, since T cannot be deduced from a bare nullptr. Null
  // also means no record is left out.
  return RangeFree(list, [&](const TShared& s) { return s.line == line; }, static_cast<const TShared*>(nullptr), a, b);
}

// Meant for changing an existing segment: its present range is ignored, so the new range may
// overlap the old one. Without a segment there is no line to compare on, and the answer is true.
bool RangeIsFreeExcept(const TShared* list, const TShared* segment, float a, float b) {
  if (segment == nullptr) return true;
  const TLine* line = segment->line;
  return RangeFree(list, [&](const TShared& s) { return s.line == line; }, segment, a, b);
}

TFixDist* FindAt(TFixDist* list, const void* driven, float fraction) {
  for (TFixDist* r = list; r != nullptr; r = r->next) {
    if (r->driven.record != driven) continue;
    // Needed although RangeOf gives such a rule 0..1: the strict test below would miss fractions
    // of exactly 0 and 1.
    if (LeftOutOfGrading(*r) && fraction >= 0.0f && fraction <= 1.0f) return r;
    float lo = 0, hi = 0;
    RangeOf(*r, lo, hi);
    if (lo < fraction && fraction < hi) return r;
  }
  return nullptr;
}

bool RangeIsFree(const TFixDist* list, const void* driven, float a, float b) {
  // RangeFree uses the TFixDist overload of RangeOf here, so a rule left out of grading counts as
  // 0..1 and blocks a range such as 0.3..0.6 on the same driven element.
  return RangeFree(list, [&](const TFixDist& r) { return r.driven.record == driven; }, static_cast<const TFixDist*>(nullptr), a, b);
}

bool RangeIsFreeExcept(const TFixDist* list, const TFixDist* rule, float a, float b) {
  if (rule == nullptr) return true;
  const void* driven = rule->driven.record;
  return RangeFree(list, [&](const TFixDist& r) { return r.driven.record == driven; }, rule, a, b);
}

// Compares record addresses without looking at the kind, and covers outline segments, inner
// segments and piece elements. A null element is answered before the search, so empty references
// cannot count as uses of it.
bool NoneUses(const TPiece* pieces, const void* element) {
  if (element == nullptr) return true;
  for (const TPiece* p = pieces; p != nullptr; p = p->next) {
    for (const TPieceSeg* s = p->outlineSegs; s != nullptr; s = s->next)
      if (s->source.record == element) return false;
    for (const TPieceSeg* s = p->innerSegs; s != nullptr; s = s->next)
      if (s->source.record == element) return false;
    for (const TPieceElem* e = p->elems; e != nullptr; e = e->next)
      if (e->element.record == element) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Boxes

bool ListBox(const TLine* lines, TBoxF& box) {
  box = {};
  bool first = true;
  for (const TLine* l = lines; l != nullptr; l = l->next) {
    if (Hidden(l->flags)) continue;
    Extend(box, l->points, first);
  }
  // first is cleared by the first point added, so it also tells whether anything contributed.
  // Visible lines without points leave it set and the result false.
  return !first;
}

// first belongs to the caller, who sets it once and passes it on through several of these calls to
// gather lines, marks, motifs and texts into one box. Setting it again in between would discard
// the box so far.
void ExtendBoxAll(TBoxF& box, const TLine* lines, bool& first) {
  for (const TLine* l = lines; l != nullptr; l = l->next) Extend(box, l->points, first);
}
void ExtendBoxAll(TBoxF& box, const TDZ* marks, bool& first) {
  for (const TDZ* m = marks; m != nullptr; m = m->next) Extend(box, m->points, first);
}
void ExtendBoxAll(TBoxF& box, const TMotif* motifs, bool& first) {
  for (const TMotif* m = motifs; m != nullptr; m = m->next) ExtendByChain(box, m->chain, first);
}
void ExtendBoxAll(TBoxF& box, const TText* texts, bool& first) {
  for (const TText* t = texts; t != nullptr; t = t->next) ExtendByChain(box, t->chain, first);
}

void ExtendBoxBySegs(TBoxF& box, const TPieceSeg* segs, bool& first) {
  for (const TPieceSeg* s = segs; s != nullptr; s = s->next) {
    Extend(box, s->offset, first);
    Extend(box, s->working, first);
  }
}

// Uses the lines' vertices, not their rendered points. first starts anew inside, so the first
// vertex replaces whatever box held instead of extending it.
void LineRefListBox(TBoxF& box, const TLineRef* refs) {
  bool first = true;
  for (const TLineRef* r = refs; r != nullptr; r = r->next)
    if (r->line != nullptr) Extend(box, r->line->vertices, first);
}

void PreviewExtent(const TLine* lines, TBoxF& box, int& total, bool& first) {
  for (const TLine* l = lines; l != nullptr; l = l->next) {
    // Graded copies are not written to the preview (WritePreviewPoints), so not counted.
    if ((l->flags & kLineGradedCopy) != 0) continue;
    Extend(box, l->vertices, first);
    // Adds to total without resetting it, so the caller sets the starting value. Two counted lines
    // with 4 and 3 vertices add 5 + 4 = 9, and a line without vertices still adds 1.
    total += static_cast<int>(l->vertices.size()) + 1;
  }
}
