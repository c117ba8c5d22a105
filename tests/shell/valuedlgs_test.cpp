/*
 * Runs the small dialogs that ask for distances, angles, counts and sizes, and checks what they
 * show, accept and store. A test fills a dialog's fields, opens it with Run and acts as the user
 * in the callback; afterwards it compares the result code and the fields. Spinner clicks go
 * through scripted messages that have to be pumped while the dialog is open. The display unit and
 * the option flags live in the shared settings dat, and the mode that CCond remembers is shared
 * between its instances, so the fixture resets that mode around each test.
 */
#include "dialogs/valuedlgs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/globals.h"
#include "document/tdat.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "resources/valuedialogs.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/shell/dialog_fixture.h"

namespace {

constexpr uint32_t kCentreLines = 0x100;

// Hands every scripted message to its window.
void Pump(TScriptedMessages& script) {
  // The script's own count ends the first loop, so a round that yields no message is simply tried
  // again. The second loop then dispatches what handling the clicks has posted.
  TMsg m;
  while (script.Remaining() > 0)
    if (PeekMsg(m, true)) DispatchMsg(m);
  while (PendingCount() > 0 && PeekMsg(m, false)) DispatchMsg(m);
}

// Makes a message without keys the current one (the spinners read the keys held).
void ReleaseKeys() {
  // Messages queued earlier are dispatched on the way; the loop stops at the empty one, which is
  // taken from the queue but not dispatched.
  PostRecord(TMsg{});
  TMsg m;
  while (PeekMsg(m, false) && m.id != MsgNone) DispatchMsg(m);
}

class ValueDialogs : public TDialogTest {
 protected:
  void SetUp() override {
    TDialogTest::SetUp();
    ReleaseKeys();
    TWindowClass spinner;
    spinner.name = kSpinnerClass;
    RegisterWindowClass(spinner);
    // The remembered mode outlives a dialog, so it is reset here and again in TearDown; otherwise
    // the next CCond could open in the wrong mode.
    CCond::RememberedMode() = 0;
  }
  void TearDown() override {
    CCond::RememberedMode() = 0;
    TDialogTest::TearDown();
  }
};

TEST_F(ValueDialogs, TemplatesAreFoundById) {
  for (int id : {kCondTemplateId, kDistTemplateId, kEliPrmTemplateId, kLenWidTemplateId, kNumTemplateId}) {
    const TDialogTemplate* tpl = FindDialogTemplate(id);
    ASSERT_NE(tpl, nullptr) << id;
    EXPECT_EQ(tpl->id, id);
  }
}

// Every length dialog shows 0.01 mm as mm (/ 100) or cm (/ 1000) and reads typed values
// back by the same factor.
TEST_F(ValueDialogs, LengthsInTheDisplayUnit) {
  // A length of 1500 shows as 15.0 mm or 1.5 cm, and a typed 2 comes back as 200 or 2000. The
  // shown text is rounded to its decimals: 1234 in cm reads 1.23.
  struct Row {
    int unit;
    const char* dist;      // 1500 shown by CDist
    const char* spacing;   // 250 shown by CEliPrm and CCond's distance
    const char* length;    // 1234 shown by CLenWid
    float typed2;          // "2" typed, read back
  } rows[] = {{0, "15.0", "2.50", "12.34", 200.0f}, {1, "1.5", "0.25", "1.23", 2000.0f}};
  for (const Row& r : rows) {
    dat.displayUnit = r.unit;

    CDist dist;
    dist.mode = 3;
    dist.value = 1500;
    EXPECT_EQ(Run(dist, [&](TDialog& d) {
      EXPECT_EQ(d.ItemText(kDistValue), r.dist);
      d.UserSetText(kDistValue, "2");
      d.UserClick(kIdOk);
    }), kIdOk);
    EXPECT_EQ(dist.value, r.typed2) << r.unit;

    CEliPrm eli;
    eli.spacing = 250;
    eli.count = 3;
    EXPECT_EQ(Run(eli, [&](TDialog& d) {
      EXPECT_EQ(d.ItemText(kEliPrmSpacing), r.spacing);
      d.UserSetText(kEliPrmSpacing, "2");
      d.UserClick(kIdOk);
    }), kIdOk);
    EXPECT_EQ(eli.spacing, r.typed2);
    EXPECT_EQ(eli.count, 3);

    CLenWid lw;
    lw.values = {1234, -500};
    EXPECT_EQ(Run(lw, [&](TDialog& d) {
      EXPECT_EQ(d.ItemText(kLenWidLength), r.length);
      d.UserSetText(kLenWidLength, "2");
      d.UserSetText(kLenWidWidth, "-0.005");   // half a unit: kept, not rounded
      d.UserClick(kIdOk);
    }), kIdOk);
    EXPECT_EQ(lw.values[0], r.typed2);
    EXPECT_FLOAT_EQ(lw.values[1], r.unit == 0 ? -0.5f : -5.0f);

    CCond cond;
    cond.length = 250;
    // The greyed pair makes the round trip through its text: -250 shows as -2.50 or -0.25, and
    // either one reads back as -250.
    cond.dx = -250;
    cond.dy = 1500;
    EXPECT_EQ(Run(cond, [&](TDialog& d) {
      EXPECT_EQ(d.ItemText(kCondDistance), r.spacing);
      EXPECT_EQ(d.ItemText(kCondDx), std::string("-") + r.spacing);
      d.UserSetText(kCondDistance, "2");
      d.UserClick(kIdOk);
    }), kIdOk);
    EXPECT_EQ(cond.length, r.typed2);
    EXPECT_EQ(cond.dx, -250.0f) << "disabled fields are stored as shown";
    EXPECT_EQ(cond.dy, 1500.0f);
  }
}

// Letters in a number field refuse OK with the tone and keep the dialog open with that
// field selected; an empty field is 0.
TEST_F(ValueDialogs, TextThatIsNoNumberRefusesOkAndKeepsTheDialogOpen) {
  TToneRecorder tones;
  // Spaces around a number are accepted, so " 3.5 " stores 350. "nan" and "-inf" are refused
  // although C's own parsing functions know them, and 1e39, too large for a float, is stored as 0.
  // The start value 77 shows that a 0 was really written.
  struct Row {
    const char* typed;
    bool refused;
    float value;
  } rows[] = {{"abc", true, 0},   {"12abc", true, 0}, {"nan", true, 0}, {"-inf", true, 0},
              {"", false, 0},     {" 3.5 ", false, 350}, {"1e39", false, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    tones.tones.clear();
    CDist dlg;
    dlg.value = 77;
    const int result = Run(dlg, [&](TDialog& d) {
      d.UserSetText(kDistValue, r.typed);
      d.UserClick(kIdOk);
      EXPECT_EQ(d.IsRunning(), r.refused);
      if (!r.refused) return;
      EXPECT_EQ(d.FocusedItem(), kDistValue);
      EXPECT_EQ(d.EditSelection(kDistValue), (std::pair<int, int>{0, static_cast<int>(std::string(r.typed).size())}));
      d.UserSetText(kDistValue, "4");  // mended: OK goes through
      d.UserClick(kIdOk);
    });
    EXPECT_EQ(result, kIdOk);
    EXPECT_EQ(dlg.value, r.refused ? 400.0f : r.value);
    using TTones = std::vector<std::pair<int, int>>;
    // One tone in all for a refused row: the second OK, after the text is mended to 4, stores 400
    // and stays silent.
    const TTones refusal = {{500, 80}};
    EXPECT_EQ(tones.tones, r.refused ? refusal : TTones());
  }

  // The two-field dialogs look at every field the user can type into: CCond's greyed pair
  // is not looked at, CLenWid's second field is.
  CCond cond;
  EXPECT_EQ(Run(cond, [&](TDialog& d) {
    d.UserSetText(kCondAngle, "九十");
    d.UserClick(kIdOk);
    EXPECT_TRUE(d.IsRunning());
    EXPECT_EQ(d.FocusedItem(), kCondAngle);
    d.UserClick(kIdCancel);
  }), kIdCancel);
  CLenWid lw;
  lw.values = {1000, 500};
  EXPECT_EQ(Run(lw, [&](TDialog& d) {
    d.UserSetText(kLenWidWidth, "x");
    d.UserClick(kIdOk);
    EXPECT_EQ(d.FocusedItem(), kLenWidWidth);
    d.UserSetText(kLenWidWidth, "7");
    d.UserClick(kIdOk);
  }), kIdOk);
  EXPECT_EQ(lw.values[1], 700);
  CEliPrm eli;
  eli.count = 2;
  EXPECT_EQ(Run(eli, [&](TDialog& d) {
    d.UserSetText(kEliPrmSpacing, "1,5");
    d.UserClick(kIdOk);
    // The callback returns while the dialog is still running, and Run then reports kIdCancel.
    EXPECT_TRUE(d.IsRunning());
  }), kIdCancel);
}

TEST_F(ValueDialogs, DistanceCaptionsAndThePlainNumberMode) {
  struct Row {
    int mode;
    const char* caption;
  } rows[] = {{0, "输入距离"}, {1, "输入百分比"}, {2, "输入直径"},  {3, "输入长度"},
              {4, "输入宽度"}, {5, "端点偏离"},   {6, "输入底长"},  {7, "输入高度"},
              {8, "输入边距"}, {9, "输入增量"},   {10, "输入厚度"}, {11, "输入距离"}};
  // Mode 1 is a percentage, so 5000 is shown undivided, while the others show 50.0. Mode 11 has no
  // caption of its own here and shows the same one as mode 0.
  for (const Row& r : rows) {
    CDist dlg;
    dlg.mode = r.mode;
    dlg.value = 5000;
    Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.Caption(), r.caption) << r.mode;
      EXPECT_EQ(d.ItemText(kDistValue), r.mode == 1 ? "5000.0" : "50.0") << r.mode;
      d.UserClick(kIdCancel);
    });
    EXPECT_EQ(dlg.value, 5000.0f) << "Cancel keeps the value";
  }
  // Mode 1 is a plain number in either unit.
  for (int unit : {0, 1}) {
    dat.displayUnit = unit;
    CDist dlg;
    dlg.mode = 1;
    dlg.value = 50;
    Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.ItemText(kDistValue), "50.0");
      d.UserSetText(kDistValue, "37.5");
      d.UserClick(kIdOk);
    });
    EXPECT_EQ(dlg.value, 37.5f);
  }
}

TEST_F(ValueDialogs, ConditionAnglesAndItsRememberedMode) {
  CCond first;
  EXPECT_EQ(first.mode, 0);
  // Angles are stored in radians and shown in degrees with two decimals: 1.5707964 reads 90.00,
  // and a typed 90 must give the same float back.
  first.angle = 1.5707964f;
  Run(first, [&](TDialog& d) {
    EXPECT_EQ(d.ItemText(kCondAngle), "90.00");
    EXPECT_EQ(d.IsItemEnabled(kCondDistance), 1);
    EXPECT_EQ(d.IsItemEnabled(kCondDx), 0);
    d.UserSetText(kCondAngle, "90");
    // A click on the dX/dY group switches to it; another outside both groups does nothing.
    const TRectI delta = d.ItemScreenRect(kCondDeltaGroup);
    // ItemScreenRect is in screen coordinates and UserClickDialog wants the dialog's own, so the
    // dialog's position is taken off. The point lies 4 pixels in from the group's corner.
    const TPointI inside{delta.left + 4 - d.PlacedAt().x, delta.bottom - 4 - d.PlacedAt().y};
    d.UserClickDialog(TPointI{inside.x, 150}, 1);
    EXPECT_EQ(d.IsItemEnabled(kCondDx), 0);
    d.UserClickDialog(inside, 1);
    EXPECT_EQ(d.IsItemEnabled(kCondDx), 1);
    EXPECT_EQ(d.IsItemEnabled(kCondDy), 1);
    EXPECT_EQ(d.IsItemEnabled(kCondAngle), 0);
    EXPECT_EQ(d.FocusedItem(), kCondDx);
    d.UserSetText(kCondDx, "3");
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(first.mode, 1);
  EXPECT_EQ(first.angle, 1.5707964f) << "the angle typed before the switch is stored too";
  EXPECT_EQ(first.dx, 300.0f);
  EXPECT_EQ(CCond::RememberedMode(), 1);

  // The next one opens in dX/dY mode; switching back and cancelling remembers nothing.
  CCond second;
  EXPECT_EQ(second.mode, 1);
  Run(second, [&](TDialog& d) {
    EXPECT_EQ(d.IsItemEnabled(kCondDistance), 0);
    EXPECT_EQ(d.IsItemEnabled(kCondAngle), 0);
    const TRectI polar = d.ItemScreenRect(kCondPolarGroup);
    d.UserClickDialog(TPointI{polar.left + 4 - d.PlacedAt().x, polar.top + 4 - d.PlacedAt().y}, 1);
    EXPECT_EQ(d.IsItemEnabled(kCondDistance), 1);
    EXPECT_EQ(d.FocusedItem(), kCondDistance);
    d.UserClick(kIdCancel);
  });
  EXPECT_EQ(CCond::RememberedMode(), 1);
}

TEST_F(ValueDialogs, CountSpinnerStopsAtItsBounds) {
  CNum dflt;
  EXPECT_EQ(dflt.value, 1);
  EXPECT_EQ(dflt.minimum, 1);
  EXPECT_EQ(dflt.maximum, 99);

  // A plain click moves by 1 and Shift by 10, so 40 goes to 39 or 30. The Ctrl step would pass the
  // minimum and stops at 2, just as a click up at 40 stays there.
  struct Row {
    const char* name;
    char button;
    uint32_t keys;
    int32_t want;
  } rows[] = {{"up at the maximum", 'L', 0, 40},
              {"down", 'R', 0, 39},
              {"down with Shift", 'R', KeyStateShift, 30},
              {"down past the minimum", 'R', KeyStateCtrl, 2}};
  for (const Row& r : rows) {
    CNum dlg;
    dlg.value = 40;
    dlg.minimum = 2;
    dlg.maximum = 40;
    dlg.mode = 1;
    EXPECT_EQ(Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.Caption(), "输入切刀数");
      TScriptedMessages script;
      script.Click(d.ItemWindow(kNumCount), r.button, 5, 5, r.keys);
      Pump(script);
      d.UserClick(kIdOk);
    }), kIdOk);
    EXPECT_EQ(dlg.value, r.want) << r.name;
  }

  CNum cancelled;
  cancelled.value = 7;
  cancelled.mode = 2;
  Run(cancelled, [&](TDialog& d) {
    EXPECT_EQ(d.Caption(), "输入线条数");
    TScriptedMessages script;
    script.Click(d.ItemWindow(kNumCount), 'L', 5, 5);
    // The click has to be handled before Cancel, or the test would not show that a changed spinner
    // value is dropped.
    Pump(script);
    d.UserClick(kIdCancel);
  });
  EXPECT_EQ(cancelled.value, 7);
}

TEST_F(ValueDialogs, TheCountDialogIsWideEnoughForEachOfItsCaptions) {
  const int width = FindDialogTemplate(kNumTemplateId)->size.cx;
  for (int mode : {0, 1, 2}) {
    CNum dlg;
    dlg.mode = mode;
    std::string caption;
    Run(dlg, [&](TDialog& d) {
      // The caption is copied while the dialog is open, so it can be measured after Run has
      // returned.
      caption = d.Caption();
      d.UserClick(kIdCancel);
    });
    SCOPED_TRACE(caption);
    EXPECT_LE(TitleBarWidth(caption), width);
  }
}

TEST_F(ValueDialogs, RepeatCountStaysWithinOneTo99) {
  CEliPrm dlg;
  // Starts at the upper bound, so a single click up is enough to show that the count stops.
  dlg.count = 99;
  Run(dlg, [&](TDialog& d) {
    TScriptedMessages script;
    script.Click(d.ItemWindow(kEliPrmRepeat), 'L', 5, 5);
    Pump(script);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dlg.count, 99);
}

TEST_F(ValueDialogs, LengthWidthLabelsAndTheCentreLinesOption) {
  struct Row {
    int mode;
    const char* caption;
    const char* label1;
    const char* label2;
  } rows[] = {{0, "输入长宽", "长度", "宽度"}, {1, "输入长与高", "边长", "高"}, {2, "输入偏离", "偏离1", "偏离2"}};
  for (const Row& r : rows) {
    CLenWid dlg;
    dlg.mode = r.mode;
    Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.Caption(), r.caption);
      EXPECT_EQ(d.ItemText(kValueLabel1), r.label1);
      EXPECT_EQ(d.ItemText(kValueLabel2), r.label2);
      d.UserClick(kIdCancel);
    });
  }

  // The box shows the option; OK stores it in the settings, Cancel leaves them.
  dat.optionFlags |= kCentreLines;
  // Cancel has to come first: it leaves the option set, and the second pass again expects the box
  // to be ticked on opening. OK then clears the option, which would make a later pass fail.
  for (int ok : {0, 1}) {
    CLenWid dlg;
    dlg.values = {7, -8};
    Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.Check(kLenWidCentreLines), 1);
      d.UserSetText(kLenWidLength, "99");
      d.UserClick(kLenWidCentreLines);
      d.UserClick(ok ? kIdOk : kIdCancel);
    });
    EXPECT_EQ(dat.HasOption(kCentreLines), ok == 0) << ok;
    if (!ok) EXPECT_EQ(dlg.values, (std::array<float, 2>{7, -8}));
    else EXPECT_EQ(dlg.centreLines, 0);
  }
}

TEST_F(ValueDialogs, OpensAboveTheMouseOrBelowNearTheTop) {
  const TRectI screen = ScreenRectAt(TPointI{0, 0});
  const TSizeI size = DistTemplate().size;
  const int x = screen.left + screen.Width() / 2;
  // Halfway down the screen the dialog's bottom edge sits 30 above the mouse, so its top is y - 30
  // - height. At 10 below the screen's top there is no room above, and it opens 30 under the
  // mouse, at 40.
  struct Row {
    int y;
    int top;
  } rows[] = {{screen.top + screen.Height() / 2, screen.top + screen.Height() / 2 - 30 - size.cy},
              {screen.top + 10, screen.top + 40}};
  for (const Row& r : rows) {
    CDist dlg;
    dlg.position = {x, r.y};
    Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.PlacedAt().x, x - size.cx / 2);
      EXPECT_EQ(d.PlacedAt().y, r.top);
    });
  }
}

}  // namespace
