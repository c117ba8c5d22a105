/*
 * Exercises operations on the parts of a pattern: selecting, hiding, copying, transforming,
 * converting between stitch marks and motifs, joining and splitting lines, rounding corners,
 * moving records between parts and cloning. A test builds a small pattern with PatternBuilder, or
 * takes the EveryKind fixture whose records refer to one another, then calls one operation after
 * another on the same pattern, so later expectations depend on earlier calls. Records sit in
 * linked lists and refer to each other by pointer, so moves are checked by address and deletions
 * by what is left in the lists. PatternIsValid closes many of the cases, over the whole pattern
 * and not just the part changed.
 */
#include "model/merge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/part.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// The new part joins the pattern's own list, so the pattern holds it and the reference is good for
// as long as that list is. Its single base point acts as the main one, to which records taken from
// another part can be attached.
TPart& SecondPart(TPattern& pattern) {
  TPart* part = NewPart(0, pattern.first.next);
  AppendToList(part->basePoints, new TBasePoint);
  return *part;
}

TEST(PartSelection, SelectAllSkipsHiddenAndHideLeavesHiddenAlone) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).Inner({{0, 0}, {10, 0}}).StitchMark({1, 1}).Motif({2, 2});
  TPart& part = b.CurrentPart();
  TText* text = NewText(part.texts);
  part.innerLines->flags |= kFlagHidden;
  part.stitchMarks->flags |= kFlagHidden;
  part.motifs->flags |= kFlagHidden;
  text->flags |= kFlagHidden;
  // Base points carry the hidden and selected bits in mode, where the other elements have them in
  // flags.
  part.basePoints->mode |= kFlagHidden;
  // With every element hidden there is nothing to select, and the result says so.
  EXPECT_FALSE(SelectAll(part));
  EXPECT_FALSE(AnySelected(part, 0x10019u));

  // Hidden and selected stays so; a visible selected one is hidden and deselected.
  part.stitchMarks->flags |= kFlagSelected;
  // The hidden bit has to come off here, or HideSelected would find the motif already hidden and
  // have nothing to change.
  part.motifs->flags = (part.motifs->flags & ~kFlagHidden) | kFlagSelected;
  EXPECT_TRUE(HideSelected(part));
  EXPECT_EQ(part.stitchMarks->flags & (kFlagHidden | kFlagSelected), kFlagHidden | kFlagSelected);
  EXPECT_EQ(part.motifs->flags & (kFlagHidden | kFlagSelected), kFlagHidden);
  EXPECT_TRUE(AnySelected(part, 0x1));
  EXPECT_FALSE(AnySelected(part, 0x8));

  // Passing false shows the elements that are not selected. The motif lost its selection when it
  // was hidden, so it reappears; the stitch mark is still selected and is passed over.
  EXPECT_TRUE(SetUnselectedHidden(part, false));
  EXPECT_EQ(part.motifs->flags & kFlagHidden, 0u);
  EXPECT_NE(part.stitchMarks->flags & kFlagHidden, 0u);  // selected: untouched
  // The result tells whether anything changed: the first call drops the stitch mark's selection,
  // the second finds none left.
  EXPECT_TRUE(ClearSelection(part));
  EXPECT_FALSE(ClearSelection(part));
}

TEST(PartSelection, CopiesInARow) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).Inner({{0, 0}, {10, 0}}).StitchMark({5, 5}).Motif({1, 1});
  TPart& part = b.CurrentPart();
  // The motif gets a shape of its own, so the test can see that a copy shifts the shape's points
  // along with the position.
  part.motifs->chain = NewPolyline({{1, 1}, {2, 1}});
  TText* text = NewText(part.texts);
  text->text = "A";
  for (uint32_t* f : {&part.innerLines->flags, &part.stitchMarks->flags, &part.motifs->flags, &text->flags})
    *f |= kFlagSelected;
  // Three copies at a step of 500 follow the original in each list, copy i shifted by 500 * i. The
  // stitch mark at x = 5 gives copies at 505, 1005 and 1505.
  CopySelectedInRow(part, 500, 3);
  ASSERT_EQ(ListLength(part.innerLines), 4u);
  ASSERT_EQ(ListLength(part.stitchMarks), 4u);
  ASSERT_EQ(ListLength(part.motifs), 4u);
  ASSERT_EQ(ListLength(part.texts), 4u);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const float dx = 500.0f * i;
    EXPECT_EQ(NthInList(part.innerLines, i)->vertices[1].x, 10 + dx);
    EXPECT_EQ(NthInList(part.stitchMarks, i)->x, 5 + dx);
    EXPECT_EQ(NthInList(part.motifs, i)->x, 1 + dx);
    EXPECT_EQ(NthInList(part.motifs, i)->chain->points[1].x, 2 + dx);
    // The text was never given a position and starts at x = 0, so its copy stands at the shift
    // itself.
    EXPECT_EQ(NthInList(part.texts, i)->x, dx);
    EXPECT_NE(NthInList(part.stitchMarks, i)->flags & kFlagSelected, 0u);
  }
  EXPECT_TRUE(PatternIsValid(pattern));

  // A count of zero adds nothing, even with selected elements in the part.
  CopySelectedInRow(part, 500, 0);
  EXPECT_EQ(ListLength(part.innerLines), 4u);
}

TEST(PartSelection, DuplicateMovesTheSelectionToTheCopies) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).StitchMark({5, 5}).StitchMark({6, 6});
  TPart& part = b.CurrentPart();
  TDZ* original = part.stitchMarks;
  original->flags |= kFlagSelected;
  DuplicateSelected(part);
  ASSERT_EQ(ListLength(part.stitchMarks), 3u);
  // The copy goes to the end of the list, behind the unselected mark, so it is found at index 2
  // and the original keeps its place at the head.
  TDZ* copy = NthInList(part.stitchMarks, 2);
  EXPECT_EQ(original->flags & kFlagSelected, 0u);
  EXPECT_NE(copy->flags & kFlagSelected, 0u);
  EXPECT_EQ(copy->x, 5);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PartSelection, TurnsAndMirrors) {
  RotationSaver saver;
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({100, 0}).Inner({{100, 0}, {200, 0}}).StitchMark({100, 0});
  TPart& part = b.CurrentPart();
  TText* text = NewText(part.texts);
  text->x = 100;
  text->angle = 4.712389f;  // 3 pi / 2
  text->flags |= kFlagSelected;
  part.innerLines->flags |= kFlagSelected;
  part.innerLines->offsetDist = 30;
  part.basePoints->mode |= kFlagSelected;
  // A quarter turn about the origin takes (100, 0) to (0, 100). The text's angle goes from 3 pi /
  // 2 to 2 pi and must be brought back to 0, not left at a full turn.
  RotateSelected90({0, 0}, part);
  EXPECT_NEAR(text->angle, 0, 1e-6);
  EXPECT_EQ(text->y, 100);
  EXPECT_EQ(part.innerLines->vertices[1].y, 200);
  EXPECT_EQ(part.stitchMarks->x, 100);  // not selected
  EXPECT_EQ(part.basePoints->y, 100);

  // The mirror reflects y about 50, so the text at y = 100 lands on 2 * 50 - 100 = 0, and its
  // angle goes from 0 to pi. A mirror also swaps the sides of a line, which is why offsetDist
  // changes sign.
  MirrorSelected({0, 50}, part, 1);
  EXPECT_EQ(text->y, 0);
  EXPECT_NEAR(text->angle, 3.1415927f, 1e-6);
  EXPECT_EQ(part.innerLines->offsetDist, -30);

  RotateSelected({0, 0}, part, 0.5f);
  // The base point's angle collects all three steps: pi from the mirror less the quarter turn's pi
  // / 2, plus the last turn of 0.5, about 2.07.
  EXPECT_NEAR(part.basePoints->angle, 3.1415927f - 1.5707964f + 0.5f, 1e-5);
  // Only the quarter-turn function changes a text's angle; the turn by a free angle leaves it as
  // it was.
  EXPECT_NEAR(text->angle, 3.1415927f, 1e-6);  // texts keep their angle
}

TEST(PartSelection, ScalesInTheTurnedFrame) {
  RotationSaver saver;
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).Inner({{0, 0}, {0, 100}}).StitchMark({0, 100}).StitchMark({50, 50});
  TPart& part = b.CurrentPart();
  part.innerLines->flags |= kFlagSelected;
  // Only the first of the two marks is selected; the second shows whether an operation keeps to
  // the selection.
  part.stitchMarks->flags |= kFlagSelected;
  // Doubling along the frame turned by pi/2 doubles y.
  ScaleSelected(part, {0, 0}, 1.5707964f, {2, 1}, pattern.pieces, false);
  EXPECT_NEAR(part.innerLines->vertices[1].y, 200, 1e-3);
  EXPECT_NEAR(part.innerLines->vertices[1].x, 0, 1e-3);
  EXPECT_NEAR(part.stitchMarks->y, 200, 1e-3);
  // The mark's rendered points have to be there after its centre has moved.
  EXPECT_FALSE(part.stitchMarks->points.empty());
  EXPECT_EQ(part.stitchMarks->next->x, 50);  // not selected
  // With true as the last argument the selection no longer matters: the unselected mark is scaled
  // too, from x = 50 to 100.
  ScaleSelected(part, {0, 0}, 0, {2, 1}, pattern.pieces, true);
  EXPECT_EQ(part.stitchMarks->next->x, 100);
  EXPECT_TRUE(PatternIsValid(pattern));

  MoveSelected({10, 0}, part);
  EXPECT_NEAR(part.stitchMarks->x, 10, 1e-3);
  // The move goes by the selection again, so the second mark stays at 100.
  EXPECT_EQ(part.stitchMarks->next->x, 100);
}

TEST(PartSelection, SizeOfTheSelection) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Inner({{0, 0}, {100, 50}}).StitchMark({-20, 10}).Motif({400, 400});
  TPart& part = b.CurrentPart();
  // An empty selection has size zero, not the extent of the whole part.
  EXPECT_EQ(SelectionSize(part), (TPointF{0, 0}));
  part.innerLines->flags |= kFlagSelected;
  part.stitchMarks->flags |= kFlagSelected;
  // The box runs from x = -20 to 100 and from y = 0 to 50. The stitch mark counts by its centre,
  // without its diameter, and the unselected motif at (400, 400) is left out.
  EXPECT_EQ(SelectionSize(part), (TPointF{120, 50}));
}

TEST(PartSelection, StitchMarksBecomeMotifsWithTheirDependantsGone) {
  EveryKind k;
  k.stitch->flags |= kFlagSelected;
  // The shape stays the test's own through both calls, since each motif gets a copy, and it is
  // freed at the end.
  TPolyline* shape = NewPolyline({{0, 0}, {10, 0}, {10, 10}});
  // The given point of the shape, here (0, 0), is laid on the mark's position (200, 500), so the
  // shape's second point (10, 0) arrives at (210, 500).
  StitchMarksToMotifs(*k.part, shape, {0, 0}, k.pattern.pieces);
  EXPECT_EQ(k.part->stitchMarks, nullptr);
  ASSERT_EQ(ListLength(k.part->motifs), 2u);
  TMotif* made = k.part->motifs->next;
  EXPECT_EQ(made->x, 200);
  EXPECT_EQ(made->chain->points[1], (TPointF{210, 500}));
  // The mark's record goes in the conversion, so the rules and dimensions built on it go too; they
  // are not carried over to the new motif.
  EXPECT_EQ(k.part->fixDists, nullptr);
  EXPECT_EQ(k.part->dims, nullptr);
  EXPECT_TRUE(PatternIsValid(k.pattern));

  made->flags |= kFlagSelected;
  // Only the motif made above is selected. It becomes a mark with the diameter passed in, and the
  // fixture's own motif stays.
  MotifsToStitchMarks(*k.part, 120, k.pattern.pieces);
  ASSERT_EQ(ListLength(k.part->stitchMarks), 1u);
  EXPECT_EQ(k.part->stitchMarks->diameter, 120);
  EXPECT_EQ(ListLength(k.part->motifs), 1u);
  EXPECT_TRUE(PatternIsValid(k.pattern));

  // No shape: nothing happens.
  k.part->stitchMarks->flags |= kFlagSelected;
  // The mark is selected, so the missing shape is the only thing that holds the conversion back.
  StitchMarksToMotifs(*k.part, nullptr, {0, 0}, k.pattern.pieces);
  EXPECT_EQ(ListLength(k.part->stitchMarks), 1u);
  FreeChain(shape);
}

TEST(PartSelection, MotifsBecomeStitchMarksWithTheirDependantsGone) {
  EveryKind k;
  TPart& part = *k.part;
  // Everything that can hang on a motif: a rule driving it, a dimension, a mirror and a
  // piece element (for the motif and for its mirror).
  TFixDist* rule = AppendNew(part.fixDists);
  rule->driven = MotifRef(k.motif);
  rule->master = k.l1;
  TDim* dim = NewDim(part.dims);
  dim->anchor1 = MotifRef(k.motif);
  dim->anchor2 = LineRef(k.l2);
  TSymElem* mirror = NewSymElem(part.symElems);
  mirror->master = MotifRef(k.motif);
  mirror->axis = k.axis;
  // One element names the motif itself, the other reaches it through the mirror, so the removal
  // has to follow the chain motif, mirror, piece element.
  NewPieceElem(k.piece1->elems)->element = MotifRef(k.motif);
  NewPieceElem(k.piece1->elems)->element = {mirror, kKindSymElem};
  // Checked before the conversion as well, so that a failure afterwards can only come from the
  // conversion.
  ASSERT_TRUE(PatternIsValid(k.pattern));
  const size_t elems = ListLength(k.piece1->elems);

  k.motif->flags |= kFlagSelected;
  MotifsToStitchMarks(part, 90, k.pattern.pieces);
  EXPECT_EQ(part.motifs, nullptr);
  // The fixture's own mark and the new one.
  EXPECT_EQ(ListLength(part.stitchMarks), 2u);
  // The old pointers serve only as addresses to look for; -1 means that the list no longer holds
  // the record.
  EXPECT_EQ(IndexInList(part.fixDists, rule), -1);
  EXPECT_EQ(IndexInList(part.dims, dim), -1);
  EXPECT_EQ(IndexInList(part.symElems, mirror), -1);
  EXPECT_EQ(ListLength(k.piece1->elems), elems - 2);
  EXPECT_TRUE(PatternIsValid(k.pattern));
}

TEST(PartSelection, ReplacingShapesAndDiameters) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Motif({100, 100}).StitchMark({0, 0}, 100).StitchMark({5, 5}, 80);
  TPart& part = b.CurrentPart();
  part.motifs->flags |= kFlagSelected;
  TPolyline* shape = NewPolyline({{10, 10}, {20, 10}});
  // The shape's reference point (10, 10) is laid on the motif at (100, 100), so every point shifts
  // by 90 and (20, 10) becomes (110, 100).
  ReplaceMotifShapes(part, shape, {10, 10});
  EXPECT_EQ(part.motifs->chain->points, (std::vector<TPointF>{{100, 100}, {110, 100}}));
  EXPECT_EQ(part.motifs->flags & kFlagSelected, 0u);
  FreeChain(shape);

  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next) m->flags |= kFlagSelected;
  // A mark is deselected only when its diameter really changes: the first goes from 100 to 80, the
  // second has 80 already.
  SetSelectedDiameter(part, 80);
  EXPECT_EQ(part.stitchMarks->diameter, 80);
  EXPECT_EQ(part.stitchMarks->flags & kFlagSelected, 0u);
  EXPECT_NE(part.stitchMarks->next->flags & kFlagSelected, 0u);  // unchanged: stays selected
}

TEST(PartJoins, OutlineNeighbour) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).Line({{0, 0}, {100, 0}, {0, 0}});
  TPart& part = b.CurrentPart();
  int index = 5;
  // The outline consists of this one line, so there is no neighbour to join, and a refusal leaves
  // index as it was.
  EXPECT_FALSE(JoinOutlineNeighbour(true, part, *part.outlineLines, pattern.pieces, index));
  EXPECT_EQ(index, 5);

  TPattern square;
  PatternBuilder s(square);
  s.BasePoint({0, 0}).Line({{0, 0}, {500, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}});
  s.Line({{1000, 1000}, {0, 1000}}).Closed().SeamAllow();  // on the closing line
  TPart& sq = s.CurrentPart();
  TLine* second = s.OutlineLine(1);
  s.Piece(1).Segs();
  // With false the line is joined to the one before it, at its start. The three nodes (0,0),
  // (500,0), (1000,0) and the line's own two share the corner, which makes four, and index reports
  // where that corner now sits: 2. The line passed in survives and the neighbour's record goes.
  EXPECT_TRUE(JoinOutlineNeighbour(false, sq, *second, square.pieces, index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(ListLength(sq.outlineLines), 3u);
  EXPECT_EQ(second->vertices.front(), (TVertex{0, 0, 0}));
  EXPECT_EQ(second->vertices.size(), 4u);
  EXPECT_EQ(second->flags & kLineChanged, 0u);
  EXPECT_TRUE(PatternIsValid(square));

  // Joining the closing line takes its seam allowance along, over the closing stretch.
  TLine* joined = s.OutlineLine(1);
  EXPECT_TRUE(JoinOutlineNeighbour(true, sq, *joined, square.pieces, index));
  ASSERT_NE(sq.seamAllows, nullptr);
  EXPECT_EQ(sq.seamAllows->line, joined);
  // Both stretches are 1000 long, so the closing line covers the second half of the joined line:
  // the range becomes 0.5 to 1.
  EXPECT_NEAR(sq.seamAllows->from, 0.5f, 1e-3f);
  EXPECT_NEAR(sq.seamAllows->to, 1.0f, 1e-3f);
  EXPECT_TRUE(PatternIsValid(square));
}

TEST(PartJoins, NearInnerLine) {
  // In each row, index names the node of the first line at which to join, 0 for its start and 1
  // for its end. Where two like ends meet, the other line has to be taken in reverse to keep one
  // running direction.
  struct Row {
    const char* name;
    int index;
    TPointF a, b;  // the other line
    TPointF wantFirst, wantLast;
    int wantIndex;
  };
  // The line runs (0,0) -> (100,0).
  const Row rows[] = {
      {"end meets its start", 1, {102, 0}, {200, 0}, {0, 0}, {200, 0}, 1},
      {"end meets its end", 1, {200, 0}, {101, 0}, {0, 0}, {200, 0}, 1},
      {"start meets its end", 0, {-200, 0}, {-1, 0}, {-200, 0}, {100, 0}, 1},
      {"start meets its start", 0, {-1, 0}, {-200, 0}, {-200, 0}, {100, 0}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TPattern pattern;
    PatternBuilder b(pattern);
    // The point row is put on the second line, the one that is absorbed, so it has to be moved
    // over to the surviving line.
    b.Inner({{0, 0}, {100, 0}}).Inner({r.a, r.b}).PointRow();
    TPart& part = b.CurrentPart();
    TLine* line = part.innerLines;
    int index = r.index;
    // The last argument is the largest gap that still joins. The rows have gaps of 1 or 2, below
    // the limit of 5; the case after the loop has a gap of 6 and is refused.
    EXPECT_TRUE(JoinNearInnerLine(part, *line, index, pattern.pieces, 5));
    EXPECT_EQ(index, r.wantIndex);
    EXPECT_EQ(line->next, nullptr);
    // The other line's row stays over its stretch of the joined line.
    ASSERT_NE(part.pointRows, nullptr);
    EXPECT_EQ(part.pointRows->line, line);
    // Two lines of two nodes give three, as the two ends that meet become a single node, at index
    // 1.
    ASSERT_EQ(line->vertices.size(), 3u);
    EXPECT_EQ(line->vertices.front().Pt(), r.wantFirst);
    EXPECT_EQ(line->vertices.back().Pt(), r.wantLast);
    EXPECT_TRUE(PatternIsValid(pattern));
  }
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Inner({{0, 0}, {100, 0}}).Inner({{106, 0}, {200, 0}});
  int index = 1;
  EXPECT_FALSE(JoinNearInnerLine(b.CurrentPart(), *b.CurrentPart().innerLines, index, pattern.pieces, 5));
}

TEST(PartChains, SplitAtCrossings) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}}).Line({{1000, 1000}, {0, 1000}}).Closed();
  b.Inner({{-500, 500}, {1500, 500}}).Inner({{500, 0}, {500, 1000}}).Inner({{700, 0}, {700, 1000}});
  TPart& part = b.CurrentPart();
  // The line at x = 700 is hidden and must not cut. Without this flag there would be a fifth
  // piece.
  NthInList(part.innerLines, 2)->flags |= kFlagHidden;
  // The line from x = -500 to 1500 is cut by the outline at 0 and 1000 and by the visible inner
  // line at 500, which gives four pieces in running order. The caller owns the chain and frees it.
  TPolyline* pieces = SplitLineAtCrossings(*part.innerLines, part);
  ASSERT_EQ(ListLength(pieces), 4u);
  EXPECT_NEAR(pieces->points.back().x, 0, 0.01);
  EXPECT_NEAR(pieces->next->points.back().x, 500, 0.01);
  EXPECT_NEAR(pieces->next->next->points.back().x, 1000, 0.01);
  EXPECT_EQ(LastInList(pieces)->points.back(), (TPointF{1500, 500}));
  FreeChain(pieces);

  TPolyline* chain = LinesToChain(part);
  // Four outline lines, counting the closing one, and three inner lines: the hidden one is
  // included here, unlike in the split.
  EXPECT_EQ(ListLength(chain), 7u);
  FreeChain(chain);
  part.innerLines->flags |= kFlagSelected;
  chain = SelectionToChain(part);
  EXPECT_EQ(ListLength(chain), 1u);
  FreeChain(chain);
}

TEST(PartChamfer, CornerBecomesAnArc) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).SeamAllow().Line({{1000, 0}, {1000, 1000}});
  b.Line({{1000, 1000}, {0, 1000}}).Closed();
  TPart& part = b.CurrentPart();
  TLine* a = b.OutlineLine(0);
  TLine* bl = b.OutlineLine(1);
  // Both edges get the same mode, colour and seam width, so what the arc should take over is
  // unambiguous.
  for (TLine* l : {a, bl}) {
    l->flags |= kOutFullCut;
    l->colour = 0x00aa00;
    l->offsetDist = -500;
  }
  TChamfer* ch = NewChamfer(part.chamfers);
  ch->first = LineRef(a);
  ch->second = LineRef(bl);
  ch->flags = kChamferFirstOtherEnd;  // the end of a meets the start of b
  ch->radius = 200;

  // The result 1 reports that the corner was rounded; the chamfer record is used up by it and
  // leaves the list.
  EXPECT_EQ(ChamferToLines(part, ch, pattern.pieces), 1);
  EXPECT_EQ(part.chamfers, nullptr);
  // The square's four lines and the arc, which has to stand between the two edges it connects to
  // keep the outline in order.
  ASSERT_EQ(ListLength(part.outlineLines), 5u);
  TLine* arc = a->next;
  ASSERT_NE(arc, bl);
  EXPECT_EQ(arc->next, bl);
  // The arc carries on the edge: its mode, colour and seam width, so the seam line has no
  // gap at the corner.
  EXPECT_EQ(arc->OutputMode(), kOutFullCut);
  EXPECT_EQ(arc->colour, 0x00aa00u);
  EXPECT_EQ(arc->offsetDist, -500);
  EXPECT_FALSE(arc->offset.empty());
  EXPECT_EQ(arc->basePoint, part.basePoints);
  // At a right angle each edge is cut back by the radius: the first ends at 1000 - 200 = 800, the
  // second starts at 0 + 200 = 200.
  EXPECT_NEAR(a->vertices.back().x, 800, 1);
  EXPECT_NEAR(bl->vertices.front().y, 200, 1);
  EXPECT_NEAR(arc->vertices.front().x, 800, 1);
  EXPECT_NEAR(arc->vertices.back().y, 200, 1);
  // The arc bulges toward the corner, at the radius from the round's centre (800, 200).
  for (const TPointF& p : arc->points) EXPECT_NEAR(std::hypot(p.x - 800, p.y - 200), 200, 5);
  EXPECT_EQ(part.seamAllows->line, a);  // a kept its record and what is built on it
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PartChamfer, RefusalsChangeNothing) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{0, 0}, {100, 0}}).Line({{100, 0}, {100, 100}});
  TPart& part = b.CurrentPart();
  TChamfer* ch = NewChamfer(part.chamfers);
  ch->first = LineRef(b.OutlineLine(0));
  ch->second = LineRef(b.OutlineLine(1));
  ch->flags = kChamferFirstOtherEnd;
  ch->radius = 5000;  // larger than the lines
  // A copy of the nodes, not a reference, since the line itself is what must prove unchanged.
  const std::vector<TVertex> before = b.OutlineLine(0)->vertices;
  EXPECT_EQ(ChamferToLines(part, ch, pattern.pieces), 0);
  // On a refusal the chamfer stays in the part, where a success removes it.
  EXPECT_EQ(part.chamfers, ch);
  EXPECT_EQ(b.OutlineLine(0)->vertices, before);
  TChamfer stranger;
  // This chamfer was never put in the part's list, so the call refuses it.
  EXPECT_EQ(ChamferToLines(part, &stranger, pattern.pieces), 0);
  ch->second = ch->first;
  EXPECT_EQ(ChamferToLines(part, ch, pattern.pieces), 0);
}

TEST(PartMerge, TakeInnerListsKeepsBothPartsWhole) {
  EveryKind k;
  TPart& target = SecondPart(k.pattern);
  TBasePoint* targetMain = target.basePoints;
  // A dimension between an outline line (stays) and the inner axis (moves).
  TDim* mixed = NewDim(k.part->dims);
  mixed->anchor1 = LineRef(k.l0);
  mixed->anchor2 = LineRef(k.axis);
  TakeInnerLists(target, *k.part, k.pattern.pieces);

  // The record itself is moved, not copied, so the fixture's pointer still names it in its new
  // part.
  EXPECT_EQ(target.innerLines, k.axis);
  EXPECT_EQ(k.part->innerLines, nullptr);
  EXPECT_EQ(ListLength(k.part->basePoints), 1u);  // the main one stays
  // The main base point stays behind, so whatever hung on it is attached to the target's main one.
  // Otherwise the moved records would point into another part.
  EXPECT_EQ(k.child->parent, targetMain);
  EXPECT_EQ(k.axis->basePoint, targetMain);
  // Built on l0, which stays: the seam allowance stays; what is also built on the moved axis
  // cannot stay whole in either part and goes.
  EXPECT_EQ(k.part->seamAllows, k.sa);
  EXPECT_EQ(k.part->symLines, nullptr);
  EXPECT_EQ(k.part->symElems, nullptr);
  EXPECT_EQ(target.symElems, k.markElem);  // mark and axis both moved
  // A next pointer left from the source's list would drag records that stay behind into the
  // target's list.
  EXPECT_EQ(k.markElem->next, nullptr);
  EXPECT_EQ(ListLength(k.part->dims), 0u);
  EXPECT_TRUE(PatternIsValid(k.pattern));
}

TEST(PartMerge, TakeLinesAndMarksMovesEverythingItNeeds) {
  EveryKind k;
  TPart& target = SecondPart(k.pattern);
  TakeLinesAndMarks(target, *k.part, k.pattern.pieces);
  EXPECT_EQ(k.part->outlineLines, nullptr);
  EXPECT_EQ(k.part->innerLines, nullptr);
  // The source's four outline lines arrive as inner lines, together with the axis.
  EXPECT_EQ(ListLength(target.innerLines), 5u);
  // Here the source keeps no base point, not even the main one that TakeInnerLists leaves in
  // place.
  EXPECT_EQ(k.part->basePoints, nullptr);
  EXPECT_EQ(target.seamAllows, k.sa);  // its line moved, so it came along
  EXPECT_EQ(target.dims, k.dim);
  EXPECT_TRUE(PatternIsValid(k.pattern));
}

TEST(PartMerge, TakeAllListsEmptiesTheSource) {
  EveryKind k;
  TPart& target = SecondPart(k.pattern);
  // Everything moves together, so no reference is split between the two parts, and the call needs
  // no list of pieces.
  TakeAllLists(target, *k.part);
  EXPECT_TRUE(IsEmpty(*k.part));
  EXPECT_EQ(k.part->basePoints, nullptr);
  EXPECT_EQ(k.part->fixDists, nullptr);
  // The outline stays an outline here, where TakeLinesAndMarks turns it into inner lines.
  EXPECT_EQ(ListLength(target.outlineLines), 4u);
  EXPECT_TRUE(PatternIsValid(k.pattern));
}

TEST(PartClone, CopyReferencesItsOwnRecords) {
  EveryKind k;
  TPart* copy = Clone(*k.part, 11);
  ASSERT_NE(copy, nullptr);
  // The clone is in no list yet; it belongs to the pattern only once AppendPart has linked it.
  EXPECT_EQ(copy->next, nullptr);
  EXPECT_NE(copy->seamAllows->line, k.l0);
  // A copied reference must lead to the record at the same place in the copy: the original names
  // its first outline line, so the clone names its own first.
  EXPECT_EQ(copy->seamAllows->line, copy->outlineLines);
  EXPECT_EQ(copy->stitchMarks->symAxis, copy->innerLines);
  EXPECT_EQ(copy->stitchMarks->basePoint, copy->basePoints);
  EXPECT_EQ(copy->basePoints->next->parent, copy->basePoints);
  EXPECT_EQ(copy->dims->anchor1.record, copy->stitchMarks);
  EXPECT_EQ(copy->symElems->master.record, copy->slots);
  EXPECT_EQ(copy->fixDists->driven.record, copy->stitchMarks);
  // The copy stands on its own once the original is gone.
  AppendPart(k.pattern.first.next, copy);
  // The pieces refer to records of the original, so they are freed along with its lists. A pointer
  // in the clone that still led to the original would then name a record that is in no list.
  k.part->FreeLists();
  FreeList(k.pattern.pieces);
  EXPECT_TRUE(PatternIsValid(k.pattern));
}

// A reference to a record outside the part (another part's base point, a piece's segment)
// would dangle once that record goes: the clone holds none instead.
TEST(PartClone, ReferencesOutsideThePartBecomeNone) {
  EveryKind k;
  // A base point that is in no list of the part, so the clone has no counterpart to put in its
  // place.
  TBasePoint elsewhere;
  TLine* inner = k.part->innerLines;
  ASSERT_NE(inner, nullptr);
  inner->basePoint = &elsewhere;
  k.slot->foldSeg = k.piece1->outlineSegs;
  ASSERT_EQ(k.part->slots, k.slot);
  TPart* copy = Clone(*k.part, 11);
  // The local base point is destroyed before the fixture, so the fixture's line must not go on
  // pointing at it.
  inner->basePoint = nullptr;
  EXPECT_EQ(copy->innerLines->basePoint, nullptr);
  EXPECT_EQ(copy->slots->foldSeg, nullptr);
  EXPECT_EQ(copy->slots->source.record, copy->seamAllows);  // inside the part: followed
  AppendPart(k.pattern.first.next, copy);
  k.part->FreeLists();
  FreeList(k.pattern.pieces);
  EXPECT_TRUE(PatternIsValid(k.pattern));
}

}  // namespace

TEST(PartMerge, ChosenElementsTakeWhatIsBuiltOnThemAlong) {
  EveryKind k;
  TPart& target = SecondPart(k.pattern);
  // l0 has already gone over to the target's outline; only the stitch mark is inside.
  UnlinkLine(k.part->outlineLines, k.l0);
  AppendLine(target.outlineLines, k.l0);
  TTakeChoice choice;
  // Tells the call that l0 counts as moved although it is not in the source any more; without it
  // the records built on l0 would seem to depend on a line from elsewhere.
  choice.linkedLines = {k.l0};
  choice.innerLine = [](const TLine&) { return false; };
  // Matches the stitch mark's exact position, so the motif counts as outside and stays.
  choice.inside = [&](TPointF p) { return p.x == k.stitch->x && p.y == k.stitch->y; };
  TakeChosenElements(target, *k.part, k.pattern.pieces, choice);

  EXPECT_EQ(target.stitchMarks, k.stitch);
  EXPECT_EQ(k.part->motifs, k.motif);
  EXPECT_EQ(k.part->innerLines, k.axis);
  // Built on l0 alone, or on l0 and the stitch mark: along with them.
  EXPECT_EQ(target.seamAllows, k.sa);
  EXPECT_EQ(target.pointRows, k.row);
  EXPECT_EQ(target.shared, k.shared);
  EXPECT_EQ(target.fixDists, k.fix);
  // Built on moved and staying records at once: gone from both.
  EXPECT_EQ(k.part->marks, nullptr);
  EXPECT_EQ(k.part->chamfers, nullptr);
  EXPECT_EQ(k.part->dims, nullptr);
  EXPECT_EQ(target.marks, nullptr);
  // Both base points, the main one and its child, stay with the source.
  EXPECT_EQ(ListLength(k.part->basePoints), 2u);
  EXPECT_TRUE(PatternIsValid(k.pattern));
}
