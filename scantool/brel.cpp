/*
 * Runs the scanning panel: it works out the folder, lists its bitmaps, acquires images through the
 * inherited TWAIN link and saves them under the counter's number. The hidden link window offers
 * each message to the TWAIN side first, then handles two posted commands, closing the source and
 * deleting an image. OnScan starts an acquisition; OnImage and OnNoImage take its outcome, and
 * both post the close command. The list, its selection and the preview are brought into step after
 * a save or a delete.
 */
#include "scantool/brel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "geometry/paths.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/scanner.h"
#include "platform/system.h"
#include "platform/windows.h"

namespace {

constexpr const char* kCaption = "Brel";
constexpr const char* kLinkClass = "TBRELLINK";

// Whether loading the source manager was tried in this process: 0 not yet, 1 it worked,
// 2 it failed.
int g_loadTried = 0;

// Five characters is the shortest match, as in "a.bmp"; a bare ".bmp" fails. Names with a
// separator are refused, so a name joined to the folder does not lead into a subfolder. Both
// listing and deleting rely on this test.
bool IsBitmapName(const std::string& name) {
  if (name.size() < 5 || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
    return false;
  std::string ext = name.substr(name.size() - 4);
  // The unsigned char parameter matters: tolower is undefined for the negative values that a plain
  // char can give for non-ASCII bytes.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".bmp";
}

// Removes blanks and tabs in front but just line ends behind, so blanks at the end stay part of
// the value. The carriage return is there to remove because the configuration is read in binary
// mode.
std::string Trimmed(const std::string& s) {
  std::size_t a = 0;
  while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
  std::size_t b = s.size();
  while (b > a && (s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return s.substr(a, b - a);
}

}  // namespace

std::string FolderFromConfig(const std::string& configText, const std::string& folder) {
  std::string result = folder;
  std::istringstream in(configText);
  std::string line;
  // There is no early exit, so a later line overrides an earlier one: BMPPATH=D:\a followed by
  // BMPPATH=D:\b gives D:\b with a backslash appended.
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || line.substr(0, eq).find("BMPPATH") == std::string::npos) continue;
    result = Trimmed(line.substr(eq + 1)) + "\\";
  }
  return result;
}

// A hidden window that takes the link's messages first (the source's events come to it)
// and the commands the panel posts to itself.
class CBrelDlg::TLinkWindow : public TWindow {
 public:
  explicit TLinkWindow(CBrelDlg& panel) : panel_(panel) {}
  // The TWAIN side has to see a message before the commands do. The command id is the low 16 bits
  // of wparam; kCmdCloseSource, 32773 or 0x8005, still fits.
  std::int64_t OnMessage(const TMsg& msg) override {
    if (panel_.ProcessMessage(msg)) return 0;
    if (msg.id == MsgCommand) {
      const int id = static_cast<int>(msg.wparam & 0xFFFF);
      if (id == kCmdCloseSource) panel_.OnCloseSource();
      else if (id == kCmdDeleteImage) panel_.OnDeleteImage();
      return 0;
    }
    return DefaultHandling(msg);
  }

 private:
  CBrelDlg& panel_;
};

// The link window just stores the reference here; its real window is created in OnInitDialog.
CBrelDlg::CBrelDlg() : TDialog(kBrelPanelTemplate), link_(std::make_unique<TLinkWindow>(*this)) {}

// Runs while link_ still exists, since members are destroyed after this body. The source manager
// was opened with that window's handle, so the order matters.
CBrelDlg::~CBrelDlg() { DropToState(1); }

// Ends in a slash so that callers can append a bare file name; an empty path stays empty.
std::string CBrelDlg::NativeFolder() const {
  std::string f = NativePath(workingFolder);
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

int CBrelDlg::OnInitDialog() {
  if (FindWindowClass(kLinkClass) == nullptr) {
    TWindowClass cls;
    cls.name = kLinkClass;
    RegisterWindowClass(cls);
  }
  link_->Create(kLinkClass, "", 0, TRectI{0, 0, 1, 1}, 0, 0);
  // The source manager, once per process.
  if (g_loadTried != 2) {
    // A failed load is remembered as 2 and not tried again by a later panel in the same process.
    // After a success, a new panel goes through loading and opening again.
    if (LoadSourceManager()) {
      g_loadTried = 1;
      OpenSourceManager(link_->Handle());
    } else {
      g_loadTried = 2;
    }
  }

  counterLabel.AttachToDialog(*this, kBrelCounterLabel);
  counter.minimum = 1;
  counter.maximum = 9;
  counter.step = 1;
  counter.value = 1;
  counter.wrap = 1;
  counter.label = &counterLabel;
  counter.AttachToDialog(*this, kBrelCounter);
  // Makes the preview's delete command go to the link window, which handles it, instead of to the
  // preview's parent.
  preview.commandTarget = link_->Handle();
  preview.AttachToDialog(*this, kBrelPreview);

  // A configPath set beforehand replaces the program folder's brel.cfg. If the file cannot be
  // opened, workingFolder keeps the value it had.
  const std::string cfg = configPath.empty() ? ProgramFolder() + "brel.cfg" : configPath;
  std::ifstream in(cfg, std::ios::binary);
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    workingFolder = FolderFromConfig(text.str(), workingFolder);
  }
  // The folder as it lies on this system, made at this first use when it is missing.
  SetItemText(kBrelFolder, UseFolder(workingFolder));
  FillList("");
  EnableButtons();
  return 1;
}

// In TWAIN terms state 2 means the source manager is loaded and state 3 that it is open. Call this
// after whatever may change the state.
void CBrelDlg::EnableButtons() {
  EnableItem(kBrelScan, TwainState() >= 3);
  EnableItem(kBrelSelectScanner, TwainState() >= 2);
}

std::vector<std::string> CBrelDlg::ListBitmaps() const {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code passed in, a folder that cannot be opened gives an empty list instead of
  // an exception.
  for (const auto& e : std::filesystem::directory_iterator(NativeFolder(), ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file(ec) && IsBitmapName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An empty name selects nothing, because listed names have at least five characters. The index
// comes from AddItem rather than from counting the loop.
void CBrelDlg::FillList(const std::string& select) {
  ClearItems(kBrelFileList);
  int index = -1;
  for (const std::string& name : ListBitmaps()) {
    const int at = AddItem(kBrelFileList, name);
    if (name == select) index = at;
  }
  if (index >= 0) SetSelection(kBrelFileList, index);
}

int CBrelDlg::OnCommand(int id, int code) {
  switch (id) {
    case kBrelScan:
      if (code == CodeClicked) OnScan();
      return 1;
    case kBrelSelectScanner:
      if (code == CodeClicked) OnSelectScanner();
      return 1;
    case kBrelFileList:
      if (code == CodeChanged) OnSelchangeFileList();
      return 1;
    case kBrelAbout:
      OnAbout();
      return 1;
    default:
      return 0;
  }
}

void CBrelDlg::OnScan() {
  // Stricter than the button, which is enabled from state 3 upwards: with a source already open, a
  // click does nothing.
  if (TwainState() != 3) return;
  showUI = Check(kBrelPreviewBox);
  Acquire();
  EnableButtons();
}

void CBrelDlg::OnSelectScanner() {
  SelectSource();
  EnableButtons();
}

void CBrelDlg::OnSelchangeFileList() {
  const int sel = Selection(kBrelFileList);
  if (sel < 0) {
    preview.Clear();
    return;
  }
  preview.ShowFile(NativeFolder() + ItemString(kBrelFileList, sel));
}

// Writes the image under the counter's number; an existing file is replaced only when the
// user says so, and a file that cannot be written is reported with the counter kept.
void CBrelDlg::OnImage(std::vector<std::uint8_t> dib) {
  const bool shown = preview.ShowDib(dib) != 0;
  // Sixteen bytes hold the longest int, 11 characters with its sign, plus ".bmp" and the
  // terminator.
  char name[16];
  std::snprintf(name, sizeof name, "%d.bmp", counter.value);
  const std::string path = NativeFolder() + name;
  bool write = shown;
  std::error_code ec;
  // The question comes up just for an image that could be shown. If the user declines, the preview
  // keeps the new image but file and counter stay unchanged.
  if (write && std::filesystem::exists(path, ec)) {
    char ask[128];
    std::snprintf(ask, sizeof ask, "文件 %s 已存在，覆盖吗？", name);
    write = ShowMessageBox(ask, kCaption, BoxYesNo, BoxIconQuestion) == kIdYes;
  }
  if (write) {
    std::filesystem::create_directories(NativeFolder(), ec);
    if (WriteDibFile(path, dib)) {
      counter.Step(1);
      const std::vector<std::string> listed = [&] {
        std::vector<std::string> v;
        for (int i = 0; i < ItemCount(kBrelFileList); ++i) v.push_back(ItemString(kBrelFileList, i));
        return v;
      }();
      const auto at = std::find(listed.begin(), listed.end(), std::string(name));
      // A new name needs a refill to land in sorted position; a replaced file is already listed,
      // so moving the selection is enough.
      if (at == listed.end()) FillList(name);
      else if (Selection(kBrelFileList) != static_cast<int>(at - listed.begin()))
        SetSelection(kBrelFileList, static_cast<int>(at - listed.begin()));
    } else {
      char text[512];
      std::snprintf(text, sizeof text, "无法写入文件 %s", path.c_str());
      ShowMessageBox(text, kCaption, BoxOk, BoxIconWarning);
    }
  } else if (!shown) {
    ShowMessageBox("扫描的图象无法显示，未保存。", kCaption, BoxOk, BoxIconWarning);
  }
  // Posted rather than called, so the source is closed from a later message and not from inside
  // this callback.
  PostMsg(link_->Handle(), MsgCommand, kCmdCloseSource, 0);
}

void CBrelDlg::OnNoImage() {
  // Other results, such as a cancelled scan, pass without a message, but the source is closed
  // either way.
  if (LastResult() == ScanRcFailure) ShowMessageBox("扫描失败，没有得到图象。", kCaption, BoxOk, BoxIconWarning);
  PostMsg(link_->Handle(), MsgCommand, kCmdCloseSource, 0);
}

void CBrelDlg::OnError(int code) {
  static const char* const kTexts[] = {"无法打开扫描仪管理程序。", "找不到扫描仪，或扫描仪无法打开。",
                                       "扫描仪无法启动。", "扫描仪设置的时机不对。"};
  if (code >= 0 && code < 4) ShowMessageBox(kTexts[code], kCaption, BoxOk, BoxIconWarning);
}

void CBrelDlg::OnCloseSource() {
  CloseSource();
  EnableButtons();
}

// Deletes the selected bitmap of the working folder (only a bitmap name of that folder).
void CBrelDlg::OnDeleteImage() {
  const int sel = Selection(kBrelFileList);
  if (sel < 0) return;
  const std::string name = ItemString(kBrelFileList, sel);
  if (!IsBitmapName(name)) return;
  std::error_code ec;
  if (!std::filesystem::remove(NativeFolder() + name, ec) || ec) return;
  FillList("");
  const int count = ItemCount(kBrelFileList);
  // Selects the entry that moved into the gap. Deleting index 4 of five leaves four entries, and
  // min(4, 3) picks the new last one.
  if (count > 0) SetSelection(kBrelFileList, std::min(sel, count - 1));
  // Brings the preview in line with the new selection, and clears it when the list has become
  // empty.
  OnSelchangeFileList();
}

void CBrelDlg::OnAbout() {
  TDialog about(kBrelAboutTemplate);
  about.DoModal();
}

void CBrelDlg::OnCancel() {
  DropToState(1);
  EndDialog(kIdCancel);
}

// ---- CBrelApp ----

int CBrelApp::InitInstance() {
  if (FindTopLevel(kPreviewClass) != 0 || !RegisterClasses()) return 0;
  // The panel's template names this class for its preview control, so it must be registered before
  // DoModal.
  if (FindWindowClass(kPreviewClass) == nullptr) {
    TWindowClass cls;
    cls.name = kPreviewClass;
    cls.traits = ClassDoubleClicks;
    RegisterWindowClass(cls);
  }
  SetResources(&BrelResources());
  CBrelDlg panel;
  // Sets the starting folder from the profile, or the built-in default; a BMPPATH line in brel.cfg
  // overrides it when the panel opens.
  panel.workingFolder = ProfileString("Settings", "DefaultPath", kBrelDefaultFolder);
  panel.DoModal();
  return 0;
}
