// The output dialogs through the test host: cut settings, the device dialog with its two
// test pages (a PDF printer, a FIFO standing in for the cutter), the port scheme, the
// output selection and the print calibration.
#include "dialogs/outdlgs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdoc.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/outdialogs.h"
#include "resources/qolm_resources.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// Shared ground for the dialog tests: each one edits cut, builds a dialog on it and plays the user
// through RunDialog. Results are read from the dialog's own cut member after the modal run, not
// from the fixture's.
class OutputDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    // The guard lets several tests of one process pass through here: the spinner class is
    // registered only when no earlier SetUp has done so.
    if (FindWindowClass(kOutSpinnerClass) == nullptr) {
      TWindowClass c;
      c.name = kOutSpinnerClass;
      RegisterWindowClass(c);
    }
    // The set that was active is kept so that TearDown can put it back; the Chinese texts and the
    // templates checked below come from the project's resources.
    previousResources = SetResources(&QolmResources());
    cut.Reset();
  }
  void TearDown() override { SetResources(previousResources); }

  // Queues step as the handler of the next modal dialog, then opens dlg and returns its result. A
  // step that does not close the dialog gets a Cancel click, so DoModal ends even when an ASSERT
  // leaves the step early. The handler holds step by reference, so it has to run before this
  // function returns.
  int RunDialog(TDialog& dlg, const std::function<void(TDialog&)>& step) {
    host.OnNextDialog([&](TDialog& d) {
      step(d);
      if (d.IsRunning()) d.UserClick(kIdCancel);
    });
    return dlg.DoModal();
  }
  // Gives nullptr when the window's object is not a T, so a wrong control type shows up as a
  // failed ASSERT_NE where the caller checks the pointer before using it.
  template <class T>
  static T* Control(TDialog& d, int id) {
    return dynamic_cast<T*>(WindowObject(d.ItemWindow(id)));
  }

  TTempProgramFolder folder;
  TDat dat;
  // Built from a reference to dat, so it must stay declared after it: members are destroyed in
  // reverse order, and the scope ends before dat does.
  DatScope datScope{dat};
  TTestDialogHost host;
  TCutSettings cut;
  const TResourceSet* previousResources = nullptr;
};

// Material 1 has tools {1, 2, 3, 4} and material 4 has {8, 7, 6, 5}. The full-cut counter shows
// tools[2], so it reads 3 and then 6, and the pen counter shows tools[0], here 8. Edits made under
// material 4 must survive the switch back to material 1.
TEST_F(OutputDialogs, CutSetupLoadsEachMaterialsToolsAndShowsTheSpacingOnlyForSheetMetal) {
  cut.materialIndex = 1;
  cut.materials[1] = {{1, 2, 3, 4}, 5};
  cut.materials[4] = {{8, 7, 6, 5}, 2};
  cut.knifeSpacing = 120;
  cut.flags = 0;
  TFrontSetup setup;
  CCutSetup dlg(&setup, &cut, 1);
  const int result = RunDialog(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.Template().id, kCutSetupBackTemplateId);
    auto* material = Control<CDdlb>(d, kCutMaterial);
    auto* full = Control<CInteger>(d, kCutFull);
    auto* spacing = Control<CInteger>(d, kCutSpacing);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(spacing, nullptr);
    EXPECT_EQ(full->value, 3);
    EXPECT_FALSE(d.IsItemVisible(kCutSpacing));
    // To sheet metal: its set, and the spacing counter.
    material->Step(1);
    // Three steps up take the index from 1 to 4; a step argument of 1 counts up and 0 counts down.
    material->Step(1);
    material->Step(1);
    EXPECT_TRUE(d.IsItemVisible(kCutSpacing));
    EXPECT_TRUE(d.IsItemVisible(kCutSpacingLabel));
    EXPECT_EQ(full->value, 6);
    EXPECT_EQ(Control<CInteger>(d, kCutPen)->value, 8);
    spacing->Step(1);
    full->Step(1);
    // Back to 白纸板: set 1 again, the spacing hidden but kept.
    for (int i = 0; i < 3; ++i) material->Step(0);
    EXPECT_FALSE(d.IsItemVisible(kCutSpacing));
    EXPECT_EQ(full->value, 3);
    d.UserClick(2023);   // 号标
    d.UserClick(kIdOk);
  });
  ASSERT_EQ(result, kIdOk);
  EXPECT_EQ(dlg.cut.knifeSpacing, 121);
  EXPECT_EQ(dlg.cut.materials[4].tools[2], 7);
  EXPECT_EQ(dlg.cut.materialIndex, 1);
  // The flags began at 0 and box 2023 was the only one clicked, so exactly its bit, 0x2, is set.
  EXPECT_EQ(dlg.cut.flags, 0x2u);
  EXPECT_EQ(dlg.setup.cutFlags, setup.cutFlags) << "the front record is not the back screen's";
}

TEST_F(OutputDialogs, CutSetupOnTheFrontShowsOnlyTheBoxesAndApplyUsesWhatTheyShow) {
  TFrontSetup setup;
  // 0x29 has bits 0, 3 and 5 set, and the three boxes checked below are the ones that show them.
  // Clicking 2020 clears bit 0, which leaves 0x28.
  setup.cutFlags = 0x29;
  CCutSetup dlg(&setup, &cut, 0);
  std::vector<uint32_t> applied;
  dlg.apply = [&](const TFrontSetup& s, const TCutSettings&) { applied.push_back(s.cutFlags); };
  // The step never clicks OK: the callback has to receive the flags as the boxes show them at the
  // moment of Apply, whatever becomes of the dialog afterwards.
  RunDialog(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.Template().id, kCutSetupFrontTemplateId);
    EXPECT_FALSE(d.HasItem(kCutMaterial));
    EXPECT_EQ(d.Check(2020), 1);
    EXPECT_EQ(d.Check(2021), 1);
    EXPECT_EQ(d.Check(2025), 1);
    d.UserClick(2020);
    d.UserClick(kCutApply);
  });
  EXPECT_EQ(applied, (std::vector<uint32_t>{0x28}));
}

TEST_F(OutputDialogs, DeviceDialogKeepsDirectOutputWithoutPrintersAndTakesAPrintersPaper) {
  std::vector<CPrinterList> none;
  cut.flags |= kCutDirect;
  CMachine lone(nullptr, &cut, &none);
  RunDialog(lone, [&](TDialog& d) {
    // With an empty printer list there is nothing to switch to, so the click leaves direct output
    // checked.
    d.UserClick(kMachineDirect);
    EXPECT_EQ(d.Check(kMachineDirect), 1);
    EXPECT_FALSE(d.IsItemEnabled(kMachinePrinter));
    // A table's size is its own; the custom entry takes a typed one.
    EXPECT_EQ(d.UserSetText(kMachineWidth, "500"), 0);
    // Entry 15 is the custom size. UserSetText returns 0 for an edit that refuses typing and 1
    // once it accepts. The size is stored in hundredths of a millimetre, so 500 becomes 50000.
    d.UserSelect(kMachineModel, 15);
    EXPECT_EQ(d.UserSetText(kMachineWidth, "500"), 1);
    d.UserClick(kIdOk);
  });
  EXPECT_NE(lone.cut.flags & kCutDirect, 0u);
  EXPECT_EQ(lone.cut.customWidth, 50000.0f);

  // Printers show by their description, not their queue's code name, with their place when
  // the system knows one.
  std::vector<CPrinterList> printers = {
      {"HP_LaserJet_1020", "", 1, 210, 297, 2480, 3508, 300, 300, "HP LaserJet 1020"},
      {"B", "lp1", 0, 420, 297, 4960, 3508, 300, 300}};
  CMachine dlg(nullptr, &cut, &printers);
  RunDialog(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.ItemString(kMachinePrinter, 0), "HP LaserJet 1020");
    EXPECT_EQ(d.ItemString(kMachinePrinter, 1), "B（lp1）");
    // Direct output is still set in cut, so this click turns it off. The model then moves to entry
    // 15 and the size comes from the printer, 210 mm wide for the first one and 420 by 297 for the
    // second.
    d.UserClick(kMachineDirect);
    EXPECT_EQ(d.Selection(kMachineModel), 15);
    EXPECT_EQ(d.ItemText(kMachineWidth), "210.0毫米");
    d.UserSelect(kMachinePrinter, 1);
    EXPECT_EQ(d.ItemText(kMachineWidth), "420.0毫米");
    EXPECT_EQ(d.ItemText(kMachineHeight), "297.0毫米");
    // A printer's sheet is its paper: the size edits take no typing.
    EXPECT_EQ(d.UserFocus(kMachineWidth), 0);
    EXPECT_EQ(d.UserSetText(kMachineWidth, "500"), 0);
    EXPECT_EQ(d.UserSetText(kMachineHeight, "100"), 0);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dlg.cut.deviceIndex, 15);
  EXPECT_EQ(dlg.cut.customWidth, 42000.0f);
  EXPECT_EQ(dlg.cut.flags & kCutDirect, 0u);
  // The printer chosen is the page's printer from now on (the print command's).
  EXPECT_EQ(dlg.cut.printerIndex, 1);
}

TEST_F(OutputDialogs, DeviceDialogShowsATypedSizeAndScaleWithTheirUnitsOnLeaving) {
  std::vector<CPrinterList> none;
  cut.flags |= kCutDirect;
  cut.deviceIndex = 15;
  cut.customWidth = 50000;
  CMachine dlg(nullptr, &cut, &none);
  RunDialog(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.ItemText(kMachineWidth), "500.0毫米");
    // Focus strips the unit so that the bare number can be edited; leaving the edit parses the
    // text and shows it with the unit again.
    EXPECT_EQ(d.UserFocus(kMachineWidth), 1);
    EXPECT_EQ(d.ItemText(kMachineWidth), "500.0");
    d.UserSetText(kMachineWidth, "400");
    EXPECT_EQ(d.UserLeave(kMachineWidth), 1);
    EXPECT_EQ(d.ItemText(kMachineWidth), "400.0毫米");
    // Not a number: the size stays, and shows again.
    d.UserFocus(kMachineHeight);
    d.UserSetText(kMachineHeight, "abc");
    d.UserLeave(kMachineHeight);
    // 618.0 is the height that cut.Reset() left in place; the unreadable text must not alter it,
    // which the comparison with cut.customHeight confirms after OK.
    EXPECT_EQ(d.ItemText(kMachineHeight), "618.0毫米");
    d.UserFocus(kMachineScale);
    d.UserSetText(kMachineScale, "1:2");
    d.UserLeave(kMachineScale);
    EXPECT_EQ(d.ItemText(kMachineScale), "1:2.0");
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dlg.cut.customWidth, 40000.0f);
  EXPECT_EQ(dlg.cut.customHeight, cut.customHeight);
  EXPECT_FLOAT_EQ(dlg.cut.drawingScale, 2.0f);
}

TEST_F(OutputDialogs, DrawingScaleTexts) {
  struct Row {
    const char* text;
    float scale;
    // The scale is the right number over the left: 1:2 gives 2 and 2:1 gives 0.5. A missing left
    // side counts as 1, and 0:0 or text without a number falls back to 1. For showing, a scale
    // below 1 puts its reciprocal on the left, so 0.5 reads 2.0:1.
    const char* shown;
  } rows[] = {{"1:2", 2.0f, "1:2.0"}, {"2:1", 0.5f, "2.0:1"}, {"3", 3.0f, "1:3.0"},
              {":4", 4.0f, "1:4.0"}, {"0:0", 1.0f, "1:1"},   {"abc", 1.0f, "1:1"}};
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(CMachine::ParseScale(r.text), r.scale) << r.text;
    EXPECT_EQ(CMachine::ScaleText(CMachine::ParseScale(r.text)), r.shown) << r.text;
  }
}

TEST_F(OutputDialogs, TheTestPageOnAPrinterIsAPageOfItsPaperWithItsTexts) {
  const std::string pdf = folder.File("test.pdf");
  // A printer name of PDF: and a path sends the page to that file, which is read back below with
  // pdfinfo and pdftotext; both tools must be installed.
  std::vector<CPrinterList> printers = {{"PDF:" + pdf, "file", 1, 210, 297, 2480, 3508, 300, 300}};
  cut.flags &= ~kCutDirect;
  CMachine dlg(nullptr, &cut, &printers);
  RunDialog(dlg, [&](TDialog& d) {
    EXPECT_EQ(dynamic_cast<CMachine&>(d).OnTestPage(), 1);
    d.UserClick(kIdCancel);
  });
  const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
  // A4 in points: 210 / 25.4 * 72 is about 595.3 and 297 / 25.4 * 72 about 841.9, hence the
  // optional fraction after 595.
  EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +595(\\.[0-9]+)? x 842 pts \\(A4\\)"))) << info;
  const std::string text = CommandOutput("pdftotext '" + pdf + "' - 2>&1");
  EXPECT_NE(text.find("SIZE = 210mm, 297mm"), std::string::npos) << text;
  EXPECT_NE(text.find("SCOPE = 2480, 3508"), std::string::npos) << text;
  EXPECT_NE(text.find("RESOLUTION(dpi) = 300, 300"), std::string::npos) << text;
}

TEST_F(OutputDialogs, TheDirectTestPageGoesToThePagesOwnPortFromAWorker) {
  // The page's port word says LPT2: the rectangle goes there, not to LPT1.
  const std::string fifo = folder.File("lpt2");
  ::mkfifo(fifo.c_str(), 0600);
  // The read end is opened before anything writes. O_NONBLOCK lets this open succeed without a
  // writer, the writer's open then finds a reader and does not block, and the final read loop ends
  // instead of waiting for more.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  WriteProfileString("Ports", "LPT2", fifo);
  WriteProfileString("Ports", "LPT1", folder.File("nothing"));
  cut.flags |= kCutDirect;
  cut.portIndex = 2;
  cut.deviceIndex = 15;
  cut.customWidth = 10000;
  cut.customHeight = 5000;
  std::vector<CPrinterList> none;
  CMachine dlg(nullptr, &cut, &none);
  std::string got;
  RunDialog(dlg, [&](TDialog& d) {
    auto& m = dynamic_cast<CMachine&>(d);
    d.UserClick(kMachineTestPage);
    EXPECT_FALSE(d.IsItemEnabled(kMachineTestPage));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The step occupies the dialog's own thread, so messages are dispatched here by hand while the
    // worker runs. The deadline turns a stuck worker into a failed expectation rather than a hung
    // test.
    while (m.TestPageRunning() && std::chrono::steady_clock::now() < deadline) {
      TMsg msg;
      if (PendingCount() > 0 && PeekMsg(msg, false)) DispatchMsg(msg);
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(m.TestPageRunning());
    EXPECT_TRUE(d.IsItemEnabled(kMachineTestPage));
    char buf[512];
    ssize_t n;
    while ((n = ::read(reader, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
    d.UserClick(kIdOk);
  });
  ::close(reader);
  // The page is 100 by 50 mm and the rectangle runs to 4000 by 2000, which is 40 units per
  // millimetre. The \x03 escape ends at the I, which is not a hexadecimal digit.
  EXPECT_EQ(got, "\x03INPAPU0.00000,0.00000PD4000.00000,0.00000,4000.00000,2000.00000,0.00000,2000.00000,"
                 "0.00000,0.00000PU;ZE");
  EXPECT_TRUE(host.boxes.empty());

  // A port that does not open is named in Chinese with what stands for it here.
  cut.portIndex = 1;
  CMachine lpt1(nullptr, &cut, &none);
  // The answer is queued before the dialog runs, because the box can come up while the loop below
  // dispatches messages.
  host.AnswerMessageBox(kIdOk);
  RunDialog(lpt1, [&](TDialog& d) {
    auto& m = dynamic_cast<CMachine&>(d);
    d.UserClick(kMachineTestPage);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The wait covers the box as well as the worker, since the worker's end alone does not prove
    // that the failure has been reported.
    while ((m.TestPageRunning() || host.boxes.empty()) && std::chrono::steady_clock::now() < deadline) {
      TMsg msg;
      if (PendingCount() > 0 && PeekMsg(msg, false)) DispatchMsg(msg);
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    d.UserClick(kIdOk);
  });
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "不能打开 LPT1（" + folder.File("nothing") + "）！");
}

TEST_F(OutputDialogs, PortSchemeShowsThePageAndWritesItsSixValues) {
  cut.portIndex = 1;
  cut.stopPosition = 3;
  cut.flags |= kCutSymmetric;
  COutPort dlg;
  dlg.cut = cut;
  dlg.page = 1;
  RunDialog(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.ItemText(kPortPage), "Ⅱ");
    EXPECT_EQ(d.Check(kPortPage), 1);
    auto* stop = Control<CTxtCtrl>(d, kPortStop);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->index, 3);
    stop->Step(1);
    Control<CIntCtrl>(d, kPortIndex)->Step(1);
    // On the two-state counters a step of 0 clears the flag and a step of 1 sets it, while the
    // stop and port counters move by one: 3 to 4 and 1 to 2.
    Control<CTxtCtrl>(d, kPortSymmetric)->Step(0);
    Control<CTxtCtrl>(d, kPortCornerEnd)->Step(1);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dlg.cut.stopPosition, 4);
  EXPECT_EQ(dlg.cut.portIndex, 2);
  EXPECT_EQ(dlg.cut.flags & kCutSymmetric, 0u);
  EXPECT_NE(dlg.cut.flags & kCutCornerEnd, 0u);
}

TEST_F(OutputDialogs, OutputSelectionDefaultsAndNamesOfFourBytes) {
  CMms dlg;
  // Everything starts at zero, so whatever is set afterwards was put there by the default button.
  for (auto& set : dlg.sets) set.fill(0);
  dlg.names = {"a", "b", "c", "d", "e", "f"};
  RunDialog(dlg, [&](TDialog& d) {
    EXPECT_EQ(d.Check(2032), 0);
    d.UserClick(kMmsDefault);
    EXPECT_EQ(d.ItemText(2000), "做");
    EXPECT_EQ(d.Check(2032), 1);
    EXPECT_EQ(d.Check(2033), 0) << "set 1's 定针";
    EXPECT_EQ(d.Check(2249), 0) << "水平";
    d.UserSetText(2005, "样板样板样");
    d.UserClick(2249);
    d.UserClick(kIdOk);
  });
  std::array<std::array<int32_t, 7>, 6> expected;
  std::array<std::string, 6> names;
  CMms::Defaults(expected, names);
  // The click on 2249 turned on the last value of the first set; all other values must equal what
  // CMms::Defaults gives.
  expected[0][6] = 1;
  EXPECT_EQ(dlg.sets, expected);
  EXPECT_EQ(dlg.names[0], names[0]);
  // Five characters were typed, ten bytes in GBK. The name keeps four bytes, so the cut falls
  // between characters. Edit 2005 feeds names[5].
  EXPECT_EQ(dlg.names[5], "\xD1\xF9\xB0\xE5") << "two characters of GBK";
}

TEST_F(OutputDialogs, PrintCalibrationCountersRunFromMinus199To199) {
  CPrtCrt dlg;
  // One counter unit is 0.0001: a scale of 1.0198 shows as 198 and an offset of -0.0199 as -199.
  // The first step reaches 199 and the second has no effect, because the counter stops at its
  // limit.
  dlg.SetCalibration(1.0198f, 1.0f, 0.0f, -0.0199f);
  RunDialog(dlg, [&](TDialog& d) {
    auto* scaleX = Control<CInteger>(d, kPrtScaleX);
    ASSERT_NE(scaleX, nullptr);
    EXPECT_EQ(scaleX->value, 198);
    scaleX->Step(1);
    scaleX->Step(1);
    EXPECT_EQ(Control<CInteger>(d, kPrtOffsetY)->value, -199);
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(dlg.values, (std::array<int32_t, 4>{199, 0, 0, -199}));
}

}  // namespace
