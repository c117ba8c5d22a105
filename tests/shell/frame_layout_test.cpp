// The main frame's children at the sizes of common screens: the tool panel's buttons stay
// inside the panel, clear of the logo and of each other, whatever size the window manager
// gives the maximised frame after it was created.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "document/globals.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "shell/cmrk.h"
#include "shell/mainframe.h"
#include "shell/qolmapp.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// The fakes are members, so they are in place before SetUp starts the application and stay until
// after TearDown has destroyed it.
class FrameScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied into a string at once, because the setenv below may invalidate the
    // pointer that getenv returned.
    hadRuntime_ = old != nullptr;
    if (hadRuntime_) oldRuntime_ = old;
    setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
    oldResources_ = &Resources();
    StartPlatform();
    // Messages left in the queue by an earlier test must not reach the new application.
    Drain();
    app_ = std::make_unique<CQolmApp>();
    ASSERT_EQ(app_->InitInstance(), 1);
    Pump();
  }
  void TearDown() override {
    // The application goes first, while its runtime folder is still set; what it posted on its way
    // out is then thrown away.
    app_.reset();
    Drain();
    if (hadRuntime_) setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    SetResources(oldResources_);
  }
  CMainFrame& Frame() { return *app_->MainFrame(); }

  // Dispatches every waiting message except the About command posted at start.
  static void Pump() {
    // Dispatching can give rise to new platform events, so there are further rounds to collect
    // them, with a fixed number so that the loop ends.
    for (int i = 0; i < 3; ++i) {
      PumpPlatformEvents();
      TMsg m;
      while (PeekMsg(m, false)) {
        // The command number is in the low 16 bits of wparam. Taking the message without
        // dispatching it keeps the About box from opening in the middle of a test.
        if (m.id == MsgCommand && (m.wparam & 0xFFFF) == static_cast<unsigned>(kAboutCommand)) continue;
        if (m.id == MsgQuit) continue;
        DispatchMsg(m);
      }
    }
  }
  static void Drain() {
    TMsg m;
    while (PeekMsg(m, false)) {
    }
  }

  TTempProgramFolder folder_;
  TTestDialogHost dialogs_;
  TToneRecorder tones_;
  std::unique_ptr<CQolmApp> app_;

 private:
  bool hadRuntime_ = false;
  std::string oldRuntime_;
  const TResourceSet* oldResources_ = nullptr;
};

// Edges that only touch do not count: with a.right = 10 and b.left = 10 the test 10 < 10 fails, so
// neighbours may share a border.
bool Overlap(const TRectI& a, const TRectI& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Inside(const TRectI& inner, const TRectI& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

TEST_F(FrameScreens, ToolButtonsFitThePanelAtCommonScreenSizes) {
  struct Screen {
    int w, h;
  } screens[] = {{1920, 1080}, {1280, 1024}, {1024, 768}, {800, 600}};
  for (const Screen& s : screens) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    // One frame goes through all the sizes, so each layout starts from what the one before left.
    MoveWin(Frame().Handle(), TRectI{0, 0, s.w, s.h});
    Pump();
    CMrk& panel = Frame().ToolPanel();
    const TRectI panelRect = WindowScreenRect(panel.Handle());
    const TPointI origin = ClientToScreen(panel.Handle(), TPointI{0, 0});
    // kLogoRect is relative to the panel's client area; it is moved to screen coordinates to
    // compare with the window rectangles.
    const TRectI logo{origin.x + kLogoRect.left, origin.y + kLogoRect.top, origin.x + kLogoRect.right,
                      origin.y + kLogoRect.bottom};
    const TRectI others[] = {WindowScreenRect(Frame().Canvas().Handle()),
                             WindowScreenRect(Frame().BottomStrip().Handle()),
                             WindowScreenRect(Frame().ParameterWindow().Handle()), logo};
    const int h = ClientRect(panel.Handle()).Height();
    // The lowest row sits at the panel's bottom, as the table places it.
    EXPECT_EQ(WindowScreenRect(panel.Button(4).Handle()).bottom, panelRect.bottom - 4);
    // The buttons from 10 on exist only while the client height is above kToolPanelShortHeight, so
    // resizing has to add or remove them.
    for (int i = 10; i < kToolButtonCount; ++i) EXPECT_EQ(panel.HasButton(i), h > kToolPanelShortHeight) << i;
    for (int i = 0; i < kToolButtonCount; ++i) {
      if (!panel.HasButton(i)) continue;
      const TRectI b = WindowScreenRect(panel.Button(i).Handle());
      EXPECT_TRUE(Inside(b, panelRect)) << i;
      for (const TRectI& o : others) EXPECT_FALSE(Overlap(b, o)) << i;
      // Starting at i + 1 compares each pair once and never a button with itself.
      for (int j = i + 1; j < kToolButtonCount; ++j)
        if (panel.HasButton(j)) {
          EXPECT_FALSE(Overlap(b, WindowScreenRect(panel.Button(j).Handle()))) << i << " " << j;
        }
    }
  }
}

}  // namespace
