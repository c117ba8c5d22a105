#include "model/cascade.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/propagate.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/validate.h"

namespace {

template <class T>
std::vector<T*> Records(T* head) {
  std::vector<T*> out;
  for (T* r = head; r != nullptr; r = r->next) out.push_back(r);
  return out;
}

template <class T>
bool Holds(T* head, const T* record) {
  return IndexInList(head, record) >= 0;
}

TEST(CascadeRemoval, RemovesEveryMatchAndKeepsTheOrderOfTheRest) {
  TLine a, b;
  TMark* marks = nullptr;
  std::vector<TMark*> made;
  // a a b a b a: runs of matches at the head, in the middle and at the tail.
  for (TLine* line : {&a, &a, &b, &a, &b, &a}) {
    TMark* m = AppendNew(marks);
    m->first = {line, kKindLine};
    made.push_back(m);
  }
  made[2]->second = {&a, kKindLine};  // matches through its second line
  RemoveReferencing(marks, &a);
  EXPECT_EQ(Records(marks), (std::vector<TMark*>{made[4]}));
  FreeMarkList(marks);
}

TEST(CascadeRemoval, SeamAllowanceTakesWhatIsBuiltOnIt) {
  EveryKind f;
  TPart& p = *f.part;
  RemoveReferencing(p.seamAllows, f.l0, p, f.pattern.pieces);
  EXPECT_EQ(p.seamAllows, nullptr);
  EXPECT_EQ(p.symLines, nullptr);  // mirrored from the allowance
  EXPECT_EQ(p.slots, nullptr);     // one on the allowance, one on the symmetry line
  EXPECT_EQ(p.marks, nullptr);
  EXPECT_EQ(Records(p.symElems), (std::vector<TSymElem*>{f.markElem}));
  // Piece 1 keeps its outline and the stitch mark and row elements; the slot, its mirror
  // and the inner segment on the allowance are gone.
  EXPECT_EQ(f.piece1->innerSegs, nullptr);
  EXPECT_EQ(ListLength(f.piece1->elems), 2u);
  EXPECT_EQ(ListLength(f.piece1->outlineSegs), 4u);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(CascadeRemoval, PieceGoesOnlyWhenItLosesItsLastOutlineSegment) {
  EveryKind f;
  TPiece* building = AppendNew(f.pattern.pieces);  // no outline yet, an inner segment on l3
  TPieceSeg* seg = AppendNew(building->innerSegs);
  seg->source = LineRef(f.l3);
  RemoveElementAll(f.pattern.pieces, f.l3);
  EXPECT_EQ(Records(f.pattern.pieces), (std::vector<TPiece*>{f.piece1, building}));
  EXPECT_EQ(ListLength(f.piece1->outlineSegs), 3u);
  EXPECT_EQ(building->innerSegs, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(CascadeRemoval, SegmentsCutFromARemovedSegmentGoInEveryPiece) {
  EveryKind f;
  TPart& p = *f.part;
  TPieceSeg* onL0 = f.piece1->outlineSegs;
  ASSERT_EQ(onL0->source.record, f.l0);
  // Piece 3 is cut from piece 1's segment on l0, piece 4 from piece 3's segment; piece 3 has
  // a second outline segment on l1, so it stays. Piece 2 has a slot on the l0 segment and
  // the part a slot (mirrored by a symmetry element), a mark and a chamfer on it.
  TPiece* piece3 = AppendNew(f.pattern.pieces);
  TPieceSeg* cut3 = AppendNew(piece3->outlineSegs);
  cut3->source = PieceSegRef(onL0);
  AppendNew(piece3->outlineSegs)->source = LineRef(f.l1);
  TPieceSeg* inner3 = AppendNew(piece3->innerSegs);
  inner3->source = PieceSegRef(onL0);
  TPiece* piece4 = AppendNew(f.pattern.pieces);
  AppendNew(piece4->outlineSegs)->source = PieceSegRef(cut3);
  TPiece* piece5 = AppendNew(f.pattern.pieces);  // an inner segment cut from piece 3's
  AppendNew(piece5->outlineSegs)->source = LineRef(f.l2);
  AppendNew(piece5->innerSegs)->source = PieceSegRef(inner3);
  AppendNew(f.piece2->slots)->source = PieceSegRef(onL0);
  TSlot* partSlot = NewSlot(p.slots);
  partSlot->source = PieceSegRef(onL0);
  TSymElem* slotMirror = NewSymElem(p.symElems);
  slotMirror->master = {partSlot, kKindSlot};
  slotMirror->axis = f.axis;
  TMark* partMark = AppendNew(p.marks);
  partMark->first = PieceSegRef(onL0);
  partMark->second = LineRef(f.l1);
  TChamfer* partChamfer = NewChamfer(p.chamfers);
  partChamfer->first = LineRef(f.l2);
  partChamfer->second = PieceSegRef(cut3);
  ASSERT_TRUE(PatternIsValid(f.pattern));

  RemoveLineDependants(p, *f.l0, f.pattern.pieces);
  // Piece 4 lost its only outline segment; piece 3 keeps the one on l1, piece 5 its outline.
  EXPECT_EQ(Records(f.pattern.pieces),
            (std::vector<TPiece*>{f.piece1, f.piece2, piece3, piece5}));
  EXPECT_EQ(ListLength(piece3->outlineSegs), 1u);
  EXPECT_EQ(piece3->innerSegs, nullptr);
  EXPECT_EQ(piece5->innerSegs, nullptr);
  EXPECT_EQ(f.piece2->slots, nullptr);
  EXPECT_FALSE(Holds(p.slots, partSlot));
  EXPECT_FALSE(Holds(p.symElems, slotMirror));
  EXPECT_FALSE(Holds(p.marks, partMark));
  EXPECT_FALSE(Holds(p.chamfers, partChamfer));
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(CascadeRemoval, InnerSegmentsOfADestroyedPieceTakeTheirCutsAlong) {
  EveryKind f;
  // Piece 2 goes with l3; a piece cut from its inner segment loses that segment.
  TPieceSeg* inner2 = AppendNew(f.piece2->innerSegs);
  inner2->source = LineRef(f.l1);
  TPiece* other = AppendNew(f.pattern.pieces);
  AppendNew(other->outlineSegs)->source = LineRef(f.l2);
  AppendNew(other->innerSegs)->source = PieceSegRef(inner2);
  const std::vector<const void*> removed = RemoveElementAll(f.pattern.pieces, f.l3);
  EXPECT_EQ(Records(f.pattern.pieces), (std::vector<TPiece*>{f.piece1, other}));
  EXPECT_EQ(other->innerSegs, nullptr);
  // Piece 1's and piece 2's segments on l3, piece 2's inner one and the one cut from it.
  EXPECT_EQ(removed.size(), 4u);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(CascadeRemoval, UnlinkAndSmallListsByTheirReference) {
  EveryKind f;
  TPart& p = *f.part;
  RemoveReferencing(p.slots, f.sa, p.symElems, f.pattern.pieces);
  EXPECT_EQ(Records(p.slots), (std::vector<TSlot*>{f.symSlot}));
  EXPECT_EQ(Records(p.symElems), (std::vector<TSymElem*>{f.markElem}));
  RemoveReferencing(p.fixDists, f.stitch);
  RemoveByBasePoint(p.shared, f.root);
  RemoveReferencing(p.dims, f.l2, f.pattern.pieces);
  RemoveReferencing(p.pointRows, f.l0, f.pattern.pieces);
  RemoveReferencing(p.chamfers, f.l1);
  RemoveReferencing(p.symElems, f.axis, f.pattern.pieces);
  EXPECT_EQ(p.fixDists, nullptr);
  EXPECT_EQ(p.shared, nullptr);
  EXPECT_EQ(p.dims, nullptr);
  EXPECT_EQ(p.pointRows, nullptr);
  EXPECT_EQ(p.chamfers, nullptr);
  EXPECT_EQ(p.symElems, nullptr);
  EXPECT_EQ(ListLength(f.piece1->elems), 1u);  // the stitch mark's
  EXPECT_TRUE(PatternIsValid(f.pattern));

  UnlinkElementAll(f.pattern.pieces, f.stitch);
  EXPECT_EQ(f.piece1->elems, nullptr);
}

TEST(CascadeRemoval, LineReferenceNodes) {
  TLine a, b;
  TLineRef* refs = nullptr;
  for (TLine* line : {&a, &b, &a}) NewLineRef(refs)->line = line;
  RemoveLineRef(refs, &a);
  ASSERT_EQ(ListLength(refs), 1u);
  EXPECT_EQ(refs->line, &b);
  FreeLineRefList(refs);
}

TEST(CascadeRebuild, SeamAllowanceCarriesTheChangeOn) {
  EveryKind f;
  TPart& p = *f.part;
  f.sa->positions = {0, 1};
  f.sa->widths = {50, 50};
  f.piece1->flags = 0;
  RebuildReferencing(p.seamAllows, f.l0, p, f.pattern.pieces);
  EXPECT_FALSE(f.sa->points.empty());
  EXPECT_FALSE(f.sym->points.empty());
  EXPECT_FALSE(f.slot->points.empty());
  EXPECT_NE(f.slotElem->chain, nullptr);      // follows the slot
  EXPECT_NE(f.piece1->flags & kPieceContentChanged, 0u);
  EXPECT_EQ(f.markElem->chain, nullptr);      // built on the stitch mark: untouched
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(CascadeRebuild, MatchesByReference) {
  EveryKind f;
  TPart& p = *f.part;
  EXPECT_FALSE(RebuildReferencing(p.dims, f.l0));
  EXPECT_TRUE(RebuildReferencing(p.dims, f.l2));
  EXPECT_NE(f.dim->lineChain, nullptr);
  EXPECT_TRUE(RebuildReferencing(p.chamfers, f.l1));
  EXPECT_FALSE(f.chamfer->points.empty());
  RebuildReferencing(p.shared, f.l0);
  EXPECT_EQ(ListLength(f.shared->guide), 3u);
  f.row->requested = 5;  // by count: the count goes back to the requested one
  f.row->points.resize(2);
  RebuildReferencing(p.pointRows, f.l0);
  EXPECT_EQ(f.row->points.size(), 5u);
  RebuildReferencing(p.symElems, f.stitch);
  EXPECT_NE(f.markElem->chain, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(CascadeRebuild, ChamferOnLinePairMatchesEitherEnd) {
  TLine a, b, c;
  a.points = {{0, 0}, {100, 0}};
  b.points = {{0, 0}, {0, 100}};
  c.points = {{0, 0}, {-100, 0}};
  TChamfer* chamfers = nullptr;
  struct Row { TLine* first; TLine* second; bool rebuilt; };
  const std::vector<Row> rows = {
      {&a, &b, true},   // both
      {&a, &c, true},   // first only
      {&c, &b, true},   // second only
      {&b, &a, false},  // the pair the other way round
  };
  for (const Row& r : rows) {
    TChamfer* ch = NewChamfer(chamfers);
    ch->first = LineRef(r.first);
    ch->second = LineRef(r.second);
    ch->radius = 10;
  }
  EXPECT_TRUE(RebuildOnLinePair(chamfers, &a, &b));
  TChamfer* ch = chamfers;
  for (const Row& r : rows) {
    EXPECT_EQ(!ch->points.empty(), r.rebuilt);
    ch = ch->next;
  }
  FreeChamferList(chamfers);
}

TEST(CascadeGradedCopies, DroppedFromChainAndGradedList) {
  TDZ mark, other;
  TDZ* graded = nullptr;
  TDZ* c1 = NewStitchMark(graded);
  TDZ* otherCopy = NewStitchMark(graded);
  TDZ* c2 = NewStitchMark(graded);
  auto stray = std::make_unique<TDZ>();  // in the chain but in no graded list
  mark.graded = c1;
  c1->graded = c2;
  c2->graded = stray.get();
  other.graded = otherCopy;
  DropGradedCopies(mark, graded);
  EXPECT_EQ(mark.graded, nullptr);
  EXPECT_EQ(Records(graded), (std::vector<TDZ*>{otherCopy}));
  EXPECT_EQ(stray->graded, nullptr);
  FreeList(graded);

  TMotif motif;
  TMotif* gradedMotifs = nullptr;
  motif.graded = NewMotif(gradedMotifs);
  motif.graded->chain = NewPolyline({{0, 0}, {1, 1}});
  motif.graded->graded = NewMotif(gradedMotifs);
  DropGradedCopies(gradedMotifs, motif);
  EXPECT_EQ(motif.graded, nullptr);
  EXPECT_EQ(gradedMotifs, nullptr);
}

TEST(CascadeSegmentLinks, TwoSegmentRingForgetsBothLinks) {
  TPieceSeg* segs = nullptr;
  TPieceSeg* a = AppendNew(segs);
  TPieceSeg* b = AppendNew(segs);
  TPieceSeg* inner = AppendNew(segs);
  a->prev = a->succ = b;
  b->prev = b->succ = a;
  inner->mirrorAxis = b;
  inner->mirrored = {{1, 1}, {2, 2}};
  ForgetNeighbour(segs, b);
  EXPECT_EQ(a->prev, nullptr);
  EXPECT_EQ(a->succ, nullptr);
  EXPECT_EQ(inner->mirrorAxis, nullptr);
  EXPECT_TRUE(inner->mirrored.empty());
  EXPECT_EQ(b->prev, a);  // the removed segment itself is the caller's

  TPieceElem* elems = nullptr;
  TPieceElem* e = NewPieceElem(elems);
  e->foldSeg = b;
  e->chain = NewPolyline({{0, 0}, {1, 0}});
  TSlot* slots = nullptr;
  TSlot* s = NewSlot(slots);
  s->foldSeg = b;
  s->mirrored = {{0, 0}};
  TSlot* kept = NewSlot(slots);
  kept->foldSeg = a;
  DetachSegment(elems, b);
  DetachSegment(slots, b);
  EXPECT_EQ(e->foldSeg, nullptr);
  EXPECT_EQ(e->chain, nullptr);
  EXPECT_EQ(s->foldSeg, nullptr);
  EXPECT_TRUE(s->mirrored.empty());
  EXPECT_EQ(kept->foldSeg, a);
  FreeList(elems);
  FreeSlotList(slots);
  FreeList(segs);
}

}  // namespace
