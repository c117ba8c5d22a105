// Parts drawn as one closed line with the input tool: the 40 mm octagon clicked round with
// 曲线 in each curve type, and the 40 mm square clicked round with 直线, either way round
// and closed by the right button on the first click.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "model/frontstate.h"
#include "model/series.h"
#include "tests/document/shape_fixture.h"
#include "tests/support/platform/fakes.h"

// The octagon's clicks and the square's, counter-clockwise from the left (the square from
// its lower left corner).
inline const std::vector<TPointF> kClosedOctagon = {{1000, 3000}, {1700, 1500}, {3000, 1000}, {4300, 1500},
                                                   {5000, 3000}, {4300, 4500}, {3000, 5000}, {1700, 4500}};
inline const std::vector<TPointF> kClosedSquare = {{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}};

struct TClosedDrawing {
  const char* name;
  int kind;  // 0 曲线, 1 直线
  int type;  // the curve type of 曲线
  const std::vector<TPointF>* clicks;
};
inline const TClosedDrawing kClosedDrawings[] = {
    {"曲线 type 0", 0, 0, &kClosedOctagon},
    {"曲线 type 1", 0, 1, &kClosedOctagon},
    {"曲线 type 2", 0, 2, &kClosedOctagon},
    {"直线", 1, 0, &kClosedSquare},
};

class ClosedLineFixture : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    savedType_ = Dat().traceCurveType;
    savedKind_ = Dat().inputKind;
    InitOutputSetup(doc.front.setup);  // the program's buttons: point, back, finish, close
  }
  void TearDown() override {
    Dat().traceCurveType = savedType_;
    Dat().inputKind = savedKind_;
    ShapeToolsFixture::TearDown();
  }

  // The pattern's one part, or null.
  TPart* OnlyPart() const {
    TPart* p = doc.pattern.first.next;
    return p != nullptr && p->next == nullptr ? p : nullptr;
  }
  void RightClickAt(TPointF w) {
    const TPointI p = Px(w);
    script.Click(W(), 'R', p.x, p.y);
  }

  // The part drawn with the input tool as one closed line through the clicks (reversed: the
  // other way round from the same first click), closed by the right button on the first;
  // null unless the pattern's last part has that one outline line.
  TPart* DrawClosed(const TClosedDrawing& drawn, bool reversed) {
    std::vector<TPointF> clicks = *drawn.clicks;
    if (reversed) std::reverse(clicks.begin() + 1, clicks.end());
    Dat().inputKind = drawn.kind;
    Dat().traceCurveType = drawn.type;
    Start(1);
    for (TPointF c : clicks) ClickAt(c);
    const TPointI close = Px(clicks.front());
    script.Click(W(), 'R', close.x, close.y);
    Run();
    doc.SetTool(0);
    TPart* part = LastInList(doc.pattern.first.next);
    return part != nullptr && Count(part->outlineLines) == 1 ? part : nullptr;
  }

  // The pattern saved and opened again, at the fixture's view.
  void SaveAndReopen() {
    TTempProgramFolder folder;
    const std::string file = folder.File("closed.XIE");
    ASSERT_EQ(doc.SaveXie(file, 0), 1);
    Clear(doc.pattern);
    ASSERT_EQ(doc.OpenXie(file, 0), 1);
    SetRoundView(doc, kHeight);
  }
  // Sizes 235 to 265 by 5 about 250 with real steps, and 鞋样扩缩.
  void GradeAtRealSteps() {
    PatternBuilder(doc.pattern).Steps(250, 250, 10, 5).Sizes(235, 265, 5, 250);
    doc.OnGrade();
    EXPECT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  }

 private:
  int savedType_ = 0;
  int savedKind_ = 0;
};
