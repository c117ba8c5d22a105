/*
 * Runs the dart and pleat dialogs with scripted user steps and checks what they show and what they
 * leave in the settings. A test fills the settings, and for darts the dialog's own fields, before
 * the run, because the dialog reads them when it opens. The step then types, turns the selectors
 * and presses OK, or returns with the dialog open so that Run cancels it. OK converts the typed
 * texts to stored units and writes them to the settings, while Cancel leaves the settings alone. A
 * separate test measures captions and texts against the templates.
 */
#include "dialogs/dartdlgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/dartdialogs.h"
#include "resources/qolm_resources.h"
#include "tests/shell/dialog_fixture.h"

namespace {

class DartDialogs : public TDialogTest {
 protected:
  void SetUp() override {
    TDialogTest::SetUp();
    // The selectors and the counter are controls of this window class, which has to be registered
    // before either dialog is created.
    RegisterPlainClasses({kDartControlClass});
  }
};

TEST_F(DartDialogs, TemplatesAreFoundById) {
  for (int id : {kPrmShengTemplateId, kPrmPckTemplateId}) {
    const TDialogTemplate* tpl = FindDialogTemplate(id);
    ASSERT_NE(tpl, nullptr) << id;
    EXPECT_EQ(tpl->id, id);
  }
}

// Each dialog is as wide as its title bar needs for its caption; each label and each item
// of a selector fits its control in the dialog's font.
TEST_F(DartDialogs, BothDialogsAreWideEnoughForTheirCaptionsAndTexts) {
  CPrmSheng sheng;
  CPrmPck pck;
  const std::vector<std::pair<TDialog*, std::vector<int>>> dialogs = {{&sheng, {kShengMode}},
                                                                      {&pck, {kPckDirection}}};
  for (const auto& [dlg, selectors] : dialogs) {
    // The selector list gets a new name in the capture because a lambda cannot capture a
    // structured binding directly before C++20.
    Run(*dlg, [&, &selectors = selectors](TDialog& d) {
      const TDialogTemplate& tpl = d.Template();
      SCOPED_TRACE(tpl.caption);
      EXPECT_LE(TitleBarWidth(d.Caption()), tpl.size.cx);
      for (const TControlTemplate& c : tpl.controls) {
        const TRectI r = ShownControlRect(c);
        if (c.kind == CtlStatic) EXPECT_LE(TextWidth(c.text, tpl.fontHeight), r.right - r.left) << c.text;
      }
      for (int id : selectors) {
        // The item texts live in the dialog's selector members, not in the template, so the id is
        // matched to its member here.
        const CTxtCtrl& selector = id == kShengMode ? sheng.modeSelector : pck.direction;
        const TRectI r = ShownControlRect(*std::find_if(tpl.controls.begin(), tpl.controls.end(),
                                                        [id](const TControlTemplate& c) { return c.id == id; }));
        for (const TItemEntry& item : selector.items)
          EXPECT_LE(2 + TextWidth(item.text, tpl.fontHeight), r.right - r.left) << item.text;
      }
    });
  }
}

// The width in the display unit with two decimals, the mode's item; OK stores both in the
// dialog and in the settings.
TEST_F(DartDialogs, TheDartDialogShowsAndStoresWidthAndMode) {
  struct Row {
    const char* name;
    int unit;
    const char* typed;
    // The factor is 100 for millimetres and 1000 for centimetres: 12.5 becomes 1250 and 1.5
    // becomes 1500. Text that is no number is stored as 0 and still lets OK close the dialog.
    float stored;
  } rows[] = {{"millimetres", 0, "12.5", 1250}, {"centimetres", 1, "1.5", 1500}, {"no number", 0, "abc", 0}};
  for (const Row& r : rows) {
    dat.displayUnit = r.unit;
    // The settings start out different from the dialog's fields. The 20.00 shown below must
    // therefore come from the field's 2000, and the values found afterwards must have been written
    // by OK.
    dat.dartWidth = 3000;
    dat.dartMode = 0;
    CPrmSheng dlg;
    dlg.width = 2000;
    dlg.mode = 1;
    EXPECT_EQ(Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.ItemText(kShengWidth), r.unit == 0 ? "20.00" : "2.00");
      auto& sheng = static_cast<CPrmSheng&>(d);
      EXPECT_EQ(sheng.modeSelector.index, 1);
      EXPECT_EQ(sheng.modeSelector.count, 3);
      sheng.modeSelector.Step(1);
      d.UserSetText(kShengWidth, r.typed);
      d.UserClick(kIdOk);
    }), kIdOk) << r.name;
    EXPECT_EQ(dlg.width, r.stored) << r.name;
    EXPECT_EQ(dlg.mode, 2) << r.name;
    EXPECT_EQ(dat.dartWidth, r.stored) << r.name;
    EXPECT_EQ(dat.dartMode, 2) << r.name;
  }
}

TEST_F(DartDialogs, AModeOutsideTheTableOpensOnTheFirstItemAndCancelStoresNothing) {
  dat.dartWidth = 3000;
  dat.dartMode = 1;
  CPrmSheng dlg;
  dlg.width = 2000;
  // The table has three modes, 0 to 2. An index outside it falls back to the first item instead of
  // reading past the end.
  dlg.mode = 7;
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
    EXPECT_EQ(static_cast<CPrmSheng&>(d).modeSelector.index, 0);
    d.UserSetText(kShengWidth, "50");
  }), kIdCancel);
  EXPECT_EQ(dat.dartWidth, 3000.0f);
  EXPECT_EQ(dat.dartMode, 1);
}

// The depths, count and direction come from the settings and go back there on OK; the count
// stays within 1 to 9.
TEST_F(DartDialogs, ThePleatDialogEditsTheSettings) {
  dat.pleatUpper = 500;
  dat.pleatLower = 750;
  dat.pleatCount = 2;
  dat.pleatDirection = 1;
  CPrmPck dlg;
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
    auto& pck = static_cast<CPrmPck&>(d);
    EXPECT_EQ(d.ItemText(kPckUpper), "5.00");
    EXPECT_EQ(d.ItemText(kPckLower), "7.50");
    EXPECT_EQ(pck.count.value, 2);
    EXPECT_EQ(pck.direction.index, 1);
    // Twelve steps are more than the whole range, so each loop runs into its limit and must stay
    // there: down from 2 to 1, then up from 1 to 9.
    for (int i = 0; i < 12; ++i) pck.count.Step(0);
    EXPECT_EQ(pck.count.value, 1);
    for (int i = 0; i < 12; ++i) pck.count.Step(1);
    EXPECT_EQ(pck.count.value, 9);
    pck.direction.Step(0);
    d.UserSetText(kPckUpper, "3");
    d.UserSetText(kPckLower, "4.25");
    d.UserClick(kIdOk);
  }), kIdOk);
  EXPECT_EQ(dat.pleatUpper, 300.0f);
  EXPECT_EQ(dat.pleatLower, 425.0f);
  EXPECT_EQ(dat.pleatCount, 9);
  EXPECT_EQ(dat.pleatDirection, 0);

  CPrmPck again;
  EXPECT_EQ(Run(again, [&](TDialog& d) {
    EXPECT_EQ(static_cast<CPrmPck&>(d).count.value, 9);
    // Typed but never confirmed: the step ends here and Run cancels, so the upper depth keeps the
    // 300 stored by the first dialog.
    d.UserSetText(kPckUpper, "8");
  }), kIdCancel);
  EXPECT_EQ(dat.pleatUpper, 300.0f);
}

}  // namespace
