// 断线 by a drag across a line drawn with the curve input that turns back over itself: where
// no piece would keep the drawn course within 0.1 mm, nothing is cut and the refusal tone
// and a word say why; where the pieces keep it, the line is cut.
#include <cmath>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "model/frontstate.h"
#include "model/line.h"
#include "model/pattern.h"
#include "tests/document/shape_fixture.h"
#include "tests/support/course.h"

namespace {

class LongCutTest : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    InitOutputSetup(doc.front.setup);  // the program's buttons: point, back, finish, close, special
    savedType_ = Dat().traceCurveType;
    // Two world units to a pixel's one: 160 by 120 mm on the canvas.
    doc.view.scale = 0.05f;
    doc.view.fitScale = 0.05f;
    doc.SetOrigin({0, kHeight});
  }
  void TearDown() override {
    Dat().traceCurveType = savedType_;
    ReleaseKeys();
    ShapeToolsFixture::TearDown();
  }
  static TPointI Pixel(TPointF p) { return {static_cast<int>(std::lround(p.x / 20)), static_cast<int>(std::lround(kHeight - p.y / 20))}; }
  void Click(TPointF p, char button = 'L') { script.Click(W(), button, Pixel(p).x, Pixel(p).y); }

 private:
  int savedType_ = 0;
};

// A 矩形 and inside it a curve clicked out to the right and back over itself (every spline
// type), cut by vertical drags at several places: a cut is made with its pieces on the drawn
// course within 0.1 mm and one undo step, or refused with the tone and the word, the line
// and the undo ring as they were.
TEST_F(LongCutTest, ACutOfALineThatTurnsBackKeepsItsCourseOrIsRefusedWithAWord) {
  int cut = 0, refused = 0;
  for (int type : {0, 1, 2}) {
    for (float x : {3000.0f, 5000.0f, 8000.0f, 10000.0f}) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", drag at x " << x);
      ClearDrawing();
      doc.view.scale = 0.05f;
      doc.view.fitScale = 0.05f;
      doc.SetOrigin({0, kHeight});
      Start(9);
      Click({1000, 1000});
      Click({15000, 11000});
      Run();
      TPart* part = LastInList(doc.pattern.first.next);
      ASSERT_NE(part, nullptr);
      Dat().traceCurveType = type;
      Dat().inputKind = 0;
      Start(1);
      for (TPointF p : {TPointF{2000, 4000}, TPointF{7000, 5000}, TPointF{12000, 4000}, TPointF{7020, 5020}, TPointF{3000, 4200}})
        Click(p);
      Click({3000, 4200}, 'R');
      Run();
      ASSERT_EQ(Count(part->innerLines), 1);
      const std::vector<TPointF> course = part->innerLines->points;
      const int snapshots = Snapshots();
      shell.panes.clear();
      Start(27);
      script.Press(W(), 'L', Pixel({x, 2000}).x, Pixel({x, 2000}).y)
          .Move(W(), Pixel({x, 9000}).x, Pixel({x, 9000}).y)
          .Release(W(), 'L', Pixel({x, 9000}).x, Pixel({x, 9000}).y);
      Run();
      std::vector<std::vector<TPointF>> pieces;
      for (const TLine* l = part->innerLines; l != nullptr; l = l->next) pieces.push_back(l->points);
      if (pieces.size() > 1) {
        ++cut;
        EXPECT_LT(PiecesOff(pieces, course), 10.0f);
        EXPECT_EQ(Snapshots(), snapshots + 1);
        EXPECT_EQ(Tones(kHigh), 0);
      } else if (Tones(kHigh) > 0) {
        ++refused;
        EXPECT_EQ(Tones(kHigh), 1);
        ASSERT_FALSE(shell.Pane(3).empty());
        EXPECT_NE(shell.Pane(3).back().find("无法保持原线形"), std::string::npos);
        EXPECT_EQ(part->innerLines->points, course);
        EXPECT_EQ(Snapshots(), snapshots);
      }
      EXPECT_TRUE(PatternIsValid(doc.pattern));
    }
  }
  EXPECT_GT(cut, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
