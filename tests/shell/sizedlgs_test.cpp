// The size choice of the size-output commands on the test host: the layout for the size
// count, the copy-in of the output bytes, 全选/不选, the copy-back on OK and Cancel.
#include "dialogs/sizedlgs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "model/records.h"
#include "model/series.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/ctrldialogs.h"
#include "resources/qolm_resources.h"
#include "resources/sizedialogs.h"
#include "controls/common.h"
#include "tests/support/platform/fakes.h"
#include "tests/shell/dialog_fixture.h"

namespace {

int ValueOfHalf(CCard& dlg) { return dlg.half_.items[static_cast<std::size_t>(dlg.half_.index)].value; }

class SizeDialogs : public TDialogTest {
 protected:
  void SetUp() override {
    TDialogTest::SetUp();
    RegisterPlainClasses({kSizeCellClass, kSizeLabelClass});
  }
  void Series(int smallest, int largest, int step, int base) {
    series.smallest = smallest;
    series.largest = largest;
  series.base = base;
    series.step = step;
    series.base = base;
    series.count = 0;
    InitCount(series);
  }
  static std::vector<int> Chosen(CPartSlct& dlg, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(dlg.Cell(i)->index == 0 ? 1 : 0);
    return v;
  }

  TSizeSeries series;
};

TEST_F(SizeDialogs, TwentySizesMakeTwoRowsAndTheDialogIs690Wide) {
  Series(200, 390, 10, 250);
  ASSERT_EQ(series.count, 20);
  CPartSlct dlg(series, {}, {400, 300});
  const TDialogTemplate& tpl = dlg.Template();
  EXPECT_EQ(tpl.size.cx, 690);
  EXPECT_EQ(tpl.size.cy, 55 + 135);
  int first = 0, second = 0, ok = 0;
  for (const TControlTemplate& c : tpl.controls) {
    if (c.id == kSizeCellId + 15) first = c.rect.top;
    if (c.id == kSizeCellId + 16) second = c.rect.top;
    if (c.id == kIdOk) ok = c.rect.top;
  }
  EXPECT_EQ(first, 35);
  EXPECT_EQ(second, 90);
  EXPECT_GT(ok, second + 20);  // the buttons below the last row
  Run(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.Caption(), "选号输出");
    EXPECT_EQ(d.ItemText(kSizeLabelId + 5), "250");
    // Without output bytes nothing is chosen.
    EXPECT_EQ(Chosen(dlg, 20), std::vector<int>(20, 0));
  });
}

TEST_F(SizeDialogs, BytesComeInTheToggleChoosesAllOrNoneAndOnlyOkCopiesBack) {
  Series(200, 240, 10, 220);
  std::vector<uint8_t> bytes{1, 0, 1, 0, 0};
  {
    CPartSlct dlg(series, bytes, {400, 300});
    EXPECT_EQ(Run(dlg, [&](TDialog& d) {
                EXPECT_EQ(Chosen(dlg, 5), (std::vector<int>{1, 0, 1, 0, 0}));
                d.UserClick(kPartSlctToggle);  // some chosen: none
                EXPECT_EQ(Chosen(dlg, 5), std::vector<int>(5, 0));
                d.UserClick(kPartSlctToggle);  // none chosen: all
                EXPECT_EQ(Chosen(dlg, 5), std::vector<int>(5, 1));
                d.UserClick(kIdCancel);
              }),
              kIdCancel);
    dlg.GetSelection(bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 1, 0, 0}));
  }
  CPartSlct dlg(series, bytes, {400, 300});
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
              dlg.Cell(1)->Step(1);  // a click on the second size chooses it
              dlg.Cell(2)->Step(1);  // and on the third clears it
              d.UserClick(kIdOk);
            }),
            kIdOk);
  std::vector<uint8_t> out;
  dlg.GetSelection(out);  // an empty array is sized for the series
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 0, 0, 0}));
}

// ---------------------------------------------------------------------------------------
// 本码参数

TEST_F(SizeDialogs, AGradedSeriesLocksAllButFourValuesAndOkWritesOnlyThose) {
  Series(200, 240, 10, 220);
  series.flags |= kSeriesHasGraded;
  series.baseLength = 250;
  series.backupNumber = 7;
  CCard dlg(series, 0, 0);
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
              EXPECT_EQ(d.Caption(), "本码参数");
              for (int id : {kCardSystem, kCardClass, kCardHalf, kCardBase, kCardSmallest, kCardLargest,
                             kCardLengthGrade, kCardWidthGrade, kCardLastLength, kCardLastGirth, kCardLengthAdj,
                             kCardWidthAdj, kCardFitting})
                EXPECT_EQ(d.IsItemEnabled(id), 0) << id;
              for (int id : {kCardTemplate, kCardAutoSave, kCardSaveGraded, kCardSavePictures})
                EXPECT_EQ(d.IsItemEnabled(id), 1) << id;
              EXPECT_EQ(d.ItemText(kCardLastLength), "250.00");
              dlg.copy.baseLength = 999;  // cannot reach the series while graded
              d.UserSetText(kCardTemplate, "鞋##");
              d.UserClick(kCardSaveGraded);
              d.UserClick(kIdOk);
            }),
            kIdOk);
  EXPECT_EQ(series.baseLength, 250);
  EXPECT_EQ(series.nameTemplate, Utf8ToGbk("鞋##"));
  EXPECT_NE(series.flags & kSeriesSaveGraded, 0u);
  EXPECT_EQ(series.backupNumber, 7);
}

TEST_F(SizeDialogs, HalfSizesHalveTheGradesAndTheRangeStaysBelowThirtySizes) {
  Series(100, 380, 10, 250);  // 29 sizes
  series.count = 0;  // not graded: nothing locked
  series.lengthStep = 10;
  series.widthStep = 6;
  {
    // 半号 on would make 57 sizes: refused, the grades stay.
    TToneRecorder tones;
    CCard dlg(series, 0, 0);
    Run(dlg, [&](TDialog& d) {
      dlg.half_.Step(1);
      EXPECT_EQ(dlg.copy.step, 10);
      EXPECT_EQ(ValueOfHalf(dlg), 10);
      EXPECT_EQ(d.ItemText(kCardLengthGrade), "10.00");
    });
    EXPECT_EQ(tones.tones, (std::vector<std::pair<int, int>>{{500, 80}}));
  }
  const int largest = series.largest, base = series.base;
  series.largest = 240;  // 15 sizes: 29 half sizes
  series.base = 200;
  CCard dlg(series, 0, 0);
  Run(dlg, [&](TDialog& d) {
    // 半号 on: step 5, both grades halved.
    dlg.half_.Step(1);  // blank (step 10) to "√"
    EXPECT_EQ(dlg.copy.step, 5);
    EXPECT_EQ(d.ItemText(kCardLengthGrade), "5.00");
    EXPECT_EQ(d.ItemText(kCardWidthGrade), "3.00");
  });
  series.largest = largest;
  series.base = base;
  // Typed text reaches the copy with every change; Cancel leaves the series as it was.
  EXPECT_EQ(series.step, 10);
  EXPECT_EQ(series.lengthStep, 10);

  CCard range(series, 0, 0);
  Run(range, [&](TDialog& d) {
    d.UserSetText(kCardLastLength, "241.5");
    EXPECT_FLOAT_EQ(range.copy.baseLength, 241.5f);
    // Lowering the smallest size of 29 sizes lowers the largest too.
    range.smallest_.Step(0);
    EXPECT_EQ(range.copy.smallest, 90);
    EXPECT_EQ(range.copy.largest, 370);
    EXPECT_EQ(range.largest_.value, 370);
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(series.baseLength, 241.5f);
  EXPECT_EQ(series.smallest, 90);
  EXPECT_EQ(series.largest, 370);
}

// The labels of the selectors and counters are painted with their texts, the two shrink
// ratios show as locked zeros beside their labels, and what a graded pattern locks is
// painted greyed on the button face.
TEST_F(SizeDialogs, TheLabelsShowAndTheLockedControlsLookLocked) {
  RegisterPlainClasses({"TBTN", "TDIALOG"});
  Series(200, 240, 10, 220);
  // Pixels that differ from the fill of the corner: the text.
  auto inked = [](TWinHandle win) {
    TDC dc = TDC::ForWindow(win);
    const TColour fill = dc.GetPixel(0, 0);
    int n = 0;
    for (int y = 0; y < dc.Size().cy; ++y)
      for (int x = 0; x < dc.Size().cx; ++x) n += dc.GetPixel(x, y) != fill;
    return n;
  };
  for (const bool graded : {false, true}) {
    series.flags = graded ? kSeriesHasGraded : 0u;
    CCard dlg(series, 0, 0);
    Run(dlg, [&](TDialog& d) {
      const char* const labels[] = {"鞋类", "基本码", "鞋型", "从", "到", "半号"};
      for (int i = 0; i < kCardLabelCount; ++i) {
        const TWinHandle label = d.ItemWindow(kCardFirstLabel + i);
        ASSERT_NE(label, 0u);
        EXPECT_EQ(WinText(label), labels[i]);
        EXPECT_GT(inked(label), 10) << labels[i];
      }
      EXPECT_EQ(dlg.class_.label, &dlg.labels_[0]);
      EXPECT_EQ(dlg.half_.label, &dlg.labels_[5]);
      for (int id : {kCardShrinkX, kCardShrinkY}) {
        EXPECT_EQ(d.IsItemEnabled(id), 0) << id;
        EXPECT_GT(inked(d.ItemWindow(id)), 0) << id;  // the 0
      }
      EXPECT_EQ(dlg.shrinkX_.Text(), "0");
      // The base size: white while it may change, the button face once locked.
      const TColour face = TDC::ForWindow(d.ItemWindow(kCardBase)).GetPixel(1, 1);
      EXPECT_EQ(face, graded ? kSysButtonFace : 0xFFFFFFu) << graded;
      EXPECT_EQ(TDC::ForWindow(d.ItemWindow(kCardAutoSave)).GetPixel(1, 1), 0xFFFFFFu);
    });
  }
}

// F8 inside the dialog loads the defaults of the chosen size system and shoe class (150 Hz),
// and is refused with the 500 Hz tone while grading data lock any value it would load.
TEST_F(SizeDialogs, F8InTheDialogLoadsTheSystemDefaults) {
  TToneRecorder tones;
  Series(200, 240, 10, 220);
  series.count = 0;  // nothing locked
  series.system = 1;
  series.shoeClass = 2;
  TSizeSeries expected;
  expected.system = 1;
  expected.shoeClass = 2;
  ASSERT_TRUE(LoadSystemDefaults(expected));
  CCard dlg(series, 0, 0);
  Run(dlg, [&](TDialog& d) {
    d.UserClick(kCardSaveGraded);
    EXPECT_EQ(d.UserKey(KeyF8), 0);  // used, and processed as usual
    EXPECT_EQ(dlg.copy.smallest, expected.smallest);
    EXPECT_EQ(dlg.largest_.value, expected.largest);
    EXPECT_EQ(dlg.base_.value, expected.base);
    EXPECT_EQ(d.Check(kCardSaveGraded), 0);
    d.UserKey(KeyF7);  // other keys do nothing
  });
  EXPECT_EQ(tones.tones, (std::vector<std::pair<int, int>>{{150, 80}}));

  // Every lock refuses it: the values it would load are held by grading data.
  struct Lock {
    const char* name;
    uint32_t flags;
    int count, targets, notes;
  } locks[] = {
      {"graded", kSeriesHasGraded, 0, 0, 0},
      {"size count", 0, 5, 0, 0},
      {"targets", 0, 0, 1, 0},
      {"fixed-distance notes", 0, 0, 0, 1},
  };
  for (const Lock& l : locks) {
    series.flags = l.flags;
    series.count = l.count;
    tones.tones.clear();
    CCard locked(series, l.targets, l.notes);
    EXPECT_EQ(Run(locked, [&](TDialog& d) {
                d.UserKey(KeyF8);
                EXPECT_EQ(locked.copy.smallest, 200) << l.name;
                EXPECT_EQ(locked.largest_.value, 240) << l.name;
                d.UserClick(kIdOk);
              }),
              kIdOk);
    EXPECT_EQ(series.smallest, 200) << l.name;
    EXPECT_EQ(series.largest, 240) << l.name;
    EXPECT_EQ(series.base, 220) << l.name;
    EXPECT_EQ(tones.tones, (std::vector<std::pair<int, int>>{{500, 80}})) << l.name;
  }
}

// Without a size count the system can still change under targets or fixed-distance notes;
// the range they were made for stays, and under targets the grades stay as well.
TEST_F(SizeDialogs, AnotherSystemKeepsTheLockedRange) {
  Series(200, 240, 10, 220);
  series.count = 0;
  series.lengthStep = 10;
  series.widthStep = 6;
  for (const int targets : {1, 0}) {
    CCard dlg(series, targets, 1 - targets);
    Run(dlg, [&](TDialog&) {
      ASSERT_EQ(dlg.IsItemEnabled(kCardSystem), 1);
      dlg.system_.Step(1);
      EXPECT_NE(dlg.copy.system, series.system);
      EXPECT_EQ(dlg.copy.smallest, 200) << targets;
      EXPECT_EQ(dlg.copy.largest, 240) << targets;
      EXPECT_EQ(dlg.copy.base, 220) << targets;
      EXPECT_EQ(dlg.base_.value, 220) << targets;
      if (targets != 0) {
        EXPECT_EQ(dlg.copy.lengthStep, 10.0f);
        EXPECT_EQ(dlg.copy.widthStep, 6.0f);
      }
    });
  }
}

}  // namespace
