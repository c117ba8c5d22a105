/*
 * Checks how pattern elements are copied, joined, moved between parts and written out as preview
 * points. The copy tests separate what a copy owns, such as polylines and arrays, from references
 * that keep pointing at the source's neighbours, and look at what the barer copies leave out. The
 * last tests move selected elements from one part to another, where whatever was built on them in
 * the source has to go or be cut loose for the pattern to stay valid.
 */
#include "model/kindcopy.h"

#include <gtest/gtest.h>

#include <limits>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/part.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

TEST(KindCopies, JoinRendered) {
  // The point where two lines meet is counted once: 5 and 3 points give 7. An empty line adds
  // nothing, and a single point gives no result at all.
  struct Row {
    const char* name;
    std::vector<std::vector<TPointF>> lines;
    int want;
  };
  const Row rows[] = {
      {"5 and 3", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{4, 0}, {5, 0}, {6, 0}}}, 7},
      {"one point", {{{1, 1}}}, 0},
      {"empty first line", {{}, {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}, 3},
      {"none", {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TLine* lines = nullptr;
    for (const auto& pts : r.lines) NewLine(lines, 0)->points = pts;
    // Starts with a leftover point, so the size check also shows that the output is replaced and
    // not extended.
    std::vector<TPointF> out{{9, 9}};
    EXPECT_EQ(JoinRendered(lines, out), r.want);
    EXPECT_EQ(static_cast<int>(out.size()), r.want);
    if (r.want == 7) {
      EXPECT_EQ(out[4], (TPointF{4, 0}));
      EXPECT_EQ(out[6], (TPointF{6, 0}));
    }
    FreeLineList(lines);
  }
}

TEST(KindCopies, PointRowArraysKeepTheirShape) {
  TPointRow* rows = nullptr;
  TPointRow* plain = NewPointRow(rows);
  plain->points = {{1, 1}, {2, 2}};
  TPointRow* directed = NewPointRow(rows);
  directed->points = {{1, 1}, {2, 2}, {3, 3}};
  directed->directions = {0.1f, 0.2f, 0.3f};
  directed->shape = NewPolyline({{0, 0}, {5, 5}});
  // A stack object that the row only refers to; the copy must hold the same pointer, while the
  // shape is duplicated so that both lists can be freed on their own.
  TLine line;
  directed->line = &line;
  TPointRow* copy = CopyList(rows);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->next, nullptr);
  // Arrays that are empty in the source must stay empty in the copy and not be filled up to the
  // number of points.
  EXPECT_TRUE(copy->second.empty());
  EXPECT_TRUE(copy->directions.empty());
  EXPECT_EQ(copy->next->directions.size(), 3u);
  EXPECT_NE(copy->next->shape, directed->shape);
  EXPECT_EQ(copy->next->shape->points, directed->shape->points);
  EXPECT_EQ(copy->next->line, &line);  // references keep their value
  FreePointRowList(copy);
  FreePointRowList(rows);
}

TEST(KindCopies, BareSlotsHaveNoPolygons) {
  TSlot* slots = nullptr;
  TSlot* s = NewSlot(slots);
  s->points = {{0, 0}, {1, 1}};
  s->mirrored = {{2, 2}};
  s->depth = 20;
  s->from = 0.25f;
  TPieceSeg fold;
  s->foldSeg = &fold;
  // The bare copy drops both polygons and the fold reference but keeps plain values such as depth
  // and from. The full copy keeps the same fold pointer.
  TSlot* bare = CopyListBare(slots);
  EXPECT_TRUE(bare->points.empty());
  EXPECT_TRUE(bare->mirrored.empty());
  EXPECT_EQ(bare->foldSeg, nullptr);
  EXPECT_EQ(bare->depth, 20);
  EXPECT_EQ(bare->from, 0.25f);
  TSlot* full = CopyList(slots);
  EXPECT_EQ(full->mirrored.size(), 1u);
  EXPECT_EQ(full->foldSeg, &fold);
  FreeSlotList(bare);
  FreeSlotList(full);
  FreeSlotList(slots);
}

TEST(KindCopies, PieceSegmentCopiesKeepTheirNeighbours) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{0, 0}, {100, 0}}).Line({{100, 0}, {0, 100}}).Closed().Piece(1).Segs();
  TPieceSeg* segs = b.CurrentPiece().outlineSegs;
  // Set only so that the copy has something to drop: mirrorAxis must come out null, while succ and
  // prev keep pointing at the source's segments.
  segs->mirrorAxis = segs->next;
  TPieceSeg* copy = CopyList(segs);
  EXPECT_EQ(ListLength(copy), ListLength(segs));
  EXPECT_EQ(copy->succ, segs->succ);
  EXPECT_EQ(copy->prev, segs->prev);
  EXPECT_EQ(copy->mirrorAxis, nullptr);
  EXPECT_EQ(copy->source, segs->source);
  // Goes by next, the one link that joins the copies; succ and prev lead back into the pattern's
  // own segments, which must not be deleted here.
  while (copy != nullptr) {
    TPieceSeg* n = copy->next;
    delete copy;
    copy = n;
  }
  segs->mirrorAxis = nullptr;
}

TEST(KindCopies, FixDistCopiesEveryArray) {
  TFixDist rule;
  rule.anchors = {1, 2, 3};
  rule.offsets = {{1, 1}, {2, 2}, {3, 3}};
  // Shorter than the three anchors and offsets, so a copy that used one length for all the arrays
  // would fail.
  rule.note = {10, 20};
  rule.guide = NewPolyline({{0, 0}, {1, 0}});
  TFixDist* copy = CopyList(&rule, 2);
  EXPECT_EQ(copy->anchors, rule.anchors);
  EXPECT_EQ(copy->offsets, rule.offsets);
  EXPECT_EQ(copy->note, rule.note);
  EXPECT_NE(copy->guide, rule.guide);
  delete copy;
}

TEST(KindCopies, SelectedCopiesTakeTheSelection) {
  TDZ* marks = nullptr;
  TDZ* a = NewStitchMark(marks);
  TDZ* b = NewStitchMark(marks);
  b->flags |= kFlagSelected;
  b->x = 7;
  b->points = {{1, 1}};
  // The selection moves with the copy: b loses its flag and the copy carries it. The copy also
  // comes without points, though b has one.
  TDZ* copies = CopySelected(marks);
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(copies->next, nullptr);
  EXPECT_EQ(copies->x, 7);
  EXPECT_TRUE(copies->points.empty());
  EXPECT_NE(copies->flags & kFlagSelected, 0u);
  EXPECT_EQ(b->flags & kFlagSelected, 0u);
  EXPECT_EQ(a->flags & kFlagSelected, 0u);

  TBasePoint base;
  // Unlike the selected copy, this one is bound to the given base point and gets freshly built
  // points, more than the single one in b.
  TDZ* bound = CloneForBase(*b, &base);
  EXPECT_EQ(bound->basePoint, &base);
  EXPECT_GT(bound->points.size(), 4u);  // its circle is built
  delete bound;
  delete copies;
  FreeList(marks);
}

TEST(KindCopies, ChainsOfEveryOrTheSelected) {
  TLine* lines = nullptr;
  NewLine(lines, 0)->points = {{0, 0}, {1, 0}};
  TLine* chosen = NewLine(lines, 0);
  chosen->points = {{5, 5}, {6, 6}};
  chosen->flags |= kFlagSelected;
  TMotif motif;
  motif.chain = NewPolyline({{1, 1}});
  motif.chain->next = NewPolyline({{2, 2}});

  // Keeps head and tail across calls, so the motif's polylines follow those of the lines: two and
  // two make four, ending with the motif's second.
  TChainTail all;
  AppendToChain(lines, 0, all);
  AppendToChain(&motif, 0, all);
  EXPECT_EQ(ListLength(all.head), 4u);
  EXPECT_EQ(all.tail->points[0], (TPointF{2, 2}));
  TChainTail selected;
  AppendToChain(lines, 1, selected);
  // The motif is not selected, so this call adds nothing and the chain keeps the one selected
  // line.
  AppendToChain(&motif, 1, selected);
  ASSERT_EQ(ListLength(selected.head), 1u);
  EXPECT_EQ(selected.head->points, chosen->points);
  FreeChain(all.head);
  FreeChain(selected.head);
  FreeLineList(lines);
}

TEST(KindCopies, PreviewPointsTruncateAndGrow) {
  TLine* lines = nullptr;
  TLine* l = NewLine(lines, 0);
  l->vertices = {{12.9f, 7.5f, 0}, {5.0f, 100.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 1e30f, 0}};
  TLine* graded = NewLine(lines, 0);
  graded->flags |= kLineGradedCopy;
  graded->vertices = {{1, 1, 0}};
  // Left empty because the writer has to grow it; index starts at 0 and comes back as the number
  // of slots used.
  std::vector<TPointI> out;
  int index = 0;
  // Subtracts 10 and then halves: 5 gives -2.5 and is cut to -2, and 100 gives 45.
  WritePreviewPoints(lines, out, index, TBoxF{10, 10, 0, 0}, 0.5f);
  EXPECT_EQ(index, 4);
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[0], (TPointI{1, -1}));  // toward zero: 1.45 -> 1, -1.25 -> -1
  EXPECT_EQ(out[1], (TPointI{-2, 45}));
  EXPECT_EQ(out[2].x, 0);               // a NaN gives 0, a huge value saturates
  EXPECT_EQ(out[2].y, std::numeric_limits<int32_t>::max());
  // The graded copy's vertex (1, 1) would have come out as (-4, -4). This slot holds zeros instead
  // and is still counted in index.
  EXPECT_EQ(out[3], (TPointI{0, 0}));
  FreeLineList(lines);
}

// A second part of the fixture's pattern, with its own main base point.
TPart& SecondPart(EveryKind& k) {
  TPart* part = NewPart(0, k.pattern.first.next);
  TBasePoint* root = new TBasePoint;
  // Moved elements are bound to the head of this list, so the part needs a base point before
  // anything is taken into it.
  AppendToList(part->basePoints, root);
  return *part;
}

TEST(KindCopies, TakeSelectedFromRemovesWhatWasBuiltOnIt) {
  EveryKind k;
  TPart& target = SecondPart(k);
  k.axis->flags |= kFlagSelected;
  k.stitch->flags |= kFlagSelected;
  k.text->flags |= kFlagSelected;
  // Moves the objects themselves, so the checks compare pointers: the same axis, mark and text
  // must turn up in the target, bound to its base point.
  TakeSelectedFrom(target, *k.part, k.pattern.pieces);

  EXPECT_EQ(target.innerLines, k.axis);
  EXPECT_EQ(k.axis->basePoint, target.basePoints);
  EXPECT_EQ(target.stitchMarks, k.stitch);
  EXPECT_EQ(k.stitch->basePoint, target.basePoints);
  EXPECT_EQ(target.texts, k.text);
  EXPECT_EQ(k.part->innerLines, nullptr);
  EXPECT_EQ(k.part->stitchMarks, nullptr);
  EXPECT_EQ(k.part->motifs, k.motif);  // not selected: stays
  // Built on the axis or the mark in the source: gone.
  EXPECT_EQ(k.part->symLines, nullptr);
  EXPECT_EQ(k.part->symElems, nullptr);
  EXPECT_EQ(k.part->dims, nullptr);
  EXPECT_EQ(k.part->fixDists, nullptr);
  EXPECT_TRUE(PatternIsValid(k.pattern));
}

TEST(KindCopies, TakeSelectedFromCutsAxesLeftBehind) {
  EveryKind k;
  TPart& target = SecondPart(k);
  // Only the mark moves while its axis stays in the source part. Keeping symAxis would tie the
  // mark to a line of another part, so it has to be null afterwards.
  k.stitch->flags |= kFlagSelected;
  TakeSelectedFrom(target, *k.part, k.pattern.pieces);
  EXPECT_EQ(target.stitchMarks, k.stitch);
  EXPECT_EQ(k.stitch->symAxis, nullptr);
  EXPECT_TRUE(PatternIsValid(k.pattern));
}

}  // namespace
