// Document layer TDocFil: file commands and backups.
#pragma once

#include <string>

#include "tools/tdoczom.h"

class TDocFil : public TDocZom {
 public:
  TDocFil();
  ~TDocFil() override;

  // ---- file services (not built yet: each changes nothing and returns its failure value) ----
  // Slot 6: the timed and pre-grading backup copy.
  void WriteBackup() override;
  // Ctrl+arrow: the previous or next pattern file of the current folder.
  void BrowseXieFolder(int arrowKey);
  // The exports of menu 152.
  void ExportDxfPolylines();
  void ExportDxfLines();
  void ExportDatArcs();
  void ExportDatLines();
  // The File-menu import by command id.
  void OnImportFile(int commandId);
  // Save and save-as of the pattern and of the current page.
  void OnSaveXie();
  void OnSaveOut();
  void OnSaveXieAs();
  void OnSaveOutAs();
  // Opens a file by its extension (TXT, OUT on the back screen, XIE on the front); 1 on
  // success, 0 otherwise.
  int OpenFileByType(const std::string& path, int merge);
  // Opens a pattern file (merged into the current pattern when merge is set); 1 on success.
  int OpenXie(const std::string& path, int merge);
  // The open dialog with the command id; the chosen path goes into path (empty on cancel).
  // 1 when a file was opened.
  int PromptOpenFile(std::string& path, int commandId);
  // Reads the current file again; 1 with its path in path, else 0 and path unchanged.
  int RevertFile(std::string& path);
  // Writes the pattern with its reference groups and pictures; ask: confirm overwriting.
  // 1 when written.
  int SaveXie(const std::string& path, int ask);
  // ---- end file services ----
};
