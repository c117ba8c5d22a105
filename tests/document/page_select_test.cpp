// Page commands and item selection on the back screen: clicks and box drags driven by
// scripted input, Ctrl toggling, hiding, the page keys with their undo steps, the ruler and
// the page switch, and the refusals while a page is being sent.
#include <gtest/gtest.h>

#include "document/shellhooks.h"
#include "tests/document/pick_fixture.h"
#include "tests/document/shell_recorder.h"
#include "tests/support/page_writers.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"

namespace {

constexpr uint32_t kLeft = 0x1;
constexpr uint32_t kCtrl = 0x8;
constexpr uint32_t kAlt = 0x20;
constexpr int kRefusal = 500;

bool Selected(const TOutNode* n) { return (n->flags & kOutSelected) != 0; }

// Page 0 on the back screen: item 1 a square 0..1000 (outline) with a label at (500, 500),
// item 2 a line from (2000, 2000) to (4000, 2000) (a pixel is 10 world units).
class PageSelectTest : public PickFixture {
 protected:
  void SetUp() override {
    PickFixture::SetUp();
    doc.cur.backScreen = 1;
    doc.cur.currentPage = 0;
    doc.picks = doc.front.picks.data();
    page().cut.Reset();
    page().FreePaths();
    page().ClearUndo();  // the page built below is the ring's first snapshot
    square = AddPath(page(), {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, kOutKindOutline, kToolTypeFullCut, 1);
    label = AddPath(page(), {{500, 500}}, kOutKindLabel, kToolTypePen, 1);
    line = AddPath(page(), {{2000, 2000}, {4000, 2000}}, kOutKindInner, kToolTypePen, 2);
    page().nextItemId = 3;
    page().PushSnapshot();
  }

  PLTC& page() { return doc.pages[0]; }
  void At(TPointF world) {
    MouseAt(world);
    doc.cur.world = world;
  }
  // The left button down at `from` through the tool state 0 handler, moves, release at `to`.
  void Click(TPointF from, TPointF to, uint32_t flags = kLeft, uint32_t keys = 0) {
    At(from);
    const TPointI a = Pixel(from);
    const TPointI b = Pixel(to);
    if (a.x != b.x || a.y != b.y)
      for (int i = 1; i <= 3; ++i)
        script.Move(canvas.Handle(), a.x + (b.x - a.x) * i / 3, a.y + (b.y - a.y) * i / 3, keys);
    script.Release(canvas.Handle(), 'L', b.x, b.y, keys);
    doc.DispatchBackScreenLButtonDown(flags);
    EXPECT_EQ(script.Remaining(), 0u);
  }
  int Refusals() const {
    int n = 0;
    for (const auto& [f, ms] : tones.tones) n += f == kRefusal ? 1 : 0;
    return n;
  }

  TScriptedMessages script;
  TToneRecorder tones;
  TShellRecorder shell;
  TOutNode* square = nullptr;
  TOutNode* label = nullptr;
  TOutNode* line = nullptr;
};

TEST_F(PageSelectTest, ClicksOnEmptySheetRefuseOnlyWhenNothingWasSelected) {
  Click({6000, 5000}, {6000, 5000});
  EXPECT_EQ(Refusals(), 1);
  Click({3000, 2000}, {3000, 2000});  // on a path: nothing happens
  EXPECT_EQ(Refusals(), 1);
  EXPECT_FALSE(Selected(line));
  line->flags |= kOutSelected;
  Click({6000, 5000}, {6000, 5000});
  EXPECT_FALSE(Selected(line));
  EXPECT_EQ(Refusals(), 1);
  // A one-pixel drag is a click too.
  Click({6000, 5000}, {6010, 4990});
  EXPECT_EQ(Refusals(), 2);
}

TEST_F(PageSelectTest, DragsSelectInsideRightwardsAndTouchingLeftwards) {
  // Right and down: the box holds half of the line and the whole label.
  Click({300, 3000}, {3000, 300});
  EXPECT_TRUE(Selected(label));
  EXPECT_FALSE(Selected(line));
  EXPECT_FALSE(Selected(square));
  // Left: touching is enough, and the selection is replaced.
  Click({3000, 1500}, {1500, 2500});
  EXPECT_TRUE(Selected(line));
  EXPECT_FALSE(Selected(label));
  // With Ctrl the selection grows.
  Click({-100, 1100}, {1100, -100}, kLeft | kCtrl, KeyStateCtrl);
  EXPECT_TRUE(Selected(line));
  EXPECT_TRUE(Selected(square));
  EXPECT_TRUE(Selected(label));
  EXPECT_EQ(Refusals(), 0);
  // Hidden paths are not selected.
  doc.ClearItemSelection();
  line->flags |= kOutHidden;
  Click({1000, 1500}, {5000, 2500});
  EXPECT_FALSE(Selected(line));
}

TEST_F(PageSelectTest, CtrlClickTogglesOnePathAndTheItemStaysSelected) {
  square->flags |= kOutSelected;
  label->flags |= kOutSelected;
  Click({1000, 300}, {1000, 300}, kLeft | kCtrl, KeyStateCtrl);
  EXPECT_FALSE(Selected(square));
  EXPECT_TRUE(Selected(label));
  EXPECT_TRUE(page().IsItemSelected(1));
  Click({1000, 300}, {1000, 300}, kLeft | kCtrl, KeyStateCtrl);
  EXPECT_TRUE(Selected(square));
  Click({3000, 2000}, {3000, 2000});  // leaves the key state without Ctrl for later tests
}

TEST_F(PageSelectTest, SpaceHidesTheSelectedItemsAndShowsThemAgain) {
  label->flags |= kOutSelected;
  page().modified = 0;
  EXPECT_EQ(doc.OnBackScreenKeyDown(KeySpace), 1);
  for (const TOutNode* n : {square, label}) EXPECT_EQ(n->flags & (kOutHidden | kOutSelected), kOutHidden);
  EXPECT_EQ(line->flags & kOutHidden, 0u);
  EXPECT_EQ(page().modified, 0);
  // Nothing selected: every hidden path shows again; then nothing is hidden.
  doc.OnBackScreenKeyDown(KeySpace);
  EXPECT_EQ(square->flags & kOutHidden, 0u);
  EXPECT_EQ(label->flags & kOutHidden, 0u);
  doc.OnBackScreenKeyDown(KeySpace);
  EXPECT_EQ(square->flags & kOutHidden, 0u);
  EXPECT_EQ(page().modified, 0);
}

TEST_F(PageSelectTest, DeleteAndBackspaceAreOneUndoStepEach) {
  // A second edit, then Backspace and Delete: Undo takes them back one at a time.
  page().MoveItem(2, 100, 0);
  page().PushSnapshot();
  line->flags |= kOutSelected;
  EXPECT_EQ(doc.OnBackScreenKeyDown(KeyBack), 1);
  EXPECT_EQ(page().paths->next->next->points[0], (TPointF{100, 100}));
  line->flags &= ~kOutSelected;
  label->flags |= kOutSelected;
  EXPECT_EQ(doc.OnBackScreenKeyDown(KeyDelete), 1);
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{2}));
  EXPECT_EQ(doc.OnBackScreenKeyDown(KeyDelete), 0);  // nothing selected: passed on
  doc.UndoBackScreen();
  EXPECT_EQ(PathIds(page()), (std::vector<int32_t>{1, 1, 2}));
  EXPECT_EQ(page().paths->next->next->points[0], (TPointF{100, 100}));
  doc.UndoBackScreen();
  EXPECT_EQ(page().paths->next->next->points[0], (TPointF{2100, 2000}));
  doc.UndoBackScreen();
  EXPECT_EQ(page().paths->next->next->points[0], (TPointF{2000, 2000}));
  EXPECT_EQ(Refusals(), 0);
  doc.UndoBackScreen();
  EXPECT_EQ(Refusals(), 1);
  doc.RedoBackScreen();
  EXPECT_EQ(page().paths->next->next->points[0], (TPointF{2100, 2000}));
}

TEST_F(PageSelectTest, APageBeingSentRefusesEveryChange) {
  page().MoveItem(2, 100, 0);
  page().PushSnapshot();
  line->flags |= kOutSelected;
  page().outputRunning = 1;
  const std::vector<uint8_t> before = [&] {
    ByteWriter w;
    page().WriteOut(w);
    return w.Take();
  }();
  doc.UndoBackScreen();
  doc.OnBackScreenKeyDown(KeyDelete);
  doc.OnBackScreenKeyDown(KeyBack);
  doc.OnBackScreenKeyDown(KeySpace);
  doc.DispatchBackScreenLButtonDown(kLeft);  // no script: the box loop must not run
  EXPECT_EQ(doc.ClearPage(0), 0);
  EXPECT_EQ(Refusals(), 5);
  ByteWriter after;
  page().WriteOut(after);
  EXPECT_EQ(after.data(), before);
  page().outputRunning = 0;
}

TEST_F(PageSelectTest, RulerBorderAndPageSwitch) {
  doc.cur.backScreen = 0;
  doc.TogglePageRuler();
  EXPECT_EQ(page().cut.flags & kCutRuler, 0u);
  doc.SwitchPage();
  EXPECT_EQ(doc.cur.currentPage, 1);
  doc.SwitchPage();
  doc.cur.backScreen = 1;
  doc.TogglePageRuler();
  doc.TogglePageBorder();
  EXPECT_EQ(page().cut.flags & (kCutRuler | kCutBorder), kCutRuler | kCutBorder);

  // Alt+click moves the origin while the ruler is shown.
  At({1234, 5678});
  doc.DispatchBackScreenLButtonDown(kLeft | kAlt);
  EXPECT_EQ(page().cut.rulerOrigin, (TPointF{1234, 5678}));
  page().cut.flags &= ~kCutRuler;
  At({10, 10});
  doc.DispatchBackScreenLButtonDown(kLeft | kAlt);
  EXPECT_EQ(page().cut.rulerOrigin, (TPointF{1234, 5678}));

  // One pixel at 2 pixels per 0.01 mm is 0.005 mm; the readout keeps one decimal.
  doc.view.scale = 2.0f;
  page().cut.rulerOrigin = {100, 200};
  EXPECT_EQ(doc.OnBackScreenKeyDown(KeyRight), 1);
  EXPECT_EQ(page().cut.rulerOrigin, (TPointF{100.5f, 200}));
  ASSERT_FALSE(shell.Pane(4).empty());
  EXPECT_EQ(shell.Pane(4).back(), "1.0,2.0");
  doc.OnBackScreenKeyDown(KeyDown);
  EXPECT_EQ(page().cut.rulerOrigin, (TPointF{100.5f, 199.5f}));
}

class TextRecorder : public TDrawObserver {
 public:
  void OnDraw(const TDrawRecord& rec) override {
    if (rec.op == "TextOut") texts.push_back(rec.text);
  }
  std::vector<std::string> texts;
};

TEST_F(PageSelectTest, TheCutOrderNumbersLabelledItemsAndLeavesNoMarks) {
  AddPath(page(), {{6000, 100}}, kOutKindLabel, kToolTypePen, 3);
  AddPath(page(), {{-50, 100}}, kOutKindLabel, kToolTypePen, 4);  // off the sheet: not sent
  page().cut.AssignToolTypes(page());  // labels and lines pens, the outline a full cut
  TextRecorder recorder;
  doc.buffers.window.SetObserver(&recorder);
  doc.ShowCutOrder();
  doc.buffers.window.SetObserver(nullptr);
  // Items 1 and 3 have labels, item 2 has none; pens carry tool number 1, full cuts 2.
  EXPECT_EQ(recorder.texts, (std::vector<std::string>{"1", "2", "笔画: 1", "全刀: 2"}));
  for (const TOutNode* n = page().paths; n != nullptr; n = n->next) EXPECT_EQ(n->flags & (kOutSend | kOutSkip), 0u);
  EXPECT_EQ(page().ordered, 1);
  EXPECT_EQ(PathIds(page()).back(), 4);
}

TEST_F(PageSelectTest, TheRingKeeps31SnapshotsAndANewEditCutsTheRedo) {
  // SetUp pushed the first snapshot; 31 edits more fill the ring past its size.
  for (int i = 1; i <= 31; ++i) {
    page().MoveItem(2, 1, 0);
    page().PushSnapshot();
  }
  auto lineX = [&] { return page().paths->next->next->points[0].x; };
  EXPECT_EQ(lineX(), 2031);
  for (int i = 0; i < 30; ++i) doc.UndoBackScreen();
  EXPECT_EQ(lineX(), 2001);  // the first snapshot is gone
  EXPECT_EQ(Refusals(), 0);
  doc.UndoBackScreen();
  EXPECT_EQ(Refusals(), 1);
  doc.RedoBackScreen();
  doc.RedoBackScreen();
  EXPECT_EQ(lineX(), 2003);
  EXPECT_EQ(page().modified, 1);
  EXPECT_EQ(page().ordered, 0);
  page().MoveItem(2, 100, 0);
  page().PushSnapshot();
  doc.RedoBackScreen();
  EXPECT_EQ(Refusals(), 2);
  doc.UndoBackScreen();
  EXPECT_EQ(lineX(), 2003);
  int low = 0, mid = 0;
  for (const auto& [f, ms] : tones.tones) {
    low += f == 80 ? 1 : 0;
    mid += f == 150 ? 1 : 0;
  }
  EXPECT_EQ(low, 31);
  EXPECT_EQ(mid, 2);
}

}  // namespace
