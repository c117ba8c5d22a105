#include "shell/common/korvexapp.h"

#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "shell/common/korvexwnd.h"

namespace {

int g_ntFlag = 0;

// System colours of the classes' backgrounds.
constexpr TColour kWindowColour = 0xFFFFFF;
constexpr TColour kButtonFaceColour = 0xD8E9EC;
constexpr TColour kWorkspaceColour = 0xABABAB;

TWindowClass Class(const char* name, std::uint32_t traits, int cursorId, bool background, TColour colour) {
  TWindowClass c;
  c.name = name;
  c.traits = traits;
  c.cursorId = cursorId;
  c.hasBackground = background;
  if (background) c.background = colour;
  return c;
}

// Registers a class unless one of that name exists already (a second start in one process).
int Register(const TWindowClass& cls) {
  if (FindWindowClass(cls.name) != nullptr) return 1;
  return RegisterWindowClass(cls);
}

}  // namespace

int NtFlag() { return g_ntFlag; }

int ScreenLargeEnough(TSizeI screen) {
  return screen.cx >= kMinScreenWidth && screen.cy >= kMinScreenHeight ? 1 : 0;
}

CKorvexApp::CKorvexApp() : folder_(ProgramFolder()) {}
CKorvexApp::~CKorvexApp() = default;

int CKorvexApp::RegisterClasses() {
  // The canvas sets its cursor itself; every other class shows the arrow.
  const TWindowClass classes[] = {
      Class("TRDG", 0, -1, false, 0),
      Class("TPRM", 0, 0, true, kWindowColour),
      Class("TMRK", 0, 0, true, kWindowColour),
      Class("TMRK1", 0, 0, true, kButtonFaceColour),
      Class("TPTN", ClassDoubleClicks, 0, false, 0),
      Class("TDIALOG", 0, 0, true, 0xFFFFFF),
      Class("TBTN", 0, 0, false, 0),
      Class("TCOLOR", ClassDoubleClicks, 0, false, 0),
      Class("THSPANE", ClassDoubleClicks, 0, true, kWindowColour),
  };
  for (const TWindowClass& c : classes)
    if (!Register(c)) return 0;
  return 1;
}

TRectI CKorvexApp::StartScreen() { return ScreenRectAt(CursorPos()); }

int CKorvexApp::Start(CKorvexWnd& frame) {
  StartPlatform();
  // Another copy: a main window in this process, or the lock held by another process.
  if (FindTopLevel(kMainWindowClass) != 0) return 0;
  auto lock = std::make_unique<TSingleCopyLock>(kMainWindowClass);
  if (!lock->Acquired()) return 0;
  const TRectI screen = StartScreen();
  if (!ScreenLargeEnough(TSizeI{screen.Width(), screen.Height()})) return 0;
  if (!RegisterClasses()) return 0;
  TWindowClass main = Class(kMainWindowClass, 0, -1, true, kWorkspaceColour);
  main.iconId = kMainIcon;
  if (!Register(main)) return 0;
  g_ntFlag = 1;
  if (!frame.CreateFrame(kMainWindowClass, kMainWindowTitle, WinFrame | WinMaximised, screen, kMainMenu))
    return 0;
  SetWindowAccelerators(frame.Handle(), kMainAccelerators);
  ShowWin(frame.Handle(), true);
  UpdateWin(frame.Handle());
  // The About box opens at every start, as soon as the loop runs.
  PostMsg(frame.Handle(), MsgCommand, static_cast<std::uint64_t>(kAboutCommand), 0);
  lock_ = std::move(lock);
  return 1;
}
