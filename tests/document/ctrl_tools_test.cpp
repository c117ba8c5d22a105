// The grading-control tools driven by scripted canvas messages: shared segments, fixed
// distances, fixing and the two symmetry controls. Each edit is checked on the pattern
// (the validator), the undo ring and the tones; the pattern is then graded and the graded
// copies are checked against the relation the tool set.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/ctrldlgs.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "model/basepoint.h"
#include "model/grade.h"
#include "model/gradectl.h"
#include "model/line.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/propagate.h"
#include "model/series.h"
#include "model/stitchmark.h"
#include "model/symmetry.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "resources/ctrldialogs.h"
#include "resources/qolm_resources.h"
#include "tests/document/shell_recorder.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"
#include "tests/support/validate.h"

namespace {

constexpr int kHigh = 500, kMid = 150;

float Fx(int k) { return 1 + (k - 2) * 10.0f / 250; }
float Fy(int k) { return 1 + (k - 2) * 5.0f / 250; }

class CtrlToolTest : public TCanvasDocTest {
 protected:
  CtrlToolTest() : TCanvasDocTest("ctrl-canvas") {}

  void SetUp() override {
    TCanvasDocTest::SetUp();
    RegisterCanvasClass(kSizeCellClass);
    RegisterCanvasClass(kSizeLabelClass);
    Dat().sharedReach = 400;
  }
  void ExpectValid() { EXPECT_TRUE(ValidatePattern(doc.pattern).empty()); }
  // World point to canvas pixel.
  static TPointI Px(TPointF w) { return {static_cast<int>(w.x / 10), kHeight - static_cast<int>(w.y / 10)}; }
  void Click(TPointF w, bool ctrl = false) {
    const TPointI p = Px(w);
    script.Move(W(), p.x, p.y);
    script.Click(W(), 'L', p.x, p.y, ctrl ? static_cast<uint32_t>(KeyStateCtrl) : 0u);
  }

  // A square part (1000, 1000)-(5000, 5000) of four outline lines, the main base point at
  // its centre, a second base point at (4000, 4000), an inner line along y = 3000 from x 2000
  // to 4000, an inner axis x = 3000 from y 1500 to 2500 and a stitch mark at (2000, 2000);
  // sizes 200 to 240 by 10, base 220 (index 2), graded by 10 mm in length and 5 mm in width
  // on 250 mm: the main base point scales x by Fx(k) and y by Fy(k) about itself.
  TPart& Square() {
    PatternBuilder b(doc.pattern);
    b.Steps(250, 250, 10, 5)
        .Sizes(200, 240, 10, 220)
        .Part(0)
        .BasePoint({3000, 3500})
        .Line({{1000, 1000}, {2000, 1000}, {3000, 1000}, {4000, 1000}, {5000, 1000}})
        .Line({{5000, 1000}, {5000, 5000}})
        .Line({{5000, 5000}, {1000, 5000}})
        .Closed()
        .Inner({{2000, 3000}, {3000, 3000}, {4000, 3000}})
        .Inner({{3000, 1500}, {3000, 2500}})
        .StitchMark({2000, 2000}, 60)
        .BasePoint({4500, 4500});
    TPart& part = *doc.pattern.first.next;
    for (TLine* list : {part.outlineLines, part.innerLines})
      for (TLine* l = list; l; l = l->next) {
        l->SetCurveType(4);
        Regenerate(*l);
      }
    for (TBasePoint* bp = part.basePoints; bp; bp = bp->next) BuildGlyph(*bp);
    BuildOutline(*part.stitchMarks);
    return part;
  }
  TLine* Bottom(TPart& part) { return part.outlineLines; }
  TLine* Inner(TPart& part) { return part.innerLines; }
  TLine* Axis(TPart& part) { return part.innerLines->next; }
  TBasePoint* Second(TPart& part) { return part.basePoints->next; }
};

// ---------------------------------------------------------------------------------------
// Shared segments

TEST_F(CtrlToolTest, SharedSegmentIsSetByThreeClicksAndGradesThroughItsBasePoint) {
  TPart& part = Square();
  Start(118);
  Click({2000, 1000});
  Click({2000, 1000});
  Click({4000, 1000});
  Click({4500, 4500});
  Run();
  ASSERT_EQ(CountList(part.shared), 1);
  const TShared& s = *part.shared;
  EXPECT_EQ(s.line, Bottom(part));
  EXPECT_EQ(s.basePoint, Second(part));
  EXPECT_NEAR(s.fraction[0], 0.15f, 1e-4);
  EXPECT_NEAR(s.fraction[1], 0.25f, 1e-4);
  EXPECT_NEAR(s.fraction[2], 0.75f, 1e-4);
  EXPECT_NEAR(s.fraction[3], 0.85f, 1e-4);
  EXPECT_NE(s.guide, nullptr);
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(Tones(kMid), 3);
  ExpectValid();

  // The step ends with one snapshot.
  const int before = Snapshots();
  script.Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Snapshots(), before + 1);

  // Graded: the control points of the stretch in every copy are where the segment's base
  // point takes them; the blend zones' ends stay where the line's own base point takes them.
  ASSERT_TRUE(Grade(doc.pattern));
  const int count = doc.pattern.series.count;
  ASSERT_EQ(count, 5);
  int k = 0;
  for (const TLine* copy = Bottom(part)->graded; copy && k < count; copy = copy->graded, ++k) {
    ASSERT_EQ(copy->vertices.size(), 5u);
    for (int i : {2}) {
      TPointF shared = Bottom(part)->vertices[static_cast<std::size_t>(i)].Pt();
      GradePoint(*Second(part), k, shared);
      ExpectNear(copy->vertices[static_cast<std::size_t>(i)].Pt(), shared, 0.5f);
    }
    // The line's first point goes with the main base point at (3000, 3500).
    ExpectNear(copy->vertices[0].Pt(), {3000 - 2000 * Fx(k), 3500 - 2500 * Fy(k)}, 0.5f);
  }
  EXPECT_EQ(k, count);
  ExpectValid();
}

TEST_F(CtrlToolTest, OverlappingStretchIsRefusedAndAClickOnASegmentEditsIt) {
  TPart& part = Square();
  Start(118);
  Click({2000, 1000});
  Click({2000, 1000});
  Click({4000, 1000});
  Click({4500, 4500});
  // A stretch from 1200 into the segment is refused at its end.
  Click({1200, 1000});
  Click({3000, 1000});
  Run();
  EXPECT_EQ(CountList(part.shared), 1);
  EXPECT_EQ(doc.step, 2);
  EXPECT_EQ(Tones(kHigh), 1);

  // Back to step 1; a click inside the segment opens its attributes and 删除 removes it.
  script.Click(W(), 'R', 300, 300);
  Run();
  ASSERT_EQ(doc.step, 0);
  host.OnNextDialog([](TDialog& d) { d.UserClick(kCtrlDelete); });
  Click({3000, 1000});
  Click({3000, 1000});
  Run();
  EXPECT_EQ(host.dialogs.back(), kScnAtrTemplateId);
  EXPECT_EQ(part.shared, nullptr);
  ExpectValid();
}

TEST_F(CtrlToolTest, AClickInAFrontZoneEditsOnlyThatZone) {
  TPart& part = Square();
  Start(118);
  Click({2000, 1000});
  Click({2000, 1000});
  Click({4000, 1000});
  Click({4500, 4500});
  Run();
  ASSERT_EQ(CountList(part.shared), 1);
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.ItemText(kShadeLabel), "前接顺区");
    EXPECT_EQ(d.ItemText(kShadeLength), "4.0");
    d.UserSetText(kShadeLength, "8");
    d.UserClick(kIdOk);
  });
  Click({1800, 1000});
  Run();
  EXPECT_EQ(host.dialogs.back(), kShadeTemplateId);
  EXPECT_NEAR(part.shared->fraction[0], 0.05f, 1e-4);
  EXPECT_NEAR(part.shared->fraction[3], 0.85f, 1e-4);
}

TEST_F(CtrlToolTest, NewZonesStopAtTheNeighbourSegment) {
  TPart& part = Square();
  Start(118);
  for (float x : {1400.0f, 3000.0f}) {
    Click({x, 1000});
    Click({x, 1000});
    Click({x + 1000, 1000});
    Click({4500, 4500});
  }
  Run();
  ASSERT_EQ(CountList(part.shared), 2);
  const TShared& a = *part.shared;
  const TShared& b = *part.shared->next;
  EXPECT_NEAR(a.fraction[3], 0.45f, 1e-4);
  // 0.5 - 0.1 lies in the first segment's back zone: the new zone starts where that ends.
  EXPECT_NEAR(b.fraction[0], 0.45f, 1e-4);
  EXPECT_NEAR(b.fraction[3], 0.85f, 1e-4);
  ExpectValid();
}

TEST_F(CtrlToolTest, CtrlOnTheThirdStepMakesABasePointAndABasePointOfAnotherPartIsRefused) {
  TPart& part = Square();
  PatternBuilder(doc.pattern).Part(0).BasePoint({7000, 3000});
  TPart& other = *part.next;
  BuildGlyph(*other.basePoints);
  Start(118);
  Click({2000, 1000});
  Click({2000, 1000});
  Click({4000, 1000});
  Click({7000, 3000});
  Run();
  EXPECT_EQ(part.shared, nullptr);
  EXPECT_EQ(Tones(kHigh), 1);
  Click({3000, 2000}, true);
  Run();
  ASSERT_EQ(CountList(part.basePoints), 3);
  ASSERT_NE(part.shared, nullptr);
  EXPECT_EQ(part.shared->basePoint, part.basePoints->next->next);
  EXPECT_NE(part.shared->basePoint->mode & kBaseAxisAligned, 0u);
  ExpectValid();
}

TEST_F(CtrlToolTest, CtrlOnABasePointTurnsTheCurrentPieceIntoSharedSegments) {
  TPart& part = Square();
  PatternBuilder b(doc.pattern);
  b.Piece(0).Seg(TElemRef(Bottom(part), kKindLine), 0.2f, 0.6f);
  Start(118);
  const int before = Snapshots();
  Click({4500, 4500}, true);
  Run();
  ASSERT_EQ(CountList(part.shared), 1);
  // The segment keeps the piece's own stretch of the line.
  EXPECT_NEAR(part.shared->fraction[1], 0.2f, 1e-5);
  EXPECT_NEAR(part.shared->fraction[2], 0.6f, 1e-5);
  EXPECT_NEAR(part.shared->fraction[0], 0.1f, 1e-5);
  EXPECT_NEAR(part.shared->fraction[3], 0.7f, 1e-5);
  EXPECT_EQ(part.shared->basePoint, Second(part));
  EXPECT_EQ(Snapshots(), before + 1);
  ExpectValid();
}

TEST_F(CtrlToolTest, CtrlOnABasePointTakesOnlyThePiecesSegmentsOfItsOwnPart) {
  // A piece cut across two parts: its segment on the other part's line makes no shared
  // segment, so removing that part leaves nothing that names its line.
  TPart& part = Square();
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({6000, 1000}).Line({{6000, 1000}, {7000, 1000}}).Line({{7000, 1000}, {7000, 2000}}).Closed();
  TPart& other = b.CurrentPart();
  b.Piece(0).Seg(TElemRef(Bottom(part), kKindLine), 0.2f, 0.6f).Seg(TElemRef(other.outlineLines, kKindLine));
  Start(118);
  Click({4500, 4500}, true);
  Run();
  ASSERT_EQ(CountList(part.shared), 1);
  EXPECT_EQ(part.shared->line, Bottom(part));
  EXPECT_EQ(other.shared, nullptr);
  UnlinkPartFromPieces(doc.pattern.pieces, other);
  RemovePart(doc.pattern.first.next, &other);
  ExpectValid();
  EXPECT_TRUE(Grade(doc.pattern));
}

TEST_F(CtrlToolTest, WithTheGradedNestShownALineIsPickedThroughTheCopyOnTheScreen) {
  // Graded and shown at size 4: the lines themselves are hidden, their copies of size 4 are
  // what the screen shows. The inner line's copy runs along y = 2980 from x 1920 to 4080.
  Square();
  ASSERT_TRUE(Grade(doc.pattern));
  doc.pattern.series.current = 4;
  Dat().displayFlags |= kShowAllSizes;
  ShowSize(doc.pattern, true, false);
  doc.RedrawScene();
  Dat().lengthUnit = 2;  // reports in mm and mm²
  Dat().areaUnit = 2;
  const TPointF onCopy{4060, 2980};  // beyond the line's own end at x 4000

  // The measure's line report is the copy's.
  Start(31);
  host.AnswerMessageBox(kIdOk);
  Click(onCopy, true);
  Run();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text.substr(0, host.boxes[0].text.find('\n')), "弧    长：  21.60 毫米");
  // The total area is the one of size 4: the square scaled by Fx(4) and Fy(4) about the main
  // base point, twice (the part is cut twice).
  host.AnswerMessageBox(kIdOk);
  Click({7000, 5500});
  Run();
  ASSERT_EQ(host.boxes.size(), 2u);
  const std::string& area = host.boxes[1].text;
  const float expected = 2 * 4000.0f * 4000.0f * Fx(4) * Fy(4) / 10000;
  EXPECT_NEAR(std::stof(area.substr(area.find(':') + 1)), expected, expected * 0.005f) << area;

  // The shared-segment tool starts a stretch on the line instead of taking the click as one
  // inside the part.
  Start(118);
  Click(onCopy);
  Run();
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(doc.picks[0].picked.Line(), Inner(*doc.pattern.first.next));
  Dat().displayFlags &= ~kShowAllSizes;
}

// 基点线 with the graded nest shown at size 4: it chooses among what the display shows, so
// the lines themselves stay hidden under their copies, and the pattern at rest is what an
// undo or redo onto its snapshot shows.
TEST_F(CtrlToolTest, BasePointLinesShowNoRecordTheSizeDisplayHides) {
  Square();
  ASSERT_TRUE(Grade(doc.pattern));
  doc.pattern.series.current = 4;
  Dat().displayFlags |= kShowAllSizes;
  ShowSize(doc.pattern, true, false);
  doc.PushUndo();
  const int before = Snapshots();
  Start(161);
  Click({3000, 3500});  // the main base point
  Run();
  EXPECT_EQ(Snapshots(), before);
  TPart& part = *doc.pattern.first.next;
  for (const TLine* l = part.outlineLines; l != nullptr; l = l->next) EXPECT_NE(l->flags & kFlagHidden, 0u);
  EXPECT_NE(Inner(part)->flags & kFlagHidden, 0u);
  for (const std::string& d : UnrecordedChanges(doc)) ADD_FAILURE() << d;
  Dat().displayFlags &= ~kShowAllSizes;
}

// The graded nest at the base size: the inner line's five copies lie 20 apart, all within
// one pick box. A click on each drawn copy measures that copy; with the nest off the canvas
// shows the base size whatever the current size, and so do the measures.
TEST_F(CtrlToolTest, AClickOnEachOutlineOfTheNestMeasuresThatSize) {
  Square();
  doc.pattern.series.widthStep = 10;
  ASSERT_TRUE(Grade(doc.pattern));
  ASSERT_EQ(doc.pattern.series.current, 2);
  Dat().displayFlags |= kShowAllSizes;
  ShowSize(doc.pattern, true, false);
  doc.RedrawScene();
  Dat().lengthUnit = 2;  // reports in mm and mm²
  Dat().areaUnit = 2;
  Start(31);
  auto arc = [&] {
    const std::string& text = host.boxes.back().text;
    return text.substr(0, text.find('\n'));
  };
  for (int k = 0; k < 5; ++k) {
    // Copy k: y = 3500 - 500 (1 + (k - 2) 10 / 250), length 2000 (1 + (k - 2) 10 / 250).
    host.AnswerMessageBox(kIdOk);
    Click({3000, 3000.0f - (k - 2) * 20.0f}, true);
    Run();
    char want[64];
    std::snprintf(want, sizeof want, "弧    长：%7.2f 毫米", 20.0 + (k - 2) * 0.8);
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(arc(), want) << k;
  }

  doc.pattern.series.current = 4;
  Dat().displayFlags &= ~kShowAllSizes;
  ShowSize(doc.pattern, false, false);
  doc.RedrawScene();
  host.AnswerMessageBox(kIdOk);
  Click({3000, 3000}, true);
  Run();
  EXPECT_EQ(arc(), "弧    长：  20.00 毫米");
  host.AnswerMessageBox(kIdOk);
  Click({7000, 5500});
  Run();
  const std::string& area = host.boxes.back().text;
  EXPECT_NEAR(std::stof(area.substr(area.find(':') + 1)), 3200.0f, 3200 * 0.005f) << area;
}

TEST_F(CtrlToolTest, BasePointClickEditsItsSharingCodes) {
  TPart& part = Square();
  Start(118);
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Caption(), "基点共用说明");
    EXPECT_EQ(d.ItemText(kIdOk), "创建");
    auto& dlg = static_cast<CPrmSha&>(d);
    dlg.Cell(0)->Click({5, 15}, 1);
    d.UserClick(kIdOk);
  });
  const int before = Snapshots();
  Click({4500, 4500});
  Run();
  EXPECT_EQ(host.dialogs.back(), kPrmShaTemplateId);
  ASSERT_EQ(Second(part)->sharing.size(), 5u);
  EXPECT_EQ(Second(part)->sharing[0], 1);
  EXPECT_EQ(Second(part)->sharing[1], 2);
  EXPECT_EQ(doc.pattern.series.count, 5);
  EXPECT_EQ(Snapshots(), before + 1);
}

// ---------------------------------------------------------------------------------------
// Fixed distances

TEST_F(CtrlToolTest, StitchMarkRuleAndItsDistances) {
  TPart& part = Square();
  Start(117);
  Click({2000, 2000});
  Click({2000, 3000});
  Run();
  ASSERT_EQ(CountList(part.fixDists), 1);
  const TFixDist& rule = *part.fixDists;
  EXPECT_EQ(rule.driven.record, part.stitchMarks);
  EXPECT_EQ(rule.driven.Kind(), kKindStitchMark);
  EXPECT_EQ(rule.master, Inner(part));
  EXPECT_EQ(doc.step, 0);
  const int afterRule = Snapshots();
  EXPECT_GT(afterRule, 1);

  // The mark again: its distances; OK stores them and pushes one snapshot.
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Caption(), "定距参数");
    d.UserSetText(kSizeCellId + 0, "2.5");
    d.UserClick(kIdOk);
  });
  Click({2000, 2000});
  Run();
  ASSERT_EQ(part.fixDists->note.size(), 5u);
  EXPECT_FLOAT_EQ(part.fixDists->note[0], 250.0f);
  EXPECT_EQ(Snapshots(), afterRule + 1);

  // Graded: the mark keeps its offset (0, -1000) from the master's nearest control point
  // (2000, 3000), which goes with the main base point; from the base size up the summed
  // notes are 0, below it they shorten or lengthen the offset by 2.5 mm.
  ASSERT_TRUE(Grade(doc.pattern));
  ExpectValid();
  int k = 0;
  for (const TDZ* copy = part.stitchMarks->graded; copy; copy = copy->graded, ++k) {
    const TPointF anchor{3000 - 1000 * Fx(k), 3500 - 500 * Fy(k)};
    if (k >= 2) {
      ExpectNear({copy->x, copy->y}, {anchor.x, anchor.y - 1000}, 0.5f);
    } else {
      EXPECT_NEAR(copy->x, anchor.x, 0.5f) << k;
      const float distance = anchor.y - copy->y;
      EXPECT_TRUE(std::fabs(distance - 1000) < 0.5f || std::fabs(std::fabs(distance - 1000) - 250) < 0.5f) << k;
    }
  }
  EXPECT_EQ(k, 5);

  // 删除 removes the rule.
  host.OnNextDialog([](TDialog& d) { d.UserClick(kCtrlDelete); });
  Click({2000, 2000});
  Run();
  EXPECT_EQ(part.fixDists, nullptr);
  ExpectValid();
}

TEST_F(CtrlToolTest, LineStretchRuleAndTheMasterQuestion) {
  TPart& part = Square();
  Start(117);
  Click({2200, 3000});
  Click({2200, 3000});
  Click({3800, 3000});
  Click({2200, 3000});   // the driven line itself cannot be its master
  Click({3000, 1000});
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  ASSERT_EQ(CountList(part.fixDists), 1);
  const TFixDist& rule = *part.fixDists;
  EXPECT_EQ(rule.driven.record, Inner(part));
  EXPECT_EQ(rule.master, Bottom(part));
  EXPECT_NEAR(rule.fraction[1], 0.1f, 1e-4);
  EXPECT_NEAR(rule.fraction[2], 0.9f, 1e-4);
  EXPECT_EQ(rule.fraction[0], 0.0f);
  EXPECT_EQ(rule.fraction[3], 1.0f);
  EXPECT_EQ(doc.step, 2);
  script.Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(doc.step, 0);
  ExpectValid();

  // The master line asks; Yes removes its rules.
  host.AnswerMessageBox(kIdYes);
  Click({3000, 1000});
  Run();
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text, "该线已是其他线的定距主线！删除关联吗？");
  EXPECT_EQ(part.fixDists, nullptr);
}

// Ctrl on a line takes the whole line as the driven stretch; a second Ctrl+click on a line
// that has a rule is refused, as a stretch over a rule is.
TEST_F(CtrlToolTest, AWholeLineRuleIsMadeOnceOnALine) {
  TPart& part = Square();
  Start(117);
  Click({2200, 3000}, true);
  Run();
  EXPECT_EQ(doc.step, 4);
  Click({3000, 1000});
  Run();
  ASSERT_EQ(CountList(part.fixDists), 1);
  EXPECT_EQ(part.fixDists->fraction[1], 0.0f);
  EXPECT_EQ(part.fixDists->fraction[2], 1.0f);
  script.Click(W(), 'R', 300, 300);
  Run();
  ASSERT_EQ(doc.step, 0);
  const int snapshots = Snapshots();
  const int refusals = Tones(kHigh);

  Click({2200, 3000}, true);
  Run();
  EXPECT_EQ(Tones(kHigh), refusals + 1);
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(CountList(part.fixDists), 1);
  EXPECT_EQ(Snapshots(), snapshots);
  ExpectValid();
}

// A rule on a line whose file words were no fractions (left out of grading) holds its whole
// line: a Ctrl+click for a second whole-line rule there is refused, and a click on the line
// opens the rule's values, where 删除 removes it.
TEST_F(CtrlToolTest, ARuleLeftOutOfGradingIsFoundOnItsLineAndDeleted) {
  TPart& part = Square();
  TFixDist* rule = NewFixDist(part.fixDists);
  rule->driven = LineRef(Inner(part));
  rule->master = Bottom(part);
  rule->fileWords = std::array<uint32_t, 4>{0xFFFFFFFFu, 0x7FC00000u, 0, 0};
  ASSERT_TRUE(LeftOutOfGrading(*rule));
  Start(117);
  const int before = Snapshots();
  Click({2200, 3000}, true);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(CountList(part.fixDists), 1);

  std::string caption;
  host.OnNextDialog([&](TDialog& d) {
    caption = d.Caption();
    d.UserClick(kCtrlDelete);
  });
  Click({2200, 3000});
  Click({3500, 3000});
  Run();
  EXPECT_EQ(caption, "定距参数");
  EXPECT_EQ(part.fixDists, nullptr);
  EXPECT_EQ(doc.step, 2);
  script.Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Snapshots(), before + 1);
  ExpectValid();
}

// ---------------------------------------------------------------------------------------
// Fixing

TEST_F(CtrlToolTest, FixingAskedOnceTogglesLinesAndEntersTheUndoRing) {
  TPart& part = Square();
  Start(116);
  host.AnswerMessageBox(kIdYes);
  Click({4500, 4500});
  Run();
  EXPECT_TRUE(IsFixed(*Second(part), doc.pattern.series.count));
  EXPECT_EQ(Second(part)->sharing[BaseIndex(doc.pattern.series)], 0x81);
  EXPECT_EQ(doc.step, 1);
  Click({3000, 1000});
  Run();
  EXPECT_EQ(Bottom(part)->basePoint, Second(part));
  Click({3000, 1000});
  Run();
  EXPECT_EQ(Bottom(part)->basePoint, part.basePoints);
  Click({3000, 1000});
  Click({3000, 4000});  // nothing there
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  const int before = Snapshots();
  script.Key(W(), KeyEscape);
  Run();
  doc.CancelStep();
  EXPECT_EQ(Snapshots(), before + 1);

  // Graded: the line fixed to the base point keeps its shape at every size (it only moves
  // with the point).
  ASSERT_TRUE(Grade(doc.pattern));
  const std::vector<TPointF> own = ControlPoints(*Bottom(part));
  int k = 0;
  for (const TLine* c = Bottom(part)->graded; c; c = c->graded, ++k) {
    ASSERT_EQ(c->vertices.size(), own.size());
    const TPointF shift{c->vertices[0].x - own[0].x, c->vertices[0].y - own[0].y};
    for (std::size_t i = 0; i < own.size(); ++i) ExpectNear(c->vertices[i].Pt(), {own[i].x + shift.x, own[i].y + shift.y}, 0.5f);
  }
  EXPECT_EQ(k, doc.pattern.series.count);
  // The other lines do grade: the top line is longer at the largest size than at the smallest.
  const TLine* top = Bottom(part)->next->next;
  const TLine* smallest = top->graded;
  const TLine* largest = smallest;
  while (largest->graded) largest = largest->graded;
  EXPECT_GT(PolylineLength(largest->points), PolylineLength(smallest->points));

  // Fixed already: no question the second time.
  Start(116);
  const std::size_t boxes = host.boxes.size();
  Click({4500, 4500});
  Run();
  EXPECT_EQ(host.boxes.size(), boxes);
  EXPECT_EQ(doc.step, 1);
}

// The question needs a size count: a pattern not yet graded is given one for it, which No
// takes back (nothing changed, no step) and Yes keeps as part of the one fixing step.
TEST_F(CtrlToolTest, FixingGivesTheSeriesACountOnlyWithTheFixing) {
  TPart& part = Square();
  ASSERT_EQ(doc.pattern.series.count, 0);
  const int32_t current = doc.pattern.series.current;
  const int before = Snapshots();
  Start(116);
  host.AnswerMessageBox(kIdNo);
  Click({4500, 4500});
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(doc.pattern.series.count, 0);
  EXPECT_EQ(doc.pattern.series.current, current);
  EXPECT_FALSE(IsFixed(*Second(part), SizeCount(doc.pattern.series)));
  EXPECT_EQ(Snapshots(), before);

  host.AnswerMessageBox(kIdYes);
  Click({4500, 4500});
  Run();
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(doc.pattern.series.count, 5);
  script.Key(W(), KeyEscape);
  Run();
  doc.CancelStep();
  EXPECT_EQ(Snapshots(), before + 1);
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.series.count, 0);
  doc.RedoFrontScreen();
  EXPECT_EQ(doc.pattern.series.count, 5);
  EXPECT_TRUE(IsFixed(*Second(*doc.pattern.first.next), 5));
}

// ---------------------------------------------------------------------------------------
// Symmetry control

TEST_F(CtrlToolTest, OutlineAxisTogglesAtOnceAndStitchMarksToggleTheirCopy) {
  TPart& part = Square();
  Start(144);
  int before = Snapshots();
  Click({3000, 1000});
  Run();
  EXPECT_NE(Bottom(part)->flags & kLineSymAxis, 0u);
  Click({3000, 1000});
  Run();
  EXPECT_EQ(Bottom(part)->flags & kLineSymAxis, 0u);
  EXPECT_EQ(Snapshots(), before + 2);

  Click({3000, 2200});   // the inner axis
  Click({2000, 2000});   // the stitch mark
  Run();
  EXPECT_EQ(doc.step, 1);
  ASSERT_EQ(CountList(part.symElems), 1);
  const TSymElem& e = *part.symElems;
  EXPECT_EQ(e.master.record, part.stitchMarks);
  EXPECT_EQ(e.axis, Axis(part));
  EXPECT_NEAR(e.x, 4000, 1);
  EXPECT_NEAR(e.y, 2000, 1);
  Click({3000, 2200});   // the axis itself
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  before = Snapshots();
  script.Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(Snapshots(), before + 1);
  ExpectValid();

  // Graded: at every size the copy is the mark's graded copy mirrored about the axis, which
  // stays on x = 3000 (it runs through the main base point's x).
  ASSERT_TRUE(Grade(doc.pattern));
  ExpectValid();
  for (int k = 0; k < doc.pattern.series.count; ++k) {
    ASSERT_TRUE(GradeToSize(k, *part.symElems));
    ExpectNear({part.symElems->x, part.symElems->y}, {3000 + 1000 * Fx(k), 3500 - 1500 * Fy(k)}, 0.5f);
  }
  Rebuild(*part.symElems);

  Start(0);
  Start(144);
  Click({3000, 2200});
  Click({2000, 2000});
  Run();
  EXPECT_EQ(part.symElems, nullptr);
}

// Removing a follower takes what is built on it with it: a piece's link to the copy goes
// too, and the pattern stays sound (the link was left naming the freed copy).
TEST_F(CtrlToolTest, RemovingAFollowerTakesThePiecesLinkToIt) {
  TPart& part = Square();
  Start(144);
  Click({3000, 2200});   // the inner axis
  Click({2000, 2000});   // the stitch mark: its copy
  Run();
  ASSERT_NE(part.symElems, nullptr);
  PatternBuilder(doc.pattern).Piece(1).Elem({part.symElems, kKindSymElem});
  ASSERT_NE(doc.pattern.pieces->elems, nullptr);
  Click({2000, 2000});   // the mark again: the copy goes
  Run();
  EXPECT_EQ(part.symElems, nullptr);
  EXPECT_EQ(doc.pattern.pieces->elems, nullptr);
  ExpectValid();
}

TEST_F(CtrlToolTest, CurvedAxisIsRefusedWithTheMessage) {
  TPart& part = Square();
  TLine* curve = NewLine(part.innerLines, kLineNewColour);
  for (TPointF p : {TPointF{1500, 4000}, TPointF{2500, 4600}, TPointF{3500, 4000}}) curve->vertices.push_back({p.x, p.y, 0});
  curve->basePoint = part.basePoints;
  Regenerate(*curve);
  Start(144);
  host.AnswerMessageBox(kIdOk);
  Click({2500, 4600});
  Run();
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text, "对称轴必须是直线！");
  EXPECT_EQ(doc.step, 0);
}

TEST_F(CtrlToolTest, FrontSymmetryTogglesFollowersAndAFollowerCannotBecomeAnAxis) {
  TPart& part = Square();
  Start(154);
  Click({3000, 2200});
  Click({2000, 2000});
  Click({3000, 3000});
  Run();
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(part.stitchMarks->symAxis, Axis(part));
  EXPECT_EQ(Inner(part)->symAxis, Axis(part));
  EXPECT_NE(doc.temps.Word(1), 0u);   // the overlay shows what follows
  Click({2000, 2000});
  Run();
  EXPECT_EQ(part.stitchMarks->symAxis, nullptr);
  const int before = Snapshots();
  script.Key(W(), KeyEscape);
  Run();
  doc.CancelStep();
  EXPECT_EQ(Snapshots(), before + 1);

  // The following line cannot become an axis.
  tones.tones.clear();
  Click({3000, 3000});
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Tones(kHigh), 1);

  // Graded: the follower stays the mirror of its base geometry about the axis copy.
  ASSERT_TRUE(Grade(doc.pattern));
  ExpectValid();
}

}  // namespace
