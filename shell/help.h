// The Help menu's dialogs: the help text dialog CDlgHelp (a GBK text file shown read-only,
// printable) and the About box CDlgAbout with its web link CStaticLink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "io/help_values.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/windows.h"

// Commands that open them.
inline constexpr int kCmdHelpText = 32800;
inline constexpr int kCmdAbout = 57664;

// The help text dialog (template 102).
class CDlgHelp : public TDialog, public THelpValues {
 public:
  // Title (UTF-8) or null for the template's caption "操作指导"; the file path (native)
  // or null.
  CDlgHelp(const char* title, const char* path);
  explicit CDlgHelp(const THelpValues& values);

  int OnInitDialog() override;
  int OnCommand(int id, int code) override;
  // The print button: the text on the document's first printer, as many pages as it takes
  // (nothing without a document or a printer, or when the printer cannot be opened). 1 when
  // printed.
  int Print();

  // The file's lines (GBK, CRLF or LF) as the edit shows them: each line converted to
  // UTF-8 and followed by one line feed. A file that cannot be opened gives "".
  static std::string ReadHelpFile(const std::string& path);
  // Lays the text out one line under another in 10-point type inside a margin of the page,
  // wrapping lines wider than the page. When a page is full, newPage (if given) starts the
  // next one on the same dc; without it, or when it returns 0, the rest is left out.
  // Returns the number of lines drawn.
  static int LayOutText(TDC& dc, TSizeI page, int dpi, std::string_view utf8,
                        const std::function<int()>& newPage = {});

  int printerIndex = 0;
};

// The About box's web link: the address in blue, purple once visited, underlined.
class CStaticLink : public TWindow {
 public:
  CStaticLink();   // target: the web address setting
  ~CStaticLink() override = default;

  // Opens the target in the browser: only an http or https address is handed on; a refused
  // or failed open beeps and leaves the link not visited. 1 when opened.
  int Open();
  void Paint(TDC& dc);

  int visited = 0;
  int cursorId = 0;
  std::string target;
  TColour unvisitedColour = MakeColour(0, 0, 255);
  TColour visitedColour = MakeColour(128, 0, 128);

  // What opens an address (tests put in their own); the default asks the desktop.
  using TOpener = std::function<int(const std::string& url)>;
  static TOpener SetOpener(TOpener opener);

 protected:
  std::int64_t OnMessage(const TMsg& msg) override;
};

// 1 when the text is an http:// or https:// address with a host and no spaces or control
// characters.
int IsWebAddress(std::string_view url);
// The address of the About box's link: profile "Settings"/"HomePage", else our default.
std::string AboutAddress();
inline constexpr const char* kDefaultAboutAddress = "https://qolm.example.org/";

// The About box's picture: bitmap 150 when the program has it, else our own drawing.
class CAboutLogo : public TWindow {
 public:
  void Paint();
 protected:
  std::int64_t OnMessage(const TMsg& msg) override;
};

// The About box (template 101). The visited colour shows at the link's next repaint.
class CDlgAbout : public TDialog {
 public:
  CDlgAbout();
  int OnInitDialog() override;

  std::string build;   // "Build 03102" after initialisation
  CStaticLink link;
  CAboutLogo logo;
};
