// Pages as the user fills them: parts put on the page by 全号输出 and packed by 排位, then a
// Ctrl drop of the move tool on the packed page (the item kept on its sheet or refused), and
// 排位 with the material report's tables on the page (no sheet lost to them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/bytes.h"
#include "geometry/polygon.h"
#include "io/dxffile.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/series.h"
#include "output/tdocplot.h"
#include "geometry/list.h"
#include "resources/ctrldialogs.h"
#include "resources/sizedialogs.h"
#include "tests/document/layout_fixture.h"
#include "tests/document/tool_fixture.h"
#include "tests/model/test_font.h"
#include "tests/support/pattern_builder.h"

namespace {

constexpr uint32_t kLeft = 0x1;
constexpr int kRefusal = 500;

std::vector<TPointF> Rect(float x, float y, float w, float h) {
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

float SegmentDistance(TPointF p, TPointF a, TPointF b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = dx * dx + dy * dy;
  const float t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0f, 1.0f) : 0.0f;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

class LaidOutPageTest : public TCanvasDocTest {
 protected:
  LaidOutPageTest() : TCanvasDocTest("laid-out-canvas") {}

  void SetUp() override {
    TCanvasDocTest::SetUp();
    PrepareSizeOutput();
    doc.cur.backScreen = 1;
    doc.cur.currentPage = 0;
    page().cut.Reset();
    page().FreePaths();
    page().ClearUndo();
    // Two default sheets in view: a pixel is 2.5 mm.
    doc.view.scale = 0.004f;
    doc.view.fitScale = 0.004f;
  }
  PLTC& page() { return doc.pages[0]; }
  int PageSteps() {
    int n = 0;
    for (const TPageSnapshot* s = page().oldest; s != nullptr && s != page().writeCursor; s = s->forward) ++n;
    return n;
  }
  TPointF Sheet() { return page().cut.SheetSize(); }

  // Parts of these outlines on layer 0, of full-cut straight lines with the base point at
  // the box centre, graded over sizes 200 to `largest` by 10 (base 220): by 10 mm in length
  // and 5 mm in width a size, or not at all.
  void Parts(const std::vector<std::vector<TPointF>>& outlines, int largest, bool graded) {
    PatternBuilder b(doc.pattern);
    b.Steps(250, 250, graded ? 10 : 0, graded ? 5 : 0);
    doc.pattern.series.flags |= kSeriesPatternKind;
    b.Sizes(200, largest, 10, 220);
    for (const std::vector<TPointF>& o : outlines) {
      const TBoxF box = BoxOf(o);
      b.Part(0).BasePoint({(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2});
      for (std::size_t i = 0; i + 1 < o.size(); ++i) b.Line({o[i], o[i + 1]});
      b.Closed();
      TPart& part = b.CurrentPart();
      for (TLine* l = part.outlineLines; l != nullptr; l = l->next) {
        l->flags = (l->flags & ~kLineOutputMask) | kOutFullCut | 0x8u;
        l->SetCurveType(4);
        Regenerate(*l);
      }
      UpdateOutline(part);
    }
  }
  // The four shoe parts, graded over 15 sizes: 60 items.
  void ShoeParts() {
    Parts({ShoeOutline(TShoePart::Vamp, 1, 0, 0), ShoeOutline(TShoePart::Quarter, 1, 30000, 0),
           ShoeOutline(TShoePart::Tongue, 1, 0, 20000), ShoeOutline(TShoePart::Lining, 1, 30000, 20000)},
          340, true);
  }
  // The four shoe parts and a rectangle of 150 x 100 mm above them, graded over 15 sizes.
  void ShoePartsAndARectangle() {
    Parts({ShoeOutline(TShoePart::Vamp, 1, 0, 0), ShoeOutline(TShoePart::Quarter, 1, 30000, 0),
           ShoeOutline(TShoePart::Tongue, 1, 0, 20000), ShoeOutline(TShoePart::Lining, 1, 30000, 20000),
           Rect(0, 45000, 15000, 10000)},
          340, true);
  }
  // 全号输出 of every part in every size, then 排位.
  void OutputAndLayOut() {
    host.OnNextDialog([](TDialog& d) {
      d.UserClick(kPartSlctToggle);
      d.UserClick(kIdOk);
    });
    doc.OnOutputSizes();
    doc.AutoLayout();
    ASSERT_TRUE(host.boxes.empty());
  }

  // 提取 of the part's outline lines into a piece, each line clicked at its middle on the
  // front screen, and a right click to end; the new piece.
  TPiece* Extract(const TPart& part) {
    doc.cur.backScreen = 0;
    Dat().extractionMode = 0;
    doc.SetTool(112);
    for (const TLine* l = part.outlineLines; l != nullptr; l = l->next) {
      const TPointF a = l->points.front(), b = l->points.back();
      const TPointI p = doc.WorldToScreen({(a.x + b.x) / 2, (a.y + b.y) / 2});
      script.Move(W(), p.x, p.y);
      script.Click(W(), 'L', p.x, p.y);
    }
    script.Click(W(), 'R', 780, 20);
    Run();
    doc.SetTool(0);
    doc.cur.backScreen = 1;
    TPiece* piece = LastInList(doc.pattern.pieces);
    EXPECT_TRUE(piece != nullptr && !piece->outline.empty()) << "extracted";
    return piece;
  }
  // Rectangles of w x h on layer 0, five to a row, and one of 60 x 40 mm above them, graded
  // over 15 sizes without growing.
  void Rectangles(int count, float w, float h) {
    std::vector<std::vector<TPointF>> outlines;
    for (int i = 0; i < count; ++i) outlines.push_back(Rect(static_cast<float>(i % 5) * (w + 2000), static_cast<float>(i / 5) * (h + 2000), w, h));
    outlines.push_back(Rect(0, static_cast<float>((count + 4) / 5) * (h + 2000) + 2000, 6000, 4000));
    Parts(outlines, 340, false);
  }
  // The parts of the pattern put on the page by 选号输出 in every size, the extracted piece
  // by 全号输出 from its menu: the page before 排位.
  void FillPage(TPiece* piece) {
    page().FreePaths();
    const bool every = doc.SelectedSizeIndices().size() == static_cast<std::size_t>(doc.pattern.series.count);
    host.OnNextDialog([every](TDialog& d) {
      if (!every) d.UserClick(kPartSlctToggle);
      d.UserClick(kIdOk);
    });
    doc.OnOutputSizes();
    if (piece != nullptr) doc.OutputPieceAllSizes(piece);
    ASSERT_TRUE(host.boxes.empty());
  }
  // Every outline of the page that is no piece: the report's tables.
  std::vector<std::vector<TPointF>> Tables() {
    std::vector<std::vector<TPointF>> out;
    const auto ids = page().PieceItemIds();
    for (const TOutNode* n : Outlines(page()))
      if (!ids.contains(n->itemId)) out.push_back(n->points);
    return out;
  }

  // Whether one of the first sheets has room for a table 2 mm clear of every outline, in one
  // of the columns that fit across a sheet (by millimetres up the sheet).
  bool RoomForATable(int sheets, int columns) {
    std::vector<TBoxF> boxes;
    for (const TOutNode* n : Outlines(page())) boxes.push_back(BoxOf(n->points));
    const TPointF s = Sheet();
    for (int k = 0; k < sheets; ++k)
      for (int c = 0; c < columns; ++c) {
        const float x = s.x * static_cast<float>(k) + 10200 * static_cast<float>(c);
        std::vector<TBoxF> column;
        for (const TBoxF& b : boxes)
          if (b.x0 < x + 10200 && b.x1 > x - 200) column.push_back(b);
        for (float y = 0; y + 7600 <= s.y; y += 100) {
          const bool clear = std::none_of(column.begin(), column.end(),
                                          [&](const TBoxF& b) { return b.y0 < y + 7800 && b.y1 > y - 200; });
          if (clear) return true;
        }
      }
    return false;
  }
  // Each table of the report that lies on a piece or another table, by the item ids.
  std::vector<std::string> TablesOnOthers() {
    const auto ids = page().PieceItemIds();
    const auto outlines = Outlines(page());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
      if (ids.contains(outlines[i]->itemId)) continue;
      const TBoxF t = BoxOf(outlines[i]->points);
      for (std::size_t j = 0; j < outlines.size(); ++j) {
        const TBoxF o = BoxOf(outlines[j]->points);
        if (j == i || o.x0 >= t.x1 || o.x1 <= t.x0 || o.y0 >= t.y1 || o.y1 <= t.y0) continue;
        if (OverlapArea(outlines[i]->points, outlines[j]->points) > 0)
          out.push_back(std::to_string(outlines[i]->itemId) + "/" + std::to_string(outlines[j]->itemId));
      }
    }
    return out;
  }
  std::vector<const TOutNode*> Pieces() {
    std::vector<const TOutNode*> out;
    const auto ids = page().PieceItemIds();
    for (const TOutNode* n : Outlines(page()))
      if (ids.contains(n->itemId)) out.push_back(n);
    return out;
  }
  const TOutNode* PieceOutline(int32_t id) {
    for (const TOutNode* n : Pieces())
      if (n->itemId == id) return n;
    return nullptr;
  }
  // The sheets the pieces use, side by side from x = 0; every piece on one, within it.
  int SheetsUsed() {
    const TPointF s = Sheet();
    int sheets = 0;
    for (const TOutNode* n : Pieces()) {
      const TBoxF b = BoxOf(n->points);
      const int k = static_cast<int>(std::floor(b.x0 / s.x));
      EXPECT_TRUE(k >= 0 && b.x1 <= (k + 1) * s.x && b.y0 >= 0 && b.y1 <= s.y) << "item " << n->itemId;
      sheets = std::max(sheets, k + 1);
    }
    return sheets;
  }
  // The area of the pieces on the first sheet.
  double FirstSheetArea() {
    double area = 0;
    for (const TOutNode* n : Pieces())
      if (BoxOf(n->points).x1 <= Sheet().x) area += std::abs(PolygonAreaScan(n->points));
    return area;
  }
  // An outline point (corner or edge middle) of the item as far from every other item's
  // paths as may be: a pick there takes that item alone.
  TPointF Grip(int32_t id) {
    float clear = 0;
    const TPointF p = Grip(id, clear);
    EXPECT_GT(clear, 1200) << "no clear grip on item " << id;
    return p;
  }
  float Clearance(int32_t id) {
    float clear = 0;
    Grip(id, clear);
    return clear;
  }
  TPointF Grip(int32_t id, float& bestClear) {
    const TOutNode* own = PieceOutline(id);
    TPointF best = own->points.front();
    bestClear = -1;
    for (std::size_t i = 0; i + 1 < own->points.size(); ++i) {
      const TPointF a = own->points[i], b = own->points[i + 1];
      for (TPointF p : {a, TPointF{(a.x + b.x) / 2, (a.y + b.y) / 2}}) {
        float clear = INFINITY;
        for (const TOutNode* n = page().paths; n != nullptr; n = n->next) {
          if (n->itemId == id) continue;
          for (std::size_t j = 0; j < n->points.size(); ++j)
            clear = std::min(clear, SegmentDistance(p, n->points[j], n->points[j + 1 < n->points.size() ? j + 1 : j]));
        }
        if (clear > bestClear) {
          bestClear = clear;
          best = p;
        }
      }
    }
    return best;
  }
  // The move tool's drag of the item from its grip by the offset, Ctrl held at the drop.
  void CtrlDrop(int32_t id, TPointF offset) {
    doc.SetTool(20);
    tones.tones.clear();
    const TPointF grip = Grip(id);
    const TPointI a = doc.WorldToScreen(grip);
    const TPointI to = doc.WorldToScreen({grip.x + offset.x, grip.y + offset.y});
    doc.cur.lastMouse = a;
    doc.cur.world = grip;
    script.Release(W(), 'L', a.x, a.y, KeyStateCtrl);
    for (int i = 1; i <= 3; ++i) script.Move(W(), a.x + (to.x - a.x) * i / 3, a.y + (to.y - a.y) * i / 3, KeyStateCtrl);
    script.Press(W(), 'L', to.x, to.y, KeyStateCtrl);
    script.Release(W(), 'L', to.x, to.y, KeyStateCtrl);
    doc.DispatchBackScreenLButtonDown(kLeft);
    TMsg m;
    while (script.Remaining() > 0 && PeekMsg(m, true)) {
    }
  }
};

// A Ctrl drop on a packed page: the item pushed back the way it came ends on the sheet it was
// dropped on, on no other item; or, with no free place there, it stays where it was dropped
// with the refusal tone. Either way the drop is one undo step.
TEST_F(LaidOutPageTest, ACtrlDropKeepsTheItemOnItsSheetOrRefuses) {
  struct TDropCase {
    const char* name;
    bool shoes;
    bool sameSheet;  // the vamp dropped on the first item of its own sheet, else of another
    bool refused;
  };
  const TDropCase cases[] = {{"rectangles", false, false, false},
                             {"shoe parts, on its own sheet", true, true, false},
                             // The way back leads off the sheet it was dropped on.
                             {"shoe parts, from a further sheet", true, false, true}};
  for (const TDropCase& c : cases) {
    SCOPED_TRACE(c.name);
    Clear(doc.pattern);
    page().FreePaths();
    page().ClearUndo();
    if (c.shoes) ShoeParts();
    else Parts({Rect(0, 0, 15000, 10000), Rect(20000, 0, 15000, 10000), Rect(0, 15000, 15000, 10000)}, 340, false);
    OutputAndLayOut();
    const auto pieces = Pieces();
    ASSERT_GE(pieces.size(), 45u);
    const TPointF s = Sheet();
    auto sheetOf = [&](const TOutNode* p) { return std::floor(BoxOf(p->points).x0 / s.x); };
    // Of the items with another above them the highest, dropped half its height down onto
    // the item below it (back up, the item above stands in the way); a vamp (the first item
    // of its part) dropped onto the first item of its sheet or of another sheet.
    const TOutNode* moved = nullptr;
    for (const TOutNode* p : pieces) {
      const TBoxF b = BoxOf(p->points);
      const bool covered = std::any_of(pieces.begin(), pieces.end(), [&](const TOutNode* q) {
        const TBoxF a = BoxOf(q->points);
        return q != p && a.y0 >= b.y1 && a.x0 < b.x1 && a.x1 > b.x0;
      });
      if (covered && (moved == nullptr || b.y1 > BoxOf(moved->points).y1)) moved = p;
    }
    ASSERT_NE(moved, nullptr);
    const TOutNode* target = nullptr;
    if (c.shoes) {
      moved = pieces[15];
      for (const TOutNode* p : pieces)
        if (target == nullptr && p != moved && (sheetOf(p) == sheetOf(moved)) == c.sameSheet) target = p;
      ASSERT_NE(target, nullptr);
      ASSERT_NE(sheetOf(target) == sheetOf(moved), !c.sameSheet);
    }
    const int32_t id = moved->itemId;
    const TBoxF from = BoxOf(moved->points);
    TPointF offset{0, -(from.y1 - from.y0) * 1.5f};
    if (target != nullptr) {
      const TBoxF to = BoxOf(target->points);
      offset = {(to.x0 + to.x1 - from.x0 - from.x1) / 2, (to.y0 + to.y1 - from.y0 - from.y1) / 2};
    }
    const std::vector<std::vector<TPointF>> before = [&] {
      std::vector<std::vector<TPointF>> out;
      for (const TOutNode* n : Pieces()) out.push_back(n->points);
      return out;
    }();
    const int steps = PageSteps();
    CtrlDrop(id, offset);
    ASSERT_EQ(PageSteps(), steps + 1);
    const TBoxF dropped = BoxOf(PieceOutline(id)->points);
    const float column = std::floor((dropped.x0 + dropped.x1) / 2 / s.x) * s.x;
    EXPECT_EQ(Tones(kRefusal), c.refused ? 1 : 0);
    if (!c.refused) {
      EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
      EXPECT_GE(dropped.x0, column);
      EXPECT_LE(dropped.x1, column + s.x);
      EXPECT_GE(dropped.y0, 0);
      EXPECT_LE(dropped.y1, s.y);
    } else {
      EXPECT_NE(OverlappingPairs(page()), std::vector<std::string>{}) << "left where it was dropped";
      ExpectNear({dropped.x0, dropped.y0}, {from.x0 + offset.x, from.y0 + offset.y}, 300);
    }
    // One step back gives the page as 排位 left it.
    ASSERT_TRUE(page().CanUndo());
    page().StepBack();
    std::vector<std::vector<TPointF>> after;
    for (const TOutNode* n : Pieces()) after.push_back(n->points);
    EXPECT_EQ(after, before);
  }
}

// 排位 packs round the material report's tables as round any room it cannot use, and only
// that room: the pieces take the room round the tables, the page runs at most as many sheets
// longer as the tables would fill by themselves, and 排位 again on its own layout gives the
// same sheets.
TEST_F(LaidOutPageTest, TheReportsTablesCostOnlyTheRoomTheyCover) {
  const FontScope font(DiagonalFont());
  for (const bool shoes : {false, true}) {
    SCOPED_TRACE(shoes ? "60 shoe parts" : "60 rectangles of 150 x 100 mm");
    Clear(doc.pattern);
    page().FreePaths();
    page().ClearUndo();
    if (shoes) ShoeParts();
    else Parts({Rect(0, 0, 15000, 10000), Rect(20000, 0, 15000, 10000), Rect(0, 15000, 15000, 10000), Rect(20000, 15000, 15000, 10000)}, 340, false);
    OutputAndLayOut();
    ASSERT_EQ(Pieces().size(), 60u);
    const int alone = SheetsUsed();
    const double firstAlone = FirstSheetArea();
    doc.OnMaterialReport();
    std::vector<std::vector<TPointF>> tables;
    for (const TOutNode* n : Outlines(page()))
      if (!page().PieceItemIds().contains(n->itemId)) tables.push_back(n->points);
    ASSERT_EQ(tables.size(), 7u);
    double tablesArea = 0;
    for (const auto& t : tables) {
      const TBoxF b = BoxOf(t);
      tablesArea += static_cast<double>(b.x1 - b.x0 + 2 * kLayoutBoxMargin) * (b.y1 - b.y0 + 2 * kLayoutBoxMargin);
    }
    int firstRun = 0;
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE(run);
      doc.AutoLayout();
      EXPECT_TRUE(host.boxes.empty());
      const int used = SheetsUsed();
      if (run == 1) firstRun = used;
      int spanned = used;
      for (const auto& t : tables) spanned = std::max(spanned, static_cast<int>(std::floor(BoxOf(t).x0 / Sheet().x)) + 1);
      const int perSheet = static_cast<int>((Sheet().x + 200) / 10200) * (static_cast<int>((Sheet().y - 7600) / 7800) + 1);
      EXPECT_LE(spanned, alone + (7 + perSheet - 1) / perSheet);
      EXPECT_EQ(used, firstRun);
      EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
      std::vector<std::vector<TPointF>> still;
      for (const TOutNode* n : Outlines(page()))
        if (!page().PieceItemIds().contains(n->itemId)) still.push_back(n->points);
      EXPECT_EQ(still, tables);
      // The first sheet holds what it held without the tables but for their room.
      EXPECT_GE(FirstSheetArea(), firstAlone - tablesArea);
    }
    // Reopened from its page file, the page packs as before, round the same tables.
    ByteWriter w;
    WritePageFile(page(), w);
    const std::vector<uint8_t> bytes = w.Take();
    page().FreePaths();
    ASSERT_NE(ReadPageFile(bytes, page()), kPageGenNone);
    doc.AutoLayout();
    EXPECT_EQ(SheetsUsed(), firstRun);
    EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
  }
}

// 排位 packs every sheet alike, so a page needs no more sheets without the report's tables
// than with them; the same page packs the same each time, and no piece lies on another or
// on a table.
TEST_F(LaidOutPageTest, APageNeedsNoMoreSheetsWithoutTheReportThanWithIt) {
  const FontScope font(DiagonalFont());
  struct TCase {
    const char* name;
    int rectangles;  // else the four shoe parts; and a rectangle, extracted
  };
  const TCase cases[] = {{"shoe parts", 0}, {"150 rectangles of 30 x 20 mm", 10}, {"300 rectangles of 30 x 20 mm", 20}};
  // 算料报表 puts the tables of a page of pieces on their first sheet, clear of them.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Clear(doc.pattern);
    page().ClearUndo();
    if (c.rectangles == 0) {
      ShoePartsAndARectangle();
    } else {
      Rectangles(c.rectangles, 3000, 2000);
    }
    ASSERT_GT(doc.GradePattern(), 0);
    TPiece* piece = Extract(*LastInList(doc.pattern.first.next));
    ASSERT_NO_FATAL_FAILURE(FillPage(piece));
    const std::size_t items = Pieces().size();
    ASSERT_EQ(items, static_cast<std::size_t>(c.rectangles == 0 ? 5 * 15 + 15 : (c.rectangles + 1) * 15 + 15));

    doc.AutoLayout();
    EXPECT_TRUE(host.boxes.empty());
    const int without = SheetsUsed();
    EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
    const uint32_t placed = PlacementSum(page());
    // The page as 全号输出 left it packs the same again.
    ASSERT_TRUE(page().StepBack());
    doc.AutoLayout();
    EXPECT_EQ(PlacementSum(page()), placed);

    ASSERT_NO_FATAL_FAILURE(FillPage(piece));
    doc.OnMaterialReport();
    const auto tables = Tables();
    ASSERT_FALSE(tables.empty());
    doc.AutoLayout();
    EXPECT_TRUE(host.boxes.empty());
    const int with = SheetsUsed();
    EXPECT_LE(without, with);
    EXPECT_EQ(Tables(), tables);
    EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
    EXPECT_EQ(Pieces().size(), items);
    std::printf("[ sheets   ] %s: %d without the report, %d with it\n", c.name, without, with);
  }
}

// A further 算料报表 after 排位 puts its tables where they cover no piece: not on the pieces
// that 排位 laid round the first report.
TEST_F(LaidOutPageTest, ASecondReportAfterTheLayoutLiesOnNoPiece) {
  const FontScope font(DiagonalFont());
  ShoeParts();
  ASSERT_GT(doc.GradePattern(), 0);
  ASSERT_NO_FATAL_FAILURE(FillPage(nullptr));
  doc.AutoLayout();
  doc.OnMaterialReport();
  doc.AutoLayout();
  const auto first = Tables();
  ASSERT_EQ(first.size(), 7u);
  ASSERT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
  doc.OnMaterialReport();
  const auto both = Tables();
  ASSERT_EQ(both.size(), 14u);
  EXPECT_EQ(std::vector<std::vector<TPointF>>(both.begin(), both.begin() + 7), first);
  EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
  // Its tables stand each on one sheet.
  const TPointF s = Sheet();
  for (std::size_t i = 7; i < both.size(); ++i) {
    const TBoxF b = BoxOf(both[i]);
    const float left = std::floor(b.x0 / s.x) * s.x;
    EXPECT_LE(b.x1, left + s.x) << i;
    EXPECT_GE(b.y0, 0) << i;
    EXPECT_LE(b.y1, s.y) << i;
  }
  // 排位 again packs round both reports.
  doc.AutoLayout();
  EXPECT_EQ(Tables(), both);
  EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
}

// 算料报表 after 排位 on packed pages of 60, 600 and 2,010 pieces, run twice with 排位 between:
// the tables wrap into rows no wider than a sheet, each on one sheet, on no piece and no other
// table, in the free room of the sheets the pieces use before a sheet of their own, and only
// as many sheets more as the tables left over fill.
TEST_F(LaidOutPageTest, TheReportWrapsItsTablesIntoTheFreeRoomOfTheSheetsInUse) {
  const FontScope font(DiagonalFont());
  struct TCase {
    const char* name;
    int rectangles;  // else the four shoe parts
    std::size_t items;
  };
  const TCase cases[] = {{"60 shoe parts", 0, 60}, {"600 rectangles", 39, 600}, {"2,010 rectangles", 133, 2010}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Clear(doc.pattern);
    page().FreePaths();
    page().ClearUndo();
    if (c.rectangles == 0) ShoeParts();
    else Rectangles(c.rectangles, 3000, 2000);
    OutputAndLayOut();
    ASSERT_EQ(Pieces().size(), c.items);
    const TPointF s = Sheet();
    const int columns = static_cast<int>((s.x + 200) / 10200);
    const int rows = static_cast<int>((s.y - 7600) / 7800) + 1;
    ASSERT_GT(columns * rows, 0);
    for (int report = 1; report <= 2; ++report) {
      SCOPED_TRACE(report);
      const int sheets = SheetsUsed();
      doc.OnMaterialReport();
      const auto tables = Tables();
      ASSERT_EQ(tables.size(), static_cast<std::size_t>(report) * (c.items / 10 + 1));
      int spanned = sheets, beyond = 0;
      for (const auto& t : tables) {
        const TBoxF b = BoxOf(t);
        const int k = static_cast<int>(std::floor(b.x0 / s.x));
        EXPECT_TRUE(k >= 0 && b.x1 <= (k + 1) * s.x && b.y0 >= 0 && b.y1 <= s.y) << "a table off its sheet";
        spanned = std::max(spanned, k + 1);
        if (k >= sheets) ++beyond;
      }
      EXPECT_EQ(TablesOnOthers(), std::vector<std::string>{});
      // The sheets past the pieces' hold only tables the sheets in use had no room for, as
      // many to a sheet as fit.
      EXPECT_LE(spanned - sheets, (beyond + columns * rows - 1) / (columns * rows));
      if (beyond > 0) EXPECT_FALSE(RoomForATable(sheets, columns)) << "a table past the pieces' sheets";
      std::printf("[ sheets   ] %s, report %d: pieces on %d, with the tables %d (%d tables past them)\n", c.name,
                  report, sheets, spanned, beyond);
      doc.AutoLayout();
      EXPECT_TRUE(host.boxes.empty());
      EXPECT_EQ(Tables(), tables);
      EXPECT_EQ(TablesOnOthers(), std::vector<std::string>{});
    }
  }
}

// 排位 of a page it has laid out already moves nothing: no undo step, and the saved page stays
// unmodified.
TEST_F(LaidOutPageTest, ALayoutThatMovesNothingIsNoStep) {
  TTempProgramFolder folder;
  Parts({Rect(0, 0, 15000, 10000), Rect(20000, 0, 15000, 10000), Rect(0, 15000, 15000, 10000)}, 340, false);
  OutputAndLayOut();
  // 排位 again until a further one would give the same places (the second one does).
  int runs = 0;
  for (uint32_t sum = 0; sum != PlacementSum(page()) && runs < 5; ++runs) {
    sum = PlacementSum(page());
    doc.AutoLayout();
  }
  ASSERT_LT(runs, 5);
  ASSERT_EQ(doc.SaveOut(folder.File("laid.out"), 0), 1);
  ASSERT_EQ(page().modified, 0);
  const int steps = PageSteps();
  const uint32_t placed = PlacementSum(page());
  doc.AutoLayout();
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(PlacementSum(page()), placed);
  EXPECT_EQ(PageSteps(), steps);
  EXPECT_EQ(page().modified, 0);
  EXPECT_FALSE(page().CanUndo());
}

// A laid-out page saved and opened again keeps its paths in their order: its DXF is the same,
// byte for byte, before the cut orders the page and after.
TEST_F(LaidOutPageTest, ASavedPageKeepsThePathsOrderForItsDxf) {
  TTempProgramFolder folder;
  ShoeParts();
  OutputAndLayOut();
  for (const bool cutOrder : {false, true}) {
    SCOPED_TRACE(cutOrder ? "ordered for the cut" : "as laid out");
    if (cutOrder) page().OrderLayoutItems();
    const std::string before = WriteDxfPolylines(page().paths);
    const std::string path = folder.File("laid.out");
    ASSERT_EQ(doc.SaveOut(path, 0), 1);
    ASSERT_EQ(doc.OpenOut(path), 1);
    EXPECT_TRUE(WriteDxfPolylines(page().paths) == before);
  }
}

// A packed page of several sheets put in output order (顺序, as an output orders it): saved,
// or saved and opened again, and ordered for the next output, it keeps its paths' order (the
// paths off the first sheet wait at the end and are not turned round again), so its DXF and
// its cutter stream are those of the first output.
TEST_F(LaidOutPageTest, APageInOutputOrderKeepsItThroughASaveAndAReopen) {
  TTempProgramFolder folder;
  ShoeParts();
  OutputAndLayOut();
  ASSERT_GT(SheetsUsed(), 1);
  const std::string path = folder.File("laid.out");
  // Laid out but not yet in output order, it comes back to be ordered by the output.
  ASSERT_EQ(doc.SaveOut(path, 0), 1);
  ASSERT_EQ(doc.OpenOut(path), 1);
  EXPECT_EQ(page().ordered, 0);
  doc.ShowCutOrder();
  EXPECT_EQ(page().ordered, 1);
  const std::string dxf = WriteDxfPolylines(page().paths);
  page().MarkPathsToSend();
  std::vector<std::uint8_t> stream;
  ASSERT_EQ(SendLayout(page(), stream), 1);
  for (const bool reopen : {false, true, true}) {
    SCOPED_TRACE(reopen ? "reopened" : "saved");
    ASSERT_EQ(doc.SaveOut(path, 0), 1);
    if (reopen) ASSERT_EQ(doc.OpenOut(path), 1);
    EXPECT_EQ(page().ordered, 1);
    EXPECT_TRUE(WriteDxfPolylines(page().paths) == dxf);
    doc.ShowCutOrder();
    EXPECT_TRUE(WriteDxfPolylines(page().paths) == dxf) << "ordered again";
    page().MarkPathsToSend();
    std::vector<std::uint8_t> again;
    ASSERT_EQ(SendLayout(page(), again), 1);
    EXPECT_TRUE(again == stream);
  }
}

// Grade, 提取, 全号输出, 排位, the pattern and the page saved and opened again: a pattern saved
// without 扩缩保存 comes back without graded copies, so the panel's size step on the back
// screen cannot build the parts. It says which parts and sizes, sounds the refusal tone and
// leaves the page, the size and the anchor as they were. Saved with 扩缩保存, the same step
// builds the parts at the new size.
TEST_F(LaidOutPageTest, ASizeStepThatCannotBuildThePartsKeepsTheReopenedPage) {
  TTempProgramFolder folder;
  Dat().folders[kFolderData] = folder.Path();
  ShoePartsAndARectangle();
  for (const bool saveGraded : {false, true}) {
    SCOPED_TRACE(saveGraded ? "saved with its graded copies" : "saved without");
    host.boxes.clear();
    ASSERT_GT(doc.GradePattern(), 0);
    TPiece* piece = doc.pattern.pieces != nullptr ? doc.pattern.pieces : Extract(*LastInList(doc.pattern.first.next));
    page().FreePaths();
    doc.OutputPieceAllSizes(piece);
    doc.AutoLayout();
    ASSERT_TRUE(host.boxes.empty()) << host.boxes[0].text;
    if (saveGraded) doc.pattern.series.flags |= kSeriesSaveGraded;
    else doc.pattern.series.flags &= ~kSeriesSaveGraded;
    const std::string xie = folder.File("shoe.XIE"), out = folder.File("shoe.out");
    ASSERT_EQ(doc.SaveXie(xie, 0), 1);
    ASSERT_EQ(doc.SaveOut(out, 0), 1);
    Clear(doc.pattern);
    page().FreePaths();
    ASSERT_EQ(doc.OpenXie(xie, 0), 1);
    ASSERT_EQ(doc.OpenOut(out), 1);
    ASSERT_EQ((doc.pattern.series.flags & kSeriesHasGraded) != 0, saveGraded);
    doc.cur.backScreen = 1;
    page().cut.anchor = 1;
    page().cut.outputMode = 1;
    std::vector<std::pair<int32_t, std::vector<TPointF>>> before;
    for (const TOutNode* n = page().paths; n != nullptr; n = n->next) before.emplace_back(n->itemId, n->points);
    ASSERT_EQ(before.size(), static_cast<std::size_t>(CountOutNodes(page().paths)));
    const int size = doc.pattern.series.current;
    const int steps = PageSteps();
    tones.tones.clear();
    host.boxes.clear();
    host.AnswerMessageBox(kIdOk);
    {
      DocScope scope(doc);
      doc.par.StepCurrentSize(1);
    }
    std::vector<std::pair<int32_t, std::vector<TPointF>>> after;
    for (const TOutNode* n = page().paths; n != nullptr; n = n->next) after.emplace_back(n->itemId, n->points);
    if (!saveGraded) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(doc.pattern.series.current, size);
      EXPECT_EQ(page().cut.anchor, 1);
      EXPECT_EQ(PageSteps(), steps);
      EXPECT_EQ(Tones(kRefusal), 1);
      ASSERT_EQ(host.boxes.size(), 1u);
      const int next = SizeAt(doc.pattern.series, (size + 1) % doc.pattern.series.count);
      for (int part = 1; part <= 5; ++part)
        EXPECT_NE(host.boxes[0].text.find("部位 " + std::to_string(part) + " 号 " + std::to_string(next) + "：外线缺少该号的扩缩结果"),
                  std::string::npos)
            << host.boxes[0].text;
    } else {
      EXPECT_NE(after, before);
      EXPECT_EQ(doc.pattern.series.current, (size + 1) % doc.pattern.series.count);
      EXPECT_EQ(page().cut.anchor, 2);
      EXPECT_EQ(PageSteps(), steps + 1);
      EXPECT_EQ(Tones(kRefusal), 0);
      EXPECT_TRUE(host.boxes.empty());
      EXPECT_EQ(page().PieceItemIds().size(), 5u) << "the five parts at the new size";
    }
  }
}

}  // namespace
