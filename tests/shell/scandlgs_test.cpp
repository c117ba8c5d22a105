// The scan-input settings dialogs through the test host: what each shows of the tracer,
// the smoother and the settings, what 缺省 and OK store, and that Cancel stores nothing.
#include "dialogs/scandlgs.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/smooth.h"
#include "document/tvector.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "resources/scandialogs.h"
#include "controls/controls.h"
#include "shell/cstb.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// Makes the given key state the current one by posting an empty message that carries it and taking
// messages until one with that state arrives. Messages met on the way are dispatched; the matching
// one is only taken out. An empty queue also ends the loop.
void HoldKeys(std::uint32_t keys) {
  TMsg m;
  m.keyState = keys;
  m.id = MsgNone;
  PostRecord(m);
  TMsg got;
  while (PeekMsg(got, false) && got.keyState != keys) DispatchMsg(got);
}

// The tracer, the settings and the smoother are reached through globals, so the fixture installs
// its own for each test. The scopes stand after the objects they refer to and are destroyed before
// them.
class ScanDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    previousResources = SetResources(&QolmResources());
    // Window classes stay registered from one test to the next, so the class is added just once.
    if (FindWindowClass(kScanControlClass) == nullptr) {
      TWindowClass c;
      c.name = kScanControlClass;
      RegisterWindowClass(c);
    }
    vector.SetDefaults();
    HoldKeys(0);
  }
  void TearDown() override {
    // A Ctrl key left held would change which defaults or which dialog the next test gets.
    HoldKeys(0);
    SetResources(previousResources);
  }

  // Registers the step, runs the dialog and cancels it if the step left it open, since DoModal
  // would not return otherwise.
  int Run(TDialog& dlg, const std::function<void(TDialog&)>& step) {
    host.OnNextDialog([&](TDialog& d) {
      step(d);
      if (d.IsRunning()) d.UserClick(kIdCancel);
    });
    return dlg.DoModal();
  }
  // Goes from the item's id to its window and on to the object behind it. The result is null if
  // that object is of another type.
  template <class T>
  static T* Control(TDialog& d, int id) {
    return dynamic_cast<T*>(WindowObject(d.ItemWindow(id)));
  }
  // Relies on the ten field ids being consecutive and in the order of the expected texts.
  static std::vector<std::string> AdvTexts(TDialog& d) {
    std::vector<std::string> out;
    for (int id = kAdvMinRun; id <= kAdvStitchSize; ++id) out.push_back(d.ItemText(id));
    return out;
  }

  TDat dat;
  DatScope datScope{dat};
  TVector vector;
  VectorScope vectorScope{vector};
  SmootherScope smootherScope;
  TTestDialogHost host;
  const TResourceSet* previousResources = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(ScanDialogs, DefaultsOfTheTracingParametersByCtrl) {
  CDlgAdv dlg;
  EXPECT_EQ(Run(dlg, [](TDialog& d) {
              EXPECT_EQ(d.Caption(), "矢量化参数");
              EXPECT_EQ(AdvTexts(d), (Texts{"10", "100", "5.00", "0.15", "0.20", "0.50", "1.50", "0.94", "2.20", "2.00"}));
              d.UserSetText(kAdvMaxStep, "7");
              // With Ctrl held the button fills in a second set of defaults, which differs from
              // the first in the last five fields. The key state must be set before the click,
              // because the click is what reads it.
              HoldKeys(KeyStateCtrl);
              d.UserClick(kScanDefaultButton);
              EXPECT_EQ(AdvTexts(d), (Texts{"10", "100", "5.00", "0.15", "0.20", "0.30", "1.10", "1.20", "2.09", "1.00"}));
              HoldKeys(0);
              d.UserClick(kScanDefaultButton);
              EXPECT_EQ(AdvTexts(d), (Texts{"10", "100", "5.00", "0.15", "0.20", "0.50", "1.50", "0.94", "2.20", "2.00"}));
              d.UserClick(kIdCancel);
            }),
            kIdCancel);
  EXPECT_EQ(vector.params, TTraceParams{}) << "Cancel stores nothing";
}

TEST_F(ScanDialogs, TracingParametersAreStoredScaledAndLettersReadAsZero) {
  CDlgAdv dlg;
  Run(dlg, [](TDialog& d) {
    // Letters give 0. Lengths are stored times 100, so 6.5 becomes 650, but the turn of 1.1 is
    // stored unscaled. The near-zero field goes to the smoother and not to the tracer: 0.4 becomes
    // 40.
    d.UserSetText(kAdvMinRun, "abc");
    d.UserSetText(kAdvMaxStep, "6.5");
    d.UserSetText(kAdvNearZero, "0.4");
    d.UserSetText(kAdvMinTurn, "1.1");
    d.UserClick(kIdOk);
  });
  EXPECT_EQ(vector.params.minStitchRun, 0);
  EXPECT_FLOAT_EQ(vector.params.maxStep, 650.0f);
  EXPECT_FLOAT_EQ(vector.params.minTurn, 1.1f);
  EXPECT_EQ(vector.params.minPartPixels, 100);
  EXPECT_FLOAT_EQ(Smoother().pointTolerance, 40.0f);
}

TEST_F(ScanDialogs, ArcDeviationsThroughTheStatusBarCommand) {
  Smoother().arcTolerance = 12.0f;
  Smoother().collinearTolerance = 1.0f;
  // The command opens the arc dialog when Ctrl is held and the scan settings otherwise, so the key
  // must be down before OnCommand.
  HoldKeys(KeyStateCtrl);
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Caption(), "圆弧化参数");
    EXPECT_EQ(d.ItemText(kArcDeviation), "0.12");
    EXPECT_EQ(d.ItemText(kLineDeviation), "0.01");
    d.UserSetText(kArcDeviation, "0.3");
    d.UserClick(kIdOk);
  });
  CStb bar;
  // OnCommand runs the dialog modally, so the step above had to be registered first.
  bar.OnCommand(kCmdAdvanced);
  EXPECT_FLOAT_EQ(Smoother().arcTolerance, 30.0f);
  // The line deviation was not edited and must survive being shown as 0.01 and read back.
  EXPECT_FLOAT_EQ(Smoother().collinearTolerance, 1.0f);
}

TEST_F(ScanDialogs, ScanSettingsShowAndStoreThroughTheStatusBarCommand) {
  // The corrections are shown in ten-thousandths. A scale counts from 1, so 1.0012 reads 12, while
  // the skew counts from 0, so -0.0005 reads -5.
  vector.sx = 1.0012f;
  vector.ky = -0.0005f;
  // The list position is not the mode itself: mode 1 is shown at position 2.
  vector.mode = 1;
  vector.resolution = 300;
  dat.dxfUnit = 7;   // no such unit: shown as the first
  dat.optionFlags |= kOptCorrectDxf;
  Smoother().deviation = 3;
  Smoother().maxChord = 40;
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Caption(), "高级");
    EXPECT_EQ(Control<CInteger>(d, kScanCorrection0)->value, 12);
    EXPECT_EQ(Control<CInteger>(d, kScanCorrection0 + 3)->value, -5);
    EXPECT_EQ(d.ItemText(kScanResolution), "300");
    EXPECT_EQ(d.ItemText(kScanStitchSize), "2.0");
    EXPECT_EQ(d.Check(kScanCorrectDxf), 1);
    EXPECT_EQ(Control<CTxtCtrl>(d, kScanMode)->index, 2) << "单线";
    EXPECT_EQ(Control<CTxtCtrl>(d, kScanImportUnit)->index, 0) << "毫米";
    EXPECT_EQ(Control<CIntCtrl>(d, kScanSmallDeviation)->value, 15);
    EXPECT_EQ(Control<CIntCtrl>(d, kScanCurveChord)->value, 40);
    // One step is one ten-thousandth, which takes sy from 1 to 1.0001.
    Control<CInteger>(d, kScanCorrection0 + 1)->Step(1);
    Control<CTxtCtrl>(d, kScanMode)->Step(0);   // back to 双线
    Control<CIntCtrl>(d, kScanMinRun)->Step(1);
    Control<CIntCtrl>(d, kScanCurveDeviation)->Step(1);
    d.UserClick(kScanCorrectDxf);
    d.UserSetText(kScanResolution, "250");
    d.UserSetText(kScanStitchSize, "1.5");
    d.UserClick(kIdOk);
  });
  CStb bar;
  bar.OnCommand(kCmdAdvanced);
  EXPECT_FLOAT_EQ(vector.sx, 1.0012f);
  EXPECT_FLOAT_EQ(vector.sy, 1.0001f);
  EXPECT_FLOAT_EQ(vector.ky, -0.0005f);
  EXPECT_EQ(vector.mode, 2);
  EXPECT_EQ(vector.resolution, 250);
  EXPECT_EQ(vector.params.minStitchRun, 11);
  EXPECT_FLOAT_EQ(vector.params.maxStitchSize, 150.0f);
  EXPECT_FLOAT_EQ(vector.params.smallDeviation, 15.0f);
  // The unknown unit was shown as the first entry, and OK stores what is shown, so 7 becomes 0
  // without the user touching the list.
  EXPECT_EQ(dat.dxfUnit, 0);
  EXPECT_FALSE(dat.HasOption(kOptCorrectDxf));
  EXPECT_EQ(Smoother().deviation, 4);
  EXPECT_EQ(Smoother().maxChord, 40);
}

TEST_F(ScanDialogs, ScanDefaultsAndCentimetresAndCancel) {
  dat.displayUnit = 1;
  vector.sx = 1.5f;
  vector.params.minStitchRun = 40;
  CDlgScan dlg;
  // The constructor already reads the tracer, before the dialog is run: (1.5 - 1) * 10000 is 5000.
  EXPECT_EQ(dlg.scaleX, 5000);
  Run(dlg, [](TDialog& d) {
    // The default size of 200 units is 2 mm, which is 0.2 in centimetres.
    EXPECT_EQ(d.ItemText(kScanStitchSize), "0.2");
    // Moved away from its default first, so that the 20 found below proves the button reset it.
    Control<CIntCtrl>(d, kScanLargeDeviation)->value = 60;
    d.UserClick(kScanDefaultButton);
    EXPECT_EQ(Control<CInteger>(d, kScanCorrection0)->value, 0);
    EXPECT_EQ(Control<CIntCtrl>(d, kScanMinRun)->value, 10);
    EXPECT_EQ(Control<CIntCtrl>(d, kScanLargeDeviation)->value, 20);
    EXPECT_EQ(d.ItemText(kScanStitchSize), "0.2");
    d.UserSetText(kScanStitchSize, "0.3");
    d.UserClick(kIdCancel);
  });
  EXPECT_EQ(vector.params.minStitchRun, 40) << "Cancel stores nothing";
  EXPECT_FLOAT_EQ(vector.params.maxStitchSize, 200.0f);
  CDlgScan again;
  Run(again, [](TDialog& d) {
    // In centimetres the typed value is multiplied by 1000 instead of 100, so 0.3 gives 300.
    d.UserSetText(kScanStitchSize, "0.3");
    d.UserClick(kIdOk);
  });
  EXPECT_FLOAT_EQ(vector.params.maxStitchSize, 300.0f);
}

}  // namespace
