// Output order of a page: column bands in sheet coordinates, the serpentine, the first
// appearance of output mode 2, the paths of an item by tool type and kind, the single head's
// pen work first, and the paths that go nowhere kept at the end.
#include <gtest/gtest.h>

#include <vector>

#include "model/pltc.h"
#include "tests/support/page_writers.h"

namespace {

// An item: a square outline of side `size` at (x, y) and a label inside, marked to send.
void Item(PLTC& page, int32_t id, float x, float y, float size = 1000) {
  AddPath(page, {{x, y}, {x + size, y}, {x + size, y + size}, {x, y}}, kOutKindOutline, kToolTypeFullCut, id, kOutSend);
  AddPath(page, {{x + 10, y + 10}}, kOutKindLabel, kToolTypeHalfCut, id, kOutSend);
}

// The item ids of the page's paths, each run of one id once.
std::vector<int32_t> ItemRuns(const PLTC& page) {
  std::vector<int32_t> runs;
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next)
    if (runs.empty() || runs.back() != n->itemId) runs.push_back(n->itemId);
  return runs;
}

class OutputOrder : public ::testing::Test {
 protected:
  OutputOrder() {
    page.cut.Reset();
    page.FreePaths();
  }
  PLTC page;
};

TEST_F(OutputOrder, BandsRunUpTheFirstColumnAndDownTheNext) {
  Item(page, 1, 3000, 5000);  // second column, top
  Item(page, 2, 0, 5000);     // first column, top
  Item(page, 3, 3400, 0);     // second column, bottom: within half a width of item 1
  Item(page, 4, 400, 0);      // first column, bottom
  Item(page, 5, 7000, 2000);  // a column of its own
  page.OrderLayoutItems();
  EXPECT_EQ(ItemRuns(page), (std::vector<int32_t>{4, 2, 1, 3, 5}));
  EXPECT_EQ(page.ordered, 1);
  // Within an item: the label (half cut, kind 1) before the outline (full cut, kind 8).
  EXPECT_EQ(page.paths->Kind(), kOutKindLabel);
  EXPECT_EQ(page.paths->next->Kind(), kOutKindOutline);
  // Ordered pages are left alone until the next change.
  page.paths->itemId = 99;
  page.OrderLayoutItems();
  EXPECT_EQ(page.paths->itemId, 99);
}

TEST_F(OutputOrder, AnItemBeyondHalfTheLeadersWidthStartsTheNextBand) {
  Item(page, 1, 0, 0);
  Item(page, 2, 501, 3000);  // past 500: a band of its own, taken from the top down
  Item(page, 3, 500, 6000);  // at 500: joins item 1's band
  page.OrderLayoutItems();
  EXPECT_EQ(ItemRuns(page), (std::vector<int32_t>{1, 3, 2}));
}

TEST_F(OutputOrder, OutputModeTwoKeepsFirstAppearance) {
  page.cut.outputMode = 2;
  Item(page, 7, 5000, 0);
  Item(page, 3, 0, 0);
  AddPath(page, {{5100, 100}}, kOutKindInner, kToolTypePen, 7, kOutSend);
  page.OrderLayoutItems();
  EXPECT_EQ(ItemRuns(page), (std::vector<int32_t>{7, 3}));
  std::vector<uint32_t> keys;
  for (const TOutNode* n = page.paths; n != nullptr && n->itemId == 7; n = n->next) keys.push_back(n->flags & 0xFF);
  EXPECT_EQ(keys, (std::vector<uint32_t>{0x16, 0x21, 0x38}));
}

TEST_F(OutputOrder, ASingleHeadDoesAllPenWorkFirst) {
  page.cut.cuttingMethod = 2;
  Item(page, 1, 0, 0);
  Item(page, 2, 0, 3000);
  AddPath(page, {{10, 10}}, kOutKindInner, kToolTypePen, 1, kOutSend);
  AddPath(page, {{20, 20}}, kOutKindLabel, kToolTypePen, 1, kOutSend);
  AddPath(page, {{30, 3030}}, kOutKindInner, kToolTypePen, 2, kOutSend);
  AddPath(page, {{40, 40}}, kOutKindSlot, kToolTypeCornerLift, 1, kOutSend);
  page.OrderLayoutItems();
  std::vector<std::pair<int32_t, uint32_t>> got;
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) got.emplace_back(n->itemId, n->flags & 0xFF);
  const std::vector<std::pair<int32_t, uint32_t>> expect = {
      {1, 0x16}, {1, 0x11}, {2, 0x16},  // pens, largest key first within an item
      {1, 0x21}, {2, 0x21},             // half cuts
      {1, 0x38}, {1, 0x45}, {2, 0x38},  // full cuts and corner lifts
  };
  EXPECT_EQ(got, expect);
}

TEST_F(OutputOrder, PathsThatGoNowhereWaitAtTheEndInReverse) {
  AddPath(page, {{1, 1}}, kOutKindLabel, kToolTypePen, 1);
  AddPath(page, {{2, 2}}, kOutKindLabel, kToolTypePen, 2);
  AddPath(page, {{3, 3}}, kOutKindLabel, kToolTypePen, 3);
  page.OrderLayoutItems();
  EXPECT_EQ(PathIds(page), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(page.ordered, 1);

  PLTC mixed;
  mixed.cut.Reset();
  AddPath(mixed, {{1, 1}}, kOutKindLabel, kToolTypePen, 1);
  Item(mixed, 2, 0, 0);
  AddPath(mixed, {{1, 1}}, kOutKindLabel, kToolTypeNone, 3, kOutSkip);
  AddPath(mixed, {{1, 1}}, kOutKindLabel, kToolTypePen, 4);
  mixed.OrderLayoutItems();
  EXPECT_EQ(PathIds(mixed), (std::vector<int32_t>{2, 2, 3, 4, 1}));
}

}  // namespace
