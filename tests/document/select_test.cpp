// Selection on the front screen: box selection driven by scripted input (inside and
// touching, replacing and adding), Ctrl toggling, the refusals, the messages that keep
// working during a drag, and the select-all commands.
#include <gtest/gtest.h>

#include "tests/document/pick_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/scripted_messages.h"

namespace {

constexpr uint32_t kBoxFilter = 0x3007F;
constexpr uint32_t kCtrl = 0x8;

bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }

// Part of layer 0: an outline square 0..1000, inner line `line` from (2000, 2000) to
// (4000, 2000) and a motif at (3000, 3000) (all in world units; a pixel is 10).
class SelectTest : public PickFixture {
 protected:
  void SetUp() override {
    PickFixture::SetUp();
    PatternBuilder b(doc.pattern);
    b.Part(0)
        .Line({{0, 0}, {1000, 0}})
        .Line({{1000, 0}, {1000, 1000}})
        .Line({{1000, 1000}, {0, 1000}})
        .Closed()
        .Inner({{2000, 2000}, {4000, 2000}})
        .Motif({3000, 3000});
    part = doc.pattern.first.next;
    line = part->innerLines;
    motif = part->motifs;
  }

  // Button down at `from` (the caller's last mouse pixel), moves and the release at `to`.
  int Drag(TPointF from, TPointF to, uint32_t flags = 0, uint32_t keys = 0) {
    MouseAt(from);
    const TPointI a = Pixel(from);
    const TPointI b = Pixel(to);
    for (int i = 1; i <= 3; ++i)
      script.Move(canvas.Handle(), a.x + (b.x - a.x) * i / 3, a.y + (b.y - a.y) * i / 3, keys);
    script.Release(canvas.Handle(), 'L', b.x, b.y, keys);
    const int result = doc.SelectByBox(flags, kBoxFilter);
    EXPECT_EQ(script.Remaining(), 0u);
    return result;
  }

  TScriptedMessages script;
  TPart* part = nullptr;
  TLine* line = nullptr;
  TMotif* motif = nullptr;
};

TEST_F(SelectTest, ADragRightSelectsWhatLiesInsideALeftDragWhatItTouches) {
  // The box covers the left half of the line only. Right and down on the screen (world y
  // points up): inside only.
  EXPECT_EQ(Drag({1500, 2500}, {3000, 1500}), 1);
  EXPECT_FALSE(Selected(line->flags));
  // Left, or up: touching is enough.
  EXPECT_EQ(Drag({3000, 1500}, {1500, 2500}), 1);
  EXPECT_TRUE(Selected(line->flags));
  line->flags &= ~kFlagSelected;
  EXPECT_EQ(Drag({1500, 1500}, {3000, 2500}), 1);
  EXPECT_TRUE(Selected(line->flags));
  // The whole line inside, dragged right and down.
  line->flags &= ~kFlagSelected;
  EXPECT_EQ(Drag({1500, 2500}, {4500, 1500}), 1);
  EXPECT_TRUE(Selected(line->flags));
}

TEST_F(SelectTest, APlainDragReplacesTheSelectionACtrlDragAddsToIt) {
  motif->flags |= kFlagSelected;
  EXPECT_EQ(Drag({1500, 1500}, {4500, 2500}), 1);
  EXPECT_TRUE(Selected(line->flags));
  EXPECT_FALSE(Selected(motif->flags));

  line->flags &= ~kFlagSelected;
  motif->flags |= kFlagSelected;
  EXPECT_EQ(Drag({1500, 1500}, {4500, 2500}, kCtrl, KeyStateCtrl), 1);
  EXPECT_TRUE(Selected(line->flags));
  EXPECT_TRUE(Selected(motif->flags));
}

TEST_F(SelectTest, AOnePixelDragIsAClick) {
  motif->flags |= kFlagSelected;
  EXPECT_EQ(Drag({5000, 4000}, {5010, 3990}), 0);
  EXPECT_TRUE(Selected(motif->flags));  // nothing cleared: the caller acts on the click
}

TEST_F(SelectTest, CtrlClickTogglesTheObjectUnderTheCursor) {
  motif->flags |= kFlagSelected;
  EXPECT_EQ(Drag({3000, 3000}, {3000, 3000}, kCtrl, KeyStateCtrl), 1);
  EXPECT_FALSE(Selected(motif->flags));
  EXPECT_EQ(Drag({3000, 2000}, {3000, 2000}, kCtrl, KeyStateCtrl), 1);
  EXPECT_TRUE(Selected(line->flags));
  // On empty space: 1, and the selection stays.
  EXPECT_EQ(Drag({6000, 5000}, {6000, 5000}, kCtrl, KeyStateCtrl), 1);
  EXPECT_TRUE(Selected(line->flags));
}

TEST_F(SelectTest, TheRightButtonHeldReturnsAtOnce) {
  // An empty script: a loop that waited for input would fail the test.
  EXPECT_EQ(doc.SelectByBox(0x2 | kCtrl, kBoxFilter), 0);
  EXPECT_FALSE(script.Exhausted());
}

TEST_F(SelectTest, DeactivationEndsTheDragAndTimersStillRun) {
  MouseAt({1500, 1500});
  const TPointI a = Pixel({1500, 1500});
  const TPointI b = Pixel({4500, 2500});
  script.Move(canvas.Handle(), a.x + 20, a.y - 20);
  TMsg timer;
  timer.win = canvas.Handle();
  timer.id = MsgTimer;
  timer.wparam = 7;
  script.Message(timer);
  script.Key(canvas.Handle(), KeyEscape);  // other input is not for the box
  script.Move(canvas.Handle(), b.x, b.y);
  script.Deactivate({canvas.Handle()});
  const int timersBefore = canvas.timers;
  EXPECT_EQ(doc.SelectByBox(0, kBoxFilter), 1);
  EXPECT_EQ(canvas.timers, timersBefore + 1);
  EXPECT_TRUE(Selected(line->flags));
  EXPECT_FALSE(script.Exhausted());
}

TEST_F(SelectTest, ClearSelectionReportsWhetherAnythingWasSelected) {
  EXPECT_FALSE(doc.ClearSelection());
  motif->flags |= kFlagSelected;
  auto* group = new TRefGroup;
  group->flags |= kFlagSelected;
  doc.refGroups = group;
  EXPECT_TRUE(doc.ClearSelection());
  EXPECT_FALSE(Selected(motif->flags));
  EXPECT_FALSE(Selected(group->flags));
}

TEST_F(SelectTest, SelectAllSkipsHiddenPartsAndDoesNotRedrawForNothing) {
  doc.SelectAllLines();
  EXPECT_TRUE(Selected(line->flags));
  EXPECT_FALSE(Selected(motif->flags));
  doc.SelectAllOnLayer();
  EXPECT_TRUE(Selected(motif->flags));

  doc.ClearSelection();
  part->flags |= kFlagHidden;
  const int before = doc.cur.presentCount;
  doc.SelectAllOnLayer();
  EXPECT_FALSE(Selected(line->flags));
  EXPECT_EQ(doc.cur.presentCount, before);
}

TEST_F(SelectTest, ClearPartSelectionPresentsOnlyWhenAPartChanged) {
  const int before = doc.cur.presentCount;
  doc.ClearPartSelection();
  EXPECT_EQ(doc.cur.presentCount, before);
  part->flags |= kFlagSelected;
  doc.ClearPartSelection();
  EXPECT_FALSE(Selected(part->flags));
  EXPECT_GT(doc.cur.presentCount, before);
}

}  // namespace
