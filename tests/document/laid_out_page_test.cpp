// Pages as the user fills them: parts put on the page by 全号输出 and packed by 排位, then a
// Ctrl drop of the move tool on the packed page (the item kept on its sheet or refused), and
// 排位 with the material report's tables on the page (no sheet lost to them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/bytes.h"
#include "geometry/polygon.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/pattern.h"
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
    bool sameSheet;  // the vamp dropped on the first item of its own sheet, else of the page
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
    // of its part) dropped onto the first item of its sheet or of the page.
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
        if (target == nullptr && p != moved && (!c.sameSheet || sheetOf(p) == sheetOf(moved))) target = p;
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
// that room: the pieces take the room above the row of tables, no sheet more is needed for
// them, and 排位 again on its own layout gives the same sheets.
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
      EXPECT_LE(used, alone);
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

}  // namespace
