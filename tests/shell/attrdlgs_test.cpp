// The element attribute dialogs through the test host: what each shows of the values it was
// given, what an OK hands back, and that Cancel hands back nothing.
#include "dialogs/attrdlgs.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/globals.h"
#include "document/tdat.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/attrdialogs.h"
#include "resources/qolm_resources.h"
#include "shell/controls.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

class AttrDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    previousResources = SetResources(&QolmResources());
  }
  void TearDown() override { SetResources(previousResources); }

  int Run(TDialog& dlg, const std::function<void(TDialog&)>& step) {
    host.OnNextDialog([&](TDialog& d) {
      step(d);
      if (d.IsRunning()) d.UserClick(kIdCancel);
    });
    return dlg.DoModal();
  }

  TDat dat;
  DatScope datScope{dat};
  TTestDialogHost host;
  const TResourceSet* previousResources = nullptr;
};

TEST_F(AttrDialogs, TemplatesAreFoundById) {
  for (int id : {kPtnAtrTemplateId, kStrAtrTemplateId, kShpAtrTemplateId, kSgnAtrTemplateId, kCobAtrTemplateId,
                 kSidAtrTemplateId}) {
    const TDialogTemplate* tpl = FindDialogTemplate(id);
    ASSERT_NE(tpl, nullptr) << id;
    EXPECT_EQ(tpl->id, id);
  }
}

TEST_F(AttrDialogs, LineDialogShowsTheLengthAndReadsTheExtensionInCentimetres) {
  for (const char* name : {kAtrSpinnerClass, kAtrSwatchClass})
    if (FindWindowClass(name) == nullptr) {
      TWindowClass c;
      c.name = name;
      RegisterWindowClass(c);
    }
  TLine line;
  line.flags = kOutHalfCut | (1u << kLineStyleShift) | (3u << kLineWidthShift) | kLineEndExt;
  line.endExt = 300;
  dat.displayUnit = 1;
  CPlAtr dlg(line, 12345, false);
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "线条属性(12.35厘米)");
    EXPECT_EQ(d.Selection(kPlAtrEdge), 1);
    EXPECT_EQ(d.Selection(kPlAtrStyle), 1);
    EXPECT_EQ(d.Check(kAtrCheck20), 1);
    EXPECT_EQ(d.IsItemEnabled(kAtrValue0), 1);
    d.UserSetText(kAtrValue0, "12.50");
    d.UserSelect(kPlAtrEdge, 0);
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(dlg.extension, 12500);
  EXPECT_EQ(dlg.mode, 3);
  EXPECT_EQ(dlg.style, 1);
  EXPECT_EQ(dlg.width, 3);

  // For several selected lines the extension is not offered.
  CPlAtr many(line, 1000, true);
  many.single = 0;
  Run(many, [](TDialog& d) {
    EXPECT_EQ(d.IsItemEnabled(kAtrCheck20), 0);
    EXPECT_EQ(d.IsItemEnabled(kAtrValue0), 0);
  });
}

TEST_F(AttrDialogs, StitchMarkAndMotifShowTheirBasePointAndChoice) {
  TBasePoint base;
  base.index = 1;
  CPtnAtr mark(kElemFolds | kOutFullCut, &base, 2, 1, TPointI{300, 300}, 150);
  EXPECT_EQ(Run(mark, [](TDialog& d) {
              EXPECT_EQ(d.Caption(), "定针属性");
              EXPECT_EQ(d.ItemCount(kPtnAtrBasePoint), 3);
              EXPECT_EQ(d.Selection(kPtnAtrBasePoint), 1);
              EXPECT_EQ(d.ItemText(kPtnAtrDiameter), "1.5");
              EXPECT_EQ(d.Check(kAtrCut), 1);
              d.UserSelect(kPtnAtrBasePoint, 2);
              d.UserSelect(kAtrChoice, 1);
              d.UserClick(kAtrCut);
              d.UserSetText(kPtnAtrDiameter, "2.2");
              d.UserClick(kIdOk);
            }),
            kIdOk);
  EXPECT_EQ(mark.baseIndex, 2);
  EXPECT_EQ(mark.choice, 1);
  EXPECT_EQ(mark.cut, 0);
  EXPECT_EQ(mark.fold, 1);
  EXPECT_FLOAT_EQ(mark.diameter, 220);

  // A motif without base points: the list is disabled and the diameter hidden.
  CPtnAtr motif(kOutPen, nullptr, -1, 0, TPointI{300, 300});
  Run(motif, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "图案属性");
    EXPECT_EQ(d.IsItemEnabled(kPtnAtrBasePoint), 0);
    EXPECT_FALSE(d.State(kPtnAtrDiameter)->visible);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(motif.baseIndex, -1);
  EXPECT_EQ(motif.cut, 0);
}

TEST_F(AttrDialogs, TextAndSizeLabelReadBackInTheDisplayUnit) {
  TText text;
  text.angle = 3.1415927f / 2;
  text.charWidth = 500;
  text.charHeight = 800;
  text.flags = kTextHorizontal | kOutHalfCut;
  dat.displayUnit = 1;  // centimetres
  CStrAtr dlg(text);
  dlg.text = "AB";
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.ItemText(kAtrValue0), "90.0");
    EXPECT_EQ(d.ItemText(kAtrValue3), "0.5");
    EXPECT_EQ(d.Selection(kAtrChoice), 0);
    EXPECT_EQ(d.Check(kAtrCheck20), 1);
    d.UserSetText(kAtrValue1, "1.25");
    d.UserSelect(kAtrChoice, 1);
    d.UserSetText(kAtrValue2, "CD");
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(dlg.height, 1250);
  EXPECT_EQ(dlg.direction, 1);
  EXPECT_EQ(dlg.text, "CD");

  TSizeLabel label;
  CStrAtr labelDlg(label);
  Run(labelDlg, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "鞋号属性");
    EXPECT_EQ(d.IsItemEnabled(kAtrValue2), 0);
    EXPECT_EQ(d.IsItemEnabled(kAtrChoice), 0);
    EXPECT_EQ(d.IsItemEnabled(kAtrValue0), 1);
  });
}

// The notch's angle and depth are only shown: an OK gives them back unrounded.
TEST_F(AttrDialogs, NotchValuesComeBackExactlyAsGiven) {
  TNotch notch;
  notch.angle = 0.7123457f;
  notch.depth = 123.456f;
  notch.flags = kOutFullCut;
  CShpAtr dlg(notch, TPointI{100, 100});
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.ItemText(kAtrValue1), "1.23");
    d.UserClick(kAtrFold);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dlg.angle, notch.angle);
  EXPECT_EQ(dlg.depth, notch.depth);
  EXPECT_EQ(dlg.fold, 1);
  EXPECT_EQ(dlg.cut, 1);
}

TEST_F(AttrDialogs, ChamferEndsWithItsButtonsAndReadsTheRadiusInCentimetres) {
  TChamfer chamfer;
  chamfer.radius = 500;
  dat.displayUnit = 1;
  for (int button : {kIdOk, kCobAtrToLines, kCobAtrCornerLines}) {
    CCobAtr dlg(chamfer);
    const int result = Run(dlg, [&](TDialog& d) {
      d.UserSetText(kAtrValue1, "1.50");
      d.UserClick(button);
    });
    EXPECT_EQ(result, button == kIdOk ? 1 : button == kCobAtrToLines ? 6 : 7);
    EXPECT_FLOAT_EQ(dlg.radius, 1500);
  }
  CCobAtr cancelled(chamfer);
  Run(cancelled, [](TDialog& d) {
    d.UserSetText(kAtrValue1, "9");
    d.UserClick(kIdCancel);
  });
  EXPECT_FLOAT_EQ(cancelled.radius, 500);
}

// 外 stores a negative offset and sets the orientation flag; 中 clears it.
TEST_F(AttrDialogs, SlotOrientationAndOffsetSign) {
  if (FindWindowClass(kAtrSpinnerClass) == nullptr) {
    TWindowClass c;
    c.name = kAtrSpinnerClass;
    RegisterWindowClass(c);
  }
  TSlot slot;
  slot.offset = 250;
  slot.depth = 100;
  slot.angle = 3.1415927f / 4;
  struct Row {
    uint32_t flags;
    int shown;   // selector index as opened
    int chosen;
    float offset;
    int oriented;
    int turned;
  } rows[] = {
      {0, 2, 0, -250, 1, 1},
      {kSlotOneSided, 1, 1, 250, 1, 0},
      {kSlotOneSided, 1, 2, 250, 0, 1},
  };
  for (const Row& r : rows) {
    slot.flags = r.flags;
    CSlotAtr dlg(slot, TPointI{});
    Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.ItemText(kAtrValue0), "2.50");
      EXPECT_EQ(d.ItemText(kAtrValue2), "45");
      auto* side = dynamic_cast<CTxtCtrl*>(WindowObject(d.ItemWindow(kSlotAtrSide)));
      ASSERT_NE(side, nullptr);
      EXPECT_EQ(side->index, r.shown);
      side->index = r.chosen;
      d.UserClick(kIdOk);
    });
    EXPECT_FLOAT_EQ(dlg.offset, r.offset) << r.chosen;
    EXPECT_EQ(dlg.oriented, r.oriented);
    EXPECT_EQ(dlg.turned, r.turned);
  }
}

TEST_F(AttrDialogs, MarkAndSeamMarginsReadBack) {
  TMark mark;
  mark.depth = 200;
  mark.width = 300;
  CSgnAtr sgn(mark, TPointI{});
  Run(sgn, [](TDialog& d) {
    EXPECT_EQ(d.ItemText(kAtrValue0), "3.00");
    d.UserSetText(kAtrValue1, "4");
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(sgn.depth, 400);
  EXPECT_FLOAT_EQ(sgn.width, 300);

  CSidAtr side;
  side.margin = -500;
  Run(side, [](TDialog& d) {
    EXPECT_EQ(d.ItemText(kAtrValue0), "5.00");
    d.UserSetText(kAtrValue0, "6");
    d.UserClick(kAtrFold);  // 改变方向
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(side.margin, -600);
  EXPECT_EQ(side.release, 0);
}

}  // namespace
