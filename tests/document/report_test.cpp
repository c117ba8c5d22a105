// The material report: tables of ten rows with a picture per item, the total over the
// items with a knife layout, item ids per table, and repeated runs.
#include <gtest/gtest.h>

#include "tests/document/layout_fixture.h"
#include "tests/document/pick_fixture.h"
#include "tests/document/shell_recorder.h"
#include "tests/model/test_font.h"

namespace {

class ReportTest : public PickFixture {
 protected:
  void SetUp() override {
    PickFixture::SetUp();
    doc.cur.backScreen = 1;
    doc.cur.currentPage = 0;
    page().cut.Reset();
    page().FreePaths();
  }
  PLTC& page() { return doc.pages[0]; }
  // Items 1..n (vamps and tongues); every third one has a knife layout of p pieces a pair.
  void AddItems(int n) {
    for (int i = 1; i <= n; ++i) {
      AddItem(page(), ShoeOutline(i % 2 ? TShoePart::Vamp : TShoePart::Tongue, 1, 40000.0f * i, 0), i);
      if (i % 3 != 0) continue;
      auto* k = new TKnifeLayout;
      k->itemId = i;
      k->flags = 1u << kOutPairShift;
      k->usePerPiece = 0.01f * static_cast<float>(i);
      k->sheetWidth = 150000;
      k->sheetHeight = 100000;
      AppendKnifeLayout(page().knifeLayouts, k);
    }
  }
  // The report's table frames (outline rectangles 100 x 76 mm), by item id.
  std::vector<const TOutNode*> Frames() {
    std::vector<const TOutNode*> out;
    for (const TOutNode* n = page().paths; n != nullptr; n = n->next)
      if (n->Kind() == kOutKindOutline && n->points.size() == 5 && n->points[2].x - n->points[0].x == 10000 &&
          n->points[2].y - n->points[0].y == 7600)
        out.push_back(n);
    return out;
  }
  FontScope font{DiagonalFont()};
  TShellRecorder shell;
};

TEST_F(ReportTest, TenItemsFillOneTableAndTheTotalStartsASecond) {
  AddItems(10);
  const int32_t firstId = page().nextItemId;
  page().PushSnapshot();
  doc.OnMaterialReport();
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  // Side by side in a row, in the free room of the sheets the items use.
  const TPointF corner = frames[0]->points[0];
  EXPECT_EQ(frames[1]->points[0], (TPointF{corner.x + 10200, corner.y}));
  EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
  // One item per table; the next new item is apart from both.
  EXPECT_EQ(frames[0]->itemId, firstId);
  EXPECT_EQ(frames[1]->itemId, firstId + 1);
  EXPECT_EQ(page().nextItemId, firstId + 2);
  // Pictures: each item's outline fitted into its 10 x 6.4 mm cell of the first table.
  int pictures = 0;
  for (const TOutNode* n = page().paths; n != nullptr; n = n->next) {
    if (n->itemId != firstId || n->Kind() != kOutKindInner || n->points.size() <= 2) continue;
    const TBoxF b = BoxOf(n->points);
    EXPECT_NEAR(b.x0, corner.x + 800, 1);
    EXPECT_LE(b.x1 - b.x0, 1000.5f);
    EXPECT_LE(b.y1 - b.y0, 640.5f);
    EXPECT_TRUE(std::abs(b.x1 - b.x0 - 1000) < 1 || std::abs(b.y1 - b.y0 - 640) < 1);
    ++pictures;
  }
  EXPECT_EQ(pictures, 10);
  for (const TOutNode* n = page().paths; n != nullptr; n = n->next) {
    if (n->itemId >= firstId) {
      EXPECT_EQ(n->ToolType(), kToolTypePen);
    }
  }
  // One undo step takes the report back.
  ASSERT_TRUE(page().CanUndo());
  page().StepBack();
  EXPECT_TRUE(Frames().empty());
}

TEST_F(ReportTest, TheReportStaysPenWorkWhenTheCutSettingsAreApplied) {
  AddItems(3);
  const int32_t firstId = page().nextItemId;
  doc.OnMaterialReport();
  // Every cut flag ticked (内线 and 号标 among them), applied as the cut settings dialog does.
  TCutSettings settings = page().cut;
  settings.flags |= kCutStitchMarks | kCutSizeLabels | kCutMotifs | kCutLines | kCutSlots;
  doc.ApplyCutSetup(settings.flags, &settings);
  int report = 0;
  for (const TOutNode* n = page().paths; n != nullptr; n = n->next) {
    if (n->itemId < firstId) {
      // The items' own labels do take the half cut.
      if (n->Kind() == kOutKindLabel) {
        EXPECT_EQ(n->ToolType(), kToolTypeHalfCut);
      }
      continue;
    }
    ++report;
    EXPECT_EQ(n->ToolType(), kToolTypePen) << n->Kind();
  }
  EXPECT_GT(report, 11);
}

TEST_F(ReportTest, ClearingThePageDropsTheKnifeLayoutsOfItsItems) {
  AddItems(3);   // item 3 has a knife layout
  ASSERT_NE(page().knifeLayouts, nullptr);
  ASSERT_EQ(doc.ClearPage(0), 1);   // 清屏
  EXPECT_EQ(page().knifeLayouts, nullptr);
  EXPECT_EQ(page().nextItemId, 1);
  // The next items 1 to 3 are new: item 3 shows no old sheet and adds nothing to the total.
  for (int i = 1; i <= 3; ++i) AddItem(page(), ShoeOutline(TShoePart::Vamp, 1, 40000.0f * i, 0), i);
  TOutNode head;
  TOutNode* tail = &head;
  TPointF origin{0, 0};
  float total = 0;
  for (int i = 0; i < 3; ++i) doc.ReportRow(origin, i, i + 1, total, tail);
  EXPECT_EQ(total, 0.0f);
  FreeOutNodeList(head.next);
}

TEST_F(ReportTest, TotalSumsTheUsePerPairOfItemsWithAKnifeLayout) {
  AddItems(7);
  TOutNode head;
  TOutNode* tail = &head;
  TPointF origin{0, 0};
  float total = 0;
  for (int i = 0; i < 7; ++i) doc.ReportRow(origin, i, i + 1, total, tail);
  // Items 3 and 6, two pieces a pair: 2 x 0.03 + 2 x 0.06.
  EXPECT_NEAR(total, 0.18f, 1e-6f);
  EXPECT_EQ(origin.x, 10200);
  FreeOutNodeList(head.next);
}

TEST_F(ReportTest, EmptyPageGivesOneFrameAndRunsStackUp) {
  doc.OnMaterialReport();
  ASSERT_EQ(Frames().size(), 1u);
  const int paths = CountOutNodes(page().paths);
  EXPECT_GT(paths, 11);  // frame, ten lines, header and total texts
  const int32_t afterFirst = page().nextItemId;
  doc.OnMaterialReport();
  const auto frames = Frames();
  // The second stands 2 mm right of the first, in its row, readable; the first report's
  // table is no row of the second.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0]->points[0], (TPointF{0, 0}));
  EXPECT_EQ(frames[1]->points[0], (TPointF{10200, 0}));
  EXPECT_EQ(frames[1]->itemId, afterFirst);
  EXPECT_NE(frames[0]->itemId, frames[1]->itemId);
  EXPECT_EQ(CountOutNodes(page().paths), 2 * paths);
}

// Every report on a page of pieces stands apart, on no piece and no earlier table, each
// table on one sheet.
TEST_F(ReportTest, RepeatedReportsDoNotOverlap) {
  AddItems(12);  // two tables each
  for (int i = 0; i < 3; ++i) doc.OnMaterialReport();
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 6u);
  for (std::size_t i = 0; i < frames.size(); ++i)
    for (std::size_t j = i + 1; j < frames.size(); ++j)
      EXPECT_EQ(OverlapArea(frames[i]->points, frames[j]->points), 0) << i << " " << j;
  EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
  const TPointF sheet = page().cut.SheetSize();
  for (const TOutNode* f : frames) {
    const TBoxF b = BoxOf(f->points);
    EXPECT_LE(b.x1, std::floor(b.x0 / sheet.x) * sheet.x + sheet.x);
    EXPECT_GE(b.y0, 0);
    EXPECT_LE(b.y1, sheet.y);
  }
}

// The report's tables are drawn-only: no item of the page's lists, so a second report has
// one row per piece and 排位 leaves the tables where they are.
TEST_F(ReportTest, TheTablesAreNoItemsOfTheLaterReportOrTheLayout) {
  AddItems(3);
  doc.OnMaterialReport();
  const int32_t second = page().nextItemId;
  doc.OnMaterialReport();
  int pictures = 0;
  for (const TOutNode* n = page().paths; n != nullptr; n = n->next)
    pictures += n->itemId == second && n->Kind() == kOutKindInner && n->points.size() > 2 ? 1 : 0;
  EXPECT_EQ(pictures, 3);
  std::vector<int32_t> ids;
  page().AllItemIds(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
  std::vector<TItemBox> records;
  page().VisibleItemRecords(records);
  EXPECT_EQ(records.size(), 3u);
  std::vector<std::vector<TPointF>> tables;
  for (const TOutNode* n : Frames()) tables.push_back(n->points);
  doc.AutoLayout();
  ASSERT_EQ(Frames().size(), tables.size());
  for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(Frames()[i]->points, tables[i]);
}

}  // namespace
