// The grading-control dialogs through the test host: the per-size cells and how a change in
// one spreads, what OK writes into the record, that Cancel writes nothing, and the size
// count a dialog had to compute.
#include "dialogs/ctrldlgs.h"
#include "dialogs/choicedlgs.h"
#include "dialogs/targetdlgs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "model/patternq.h"
#include "model/records.h"
#include "model/series.h"
#include "model/sizesystems.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "resources/ctrldialogs.h"
#include "resources/qolm_resources.h"
#include "tests/support/platform/fakes.h"
#include "tests/shell/dialog_fixture.h"

namespace {

// Fixture for the grading dialogs. They take the series by reference and write into it, so a test
// fills it in first and reads the count or the targets back from it after the run.
class CtrlDialogs : public TDialogTest {
 protected:
  void SetUp() override {
    TDialogTest::SetUp();
    // The base SetUp comes first because it starts the platform. The size cells and labels are
    // window classes of their own, so they are registered before a test creates a dialog that
    // contains them.
    RegisterPlainClasses({kSizeCellClass, kSizeLabelClass});
  }

  // Sizes smallest.. by step with that base; no count yet.
  void Series(int smallest, int largest, int step, int base) {
    series.smallest = smallest;
    series.largest = largest;
    series.step = step;
    series.base = base;
    // A zero count makes a dialog work it out from the range, for example (390 - 200) / 10 + 1 =
    // 20. Tests in which the count belongs to the caller run InitCount after this.
    series.count = 0;
  }
  // A cell's byte holds the group value in its low seven bits and the mark in bit 7, so 0x81 is
  // group 1 with a mark. Groups masks the mark off.
  static std::vector<int> Groups(CPrmSha& dlg) {
    std::vector<int> g;
    for (uint8_t b : dlg.CellBytes()) g.push_back(b & 0x7F);
    return g;
  }
  // The other half of the byte: shifting by seven leaves 1 for a marked cell and 0 for an unmarked
  // one, whatever its group.
  static std::vector<int> Marks(CPrmSha& dlg) {
    std::vector<int> m;
    for (uint8_t b : dlg.CellBytes()) m.push_back(b >> 7);
    return m;
  }

  TSizeSeries series;
};

TEST_F(CtrlDialogs, TwentySizesGiveTwoRowsOfCellsAndTheBaseLabelInDarkRed) {
  Series(200, 390, 10, 250);
  std::vector<uint8_t> codes;
  // The third argument picks the kind of dialog. Kind 1 has this caption and hides the index item;
  // kinds 0 and 2, used in the next tests, have captions of their own.
  CPrmSha dlg(series, codes, 1, {400, 300});
  EXPECT_EQ(series.count, 20);
  const TDialogTemplate& tpl = dlg.Template();
  // Sixteen cells of 40 pixels fill a row, so twenty sizes break into 16 and 4 while the width
  // stays that of a full row.
  EXPECT_EQ(tpl.size.cx, 16 * 40 + 50);
  EXPECT_EQ(tpl.size.cy, 60 + 140);
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "部位共模说明");
    EXPECT_EQ(d.IsItemVisible(kPrmShaIndex), 0);
    EXPECT_EQ(d.ItemText(kIdOk), "创建");
    EXPECT_EQ(d.ItemText(kSizeLabelId + 0), "200");
    EXPECT_EQ(d.ItemText(kSizeLabelId + 19), "390");
  });
  // Cells 15 and 16 lie on either side of the row break. Their tops, 35 and 95, put the two rows
  // 60 pixels apart.
  int second = 0, first = 0;
  for (const TControlTemplate& c : tpl.controls) {
    if (c.id == kSizeCellId + 15) first = c.rect.top;
    if (c.id == kSizeCellId + 16) second = c.rect.top;
  }
  EXPECT_EQ(first, 35);
  EXPECT_EQ(second, 95);
}

TEST_F(CtrlDialogs, AGroupValueSpreadsBackOverZerosAndForwardInRuns) {
  Series(200, 270, 10, 220);
  std::vector<uint8_t> codes;
  CPrmSha dlg(series, codes, 0, {400, 300}, 2);
  Run(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.Caption(), "基点共用说明");
    EXPECT_EQ(d.ItemText(kPrmShaIndex), "2");
    // Cell 1 goes from 0 to 1 and the zero before it takes the same value. That makes a run of
    // two, and the sizes after it continue in twos: 2, 2, 3, 3, 4, 4.
    dlg.Cell(1)->Click({5, 15}, 1);
    EXPECT_EQ(Groups(dlg), (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4}));
    // Marking the second of a run of two marks the second of every run.
    dlg.Cell(3)->Click({35, 2}, 1);
    // Cell 3 is the second cell of the run of 2s, so the mark lands on the second cell of each
    // run: 1, 3, 5 and 7.
    EXPECT_EQ(Marks(dlg), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
    // A run of one always has its cell marked; separate runs of one value count apart.
    dlg.Cell(7)->Click({5, 15}, 1);   // 4 -> 5: runs ... 4 | 5
    // Cell 3 is marked at this point. Clicking a marked cell takes the marks off the whole row,
    // not just off that cell.
    dlg.Cell(3)->Click({35, 2}, 1);   // clears all
    EXPECT_EQ(Marks(dlg), (std::vector<int>(8, 0)));
    dlg.Cell(3)->Click({35, 2}, 1);
    // The runs are now 1 1, 2 2, 3 3, 4 and 5. The pairs are marked on their second cell, and
    // cells 6 and 7 are marked because each is a run by itself.
    EXPECT_EQ(Marks(dlg), (std::vector<int>{0, 1, 0, 1, 0, 1, 1, 1}));
    d.UserClick(kIdOk);
  });
  ASSERT_EQ(codes.size(), 8u);
  // Mark bit and group together: 0x80 + 1. Cell 0 has the same group without the mark and is
  // stored as plain 1.
  EXPECT_EQ(codes[1], 0x81);
  EXPECT_EQ(codes[0], 1);
  // The dialog worked the count out itself, but the stored codes now depend on it, so it is no
  // longer provisional.
  EXPECT_FALSE(dlg.provisionalCount);
}

TEST_F(CtrlDialogs, ClearingEveryCodeFreesTheArrayAndCancelChangesNothing) {
  Series(200, 240, 10, 220);
  // With the count set beforehand it belongs to the caller, and the dialog must leave it at 5 even
  // when it ends up storing no codes.
  InitCount(series);
  std::vector<uint8_t> codes{1, 1, 0x81, 2, 2};
  {
    CPrmSha dlg(series, codes, 2, {400, 300});
    Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.Caption(), "分片共模说明");
      // The OK button reads 确认 when there are codes to edit and 创建 when the array comes in empty.
      EXPECT_EQ(d.ItemText(kIdOk), "确认");
      // The step changes a cell and returns with the dialog still open, so Run ends it with
      // Cancel. The codes must come through untouched.
      dlg.Cell(0)->Click({5, 15}, 0);
    });
  }
  EXPECT_EQ(codes, (std::vector<uint8_t>{1, 1, 0x81, 2, 2}));
  {
    CPrmSha dlg(series, codes, 2, {400, 300});
    Run(dlg, [&](TDialog& d) {
      // Each cell is clicked until its own group is zero. The value is read again before each
      // click because a click on one cell can also change its neighbours.
      for (int i = 0; i < 5; ++i) {
        while ((dlg.Cell(i)->value & 0x7F) != 0) dlg.Cell(i)->Click({5, 15}, 0);
        // A mark left behind would make the byte 0x80 instead of 0, and the dialog would not count
        // as all zero.
        if (dlg.Cell(i)->Marked() != 0) dlg.Cell(i)->value &= 0x7F;
      }
      d.UserClick(kIdOk);
    });
    EXPECT_TRUE(dlg.allZero);
  }
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(series.count, 5);
}

TEST_F(CtrlDialogs, ACountComputedOnlyForTheDialogGoesBackToZero) {
  Series(200, 240, 10, 220);
  std::vector<uint8_t> codes;
  {
    CPrmSha dlg(series, codes, 1, {400, 300});
    // The constructor found a zero count, filled in 5 and noted that the number is its own. The
    // flag is what later tells it to put the zero back.
    EXPECT_TRUE(dlg.provisionalCount);
    EXPECT_EQ(series.count, 5);
    // OK with no code entered stores nothing, so the count has nothing to serve and is dropped as
    // it would be on Cancel.
    Run(dlg, [](TDialog& d) { d.UserClick(kIdOk); });
  }
  EXPECT_EQ(series.count, 0);
  EXPECT_TRUE(codes.empty());
  TFixDist rule;
  {
    // The distance dialog follows the same rule: it opens on a zero count, and cancelling leaves
    // the series as it was.
    CPrmSlave dlg(series, rule, {400, 300});
    Run(dlg, [](TDialog& d) { d.UserClick(kIdCancel); });
  }
  EXPECT_EQ(series.count, 0);
}

TEST_F(CtrlDialogs, DistancesAreReadInTheDisplayUnitAndDeleteEndsWithOk) {
  Series(200, 390, 10, 250);
  InitCount(series);
  TFixDist rule;
  {
    CPrmSlave dlg(series, rule, {400, 300});
    EXPECT_EQ(dlg.Template().size.cy, 45 + 135);
    Run(dlg, [](TDialog& d) {
      EXPECT_EQ(d.Caption(), "定距参数");
      EXPECT_EQ(d.ItemText(kIdOk), "创建");
      // In the unit set here one millimetre is 100 stored units, so 1.5 becomes 150 and -2 becomes
      // -200. Negative distances are allowed.
      d.UserSetText(kSizeCellId + 0, "1.5");
      d.UserSetText(kSizeCellId + 19, "-2");
      d.UserClick(kIdOk);
    });
  }
  // One typed distance is enough to store an entry for each of the twenty sizes. An edit left
  // blank becomes 0, as entry 5 shows.
  ASSERT_EQ(rule.note.size(), 20u);
  EXPECT_FLOAT_EQ(rule.note[0], 150);
  EXPECT_FLOAT_EQ(rule.note[19], -200);
  EXPECT_FLOAT_EQ(rule.note[5], 0);
  // The sizes with a distance show it in the bold font, while it is typed as well.
  {
    CPrmSlave dlg(series, rule, {400, 300});
    Run(dlg, [](TDialog& d) {
      EXPECT_EQ(d.IsItemBold(kSizeCellId + 0), 1);
      EXPECT_EQ(d.IsItemBold(kSizeCellId + 19), 1);
      EXPECT_EQ(d.IsItemBold(kSizeCellId + 5), 0);
      // Boldness follows the text as it is typed, both ways. This run ends with Cancel, so the 3
      // is not stored, and the next dialog shows this edit blank again.
      d.UserSetText(kSizeCellId + 5, "3");
      EXPECT_EQ(d.IsItemBold(kSizeCellId + 5), 1);
      d.UserSetText(kSizeCellId + 0, "");
      EXPECT_EQ(d.IsItemBold(kSizeCellId + 0), 0);
    });
  }

  dat.displayUnit = 1;   // centimetres
  {
    CPrmSlave dlg(series, rule, {400, 300});
    Run(dlg, [](TDialog& d) {
      // In centimetres the factor is 1000, so the stored -200 reads -0.2. Switching the unit
      // changes what is shown, not what is stored.
      EXPECT_EQ(d.ItemText(kSizeCellId + 19), "-0.2");
      EXPECT_EQ(d.ItemText(kSizeCellId + 5), "");
      // Emptying clears the edits but keeps the dialog open, so new values can be typed before OK.
      // Entry 0, which was 150, is then stored as 0.
      d.UserClick(kPrmSlaveEmpty);
      EXPECT_TRUE(d.IsRunning());
      EXPECT_EQ(d.ItemText(kSizeCellId + 0), "");
      d.UserSetText(kSizeCellId + 1, "0.5");
      d.UserClick(kIdOk);
    });
  }
  ASSERT_EQ(rule.note.size(), 20u);
  EXPECT_FLOAT_EQ(rule.note[0], 0);
  EXPECT_FLOAT_EQ(rule.note[1], 500);

  CPrmSlave dlg(series, rule, {400, 300});
  // Deleting closes this dialog with the OK result. A caller that needs to tell the two apart has
  // to look at the deleted flag.
  EXPECT_EQ(Run(dlg, [](TDialog& d) { d.UserClick(kCtrlDelete); }), kIdOk);
  EXPECT_TRUE(dlg.deleted);
  EXPECT_TRUE(dlg.allZero);
  EXPECT_TRUE(rule.note.empty());
}

TEST_F(CtrlDialogs, SegmentAttributesHandBackChangedZonesAndTheIndex) {
  CScnAtr dlg;
  dlg.front = 400;
  dlg.back = 1500;
  dlg.index = 1;
  // The highest index, not a count: the list runs from 0 to 2 and has three entries.
  dlg.highest = 2;
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "共用段属性");
    EXPECT_EQ(d.ItemText(kScnAtrFront), "4.0");
    EXPECT_EQ(d.ItemCount(kScnAtrBasePoint), 3);
    EXPECT_EQ(d.Selection(kScnAtrBasePoint), 1);
    d.UserSetText(kScnAtrBack, "20");
    d.UserSelect(kScnAtrBasePoint, 2);
    d.UserClick(kIdOk);
  });
  float front = 400, back = 1500;
  // Starts at a value the dialog never held, so the 2 checked below can only have come from
  // GetResults.
  int index = 0;
  EXPECT_TRUE(dlg.GetResults(front, back, index));
  EXPECT_FLOAT_EQ(front, 400);
  EXPECT_FLOAT_EQ(back, 2000);
  EXPECT_EQ(index, 2);

  CScnAtr none;
  // With -1 there is no base point to offer, and the list is disabled. Deleting here ends with a
  // result of its own, unlike in the distance dialog, where it ends with OK.
  none.highest = -1;
  EXPECT_EQ(Run(none, [](TDialog& d) {
              EXPECT_EQ(d.IsItemEnabled(kScnAtrBasePoint), 0);
              d.UserClick(kCtrlDelete);
            }),
            kIdDeleted);
}

TEST_F(CtrlDialogs, ZoneSizeShowsTheOpenersLabel) {
  CShade dlg;
  dlg.label = "后接顺区";
  // Stored in hundredths of a millimetre and shown with one decimal, so 1234 reads 12.3. Text
  // typed in goes back by the same factor: 7.5 becomes 750.
  dlg.length = 1234;
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "接顺区大小");
    EXPECT_EQ(d.ItemText(kShadeLabel), "后接顺区");
    EXPECT_EQ(d.ItemText(kShadeLength), "12.3");
    d.UserSetText(kShadeLength, "7.5");
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(dlg.length, 750);
  // The arrows step the length by whole millimetres from what is typed, from 0 to 50.
  CShade stepped;
  stepped.length = 1234;
  Run(stepped, [&](TDialog& d) {
    const TWinHandle arrows = d.ItemWindow(kShadeSpin);
    ASSERT_NE(arrows, 0u);
    EXPECT_EQ(stepped.spin.value, 12);
    // The arrows share one window, so the height of the click decides the direction: 2 pixels from
    // the top steps up, 2 pixels from the bottom steps down.
    const int h = ClientRect(arrows).bottom;
    auto click = [&](int y) {
      TMsg m;
      m.win = arrows;
      m.id = MsgLButtonDown;
      m.pos = {5, y};
      DispatchMsg(m);
    };
    click(2);
    // The step goes to the next whole millimetre, from 12.3 to 13.0 and not 13.3. Two steps down
    // then give 11.0.
    EXPECT_EQ(d.ItemText(kShadeLength), "13.0");
    click(h - 2);
    click(h - 2);
    EXPECT_EQ(d.ItemText(kShadeLength), "11.0");
    // The arrows start from the typed text, not from their last position. The first click takes
    // 49.5 to 50.0, and the second is held at that limit.
    d.UserSetText(kShadeLength, "49.5");
    click(2);
    click(2);
    EXPECT_EQ(d.ItemText(kShadeLength), "50.0");
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(stepped.length, 5000);
  CShade cancelled;
  cancelled.length = 100;
  Run(cancelled, [](TDialog& d) {
    d.UserSetText(kShadeLength, "7.5");
    d.UserClick(kIdCancel);
  });
  EXPECT_FLOAT_EQ(cancelled.length, 100);
}

TEST_F(CtrlDialogs, ChoiceStepsRoundTheCandidatesWithATone) {
  TToneRecorder tones;
  TBasePoint point;
  point.index = 2;
  TDZ mark;
  TLine line;
  std::array<TPickSlot, 3> c{};
  c[0].toolWord = kKindBasePoint;
  c[0].picked = TElemRef(&point, kKindBasePoint);
  c[1].toolWord = kKindStitchMark;
  c[1].picked = TElemRef(&mark, kKindStitchMark);
  // The tool word and the kind of the picked element differ here. The text 部位内线条 follows the tool
  // word.
  c[2].toolWord = kKindInnerLine;
  c[2].picked = TElemRef(&line, kKindLine);
  CObjSel dlg(c.data(), 3);
  std::vector<const void*> shown;
  // Called for the candidate shown on opening as well as after each step, which is why four clicks
  // leave five entries.
  dlg.highlight = [&](const TPickSlot& s) { shown.push_back(s.picked.record); };
  Run(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.Caption(), "多元选取");
    EXPECT_EQ(d.ItemText(kObjSelCount), "总共找到 3个");
    EXPECT_EQ(d.ItemText(kObjSelKind), "1.基点2");
    d.UserClick(kObjSelNext);
    EXPECT_EQ(d.ItemText(kObjSelKind), "2.定针");
    d.UserClick(kObjSelNext);
    EXPECT_EQ(d.ItemText(kObjSelKind), "3.部位内线条");
    d.UserClick(kObjSelNext);
    EXPECT_EQ(d.ItemText(kObjSelKind), "1.基点2");
    d.UserClick(kObjSelNext);
    d.UserClick(kIdOk);
  });
  // Counted from 0, while the text counts from 1. Four steps round three candidates end on the
  // second one.
  EXPECT_EQ(dlg.chosen, 1);
  // One tone for each step; neither opening the dialog nor OK adds one.
  EXPECT_EQ(tones.tones.size(), 4u);
  EXPECT_EQ(shown, (std::vector<const void*>{&point, &mark, &line, &point, &mark}));
  // An offset seam line has no text: what was shown stays.
  c[1].toolWord = kKindLineOffset;
  CObjSel offset(c.data(), 3);
  Run(offset, [](TDialog& d) {
    d.UserClick(kObjSelNext);
    EXPECT_EQ(d.ItemText(kObjSelKind), "1.基点2");
  });
}

TEST_F(CtrlDialogs, TargetParametersStoreTheWholeArrayOnceOneValueDiffers) {
  Series(200, 240, 10, 220);
  // The steps are the default for each size other than the base: length 5 and width 3.5, whatever
  // the distance from the base. The base size, 220 at position 2, defaults to 0.
  series.lengthStep = 5;
  series.widthStep = 3.5f;
  series.baseLength = 250;
  {
    CDstPrm dlg(series);
    EXPECT_TRUE(dlg.countCreated);
    EXPECT_EQ(series.count, 5);
    Run(dlg, [](TDialog& d) {
      EXPECT_EQ(d.Caption(), "目标参数");
      EXPECT_EQ(d.ItemText(kIdOk), "创建");
      EXPECT_EQ(d.ItemText(kTargetLengthId + 0), "5.00");
      EXPECT_EQ(d.ItemText(kTargetWidthId + 2), "0.00");   // the base size
      EXPECT_EQ(d.ItemText(kTargetReference1), "250.0");
      d.UserClick(kIdCancel);
    });
  }
  EXPECT_EQ(series.count, 0);
  EXPECT_TRUE(series.targets.empty());

  {
    CDstPrm dlg(series);
    Run(dlg, [](TDialog& d) {
      d.UserSetText(kTargetLengthId + 4, "6.5");
      d.UserClick(kIdOk);
    });
    // Since the targets were stored, the count stays with the series and the dialog no longer
    // claims it.
    EXPECT_FALSE(dlg.countCreated);
    EXPECT_FALSE(dlg.allDefaults);
  }
  EXPECT_EQ(series.count, 5);
  ASSERT_EQ(series.targets.size(), 5u);
  EXPECT_FLOAT_EQ(series.targets[4].x, 6.5f);
  EXPECT_FLOAT_EQ(series.targets[0].x, 5.0f);

  // Typed back to its default: the array goes.
  {
    CDstPrm dlg(series);
    Run(dlg, [](TDialog& d) {
      EXPECT_EQ(d.ItemText(kIdOk), "确认");
      EXPECT_EQ(d.ItemText(kTargetLengthId + 4), "6.50");
      // The changed value in bold, the defaults in the dialog's font.
      EXPECT_EQ(d.IsItemBold(kTargetLengthId + 4), 1);
      EXPECT_EQ(d.IsItemBold(kTargetWidthId + 4), 0);
      EXPECT_EQ(d.IsItemBold(kTargetLengthId + 0), 0);
      // With this value back at its default nothing differs any more, so OK empties the array
      // instead of storing five default pairs.
      d.UserSetText(kTargetLengthId + 4, "5");
      d.UserClick(kIdOk);
    });
    EXPECT_TRUE(dlg.allDefaults);
  }
  EXPECT_TRUE(series.targets.empty());

  // 恢复 writes the defaults back into the edits.
  TBasePoint point;
  // Given a point, the dialog takes the reference length from it, 240 instead of the series' 250,
  // and stores the targets in the point. The series' own array stays empty.
  point.lengthRef = 240;
  CDstPrm forPoint(series, &point);
  Run(forPoint, [](TDialog& d) {
    EXPECT_EQ(d.ItemText(kTargetReference1), "240.0");
    d.UserSetText(kTargetLengthId + 1, "9");
    d.UserClick(kRestore);
    EXPECT_EQ(d.ItemText(kTargetLengthId + 1), "5.00");
    d.UserSetText(kTargetWidthId + 1, "4");
    d.UserClick(kIdOk);
  });
  ASSERT_EQ(point.targets.size(), 5u);
  EXPECT_FLOAT_EQ(point.targets[1].y, 4.0f);
  EXPECT_TRUE(series.targets.empty());
}

// The controls as the Qt host shows them, looked at while the dialog runs.
class TShownProbe : public TWindow {
 public:
  TDialog* dlg = nullptr;
  std::vector<int> ids;
  // Filled in the order of ids, so shown[i] describes ids[i]. Look does not empty it, so a probe
  // is good for one run.
  std::vector<TShownControl> shown;
  // Runs the dialog on the Qt host and looks at the controls once it shows.
  int Look(TDialog& d, std::vector<int> controls) {
    RegisterPlainClasses({"shown-probe"});
    if (Handle() == 0) Create("shown-probe", "", 0, TRectI{0, 0, 10, 10}, 0, 0);
    dlg = &d;
    ids = std::move(controls);
    // Posted before DoModal, which does not return until the dialog ends. The message waits in the
    // queue and is delivered while the dialog is up.
    PostMsg(Handle(), MsgCommand, 1);
    return d.DoModal();
  }
  std::int64_t OnMessage(const TMsg& m) override {
    if (m.id != MsgCommand || dlg == nullptr) return DefaultHandling(m);
    PumpPlatformEvents();
    for (int id : ids) shown.push_back(TopDialogControl(id));
    if (const char* dir = std::getenv("QOLM_SCREENSHOT_DIR"))
      GrabTopDialogPng(std::string(dir) + "/dialog-" + std::to_string(dlg->Template().id) + ".png");
    // Ends the dialog from inside its own modal loop. Look therefore returns kIdCancel, which the
    // tests check to know that the probe ran.
    dlg->UserClick(kIdCancel);
    return 1;
  }
};

// The fixture of the test host's dialogs, shown by the Qt host.
class DialogsOnScreen : public CtrlDialogs {
 protected:
  void SetUp() override {
    CtrlDialogs::SetUp();
    SetDialogHost(nullptr);   // the test host puts itself back at the end
  }
  TShownProbe probe;
};

// A changed target value is in the dialog's bold font, 14 pixels high.
TEST_F(DialogsOnScreen, AChangedTargetValueIsBold) {
  Series(200, 240, 10, 220);
  series.lengthStep = 5;
  series.widthStep = 3.5f;
  InitCount(series);
  // One pair for each size from 200 to 240. At position 1 the length 7 differs from its default of
  // 5 and turns bold, while the width 3.5 is the default and stays plain.
  series.targets = {{5, 3.5f}, {7, 3.5f}, {0, 0}, {5, 3.5f}, {10, 7}};
  CDstPrm dlg(series);
  EXPECT_EQ(probe.Look(dlg, {kTargetLengthId + 1, kTargetWidthId + 1}), kIdCancel);
  ASSERT_EQ(probe.shown.size(), 2u);
  EXPECT_EQ(probe.shown[0].weight, 700);
  EXPECT_EQ(probe.shown[0].fontHeight, 14);
  EXPECT_EQ(probe.shown[1].weight, 400);
  EXPECT_EQ(probe.shown[1].fontHeight, 12);
}

// 全清方案 in a readable 12-pixel font; the box of 目标参数 has its text on the left, the
// others on the right.
TEST_F(DialogsOnScreen, TheClearSchemesBoxes) {
  TPattern pattern;
  CClean dlg(pattern);
  EXPECT_EQ(probe.Look(dlg, {kCleanTargets, kCleanCommonMode, kCleanFixedRules}), kIdCancel);
  ASSERT_EQ(probe.shown.size(), 3u);
  for (const TShownControl& c : probe.shown) {
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.fontHeight, 12);
  }
  EXPECT_TRUE(probe.shown[0].textOnLeft);
  EXPECT_FALSE(probe.shown[1].textOnLeft);
  EXPECT_FALSE(probe.shown[2].textOnLeft);
}

TEST_F(CtrlDialogs, TargetRowsOfTenAndAGradedSeriesIsReadOnly) {
  Series(200, 340, 10, 250);
  InitCount(series);
  // A series that holds grading results may be looked at but not edited, so the edits and the
  // restore button are all disabled.
  series.flags |= kSeriesHasGraded;
  CDstPrm dlg(series);
  EXPECT_EQ(series.count, 15);
  EXPECT_EQ(dlg.Template().size.cx, 530);
  EXPECT_EQ(dlg.Template().size.cy, 2 * 70 + 80);
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.IsItemEnabled(kTargetLengthId + 0), 0);
    EXPECT_EQ(d.IsItemEnabled(kTargetWidthId + 14), 0);
    EXPECT_EQ(d.IsItemEnabled(kRestore), 0);
    EXPECT_EQ(d.ItemText(kSizeLabelId + 14), "340");
  });
  int secondRowTop = 0;
  for (const TControlTemplate& c : dlg.Template().controls)
    if (c.id == kTargetLengthId + 10) secondRowTop = c.rect.top;
  // Ten sizes fill a row, so size 10 opens the second one. The height above counts 70 pixels for
  // each of the two rows.
  EXPECT_EQ(secondRowTop, 100);
}

TEST_F(CtrlDialogs, GradingStandardsAgreeWithTheSizeSystems) {
  CDlgStd dlg;
  // The answer is queued before the run because the first OK, with x in an edit, raises a message
  // box. The second OK raises none, hence one box in all.
  host.AnswerMessageBox(kIdOk);
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "各国等差标准");
    const char* const shown[10] = {"5", "3.5", "5", "3.5", "6.67", "4.5", "4.23", "2.6", "4.23", "3.175"};
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(d.ItemText(kGradeEdits[i]), shown[i]) << i;
    // A value that is no number keeps the dialog open.
    d.UserSetText(kGradeEdits[2], "x");
    d.UserClick(kIdOk);
    EXPECT_TRUE(d.IsRunning());
    d.UserSetText(kGradeEdits[2], "7.5");
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_FLOAT_EQ(dlg.values[2], 7.5f);
  for (std::size_t i = 0; i < 5; ++i) {
    // The edits alternate length and width, so system i has values 2i and 2i + 1. System 1 is left
    // out because its length, value 2, was changed to 7.5 above.
    if (i == 1) continue;
    EXPECT_FLOAT_EQ(dlg.values[2 * i], kGradeSteps[i].length);
    EXPECT_FLOAT_EQ(dlg.values[2 * i + 1], kGradeSteps[i].width);
  }
  // 恢复 brings the table back.
  CDlgStd again;
  Run(again, [](TDialog& d) {
    d.UserSetText(kGradeEdits[0], "1");
    d.UserClick(kRestore);
    EXPECT_EQ(d.ItemText(kGradeEdits[0]), "5");
  });
}

}  // namespace
