/*
 * Drives the settings, options, display-colour and serial-port dialogs against one settings object
 * and compares what they show and store. A test prepares that object, builds the dialog on it,
 * runs a scripted step inside the modal loop and then looks at the settings and at the flags the
 * dialog leaves for its opener. Some values live in the profile instead, namely the recent-file
 * count and the serial device path, so the fixture gives the profile a folder of its own. Spinners
 * and swatches have no text to type into and are worked by mouse messages. Answers to nested
 * colour and message boxes must be queued before the click that opens them.
 */
#include "dialogs/setdlgs.h"
#include "dialogs/commdlg.h"
#include "resources/commdialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/bytes.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "resources/setdialogs.h"
#include "shell/qolmapp.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/shell/dialog_fixture.h"

namespace {

// Dispatches until the queue is empty. The pending count is tested first, so PeekMsg is not called
// on an empty queue.
void Pump() {
  TMsg m;
  while (PendingCount() > 0 && PeekMsg(m, false)) DispatchMsg(m);
}

// Posts a mouse message straight to one control and delivers it at once, so that the next line of
// a step already sees its effect. The key state is set to 0 so that no modifier key plays a part.
void ClickWindow(TWinHandle w, std::uint32_t id) {
  TMsg m;
  m.win = w;
  m.id = id;
  m.keyState = 0;
  PostRecord(m);
  Pump();
}

// Turns the settings into their saved form, so that one comparison covers all the fields that are
// saved.
std::vector<uint8_t> Bytes(const TDat& d) {
  ByteWriter w;
  d.Save(w);
  return w.data();
}

// The spinner and swatch classes have to be registered before a dialog that contains such controls
// is opened.
class SettingsDialogs : public TDialogTest {
 protected:
  void SetUp() override {
    TDialogTest::SetUp();
    RegisterPlainClasses({kSetSpinnerClass, kSetSwatchClass});
  }

  TTempProgramFolder folder;   // the profile of the recent-file count
};

TEST_F(SettingsDialogs, TemplatesAreFoundById) {
  for (int id : {kStpTemplateId, kOptTemplateId, kDisplayTemplateId}) {
    const TDialogTemplate* tpl = FindDialogTemplate(id);
    ASSERT_NE(tpl, nullptr) << id;
    EXPECT_EQ(tpl->id, id);
  }
}

// Every length field of 设定 shows its setting in mm with one decimal and stores what is
// typed times 100.
TEST_F(SettingsDialogs, SettingsLengthsShowAndStoreInMillimetres) {
  // One row for each length field. A null member pointer means a seam preset, which is found by
  // its id instead.
  struct Row {
    int id;
    float TDat::*field;
    float initial;
    const char* shown;
    const char* typed;
    float stored;
  };
  const Row rows[] = {
      {2000, nullptr, 500, "5.0", "6.5", 650},   // seam presets: index by id below
      {2004, nullptr, 1200, "12.0", "0", 0},
      {kStpNeedle, &TDat::needleDiameter, 100, "1.0", "1.25", 125},
      {kStpOffset, &TDat::equalDistance, 400, "4.0", "3", 300},
      {kStpGrid, &TDat::gridPitch, 1000, "10.0", "5", 500},
      {kStpStitchCheck, &TDat::stitchPitchCheck, 150, "1.5", "2", 200},
      {kStpSlotDepth, &TDat::slotDepth, 120, "1.2", "1", 100},
      {kStpChamfer, &TDat::chamferRadius, 500, "5.0", "7", 700},
      {kStpMarkDepth, &TDat::markDepth, 200, "2.0", "2.5", 250},
      {kStpSafety, &TDat::safetyDistance, 200, "2.0", "abc", 0},   // no number reads as 0
  };
  // Returns a reference, so the same lookup serves to set the initial value and to read the stored
  // one. For presets the index is the id less 2000: 2004 is the fifth preset.
  auto field = [&](const Row& r) -> float& {
    return r.field != nullptr ? dat.*(r.field) : dat.seamPresets[static_cast<size_t>(r.id - 2000)];
  };
  // The initial values must be in place before the dialog is built and shows them.
  for (const Row& r : rows) field(r) = r.initial;
  CStp dlg(dat);
  EXPECT_EQ(Run(dlg, [&](TDialog& d) {
    for (const Row& r : rows) {
      EXPECT_EQ(d.ItemText(r.id), r.shown) << r.id;
      d.UserSetText(r.id, r.typed);
    }
    d.UserClick(kIdOk);
  }), kIdOk);
  for (const Row& r : rows) EXPECT_FLOAT_EQ(field(r), r.stored) << r.id;
}

// The integer fields, the boxes, the lists and the radios of 设定, and what the opener is
// told to do afterwards.
TEST_F(SettingsDialogs, SettingsFlagsIntervalAndWhatChanged) {
  // The step acts while the dialog is open; the check runs after OK, on the settings and on what
  // the dialog reports to its opener.
  struct Row {
    const char* name;
    std::function<void(TDialog&)> step;
    std::function<void(const CStp&)> check;
  };
  const Row rows[] = {
      {"an interval of 10 s stores 0",
       [](TDialog& d) { d.UserSetText(kStpInterval, "10"); },
       [&](const CStp& s) {
         // Ten seconds is still too short to count as an interval and is stored as 0, while 11 is
         // kept and stored in milliseconds as 11000. Going from 30 s to 0 is also a change the
         // opener must hear of.
         EXPECT_EQ(dat.backupInterval, 0);
         EXPECT_EQ(s.backupChanged, 1);
       }},
      {"an interval of 11 s stores 11000",
       [](TDialog& d) { d.UserSetText(kStpInterval, "11"); },
       [&](const CStp&) { EXPECT_EQ(dat.backupInterval, 11000); }},
      {"a huge interval is clamped",
       [](TDialog& d) { d.UserSetText(kStpInterval, "99999999999"); },
       [&](const CStp&) { EXPECT_EQ(dat.backupInterval, 2147483 * 1000); }},
      {"a negative length, a tiny grid pitch and a negative counter keep the settings",
       [](TDialog& d) {
         // The three values are refused one by one, yet OK still closes the dialog. The grid pitch
         // would come to 0.1 units; since the old one is kept, no redraw is asked for either.
         d.UserSetText(kStpChamfer, "-3");
         d.UserSetText(kStpGrid, "0.001");
         d.UserSetText(kStpCounter, "-4");
       },
       [&](const CStp& s) {
         EXPECT_FLOAT_EQ(dat.chamferRadius, 500);
         EXPECT_FLOAT_EQ(dat.gridPitch, 1000);
         EXPECT_EQ(dat.backupCounter, 7);
         EXPECT_EQ(s.displayChanged, 0);
       }},
      {"the counter", [](TDialog& d) { d.UserSetText(kStpCounter, "12"); },
       [&](const CStp&) { EXPECT_EQ(dat.backupCounter, 12); }},
      {"auto-save off", [](TDialog& d) { d.UserClick(kStpAutoSave); },
       [&](const CStp& s) {
         // The box starts ticked, so one click switches it off. The opener is told through the
         // same flag as for a new interval.
         EXPECT_FALSE(dat.HasOption(kOptAutoSave));
         EXPECT_EQ(s.backupChanged, 1);
       }},
      {"the grid off redraws", [](TDialog& d) { d.UserClick(kStpShowGrid); },
       [&](const CStp& s) {
         EXPECT_FALSE(dat.Shows(kShowGrid));
         EXPECT_EQ(s.displayChanged, 1);
       }},
      {"end marks on redraw", [](TDialog& d) { d.UserClick(kStpEndMarks); },
       [&](const CStp& s) {
         EXPECT_TRUE(dat.Shows(kShowEndMarkers));
         EXPECT_EQ(s.displayChanged, 1);
       }},
      {"the pitch of a shown grid redraws", [](TDialog& d) { d.UserSetText(kStpGrid, "2"); },
       [&](const CStp& s) { EXPECT_EQ(s.displayChanged, 1); }},
      {"nothing changed", [](TDialog&) {},
       [&](const CStp& s) {
         // The three flags are added so that a single comparison shows that none of them is set.
         EXPECT_EQ(s.displayChanged + s.backupChanged + s.fixedFolderSwitchedOn, 0);
       }},
      {"default folders newly on", [](TDialog& d) { d.UserClick(kStpDefaultFolders); },
       [&](const CStp& s) {
         EXPECT_TRUE(dat.HasOption(kOptDefaultFolders));
         // Reported because the option was off before, as the baseline flags below do not include
         // it.
         EXPECT_EQ(s.fixedFolderSwitchedOn, 1);
       }},
      {"the other boxes",
       [](TDialog& d) {
         // These options are all off in the baseline, so each click turns one on.
         d.UserClick(kStpAutoFit);
         d.UserClick(kStpMultiPick);
         d.UserClick(kStpMoveCoincident);
       },
       [&](const CStp&) {
         EXPECT_TRUE(dat.Shows(kShowFitAfterOpen));
         EXPECT_TRUE(dat.HasOption(kOptMultiPick));
         EXPECT_TRUE(dat.HasOption(kOptMoveCoincident));
       }},
      {"the middle button zooms", [](TDialog& d) { d.UserClick(kStpMiddleZooms); },
       [&](const CStp&) { EXPECT_FALSE(dat.HasOption(kOptButtonsPan)); }},
      {"the lists",
       [](TDialog& d) {
         // Checks the text of one entry as well, because the settings store positions and a
         // reordered list would change what they mean.
         EXPECT_EQ(d.ItemString(kStpExtractMode, 1), "剪齐后生成部位");
         d.UserSelect(kStpExtractMode, 3);
         d.UserSelect(kStpExtractLines, 0);
         d.UserSelect(kStpLengthUnit, 4);
         d.UserSelect(kStpAreaUnit, 0);
       },
       [&](const CStp&) {
         EXPECT_EQ(dat.extractionMode, 3);
         EXPECT_EQ(dat.extractionInner, 0);
         EXPECT_EQ(dat.lengthUnit, 4);
         EXPECT_EQ(dat.areaUnit, 0);
       }},
  };
  for (const Row& r : rows) {
    // The lambdas above refer to the fixture's settings object, so it is reset by assignment and
    // not replaced by a new one. Without the reset, one row's changes would carry over into the
    // next.
    dat = TDat();
    dat.SetDefaults();
    // The baseline every row starts from: auto-save, panning and the grid are on, so clicking the
    // first or the last of these boxes switches it off.
    dat.optionFlags = kOptAutoSave | kOptButtonsPan;
    dat.displayFlags = kShowGrid;
    dat.backupInterval = 30000;
    dat.backupCounter = 7;
    CStp dlg(dat);
    EXPECT_EQ(Run(dlg, [&](TDialog& d) {
      // The interval is kept in milliseconds and shown in seconds: 30000 reads 30.
      EXPECT_EQ(d.ItemText(kStpInterval), "30");
      EXPECT_EQ(d.Check(kStpMiddlePans), 1);
      EXPECT_EQ(d.Check(kStpMiddleZooms), 0);
      EXPECT_EQ(d.Selection(kStpLengthUnit), 3);
      r.step(d);
      d.UserClick(kIdOk);
    }), kIdOk) << r.name;
    // The expectations inside the check carry no row name, so the trace adds it to their failure
    // messages.
    SCOPED_TRACE(r.name);
    r.check(dlg);
  }
}

TEST_F(SettingsDialogs, SettingsSpinnersAndTheRecentFileCount) {
  dat.SetDefaults();
  dat.snapAperture = 16;
  // Storing the spinner writes its limited value even if the user did not touch it, so 100 comes
  // back as 8.
  dat.pickAperture = 100;   // out of the spinner's range: shown and kept within it
  // The recent-file count is read from the profile and not from the settings object, so it has to
  // be written before the dialog is built.
  WriteProfileInt(kProfileSection, kRecentCountKey, 6);
  CStp dlg(dat);
  Run(dlg, [&](TDialog& d) {
    // The left button steps up and the right one down. The snap range already stands at its
    // maximum of 16 and must not go past it or wrap round.
    ClickWindow(d.ItemWindow(kStpSnapRange), MsgLButtonDown);    // at the maximum
    ClickWindow(d.ItemWindow(kStpRecentFiles), MsgRButtonDown);  // 6 down to 5
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dat.snapAperture, 16);
  EXPECT_EQ(dat.pickAperture, 8);
  EXPECT_EQ(ProfileInt(kProfileSection, kRecentCountKey, 0), 5);
}

// Cancel keeps every setting; after OK the settings block reads back equal.
TEST_F(SettingsDialogs, CancelKeepsAndOkSurvivesTheSettingsFile) {
  dat.SetDefaults();
  const std::vector<uint8_t> before = Bytes(dat);
  CStp cancelled(dat);
  Run(cancelled, [](TDialog& d) {
    // One text field, one box and one list are changed, so that an early store from any of the
    // three kinds of control would show.
    d.UserSetText(kStpNeedle, "9");
    d.UserClick(kStpShowGrid);
    d.UserSelect(kStpAreaUnit, 1);
    d.UserClick(kIdCancel);
  });
  EXPECT_EQ(Bytes(dat), before);

  CStp ok(dat);
  Run(ok, [](TDialog& d) {
    d.UserSetText(kStpNeedle, "0.7");
    d.UserSetText(kStpInterval, "45");
    d.UserClick(kStpShowGrid);
    d.UserClick(kIdOk);
  });
  const std::vector<uint8_t> after = Bytes(dat);
  // Makes sure OK really stored something; otherwise the round trip below would prove no more than
  // that the defaults can be read back.
  EXPECT_NE(after, before);
  // Loaded into a new object, so that a field the reader skipped cannot match merely because it
  // was already set.
  TDat reread;
  ByteReader r(after);
  ASSERT_TRUE(reread.Load(r));
  // Saving the loaded settings again must give the same bytes, which shows that the reader and the
  // writer agree on the format.
  EXPECT_EQ(Bytes(reread), after);
}

TEST_F(SettingsDialogs, OptionsKeepTheDrawnLineStyleAndStoreTheRest) {
  // All three styles are tried because the list runs in the opposite order: style 0 is entry 2,
  // style 1 is entry 1 and style 2 is entry 0. A conversion missing in one direction would swap 0
  // and 2 on a plain OK.
  for (int32_t style : {0, 1, 2}) {
    dat.SetDefaults();
    dat.defaultLineStyle = style;
    COpt dlg(dat);
    // The low bits select label style 1, and 0x100 is a bit the dialog does not show but must hand
    // back.
    dlg.labelFlags = 0x101;
    Run(dlg, [&](TDialog& d) {
      EXPECT_EQ(d.Selection(kOptLineStyle), 2 - style);
      EXPECT_EQ(d.Selection(kOptLabelStyle), 1);
      EXPECT_EQ(d.Check(kOptLabelHash), 0);
      d.UserClick(kIdOk);
    });
    EXPECT_EQ(dat.defaultLineStyle, style);
    EXPECT_EQ(dlg.labelFlags, 0x101u) << "bits above the style and the # mark are kept";
  }

  dat.SetDefaults();
  // The three options are cleared first, so that one click on each box turns it on.
  dat.optionFlags &= ~(kOptLengthByLast | kOptWidthByGirth | kOptSharpSlots);
  COpt dlg(dat);
  dlg.labelFlags = 0;
  Run(dlg, [&](TDialog& d) {
    d.UserSelect(kOptLabelStyle, 2);
    d.UserClick(kOptLabelHash);
    d.UserSelect(kOptLineStyle, 1);
    d.UserSelect(kOptCurveType, 2);
    d.UserClick(kOptSharpSlotsBox);
    d.UserClick(kOptLengthByLastBox);
    d.UserClick(kOptWidthByGirthBox);
    ClickWindow(d.ItemWindow(kOptLineWidth), MsgLButtonDown);
    ClickWindow(d.ItemWindow(kOptDashShort), MsgRButtonDown);
    d.UserClick(kIdOk);
  });
  // Style 2 together with the # mark, bit 0x80, gives 0x82.
  EXPECT_EQ(dlg.labelFlags, 0x82u);
  EXPECT_EQ(dat.defaultLineStyle, 1);
  EXPECT_EQ(dat.traceCurveType, 2);
  EXPECT_TRUE(dat.HasOption(kOptSharpSlots));
  EXPECT_TRUE(dat.HasOption(kOptLengthByLast));
  EXPECT_TRUE(dat.HasOption(kOptWidthByGirth));
  EXPECT_EQ(dat.defaultLineWidth, 3);
  EXPECT_EQ(dat.dashShort, 4);
}

TEST_F(SettingsDialogs, OptionsInsertStepOnlyWithShift) {
  dat.SetDefaults();
  // 23 does not lie on the spinner's steps of 5. A dialog without the spinner must therefore keep
  // it exactly and not round it.
  dat.traceSamples = 23;
  // Without Shift the label and spinner are not made at all: no empty box under 槽线尖角.
  COpt plain(dat);
  Run(plain, [](TDialog& d) {
    EXPECT_FALSE(d.HasItem(kOptInsertStep));
    EXPECT_FALSE(d.HasItem(kOptInsertLabel));
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dat.traceSamples, 23) << "left alone";

  // The Shift state is handed to the constructor, so no key has to be held here.
  COpt shifted(dat, 1);
  Run(shifted, [](TDialog& d) {
    EXPECT_EQ(d.IsItemVisible(kOptInsertStep), 1);
    EXPECT_EQ(d.IsItemVisible(kOptInsertLabel), 1);
    // The spinner starts from 20 and not from 23, so one step up gives 25 and not 28.
    ClickWindow(d.ItemWindow(kOptInsertStep), MsgLButtonDown);   // 20 on the grid, up by 5
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dat.traceSamples, 25);
}

TEST_F(SettingsDialogs, OptionsApplyStoresAllButTheSizingOptionsAndCancelKeepsIt) {
  dat.SetDefaults();
  // The two options are cleared so that one click on each box turns it on; one of them is stored
  // by the apply button and the other is not.
  dat.optionFlags &= ~(kOptLengthByLast | kOptSharpSlots);
  dat.defaultLineWidth = 2;
  std::vector<uint32_t> applied;
  COpt dlg(dat);
  dlg.labelFlags = 0;
  // The callback runs while the dialog is still open and receives the label flags. It notes them
  // for counting later and checks that the settings were written before it was called.
  dlg.apply = [&](uint32_t flags) {
    applied.push_back(flags);
    EXPECT_TRUE(Dat().HasOption(kOptSharpSlots)) << "stored before the pattern is updated";
  };
  EXPECT_EQ(Run(dlg, [](TDialog& d) {
    d.UserClick(kOptSharpSlotsBox);
    // A sizing option: the apply button leaves it out, and as the dialog is then cancelled it
    // never reaches the settings.
    d.UserClick(kOptLengthByLastBox);
    d.UserSelect(kOptLabelStyle, 1);
    ClickWindow(d.ItemWindow(kOptLineWidth), MsgLButtonDown);
    d.UserClick(kOptApply);
    d.UserClick(kIdCancel);
  }), kIdCancel);
  // One call with label style 1 and no # mark. Cancel must not call it again, nor undo what was
  // applied, as the next lines check.
  EXPECT_EQ(applied, (std::vector<uint32_t>{1}));
  EXPECT_TRUE(dat.HasOption(kOptSharpSlots));
  EXPECT_FALSE(dat.HasOption(kOptLengthByLast));
  EXPECT_EQ(dat.defaultLineWidth, 3);
}

TEST_F(SettingsDialogs, DisplayColoursSwatchesRestoreAndCommonColours) {
  dat.SetDefaults();
  // The array holds pointers into the settings object, so the loop below writes to the settings
  // themselves, and later reads through it see what the dialogs stored.
  const std::array<TColour*, 14> colours = CDisplay::Colours(dat);
  // Both fill values are meant to be recognisable, so that a changed colour stands out from an
  // untouched one.
  for (TColour* c : colours) *c = 0x123456;
  dat.lineColours.fill(0x010101);

  // A picked colour and 恢复, then Cancel: only the line colours stay reset.
  CDisplay cancelled(dat);
  Run(cancelled, [&](TDialog& d) {
    // The answer is queued first, because the double click opens the colour dialog and waits for
    // it.
    host.AnswerColour(0x00FF00);
    ClickWindow(d.ItemWindow(1001), MsgLButtonDblClk);
    // The restore button writes the line colours to the settings at once, but keeps the display
    // colours in the dialog until OK. That is why Cancel brings back the one group and not the
    // other.
    d.UserClick(kDisplayRestore);
    d.UserClick(kIdCancel);
  });
  for (TColour* c : colours) EXPECT_EQ(*c, 0x123456u);
  TDat defaults;
  defaults.SetDefaults();
  EXPECT_EQ(dat.lineColours, defaults.lineColours);

  // 恢复 then OK: the display defaults, which are those of a fresh settings object.
  CDisplay restored(dat);
  Run(restored, [](TDialog& d) {
    d.UserClick(kDisplayRestore);
    d.UserClick(kIdOk);
  });
  const std::array<TColour*, 14> fresh = CDisplay::Colours(defaults);
  // Both arrays list the colours in the same order as the swatch ids, so the position in the loop
  // also names the swatch in a failure message.
  for (std::size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(*colours[i], *fresh[i]) << kDisplaySwatchIds[i];

  // A swatch picked and OK; 常用色组 opens beside its button with the current colour and the
  // line colours, and stores the custom colours the user leaves.
  dat.currentColour = 0x445566;
  std::array<TColour, 16> custom{};
  custom.fill(0x0A0B0C);
  CDisplay picked(dat);
  Run(picked, [&](TDialog& d) {
    host.AnswerColour(0x00FF00);
    ClickWindow(d.ItemWindow(1005), MsgLButtonDblClk);
    // This second answer also carries a custom palette. It is queued after the swatch's answer has
    // been used up, so it goes to the common-colours button.
    host.AnswerColour(0x0000FF, custom);
    d.UserClick(kDisplayCommonColours);
    // The host records the requests in order, and the last one belongs to the button just clicked.
    const TColourRequest& asked = host.colours.back();
    EXPECT_EQ(asked.colour, 0x445566u);
    // The line colours were reset to the defaults by the first dialog above, so those are what the
    // request must offer.
    EXPECT_EQ(asked.custom, defaults.lineColours);
    const TRectI button = d.ItemScreenRect(kDisplayCommonColours);
    // The window opens one pixel to the right of the button, level with its top.
    EXPECT_EQ(asked.position, (TPointI{button.right + 1, button.top}));
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dat.highlightColour, 0x00FF00u);
  // The other display colours keep the values restored before; the background is checked as an
  // example.
  EXPECT_EQ(dat.backgroundColour, *fresh[0]);
  EXPECT_EQ(dat.lineColours, custom);
}

}  // namespace

namespace {

TEST_F(SettingsDialogs, SerialPortDialogShowsAndStoresThePortSettings) {
  dat.SetDefaults();
  CSetComm dlg(dat);
  // The device list is set by hand, so the test does not depend on the machine's ports. The first
  // device is also one of the four fixed ports and must not be listed twice, which makes five
  // entries and not six.
  dlg.devices = {"/dev/ttyS0", "/dev/ttyUSB0"};
  Run(dlg, [](TDialog& d) {
    EXPECT_EQ(d.ItemString(kCommBaud, d.Selection(kCommBaud)), "9600");
    EXPECT_EQ(d.ItemString(kCommParity, d.Selection(kCommParity)), "None") << "the name shown is the parity used";
    EXPECT_EQ(d.ItemCount(kCommPort), 5) << "the four ports and the USB device";
    EXPECT_EQ(d.ItemString(kCommPort, d.Selection(kCommPort)), "/dev/ttyS0");
    EXPECT_EQ(d.ItemText(kCommResolution), "1270");
    // 长地 and back: resolution and range follow the format, whatever was typed.
    d.UserSetText(kCommResolution, "777");
    // The format has to change for its defaults to be filled in, so the test goes to the other one
    // and back. The resolution becomes 1000, neither the typed 777 nor the 1270 shown at opening.
    d.UserSelect(kCommFormat, 1);
    d.UserSelect(kCommFormat, 0);
    EXPECT_EQ(d.ItemText(kCommResolution), "1000");
    EXPECT_EQ(d.ItemString(kCommRange, d.Selection(kCommRange)), "A0");
    d.UserSelect(kCommBaud, 12);
    d.UserSelect(kCommParity, 2);
    // Entries 0 to 3 are the fixed ports, so entry 4 is the USB device. It has no port index and
    // is kept by its path in the profile.
    d.UserSelect(kCommPort, 4);
    d.UserClick(kCommEnabled);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dat.serial.baud, 12);
  EXPECT_EQ(dat.serial.parity, 2);
  EXPECT_EQ(dat.serial.format, 0);
  EXPECT_EQ(dat.serial.resolution, 1000);
  EXPECT_EQ(dat.serial.range, 2);
  EXPECT_TRUE(dat.HasOption(kOptSerialDigitizer));
  EXPECT_EQ(ProfileString("Settings", "SerialDevice", ""), "/dev/ttyUSB0");

  // A typed pseudo-terminal path, shown again next time; one of the four ports is the index.
  CSetComm typed(dat);
  // With no devices offered, the path remembered from the first dialog matches no entry and has to
  // appear as text.
  typed.devices = {};
  Run(typed, [](TDialog& d) {
    EXPECT_EQ(d.ItemText(kCommDevice), "/dev/ttyUSB0") << "not in the list: shown as typed";
    d.UserSetText(kCommDevice, "/dev/pts/7");
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(ProfileString("Settings", "SerialDevice", ""), "/dev/pts/7");
  CSetComm port(dat);
  Run(port, [](TDialog& d) {
    // The device text is emptied before a port is chosen. The choice is then stored as an index,
    // and the remembered path must be cleared with it.
    d.UserSetText(kCommDevice, "");
    d.UserSelect(kCommPort, 2);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dat.serial.port, 2);
  EXPECT_EQ(ProfileString("Settings", "SerialDevice", ""), "");
}

TEST_F(SettingsDialogs, SerialPortDialogRefusesAResolutionThatIsNoWholeNumberAboveZero) {
  // Covers a fraction, letters, zero, a negative number and an empty field. 12.5 must be refused
  // and not cut down to 12.
  for (const char* typed : {"12.5", "abc", "0", "-3", ""}) {
    dat.SetDefaults();
    // A copy and not a reference, so that it still holds the old values when compared after the
    // run.
    const TSerialSettings before = dat.serial;
    CSetComm dlg(dat);
    // Queued before the run, because OK answers a wrong resolution with a message box that waits
    // for a reply.
    host.AnswerMessageBox(kIdOk);
    Run(dlg, [&](TDialog& d) {
      d.UserSetText(kCommResolution, typed);
      // A second setting is changed as well, to show that a refused OK stores nothing at all and
      // not just leaves out the resolution.
      d.UserSelect(kCommBaud, 0);
      d.UserClick(kIdOk);
      // The dialog stays open after the refusal so that the user can correct the value; the run
      // then ends it without storing.
      EXPECT_TRUE(d.IsRunning()) << typed;
    });
    EXPECT_EQ(dat.serial, before) << typed;
  }
}

}  // namespace
