#include "io/tdocfil.h"

TDocFil::TDocFil() = default;
TDocFil::~TDocFil() = default;

void TDocFil::WriteBackup() {}
void TDocFil::BrowseXieFolder(int) {}
void TDocFil::ExportDxfPolylines() {}
void TDocFil::ExportDxfLines() {}
void TDocFil::ExportDatArcs() {}
void TDocFil::ExportDatLines() {}
void TDocFil::OnImportFile(int) {}
void TDocFil::OnSaveXie() {}
void TDocFil::OnSaveOut() {}
void TDocFil::OnSaveXieAs() {}
void TDocFil::OnSaveOutAs() {}
int TDocFil::OpenFileByType(const std::string&, int) { return 0; }
int TDocFil::OpenXie(const std::string&, int) { return 0; }
int TDocFil::PromptOpenFile(std::string& path, int) {
  path.clear();
  return 0;
}
int TDocFil::RevertFile(std::string&) { return 0; }
int TDocFil::SaveXie(const std::string&, int) { return 0; }
