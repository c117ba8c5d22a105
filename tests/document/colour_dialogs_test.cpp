// The line-colour dialogs through the test dialog host: pen numbers per colour in two
// groups, and lines shown and hidden by colour at once.
#include "dialogs/colourdlgs.h"

#include <functional>

#include "resources/colourdialogs.h"
#include "tests/document/shape_fixture.h"

namespace {

class ColourDialogsTest : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    RegisterCanvasClass(kColourSwatchClass);
  }
  int Run(TDialog& dlg, const std::function<void(TDialog&)>& step) {
    host.OnNextDialog([&](TDialog& d) {
      step(d);
      if (d.IsRunning()) d.UserClick(kIdCancel);
    });
    return dlg.DoModal();
  }
  static bool Hidden(const TLine& l) { return (l.flags & kFlagHidden) != 0; }
};

TEST_F(ColourDialogsTest, PenNumbersFollowTheTabsAndTheGroups) {
  Dat().keptWords = {1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1};
  CPenClr dlg;
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
    auto& pens = static_cast<CPenClr&>(d);
    EXPECT_EQ(d.Caption(), "笔色定义");
    ASSERT_EQ(d.ItemCount(kPenClrTabs), 8);
    EXPECT_EQ(d.ItemString(kPenClrTabs, 2), "3");
    EXPECT_EQ(d.ItemText(kPenClrName), "黑色");
    EXPECT_EQ(d.Selection(kPenClrPen), 0);
    EXPECT_EQ(pens.swatches[8].colour, 0x000000u);   // the shown group in the lower row
    EXPECT_EQ(pens.swatches[0].colour, 0xC0C0C0u);
    d.UserSelect(kPenClrTabs, 3);
    EXPECT_EQ(d.ItemText(kPenClrName), "橄榄色");
    EXPECT_EQ(d.Selection(kPenClrPen), 3);
    d.UserSelect(kPenClrPen, 6);  // pen 7
    EXPECT_EQ(pens.pens[3], 7);
    EXPECT_EQ(d.ItemString(kPenClrTabs, 3), "7");
    EXPECT_EQ(d.Selection(kPenClrTabs), 3);
    d.UserClick(kPenClrGroup);
    EXPECT_EQ(d.ItemText(kPenClrName), "黄色");
    EXPECT_EQ(d.Selection(kPenClrPen), 4);  // colour 11 has pen 5
    EXPECT_EQ(pens.swatches[8].colour, 0xC0C0C0u);  // the rows swapped
    EXPECT_EQ(pens.swatches[0].colour, 0x000000u);
    d.UserSelect(kPenClrPen, 0);
    EXPECT_EQ(pens.pens[11], 1);
    d.UserClick(kIdOk);
  }), kIdOk);
  EXPECT_EQ(dlg.pens[3], 7);
  EXPECT_EQ(dlg.pens[11], 1);
  EXPECT_EQ(Dat().keptWords[3], 4);  // the opener copies them back
}

// Lines in three colours, one of them hidden before: three coloured swatches and six grey
// ones; a box shows or hides its colour at once; Cancel shows every colour again.
TEST_F(ColourDialogsTest, ColourLinesAreShownAndHiddenAtOnce) {
  TPart& part = SquarePart();
  TLine* red = AddInner(part, {{2000, 2000}, {4000, 2000}});
  TLine* blue = AddInner(part, {{2000, 3000}, {4000, 3000}});
  red->colour = 0x0000FF;
  blue->colour = 0xFF0000;
  blue->flags |= kFlagHidden;
  const uint32_t outline = part.outlineLines->colour;
  CSelClr dlg(doc);
  EXPECT_EQ(dlg.count, 3);
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
    auto& sel = static_cast<CSelClr&>(d);
    EXPECT_EQ(sel.swatches[0].colour, outline);
    EXPECT_EQ(sel.swatches[1].colour, 0x0000FFu);
    EXPECT_EQ(sel.swatches[2].colour, 0xFF0000u);
    for (int i = 3; i < 9; ++i) EXPECT_EQ(sel.swatches[static_cast<std::size_t>(i)].colour, 0xC0C0C0u);
    EXPECT_EQ(d.Check(kSelClrFirstBox + 1), 1);
    EXPECT_EQ(d.Check(kSelClrFirstBox + 2), 0);
    d.UserClick(kSelClrFirstBox + 1);  // red off
    EXPECT_TRUE(Hidden(*red));
    EXPECT_FALSE(Hidden(*part.outlineLines));
    d.UserClick(kSelClrFirstBox + 5);  // a grey slot: no line of its colour
    EXPECT_TRUE(Hidden(*red));
    EXPECT_FALSE(Hidden(*part.outlineLines));
    d.UserClick(kSelClrAllOff);
    EXPECT_TRUE(Hidden(*part.outlineLines));
    EXPECT_EQ(d.Check(kSelClrFirstBox), 0);
    d.UserClick(kSelClrAllOn);
    EXPECT_FALSE(Hidden(*blue));
    d.UserClick(kSelClrFirstBox + 2);  // blue off again
    d.UserClick(kIdOk);
  }), kIdOk);
  EXPECT_TRUE(Hidden(*blue));  // OK keeps what is shown

  CSelClr again(doc);
  EXPECT_EQ(Run(again, [&](TDialog& d) { d.UserClick(kSelClrFirstBox); }), kIdCancel);
  for (const TLine* l = part.outlineLines; l != nullptr; l = l->next) EXPECT_FALSE(Hidden(*l));
  EXPECT_FALSE(Hidden(*blue));
}

// 颜色线 is a view and no undo step: undoing and redoing the next edit leave the lines of a
// colour as the dialog left them. On a pattern without grading 全号显示 then shows every
// line, those hidden too: also a view, kept through the next edit's undo and redo.
TEST_F(ColourDialogsTest, UndoAndRedoOfTheNextEditKeepTheColourAsTheViewLeftIt) {
  for (const bool allSizes : {false, true}) {
    SCOPED_TRACE(allSizes ? "全号显示 pressed after" : "the dialog alone");
    ClearDrawing();
    TPart& part = SquarePart();
    TLine* red = AddInner(part, {{2000, 2000}, {4000, 2000}});
    red->colour = 0x0000FF;
    doc.PushUndo(false);
    const int snapshots = Snapshots();
    CSelClr dlg(doc);
    EXPECT_EQ(Run(dlg, [&](TDialog& d) {
      d.UserClick(kSelClrFirstBox + 1);  // red off
      d.UserClick(kIdOk);
    }), kIdOk);
    ASSERT_TRUE(Hidden(*red));
    const uint32_t display = Dat().displayFlags;
    if (allSizes) doc.ToggleAllSizes();
    ASSERT_EQ(Hidden(*red), !allSizes);
    EXPECT_EQ(Snapshots(), snapshots);
    AddInner(part, {{2000, 3000}, {4000, 3000}});  // an edit
    doc.PushUndo();

    doc.UndoFrontScreen();
    ASSERT_EQ(Count(doc.pattern.first.next->innerLines), 1);
    EXPECT_EQ(Hidden(*doc.pattern.first.next->innerLines), !allSizes);
    doc.RedoFrontScreen();
    ASSERT_EQ(Count(doc.pattern.first.next->innerLines), 2);
    EXPECT_EQ(Hidden(*doc.pattern.first.next->innerLines), !allSizes);
    Dat().displayFlags = display;
  }
}

TEST_F(ColourDialogsTest, OnlyTheFirstNineColoursAreOffered) {
  TPart& part = SquarePart();
  for (uint32_t i = 0; i < 12; ++i) AddInner(part, {{2000, 1500.0f + 200 * i}, {4000, 1500.0f + 200 * i}})->colour = 0x10 + i;
  CSelClr dlg(doc);
  EXPECT_EQ(dlg.count, 9);
  EXPECT_EQ(dlg.colours[8], 0x10u + 7);  // the outline's colour came first
}

}  // namespace
