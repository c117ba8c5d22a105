// What the dialog fixtures share: the platform, the program's resources, the settings and the
// test dialog host, and a run of one dialog with a scripted step.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string_view>

#include "document/globals.h"
#include "document/tdat.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

// Registers a plain window class for each name that is not registered already.
inline void RegisterPlainClasses(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (FindWindowClass(name) == nullptr) {
      TWindowClass c;
      c.name = name;
      RegisterWindowClass(c);
    }
}

// The width a text takes in that font of the dialogs' face (宋体).
inline int TextWidth(std::string_view text, int height) {
  TRecordingDC measure(10, 10);
  measure.dc.SelectFont(TFontDesc{"宋体", height});
  return measure.dc.TextExtent(text).cx;
}
// A title bar shows a caption whole when the dialog is as wide as the caption in a title
// font (16 pixels) and the bar's buttons and margins (100 pixels).
inline int TitleBarWidth(std::string_view caption) { return TextWidth(caption, 16) + 100; }

class TDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    previousResources = SetResources(&QolmResources());
  }
  void TearDown() override { SetResources(previousResources); }

  // Runs the dialog with the step; a dialog the step leaves open ends with Cancel. The result.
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
