// The main program's application object: start-up (cursors, profile, recent-file list, the
// main frame with its document and settings), the refused start, the commands of the File
// and Help menus, and the recent-file list's opening and saving.
#pragma once

#include <memory>
#include <string>

#include "document/profile.h"
#include "platform/messages.h"
#include "shell/cmdtarget.h"
#include "shell/common/korvexapp.h"
#include "shell/recentfiles.h"

class CMainFrame;

// The update rules of commands shown on one screen only (by the document's back-screen flag;
// without a document neither holds).
bool FrontScreenOnly();
bool BackScreenOnly();

class CQolmApp : public CKorvexApp, public CCmdTarget {
 public:
  CQolmApp();
  ~CQolmApp() override;

  // Start-up: cursors, profile and recent-file list, the main frame (document and settings
  // file), then Start. 1 to run the message loop; 0 when the start was refused (the frame
  // was destroyed again and wrote the settings file as at an exit).
  int InitInstance();
  // Runs the message loop until the main window is gone; then ExitInstance. Its exit code.
  int Run();
  // Dispatches one message of the loop as one command of the document (TDoc1::RunCommand):
  // memory that runs out while it is handled undoes that command and the program goes on.
  static void DispatchCommand(const TMsg& msg);
  // Deletes the frame if it still exists (its destructor writes the settings file) and
  // saves the recent-file list. The exit code, 0.
  int ExitInstance();

  // Opens a recent-file entry through the file layer (no merge): 1 and the path moved to the
  // front of the list on success; 0 and the entry removed otherwise.
  int OpenDocumentFile(const std::string& path);

  // The application's command map (File and Help menus, Exit, the recent files).
  int OnCmdMsg(int id, TCmdUI* ui) override;

  CMainFrame* MainFrame() const { return frame_.get(); }
  CRecentFileList* RecentFiles() const { return recent_.get(); }

  // Handlers.
  void OnHelp();             // 32800
  void OnAbout();            // 57664
  void OnFileNew();          // 32911: the front-screen setup dialog
  void OnFileOpen(int id);   // 57601, 32801
  void OnRevert();           // 32802
  void OnImport(int id);     // 32833, 34114, 32771 .. 32774
  void OnSave();             // 32913
  void OnSaveAs();           // 32914
  void OnCut();              // 32910
  void OnPrint();            // 32853
  void OnExit();             // 57665: the close request to the main window
  void OnScanSeries(int id); // 32778 .. 32794

  // Shows the recent-file list in the File menu ("最近文件", greyed, when it is empty); also
  // after the frame changed its menu bar.
  void UpdateRecentMenu();

 private:
  void AddRecent(const std::string& path);
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CRecentFileList> recent_;
};

// The running application, or null.
CQolmApp* QolmApp();
