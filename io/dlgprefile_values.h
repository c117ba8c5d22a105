// What the file commands ask of the file dialog (shell/dlgprefile.h): the commands that ask
// for a file, the dialog's default extension, command id and filter, the merge and mirror
// words it presets and hands back, and the chosen path. RunPreFile, defined with the
// dialog, runs it.
#pragma once

#include <string>
#include <string_view>

#include "platform/dialogs.h"

// The commands that ask for a file.
inline constexpr int kCmdFileOpen = 57601;
inline constexpr int kCmdFileOpenHere = 32801;  // Ctrl+F3: open from the current folder
inline constexpr int kCmdFileSaveAs = 32914;
inline constexpr int kCmdImportDxf = 32771;
inline constexpr int kCmdImportHpgl = 32772;
inline constexpr int kCmdImportUsm3 = 32773;
inline constexpr int kCmdImportWireCut = 32774;
inline constexpr int kCmdScanInput = 32833;
inline constexpr int kCmdInsertPicture = 34114;

struct TPreFileValues {
  // An open dialog, or a save dialog for 32914, with the default extension and the filter
  // ("description|patterns|...||"); the start folder and the must-exist rule by command id.
  TPreFileValues(std::string_view defaultExt, int commandId, std::string_view filter)
      : defaultExt(defaultExt), commandId(commandId), filter(filter) {}

  // The chosen file: the full native path.
  const std::string& PathName() const { return path; }

  std::string defaultExt;
  int commandId;
  std::string filter;
  int merge = 0;    // check box "合入": open the pattern into the current one
  int mirrorX = 0;  // check box "X反相"
  int mirrorY = 0;  // check box "Y反相"
  std::string path;
};
// kIdOk with the chosen path and the check boxes' states in values, kIdCancel otherwise.
int RunPreFile(TPreFileValues& values);
