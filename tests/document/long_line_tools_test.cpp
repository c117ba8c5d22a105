// The line tools that cut lines into stretches of their course (修剪, 截角, 固定省, 加裥,
// 提取) on a curve drawn with the curve input that turns back over itself: each edit either
// leaves every piece on the drawn course within 0.1 mm as one undo step, or is refused whole
// with the refusal tone and a word in the status bar, the pattern and the undo ring as they
// were.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "dialogs/dartdlgs.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "model/copy.h"
#include "model/frontstate.h"
#include "model/line.h"
#include "model/pattern.h"
#include "resources/dartdialogs.h"
#include "tests/document/shape_fixture.h"
#include "tests/support/compare.h"
#include "tests/support/course.h"

namespace {

class LongLineToolsTest : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    InitOutputSetup(doc.front.setup);  // the program's buttons: point, back, finish, close, special
    saved_ = {Dat().traceCurveType, Dat().inputKind, Dat().extractionMode, Dat().extractionInner,
              Dat().pleatCount, Dat().pleatDirection, Dat().pleatState};
  }
  void TearDown() override {
    Clear(before_);
    Dat().traceCurveType = saved_[0];
    Dat().inputKind = saved_[1];
    Dat().extractionMode = saved_[2];
    Dat().extractionInner = saved_[3];
    Dat().pleatCount = saved_[4];
    Dat().pleatDirection = saved_[5];
    Dat().pleatState = saved_[6];
    ReleaseKeys();
    ShapeToolsFixture::TearDown();
  }
  // Two world units to a pixel's one: 160 by 120 mm on the canvas.
  void View() {
    doc.view.scale = 0.05f;
    doc.view.fitScale = 0.05f;
    doc.SetOrigin({0, kHeight});
  }
  static TPointI Pixel(TPointF p) { return {static_cast<int>(std::lround(p.x / 20)), static_cast<int>(std::lround(kHeight - p.y / 20))}; }
  void Click(TPointF p, char button = 'L', uint32_t keys = 0) { script.Click(W(), button, Pixel(p).x, Pixel(p).y, keys); }
  // A line drawn with the input tool of that kind (0 curve, 1 straight) through the points.
  void Draw(int kind, std::initializer_list<TPointF> points, int type = 2) {
    Dat().traceCurveType = type;
    Dat().inputKind = kind;
    Start(1);
    for (TPointF p : points) Click(p);
    Click(*(points.end() - 1), 'R');
    Run();
  }
  // A 矩形 from (10, 10) to (150, 110) mm, the part it makes.
  TPart* Rectangle() {
    ClearDrawing();
    View();
    Start(9);
    Click({1000, 1000});
    Click({15000, 11000});
    Run();
    return LastInList(doc.pattern.first.next);
  }
  // The curve clicked out to the right and back over itself, 0.2 mm beside its way out.
  void FoldedCurve(int type) {
    Draw(0, {{2000, 4000}, {7000, 5000}, {12000, 4000}, {7020, 5020}, {3000, 4200}}, type);
  }
  // The curve coming in across the left edge, out to the right and back over itself, and
  // out across the bottom edge: it cuts off the bottom-left corner.
  void CornerCurve(int type) {
    Draw(0, {{500, 5000}, {5000, 6000}, {10000, 5000}, {5020, 6020}, {3000, 500}}, type);
  }
  // The 矩形 with the folded curve (or the corner curve) in it, its course noted with the
  // pattern and the undo ring (NoteBefore); empty when they were not drawn.
  std::vector<TPointF> CurveInRectangle(int type, bool corner = false) {
    TPart* part = Rectangle();
    if (part == nullptr) return {};
    if (corner) CornerCurve(type);
    else FoldedCurve(type);
    if (Count(part->innerLines) != 1) return {};
    NoteBefore();
    return part->innerLines->points;
  }
  // Notes the pattern and the undo ring before an edit, the status bar cleared.
  void NoteBefore() {
    Clear(before_);
    CopyFrom(before_, doc.pattern);
    snapshots_ = Snapshots();
    shell.panes.clear();
  }
  // The point of the course that fraction of its length along.
  static TPointF Along(const std::vector<TPointF>& course, float fraction) {
    int index = 0;
    return PointAtLength(course, PolylineLength(course) * fraction, index);
  }
  static std::vector<std::vector<TPointF>> Courses(const TLine* lines) {
    std::vector<std::vector<TPointF>> out;
    for (const TLine* l = lines; l != nullptr; l = l->next) out.push_back(l->points);
    return out;
  }

  // After an edit on the folded curve: either it was made (one undo step, no refusal tone)
  // with every piece off the drawn course by off at most 0.1 mm, or it was refused with the
  // tone and the word, the pattern as before and no undo step. Counts which it was.
  void ExpectKeptOrRefused(bool made, float off, int tone) {
    const TPattern& before = before_;
    const int snapshots = snapshots_;
    if (made) {
      ++made_;
      EXPECT_LT(off, 10.0f);
      EXPECT_EQ(Snapshots(), snapshots + 1);
      EXPECT_EQ(Tones(tone), 0);
      // One undo step takes it back and redo makes it again.
      TPattern after;
      CopyFrom(after, doc.pattern);
      doc.UndoFrontScreen();
      EXPECT_TRUE(PatternsEqual(before, doc.pattern, {false, true}));
      doc.RedoFrontScreen();
      EXPECT_TRUE(PatternsEqual(after, doc.pattern, {false, true}));
      Clear(after);
    } else {
      ++refused_;
      EXPECT_EQ(Tones(tone), 1);
      ASSERT_FALSE(shell.Pane(3).empty());
      EXPECT_NE(shell.Pane(3).back().find("无法保持原线形"), std::string::npos);
      EXPECT_TRUE(PatternsEqual(before, doc.pattern, {false, true}));
      EXPECT_EQ(Snapshots(), snapshots);
    }
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }

  int made_ = 0, refused_ = 0;
  TPattern before_;
  int snapshots_ = 0;

 private:
  std::array<int, 7> saved_{};
};

// 修剪 with Ctrl of the folded curve's stretch between two straight lines across it.
TEST_F(LongLineToolsTest, TrimOfALineThatTurnsBackKeepsItsCourseOrIsRefused) {
  for (int type : {0, 1, 2}) {
    for (float x : {5000.0f, 9000.0f}) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", trim at x " << x);
      const std::vector<TPointF> course = CurveInRectangle(type);
      ASSERT_FALSE(course.empty());
      TPart* part = LastInList(doc.pattern.first.next);
      Draw(1, {{x - 1000, 2000}, {x - 1000, 9000}});
      Draw(1, {{x + 1000, 2000}, {x + 1000, 9000}});
      ASSERT_EQ(Count(part->innerLines), 3);
      NoteBefore();
      Start(28);
      Click(Along(course, x < 7000 ? 0.15f : 0.45f), 'L', KeyStateCtrl);
      Run();
      part = LastInList(doc.pattern.first.next);  // a refused edit puts the pattern back whole
      ASSERT_NE(part, nullptr);
      // The pieces of the curve (the stretch between the lines is left out): on its course.
      std::vector<std::vector<TPointF>> pieces;
      for (const TLine* l = part->innerLines; l != nullptr; l = l->next)
        if (l->CurveType() == static_cast<uint32_t>(type)) pieces.push_back(l->points);
      const bool made = Count(part->innerLines) != 3 || pieces.size() != 1 || pieces[0] != course;
      float off = 0.0f, length = 0.0f;
      for (const std::vector<TPointF>& p : pieces) {
        off = std::max(off, FarthestOff(p, course));
        length += PolylineLength(p);
      }
      // The stretch between the lines (20 mm or more) is gone: no piece stays whole.
      if (made) EXPECT_LT(length, PolylineLength(course) - 1900.0f);
      ExpectKeptOrRefused(made, off, kHigh);
    }
  }
  EXPECT_GT(made_, 0);
  EXPECT_GT(refused_, 0);
}

// 截角 of the 矩形's bottom-left corner along a curve that comes in across the left edge,
// runs out to the right and back over itself and leaves across the bottom edge.
TEST_F(LongLineToolsTest, CornerCutAlongALineThatTurnsBackKeepsItsCourseOrIsRefused) {
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    const std::vector<TPointF> course = CurveInRectangle(type, true);
    ASSERT_FALSE(course.empty());
    TPart* part = LastInList(doc.pattern.first.next);
    const int parts = Count(&doc.pattern.first);
    Start(105);
    Click(Along(course, 0.3f));
    Click({1500, 1000});
    Run();
    part = LastInList(doc.pattern.first.next);  // a refused edit puts the pattern back whole
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Count(&doc.pattern.first), parts);
    // The new edge: the outline lines of the curve's type, on its course.
    std::vector<std::vector<TPointF>> edges;
    for (const TLine* l = part->outlineLines; l != nullptr; l = l->next)
      if (l->CurveType() == static_cast<uint32_t>(type)) edges.push_back(l->points);
    const bool made = !edges.empty();
    float off = 0.0f;
    for (const std::vector<TPointF>& e : edges) off = std::max(off, FarthestOff(e, course));
    ExpectKeptOrRefused(made, off, kLow);
  }
  EXPECT_GT(made_ + refused_, 0);
  EXPECT_GT(refused_, 0);
}

// 固定省 of no width across the folded curve (the halves keep their chords, so they keep the
// drawn course): a straight centre line from inside the part down across the curve's way out.
TEST_F(LongLineToolsTest, ADartAcrossALineThatTurnsBackKeepsItsCourseOrIsRefused) {
  RegisterCanvasClass(kDartControlClass);
  for (int type : {0, 1, 2}) {
    for (float x : {5000.0f, 9000.0f}) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", dart at x " << x);
      const std::vector<TPointF> course = CurveInRectangle(type);
      ASSERT_FALSE(course.empty());
      TPart* part = LastInList(doc.pattern.first.next);
      Draw(1, {{x, 9000}, {x, 2000}});
      ASSERT_EQ(Count(part->innerLines), 2);
      NoteBefore();
      Start(195);
      Click(Along(course, 0.1f));
      host.OnNextDialog([](TDialog& d) {
        d.UserSetText(kShengWidth, "0");
        d.UserClick(kIdOk);
      });
      Click({x, 8000});
      Run();
      part = LastInList(doc.pattern.first.next);  // a refused edit puts the pattern back whole
      ASSERT_NE(part, nullptr);
      // The halves of the curve (the legs are lines of two points).
      std::vector<std::vector<TPointF>> halves;
      for (const TLine* l = part->innerLines; l != nullptr; l = l->next)
        if (l->vertices.size() > 2) halves.push_back(l->points);
      const bool made = halves.size() == 2;
      ExpectKeptOrRefused(made, made ? PiecesOff(halves, course) : 0.0f, kHigh);
    }
  }
  EXPECT_GT(refused_, 0);
}

// 加裥 with Ctrl along a straight fold line across the part and the folded curve: the curve
// is cut at the fold and its pieces keep the drawn course (those on the pleat's side moved
// along x by the pleat).
TEST_F(LongLineToolsTest, APleatAcrossALineThatTurnsBackKeepsItsCourseOrIsRefused) {
  RegisterCanvasClass(kDartControlClass);
  Dat().pleatCount = 1;
  Dat().pleatDirection = 0;
  Dat().pleatState = 1;
  for (int type : {0, 1, 2}) {
    for (float x : {5000.0f, 9000.0f}) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", fold at x " << x);
      const std::vector<TPointF> course = CurveInRectangle(type);
      ASSERT_FALSE(course.empty());
      TPart* part = LastInList(doc.pattern.first.next);
      Draw(1, {{x, 1300}, {x, 10700}});
      ASSERT_EQ(Count(part->innerLines), 2);
      NoteBefore();
      Start(193);
      Click({x, 9000}, 'L', KeyStateCtrl);
      Run();
      doc.SetTool(0);
      part = LastInList(doc.pattern.first.next);  // a refused edit puts the pattern back whole
      ASSERT_NE(part, nullptr);
      std::vector<const TLine*> pieces;
      for (const TLine* l = part->innerLines; l != nullptr; l = l->next)
        if (l->vertices.size() > 2) pieces.push_back(l);
      const bool made = pieces.size() > 1;
      float off = 0.0f;
      for (const TLine* l : pieces) {
        float nearest = 1e30f;
        for (float dx : {-1000.0f, -500.0f, 0.0f, 500.0f, 1000.0f}) {
          std::vector<TPointF> back = l->points;
          for (TPointF& q : back) q.x -= dx;
          nearest = std::min(nearest, FarthestOff(back, course));
        }
        off = std::max(off, nearest);
      }
      ExpectKeptOrRefused(made, off, kHigh);
    }
  }
  EXPECT_GT(refused_, 0);
}

// 提取 to a part of the 矩形's bottom-left corner cut off by the curve that comes in across
// the left edge, runs out and back over itself and leaves across the bottom edge: the new
// part's curve edge keeps the drawn course (lifted as the new part is placed).
TEST_F(LongLineToolsTest, ExtractionAlongALineThatTurnsBackKeepsItsCourseOrIsRefused) {
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    const std::vector<TPointF> course = CurveInRectangle(type, true);
    ASSERT_FALSE(course.empty());
    TPart* part = LastInList(doc.pattern.first.next);
    const int parts = Count(&doc.pattern.first);
    Dat().extractionMode = 1;
    Dat().extractionInner = 0;
    Start(112);
    Click(Along(course, 0.3f));
    Click({1000, 3000});
    Click({2000, 1000});
    Click({7000, 10000}, 'R');
    Run();
    const bool made = Count(&doc.pattern.first) == parts + 1;
    float off = 0.0f;
    if (made) {
      const TPart& extracted = *LastInList(doc.pattern.first.next);
      float lowest = 1e30f;
      for (const TLine* l = extracted.outlineLines; l != nullptr; l = l->next)
        for (TPointF p : l->points) lowest = std::min(lowest, p.y);
      int curves = 0;
      for (const TLine* l = extracted.outlineLines; l != nullptr; l = l->next) {
        if (l->CurveType() != static_cast<uint32_t>(type) || l->vertices.size() <= 2) continue;
        ++curves;
        std::vector<TPointF> back = l->points;
        for (TPointF& q : back) q.y -= lowest - 1000.0f;
        off = std::max(off, FarthestOff(back, course));
      }
      EXPECT_GT(curves, 0);
    }
    ExpectKeptOrRefused(made, off, kHigh);
  }
  EXPECT_GT(refused_, 0);
}

}  // namespace
