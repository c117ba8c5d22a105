#include "shell/qolmapp.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/paths.h"
#include "model/file/xie.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "resources/qolm_resources.h"
#include "shell/help.h"
#include "shell/mainframe.h"
#include "shell/setupdlg.h"

namespace {

CQolmApp* g_app = nullptr;

constexpr int kScanOneFirst = 32778;   // Alt+1 .. Alt+9: that one scan
constexpr int kScanOneLast = 32786;
constexpr int kScanRangeFirst = 32787; // Ctrl+2 .. Ctrl+9: the scans 1 to that digit
constexpr int kScanRangeLast = 32794;

TWinHandle FrameHandle() { return MainFrame() != nullptr ? MainFrame()->Handle() : 0; }

// A save killed between writing and renaming leaves its temporary, as large as the file,
// until the next save into that folder: those of the folders the program saves into (the
// program folder, the data and page folders with their backup and DXF folders, the recent
// files' folders) go at start.
void RemoveTemporariesOfKilledSaves(const std::string& programFolder, const std::vector<std::string>& recent) {
  std::vector<std::string> folders = {programFolder};
  const TDat& dat = Dat();
  for (std::string folder : {dat.folders[kFolderData], dat.folders[kFolderPage]}) {
    if (folder.empty()) continue;
    if (folder.back() != '\\' && folder.back() != '/') folder.push_back('\\');
    for (const char* sub : {"", "---\\", "DXF\\"}) folders.push_back(NativePath(folder + sub));
  }
  for (const std::string& file : recent)
    folders.push_back(std::filesystem::path(NativePath(file)).parent_path().string());
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& folder : folders) RemoveStaleSaveTemporaries(folder);
}

}  // namespace

bool FrontScreenOnly() { return Doc() != nullptr && Doc()->cur.backScreen == 0; }
bool BackScreenOnly() { return Doc() != nullptr && Doc()->cur.backScreen != 0; }

CQolmApp* QolmApp() { return g_app; }

CQolmApp::CQolmApp() { g_app = this; }

CQolmApp::~CQolmApp() {
  frame_.reset();
  if (g_app == this) g_app = nullptr;
}

int CQolmApp::InitInstance() {
  StartPlatform();
  SetResources(&QolmResources());
  // The cursors (kStartCursors) are the resource set's; the platform makes each the first
  // time it is shown.
  recent_ = std::make_unique<CRecentFileList>(ProfileInt(kProfileSection, kRecentCountKey, kRecentCountDefault));
  recent_->ReadList();
  frame_ = std::make_unique<CMainFrame>();
  if (!Start(*frame_)) {
    // A refused start shows nothing; the frame still writes the settings it read.
    frame_.reset();
    return 0;
  }
  frame_->KeepDamagedDataFilesAside();
  RemoveTemporariesOfKilledSaves(Folder(), recent_->Entries());
  UpdateRecentMenu();
  return 1;
}

int CQolmApp::Run() {
  int code = 0;
  for (;;) {
    TMsg m;
    if (!PeekMsg(m, true)) continue;
    if (m.id == MsgQuit) {
      code = static_cast<int>(m.wparam);
      break;
    }
    DispatchCommand(m);
  }
  ExitInstance();
  return code;
}

void CQolmApp::DispatchCommand(const TMsg& msg) {
  // Every command starts from one message: memory that runs out while it is handled ends
  // that command, not the program with the user's work.
  if (TDocApp* doc = Doc()) doc->RunCommand([&] { DispatchMsg(msg); });
  else DispatchMsg(msg);
}

int CQolmApp::ExitInstance() {
  frame_.reset();
  if (recent_ != nullptr) recent_->WriteList();
  return 0;
}

int CQolmApp::OpenDocumentFile(const std::string& path) {
  TDocApp* doc = Doc();
  if (doc != nullptr && doc->OpenFileByType(path, 0) != 0) {
    AddRecent(path);
    return 1;
  }
  if (recent_ != nullptr) {
    const auto& e = recent_->Entries();
    for (std::size_t i = 0; i < e.size(); ++i)
      if (e[i] == path) {
        recent_->Remove(static_cast<int>(i));
        break;
      }
    UpdateRecentMenu();
  }
  return 0;
}

void CQolmApp::AddRecent(const std::string& path) {
  if (recent_ == nullptr || path.empty()) return;
  recent_->Add(path);
  UpdateRecentMenu();
}

void CQolmApp::UpdateRecentMenu() {
  const TWinHandle frame = FrameHandle();
  if (recent_ == nullptr || frame == 0) return;
  std::vector<std::string> texts;
  for (int i = 0; i < static_cast<int>(recent_->Entries().size()); ++i) texts.push_back(recent_->MenuText(i));
  // The menu's own entry stands for an empty list.
  SetMenuCommandList(frame, kRecentFileCommandFirst, kRecentFileMax, texts,
                     MenuItemText(kMainMenu, kRecentFileCommandFirst));
}

// ---- handlers ----

void CQolmApp::OnHelp() {
  const std::string path = Folder() + "Qolm.cmt";
  CDlgHelp dlg(nullptr, path.c_str());
  dlg.DoModal(FrameHandle());
}

void CQolmApp::OnAbout() {
  CDlgAbout dlg;
  dlg.DoModal(FrameHandle());
}

void CQolmApp::OnFileNew() {
  TDocApp* doc = Doc();
  if (doc == nullptr) return;
  CNewDrw dlg(doc->front.setup);
  if (dlg.DoModal(FrameHandle()) != kIdOk) return;
  if (doc->ApplyFrontSetup(dlg.setup) != 0 && doc->cur.backScreen == 0) {
    doc->RedrawScene();
    doc->Present();
  }
}

// Only a file that opened enters the recent list.
void CQolmApp::OnFileOpen(int id) {
  std::string path;
  TDocApp* doc = Doc();
  if (doc != nullptr && doc->PromptOpenFile(path, id) != 0) AddRecent(path);
}

void CQolmApp::OnRevert() {
  std::string path;
  TDocApp* doc = Doc();
  if (doc != nullptr && doc->RevertFile(path) != 0) AddRecent(path);
}

void CQolmApp::OnImport(int id) {
  if (TDocApp* doc = Doc()) doc->OnImportFile(id);
}

void CQolmApp::OnSave() {
  TDocApp* doc = Doc();
  if (doc == nullptr) return;
  if (doc->cur.backScreen == 0) doc->OnSaveXie();
  else doc->OnSaveOut();
}

void CQolmApp::OnSaveAs() {
  TDocApp* doc = Doc();
  if (doc == nullptr) return;
  if (doc->cur.backScreen == 0) doc->OnSaveXieAs();
  else doc->OnSaveOutAs();
}

void CQolmApp::OnCut() {
  if (TDocApp* doc = Doc()) doc->OnCut();
}

void CQolmApp::OnPrint() {
  if (TDocApp* doc = Doc()) doc->OnPrint();
}

void CQolmApp::OnExit() {
  if (TWinHandle frame = FrameHandle()) SendMsg(frame, MsgClose);
}

void CQolmApp::OnScanSeries(int id) {
  TDocApp* doc = Doc();
  if (doc == nullptr) return;
  if (id >= kScanOneFirst && id <= kScanOneLast) doc->LoadScanSeries(static_cast<char>('1' + (id - kScanOneFirst)), 0);
  else if (id >= kScanRangeFirst && id <= kScanRangeLast)
    doc->LoadScanSeries(static_cast<char>('2' + (id - kScanRangeFirst)), 1);
}

// ---- the command map ----

int CQolmApp::OnCmdMsg(int id, TCmdUI* ui) {
  // Runs the action, or for an update request applies the rule (0 always, 1 front, 2 back).
  auto command = [ui](int rule, auto&& action) {
    if (ui != nullptr) ui->Enable(rule == 0 || (rule == 1 && FrontScreenOnly()) || (rule == 2 && BackScreenOnly()));
    else action();
    return 1;
  };
  if (id >= kScanOneFirst && id <= kScanRangeLast) return command(0, [&] { OnScanSeries(id); });
  if (id >= kRecentFileCommandFirst && id <= kRecentFileCommandLast) {
    const std::string* entry = recent_ != nullptr ? recent_->EntryOfCommand(id) : nullptr;
    if (ui != nullptr) {
      ui->Enable(entry != nullptr);
      return 1;
    }
    if (entry != nullptr) {
      const std::string path = *entry;
      OpenDocumentFile(path);
    }
    return 1;
  }
  TDocApp* doc = Doc();
  switch (id) {
    case 32800: return command(0, [&] { OnHelp(); });
    case kAboutCommand: return command(0, [&] { OnAbout(); });
    case 32911: return command(0, [&] { OnFileNew(); });
    case 57601:
    case 32801: return command(0, [&] { OnFileOpen(id); });
    case 32802: return command(0, [&] { OnRevert(); });
    case 32833:
    case 34114:
    case 32773: return command(1, [&] { OnImport(id); });
    case 32771:
    case 32772:
    case 32774: return command(0, [&] { OnImport(id); });
    case 32913: return command(0, [&] { OnSave(); });
    case 32914: return command(0, [&] { OnSaveAs(); });
    case 32910: return command(0, [&] { OnCut(); });
    case 32853: return command(0, [&] { OnPrint(); });
    case 34208: return command(2, [&] { if (doc) doc->ExportDxfPolylines(); });
    case 34209: return command(2, [&] { if (doc) doc->ExportDxfLines(); });
    case 34210: return command(1, [&] { if (doc) doc->ExportDatArcs(); });
    case 34211: return command(2, [&] { if (doc) doc->ExportDatLines(); });
    case 57665: return command(0, [&] { OnExit(); });
    default: return 0;
  }
}
