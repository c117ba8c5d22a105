/*
 * Plays the user inside the modal CNewDrw dialog and then checks the setup record the dialog
 * holds. A step is queued on the test host before DoModal, runs while the dialog is up, and is
 * followed by a Cancel if it leaves the dialog open. The dialog edits its own copy of the record,
 * so results are read from dlg.setup while the fixture's setup stays as the test filled it. Sizes
 * are stored in hundredths of a millimetre and shown with one decimal, in millimetres for display
 * unit 0 and centimetres for 1.
 */
#include "shell/setupdlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/globals.h"
#include "document/tdat.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "resources/qolm_resources.h"
#include "resources/shelldialogs.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

class FrontSetupDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    // The set active before is kept, so that TearDown can put it back for the tests that follow.
    previousResources = SetResources(&QolmResources());
    InitOutputSetup(setup);
  }
  void TearDown() override { SetResources(previousResources); }

  // Runs the dialog on the record with the step; the result.
  int Run(CNewDrw& dlg, const std::function<void(CNewDrw&)>& step) {
    // Must be queued before DoModal, which does not return until the dialog has closed. Capturing
    // step by reference works because the dialog runs entirely within this call.
    host.OnNextDialog([&](TDialog& d) {
      step(static_cast<CNewDrw&>(d));
      // A step that has to end with OK must click it itself; otherwise the result is the one
      // Cancel gives.
      if (d.IsRunning()) d.UserClick(kIdCancel);
    });
    return dlg.DoModal();
  }

  TDat dat;
  // Declared after dat because it is built from it; members are destroyed in reverse order, so the
  // scope ends before dat does.
  DatScope datScope{dat};
  TTestDialogHost host;
  TFrontSetup setup;
  const TResourceSet* previousResources = nullptr;
};

// One decimal rounds in centimetres: 914.4 mm is 91.44 cm and shows as 91.4, while 609.6 mm is
// 60.96 cm and shows as 61.0.
TEST_F(FrontSetupDialog, PresetsShowTheirSizeReadOnly) {
  struct Row {
    int unit;
    int area;
    const char* width;
    const char* height;
  } rows[] = {
      {0, kAreaA1, "914.4毫米", "609.6毫米"},
      {1, kAreaA1, "91.4厘米", "61.0厘米"},
      {0, kAreaA3, "457.2毫米", "304.8毫米"},
      {0, kAreaA00, "1828.8毫米", "1219.2毫米"},
  };
  for (const Row& r : rows) {
    dat.displayUnit = r.unit;
    // Every pass starts from A3, so the third row picks the area already selected and must still
    // show its size.
    setup.inputArea = kAreaA3;
    CNewDrw dlg(setup);
    Run(dlg, [&](CNewDrw& d) {
      EXPECT_EQ(d.ItemCount(kNewDrwArea), 5);
      EXPECT_EQ(d.ItemString(kNewDrwArea, 4), "自定义尺寸");
      EXPECT_EQ(d.Selection(kNewDrwArea), kAreaA3);
      EXPECT_EQ(d.UserSelect(kNewDrwArea, r.area), 1);
      EXPECT_EQ(d.ItemText(kNewDrwWidth), r.width);
      EXPECT_EQ(d.ItemText(kNewDrwHeight), r.height);
      EXPECT_EQ(d.IsItemEnabled(kNewDrwWidth), 0);
      EXPECT_EQ(d.UserFocus(kNewDrwWidth), 0) << "read-only fields take no input";
      d.UserClick(kIdOk);
    });
    EXPECT_EQ(dlg.setup.inputArea, r.area);
  }
}

// The display unit sets the factor: "500" is stored as 500 * 100 = 50000 in millimetres and as 500
// * 1000 = 500000 in centimetres. Blanks around the number and a unit after it are accepted.
TEST_F(FrontSetupDialog, CustomSizeTypedIn) {
  struct Row {
    int unit;
    const char* typed;
    float stored;
    const char* shown;
  } rows[] = {
      {0, "500", 50000.0f, "500.0毫米"},
      {1, "500", 500000.0f, "500.0厘米"},
      {0, " 123.4 ", 12340.0f, "123.4毫米"},
      {1, "45.7厘米", 45700.0f, "45.7厘米"},
  };
  for (const Row& r : rows) {
    dat.displayUnit = r.unit;
    setup.inputArea = kAreaA3;
    CNewDrw dlg(setup);
    const int result = Run(dlg, [&](CNewDrw& d) {
      d.UserSelect(kNewDrwArea, kAreaCustom);
      EXPECT_EQ(d.IsItemEnabled(kNewDrwWidth), 1);
      // The stored custom size (A3 by default) shows first.
      EXPECT_EQ(d.ItemText(kNewDrwWidth), r.unit ? "45.7厘米" : "457.2毫米");
      ASSERT_EQ(d.UserFocus(kNewDrwWidth), 1);
      EXPECT_EQ(d.ItemText(kNewDrwWidth), r.unit ? "45.7" : "457.2") << "the bare number while editing";
      d.UserSetText(kNewDrwWidth, r.typed);
      // Leaving the field is what takes the typed text in and puts the unit back behind the
      // number.
      d.UserFocus(kNewDrwHeight);
      EXPECT_EQ(d.ItemText(kNewDrwWidth), r.shown);
      d.UserClick(kIdOk);
    });
    EXPECT_EQ(result, kIdOk);
    // "45.7厘米" differs from the bare "45.7" shown while editing, so it counts as typed and
    // replaces the default 45720 by 45700.
    EXPECT_FLOAT_EQ(dlg.setup.customWidth, r.stored) << r.typed;
    EXPECT_FLOAT_EQ(dlg.setup.customHeight, 30480.0f);
    EXPECT_EQ(dlg.setup.inputArea, kAreaCustom);
  }
}

TEST_F(FrontSetupDialog, FocusInAndOutKeepsTheStoredValue) {
  // 45720 shows as 45.7 cm; passing through the field without typing keeps 45720.
  dat.displayUnit = 1;
  setup.inputArea = kAreaCustom;
  CNewDrw dlg(setup);
  Run(dlg, [](CNewDrw& d) {
    // Reading the rounded text back would store 45700 for the width, and 30500 for the height of
    // 30480, which shows as 30.5.
    for (int i = 0; i < 3; ++i) {
      d.UserFocus(kNewDrwWidth);
      d.UserFocus(kNewDrwHeight);
      d.UserFocus(kNewDrwArea);
    }
    // Typing the very text shown is no change either.
    d.UserFocus(kNewDrwWidth);
    d.UserSetText(kNewDrwWidth, "45.7");
    d.UserFocus(kNewDrwHeight);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dlg.setup.customWidth, 45720.0f);
  EXPECT_EQ(dlg.setup.customHeight, 30480.0f);
}

TEST_F(FrontSetupDialog, BadCustomSizesAreRefusedAndTheDialogStays) {
  // In millimetres "200000" would be 20000000 stored units, beyond the accepted range, while the
  // 500000 of the typed-size test is within it.
  const char* bad[] = {"0", "-5", "abc", "", "12abc", "1e30", "nan", "inf", "200000"};
  for (const char* text : bad) {
    setup.inputArea = kAreaCustom;
    CNewDrw dlg(setup);
    // The answer is set up first, since the warning opens inside the click on OK.
    host.AnswerMessageBox(kIdOk);
    const int result = Run(dlg, [&](CNewDrw& d) {
      d.UserFocus(kNewDrwWidth);
      d.UserSetText(kNewDrwWidth, text);
      // The width still has the focus here, so OK itself has to check text that no focus change
      // has taken in.
      d.UserClick(kIdOk);
      EXPECT_TRUE(d.IsRunning()) << text;
      EXPECT_EQ(d.FocusedItem(), kNewDrwWidth);
      // Mending the entry lets it close.
      d.UserSetText(kNewDrwWidth, "300");
      d.UserClick(kIdOk);
      EXPECT_FALSE(d.IsRunning()) << text;
    });
    EXPECT_EQ(result, kIdOk);
    EXPECT_EQ(dlg.setup.customWidth, 30000.0f) << text;
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().caption, "警告");
    EXPECT_NE(host.boxes.back().text.find("自定义尺寸"), std::string::npos);
  }
  // A stored zero size (as an old settings file may hold) is refused the same way.
  setup.inputArea = kAreaCustom;
  // The width keeps its default, so the height is the only bad value and must be the one that gets
  // the focus.
  setup.customHeight = 0;
  CNewDrw zero(setup);
  host.AnswerMessageBox(kIdOk);
  Run(zero, [](CNewDrw& d) {
    d.UserClick(kIdOk);
    EXPECT_TRUE(d.IsRunning());
    EXPECT_EQ(d.FocusedItem(), kNewDrwHeight);
  });
  // Presets need no custom size.
  setup.inputArea = kAreaA0;
  CNewDrw preset(setup);
  EXPECT_EQ(Run(preset, [](CNewDrw& d) { d.UserClick(kIdOk); }), kIdOk);
}

TEST_F(FrontSetupDialog, CancelAndOddAreaIndices) {
  setup.inputArea = -3;   // read as the custom size, as the working area reads it
  setup.customWidth = 12000;
  CNewDrw dlg(setup);
  const int result = Run(dlg, [](CNewDrw& d) {
    EXPECT_EQ(d.Selection(kNewDrwArea), kAreaCustom);
    EXPECT_EQ(d.ItemText(kNewDrwWidth), "120.0毫米");
    d.UserFocus(kNewDrwWidth);
    d.UserSetText(kNewDrwWidth, "999");
    d.UserClick(kIdCancel);
  });
  EXPECT_EQ(result, kIdCancel);
  EXPECT_EQ(setup.customWidth, 12000.0f) << "the caller's record is a copy";
}

}  // namespace
