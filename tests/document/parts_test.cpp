// Operations on whole parts: base points and axis angles, a part from a cut piece, the
// joined outlines of the selected parts and the picked-line chain.
#include <gtest/gtest.h>

#include <cmath>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/chain.h"
#include "model/basepoint.h"
#include "model/contour.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/piece.h"
#include "tests/document/shell_recorder.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// Calls the document's operations on whole parts directly, without clicks or a running tool, on
// small patterns made by PatternBuilder. Results are read back from the parts' linked lists, where
// the order of the elements matters because the checks walk them with next. The number of undo
// nodes tells whether an operation made its own step or left that to its caller. Each test has a
// fresh document, while the current layer is set through Dat(), outside the document.
class PartsTest : public ::testing::Test {
 protected:
  // The selection tests place parts on layers 0 and 1 and expect only those on the current layer,
  // so the layer has to be fixed here and not taken as an earlier test left it.
  PartsTest() { Dat().currentLayer = 0; }

  int Snapshots() const { return UndoNodes(doc); }
  template <class T>
  static int Count(const T* list) { return CountList(list); }

  // Declared before doc, so it is constructed first and destroyed last.
  TShellRecorder shell;
  TDocApp doc;
};

TEST_F(PartsTest, BasePointOfEveryLineMarkAndMotif) {
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0}).Line({{0, 0}, {100, 0}}).Inner({{1, 1}, {2, 2}}).StitchMark({5, 5}).Motif({6, 6});
  TPart& part = b.CurrentPart();
  // Made after the elements, so none of them can be bound to it before the call; the checks below
  // can pass only if the call rebinds them.
  TBasePoint* other = NewBasePoint(part.basePoints);
  doc.SetPartBasePoint(other, part);
  EXPECT_EQ(part.outlineLines->basePoint, other);
  EXPECT_EQ(part.innerLines->basePoint, other);
  EXPECT_EQ(part.stitchMarks->basePoint, other);
  EXPECT_EQ(part.motifs->basePoint, other);
}

TEST_F(PartsTest, AxisAngleMovesTheMainBaseToTheRotatedBoxCorner) {
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({500, 500}).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}})
      .Line({{1000, 1000}, {0, 1000}}).Closed().BasePoint({200, 200});
  TPart& part = b.CurrentPart();
  TBasePoint& main = *part.basePoints;
  TBasePoint& follower = *main.next;
  // With this flag the second base point takes over the axis angle; its position is not checked.
  follower.mode |= kBaseAxisAligned;

  // The angle it already has: the follower takes it, nothing else moves.
  main.angle = 0.25f;
  // The result 0 means the main base already had this angle. It stays at (500, 500) although the
  // outline's corner is (0, 0), so the move to the corner depends on a change of angle.
  EXPECT_EQ(doc.SetPartAxisAngle(part, 0.25f), 0);
  EXPECT_EQ(follower.angle, 0.25f);
  EXPECT_EQ(main.x, 500.0f);

  // 0 differs from 0.25, so the base moves from (500, 500) to the lower left corner of the
  // outline's unturned box, (0, 0).
  EXPECT_EQ(doc.SetPartAxisAngle(part, 0.0f), 1);
  EXPECT_EQ(main.angle, 0.0f);
  EXPECT_NEAR(main.x, 0.0f, 1e-3);
  EXPECT_NEAR(main.y, 0.0f, 1e-3);

  // A quarter turn: the frame's lower-left corner is the outline's (1000, 0).
  EXPECT_EQ(doc.SetPartAxisAngle(part, kPi / 2), 1);
  // In axes turned by a quarter, a point (x, y) reads (y, -x). Over the square the smallest values
  // are 0 and -1000, which is the point (1000, 0) in the pattern's own axes. The tolerance allows
  // for kPi / 2 not being an exact quarter turn.
  EXPECT_NEAR(main.x, 1000.0f, 1e-2);
  EXPECT_NEAR(main.y, 0.0f, 1e-2);
  EXPECT_NE(main.glyph, nullptr);
}

TEST_F(PartsTest, AllAxisAnglesSkipHiddenParts) {
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0}).Part(1).BasePoint({0, 0});
  TPart* shown = doc.pattern.first.next;
  TPart* hidden = shown->next;
  hidden->flags |= kFlagHidden;
  EXPECT_EQ(doc.SetAllAxisAngles(1.0f), 1);
  EXPECT_EQ(shown->basePoints->angle, 1.0f);
  EXPECT_EQ(hidden->basePoints->angle, 0.0f);
  // The shown part has the angle already and the hidden one, still at 0, does not count as a
  // change, so the result is 0.
  EXPECT_EQ(doc.SetAllAxisAngles(1.0f), 0);
}

TEST_F(PartsTest, PartFromPieceTakesStitchMarksAndSlotsOntoItsLines) {
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0}).Line({{0, 0}, {2000, 0}}).Line({{2000, 0}, {2000, 2000}})
      .Line({{2000, 2000}, {0, 2000}}).Closed()
      .Inner({{200, 200}, {1800, 200}}).Inner({{200, 1000}, {1800, 1000}})
      .StitchMark({500, 500}, 120);
  TPart& source = b.CurrentPart();
  TDZ* first = b.LastStitchMark();
  b.StitchMark({1500, 1500}, 80);
  TDZ* second = b.LastStitchMark();
  b.Piece(7).Segs().InnerSeg(LineRef(source.innerLines)).InnerSeg(LineRef(source.innerLines->next))
      .Elem(StitchMarkRef(first)).Elem(StitchMarkRef(second));
  TPiece& piece = b.CurrentPiece();
  // Segments and outline are brought up to date before the slots are made, because the slots below
  // refer to entries of innerSegs and outlineSegs.
  RebuildSegments(piece);
  UpdateOutline(piece);
  ASSERT_FALSE(piece.outline.empty());
  TSlot* slot = NewSlot(piece.slots);
  // A slot on a segment of the piece must end up on the line of the new part that was made from
  // that segment: the second inner segment gives the second inner line, the first outline segment
  // the first outline line.
  slot->source = PieceSegRef(piece.innerSegs->next);
  slot->from = 0.3f;
  slot->to = 0.6f;
  slot->depth = 100;
  TSlot* onOutline = NewSlot(piece.slots);
  onOutline->source = PieceSegRef(piece.outlineSegs);
  onOutline->to = 0.5f;
  TSlot* elsewhere = NewSlot(piece.slots);
  // With no segment of the piece behind it, this slot has no line in the new part and is left out,
  // hence two slots from three.
  elsewhere->source = LineRef(source.innerLines);  // not a segment of the piece
  piece.colour = 0x112233;

  TPart* part = doc.PartFromPiece(7);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part, source.next) << "appended at the end";
  EXPECT_EQ(part->colour, 0x112233u);
  EXPECT_EQ(Count(part->outlineLines), Count(source.outlineLines));
  EXPECT_EQ(Count(part->innerLines), 2);
  ASSERT_EQ(Count(part->stitchMarks), 2);
  // Position, diameter and order of the marks carry over; only their base point is replaced by one
  // of the new part.
  EXPECT_EQ(part->stitchMarks->x, 500.0f);
  EXPECT_EQ(part->stitchMarks->diameter, 120.0f);
  EXPECT_EQ(part->stitchMarks->next->diameter, 80.0f);
  EXPECT_EQ(part->stitchMarks->basePoint, part->basePoints) << "bound to the new part's base";
  ASSERT_EQ(Count(part->slots), 2);
  EXPECT_EQ(part->slots->source.Line(), part->innerLines->next);
  EXPECT_EQ(part->slots->next->source.Line(), part->outlineLines);
  EXPECT_NE(part->basePoints, nullptr);
  EXPECT_NE(part->sizeLabels, nullptr);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // No piece has the number 8, and the answer is null.
  EXPECT_EQ(doc.PartFromPiece(8), nullptr);
}

TEST_F(PartsTest, SelectedOutlinesJoinNearlyMeetingEndsOnly) {
  PatternBuilder b(doc.pattern);
  // The first line ends at x = 1000 and the second starts at 1000.5. This gap of 0.5 counts as
  // nearly meeting; the other joint is exact.
  b.Part(0).Line({{0, 0}, {1000, 0}}).Line({{1000.5f, 0}, {1000, 1000}}).Line({{1000, 1000}, {0, 0}});
  TPart& part = b.CurrentPart();
  part.flags |= kFlagSelected;
  // Cleared after building, so that the 1 expected below can come only from the call.
  doc.pattern.modified = 0;

  ContourNode* nodes = doc.SelectedPartOutlines();
  ASSERT_EQ(Count(nodes), 3);
  TLine* first = part.outlineLines;
  // The earlier line's end is moved to the later line's start. The vertex, the line's curve points
  // and the points in the returned node must all agree, or the drawn curve would part from its
  // controls.
  EXPECT_EQ(first->vertices.back().Pt(), (TPointF{1000.5f, 0}));
  EXPECT_EQ(first->points.back(), (TPointF{1000.5f, 0}));
  EXPECT_EQ(nodes->points.back(), (TPointF{1000.5f, 0}));
  EXPECT_EQ(nodes->source.Line(), first);
  EXPECT_EQ(nodes->reversed, 0);
  EXPECT_EQ(doc.pattern.modified, 1);
  EXPECT_EQ(Snapshots(), 0) << "the caller's commit makes the step";
  // The returned list belongs to the caller, which has to free it.
  FreeContourList(nodes);

  // Joined exactly now: nothing changes.
  nodes = doc.SelectedPartOutlines();
  EXPECT_EQ(Count(nodes), 3);
  EXPECT_EQ(Snapshots(), 0);
  FreeContourList(nodes);
}

TEST_F(PartsTest, SelectedOutlinesLeaveRealGapsAndSkipOtherParts) {
  PatternBuilder b(doc.pattern);
  // A gap of 500 is too wide to close, so the first line keeps its end at (1000, 0).
  b.Part(0).Line({{0, 0}, {1000, 0}}).Line({{1500, 0}, {1000, 1000}});
  TPart& gap = b.CurrentPart();
  gap.flags |= kFlagSelected;
  b.Part(0).Line({{0, 0}, {10, 0}});  // not selected
  b.Part(1).Line({{0, 0}, {10, 0}});
  b.CurrentPart().flags |= kFlagSelected;  // another layer

  ContourNode* nodes = doc.SelectedPartOutlines();
  // Four lines exist, but only the two of the part that is both selected and on layer 0 are
  // returned.
  EXPECT_EQ(Count(nodes), 2);
  EXPECT_EQ(gap.outlineLines->vertices.back().Pt(), (TPointF{1000, 0}));
  EXPECT_EQ(Snapshots(), 0);
  FreeContourList(nodes);

  // The part left selected lies on layer 1, so nothing qualifies and the result is null, not an
  // empty node.
  gap.flags &= ~kFlagSelected;
  EXPECT_EQ(doc.SelectedPartOutlines(), nullptr);
}

TEST_F(PartsTest, PickedLineCutByTwoOtherPickedLines) {
  PatternBuilder b(doc.pattern);
  b.Part(0).Inner({{0, 0}, {3000, 0}}).Inner({{1000, -500}, {1000, 500}}).Inner({{2000, -500}, {2000, 500}});
  TLine* line = b.CurrentPart().innerLines;
  doc.picks = doc.front.picks.data();
  doc.picks[0].picked = TElemRef{line, kKindLine};
  doc.picks[1].picked = TElemRef{line->next, kKindInnerLine};
  // The two cutters are picked under different kinds, and both have to cut.
  doc.picks[2].picked = TElemRef{line->next->next, kKindLine};
  // The step is the number of picks in use, here slots 0 to 2.
  doc.step = 3;

  // The line runs from x = 0 to 3000 and is crossed at 1000 and 2000, which gives three pieces in
  // the line's own direction.
  TPolyline* chain = doc.PickedLineChain(0);
  ASSERT_EQ(Count(chain), 3);
  EXPECT_EQ(chain->points.back(), (TPointF{1000, 0}));
  EXPECT_EQ(chain->next->points.back(), (TPointF{2000, 0}));
  EXPECT_EQ(chain->next->next->points.back(), (TPointF{3000, 0}));
  FreeChain(chain);

  // A hidden cutter and slots beyond the step do not cut.
  line->next->flags |= kFlagHidden;
  // Slot 2 still holds its line but now lies beyond the step; with slot 1 hidden no cutter remains
  // and the line comes back whole.
  doc.step = 2;
  chain = doc.PickedLineChain(0);
  EXPECT_EQ(Count(chain), 1);
  FreeChain(chain);
  EXPECT_EQ(doc.PickedLineChain(6), nullptr);
  // Slot 3 was never filled and is beyond the step, so there is no line to return.
  EXPECT_EQ(doc.PickedLineChain(3), nullptr);
}

}  // namespace
