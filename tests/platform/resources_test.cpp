// Resources by id, a menu item and an accelerator reaching a command handler, popups.
#include <gtest/gtest.h>

#include "platform/draw.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "tests/platform/helpers.h"
#include "tests/platform/test_resources.h"

namespace {

// Drives a frame through menu triggers, accelerator keys and popups and checks which command ids
// come out. The fixture installs the test resources and builds a frame with menu and accelerators
// 131 and a canvas as its child. The frame records the low 16 bits of a MsgCommand and answers
// MsgInitMenu with flags that decide whether an item can be chosen. Menu commands wait in the
// queue until Dispatch runs, while an accelerator's command has arrived by the time DispatchMsg
// returns.
class TFrameWindow : public TWindow {
 public:
  std::int64_t OnMessage(const TMsg& m) override {
    if (m.id == MsgCommand) {
      commands.push_back(static_cast<int>(m.wparam & 0xFFFF));
      return 1;
    }
    if (m.id == MsgInitMenu) {
      int id = static_cast<int>(m.wparam);
      if (id == 57643) return MenuUpdateHandled;  // nothing to undo: greyed
      if (id == 34068) return MenuUpdateHandled | MenuUpdateEnabled | MenuUpdateChecked;
      // No answer given: 57601 and 34140 take this path and can still be chosen.
      return 0;
    }
    return DefaultHandling(m);
  }
  std::vector<int> commands;
};

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = SetResources(&TestResources());
    EnsureClass("res-frame");
    EnsureClass("res-canvas");
    ASSERT_TRUE(frame.Create("res-frame", "vudorar", 0, TRectI{0, 0, 300, 200}, 0, 0));
    ASSERT_TRUE(canvas.Create("res-canvas", "", WinChild | WinVisible, TRectI{0, 0, 100, 100}, frame.Handle(), 65535));
    ASSERT_TRUE(SetWindowMenu(frame.Handle(), 131));
    ASSERT_TRUE(SetWindowAccelerators(frame.Handle(), 131));
    // Drops what creating the windows queued, so that a test meets only its own messages.
    DrainQueue();
  }
  void TearDown() override { SetResources(previous); }
  // Takes and dispatches everything queued.
  void Dispatch() {
    TMsg m;
    while (PeekMsg(m, false)) DispatchMsg(m);
  }
  TMsg Key(std::uint32_t key, std::uint32_t state) {
    TMsg m;
    m.win = canvas.Handle();
    // With Alt held the key travels as a system key, so a count of keys has to add up both ids.
    m.id = (state & KeyStateAlt) ? MsgSysKeyDown : MsgKeyDown;
    m.wparam = key;
    m.keyState = state;
    return m;
  }
  const TResourceSet* previous = nullptr;
  TFrameWindow frame;
  // Declared after the frame and so destroyed before it, the child ahead of its parent.
  TLogWindow canvas;
};

TEST_F(ResourcesTest, StringsAndMenuTextsByIdWithoutKeyText) {
  bool found = false;
  // The flag tells a missing string from an empty one, since both would read as an empty text.
  EXPECT_EQ(LoadString(33006, &found), "提问");
  EXPECT_TRUE(found);
  EXPECT_EQ(LoadString(1, &found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(MenuItemText(131, 57601), "打开...");
  EXPECT_EQ(MenuItemText(131, 34140), "所有");   // inside a submenu
  EXPECT_EQ(MenuItemText(131, 99999), "");
  EXPECT_EQ(MenuItemText(777, 57601), "");
  TBitmap bmp;
  EXPECT_TRUE(bmp.LoadResource(140));
  EXPECT_EQ(bmp.Width(), 9);
  EXPECT_FALSE(bmp.LoadResource(141));
  ASSERT_NE(FindDialogTemplate(529), nullptr);
  EXPECT_EQ(FindDialogTemplate(1), nullptr);
}

TEST_F(ResourcesTest, AMenuItemReachesTheFramesCommandHandler) {
  EXPECT_TRUE(TriggerMenuItem(frame.Handle(), 57601));
  EXPECT_TRUE(ChooseMenuCommand(frame.Handle(), 34140));
  Dispatch();
  EXPECT_EQ(frame.commands, (std::vector<int>{57601, 34140}));
  // The update answer greys undo: choosing it posts nothing.
  EXPECT_FALSE(ChooseMenuCommand(frame.Handle(), 57643));
  EXPECT_FALSE(IsMenuCommandEnabled(frame.Handle(), 57643));
  EXPECT_TRUE(IsMenuCommandEnabled(frame.Handle(), 34068));
}

TEST_F(ResourcesTest, AcceleratorsOfTheFrameTurnKeysOfItsChildrenIntoCommands) {
  struct Case {
    std::uint32_t key, state;
    int command;
  } cases[] = {{KeyF3, 0, 57601}, {'X', KeyStateAlt, 57665}, {KeyA, KeyStateCtrl, 34140}};
  for (const Case& c : cases) {
    frame.commands.clear();
    // No call to Dispatch follows: the command must be handled inside this one call.
    DispatchMsg(Key(c.key, c.state));
    EXPECT_EQ(frame.commands, (std::vector<int>{c.command})) << c.key;
  }
  EXPECT_EQ(canvas.Count(MsgKeyDown) + canvas.Count(MsgSysKeyDown), 0);
  // A key without an accelerator goes to the window it was for; a greyed command's key
  // reaches nobody.
  frame.commands.clear();
  DispatchMsg(Key(KeyF3, KeyStateShift));
  DispatchMsg(Key(KeyZ, KeyStateCtrl));
  EXPECT_TRUE(frame.commands.empty());
  // The one key is Shift+F3; had Ctrl+Z come through, the count would be 2.
  EXPECT_EQ(canvas.Count(MsgKeyDown), 1);
}

// Takes the user's place at a popup: while it lives it is the installed chooser and answers with a
// fixed id. The earlier chooser comes back when it goes, so instances must end in the reverse
// order of their creation.
class TChooser : public TPopupChooser {
 public:
  explicit TChooser(int pick) : pick_(pick) { previous_ = SetPopupChooser(this); }
  ~TChooser() override { SetPopupChooser(previous_); }
  int Choose(std::span<const TPopupItem> items) override {
    seen.assign(items.begin(), items.end());
    // The pick is returned even when its item is greyed, which leaves the refusal to TrackPopup.
    return pick_;
  }
  std::vector<TPopupItem> seen;

 private:
  int pick_;
  TPopupChooser* previous_;
};

TEST_F(ResourcesTest, APopupReturnsTheChosenIdAndRefusesGreyedItems) {
  {
    TChooser chooser(34144);
    EXPECT_EQ(TrackPopup(132, 0, {10, 10}, frame.Handle()), 34144);
    ASSERT_EQ(chooser.seen.size(), 3u);
    EXPECT_EQ(chooser.seen[0].text, "线条");
    EXPECT_FALSE(chooser.seen[2].enabled);   // greyed in the table
  }
  {
    TChooser chooser(34145);
    EXPECT_EQ(TrackPopup(132, 0, {10, 10}, frame.Handle()), 0);
  }
  {
    TChooser chooser(34068);  // a checked item of the second submenu, enabled by the owner
    EXPECT_EQ(TrackPopup(132, 1, {10, 10}, frame.Handle()), 34068);
    ASSERT_EQ(chooser.seen.size(), 1u);
    EXPECT_TRUE(chooser.seen[0].checked);
  }
  EXPECT_EQ(TrackPopup(132, 5, {10, 10}, frame.Handle()), 0);
  // Runs before the check so that a command posted by mistake would show up in the record.
  Dispatch();
  EXPECT_TRUE(frame.commands.empty());  // a popup posts nothing
}

}  // namespace
