// Trace input on the back screen, driven by scripted canvas messages: traced points, punches
// and texts become paths of the current page with one page undo step each; the joining
// trace cuts the paths it starts and ends on; pending points never reach the pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dialogs/textdlgs.h"
#include "io/tdocinp2.h"
#include "model/pltc.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/page_writers.h"

namespace {

constexpr int kPoint = 10, kBack = 11, kFinish = 12, kClose = 13, kSpecial = 14;

int PageSteps(const PLTC& page) {
  int n = 0;
  for (const TPageSnapshot* s = page.oldest; s != page.current; s = s->forward) ++n;
  return n;
}

std::vector<TPointF> Points(const TOutNode* n) { return n->points; }

class PageTraceTest : public TCanvasDocTest {
 protected:
  PageTraceTest() : TCanvasDocTest("page-trace-canvas") {}

  void SetUp() override {
    TCanvasDocTest::SetUp();
    Dat().optionFlags |= kOptButtonsPan;  // the right button goes straight to the tool
    doc.front.setup.buttons = {kPoint, kBack, kFinish, kClose, kSpecial};
    doc.cur.backScreen = 1;
    doc.cur.currentPage = 0;
    page().cut.Reset();
    page().FreePaths();
    page().nextItemId = 5;
    page().PushSnapshot();
    Dat().newPathTool = 0;  // full cut
    Kind(1);
    Start(1);
  }

  PLTC& page() { return doc.pages[0]; }
  void Kind(int kind) { Dat().inputKind = kind; }
  // A left click at the world point (a pixel is 10 units).
  void ClickAt(TPointF p, uint32_t keys = 0) {
    script.Click(W(), 'L', static_cast<int>(p.x / 10), kHeight - static_cast<int>(p.y / 10), keys);
  }
  void RightAt(TPointF p, uint32_t keys = 0) {
    script.Click(W(), 'R', static_cast<int>(p.x / 10), kHeight - static_cast<int>(p.y / 10), keys);
  }
  const TOutNode* LastPath() const {
    const TOutNode* n = doc.pages[0].paths;
    while (n != nullptr && n->next != nullptr) n = n->next;
    return n;
  }
};

TEST_F(PageTraceTest, TracedPointsBecomeOnePathOfThePageAndOneUndoStep) {
  const int pageSteps = PageSteps(page());
  const int patternSteps = Snapshots();
  ClickAt({1000, 1000});
  ClickAt({3000, 1000});
  ClickAt({3000, 3000});
  RightAt({3000, 3000});
  Run();
  ASSERT_EQ(CountList(page().paths), 1);
  const TOutNode* path = page().paths;
  EXPECT_EQ(Points(path), (std::vector<TPointF>{{1000, 1000}, {3000, 1000}, {3000, 3000}}));
  EXPECT_EQ(path->Kind(), kOutKindOutline);
  EXPECT_EQ(path->ToolType(), kToolTypeFullCut);
  EXPECT_EQ((path->flags & kOutToolNumberMask) >> kOutToolNumberShift,
            static_cast<uint32_t>(page().cut.PenForToolType(2)));
  EXPECT_EQ(path->itemId, 5);
  EXPECT_EQ(page().nextItemId, 6);
  EXPECT_EQ(PageSteps(page()), pageSteps + 1);
  EXPECT_EQ(Snapshots(), patternSteps);   // the pattern is not touched
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  EXPECT_EQ(doc.pointCount, 0);
  EXPECT_EQ(shell.Pane(5).back(), "描入");

  // Shift is the finish code: the point is added, the path ends and the trace goes on
  // from its last point.
  ClickAt({5000, 1000});
  ClickAt({6000, 1000}, KeyStateShift);
  Run();
  ASSERT_EQ(CountList(page().paths), 2);
  EXPECT_EQ(Points(LastPath()), (std::vector<TPointF>{{5000, 1000}, {6000, 1000}}));
  EXPECT_EQ(doc.pointCount, 1);
  EXPECT_EQ(PageSteps(page()), pageSteps + 2);
}

TEST_F(PageTraceTest, AltRightClickClosesOntoTheFirstPointOnlyWithThreePoints) {
  ClickAt({1000, 1000});
  ClickAt({2000, 1000});
  RightAt({2000, 1000}, KeyStateAlt);
  ClickAt({1000, 3000});
  ClickAt({2000, 3000});
  ClickAt({2000, 4000});
  RightAt({2000, 4000}, KeyStateAlt);
  Run();
  ASSERT_EQ(CountList(page().paths), 2);
  EXPECT_EQ(Points(page().paths), (std::vector<TPointF>{{1000, 1000}, {2000, 1000}}));
  EXPECT_EQ(Points(page().paths->next),
            (std::vector<TPointF>{{1000, 3000}, {2000, 3000}, {2000, 4000}, {1000, 3000}}));
  EXPECT_NE(page().paths->itemId, page().paths->next->itemId);
}

TEST_F(PageTraceTest, BackCodeDropsPointsAndPunchesMakeHoles) {
  ClickAt({1000, 1000});
  ClickAt({2000, 1000});
  Run();
  tones.tones.clear();
  doc.LayoutTraceButton(kBack);
  EXPECT_EQ(doc.pointCount, 1);
  doc.LayoutTraceButton(kBack);
  doc.LayoutTraceButton(kBack);
  EXPECT_EQ(doc.pointCount, 0);
  EXPECT_EQ(Tones(80), 1);
  EXPECT_EQ(Tones(500), 2);
  EXPECT_EQ(page().paths, nullptr);

  // The finish code with nothing pending punches a hole at the cursor.
  const int steps = PageSteps(page());
  ClickAt({4000, 2000}, KeyStateShift);
  Run();
  ASSERT_EQ(CountList(page().paths), 1);
  const std::vector<TPointF>& circle = page().paths->points;
  EXPECT_EQ(circle.size() % 4, 1u);
  for (const TPointF& p : circle)
    EXPECT_NEAR(std::hypot(p.x - 4000, p.y - 2000), Dat().needleDiameter / 2, 0.5f);
  EXPECT_EQ(page().paths->Kind(), kOutKindOutline);
  EXPECT_EQ(PageSteps(page()), steps + 1);
}

TEST_F(PageTraceTest, JoiningTraceCutsThePathsItStartsAndEndsOn) {
  // Item 1 runs along y = 1000, item 2 up x = 4000 from y = 2500.
  AddPath(page(), {{0, 1000}, {2000, 1000}, {4000, 1000}}, kOutKindOutline, kToolTypeFullCut, 1);
  AddPath(page(), {{4000, 2500}, {4000, 5000}}, kOutKindOutline, kToolTypeFullCut, 2);
  Start(197);
  // The start near item 1's far end: its head stays up to the start. The end on item 2
  // near its first point: its tail stays from the end.
  ClickAt({3000, 1020});
  ClickAt({3500, 2000});
  ClickAt({3990, 3000});
  RightAt({3990, 3000});
  Run();
  ASSERT_EQ(CountList(page().paths), 3);
  EXPECT_EQ(Points(page().paths), (std::vector<TPointF>{{0, 1000}, {2000, 1000}, {3000, 1000}}));
  EXPECT_EQ(Points(page().paths->next), (std::vector<TPointF>{{4000, 3000}, {4000, 5000}}));
  EXPECT_EQ(Points(LastPath()), (std::vector<TPointF>{{3000, 1000}, {3500, 2000}, {4000, 3000}}));

  // A drag that opens a rectangle adds no first point; a start on no path is plain tracing.
  script.Drag(W(), 'L', TPointI{100, 100}, TPointI{200, 200});
  Run();
  EXPECT_EQ(doc.pointCount, 0);
}

TEST_F(PageTraceTest, LeavingThePageFinishesItsPointsAsAPathNeverAPatternLine) {
  ClickAt({1000, 1000});
  ClickAt({2000, 1000});
  Run();
  const int patternSteps = Snapshots();
  doc.SwitchScreen();
  EXPECT_EQ(doc.cur.backScreen, 0);
  EXPECT_EQ(doc.pointCount, 0);
  ASSERT_EQ(CountList(doc.pages[0].paths), 1);
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  doc.SetTool(20);   // a front-screen tool change finds nothing pending
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  EXPECT_EQ(Snapshots(), patternSteps);
}

TEST_F(PageTraceTest, APageBeingSentTakesNoPath) {
  page().outputRunning = 1;
  ClickAt({1000, 1000});
  ClickAt({2000, 1000});
  RightAt({2000, 1000});
  Run();
  EXPECT_EQ(page().paths, nullptr);
  EXPECT_GE(Tones(500), 1);
  page().outputRunning = 0;
}

TEST_F(PageTraceTest, TextBecomesLabelPathsOfOneItem) {
  Kind(8);
  const int steps = PageSteps(page());
  host.OnNextDialog([](TDialog& d) {
    d.SetItemText(2002, "AB");
    static_cast<CTxtInp&>(d).OnOK();
  });
  ClickAt({2000, 2000});
  script.Key(W(), KeyReturn);
  Run();
  const int paths = CountList(page().paths);
  ASSERT_GE(paths, 2);
  for (const TOutNode* n = page().paths; n != nullptr; n = n->next) {
    EXPECT_EQ(n->itemId, 5);
    EXPECT_EQ(n->Kind(), kOutKindLabel);
    EXPECT_EQ(n->ToolType(), kToolTypePen);
  }
  EXPECT_EQ(page().nextItemId, 6);
  EXPECT_EQ(PageSteps(page()), steps + 1);
}

TEST(NearerPathEnd, ByPerpendicularFeetInsideTheCurvesSegments) {
  const std::vector<TPointF> curve{{0, 0}, {1000, 0}};
  struct Case {
    std::vector<TPointF> path;
    int expected;
  };
  const Case cases[] = {
      {{{500, 300}, {2000, 100}}, 0},     // only the first point has a foot inside
      {{{-500, 0}, {500, 100}}, 1},       // only the last
      {{{200, 400}, {800, 100}}, 1},      // both: the nearer
      {{{200, 100}, {800, 100}}, 1},      // equal: the last point
      {{{200, 50}, {800, 100}}, 0},
      {{{-500, 0}, {2000, 0}}, 2},        // neither
  };
  for (const Case& c : cases) EXPECT_EQ(NearerPathEnd(c.path, curve), c.expected);
  EXPECT_EQ(NearerPathEnd(curve, {}), 2);
}

}  // namespace
