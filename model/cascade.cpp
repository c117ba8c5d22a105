/*
 * Keeps the model's linked lists consistent when a record changes or goes away. Records refer to
 * one another by bare address, so the cascades find dependants by walking a list and comparing
 * pointers. On a change, a matching record is rebuilt before the records that build on it. On a
 * removal, it leaves its list first, its dependants follow, and it is freed last. Piece segments
 * differ: they can be cut from segments of other pieces, so a worklist of addresses is run over
 * all pieces until nothing new turns up.
 */
#include "model/cascade.h"

#include <unordered_set>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/dim.h"
#include "model/features.h"
#include "model/gradectl.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "model/pointrow.h"
#include "model/symmetry.h"

namespace {

// Unlinks every record of the list that matches, runs before(record) on it once it is out
// of the list (so a cascade it starts never meets it again), then frees it. The records
// that stay keep their order.
template <class T, class Match, class Before>
void RemoveWhere(T*& head, Match&& match, Before&& before) {
  // link points at the pointer that leads to the current record: head itself, or the next field of
  // the last record kept. Removing the first record therefore needs no special case. After a
  // removal link stays put, so with A, B, C where A and B match, head becomes B, then C, and C is
  // tested next.
  T** link = &head;
  while (*link != nullptr) {
    T* record = *link;
    // match runs exactly once per record; RemoveElementAll relies on this, because its match also
    // does the removal work inside the piece.
    if (!match(*record)) {
      link = &record->next;
      continue;
    }
    *link = record->next;
    record->next = nullptr;
    // before must not free a record kept in this same list, since link may point into that
    // record's next field.
    before(*record);
    delete record;
  }
}

template <class T, class Match>
void RemoveWhere(T*& head, Match&& match) {
  RemoveWhere(head, match, [](T&) {});
}

// A null record matches nothing; without the test, every reference that is not set would count as
// a match.
bool OnEither(const TElemRef& a, const TElemRef& b, const void* record) {
  return record != nullptr && (a.record == record || b.record == record);
}

void ElementChangedAll(TPiece* pieces, const void* element) {
  for (TPiece* p = pieces; p != nullptr; p = p->next) ElementChanged(*p, element);
}

// Marks and chamfers bounded by a rebuilt line-like record.
void RebuildBounded(TPart& part, const void* record) {
  RebuildReferencing(part.marks, record);
  RebuildReferencing(part.chamfers, record);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Rebuild cascades

bool RebuildReferencing(TDim* head, const void* record) {
  bool any = false;
  for (TDim* d = head; d != nullptr; d = d->next) {
    if (!OnEither(d->anchor1, d->anchor2, record)) continue;
    Update(*d);
    any = true;
  }
  return any;
}

void RebuildReferencing(TPointRow* head, const TLine* line) {
  if (line == nullptr) return;
  for (TPointRow* r = head; r != nullptr; r = r->next)
    if (r->line == line) Layout(*r);
}

void RebuildReferencing(TSeamAllow* head, const TLine* line, TPart& part, TPiece* pieces) {
  if (line == nullptr) return;
  for (TSeamAllow* a = head; a != nullptr; a = a->next) {
    if (a->line != line) continue;
    // The allowance comes first because everything below is derived from it. A mark between two
    // allowances on the same line is rebuilt once for each, and the second time both are up to
    // date.
    Rebuild(*a);
    RebuildReferencing(part.symLines, a, part, pieces);
    RebuildReferencing(part.slots, a, part.symElems);
    RebuildBounded(part, a);
    ElementChangedAll(pieces, a);
  }
}

void RebuildReferencing(TSymLine* head, const void* record, TPart& part, TPiece* pieces) {
  if (record == nullptr) return;
  for (TSymLine* s = head; s != nullptr; s = s->next) {
    if (s->master.record != record && s->axis != record) continue;
    Rebuild(*s);
    // Slots on the symmetry line also refresh the symmetry elements that depend on them, which is
    // why symElems is passed along.
    RebuildReferencing(part.slots, s, part.symElems);
    RebuildBounded(part, s);
    ElementChangedAll(pieces, s);
  }
}

void RebuildReferencing(TSlot* head, const void* record, TSymElem* symElems) {
  if (record == nullptr) return;
  for (TSlot* s = head; s != nullptr; s = s->next) {
    if (s->source.record != record) continue;
    Rebuild(*s);
    RebuildReferencing(symElems, s);
  }
}

bool RebuildReferencing(TMark* head, const void* record) {
  bool any = false;
  for (TMark* m = head; m != nullptr; m = m->next) {
    if (!OnEither(m->first, m->second, record)) continue;
    Rebuild(*m);
    any = true;
  }
  return any;
}

bool RebuildReferencing(TChamfer* head, const void* record) {
  bool any = false;
  for (TChamfer* c = head; c != nullptr; c = c->next) {
    if (!OnEither(c->first, c->second, record)) continue;
    Rebuild(*c);
    any = true;
  }
  return any;
}

bool RebuildOnLinePair(TChamfer* head, const void* first, const void* second) {
  bool any = false;
  for (TChamfer* c = head; c != nullptr; c = c->next) {
    // Position matters here, unlike in the either-side test above: for the pair (A, B), a chamfer
    // (A, C) matches but (B, A) does not. A null argument switches off its own side only, so two
    // nulls match nothing.
    const bool match = (first != nullptr && c->first.record == first) ||
                       (second != nullptr && c->second.record == second);
    if (!match) continue;
    Rebuild(*c);
    any = true;
  }
  return any;
}

void RebuildReferencing(TSymElem* head, const void* record) {
  if (record == nullptr) return;
  for (TSymElem* e = head; e != nullptr; e = e->next)
    if (e->master.record == record || e->axis == record) Rebuild(*e);
}

void RebuildReferencing(TShared* head, const TLine* line) {
  if (line == nullptr) return;
  for (TShared* s = head; s != nullptr; s = s->next)
    if (s->line == line) RebuildGuide(*s);
}

// ---------------------------------------------------------------------------------------
// Removal cascades

void RemoveReferencing(TShared*& head, const TLine* line) {
  if (line == nullptr) return;
  RemoveWhere(head, [line](const TShared& s) { return s.line == line; });
}

void RemoveByBasePoint(TShared*& head, const TBasePoint* basePoint) {
  if (basePoint == nullptr) return;
  RemoveWhere(head, [basePoint](const TShared& s) { return s.basePoint == basePoint; });
}

void RemoveReferencing(TFixDist*& head, const void* record) {
  if (record == nullptr) return;
  RemoveWhere(head, [record](const TFixDist& f) {
    return f.driven.record == record || f.master == record;
  });
}

void RemoveReferencing(TDim*& head, const void* record, TPiece* pieces) {
  if (record == nullptr) return;
  RemoveWhere(
      head, [record](const TDim& d) { return OnEither(d.anchor1, d.anchor2, record); },
      [pieces](TDim& d) { UnlinkElementAll(pieces, &d); });
}

void RemoveReferencing(TPointRow*& head, const TLine* line, TPiece* pieces) {
  if (line == nullptr) return;
  RemoveWhere(
      head, [line](const TPointRow& r) { return r.line == line; },
      [pieces](TPointRow& r) { UnlinkElementAll(pieces, &r); });
}

void RemoveReferencing(TSeamAllow*& head, const TLine* line, TPart& part, TPiece*& pieces) {
  if (line == nullptr) return;
  RemoveWhere(
      head, [line](const TSeamAllow& a) { return a.line == line; },
      [&part, &pieces](TSeamAllow& a) {
        // Symmetry lines go first and take their own dependants along. A mark between this
        // allowance and such a line is already gone when the marks are searched for the allowance
        // itself. The allowance is still allocated here, so its address cannot be reused by
        // another record during the cascade.
        RemoveReferencing(part.symLines, &a, part, pieces);
        RemoveReferencing(part.slots, &a, part.symElems, pieces);
        RemoveReferencing(part.marks, &a);
        RemoveReferencing(part.chamfers, &a);
        RemoveElementAll(pieces, &a, part);
      });
}

void RemoveReferencing(TSymLine*& head, const void* record, TPart& part, TPiece*& pieces) {
  if (record == nullptr) return;
  RemoveWhere(
      head, [record](const TSymLine& s) { return s.master.record == record || s.axis == record; },
      [&part, &pieces](TSymLine& s) {
        RemoveReferencing(part.slots, &s, part.symElems, pieces);
        RemoveReferencing(part.marks, &s);
        RemoveReferencing(part.chamfers, &s);
        // The overload taking part is needed because slots, marks and chamfers of the part may be
        // built on the piece segments that disappear here. It may also destroy pieces, hence the
        // reference to the list head.
        RemoveElementAll(pieces, &s, part);
      });
}

// pieces is passed by value because unlinking elements never destroys a piece. It may be null, in
// which case only the slots and their symmetry elements are handled.
void RemoveReferencing(TSlot*& head, const void* record, TSymElem*& symElems, TPiece* pieces) {
  if (record == nullptr) return;
  RemoveWhere(
      head, [record](const TSlot& s) { return s.source.record == record; },
      [&symElems, pieces](TSlot& s) {
        RemoveReferencing(symElems, &s, pieces);
        UnlinkElementAll(pieces, &s);
      });
}

void RemoveReferencing(TMark*& head, const void* record) {
  if (record == nullptr) return;
  RemoveWhere(head, [record](const TMark& m) { return OnEither(m.first, m.second, record); });
}

void RemoveReferencing(TChamfer*& head, const void* record) {
  if (record == nullptr) return;
  RemoveWhere(head, [record](const TChamfer& c) { return OnEither(c.first, c.second, record); });
}

void RemoveReferencing(TSymElem*& head, const void* record, TPiece* pieces) {
  if (record == nullptr) return;
  RemoveWhere(
      head, [record](const TSymElem& e) { return e.master.record == record || e.axis == record; },
      [pieces](TSymElem& e) { UnlinkElementAll(pieces, &e); });
}

namespace {

// Adds to out (once each) the segments of piece sourced from target, and those sourced from
// them in turn: what RemoveSegsOf(piece, target) deletes.
void CollectSegsOf(const TPiece& piece, const void* target, std::vector<const void*>& out,
                   std::unordered_set<const void*>& seen) {
  // Breadth-first search: wave holds the sources still to be looked up and grows while it is
  // walked, so it is read by index, which survives reallocation. If A is sourced from target and B
  // from A, wave becomes target, A, B and out receives A, B. The seen set stops a segment from
  // being queued twice, which also ends the loop on circular references.
  std::vector<const void*> wave{target};
  for (std::size_t k = 0; k < wave.size(); ++k) {
    for (const TPieceSeg* list : {piece.outlineSegs, piece.innerSegs}) {
      for (const TPieceSeg* s = list; s != nullptr; s = s->next) {
        if (s->source.record != wave[k] || !seen.insert(s).second) continue;
        out.push_back(s);
        wave.push_back(s);
      }
    }
  }
}

}  // namespace

std::vector<const void*> RemoveElementAll(TPiece*& pieces, const void* element) {
  std::vector<const void*> removed;
  if (element == nullptr) return removed;
  std::unordered_set<const void*> seen;
  // Each target is walked over every piece; the segments it takes become targets in turn,
  // so segments of other pieces cut from them (kind 30) follow. The targets are compared
  // by address only once they are freed.
  std::vector<const void*> targets{element};
  // The size is read again on each round because the walk below appends to targets. Say piece P
  // has segment A from line L, and piece Q has segment B cut from A: round one takes A, round two
  // searches for A and takes B, round three finds nothing for B and ends.
  for (std::size_t k = 0; k < targets.size(); ++k) {
    // Copied by value: the insert below can reallocate targets while this address is still in use
    // for the remaining pieces.
    const void* target = targets[k];
    RemoveWhere(pieces, [&](TPiece& p) {
      const bool hadOutline = p.outlineSegs != nullptr;
      const std::size_t before = removed.size();
      // Must run before RemoveSegsOf, which frees the segments whose source links are followed
      // here.
      CollectSegsOf(p, target, removed, seen);
      RemoveSegsOf(p, target);
      // A piece's own slots, marks and chamfers may be built on the target too.
      TSymElem* none = nullptr;
      // The empty symmetry list and null pieces confine this call to the piece's own slot list.
      RemoveReferencing(p.slots, target, none, nullptr);
      RemoveReferencing(p.marks, target);
      RemoveReferencing(p.chamfers, target);
      // Only a piece that lost its last outline segment here goes; one still being put
      // together (no outline yet) stays. Its inner segments go with it.
      const bool goes = hadOutline && p.outlineSegs == nullptr;
      if (goes) {
        // These addresses must be recorded now, because returning true makes RemoveWhere delete
        // the piece. As new targets, they let dependants in other pieces be found.
        for (const TPieceSeg* s = p.innerSegs; s != nullptr; s = s->next)
          if (seen.insert(s).second) removed.push_back(s);
      }
      // Only the entries added for this piece, from index before onwards, are queued; earlier ones
      // are already in targets.
      targets.insert(targets.end(), removed.begin() + static_cast<std::ptrdiff_t>(before),
                     removed.end());
      return goes;
    });
  }
  return removed;
}

void RemoveElementAll(TPiece*& pieces, const void* element, TPart& part) {
  // The returned addresses belong to freed segments, so they may only be compared, never
  // dereferenced.
  for (const void* seg : RemoveElementAll(pieces, element)) {
    RemoveReferencing(part.slots, seg, part.symElems, pieces);
    RemoveReferencing(part.marks, seg);
    RemoveReferencing(part.chamfers, seg);
  }
}

void UnlinkElementAll(TPiece* pieces, const void* element) {
  if (element == nullptr) return;
  for (TPiece* p = pieces; p != nullptr; p = p->next) UnlinkElement(*p, element);
}

void RemoveLineRef(TLineRef*& head, const TLine* line) {
  RemoveWhere(head, [line](const TLineRef& r) { return r.line == line; });
}

// ---------------------------------------------------------------------------------------
// Graded copies

void DropGradedCopies(TDZ& mark, TDZ*& gradedHead) {
  // Pops copies off the front of the chain: with mark -> c1 -> c2, the mark points at c2 before c1
  // is touched, so the chain stays intact at each step. A copy is deleted only if it was found in
  // the graded list, which owns it.
  while (mark.graded != nullptr) {
    TDZ* copy = mark.graded;
    mark.graded = copy->graded;
    copy->graded = nullptr;
    if (UnlinkFromList(gradedHead, copy)) delete copy;
  }
}

void DropGradedCopies(TMotif*& gradedHead, TMotif& motif) {
  while (motif.graded != nullptr) {
    TMotif* copy = motif.graded;
    motif.graded = copy->graded;
    copy->graded = nullptr;
    if (UnlinkFromList(gradedHead, copy)) delete copy;
  }
}

// ---------------------------------------------------------------------------------------
// Links to a piece segment that is being deleted

void ForgetNeighbour(TPieceSeg* head, const TPieceSeg* removed) {
  // Without this test, a null removed would match each segment lacking a neighbour and trim it
  // again for nothing.
  if (removed == nullptr) return;
  for (TPieceSeg* s = head; s != nullptr; s = s->next) {
    // Every link is checked: in a ring of two both neighbours are the removed segment.
    bool retrim = false;
    if (s->prev == removed) {
      s->prev = nullptr;
      retrim = true;
    }
    if (s->succ == removed) {
      s->succ = nullptr;
      retrim = true;
    }
    if (s->mirrorAxis == removed) {
      s->mirrorAxis = nullptr;
      s->mirrored.clear();
    }
    // Trimming waits until all links are cleared, so it cannot reach the removed segment through
    // them, and it runs once even if both neighbours were lost.
    if (retrim) TrimToNeighbours(*s);
  }
}

void DetachSegment(TPieceElem* head, const TPieceSeg* removed) {
  // A null removed would otherwise match the elements that are not folded and free their chains.
  if (removed == nullptr) return;
  for (TPieceElem* e = head; e != nullptr; e = e->next) {
    if (e->foldSeg != removed) continue;
    e->foldSeg = nullptr;
    FreeChain(e->chain);
  }
}

void DetachSegment(TSlot* head, const TPieceSeg* removed) {
  if (removed == nullptr) return;
  for (TSlot* s = head; s != nullptr; s = s->next) {
    // The slot itself stays in the list; only the fold link and the geometry derived from it are
    // dropped.
    if (s->foldSeg != removed) continue;
    s->foldSeg = nullptr;
    s->mirrored.clear();
  }
}
