// Automatic layout and push-apart on shoe-like items: no overlaps (checked by polygon
// intersection), every item on a sheet within its margins, one undo step, the refusals and
// the cancel; the edge cases of the packing as a table.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/document/layout_fixture.h"
#include "tests/document/pick_fixture.h"
#include "tests/document/shell_recorder.h"
#include "tests/support/page_writers.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

constexpr float kW = 100000;  // 1 m x 0.8 m
constexpr float kH = 80000;

std::vector<TPointF> Rect(float x, float y, float w, float h) {
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

class LayoutTest : public PickFixture {
 protected:
  void SetUp() override {
    PickFixture::SetUp();
    doc.cur.backScreen = 1;
    doc.cur.currentPage = 0;
    page().cut.Reset();
    page().cut.deviceIndex = kLastSheetRow + 1;
    page().cut.customWidth = kW;
    page().cut.customHeight = kH;
    page().FreePaths();
    page().ClearUndo();  // the page built by hand below starts the ring
  }
  PLTC& page() { return doc.pages[0]; }

  // Every pair of outlines overlaps by no area; every outline lies inside one sheet, 1 mm
  // from its edges. Returns the number of sheets used.
  int ExpectPacked() {
    const auto outlines = Outlines(page());
    int sheets = 0;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
      const TBoxF b = BoxOf(outlines[i]->points);
      const int sheet = static_cast<int>(std::floor(b.x0 / kW));
      EXPECT_GE(b.x0, sheet * kW + 99) << "item " << outlines[i]->itemId;
      EXPECT_LE(b.x1, (sheet + 1) * kW - 99) << "item " << outlines[i]->itemId;
      EXPECT_GE(b.y0, 99) << "item " << outlines[i]->itemId;
      EXPECT_LE(b.y1, kH - 99) << "item " << outlines[i]->itemId;
      sheets = std::max(sheets, sheet + 1);
      for (std::size_t j = i + 1; j < outlines.size(); ++j)
        EXPECT_EQ(OverlapArea(outlines[i]->points, outlines[j]->points), 0)
            << "items " << outlines[i]->itemId << " and " << outlines[j]->itemId;
    }
    return sheets;
  }

  TToneRecorder tones;
  TShellRecorder shell;
  TTestDialogHost host;
};

TEST_F(LayoutTest, ShoePartsPackWithoutOverlapInOneUndoStep) {
  AddShoeItems(page(), 60);
  page().PushSnapshot();
  const std::vector<TPointF> before = Outlines(page())[0]->points;
  doc.AutoLayout();
  EXPECT_GE(ExpectPacked(), 2);
  // Every item moved off its place below the sheet, the labels with them.
  for (const TOutNode* n = page().paths; n != nullptr; n = n->next) EXPECT_GE(n->points[0].y, 0);
  EXPECT_EQ(page().modified, 1);
  ASSERT_TRUE(page().CanUndo());
  EXPECT_EQ(page().StepBack(), 1);
  EXPECT_EQ(Outlines(page())[0]->points, before);
  EXPECT_FALSE(page().CanUndo());
}

TEST_F(LayoutTest, HiddenItemsStayAndAPageBeingSentRefuses) {
  AddShoeItems(page(), 3);
  for (TOutNode* n = page().paths; n != nullptr; n = n->next)
    if (n->itemId == 2) n->flags |= kOutHidden;
  const std::vector<TPointF> hidden = Outlines(page())[1]->points;
  doc.AutoLayout();
  EXPECT_EQ(Outlines(page())[1]->points, hidden);
  EXPECT_GE(BoxOf(Outlines(page())[0]->points).y0, 0);

  // Nothing visible to lay out: refused.
  PLTC& empty = doc.pages[1];
  empty.FreePaths();
  doc.cur.currentPage = 1;
  tones.tones.clear();
  doc.AutoLayout();
  EXPECT_EQ(tones.tones.size(), 1u);
  EXPECT_FALSE(empty.CanUndo());
  doc.cur.currentPage = 0;

  page().outputRunning = 1;
  page().MoveItem(1, 500, 0);
  const std::vector<TPointF> moved = Outlines(page())[0]->points;
  doc.AutoLayout();
  page().outputRunning = 0;
  EXPECT_EQ(Outlines(page())[0]->points, moved);
  EXPECT_EQ(tones.tones.back().first, 500);
}

TEST_F(LayoutTest, EscapeStopsTheLayoutAndKeepsThePage) {
  AddShoeItems(page(), 40);
  page().PushSnapshot();
  const TOutNode* first = page().paths;
  const std::vector<TPointF> before = first->points;
  PostMsg(canvas.Handle(), MsgKeyDown, KeyEscape);
  doc.AutoLayout();
  EXPECT_EQ(page().paths->points, before);
  EXPECT_FALSE(page().CanUndo());
  ASSERT_FALSE(tones.tones.empty());
  EXPECT_EQ(tones.tones.back().first, 80);
  // Progress was shown with its way out.
  bool shown = false;
  for (const auto& [pane, text] : shell.panes) shown = shown || text.find("ESC") != std::string::npos;
  EXPECT_TRUE(shown);
}

// An item larger than the sheet both ways stays where it lies, turned to its smallest box;
// nothing is packed over it, and the user is told which item did not fit, with the tone,
// the item left selected.
TEST_F(LayoutTest, NothingIsPackedOverAnItemLargerThanTheSheet) {
  struct TOversizeCase {
    const char* name;
    TPointF corner;  // of the 1200 x 900 mm item
  };
  const TOversizeCase cases[] = {{"over the first sheet", {0, 0}}, {"half over the second sheet", {150000, -40000}},
                                 {"off every sheet", {-300000, -300000}}};
  for (const TOversizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    page().FreePaths();
    host.boxes.clear();
    tones.tones.clear();
    AddShoeItems(page(), 20);
    const std::vector<TPointF> big = Rect(c.corner.x, c.corner.y, 120000, 90000);
    AddItem(page(), big, 21);
    page().PushSnapshot();
    const std::vector<TPointF> first = Outlines(page())[0]->points;
    host.AnswerMessageBox(kIdOk);
    doc.AutoLayout();
    EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
    const auto outlines = Outlines(page());
    ASSERT_EQ(outlines.size(), 21u);
    EXPECT_EQ(outlines.back()->points, big);
    // Every other item on a sheet.
    for (std::size_t i = 0; i + 1 < outlines.size(); ++i) {
      const TBoxF b = BoxOf(outlines[i]->points);
      EXPECT_GE(b.y0, 99);
      EXPECT_LE(b.y1, kH - 99);
      EXPECT_GE(b.x0, 99);
      EXPECT_EQ(outlines[i]->flags & kOutSelected, 0u);
    }
    for (const TOutNode* n = page().paths; n != nullptr; n = n->next)
      if (n->itemId == 21) {
        EXPECT_NE(n->flags & kOutSelected, 0u);
      }
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find("1200.0 x 900.0"), std::string::npos) << host.boxes[0].text;
    ASSERT_EQ(tones.tones.size(), 1u);
    EXPECT_EQ(tones.tones[0].first, 500);
    // Still one undo step.
    ASSERT_TRUE(page().CanUndo());
    page().StepBack();
    EXPECT_EQ(Outlines(page())[0]->points, first);
  }
}

// Rectangles: the packing's edge cases.
struct TPackCase {
  const char* name;
  std::vector<TPointF> sizes;        // width and height of each rectangle item
  std::vector<TPointF> wantCorners;  // outline box corner after the layout
  bool turned = false;               // laid a quarter turn round
  bool told = false;                 // not placed: the user is told
};

TEST_F(LayoutTest, PackingEdgeCases) {
  const TPackCase cases[] = {
      // Larger than the sheet either way: stays where it is.
      {"too large", {{kW + 5000, kH + 5000}}, {{-200000, -200000}}, false, true},
      // Slightly narrower and lower than the sheet: one per sheet, side by side.
      {"three sheets", {{kW - 1000, kH - 1000}, {kW - 1000, kH - 1000}, {kW - 1000, kH - 1000}},
       {{100, 100}, {kW + 100, 100}, {2 * kW + 100, 100}}},
      // The grown box exactly the sheet: the fit is strict.
      {"exact fit", {{kW - 200, kH - 200}}, {{-200000, -200000}}, false, true},
      // An aligned rectangle keeps its angle and lands in the corner; one as wide as the
      // sheet is wide turns a quarter, since it fits that way too.
      {"aligned across", {{10000, 30000}}, {{100, 100}}},
      {"aligned along", {{30000, 10000}}, {{100, 100}}, true},
  };
  for (const TPackCase& c : cases) {
    page().FreePaths();
    int id = 1;
    for (TPointF s : c.sizes) AddItem(page(), Rect(-200000, -200000, s.x, s.y), id++);
    host.boxes.clear();
    if (c.told) host.AnswerMessageBox(kIdOk);
    doc.AutoLayout();
    EXPECT_EQ(host.boxes.size(), c.told ? 1u : 0u) << c.name;
    const auto outlines = Outlines(page());
    ASSERT_EQ(outlines.size(), c.wantCorners.size()) << c.name;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
      const TBoxF b = BoxOf(outlines[i]->points);
      EXPECT_NEAR(b.x0, c.wantCorners[i].x, 1) << c.name << " item " << i;
      EXPECT_NEAR(b.y0, c.wantCorners[i].y, 1) << c.name << " item " << i;
      EXPECT_NEAR(b.x1 - b.x0, c.turned ? c.sizes[i].y : c.sizes[i].x, 1) << c.name << " item " << i;
    }
  }
}

// Rectangles of a few sizes, squares and equal areas among them, some too large for the
// sheet: the order of equal boxes, the quarter turns and the strict fit all show.
void AddRectangles(PLTC& page, int count) {
  static constexpr TPointF kSizes[] = {{20000, 10000}, {10000, 20000}, {15000, 15000}, {30000, 5000},
                                       {5000, 30000},  {12000, 8000},  {8000, 12000},  {25000, 25000},
                                       {99800, 4000},  {4000, 79800},  {110000, 3000}, {7000, 7000}};
  for (int i = 0; i < count; ++i) {
    const TPointF s = kSizes[(i * 7) % 12];
    AddItem(page, Rect(-300000 + 1000.0f * static_cast<float>(i % 50), -300000, s.x, s.y), i + 1);
  }
}

// The placements of the layout rules, recorded from the straightforward packing (every
// record against every free rectangle on every pass): a faster packing must give them bit
// for bit.
TEST_F(LayoutTest, PlacementsAreThoseOfTheRules) {
  struct TLayoutCase {
    const char* name;
    int count;
    bool shoes;
    TPointF sheet;
    uint32_t sum;
  };
  const TLayoutCase cases[] = {
      {"60 shoe parts", 60, true, {kW, kH}, 0x0a993edb},
      {"400 shoe parts", 400, true, {kW, kH}, 0xf70bc52e},
      {"300 shoe parts, narrow sheet", 300, true, {40000, 120000}, 0xbea02573},
      {"250 rectangles", 250, false, {kW, kH}, 0xaab9e3df},
  };
  for (const TLayoutCase& c : cases) {
    page().FreePaths();
    page().cut.customWidth = c.sheet.x;
    page().cut.customHeight = c.sheet.y;
    if (c.shoes) AddShoeItems(page(), c.count);
    else AddRectangles(page(), c.count);
    if (!c.shoes) host.AnswerMessageBox(kIdOk);  // the rectangles too large for the sheet
    doc.AutoLayout();
    EXPECT_EQ(PlacementSum(page()), c.sum) << c.name << std::hex << " 0x" << PlacementSum(page());
  }
}

TEST_F(LayoutTest, ItemsAreTurnedToTheirSmallestBox) {
  // A 200 x 50 mm bar at 30 degrees comes back level: its box is the bar's own size.
  std::vector<TPointF> bar = Rect(0, 0, 20000, 5000);
  const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
  for (TPointF& p : bar) p = {p.x * c - p.y * s - 200000, p.x * s + p.y * c - 200000};
  AddItem(page(), bar, 1);
  TItemBox record;
  page().MinAreaOrientation(record, 1);
  EXPECT_EQ(record.itemId, 1);
  EXPECT_NEAR(record.width * record.height, 20200.0f * 5200.0f, 20200.0f * 5200.0f * 1e-3f);
  const TBoxF b = BoxOf(Outlines(page())[0]->points);
  EXPECT_NEAR((b.x1 - b.x0) * (b.y1 - b.y0), 20000.0f * 5000.0f, 20000.0f * 5000.0f * 2e-3f);
  // Without an outline: the id and zeros.
  TItemBox none;
  page().MinAreaOrientation(none, 7);
  EXPECT_EQ(none.itemId, 7);
  EXPECT_EQ(none.area, 0);
}

TEST_F(LayoutTest, PushApartMovesOutOfOverlapsAgainstTheDirection) {
  AddItem(page(), ShoeOutline(TShoePart::Vamp, 1.0f, 0, 0), 1);
  AddItem(page(), ShoeOutline(TShoePart::Lining, 1.0f, 15000, 3000), 2);
  AddItem(page(), ShoeOutline(TShoePart::Tongue, 1.0f, 90000, 0), 3);
  // The tongue overlaps nothing: it stays.
  TPointF v{1, 0};
  TOutNode::PushApart(page().paths, 3, v);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
  // No outline, no direction: nothing.
  v = {1, 0};
  TOutNode::PushApart(page().paths, 9, v);
  EXPECT_EQ(v.x, 0);
  v = {0, 0};
  TOutNode::PushApart(page().paths, 2, v);
  EXPECT_EQ(v.x, 0);
  // The lining, pushed against (-1, 0), ends clear of the vamp, in +x, within the gap
  // tolerance and 2 mm of touching it; any gap setting ends the search.
  for (const float gap : {200.0f, 0.0f, -5.0f, NAN}) {
    Dat().safetyDistance = gap;
    page().FreePaths();
    AddItem(page(), ShoeOutline(TShoePart::Vamp, 1.0f, 0, 0), 1);
    AddItem(page(), ShoeOutline(TShoePart::Lining, 1.0f, 15000, 3000), 2);
    v = {-3, 0};
    TOutNode::PushApart(page().paths, 2, v);
    EXPECT_GT(v.x, 0) << gap;
    EXPECT_EQ(v.y, 0) << gap;
    const auto outlines = Outlines(page());
    EXPECT_EQ(OverlapArea(outlines[0]->points, outlines[1]->points), 0) << gap;
    // 2 mm back towards the vamp plus the tolerance reaches it again.
    const float slack = std::isfinite(gap) && gap >= 1 ? gap : 1.0f;
    std::vector<TPointF> back = outlines[1]->points;
    for (TPointF& p : back) p.x -= 200 + slack + 1;
    EXPECT_GT(OverlapArea(outlines[0]->points, back), 0) << gap;
  }
  Dat().safetyDistance = 200;
}

}  // namespace
