// Hit testing: what lies under the cursor, by pick filter, and the pick state it leaves.
//
// The caller sets pick.filter to the kinds it accepts and calls HitTest; the result is
// the kind found (0 none) and the pick state names the object, its kind byte and its part.
// For some kinds the filter word is overwritten with a sub-result (a point or segment
// index).
#include <array>

#include "document/choicedlgs_values.h"
#include "document/tdat.h"
#include "document/globals.h"
#include "document/tdoc.h"
#include "geometry/polygon.h"
#include "document/tpic.h"
#include "model/basepoint.h"
#include "model/frontstate.h"
#include "model/outline.h"
#include "model/patternq.h"
#include "model/queries.h"
#include "model/outnode.h"

namespace {

// Bits 0 to 13 and bit 16. HitTest walks the parts only when the filter has at least one of them,
// so a filter for groups, pictures or part interiors alone skips that walk.
constexpr uint32_t kElementKinds = 0x13FFFu;  // kinds tried part by part
constexpr int kPathPickPixels = 3;

bool Hidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }

}  // namespace

// Tests in a fixed order of precedence: reference groups, pictures, the elements of the parts, and
// last the inside of a part. The first success ends the search. Since pick.filter can come back
// holding an index, it must be set again before the next call.
int TDoc::HitTest() {
  const TBoxF box = PickBox(Dat().pickAperture);
  pick.kind = 0;
  pick.object = nullptr;
  pick.kindByte = 0;
  pick.part = nullptr;
  pick.group = nullptr;
  pick.picture = nullptr;
  const uint32_t filter = pick.filter;
  // A zero mask makes the flag tests below fail for every entry, so hidden groups and pictures can
  // be hit too.
  const uint32_t skip = (filter & kHitHidden) != 0 ? 0u : kFlagHidden;

  if ((filter & kHitRefGroups) != 0) {
    for (TRefGroup* g = refGroups; g != nullptr; g = g->next) {
      if ((g->flags & skip) != 0) continue;
      if (TPolyline* touched = ChainHitsRect(g->chain, box)) {
        pick.group = g;
        pick.object = touched;
        pick.kindByte = kPickRefGroup;
        pick.kind = kPickRefGroup;
        return kPickRefGroup;
      }
    }
  }
  if ((filter & kHitPictures) != 0) {
    for (TPIC* p = pictures; p != nullptr; p = p->next) {
      if ((p->flags & skip) != 0) continue;
      if (p->HitsRect(box)) {
        pick.picture = p;
        pick.object = p;
        pick.kindByte = kPickPicture;
        pick.kind = kPickPicture;
        return kPickPicture;
      }
    }
  }

  int result = 0;
  if ((filter & kElementKinds) != 0)
    result = Dat().HasOption(kOptMultiPick) ? HitTestWithChoice(box)
                                                            : HitTestParts(box);
  // An element goes before the part around it, so the inside test runs only while pick.kind is
  // still 0. It reads the local copy of the filter because the element tests may have overwritten
  // pick.filter.
  if (pick.kind != 0 || (filter & kHitPartInside) == 0) return result;

  // The inside test needs a single point, so the pick box is reduced to its middle: x from 10 to
  // 16 gives 13.
  const TPointF centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  pick.part = FindPartAt(centre, 0);
  if (pick.part == nullptr) return 0;
  // Only the kind and the part are set for this result. pick.object stays null and pick.kindByte
  // stays 0, so the part has to be read from pick.part.
  pick.kind = kPickPart;
  return kPickPart;
}

// Takes the first hit, going part by part in list order and, within a part, kind by kind in the
// order of the tests below. The part order weighs more: a line of an earlier part wins over a base
// point of a later one. The filter is read once at the top, as a hit may replace pick.filter with
// an index.
int TDoc::HitTestParts(const TBoxF& box) {
  const uint32_t filter = pick.filter;
  // Collects the flag bits that rule a record out. Hidden and auxiliary records are each excluded
  // unless the filter asks for them, so with both bits asked for the mask is 0 and excludes
  // nothing.
  uint32_t mask = (filter & kHitHidden) != 0 ? 0u : kFlagHidden;
  if ((filter & kHitAuxiliary) == 0) mask |= kLineAuxiliary;
  const bool graded = (filter & kHitGraded) != 0;
  // The two ways of reaching graded copies exclude each other: kHitGraded tests the part's own
  // graded lists, and only without it are the originals looked up through their shown copies.
  const bool shownCopies = !graded && ((filter & kHitShownCopies) != 0 || Dat().Shows(kShowAllSizes));
  const int layer = Dat().currentLayer;

  // The first hit fixes the pick state; kindByte defaults to the kind.
  auto found = [&](int kind, void* object, uint32_t kindByte = 0) {
    pick.kind = kind;
    pick.object = object;
    pick.kindByte = kindByte != 0 ? kindByte : static_cast<uint32_t>(kind);
    return kind;
  };

  // pick.part itself is the loop variable, so a hit leaves it at the part that owns the object,
  // and a walk that finds nothing leaves it null.
  for (pick.part = &pattern.first; pick.part != nullptr; pick.part = pick.part->next) {
    TPart& part = *pick.part;
    if (Hidden(part.flags) || part.Layer() != layer) continue;

    if ((filter & kHitBasePoints) != 0)
      if (TBasePoint* b = PickInRect(part.basePoints, box)) return found(kKindBasePoint, b);
    if ((filter & kHitStitchMarks) != 0) {
      for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
        if ((m->flags & mask) == 0 && HitsRect(box, *m)) return found(kKindStitchMark, m);
      if (graded)
        if (TDZ* m = PickInRect(part.gradedStitchMarks, kFlagHidden, box))
          return found(kKindStitchMark, m);
      // With the graded nest shown a mark is seen, and picked, as its shown copy.
      if (shownCopies && (mask & kFlagHidden) != 0)
        if (TDZ* m = PickByShownCopy(part.stitchMarks, box, mask)) return found(kKindStitchMark, m);
    }
    if ((filter & kHitPointRows) != 0)
      for (TPointRow* r = part.pointRows; r != nullptr; r = r->next) {
        int index = 0;
        if (HitsRect(*r, box, index)) {
          // From here on pick.filter is a result, the index within the row, and no longer a set of
          // kinds. The search returns at once, so no later test sees the changed value.
          pick.filter = static_cast<uint32_t>(index);
          return found(kKindPointRow, r);
        }
      }
    if ((filter & kHitSlots) != 0)
      for (TSlot* s = part.slots; s != nullptr; s = s->next)
        if (HitsRect(*s, box)) return found(kKindSlot, s);
    if ((filter & kHitMarks) != 0)
      if (TMark* m = PickInRect(part.marks, box)) return found(kKindMark, m);
    if ((filter & kHitChamfers) != 0)
      if (TChamfer* c = PickInRect(part.chamfers, box)) return found(kKindChamfer, c);
    if ((filter & kHitSizeLabels) != 0)
      if (TSizeLabel* s = PickInRect(part.sizeLabels, box)) return found(kKindSizeLabel, s);
    if ((filter & kHitNotches) != 0)
      if (TNotch* n = PickInRect(part.notches, box)) return found(kKindNotch, n);
    if ((filter & kHitMotifs) != 0) {
      if (TMotif* m = PickInRect(part.motifs, mask, box)) return found(kKindMotif, m);
      if (graded)
        if (TMotif* m = PickInRect(part.gradedMotifs, kFlagHidden, box)) return found(kKindMotif, m);
      if (shownCopies && (mask & kFlagHidden) != 0)
        if (TMotif* m = PickByShownCopy(part.motifs, box, mask)) return found(kKindMotif, m);
    }
    if ((filter & kHitTexts) != 0)
      if (TText* t = PickInRect(part.texts, mask, box)) return found(kKindText, t);
    if ((filter & kHitDims) != 0)
      if (TDim* d = PickInRect(part.dims, box)) return found(kKindDim, d);
    if ((filter & kHitSeamAllows) != 0) {
      int index = 0;
      if (TSeamAllow* s = PickInRect(index, part.seamAllows, box)) {
        pick.filter = static_cast<uint32_t>(index);
        return found(kKindSeamAllow, s);
      }
      // A line can also be picked by its offset. The kind then says kPickLineOffset while the kind
      // byte says kKindLine, which tells the caller that the object is a TLine and not a
      // TSeamAllow.
      if ((filter & kHitNoOffsets) == 0)
        for (TLine* list : {part.innerLines, part.outlineLines})
          if (TLine* l = PickOffsetInRect(index, list, box)) {
            pick.filter = static_cast<uint32_t>(index);
            return found(kPickLineOffset, l, kKindLine);
          }
    }
    if ((filter & kHitSymLines) != 0) {
      int index = 0;
      if (TSymLine* s = PickInRect(index, part.symLines, box)) {
        pick.filter = static_cast<uint32_t>(index);
        return found(kKindSymLine, s);
      }
    }
    if ((filter & kHitSymElems) != 0)
      if (TSymElem* e = PickInRect(part.symElems, box)) return found(kKindSymElem, e);
    if ((filter & kHitLines) != 0) {
      struct TLineList {
        TLine* list;
        int kind;
        uint32_t mask;
      };
      // The order is the precedence: inner lines, then outline lines, then graded lines. Without
      // kHitGraded the third list is null. Graded lines are reported as kPickInnerLine and are
      // excluded only by the hidden bit, so the auxiliary bit does not matter for them.
      const std::array<TLineList, 3> lists{{{part.innerLines, kPickInnerLine, mask},
                                            {part.outlineLines, kPickOutlineLine, mask},
                                            {graded ? part.gradedLines : nullptr, kPickInnerLine,
                                             kFlagHidden}}};
      for (const TLineList& l : lists) {
        int index = 0;
        if (TLine* line = PickInRect(index, l.list, box, l.mask)) {
          pick.filter = static_cast<uint32_t>(index);
          return found(l.kind, line, kKindLine);
        }
      }
      // Reached only when no line was hit directly. The graded list is left out because
      // shownCopies implies that graded is false, which makes that list null.
      if (shownCopies) {
        // With the graded nest shown the size display hides the lines: their shown copies
        // stand on the screen in their place and pick them.
        for (const TLineList& l : {lists[0], lists[1]}) {
          int index = 0;
          if (TLine* line = PickByShownCopy(index, l.list, box, mask)) {
            pick.filter = static_cast<uint32_t>(index);
            return found(l.kind, line, kKindLine);
          }
        }
      }
    }
  }
  return 0;
}

namespace {

// A hit candidate drawn with the highlight pen as the choice dialog shows it.
void HighlightCandidate(TDocBase& doc, const TPickSlot& c) {
  const void* r = c.picked.record;
  if (r == nullptr) return;
  auto points = [&](const std::vector<TPointF>& pts) { doc.DrawHighlightStrokes(pts); };
  switch (c.toolWord) {
    case kKindStitchMark: points(static_cast<const TDZ*>(r)->points); break;
    case kKindSizeLabel: doc.DrawHighlightStrokeList(static_cast<const TSizeLabel*>(r)->chain); break;
    case kKindNotch: points(static_cast<const TNotch*>(r)->points); break;
    case kKindMotif: doc.DrawHighlightStrokeList(static_cast<const TMotif*>(r)->chain); break;
    case kKindText: doc.DrawHighlightStrokeList(static_cast<const TText*>(r)->chain); break;
    case kKindDim:
      doc.DrawHighlightStrokeList(static_cast<const TDim*>(r)->textChain);
      doc.DrawHighlightStrokeList(static_cast<const TDim*>(r)->lineChain);
      break;
    case kKindBasePoint:
      doc.DrawHighlightStrokeList(static_cast<const TBasePoint*>(r)->glyph);
      doc.DrawHighlightStrokeList(static_cast<const TBasePoint*>(r)->indexText);
      break;
    case kKindPointRow: {
      // DrawPointCrosses takes a polyline, so the row's points are copied into a temporary one
      // that lasts just for this call.
      TPolyline row;
      row.points = static_cast<const TPointRow*>(r)->points;
      doc.DrawPointCrosses(row);
      break;
    }
    case kKindSeamAllow: points(static_cast<const TSeamAllow*>(r)->points); break;
    case kKindSymLine: points(static_cast<const TSymLine*>(r)->points); break;
    case kKindSlot: points(static_cast<const TSlot*>(r)->points); break;
    case kKindMark: points(static_cast<const TMark*>(r)->points); break;
    case kKindChamfer: points(static_cast<const TChamfer*>(r)->points); break;
    case kKindOutlineLine:
    case kKindInnerLine: points(static_cast<const TLine*>(r)->points); break;
    default: break;
  }
}

}  // namespace

// Collects the hits into a fixed array and decides by their number: none returns 0, one is taken
// without asking, two or more open the choice dialog. The fields of pick are written only after a
// candidate has been settled on.
int TDoc::HitTestWithChoice(const TBoxF& box) {
  std::array<TPickSlot, kHitSlotCount> candidates{};
  // With all sizes shown, the shown copies are added to the filter, which matches what
  // HitTestParts does through its shownCopies flag.
  const uint32_t nest = Dat().Shows(kShowAllSizes) ? kHitShownCopies : 0u;
  const int n = ::HitTest(pattern, box, Dat().currentLayer, pick.filter | nest, candidates);
  const TPickSlot* chosen = nullptr;
  if (n >= 2) {
    TObjSelValues dialog(candidates.data(), n);
    dialog.highlight = [this](const TPickSlot& c) {
      Present();
      HighlightCandidate(*this, c);
    };
    const bool ok = RunObjSel(dialog) == kIdOk;
    Present();
    if (!ok) {
      // A cancelled choice clears the filter as well, whereas a search without candidates leaves
      // it as the caller set it.
      pick.filter = 0;
      return 0;
    }
    const int index = dialog.chosen;
    if (index < 0 || index >= n) {  // an OK without a valid row chooses nothing
      pick.filter = 0;
      return 0;
    }
    chosen = &candidates[static_cast<std::size_t>(index)];
  } else if (n == 1) {
    chosen = &candidates[0];
  }
  if (chosen == nullptr) return 0;
  // The chosen slot lies in the local array, so its values are copied into pick before the array
  // goes out of scope. The filter takes the candidate's own filter word, as the direct search
  // leaves an index there.
  pick.kind = chosen->toolWord;
  pick.object = chosen->picked.record;
  pick.kindByte = chosen->picked.Kind();
  pick.filter = chosen->filter;
  pick.part = chosen->part;
  return pick.kind;
}

// Returns the first part in list order that contains the point, so where parts overlap the earlier
// one wins. Of the flags only kFlagHidden is read; it lets hidden parts be found too.
TPart* TDoc::FindPartAt(TPointF point, uint32_t flags) {
  const int layer = Dat().currentLayer;
  // On layer 3 the point is not tested at all: the pattern's first part is the answer wherever the
  // point lies, so the result is never null there.
  if (layer == 3) return &pattern.first;
  const bool hiddenToo = (flags & kFlagHidden) != 0;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    if (p->Layer() != layer) continue;
    if (!hiddenToo && Hidden(p->flags)) continue;
    // The part a running trace belongs to is passed over, so a point inside it finds another part
    // there or none.
    if (trace.active != 0 && trace.part == p) continue;
    if (ContainsPoint(*p, point)) return p;
  }
  return nullptr;
}

// Does for the contents of one piece what HitTest does for the pattern, with small elements before
// segments and the inside last. It does not reset pick.part, pick.group or pick.picture, which
// keep the values of an earlier test.
int TDoc::HitTestPiece(TPiece& piece) {
  pick.kind = 0;
  pick.object = nullptr;
  pick.kindByte = 0;
  const uint32_t filter = pick.filter;
  const TBoxF box = PickBox(Dat().pickAperture);

  auto found = [&](int kind, void* object, uint32_t kindByte) {
    pick.kind = kind;
    pick.object = object;
    pick.kindByte = kindByte;
    return kind;
  };

  if ((filter & kHitPieceElems) != 0)
    for (TPieceElem* e = piece.elems; e != nullptr; e = e->next)
      if (HitsRect(box, *e)) return found(kPickPieceElem, e, kPickPieceElem);
  if ((filter & kHitTexts) != 0)
    if (TText* t = PickInRect(piece.texts, kFlagHidden, box)) return found(kKindText, t, kKindText);
  if ((filter & kHitSlots) != 0)
    for (TSlot* s = piece.slots; s != nullptr; s = s->next)
      if (HitsRect(*s, box)) return found(kKindSlot, s, kKindSlot);
  if ((filter & kHitMarks) != 0)
    if (TMark* m = PickInRect(piece.marks, box)) return found(kKindMark, m, kKindMark);
  if ((filter & kHitChamfers) != 0)
    if (TChamfer* c = PickInRect(piece.chamfers, box)) return found(kKindChamfer, c, kKindChamfer);
  // Inner segments are tried before outline segments. Both use the kinds of part lines, so the
  // kind byte kKindPieceSeg is what tells the caller that the object is a TPieceSeg and not a
  // TLine.
  if ((filter & kHitPieceSegs) != 0) {
    int index = 0;
    if (TPieceSeg* s = PickInRect(index, piece.innerSegs, box)) {
      pick.filter = static_cast<uint32_t>(index);
      return found(kPickInnerLine, s, kKindPieceSeg);
    }
    if (TPieceSeg* s = PickInRect(index, piece.outlineSegs, box)) {
      pick.filter = static_cast<uint32_t>(index);
      return found(kPickOutlineLine, s, kKindPieceSeg);
    }
  }
  if ((filter & kHitPieceInside) != 0) {
    const TPointF centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    // A simple loop around the point gives 1 or -1 depending on its direction, so comparing with 0
    // accepts outlines drawn either way round. The object stays null, as the caller already has
    // the piece.
    if (WindingNumber(piece.outline, centre) != 0) {
      pick.kind = kPickPiece;
      return kPickPiece;
    }
  }
  return 0;
}

TOutNode* TDoc::HitTestPath() {
  // The step counter chooses the pick slot; a step beyond the six slots has none.
  if (picks == nullptr || step < 0 || step >= kPickSlotCount) return nullptr;
  TPickSlot& slot = picks[step];
  const TBoxF box = PickBox(kPathPickPixels);
  // The mask keeps the index to 0 or 1 whatever the page number is; 3, for example, gives 1.
  for (TOutNode* path = pages[static_cast<std::size_t>(cur.currentPage & 1)].paths; path != nullptr;
       path = path->next) {
    // The filter is written before the test, so after a miss it holds the point count of the last
    // path tried. On a page without paths it is left untouched.
    slot.filter = static_cast<uint32_t>(path->count());
    int index = path->count();
    if (PolylineHitsRect(box, path->points, index) != 0) {
      slot.filter = static_cast<uint32_t>(index);
      // A pointer does not fit a 32-bit tool word: the slot's reference holds the path.
      slot.picked = TElemRef(path, 0);
      return path;
    }
  }
  return nullptr;
}
