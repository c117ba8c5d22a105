// The fixed dart and the pleat on a part drawn as one closed outline line, clicked round with
// the straight or the curve input and closed on its first point: each does to the part what
// it does to the 矩形 of the same square under the same clicks, whichever way round and from
// whichever corner the line was drawn; through undo, redo, a reopen and grading.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialogs/dartdlgs.h"
#include "geometry/nearest.h"
#include "model/pattern.h"
#include "resources/dartdialogs.h"
#include "tests/document/closed_line_fixture.h"

namespace {

TPointF Mm(float x, float y) { return {x * 100, y * 100}; }

// How the square from (10, 10) to (50, 50) mm is drawn: by 矩形, or as one closed 直线 line
// through its corners in this order.
struct TSquare {
  const char* name;
  std::vector<TPointF> corners;  // none: 矩形
};
const TSquare kSquares[] = {
    {"矩形", {}},
    {"closed, counter-clockwise from the lower left", {Mm(10, 10), Mm(50, 10), Mm(50, 50), Mm(10, 50)}},
    {"closed, clockwise from the lower left", {Mm(10, 10), Mm(10, 50), Mm(50, 50), Mm(50, 10)}},
    {"closed, counter-clockwise from the upper right", {Mm(50, 50), Mm(10, 50), Mm(10, 10), Mm(50, 10)}},
    {"closed, clockwise from the lower right", {Mm(50, 10), Mm(10, 10), Mm(10, 50), Mm(50, 50)}},
};

// The outline's rendered ring, each line's first point dropped where it repeats.
std::vector<TPointF> Ring(const TLine* lines) {
  std::vector<TPointF> ring;
  for (const TLine* l = lines; l != nullptr; l = l->next)
    for (TPointF p : l->points)
      if (ring.empty() || PtDiffer(ring.back(), p) != 0) ring.push_back(p);
  return ring;
}
float Area(const std::vector<TPointF>& r) {
  double a = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const TPointF p = r[i], q = r[(i + 1) % r.size()];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return static_cast<float>(std::abs(a) / 2);
}
// How far the farthest point of a lies from the polygon b.
float FarthestFrom(const std::vector<TPointF>& a, std::vector<TPointF> b) {
  if (b.empty()) return 1e9f;
  b.push_back(b.front());
  float worst = 0;
  for (TPointF p : a) {
    TPointF on = p;
    NearestOnPolyline(on, b);
    worst = std::max(worst, Distance(on, p));
  }
  return worst;
}
// The ring moved so that its extent starts at the origin.
std::vector<TPointF> FromLowerLeft(std::vector<TPointF> r) {
  float x0 = 1e30f, y0 = 1e30f;
  for (TPointF p : r) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
  for (TPointF& p : r) p = {p.x - x0, p.y - y0};
  return r;
}
::testing::AssertionResult SameRing(const std::vector<TPointF>& a, const std::vector<TPointF>& b) {
  const float d = std::max(FarthestFrom(a, b), FarthestFrom(b, a));
  const float areas = std::abs(Area(a) - Area(b));
  if (d <= 5.0f && areas <= 1000.0f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "outlines " << d / 100 << " mm apart, areas " << Area(a) / 10000 << " and "
                                       << Area(b) / 10000 << " mm2";
}

class ClosedDartsTest : public ClosedLineFixture {
 protected:
  void SetUp() override {
    ClosedLineFixture::SetUp();
    RegisterCanvasClass(kDartControlClass);
    Dat().pleatCount = 1;
    Dat().pleatDirection = 0;
  }
  void TearDown() override {
    ReleaseKeys();
    ClosedLineFixture::TearDown();
  }

  TPart* OnlyPart() { return doc.pattern.first.next; }
  // A fresh drawing of one part: the clicks closed into one line with the input of that kind
  // (0 curve, 1 straight); no clicks: 矩形 over the square.
  TPart* Draw(const std::vector<TPointF>& clicks, int kind = 1, int type = 2) {
    ClearDrawing();
    if (!clicks.empty()) return DrawClosed(TClosedDrawing{"", kind, type, &clicks}, false);
    Start(9);
    ClickAt(Mm(10, 10));
    ClickAt(Mm(50, 50));
    Run();
    doc.SetTool(0);
    return OnlyPart();
  }
  // A straight inner line by the straight input.
  bool DrawInner(TPart& part, TPointF a, TPointF b) {
    Dat().inputKind = 1;
    Start(1);
    const int before = Count(part.innerLines);
    ClickAt(a);
    ClickAt(b);
    const TPointI last = Px(b);
    script.Click(W(), 'R', last.x, last.y);
    Run();
    doc.SetTool(0);
    return Count(part.innerLines) == before + 1;
  }
  void AnswerDart(const char* widthMm, int mode) {
    host.OnNextDialog([=](TDialog& d) {
      d.UserSetText(kShengWidth, widthMm);
      static_cast<CPrmSheng&>(d).modeSelector.index = mode;
      d.UserClick(kIdOk);
    });
  }
  // The outline rings of the part at every graded size after 鞋样扩缩 at real steps.
  std::vector<std::vector<TPointF>> Graded() {
    if (HasGradedCopies(doc.pattern)) host.AnswerMessageBox(kIdYes);
    GradeAtRealSteps();
    std::vector<std::vector<TPointF>> sizes;
    const TPart* part = OnlyPart();
    if (part == nullptr || part->outlineLines == nullptr) return sizes;
    for (int k = 0;; ++k) {
      std::vector<TPointF> ring;
      bool all = true;
      for (const TLine* l = part->outlineLines; l != nullptr && all; l = l->next) {
        const TLine* c = l->graded;
        for (int i = 0; c != nullptr && i < k; ++i) c = c->graded;
        if (c == nullptr) all = false;
        else
          for (TPointF p : c->points)
            if (ring.empty() || PtDiffer(ring.back(), p) != 0) ring.push_back(p);
      }
      if (!all) break;
      sizes.push_back(ring);
    }
    return sizes;
  }
  // The edit just made (one snapshot, no tone) undone gives back the square, redone and
  // after a save and reopen the made ring; graded, every size as the reference's.
  void ExpectMadeAcrossUndoReopenAndGrading(const std::vector<TPointF>& made, int snapshots,
                                            const std::vector<std::vector<TPointF>>& referenceSizes,
                                            std::vector<std::vector<TPointF>>* sizes) {
    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_TRUE(tones.tones.empty());
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    doc.UndoFrontScreen();
    EXPECT_NEAR(Area(Ring(OnlyPart()->outlineLines)), 1600e4f, 100);
    doc.RedoFrontScreen();
    EXPECT_TRUE(SameRing(Ring(OnlyPart()->outlineLines), made));
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    ASSERT_NE(OnlyPart(), nullptr);
    EXPECT_TRUE(SameRing(Ring(OnlyPart()->outlineLines), made));
    *sizes = Graded();
    ASSERT_EQ(sizes->size(), 7u);
    if (referenceSizes.empty()) return;
    ASSERT_EQ(referenceSizes.size(), sizes->size());
    // Each size is graded about the part's base point, where the drawing began: the shapes
    // match, their places need not.
    for (std::size_t k = 0; k < sizes->size(); ++k) {
      SCOPED_TRACE("size " + std::to_string(k));
      EXPECT_TRUE(SameRing(FromLowerLeft((*sizes)[k]), FromLowerLeft(referenceSizes[k])));
    }
  }
};

// 固定省 (10 mm, opened in the middle) at three places: the bottom edge by the start node of
// some drawings and away from it, the top edge, and a centre line near a corner, where the
// open cut line's half that runs round the part was scaled by the ratio of a short chord.
TEST_F(ClosedDartsTest, AFixedDartOpensTheClickedEdgeAsOnTheRectangle) {
  const struct {
    const char* name;
    TPointF apex, beyond, onEdge, onCentre;
  } places[] = {
      {"bottom edge", Mm(30, 30), Mm(30, 5), Mm(20, 10), Mm(30, 20)},
      {"top edge", Mm(20, 20), Mm(20, 55), Mm(35, 50), Mm(20, 35)},
      {"near a corner", Mm(14, 30), Mm(14, 5), Mm(25, 10), Mm(14, 20)},
  };
  for (const auto& place : places) {
    std::vector<TPointF> reference;
    std::vector<std::vector<TPointF>> referenceSizes;
    for (const TSquare& square : kSquares) {
      SCOPED_TRACE(std::string(place.name) + ", " + square.name);
      TPart* part = Draw(square.corners);
      ASSERT_NE(part, nullptr);
      ASSERT_EQ(Count(part->outlineLines), square.corners.empty() ? 4 : 1);
      ASSERT_TRUE(DrawInner(*part, place.apex, place.beyond));
      const int snapshots = Snapshots();
      Start(195);
      ClickAt(place.onEdge);
      AnswerDart("10", 0);
      ClickAt(place.onCentre);
      Run();
      doc.SetTool(0);
      const std::vector<TPointF> made = Ring(OnlyPart()->outlineLines);
      // The dart takes its triangle, 10 mm wide at the edge, out of the square.
      EXPECT_LT(Area(made), 1600e4f - 50e4f);
      EXPECT_GT(Area(made), 1600e4f - 200e4f);
      if (reference.empty()) reference = made;
      else EXPECT_TRUE(SameRing(made, reference));
      std::vector<std::vector<TPointF>> sizes;
      ExpectMadeAcrossUndoReopenAndGrading(made, snapshots, referenceSizes, &sizes);
      if (referenceSizes.empty()) referenceSizes = sizes;
    }
  }
}

// 加裥 (3 mm, one pleat, one side) by an inner fold line with Ctrl: the side the setting names
// moves (1 the side left of the fold line as drawn), on every drawing alike; where that side is
// too narrow for the pleat, every drawing refuses with the tone and a word, unchanged.
TEST_F(ClosedDartsTest, APleatFoldsTheNamedSideAsOnTheRectangle) {
  const struct {
    const char* name;
    TPointF from, to;
    int side;
    TBoxF box;  // the pleated outline's extent, mm; empty: refused
  } folds[] = {
      {"upward at x 30, left side", Mm(30, 5), Mm(30, 55), 1, {4, 10, 50, 50}},
      {"upward at x 40, right side", Mm(40, 5), Mm(40, 55), 0, {10, 10, 56, 50}},
      {"rightward at y 20, left side", Mm(5, 20), Mm(55, 20), 1, {10, 10, 50, 56}},
      {"upward at x 12, left side too narrow", Mm(12, 5), Mm(12, 55), 1, {}},
  };
  for (const auto& fold : folds) {
    std::vector<TPointF> reference;
    std::vector<std::vector<TPointF>> referenceSizes;
    for (const TSquare& square : kSquares) {
      SCOPED_TRACE(std::string(fold.name) + ", " + square.name);
      TPart* part = Draw(square.corners);
      ASSERT_NE(part, nullptr);
      ASSERT_TRUE(DrawInner(*part, fold.from, fold.to));
      Dat().pleatUpper = Dat().pleatLower = 300;
      Dat().pleatState = fold.side;
      const int snapshots = Snapshots();
      shell.Clear();
      Start(193);
      ClickAt(MidPoint(fold.from, fold.to), KeyStateCtrl);
      Run();
      doc.SetTool(0);
      const std::vector<TPointF> made = Ring(OnlyPart()->outlineLines);
      if (fold.box.x1 == 0) {
        EXPECT_NEAR(Area(made), 1600e4f, 100);
        EXPECT_EQ(Snapshots(), snapshots);
        EXPECT_EQ(Tones(kHigh), 1);
        const std::vector<std::string> said = shell.Pane(3);
        EXPECT_TRUE(!said.empty() && said.back() == "加裥深度超出部位这一边，不能加裥！");
        continue;
      }
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (TPointF p : made) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      EXPECT_NEAR(x0, fold.box.x0 * 100, 1);
      EXPECT_NEAR(y0, fold.box.y0 * 100, 1);
      EXPECT_NEAR(x1, fold.box.x1 * 100, 1);
      EXPECT_NEAR(y1, fold.box.y1 * 100, 1);
      if (reference.empty()) reference = made;
      else EXPECT_TRUE(SameRing(made, reference));
      std::vector<std::vector<TPointF>> sizes;
      ExpectMadeAcrossUndoReopenAndGrading(made, snapshots, referenceSizes, &sizes);
      if (referenceSizes.empty()) referenceSizes = sizes;
    }
  }
}

}  // namespace

namespace {

// 固定省 on an octagon drawn as one closed 曲线 line of each curve type: the dart opens the
// curve where its centre line crosses it, 10 mm between the leg ends, and the outline away
// from the dart keeps its drawn course.
TEST_F(ClosedDartsTest, AFixedDartOnAClosedCurveOpensItWhereTheCentreLineCrossesIt) {
  const std::vector<TPointF> octagon = {Mm(10, 30), Mm(17, 15), Mm(30, 10), Mm(43, 15),
                                        Mm(50, 30), Mm(43, 45), Mm(30, 50), Mm(17, 45)};
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE("curve type " + std::to_string(type));
    TPart* part = Draw(octagon, 0, type);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(Count(part->outlineLines), 1);
    const std::vector<TPointF> drawn = part->outlineLines->points;
    const float drawnArea = Area(drawn);
    ASSERT_TRUE(DrawInner(*part, Mm(25, 30), Mm(25, 3)));
    TPointF onEdge = Mm(21, 11);
    NearestOnPolyline(onEdge, drawn);
    const int snapshots = Snapshots();
    Start(195);
    ClickAt(onEdge);
    AnswerDart("10", 0);
    ClickAt(Mm(25, 20));
    Run();
    doc.SetTool(0);
    const TPart& made = *OnlyPart();
    // The ring opens between the nodes either side of the crossing: the rest of it, the two
    // halves of the edge and the two legs between them.
    std::vector<const TLine*> lines;
    for (const TLine* l = made.outlineLines; l != nullptr; l = l->next) lines.push_back(l);
    ASSERT_EQ(lines.size(), 6u);
    const TLine& leg1 = *lines[2];
    const TLine& leg2 = *lines[3];
    const TPointF apex = leg1.vertices.back().Pt();
    Near(apex, Mm(25, 30), 1);
    Near(leg2.vertices.front().Pt(), apex, 1);
    EXPECT_NEAR(Distance(leg1.vertices.front().Pt(), leg2.vertices.back().Pt()), 1000, 10);
    // The dart's triangle is what the part loses (its curved sides turn a little with the legs).
    const float triangle = 0.5f * 1000 * Distance(apex, MidPoint(leg1.vertices.front().Pt(), leg2.vertices.back().Pt()));
    EXPECT_NEAR(Area(Ring(made.outlineLines)), drawnArea - triangle, 0.05f * triangle);
    // Beyond the edge's nodes the outline lies on the drawn course.
    std::vector<TPointF> away = lines[0]->points;
    away.insert(away.end(), lines[5]->points.begin(), lines[5]->points.end());
    std::vector<TPointF> course = drawn;
    course.pop_back();
    EXPECT_LT(FarthestFrom(away, course), 10.0f);
    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_TRUE(tones.tones.empty());
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

}  // namespace

namespace {

// 加裥 on an octagon drawn as one closed 曲线 line of each curve type, both ways round: the
// named side moves 6 mm (twice the 3 mm depth) away from the fold line, the other stays.
TEST_F(ClosedDartsTest, APleatOnAClosedCurveMovesTheNamedSide) {
  std::vector<TPointF> octagon = {Mm(10, 30), Mm(17, 15), Mm(30, 10), Mm(43, 15),
                                  Mm(50, 30), Mm(43, 45), Mm(30, 50), Mm(17, 45)};
  for (bool reversed : {false, true}) {
    for (int type : {0, 1, 2}) {
      for (int side : {0, 1}) {
        SCOPED_TRACE("curve type " + std::to_string(type) + (reversed ? ", clockwise" : "") + ", side " +
                     std::to_string(side));
        std::vector<TPointF> clicks = octagon;
        if (reversed) std::reverse(clicks.begin() + 1, clicks.end());
        TPart* part = Draw(clicks, 0, type);
        ASSERT_NE(part, nullptr);
        const std::vector<TPointF> drawn = part->outlineLines->points;
        float x0 = 1e9f, x1 = -1e9f;
        for (TPointF p : drawn) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        ASSERT_TRUE(DrawInner(*part, Mm(32, 2), Mm(32, 58)));
        Dat().pleatUpper = Dat().pleatLower = 300;
        Dat().pleatState = side;
        const int snapshots = Snapshots();
        Start(193);
        ClickAt(Mm(32, 30), KeyStateCtrl);
        Run();
        doc.SetTool(0);
        float m0 = 1e9f, m1 = -1e9f;
        for (TPointF p : Ring(OnlyPart()->outlineLines)) m0 = std::min(m0, p.x), m1 = std::max(m1, p.x);
        EXPECT_NEAR(m0, side == 1 ? x0 - 600 : x0, 5);
        EXPECT_NEAR(m1, side == 0 ? x1 + 600 : x1, 5);
        EXPECT_EQ(Snapshots(), snapshots + 1);
        EXPECT_TRUE(tones.tones.empty());
        EXPECT_TRUE(PatternIsValid(doc.pattern));
      }
    }
  }
}

}  // namespace
