// A test that starts the whole program. Each start gets its own program folder, profile and
// runtime folder (where the single-copy lock lives), so that tests never meet a real running
// copy or each other; dialogs run in memory. Start builds the program; the fixture ends it
// and puts the environment and the resources back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tools/tdocapp.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "shell/common/korvexapp.h"
#include "shell/mainframe.h"
#include "shell/qolmapp.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

class TAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadRuntime_ = old != nullptr;
    if (hadRuntime_) oldRuntime_ = old;
    setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
    oldResources_ = &Resources();
    StartPlatform();
    Drain();
  }
  void TearDown() override {
    app_.reset();
    Drain();
    if (hadRuntime_) setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    SetResources(oldResources_);
  }

  // Starts the program; the frame and its document exist when it returns 1.
  int Start() {
    app_ = std::make_unique<CQolmApp>();
    return app_->InitInstance();
  }
  CMainFrame& Frame() { return *app_->MainFrame(); }
  TDocApp& Document() { return *Frame().Document(); }
  // Dispatches every waiting message as the main loop does, except the About command
  // posted at start.
  static void Pump() {
    PumpPlatformEvents();
    TMsg m;
    while (PeekMsg(m, false)) {
      if (m.id == MsgCommand && (m.wparam & 0xFFFF) == static_cast<unsigned>(kAboutCommand)) continue;
      if (m.id == MsgQuit) continue;
      CQolmApp::DispatchCommand(m);
    }
  }
  // Drops every waiting message.
  static void Drain() {
    TMsg m;
    while (PeekMsg(m, false)) {
    }
  }

  TTempProgramFolder folder_;
  TTestDialogHost dialogs_;
  std::unique_ptr<CQolmApp> app_;

 private:
  bool hadRuntime_ = false;
  std::string oldRuntime_;
  const TResourceSet* oldResources_ = nullptr;
};
