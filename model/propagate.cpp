/*
 * Keeps a part consistent when one of its records is rebuilt, reversed, deleted or shown at
 * another size. Records refer to one another by plain pointers, so each operation visits what
 * stands on a record: seam allowances on lines, symmetry lines on either, slots on all three,
 * symmetry elements on slots and others, dimensions near the end. Rebuilding runs from the base of
 * that chain upwards, while removal takes the dependants before the record itself. Pieces live
 * outside the part and are passed in as a list, to be marked, unlinked or turned along with it.
 * Grading for output temporarily swaps graded copies into the lines, then runs the same dependency
 * chain through a set of callbacks.
 */
#include "model/propagate.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/sizegroups.h"
#include "geometry/transform.h"
#include "model/cascade.h"
#include "model/dim.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/gradectl.h"
#include "model/line.h"
#include "model/part.h"
#include "model/piece.h"
#include "model/pointrow.h"
#include "model/queries.h"
#include "model/series.h"
#include "model/stitchmark.h"
#include "model/symmetry.h"
#include "model/text.h"

namespace {

template <class T>
bool InList(const T* list, const T* record) {
  return record != nullptr && IndexInList(list, record) >= 0;
}

// The offset is built second because it has to follow the points that Regenerate has just
// produced.
void RegenerateWithOffset(TLine& line) {
  Regenerate(line);
  RebuildOffset(line);
}

void RegenerateLines(TLine* list) {
  ForEachInList(list, [](TLine* l) { RegenerateWithOffset(*l); });
}

void ClearAxisLinks(TLine* list, const TLine* axis) {
  ForEachInList(list, [axis](TLine* l) {
    if (l->symAxis == axis) l->symAxis = nullptr;
  });
}

// Everything of the part that holds `line` as its front-symmetry axis lets go of it.
void ForgetAxisLine(TPart& part, const TLine* line) {
  // Graded copies carry their own axis pointers, so the graded lists are searched as well as the
  // base lists; a pointer left in either would outlive the line.
  ClearAxisLinks(part.outlineLines, line);
  ClearAxisLinks(part.innerLines, line);
  ClearAxisLinks(part.gradedLines, line);
  auto clearMarks = [line](TDZ* m) {
    if (m->symAxis == line) m->symAxis = nullptr;
  };
  ForEachInList(part.stitchMarks, clearMarks);
  ForEachInList(part.gradedStitchMarks, clearMarks);
  auto clearMotifs = [line](TMotif* m) {
    if (m->symAxis == line) m->symAxis = nullptr;
  };
  ForEachInList(part.motifs, clearMotifs);
  ForEachInList(part.gradedMotifs, clearMotifs);
  ForEachInList(part.basePoints, [line](TBasePoint* b) {
    if (b->axisLine == line) b->axisLine = nullptr;
  });
}

void RebuildSymElems(TPart& part) {
  ForEachInList(part.symElems, [](TSymElem* e) { Rebuild(*e); });
}

void RebuildSlots(TPart& part) {
  ForEachInList(part.slots, [](TSlot* s) { Rebuild(*s); });
}

void RebuildDims(TPart& part) {
  ForEachInList(part.dims, [](TDim* d) { Update(*d); });
}

// The dependants of a seam allowance or symmetry line that is about to go.
void RemoveLineLikeDependants(TPart& part, const void* record, TPiece*& pieces) {
  // Slots get the symmetry element list because a symmetry element can itself stand on a slot that
  // goes here.
  RemoveReferencing(part.slots, record, part.symElems, pieces);
  RemoveReferencing(part.marks, record);
  RemoveReferencing(part.chamfers, record);
  RemoveElementAll(pieces, record, part);
}

void RemoveSeamAllowWithDependants(TPart& part, TSeamAllow* allowance, TPiece*& pieces) {
  // Symmetry lines on the allowance go first, since slots, marks and piece segments may stand on
  // them in turn. The allowance is removed last: the steps before it look for records by its
  // pointer.
  RemoveReferencing(part.symLines, allowance, part, pieces);
  RemoveLineLikeDependants(part, allowance, pieces);
  RemoveSeamAllow(part.seamAllows, allowance);
}

void RemoveSymLineWithDependants(TPart& part, TSymLine* line, TPiece*& pieces) {
  RemoveLineLikeDependants(part, line, pieces);
  RemoveSymLine(part.symLines, line);
}

void RemoveSlotWithDependants(TPart& part, TSlot* slot, TPiece* pieces) {
  // Symmetry elements built on the slot go, and pieces merely lose their link to it. The piece
  // list comes by value here, so its head cannot change for the caller.
  RemoveReferencing(part.symElems, slot, pieces);
  UnlinkElementAll(pieces, slot);
  RemoveSlot(part.slots, slot);
}

// The first record of the list that satisfies pred, or nullptr.
template <class T, class Pred>
T* FindFirst(T* head, Pred&& pred) {
  for (T* r = head; r != nullptr; r = r->next)
    if (pred(*r)) return r;
  return nullptr;
}

void SetOutputMode(uint32_t& flags, uint32_t mode) {
  // The old mode has to be cleared before the new one is set: putting pen (1) over half cut (2)
  // without clearing would leave 3, which is full cut.
  flags = (flags & ~kElemOutputMask) | mode;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Rebuilding

int LineChanged(TPart& part, TLine& line, TPiece* pieces) {
  // The line's own points and offset come first, as everything below reads them.
  RegenerateWithOffset(line);
  if (InList<TLine>(part.outlineLines, &line)) {
    // Only an outline line affects the ring. The notches come last of the three because they are
    // placed on part.outline, which UpdateOutline renews.
    UpdateOutline(part);
    BuildMirrorHalf(nullptr, part);
    RebuildNotches(part);
  }
  // The order follows the dependencies: allowances before symmetry lines, which can have an
  // allowance as master, both before slots, and slots before symmetry elements. Dimensions come
  // after all of them because their anchors may lie on elements rebuilt above. The result tells
  // the caller whether a dimension was affected.
  RebuildReferencing(part.pointRows, &line);
  RebuildReferencing(part.seamAllows, &line, part, pieces);
  RebuildReferencing(part.chamfers, &line);
  RebuildReferencing(part.shared, &line);
  for (TFixDist* f = part.fixDists; f != nullptr; f = f->next)
    if (f->driven.Line() == &line) RebuildGuide(*f);
  RebuildReferencing(part.symLines, &line, part, pieces);
  RebuildReferencing(part.slots, &line, part.symElems);
  // Symmetry elements mirrored about the line follow it as well.
  RebuildReferencing(part.symElems, &line);
  RebuildReferencing(part.marks, &line);
  const bool dims = RebuildReferencing(part.dims, &line);
  for (TPiece* p = pieces; p != nullptr; p = p->next) ElementChanged(*p, &line);
  return dims ? 1 : 0;
}

void StitchMarkChanged(TDZ& mark, TPart& part) {
  // The circle is rebuilt first, because the guides further down copy it.
  BuildOutline(mark);
  RebuildReferencing(part.dims, &mark);
  RebuildReferencing(part.symElems, &mark);
  // The guides of the rules that hold the mark copy its circle.
  for (TFixDist* f = part.fixDists; f != nullptr; f = f->next)
    if (f->driven.record == &mark) RebuildGuide(*f);
}

// Rebuilds the whole part from its base records upwards. Swapping steps would let a later kind
// read the old geometry of an earlier one, for example a symmetry line reading an allowance that
// has not been rebuilt. The glyph callback may be empty, in which case base point glyphs are left
// alone. The result is 0 in every case.
int Rebuild(TPart& part, const TSizeSeries& series, TPiece* pieces, const TBaseGlyph& rebuildGlyph) {
  if (rebuildGlyph) ForEachInList(part.basePoints, [&](TBasePoint* b) { rebuildGlyph(*b); });
  RegenerateList(part.gradedLines);

  // A line whose graded copy at the base size has its control points takes that copy's
  // fresh points instead of being regenerated again; the last line is regenerated, so the
  // shared smoother ends as it would.
  thread_local std::vector<const TLine*> fresh;
  // The vector is kept per thread so that its memory is reused. It still holds the pointers of the
  // previous call, possibly of another part, so it must be emptied before it is filled.
  fresh.clear();
  ForEachInList(part.gradedLines, [](const TLine* l) { fresh.push_back(l); });
  // std::less gives a total order even for pointers to unrelated objects, which a plain < does not
  // promise. The sorted vector goes to TakeRegeneratedPoints for each line.
  std::sort(fresh.begin(), fresh.end(), std::less<const TLine*>());
  const TLine* last = part.innerLines != nullptr ? LastInList(part.innerLines) : LastInList(part.outlineLines);
  for (TLine* list : {part.outlineLines, part.innerLines}) {
    for (TLine* l = list; l != nullptr; l = l->next) {
      // A self-symmetric line is made symmetric first.
      if (l == last || !TakeRegeneratedPoints(*l, fresh)) Regenerate(*l);
      RebuildOffset(*l);
      MarkUsingAll(pieces, l);
    }
  }

  RebuildCirclesAll(part.stitchMarks);

  const std::string name = SizedName(series);
  ForEachInList(part.sizeLabels, [&name](TSizeLabel* s) { Layout(*s, name); });
  ForEachInList(part.texts, [&series](TText* t) { Layout(&series, *t); });

  // The outline joins the lines regenerated above, so it cannot be updated earlier. The mirror
  // half and the notches then follow from it.
  UpdateOutline(part, rebuildGlyph);
  BuildMirrorHalf(nullptr, part);
  RebuildNotches(part);

  RebuildPointRows(part);
  // Allowances precede symmetry lines, slots and marks, which can stand on them. Pieces using an
  // allowance are marked here just as they were for the lines.
  for (TSeamAllow* a = part.seamAllows; a != nullptr; a = a->next) {
    Rebuild(*a);
    MarkUsingAll(pieces, a);
  }
  ForEachInList(part.chamfers, [](TChamfer* c) { Rebuild(*c); });

  ForEachInList(part.shared, [](TShared* s) { RebuildGuide(*s); });
  ForEachInList(part.fixDists, [](TFixDist* f) { RebuildGuide(*f); });

  for (TSymLine* s = part.symLines; s != nullptr; s = s->next) {
    Rebuild(*s);
    MarkUsingAll(pieces, s);
  }
  // Slots may lie on lines, allowances or symmetry lines, all finished by now. Symmetry elements
  // may copy slots, and dimensions may measure to any of these, so they close the sequence.
  RebuildSlots(part);
  RebuildMarks(part);
  RebuildSymElems(part);
  RebuildDims(part);
  return 0;
}

void RebuildKeepingMainBase(TPart& part, const TSizeSeries& series, TPiece* pieces, const TBaseGlyph& rebuildGlyph) {
  // The main base point is the head of the list. Its position is saved because the rebuild may
  // move it, and it is put back exactly. The glyph is built a second time only if the point really
  // moved, since it would otherwise already stand in the right place.
  TBasePoint* main = part.basePoints;
  const TPointF origin = main != nullptr ? TPointF{main->x, main->y} : TPointF{};
  Rebuild(part, series, pieces, rebuildGlyph);
  if (main == nullptr || (main->x == origin.x && main->y == origin.y)) return;
  main->x = origin.x;
  main->y = origin.y;
  if (rebuildGlyph) rebuildGlyph(*main);
}

// A shorter rebuild than Rebuild: it leaves out the graded lines, labels, texts, notches, chamfers
// and guides, and marks no pieces. In return it builds the seam outline, which needs the line
// offsets and allowances renewed first. GradeToSize uses it to bring a part back after a size that
// failed.
void RebuildForOutput(TPart& part) {
  RegenerateLines(part.outlineLines);
  RegenerateLines(part.innerLines);
  RebuildPointRows(part);
  ForEachInList(part.seamAllows, [](TSeamAllow* a) { Rebuild(*a); });
  ForEachInList(part.symLines, [](TSymLine* s) { Rebuild(*s); });
  RebuildSlots(part);
  RebuildMarks(part);
  RebuildSymElems(part);
  BuildSeamOutline(part);
  RebuildDims(part);
  BuildMirrorHalf(nullptr, part);
}

void RebuildPointRows(TPart& part) {
  ForEachInList(part.pointRows, [](TPointRow* r) { Layout(*r); });
}

void RebuildNotches(TPart& part) {
  ForEachInList(part.notches, [&part](TNotch* n) { Rebuild(*n, part.outline); });
}

void RebuildMarks(TPart& part) {
  ForEachInList(part.marks, [](TMark* m) { Rebuild(*m); });
}

// ---------------------------------------------------------------------------------------
// Reversing a line

namespace {

// The stretch between two fractions counted from the other end: the same place.
void TurnStretch(float& from, float& to) {
  // The first value is saved because it is overwritten before it is needed again. The stretch 0.2
  // to 0.5 becomes 0.5 to 0.8, so from stays below to if it was before.
  const float f = from;
  from = 1.0f - to;
  to = 1.0f - f;
}

// Each fraction is counted from the other end and the order is reversed, so rising values stay
// rising: {0, 0.1, 0.6, 1} becomes {0, 0.4, 0.9, 1}.
void TurnZones(std::array<float, 4>& f) { f = {1.0f - f[3], 1.0f - f[2], 1.0f - f[1], 1.0f - f[0]}; }

void SwapBits(uint32_t& flags, uint32_t a, uint32_t b) {
  // Both bits are read before either is cleared. When both or neither are set the flags come out
  // unchanged; only a single set bit moves to the other place.
  const bool hasA = (flags & a) != 0, hasB = (flags & b) != 0;
  flags &= ~(a | b);
  if (hasA) flags |= b;
  if (hasB) flags |= a;
}

// Turns one line's control points and rendered points together, so they still describe the same
// curve without regenerating it. The extensions and their flags swap ends with them. Reversing
// twice restores all of these.
void ReverseDirection(TLine& line) {
  ReverseVertices(line.vertices);
  std::reverse(line.points.begin(), line.points.end());
  std::swap(line.startExt, line.endExt);
  SwapBits(line.flags, kLineStartExt, kLineEndExt);
  // The seam stays on its side of the line.
  line.offsetDist = -line.offsetDist;
  RebuildOffset(line);
}

// The sources whose polylines now run the other way.
struct TTurned {
  std::vector<const void*> sources;
  bool Holds(const void* p) const { return p != nullptr && std::find(sources.begin(), sources.end(), p) != sources.end(); }
  bool Holds(const TElemRef& r) const { return Holds(r.record); }
};

// Each returns true when it turned a record.
bool TurnSlots(TSlot* list, const TTurned& turned) {
  // The slot's place is kept by counting its stretch from the other end. Records on sources that
  // did not turn are skipped, as their fractions still mean the same place.
  bool any = false;
  for (TSlot* s = list; s != nullptr; s = s->next) {
    if (!turned.Holds(s->source)) continue;
    TurnStretch(s->from, s->to);
    // A one-sided slot lies on the side its depth's sign names.
    if ((s->flags & kSlotOneSided) != 0) s->depth = -s->depth;
    any = true;
  }
  return any;
}

bool TurnMarks(TMark* list, const TTurned& turned) {
  bool any = false;
  for (TMark* m = list; m != nullptr; m = m->next)
    if (turned.Holds(m->first)) {
      // The fraction runs along the first element only, so a turned second element needs no change
      // here.
      m->fraction = 1.0f - m->fraction;
      any = true;
    }
  return any;
}

bool TurnChamfers(TChamfer* list, const TTurned& turned) {
  bool any = false;
  for (TChamfer* c = list; c != nullptr; c = c->next) {
    // The two ends are tested separately because a chamfer can join two turned elements, or one
    // turned and one not. Flipping the bit names the same physical end under the new direction.
    if (turned.Holds(c->first)) c->flags ^= kChamferFirstOtherEnd;
    if (turned.Holds(c->second)) c->flags ^= kChamferSecondOtherEnd;
    any = any || turned.Holds(c->first) || turned.Holds(c->second);
  }
  return any;
}

// Keeps a row where it was on the reversed line. Side and second-row distances change sign, since
// left and right have swapped, and start and end settings change places. Flipping the keep-end
// flag makes graded layout hold on to the same physical end as before.
bool TurnPointRows(TPointRow* list, const TLine& line) {
  bool any = false;
  for (TPointRow* r = list; r != nullptr; r = r->next) {
    if (r->line != &line) continue;
    any = true;
    r->sideOffset = -r->sideOffset;
    r->secondDist = -r->secondDist;
    std::swap(r->startExt, r->endExt);
    SwapBits(r->flags, kRowDropFirst, kRowDropLast);
    r->flags ^= kRowKeepFromOtherEnd;
    // With 5 control points, node 1 becomes node 3. An index outside the line is left as it is;
    // the row layout range-checks it itself before use.
    const int last = static_cast<int>(line.vertices.size()) - 1;
    if (r->nodeIndex >= 0 && r->nodeIndex <= last) r->nodeIndex = last - r->nodeIndex;
  }
  return any;
}

// Turns the piece's segments on a turned source; each one turned runs the other way in turn.
// True when one was turned.
bool TurnPieceSegs(TPiece& piece, TTurned& turned) {
  bool any = false;
  for (TPieceSeg* list : {piece.outlineSegs, piece.innerSegs})
    for (TPieceSeg* seg = list; seg != nullptr; seg = seg->next) {
      // The second test keeps a segment from being turned twice when the pass is repeated. It is
      // also what ends the repetition, since each segment enters the source list once at most.
      if (!turned.Holds(seg->source) || turned.Holds(seg)) continue;
      TurnStretch(seg->from, seg->to);
      // Its cut points run the other way: the reversed bit keeps its way round the ring, its
      // neighbours swap ends and its seam stays on its side.
      seg->flags ^= kSegReversed;
      std::swap(seg->prev, seg->succ);
      seg->seamWidth = -seg->seamWidth;
      turned.sources.push_back(seg);
      any = true;
    }
  return any;
}

}  // namespace

// Reverses a line so that everything standing on it stays in the same place. Settings are
// converted, but the derived geometry of the dependants is not rebuilt here. The list of turned
// sources grows on the way: the line, its allowances, then symmetry lines on either, then piece
// segments. Each kind is therefore handled only after the kinds it can stand on are in the list.
void ReverseLineKeepingRecords(TPart& part, TLine& line, TPiece* pieces) {
  ReverseDirection(line);
  // The graded copies must run the same way as their base line, otherwise fractions, node indices
  // and side signs would mean another place at graded sizes.
  for (TLine* copy = line.graded; copy != nullptr; copy = copy->graded) ReverseDirection(*copy);

  TTurned turned;
  turned.sources.push_back(&line);
  for (TSeamAllow* a = part.seamAllows; a != nullptr; a = a->next) {
    if (a->line != &line) continue;
    TurnStretch(a->from, a->to);
    // Its controls run the other way: positions 1 - p in their rising order again, each
    // with its width, whose sign names its side.
    for (float& p : a->positions) p = 1.0f - p;
    // Positions 0.2 and 0.7 with widths 5 and 8 first become 0.8 and 0.3 with -5 and -8; the
    // reversal below then gives 0.3 and 0.8 with -8 and -5.
    for (float& w : a->widths) w = -w;
    // Only the common length of both lists is reversed, so that each position keeps its own width
    // even when the lists differ in size.
    const auto paired = static_cast<std::ptrdiff_t>(std::min(a->positions.size(), a->widths.size()));
    std::reverse(a->positions.begin(), a->positions.begin() + paired);
    std::reverse(a->widths.begin(), a->widths.begin() + paired);
    turned.sources.push_back(a);
  }
  for (TSymLine* s = part.symLines; s != nullptr; s = s->next) {
    if (!turned.Holds(s->master)) continue;
    TurnStretch(s->from, s->to);
    turned.sources.push_back(s);
  }
  TurnSlots(part.slots, turned);
  TurnMarks(part.marks, turned);
  TurnChamfers(part.chamfers, turned);
  for (TDim* d = part.dims; d != nullptr; d = d->next)
    for (TElemRef* anchor : {&d->anchor1, &d->anchor2})
      if (anchor->Line() == &line) anchor->word ^= kDimAnchorLineStart;
  TurnPointRows(part.pointRows, line);
  for (TShared* s = part.shared; s != nullptr; s = s->next)
    if (s->line == &line) TurnZones(s->fraction);
  for (TFixDist* f = part.fixDists; f != nullptr; f = f->next)
    if (f->driven.Line() == &line) TurnZones(f->fraction);

  // Segments may stand on segments of other pieces: until none is left to turn.
  for (bool again = true; again;) {
    again = false;
    for (TPiece* p = pieces; p != nullptr; p = p->next)
      if (TurnPieceSegs(*p, turned)) {
        p->flags |= kPieceSegsDirty | kPieceOutlineDirty;
        again = true;
      }
  }
  // Slots, marks and chamfers of a piece may stand on its segments, so they wait until the loop
  // above has found every turned one. Pieces where something changed are marked for rebuilding.
  for (TPiece* p = pieces; p != nullptr; p = p->next) {
    const bool slots = TurnSlots(p->slots, turned);
    const bool marks = TurnMarks(p->marks, turned);
    const bool chamfers = TurnChamfers(p->chamfers, turned);
    const bool rows = TurnPointRows(p->pointRows, line);
    if (slots || marks || chamfers || rows) p->flags |= kPieceSegsDirty | kPieceOutlineDirty;
  }
}

// ---------------------------------------------------------------------------------------
// Deleting

void RemoveLineDependants(TPart& part, TLine& line, TPiece*& pieces) {
  // The copy chain is shortened before each copy is deleted, so line.graded never points to freed
  // memory. A copy is deleted only if it was found in this part's graded list; otherwise it is
  // just detached. The line itself stays and is left to the caller.
  while (line.graded != nullptr) {
    TLine* copy = line.graded;
    line.graded = copy->graded;
    copy->graded = nullptr;
    if (UnlinkFromList(part.gradedLines, copy)) DeleteLine(copy);
  }
  RemoveReferencing(part.dims, &line, pieces);
  RemoveReferencing(part.pointRows, &line, pieces);
  RemoveReferencing(part.seamAllows, &line, part, pieces);
  RemoveReferencing(part.symLines, &line, part, pieces);
  RemoveReferencing(part.slots, &line, part.symElems, pieces);
  RemoveReferencing(part.marks, &line);
  RemoveReferencing(part.chamfers, &line);
  RemoveReferencing(part.symElems, &line, pieces);
  RemoveReferencing(part.shared, &line);
  RemoveReferencing(part.fixDists, &line);
  RemoveElementAll(pieces, &line, part);
  // Axis links are cleared rather than their holders removed: a line, mark or motif lives on
  // without its axis. The deleted copies are no longer in the graded list that is walked here.
  ForgetAxisLine(part, &line);
}

void RemoveStitchMarkDependants(TPiece* pieces, TPart& part, TDZ& mark) {
  // Graded copies go together with their mark, while pieces only lose the link to it. The mark
  // itself remains for the caller to remove.
  DropGradedCopies(mark, part.gradedStitchMarks);
  RemoveReferencing(part.dims, &mark, pieces);
  RemoveReferencing(part.symElems, &mark, pieces);
  RemoveReferencing(part.fixDists, &mark);
  UnlinkElementAll(pieces, &mark);
}

void RemoveMotifDependants(TPiece* pieces, TPart& part, TMotif& motif) {
  DropGradedCopies(part.gradedMotifs, motif);
  RemoveReferencing(part.dims, &motif, pieces);
  RemoveReferencing(part.symElems, &motif, pieces);
  RemoveReferencing(part.fixDists, &motif);
  UnlinkElementAll(pieces, &motif);
}

// Kind must match the real type behind element, because the pointer is cast by it alone. Kinds
// with dependants are first looked up in the part's list, so a record of another part returns
// false before anything is touched. Lines have no case here and give false.
bool DeleteElement(int kind, TPiece*& pieces, void* element, TPart& part,
                   const TBaseGlyph& rebuildGlyph) {
  if (element == nullptr) return false;
  switch (kind) {
    case kKindStitchMark: {
      auto* mark = static_cast<TDZ*>(element);
      if (!InList(part.stitchMarks, mark)) return false;
      RemoveStitchMarkDependants(pieces, part, *mark);
      return RemoveStitchMark(part.stitchMarks, mark) != 0;
    }
    case kKindSizeLabel:
      return RemoveSizeLabel(part.sizeLabels, static_cast<TSizeLabel*>(element)) != 0;
    case kKindNotch:
      return RemoveNotch(part.notches, static_cast<TNotch*>(element)) != 0;
    case kKindMotif: {
      auto* motif = static_cast<TMotif*>(element);
      if (!InList(part.motifs, motif)) return false;
      RemoveMotifDependants(pieces, part, *motif);
      return RemoveMotif(part.motifs, motif) != 0;
    }
    case kKindText:
      return RemoveText(part.texts, static_cast<TText*>(element)) != 0;
    case kKindDim:
      return RemoveDim(part.dims, static_cast<TDim*>(element)) != 0;
    case kKindBasePoint: {
      auto* basePoint = static_cast<TBasePoint*>(element);
      if (!InList(part.basePoints, basePoint)) return false;
      // The main base point stays while others hang on it; nothing is touched then.
      if (basePoint == part.basePoints && basePoint->next != nullptr) return false;
      RemoveByBasePoint(part.shared, basePoint);
      // The base point is still linked and alive while its dependants move to its parent. Only
      // then is it unlinked and deleted, and the remaining points are numbered anew.
      RebaseOnParent(basePoint, part);
      UnlinkFromList(part.basePoints, basePoint);
      delete basePoint;
      RenumberBasePoints(part, rebuildGlyph);
      return true;
    }
    case kKindPointRow: {
      auto* row = static_cast<TPointRow*>(element);
      if (!InList(part.pointRows, row)) return false;
      UnlinkElementAll(pieces, row);
      return RemovePointRow(part.pointRows, row) != 0;
    }
    case kKindSeamAllow: {
      auto* allowance = static_cast<TSeamAllow*>(element);
      if (!InList(part.seamAllows, allowance)) return false;
      RemoveSeamAllowWithDependants(part, allowance, pieces);
      return true;
    }
    case kKindSymLine: {
      auto* line = static_cast<TSymLine*>(element);
      if (!InList(part.symLines, line)) return false;
      RemoveSymLineWithDependants(part, line, pieces);
      return true;
    }
    case kKindSlot: {
      auto* slot = static_cast<TSlot*>(element);
      if (!InList(part.slots, slot)) return false;
      RemoveSlotWithDependants(part, slot, pieces);
      return true;
    }
    case kKindMark:
      return RemoveMark(part.marks, static_cast<TMark*>(element)) != 0;
    case kKindChamfer:
      return RemoveChamfer(part.chamfers, static_cast<TChamfer*>(element)) != 0;
    case kKindSymElem: {
      auto* elem = static_cast<TSymElem*>(element);
      if (!InList(part.symElems, elem)) return false;
      UnlinkElementAll(pieces, elem);
      return RemoveSymElem(part.symElems, elem) != 0;
    }
    default:
      return false;
  }
}

// Takes the part's elements out of all pieces while the part keeps its own records. Lines,
// allowances and symmetry lines go through RemoveElementAll, as in the deletions above; the other
// kinds only need their links cut.
void UnlinkPartFromPieces(TPiece*& pieces, TPart& part) {
  for (TLine* list : {part.outlineLines, part.innerLines})
    ForEachInList(list, [&](TLine* l) { RemoveElementAll(pieces, l, part); });
  ForEachInList(part.seamAllows, [&](TSeamAllow* a) { RemoveElementAll(pieces, a, part); });
  ForEachInList(part.symLines, [&](TSymLine* s) { RemoveElementAll(pieces, s, part); });
  auto unlink = [&pieces](auto* record) { UnlinkElementAll(pieces, record); };
  ForEachInList(part.stitchMarks, unlink);
  ForEachInList(part.motifs, unlink);
  ForEachInList(part.pointRows, unlink);
  ForEachInList(part.slots, unlink);
  ForEachInList(part.symElems, unlink);
}

// ---------------------------------------------------------------------------------------
// Output settings

bool ApplyCutFlags(uint32_t cutFlags, TPart& part) {
  bool changed = false;
  // Each write goes through this helper, so the result is true only if some flag word really
  // changed, not merely because a setting was applied.
  auto set = [&changed](uint32_t& flags, uint32_t next) {
    changed = changed || flags != next;
    flags = next;
  };
  for (TLine* l = part.innerLines; l != nullptr; l = l->next) {
    // Inner lines that are not put out stay so; the other kinds below have no such exception and
    // take the pen or cut mode regardless. Without the cut flag, a line in mode 3 or 2 loses the
    // half-cut bit and gains the pen bit, ending at 1.
    if (l->OutputMode() == kOutNone) continue;
    if (cutFlags & kCutLines) set(l->flags, l->flags | kOutFullCut);
    else set(l->flags, (l->flags & ~kOutHalfCut) | kOutPen);
  }
  auto mode = [&set, cutFlags](uint32_t& flags, uint32_t flag, uint32_t cut) {
    uint32_t next = flags;
    SetOutputMode(next, (cutFlags & flag) ? cut : kOutPen);
    set(flags, next);
  };
  ForEachInList(part.stitchMarks, [&](TDZ* m) { mode(m->flags, kCutStitchMarks, kOutFullCut); });
  ForEachInList(part.sizeLabels, [&](TSizeLabel* s) { mode(s->flags, kCutSizeLabels, kOutHalfCut); });
  ForEachInList(part.notches, [&](TNotch* n) { mode(n->flags, kCutMarks, kOutFullCut); });
  ForEachInList(part.motifs, [&](TMotif* m) { mode(m->flags, kCutMotifs, kOutFullCut); });
  ForEachInList(part.slots, [&](TSlot* s) { mode(s->flags, kCutSlots, kOutFullCut); });
  return changed;
}

void ClearGraded(TPart& part) {
  // The part's graded lists own the copies, while each base record points to its first copy.
  // Freeing the lists leaves those pointers dangling, so they are cleared straight after.
  FreeLineList(part.gradedLines);
  for (TLine* list : {part.outlineLines, part.innerLines})
    ForEachInList(list, [](TLine* l) { l->graded = nullptr; });
  FreeList(part.gradedStitchMarks);
  ForEachInList(part.stitchMarks, [](TDZ* m) { m->graded = nullptr; });
  FreeMotifList(part.gradedMotifs);
  ForEachInList(part.motifs, [](TMotif* m) { m->graded = nullptr; });
}

void ResizeSizeTables(int newCount, TPart& part, int oldCount) {
  if (!part.perSize.empty()) ResizeSizeGroups(part.perSize, oldCount, newCount);
  // The sharing groups are carried over to the new size count, but the other per-size tables are
  // emptied, as are the notes of the distance rules. Code that uses them afterwards must expect
  // them empty.
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) {
    ResizeSizeGroups(b->sharing, oldCount, newCount);
    b->factors.clear();
    b->displacements.clear();
    b->targets.clear();
  }
  ForEachInList(part.fixDists, [](TFixDist* f) { f->note.clear(); });
}

void ShowSize(int code, TPart& part) {
  for (TLine* list : {part.outlineLines, part.innerLines})
    ForEachInList(list, [code](TLine* l) { ShowGradedSize(*l, code); });
  ForEachInList(part.stitchMarks, [code](TDZ* m) { ShowGradedSize(*m, code); });
  ForEachInList(part.motifs, [code](TMotif* m) { ShowGradedSize(*m, code); });
}

void ShowSizeUnassigned(TPiece* pieces, TPart& part, int code) {
  auto show = [pieces, code](auto* record) {
    // A record used by a piece keeps the size it shows; only those no piece uses are switched.
    if (NoneUses(pieces, record)) ShowGradedSize(*record, code);
  };
  ForEachInList(part.outlineLines, show);
  ForEachInList(part.innerLines, show);
  ForEachInList(part.stitchMarks, show);
  ForEachInList(part.motifs, show);
}

// ---------------------------------------------------------------------------------------
// Output at one size

namespace {

// Checks that size index k can be reached: k = 0 needs one graded link and k = 2 needs three. A
// negative k fails for any line, while an empty list passes.
bool AllHaveCopy(const TLine* list, int k) {
  for (const TLine* l = list; l != nullptr; l = l->next) {
    const TLine* copy = l->graded;
    for (int i = 0; i < k && copy != nullptr; ++i) copy = copy->graded;
    if (k < 0 || copy == nullptr) return false;
  }
  return true;
}

template <class T, class Op>
bool AllAtSize(T* head, const Op& op) {
  for (T* r = head; r != nullptr; r = r->next)
    if (!op(*r)) return false;
  return true;
}

// Brings the dependants to size k once the lines have taken their copies, and returns 0 or the
// kind that failed. Callbacks that are not set are skipped. The seam offset applies only when bit
// 0 of the output code is set.
int GradeSteps(int k, TPart& part, int outputCode, int rowArg, const TSizeOps& ops) {
  const bool seams = (outputCode & 1) != 0;
  if (ops.pointRow &&
      !AllAtSize(part.pointRows, [&](TPointRow& r) { return ops.pointRow(r, k, rowArg); }))
    return kKindPointRow;
  if (ops.seamAllow &&
      !AllAtSize(part.seamAllows, [&](TSeamAllow& a) { return ops.seamAllow(a, k); }))
    return kKindSeamAllow;
  if (ops.symLine && !AllAtSize(part.symLines, [&](TSymLine& s) { return ops.symLine(s, k); }))
    return kKindSymLine;
  if (ops.slot && !AllAtSize(part.slots, [&](TSlot& s) { return ops.slot(s, k); }))
    return kKindSlot;

  if (seams && ops.offsetRenderedBySeam)
    ForEachInList(part.outlineLines, [&](TLine* l) { ops.offsetRenderedBySeam(*l); });
  // The ring is tested whether or not a seam offset was applied, and it is closed before the
  // outline is joined from these lines.
  if (IsRingOpen(part.outlineLines)) CloseRing(part.outlineLines);
  if (seams && ops.offsetRenderedBySeam)
    ForEachInList(part.innerLines, [&](TLine* l) { ops.offsetRenderedBySeam(*l); });

  RebuildMarks(part);
  if (ops.symElem && !AllAtSize(part.symElems, [&](TSymElem& e) { return ops.symElem(e, k); }))
    return kKindSymElem;
  if (ops.chamferBetween) {
    ForEachInList(part.chamfers, [&](TChamfer* c) {
      ops.chamferBetween(*c, ElementPolyline(c->first), ElementPolyline(c->second));
    });
  }

  // Joining reads the rendered points, so it has to wait for the offset and the closed ring. An
  // empty result means the size has no outline to put out, which is reported as a line failure.
  BuildGradedOutline(part);
  if (part.outline.empty()) return kKindLine;

  if (ops.dim && !AllAtSize(part.dims, [&](TDim& d) { return ops.dim(d, k); })) return kKindDim;
  return 0;
}

}  // namespace

TSizeOps ModelSizeOps() {
  TSizeOps ops;
  // The extra argument is the row's size offset, used by its count rule. A row without a line, or
  // whose line lacks the copy, returns false and so makes the whole size fail. Seam allowance,
  // chamfer and seam offset callbacks are not assigned here.
  ops.pointRow = [](TPointRow& row, int k, int sizeOffset) { return GradeToSize(sizeOffset, row, k); };
  ops.symLine = [](TSymLine& line, int k) { return GradeToSize(line, k); };
  ops.slot = [](TSlot& slot, int k) { return GradeToSize(slot, k); };
  ops.symElem = [](TSymElem& elem, int k) { return GradeToSize(k, elem); };
  ops.dim = [](TDim& dim, int k) { return GradeToSize(k, dim); };
  return ops;
}

int GradeToSize(int k, TPart& part, int outputCode, int rowArg, const TSizeOps& ops) {
  // Every line is checked before any takes its copy, so a missing one changes nothing.
  if (!AllHaveCopy(part.outlineLines, k)) return kKindOutlineLine;
  if (!AllHaveCopy(part.innerLines, k)) return kKindInnerLine;
  ForEachInList(part.outlineLines, [k](TLine* l) { TakeGradedCopy(k, *l); });
  ForEachInList(part.innerLines, [k](TLine* l) { TakeGradedCopy(k, *l); });

  const int result = GradeSteps(k, part, outputCode, rowArg, ops);
  // A size that cannot be put out leaves the part at its own size, not half at size k.
  if (result != 0) RebuildForOutput(part);
  return result;
}

void BuildGradedOutline(TPart& part) {
  part.outline.clear();
  TLine* head = part.outlineLines;
  if (head == nullptr) return;

  TLine* axis = nullptr;
  // An axis is looked for only when there are other lines, because the axis itself adds no points
  // to the outline and would leave it empty on its own.
  if (head->next != nullptr) axis = FindFirst(head, [](const TLine& l) { return (l.flags & kLineSymAxis) != 0; });

  // Ring order starting after the axis (list order without one).
  std::vector<TLine*> order;
  if (axis == nullptr) {
    for (TLine* l = head; l != nullptr; l = l->next) order.push_back(l);
  } else {
    // With the list A, B, X, C and X as the axis, the order is C, A, B: the ring is walked from
    // one end of the axis round to the other.
    for (TLine* l = axis->next; l != nullptr; l = l->next) order.push_back(l);
    for (TLine* l = head; l != axis; l = l->next) order.push_back(l);
  }

  std::vector<TPointF>& out = part.outline;
  for (const TLine* l : order) {
    for (std::size_t i = 0; i < l->points.size(); ++i) {
      // Neighbouring lines share an end point, which is entered once. Only the first point of a
      // line is compared, so repeated points inside a line are kept.
      if (i == 0 && !out.empty() && PtEqual(out.back(), l->points[0])) continue;
      out.push_back(l->points[i]);
    }
  }

  if (axis == nullptr) {
    // Without an axis the ring is closed by repeating its first point, unless it already ends
    // there.
    if (!out.empty() && !PtEqual(out.front(), out.back())) out.push_back(out.front());
    return;
  }

  // The half mirrored about the axis chord (2n - 1 points).
  if (axis->points.size() >= 2 && !out.empty()) {
    const TPointF b = axis->points.front();
    const TPointF a = axis->points.back();
    if (!PtEqual(a, b)) {
      // The last point is skipped because it is where the two halves meet. Points P0, P1, P2 give
      // P1 and P0 to mirror, so the outline becomes P0, P1, P2, P1', P0', which is 5 points from
      // 3.
      std::vector<TPointF> half(out.rbegin() + 1, out.rend());
      RotationSaver keep;
      MirrorAboutAxis(half, a, b);
      out.insert(out.end(), half.begin(), half.end());
    }
  }

  // The ring now starts at the axis.
  if (axis != head) {
    TLine* last = LastInList(head);
    // The line before the axis is found so the list can be cut there. A, B, X, C becomes X, C, A,
    // B: C is linked to A, B ends the list and X is the new head. Only the links change; the lines
    // stay the same objects.
    TLine* before = head;
    while (before->next != axis) before = before->next;
    last->next = head;
    before->next = nullptr;
    part.outlineLines = axis;
  }
}

// ---------------------------------------------------------------------------------------
// After reading a pattern file

namespace {

// One pass over every kind; true when something went.
bool DropDanglingPass(TPart& part, TPiece*& pieces) {
  bool any = false;
  // Each kind loses at most one record per pass, and the search starts afresh from the list head.
  // One removal can take several others with it, so no pointer found earlier is held across it.
  if (TSeamAllow* a = FindFirst(part.seamAllows, [](const TSeamAllow& a) { return a.line == nullptr; })) {
    RemoveSeamAllowWithDependants(part, a, pieces);
    any = true;
  }
  // A symmetry line needs both its master and its axis, and either one missing is enough to drop
  // it. The search runs after the allowance step, which may already have removed symmetry lines.
  if (TSymLine* s = FindFirst(part.symLines, [](const TSymLine& s) {
        return s.master.record == nullptr || s.axis == nullptr;
      })) {
    RemoveSymLineWithDependants(part, s, pieces);
    any = true;
  }
  if (TSlot* s = FindFirst(part.slots, [](const TSlot& s) { return s.source.record == nullptr; })) {
    RemoveSlotWithDependants(part, s, pieces);
    any = true;
  }
  if (TMark* m = FindFirst(part.marks, [](const TMark& m) {
        return m.first.record == nullptr || m.second.record == nullptr;
      })) {
    RemoveMark(part.marks, m);
    any = true;
  }
  if (TChamfer* c = FindFirst(part.chamfers, [](const TChamfer& c) {
        return c.first.record == nullptr || c.second.record == nullptr;
      })) {
    RemoveChamfer(part.chamfers, c);
    any = true;
  }
  if (TShared* s = FindFirst(part.shared, [](const TShared& s) { return s.line == nullptr; })) {
    RemoveShared(part.shared, s);
    any = true;
  }
  return any;
}

}  // namespace

void DropDanglingElements(TPart& part, TPiece*& pieces) {
  // Each removal takes what is built on the record with it; passes repeat until a whole
  // pass finds nothing, so no list keeps a record that lost its base in the same run.
  while (DropDanglingPass(part, pieces)) {
  }
}

void DropDanglingElements(TPart& part) {
  // For a part without pieces, an empty list stands in, so the same removals run with nothing to
  // unlink.
  TPiece* none = nullptr;
  DropDanglingElements(part, none);
}
