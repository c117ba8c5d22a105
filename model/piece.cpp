/*
 * Keeps the pieces of a pattern: creates, copies and removes them, derives their geometry, and
 * draws their thumbnails. A piece's outline and inner segments are cut from source elements into
 * working points; the outline ring, the box and the direction flag then follow from the outline
 * segments. Changes are recorded as dirty flags, and RebuildIfDirty turns these into work,
 * segments first and outline second. Records refer to one another by raw pointer, so cloning
 * redirects those links and removal clears them or frees their holders before a segment is
 * deleted.
 */
#include "model/piece.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "model/cascade.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/kindcopy.h"
#include "model/line.h"
#include "model/pieceseg.h"
#include "model/queries.h"
#include "model/stitchmark.h"
#include "model/symmetry.h"
#include "model/text.h"

namespace {

constexpr uint32_t kSegOutputMask = 0xFu;

bool IsAxis(const TPieceSeg& s) { return (s.flags & kSegSymAxis) != 0; }

// Replaces only the output bits, so the other flags survive, and stray bits in mode are cut off.
void SetMode(uint32_t& flags, uint32_t mode) {
  flags = (flags & ~kElemOutputMask) | (mode & kElemOutputMask);
}

TPieceSeg* FirstAxis(TPieceSeg* list) {
  for (TPieceSeg* s = list; s != nullptr; s = s->next)
    if (IsAxis(*s)) return s;
  return nullptr;
}

// Mirror images about a fold segment: b its first and a its last working point.
struct TFold {
  TPointF a;
  TPointF b;
};

// Returns false and leaves fold untouched when there is no axis or it has no working points yet,
// so the caller must test the result before mirroring.
bool FoldOf(const TPieceSeg* axis, TFold& fold) {
  if (axis == nullptr || axis->working.empty()) return false;
  fold = {axis->working.back(), axis->working.front()};
  return true;
}

// The mirroring is done on the new node, so the source points stay as they are.
void AppendMirrored(TPolyline*& chain, const std::vector<TPointF>& points, const TFold& fold) {
  TPolyline* node = NewPolyline(points);
  MirrorAboutAxis(node->points, fold.a, fold.b);
  AppendToChain(chain, node);
}

void AppendMirroredChain(TPolyline*& chain, const TPolyline* source, const TFold& fold) {
  TPolyline* copy = CopyChain(source);
  MirrorChainAboutAxis(copy, fold.a, fold.b);
  AppendToChain(chain, copy);
}

// Removes every record of the list for which drop(record) holds; returns how many went.
template <class T, class Pred>
int RemoveIf(T*& head, Pred drop) {
  int removed = 0;
  // The loop holds the address of the pointer that leads to the record, so removing the head needs
  // no special case. After a removal link stays put, because it already leads to the next record.
  for (T** link = &head; *link != nullptr;) {
    T* r = *link;
    if (drop(r)) {
      *link = r->next;
      delete r;
      ++removed;
    } else {
      link = &r->next;
    }
  }
  return removed;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Lists

TPiece* NewPiece(int start, TPiece*& list) {
  // Takes the lowest free number from start upwards. With start 5 and a list numbered 7, 5, 6 the
  // candidate goes 5, 6, 7 and ends at 8.
  int candidate = start;
  // Restart the scan from the head after every clash, so the number found is free in the
  // whole list.
  for (bool clash = true; clash;) {
    clash = false;
    for (const TPiece* p = list; p != nullptr; p = p->next) {
      if (p->number == candidate) {
        // Clash is still false here, so the outer loop ends as well. In this one case the new
        // piece shares its number with another.
        if (candidate == std::numeric_limits<int>::max()) break;  // no higher number: keep it
        ++candidate;
        clash = true;
        break;
      }
    }
  }
  auto* piece = new TPiece;
  piece->number = candidate;
  AppendToList(list, piece);
  return piece;
}

void AppendPiece(TPiece*& list, TPiece* piece) {
  if (piece == nullptr) return;
  for (const TPiece* p = list; p != nullptr; p = p->next)
    if (p == piece) return;  // already there: linking it again would make a ring
  AppendToList(list, piece);
}

// Returns 0 and deletes nothing when the piece is null or not in this list. After a return of 1
// the pointer is dead.
int RemovePiece(TPiece*& list, TPiece* piece) {
  if (piece == nullptr || !UnlinkFromList(list, piece)) return 0;
  delete piece;
  return 1;
}

// The copy does not take over the number and is not linked into a list, so both are left to the
// caller.
TPiece* Clone(const TPiece& piece, int sizeCount) {
  auto* copy = new TPiece;
  copy->box = piece.box;
  copy->flags = piece.flags;
  copy->colour = piece.colour;
  copy->outline = piece.outline;
  // The table is fitted to sizeCount: 3 values for 5 sizes give those 3 and two zeros, and 8
  // values for 5 sizes lose the last 3. With a count of 0 or less it is not copied.
  if (!piece.perSize.empty() && sizeCount > 0) {
    copy->perSize.assign(static_cast<std::size_t>(sizeCount), 0);
    std::copy_n(piece.perSize.begin(), std::min(piece.perSize.size(), copy->perSize.size()),
                copy->perSize.begin());
  }
  copy->outlineSegs = CopyList(piece.outlineSegs);
  copy->innerSegs = CopyList(piece.innerSegs);
  copy->elems = CopyList(piece.elems);
  copy->sizeLabels = CopyList(piece.sizeLabels);
  copy->texts = CopyList(piece.texts);
  copy->slots = CopyList(piece.slots);
  copy->marks = CopyList(piece.marks);
  copy->chamfers = CopyList(piece.chamfers);

  // Links between the piece's own records point into the copy; links elsewhere stay.
  std::unordered_map<const TPieceSeg*, TPieceSeg*> segs;
  // Pairs originals with copies by walking both lists in step, which relies on CopyList keeping
  // the order. Both segment lists must be indexed before any link is redirected, as a link may
  // lead from one list to the other.
  auto index = [&segs](const TPieceSeg* from, TPieceSeg* to) {
    for (; from != nullptr && to != nullptr; from = from->next, to = to->next) segs[from] = to;
  };
  index(piece.outlineSegs, copy->outlineSegs);
  index(piece.innerSegs, copy->innerSegs);
  // A pointer that is not in the map comes back unchanged. That covers null as well as segments of
  // other pieces.
  auto seg = [&segs](TPieceSeg* s) -> TPieceSeg* {
    auto it = segs.find(s);
    return it == segs.end() ? s : it->second;
  };
  // Only references of kind kKindPieceSeg are redirected. The copy goes on sharing lines,
  // allowances and other elements with the original.
  auto ref = [&seg](TElemRef& r) {
    if (r.Kind() == kKindPieceSeg) r.record = seg(static_cast<TPieceSeg*>(r.record));
  };
  auto fixSegs = [&](const TPieceSeg* from, TPieceSeg* to) {
    for (; from != nullptr && to != nullptr; from = from->next, to = to->next) {
      ref(to->source);
      to->prev = seg(to->prev);
      to->succ = seg(to->succ);
      // The axis is read from the original segment, so the result does not depend on what the list
      // copy left in this field.
      to->mirrorAxis = seg(from->mirrorAxis);
    }
  };
  fixSegs(piece.outlineSegs, copy->outlineSegs);
  fixSegs(piece.innerSegs, copy->innerSegs);
  for (TPieceElem* e = copy->elems; e != nullptr; e = e->next) e->foldSeg = seg(e->foldSeg);
  for (TSlot* s = copy->slots; s != nullptr; s = s->next) {
    ref(s->source);
    s->foldSeg = seg(s->foldSeg);
  }
  for (TMark* m = copy->marks; m != nullptr; m = m->next) {
    ref(m->first);
    ref(m->second);
    m->seg = seg(m->seg);
  }
  for (TChamfer* c = copy->chamfers; c != nullptr; c = c->next) {
    ref(c->first);
    ref(c->second);
  }
  // The segment copies carry no working, offset or mirrored points yet.
  copy->flags |= kPieceSegsDirty | kPieceOutlineDirty;
  return copy;
}

// ---------------------------------------------------------------------------------------
// Outline

uint32_t OutlineToolOf(const TPiece& piece) {
  // The lowest output value among the segments wins, with 3 as the ceiling. Segments with 3, 2 and
  // 3 give 2, while an empty outline, or one with only an axis, gives 3.
  uint32_t tool = 3;
  for (const TPieceSeg* s = piece.outlineSegs; s != nullptr; s = s->next)
    if (!IsAxis(*s)) tool = std::min(tool, s->flags & kSegOutputMask);
  return tool;
}

void UpdateOutlineTool(TPiece& piece) {
  // The old field has to be cleared first: going from 3 to 1 by a plain or would leave 3.
  piece.flags = (piece.flags & ~kPartOutlineToolMask) | (OutlineToolOf(piece) << kPartOutlineToolShift);
}

namespace {

// The outline with its first point repeated at the end, as the polygon functions take it.
std::vector<TPointF> ClosedOutline(const TPiece& piece) {
  std::vector<TPointF> ring = piece.outline;
  // The ends are compared exactly, so a ring that closes only approximately still gets its first
  // point appended.
  if (!ring.empty() && !(ring.front().x == ring.back().x && ring.front().y == ring.back().y))
    ring.push_back(ring.front());
  return ring;
}

}  // namespace

bool ContainsAnyPoint(const TPiece& piece, std::span<const TPointF> points) {
  if (piece.outline.size() < 3 || points.empty()) return false;
  return AnyPointInside(ClosedOutline(piece), points) != 0;
}

float OutlineArea(const TPiece& piece) {
  if (piece.outline.size() < 3) return 0;
  return PolygonAreaScan(ClosedOutline(piece));
}

// Joins the working points of the segments in list order. With a fold axis they form one half, and
// the other half is added as its mirror image. The segments must be recut and trimmed before this
// runs.
void BuildOutline(TPiece& piece) {
  std::vector<TPointF>().swap(piece.outline);
  TPieceSeg* axis = FirstAxis(piece.outlineSegs);
  // An axis that is the only segment has no half to mirror, so it is treated as an ordinary
  // segment and its own points become the outline.
  if (axis != nullptr && piece.outlineSegs == axis && axis->next == nullptr) axis = nullptr;
  if (axis != nullptr) {
    // Rotate the ring so that the segment after the axis comes first, and take the axis out.
    TPieceSeg* after = axis->next;
    UnlinkFromList(piece.outlineSegs, axis);
    // Segments A, axis, B, C become B, C, A. When the axis was first or last, the remaining order
    // is already right and nothing is moved.
    if (after != nullptr && after != piece.outlineSegs) {
      TPieceSeg* head = piece.outlineSegs;
      TPieceSeg* beforeAfter = head;
      while (beforeAfter->next != after) beforeAfter = beforeAfter->next;
      // The cut has to come before the tail is joined to the old head, otherwise the list would
      // close into a ring.
      beforeAfter->next = nullptr;
      piece.outlineSegs = after;
      LastInList(after)->next = head;
    }
  }
  std::vector<TPointF>& out = piece.outline;
  for (const TPieceSeg* s = piece.outlineSegs; s != nullptr; s = s->next) {
    std::vector<TPointF> pts = s->working;
    // Only the local copy is turned round; the segment keeps its working points in their own
    // direction.
    if ((s->flags & kSegReversed) != 0) std::reverse(pts.begin(), pts.end());
    std::size_t from = 0;
    // Neighbouring segments share their joint, so the second one's first point is left out to
    // avoid a doubled vertex.
    if (!pts.empty() && !out.empty() && PtEqual(pts.front(), out.back())) from = 1;
    out.insert(out.end(), pts.begin() + static_cast<std::ptrdiff_t>(from), pts.end());
  }
  if (axis != nullptr) {
    TFold fold;
    if (FoldOf(axis, fold) && out.size() >= 2) {
      // Walks back along the half and skips its last point, which is where the image joins on.
      // Points P0 P1 P2 P3 are followed by the images of P2, P1 and P0, seven points in all.
      std::vector<TPointF> half(out.rbegin() + 1, out.rend());
      MirrorAboutAxis(half, fold.a, fold.b);
      out.insert(out.end(), half.begin(), half.end());
    }
    // The axis goes back in at the head, not at its old place, so the list order stays rotated.
    // The next call then finds it first and has nothing to turn.
    axis->next = piece.outlineSegs;
    piece.outlineSegs = axis;
  }
}

void UpdateBox(TPiece& piece) {
  if (!piece.outline.empty()) {
    BoundingBox(piece.box, piece.outline);
    return;
  }
  // Without an outline the box is gathered from the segments. If first is still true at the end,
  // nothing was added and the box is all zero.
  TBoxF box{};
  bool first = true;
  ExtendBoxBySegs(box, piece.outlineSegs, first);
  ExtendBoxBySegs(box, piece.innerSegs, first);
  piece.box = first ? TBoxF{} : box;
}

void UpdateOutline(TPiece& piece) {
  BuildOutline(piece);
  // Direction and box are both taken from the outline just built, so the build has to come first.
  if (IsCounterClockwise(piece.outline)) piece.flags |= kPartCcw;
  else piece.flags &= ~kPartCcw;
  UpdateBox(piece);
}

// The first outline segment that leads to a base point decides, so the answer depends on list
// order, which BuildOutline may rotate. Null means no segment leads to one.
TBasePoint* MainBasePoint(const TPiece& piece) {
  auto ofLine = [](const TLine* line) { return line != nullptr ? line->basePoint : nullptr; };
  auto ofAllowance = [&ofLine](const TSeamAllow* a) { return a != nullptr ? ofLine(a->line) : nullptr; };
  for (const TPieceSeg* s = piece.outlineSegs; s != nullptr; s = s->next) {
    TBasePoint* bp = nullptr;
    switch (s->source.Kind()) {
      case kKindLine: bp = ofLine(s->source.Line()); break;
      case kKindSeamAllow: bp = ofAllowance(s->source.SeamAllow()); break;
      case kKindSymLine:
        if (const TSymLine* sym = s->source.SymLine(); sym != nullptr) {
          // A symmetry line has no base point of its own here: it is looked up through its master,
          // which may be an allowance lying on a line or a line itself.
          bp = sym->master.Kind() == kKindSeamAllow ? ofAllowance(sym->master.SeamAllow())
                                                     : ofLine(sym->master.Line());
        }
        break;
      default: break;
    }
    if (bp != nullptr) return bp;
  }
  return nullptr;
}

// Switching an axis off returns it to full cut. Switching one on gives it half cut and takes the
// role from the other outline segments, because the code that looks for the axis uses only the
// first it finds.
void ToggleSymmetryAxis(TPiece& piece, TPieceSeg& seg) {
  if (IsAxis(seg)) {
    seg.flags = (seg.flags & ~(kSegSymAxis | kSegOutputMask)) | kOutFullCut;
  } else {
    seg.flags = (seg.flags & ~kSegOutputMask) | kOutHalfCut | kSegSymAxis;
  }
  for (TPieceSeg* s = piece.outlineSegs; s != nullptr; s = s->next)
    if (s != &seg && IsAxis(*s)) s->flags = (s->flags & ~(kSegSymAxis | kSegOutputMask)) | kOutFullCut;
}

// Returns a newly built chain, or null when there is nothing to add. It holds the seam offsets,
// followed by mirror images of whatever is flagged to fold.
TPolyline* BuildContour(const TPiece& piece) {
  TPolyline* chain = nullptr;
  for (const TPieceSeg* s = piece.outlineSegs; s != nullptr; s = s->next)
    if (s->seamWidth != 0) AppendToChain(chain, NewPolyline(s->offset));
  TFold fold;
  // Without a usable axis there is nothing to mirror about, so the offsets alone are the contour.
  if (!FoldOf(FirstAxis(piece.outlineSegs), fold)) return chain;
  for (const TPieceSeg* s = piece.innerSegs; s != nullptr; s = s->next)
    if ((s->flags & kSegFolds) != 0) AppendMirrored(chain, s->working, fold);
  for (const TPieceElem* e = piece.elems; e != nullptr; e = e->next) {
    // The record is checked here because the cases below follow it without a further test.
    if ((e->flags & kElemFolds) == 0 || e->element.record == nullptr) continue;
    switch (e->element.Kind()) {
      case kKindStitchMark: AppendMirrored(chain, e->element.StitchMark()->points, fold); break;
      case kKindMotif: AppendMirroredChain(chain, e->element.Motif()->chain, fold); break;
      case kKindSlot: AppendMirrored(chain, e->element.Slot()->points, fold); break;
      case kKindSymElem:
        AppendMirroredChain(chain, static_cast<const TSymElem*>(e->element.record)->chain, fold);
        break;
      default: break;
    }
  }
  for (const TText* t = piece.texts; t != nullptr; t = t->next)
    if ((t->flags & kElemFolds) != 0) AppendMirroredChain(chain, t->chain, fold);
  for (const TSlot* s = piece.slots; s != nullptr; s = s->next)
    if ((s->flags & kElemFolds) != 0) AppendMirrored(chain, s->points, fold);
  for (const TMark* m = piece.marks; m != nullptr; m = m->next)
    if ((m->flags & kElemFolds) != 0) AppendMirrored(chain, m->points, fold);
  return chain;
}

// ---------------------------------------------------------------------------------------
// Output modes and size visibility

bool ApplyCutFlags(TPiece& piece, uint32_t cutFlags) {
  bool changed = false;
  // Compares before and after, so the result is true only if some flag word really changed, not
  // merely because a mode was set.
  auto set = [&changed](uint32_t& flags, uint32_t mode) {
    const uint32_t before = flags;
    SetMode(flags, mode);
    changed = changed || flags != before;
  };
  // A bit that is not set means pen, not unchanged. Cut flags 0x9 give stitch marks, point rows
  // and motifs a full cut and put marks, size labels and slots back to pen.
  auto mode = [cutFlags](uint32_t bit, uint32_t on) { return (cutFlags & bit) != 0 ? on : kOutPen; };
  // Inner segments whose output value is 0 are left as they are; the bit does not switch them on.
  for (TPieceSeg* s = piece.innerSegs; s != nullptr; s = s->next)
    if ((s->flags & kSegOutputMask) != 0) set(s->flags, mode(0x10, kOutFullCut));
  for (TPieceElem* e = piece.elems; e != nullptr; e = e->next) {
    switch (e->element.Kind()) {
      case kKindStitchMark:
      case kKindPointRow: set(e->flags, mode(0x1, kOutFullCut)); break;
      case kKindMotif: set(e->flags, mode(0x8, kOutFullCut)); break;
      case kKindMark: set(e->flags, mode(0x4, kOutFullCut)); break;
      default: set(e->flags, kOutPen); break;
    }
  }
  for (TSizeLabel* l = piece.sizeLabels; l != nullptr; l = l->next) set(l->flags, mode(0x2, kOutHalfCut));
  // Only texts containing ## follow the size label bit. Other texts keep their mode.
  for (TText* t = piece.texts; t != nullptr; t = t->next)
    if (t->text.find("##") != std::string::npos) set(t->flags, mode(0x2, kOutHalfCut));
  for (TSlot* s = piece.slots; s != nullptr; s = s->next) set(s->flags, mode(0x20, kOutFullCut));
  return changed;
}

// This acts on the source elements, not on the piece, so other pieces that use the same line, mark
// or motif are affected too.
void ShowSize(TPiece& piece, int code) {
  for (TPieceSeg* list : {piece.outlineSegs, piece.innerSegs})
    for (TPieceSeg* s = list; s != nullptr; s = s->next)
      if (TLine* line = s->source.Line(); line != nullptr) ShowGradedSize(*line, code);
  for (TPieceElem* e = piece.elems; e != nullptr; e = e->next) {
    if (TDZ* mark = e->element.StitchMark(); mark != nullptr) ShowGradedSize(*mark, code);
    else if (TMotif* motif = e->element.Motif(); motif != nullptr) ShowGradedSize(*motif, code);
  }
}

// ---------------------------------------------------------------------------------------
// Rebuilding

void RebuildIfDirty(TPiece& piece) {
  if ((piece.flags & kPieceSegsDirty) != 0) {
    // Each flag is cleared before its work starts, so a flag raised during the rebuild is kept.
    // Rebuilding the segments does not itself raise the outline flag, so whoever dirties an
    // outline segment must set both.
    piece.flags &= ~kPieceSegsDirty;
    RebuildSegments(piece);
  }
  if ((piece.flags & kPieceOutlineDirty) != 0) {
    piece.flags &= ~kPieceOutlineDirty;
    UpdateOutline(piece);
  }
}

void RebuildSegments(TPiece& piece) {
  // All segments are recut before the first is trimmed. In a single loop a segment could be
  // trimmed against a neighbour that still has its old points.
  for (TPieceSeg* list : {piece.outlineSegs, piece.innerSegs})
    for (TPieceSeg* s = list; s != nullptr; s = s->next) Recut(*s);
  for (TPieceSeg* list : {piece.outlineSegs, piece.innerSegs}) {
    for (TPieceSeg* s = list; s != nullptr; s = s->next) {
      TrimToNeighbours(*s);
      BuildOffset(*s);
    }
  }
  // Mirrors come after trimming so that they show the final points. Slots, marks and chamfers
  // follow for the same reason, as they may be built on segments.
  for (TPieceSeg* s = piece.innerSegs; s != nullptr; s = s->next) BuildMirror(*s);
  for (TPieceElem* e = piece.elems; e != nullptr; e = e->next) BuildMirror(*e);
  for (TSlot* s = piece.slots; s != nullptr; s = s->next) {
    Rebuild(*s);
    BuildMirror(*s);
  }
  for (TMark* m = piece.marks; m != nullptr; m = m->next) Rebuild(*m);
  for (TChamfer* c = piece.chamfers; c != nullptr; c = c->next) Rebuild(*c);
}

// Rebuilds the affected segments at once but only flags the outline, which stays stale until
// RebuildIfDirty runs. Inner segments do not contribute to the outline and leave that flag alone.
void ElementChanged(TPiece& piece, const void* element) {
  if (element == nullptr) return;
  for (TPieceSeg* s = piece.outlineSegs; s != nullptr; s = s->next) {
    if (s->source.record != element) continue;
    Rebuild(*s, piece);
    piece.flags |= kPieceContentChanged | kPieceOutlineDirty;
  }
  for (TPieceSeg* s = piece.innerSegs; s != nullptr; s = s->next) {
    if (s->source.record != element) continue;
    Rebuild(*s, piece);
    piece.flags |= kPieceContentChanged;
  }
}

// The deferred counterpart of ElementChanged for a whole list: it sets flags and rebuilds nothing.
void MarkUsingAll(TPiece* list, const void* element) {
  if (element == nullptr) return;
  constexpr uint32_t both = kPieceSegsDirty | kPieceOutlineDirty;
  for (TPiece* p = list; p != nullptr; p = p->next) {
    // Both flags are already up, so a search could add nothing.
    if ((p->flags & both) == both) continue;
    for (const TPieceSeg* s = p->outlineSegs; s != nullptr; s = s->next)
      if (s->source.record == element) p->flags |= both;
    for (const TPieceSeg* s = p->innerSegs; s != nullptr; s = s->next)
      if (s->source.record == element) p->flags |= kPieceSegsDirty;
    for (const TPieceElem* e = p->elems; e != nullptr; e = e->next)
      if (e->element.record == element) p->flags |= kPieceSegsDirty;
  }
}

// ---------------------------------------------------------------------------------------
// Removal

void RemoveSegsOf(TPiece& piece, const void* element) {
  if (element == nullptr) return;
  // Segments cut from a removed segment of this piece go with it.
  std::vector<const void*> gone{element};
  // The list grows while it is walked, hence the index. If S1 is cut from the element and S2 from
  // S1, it becomes element, S1, S2 and the loop ends after S2.
  for (std::size_t k = 0; k < gone.size(); ++k) {
    const void* target = gone[k];
    for (int which = 0; which < 2; ++which) {
      TPieceSeg*& head = which == 0 ? piece.outlineSegs : piece.innerSegs;
      for (TPieceSeg** link = &head; *link != nullptr;) {
        TPieceSeg* s = *link;
        if (s->source.record != target) {
          link = &s->next;
          continue;
        }
        // Must run while the segment is still alive and linked, so that no slot, mark or neighbour
        // is left pointing at freed memory.
        RemoveSegDependants(piece, s);
        *link = s->next;
        // From here on the address serves only for comparison with source records and is not
        // followed.
        gone.push_back(s);
        delete s;
        piece.flags |= which == 0 ? (kPieceContentChanged | kPieceOutlineDirty) : kPieceContentChanged;
      }
    }
  }
}

// Clears the way for deleting a segment but leaves the segment itself to the caller. Records built
// on it are freed, and those that merely refer to it lose the link.
void RemoveSegDependants(TPiece& piece, const TPieceSeg* seg) {
  if (seg == nullptr) return;
  RemoveSlotsOnSeg(piece, seg);
  // A mark goes if the segment is either of its two references or its seg link.
  RemoveIf(piece.marks, [seg](const TMark* m) {
    return m->first.record == seg || m->second.record == seg || m->seg == seg;
  });
  RemoveIf(piece.chamfers,
           [seg](const TChamfer* c) { return c->first.record == seg || c->second.record == seg; });
  ForgetNeighbour(piece.outlineSegs, seg);
  ForgetNeighbour(piece.innerSegs, seg);
  DetachSegment(piece.elems, seg);
  // Slots cut from the segment went above, so this only concerns slots that stay and still refer
  // to it.
  DetachSegment(piece.slots, seg);
}

// Removes every entry that holds the element, and raises the content flag only if there was one.
void UnlinkElement(TPiece& piece, const void* element) {
  if (element == nullptr) return;
  if (RemoveIf(piece.elems, [element](const TPieceElem* e) { return e->element.record == element; }) > 0)
    piece.flags |= kPieceContentChanged;
}

void RemoveSlotsOnSeg(TPiece& piece, const TPieceSeg* seg) {
  if (seg == nullptr) return;
  if (RemoveIf(piece.slots, [seg](const TSlot* s) { return s->source.record == seg; }) > 0)
    piece.flags |= kPieceContentChanged;
}

// ---------------------------------------------------------------------------------------
// Size label

TSizeLabel* CreateSizeLabel(TPiece& piece, TPointF size, const std::string& text, uint32_t mode) {
  TSizeLabel* label = nullptr;
  NewSizeLabel(label);
  // Linked first: the list owns it should its layout run out of memory.
  label->next = piece.sizeLabels;
  piece.sizeLabels = label;
  label->charWidth = size.x;
  label->charHeight = size.y;
  label->colour = SizeLabelColour(static_cast<int>(piece.flags & kPartLayerMask));
  SetMode(label->flags, mode);
  TPointF at;
  // The label starts at the outline's centroid, so the outline must be up to date before a label
  // is created.
  PolylineCentroid(piece.outline, at);
  label->x = at.x;
  label->y = at.y;
  // Size and position are set before the layout, and the label is laid out before it is moved
  // inside.
  Layout(*label, text);
  // On a concave outline the centroid may lie off the material.
  PlaceLabelInside(*label, piece.outline);
  return label;
}

// ---------------------------------------------------------------------------------------
// Dangling records after reading

namespace {

// One pass over the pieces: records that lost what they are built on are freed, links to
// them cleared or (where the record cannot stand without them) nulled so that the next pass
// frees their holders. Returns whether anything went.
bool DropDanglingPass(const std::vector<TPiece*>& pieces) {
  // Holds addresses of doomed segments from all the pieces. It is filled completely before
  // anything is freed, because a link may lead into another piece.
  std::unordered_set<const void*> gone;
  auto outlineDangles = [](const TPieceSeg* s) {
    return s->source.record == nullptr || s->source.word == 0 || s->source.word > 100;
  };
  auto innerDangles = [](const TPieceSeg* s) { return s->source.record == nullptr || s->source.Kind() == 0; };
  for (TPiece* p : pieces) {
    for (const TPieceSeg* s = p->outlineSegs; s != nullptr; s = s->next)
      if (outlineDangles(s)) gone.insert(s);
    for (const TPieceSeg* s = p->innerSegs; s != nullptr; s = s->next)
      if (innerDangles(s)) gone.insert(s);
  }
  auto lost = [&gone](const TElemRef& r) { return r.record == nullptr || gone.count(r.record) != 0; };
  bool any = !gone.empty();
  for (TPiece* p : pieces) {
    // The results are gathered with |= so that each removal runs. A short-circuiting or would skip
    // the rest after the first success.
    any |= RemoveIf(p->slots, [&](const TSlot* s) { return lost(s->source); }) > 0;
    any |= RemoveIf(p->marks, [&](const TMark* m) { return lost(m->first) || lost(m->second); }) > 0;
    any |= RemoveIf(p->chamfers, [&](const TChamfer* c) { return lost(c->first) || lost(c->second); }) > 0;
    any |= RemoveIf(p->elems, [&](const TPieceElem* e) { return e->element.record == nullptr; }) > 0;
  }
  if (!any) return false;
  auto clear = [&gone](TPieceSeg*& link) {
    if (link != nullptr && gone.count(link) != 0) link = nullptr;
  };
  for (TPiece* p : pieces) {
    for (TPieceSeg* list : {p->outlineSegs, p->innerSegs}) {
      for (TPieceSeg* s = list; s != nullptr; s = s->next) {
        // Doomed segments are freed below, so their links need no repair.
        if (gone.count(s) != 0) continue;
        // Losses spread by one step per pass. If B is cut from A and C from B, and A dangles, the
        // passes free A, then B, then C, and a fourth finds nothing.
        if (gone.count(s->source.record) != 0) s->source.record = nullptr;  // freed next pass
        clear(s->prev);
        clear(s->succ);
        if (s->mirrorAxis != nullptr && gone.count(s->mirrorAxis) != 0) {
          s->mirrorAxis = nullptr;
          // The mirrored points were made about the lost axis, so they go with it.
          std::vector<TPointF>().swap(s->mirrored);
        }
      }
    }
    for (TPieceElem* e = p->elems; e != nullptr; e = e->next) {
      if (e->foldSeg != nullptr && gone.count(e->foldSeg) != 0) {
        e->foldSeg = nullptr;
        FreeChain(e->chain);
      }
    }
    for (TSlot* s = p->slots; s != nullptr; s = s->next) {
      if (s->foldSeg != nullptr && gone.count(s->foldSeg) != 0) {
        s->foldSeg = nullptr;
        std::vector<TPointF>().swap(s->mirrored);
      }
    }
    // A mark can do without this link, so it is only cleared. Losing either of its two references
    // would have freed the mark above.
    for (TMark* m = p->marks; m != nullptr; m = m->next) clear(m->seg);
    // Segments are deleted last within a piece. Later pieces still test against gone, which is
    // harmless because only addresses are compared.
    RemoveIf(p->outlineSegs, [&gone](const TPieceSeg* s) { return gone.count(s) != 0; });
    RemoveIf(p->innerSegs, [&gone](const TPieceSeg* s) { return gone.count(s) != 0; });
  }
  return true;
}

void DropDangling(const std::vector<TPiece*>& pieces) {
  // Each pass frees at least one record, so this ends.
  while (DropDanglingPass(pieces)) {
  }
}

}  // namespace

// Looks at this piece alone, so a link to a dangling segment of another piece goes unnoticed.
// DropDanglingElementsAll covers that case.
void DropDanglingElements(TPiece& piece) { DropDangling({&piece}); }

void DropDanglingElementsAll(TPiece* list) {
  std::vector<TPiece*> pieces;
  for (TPiece* p = list; p != nullptr; p = p->next) pieces.push_back(p);
  DropDangling(pieces);
}

// ---------------------------------------------------------------------------------------
// Thumbnail

namespace {

constexpr TPen kPenSlot{PenSolid, 1, 0x5050u};
constexpr TPen kPenText{PenSolid, 1, 0x984000u};
constexpr TPen kPenElement{PenSolid, 1, 0xB8B8B8u};
constexpr int kCrossHalf = 2;  // pixels each side of a centre cross

class ThumbnailMapper {
 public:
  ThumbnailMapper(const TBoxF& box, const TRectI& cell, float scale)
      : box_(box), cell_(cell), s_(scale) {}

  TPointI Map(TPointF p) const {
    // Leaves a margin of 2 pixels and turns y upwards. With the box starting at 0,0, left 0,
    // bottom 50 and scale 4, point 0,0 lands on 2,48 and point 10,10 on 42,8.
    const float x = static_cast<float>(cell_.left + 2) + (p.x - box_.x0) * s_;
    const float y = static_cast<float>(cell_.bottom - 2) - (p.y - box_.y0) * s_;
    // A coordinate that is not finite becomes 0 before rounding, since it has no integer value.
    return {RoundHalfAway(FiniteOr(x, 0)), RoundHalfAway(FiniteOr(y, 0))};
  }
  std::vector<TPointI> Map(std::span<const TPointF> points) const {
    std::vector<TPointI> out;
    out.reserve(points.size());
    for (const TPointF& p : points) out.push_back(Map(p));
    return out;
  }

 private:
  TBoxF box_;
  TRectI cell_;
  float s_;
};

void DrawPoints(TPainter& painter, const ThumbnailMapper& map, std::span<const TPointF> points) {
  if (points.size() >= 2) painter.Polyline(map.Map(points));
}

void DrawChain(TPainter& painter, const ThumbnailMapper& map, const TPolyline* chain) {
  for (const TPolyline* n = chain; n != nullptr; n = n->next) DrawPoints(painter, map, n->points);
}

void DrawCross(TPainter& painter, const ThumbnailMapper& map, TPointF at) {
  const TPointI c = map.Map(at);
  // For a centre at x 10 the stroke is given from 8 to 13; the upright one is built the same way.
  painter.Line({c.x - kCrossHalf, c.y}, {c.x + kCrossHalf + 1, c.y});
  painter.Line({c.x, c.y - kCrossHalf}, {c.x, c.y + kCrossHalf + 1});
}

void DrawElement(TPainter& painter, const ThumbnailMapper& map, const TPieceElem& e) {
  if (e.element.record == nullptr) return;
  switch (e.element.Kind()) {
    case kKindStitchMark: {
      const TDZ& mark = *e.element.StitchMark();
      painter.SetPen(kPenElement);
      DrawPoints(painter, map, mark.points);
      DrawCross(painter, map, {mark.x, mark.y});
      break;
    }
    case kKindMotif:
      painter.SetPen(kPenElement);
      DrawChain(painter, map, e.element.Motif()->chain);
      break;
    case kKindSlot:
      painter.SetPen(kPenSlot);
      DrawPoints(painter, map, e.element.Slot()->points);
      break;
    case kKindSymElem: {
      const auto& sym = *static_cast<const TSymElem*>(e.element.record);
      const uint8_t master = sym.master.Kind();
      // A symmetry element is drawn in the manner of its master. Masters of other kinds draw
      // nothing here.
      if (master == kKindSlot) {
        painter.SetPen(kPenSlot);
        DrawChain(painter, map, sym.chain);
      } else if (master == kKindStitchMark || master == kKindMotif) {
        painter.SetPen(kPenElement);
        DrawChain(painter, map, sym.chain);
        DrawCross(painter, map, {sym.x, sym.y});
      }
      break;
    }
    default: break;
  }
  // Drawn for kinds the switch passes over as well, as long as the record is not null.
  DrawChain(painter, map, e.chain);
}

}  // namespace

void DrawThumbnail(const TPiece& piece, const TRectI& cell, TPainter& painter) {
  // Puts the painter's pen back on leaving, on the early return too.
  PenScope keep(painter, painter.Pen());
  const float bw = FiniteOr(piece.box.x1 - piece.box.x0, 0);
  const float bh = FiniteOr(piece.box.y1 - piece.box.y0, 0);
  // A box without width or height gives no scale, so a diagonal across the cell stands in for the
  // drawing.
  if (bw == 0 || bh == 0) {
    painter.Line({cell.left, cell.top}, {cell.right, cell.bottom});
    return;
  }
  // The cut line of a seam allowance runs outside the outline: it is fitted into the cell too.
  TBoxF box = piece.box;
  for (const TPieceSeg* s = piece.outlineSegs; s != nullptr; s = s->next) ExtendBox(box, s->offset);
  const float sx = static_cast<float>(cell.Width() - 4) / FiniteOr(box.x1 - box.x0, bw);
  const float sy = static_cast<float>(cell.Height() - 4) / FiniteOr(box.y1 - box.y0, bh);
  // The smaller scale fits both ways without distortion: a 104 by 64 cell and a 200 by 100 box
  // give 0.5 and 0.6, so 0.5 is used. A cell under 4 pixels would give a negative scale, which is
  // raised to 0.
  const float s = std::max(FiniteOr(std::min(sx, sy), 0), 0.0f);
  const ThumbnailMapper map(box, cell, s);

  // The filled shape goes first so that everything after it is drawn on top.
  if (!piece.outline.empty()) painter.Polygon(map.Map(piece.outline), piece.colour);

  const bool polygon = !piece.outline.empty();
  if (const TPieceSeg* axis = FirstAxis(piece.outlineSegs); axis != nullptr)
    DrawPoints(painter, map, axis->working);
  for (const TPieceSeg* s = piece.outlineSegs; s != nullptr; s = s->next) {
    // The polygon already shows these edges, so they are drawn one by one only when there is no
    // outline.
    if (!polygon) DrawPoints(painter, map, s->working);
    DrawPoints(painter, map, s->offset);
  }
  for (const TPieceSeg* s = piece.innerSegs; s != nullptr; s = s->next) {
    DrawPoints(painter, map, s->working);
    DrawPoints(painter, map, s->mirrored);
  }

  for (const TPieceElem* e = piece.elems; e != nullptr; e = e->next) DrawElement(painter, map, *e);

  // DrawElement changes the pen, so it has to be set again after the elements.
  painter.SetPen(kPenText);
  for (const TSizeLabel* l = piece.sizeLabels; l != nullptr; l = l->next) DrawChain(painter, map, l->chain);
  for (const TText* t = piece.texts; t != nullptr; t = t->next) DrawChain(painter, map, t->chain);

  // This pen also serves the marks and chamfers that follow.
  painter.SetPen(kPenSlot);
  for (const TSlot* s = piece.slots; s != nullptr; s = s->next) {
    DrawPoints(painter, map, s->points);
    DrawPoints(painter, map, s->mirrored);
  }
  for (const TMark* m = piece.marks; m != nullptr; m = m->next) DrawPoints(painter, map, m->points);
  for (const TChamfer* c = piece.chamfers; c != nullptr; c = c->next) DrawPoints(painter, map, c->points);
}
