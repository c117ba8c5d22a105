// 等距 on a part drawn as one closed line (曲线 of every curve type, 直线), either way round: a
// drag along the line over its start node copies the stretch the drag went along, forward
// and backward, and 等量扩边 on the first part takes the same stretch; a copy of the whole
// line (Ctrl) and the line offset in place (Shift) keep the spacing all round, at the nodes
// too. Checked across undo, redo, a reopen and grading.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialogs/valuedlgs.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "model/features.h"
#include "resources/rowdialogs.h"
#include "tests/document/closed_line_fixture.h"
#include "tests/support/course.h"
#include "tests/support/validate.h"

namespace {

constexpr float kSpacing = 300.0f;  // 3 mm
constexpr float kReach = 600.0f;    // the drag starts and ends 6 mm from the start node
// How far (0.01 mm) a copy may lie off its spacing.
constexpr float kHeld = 10.0f;

// The arc length of p's foot on the course.
float ArcAt(TPointF p, const std::vector<TPointF>& course) {
  TPointF q = p;
  return ArcLengthAtNearest(q, course);
}

class ClosedLineOffsetTest : public ClosedLineFixture {
 protected:
  // The part drawn, its closed line and its course as drawn.
  void Prepare(const TClosedDrawing& drawn, bool reversed) {
    ClearDrawing();
    part_ = DrawClosed(drawn, reversed);
    ASSERT_NE(part_, nullptr);
    line_ = part_->outlineLines;
    course_ = line_->points;
    length_ = PolylineLength(course_);
    corners_.clear();
    if (drawn.kind == 1) corners_ = *drawn.clicks;
    snapshots_ = Snapshots();
  }
  // The course's point at arc length s (taken round the closing point).
  TPointF At(float s) const {
    s = std::fmod(s + length_, length_);
    int index = 0;
    return PointAtLength(course_, s, index);
  }
  // A press on the line kReach before its start node, moves along it a millimetre at a time
  // over the node, and the release kReach after it (backward: the other way).
  void DragOverStart(bool backward) {
    std::vector<TPointI> path;
    for (float s = -kReach; s <= kReach + 1.0f; s += 100.0f) path.push_back(Px(At(backward ? -s : s)));
    script.Press(W(), 'L', path.front().x, path.front().y);
    for (TPointI p : path) script.Move(W(), p.x, p.y);
    script.Release(W(), 'L', path.back().x, path.back().y);
  }
  // The spacing dialog answered with 3 mm and one copy.
  void AnswerSpacing() {
    host.OnNextDialog([](TDialog& d) {
      auto& e = static_cast<CEliPrm&>(d);
      e.spacing = kSpacing;
      e.count = 1;
      d.EndDialog(kIdOk);
    });
  }
  // The farthest that the line's rendered points (and their middles) lie off the spacing
  // from the course as drawn; about a corner of straight lines the copy's corner lies
  // farther out, as a sharp corner offset does.
  float OffSpacing(const TLine& line) const {
    float off = 0.0f;
    for (std::size_t k = 0; k < line.points.size(); ++k)
      for (TPointF p : {line.points[k], k > 0 ? MidPoint(line.points[k - 1], line.points[k]) : line.points[k]}) {
        const float d = OffCourse(p, course_);
        const bool nearCorner = std::any_of(corners_.begin(), corners_.end(),
                                            [&](TPointF c) { return Distance(p, c) < 2 * kSpacing; });
        off = std::max(off, nearCorner ? std::max(0.0f, kSpacing - d) : std::fabs(d - kSpacing));
      }
    return off;
  }
  // The copy of the dragged stretch: it keeps the spacing, its every point stands over the
  // stretch the drag went along, and its ends over the press and the release.
  void ExpectStretchCopy(const TLine& copy) {
    ASSERT_GE(copy.points.size(), 2u);
    EXPECT_LT(OffSpacing(copy), kHeld);
    float farthest = 0.0f;
    for (TPointF p : copy.points) {
      const float s = ArcAt(p, course_);
      farthest = std::max(farthest, std::min(s, length_ - s));
    }
    EXPECT_LT(farthest, kReach + 50.0f);
    for (TPointF end : {copy.points.front(), copy.points.back()}) {
      const float s = ArcAt(end, course_);
      EXPECT_NEAR(std::min(s, length_ - s), kReach, 50.0f);
    }
    // Over the start node: it stands over both sides of it.
    bool before = false, after = false;
    for (TPointF p : copy.points) {
      const float s = ArcAt(p, course_);
      before |= s > length_ / 2 && s < length_ - kSpacing;
      after |= s < length_ / 2 && s > kSpacing;
    }
    EXPECT_TRUE(before && after);
  }

  TPart* part_ = nullptr;
  TLine* line_ = nullptr;
  std::vector<TPointF> course_;
  float length_ = 0.0f;
  std::vector<TPointF> corners_;  // the corners of straight lines
  int snapshots_ = 0;
};

TEST_F(ClosedLineOffsetTest, ADragOverTheStartNodeCopiesTheStretchDraggedAlong) {
  for (const TClosedDrawing& drawn : kClosedDrawings)
    for (bool reversed : {false, true})
      for (bool backward : {false, true}) {
        SCOPED_TRACE(std::string(drawn.name) + (reversed ? ", clockwise" : ", counter-clockwise") +
                     (backward ? ", dragged backward" : ", dragged forward"));
        ASSERT_NO_FATAL_FAILURE(Prepare(drawn, reversed));
        Start(26);
        AnswerSpacing();
        DragOverStart(backward);
        Run();
        doc.SetTool(0);
        ASSERT_EQ(Count(part_->innerLines), 1);
        ExpectStretchCopy(*part_->innerLines);
        EXPECT_EQ(Snapshots(), snapshots_ + 1);
        EXPECT_TRUE(tones.tones.empty());
        EXPECT_TRUE(PatternIsValid(doc.pattern));
      }
}

TEST_F(ClosedLineOffsetTest, TheCopyOverTheStartNodeHoldsAcrossUndoRedoReopenAndGrading) {
  ASSERT_NO_FATAL_FAILURE(Prepare(kClosedDrawings[1], false));
  Start(26);
  AnswerSpacing();
  DragOverStart(false);
  Run();
  doc.SetTool(0);
  ASSERT_EQ(Count(part_->innerLines), 1);
  doc.UndoFrontScreen();
  ASSERT_NE(doc.pattern.first.next, nullptr);
  EXPECT_EQ(doc.pattern.first.next->innerLines, nullptr);
  doc.RedoFrontScreen();
  ASSERT_NE(doc.pattern.first.next, nullptr);
  ASSERT_EQ(Count(doc.pattern.first.next->innerLines), 1);
  ExpectStretchCopy(*doc.pattern.first.next->innerLines);

  ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
  ASSERT_NE(doc.pattern.first.next, nullptr);
  ASSERT_EQ(Count(doc.pattern.first.next->innerLines), 1);
  ExpectStretchCopy(*doc.pattern.first.next->innerLines);

  GradeAtRealSteps();
  EXPECT_NE(doc.pattern.first.next->innerLines->graded, nullptr);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// 等量扩边 on the first part (layer 3) over the start node of a line closed by 封闭: an allowance over the
// stretch dragged along, one on each side of the closing point.
TEST_F(ClosedLineOffsetTest, AnEqualAllowanceOverTheStartNodeTakesTheStretchDraggedAlong) {
  Dat().currentLayer = 3;
  for (bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "dragged backward" : "dragged forward");
    ClearDrawing();
    Dat().inputKind = 1;
    Start(1);
    for (TPointF c : kClosedSquare) ClickAt(c);
    script.Click(W(), 'R', Px(kClosedSquare.front()).x, Px(kClosedSquare.front()).y);
    Run();
    doc.SetTool(0);
    TPart& part = doc.pattern.first;
    ASSERT_EQ(Count(part.innerLines), 1);
    line_ = part.innerLines;
    // The first part's lines stay open as drawn: 封闭 closes it.
    Start(25);
    ClickAt({3000, 5000});
    Run();
    doc.SetTool(0);
    ASSERT_TRUE(PtEqual(line_->points.front(), line_->points.back()));
    course_ = line_->points;
    length_ = PolylineLength(course_);
    Start(106);
    host.OnNextDialog([](TDialog& d) {
      d.UserSetText(kSideWidth, "3");
      d.UserClick(kIdOk);
    });
    DragOverStart(backward);
    Run();
    doc.SetTool(0);
    ASSERT_EQ(Count(part.seamAllows), 2);
    float covered = 0.0f;
    for (const TSeamAllow* a = part.seamAllows; a != nullptr; a = a->next) {
      EXPECT_EQ(a->line, line_);
      // Each runs from the closing point to the press or the release.
      EXPECT_TRUE(a->from == 0.0f || a->to == 1.0f);
      covered += (a->to - a->from) * length_;
      ASSERT_FALSE(a->points.empty());
      for (TPointF p : a->points) EXPECT_NEAR(OffCourse(p, course_), kSpacing, 1.0f);
    }
    EXPECT_NEAR(covered, 2 * kReach, 20.0f);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
  Dat().currentLayer = 0;
}

// Ctrl copies the whole line and Shift offsets it in place: the copy and the line keep the
// spacing from the course as drawn all round, at the nodes too.
TEST_F(ClosedLineOffsetTest, TheWholeClosedLineOffsetKeepsTheSpacingAtItsNodes) {
  for (const TClosedDrawing& drawn : kClosedDrawings)
    for (bool reversed : {false, true})
      for (uint32_t keys : {KeyStateCtrl, KeyStateShift}) {
        SCOPED_TRACE(std::string(drawn.name) + (reversed ? ", clockwise" : ", counter-clockwise") +
                     (keys == KeyStateCtrl ? ", Ctrl" : ", Shift"));
        ASSERT_NO_FATAL_FAILURE(Prepare(drawn, reversed));
        Dat().equalDistance = kSpacing;
        Start(26);
        ClickAt(At(length_ / 3), keys);
        Run();
        ReleaseKeys();
        doc.SetTool(0);
        const TLine* offset = keys == KeyStateCtrl ? part_->innerLines : part_->outlineLines;
        ASSERT_NE(offset, nullptr);
        EXPECT_LT(OffSpacing(*offset), kHeld);
        EXPECT_EQ(Snapshots(), snapshots_ + 1);
        EXPECT_TRUE(PatternIsValid(doc.pattern));
      }
}

}  // namespace
