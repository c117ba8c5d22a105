// The back-screen tools driven by scripted input on a page: moving, turning, copying,
// deleting and the output attribute of items and paths, the material border, rectangles,
// circles, slots, stacking, the measuring report, point editing with its page clean-up,
// the select tool's node menu, joining ends and assigning paths to an item. Each finished
// edit is checked against the page's undo ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialogs/outatrdlg.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "resources/attrdialogs.h"
#include "resources/valuedialogs.h"
#include "tests/document/layout_fixture.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/page_writers.h"

namespace {

constexpr uint32_t kLeft = 0x1;
constexpr uint32_t kRight = 0x2;
constexpr uint32_t kShift = 0x4;
constexpr uint32_t kCtrl = 0x8;
constexpr uint32_t kAlt = 0x20;
constexpr int kRefusal = 500;
constexpr int kUndoTone = 80;

bool Selected(const TOutNode* n) { return (n->flags & kOutSelected) != 0; }

int CountKind(const PLTC& page, uint32_t kind) {
  int n = 0;
  for (const TOutNode* p = page.paths; p != nullptr; p = p->next) n += p->Kind() == kind ? 1 : 0;
  return n;
}

TBoxF Box(const TOutNode& n) {
  TBoxF b{};
  BoundingBox(b, n.points);
  return b;
}

void ExpectBox(const TOutNode& n, TBoxF expected) {
  const TBoxF b = Box(n);
  EXPECT_NEAR(b.x0, expected.x0, 0.5f);
  EXPECT_NEAR(b.y0, expected.y0, 0.5f);
  EXPECT_NEAR(b.x1, expected.x1, 0.5f);
  EXPECT_NEAR(b.y1, expected.y1, 0.5f);
}

std::vector<TPointF> Rect(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

TOutNode* AddRect(PLTC& page, float x0, float y0, float x1, float y1, int32_t id, uint32_t extra = 0) {
  return NewOutNode(page.paths, Rect(x0, y0, x1, y1), kOutKindOutline | (kToolTypeFullCut << kOutToolTypeShift) | extra,
                    id);
}

// Page 0 on the back screen at the round view (a pixel is 10 world units, world (0, 0) at
// the lower left corner), with one snapshot in its ring.
class PageToolsTest : public TCanvasDocTest {
 protected:
  PageToolsTest() : TCanvasDocTest("page-tools-canvas") {}

  void SetUp() override {
    TCanvasDocTest::SetUp();
    doc.cur.backScreen = 1;
    doc.cur.currentPage = 0;
    doc.picks = doc.front.picks.data();
    page().cut.Reset();
    page().FreePaths();
    page().ClearUndo();  // the page built by hand below is the ring's first snapshot
  }
  // Records the page as built so far: the ring's first snapshot.
  void Record(int32_t nextId) {
    page().nextItemId = nextId;
    page().PushSnapshot();
  }

  PLTC& page() { return doc.pages[0]; }
  int PageSnapshots() {
    int n = 0;
    for (const TPageSnapshot* s = page().oldest; s != nullptr && s != page().writeCursor; s = s->forward) ++n;
    return n;
  }
  static TPointI Pixel(TPointF world) {
    return {static_cast<int>(std::lround(world.x / 10)), kHeight - static_cast<int>(std::lround(world.y / 10))};
  }
  // The cursor on a world point, as the canvas leaves it for a handler.
  void At(TPointF world) {
    doc.cur.lastMouse = Pixel(world);
    doc.cur.world = world;
  }
  // Drops what the script still holds (the release after an accepting press).
  void Flush() {
    TMsg m;
    while (script.Remaining() > 0 && PeekMsg(m, true)) {
    }
  }
  // A click at `from` through the back screen's dispatcher: the release there, then the
  // drag loop's moves to `to` with the keys pressed on the way, and the press that drops.
  void ClickAndDrag(TPointF from, TPointI to, uint32_t flags = kLeft, std::vector<uint32_t> keys = {},
                    uint32_t keyState = 0) {
    At(from);
    const TPointI a = Pixel(from);
    script.Release(W(), 'L', a.x, a.y, keyState);
    for (int i = 1; i <= 3; ++i) script.Move(W(), a.x + (to.x - a.x) * i / 3, a.y + (to.y - a.y) * i / 3, keyState);
    for (uint32_t k : keys) script.Key(W(), k, keyState);
    script.Press(W(), 'L', to.x, to.y, keyState);
    script.Release(W(), 'L', to.x, to.y, keyState);
    doc.DispatchBackScreenLButtonDown(flags);
    Flush();
  }
  // A plain click (the release at the same pixel) through the dispatcher.
  void Click(TPointF at, uint32_t flags = kLeft, uint32_t keyState = 0) {
    At(at);
    const TPointI p = Pixel(at);
    script.Release(W(), 'L', p.x, p.y, keyState);
    doc.DispatchBackScreenLButtonDown(flags);
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // A press that the tool takes alone (no loop reads the release).
  void Press(TPointF at, uint32_t flags = kLeft) {
    At(at);
    doc.DispatchBackScreenLButtonDown(flags);
  }
  // A rubber band from `from` to `to` through the dispatcher: the moves, then the release.
  void BandSelect(TPointF from, TPointF to, uint32_t flags, uint32_t keyState) {
    At(from);
    const TPointI a = Pixel(from);
    const TPointI b = Pixel(to);
    for (int i = 1; i <= 3; ++i) script.Move(W(), a.x + (b.x - a.x) * i / 3, a.y + (b.y - a.y) * i / 3, keyState);
    script.Release(W(), 'L', b.x, b.y, keyState);
    doc.DispatchBackScreenLButtonDown(flags);
    EXPECT_EQ(script.Remaining(), 0u);
  }
  int BackKey(uint32_t key) {
    const int handled = doc.OnBackScreenKeyDown(key);
    return handled != 0 ? handled : doc.OnCommonKeyDown(key);
  }
};

// ---------------------------------------------------------------------------------------
// Move, copy, rotate, delete

TEST_F(PageToolsTest, MoveTakesTheHitItemAloneOrWithEverySelectedItem) {
  TOutNode* square = AddRect(page(), 0, 0, 1000, 1000, 1);
  TOutNode* label = AddPath(page(), {{500, 500}}, kOutKindLabel, kToolTypePen, 1);
  TOutNode* other = AddRect(page(), 3000, 0, 4000, 1000, 2, kOutSelected);
  Record(3);
  Start(20);
  // Item 1 is not selected: it moves alone, by 50 pixels right and 50 up.
  ClickAndDrag({1000, 500}, {150, 500});
  ExpectBox(*square, {500, 500, 1500, 1500});
  EXPECT_EQ(label->points[0], (TPointF{1000, 1000}));
  ExpectBox(*other, {3000, 0, 4000, 1000});
  EXPECT_EQ(PageSnapshots(), 2);
  // Now item 1 is selected too: both move.
  square->flags |= kOutSelected;
  ClickAndDrag({1500, 1000}, {100, 500});
  ExpectBox(*square, {0, 500, 1000, 1500});
  ExpectBox(*other, {2500, 0, 3500, 1000});
  EXPECT_EQ(PageSnapshots(), 3);
  // A drag that ends where it started changes nothing and records nothing.
  ClickAndDrag({1000, 1000}, Pixel({1000, 1000}));
  EXPECT_EQ(PageSnapshots(), 3);
  // A click on nothing clears the selection; again, with nothing selected, it refuses.
  Click({6000, 5000});
  EXPECT_FALSE(Selected(square));
  EXPECT_EQ(Tones(kRefusal), 0);
  Click({6000, 5000});
  EXPECT_EQ(Tones(kRefusal), 1);
}

TEST_F(PageToolsTest, MoveTurnsAndFlipsAboutTheDropPointAndShiftMovesOnePath) {
  TOutNode* rect = AddRect(page(), 0, 0, 2000, 1000, 1);
  TOutNode* label = AddPath(page(), {{500, 500}}, kOutKindLabel, kToolTypePen, 1);
  Record(2);
  Start(20);
  // One quarter turn (Space turns clockwise on screen: three counter-clockwise) about the
  // drop point (2000, 500), no move.
  ClickAndDrag({2000, 500}, Pixel({2000, 500}), kLeft, {KeySpace});
  ExpectBox(*rect, {1500, 500, 2500, 2500});
  ExpectNear(label->points[0], {2000, 2000}, 0.5f);
  EXPECT_EQ(PageSnapshots(), 2);
  // Shift on the label's item outline: only that path moves; the label stays.
  ClickAndDrag({2500, 1500}, Pixel({2700, 1500}), kLeft | kShift);
  ExpectBox(*rect, {1700, 500, 2700, 2500});
  ExpectNear(label->points[0], {2000, 2000}, 0.5f);
  EXPECT_EQ(PageSnapshots(), 3);
  // A flip (Tab) mirrors about the vertical line through the drop point.
  ClickAndDrag({2700, 1500}, Pixel({2700, 1500}), kLeft, {KeyTab});
  ExpectBox(*rect, {2700, 500, 3700, 2500});
  ExpectNear(label->points[0], {3400, 2000}, 0.5f);
  EXPECT_EQ(PageSnapshots(), 4);
}

// Ctrl held at the drop pushes the one moved item back along the move until it lies on no
// other item: out of an item it was dropped into, and past an item beyond the first.
TEST_F(PageToolsTest, CtrlAtTheDropPushesTheItemClearOfEveryItem) {
  struct TPushCase {
    const char* name;
    std::vector<TBoxF> fixed;  // the items 1, 2, ... that stay
    TBoxF moved;               // the item dragged, by its left edge
    float dx;                  // the drag, world units
    float sheet = 0;           // a square sheet of that size, else the default one
  };
  const TPushCase cases[] = {
      // A 10 x 10 mm item dropped wholly inside a 40 x 40 mm one: no edge crosses.
      {"inside another", {{1000, 1000, 5000, 5000}}, {6000, 2500, 7000, 3500}, -3500},
      // Dropped 5 mm into item 1, item 2 lying 2 mm beyond where it would clear item 1.
      {"between two", {{1000, 1000, 3000, 3000}, {3700, 1000, 5000, 3000}}, {6500, 1500, 7500, 2500}, -4000},
      // Both put aside above a 5 mm sheet: no sheet's edge bounds the push there.
      {"off the sheet", {{1000, 1000, 5000, 5000}}, {6000, 2500, 7000, 3500}, -3500, 500},
  };
  for (const TPushCase& c : cases) {
    SCOPED_TRACE(c.name);
    page().FreePaths();
    page().cut.Reset();
    if (c.sheet > 0) {
      page().cut.deviceIndex = kLastSheetRow + 1;
      page().cut.customWidth = c.sheet;
      page().cut.customHeight = c.sheet;
    }
    int32_t id = 1;
    for (const TBoxF& b : c.fixed) AddRect(page(), b.x0, b.y0, b.x1, b.y1, id++);
    TOutNode* moved = AddRect(page(), c.moved.x0, c.moved.y0, c.moved.x1, c.moved.y1, id);
    Record(id + 1);
    const int before = PageSnapshots();
    Start(20);
    const TPointF grip{c.moved.x0, (c.moved.y0 + c.moved.y1) / 2};
    ClickAndDrag(grip, Pixel({grip.x + c.dx, grip.y}), kLeft, {}, KeyStateCtrl);
    EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
    // Pushed back the way it came, level, past the dropped-on items.
    const TBoxF b = Box(*moved);
    EXPECT_GT(b.x0, c.fixed.back().x1);
    EXPECT_LT(b.x0, c.moved.x0);
    EXPECT_NEAR(b.y0, c.moved.y0, 0.5f);
    EXPECT_EQ(Tones(kRefusal), 0);
    // The move and its push are one step.
    EXPECT_EQ(PageSnapshots(), before + 1);
    page().StepBack();
    ExpectBox(*Outlines(page()).back(), c.moved);
  }
}

TEST_F(PageToolsTest, CopyMakesSelectedItemsWithNewIdsAndFlipsAloneCopyNothing) {
  AddRect(page(), 0, 0, 1000, 1000, 1);
  AddPath(page(), {{500, 500}}, kOutKindLabel, kToolTypePen, 1);
  TOutNode* other = AddRect(page(), 3000, 0, 4000, 1000, 2, kOutSelected);
  Record(3);
  Start(22);
  ClickAndDrag({1000, 500}, Pixel({1000, 500}), kLeft, {KeyTab});
  EXPECT_EQ(CountList(page().paths), 3);
  EXPECT_EQ(PageSnapshots(), 1);
  // Moved by (2000, 2000): a new item 3 of both paths, selected; the old selection goes.
  ClickAndDrag({1000, 500}, Pixel({3000, 2500}));
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 1, 2, 3, 3}));
  const TOutNode* copy = page().paths->next->next->next;
  ExpectBox(*copy, {2000, 2000, 3000, 3000});
  EXPECT_EQ(copy->next->points[0], (TPointF{2500, 2500}));
  EXPECT_TRUE(Selected(copy));
  EXPECT_TRUE(Selected(copy->next));
  EXPECT_FALSE(Selected(other));
  EXPECT_EQ(page().nextItemId, 4);
  EXPECT_EQ(PageSnapshots(), 2);
  // Undo takes back the copy alone.
  doc.UndoBackScreen();
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 1, 2}));
}

TEST_F(PageToolsTest, RotateTurnsTheItemsAboutTheirFigureCentre) {
  TOutNode* rect = AddRect(page(), 0, 0, 2000, 1000, 1);
  TOutNode* label = AddPath(page(), {{1500, 500}}, kOutKindLabel, kToolTypePen, 1);
  Record(2);
  Start(21);
  // From the right of the centre (1000, 500) to straight above it: a quarter turn
  // counter-clockwise.
  ClickAndDrag({2000, 500}, Pixel({1000, 1500}));
  ExpectBox(*rect, {500, -500, 1500, 1500});
  ExpectNear(label->points[0], {1000, 1000}, 1.0f);
  EXPECT_EQ(PageSnapshots(), 2);
  // Esc cancels: nothing turns.
  At({1500, 1500});
  const TPointI p = Pixel({1500, 1500});
  script.Release(W(), 'L', p.x, p.y).Move(W(), p.x + 20, p.y - 20).Key(W(), KeyEscape);
  doc.DispatchBackScreenLButtonDown(kLeft);
  Flush();
  ExpectBox(*rect, {500, -500, 1500, 1500});
  EXPECT_EQ(PageSnapshots(), 2);
}

TEST_F(PageToolsTest, DeleteTakesItemsOrWithShiftOnlyPaths) {
  TOutNode* square = AddRect(page(), 0, 0, 1000, 1000, 1);
  AddPath(page(), {{500, 500}}, kOutKindLabel, kToolTypePen, 1);
  TOutNode* line = AddPath(page(), {{2000, 3000}, {4000, 3000}}, kOutKindInner, kToolTypePen, 2);
  AddRect(page(), 5000, 0, 6000, 1000, 3);
  AddPath(page(), {{5500, 500}}, kOutKindLabel, kToolTypePen, 3);
  Record(4);
  Start(23);
  // Shift on a selected path: every selected path goes, the rest of their items stays.
  square->flags |= kOutSelected;
  line->flags |= kOutSelected;
  Click({1000, 500}, kLeft | kShift, KeyStateShift);
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 3, 3}));
  EXPECT_EQ(PageSnapshots(), 2);
  // Shift on a path that is not selected: that path alone.
  Click({5000, 500}, kLeft | kShift, KeyStateShift);
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(PageSnapshots(), 3);
  // A plain click deletes the whole item.
  AddRect(page(), 0, 2000, 1000, 3000, 1);
  Click({1000, 2500});
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{3}));
  EXPECT_EQ(PageSnapshots(), 4);
  EXPECT_EQ(Tones(kRefusal), 0);
}

// ---------------------------------------------------------------------------------------
// Output attribute

TEST_F(PageToolsTest, TheAttributeDialogSetsTheToolTypeOfOnePathOrOfTheSelection) {
  TOutNode* square = AddRect(page(), 0, 0, 1000, 1000, 1);
  TOutNode* a = AddPath(page(), {{2000, 3000}, {4000, 3000}}, kOutKindInner, kToolTypePen, 2, kOutSelected);
  TOutNode* b = AddPath(page(), {{2000, 4000}, {4000, 4000}}, kOutKindInner, kToolTypeHalfCut, 2, kOutSelected);
  Record(3);
  Start(30);
  // The path shows its type; choosing its own type changes nothing and records nothing.
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Caption(), "输出属性");
    EXPECT_EQ(d.Selection(kPntAtrEdge), 1);  // 全刀
    d.UserClick(kIdOk);
  });
  Click({1000, 500});
  EXPECT_EQ(square->ToolType(), kToolTypeFullCut);
  EXPECT_EQ(PageSnapshots(), 1);
  // 不画 on the unselected path: tool type 0, one step, the selection of others kept.
  host.OnNextDialog([](TDialog& d) {
    d.UserSelect(kPntAtrEdge, 4);
    d.UserClick(kIdOk);
  });
  Click({1000, 500});
  EXPECT_EQ(square->ToolType(), kToolTypeNone);
  EXPECT_TRUE(Selected(a));
  EXPECT_EQ(PageSnapshots(), 2);
  // 全刀! on a selected path: every selected path, then deselected.
  host.OnNextDialog([](TDialog& d) {
    d.UserSelect(kPntAtrEdge, 0);
    d.UserClick(kIdOk);
  });
  Click({3000, 3000});
  EXPECT_EQ(a->ToolType(), kToolTypeCornerLift);
  EXPECT_EQ(b->ToolType(), kToolTypeCornerLift);
  EXPECT_FALSE(Selected(a) || Selected(b));
  EXPECT_EQ(PageSnapshots(), 3);
  // Cancel changes nothing.
  host.OnNextDialog([](TDialog& d) {
    d.UserSelect(kPntAtrEdge, 3);
    d.UserClick(kIdCancel);
  });
  Click({3000, 4000});
  EXPECT_EQ(b->ToolType(), kToolTypeCornerLift);
  EXPECT_EQ(PageSnapshots(), 3);
  EXPECT_EQ(host.dialogs, (std::vector<int>{kPntAtrTemplateId, kPntAtrTemplateId, kPntAtrTemplateId, kPntAtrTemplateId}));
}

// ---------------------------------------------------------------------------------------
// Material border

TEST_F(PageToolsTest, TheMaterialBorderGainsAndLosesStepsAndItsEdgesStopAtTheSheet) {
  TCutSettings& cut = page().cut;
  cut.flags |= kCutBorder;
  cut.customWidth = 5000;
  cut.customHeight = 4000;
  cut.outline = Rect(0, 0, 3000, 3000);
  Record(1);
  Start(0);
  // Ctrl on an edge of the plain rectangle does nothing (and runs no loop).
  At({3000, 1500});
  doc.DispatchBackScreenLButtonDown(kLeft | kCtrl);
  EXPECT_EQ(cut.outline, Rect(0, 0, 3000, 3000));
  // Alt doubles the click point on the top edge; Ctrl there takes the step out again.
  At({1500, 3000});
  doc.DispatchBackScreenLButtonDown(kLeft | kAlt);
  ASSERT_EQ(cut.outline.size(), 7u);
  EXPECT_EQ(cut.outline[3], (TPointF{1500, 3000}));
  EXPECT_EQ(cut.outline[4], (TPointF{1500, 3000}));
  At({2500, 3000});
  doc.DispatchBackScreenLButtonDown(kLeft | kCtrl);
  EXPECT_EQ(cut.outline, Rect(0, 0, 3000, 3000));
  // Dragging the right edge far right stops at the custom sheet width.
  At({3000, 1500});
  const TPointI p = Pixel({3000, 1500});
  script.Move(W(), p.x + 100, p.y, 0).Move(W(), p.x + 400, p.y, 0).Release(W(), 'L', p.x + 400, p.y);
  doc.DispatchBackScreenLButtonDown(kLeft);
  EXPECT_EQ(cut.outline, Rect(0, 0, 5000, 3000));
  // The bottom edge dragged down stops at 0 and keeps the closing point on the first.
  At({2500, 0});
  const TPointI q = Pixel({2500, 0});
  script.Move(W(), q.x, q.y - 20, 0).Move(W(), q.x, q.y + 40, 0).Release(W(), 'L', q.x, q.y + 40);
  doc.DispatchBackScreenLButtonDown(kLeft);
  EXPECT_EQ(cut.outline, Rect(0, 0, 5000, 3000));
  // The border is part of the cut settings: the ring holds no step for it.
  EXPECT_EQ(PageSnapshots(), 1);
}

// ---------------------------------------------------------------------------------------
// Rectangle, circle, slot

TEST_F(PageToolsTest, RectanglesAndCirclesAreNewItemsOneStepEach) {
  Record(5);
  Dat().newPathTool = 0;  // full cut
  page().cut.materials[static_cast<std::size_t>(page().cut.materialIndex)].tools = {1, 2, 3, 4};
  Start(9);
  At({1000, 1000});
  script.Move(W(), 130, 480).Move(W(), 150, 450).Press(W(), 'L', 150, 450);
  doc.DispatchBackScreenLButtonDown(kLeft);
  Flush();
  ASSERT_EQ(CountList(page().paths), 1);
  const TOutNode* rect = page().paths;
  EXPECT_EQ(rect->points, Rect(1000, 1000, 1500, 1500));
  EXPECT_EQ(rect->Kind(), kOutKindOutline);
  EXPECT_EQ(rect->ToolType(), kToolTypeFullCut);
  EXPECT_EQ((rect->flags & kOutToolNumberMask) >> kOutToolNumberShift, 3u);
  EXPECT_EQ(rect->itemId, 5);
  EXPECT_EQ(PageSnapshots(), 2);
  // Esc ends the loop with nothing added.
  At({3000, 3000});
  script.Move(W(), 330, 280).Key(W(), KeyEscape);
  doc.DispatchBackScreenLButtonDown(kLeft);
  Flush();
  EXPECT_EQ(CountList(page().paths), 1);
  EXPECT_EQ(PageSnapshots(), 2);

  // A circle of radius 200 about (3000, 3000); a pen, so pen number 1.
  Dat().newPathTool = 2;
  Start(7);
  At({3000, 3000});
  script.Move(W(), 310, 300).Move(W(), 320, 300).Press(W(), 'L', 320, 300);
  doc.DispatchBackScreenLButtonDown(kLeft);
  Flush();
  ASSERT_EQ(CountList(page().paths), 2);
  const TOutNode* circle = page().paths->next;
  EXPECT_EQ(circle->Kind(), kOutKindOutline);
  EXPECT_EQ(circle->ToolType(), kToolTypePen);
  EXPECT_EQ((circle->flags & kOutToolNumberMask) >> kOutToolNumberShift, 1u);
  EXPECT_EQ(circle->itemId, 6);
  EXPECT_EQ(circle->points.front(), circle->points.back());
  for (TPointF q : circle->points) EXPECT_NEAR(Distance(q, {3000, 3000}), 200.0f, 0.5f);
  EXPECT_EQ(page().nextItemId, 7);
  EXPECT_EQ(PageSnapshots(), 3);
}

TEST_F(PageToolsTest, SpaceTypesTheRectangleAndTheDiameter) {
  Record(1);
  Start(9);
  At({1000, 1000});
  // Cancel goes back to the loop; OK makes the typed 8 x 3 mm toward the cursor.
  host.OnNextDialog([](TDialog& d) { d.UserClick(kIdCancel); });
  host.OnNextDialog([](TDialog& d) {
    d.UserSetText(kLenWidLength, "8");
    d.UserSetText(kLenWidWidth, "3");
    d.UserClick(kIdOk);
  });
  script.Move(W(), 120, 480).Key(W(), KeySpace).Key(W(), KeySpace);
  doc.DispatchBackScreenLButtonDown(kLeft);
  Flush();
  ASSERT_EQ(CountList(page().paths), 1);
  EXPECT_EQ(page().paths->points, Rect(1000, 1000, 1800, 1300));
  EXPECT_EQ(PageSnapshots(), 2);

  Start(7);
  At({3000, 3000});
  host.OnNextDialog([](TDialog& d) {
    d.UserSetText(kDistValue, "6");
    d.UserClick(kIdOk);
  });
  script.Move(W(), 310, 300).Key(W(), KeySpace);
  doc.DispatchBackScreenLButtonDown(kLeft);
  Flush();
  ASSERT_EQ(CountList(page().paths), 2);
  for (TPointF q : page().paths->next->points) EXPECT_NEAR(Distance(q, {3000, 3000}), 300.0f, 0.5f);
  EXPECT_EQ(Dat().circleDiameter, 600.0f);
  EXPECT_EQ(PageSnapshots(), 3);
  EXPECT_EQ(host.dialogs, (std::vector<int>{kLenWidTemplateId, kLenWidTemplateId, kDistTemplateId}));
}

TEST_F(PageToolsTest, ASlotJoinsTheClickedItemAndAShortOneIsNoSlot) {
  AddPath(page(), {{2000, 3000}, {4000, 3000}}, kOutKindInner, kToolTypePen, 2);
  Record(3);
  Dat().slotDepth = 120;
  Start(142);
  // Dragged 1 mm along the line: nothing.
  At({2500, 3000});
  script.Move(W(), 255, 300).Press(W(), 'L', 260, 300);
  doc.DispatchBackScreenLButtonDown(kLeft);
  Flush();
  EXPECT_EQ(CountList(page().paths), 1);
  EXPECT_EQ(PageSnapshots(), 1);
  // From x 2500 to 3000 with the cursor above the line: a slot of item 2 on that side.
  At({2500, 3000});
  script.Move(W(), 280, 299).Move(W(), 300, 298).Press(W(), 'L', 300, 298);
  doc.DispatchBackScreenLButtonDown(kLeft);
  Flush();
  ASSERT_EQ(CountList(page().paths), 2);
  const TOutNode* slot = page().paths->next;
  EXPECT_EQ(slot->Kind(), kOutKindSlot);
  EXPECT_EQ(slot->itemId, 2);
  // The new-path tool type (pen by default) with the full-cut knife of the material set.
  EXPECT_EQ(slot->ToolType(), kToolTypePen);
  EXPECT_EQ(static_cast<int32_t>((slot->flags & kOutToolNumberMask) >> kOutToolNumberShift), page().cut.PenForToolType(2));
  ASSERT_NE(page().cut.PenForToolType(2), page().cut.PenForToolType(0));
  EXPECT_EQ(slot->points.front(), slot->points.back());
  const TBoxF b = Box(*slot);
  EXPECT_NEAR(b.x0, 2500, 1.0f);
  EXPECT_NEAR(b.x1, 3000, 1.0f);
  // Centred on the line, 1.2 mm wide.
  EXPECT_NEAR(b.y0, 2940, 1.0f);
  EXPECT_NEAR(b.y1, 3060, 1.0f);
  EXPECT_EQ(PageSnapshots(), 2);
  // A click on nothing, or on a label, starts no slot.
  At({500, 500});
  doc.DispatchBackScreenLButtonDown(kLeft);
  EXPECT_EQ(script.Remaining(), 0u);
}

// ---------------------------------------------------------------------------------------
// Stacking

TEST_F(PageToolsTest, StackingTwoOverlappingItemsGivesOneOutlineAroundBoth) {
  AddRect(page(), 0, 0, 1000, 1000, 1, kOutSelected);
  AddPath(page(), {{500, 500}}, kOutKindLabel, kToolTypePen, 1);
  AddRect(page(), 500, 500, 1500, 1500, 2, kOutSelected | (1u << kOutPairShift));
  AddPath(page(), {{1200, 1200}}, kOutKindLabel, kToolTypePen, 2);
  AddRect(page(), 5000, 0, 6000, 1000, 3);
  Record(4);
  Start(164);
  At({1000, 200});
  doc.DispatchBackScreenLButtonDown(kLeft);
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 1, 3, 1}));
  EXPECT_EQ(CountKind(page(), kOutKindOutline), 2);
  const TOutNode* outline = page().paths->next->next->next;
  EXPECT_EQ(outline->Kind(), kOutKindOutline);
  ExpectBox(*outline, {0, 0, 1500, 1500});
  const std::vector<TPointF> both = {{0, 0},     {1000, 0},  {1000, 500}, {1500, 500}, {1500, 1500},
                                     {500, 1500}, {500, 1000}, {0, 1000},  {0, 0}};
  EXPECT_EQ(PolygonAreaScan(outline->points), PolygonAreaScan(both));
  // The flags of the last outline taken out, without its selection.
  EXPECT_EQ(outline->flags & kOutPairMask, 1u << kOutPairShift);
  EXPECT_FALSE(Selected(outline));
  EXPECT_EQ(PageSnapshots(), 2);
  doc.UndoBackScreen();
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 1, 2, 2, 3}));
}

TEST_F(PageToolsTest, StackingKeepsApartLoopsAsInnerPathsAndDropsCoveredOnes) {
  // Items 1 and 2 apart, item 3 inside item 1.
  AddRect(page(), 0, 0, 1000, 1000, 1, kOutSelected);
  AddRect(page(), 2000, 0, 3000, 1000, 2, kOutSelected);
  AddRect(page(), 200, 200, 400, 400, 3, kOutSelected);
  Record(4);
  Start(164);
  At({1000, 500});
  doc.DispatchBackScreenLButtonDown(kLeft);
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 1}));
  const TOutNode* first = page().paths;
  EXPECT_EQ(first->Kind(), kOutKindOutline);
  ExpectBox(*first, {0, 0, 1000, 1000});
  EXPECT_EQ(first->next->Kind(), kOutKindInner);
  ExpectBox(*first->next, {2000, 0, 3000, 1000});
  // Only the clicked item selected: refused, nothing changes.
  AddRect(page(), 5000, 0, 6000, 1000, 4);
  first->next->flags &= ~kOutSelected;
  page().paths->flags |= kOutSelected;
  doc.DispatchBackScreenLButtonDown(kLeft);
  EXPECT_EQ(Tones(kRefusal), 1);
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 1, 4}));
}

// ---------------------------------------------------------------------------------------
// Measure

// Areas are the program's scan areas: spans on lines 10 units apart, so a polygon 1000
// units tall meets 99 lines (a line on a horizontal edge inside counts once).
TEST_F(PageToolsTest, TheMeasureReportMatchesHandComputedValues) {
  struct Case {
    const char* name;
    int lengthUnit;
    int areaUnit;
    std::vector<TPointF> outline;
    uint32_t pairBits;
    TPointF at;
    std::string expected;
  };
  const Case cases[] = {
      {"square in mm", 2, 2, Rect(0, 0, 1000, 1000), 0, {1000, 500},
       "净耗料：99.000000 平方毫米\n周长  40.00 毫米\n长  10.00 毫米 宽  10.00 毫米\n片数：1"},
      {"oblong in cm, a pair", 3, 3, Rect(0, 0, 2000, 1000), 1u << kOutPairShift, {2000, 500},
       "净耗料：1.980000 平方厘米\n周长   6.00 厘米\n长   2.00 厘米 宽   1.00 厘米\n片数：2"},
      {"an L in mm", 2, 2, {{0, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}, {0, 0}}, 0, {2000, 500},
       "净耗料：298.000000 平方毫米\n周长  80.00 毫米\n长  20.00 毫米 宽  20.00 毫米\n片数：1"},
  };
  Start(31);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page().FreePaths();
    NewOutNode(page().paths, c.outline, kOutKindOutline | c.pairBits, 1);
    Dat().lengthUnit = c.lengthUnit;
    Dat().areaUnit = c.areaUnit;
    host.boxes.clear();
    host.AnswerMessageBox(kIdOk);
    Click(c.at);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "测量结果");
    EXPECT_EQ(host.boxes[0].text, c.expected);
  }
}

TEST_F(PageToolsTest, TheMeasureOfEmptySheetGivesThePageTotals) {
  // Two items of 10 x 10 mm, one of them three a pair, and an item without outline: three
  // items, whose outlines count their pieces.
  AddRect(page(), 0, 0, 1000, 1000, 1);
  AddRect(page(), 2000, 0, 3000, 1000, 2, 2u << kOutPairShift);
  AddPath(page(), {{4000, 4000}, {4500, 4000}}, kOutKindInner, kToolTypePen, 3);
  page().cut.deviceIndex = 15;  // the custom size
  page().cut.customWidth = 100000;
  page().cut.customHeight = 50000;
  Record(4);
  Dat().lengthUnit = 2;
  Dat().areaUnit = 2;
  Start(31);
  host.AnswerMessageBox(kIdOk);
  Click({6000, 5000});
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "总净耗料：396.000000 平方毫米\n总片数3\n规格1000.00 x 500.00(平方毫米)  总用量0.000792\n总周长  80.00 毫米");
  EXPECT_EQ(PageSnapshots(), 1);
}

// ---------------------------------------------------------------------------------------
// Point editing

TEST_F(PageToolsTest, PointEditingSplitsStepsAndDeletesNodes) {
  TOutNode* line = AddPath(page(), {{1000, 1000}, {2000, 1000}, {3000, 1000}}, kOutKindInner, kToolTypePen, 2);
  Record(3);
  Start(35);
  Click({1000, 1000});
  ASSERT_EQ(doc.step, 1);
  EXPECT_EQ(doc.picks[0].picked.record, line);
  EXPECT_EQ(doc.picks[0].filter, 0u);
  // Enter on the first node splits nothing.
  EXPECT_EQ(BackKey(KeyReturn), 1);
  EXPECT_EQ(Tones(kUndoTone), 1);
  EXPECT_EQ(CountList(page().paths), 1);
  // Left stops at the first node; Right steps to the middle one; Enter splits there.
  BackKey(KeyLeft);
  EXPECT_EQ(doc.picks[0].filter, 0u);
  BackKey(KeyRight);
  EXPECT_EQ(doc.picks[0].filter, 1u);
  BackKey(KeyReturn);
  ASSERT_EQ(CountList(page().paths), 2);
  EXPECT_EQ(line->points, (std::vector<TPointF>{{1000, 1000}, {2000, 1000}}));
  EXPECT_EQ(line->next->points, (std::vector<TPointF>{{2000, 1000}, {3000, 1000}}));
  EXPECT_EQ(line->next->flags, line->flags);
  EXPECT_EQ(line->next->itemId, 2);
  EXPECT_EQ(PageSnapshots(), 2);
  // A two-point path keeps its points.
  EXPECT_EQ(BackKey(KeyDelete), 1);
  EXPECT_EQ(Tones(kUndoTone), 2);
  EXPECT_EQ(line->count(), 2);
  // Esc ends the editing; Undo then takes back the split alone.
  BackKey(KeyEscape);
  EXPECT_EQ(doc.step, 0);
  doc.UndoBackScreen();
  ASSERT_EQ(CountList(page().paths), 1);
  EXPECT_EQ(page().paths->count(), 3);
  // Delete on a three-point path at its last node leaves two and the current node on the new last.
  Click({3000, 1000});
  ASSERT_EQ(doc.step, 1);
  EXPECT_EQ(doc.picks[0].filter, 2u);
  BackKey(KeyDelete);
  EXPECT_EQ(page().paths->points, (std::vector<TPointF>{{1000, 1000}, {2000, 1000}}));
  EXPECT_EQ(doc.picks[0].filter, 1u);
  BackKey(KeyEscape);
}

TEST_F(PageToolsTest, ThePageCleanUpKeepsClosedPathsAndOutlinePiecesThatMeet) {
  AddPath(page(), {{0, 0}, {1000, 0}}, kOutKindOutline, kToolTypeFullCut, 1, kOutHidden);
  AddRect(page(), 0, 2000, 500, 2500, 2)->flags = kOutKindInner;  // closed inner line
  AddPath(page(), {{3000, 3000}, {3500, 3000}}, kOutKindInner, kToolTypePen, 3);        // open inner line
  AddPath(page(), {{0, 4000}, {1000, 4000}, {1000, 5000}}, kOutKindOutline, kToolTypeFullCut, 4);  // two pieces
  AddPath(page(), {{1000, 5000}, {0, 5000}, {0, 4000}}, kOutKindOutline, kToolTypeFullCut, 4);     // that meet
  AddPath(page(), {{5000, 0}, {6000, 0}, {6000, 1000}}, kOutKindOutline, kToolTypeFullCut, 5);     // a lone piece
  Record(6);
  Start(35);
  At({7000, 5000});
  doc.DispatchBackScreenLButtonDown(kLeft | kCtrl);
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{4, 4, 2}));
  EXPECT_EQ(CountKind(page(), kOutKindOutline), 2);
  EXPECT_EQ(page().paths->next->next->Kind(), kOutKindInner);
  EXPECT_EQ(PageSnapshots(), 2);
}

// ---------------------------------------------------------------------------------------
// The node menu of the select tool

TEST_F(PageToolsTest, TheNodeMenuMergesJoinsAndReduces) {
  TOutNode* a = AddPath(page(), {{1000, 1000}, {1500, 1000}, {2000, 1000}}, kOutKindInner, kToolTypePen, 1);
  TOutNode* b = AddPath(page(), {{2030, 1040}, {2500, 1000}}, kOutKindInner, kToolTypePen, 2);
  TOutNode* c = AddPath(page(), {{5000, 5000}, {2020, 980}}, kOutKindInner, kToolTypePen, 3);
  Record(4);
  Start(0);
  TMenuChoice menu;
  // An inner node offers neither 重合 nor 接合.
  At({1500, 1000});
  doc.DispatchBackScreenRButtonDown(kRight);
  EXPECT_EQ(menu.offered, (std::vector<int>{32837, 34200}));
  // 重合 at the last node: the near ends of b and c move onto it.
  menu.command = 32825;
  At({2000, 1000});
  doc.DispatchBackScreenRButtonDown(kRight);
  EXPECT_EQ(b->points.front(), (TPointF{2000, 1000}));
  EXPECT_EQ(c->points.back(), (TPointF{2000, 1000}));
  EXPECT_EQ(PageSnapshots(), 2);
  // Again nothing moves: refused, no step.
  doc.DispatchBackScreenRButtonDown(kRight);
  EXPECT_EQ(Tones(kRefusal), 1);
  EXPECT_EQ(PageSnapshots(), 2);
  // 接合: both b (first point) and c (last point) meet; b comes first in the page.
  menu.command = 34199;
  doc.DispatchBackScreenRButtonDown(kRight);
  EXPECT_EQ(a->points, (std::vector<TPointF>{{1000, 1000}, {1500, 1000}, {2000, 1000}, {2500, 1000}}));
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(PageSnapshots(), 3);
  // 减点 drops the middle points of the straight line, one step.
  menu.command = 34200;
  At({1500, 1000});
  doc.DispatchBackScreenRButtonDown(kRight);
  EXPECT_EQ(a->points, (std::vector<TPointF>{{1000, 1000}, {2500, 1000}}));
  EXPECT_EQ(PageSnapshots(), 4);
}

TEST_F(PageToolsTest, QuickDrawActsOncePerPath) {
  std::vector<TPointF> arc;
  for (int i = 0; i <= 12; ++i) {
    const float t = 3.1415927f * static_cast<float>(i) / 12.0f;
    arc.push_back({3000.0f + 1000.0f * std::cos(t), 1000.0f + 1000.0f * std::sin(t)});
  }
  TOutNode* path = NewOutNode(page().paths, arc, kOutKindInner | (kToolTypePen << kOutToolTypeShift), 1);
  Record(2);
  Start(0);
  TMenuChoice menu;
  menu.command = 32837;
  At(arc[6]);
  doc.DispatchBackScreenRButtonDown(kRight);
  EXPECT_NE(path->flags & kOutSmoothed, 0u);
  EXPECT_EQ(path->points.front(), arc.front());
  EXPECT_EQ(path->points.back(), arc.back());
  for (TPointF p : path->points) EXPECT_NEAR(Distance(p, {3000, 1000}), 1000.0f, 20.0f);
  EXPECT_EQ(PageSnapshots(), 2);
  const std::vector<TPointF> once = path->points;
  At(path->points[path->points.size() / 2]);
  doc.DispatchBackScreenRButtonDown(kRight);
  EXPECT_EQ(path->points, once);
  EXPECT_EQ(PageSnapshots(), 2);
}

// 速绘 of a straight path keeps every corner where it was: the rectangle and an L with a
// point on its first edge come back as the same figures.
TEST_F(PageToolsTest, QuickDrawKeepsTheCornersOfAStraightPath) {
  TOutNode* rect = AddRect(page(), 1000, 1000, 6000, 4000, 1);
  const std::vector<TPointF> corners = rect->points;
  const std::vector<TPointF> l = {{1000, 5000}, {1000, 5200}, {1000, 5400}, {3000, 5400}, {5000, 5400}};
  TOutNode* shape = NewOutNode(page().paths, l, kOutKindInner | (kToolTypePen << kOutToolTypeShift), 2);
  Record(3);
  Start(0);
  TMenuChoice menu;
  menu.command = 32837;
  for (const TPointF at : {TPointF{3000, 1000}, TPointF{2000, 5400}}) {
    At(at);
    doc.DispatchBackScreenRButtonDown(kRight);
  }
  EXPECT_EQ(rect->points, corners);
  EXPECT_EQ(shape->points, (std::vector<TPointF>{{1000, 5000}, {1000, 5400}, {5000, 5400}}));
}

// ---------------------------------------------------------------------------------------
// 连角 and 指定

TEST_F(PageToolsTest, SnapEndsMovesTheNearestShownEndsOntoTheClick) {
  const TPointF corner{3000, 1000};
  TOutNode* a = AddPath(page(), {{1000, 1000}, {2900, 1000}}, kOutKindInner, kToolTypePen, 1);   // 1 mm off
  TOutNode* b = AddPath(page(), {{3000, 1300}, {3000, 3000}}, kOutKindOutline, kToolTypeFullCut, 1);  // 3 mm
  TOutNode* loop = AddRect(page(), 3400, 1000, 4400, 2000, 2);                                    // 4 mm, closed
  TOutNode* far = AddPath(page(), {{3000, 400}, {3000, 100}}, kOutKindInner, kToolTypePen, 3);   // 6 mm
  TOutNode* hidden = AddPath(page(), {{3050, 1000}, {3050, 500}}, kOutKindInner, kToolTypePen, 4, kOutHidden);
  TOutNode* mark = AddPath(page(), {{3020, 1020}}, kOutKindLabel, kToolTypePen, 4);
  Record(5);
  Start(200);
  // With Alt the longest distance moved shows in mm.
  Press(corner, kLeft | kAlt);
  EXPECT_EQ(a->points.back(), corner);
  EXPECT_EQ(b->points.front(), corner);
  EXPECT_EQ(loop->points.front(), corner);
  EXPECT_EQ(loop->points.back(), corner);  // still closed
  EXPECT_EQ(far->points.front(), (TPointF{3000, 400}));
  EXPECT_EQ(hidden->points.front(), (TPointF{3050, 1000}));
  EXPECT_EQ(mark->points.front(), (TPointF{3020, 1020}));
  EXPECT_EQ(shell.Pane(4).back(), "4.000000");
  EXPECT_EQ(PageSnapshots(), 2);
  EXPECT_EQ(Tones(kRefusal), 0);
  // Everything is in place already, and nothing lies near empty sheet: refused, no step.
  Press(corner);
  Press({20000, 20000});
  EXPECT_EQ(Tones(kRefusal), 2);
  EXPECT_EQ(PageSnapshots(), 2);
  // Undo takes the move back; the tool is still there after a screen switch.
  doc.UndoBackScreen();
  EXPECT_EQ(page().paths->points.back(), (TPointF{2900, 1000}));
  doc.SwitchScreen();
  doc.SwitchScreen();
  EXPECT_EQ(doc.tool, 200);
  Press(corner);
  EXPECT_EQ(page().paths->points.back(), corner);
  EXPECT_EQ(PageSnapshots(), 2);
}

TEST_F(PageToolsTest, SnapEndsTakesAtMostSixPaths) {
  // Seven upright lines whose lower ends lie 0.5 mm to 3.5 mm right of the click.
  for (int i = 1; i <= 7; ++i) {
    const float x = 10000.0f + 50.0f * static_cast<float>(i);
    NewOutNode(page().paths, std::vector<TPointF>{{x, 5000}, {x, 6000}}, kOutKindInner | (kToolTypePen << kOutToolTypeShift), i);
  }
  Record(8);
  Start(200);
  Press({10000, 5000});
  int moved = 0;
  for (const TOutNode* n = page().paths; n != nullptr; n = n->next) moved += n->points.front() == TPointF{10000, 5000};
  EXPECT_EQ(moved, 6);
  EXPECT_EQ(page().paths->next->next->next->next->next->next->points.front(), (TPointF{10350, 5000}));
}

TEST_F(PageToolsTest, AssignGivesTheSelectedPathsTheClickedOutlinesItem) {
  AddRect(page(), 0, 0, 1000, 1000, 1, kOutSkip);                                     // the clicked outline
  TOutNode* own = AddPath(page(), {{200, 500}, {800, 500}}, kOutKindInner, kToolTypeFullCut, 1);
  NewOutNode(page().paths, Rect(300, 300, 700, 400), kOutKindOutline | (kToolTypeHalfCut << kOutToolTypeShift) | kOutSelected,
             2);  // an outline brought in
  AddPath(page(), {{5000, 5000}, {6000, 5000}}, kOutKindInner, kToolTypeHalfCut, 3, kOutSelected | kOutHidden);
  Record(4);
  const uint32_t ownFlags = own->flags;
  Start(201);
  EXPECT_EQ(shell.Pane(3).back(), "将选中的线条指定给所点的外形");
  // A click on an inner line is refused.
  Click({500, 500});
  EXPECT_EQ(Tones(kRefusal), 1);
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 1, 2, 3}));
  // Inner lines are drawn by default, cut when the cut settings cut them.
  for (const bool cutLines : {false, true}) {
    SCOPED_TRACE(cutLines);
    if (cutLines) page().cut.flags |= kCutLines;
    const int refusals = Tones(kRefusal);
    Click({1000, 800});
    EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 1, 1, 1}));
    const TOutNode* brought = page().paths->next->next;
    const TOutNode* line = brought->next;
    const uint32_t type = cutLines ? kToolTypeFullCut : kToolTypePen;
    EXPECT_EQ(brought->Kind(), kOutKindInner);
    EXPECT_EQ(brought->ToolType(), type);
    EXPECT_EQ(static_cast<int32_t>((brought->flags & kOutToolNumberMask) >> kOutToolNumberShift),
              page().cut.PenForToolType(static_cast<int>(type) - 1));
    EXPECT_EQ(line->Kind(), kOutKindInner);
    EXPECT_EQ(line->ToolType(), kToolTypeHalfCut);
    for (const TOutNode* n : {brought, line}) EXPECT_EQ(n->flags & (kOutSkip | kOutHidden | kOutSelected), kOutSkip);
    EXPECT_EQ(page().paths->next->flags, ownFlags);
    EXPECT_EQ(PageSnapshots(), 2);
    // Nothing is selected now: refused. Undo brings the items and their selection back.
    EXPECT_EQ(Tones(kRefusal), refusals);
    Click({1000, 800});
    EXPECT_EQ(Tones(kRefusal), refusals + 1);
    doc.UndoBackScreen();
    EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 1, 2, 3}));
  }
}

TEST_F(PageToolsTest, AssignHoldsItsSelectionThroughEscAndAScreenSwitchAndDeleteTakesIt) {
  AddRect(page(), 0, 0, 1000, 1000, 1);
  AddRect(page(), 3000, 0, 4000, 1000, 2, kOutSelected);
  AddRect(page(), 6000, 1000, 7000, 2000, 3);
  Record(4);
  Start(201);
  // A box on empty sheet adds item 3's outline to the selection (Ctrl keeps what was).
  BandSelect({5500, 2500}, {7500, 500}, kLeft | kCtrl, KeyStateCtrl);
  EXPECT_TRUE(Selected(page().paths->next->next));
  EXPECT_TRUE(Selected(page().paths->next));
  // Esc ends the tool and a screen switch leaves; the selection waits for the click.
  BackKey(KeyEscape);
  EXPECT_EQ(doc.tool, 0);
  Start(201);
  doc.SwitchScreen();
  doc.SwitchScreen();
  ASSERT_EQ(doc.tool, 201);
  Click({500, 0});
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(CountKind(page(), kOutKindOutline), 1);
  EXPECT_EQ(PageSnapshots(), 2);
  // Undo (item 2 selected as recorded), then Delete takes the selected item: the click
  // finds nothing to give.
  doc.UndoBackScreen();
  EXPECT_EQ(BackKey(KeyDelete), 1);
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 3}));
  Click({500, 0});
  EXPECT_EQ(Tones(kRefusal), 1);
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 3}));
}

// ---------------------------------------------------------------------------------------
// A page that is being sent

TEST_F(PageToolsTest, NoToolChangesAPageWhileItIsBeingSent) {
  AddRect(page(), 0, 0, 1000, 1000, 1, kOutSelected);
  AddRect(page(), 2000, 0, 3000, 1000, 2, kOutSelected);
  Record(3);
  page().outputRunning = 1;
  const std::vector<TPointF> before = page().paths->points;
  // No script: a tool that ran its loop would fail the test.
  for (int tool : {20, 21, 22, 23, 30, 35, 7, 9, 142, 164, 200, 201}) {
    Start(tool);
    At({1000, 500});
    doc.DispatchBackScreenLButtonDown(kLeft);
    EXPECT_EQ(Tones(kRefusal), 1) << tool;
  }
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(page().paths->points, before);
  EXPECT_EQ(PageSnapshots(), 1);
  page().outputRunning = 0;
}

}  // namespace
