// 分板 and 叠板 on a part drawn as one closed line (曲线 of every curve type, 直线), either way
// round, with a 矩形 board over an edge and over a corner: the outline keeps the drawn course
// wherever the board does not reach, and takes the board's edge where it does. Checked
// against Clipper's difference and union of the drawn course and the board, then across
// undo, redo, a reopen and grading.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/polygon.h"
#include "model/part.h"
#include "model/stretch.h"
#include "tests/document/closed_line_fixture.h"
#include "tests/support/course.h"
#include "tests/support/validate.h"

namespace {

using ClipperLib::Paths;

ClipperLib::Path ToPath(const std::vector<TPointF>& points) {
  ClipperLib::Path path;
  for (TPointF p : points) path.push_back({std::llround(p.x * 10), std::llround(p.y * 10)});
  if (path.size() > 1 && path.front() == path.back()) path.pop_back();
  return path;
}

double Area(const Paths& paths) {
  double a = 0;
  for (const auto& p : paths) a += ClipperLib::Area(p);
  return std::fabs(a) / 100.0;
}

Paths Clip(const Paths& a, const Paths& b, ClipperLib::ClipType type) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  Paths out;
  c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

std::vector<TPointF> Joined(const TLine* lines) {
  std::vector<TPointF> out;
  for (const TLine* l = lines; l != nullptr; l = l->next) out.insert(out.end(), l->points.begin(), l->points.end());
  return out;
}

std::vector<TPointF> RectRing(TPointF a, TPointF b) {
  return {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
}

struct TBoard {
  const char* name;
  TPointF a, b;     // the 矩形's two clicks
  TPointF outside;  // a point of its outline outside the part
};
// Over the left edge (and the start node) and over the lower left corner, clicked and
// centred outside the part (a 矩形 put in inside it would be one of its inner lines); the
// part is picked on its right.
const TBoard kBoards[] = {
    {"over the left edge", {100, 1800}, {1600, 5800}, {100, 3000}},
    {"over the lower left corner", {2100, 200}, {300, 1600}, {300, 1000}},
};

class ClosedPartBoardsTest : public ClosedLineFixture {
 protected:
  TPart* DrawRect(TPointF a, TPointF b) {
    Start(9);
    ClickAt(a);
    ClickAt(b);
    Run();
    doc.SetTool(0);
    return LastInList(doc.pattern.first.next);
  }
  // A point of the part's rendered outline nearest to p.
  static TPointF OnOutline(const TPart& part, TPointF p) {
    const std::vector<TPointF> ring = Joined(part.outlineLines);
    TPointF q = p;
    NearestOnPolyline(q, ring);
    return q;
  }
  // The drawn part, and the board drawn after it: the course as drawn and the board's ring.
  void Prepare(const TClosedDrawing& drawn, bool reversed, const TBoard& board) {
    ClearDrawing();
    part_ = DrawClosed(drawn, reversed);
    ASSERT_NE(part_, nullptr);
    course_ = part_->outlineLines->points;
    ASSERT_NE(DrawRect(board.a, board.b), nullptr);
    ring_ = RectRing(board.a, board.b);
    ASSERT_EQ(Count(doc.pattern.first.next), 2);
    snapshots_ = Snapshots();
  }
  void Cut(const TBoard& board) {
    Start(132);
    ClickAt(OnOutline(*part_, {5000, 3000}));
    ClickAt(board.outside);
    Run();
    doc.SetTool(0);
  }
  void Stack(const TBoard& board) {
    Start(164);
    ClickAt(OnOutline(*part_, {5000, 3000}));
    ClickAt(board.outside);
    const TPointI p = Px({3000, 3000});
    script.Click(W(), 'R', p.x, p.y);
    Run();
    doc.SetTool(0);
  }
  // The one part left holds what Clipper makes of the drawn course and the board; its
  // outline lies on the drawn course or on the board's edge all round, and covers the drawn
  // course wherever the board is not (within 0.1 mm).
  void ExpectOutline(bool cut) {
    ASSERT_EQ(Count(doc.pattern.first.next), 1);
    const TPart& part = *doc.pattern.first.next;
    const std::vector<TPointF> outline = Joined(part.outlineLines);
    const Paths expected = Clip({ToPath(course_)}, {ToPath(ring_)}, cut ? ClipperLib::ctDifference : ClipperLib::ctUnion);
    const double mismatch = Area(Clip({ToPath(outline)}, expected, ClipperLib::ctXor));
    EXPECT_LT(mismatch, 0.002 * Area(expected)) << Area({ToPath(outline)}) << " against " << Area(expected);
    float off = 0.0f;
    for (std::size_t k = 0; k < outline.size(); ++k) {
      for (TPointF p : {outline[k], k > 0 ? MidPoint(outline[k - 1], outline[k]) : outline[k]})
        off = std::max(off, std::min(OffCourse(p, course_), OffCourse(p, ring_)));
    }
    EXPECT_LT(off, 10.0f);
    float uncovered = 0.0f;
    for (TPointF p : course_) {
      // Points the board covers, or near its edge, are taken by the board's edge.
      if (WindingNumber(ring_, p) != 0 || OffCourse(p, ring_) < 20.0f) continue;
      uncovered = std::max(uncovered, OffCourse(p, outline));
    }
    EXPECT_LT(uncovered, 10.0f);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }

  TPart* part_ = nullptr;
  std::vector<TPointF> course_;
  std::vector<TPointF> ring_;
  int snapshots_ = 0;
};

TEST_F(ClosedPartBoardsTest, CutAndStackKeepTheDrawnCourseAwayFromTheBoard) {
  for (const TClosedDrawing& drawn : kClosedDrawings)
    for (bool reversed : {false, true})
      for (const TBoard& board : kBoards)
        for (bool cut : {true, false}) {
          SCOPED_TRACE(std::string(drawn.name) + (reversed ? ", clockwise, " : ", counter-clockwise, ") + board.name +
                       (cut ? ", 分板" : ", 叠板"));
          ASSERT_NO_FATAL_FAILURE(Prepare(drawn, reversed, board));
          if (cut) Cut(board);
          else Stack(board);
          ExpectOutline(cut);
          EXPECT_EQ(Snapshots(), snapshots_ + 1);
          EXPECT_EQ(Tones(kHigh) + Tones(kLow) + Tones(kMid), 0);
        }
}

// The cut undone gives back the part as drawn and the board, redone the cut part; saved and
// reopened it is the same, and the pattern grades at real size steps.
TEST_F(ClosedPartBoardsTest, ACutOfATypeOneCurvePartHoldsAcrossUndoRedoReopenAndGrading) {
  for (bool cut : {true, false}) {
    SCOPED_TRACE(cut ? "分板" : "叠板");
    ASSERT_NO_FATAL_FAILURE(Prepare(kClosedDrawings[1], false, kBoards[0]));
    const std::vector<TVertex> drawnVertices = part_->outlineLines->vertices;
    if (cut) Cut(kBoards[0]);
    else Stack(kBoards[0]);
    ExpectOutline(cut);
    const std::vector<TPointF> made = Joined(doc.pattern.first.next->outlineLines);

    doc.UndoFrontScreen();
    ASSERT_EQ(Count(doc.pattern.first.next), 2);
    const TLine* drawnLine = doc.pattern.first.next->outlineLines;
    ASSERT_EQ(drawnLine->vertices.size(), drawnVertices.size());
    for (std::size_t k = 0; k < drawnVertices.size(); ++k) Near(drawnLine->vertices[k].Pt(), drawnVertices[k].Pt(), 0.01f);
    doc.RedoFrontScreen();
    ExpectOutline(cut);

    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    ExpectOutline(cut);
    EXPECT_LT(CourseDeviation(Joined(doc.pattern.first.next->outlineLines), made), 1.0f);

    GradeAtRealSteps();
    for (const TLine* l = doc.pattern.first.next->outlineLines; l != nullptr; l = l->next)
      EXPECT_NE(l->graded, nullptr);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

}  // namespace
