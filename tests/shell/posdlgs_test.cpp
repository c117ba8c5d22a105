// The positioning, scaling and extend-mode dialogs through the test host: what they show,
// how their fields follow one another, what OK copies back and that Cancel changes nothing.
#include "dialogs/posdlgs.h"

#include <gtest/gtest.h>

#include <functional>

#include "dialogs/extenddlg.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "resources/extenddialog.h"
#include "resources/posdialogs.h"
#include "resources/qolm_resources.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// CInpTpl keeps its mode outside the instances, so both ends of a test set it to 0; otherwise one
// test's OK would decide which field the next test finds enabled.
class PositionDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetResources hands back the set it replaces, which TearDown puts in place again.
    previousResources = SetResources(&QolmResources());
    CInpTpl::RememberedMode() = 0;
  }
  void TearDown() override {
    CInpTpl::RememberedMode() = 0;
    SetResources(previousResources);
  }
  // Runs the dialog modally and returns its result. The step must be registered before DoModal,
  // because DoModal does not return until the dialog has ended.
  int Run(TDialog& dlg, const std::function<void(TDialog&)>& step) {
    host.OnNextDialog([&](TDialog& d) {
      step(d);
      // A step that presses no closing button would leave DoModal waiting, so the dialog is then
      // cancelled.
      if (d.IsRunning()) d.UserClick(kIdCancel);
    });
    return dlg.DoModal();
  }
  // A left click on the dialog inside the control (disabled edits cannot take it).
  static void ClickOn(TDialog& d, int id) {
    // The item rectangle is in screen coordinates while the click is relative to the dialog, so
    // the dialog's position is subtracted. The 3 pixels move the point inside the control's edge.
    const TRectI r = d.ItemScreenRect(id);
    d.UserClickDialog(TPointI{r.left + 3 - d.PlacedAt().x, r.top + 3 - d.PlacedAt().y}, 1);
  }

  // Members are built in this order and destroyed in reverse, so dat exists for as long as the
  // scope that refers to it.
  TDat dat;
  DatScope datScope{dat};
  TTestDialogHost host;
  const TResourceSet* previousResources = nullptr;
};

TEST_F(PositionDialogs, TemplatesAreFoundById) {
  for (int id : {kInpTplTemplateId, kPrmSclTemplateId, kExtPlTemplateId}) {
    const TDialogTemplate* tpl = FindDialogTemplate(id);
    ASSERT_NE(tpl, nullptr) << id;
    EXPECT_EQ(tpl->id, id);
  }
}

TEST_F(PositionDialogs, ScaleFieldsFollowTheTypedLengthAndKeepTheRatio) {
  CPrmScl dlg;
  dlg.startLength = 10000;  // 100 mm
  dlg.startWidth = 5000;
  ASSERT_EQ(Run(dlg, [](TDialog& d) {
              EXPECT_EQ(d.ItemText(kPrmSclLength), "100.00");
              EXPECT_EQ(d.ItemText(kPrmSclLengthDelta), "0.00");
              EXPECT_EQ(d.ItemText(kPrmSclWidthPercent), "0.0");
              EXPECT_EQ(d.Check(kPrmSclKeepRatio), 1);
              // 110 against 100 mm is a change of 10 mm or 10 percent. With keep-ratio ticked the
              // width takes the same percentage: 50 mm becomes 55.
              d.UserSetText(kPrmSclLength, "110");
              EXPECT_EQ(d.ItemText(kPrmSclLengthDelta), "10.00");
              EXPECT_EQ(d.ItemText(kPrmSclLengthPercent), "10.0");
              EXPECT_EQ(d.ItemText(kPrmSclWidth), "55.00");
              EXPECT_EQ(d.ItemText(kPrmSclWidthDelta), "5.00");
              EXPECT_EQ(d.ItemText(kPrmSclWidthPercent), "10.0");
              d.UserClick(kIdOk);
            }),
            kIdOk);
  // The ratios hold the relative change and not the scale factor: 10 / 100 gives 0.1, where a
  // factor would be 1.1.
  EXPECT_FLOAT_EQ(dlg.lengthRatio, 0.1f);
  EXPECT_FLOAT_EQ(dlg.widthRatio, 0.1f);
}

TEST_F(PositionDialogs, ScaleChangeFieldsResetTheSizeAndPercentagesSetTheRatio) {
  CPrmScl dlg;
  dlg.startLength = 10000;
  dlg.startWidth = 0;  // a line: no width
  ASSERT_EQ(Run(dlg, [](TDialog& d) {
              d.UserSetText(kPrmSclLength, "120");
              // The change field counts from the starting length, not from the 120 typed before
              // it. The size field returns to 100.00, and -25 of 100 mm gives -25.0 percent.
              d.UserSetText(kPrmSclLengthDelta, "-25");
              EXPECT_EQ(d.ItemText(kPrmSclLength), "100.00");
              EXPECT_EQ(d.ItemText(kPrmSclLengthPercent), "-25.0");
              // A width of 0 gives no ratio from the change field; its percentage still does.
              d.UserClick(kPrmSclKeepRatio);
              // The percentage would be the change divided by the starting width, which is 0 here,
              // so it stays at 0.0.
              d.UserSetText(kPrmSclWidthDelta, "3");
              EXPECT_EQ(d.ItemText(kPrmSclWidthPercent), "0.0");
              d.UserSetText(kPrmSclWidthPercent, "40");
              EXPECT_EQ(d.ItemText(kPrmSclLengthPercent), "-25.0") << "keep-ratio is off";
              d.UserClick(kIdOk);
            }),
            kIdOk);
  EXPECT_FLOAT_EQ(dlg.lengthRatio, -0.25f);
  EXPECT_FLOAT_EQ(dlg.widthRatio, 0.4f);

  // In centimetres the sizes show a tenth; Cancel leaves the members alone.
  Dat().displayUnit = 1;
  // Ten thousand units read 100.00 in millimetres and 10.00 here. Typing 20 doubles the length,
  // which is a change of 100 percent.
  CPrmScl cm;
  cm.startLength = 10000;
  EXPECT_EQ(Run(cm, [](TDialog& d) {
              EXPECT_EQ(d.ItemText(kPrmSclLength), "10.00");
              d.UserSetText(kPrmSclLength, "20");
              EXPECT_EQ(d.ItemText(kPrmSclLengthPercent), "100.0");
              d.UserClick(kIdCancel);
            }),
            kIdCancel);
  // Exact comparison fits here, since a cancelled dialog must not have written these members at
  // all.
  EXPECT_EQ(cm.lengthRatio, 0.0f);
  EXPECT_EQ(cm.startLength, 10000.0f);
}

TEST_F(PositionDialogs, PositionOffsetAndPercentageFollowEachOtherAndTheModeIsRemembered) {
  CInpTpl dlg;
  dlg.offset = 2500;
  dlg.height = 1200;
  dlg.percent = 25;
  // The line length is what ties the two fields together: 2500 of 10000 is the 25 percent set
  // above.
  dlg.lineLength = 10000;
  ASSERT_EQ(Run(dlg, [](TDialog& d) {
              EXPECT_EQ(d.ItemText(kInpTplOffset), "25.00");
              EXPECT_EQ(d.ItemText(kInpTplHeight), "12.00");
              EXPECT_EQ(d.ItemText(kInpTplPercent), "25.0");
              EXPECT_EQ(d.IsItemEnabled(kInpTplOffset), 1);
              EXPECT_EQ(d.IsItemEnabled(kInpTplPercent), 0);
              // On a line of 100 mm, 40 mm is 40 percent. The disabled field still follows the
              // active one.
              d.UserSetText(kInpTplOffset, "40");
              EXPECT_EQ(d.ItemText(kInpTplPercent), "40.0");
              // A click on the disabled percentage makes it the input.
              ClickOn(d, kInpTplPercent);
              EXPECT_EQ(d.IsItemEnabled(kInpTplPercent), 1);
              EXPECT_EQ(d.IsItemEnabled(kInpTplOffset), 0);
              EXPECT_EQ(d.FocusedItem(), kInpTplPercent);
              // 75 percent of 10000 is 7500 units, shown as 75.0. An offset worked out from the
              // percentage has one decimal, while the one filled in at opening has two.
              d.UserSetText(kInpTplPercent, "75");
              EXPECT_EQ(d.ItemText(kInpTplOffset), "75.0");
              // A negative height is accepted and keeps its sign: -8 mm is stored as -800.
              d.UserSetText(kInpTplHeight, "-8");
              d.UserClick(kIdOk);
            }),
            kIdOk);
  EXPECT_FLOAT_EQ(dlg.offset, 7500.0f);
  EXPECT_FLOAT_EQ(dlg.height, -800.0f);
  EXPECT_FLOAT_EQ(dlg.percent, 75.0f);
  // Mode 1 means that the percentage is the input; OK is what stores it for the next dialog.
  EXPECT_EQ(CInpTpl::RememberedMode(), 1);

  // The next one opens with the percentage active; cancelled, it keeps the remembered mode.
  CInpTpl again;
  again.lineLength = 10000;
  EXPECT_EQ(Run(again, [](TDialog& d) {
              EXPECT_EQ(d.IsItemEnabled(kInpTplPercent), 1);
              EXPECT_EQ(d.IsItemEnabled(kInpTplOffset), 0);
              // The click changes the active field of this dialog alone. As it is cancelled, the
              // remembered mode stays 1 although the offset was active at the end.
              ClickOn(d, kInpTplOffset);
              EXPECT_EQ(d.IsItemEnabled(kInpTplOffset), 1);
              d.UserClick(kIdCancel);
            }),
            kIdCancel);
  EXPECT_EQ(CInpTpl::RememberedMode(), 1);
  EXPECT_EQ(again.offset, 0.0f);
}

TEST_F(PositionDialogs, ExtendModeButtonsEndWithTheirResults) {
  // Button and result are listed separately because the add-point button ends the dialog with a
  // constant of the class, while OK and Cancel return their own ids.
  struct Row {
    int button;
    int result;
  } rows[] = {{kIdOk, kIdOk}, {kExtPlAddPoint, CExtPl::kAddResult}, {kIdCancel, kIdCancel}};
  for (const Row& r : rows) {
    // A dialog is finished once it has returned a result, so every row gets a new one.
    CExtPl dlg;
    EXPECT_EQ(Run(dlg, [&](TDialog& d) {
                EXPECT_EQ(d.Caption(), "选择延伸方式");
                d.UserClick(r.button);
              }),
              r.result);
  }
}

}  // namespace
