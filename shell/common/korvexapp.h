// The maker's application base: the program folder, the NT flag, the window classes of the
// program's own windows and the start of the main window with its refusal rules (one copy
// per user session, a screen of at least 800 by 600 pixels). The scanning tool uses the
// constructor and RegisterClasses only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/system.h"
#include "platform/types.h"

class CKorvexWnd;

// The identity of a running copy: the main window's class, also the single-copy lock's name.
inline constexpr const char* kMainWindowClass = "TQOLMWND";
inline constexpr const char* kMainWindowTitle = "vudorar";
inline constexpr int kMainMenu = 131;
inline constexpr int kMainAccelerators = 131;
inline constexpr int kMainIcon = 131;
inline constexpr int kAboutCommand = 57664;
inline constexpr int kMinScreenWidth = 800;
inline constexpr int kMinScreenHeight = 600;

// The cursors loaded at start, in order: the arrow, then the program's cursor resources
// (514 is the busy cursor).
inline constexpr std::array<int, 10> kStartCursors = {0, 514, 515, 509, 512, 513, 510, 508, 511, 516};

// 1 on the NT platform (always here: tones use the system's sound, not the PC speaker).
int NtFlag();

// 1 when a screen of this size runs the program (at least 800 by 600).
int ScreenLargeEnough(TSizeI screen);

class CKorvexApp {
 public:
  // Stores the program folder (with its trailing separator).
  CKorvexApp();
  virtual ~CKorvexApp();
  CKorvexApp(const CKorvexApp&) = delete;
  CKorvexApp& operator=(const CKorvexApp&) = delete;

  // The program folder as the constructor found it.
  const std::string& Folder() const { return folder_; }

  // Registers the nine window classes of the program's windows in order: "TRDG", "TPRM",
  // "TMRK", "TMRK1", "TPTN", "TDIALOG", "TBTN", "TCOLOR", "THSPANE". A class that is
  // already registered counts as registered. 1 when all are, 0 at the first failure.
  static int RegisterClasses();

  // Starts the main window `frame` (its object exists): 0 (refused, nothing shown) when
  // another copy runs (the single-copy lock "TQOLMWND" is held elsewhere or a window of
  // that class exists here) or the screen the window opens on is smaller than 800 by 600,
  // or a class cannot be registered or the window not created. Otherwise the window is
  // created maximised on that screen with its menu and accelerators, titled "vudorar",
  // shown, and the About command is posted to it; 1.
  int Start(CKorvexWnd& frame);

  // The screen the main window opens on: the one under the cursor.
  static TRectI StartScreen();

 private:
  std::string folder_;
  std::unique_ptr<TSingleCopyLock> lock_;
};
