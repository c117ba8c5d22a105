/*
 * Walks the parts of a pattern, and for some operations its pieces, to change hidden and selected
 * bits, gather lines, measure areas and stitch marks, and move, turn or relabel elements. Nearly
 * everything goes through three small walkers: one visits the parts without stopping, one stops at
 * the first part that matches, and one visits a part's outline and inner lines. State lives in the
 * flag words of the records, so queries and changes share the same hidden test and differ mainly
 * in which lists they cover. The turning and mirroring code also relies on a current rotation held
 * outside the pattern, which has to be set before the calls that take no angle. The last group
 * answers whether a pointer kept from earlier still stands in one of the lists.
 */
#include "model/patternq.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "model/kindcopy.h"
#include "model/kindxform.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/piece.h"
#include "model/propagate.h"
#include "model/queries.h"
#include "model/series.h"
#include "model/text.h"

namespace {

bool Hidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }
void SetHidden(uint32_t& flags, bool hidden) {
  if (hidden) flags |= kFlagHidden;
  else flags &= ~kFlagHidden;
}

bool OfLayer(const TPart& part, int layer) { return part.Layer() == layer; }
bool VisibleOfLayer(const TPart& part, int layer) { return OfLayer(part, layer) && !Hidden(part.flags); }

// Calls f on the first part and then on every further part, in list order.
template <class Pattern, class F>
void ForEachPart(Pattern& pattern, F&& f) {
  f(pattern.first);
  // The next pointer is read after f returns, so f must not free or unlink the part it is given.
  // The walk cannot be stopped early; callers that are done return at once from f or test a
  // captured flag.
  for (auto* p = pattern.first.next; p != nullptr; p = p->next) f(*p);
}

// The first part (then the further ones) for which f returns true.
template <class F>
TPart* FindPart(TPattern& pattern, F&& f) {
  // Parts after the match are not visited, so whatever f stored in captured variables on its last
  // call belongs to the part returned. FindLinePart relies on this for its kind.
  if (f(pattern.first)) return &pattern.first;
  for (TPart* p = pattern.first.next; p != nullptr; p = p->next)
    if (f(*p)) return p;
  return nullptr;
}

template <class F>
void ForEachPartLine(TPart& part, F&& f) {
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) f(*l);
  for (TLine* l = part.innerLines; l != nullptr; l = l->next) f(*l);
}
template <class F>
void ForEachPartLine(const TPart& part, F&& f) {
  for (const TLine* l = part.outlineLines; l != nullptr; l = l->next) f(*l);
  for (const TLine* l = part.innerLines; l != nullptr; l = l->next) f(*l);
}

bool Touches(const TBoxF& box, const std::vector<TPointF>& points) {
  int index = 0;
  // Only hit or no hit matters here, so the segment index that PolylineHitsRect reports is
  // dropped.
  return PolylineHitsRect(box, points, index) != 0;
}

// Appends in constant time and keeps the order of collection. Both pointers must start as nullptr
// and be passed together for one list, because an empty tail is what marks the list as empty.
void AddRef(TLineRef*& list, TLineRef*& tail, TLine* line) {
  TLineRef* node = new TLineRef;
  node->line = line;
  if (tail == nullptr) list = node;
  else tail->next = node;
  tail = node;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Layers and visibility

bool HideLayer(TPattern& pattern, int layer) {
  bool any = false;
  for (TPart* p = pattern.first.next; p != nullptr; p = p->next) {
    // Parts already hidden are passed over, so the result tells whether this call changed
    // something: a second call in a row returns false.
    if (VisibleOfLayer(*p, layer)) {
      p->flags |= kFlagHidden;
      any = true;
    }
  }
  return any;
}

bool UnhideLayer(TPattern& pattern, int layer) {
  bool any = false;
  for (TPart* p = pattern.first.next; p != nullptr; p = p->next) {
    if (OfLayer(*p, layer) && Hidden(p->flags)) {
      p->flags &= ~kFlagHidden;
      any = true;
    }
  }
  return any;
}

void SetLayerHidden(TPattern& pattern, int layer, bool hidden) {
  // Unlike HideLayer and UnhideLayer, this walk starts at the first part and gives no report of
  // what changed.
  ForEachPart(pattern, [&](TPart& p) {
    if (OfLayer(p, layer)) SetHidden(p.flags, hidden);
  });
}

bool LayerIsEmpty(const TPattern& pattern, int layer) {
  bool empty = true;
  ForEachPart(pattern, [&](const TPart& p) {
    // Hidden parts are ignored, so a layer whose only filled parts are hidden counts as empty.
    if (VisibleOfLayer(p, layer) && !IsEmpty(p)) empty = false;
  });
  return empty;
}

void ShowAuxiliary(TPattern& pattern, bool show) {
  ForEachPart(pattern, [&](TPart& p) {
    for (TLine* l = p.innerLines; l != nullptr; l = l->next)
      if ((l->flags & kLineAuxiliary) != 0) SetHidden(l->flags, !show);
    // From here on no auxiliary bit is asked for: size labels, notches and base points all follow
    // the switch, whereas inner lines without the bit keep their state.
    for (TSizeLabel* s = p.sizeLabels; s != nullptr; s = s->next) SetHidden(s->flags, !show);
    for (TNotch* n = p.notches; n != nullptr; n = n->next) SetHidden(n->flags, !show);
    // A base point keeps its hidden bit in the mode word, so only that bit may change here and the
    // rest of the mode stays.
    for (TBasePoint* b = p.basePoints; b != nullptr; b = b->next) SetHidden(b->mode, !show);
  });
}

int CollectLineColours(const TPattern& pattern, std::array<uint32_t, kLineColourCount>& colours,
                       std::array<int32_t, kLineColourCount>& shown) {
  int n = 0;
  ForEachPart(pattern, [&](const TPart& p) {
    ForEachPartLine(p, [&](const TLine& l) {
      // This test must come before the writes below: once the arrays are full, further lines are
      // skipped rather than stored past the end.
      if (n >= kLineColourCount) return;
      // Only the first n entries have been filled, so the search stops there; what the caller's
      // arrays held before is not taken for a colour. Entries from n on are left untouched.
      if (std::find(colours.begin(), colours.begin() + n, l.colour) != colours.begin() + n) return;
      colours[n] = l.colour;
      // Set only when a colour is first met. If a red line is visible and a later red one is
      // hidden, red stays at 1.
      shown[n] = Hidden(l.flags) ? 0 : 1;
      ++n;
    });
  });
  return n;
}

bool ShowLinesByColour(TPattern& pattern, std::span<const uint32_t> colours,
                       std::span<const int32_t> on) {
  // Bounds the index for both spans, so lists of unequal length are allowed: 9 colours with 5
  // switches use the first 5 pairs.
  const std::size_t n =
      std::min({colours.size(), on.size(), static_cast<std::size_t>(kLineColourCount)});
  bool any = false;
  ForEachPart(pattern, [&](TPart& p) {
    ForEachPartLine(p, [&](TLine& l) {
      for (std::size_t k = 0; k < n; ++k) {
        if (l.colour != colours[k]) continue;
        SetHidden(l.flags, on[k] == 0);
        // Set on a match even when the line was already in the wanted state, so true means that a
        // colour was found, not that something changed.
        any = true;
        // If a colour is listed twice, the earlier entry decides and the later one has no effect.
        break;
      }
    });
  });
  return any;
}

bool HideLinesOfColour(TPattern& pattern, uint32_t colour) {
  bool any = false;
  ForEachPart(pattern, [&](TPart& p) {
    // Lines of a hidden part keep their own state, so they come back unchanged when the part is
    // shown again.
    if (Hidden(p.flags)) return;
    ForEachPartLine(p, [&](TLine& l) {
      if (l.colour != colour || Hidden(l.flags)) return;
      l.flags |= kFlagHidden;
      any = true;
    });
  });
  return any;
}

void ShowBasePointElements(TPattern& pattern, const TBasePoint* basePoint, int mode) {
  // Mode 0 hides what does not hang on the base point, any other mode what does.
  auto apply = [&](uint32_t& flags, const TBasePoint* on) {
    // With a null basePoint, the elements that hang on no base point are the ones that match.
    const bool hangs = on == basePoint;
    // The bit is overwritten in both directions, so an element hidden earlier for another reason
    // can become visible. In mode 0 a hanging element gets hidden = false and the others true; in
    // mode 1 it is the other way round.
    SetHidden(flags, mode == 0 ? !hangs : hangs);
  };
  ForEachPart(pattern, [&](TPart& p) {
    ForEachPartLine(p, [&](TLine& l) { apply(l.flags, l.basePoint); });
    for (TDZ* m = p.stitchMarks; m != nullptr; m = m->next) apply(m->flags, m->basePoint);
    for (TMotif* m = p.motifs; m != nullptr; m = m->next) apply(m->flags, m->basePoint);
  });
}

bool BasePointInUse(const TPattern& pattern, const TBasePoint* basePoint, int& lines,
                    int& stitchMarks, int& motifs, int& shared) {
  // The counts are zeroed before the null test, so the caller can read them even after the early
  // return.
  lines = stitchMarks = motifs = shared = 0;
  // Without this test a null pointer would match every element that has no base point and report
  // it as in use.
  if (basePoint == nullptr) return false;
  ForEachPart(pattern, [&](const TPart& p) {
    // The comparison yields 0 or 1, which is added to the count. Hidden parts and lines count as
    // well, since they still name the base point.
    ForEachPartLine(p, [&](const TLine& l) { lines += l.basePoint == basePoint; });
    for (const TDZ* m = p.stitchMarks; m != nullptr; m = m->next) stitchMarks += m->basePoint == basePoint;
    for (const TMotif* m = p.motifs; m != nullptr; m = m->next) motifs += m->basePoint == basePoint;
    for (const TShared* s = p.shared; s != nullptr; s = s->next) shared += s->basePoint == basePoint;
  });
  return lines > 0 || stitchMarks > 0 || motifs > 0 || shared > 0;
}

// ---------------------------------------------------------------------------------------
// Selection

bool ClearLayerSelection(TPattern& pattern, int layer) {
  bool any = false;
  ForEachPart(pattern, [&](TPart& p) {
    // The compound assignment always evaluates its right side, so the selection is cleared on
    // later parts even after any has become true. A short-circuit form with any on the left would
    // skip them.
    if (OfLayer(p, layer)) any |= ClearSelection(p);
  });
  return any;
}

TPart* FindSelectedPart(TPattern& pattern, uint32_t filter, int layer) {
  return FindPart(pattern, [&](const TPart& p) {
    return VisibleOfLayer(p, layer) && AnySelected(p, filter);
  });
}

TPart* FindSelectedLayerPart(TPattern& pattern, int layer) {
  return FindPart(pattern, [&](const TPart& p) {
    return VisibleOfLayer(p, layer) && (p.flags & kFlagSelected) != 0;
  });
}

bool SelectInRect(TPattern& pattern, const TBoxF& box, bool touch, int layer, uint32_t filter) {
  const int flag = touch ? 1 : 0;
  bool any = false;
  ForEachPart(pattern, [&](TPart& p) {
    if (!VisibleOfLayer(p, layer)) return;
    // Each list is tested on its own bit and the call always runs, so one pass can select elements
    // of several kinds on several parts.
    if ((filter & kHitLines) != 0) any |= SelectInRect(p.innerLines, box, flag);
    if ((filter & kHitStitchMarks) != 0) any |= SelectInRect(p.stitchMarks, box, flag);
    if ((filter & kHitMotifs) != 0) any |= SelectInRect(p.motifs, box, flag);
    if ((filter & kHitTexts) != 0) any |= SelectInRect(p.texts, box, flag);
    if ((filter & kHitBasePoints) != 0) any |= SelectInRect(p.basePoints, box, flag);
  });
  return any;
}

TPolyline* SelectedOutlines(const TPattern& pattern, int layer) {
  TPolyline* chain = nullptr;
  ForEachPart(pattern, [&](const TPart& p) {
    if (OfLayer(p, layer) && (p.flags & kFlagSelected) != 0)
      AppendToChain(chain, NewPolyline(p.outline));
  });
  return chain;
}

TPolyline* MirrorSelectedLines(const TPattern& pattern, int layer, const TLine& axis) {
  if (axis.points.empty()) return nullptr;
  const TPointF a = axis.points.front();
  const float angle = SegmentAngle(a, axis.points.back());
  TPolyline* chain = nullptr;
  ForEachPart(pattern, [&](const TPart& p) {
    if (!VisibleOfLayer(p, layer)) return;
    ForEachPartLine(p, [&](const TLine& l) {
      if ((l.flags & kFlagSelected) == 0) return;
      // Works on a copy; the line in the pattern keeps its points.
      TPolyline* node = NewPolyline(l.points);
      // Mirroring about a slanted axis takes three steps around its first point: turn by minus the
      // axis's angle, mirror there, turn back. For an axis at 30 the rotations are -30 and then
      // 30. RotatePoints takes no angle and uses the current rotation, so it must be set before
      // each turn; it is left at angle afterwards.
      SetCurrentRotation(-angle);
      RotatePoints(a, node->points);
      MirrorPoints(a, node->points, 1);
      SetCurrentRotation(angle);
      RotatePoints(a, node->points);
      AppendToChain(chain, node);
    });
  });
  return chain;
}

// ---------------------------------------------------------------------------------------
// Lists and look-ups

TLineRef* CollectLinesInRect(TPattern& pattern, const TBoxF& box, int layer) {
  TLineRef* list = nullptr;
  TLineRef* tail = nullptr;
  ForEachPart(pattern, [&](TPart& p) {
    if (!VisibleOfLayer(p, layer)) return;
    bool outlineHit = false;
    // This pass only decides whether the outline is hit. The lines are added in a second pass,
    // because a hit on the last line must bring in the ones before it too, and the outline is
    // taken whole or not at all.
    for (const TLine* l = p.outlineLines; l != nullptr && !outlineHit; l = l->next)
      outlineHit = !Hidden(l->flags) && Touches(box, l->points);
    if (outlineHit)
      for (TLine* l = p.outlineLines; l != nullptr; l = l->next) AddRef(list, tail, l);
    // Inner and graded lines are taken one by one, each on its own visibility and its own touch.
    for (TLine* list2 : {p.innerLines, p.gradedLines})
      for (TLine* l = list2; l != nullptr; l = l->next)
        if (!Hidden(l->flags) && Touches(box, l->points)) AddRef(list, tail, l);
  });
  return list;
}

TLineRef* CollectLayerLines(TPattern& pattern, int layer) {
  TLineRef* list = nullptr;
  TLineRef* tail = nullptr;
  ForEachPart(pattern, [&](TPart& p) {
    if (!VisibleOfLayer(p, layer)) return;
    // Outline lines are added without a look at their hidden bit, so the outline comes out
    // complete.
    for (TLine* l = p.outlineLines; l != nullptr; l = l->next) AddRef(list, tail, l);
    for (TLine* list2 : {p.innerLines, p.gradedLines})
      for (TLine* l = list2; l != nullptr; l = l->next)
        if (!Hidden(l->flags)) AddRef(list, tail, l);
  });
  return list;
}

TPart* FindLinePart(TPattern& pattern, const TLine* line, int& kind) {
  // Zero doubles as the sign for not found: the predicate below sets a kind on a match and returns
  // kind != 0 to stop the search. Graded lines are not searched, so a graded line gives nullptr
  // and 0.
  kind = 0;
  if (line == nullptr) return nullptr;
  auto holds = [line](const TLine* list) {
    for (; list != nullptr; list = list->next)
      if (list == line) return true;
    return false;
  };
  return FindPart(pattern, [&](const TPart& p) {
    if (holds(p.outlineLines)) kind = kKindOutlineLine;
    else if (holds(p.innerLines)) kind = kKindInnerLine;
    return kind != 0;
  });
}

float AverageStitchDiameter(const TPattern& pattern) {
  // Summed in double so that many marks do not lose the small ones; the mean is a float.
  double sum = 0;
  int count = 0;
  ForEachPart(pattern, [&](const TPart& p) {
    // Only the part's hidden bit counts; a mark that is itself hidden still enters the mean.
    if (Hidden(p.flags)) return;
    for (const TDZ* m = p.stitchMarks; m != nullptr; m = m->next) {
      sum += m->diameter;
      ++count;
    }
  });
  // Avoids dividing by zero when no mark was met.
  if (count == 0) return 0.0f;
  return FiniteOr(static_cast<float>(sum / count), 0.0f);
}

float LayerArea(const TPattern& pattern, int layer, int size) {
  float total = 0;
  std::vector<TPointF> sized;
  for (const TPart* p = pattern.first.next; p != nullptr; p = p->next) {
    if (!VisibleOfLayer(*p, layer)) continue;
    // The field stores the quantity less one: a stored 0 means 1 and a stored 3 means 4, so a part
    // that never had it set still counts once.
    const int quantity = static_cast<int>((p->flags & kPartPieceCountMask) >> kPartPieceCountShift) + 1;
    SeamOutlineAtSize(*p, size, sized);
    // Fewer than three points enclose no area, so the part's own outline is measured instead of
    // adding nothing.
    const std::vector<TPointF>& outline = sized.size() >= 3 ? sized : p->outline;
    total += PolygonAreaScan(outline) * static_cast<float>(quantity);
  }
  return FiniteOr(total, 0.0f);
}

// ---------------------------------------------------------------------------------------
// Changes

bool ApplyCutFlags(TPattern& pattern, int layer, uint32_t flags) {
  bool changed = false;
  ForEachPart(pattern, [&](TPart& p) {
    // The call stands on the left of the || so that it runs for every visible part; with changed
    // first, parts after the first change would be skipped. The piece loop below follows the same
    // order.
    if (VisibleOfLayer(p, layer)) changed = ApplyCutFlags(flags, p) || changed;
  });
  if (layer == 3)
    for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next)
      changed = ApplyCutFlags(*piece, flags) || changed;
  // The modified flag is only ever raised here; a call that changes nothing leaves an earlier 1 in
  // place.
  if (changed) pattern.modified = 1;
  return changed;
}

bool CommitChangedLines(TPattern& pattern, int layer) {
  bool any = false;
  ForEachPart(pattern, [&](TPart& p) {
    // A negative layer switches off both tests, so hidden parts are processed too.
    if (layer >= 0 && !VisibleOfLayer(p, layer)) return;
    for (TLine* list : {p.gradedLines, p.outlineLines, p.innerLines}) {
      for (TLine* l = list; l != nullptr; l = l->next) {
        if ((l->flags & kLineChanged) == 0) continue;
        // The flag is taken off before LineChanged runs, so this statement does not wipe a mark
        // that the call may set on the line.
        l->flags &= ~kLineChanged;
        LineChanged(p, *l, pattern.pieces);
        any = true;
      }
    }
  });
  return any;
}

void MoveFirstPart(TPattern& pattern, TPointF offset) {
  TPart& part = pattern.first;
  // Takes the coordinates by reference, since these records keep x and y as separate fields; the
  // lists given to MoveAll are moved as a whole.
  auto shift = [&](float& x, float& y) {
    x += offset.x;
    y += offset.y;
  };
  MoveAll(part.innerLines, offset);
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) shift(m->x, m->y);
  for (TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next) shift(s->x, s->y);
  MoveAll(part.motifs, offset);
  for (TText* t = part.texts; t != nullptr; t = t->next) shift(t->x, t->y);
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) shift(b->x, b->y);
  // Of the pieces only the size labels and texts are shifted; further parts of the pattern are not
  // touched at all.
  for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) {
    for (TSizeLabel* s = piece->sizeLabels; s != nullptr; s = s->next) shift(s->x, s->y);
    for (TText* t = piece->texts; t != nullptr; t = t->next) shift(t->x, t->y);
  }
}

void RotateFirstPart(TPattern& pattern, TPointF centre, float angle) {
  TPart& part = pattern.first;
  // Turning a text takes two steps, its place about centre and then its own angle. The angle is
  // added without wrapping, so repeated turns accumulate.
  auto turnTexts = [&](TText* texts) {
    RotateAll(centre, texts, angle);
    for (TText* t = texts; t != nullptr; t = t->next) t->angle += angle;
  };
  // RotateVertices and the RotateAll forms without an angle argument turn by the current rotation,
  // so it has to be in place before the loop below.
  SetCurrentRotation(angle);
  for (TLine* l = part.innerLines; l != nullptr; l = l->next) RotateVertices(centre, l->vertices);
  RotateAll(part.stitchMarks, centre);
  RotateAll(centre, part.sizeLabels, angle);
  // Set again because the motif call takes no angle; it then does not depend on what the calls in
  // between did to the current rotation.
  SetCurrentRotation(angle);
  RotateAll(centre, part.motifs);
  turnTexts(part.texts);
  RotateAll(centre, part.basePoints, angle);
  for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) {
    RotateAll(centre, piece->sizeLabels, angle);
    turnTexts(piece->texts);
  }
  // Leaves the current rotation at angle for whatever runs next, whichever of the calls above came
  // last.
  SetCurrentRotation(angle);
}

void RelabelParts(TPattern& pattern, TPointF size) {
  // Built once from the series, as the name is the same for every part.
  const std::string name = SizedName(pattern.series);
  ForEachPart(pattern, [&](TPart& p) { ResizeSizeLabels(p, name, size); });
}

void RelayoutSizeNames(TPattern& pattern) {
  const TSizeSeries& series = pattern.series;
  const std::string name = SizedName(series);
  auto relayout = [&](TSizeLabel* labels, TText* texts) {
    for (TSizeLabel* l = labels; l != nullptr; l = l->next) Layout(*l, name);
    // Other texts do not depend on the series and keep their layout: one reading "Size ##" is laid
    // out again, one reading "Left" is not.
    for (TText* t = texts; t != nullptr; t = t->next)
      if (t->text.find("##") != std::string::npos) Layout(&series, *t);
  };
  ForEachPart(pattern, [&](TPart& p) { relayout(p.sizeLabels, p.texts); });
  for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) relayout(piece->sizeLabels, piece->texts);
}

// ---------------------------------------------------------------------------------------
// Records held between clicks

namespace {

template <class T>
bool Listed(const T* head, const void* record) {
  // The cast only gives the address the list's type for the comparison; the kind in the reference
  // has to have chosen the matching list first. A negative index means not in the list.
  return IndexInList(head, static_cast<const T*>(record)) >= 0;
}

// Works as a range test, so the line kinds must keep consecutive values; the seam offset copy, 23,
// is the upper end.
bool IsLineKind(uint8_t kind) { return kind >= kKindLine && kind <= kKindLineOffset; }

// Expects a non-null record, which the pattern-wide overload checks before it comes here. Kinds
// that pieces do not keep end in the default and give false.
bool HoldsRecord(const TPiece& piece, const TElemRef& ref) {
  const void* r = ref.record;
  switch (ref.Kind()) {
    case kKindPieceSeg: return Listed(piece.outlineSegs, r) || Listed(piece.innerSegs, r);
    case kKindPieceElem: return Listed(piece.elems, r);
    case kKindSizeLabel: return Listed(piece.sizeLabels, r);
    case kKindText: return Listed(piece.texts, r);
    case kKindSlot: return Listed(piece.slots, r);
    case kKindMark: return Listed(piece.marks, r);
    case kKindChamfer: return Listed(piece.chamfers, r);
    default: return false;
  }
}

}  // namespace

bool HoldsPart(const TPattern& pattern, const TPart* part) {
  // The first part is a member of the pattern and not a node of the list, so its address is
  // compared separately.
  return part != nullptr && (part == &pattern.first || Listed(pattern.first.next, part));
}

bool HoldsRecord(const TPart& part, const TElemRef& ref) {
  const void* r = ref.record;
  if (r == nullptr) return false;
  const uint8_t kind = ref.Kind();
  // All three lists are searched whatever the exact line kind, because a reference may carry the
  // general kind 20, which does not say which list the line is in.
  if (IsLineKind(kind))
    return Listed(part.outlineLines, r) || Listed(part.innerLines, r) || Listed(part.gradedLines, r);
  switch (kind) {
    case kKindStitchMark: return Listed(part.stitchMarks, r) || Listed(part.gradedStitchMarks, r);
    case kKindSizeLabel: return Listed(part.sizeLabels, r);
    case kKindNotch: return Listed(part.notches, r);
    case kKindMotif: return Listed(part.motifs, r) || Listed(part.gradedMotifs, r);
    case kKindText: return Listed(part.texts, r);
    case kKindDim: return Listed(part.dims, r);
    case kKindBasePoint: return Listed(part.basePoints, r);
    case kKindPointRow: return Listed(part.pointRows, r);
    case kKindSeamAllow: return Listed(part.seamAllows, r);
    case kKindSymLine: return Listed(part.symLines, r);
    case kKindSlot: return Listed(part.slots, r);
    case kKindMark: return Listed(part.marks, r);
    case kKindChamfer: return Listed(part.chamfers, r);
    case kKindSymElem: return Listed(part.symElems, r);
    default: return false;
  }
}

bool HoldsRecord(const TPattern& pattern, const TElemRef& ref) {
  if (ref.record == nullptr) return false;
  bool held = false;
  // The walk cannot stop, so once the record is found the || skips the list searches for the
  // remaining parts.
  ForEachPart(pattern, [&](const TPart& p) { held = held || HoldsRecord(p, ref); });
  for (const TPiece* piece = pattern.pieces; piece != nullptr && !held; piece = piece->next)
    held = HoldsRecord(*piece, ref);
  return held;
}

bool HoldsLine(const TPattern& pattern, const TLine* line) {
  // The cast is there only because TElemRef takes a non-const pointer. A null line gives false
  // through the test in HoldsRecord, and the piece search adds nothing, as pieces have no case for
  // a line kind.
  return HoldsRecord(pattern, TElemRef(const_cast<TLine*>(line), kKindLine));
}

// Suited to asking about many lines after one walk. The set is a snapshot: it has to be built
// again after lines are added or freed, or parts are hidden or change layer.
std::unordered_set<const TLine*> LinesShownOnLayer(const TPattern& pattern, int layer) {
  std::unordered_set<const TLine*> set;
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next) {
    // ShowsLineOnLayer repeats this test and the three lists below; a change to one must be made
    // in the other for their answers to agree. A line's own hidden bit is not looked at in either.
    if ((p->flags & kFlagHidden) != 0 || p->Layer() != layer) continue;
    for (const TLine* list : {p->outlineLines, p->innerLines, p->gradedLines})
      for (const TLine* l = list; l != nullptr; l = l->next) set.insert(l);
  }
  return set;
}

bool ShowsLineOnLayer(const TPattern& pattern, const TLine* line, int layer) {
  // Answers for a single line without building a set, and stops at the first match.
  if (line == nullptr) return false;
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next) {
    if ((p->flags & kFlagHidden) != 0 || p->Layer() != layer) continue;
    for (const TLine* list : {p->outlineLines, p->innerLines, p->gradedLines})
      for (const TLine* l = list; l != nullptr; l = l->next)
        if (l == line) return true;
  }
  return false;
}
