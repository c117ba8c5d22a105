/*
 * Works on the records of one part, and moves records between two parts or copies a part whole. A
 * part holds its elements in singly linked lists, and the bit-31 flag on each record tells the
 * selection functions, the transforms and the copies which records to act on. Conversions and
 * joins first remove or re-seat what refers to a record, then change the lists. TMerge moves
 * records to another part and notes their addresses, and its later steps decide from those
 * addresses what follows, what is dropped and which links are cut. Clone uses a map from old to
 * new addresses in the same spirit.
 */
#include "model/merge.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/intersect.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "model/carry.h"
#include "model/cascade.h"
#include "model/copy.h"
#include "model/elements.h"
#include "model/file/readfinish.h"
#include "model/file/xie.h"
#include "model/kindcopy.h"
#include "model/kindxform.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/propagate.h"
#include "model/split.h"
#include "model/stitchmark.h"
#include "model/stretch.h"
#include "model/text.h"

namespace {

bool Hidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }
bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }

// Sets bit 31 on every record with neither bit 28 nor bit 31; true when any was set.
template <class T, class FlagsOf>
bool SelectVisible(T* list, FlagsOf flagsOf) {
  bool any = false;
  for (T* r = list; r != nullptr; r = r->next) {
    uint32_t& f = flagsOf(*r);
    // A record that is already selected is passed over and does not count, so selecting a second
    // time returns false and a caller can tell that nothing changed.
    if ((f & (kFlagHidden | kFlagSelected)) != 0) continue;
    f |= kFlagSelected;
    any = true;
  }
  return any;
}

// Base points keep their hidden and selected bits in mode instead of flags. This accessor and its
// specialisation let SelectVisible and ClearBit31 serve every record type.
template <class T>
uint32_t& FlagsOf(T& r) { return r.flags; }
template <>
uint32_t& FlagsOf<TBasePoint>(TBasePoint& r) { return r.mode; }

template <class T>
bool SelectVisible(T* list) { return SelectVisible(list, [](T& r) -> uint32_t& { return FlagsOf(r); }); }

// Tells whether any record was selected before the call. The loop has no early way out because
// every record has to be cleared, not just the first one found.
template <class T>
bool ClearBit31(T* list) {
  bool any = false;
  for (T* r = list; r != nullptr; r = r->next) {
    uint32_t& f = FlagsOf(*r);
    any |= Selected(f);
    f &= ~kFlagSelected;
  }
  return any;
}

template <class T>
bool AnyBit31(const T* list) {
  for (const T* r = list; r != nullptr; r = r->next)
    if (Selected(r->flags)) return true;
  return false;
}

// The result reports a real change in some flag word: hiding records that are all hidden already
// gives false. Selected records are left as they are in both directions.
template <class T>
bool HideOrShowUnselected(T* list, bool hide) {
  bool any = false;
  for (T* r = list; r != nullptr; r = r->next) {
    if (Selected(r->flags)) continue;
    const uint32_t before = r->flags;
    if (hide) r->flags |= kFlagHidden;
    else r->flags &= ~kFlagHidden;
    any |= before != r->flags;
  }
  return any;
}

template <class T>
bool HideSelectedIn(T* list) {
  bool any = false;
  for (T* r = list; r != nullptr; r = r->next) {
    // A record that is both selected and hidden is skipped whole, so it keeps its selected bit and
    // does not count as a change.
    if (!Selected(r->flags) || Hidden(r->flags)) continue;
    // Hiding also deselects, so later moves, rotations or copies do not act on an element the user
    // can no longer see.
    r->flags = (r->flags | kFlagHidden) & ~kFlagSelected;
    any = true;
  }
  return any;
}

// Records keep their place as two loose floats, so they are packed into a one-point span and go
// through the same quarter turn as chains do. Position and shape then turn alike.
void TurnQuarter(TPointF centre, float& x, float& y) {
  TPointF p{x, y};
  RotatePoints90(centre, std::span<TPointF>(&p, 1));
  x = p.x;
  y = p.y;
}

// Flag 1 reflects y about the centre, any other value reflects x. With centre.y = 10, y = 4
// becomes 2 * 10 - 4 = 16, and a second call brings back 4.
void MirrorXY(TPointF centre, float& x, float& y, int flag) {
  if (flag == 1) y = 2 * centre.y - y;
  else x = 2 * centre.x - x;
}

void ExtendPt(TBoxF& box, bool& first, TPointF p) {
  // The first point replaces the box outright, so whatever the box held before never counts as a
  // corner. The caller also reads first afterwards to learn whether any point came at all.
  if (first) {
    box = {p.x, p.y, p.x, p.y};
    first = false;
    return;
  }
  box.x0 = std::min(box.x0, p.x);
  box.y0 = std::min(box.y0, p.y);
  box.x1 = std::max(box.x1, p.x);
  box.y1 = std::max(box.y1, p.y);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Selection and visibility

bool SelectLines(TPart& part) { return SelectVisible(part.innerLines); }
bool SelectStitchMarks(TPart& part) { return SelectVisible(part.stitchMarks); }
bool SelectMotifs(TPart& part) { return SelectVisible(part.motifs); }
bool SelectTexts(TPart& part) { return SelectVisible(part.texts); }
bool SelectBasePoints(TPart& part) { return SelectVisible(part.basePoints); }

bool SelectAll(TPart& part) {
  bool any = SelectLines(part);
  // Each call is a statement of its own with |=, since a chain of || would stop at the first list
  // that reports a change and leave the others unselected.
  any |= SelectStitchMarks(part);
  any |= SelectMotifs(part);
  any |= SelectTexts(part);
  any |= SelectBasePoints(part);
  return any;
}

// Reaches further than SelectAll: the part's own flag, the outline lines and the graded copies are
// cleared too, so no selected bit stays on a record that SelectAll would not have set.
bool ClearSelection(TPart& part) {
  bool any = Selected(part.flags);
  part.flags &= ~kFlagSelected;
  any |= ClearBit31(part.gradedLines);
  any |= ClearBit31(part.outlineLines);
  any |= ClearBit31(part.innerLines);
  any |= ClearBit31(part.gradedStitchMarks);
  any |= ClearBit31(part.stitchMarks);
  any |= ClearBit31(part.gradedMotifs);
  any |= ClearBit31(part.motifs);
  any |= ClearBit31(part.texts);
  any |= ClearBit31(part.basePoints);
  return any;
}

// The filter is a set of bits, one for each list tested below, and 0 gives false. Base points and
// outline lines are not looked at, so a selection made of those alone also gives false.
bool AnySelected(const TPart& part, uint32_t filter) {
  if ((filter & 0x10000u) != 0 && AnyBit31(part.innerLines)) return true;
  if ((filter & 0x1u) != 0 && AnyBit31(part.stitchMarks)) return true;
  if ((filter & 0x8u) != 0 && AnyBit31(part.motifs)) return true;
  if ((filter & 0x10u) != 0 && AnyBit31(part.texts)) return true;
  return false;
}

// Outline lines and base points take no part in hiding or showing here, nor in HideSelected.
bool SetUnselectedHidden(TPart& part, bool hide) {
  bool any = HideOrShowUnselected(part.innerLines, hide);
  any |= HideOrShowUnselected(part.stitchMarks, hide);
  any |= HideOrShowUnselected(part.motifs, hide);
  any |= HideOrShowUnselected(part.texts, hide);
  return any;
}

bool HideSelected(TPart& part) {
  bool any = HideSelectedIn(part.innerLines);
  any |= HideSelectedIn(part.stitchMarks);
  any |= HideSelectedIn(part.motifs);
  any |= HideSelectedIn(part.texts);
  return any;
}

// ---------------------------------------------------------------------------------------
// Transforming the selection

void MoveSelected(TPointF v, TPart& part) {
  MoveSelected(part.innerLines, v);
  MoveSelected(part.stitchMarks, v);
  MoveSelected(part.motifs, v);
  MoveSelected(part.basePoints, v);
  // Texts are shifted in place by their anchor. The other lists go through their own MoveSelected
  // overloads.
  for (TText* t = part.texts; t != nullptr; t = t->next)
    if (Selected(t->flags)) {
      t->x += v.x;
      t->y += v.y;
    }
}

void RotateSelected(TPointF centre, TPart& part, float angle) {
  // The rotation is set first because most of the calls below take only a centre and no angle, so
  // they depend on the current rotation. Moving this line down would turn those elements by
  // whatever angle was set last.
  SetCurrentRotation(angle);
  RotateSelected(centre, part.innerLines);
  RotateSelected(part.stitchMarks, centre);
  RotateSelected(centre, part.motifs);
  RotateSelected(part.texts, centre);
  RotateSelected(part.basePoints, centre, angle);
}

// Turns by a quarter without going through SetCurrentRotation. Only control points, positions,
// chains and angles change here; points derived from them, such as a line's course or a mark's
// outline, are left for a later rebuild, as RebuildSelected does.
void RotateSelected90(TPointF centre, TPart& part) {
  for (TLine* l = part.innerLines; l != nullptr; l = l->next)
    if (Selected(l->flags)) RotateVertices90(centre, l->vertices);
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
    if (Selected(m->flags)) TurnQuarter(centre, m->x, m->y);
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) {
    if (!Selected(m->flags)) continue;
    TurnQuarter(centre, m->x, m->y);
    // A motif's chain holds absolute coordinates, so it has to turn about the same centre as the
    // motif's own point or the shape would come away from it.
    for (TPolyline* n = m->chain; n != nullptr; n = n->next) RotatePoints90(centre, n->points);
  }
  for (TText* t = part.texts; t != nullptr; t = t->next) {
    if (!Selected(t->flags)) continue;
    TurnQuarter(centre, t->x, t->y);
    t->angle = AddQuarterTurn(t->angle);
  }
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) {
    if (!Selected(b->mode)) continue;
    TurnQuarter(centre, b->x, b->y);
    b->angle = AddQuarterTurn(b->angle);
  }
}

void MirrorSelected(TPointF p, TPart& part, int flag) {
  // Brings every value other than 1 down to 0, so the vertex and chain helpers and the branches
  // below all agree on which axis is mirrored.
  flag = flag == 1 ? 1 : 0;
  constexpr float kPiF = 3.1415927f;
  constexpr float kTwoPiF = 6.2831855f;
  auto angleOf = [&](float a) { return flag == 1 ? kPiF - a : kTwoPiF - a; };
  for (TLine* l = part.innerLines; l != nullptr; l = l->next) {
    if (!Selected(l->flags)) continue;
    MirrorVertices(p, l->vertices, flag);
    // A reflection swaps the two sides of a directed line. The signed offset changes sign with it,
    // so the seam stays on the same side of the shape.
    l->offsetDist = -l->offsetDist;
  }
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
    if (Selected(m->flags)) MirrorXY(p, m->x, m->y, flag);
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) {
    if (!Selected(m->flags)) continue;
    MirrorXY(p, m->x, m->y, flag);
    if (flag == 1) MirrorChainY(m->chain, p);
    else MirrorChainX(p, m->chain);
  }
  for (TText* t = part.texts; t != nullptr; t = t->next) {
    if (!Selected(t->flags)) continue;
    MirrorXY(p, t->x, t->y, flag);
    t->angle = angleOf(t->angle);
  }
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) {
    if (!Selected(b->mode)) continue;
    MirrorXY(p, b->x, b->y, flag);
    b->angle = angleOf(b->angle);
  }
}

// Scales along axes turned by angle: the point is turned back by the angle, scaled about the
// origin and turned forward again. With angle 0, origin (10, 0) and factors (2, 1), the point (13,
// 5) becomes (16, 5). With a non-zero angle the current rotation is left set to that angle
// afterwards.
void ScalePointInFrame(TPointF origin, float angle, TPointF factors, TPointF& p) {
  if (angle != 0) {
    SetCurrentRotation(-angle);
    RotatePoint(origin, p);
  }
  p.x = origin.x + (p.x - origin.x) * factors.x;
  p.y = origin.y + (p.y - origin.y) * factors.y;
  if (angle != 0) {
    SetCurrentRotation(angle);
    RotatePoint(origin, p);
  }
}

// With all set the selection is ignored. Outline lines are scaled here as well, unlike in the
// moves and rotations above, while texts and base points are not touched. scalePoint, when given,
// replaces ScalePointInFrame, and it does so for stitch marks only.
void ScaleSelected(TPart& part, TPointF origin, float angle, TPointF factors, TPiece*& pieces,
                   bool all, const TScalePoint& scalePoint) {
  auto chosen = [&](uint32_t flags) { return all || Selected(flags); };
  for (TLine* list : {part.outlineLines, part.innerLines}) {
    for (TLine* l = list; l != nullptr; l = l->next) {
      if (!chosen(l->flags)) continue;
      ScaleAboutBase(origin, *l, angle, factors);
      LineChanged(part, *l, pieces);
    }
  }
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) {
    if (!chosen(m->flags)) continue;
    // Scaling works on a copy so that the old coordinates are still there to be passed to FiniteOr
    // as the fallback for each axis.
    TPointF c{m->x, m->y};
    if (scalePoint) scalePoint(origin, angle, factors, c);
    else ScalePointInFrame(origin, angle, factors, c);
    m->x = FiniteOr(c.x, m->x);
    m->y = FiniteOr(c.y, m->y);
    BuildOutline(*m);
  }
  for (TMotif* m = part.motifs; m != nullptr; m = m->next)
    if (chosen(m->flags)) ScaleAbout(*m, origin, angle, factors);
}

// A dry run of ScaleSelected for the lines: it walks the same two lists with the same choice and
// scales a temporary line, so the part itself is not changed. Stitch marks and motifs are not
// tested. It gives false at the first line whose vertices do not fit.
bool ScaleStaysInRange(const TPart& part, TPointF origin, float angle, TPointF factors, bool all) {
  for (const TLine* list : {part.outlineLines, part.innerLines}) {
    for (const TLine* l = list; l != nullptr; l = l->next) {
      if (!all && !Selected(l->flags)) continue;
      TLine scaled;
      // The flags go along because they hold the line's curve type among other bits, so the trial
      // line is scaled as the same kind of line.
      scaled.flags = l->flags;
      scaled.vertices = l->vertices;
      ScaleAboutBase(origin, scaled, angle, factors);
      if (!VerticesFit(scaled.vertices)) return false;
    }
  }
  return true;
}

// Brings derived geometry up to date after selected elements were changed in place: courses, mark
// outlines and text layout. An empty rebuildBasePoint is allowed and leaves the base points as
// they are.
void RebuildSelected(TPiece*& pieces, TPart& part, const TSizeSeries& series,
                     const std::function<void(TBasePoint&)>& rebuildBasePoint) {
  for (TLine* l = part.innerLines; l != nullptr; l = l->next)
    if (Selected(l->flags)) LineChanged(part, *l, pieces);
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
    if (Selected(m->flags)) BuildOutline(*m);
  for (TText* t = part.texts; t != nullptr; t = t->next)
    if (Selected(t->flags)) Layout(&series, *t);
  if (rebuildBasePoint)
    for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next)
      if (Selected(b->mode)) rebuildBasePoint(*b);
}

// Width and height of the box around the selected lines, stitch marks and motifs. Lines count with
// their whole course, marks and motifs only with their position: marks at (2, 3) and (7, 5) give
// (5, 2), and a single motif gives (0, 0) however large its shape is. Texts and base points are
// not counted.
TPointF SelectionSize(const TPart& part) {
  TBoxF box;
  bool first = true;
  for (const TLine* l = part.innerLines; l != nullptr; l = l->next)
    if (Selected(l->flags))
      for (const TPointF& p : l->points) ExtendPt(box, first, p);
  for (const TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
    if (Selected(m->flags)) ExtendPt(box, first, {m->x, m->y});
  for (const TMotif* m = part.motifs; m != nullptr; m = m->next)
    if (Selected(m->flags)) ExtendPt(box, first, {m->x, m->y});
  // With nothing counted the box was never set, so its corners must not be subtracted. The result
  // is then the same as for one lone point.
  if (first) return {0, 0};
  return {box.x1 - box.x0, box.y1 - box.y0};
}

// ---------------------------------------------------------------------------------------
// Copies and conversions

void DuplicateSelected(TPart& part) {
  // Originals are gathered in list order and matched with the copies one by one, so the pairing
  // depends on CopySelected returning its copies in that same order.
  std::vector<std::pair<const TLine*, TLine*>> pairs;
  for (const TLine* l = part.innerLines; l != nullptr; l = l->next)
    if (Selected(l->flags)) pairs.emplace_back(l, nullptr);
  TLine* lines = CopySelected(part.innerLines);
  // Each copy takes copies of what stands on its line by position.
  TLine* copy = lines;
  for (auto& pair : pairs) {
    pair.second = copy;
    copy = copy != nullptr ? copy->next : nullptr;
  }
  CopyLineRecords(part, pairs, false);
  TDZ* marks = CopySelected(part.stitchMarks);
  TMotif* motifs = CopySelected(part.motifs);
  TText* texts = CopySelected(part.texts);
  // The copies join the part only after everything has been copied, so no walk over the part's
  // lists can meet a copy and take it for an original.
  AppendToList(part.innerLines, lines);
  AppendToList(part.stitchMarks, marks);
  AppendToList(part.motifs, motifs);
  AppendToList(part.texts, texts);
}

void CopySelectedInRow(TPart& part, float distance, int count) {
  // A negative count would turn into a huge size in the vector below, and a distance that is not
  // finite would spoil every copied coordinate. Either one makes the call do nothing.
  if (count <= 0 || !std::isfinite(distance)) return;
  // New records collect in lists of their own. Were they appended to the list being walked, the
  // loop would reach them in turn, and a clone still carrying the selected bit would be copied
  // again without end.
  TLine* lines = nullptr;
  TDZ* marks = nullptr;
  TMotif* motifs = nullptr;
  TText* texts = nullptr;
  // Each place of the row has its own copies, which take copies of what stands on their
  // lines, a mark bounded by a line copied with it bounded by that line's copy there.
  std::vector<std::vector<std::pair<const TLine*, TLine*>>> places(static_cast<std::size_t>(count));
  for (const TLine* l = part.innerLines; l != nullptr; l = l->next) {
    if (!Selected(l->flags)) continue;
    for (int i = 1; i <= count; ++i) {
      TLine* c = Clone(*l);
      // The shift is computed afresh from i each time, so rounding does not build up along the
      // row. With distance 25 and count 3 the copies stand at 25, 50 and 75 from the original.
      MoveVertices(c->vertices, static_cast<float>(i) * distance, 0);
      AppendToList(lines, c);
      places[static_cast<std::size_t>(i - 1)].emplace_back(l, c);
    }
  }
  // Waits until every selected line has its clones, because a record standing on two lines needs
  // both pairs present in the same call.
  for (const auto& pairs : places) CopyLineRecords(part, pairs, false);
  for (const TDZ* m = part.stitchMarks; m != nullptr; m = m->next) {
    if (!Selected(m->flags)) continue;
    for (int i = 1; i <= count; ++i) {
      TDZ* c = Clone(*m);
      c->x += static_cast<float>(i) * distance;
      AppendToList(marks, c);
    }
  }
  for (const TMotif* m = part.motifs; m != nullptr; m = m->next) {
    if (!Selected(m->flags)) continue;
    for (int i = 1; i <= count; ++i) {
      TMotif* c = Clone(*m);
      const TPointF v{static_cast<float>(i) * distance, 0};
      c->x += v.x;
      // The chain is in absolute coordinates and has to be shifted by the same vector as the
      // motif's position.
      MoveChain(c->chain, v);
      AppendToList(motifs, c);
    }
  }
  for (const TText* t = part.texts; t != nullptr; t = t->next) {
    if (!Selected(t->flags)) continue;
    for (int i = 1; i <= count; ++i) {
      TText* c = Clone(*t);
      c->x += static_cast<float>(i) * distance;
      AppendToList(texts, c);
    }
  }
  AppendToList(part.innerLines, lines);
  AppendToList(part.stitchMarks, marks);
  AppendToList(part.motifs, motifs);
  AppendToList(part.texts, texts);
}

// Each selected mark is replaced by a motif with the given shape, placed by the reference point.
// The motifs are gathered in list order and join the part at the end. Without a shape nothing is
// converted, and the marks stay.
void StitchMarksToMotifs(TPart& part, const TPolyline* shape, TPointF reference,
                         TPiece*& pieces) {
  if (shape == nullptr) return;
  TMotif* made = nullptr;
  TDZ** link = &part.stitchMarks;
  while (*link != nullptr) {
    TDZ* mark = *link;
    if (!Selected(mark->flags)) {
      link = &mark->next;
      continue;
    }
    // The motif is made while the mark still exists. Then whatever depends on the mark is removed,
    // then the pieces let go of it, and only after that is it unlinked and deleted, so nothing is
    // left referring to freed memory.
    AppendToList(made, ToMotif(reference, *mark, shape));
    RemoveStitchMarkDependants(pieces, part, *mark);
    UnlinkElementAll(pieces, mark);
    // The cascade may have changed the list before mark: find it again.
    link = &part.stitchMarks;
    while (*link != nullptr && *link != mark) link = &(*link)->next;
    // If the mark is no longer in the list it must not be unlinked or deleted here. The loop ends,
    // and the motifs made so far still join the part.
    if (*link == nullptr) break;
    *link = mark->next;
    // link already leads to the record after the deleted one, so the loop goes on without a step
    // of its own.
    delete mark;
  }
  AppendToList(part.motifs, made);
}

// The reverse of StitchMarksToMotifs, with the same order of steps: make the new record, remove
// dependants, release the pieces' references, find the record again, unlink it and delete it. All
// the new marks get the one diameter.
void MotifsToStitchMarks(TPart& part, float diameter, TPiece*& pieces) {
  TDZ* made = nullptr;
  TMotif** link = &part.motifs;
  while (*link != nullptr) {
    TMotif* motif = *link;
    if (!Selected(motif->flags)) {
      link = &motif->next;
      continue;
    }
    AppendToList(made, ToStitchMark(*motif, diameter));
    RemoveMotifDependants(pieces, part, *motif);
    UnlinkElementAll(pieces, motif);
    // The address kept in link may lie inside a record that the removal above has deleted, so the
    // search starts over from the head of the list.
    link = &part.motifs;
    while (*link != nullptr && *link != motif) link = &(*link)->next;
    if (*link == nullptr) break;
    *link = motif->next;
    delete motif;
  }
  AppendToList(part.stitchMarks, made);
}

void ReplaceMotifShapes(TPart& part, const TPolyline* shape, TPointF reference) {
  if (shape == nullptr) return;
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) {
    if (!Selected(m->flags)) continue;
    m->flags &= ~kFlagSelected;
    // The old chain is freed before shape is copied, so shape must not be the chain of a selected
    // motif in this part.
    FreeChain(m->chain);
    m->chain = CopyChain(shape);
    // The shape is shifted so that its reference point lands on the motif's position. With
    // reference (1, 1) and a motif at (5, 8), every point moves by (4, 7).
    MoveChain(m->chain, {m->x - reference.x, m->y - reference.y});
  }
}

// A mark is deselected only when SetDiameter returns true, so the marks still selected afterwards
// are those it did not accept. The order of the && matters: unselected marks must not reach
// SetDiameter.
void SetSelectedDiameter(TPart& part, float diameter) {
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
    if (Selected(m->flags) && SetDiameter(part.fixDists, *m, diameter)) m->flags &= ~kFlagSelected;
}

// ---------------------------------------------------------------------------------------
// Chains

TPolyline* LinesToChain(const TPart& part) {
  // The outline comes first and the inner lines after it. Both go in with flag 0, the value
  // ContentsToChain uses when it does not restrict itself to the selection.
  TChainTail chain;
  AppendToChain(part.outlineLines, 0, chain);
  AppendToChain(part.innerLines, 0, chain);
  return chain.head;
}

TPolyline* ContentsToChain(bool selectedOnly, const TPart& part) {
  const int flag = selectedOnly ? 1 : 0;
  TChainTail chain;
  AppendToChain(part.innerLines, flag, chain);
  AppendToChain(part.stitchMarks, flag, chain);
  AppendToChain(part.motifs, flag, chain);
  AppendToChain(part.texts, flag, chain);
  AppendToChain(part.basePoints, flag, chain);
  return chain.head;
}

// Differs from ContentsToChain with selectedOnly set in one point: base points are left out.
TPolyline* SelectionToChain(const TPart& part) {
  TChainTail chain;
  AppendToChain(part.innerLines, 1, chain);
  AppendToChain(part.stitchMarks, 1, chain);
  AppendToChain(part.motifs, 1, chain);
  AppendToChain(part.texts, 1, chain);
  return chain.head;
}

TPolyline* FrontSymChain(const TPart& part, const TLine* axis) {
  TChainTail chain;
  // Without this test a null axis would match every element that has no axis, and all of those
  // would end up in the chain.
  if (axis == nullptr) return nullptr;
  for (const TLine* list : {part.outlineLines, part.innerLines})
    for (const TLine* l = list; l != nullptr; l = l->next)
      if (l->symAxis == axis) chain.Append(NewPolyline(l->points));
  // Lines and marks contribute new polylines made from their points, motifs and base points
  // contribute copies of their chains. The result shares nothing with the part, and the caller
  // owns it.
  for (const TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
    if (m->symAxis == axis) chain.Append(NewPolyline(m->points));
  for (const TMotif* m = part.motifs; m != nullptr; m = m->next)
    if (m->symAxis == axis) chain.Append(CopyChain(m->chain));
  for (const TBasePoint* b = part.basePoints; b != nullptr; b = b->next)
    if (b->axisLine == axis) chain.Append(CopyChain(b->glyph));
  return chain.head;
}

TPolyline* SplitLineAtCrossings(const TLine& line, const TPart& part) {
  TPolyline* head = NewPolyline(line.points);
  TListBuilder<TPolyline> pieces(head);  // freed should memory run out; the splits link after head
  std::vector<TPointF> outline = part.outline;
  // The outline is closed by repeating its first point, since otherwise the edge from the last
  // point back to the first would never cut the line.
  if (!outline.empty() && !(outline.front() == outline.back())) outline.push_back(outline.front());
  // Each split adds one node, and a node is split only at a crossing away from its own ends;
  // the cap keeps a degenerate input (many coincident crossings) from running on.
  const size_t cap = 4 * (line.points.size() + 1) * (ListLength(part.innerLines) + part.outline.size() + 1);
  // One counter runs through both passes, so the cap limits the total. For a line of 3 points, 2
  // inner lines and an outline of 5 points it is 4 * 4 * 8 = 128 splits.
  size_t splits = 0;
  // A node is split again until the outline no longer cuts it. The parts split off link in after
  // it, so the walk reaches them next.
  for (TPolyline* n = head; n != nullptr && splits < cap; n = n->next)
    while (splits < cap && SplitPolylineAtCrossing(n, outline) != 0) ++splits;
  // The second pass starts from the head again so that every stretch left by the outline is also
  // tested against the inner lines.
  for (TPolyline* n = head; n != nullptr; n = n->next) {
    bool again = true;
    while (again && splits < cap) {
      again = false;
      for (const TLine* l = part.innerLines; l != nullptr; l = l->next) {
        // The line must not be cut by itself, which is checked by address, and hidden lines do not
        // cut.
        if (l == &line || Hidden(l->flags)) continue;
        if (SplitPolylineAtCrossing(n, l->points) != 0) {
          ++splits;
          // After a split n is shorter and its crossings have changed, so the inner lines are
          // tried again from the first one.
          again = true;
          break;
        }
      }
    }
  }
  return pieces.Take();
}

// ---------------------------------------------------------------------------------------
// Joining

namespace {

bool InList(const TLine* list, const TLine* line) {
  for (; list != nullptr; list = list->next)
    if (list == line) return true;
  return false;
}

}  // namespace

// Joins the line with the one after it in the outline loop, or with the one before it when atEnd
// is false. index is written only when the join is at the start, where the neighbour's points come
// in ahead of the line's own.
bool JoinOutlineNeighbour(bool atEnd, TPart& part, TLine& line, TPiece*& pieces, int& index) {
  if (!InList(part.outlineLines, &line)) return false;
  TLine* neighbour = atEnd ? NextLineInLoop(&line, part.outlineLines)
                           : PrevLineInLoop(part.outlineLines, &line);
  // In an outline of one line the loop leads back to that same line, which cannot be joined to
  // itself.
  if (neighbour == nullptr || neighbour == &line) return false;
  // Taken before the join, while the neighbour still has its own vertices. A neighbour of 4
  // vertices has the shared point at 3, and that is where the line's old start is found once they
  // are put in front.
  const int joint = static_cast<int>(neighbour->vertices.size()) - 1;
  if (!JoinLineKeepingRecords(part, line, *neighbour, atEnd, pieces)) return false;
  if (!atEnd) index = joint;
  line.flags &= ~kLineChanged;
  return true;
}

// index 0 means the start of the line, any other value its end. The first line in list order with
// an end within the distance is taken, even if a later one lies closer.
bool JoinNearInnerLine(TPart& part, TLine& line, int& index, TPiece*& pieces, float distance) {
  if (line.vertices.empty()) return false;
  const TPointF p = index == 0 ? line.vertices.front().Pt() : line.vertices.back().Pt();
  const bool atEnd = index != 0;
  for (TLine* o = part.innerLines; o != nullptr; o = o->next) {
    if (o == &line || o->vertices.empty()) continue;
    const bool firstTouches = Distance(o->vertices.front().Pt(), p) <= distance;
    // The first end takes precedence when both ends are within reach, so at most one of the two
    // flags is set and the choice to reverse below is unambiguous.
    const bool lastTouches = !firstTouches && Distance(o->vertices.back().Pt(), p) <= distance;
    if (!firstTouches && !lastTouches) continue;
    // The touching end has to meet p: at the end it comes first, at the start last. The
    // line is turned with what stands on it.
    if ((atEnd && lastTouches) || (!atEnd && firstTouches)) {
      ReverseLineKeepingRecords(part, *o, pieces);
      Regenerate(*o);
    }
    const int joint = static_cast<int>(o->vertices.size()) - 1;
    // A refused join ends the search; the lines further down the list are not tried.
    if (!JoinLineKeepingRecords(part, line, *o, atEnd, pieces)) return false;
    if (!atEnd) index = joint;
    line.flags &= ~kLineChanged;
    return true;
  }
  return false;
}

bool SmoothLines(TPart& part) {
  if (Hidden(part.flags)) return false;
  bool any = false;
  for (TLine* list : {part.outlineLines, part.innerLines})
    for (TLine* l = list; l != nullptr; l = l->next) any |= Tidy(*l);
  return any;
}

// ---------------------------------------------------------------------------------------
// Merging

namespace {

using TRecordSet = std::unordered_set<const void*>;

// Moves every record of from that pred accepts behind the tail of to, in list order, and
// records it in moved.
template <class T, class Pred>
void MoveIf(T*& from, T*& to, TRecordSet& moved, Pred pred) {
  // Finding the tail first lets each moved record be appended in one step. This keeps list order
  // and puts the records behind those already in to.
  T** tail = &to;
  while (*tail != nullptr) tail = &(*tail)->next;
  T** link = &from;
  while (*link != nullptr) {
    T* r = *link;
    if (!pred(*r)) {
      link = &r->next;
      continue;
    }
    *link = r->next;
    // The record still points into the old list. Cutting that link keeps the target list properly
    // ended after every step, also when the next record is not accepted.
    r->next = nullptr;
    *tail = r;
    tail = &r->next;
    moved.insert(r);
  }
}

template <class T>
void MoveAllOf(T*& from, T*& to, TRecordSet& moved) {
  MoveIf(from, to, moved, [](const T&) { return true; });
}

// Which of the source part's primary lists move.
struct TMergeKinds {
  bool outlineAsInner = false;  // the outline lines join the inner lines
  bool stitchMarks = true;
  bool notches = true;
  bool motifs = true;
  bool texts = true;
  bool allBasePoints = false;   // else the base points after the main one
  bool basePoints = true;       // false: no base point moves
  // Not owned, so it has to outlive Run. When it is set, MovePrimary ignores all the switches
  // above.
  const TTakeChoice* choice = nullptr;  // inner lines and positioned elements by choice
};

// The records moved from `from` into `to`, and keeping both parts whole: a record built on
// other records moves exactly when all of them move; a record left behind that still refers
// to a moved one goes (with what is built on it); graded copies of moved records are
// dropped; axis, base-point and parent links that would cross the parts are cut or
// re-pointed at the part's main base point.
class TMerge {
 public:
  TMerge(TPart& to, TPart& from, TPiece*& pieces) : to_(to), from_(from), pieces_(pieces) {}

  // The order of these steps matters. The primary records fill moved_, by which the dependants are
  // judged; what remains behind is removed only after the dependants had their chance to follow;
  // and links are settled last, when each part has its final lists.
  void Run(const TMergeKinds& kinds) {
    MovePrimary(kinds);
    MoveDependants();
    DropGradedCopiesOfMoved();
    RemoveStrandedInSource();
    FixLinks(to_);
    FixLinks(from_);
  }

 private:
  bool Has(const void* p) const { return p != nullptr && moved_.count(p) != 0; }
  // A reference that moves with its record: empty, a piece segment, or a moved record.
  bool Follows(const TElemRef& r) const {
    return r.Empty() || r.Kind() == kKindPieceSeg || Has(r.record);
  }
  bool FollowsLine(const TLine* line) const { return line == nullptr || Has(line); }

  void MovePrimary(const TMergeKinds& kinds) {
    if (kinds.choice != nullptr) {
      MoveChosen(*kinds.choice);
      return;
    }
    if (kinds.outlineAsInner) MoveAllOf(from_.outlineLines, to_.innerLines, moved_);
    // Appended after any outline lines moved above, so those come first among the new inner lines.
    MoveAllOf(from_.innerLines, to_.innerLines, moved_);
    if (kinds.stitchMarks) MoveAllOf(from_.stitchMarks, to_.stitchMarks, moved_);
    if (kinds.notches) MoveAllOf(from_.notches, to_.notches, moved_);
    if (kinds.motifs) MoveAllOf(from_.motifs, to_.motifs, moved_);
    if (kinds.texts) MoveAllOf(from_.texts, to_.texts, moved_);
    if (!kinds.basePoints) return;
    // The main base point is the head of the list. Its address is taken before anything moves,
    // because the head itself changes when it goes too.
    const TBasePoint* main = from_.basePoints;
    MoveIf(from_.basePoints, to_.basePoints, moved_,
           [&](const TBasePoint& b) { return kinds.allBasePoints || &b != main; });
  }

  void MoveChosen(const TTakeChoice& c) {
    // These lines count as moved from the start, whether or not the predicates below pick them.
    // Records that refer to them can therefore follow.
    for (const TLine* l : c.linkedLines) moved_.insert(l);
    // No inside test means that every position is accepted.
    auto at = [&](TPointF p) { return !c.inside || c.inside(p); };
    // Two ways of choosing that exclude each other: by the selected bit, or by position. With
    // selected set, the inside test plays no part.
    auto chosen = [&](uint32_t flags, TPointF p) { return c.selected ? Selected(flags) : at(p); };
    MoveIf(from_.innerLines, to_.innerLines, moved_, [&](const TLine& l) {
      // Lines have no single position to test, so they go by a predicate of their own, and without
      // one they all move.
      return c.selected ? Selected(l.flags) : !c.innerLine || c.innerLine(l);
    });
    MoveIf(from_.stitchMarks, to_.stitchMarks, moved_, [&](const TDZ& m) { return chosen(m.flags, {m.x, m.y}); });
    // Notches move only when choosing by position. A choice by selection leaves them all in the
    // source part.
    MoveIf(from_.notches, to_.notches, moved_, [&](const TNotch& n) { return !c.selected && at({n.x, n.y}); });
    MoveIf(from_.motifs, to_.motifs, moved_, [&](const TMotif& m) { return chosen(m.flags, {m.x, m.y}); });
    MoveIf(from_.texts, to_.texts, moved_, [&](const TText& t) { return chosen(t.flags, {t.x, t.y}); });
    if (c.basePoints) {
      const TBasePoint* main = from_.basePoints;
      MoveIf(from_.basePoints, to_.basePoints, moved_, [&](const TBasePoint& b) { return &b != main; });
    }
  }

  void MoveDependants() {
    // Every call adds what it moves to moved_, so a record can follow one moved by an earlier call
    // but not one moved by a later call. Changing the order of these calls changes what goes
    // along.
    MoveIf(from_.pointRows, to_.pointRows, moved_, [&](const TPointRow& r) { return Has(r.line); });
    MoveIf(from_.seamAllows, to_.seamAllows, moved_, [&](const TSeamAllow& s) { return Has(s.line); });
    MoveIf(from_.symLines, to_.symLines, moved_, [&](const TSymLine& s) {
      // Follows accepts an empty reference, so the separate test for an empty master is needed to
      // keep a record built on nothing from moving. Slots, symmetric elements and fixed distances
      // have the same test.
      return !s.master.Empty() && Follows(s.master) && FollowsLine(s.axis);
    });
    MoveIf(from_.slots, to_.slots, moved_, [&](const TSlot& s) { return !s.source.Empty() && Follows(s.source); });
    MoveIf(from_.marks, to_.marks, moved_, [&](const TMark& m) { return Follows(m.first) && Follows(m.second); });
    MoveIf(from_.chamfers, to_.chamfers, moved_,
           [&](const TChamfer& c) { return Follows(c.first) && Follows(c.second); });
    MoveIf(from_.symElems, to_.symElems, moved_, [&](const TSymElem& s) {
      return !s.master.Empty() && Follows(s.master) && FollowsLine(s.axis);
    });
    MoveIf(from_.dims, to_.dims, moved_, [&](const TDim& d) {
      // One empty anchor is fine, but not two. A dimension with one anchor on a moved line and the
      // other empty moves, while one whose second anchor stays behind does not.
      return (!d.anchor1.Empty() || !d.anchor2.Empty()) && Follows(d.anchor1) && Follows(d.anchor2);
    });
    MoveIf(from_.shared, to_.shared, moved_, [&](const TShared& s) { return Has(s.line); });
    MoveIf(from_.fixDists, to_.fixDists, moved_, [&](const TFixDist& f) {
      return !f.driven.Empty() && Follows(f.driven) && FollowsLine(f.master);
    });
  }

  void DropGradedCopiesOfMoved() {
    for (TLine* list : {to_.outlineLines, to_.innerLines})
      for (TLine* l = list; l != nullptr; l = l->next) {
        if (!Has(l)) continue;
        TLine* copy = l->graded;
        // The line lets go of its copies before any is deleted, so it never points at a freed one.
        l->graded = nullptr;
        while (copy != nullptr) {
          // The copies hang on one another through graded, so the next one has to be read before
          // this one is deleted.
          TLine* following = copy->graded;
          // Only a copy that was really found in the source's graded list is deleted.
          if (UnlinkFromList(from_.gradedLines, copy) != 0) DeleteLine(copy);
          copy = following;
        }
      }
    for (TDZ* m = to_.stitchMarks; m != nullptr; m = m->next)
      if (Has(m)) DropGradedCopies(*m, from_.gradedStitchMarks);
    for (TMotif* m = to_.motifs; m != nullptr; m = m->next)
      if (Has(m)) DropGradedCopies(from_.gradedMotifs, *m);
  }

  // What stays in the source and still refers to a moved record goes, with its cascade.
  void RemoveStrandedInSource() {
    std::vector<const void*> moved(moved_.begin(), moved_.end());
    for (const void* r : moved) {
      RemoveReferencing(from_.dims, r, pieces_);
      RemoveReferencing(from_.symLines, r, from_, pieces_);
      RemoveReferencing(from_.slots, r, from_.symElems, pieces_);
      RemoveReferencing(from_.marks, r);
      RemoveReferencing(from_.chamfers, r);
      RemoveReferencing(from_.symElems, r, pieces_);
      RemoveReferencing(from_.fixDists, r);
    }
    // moved_ holds bare addresses without a type. The lists below are searched with the line
    // itself, so the moved lines are looked up again in their new part.
    for (TLine* list : {to_.outlineLines, to_.innerLines})
      for (TLine* l = list; l != nullptr; l = l->next) {
        if (!Has(l)) continue;
        RemoveReferencing(from_.pointRows, l, pieces_);
        RemoveReferencing(from_.seamAllows, l, from_, pieces_);
        RemoveReferencing(from_.shared, l);
      }
  }

  // Links that must stay inside one part: axis lines, base points and parents.
  static void FixLinks(TPart& part) {
    // The valid addresses are gathered first, and links are then compared with them only by
    // address. A link into the other part is therefore never followed.
    std::unordered_set<const void*> lines;
    for (TLine* list : {part.outlineLines, part.innerLines, part.gradedLines})
      for (TLine* l = list; l != nullptr; l = l->next) lines.insert(l);
    std::unordered_set<const void*> bases;
    for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) bases.insert(b);
    TBasePoint* main = part.basePoints;
    auto axis = [&](TLine*& a) {
      if (a != nullptr && lines.count(a) == 0) a = nullptr;
    };
    auto base = [&](TBasePoint*& b) {
      // A foreign base point is replaced by the part's main one, which is null when the part has
      // no base points left.
      if (b != nullptr && bases.count(b) == 0) b = main;
    };
    for (TLine* list : {part.outlineLines, part.innerLines, part.gradedLines})
      for (TLine* l = list; l != nullptr; l = l->next) {
        axis(l->symAxis);
        base(l->basePoint);
      }
    for (TDZ* list : {part.stitchMarks, part.gradedStitchMarks})
      for (TDZ* m = list; m != nullptr; m = m->next) {
        axis(m->symAxis);
        base(m->basePoint);
      }
    for (TMotif* list : {part.motifs, part.gradedMotifs})
      for (TMotif* m = list; m != nullptr; m = m->next) {
        axis(m->symAxis);
        base(m->basePoint);
      }
    for (TShared* s = part.shared; s != nullptr; s = s->next) base(s->basePoint);
    for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) {
      axis(b->axisLine);
      // The main base point must not become its own parent, so a foreign parent is cut there,
      // while the other base points are hung under the main one.
      if (b->parent != nullptr && bases.count(b->parent) == 0) b->parent = b == main ? nullptr : main;
    }
  }

  TPart& to_;
  TPart& from_;
  TPiece*& pieces_;
  TRecordSet moved_;
};

}  // namespace

namespace {

// Calls f once per list of a part, in the part's list order, with that list's member of each
// of the records given (parts, or the ends of their lists).
template <class F, class... P>
void ForEachPartList(F&& f, P&&... p) {
  // Given two parts, each line expands to one call with both lists, such as f(part.gradedLines,
  // other.gradedLines). ListEnds and GiveBackLists match their entries by position in this
  // sequence, so TPartListEnds needs a place for each of these 21 lists.
  f(p.gradedLines...);
  f(p.gradedStitchMarks...);
  f(p.gradedMotifs...);
  f(p.outlineLines...);
  f(p.innerLines...);
  f(p.stitchMarks...);
  f(p.sizeLabels...);
  f(p.notches...);
  f(p.motifs...);
  f(p.texts...);
  f(p.dims...);
  f(p.basePoints...);
  f(p.pointRows...);
  f(p.seamAllows...);
  f(p.symLines...);
  f(p.slots...);
  f(p.marks...);
  f(p.chamfers...);
  f(p.symElems...);
  f(p.shared...);
  f(p.fixDists...);
}

}  // namespace

void TakeAllLists(TPart& part, TPart& other) {
  // Appending a list to itself would close it into a ring, and clearing the source would then lose
  // it.
  if (&part == &other) return;
  ForEachPartList(
      [](auto*& to, auto*& from) {
        AppendToList(to, from);
        // The records now belong to the other list. Leaving the head in place would have both
        // parts own them.
        from = nullptr;
      },
      part, other);
}

// Notes the last record of each list so that GiveBackLists can later undo TakeAllLists. It has to
// be called before the lists are joined. For marks A, B joined with C the end is B, and cutting
// after B gives C back.
TPartListEnds ListEnds(const TPart& part) {
  TPartListEnds ends{};
  std::size_t k = 0;
  ForEachPartList([&](auto* head) { ends[k++] = LastInList(head); }, part);
  return ends;
}

// The heads in other are overwritten, so its lists should still be empty, as TakeAllLists leaves
// them. The records noted in ends must still be in their lists, because each cut is made right
// after one of them.
void GiveBackLists(TPart& part, const TPartListEnds& ends, TPart& other) {
  if (&part == &other) return;
  std::size_t k = 0;
  ForEachPartList(
      [&](auto*& head, auto*& to) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(head)>>;
        to = CutAfter(head, static_cast<T*>(ends[k++]));
      },
      part, other);
}

void TakeInnerLists(TPart& part, TPart& other, TPiece*& pieces) {
  if (&part == &other) return;
  // The default switches leave the source its outline lines and its main base point.
  TMerge(part, other, pieces).Run(TMergeKinds{});
}

// The outline of the other part arrives as inner lines. Its notches stay behind, and its base
// points all come along, including the main one.
void TakeLinesAndMarks(TPart& part, TPart& other, TPiece*& pieces) {
  if (&part == &other) return;
  TMergeKinds kinds;
  kinds.outlineAsInner = true;
  kinds.notches = false;
  kinds.allBasePoints = true;
  TMerge(part, other, pieces).Run(kinds);
}

void TakeChosenElements(TPart& part, TPart& other, TPiece*& pieces, const TTakeChoice& choice) {
  if (&part == &other) return;
  TMergeKinds kinds;
  kinds.choice = &choice;
  TMerge(part, other, pieces).Run(kinds);
}

// ---------------------------------------------------------------------------------------
// Dissolving a chamfer

namespace {

// Where the chamfer cuts one of its lines: the control points that remain once the stretch
// from the chamfer end to the tangent point is dropped, in the line's own direction.
bool RemainderAfterTangent(const TLine& line, bool reversed, TPointF tangent,
                           std::vector<TVertex>& remainder) {
  TLine work;
  // Declared after work and therefore destroyed before it, the guard frees the split-off half on
  // every way out. The remainder is copied out of that half beforehand.
  const TListGuard<TLine> halves(work.next);  // a second half the split links after work
  work.vertices = line.vertices;
  work.SetCurveType(line.CurveType());  // split on the line's own course
  // With the chamfer end in front, the part to keep is always the second half. A reversed line is
  // turned back at the end, so the caller gets its own direction again.
  if (reversed) ReverseVertices(work.vertices);
  TLine* first = &work;
  TLine* second = nullptr;
  SplitLineAtPoint(first, second, VertexInsertIndex(work.vertices, tangent), tangent);
  bool ok = false;
  if (second != nullptr) {
    remainder = second->vertices;
    ok = remainder.size() >= 2;
  }
  if (ok && reversed) ReverseVertices(remainder);
  return ok;
}

}  // namespace

// Replaces a chamfer by a real arc line and cuts both its lines back to the tangent points. All
// tests and calculations come first, and a return of 0 leaves the part unchanged. From the
// unlinking of the chamfer on, the call goes through to 1.
int ChamferToLines(TPart& part, TChamfer* chamfer, TPiece*& pieces, const TNewLineStyle& style) {
  if (chamfer == nullptr || IndexInList(part.chamfers, chamfer) < 0) return 0;
  TLine* a = chamfer->first.Line();
  TLine* b = chamfer->second.Line();
  if (a == nullptr || b == nullptr || a == b) return 0;
  const bool aOutline = InList(part.outlineLines, a);
  const bool bOutline = InList(part.outlineLines, b);
  if ((!aOutline && !InList(part.innerLines, a)) || (!bOutline && !InList(part.innerLines, b))) return 0;
  // The first two points of each course are read below to get the direction at the corner.
  if (a->points.size() < 2 || b->points.size() < 2) return 0;

  // Both polylines turned so that the chamfer ends come first, meeting at the corner.
  const bool aReversed = (chamfer->flags & kChamferFirstOtherEnd) != 0;
  const bool bReversed = (chamfer->flags & kChamferSecondOtherEnd) != 0;
  std::vector<TPointF> pa = a->points;
  std::vector<TPointF> pb = b->points;
  if (aReversed) ReversePoints(pa);
  if (bReversed) ReversePoints(pb);
  // If the two ends do not meet, their first segments are extended to where they cross, and both
  // courses start from that corner. Without a crossing the ends stay where they are.
  if (!PtEqual(pa[0], pb[0])) {
    TPointF corner;
    if (IntersectLines(pa[0], pa[1], corner, pb[0], pb[1]) != 0) {
      pa[0] = corner;
      pb[0] = corner;
    }
  }
  TCornerFillet fillet;
  fillet.line1 = pa;
  fillet.line2 = pb;
  fillet.radius = chamfer->radius;
  if (CornerFilletPoints(fillet) == 0) return 0;
  const TPointF ta = fillet.tangent1;
  const TPointF tb = fillet.tangent2;
  const TPointF centre = fillet.centre;

  // A line no fit keeps on its course past the tangent point is not cut at all.
  const unsigned refused = RefusedStretches();
  std::vector<TVertex> restA, restB;
  if (!RemainderAfterTangent(*a, aReversed, ta, restA)) return 0;
  if (!RemainderAfterTangent(*b, bReversed, tb, restB)) return 0;
  // The counter is compared once after both splits, so a refusal at either line is noticed while
  // the part is still untouched.
  if (RefusedStretches() != refused) return 0;
  std::vector<TVertex> arc;
  const TPointF startV{ta.x - centre.x, ta.y - centre.y};
  const TPointF endV{tb.x - centre.x, tb.y - centre.y};
  // The mean of the two radius vectors points at the middle of the arc and is then stretched to
  // the radius. With radius 5, start (5, 0) and end (0, 5), the mean (2.5, 2.5) becomes about
  // (3.54, 3.54). Opposite vectors cancel out and give no direction, so the start vector is used
  // instead.
  TPointF midV{(startV.x + endV.x) / 2, (startV.y + endV.y) / 2};
  const float midLen = SqrtF(midV.x * midV.x + midV.y * midV.y);
  if (midLen > kEqualTol) midV = {midV.x / midLen * chamfer->radius, midV.y / midLen * chamfer->radius};
  else midV = startV;
  if (RoundArcVertices(arc, endV, midV, chamfer->radius, startV, centre) < 2) return 0;

  // From here on the part changes. Each line keeps the stretch beyond its tangent point, and
  // what stands on that stretch stays on it.
  UnlinkFromList(part.chamfers, chamfer);
  const std::unique_ptr<TChamfer> gone(chamfer);  // freed on every way out, as memory runs out too
  // The old courses are kept because the surviving stretches are measured along them, and
  // Regenerate will replace them.
  const std::vector<TPointF> oldA = a->points, oldB = b->points;
  a->vertices = std::move(restA);
  b->vertices = std::move(restB);
  auto keptStretch = [](TLine& l, const std::vector<TPointF>& old, bool reversed, TPointF tangent) {
    TLineStretch kept;
    kept.line = &l;
    const float length = PolylineLength(old);
    TPointF at = tangent;
    // The tangent point as a fraction of the old length. On a course of 200 with the tangent at 30
    // this gives 0.15, so the stretch from 0.15 to 1 is kept. On a reversed line with the tangent
    // at 170 it is 0 to 0.85. A course without length gives 0.
    const float t = length > 0.0f ? std::clamp(ArcLengthAtNearest(at, old) / length, 0.0f, 1.0f) : 0.0f;
    kept.from = reversed ? 0.0f : t;
    kept.to = reversed ? t : 1.0f;
    return kept;
  };
  const TLineStretch keptA = keptStretch(*a, oldA, aReversed, ta);
  const TLineStretch keptB = keptStretch(*b, oldB, bReversed, tb);

  // The arc carries on line A's edge: its output mode, style, width, fold bit, colour and
  // seam width, the seam on the side it lies on along A. Its curve type is the arc's own.
  TLine* line = new TLine;
  const uint32_t carried = kLineOutputMask | kLineStyleMask | kLineWidthMask | kLineFolds;
  line->flags = (a->flags & carried) | ((style.curveType & 0xFu) << kLineCurveShift);
  line->colour = a->colour;
  line->basePoint = part.basePoints;
  line->vertices = std::move(arc);
  // From A's start the arc runs against A; from A's end it runs on.
  float seamSign = aReversed ? 1.0f : -1.0f;
  // The arc runs from A's tangent point to B's; linked where the outline passes A then B.
  auto insertAfter = [](TLine* at, TLine* l) {
    l->next = at->next;
    at->next = l;
  };
  // The outline is a loop, so its last line also meets its first one. That joint has no next link
  // to show it and is tested separately below.
  TLine* last = LastInList(part.outlineLines);
  if (aOutline && bOutline && a->next == b) {
    insertAfter(a, line);
  } else if (aOutline && bOutline && b->next == a) {
    // Here the outline passes B before A. The arc was built from A to B, so it is turned round,
    // and its seam sign changes with its direction.
    ReverseVertices(line->vertices);
    seamSign = -seamSign;
    insertAfter(b, line);
  } else if (aOutline && bOutline && a == part.outlineLines && b == last) {
    // A is the first line and B the last, so the corner is where the loop closes. The outline
    // again runs from B to A, and the arc becomes the new last line.
    ReverseVertices(line->vertices);
    seamSign = -seamSign;
    insertAfter(b, line);
  } else if (aOutline && bOutline && b == part.outlineLines && a == last) {
    insertAfter(a, line);
  } else {
    // Unless both lines are outline neighbours, the arc has no place in the loop and becomes an
    // inner line.
    AppendToList(part.innerLines, line);
  }
  // Set only now because the branches above may have flipped the sign. If B comes before A at A's
  // start, the sign goes from -1 to 1, and the arc has the same offset as A.
  line->offsetDist = seamSign * a->offsetDist;
  Regenerate(*line);
  RebuildOffset(*line);
  for (TLine* l : {a, b}) {
    // Graded copies were made from the uncut line and no longer fit. The course is then made anew
    // from the shortened vertices before the offset is rebuilt.
    DropGradedLines(part, *l);
    Regenerate(*l);
    RebuildOffset(*l);
  }
  CarryLineRecords(part, a, std::span<const TLineStretch>(&keptA, 1), pieces);
  CarryLineRecords(part, b, std::span<const TLineStretch>(&keptB, 1), pieces);
  LineChanged(part, *a, pieces);
  LineChanged(part, *b, pieces);
  // Other chamfers may stand on the same two lines, whose ends have just changed.
  RebuildOnLinePair(part.chamfers, a, b);
  if (aOutline || bOutline) UpdateOutline(part);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Copying a whole part

namespace {

using TAddressMap = std::unordered_map<const void*, void*>;

// Copies a list with copy(record) and notes old -> new for every record.
template <class T, class Copy>
T* CopyNoting(const T* list, TAddressMap& map, Copy copy) {
  T* head = nullptr;
  T** link = &head;
  for (const T* r = list; r != nullptr; r = r->next) {
    T* c = copy(*r);
    // The copy brings along the next link of the original. It is cleared so that the new list
    // never runs on into the old one.
    c->next = nullptr;
    map[r] = c;
    *link = c;
    link = &c->next;
  }
  return head;
}

// The same with the whole-record copy.
template <class T>
T* CopyNoting(const T* list, TAddressMap& map) {
  return CopyNoting(list, map, [](const T& r) { return CopyRecord(r); });
}

template <class T>
T* CopyWhole(const T& r) {
  return new T(r);  // records whose fields are values and vectors only
}

// A reference to a record outside the copied part becomes none: that record may be deleted
// while the copy lives on.
template <class T>
void Remap(const TAddressMap& map, T*& p) {
  if (p == nullptr) return;
  auto it = map.find(p);
  p = it != map.end() ? static_cast<T*>(it->second) : nullptr;
}

// Only the record address is replaced or cleared; the rest of the reference stays as copied.
void Remap(const TAddressMap& map, TElemRef& ref) {
  if (ref.Empty()) return;
  auto it = map.find(ref.record);
  ref.record = it != map.end() ? it->second : nullptr;
}

// A list copy through CopyList, noting old -> new in order.
template <class T>
T* CopyListNoting(const T* list, TAddressMap& map, T* copy) {
  // Old and new records are paired by position, which depends on CopyList keeping the order and
  // leaving none out.
  const T* r = list;
  for (T* c = copy; c != nullptr && r != nullptr; c = c->next, r = r->next) map[r] = c;
  return copy;
}

}  // namespace

// Works in two passes. First every list is copied while map records the new address of each
// record, then all links in the copies are translated. It cannot be done in one pass, because
// links also lead to lists copied later: a graded line, for example, refers to a base point.
TPart* Clone(const TPart& part, int sizeCount) {
  (void)sizeCount;  // the per-size arrays carry their own lengths
  TPart* c = new TPart;
  c->box = part.box;
  c->outline = part.outline;
  c->outward = part.outward;
  c->reservedChain = CopyChain(part.reservedChain);
  c->flags = part.flags;
  c->year = part.year;
  c->month = part.month;
  c->day = part.day;
  c->reserved1 = part.reserved1;
  c->colour = part.colour;
  c->storedOffset = part.storedOffset;
  c->reserved2 = part.reserved2;
  c->perSize = part.perSize;

  TAddressMap map;
  c->gradedLines = CopyNoting(part.gradedLines, map);
  c->gradedStitchMarks = CopyNoting(part.gradedStitchMarks, map);
  c->gradedMotifs = CopyNoting(part.gradedMotifs, map);
  c->outlineLines = CopyNoting(part.outlineLines, map);
  c->innerLines = CopyNoting(part.innerLines, map);
  c->stitchMarks = CopyNoting(part.stitchMarks, map);
  c->sizeLabels = CopyListNoting(part.sizeLabels, map, CopyList(part.sizeLabels));
  c->notches = CopyListNoting(part.notches, map, CopyList(part.notches));
  c->motifs = CopyNoting(part.motifs, map);
  c->texts = CopyListNoting(part.texts, map, CopyList(part.texts));
  c->dims = CopyListNoting(part.dims, map, CopyList(part.dims));
  c->basePoints = CopyNoting(part.basePoints, map);
  c->pointRows = CopyListNoting(part.pointRows, map, CopyList(part.pointRows));
  c->seamAllows = CopyNoting(part.seamAllows, map, CopyWhole<TSeamAllow>);
  c->symLines = CopyNoting(part.symLines, map, CopyWhole<TSymLine>);
  c->slots = CopyListNoting(part.slots, map, CopyList(part.slots));
  c->marks = CopyListNoting(part.marks, map, CopyList(part.marks));
  c->chamfers = CopyListNoting(part.chamfers, map, CopyList(part.chamfers));
  c->symElems = CopyNoting(part.symElems, map);
  c->shared = CopyListNoting(part.shared, map, CopyList(part.shared));
  c->fixDists = CopyListNoting(part.fixDists, map, CopyList(part.fixDists, sizeCount));

  for (TLine* list : {c->gradedLines, c->outlineLines, c->innerLines})
    for (TLine* l = list; l != nullptr; l = l->next) {
      Remap(map, l->basePoint);
      Remap(map, l->symAxis);
      // The links to graded copies are translated as well, so the chain from a line through its
      // graded copies stays within the clone.
      Remap(map, l->graded);
    }
  for (TDZ* list : {c->gradedStitchMarks, c->stitchMarks})
    for (TDZ* m = list; m != nullptr; m = m->next) {
      Remap(map, m->basePoint);
      Remap(map, m->symAxis);
      Remap(map, m->graded);
    }
  for (TMotif* list : {c->gradedMotifs, c->motifs})
    for (TMotif* m = list; m != nullptr; m = m->next) {
      Remap(map, m->basePoint);
      Remap(map, m->symAxis);
      Remap(map, m->graded);
    }
  for (TDim* d = c->dims; d != nullptr; d = d->next) {
    Remap(map, d->anchor1);
    Remap(map, d->anchor2);
  }
  for (TBasePoint* b = c->basePoints; b != nullptr; b = b->next) {
    Remap(map, b->axisLine);
    Remap(map, b->parent);
  }
  for (TPointRow* r = c->pointRows; r != nullptr; r = r->next) Remap(map, r->line);
  for (TSeamAllow* s = c->seamAllows; s != nullptr; s = s->next) Remap(map, s->line);
  for (TSymLine* s = c->symLines; s != nullptr; s = s->next) {
    Remap(map, s->master);
    Remap(map, s->axis);
  }
  for (TSlot* s = c->slots; s != nullptr; s = s->next) {
    Remap(map, s->source);
    Remap(map, s->foldSeg);
  }
  for (TMark* m = c->marks; m != nullptr; m = m->next) {
    Remap(map, m->first);
    Remap(map, m->second);
    Remap(map, m->seg);
  }
  for (TChamfer* ch = c->chamfers; ch != nullptr; ch = ch->next) {
    Remap(map, ch->first);
    Remap(map, ch->second);
  }
  for (TSymElem* s = c->symElems; s != nullptr; s = s->next) {
    Remap(map, s->master);
    Remap(map, s->axis);
  }
  for (TShared* s = c->shared; s != nullptr; s = s->next) {
    Remap(map, s->line);
    Remap(map, s->basePoint);
  }
  for (TFixDist* f = c->fixDists; f != nullptr; f = f->next) {
    Remap(map, f->driven);
    Remap(map, f->master);
  }
  return c;
}

// Raises the piece numbers of a pattern read in so that they start above the current ones. With 37
// as the largest number, 37 / 10 * 10 + 10 = 40 is added and piece 5 becomes 45; with 40 it is 50.
bool RaiseMergedPieceNumbers(TPattern& read, const TPattern& current) {
  const int largest = MaxPieceNumber(current);
  // As OffsetPieceNumbers raises them.
  const int64_t add = static_cast<int64_t>(largest / 10) * 10 + 10;
  // All numbers are tested before any is changed, so a return of false leaves read as it was. The
  // sum is formed in 64 bits and cannot overflow before it is compared.
  for (const TPiece* pc = read.pieces; pc != nullptr; pc = pc->next) {
    const int64_t raised = pc->number + add;
    if (raised < 0 || raised > kMaxFilePieceNumber) return false;
  }
  OffsetPieceNumbers(read, largest);
  return true;
}
