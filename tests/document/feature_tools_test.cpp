// The line-feature tools driven by scripted canvas messages: seam allowances, slots, marks,
// chamfers, their piece forms, dimensions and point rows. Each edit is checked on the
// pattern (the validator after it), the undo ring and the tones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "dialogs/rowdlgs.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/line.h"
#include "model/queries.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "model/pointrow.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/attrdialogs.h"
#include "resources/qolm_resources.h"
#include "resources/rowdialogs.h"
#include "resources/textdialogs.h"
#include "resources/valuedialogs.h"
#include "model/file/ptnfile.h"
#include "tests/document/shell_recorder.h"
#include "tests/support/compare.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"
#include "tests/support/validate.h"

namespace {

constexpr int kHigh = 500;

class FeatureToolsTest : public TCanvasDocTest {
 protected:
  FeatureToolsTest() : TCanvasDocTest("feature-canvas") {}

  void SetUp() override {
    TCanvasDocTest::SetUp();
    RegisterCanvasClass(kRowControlClass);
    Dat().optionFlags |= kOptButtonsPan;
    Dat().displayUnit = 0;
  }
  // The next dialog: the step, then OK.
  void AnswerDialog(const std::function<void(TDialog&)>& step) {
    host.OnNextDialog([step](TDialog& d) {
      step(d);
      if (d.IsRunning()) d.UserClick(kIdOk);
    });
  }
  void CancelDialog() {
    host.OnNextDialog([](TDialog& d) { d.UserClick(kIdCancel); });
  }
  // A square part from world (1000, 1000) to (5000, 5000) (pixels (100, 500) to (500, 100))
  // with straight lines, an inner line along y = 3000 from x = 2000 to 4000 and an inner
  // line crossing the bottom edge at x = 3000.
  TPart& SquarePart(int layer = 0, bool piece = false) {
    PatternBuilder b(doc.pattern);
    if (layer == 3) b.First();
    else b.Part(layer).BasePoint({1000, 1000});
    b.Line({{1000, 1000}, {5000, 1000}})
        .Line({{5000, 1000}, {5000, 5000}})
        .Line({{5000, 5000}, {1000, 5000}})
        .Closed()
        .Inner({{2000, 3000}, {4000, 3000}})
        .Inner({{3000, 500}, {3000, 1500}});
    if (piece) b.Piece(1).Segs();
    for (TPart* p = &doc.pattern.first; p; p = p->next)
      for (TLine* list : {p->outlineLines, p->innerLines})
        for (TLine* l = list; l; l = l->next) {
          l->SetCurveType(4);
          Regenerate(*l);
        }
    if (piece) {
      RebuildSegments(*doc.pattern.pieces);
      UpdateOutline(*doc.pattern.pieces);
    }
    return b.CurrentPart();
  }
};

// ---------------------------------------------------------------------------------------
// Seam allowances

// The equal width of an outline line is negative unless the part runs counter-clockwise.
TEST_F(FeatureToolsTest, EqualSeamWidthOnAnOutlineLineTakesTheOutwardSign) {
  for (bool ccw : {false, true}) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    if (ccw) part.flags |= kPartCcw;
    else part.flags &= ~kPartCcw;
    TLine& line = *part.outlineLines;
    Start(106);
    const int before = Snapshots();
    AnswerDialog([](TDialog& d) {
      EXPECT_EQ(d.ItemText(kSideWidth), "5.00");  // preset 0 for a line without a width
      d.UserSetText(kSideWidth, "8");
      d.UserSelect(kSideLineStyle, 1);             // 虚线
    });
    script.Press(W(), 'L', 200, 500).Release(W(), 'L', 200, 500);  // a click: the whole line
    Run();
    EXPECT_EQ(line.offsetDist, ccw ? 800.0f : -800.0f) << ccw;
    EXPECT_FALSE(line.offset.empty());
    EXPECT_EQ(line.Style(), 1u);
    EXPECT_EQ(Snapshots(), before + 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

TEST_F(FeatureToolsTest, EqualSeamWidthOnTheFirstPartMakesAnAllowanceOverTheStretch) {
  Dat().currentLayer = 3;
  TPart& part = SquarePart(3);
  TLine& inner = *part.innerLines;  // (2000, 3000) to (4000, 3000)
  Start(106);
  AnswerDialog([](TDialog& d) { d.UserSetText(kSideWidth, "3"); });
  // Dragged from x = 2500 to 3500 with the cursor above the line: its left side.
  script.Press(W(), 'L', 250, 300).Move(W(), 300, 290).Move(W(), 350, 290).Release(W(), 'L', 350, 290);
  Run();
  ASSERT_NE(part.seamAllows, nullptr);
  const TSeamAllow& a = *part.seamAllows;
  EXPECT_EQ(a.line, &inner);
  EXPECT_NEAR(a.from, 0.25f, 1e-4f);
  EXPECT_NEAR(a.to, 0.75f, 1e-4f);
  EXPECT_EQ(a.widths, (std::vector<float>{-300, -300}));
  // The allowance runs 3 mm off the line along the stretch.
  ASSERT_FALSE(a.points.empty());
  for (const TPointF& p : a.points) EXPECT_NEAR(std::fabs(p.y - 3000), 300, 0.5f);
  EXPECT_EQ(inner.offsetDist, 0);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(FeatureToolsTest, EditingAnAllowanceWidthKeepsItsSide) {
  Dat().currentLayer = 3;
  TPart& part = SquarePart(3);
  TSeamAllow* a = NewSeamAllow(part.seamAllows);
  a->line = part.innerLines;
  a->from = 0;
  a->to = 1;
  a->positions = {0, 1};
  a->widths = {-200, -400};
  Rebuild(*a);
  Start(106);
  const int before = Snapshots();
  AnswerDialog([](TDialog& d) {
    EXPECT_EQ(d.ItemText(kSideWidth), "3.00");  // the mean, without its sign
    d.UserSetText(kSideWidth, "5");
  });
  script.Click(W(), 'L', 300, 270);  // on the allowance, 3 mm above the line's middle
  Run();
  EXPECT_EQ(a->widths, (std::vector<float>{-500, -500}));
  EXPECT_EQ(Snapshots(), before + 1);
  // Cancel changes nothing.
  CancelDialog();
  script.Click(W(), 'L', 300, 270);
  Run();
  EXPECT_EQ(a->widths, (std::vector<float>{-500, -500}));
  EXPECT_EQ(Snapshots(), before + 1);
}

TEST_F(FeatureToolsTest, VariableSeamAllowanceIsKeptOnlyWhenItsWidthsDiffer) {
  TPart& part = SquarePart();
  TLine& line = *part.outlineLines;
  line.offsetDist = -500;
  RebuildOffset(line);
  Start(107);
  const int before = Snapshots();
  // Ended at once: the widths stay equal, the line keeps its width and nothing is recorded.
  script.Click(W(), 'L', 200, 500).Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(part.seamAllows, nullptr);
  EXPECT_EQ(line.offsetDist, -500);
  EXPECT_EQ(Snapshots(), before);

  // The width at the start changed: an allowance of unequal widths replaces the line's.
  AnswerDialog([](TDialog& d) { d.UserSetText(kDistValue, "9"); });
  script.Click(W(), 'L', 200, 500).Click(W(), 'L', 101, 500).Key(W(), KeyEscape);
  Run();
  ASSERT_NE(part.seamAllows, nullptr);
  EXPECT_EQ(part.seamAllows->widths, (std::vector<float>{-900, -500}));
  EXPECT_EQ(line.offsetDist, 0);
  EXPECT_TRUE(line.offset.empty());
  EXPECT_GT(Snapshots(), before);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // A line without a seam width is refused.
  tones.tones.clear();
  script.Click(W(), 'L', 500, 300);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
}

// Each edit of the widths is one undo step, the end of the tool's session none of its own;
// widths brought back to where the session began leave no step at all and the modified mark
// as it was: on a line's own width, and on an allowance the tool left before.
TEST_F(FeatureToolsTest, VariableSeamWidthsLeaveOneStepPerEditAndNoneWhenBroughtBack) {
  struct Row {
    const char* name;
    bool onAllowance;                // the session starts on an allowance of 9 mm to 5 mm
    std::vector<const char*> typed;  // the widths typed at the start control, in mm
    int steps;
    std::vector<float> widths;       // the allowance left, none when empty
  } rows[] = {
      {"changed and brought back", false, {"9", "5"}, 0, {}},
      {"changed", false, {"9"}, 1, {-900, -500}},
      {"changed twice", false, {"9", "7"}, 2, {-700, -500}},
      {"an allowance changed and brought back", true, {"7", "9"}, 0, {-900, -500}},
      {"an allowance changed", true, {"7"}, 1, {-700, -500}},
      {"an allowance changed twice", true, {"7", "6"}, 2, {-600, -500}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Clear(doc.pattern);
    TPart& part = SquarePart();
    TLine& line = *part.outlineLines;
    line.offsetDist = -500;
    RebuildOffset(line);
    TPointI at{200, 500};  // on the line
    Start(107);
    if (row.onAllowance) {
      // A first session gives the line an allowance of 9 mm at its start; the next one
      // starts with a click on the allowance itself, where it runs at the line's middle.
      AnswerDialog([](TDialog& d) { d.UserSetText(kDistValue, "9"); });
      script.Click(W(), 'L', 200, 500).Click(W(), 'L', 101, 500).Key(W(), KeyEscape);
      Run();
      ASSERT_NE(part.seamAllows, nullptr);
      ASSERT_EQ(part.seamAllows->widths, (std::vector<float>{-900, -500}));
      const std::vector<TPointF>& drawn = part.seamAllows->points;
      ASSERT_FALSE(drawn.empty());
      const TPointF middle = *std::min_element(drawn.begin(), drawn.end(), [](TPointF a, TPointF b) {
        return std::fabs(a.x - 3000) < std::fabs(b.x - 3000);
      });
      at = {static_cast<int>(std::lround(middle.x / 10)), kHeight - static_cast<int>(std::lround(middle.y / 10))};
    }
    doc.pattern.modified = 0;
    doc.RestartUndoRing();
    const int base = Snapshots();
    script.Click(W(), 'L', at.x, at.y);
    for (const char* typed : row.typed) {
      AnswerDialog([typed](TDialog& d) { d.UserSetText(kDistValue, typed); });
      script.Click(W(), 'L', 101, 500);
    }
    script.Key(W(), KeyEscape);
    Run();
    EXPECT_EQ(Snapshots(), base + row.steps);
    EXPECT_EQ(doc.pattern.modified, row.steps > 0 ? 1 : 0);
    EXPECT_TRUE(PatternsEqual(doc.undo.current->pattern, doc.pattern));
    TPart& now = *doc.pattern.first.next;
    if (row.widths.empty()) {
      EXPECT_EQ(now.seamAllows, nullptr);
      EXPECT_EQ(now.outlineLines->offsetDist, -500);
    } else {
      ASSERT_NE(now.seamAllows, nullptr);
      EXPECT_EQ(now.seamAllows->widths, row.widths);
    }
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    // Each undo shows one width less, back to where the session began; nothing is left to
    // redo beyond the edits.
    for (int k = 0; k < row.steps; ++k) doc.UndoFrontScreen();
    TPart& first = *doc.pattern.first.next;
    if (row.onAllowance) {
      ASSERT_NE(first.seamAllows, nullptr);
      EXPECT_EQ(first.seamAllows->widths, (std::vector<float>{-900, -500}));
    } else {
      EXPECT_EQ(first.seamAllows, nullptr);
      EXPECT_EQ(first.outlineLines->offsetDist, -500);
    }
    if (row.steps == 2) {
      doc.RedoFrontScreen();
      ASSERT_NE(doc.pattern.first.next->seamAllows, nullptr);
      EXPECT_EQ(doc.pattern.first.next->seamAllows->widths[0], row.onAllowance ? -700 : -900);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Slots

TEST_F(FeatureToolsTest, SlotSpansThePickedStretchAndShortOnesAreDropped) {
  TPart& part = SquarePart();
  TLine& inner = *part.innerLines;  // length 2000
  Start(142);
  const int before = Snapshots();
  // 2.9 mm: nothing, no tone.
  script.Click(W(), 'L', 200, 300).Move(W(), 229, 303).Click(W(), 'L', 229, 303);
  Run();
  EXPECT_EQ(part.slots, nullptr);
  EXPECT_EQ(Snapshots(), before);
  EXPECT_TRUE(tones.tones.empty());

  // From x = 2500 back to 2000, the cursor 0.3 mm below the line (its right side, near).
  script.Click(W(), 'L', 250, 300).Move(W(), 220, 303).Click(W(), 'L', 200, 303);
  Run();
  ASSERT_NE(part.slots, nullptr);
  const TSlot& slot = *part.slots;
  EXPECT_EQ(slot.source, TElemRef(&inner, kKindLine));
  EXPECT_NEAR(slot.from, 0.0f, 1e-4f);
  EXPECT_NEAR(slot.to, 0.25f, 1e-4f);
  EXPECT_EQ(slot.depth, Dat().slotDepth);
  EXPECT_EQ(slot.angle, Dat().markAngle);
  EXPECT_EQ(slot.flags & kElemOutputMask, 1u);
  EXPECT_NE(slot.flags & kElemFolds, 0u);
  EXPECT_EQ(slot.flags & kSlotOneSided, 0u);
  // The polygon lies along the stretch within the slot width.
  ASSERT_GE(slot.points.size(), 4u);
  for (const TPointF& p : slot.points) {
    EXPECT_GE(p.x, 2000 - 1);
    EXPECT_LE(p.x, 2500 + 1);
    EXPECT_LE(std::fabs(p.y - 3000), Dat().slotDepth + 1);
  }
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // Far above the line: the other side, one-sided; a right click ends without a slot.
  script.Click(W(), 'L', 300, 300).Click(W(), 'L', 360, 280);
  Run();
  ASSERT_NE(part.slots->next, nullptr);
  EXPECT_EQ(part.slots->next->depth, -Dat().slotDepth);
  EXPECT_NE(part.slots->next->flags & kSlotOneSided, 0u);
  script.Click(W(), 'L', 300, 300).Click(W(), 'R', 350, 300);
  Run();
  EXPECT_EQ(CountList(part.slots), 2);
  // Nothing under the cursor.
  script.Click(W(), 'L', 700, 50);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
}

// ---------------------------------------------------------------------------------------
// Marks

TEST_F(FeatureToolsTest, MarkSitsWhereTheSecondLineCrossesAndANonCrossingLineIsRefused) {
  TPart& part = SquarePart();
  TLine& bottom = *part.outlineLines;
  TLine& crossing = *part.innerLines->next;  // x = 3000, across the bottom edge
  Start(120);
  const int before = Snapshots();
  // Line A at x = 2800; the line along y = 3000 does not cross it (refused, the loop goes
  // on); then the crossing line.
  script.Click(W(), 'L', 280, 500).Click(W(), 'L', 300, 300).Click(W(), 'L', 300, 480);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  ASSERT_NE(part.marks, nullptr);
  const TMark& mark = *part.marks;
  EXPECT_NEAR(mark.fraction, 0.45f, 1e-4f);
  EXPECT_EQ(mark.first, TElemRef(&bottom, kKindLine));
  EXPECT_EQ(mark.second, TElemRef(&crossing, kKindLine));
  EXPECT_EQ(mark.depth, Dat().markDepth);
  EXPECT_EQ(mark.width, Dat().markWidth);
  ASSERT_EQ(mark.points.size(), 3u);
  // A tick of the mark's width about the crossing at (3000, 1000).
  EXPECT_NEAR(Distance(mark.points[0], mark.points[2]), Dat().markWidth, 1.0f);
  EXPECT_NEAR((mark.points[0].x + mark.points[2].x) / 2, 3000, 1.0f);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // A right click ends the choice without a mark.
  script.Click(W(), 'L', 280, 500).Click(W(), 'R', 300, 480);
  Run();
  EXPECT_EQ(CountList(part.marks), 1);
  EXPECT_EQ(Snapshots(), before + 1);
}

TEST_F(FeatureToolsTest, AMarksSecondLineIsOfItsOwnPart) {
  // Part B's left edge crosses part A's bottom edge at x = 4500: a mark there would name a
  // line of another part, which that part's removal would leave behind.
  TPart& part = SquarePart();
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({4500, 500}).Line({{4500, 500}, {6500, 500}}).Line({{6500, 500}, {6500, 1500}})
      .Line({{6500, 1500}, {4500, 1500}}).Closed();
  for (TLine* l = b.CurrentPart().outlineLines; l; l = l->next) Regenerate(*l);
  Start(120);
  const int before = Snapshots();
  script.Click(W(), 'L', 420, 500).Click(W(), 'L', 450, 530).Click(W(), 'R', 450, 530);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(part.marks, nullptr);
  EXPECT_EQ(b.CurrentPart().marks, nullptr);
  EXPECT_EQ(Snapshots(), before);
}

// ---------------------------------------------------------------------------------------
// Chamfers

TEST_F(FeatureToolsTest, ChamferRoundsTheCornerTangentToBothLinesAndAClickThereRemovesIt) {
  TPart& part = SquarePart();
  TLine& bottom = *part.outlineLines;
  TLine& right = *part.outlineLines->next;
  Start(122);
  const int before = Snapshots();
  // Ctrl: the line that starts at the bottom line's end.
  script.Click(W(), 'L', 490, 500, KeyStateCtrl);
  Run();
  ASSERT_NE(part.chamfers, nullptr);
  const TChamfer& c = *part.chamfers;
  EXPECT_EQ(c.first, TElemRef(&bottom, kKindLine));
  EXPECT_EQ(c.second, TElemRef(&right, kKindLine));
  EXPECT_EQ(c.flags, kOutFullCut | kChamferFirstOtherEnd);
  EXPECT_EQ(c.radius, Dat().chamferRadius);
  // Radius 500 in the right-angled corner at (5000, 1000): tangent at 500 from it on
  // each line, every arc point 500 from the centre (4500, 1500).
  ASSERT_GE(c.points.size(), 3u);
  ExpectNear(c.points.front(), {4500, 1000}, 1.0f);
  ExpectNear(c.points.back(), {5000, 1500}, 1.0f);
  ExpectNear(c.centre, {4500, 1500}, 1.0f);
  for (const TPointF& p : c.points) EXPECT_NEAR(Distance(p, c.centre), 500, 1.0f);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // A click on the arc opens its attribute dialog; Cancel keeps it.
  CancelDialog();
  const TPointI onArc = doc.WorldToScreen(c.points[c.points.size() / 2]);
  script.Click(W(), 'L', onArc.x, onArc.y);
  Run();
  EXPECT_EQ(host.dialogs, std::vector<int>{kCobAtrTemplateId});
  EXPECT_NE(part.chamfers, nullptr);
  EXPECT_EQ(Snapshots(), before + 1);

  // The same ends again, the second line picked by hand: the chamfer goes.
  script.Click(W(), 'L', 490, 500).Click(W(), 'L', 500, 490);
  Run();
  EXPECT_EQ(part.chamfers, nullptr);
  EXPECT_EQ(Snapshots(), before + 2);
  // From the bottom line's start: the left line ends there.
  script.Click(W(), 'L', 110, 500, KeyStateCtrl);
  Run();
  ASSERT_NE(part.chamfers, nullptr);
  EXPECT_EQ(part.chamfers->second, TElemRef(part.outlineLines->next->next->next, kKindLine));
  EXPECT_EQ(part.chamfers->flags, kOutFullCut | kChamferSecondOtherEnd);
  ExpectNear(part.chamfers->centre, {1500, 1500}, 1.0f);
  RemoveChamfer(part.chamfers, part.chamfers);
  // A line of the other list is refused.
  script.Click(W(), 'L', 490, 500).Click(W(), 'L', 350, 300);
  Run();
  EXPECT_EQ(part.chamfers, nullptr);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// ---------------------------------------------------------------------------------------
// Piece features

TEST_F(FeatureToolsTest, PieceChamferAndSizeLabelWorkOnThePieceUnderWork) {
  SquarePart(0, true);
  TPiece& piece = *doc.pattern.pieces;
  ASSERT_NE(piece.outlineSegs, nullptr);

  // At the corner (5000, 1000): the segment ending there and the one starting there.
  doc.cur.lastMouse = {490, 500};
  doc.cur.world = {4900, 1000};
  doc.PieceChamferClick(piece);
  EXPECT_EQ(doc.pick.kind, kKindChamfer);
  ASSERT_NE(piece.chamfers, nullptr);
  EXPECT_EQ(piece.chamfers->first.Kind(), kKindPieceSeg);
  EXPECT_EQ(piece.chamfers->second.Kind(), kKindPieceSeg);
  EXPECT_FALSE(piece.chamfers->points.empty());
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  doc.PieceChamferClick(piece);
  EXPECT_EQ(piece.chamfers, nullptr);

  // Outside the outline: 0; inside, a size label placed by its loop.
  EXPECT_EQ(doc.PieceSizeLabelClick({6000, 3000}, piece), 0);
  EXPECT_EQ(piece.sizeLabels, nullptr);
  doc.cur.world = {3000, 3000};
  script.Release(W(), 'L', 300, 300);
  EXPECT_EQ(doc.PieceSizeLabelClick({3000, 3000}, piece), 1);
  EXPECT_NE(piece.sizeLabels, nullptr);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(FeatureToolsTest, PieceTextIsAddedOnOkAndNotOnCancel) {
  SquarePart(0, true);
  TPiece& piece = *doc.pattern.pieces;
  CancelDialog();
  EXPECT_EQ(doc.PieceTextClick(piece, {3000, 3000}), 0);
  EXPECT_EQ(piece.texts, nullptr);
  AnswerDialog([](TDialog& d) {
    EXPECT_EQ(d.Selection(kTxtInpDirection), 0);  // 横排
    d.UserSetText(kTxtInpText, "AB");
  });
  doc.cur.world = {3000, 3000};
  doc.cur.lastMouse = {300, 300};
  script.Click(W(), 'L', 300, 300);  // placed unturned
  EXPECT_EQ(doc.PieceTextClick(piece, {3000, 3000}), 1);
  ASSERT_NE(piece.texts, nullptr);
  EXPECT_EQ(piece.texts->text, "AB");
  EXPECT_EQ(piece.texts->x, 3000);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(FeatureToolsTest, PieceSlotAndMarkSetThePickKind) {
  SquarePart(0, true);
  TPiece& piece = *doc.pattern.pieces;
  doc.cur.lastMouse = {200, 500};
  doc.cur.world = {2000, 1000};
  script.Click(W(), 'L', 260, 503);
  doc.PieceSlotClick(piece);
  EXPECT_EQ(doc.pick.kind, kKindSlot);
  ASSERT_NE(piece.slots, nullptr);
  EXPECT_EQ(piece.slots->source.Kind(), kKindPieceSeg);
  EXPECT_NEAR(piece.slots->to - piece.slots->from, 0.15f, 1e-3f);

  // A mark needs a second segment that crosses the first: none does here.
  doc.cur.lastMouse = {200, 500};
  doc.cur.world = {2000, 1000};
  script.Click(W(), 'L', 300, 300).Click(W(), 'R', 300, 300);
  doc.PieceMarkClick(piece);
  EXPECT_EQ(doc.pick.kind, 0);
  EXPECT_EQ(piece.marks, nullptr);
  // Nothing under the cursor.
  doc.cur.lastMouse = {700, 50};
  doc.PieceSlotClick(piece);
  EXPECT_EQ(doc.pick.kind, 0);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// ---------------------------------------------------------------------------------------
// Point rows

TEST_F(FeatureToolsTest, PointRowByCountIsAddedOnOkAndNothingOnCancel) {
  TPart& part = SquarePart();
  TLine& inner = *part.innerLines;
  Start(108);
  const int before = Snapshots();
  AnswerDialog([](TDialog& d) {
    EXPECT_FALSE(d.IsItemEnabled(kDzsChoice));
    d.UserSetText(kDzsMain, "5");
  });
  script.Click(W(), 'L', 250, 300);
  Run();
  ASSERT_NE(part.pointRows, nullptr);
  TPointRow& row = *part.pointRows;
  EXPECT_EQ(row.line, &inner);
  EXPECT_EQ(RowArrangement(row), kRowByCount);
  EXPECT_EQ(row.flags & 0x40000000u, 0u);
  EXPECT_EQ(row.diameter, Dat().needleDiameter);
  ASSERT_EQ(row.points.size(), 5u);
  ExpectNear(row.points[1], {2500, 3000}, 0.5f);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // Cancelled on the other line: no row, no snapshot.
  CancelDialog();
  script.Click(W(), 'L', 300, 460);
  Run();
  EXPECT_EQ(CountList(part.pointRows), 1);
  EXPECT_EQ(Snapshots(), before + 1);

  // The row itself: its dialog offers the choice; 解散 turns it into stitch marks.
  AnswerDialog([](TDialog& d) {
    EXPECT_TRUE(d.IsItemEnabled(kDzsChoice));
    d.UserSelect(kDzsChoice, 4);
  });
  script.Click(W(), 'L', 250, 300);
  Run();
  EXPECT_EQ(part.pointRows, nullptr);
  EXPECT_EQ(CountList(part.stitchMarks), 5);
  EXPECT_EQ(Snapshots(), before + 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(FeatureToolsTest, NodeRowAndSecondRow) {
  TPart& part = SquarePart();
  TLine& inner = *part.innerLines;
  Start(110);
  const int before = Snapshots();
  script.Click(W(), 'L', 399, 300);  // near the line's last node
  Run();
  ASSERT_NE(part.pointRows, nullptr);
  TPointRow& row = *part.pointRows;
  EXPECT_EQ(row.line, &inner);
  EXPECT_EQ(RowArrangement(row), kRowAtNodes);
  EXPECT_EQ(row.points.size(), 2u);
  EXPECT_EQ(row.nodeIndex, 1);
  EXPECT_EQ(Snapshots(), before + 1);
  // Clicked again: the same row, no second one.
  script.Click(W(), 'L', 201, 300);
  Run();
  EXPECT_EQ(CountList(part.pointRows), 1);
  EXPECT_EQ(row.nodeIndex, 0);

  Start(111);
  AnswerDialog([](TDialog& d) { d.UserSetText(kDistValue, "2"); });
  script.Click(W(), 'L', 200, 300);
  Run();
  EXPECT_EQ(row.secondDist, 200);
  ASSERT_EQ(row.second.size(), 2u);
  EXPECT_NEAR(std::fabs(row.second[0].y - 3000), 200, 0.5f);
  EXPECT_EQ(Snapshots(), before + 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(FeatureToolsTest, ARowTurnsIntoANodeRowAfterAYes) {
  TPart& part = SquarePart();
  TLine* inner = part.innerLines;
  TPointRow* row = NewPointRow(part.pointRows);
  row->line = inner;
  row->flags = kOutPen;
  LayoutByCount(*row, 3);
  Start(110);
  const int before = Snapshots();
  host.AnswerMessageBox(kIdNo);
  script.Click(W(), 'L', 300, 300);  // the middle point
  Run();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "转为节点排吗？");
  EXPECT_EQ(part.pointRows, row);
  EXPECT_EQ(Snapshots(), before);

  host.AnswerMessageBox(kIdYes);
  script.Click(W(), 'L', 300, 300);
  Run();
  ASSERT_NE(part.pointRows, nullptr);
  const TPointRow& nodes = *part.pointRows;
  EXPECT_EQ(RowArrangement(nodes), kRowAtNodes);
  EXPECT_EQ(nodes.nodeIndex, 1);
  EXPECT_EQ(nodes.points.size(), 3u);
  ASSERT_NE(nodes.line, nullptr);
  EXPECT_EQ(nodes.line->vertices.size(), 3u);
  EXPECT_EQ(IndexInList(part.innerLines, inner), -1);  // the old line went with its row
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// ---------------------------------------------------------------------------------------
// Dimensions

TEST_F(FeatureToolsTest, DimensionOfAWholeLineAndASecondOnTheSameAnchors) {
  TPart& part = SquarePart();
  TLine& inner = *part.innerLines;
  Start(29);
  const int before = Snapshots();
  // Away from its ends: the whole line, then the text position above it.
  script.Click(W(), 'L', 300, 300);
  Run();
  EXPECT_EQ(doc.step, 2);
  script.Move(W(), 300, 250).Click(W(), 'L', 300, 250);
  Run();
  EXPECT_EQ(doc.step, 0);
  ASSERT_NE(part.dims, nullptr);
  const TDim& dim = *part.dims;
  EXPECT_EQ(dim.anchor1, TElemRef(&inner, kKindLine | 0x10000u));
  EXPECT_EQ(dim.anchor2, TElemRef(&inner, kKindLine));
  EXPECT_NE(dim.lineChain, nullptr);
  EXPECT_NE(dim.textChain, nullptr);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // The dimension picked: a second one on its anchors, the first stays.
  script.Click(W(), 'L', 300, 250);
  Run();
  EXPECT_EQ(doc.step, 2);
  script.Click(W(), 'L', 300, 200);
  Run();
  ASSERT_EQ(CountList(part.dims), 2);
  EXPECT_EQ(part.dims->next->anchor1, dim.anchor1);
  EXPECT_EQ(part.dims->next->anchor2, dim.anchor2);
  EXPECT_EQ(Snapshots(), before + 2);
}

TEST_F(FeatureToolsTest, DimensionAnchorsStayInOnePart) {
  TPart& part = SquarePart();
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({6000, 1000}).Line({{6000, 1000}, {7000, 1000}}).Line({{7000, 1000}, {7000, 2000}}).Closed();
  TPart& other = b.CurrentPart();
  Start(29);
  // The inner line's start, then the other part's line start: refused, still at step 1.
  script.Click(W(), 'L', 200, 300).Click(W(), 'L', 600, 500);
  Run();
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(Tones(kHigh), 1);
  // The inner line's end: step 2; the dimension goes to the first anchor's part.
  script.Click(W(), 'L', 400, 300).Click(W(), 'L', 300, 260);
  Run();
  EXPECT_EQ(CountList(part.dims), 1);
  EXPECT_EQ(other.dims, nullptr);
  // A right click cancels a started dimension.
  script.Click(W(), 'L', 200, 300).Click(W(), 'R', 200, 300);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// ---------------------------------------------------------------------------------------
// Curve and part library

// The bottom strip's cells as the library tools see them.
class TLibraryShell : public TShellRecorder {
 public:
  std::array<TMotifCell, kMotifCellCount> cells;
  int current = kFirstFreeCell;
  int mode = 0;

  const TMotifCell* CurrentMotifCell() override { return &cells[static_cast<std::size_t>(current)]; }
  int CurrentMotifCellIndex() override { return current; }
  const TLine* CurrentCellLine() override { return cells[static_cast<std::size_t>(current)].lines2; }
  int SelectFreeMotifCell() override {
    mode = 0;
    for (int n = kFirstFreeCell; n < kMotifCellCount; ++n)
      if (cells[static_cast<std::size_t>(n)].IsEmpty()) {
        current = n;
        return 1;
      }
    return 0;
  }
  int StoreMotifCell(TMotifCell& record) override {
    cells[static_cast<std::size_t>(current)] = std::move(record);
    return 1;
  }
  int BottomStripMode() override { return mode; }
  void ToggleBottomStripMode() override { mode = 1 - mode; }
};

constexpr int kSaveCurve = 34169, kReplaceCurve = 34170, kSavePart = 32809;

class LibraryTest : public FeatureToolsTest {
 protected:
  TMotifCell& Cell(int n) { return lib.cells[static_cast<std::size_t>(n)]; }
  TLibraryShell lib;
};

// Cells 0 to 6 keep their roles: the part goes to the first empty cell from 7 on.
TEST_F(LibraryTest, SavingAPartOntoARoleCellTakesTheFirstFreeCell) {
  TPart& part = SquarePart();
  for (int current : {3, 6}) {
    lib.current = current;
    Cell(7).Clear();
    Start(180);
    TMenuChoice answer(kSavePart);
    script.Click(W(), 'R', 150, 150);  // inside the part, on no line
    Run();
    EXPECT_EQ(answer.offered, std::vector<int>{kSavePart}) << current;
    EXPECT_EQ(lib.current, 7);
    EXPECT_EQ(CountList(Cell(7).lines), CountList(part.outlineLines));
    EXPECT_EQ(CountList(Cell(7).lines2), CountList(part.innerLines));
    EXPECT_EQ(Cell(7).KindCode(), 21);
    EXPECT_NEAR(Cell(7).contentWidth, 4000, 1);
    EXPECT_EQ(Cell(7).shownWidth, Cell(7).contentWidth);
    EXPECT_TRUE(Cell(current).IsEmpty());
  }
  // Cell 7 is current and holds the part: No keeps it, Yes overwrites it.
  TMenuChoice answer(kSaveCurve);
  host.AnswerMessageBox(kIdNo);
  script.Click(W(), 'R', 350, 300);  // the inner line
  Run();
  EXPECT_EQ(Cell(7).KindCode(), 21);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "确认覆盖？");
  host.AnswerMessageBox(kIdYes);
  script.Click(W(), 'R', 350, 300);
  Run();
  EXPECT_EQ(Cell(7).KindCode(), 22);
  EXPECT_EQ(CountList(Cell(7).lines2), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(LibraryTest, ReplacingACurveKeepsTheLinesEndPoints) {
  TPart& part = SquarePart();
  // A bent curve in the cell: up by half its chord in the middle.
  TLine* curve = NewLine(Cell(7).lines2, kLineNewColour);
  curve->vertices = {{0, 0, 0}, {500, 500, 0}, {1000, 0, 0}};
  curve->SetCurveType(4);
  Regenerate(*curve);
  TLine& inner = *part.innerLines;  // (2000, 3000) to (4000, 3000)
  Start(180);
  const int before = Snapshots();
  TMenuChoice answer(kReplaceCurve);
  script.Click(W(), 'R', 350, 300);
  Run();
  EXPECT_EQ(answer.offered, (std::vector<int>{kSaveCurve, kReplaceCurve}));
  ASSERT_EQ(inner.vertices.size(), 3u);
  EXPECT_EQ(inner.vertices.front().x, 2000);
  EXPECT_EQ(inner.vertices.front().y, 3000);
  EXPECT_EQ(inner.vertices.back().x, 4000);
  EXPECT_EQ(inner.vertices.back().y, 3000);
  EXPECT_NEAR(inner.vertices[1].x, 3000, 0.5f);
  EXPECT_NEAR(inner.vertices[1].y, 4000, 0.5f);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // A closed cell curve has no chord: refused, the line stays.
  curve->vertices = {{0, 0, 0}, {500, 500, 0}, {0, 0, 0}};
  Regenerate(*curve);
  script.Click(W(), 'R', 350, 250);  // the line as it runs now
  Run();
  EXPECT_NEAR(inner.vertices[1].y, 4000, 0.5f);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), before + 1);
}

TEST_F(LibraryTest, ShiftClickOnEmptyCanvasMakesANewPartCentredOnTheCursor) {
  TPart& source = SquarePart();
  lib.current = 7;
  Start(180);
  {
    TMenuChoice answer(kSavePart);
    script.Click(W(), 'R', 150, 150);
    Run();
  }
  const int before = Snapshots();
  script.Click(W(), 'L', 650, 300, KeyStateShift);  // world (6500, 3000)
  Run();
  TPart* made = source.next;
  ASSERT_NE(made, nullptr);
  // The cell's centre (its content reaches down to the crossing line's end at y = 500)
  // lands on the cursor.
  const TMotifCell& cell = Cell(7);
  const TPointF shift{6500 - (cell.originX + cell.contentWidth / 2), 3000 - (cell.originY + cell.contentHeight / 2)};
  EXPECT_EQ(shift.y, 250);
  TBoxF box;
  bool first = true;
  ExtendBoxAll(box, made->outlineLines, first);
  EXPECT_NEAR((box.x0 + box.x1) / 2, 3000 + shift.x, 1);
  EXPECT_NEAR((box.y0 + box.y1) / 2, 3000 + shift.y, 1);
  EXPECT_EQ(CountList(made->innerLines), 2);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // Shift+click into the part: its content becomes inner lines there.
  script.Click(W(), 'L', 150, 150, KeyStateShift);
  Run();
  EXPECT_EQ(CountList(source.innerLines), 2 + 4 + 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// A cell's motif inserted into a part takes the part's main base point, as its lines and
// stitch marks do: the base point it was stored with may be another part's, or gone (it was
// kept, leaving the motif graded from another part or from freed memory).
TEST_F(LibraryTest, InsertedMotifsTakeThePartsBasePoint) {
  TPart& part = SquarePart();
  PatternBuilder(doc.pattern).Part(0).BasePoint({9000, 9000});
  TBasePoint* elsewhere = part.next->basePoints;
  TMotif* stored = NewMotif(Cell(7).motifs);
  stored->x = stored->y = 100;
  stored->basePoint = elsewhere;
  stored->chain = NewPolyline({{0, 0}, {200, 0}});
  lib.current = 7;
  Start(180);
  script.Click(W(), 'L', 150, 150, KeyStateShift);  // inside the part
  Run();
  ASSERT_NE(part.motifs, nullptr);
  EXPECT_EQ(LastInList(part.motifs)->basePoint, part.basePoints);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(LibraryTest, F5StoresTheSelectionTurnedByTheTwoLocatingPoints) {
  TPart& part = SquarePart();
  TLine& crossing = *part.innerLines->next;  // vertical, x = 3000, y 500 to 1500
  crossing.flags |= kFlagSelected;
  lib.current = 0;  // the circle cell: the motif goes to a free one
  // Located along the line itself, bottom to top: the line ends up on the x axis.
  script.Click(W(), 'L', 300, 550).Click(W(), 'L', 300, 450).Key(W(), KeyReturn);
  doc.cur.world = {3000, 500};
  doc.SaveMotif();
  EXPECT_EQ(lib.current, 7);
  const TMotifCell& cell = Cell(7);
  ASSERT_NE(cell.motifs, nullptr);
  const TMotif& motif = *cell.motifs;
  ASSERT_NE(motif.chain, nullptr);
  EXPECT_EQ(motif.flags & kElemOutputMask, kOutPen);
  for (const TPointF& p : motif.chain->points) EXPECT_NEAR(p.y, 0, 1.0f);
  EXPECT_NEAR(motif.chain->points.front().x, 0, 1.0f);
  EXPECT_NEAR(motif.chain->points.back().x, 1000, 1.0f);
  EXPECT_EQ(Cell(0).motifs, nullptr);

  // Nothing selected: refused.
  crossing.flags &= ~kFlagSelected;
  tones.tones.clear();
  lib.current = 8;
  doc.SaveMotif();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_TRUE(Cell(8).IsEmpty());
}

// 取代 lays the cell's curve between consecutive row points; 转线 turns the row into circles.
TEST_F(LibraryTest, PointRowBecomesCurvesOrLines) {
  TPart& part = SquarePart();
  TLine* curve = NewLine(Cell(7).lines2, kLineNewColour);
  curve->vertices = {{0, 0, 0}, {500, 500, 0}, {1000, 0, 0}};
  curve->SetCurveType(4);
  Regenerate(*curve);
  Start(108);
  AnswerDialog([](TDialog& d) { d.UserSetText(kDzsMain, "3"); });
  script.Click(W(), 'L', 250, 300);
  Run();
  ASSERT_NE(part.pointRows, nullptr);
  const int before = Snapshots();
  AnswerDialog([](TDialog& d) { d.UserSelect(kDzsChoice, 3); });
  script.Click(W(), 'L', 300, 300);  // the row's middle point
  Run();
  EXPECT_EQ(part.pointRows, nullptr);
  ASSERT_EQ(CountList(part.innerLines), 3);
  const TLine& made = *LastInList(part.innerLines);
  // Two arches sharing the middle point: 2000 -> 3000 -> 4000, each 500 high.
  ASSERT_EQ(made.vertices.size(), 5u);
  EXPECT_NEAR(made.vertices[1].y, 3500, 0.5f);
  EXPECT_NEAR(made.vertices[2].x, 3000, 0.5f);
  EXPECT_NEAR(made.vertices[4].x, 4000, 0.5f);
  EXPECT_TRUE(made.vertices[0].IsCorner());
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  AnswerDialog([](TDialog& d) { d.UserSetText(kDzsMain, "4"); });
  script.Click(W(), 'L', 300, 460);  // the crossing line
  Run();
  ASSERT_NE(part.pointRows, nullptr);
  AnswerDialog([](TDialog& d) { d.UserSelect(kDzsChoice, 5); });
  script.Click(W(), 'L', 300, 550);  // its first point
  Run();
  EXPECT_EQ(part.pointRows, nullptr);
  EXPECT_EQ(CountList(part.innerLines), 3 + 4);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace
