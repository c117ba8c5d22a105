// Brel, the scanning tool: the application CBrelApp and its one window, the quick operation
// panel CBrelDlg "快速操作面板". The panel scans through its acquisition link, shows the last
// image, saves every scan as a numbered bitmap 1.bmp to 9.bmp in its folder (where the main
// program traces them), lists that folder's bitmaps and deletes them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/resources.h"
#include "scantool/cbmpedit.h"
#include "scantool/ctwain.h"
#include "controls/common.h"
#include "shell/common/korvexapp.h"

// Resource ids of the panel.
inline constexpr int kBrelPanelTemplate = 102;
inline constexpr int kBrelAboutTemplate = 100;
inline constexpr int kBrelAboutString = 101;
inline constexpr int kBrelIcon = 128;
inline constexpr int kBrelFolder = 2000;
inline constexpr int kBrelPreviewBox = 2020;
inline constexpr int kBrelScan = 2053;
inline constexpr int kBrelFileList = 2063;
inline constexpr int kBrelSelectScanner = 2181;
inline constexpr int kBrelCounterLabel = 2190;
inline constexpr int kBrelCounter = 2191;
inline constexpr int kBrelPreview = 2192;
inline constexpr int kBrelAbout = 16;          // the about command
inline constexpr int kCmdCloseSource = 32773;
inline constexpr const char* kBrelDefaultFolder = "D:\\pwak\\bmp\\";

// The resources of the scanning tool.
const TResourceSet& BrelResources();

// The working folder that the lines of brel.cfg give: the text after "=" of the last line
// whose part before the first "=" holds "BMPPATH", leading blanks removed, a backslash
// appended; `folder` as it was when no line says so.
std::string FolderFromConfig(const std::string& configText, const std::string& folder);

class CBrelDlg : public TDialog, public CTwain {
 public:
  CBrelDlg();
  ~CBrelDlg() override;

  int OnInitDialog() override;
  void OnCancel() override;
  int OnCommand(int id, int code) override;

  void OnScan();
  void OnSelectScanner();
  void OnSelchangeFileList();
  void OnDeleteImage();
  void OnCloseSource();
  void OnAbout();

  // The bitmaps of the working folder, sorted by name.
  std::vector<std::string> ListBitmaps() const;
  // The working folder in the native form.
  std::string NativeFolder() const;

  std::string workingFolder = kBrelDefaultFolder;   // ends in a separator
  std::string configPath;                            // brel.cfg; empty: the program folder's
  CInteger counter;
  CLabCtrl counterLabel;
  CBmpEdit preview;

 protected:
  void OnImage(std::vector<std::uint8_t> dib) override;
  void OnNoImage() override;
  void OnError(int code) override;

 private:
  class TLinkWindow;
  void FillList(const std::string& select);
  void EnableButtons();
  std::unique_ptr<TLinkWindow> link_;
};

class CBrelApp : public CKorvexApp {
 public:
  // Registers the windows, opens the panel and runs it; 0 when the program ends.
  int InitInstance();
};
