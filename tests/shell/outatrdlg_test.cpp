// The output attribute dialog through the test host: the path's tool type comes in as the
// edge-line choice, OK gives the chosen type back, Cancel and the read-only tool number
// change nothing.
#include "dialogs/outatrdlg.h"

#include <gtest/gtest.h>

#include "resources/attrdialogs.h"
#include "tests/shell/dialog_fixture.h"

namespace {

class OutputAttributeDialog : public TDialogTest {};

TEST_F(OutputAttributeDialog, ShowsTheToolTypeAndReturnsTheChosenOne) {
  // Tool type 4 opens with 全刀! chosen; 不画 gives 0. The tool number is shown only.
  CPntAtr dlg(8, 4, 7);
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Caption(), "输出属性");
    EXPECT_EQ(d.ItemCount(kPntAtrEdge), 5);
    EXPECT_EQ(d.Selection(kPntAtrEdge), 0);
    EXPECT_EQ(d.ItemText(kPntAtrToolNumber), "7");
    EXPECT_EQ(d.UserSetText(kPntAtrToolNumber, "9"), 0);
    EXPECT_EQ(d.UserSelect(kPntAtrEdge, 4), 1);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_EQ(dlg.toolType, 0);
  EXPECT_EQ(dlg.index, 4);
  EXPECT_EQ(dlg.toolNumber, 7);
  EXPECT_EQ(dlg.kind, 8);
  EXPECT_EQ(host.dialogs, std::vector<int>{kPntAtrTemplateId});
}

TEST_F(OutputAttributeDialog, EveryEntryStandsForItsToolTypeAndCancelKeepsTheType) {
  for (int type = 0; type <= 4; ++type) {
    CPntAtr dlg(6, type, 0);
    host.OnNextDialog([type](TDialog& d) {
      EXPECT_EQ(d.Selection(kPntAtrEdge), 4 - type);
      d.UserClick(kIdOk);
    });
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    EXPECT_EQ(dlg.toolType, type);
  }
  CPntAtr dlg(6, 2, 0);
  host.OnNextDialog([](TDialog& d) {
    d.UserSelect(kPntAtrEdge, 0);
    d.UserClick(kIdCancel);
  });
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
  EXPECT_EQ(dlg.toolType, 2);
}

}  // namespace
