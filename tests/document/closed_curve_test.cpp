// Parts drawn as one closed line with the curve input (曲线, every curve type): clicks round
// an octagon and a right click on the first point. 提取 makes a new part of the whole line
// with the nodes as drawn; 拆分 through the line's start node and away from it leaves both
// parts on the drawn course, at 40 mm and at 2 m across.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "model/copy.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/frontstate.h"
#include "model/pattern.h"
#include "model/series.h"
#include "tests/document/shape_fixture.h"
#include "tests/support/compare.h"
#include "tests/support/course.h"
#include "tests/support/platform/fakes.h"

namespace {

// The octagon's clicks (0.01 mm), clockwise on the screen from its left corner.
const std::vector<TPointF> kOctagon = {{1000, 3000}, {1700, 1500}, {3000, 1000}, {4300, 1500},
                                       {5000, 3000}, {4300, 4500}, {3000, 5000}, {1700, 4500}};

// The area enclosed by the points (the shoelace sum, either way round).
float Area(const std::vector<TPointF>& p) {
  double sum = 0;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const TPointF a = p[k], b = p[(k + 1) % p.size()];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return static_cast<float>(std::fabs(sum) / 2);
}

// Graded at real size steps: every outline line of every part has graded copies that differ
// from it and close as it does.
void GradeAndExpectRings(TDocApp& doc, TTestDialogHost& host) {
  PatternBuilder(doc.pattern).Steps(250, 250, 10, 5).Sizes(200, 240, 10, 220);
  if (HasGradedCopies(doc.pattern)) host.AnswerMessageBox(kIdYes);
  doc.OnGrade();
  ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  for (const TPart* part = doc.pattern.first.next; part != nullptr; part = part->next) {
    for (const TLine* l = part->outlineLines; l != nullptr; l = l->next) {
      int sizes = 0;
      for (const TLine* g = l->graded; g != nullptr; g = g->graded, ++sizes) {
        ASSERT_GE(g->points.size(), 2u);
        if (PtEqual(l->points.front(), l->points.back())) EXPECT_TRUE(PtEqual(g->points.front(), g->points.back()));
      }
      EXPECT_GT(sizes, 1);
      if (l->graded != nullptr) EXPECT_FALSE(l->graded->points == l->points);
    }
  }
}

class ClosedCurveTest : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    InitOutputSetup(doc.front.setup);  // the program's buttons: point, back, finish, close, special
    savedType_ = Dat().traceCurveType;
    savedMode_ = Dat().extractionMode;
    savedInner_ = Dat().extractionInner;
  }
  void TearDown() override {
    Dat().traceCurveType = savedType_;
    Dat().extractionMode = savedMode_;
    Dat().extractionInner = savedInner_;
    ReleaseKeys();
    ShapeToolsFixture::TearDown();
  }

  // The view that shows the drawing `scale` times larger than the round view at the same
  // pixels.
  void Scale(float scale) {
    scale_ = scale;
    doc.view.scale = 0.1f / scale;
    doc.view.fitScale = doc.view.scale;
    doc.SetOrigin({0, kHeight});
  }
  TPointI Pixel(TPointF world) const {
    return {static_cast<int>(std::lround(world.x / 10 / scale_)),
            static_cast<int>(std::lround(kHeight - world.y / 10 / scale_))};
  }
  void Click(TPointF world, uint32_t keys = 0) {
    const TPointI p = Pixel(world);
    script.Click(W(), 'L', p.x, p.y, keys);
  }
  void RightClick(TPointF world) {
    const TPointI p = Pixel(world);
    script.Click(W(), 'R', p.x, p.y);
  }
  TPointF Scaled(TPointF p) const { return {p.x * scale_, p.y * scale_}; }

  // The points clicked with the curve input of that type (kind 1: the straight input) and
  // a right click on the first: a part of one closed line, the last part of the pattern.
  TPart* DrawClosed(const std::vector<TPointF>& clicks, int type, int kind = 0) {
    Dat().traceCurveType = type;
    Dat().inputKind = kind;
    Start(1);
    for (TPointF p : clicks) Click(Scaled(p));
    RightClick(Scaled(clicks.front()));
    Run();
    doc.SetTool(0);
    return LastInList(doc.pattern.first.next);
  }
  // An open line clicked with the straight input, ended by a right click on its last point.
  void DrawStraight(std::initializer_list<TPointF> clicks) {
    Dat().inputKind = 1;
    Start(1);
    for (TPointF p : clicks) Click(Scaled(p));
    RightClick(Scaled(*(clicks.end() - 1)));
    Run();
    doc.SetTool(0);
  }

  // What the tool made (the pattern now) is taken back by an undo to `before` (freed here),
  // comes again by a redo, is read back from the file as it was saved, and grades at real
  // size steps.
  void ExpectKeptAndGraded(TPattern& before, const std::string& file) {
    TPattern after;
    CopyFrom(after, doc.pattern);
    doc.UndoFrontScreen();
    EXPECT_TRUE(PatternsEqual(before, doc.pattern, {false, true}));
    doc.RedoFrontScreen();
    EXPECT_TRUE(PatternsEqual(after, doc.pattern, {false, true}));
    EXPECT_EQ(doc.SaveXie(file, 0), 1);
    EXPECT_EQ(doc.OpenXie(file, 0), 1);
    EXPECT_TRUE(PatternsEqual(after, doc.pattern, {false, true}));
    GradeAndExpectRings(doc, host);
    Clear(before);
    Clear(after);
  }

  float scale_ = 1.0f;

 private:
  int savedType_ = 0;
  int savedMode_ = 0;
  int savedInner_ = 0;
};

// 提取 (剪齐后生成部位, 拷贝内线) of the octagon drawn as one closed line of each curve type
// and with the straight input, a straight inner line across it: the new part's outline is
// the whole line with its nodes as drawn, on the drawn course; undo, redo, a reopen and
// grading keep it.
TEST_F(ClosedCurveTest, ExtractingAPartOfOneClosedLineKeepsItsNodes) {
  TTempProgramFolder folder;
  const std::string file = folder.File("extract.XIE");
  Dat().extractionMode = 1;
  Dat().extractionInner = 1;
  for (const auto& [type, kind] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 0}, std::pair{4, 1}}) {
    SCOPED_TRACE(testing::Message() << "curve type " << type);
    ClearDrawing();
    TPart* part = DrawClosed(kOctagon, type, kind);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(Count(part->outlineLines), 1);
    struct {
      std::vector<TVertex> vertices;
      std::vector<TPointF> points;
    } source{part->outlineLines->vertices, part->outlineLines->points};
    DrawStraight({{500, 2500}, {5500, 3500}});
    ASSERT_EQ(Count(part->innerLines), 1);
    TPattern before;
    CopyFrom(before, doc.pattern);
    const int snapshots = Snapshots();
    Start(112);
    Click({3000, 3000});
    Click(source.points[source.points.size() / 3]);
    RightClick({7000, 500});
    Run();
    EXPECT_EQ(Tones(kLow), 0);
    EXPECT_EQ(Snapshots(), snapshots + 1);
    ASSERT_EQ(Count(doc.pattern.first.next), 2);
    const TPart& made = *part->next;
    ASSERT_EQ(Count(made.outlineLines), 1);
    const TLine& outline = *made.outlineLines;
    EXPECT_EQ(outline.CurveType(), static_cast<uint32_t>(type));
    // The new part lies above the old one: the nodes as drawn, moved by that lift.
    ASSERT_EQ(outline.vertices.size(), source.vertices.size());
    const float lift = outline.vertices.front().y - source.vertices.front().y;
    EXPECT_GT(lift, 0.0f);
    std::vector<TPointF> course = source.points;
    for (TPointF& p : course) p.y += lift;
    for (std::size_t k = 0; k < source.vertices.size(); ++k)
      Near(outline.vertices[k].Pt(), {source.vertices[k].x, source.vertices[k].y + lift}, 0.01f);
    EXPECT_LT(PiecesOff({outline.points}, course), 10.0f);
    EXPECT_NEAR(Area(made.outline), Area(part->outline), Area(part->outline) * 1e-4f);
    EXPECT_TRUE(PatternIsValid(doc.pattern));

    ExpectKeptAndGraded(before, file);
  }
}

// 拆分 of the octagon drawn as one closed line of each curve type and with the straight
// input, both ways round at 40 mm and clockwise at 2 m across (every click times 50, at a view 50 times
// smaller: the same pixels), by a straight line through its start node and by one away from
// it: the two parts' outline lines follow the drawn course over its whole length and share
// out its area; undo, redo, a reopen and grading keep them.
TEST_F(ClosedCurveTest, SplittingAPartOfOneClosedLineKeepsTheDrawnCourse) {
  TTempProgramFolder folder;
  const std::string file = folder.File("split.XIE");
  for (float scale : {1.0f, 50.0f}) {
    for (const auto& [type, kind] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 0}, std::pair{4, 1}}) {
      for (bool clockwise : {true, false}) {
        if (!clockwise && scale > 1.0f) continue;  // the fits of a 2 m line take long
        for (bool throughStart : {true, false}) {
          SCOPED_TRACE(testing::Message() << "scale " << scale << ", curve type " << type
                                          << (clockwise ? ", clockwise" : ", counter-clockwise")
                                          << (throughStart ? ", through the start node" : ", away from it"));
          ClearDrawing();
          Scale(scale);
          std::vector<TPointF> clicks = kOctagon;
          if (!clockwise) std::reverse(clicks.begin() + 1, clicks.end());
          TPart* part = DrawClosed(clicks, type, kind);
          ASSERT_NE(part, nullptr);
          ASSERT_EQ(Count(part->outlineLines), 1);
          const std::vector<TPointF> course = part->outlineLines->points;
          const float area = Area(part->outline);
          if (throughStart) DrawStraight({{500, 3000}, {5500, 3000}});
          else DrawStraight({{3000, 500}, {3000, 5500}});
          ASSERT_EQ(Count(part->innerLines), 1);
          TPattern before;
          CopyFrom(before, doc.pattern);
          const int snapshots = Snapshots();
          Start(113);
          Click(Scaled(throughStart ? TPointF{2500, 3000} : TPointF{3000, 2500}), KeyStateCtrl);
          Run();
          EXPECT_EQ(Tones(kLow), 0);
          EXPECT_EQ(Snapshots(), snapshots + 1);
          ASSERT_EQ(Count(doc.pattern.first.next), 2);
          // The pieces of the drawn line, each part moved back by its shift off the cut
          // (the new part stands 2 mm off it).
          std::vector<std::vector<TPointF>> pieces;
          float areas = 0;
          for (const TPart* p = part; p != nullptr; p = p->next) {
            areas += Area(p->outline);
            EXPECT_GT(Area(p->outline), 0.45f * area);
            float best = 1e30f;
            std::vector<std::vector<TPointF>> moved;
            for (TPointF d : {TPointF{0, 0}, TPointF{0, 200}, TPointF{0, -200}, TPointF{200, 0}, TPointF{-200, 0}}) {
              std::vector<std::vector<TPointF>> back;
              float off = 0;
              for (const TLine* l = p->outlineLines; l->next != nullptr; l = l->next) {  // the last is the cut
                back.push_back(l->points);
                for (TPointF& q : back.back()) q = {q.x - d.x, q.y - d.y};
                off = std::max(off, FarthestOff(back.back(), course));
              }
              if (off < best) best = off, moved = back;
            }
            pieces.insert(pieces.end(), moved.begin(), moved.end());
          }
          EXPECT_LT(PiecesOff(pieces, course), 10.0f);
          EXPECT_NEAR(areas, area, 2e-3f * area);
          EXPECT_TRUE(PatternIsValid(doc.pattern));

          ExpectKeptAndGraded(before, file);
        }
      }
    }
  }
}

}  // namespace
