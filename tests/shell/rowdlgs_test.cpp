/*
 * Drives the point-row dialog and the seam dialog through a modal run and checks both the texts
 * shown while they are open and the data left afterwards. The fixture supplies a straight line and
 * a row attached to it; a test first chooses how the row is arranged, then builds the dialog from
 * the row and the line's length. The row dialog writes to the row and lays out its points on OK,
 * whereas the seam dialog returns its result in its own members. Lengths are stored in hundredths
 * of a millimetre, so 10000 is shown as 100.00.
 */
#include "dialogs/rowdlgs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/globals.h"
#include "document/tdat.h"
#include "model/line.h"
#include "model/pointrow.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "resources/rowdialogs.h"
#include "tests/shell/dialog_fixture.h"

namespace {

constexpr uint32_t kNotInPart = 0x40000000u;

class RowDialogs : public TDialogTest {
 protected:
  void SetUp() override {
    TDialogTest::SetUp();
    RegisterPlainClasses({kRowControlClass});
    // A straight line of 100 mm.
    line.vertices = {{0, 0, 0}, {10000, 0, 0}};
    line.SetCurveType(4);
    // The curve is regenerated after its vertices and type are set, so that the rows are laid out
    // on the finished line.
    Regenerate(line);
    // The row keeps a plain pointer. The line is declared before the row and therefore outlives
    // it.
    row.line = &line;
  }

  // Replaces the arrangement bits and leaves the other flags as they are, so it can be called
  // before or after flags are added.
  void SetKind(int kind) { row.flags = (row.flags & ~kRowArrangeMask) | (static_cast<uint32_t>(kind) << kRowArrangeShift); }

  TLine line;
  TPointRow row;
};

TEST_F(RowDialogs, TemplatesAreFoundById) {
  for (int id : {kPrmDzsTemplateId, kPrmSideTemplateId}) {
    const TDialogTemplate* tpl = FindDialogTemplate(id);
    ASSERT_NE(tpl, nullptr) << id;
    EXPECT_EQ(tpl->id, id);
  }
}

// A row by count: the fields copied in, the live spacing, OK lays the row out.
TEST_F(RowDialogs, ByCountShowsTheRowAndLaysItOutOnOk) {
  SetKind(kRowByCount);
  row.flags |= kOutFullCut | kRowDropFirst | kNotInPart;
  row.diameter = 120;
  row.sideOffset = 50;
  CPrmDzs dlg(row, 10000);
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.Caption(), "排点参数-自动排(100.00)");
    EXPECT_FALSE(d.IsItemEnabled(kDzsChoice));  // a new row: no choice
    EXPECT_FALSE(d.IsItemVisible(kDzsFurther));
    EXPECT_EQ(d.ItemText(kDzsDiameter), "1.2");
    EXPECT_EQ(d.ItemText(kDzsOffset), "0.50");
    EXPECT_EQ(d.Check(kDzsCut), 1);
    EXPECT_EQ(d.Check(kDzsDropFirst), 1);
    d.UserSetText(kDzsMain, "1");
    EXPECT_EQ(d.ItemText(kDzsResult), "100.00");  // one point: the whole length
    // Five points enclose four gaps, and 100 mm / 4 is 25.00.
    d.UserSetText(kDzsMain, "5");
    EXPECT_EQ(d.ItemText(kDzsResult), "25.00");
    // Both boxes start ticked, so these clicks clear them. With the cut cleared, the row's output
    // becomes the pen, as checked below.
    d.UserClick(kDzsCut);
    d.UserClick(kDzsDropFirst);
    d.UserClick(kIdOk);
  }), kIdOk);
  EXPECT_EQ(row.requested, 5);
  EXPECT_EQ(row.points.size(), 5u);
  EXPECT_EQ(row.flags & kElemOutputMask, kOutPen);
  EXPECT_EQ(row.flags & kRowDropFirst, 0u);
  EXPECT_EQ(row.diameter, 120);
}

// A count out of range does not stop OK: the dialog closes, the typed number is dropped, and the
// row is laid out with its former count of 4.
TEST_F(RowDialogs, ByCountOutsideTwoTo599KeepsTheCount) {
  SetKind(kRowByCount);
  row.requested = 4;
  row.spacing = 2500;
  for (const char* typed : {"1", "600"}) {
    CPrmDzs dlg(row, 10000);
    EXPECT_EQ(Run(dlg, [&](TDialog& d) {
      d.UserSetText(kDzsMain, typed);
      d.UserClick(kIdOk);
    }), kIdOk);
    EXPECT_EQ(row.requested, 4) << typed;
    EXPECT_EQ(row.points.size(), 4u) << typed;
  }
}

TEST_F(RowDialogs, BySpacingShowsCountAndLeftOver) {
  SetKind(kRowBySpacing);
  row.spacing = 3000;
  CPrmDzs dlg(row, 10000);
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.ItemText(kDzsMainLabel), "间距");
    EXPECT_EQ(d.ItemText(kDzsMain), "30.00");
    EXPECT_TRUE(d.IsItemEnabled(kDzsChoice));
    // With 40 mm the points lie at 0, 40, 80 and 100 mm, hence a count of 4 and a remainder of 100
    // - 80 = 20 mm.
    d.UserSetText(kDzsMain, "40");
    // The line's ends and two points between, 20 mm left after the last spaced one.
    EXPECT_EQ(d.ItemText(kDzsResult), "4,20.00");
    d.UserSelect(kDzsChoice, 4);
    d.UserClick(kIdOk);
  }), kIdOk);
  EXPECT_EQ(row.spacing, 4000);
  // The choice comes back in the dialog, for its caller to act on, and not in the row.
  EXPECT_EQ(dlg.choice, 4);
  EXPECT_FALSE(row.points.empty());
}

TEST_F(RowDialogs, MiddleInsertModeReopensAsTail) {
  SetKind(kRowAtNodes);
  CPrmDzs first(row, 10000);
  EXPECT_EQ(Run(first, [&](TDialog& d) {
    EXPECT_FALSE(d.IsItemEnabled(kDzsMain));
    auto& dlg = static_cast<CPrmDzs&>(d);
    // Set on the control directly, without a click. The two flags checked below cannot tell entry
    // 3 from entry 2, so the reopened dialog shows 2.
    dlg.insertMode.index = 3;  // 中间插点
    d.UserClick(kIdOk);
  }), kIdOk);
  EXPECT_NE(row.flags & kRowKeepSpacing, 0u);
  EXPECT_EQ(row.flags & kRowKeepFromOtherEnd, 0u);
  EXPECT_EQ(row.points.size(), 2u);  // the line's two nodes
  CPrmDzs again(row, 10000);
  EXPECT_EQ(Run(again, [&](TDialog& d) { EXPECT_EQ(static_cast<CPrmDzs&>(d).insertMode.index, 2); }), kIdCancel);
}

TEST_F(RowDialogs, CancelLeavesTheRow) {
  SetKind(kRowByCount);
  row.requested = 3;
  row.diameter = 100;
  CPrmDzs dlg(row, 10000);
  // The step presses no button, so the run ends as a cancel. The row must then be neither changed
  // nor laid out, which is why its points stay empty.
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
    d.UserSetText(kDzsMain, "9");
    d.UserSetText(kDzsDiameter, "3");
  }), kIdCancel);
  EXPECT_EQ(row.requested, 3);
  EXPECT_EQ(row.diameter, 100);
  EXPECT_TRUE(row.points.empty());
}

TEST_F(RowDialogs, SeamDialogPresetsAndLineStyle) {
  dat.seamPresets = {500, 800, 400, 100, 1200};
  CPrmSide dlg(1, 650, 300, 300);
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.ItemText(kSideWidth), "6.50");
    EXPECT_EQ(d.Selection(kSideLineStyle), 1);  // 虚线 for type 1
    EXPECT_EQ(d.Check(kSideOwn), 1);
    // The fold button shows the third preset, 400, and greys the field. Going back to the own
    // width brings 6.50 again, so the preset has not overwritten it.
    d.UserClick(kSideFold);
    EXPECT_EQ(d.ItemText(kSideWidth), "4.00");
    EXPECT_FALSE(d.IsItemEnabled(kSideWidth));
    d.UserClick(kSideOwn);
    EXPECT_EQ(d.ItemText(kSideWidth), "6.50");
    d.UserClick(kSideFold);
    // List position and kind are different numbers: the third entry, position 2, comes back as
    // kind 0.
    d.UserSelect(kSideLineStyle, 2);  // 不画
    d.UserClick(kIdOk);
  }), kIdOk);
  EXPECT_EQ(dlg.margin, 400);  // the greyed preset is what comes back
  EXPECT_EQ(dlg.kind, 0);

  // In this unit 1000 stored units make 1, so 650 reads 0.65 and a typed 1.5 becomes 1500.
  dat.displayUnit = 1;
  CPrmSide cm(2, 650, 0, 0);
  EXPECT_EQ(Run(cm, [&](TDialog& d) {
    EXPECT_EQ(d.ItemText(kSideWidth), "0.65");
    d.UserSetText(kSideWidth, "1.5");
    d.UserClick(kIdOk);
  }), kIdOk);
  EXPECT_EQ(cm.margin, 1500);
  EXPECT_EQ(cm.kind, 2);

  CPrmSide cancelled(2, 650, 0, 0);
  EXPECT_EQ(Run(cancelled, [&](TDialog& d) { d.UserSetText(kSideWidth, "9"); }), kIdCancel);
  EXPECT_EQ(cancelled.margin, 650);
  EXPECT_EQ(cancelled.kind, 2);
}

}  // namespace
