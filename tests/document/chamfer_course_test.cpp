// A chamfer made with 倒角 at a corner of a part drawn with the input tools, turned into a real
// rounded corner by 截角 (or by 转实线 in its dialog): the two lines it joined keep their drawn
// course over the whole stretch they keep, at the base size and at every size graded at real
// steps, through undo, redo and a reopen; where no fit can keep it the edit is refused with
// the tone and the word, the pattern as it was.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "model/copy.h"
#include "model/line.h"
#include "model/series.h"
#include "resources/attrdialogs.h"
#include "tests/document/closed_line_fixture.h"
#include "tests/support/compare.h"
#include "tests/support/course.h"

namespace {

// How far a kept stretch may lie off the drawn course: 0.1 mm.
constexpr float kHeld = 10.0f;

// How the part is drawn: a square (10, 10) to (50, 50) mm whose bottom edge is clicked through
// points sagging 8.5 mm with 曲线 of a curve type or with 直线 (-1), the other edges 直线; or the
// same square with 矩形 (-2).
struct TDrawn {
  const char* name;
  int bottom;
};
const TDrawn kDrawn[] = {{"曲线 type 0", 0}, {"曲线 type 1", 1}, {"曲线 type 2", 2}, {"直线", -1}, {"矩形", -2}};

// How far the line lies off the old course over the stretch it keeps (between the places of
// the old course nearest its ends), either way, or its nearer end from the old course's end
// (the one away from the corner), whichever is more. Aligned: the least of that with the line
// moved by either end onto the old course's.
float KeptOff(const std::vector<TPointF>& line, const std::vector<TPointF>& old, bool align = false) {
  if (line.size() < 2 || old.size() < 2) return 1e30f;
  if (align) {
    float off = 1e30f;
    for (bool front : {false, true}) {
      const TPointF d = front ? TPointF{old.front().x - line.front().x, old.front().y - line.front().y}
                              : TPointF{old.back().x - line.back().x, old.back().y - line.back().y};
      std::vector<TPointF> moved = line;
      for (TPointF& p : moved) p = {p.x + d.x, p.y + d.y};
      off = std::min(off, KeptOff(moved, old));
    }
    return off;
  }
  TPointF a = line.front(), b = line.back();
  float from = ArcLengthAtNearest(a, old), to = ArcLengthAtNearest(b, old);
  if (from > to) std::swap(from, to);
  std::vector<TPointF> stretch;
  if (SubPolyline(from, to, stretch, old) < 2) return 1e30f;
  const float reach = std::min(Distance(line.front(), old.front()), Distance(line.back(), old.back()));
  return std::max({FarthestOff(line, stretch), FarthestOff(stretch, line), reach});
}

class ChamferCourseTest : public ClosedLineFixture {
 protected:
  void SetUp() override {
    ClosedLineFixture::SetUp();
    savedRadius_ = Dat().chamferRadius;
    Dat().chamferRadius = 800;
  }
  void TearDown() override {
    Dat().chamferRadius = savedRadius_;
    ReleaseKeys();
    ClosedLineFixture::TearDown();
  }
  // The part drawn on an empty drawing; null unless it has its four outline lines.
  TPart* Draw(const TDrawn& drawn) {
    ClearDrawing();
    if (drawn.bottom == -2) {
      Start(9);
      ClickAt({1000, 1000});
      ClickAt({5000, 5000});
      Run();
    } else {
      Start(1);
      Dat().inputKind = drawn.bottom >= 0 ? 0 : 1;
      Dat().traceCurveType = std::max(drawn.bottom, 0);
      for (TPointF p : {TPointF{1000, 1000}, TPointF{1500, 300}, TPointF{3000, 150}, TPointF{4500, 300}}) ClickAt(p);
      // The bottom edge ends at the bottom right corner (Shift), a 直线 edge at each corner after it.
      ClickAt({5000, 1000}, KeyStateShift);
      Run();
      Dat().inputKind = 1;
      for (TPointF p : {TPointF{5000, 5000}, TPointF{1000, 5000}, TPointF{1000, 1000}}) ClickAt(p, KeyStateShift);
      RightClickAt({1000, 1000});
      Run();
    }
    doc.SetTool(0);
    TPart* part = OnlyPart();
    return part != nullptr && Count(part->outlineLines) == 4 ? part : nullptr;
  }
  // 倒角 with Ctrl on the outline line at the point, near the corner it rounds.
  void Chamfer(TPointF at) {
    Start(122);
    ClickAt(at, KeyStateCtrl);
    Run();
    doc.SetTool(0);
  }
  // The chamfer turned into lines: by 截角 clicked on its arc, or by 倒角 clicked on it and 转实线 in
  // its dialog.
  void Dissolve(const TChamfer& chamfer, bool byDialog) {
    const TPointF on = chamfer.points[chamfer.points.size() / 2];
    if (byDialog) {
      Start(122);
      host.OnNextDialog([](TDialog& d) { d.UserClick(kCobAtrToLines); });
    } else {
      Start(105);
    }
    ClickAt(on);
    Run();
    doc.SetTool(0);
  }
  // The rendered courses of the part's outline lines, in order: their own, or (k >= 0) those of
  // their graded copies at size k.
  std::vector<std::vector<TPointF>> Courses(int k = -1) {
    std::vector<std::vector<TPointF>> out;
    if (OnlyPart() == nullptr) return out;
    for (const TLine* l = OnlyPart()->outlineLines; l != nullptr; l = l->next) {
      const TLine* copy = l;
      for (int i = 0; i <= k && copy != nullptr; ++i) copy = copy->graded;
      EXPECT_NE(copy, nullptr) << "size " << k;
      out.push_back(copy != nullptr ? copy->points : std::vector<TPointF>{});
    }
    return out;
  }
  std::vector<std::vector<std::vector<TPointF>>> GradedCourses() {
    std::vector<std::vector<std::vector<TPointF>>> out;
    for (int k = 0; k < SizeCount(doc.pattern.series); ++k) out.push_back(Courses(k));
    return out;
  }

  // The part's one chamfer, on the part graded at real steps, turned into lines by 截角 (or
  // 转实线): one undo step; its two lines keep their course (at every size once graded again),
  // and undo, redo and a reopen keep that. The worst distance off is noted.
  void ExpectDissolvedOnCourse(bool byDialog, float& worst) {
    TPart* part = OnlyPart();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(Count(part->chamfers), 1);
    GradeAtRealSteps();
    const std::vector<std::vector<TPointF>> old = Courses();
    const std::vector<std::vector<std::vector<TPointF>>> oldSizes = GradedCourses();
    const TLine* a = part->chamfers->first.Line();
    const TLine* b = part->chamfers->second.Line();
    const int ia = IndexInList(part->outlineLines, a), ib = IndexInList(part->outlineLines, b);
    const int n = Count(part->outlineLines);
    TPattern before;
    CopyFrom(before, doc.pattern);
    const int snapshots = Snapshots();
    Dissolve(*part->chamfers, byDialog);
    EXPECT_TRUE(tones.tones.empty());
    EXPECT_EQ(Snapshots(), snapshots + 1);
    part = OnlyPart();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->chamfers, nullptr);
    ASSERT_EQ(Count(part->outlineLines), n + 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    // The lines by their places in the outline: the arc comes in after the first of them
    // in the outline's order.
    const int arc = std::abs(ia - ib) == 1 ? std::max(ia, ib) : n;
    // A graded size of the cut part may stand apart from the same size of the whole part
    // (grading places the part by its own shape): there the line is measured moved by its
    // far end onto the old line's.
    auto kept = [&](const std::vector<std::vector<TPointF>>& now, const std::vector<std::vector<TPointF>>& was,
                    const char* when, bool graded = false) {
      SCOPED_TRACE(when);
      ASSERT_EQ(now.size(), static_cast<std::size_t>(n + 1));
      for (int i : {ia, ib}) {
        const int at = i < arc ? i : i + 1;
        const float off = KeptOff(now[static_cast<std::size_t>(at)], was[static_cast<std::size_t>(i)], graded);
        worst = std::max(worst, off);
        EXPECT_LT(off, kHeld) << "line " << i;
        // The stretch from the corner to the tangent point is cut away.
        EXPECT_LT(PolylineLength(now[static_cast<std::size_t>(at)]),
                  PolylineLength(was[static_cast<std::size_t>(i)]) - 100.0f);
      }
    };
    const std::vector<std::vector<TPointF>> after = Courses();
    kept(after, old, "cut");
    TPattern made;
    CopyFrom(made, doc.pattern);
    doc.UndoFrontScreen();
    EXPECT_TRUE(PatternsEqual(before, doc.pattern, {false, true})) << "undone";
    doc.RedoFrontScreen();
    EXPECT_TRUE(PatternsEqual(made, doc.pattern, {false, true})) << "redone";
    Clear(before);
    Clear(made);
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    kept(Courses(), old, "reopened");
    GradeAtRealSteps();
    const std::vector<std::vector<std::vector<TPointF>>> sizes = GradedCourses();
    ASSERT_EQ(sizes.size(), oldSizes.size());
    for (std::size_t k = 0; k < sizes.size(); ++k)
      kept(sizes[k], oldSizes[k], ("size " + std::to_string(k)).c_str(), true);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }

 private:
  float savedRadius_ = 0;
};

// 倒角 at the bottom-left and at the bottom-right corner, dissolved by 截角 and by the dialog, on
// the graded part: the two lines keep their drawn course (at every size once graded again),
// the arc lies between them, one undo step; undo, redo and a reopen keep it.
TEST_F(ChamferCourseTest, DissolvingAChamferKeepsTheDrawnCourseOfBothLines) {
  float worst = 0.0f;
  for (const TDrawn& drawn : kDrawn) {
    for (bool right : {false, true}) {
      for (bool byDialog : {false, true}) {
        SCOPED_TRACE(testing::Message() << drawn.name << (right ? ", bottom right" : ", bottom left")
                                        << (byDialog ? ", 转实线" : ", 截角"));
        TPart* part = Draw(drawn);
        ASSERT_NE(part, nullptr);
        // The bottom edge and the side edge at the corner.
        const TLine* edge = part->outlineLines;
        while (edge != nullptr && !(edge->points.front().y < 1100 && edge->points.back().y < 1100)) edge = edge->next;
        ASSERT_NE(edge, nullptr);
        float y = right ? 4700.0f : 1300.0f;
        InterpolateYAtX(edge->points, y);
        Chamfer({right ? 4700.0f : 1300.0f, y});
        ASSERT_EQ(Count(part->chamfers), 1);
        ASSERT_TRUE(part->chamfers->first.Line() == edge || part->chamfers->second.Line() == edge);
        ASSERT_NO_FATAL_FAILURE(ExpectDissolvedOnCourse(byDialog, worst));
      }
    }
  }
  RecordProperty("worst_off_mm", std::to_string(worst / 100));
}

// An 18.6 m part whose top edge is a 曲线 of each type over a half vamp scaled 80 times, a
// 0.5 m chamfer at its start: 截角 on the chamfer (or 转实线) either keeps both lines on their
// course within 0.1 mm as one undo step, or is refused with the tone and the word, the pattern
// and the undo ring as they were.
TEST_F(ChamferCourseTest, DissolvingAChamferOnALineOfMetresKeepsItsCourseOrIsRefused) {
  constexpr float kUnits = 2500;  // world units to a pixel
  const TPointF kStart{50000, 600000};
  auto click = [&](TPointF p, char button = 'L', uint32_t keys = 0) {
    script.Click(W(), button, static_cast<int>(std::lround(p.x / kUnits)),
                 static_cast<int>(std::lround(kHeight - p.y / kUnits)), keys);
  };
  Dat().chamferRadius = 50000;
  int refused = 0;
  for (int type : {0, 1, 2}) {
    for (bool byDialog : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << type << (byDialog ? ", 转实线" : ", 截角"));
      ClearDrawing();
      doc.view.scale = 1 / kUnits;
      doc.view.fitScale = 1 / kUnits;
      doc.SetOrigin({0, kHeight});
      const std::vector<TPointF> vamp = {{0, 0},        {2500, 3100},  {6200, 5200},  {10500, 6100},
                                         {14800, 5900}, {18600, 4700}, {21600, 2600}, {23300, 0}};
      Start(1);
      Dat().inputKind = 0;
      Dat().traceCurveType = type;
      for (std::size_t i = 0; i < vamp.size(); ++i)
        click({kStart.x + vamp[i].x * 80, kStart.y + vamp[i].y * 80}, 'L', i + 1 == vamp.size() ? KeyStateShift : 0u);
      Run();
      Dat().inputKind = 1;
      click({kStart.x + 23300 * 80, 100000}, 'L', KeyStateShift);
      click({kStart.x, 100000}, 'L', KeyStateShift);
      click(kStart, 'L', KeyStateShift);
      click(kStart, 'R');
      Run();
      doc.SetTool(0);
      TPart* part = OnlyPart();
      ASSERT_NE(part, nullptr);
      ASSERT_EQ(Count(part->outlineLines), 4);
      const TLine* curve = part->outlineLines;
      ASSERT_EQ(curve->CurveType(), static_cast<uint32_t>(type));
      Start(122);
      click(curve->points[3], 'L', KeyStateCtrl);
      Run();
      doc.SetTool(0);
      ASSERT_EQ(Count(part->chamfers), 1);
      const std::vector<std::vector<TPointF>> old = Courses();
      TPattern before;
      CopyFrom(before, doc.pattern);
      const int snapshots = Snapshots();
      shell.panes.clear();
      if (byDialog) {
        Start(122);
        host.OnNextDialog([](TDialog& d) { d.UserClick(kCobAtrToLines); });
      } else {
        Start(105);
      }
      click(part->chamfers->points[part->chamfers->points.size() / 2]);
      Run();
      doc.SetTool(0);
      part = OnlyPart();
      ASSERT_NE(part, nullptr);
      if (part->chamfers == nullptr) {
        EXPECT_TRUE(tones.tones.empty());
        EXPECT_EQ(Snapshots(), snapshots + 1);
        const std::vector<std::vector<TPointF>> now = Courses();
        ASSERT_EQ(now.size(), 5u);
        // The curve at the head, the left edge last, the arc after it.
        const float off = std::max(KeptOff(now[0], old[0]), KeptOff(now[3], old[3]));
        EXPECT_LT(off, kHeld);
      } else {
        ++refused;
        EXPECT_EQ(ToneCount(tones, kHigh), 1);
        ASSERT_FALSE(shell.Pane(3).empty());
        EXPECT_NE(shell.Pane(3).back().find("无法保持原线形"), std::string::npos);
        EXPECT_TRUE(PatternsEqual(before, doc.pattern, {false, true}));
        EXPECT_EQ(Snapshots(), snapshots);
      }
      Clear(before);
      tones.tones.clear();
      EXPECT_TRUE(PatternIsValid(doc.pattern));
    }
  }
  EXPECT_GT(refused, 0);
}

// The 40 mm octagon drawn as one closed line with 曲线 of each curve type (either way round),
// broken by 打断 through its start node and across from it; a 200 mm 倒角 at its start node
// between the two halves, dissolved by 截角 and by 转实线: both halves keep the drawn course of the closed
// line, through undo, redo, a reopen and grading.
TEST_F(ChamferCourseTest, DissolvingAChamferOnAClosedCurveBrokenThroughItsStartKeepsItsCourse) {
  Dat().chamferRadius = 20000;  // the halves meet smoothly: a wide round cuts some 9 mm off each
  float worst = 0.0f;
  for (int type : {0, 1, 2}) {
    for (bool reversed : {false, true}) {
      for (bool byDialog : {false, true}) {
        SCOPED_TRACE(testing::Message() << "type " << type << (reversed ? ", clockwise" : "")
                                        << (byDialog ? ", 转实线" : ", 截角"));
        ClearDrawing();
        TPart* part = DrawClosed(kClosedDrawings[type], reversed);
        ASSERT_NE(part, nullptr);
        const std::vector<TPointF> drawn = part->outlineLines->points;
        for (float x : {1000.0f, 5000.0f}) {
          Start(27);
          script.Drag(W(), 'L', Px({x - 300, 3000}), Px({x + 300, 3000}), 6);
          Run();
          doc.SetTool(0);
        }
        part = OnlyPart();
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(Count(part->outlineLines), 2);
        // 倒角 with Ctrl on a half, 10 mm from the start node.
        const TLine* half = part->outlineLines;
        const bool atFront = Distance(half->points.front(), drawn.front()) < Distance(half->points.back(), drawn.front());
        TPointF on = half->points[atFront ? half->points.size() / 8 : half->points.size() * 7 / 8];
        Chamfer(on);
        ASSERT_NO_FATAL_FAILURE(ExpectDissolvedOnCourse(byDialog, worst));
        // Both halves on the course the closed line was drawn with.
        int onDrawn = 0;
        for (const TLine* l = OnlyPart()->outlineLines; l != nullptr; l = l->next) {
          if (PolylineLength(l->points) < 3000.0f) continue;  // the arc
          ++onDrawn;
          const float off = FarthestOff(l->points, drawn);
          worst = std::max(worst, off);
          EXPECT_LT(off, kHeld);
        }
        EXPECT_EQ(onDrawn, 2);
      }
    }
  }
  RecordProperty("worst_off_mm", std::to_string(worst / 100));
}

}  // namespace
