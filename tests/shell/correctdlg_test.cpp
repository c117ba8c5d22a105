// The correction dialog through the test host: what the opener passes in, what OK hands
// back, and the size spinner that fills the values from the grading of a chosen size.
#include "dialogs/correctdlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/globals.h"
#include "document/tdat.h"
#include "model/pattern.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/correctdialog.h"
#include "resources/qolm_resources.h"
#include "resources/valuedialogs.h"
#include "tests/shell/dialog_fixture.h"
#include "tests/support/pattern_builder.h"

namespace {

class CorrectDialog : public TDialogTest {
 protected:
  void SetUp() override {
    TDialogTest::SetUp();
    PostRecord(TMsg{});  // no keys held: the spinner steps by its own step
    TMsg m;
    while (PeekMsg(m, false) && m.id != MsgNone) DispatchMsg(m);
    TWindowClass spinner;
    spinner.name = kSpinnerClass;
    RegisterWindowClass(spinner);
    // Sizes 220 to 270 in steps of 5 around the base 240.
    TSizeSeries& s = pattern.series;
    s.smallest = 220, s.largest = 270, s.base = 240, s.step = 5, s.count = 11;
    s.lengthStep = 5, s.widthStep = 2;
  }
  static CIntCtrl& Spinner(TDialog& d) {
    return *static_cast<CIntCtrl*>(WindowObject(d.ItemWindow(kCorrectSizeSpinner)));
  }

  TPattern pattern;
};

TEST_F(CorrectDialog, ShowsWhatItIsGivenAndHandsBackWhatWasTyped) {
  CPrmIsd dlg;
  dlg.value1 = 1.5f;
  dlg.value2 = -2;
  EXPECT_EQ(Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "原样修正");
    EXPECT_EQ(d.ItemText(kCorrectLabel1), "样长");
    EXPECT_EQ(d.ItemText(kCorrectLabel2), "围度");
    EXPECT_EQ(d.ItemText(kCorrectValue1), "1.500");
    EXPECT_EQ(d.ItemText(kCorrectValue2), "-2.000");
    // No series: the spinner is off and all zero.
    EXPECT_FALSE(d.IsItemEnabled(kCorrectSizeSpinner));
    EXPECT_EQ(Spinner(d).maximum, 0);
    d.UserSetText(kCorrectValue1, "7.25");
    d.UserSetText(kCorrectValue2, "abc");
    d.UserClick(kIdOk);
  }), kIdOk);
  EXPECT_FLOAT_EQ(dlg.value1, 7.25f);
  EXPECT_FLOAT_EQ(dlg.value2, 0.0f);

  CPrmIsd line;
  line.SetInputs({10, 10}, "长度", "线段修正", 0, 0, "宽度", nullptr, nullptr);
  EXPECT_EQ(Run(line, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "线段修正");
    EXPECT_EQ(d.ItemText(kCorrectLabel1), "长度");
    EXPECT_EQ(d.ItemText(kCorrectLabel2), "宽度");
    d.UserClick(kIdCancel);
  }), kIdCancel);
}

TEST_F(CorrectDialog, TheSizeSpinnerFillsTheGradingOfTheChosenSize) {
  // Without a part: the step increments of the series from the base to the chosen size.
  CPrmIsd dlg;
  dlg.series = &pattern.series;
  Run(dlg, [](TDialog& d) {
    CIntCtrl& spin = Spinner(d);
    EXPECT_EQ(spin.minimum, -20);
    EXPECT_EQ(spin.maximum, 30);
    EXPECT_EQ(spin.step, 5);
    EXPECT_EQ(spin.value, 0);
    spin.Step(1);
    spin.Step(0);
    EXPECT_EQ(d.ItemText(kCorrectValue1), "0.000");  // back at the base size
    for (int i = 0; i < 6; ++i) spin.Step(0);
    EXPECT_EQ(spin.value, -20);  // the smallest size
    EXPECT_EQ(d.ItemText(kCorrectValue1), "-20.000");
    EXPECT_EQ(d.ItemText(kCorrectValue2), "-8.000");
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(dlg.value1, -20.0f);
  EXPECT_TRUE(pattern.series.increments.empty());  // the pattern's series is left alone

  // With a part: its base point's factors of that size over the outline's box, in mm.
  PatternBuilder b(pattern);
  b.Part(0).BasePoint({1000, 1000}).Line({{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}, {1000, 1000}}).Closed();
  TPart& part = b.CurrentPart();
  part.basePoints->factors.assign(11, TPointF{1, 1});
  part.basePoints->factors[0] = {0.9f, 0.95f};
  CPrmIsd withPart;
  withPart.SetInputs({10, 10}, "长度", "部位修正", 0, 0, "宽度", &part, &pattern.series);
  Run(withPart, [](TDialog& d) {
    for (int i = 0; i < 4; ++i) Spinner(d).Step(0);
    EXPECT_EQ(d.ItemText(kCorrectValue1), "-4.000");
    EXPECT_EQ(d.ItemText(kCorrectValue2), "-2.000");
    d.UserClick(kIdOk);
  });
}

}  // namespace
