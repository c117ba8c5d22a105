// The element attribute dialogs through the test host: what each shows of the values it was
// given, what an OK hands back, and that Cancel hands back nothing.
#include "dialogs/attrdlgs.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/globals.h"
#include "geometry/chain.h"
#include "model/basepoint.h"
#include "model/line.h"
#include "document/tdat.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/attrdialogs.h"
#include "resources/qolm_resources.h"
#include "controls/controls.h"
#include "tests/shell/dialog_fixture.h"

namespace {

// Fixture for the attribute dialog tests. It adds two helpers to TDialogTest: one registers the
// spinner and swatch window classes, the other finds the C++ object behind a dialog item. SetUp
// does not register the classes here, so a test that needs them calls RegisterControlClasses
// itself, before its first Run.
class AttrDialogs : public TDialogTest {
 protected:
  static void RegisterControlClasses() { RegisterPlainClasses({kAtrSpinnerClass, kAtrSwatchClass}); }
  // Goes from the item id to its window and from there to the control object. The dynamic_cast
  // gives null when the object is not a T, so a wrong id or an unregistered class shows up as a
  // null pointer.
  template <class T>
  static T* Control(TDialog& d, int id) {
    return dynamic_cast<T*>(WindowObject(d.ItemWindow(id)));
  }
};

TEST_F(AttrDialogs, TemplatesAreFoundById) {
  for (int id : {kPtnAtrTemplateId, kStrAtrTemplateId, kShpAtrTemplateId, kSgnAtrTemplateId, kCobAtrTemplateId,
                 kSidAtrTemplateId, kFlAtrTemplateId, kPlAtr1TemplateId, kPtAtrTemplateId, kRgnAtrTemplateId}) {
    const TDialogTemplate* tpl = FindDialogTemplate(id);
    // Must be fatal, because the next check reads through tpl.
    ASSERT_NE(tpl, nullptr) << id;
    EXPECT_EQ(tpl->id, id);
  }
}

TEST_F(AttrDialogs, LineDialogShowsTheLengthAndReadsTheExtensionInCentimetres) {
  RegisterControlClasses();
  TLine line;
  // Packs several settings into one flag word: half cut as the edge mode, style 1, width 3 and an
  // end extension. The dialog has to unpack each into its own control. The extension flag is what
  // checks kAtrCheck20 and makes the length field editable.
  line.flags = kOutHalfCut | (1u << kLineStyleShift) | (3u << kLineWidthShift) | kLineEndExt;
  line.endExt = 300;
  dat.displayUnit = 1;
  CPlAtr dlg(line, 12345, false);
  Run(dlg, [](TDialog& d) {
    // In centimetres a shown unit is 1000 internal units: 12345 becomes 12.345 and the caption
    // rounds it to 12.35.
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
  // The position in the edge list is not the stored mode: choosing entry 0 gives back mode 3.
  EXPECT_EQ(dlg.mode, 3);
  EXPECT_EQ(dlg.style, 1);
  // The script does not touch the width, so the 3 packed into line.flags has to survive the OK.
  EXPECT_EQ(dlg.width, 3);

  // For several selected lines the extension is not offered.
  CPlAtr many(line, 1000, true);
  // Set after construction and read when the dialog opens. The line still has its extension flag,
  // so the two disabled items below are due to single and not to the flags.
  many.single = 0;
  Run(many, [](TDialog& d) {
    EXPECT_EQ(d.IsItemEnabled(kAtrCheck20), 0);
    EXPECT_EQ(d.IsItemEnabled(kAtrValue0), 0);
  });
}

TEST_F(AttrDialogs, StitchMarkAndMotifShowTheirBasePointAndChoice) {
  TBasePoint base;
  base.index = 1;
  // With 2 as the highest base point index the list gets three entries, 0 to 2, and base.index
  // selects entry 1. The 150 is the diameter, shown as 1.5.
  CPtnAtr mark(kElemFolds | kOutFullCut, &base, 2, 1, TPointI{300, 300}, 150);
  EXPECT_EQ(Run(mark, [](TDialog& d) {
              EXPECT_EQ(d.Caption(), "定针属性");
              EXPECT_EQ(d.ItemCount(kPtnAtrBasePoint), 3);
              EXPECT_EQ(d.Selection(kPtnAtrBasePoint), 1);
              EXPECT_EQ(d.ItemText(kPtnAtrDiameter), "1.5");
              EXPECT_EQ(d.Check(kAtrCut), 1);
              d.UserSelect(kPtnAtrBasePoint, 2);
              d.UserSelect(kAtrChoice, 1);
              // The box opened checked because of kOutFullCut, so one click clears it. The fold
              // box is left alone and must still give the 1 that came from kElemFolds.
              d.UserClick(kAtrCut);
              d.UserSetText(kPtnAtrDiameter, "2.2");
              d.UserClick(kIdOk);
            }),
            kIdOk);
  EXPECT_EQ(mark.baseIndex, 2);
  EXPECT_EQ(mark.choice, 1);
  EXPECT_EQ(mark.cut, 0);
  EXPECT_EQ(mark.fold, 1);
  // 100 internal units make one shown unit here, so 2.2 reads back as 220.
  EXPECT_FLOAT_EQ(mark.diameter, 220);

  // A motif without base points: the list is disabled, the diameter hidden and the dialog
  // 65 pixels narrower, its buttons moved left with its edge.
  CPtnAtr motif(kOutPen, nullptr, -1, 0, TPointI{300, 300});
  // Both sizes are compared before the motif dialog runs, so the narrower template must already be
  // settled when the object has been constructed.
  EXPECT_EQ(motif.Template().size.cx, mark.Template().size.cx - 65);
  EXPECT_EQ(mark.Template().size.cx, 248);
  Run(motif, [&](TDialog& d) {
    EXPECT_EQ(d.Caption(), "图案属性");
    EXPECT_EQ(d.IsItemEnabled(kPtnAtrBasePoint), 0);
    EXPECT_FALSE(d.State(kPtnAtrDiameter)->visible);
    EXPECT_FALSE(d.State(kPtnAtrDiameterLabel)->visible);
    // Both buttons share one right edge, 10 pixels inside the dialog: 248 - 65 - 10 = 173 in a
    // dialog 183 wide. Had they not moved with the edge, they would end at 238, outside it.
    for (int id : {kIdOk, kIdCancel})
      EXPECT_EQ(d.ItemScreenRect(id).right - d.ScreenRect().left, 248 - 65 - 10) << id;
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(motif.baseIndex, -1);
  EXPECT_EQ(motif.cut, 0);
}

TEST_F(AttrDialogs, TextAndSizeLabelReadBackInTheDisplayUnit) {
  TText text;
  // A quarter turn in radians; the dialog shows the angle in degrees, as 90.0.
  text.angle = 3.1415927f / 2;
  text.charWidth = 500;
  text.charHeight = 800;
  // The horizontal flag selects entry 0 of the direction list, and the half cut flag checks
  // kAtrCheck20.
  text.flags = kTextHorizontal | kOutHalfCut;
  dat.displayUnit = 1;  // centimetres
  CStrAtr dlg(text);
  // The string is a member of the dialog that the caller fills between construction and Run; OK
  // replaces it with the content of kAtrValue2.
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
  // 1.25 cm at 1000 units per centimetre.
  EXPECT_FLOAT_EQ(dlg.height, 1250);
  EXPECT_EQ(dlg.direction, 1);
  EXPECT_EQ(dlg.text, "CD");

  TSizeLabel label;
  // The same dialog class also serves the size label. The constructor's argument type picks that
  // form, which has its own caption and leaves the angle editable while the text and the direction
  // are locked.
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
  // The angle and the depth have more digits than the dialog shows, so reading them back from
  // their fields would change them.
  notch.angle = 0.7123457f;
  notch.depth = 123.456f;
  notch.flags = kOutFullCut;
  CShpAtr dlg(notch, TPointI{100, 100});
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.ItemText(kAtrValue1), "1.23");
    d.UserClick(kAtrFold);
    d.UserClick(kIdOk);
  });
  // EXPECT_EQ instead of EXPECT_FLOAT_EQ, since the values must be bit for bit the same. A depth
  // parsed from the shown 1.23 would come back as 123 and not 123.456.
  EXPECT_EQ(dlg.angle, notch.angle);
  EXPECT_EQ(dlg.depth, notch.depth);
  EXPECT_EQ(dlg.fold, 1);
  EXPECT_EQ(dlg.cut, 1);
}

TEST_F(AttrDialogs, ChamferEndsWithItsButtonsAndReadsTheRadiusInCentimetres) {
  TChamfer chamfer;
  chamfer.radius = 500;
  dat.displayUnit = 1;
  // All three buttons end the dialog and have to read the radius first. Each gets a fresh dialog,
  // so that one pass cannot leave its radius to the next; the results are 1, 6 and 7.
  for (int button : {kIdOk, kCobAtrToLines, kCobAtrCornerLines}) {
    CCobAtr dlg(chamfer);
    const int result = Run(dlg, [&](TDialog& d) {
      d.UserSetText(kAtrValue1, "1.50");
      d.UserClick(button);
    });
    EXPECT_EQ(result, button == kIdOk ? 1 : button == kCobAtrToLines ? 6 : 7);
    EXPECT_FLOAT_EQ(dlg.radius, 1500);
  }
  // The typed 9 would read back as 9000. Cancel has to leave the radius at the 500 it was given.
  CCobAtr cancelled(chamfer);
  Run(cancelled, [](TDialog& d) {
    d.UserSetText(kAtrValue1, "9");
    d.UserClick(kIdCancel);
  });
  EXPECT_FLOAT_EQ(cancelled.radius, 500);
}

// 外 stores a negative offset and sets the orientation flag; 中 clears it.
TEST_F(AttrDialogs, SlotOrientationAndOffsetSign) {
  // Registers the class only when it is not there yet, so a registration made earlier in the same
  // run is kept.
  if (FindWindowClass(kAtrSpinnerClass) == nullptr) {
    TWindowClass c;
    c.name = kAtrSpinnerClass;
    RegisterWindowClass(c);
  }
  TSlot slot;
  slot.offset = 250;
  slot.depth = 100;
  slot.angle = 3.1415927f / 4;
  // One case: the flags the slot opens with, the entry that must then be selected, the entry the
  // script chooses, and the three values expected after OK.
  struct Row {
    uint32_t flags;
    int shown;   // selector index as opened
    int chosen;
    float offset;
    int oriented;
    // In these rows it is 1 where the chosen entry differs from the opened one, which also
    // switches the one-sided state on or off. Keeping entry 1 gives 0.
    int turned;
  } rows[] = {
      {0, 2, 0, -250, 1, 1},
      {kSlotOneSided, 1, 1, 250, 1, 0},
      {kSlotOneSided, 1, 2, 250, 0, 1},
  };
  for (const Row& r : rows) {
    slot.flags = r.flags;
    // Built inside the loop, after slot.flags is set, so each dialog starts from its own row.
    CSlotAtr dlg(slot, TPointI{});
    Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.ItemText(kAtrValue0), "2.50");
      EXPECT_EQ(d.ItemText(kAtrValue2), "45");
      auto* side = dynamic_cast<CTxtCtrl*>(WindowObject(d.ItemWindow(kSlotAtrSide)));
      // A fatal assertion returns only from this lambda; the expectations after Run are still
      // evaluated.
      ASSERT_NE(side, nullptr);
      EXPECT_EQ(side->index, r.shown);
      // Sets the selector's state directly instead of stepping it. OK reads the index from the
      // control, so this is enough to choose an entry.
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
  // The first field holds the width and the second the depth. Only the second is edited, so the
  // width has to come back as the 300 it was given.
  CSgnAtr sgn(mark, TPointI{});
  Run(sgn, [](TDialog& d) {
    EXPECT_EQ(d.ItemText(kAtrValue0), "3.00");
    d.UserSetText(kAtrValue1, "4");
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(sgn.depth, 400);
  EXPECT_FLOAT_EQ(sgn.width, 300);

  CSidAtr side;
  // The field shows the margin without its sign, -500 as 5.00, so the sign has to come from
  // elsewhere. With the direction box clicked once, the typed 6 is stored as -600.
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

// A piece segment's dialog works in millimetres whatever the unit, and OK rewrites only the
// mode, style and fold bits of the segment's flag word.
TEST_F(AttrDialogs, SegmentDialogEditsItsFlagBitsInMillimetres) {
  // Centimetres are set on purpose, to show that this dialog ignores the unit: 4567 must still
  // read 45.67, where centimetres would give 4.57.
  dat.displayUnit = 1;
  CFlAtr dlg;
  dlg.length = 4567;
  // The word holds the pen mode, style 2 from bit 4 up and the reversed bit. Style 2 appears as
  // entry 0 of the style list, while choosing entry 1 stores 1.
  dlg.flags = kOutPen | (2u << 4) | kSegReversed;
  dlg.extend = 1;
  dlg.extension = 250;
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "线条属性(45.67)");
    EXPECT_EQ(d.Selection(kPlAtrEdge), 2);
    EXPECT_EQ(d.Selection(kPlAtrStyle), 0);
    EXPECT_EQ(d.Check(kAtrFold), 0);
    EXPECT_EQ(d.Check(kAtrCheck20), 1);
    EXPECT_EQ(d.ItemText(kAtrValue0), "2.50");
    d.UserSelect(kPlAtrEdge, 0);
    d.UserSelect(kPlAtrStyle, 1);
    d.UserClick(kAtrFold);
    d.UserClick(kAtrCheck20);
    d.UserSetText(kAtrValue0, "3.5");
    d.UserClick(kIdOk);
  });
  // The reversed bit has no control in this test and stands for the bits the dialog must carry
  // through. Mode and style are replaced rather than added to the old ones, and the fold bit is
  // new.
  EXPECT_EQ(dlg.flags, kOutFullCut | (1u << 4) | kSegFolds | kSegReversed);
  EXPECT_EQ(dlg.extend, 0);
  // The extension is read from its field although its box was just switched off.
  EXPECT_FLOAT_EQ(dlg.extension, 350);

  CFlAtr cancelled;
  cancelled.flags = kOutPen;
  // The script ends without pressing a button. Such a run must count as a cancel, so the selected
  // edge is not written to the flags.
  Run(cancelled, [](TDialog& d) { d.UserSelect(kPlAtrEdge, 0); });
  EXPECT_EQ(cancelled.flags, kOutPen);
}

TEST_F(AttrDialogs, ExtendedLineDialogReadsTypeCurveAndBasePoint) {
  TBasePoint base;
  base.index = 1;
  TLine line;
  // Curve method 3, type 1 and fixed length share the flag word; the dialog shows each in its own
  // control.
  line.flags = (3u << kLineCurveShift) | (1u << kLineTypeShift) | kLineFixedLength;
  line.basePoint = &base;
  CPlAtr1 dlg(line);
  // Set by the caller before Run. It gives the list its length, here the three entries 0 to 2,
  // while the line's own base point only decides which one is selected.
  dlg.highestIndex = 2;
  EXPECT_EQ(Run(dlg, [](TDialog& d) {
              EXPECT_EQ(d.Caption(), "线条扩展属性");
              EXPECT_EQ(d.ItemCount(kPlAtr1BasePoint), 3);
              EXPECT_EQ(d.Selection(kPlAtr1BasePoint), 1);
              EXPECT_EQ(d.Selection(kPlAtr1Curve), 3);
              EXPECT_EQ(d.Selection(kPlAtr1Type), 1);
              EXPECT_EQ(d.Check(kPlAtr1Fixed), 1);
              d.UserSelect(kPlAtr1BasePoint, 2);
              d.UserSelect(kPlAtr1Type, 2);
              d.UserSelect(kPlAtr1Curve, 0);
              d.UserClick(kPlAtr1Fixed);
              d.UserClick(kPlAtr1SelfSymmetric);
              d.UserClick(kIdOk);
            }),
            kIdOk);
  EXPECT_EQ(dlg.baseIndex, 2);
  EXPECT_EQ(dlg.type, 2);
  EXPECT_EQ(dlg.curveMethod, 0);
  // Both boxes are clicked once but start differently: fixed length was set by the flags and goes
  // to 0, self-symmetric was clear and goes to 1.
  EXPECT_EQ(dlg.fixedLength, 0);
  EXPECT_EQ(dlg.selfSymmetric, 1);

  // A part without base points: the list is disabled.
  TLine loose;
  CPlAtr1 none(loose);
  Run(none, [](TDialog& d) { EXPECT_EQ(d.IsItemEnabled(kPlAtr1BasePoint), 0); });
}

TEST_F(AttrDialogs, PartPropertiesShowMeasuresAndReadTheEditedFields) {
  RegisterControlClasses();
  dat.areaUnit = 3;  // cm²
  CPtAtr dlg;
  dlg.kind = 1;
  dlg.year = 2024;
  dlg.month = 2;
  dlg.day = 29;
  dlg.count = 2;
  // Lengths are shown in millimetres at 100 units each, so 12345 reads 123.45 and the step of 125
  // reads 1.25. Areas scale by the square, 10000 units to the square millimetre.
  dlg.length = 12345;
  dlg.width = 500;
  dlg.lengthStep = 125;
  dlg.perimeter = 20000;
  dlg.area = 1000000;  // 100 mm² = 1 cm²
  Run(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.Caption(), "部位属性");
    EXPECT_EQ(d.ItemText(kPtAtrLength), "123.45");
    EXPECT_EQ(d.ItemText(kPtAtrLengthStep), "1.25");
    EXPECT_EQ(d.ItemText(kPtAtrPerimeter), "200.00");
    EXPECT_EQ(d.ItemText(kPtAtrArea), "1.00");
    EXPECT_EQ(d.ItemText(kPtAtrDate), "2024-02-29");
    // Kind and count are control objects and not plain text items, so the script steps them
    // through their own interface.
    auto* kind = Control<CTxtCtrl>(d, kPtAtrKind);
    auto* count = Control<CIntCtrl>(d, kPtAtrCount);
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(kind->index, 1);
    EXPECT_EQ(count->value, 2);
    // Step(1) goes one entry forward: the kind from 1 to 2 and, below, the count from 2 to 3.
    kind->Step(1);
    count->Step(1);
    d.UserClick(kPtAtrShrink);
    // Month and day may be typed without the leading zeros with which the dialog shows a date.
    d.UserSetText(kPtAtrDate, "2025-3-7");
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dlg.kind, 2);
  EXPECT_EQ(dlg.count, 3);
  EXPECT_EQ(dlg.shrink, 1);
  EXPECT_EQ(dlg.year, 2025);
  EXPECT_EQ(dlg.month, 3);
  EXPECT_EQ(dlg.day, 7);

  // A date that is none gives 0; a 样 part cannot change its kind or colour; a piece is
  // captioned 分片特性.
  CPtAtr sample;
  sample.kind = 3;
  Run(sample, [](TDialog& d) {
    EXPECT_EQ(d.IsItemEnabled(kPtAtrKind), 0);
    EXPECT_EQ(d.IsItemEnabled(kPtAtrColour), 0);
    // 2023 is not a leap year, so this is well formed but no real day.
    d.UserSetText(kPtAtrDate, "2023-02-29");
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(sample.year, 0);
  EXPECT_EQ(sample.day, 0);
  CPtAtr piece;
  // The kind is 3 as in the sample above, so pieceMode alone accounts for the kind being
  // selectable again.
  piece.pieceMode = 1;
  piece.kind = 3;
  Run(piece, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "分片特性");
    EXPECT_EQ(d.IsItemEnabled(kPtAtrKind), 1);
  });
}

// Adds a part with four base points, a size series and a rectangular outline to the dialog
// fixture, and registers the control classes for every test. The base point dialog writes some
// results into the point itself and leaves others in its own members, so the tests check both
// places.
class BasePointDialog : public AttrDialogs {
 protected:
  void SetUp() override {
    AttrDialogs::SetUp();
    RegisterControlClasses();
    // The new points are numbered 0 to 3 here, and the tests find them by that number.
    for (int i = 0; i < 4; ++i) NewBasePoint(part.basePoints)->index = i;
    series.baseLength = 250;
    series.baseGirth = 230;
    series.lengthStep = 5;
    series.widthStep = 3;
    // A closed rectangle, its first point repeated at the end. It is 20000 by 8000 units, so the
    // actual width the dialog takes from it is the height, shown as 80.00.
    part.outline = {{0, 0}, {20000, 0}, {20000, 8000}, {0, 8000}, {0, 0}};
  }
  // Walks the list until the index matches. The loop has no end test, so the index must be one
  // that SetUp gave out. It returns the part's own point, not a copy, so changes through the
  // reference reach the part.
  TBasePoint& Point(int index) {
    TBasePoint* b = part.basePoints;
    while (b->index != index) b = b->next;
    return *b;
  }
  TPart part;
  TSizeSeries series;
};

TEST_F(BasePointDialog, OwnerListLeavesOutItsOwnIndexAndReadsTheChosenEntry) {
  TBasePoint& own = Point(1);
  // With its own index 1 left out, the entries are 0, 2 and 3, so an entry's position is not its
  // index: the parent 2 is entry 1, and entry 2 stands for base point 3.
  own.parent = &Point(2);
  CRgnAtr dlg(own, part, series, TPointI{});
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.ItemText(kRgnAtrOwnIndex), "1");
    ASSERT_EQ(d.ItemCount(kRgnAtrOwner), 3);
    EXPECT_EQ(d.ItemString(kRgnAtrOwner, 0), "0");
    EXPECT_EQ(d.ItemString(kRgnAtrOwner, 1), "2");
    EXPECT_EQ(d.ItemString(kRgnAtrOwner, 2), "3");
    EXPECT_EQ(d.Selection(kRgnAtrOwner), 1);
    d.UserSelect(kRgnAtrOwner, 2);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dlg.ownerIndex, 3);

  // The root base point has no owner to choose.
  CRgnAtr root(Point(0), part, series, TPointI{});
  Run(root, [](TDialog& d) {
    EXPECT_EQ(d.IsItemEnabled(kRgnAtrOwner), 0);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(root.ownerIndex, -1);
}

// Each selector shows its value by its entry; only 自定义 is editable and stored.
TEST_F(BasePointDialog, SelectorsShowTheirValuesAndOnlyCustomValuesAreStored) {
  TBasePoint& b = Point(0);
  b.lengthRef = 260;
  b.widthRef = 240;
  b.widthStep = 4;
  // Each selector has four bits of the mode word: length from bit 0, width from bit 4, length step
  // from bit 8 and width step from bit 12. Here length is 3, width step is 2 and the other two are
  // 0.
  b.mode = kBaseAxisAligned | 3u | (2u << 12);
  CRgnAtr dlg(b, part, series, TPointI{});
  Run(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.ItemText(kRgnAtrLength), "260.00");
    EXPECT_EQ(d.IsItemEnabled(kRgnAtrLength), 1);
    // Width selector 0 shows the series' girth of 230, not the point's own widthRef of 240. The
    // length step of 5 below comes from the series in the same way.
    EXPECT_EQ(d.ItemText(kRgnAtrWidth), "230.00");
    EXPECT_EQ(d.IsItemEnabled(kRgnAtrWidth), 0);
    EXPECT_EQ(d.ItemText(kRgnAtrLengthStep), "5.00");
    EXPECT_EQ(d.ItemText(kRgnAtrWidthStep), "4.00");
    EXPECT_EQ(d.Check(kRgnAtrIndependent), 0);
    // 取实际宽度: the outline box's height in the display unit, read-only.
    Control<CTxtCtrl>(d, kRgnAtrWidthMode)->Step(1);
    EXPECT_EQ(d.ItemText(kRgnAtrWidth), "80.00");
    EXPECT_EQ(d.IsItemEnabled(kRgnAtrWidth), 0);
    // 锁定不变 shows 0.
    Control<CTxtCtrl>(d, kRgnAtrLengthStepMode)->Step(1);
    EXPECT_EQ(d.ItemText(kRgnAtrLengthStep), "0.00");
    d.UserSetText(kRgnAtrLength, "270");
    d.UserClick(kRgnAtrIndependent);
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(b.lengthRef, 270);
  // The width field showed 230 and then 80, but its selector was not on the custom entry, so the
  // stored 240 must not be overwritten.
  EXPECT_FLOAT_EQ(b.widthRef, 240);
  EXPECT_FLOAT_EQ(b.widthStep, 4);
  // Width and length step were each moved on by one, to 1; the other two selectors and
  // kBaseAxisAligned keep their bits. The clicked independence box does not alter this word; its
  // state is left in dlg.independent.
  EXPECT_EQ(b.mode, kBaseAxisAligned | 3u | (1u << 4) | (1u << 8) | (2u << 12));
  EXPECT_EQ(dlg.independent, 1);

  // Cancel writes nothing.
  CRgnAtr cancelled(b, part, series, TPointI{});
  // Changes a selector and a value but presses no button, so the run ends as a cancel and both the
  // mode bits and the length must be as before.
  Run(cancelled, [&](TDialog& d) {
    Control<CTxtCtrl>(d, kRgnAtrLengthMode)->Step(0);
    d.UserSetText(kRgnAtrLength, "1");
  });
  EXPECT_FLOAT_EQ(b.lengthRef, 270);
  EXPECT_EQ(b.mode & 0xFu, 3u);
}

TEST_F(BasePointDialog, AGradedPatternLeavesOnlyTheTargetsAndTheButtons) {
  series.flags |= kSeriesHasGraded;
  TBasePoint& b = Point(2);
  b.parent = &Point(0);
  // Length selector 3 would normally make the length editable, as the test above shows, so the
  // disabled field is due to the graded flag.
  b.mode = 3u;
  CRgnAtr dlg(b, part, series, TPointI{});
  Run(dlg, [](TDialog& d) {
    for (int id : {kRgnAtrLengthMode, kRgnAtrLength, kRgnAtrWidthMode, kRgnAtrWidth, kRgnAtrLengthStepMode,
                   kRgnAtrLengthStep, kRgnAtrWidthStepMode, kRgnAtrWidthStep, kRgnAtrOwner, kRgnAtrIndependent})
      EXPECT_EQ(d.IsItemEnabled(id), 0) << id;
    EXPECT_EQ(d.IsItemEnabled(kRgnAtrTargets), 1);
    // Puts text into a field that is disabled. OK must not read it, and lengthRef stays 0.
    d.UserSetText(kRgnAtrLength, "999");
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(b.lengthRef, 0);
  // With the owner list disabled, OK still hands back the present parent's index.
  EXPECT_EQ(dlg.ownerIndex, 0);
}

}  // namespace
