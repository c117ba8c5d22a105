// The file dialog of every file command (open, save as, the imports): the platform's file
// dialog started in the command's folder, captioned with the command's menu text, with a
// row of check boxes (preview, merge, mirror x, mirror y) and, for pattern files, the
// preview panes of shell/xiepanes.h beside the file list.
//
// The file layer fills the values of io/dlgprefile_values.h with the default extension,
// the command id and the filter, presets the mirror words where it wants, runs the dialog
// with RunPreFile and reads the chosen path and the merge and mirror words afterwards.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/dlgprefile_values.h"
#include "model/file/preview.h"
#include "platform/dialogs.h"
#include "shell/xiepanes.h"

class TDC;

// The dialog's extension (template 557) and its check boxes.
inline constexpr int kPreFileTemplateId = 557;
inline constexpr int kCheckPreview = 2020;  // "预览"
inline constexpr int kCheckMerge = 2021;    // "合入"
inline constexpr int kCheckMirrorX = 2022;  // "X反相"
inline constexpr int kCheckMirrorY = 2023;  // "Y反相"

// Turning the preview on widens the dialog by kPreviewWiden pixels and moves it left by
// kPreviewShift; turning it off undoes both.
inline constexpr int kPreviewWiden = 250;
inline constexpr int kPreviewShift = 120;

// Filter rows from the "description|patterns|description|patterns||" form; a row without
// patterns is dropped.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(std::string_view filter);
// Whether a command's dialog carries the extension's check boxes (template 557).
bool CommandUsesTemplate(int commandId);
// The folder a command's dialog starts in, as a native UTF-8 path: the data, DXF, page or
// picture folder of the installed settings, the raster tracer's folder for scanned bitmaps,
// empty (the current folder) for 32801 and commands without a folder of their own, and
// also when the settings or the tracer are not installed. A missing folder inside the home
// folder is made (UseFolder).
std::string StartFolderFor(int commandId);
// The text of the command's item in the main menu without the key text after its tab;
// empty when the menu has no such item.
std::string CommandMenuText(int commandId);

// The preview setting of the profile: "Settings"/"PreviewPages" under the "Korvex" key, a
// page count read as stored; 0 when absent, and a negative value reads as 0.
inline constexpr const char* kPreviewPagesSection = "Settings";
inline constexpr const char* kPreviewPagesKey = "PreviewPages";
int PreviewPagesSetting();

class CDlgPreFile {
 public:
  // An open dialog, or a save dialog for 32914; default extension, no initial name, the
  // filter; the start folder and the must-exist rule by command id. The panes start empty
  // (version 0, no outline, empty caption, the command id); the four words are 0.
  CDlgPreFile(std::string_view defaultExt, int commandId, std::string_view filter);
  CDlgPreFile(const CDlgPreFile&) = delete;
  CDlgPreFile& operator=(const CDlgPreFile&) = delete;

  // Runs the dialog through the dialog host (OnInitDialog first). kIdOk with the chosen
  // path in PathName() and the check boxes' states in merge, mirrorX and mirrorY; kIdCancel
  // otherwise.
  int DoModal();

  // The chosen file: the full native path, its name with extension, the extension alone.
  const std::string& PathName() const { return path_; }
  std::string FileName() const;
  std::string FileExt() const;

  int merge = 0;    // check box 2021: open the pattern into the current one
  int mirrorX = 0;  // check box 2022
  int mirrorY = 0;  // check box 2023
  int shown = 0;    // 1 while the panes hold a preview
  CXieParam param;
  CXiePicture picture;

  int CommandId() const { return commandId_; }
  bool IsSave() const { return request_.save; }
  bool MustExist() const { return request_.mustExist; }
  bool UsesTemplate() const { return usesTemplate_; }
  const std::string& StartFolder() const { return request_.folder; }

  // Initialisation, before the dialog shows: 32801 becomes 57601, the caption becomes the
  // command's menu text, and the request gets its check boxes: the mirror pair for 32833,
  // preview (ticked by display flag 0x400) for 57601 and 32914 and merge for 57601; the
  // preview panes for 57601 and 32914.
  void OnInitDialog();
  // Once the dialog has opened: with the preview box shown and ticked, the window is made
  // kPreviewWiden wider, its position kept.
  void OnOpened(TFileDialogView& view);
  // Selection change: reads the preview of a selected .XIE file (any case) while display
  // flag 0x400 is on; otherwise, and for a file that cannot be read, the panes are
  // cleared. A file of no known generation shows the invalid-format mark and no outline.
  void OnFileNameChange(const std::string& path);
  // Check box handlers: 2020 sets or clears display flag 0x400, shows or hides the panes
  // and moves and widens or narrows the window; 2021 to 2023 copy their state into merge,
  // mirrorX and mirrorY.
  void OnCheck(TFileDialogView& view, int id, bool checked);
  // Paints both panes into the preview area (kPreviewAreaSize).
  void PaintPanes(TDC& dc) const;

  // The request handed to the dialog host.
  const TFileDialogRequest& Request() const { return request_; }

 private:
  void ClearPanes();
  TFileDialogRequest request_;
  int commandId_;
  bool usesTemplate_ = false;
  std::string path_;
  TXiePreview probe_;  // scratch of the last read
};
