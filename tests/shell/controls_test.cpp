/*
 * Drives the small custom controls through fake platform windows and checks their values, pixels
 * and notifications. Dialog controls are attached to item 100 of a small dialog, and RunWith puts
 * a test's step inside the modal run, while the item windows exist. Buttons sit in a panel inside
 * a frame instead, and both of those windows record what reaches them. Input is scripted first;
 * Pump then dispatches it together with whatever it caused to be posted, so checks on its effects
 * follow the Pump. SetUp clears the held keys, because step sizes depend on them.
 */
#include "controls/controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// TCOLOR is the one class here registered with double clicks. The dialog template below gives its
// custom items the class TDIALOG, so the swatch test posts its double click as a ready-made
// message.
void RegisterControlClasses() {
  StartPlatform();
  for (const char* name : {"TDIALOG", "TBTN", "TCOLOR", "control-test-frame", "control-test-panel"}) {
    TWindowClass c;
    c.name = name;
    if (std::string(name) == "TCOLOR") c.traits = ClassDoubleClicks;
    RegisterWindowClass(c);
  }
}

// Hands every scripted message to its window, then whatever the handlers posted.
void Pump(TScriptedMessages& script) {
  TMsg m;
  // The script's own count ends this loop, so a peek that yields nothing is simply tried again.
  // With a used-up script the loop is skipped and just the posted messages are handled, which lets
  // a test post a record itself and still call Pump.
  while (script.Remaining() > 0)
    if (PeekMsg(m, true)) DispatchMsg(m);
  while (PendingCount() > 0 && PeekMsg(m, false)) DispatchMsg(m);
}

// A window that keeps every message it is sent or posted.
class TRecordingWindow : public TWindow {
 public:
  std::int64_t OnMessage(const TMsg& msg) override {
    // Just these four ids are kept, so seen[0] is the first command or notice and not some paint
    // or size message. Kept or not, the message still goes on to the default handling.
    if (msg.id == MsgCommand || msg.id == MsgLatched || msg.id == MsgValueChanged || msg.id == MsgDeactivated)
      seen.push_back(msg);
    return DefaultHandling(msg);
  }
  std::vector<TMsg> seen;
  int Count(std::uint32_t id) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const TMsg& m : seen) n += m.id == id;
    return n;
  }
};

// A dialog with one custom control (id 100) that a control object takes over; it keeps
// every notification the control gives.
const TControlTemplate kOneControl[] = {
    {100, CtlCustom, "", {10, 10, 90, 30}, CtlStyleTabStop, "TDIALOG"},
    {101, CtlCustom, "标签", {10, 40, 90, 60}, 0, "TDIALOG"},
    {kIdOk, CtlDefaultButton, "确定", {10, 70, 60, 90}},
};
// Item 100 spans 10 to 90 by 10 to 30, which makes it 80 by 20 pixels. Clicks and pixel probes in
// the tests are in the item's own coordinates, so they must stay below those sizes.
const TDialogTemplate kOneControlTemplate{9001, "controls", {200, 100}, kOneControl};

struct TNotice {
  int id;
  std::uint32_t msg;
  std::int64_t param;
};

class TControlDialog : public TDialog {
 public:
  // The control is held by reference and the label by pointer, so both must outlive the dialog;
  // the tests declare them before it.
  explicit TControlDialog(TCustomControl& control, CLabCtrl* label = nullptr)
      : TDialog(kOneControlTemplate), control_(control), label_(label) {}
  int OnInitDialog() override {
    // Attaching needs the item's window, hence here and not in the constructor. The result is
    // stored so that a test can check it after the dialog has closed.
    attached = control_.AttachToDialog(*this, 100);
    if (label_ != nullptr) label_->AttachToDialog(*this, 101);
    return 1;
  }
  // Notices are stored in the order they arrive and stay readable after the dialog has ended.
  void OnControlMessage(int id, std::uint32_t msg, std::int64_t param) override {
    notices.push_back(TNotice{id, msg, param});
  }
  int attached = 0;
  std::vector<TNotice> notices;

 private:
  TCustomControl& control_;
  CLabCtrl* label_;
};

// Makes a message without keys the current one (the key tests read the current message).
void ReleaseKeys() {
  // The blank record goes behind anything still queued. The loop dispatches what lies ahead of it
  // and stops on the blank one itself, so that is the last message taken, and key states left by
  // an earlier test no longer count.
  PostRecord(TMsg{});
  TMsg m;
  while (PeekMsg(m, false) && m.id != MsgNone) DispatchMsg(m);
}

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    // This call also starts the platform, whose message queue ReleaseKeys then uses.
    RegisterControlClasses();
    ReleaseKeys();
  }
  TTestDialogHost host;
};

// Runs the dialog with the step given; the step ends it.
template <class Step>
void RunWith(TTestDialogHost& host, TControlDialog& dlg, Step step) {
  // The handler has to be in place before DoModal. It captures the step by reference, which is
  // sound because the modal run ends inside this function. The cast holds because the dialog being
  // run is dlg itself.
  host.OnNextDialog([&](TDialog& d) {
    step(static_cast<TControlDialog&>(d));
    d.EndDialog(kIdOk);
  });
  dlg.DoModal();
}

// The two spinners differ when a step overshoots without wrap: CInteger refuses it, CIntCtrl stops
// at the bound. From 45 with step 10 and maximum 50, the sum 55 leaves the first at 45 without a
// notice and moves the second to 50 with one. With wrap both jump to the opposite bound. In the
// last row 2147483600 + 100 lies beyond the largest int, so the bound must be tested without
// forming that sum in an int.
TEST_F(Controls, SpinnersAtTheirBounds) {
  struct Row {
    const char* name;
    int value, minimum, maximum, step, wrap, up;
    int integerValue, integerSent;   // CInteger
    int intCtrlValue, intCtrlSent;   // CIntCtrl
  } rows[] = {
      {"at the maximum, no wrap", 50, 0, 50, 1, 0, 1, 50, 0, 50, 0},
      {"near the maximum, step 10", 45, 0, 50, 10, 0, 1, 45, 0, 50, 1},
      {"near the minimum, step 10", 5, 0, 50, 10, 0, 0, 5, 0, 0, 1},
      {"wraps past the maximum", 50, 0, 50, 1, 1, 1, 0, 1, 0, 1},
      {"wraps past the minimum", 0, 0, 50, 1, 1, 0, 50, 1, 50, 1},
      {"inside the range", 20, 0, 50, 5, 0, 1, 25, 1, 25, 1},
      {"no overflow near the integer limit", 2147483600, 0, 2147483647, 100, 0, 1, 2147483600, 0,
       2147483647, 1},
  };
  for (const Row& r : rows) {
    CInteger integer;
    integer.value = r.value, integer.minimum = r.minimum, integer.maximum = r.maximum;
    integer.step = r.step, integer.wrap = r.wrap;
    TControlDialog a(integer);
    RunWith(host, a, [&](TControlDialog&) { integer.Step(r.up); });
    EXPECT_EQ(a.attached, 1);
    EXPECT_EQ(integer.value, r.integerValue) << r.name;
    // The count is asserted, not just expected, because notices[0] is read next and a missing
    // notice would index an empty vector.
    ASSERT_EQ(static_cast<int>(a.notices.size()), r.integerSent) << r.name;
    if (r.integerSent) {
      EXPECT_EQ(a.notices[0].msg, MsgValueChanged);
    }

    CIntCtrl spin;
    spin.value = r.value, spin.minimum = r.minimum, spin.maximum = r.maximum;
    spin.step = r.step, spin.wrap = r.wrap;
    // A second dialog keeps this spinner's notices apart from those of the first.
    TControlDialog b(spin);
    RunWith(host, b, [&](TControlDialog&) { spin.Step(r.up); });
    EXPECT_EQ(spin.value, r.intCtrlValue) << r.name;
    ASSERT_EQ(static_cast<int>(b.notices.size()), r.intCtrlSent) << r.name;
    if (r.intCtrlSent) {
      EXPECT_EQ(b.notices[0].id, 100);
      EXPECT_EQ(b.notices[0].param, r.up) << "1 up, 0 down";
    }
  }
}

TEST_F(Controls, ClicksStepByTheKeysHeld) {
  // A step of 1 becomes 10 with Shift and 100 with Ctrl (Ctrl wins over Shift).
  struct Row {
    std::uint32_t keys;
    char button;
    int want;
  } rows[] = {{0, 'L', 501}, {KeyStateShift, 'L', 510}, {KeyStateCtrl, 'L', 600},
              {KeyStateCtrl | KeyStateShift, 'L', 600}, {KeyStateShift, 'R', 490}};
  for (const Row& r : rows) {
    CInteger integer;
    // The range leaves room for the biggest step, 500 + 100. With a maximum below 600 the Ctrl
    // rows would keep 500, since CInteger refuses a step that overshoots.
    integer.value = 500, integer.minimum = 0, integer.maximum = 1000;
    TControlDialog dlg(integer);
    RunWith(host, dlg, [&](TControlDialog& d) {
      TScriptedMessages script;
      // The held keys travel with the scripted click, so each row sets its own key state.
      script.Click(d.ItemWindow(100), r.button, 5, 5, r.keys);
      Pump(script);
      EXPECT_EQ(FocusWindow(), d.ItemWindow(100)) << "a click takes the focus";
    });
    EXPECT_EQ(integer.value, r.want) << r.keys << r.button;
  }
}

TEST_F(Controls, IntegerPaintsItsValueAndFollowsKeys) {
  CInteger integer;
  integer.value = 7, integer.minimum = -10, integer.maximum = 10;
  TControlDialog dlg(integer);
  RunWith(host, dlg, [&](TControlDialog& d) {
    // Three forward keys take 7 to 10, exactly the maximum, and the two backward keys below bring
    // it to 8. The return value tells whether the key was recognised: KeyA gives 0 and leaves the
    // value alone.
    for (std::uint32_t key : {KeySpace, KeyRight, KeyDown}) EXPECT_EQ(integer.HandleKey(key), 1);
    EXPECT_EQ(integer.value, 10);
    for (std::uint32_t key : {KeyLeft, KeyUp}) EXPECT_EQ(integer.HandleKey(key), 1);
    EXPECT_EQ(integer.HandleKey(KeyA), 0);
    EXPECT_EQ(integer.value, 8);
    // Keys typed on the focused control itself step it too.
    TScriptedMessages script;
    script.Key(d.ItemWindow(100), KeyRight).Key(d.ItemWindow(100), KeyA);
    Pump(script);
    EXPECT_EQ(integer.value, 9);
    // White cell, the value on it.
    TDC win = TDC::ForWindow(d.ItemWindow(100));
    EXPECT_EQ(win.GetPixel(70, 15), 0xFFFFFFu);
  });
  // The bitmap starts in a colour that is not white, so a white pixel in its last corner shows
  // that Paint fills the whole cell. Paint works here on a bare device context after the dialog
  // has gone.
  TRecordingDC rec(80, 20, 0x123456);
  integer.value = -3;
  integer.Paint(rec.dc);
  EXPECT_EQ(rec.bitmap.Pixel(79, 19), 0xFFFFFFu);
  ASSERT_FALSE(rec.records.empty());
  // The text has to be the last operation, or the fill would cover it.
  EXPECT_EQ(rec.records.back().op, "TextOut");
  EXPECT_EQ(rec.records.back().text, "-3");
}

// The digit count is a minimum width, not a limit: 7 becomes 007 with three digits, while 1234
// stays whole with two. Negative values are not padded. The row without an expected text checks
// the length alone.
TEST_F(Controls, IntCtrlText) {
  CIntCtrl spin;
  struct Row { int zeroFill, digits, value; const char* want; } rows[] = {
      {1, 3, 7, "007"}, {1, 3, 0, "000"}, {1, 3, -7, "-7"}, {0, 3, 7, "7"}, {1, 2, 1234, "1234"},
      {1, 999, 1, nullptr}};
  for (const Row& r : rows) {
    spin.zeroFill = r.zeroFill, spin.digits = r.digits, spin.value = r.value;
    if (r.want != nullptr) EXPECT_EQ(spin.Text(), r.want);
    else EXPECT_LE(spin.Text().size(), 33u) << "a huge digit count stays bounded";
  }
}

TEST_F(Controls, LinkedLabelShowsTheFocus) {
  CInteger integer;
  integer.maximum = 9;
  CLabCtrl label;
  // The link is made before the dialog runs, so the focus changes below already reach the label.
  integer.label = &label;
  TControlDialog dlg(integer, &label);
  RunWith(host, dlg, [&](TControlDialog& d) {
    EXPECT_EQ(WinText(d.ItemWindow(101)), "标签");
    TDC win = TDC::ForWindow(d.ItemWindow(101));
    EXPECT_EQ(win.GetPixel(40, 1), kSysButtonFace);
    SetFocusWin(d.ItemWindow(100));
    EXPECT_EQ(label.focus, 1);
    // Focusing the label's own item takes the focus from the spinner, which is what clears the
    // flag.
    SetFocusWin(d.ItemWindow(101));
    EXPECT_EQ(label.focus, 0);
  });
}

const TItemEntry kItems[] = {{"甲"}, {"乙"}, {"丙"}};

// With three items the valid indices are 0 to 2. Stepping forward from 2 goes to 0 with wrap and
// stays at 2 without it, and a step that does not move the index sends no notice.
TEST_F(Controls, CyclicListsStepAndWrap) {
  struct Row {
    int wrap, index, forward, want, sent;
  } rows[] = {{0, 2, 1, 2, 0}, {1, 2, 1, 0, 1}, {0, 0, 0, 0, 0}, {1, 0, 0, 2, 1}, {0, 1, 1, 2, 1}};
  for (const Row& r : rows) {
    CDdlb list;
    list.SetItems(kItems);
    list.wrap = r.wrap;
    list.index = r.index;
    TControlDialog dlg(list);
    RunWith(host, dlg, [&](TControlDialog&) { list.HandleKey(r.forward ? KeyDown : KeyUp); });
    EXPECT_EQ(list.index, r.want);
    EXPECT_EQ(static_cast<int>(dlg.notices.size()), r.sent);

    CTxtCtrl text;
    text.SetItems(kItems);
    text.wrap = r.wrap;
    text.index = r.index;
    // Step works without a dialog and returns 1 for a move and 0 for none, the same numbers as the
    // notices expected above.
    EXPECT_EQ(text.Step(r.forward), r.sent);
    EXPECT_EQ(text.index, r.want);
  }
  // Space and Right step forward too; a list at its end without wrap ignores all three.
  CDdlb list;
  list.SetItems(kItems);
  list.index = 2;
  // The keys are reported as handled even though the index cannot move, so 1 does not mean that
  // something changed.
  for (std::uint32_t key : {KeySpace, KeyRight, KeyDown}) EXPECT_EQ(list.HandleKey(key), 1);
  EXPECT_EQ(list.index, 2);
}

TEST_F(Controls, CyclicListPaintsTheCurrentItem) {
  CDdlb list;
  list.SetItems(kItems);
  list.index = 1;
  TRecordingDC rec(60, 20, 0);
  list.Paint(rec.dc);
  EXPECT_EQ(rec.bitmap.Pixel(59, 19), 0xFFFFFFu);
  ASSERT_EQ(rec.records.back().op, "TextOut");
  EXPECT_EQ(rec.records.back().text, "乙");
  EXPECT_EQ(rec.records.back().args[0], 2);
  EXPECT_EQ(rec.records.back().args[1], 3);

  CTxtCtrl text;  // no table: nothing painted
  TRecordingDC empty(60, 20, 0x010203);
  text.Paint(empty.dc);
  EXPECT_EQ(empty.bitmap.Pixel(5, 5), 0x010203u);
  text.SetItems(kItems);
  text.background = 0x00FFFF;
  text.Paint(empty.dc);
  EXPECT_EQ(empty.bitmap.Pixel(59, 19), 0x00FFFFu);
}

TEST_F(Controls, ShoeSizeCell) {
  CShnCtrl cell;
  // Bit 7 is the mark and the low seven bits are the number, so this stores 168.
  cell.value = 0x80 | 40;  // 40, marked
  cell.maximum = 45;
  TControlDialog dlg(cell);
  RunWith(host, dlg, [&](TControlDialog& d) {
    const TWinHandle w = d.ItemWindow(100);   // 80 x 20
    TDC win = TDC::ForWindow(w);
    EXPECT_EQ(win.GetPixel(75, 3), MakeColour(104, 80, 80));
    EXPECT_EQ(win.GetPixel(60, 15), 0xFFFFFFu);

    TScriptedMessages script;
    script.Click(w, 'L', 20, 10);                 // 41, message 0x8002
    // The corner click changes the mark alone: the number still goes from 41 to 42 with the next
    // left click, not from 40.
    script.Click(w, 'R', 75, 3);                  // corner: the mark goes, 0x8001
    script.Click(w, 'L', 20, 10, KeyStateCtrl);   // 42 without a message
    Pump(script);
    EXPECT_EQ(cell.Number(), 42);
    EXPECT_EQ(cell.Marked(), 0);
    EXPECT_NE(win.GetPixel(75, 3), MakeColour(104, 80, 80));
    // Ctrl is still held (the current message's keys): these steps are silent too.
    for (int i = 0; i < 5; ++i) cell.Click(TPointI{20, 10}, 1);   // stops at the maximum
    // Five steps from 42 would give 47; the last two are refused at 45.
    EXPECT_EQ(cell.Number(), 45);
  });
  ASSERT_EQ(dlg.notices.size(), 2u);
  EXPECT_EQ(dlg.notices[0].msg, MsgValueChanged);
  EXPECT_EQ(dlg.notices[1].msg, MsgDeactivated);
  EXPECT_EQ(cell.Click(TPointI{20, 10}, 1), 0);
  // A maximum beyond seven bits never reaches the mark bit.
  CShnCtrl wide;
  // 127 fills the seven number bits; one more would be 128, which is the mark bit.
  wide.value = 127;
  wide.maximum = 500;
  EXPECT_EQ(wide.Click(TPointI{0, 15}, 1), 0);
  EXPECT_EQ(wide.value, 127u);
}

TEST_F(Controls, ColourSwatch) {
  const TColour palette[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x00FF00};
  CClrCtrl swatch;
  swatch.colour = 0x00FF00;
  swatch.SetPalette(palette);
  EXPECT_EQ(swatch.index, 15) << "the last entry is searched too";
  // Null leaves the earlier palette and index in place, as the clicks below show: they start from
  // 15 and still pick its colours.
  swatch.SetPalette(nullptr);
  ASSERT_TRUE(swatch.palette);

  swatch.mode = 2;
  TControlDialog dlg(swatch);
  RunWith(host, dlg, [&](TControlDialog& d) {
    const TWinHandle w = d.ItemWindow(100);
    TScriptedMessages script;
    script.Click(w, 'L', 5, 5);   // 15 wraps to 0
    Pump(script);
    EXPECT_EQ(swatch.index, 0);
    EXPECT_EQ(TDC::ForWindow(w).GetPixel(5, 5), 1u);
    // Right clicks step backwards and wrap as well: 0 to 15, then 14, whose palette entry is 15.
    script.Click(w, 'R', 5, 5).Click(w, 'R', 5, 5);
    Pump(script);
    EXPECT_EQ(swatch.index, 14);
    EXPECT_EQ(swatch.colour, 15u);

    // Mode 0: a double click opens the colour dialog where the swatch says.
    swatch.mode = 0;
    swatch.x = 300, swatch.y = 200;
    // The answer must be queued before the double click is dispatched, since the colour dialog
    // opens during Pump.
    host.AnswerColour(0x0000FF);
    TMsg dbl;
    dbl.win = w;
    dbl.id = MsgLButtonDblClk;
    PostRecord(dbl);
    Pump(script);
    EXPECT_EQ(swatch.colour, 0x0000FFu);
    EXPECT_EQ(TDC::ForWindow(w).GetPixel(5, 5), 0x0000FFu);
  });
  EXPECT_TRUE(dlg.notices.empty()) << "the swatch reports nothing";
}

class Buttons : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    ASSERT_TRUE(frame.Create("control-test-frame", "", WinVisible, TRectI{0, 0, 400, 300}, 0, 0));
    ASSERT_TRUE(panel.Create("control-test-panel", "", WinChild | WinVisible, TRectI{0, 0, 200, 100},
                             frame.Handle(), 1));
  }
  // The panel is declared after its parent frame, so it is destroyed first.
  TRecordingWindow frame;
  TRecordingWindow panel;
};

// The last Create argument is the look, and the one before it the command number. With look 0 the
// command bypasses the panel, although that is the parent, and arrives at the frame.
TEST_F(Buttons, PushButtonPostsItsCommandThroughTheFrame) {
  CBtn button;
  ASSERT_TRUE(button.Create(10, 10, 60, 24, "圆", panel.Handle(), 0, 32801, 0));
  TScriptedMessages script;
  script.Click(button.Handle(), 'L', 10, 10);
  Pump(script);
  ASSERT_EQ(frame.Count(MsgCommand), 1);
  EXPECT_EQ(frame.seen[0].wparam, 32801u);
  EXPECT_EQ(panel.Count(MsgCommand), 0);
  EXPECT_EQ(button.pressed, 0);

  // Another look notifies its parent with the button's window.
  CBtn flat;
  ASSERT_TRUE(flat.Create(80, 10, 60, 24, "A", panel.Handle(), 0, 7, 2));
  script.Click(flat.Handle(), 'L', 5, 5);
  Pump(script);
  ASSERT_EQ(panel.Count(MsgCommand), 1);
  EXPECT_EQ(panel.seen[0].wparam, 7u);
  EXPECT_EQ(panel.seen[0].lparam, static_cast<std::int64_t>(flat.Handle()));
}

TEST_F(Buttons, DraggingOffPostsNothing) {
  CBtn button;
  ASSERT_TRUE(button.Create(10, 10, 60, 24, "圆", panel.Handle(), 0, 32801, 0));
  TScriptedMessages script;
  script.Press(button.Handle(), 'L', 10, 10);
  Pump(script);
  EXPECT_EQ(button.pressed, 1);
  // The capture is what brings the release to the button although the pointer is outside its 60 by
  // 24 area.
  EXPECT_EQ(CaptureWindow(), button.Handle());
  script.Move(button.Handle(), 100, 100).Release(button.Handle(), 'L', 100, 100);
  Pump(script);
  EXPECT_EQ(button.pressed, 0);
  EXPECT_EQ(frame.Count(MsgCommand), 0);
  EXPECT_EQ(CaptureWindow(), 0u);
}

TEST_F(Buttons, LatchingButtonIgnoresClicksUntilReleased) {
  CBtn button;
  ASSERT_TRUE(button.Create(10, 10, 60, 24, "点", panel.Handle(), 1, 32802, 0));
  TScriptedMessages script;
  script.Click(button.Handle(), 'L', 10, 10);
  Pump(script);
  EXPECT_EQ(button.latched, 1);
  EXPECT_EQ(button.pressed, 1);
  EXPECT_EQ(panel.Count(MsgLatched), 1);
  EXPECT_EQ(frame.Count(MsgCommand), 1);

  // While latched, a further click changes neither count and leaves the button down.
  script.Click(button.Handle(), 'L', 10, 10);
  Pump(script);
  EXPECT_EQ(panel.Count(MsgLatched), 1);
  EXPECT_EQ(frame.Count(MsgCommand), 1);
  EXPECT_EQ(button.pressed, 1);

  // The result tells whether the state changed, so repeating the call gives 0. Unlatching also
  // lifts the button, and the next click sends its command again.
  EXPECT_EQ(button.SetLatched(0), 1);
  EXPECT_EQ(button.SetLatched(0), 0);
  EXPECT_EQ(button.pressed, 0);
  script.Click(button.Handle(), 'L', 10, 10);
  Pump(script);
  EXPECT_EQ(frame.Count(MsgCommand), 2);

  CBtn push;   // SetLatched does nothing without latch mode
  ASSERT_TRUE(push.Create(80, 10, 60, 24, "", panel.Handle(), 0, 0, 0));
  EXPECT_EQ(push.SetLatched(1), 0);
}

TEST_F(Buttons, LooksPaint) {
  CBtn button;
  ASSERT_TRUE(button.Create(10, 10, 40, 30, "", panel.Handle(), 0, 1, 1));
  button.fillColour = MakeColour(200, 100, 50);
  TDC win = TDC::ForWindow(button.Handle());
  // The tests write the fields directly, so nothing is redrawn until Repaint is called.
  button.Repaint();
  EXPECT_EQ(win.GetPixel(20, 15), MakeColour(200, 100, 50));
  button.pressed = 1;
  button.Repaint();
  EXPECT_EQ(win.GetPixel(20, 15), MakeColour(160, 80, 40)) << "each channel times 4/5";

  button.look = 3;   // the drop-down arrow: black rows narrowing downwards from a third down
  button.pressed = 0;
  button.Repaint();
  // The button is 40 by 30, so the arrow starts at row 10, black from about column 1 to 38. By row
  // 15 column 2 is already outside it, and row 5 lies above it.
  EXPECT_EQ(win.GetPixel(1, 10), 0u);
  EXPECT_EQ(win.GetPixel(38, 10), 0u);
  EXPECT_EQ(win.GetPixel(20, 15), 0u);
  EXPECT_EQ(win.GetPixel(2, 15), kSysButtonFace);
  EXPECT_EQ(win.GetPixel(20, 5), kSysButtonFace);

  button.look = 2;
  button.Repaint();
  EXPECT_EQ(win.GetPixel(20, 15), 0xFFFFFFu);
}

}  // namespace
