/*
 * Prepares the platform's file dialog for a file command, answers its callbacks while it is open
 * and collects the result. The constructor settles what depends on the command id as given;
 * OnInitDialog, run by DoModal, then adds the title, the check boxes and the callbacks, which hold
 * a pointer to the object. For pattern files a selected path goes through OnFileNameChange, which
 * loads the state of the two panes, and then through PaintPanes, which draws it. The preview box
 * writes directly to a display flag of the settings, whereas the merge and mirror words are handed
 * back to the caller.
 */
#include "shell/dlgprefile.h"

#include <array>
#include <cstdio>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/paths.h"
#include "document/tvector.h"
#include "model/series.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "resources/menus.h"

namespace {

// The extension's check boxes in their row order, with their texts.
struct TCheckRow {
  int id;
  const char* text;
};
constexpr std::array<TCheckRow, 4> kCheckRows = {{
    {kCheckPreview, "预览"},
    {kCheckMerge, "合入"},
    {kCheckMirrorX, "X反相"},
    {kCheckMirrorY, "Y反相"},
}};

const char* CheckText(int id) {
  for (const TCheckRow& row : kCheckRows) {
    if (row.id == id) return row.text;
  }
  return "";
}

constexpr char kGradedMark[] = "->带扩缩结果！";

// A folder of the settings (GBK, Windows form) as a native UTF-8 path, made when it is
// missing (the dialog starts where the files of the command belong).
std::string NativeFolder(const std::string& stored) {
  // An empty setting stays empty, so UseFolder is not asked to make a folder out of nothing.
  if (stored.empty()) return {};
  return UseFolder(GbkToUtf8(stored));
}

// Only the letters a to z are folded. Other bytes, those of Chinese characters among them, must
// match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The result is a view into path, so the caller's string has to outlive it; FileName and FileExt
// copy it into a string for that reason.
std::string_view NameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The dot is sought in the name alone, so a folder "a.b" holding a file "c" gives no extension
// rather than "b/c".
std::string_view ExtensionOf(std::string_view path) {
  const std::string_view name = NameOf(path);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// Without installed settings the preview counts as off.
bool PreviewFlagOn() { return HasDat() && Dat().Shows(kShowFilePreview); }

}  // namespace

// The text is first cut at the bars and the pieces are then taken in pairs. "A|*.a||" gives the
// pieces "A", "*.a" and two empty ones: the first pair becomes a row and the empty description
// after it ends the list. A last piece without a partner is ignored.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(std::string_view filter) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  // The position may equal the size after a closing bar; that pass adds the final empty piece and
  // leaves the loop.
  while (at <= filter.size()) {
    const std::size_t bar = filter.find('|', at);
    const std::size_t end = bar == std::string_view::npos ? filter.size() : bar;
    parts.push_back(filter.substr(at, end - at));
    if (bar == std::string_view::npos) break;
    at = bar + 1;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // "||" ends the filter
    if (parts[i + 1].empty()) continue;
    rows.emplace_back(std::string(parts[i]), std::string(parts[i + 1]));
  }
  return rows;
}

bool CommandUsesTemplate(int commandId) {
  return commandId == kCmdFileOpen || commandId == kCmdFileOpenHere ||
         commandId == kCmdFileSaveAs || commandId == kCmdScanInput;
}

std::string StartFolderFor(int commandId) {
  // Answered before the settings are looked at, because the scan folder belongs to the tracer and
  // is available without them.
  if (commandId == kCmdScanInput)
    return HasVector() ? NativeFolder(Vector().folder) : std::string();
  if (!HasDat()) return {};
  const TDat& dat = Dat();
  switch (commandId) {
    case kCmdFileOpen:
    case kCmdFileSaveAs:
    case kCmdImportUsm3:
    case kCmdImportWireCut:
      return NativeFolder(dat.folders[kFolderData]);
    case kCmdImportDxf:
      return NativeFolder(dat.folders[kFolderDxf]);
    case kCmdImportHpgl:
      return NativeFolder(dat.folders[kFolderPage]);
    case kCmdInsertPicture:
      return NativeFolder(dat.folders[kFolderPicture]);
    default:
      return {};
  }
}

int PreviewPagesSetting() {
  const int pages = ProfileInt(kPreviewPagesSection, kPreviewPagesKey, 0);
  return pages < 0 ? 0 : pages;
}

std::string CommandMenuText(int commandId) {
  for (const TMenuRow& row : MainMenuRows()) {
    // Popups, separators and the end row are passed over even when their id matches, so that none
    // of them can lend its text to the caption.
    if (row.id != commandId || row.text == nullptr || (row.flags & (MenuPopup | MenuSeparator | MenuEnd)) != 0)
      continue;
    // The key after the tab is the menu's, not the window title's.
    std::string text = row.text;
    if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.erase(tab);
    return text;
  }
  return {};
}

CDlgPreFile::CDlgPreFile(std::string_view defaultExt, int commandId, std::string_view filter)
    : commandId_(commandId) {
  request_.save = commandId == kCmdFileSaveAs;
  request_.defaultExt = std::string(defaultExt);
  request_.filters = ParseFileFilter(filter);
  request_.mustExist = commandId != kCmdFileSaveAs;
  // The folder has to be chosen from the id as given. OnInitDialog later turns kCmdFileOpenHere
  // into kCmdFileOpen, and asking after that would give the data folder instead of none.
  request_.folder = StartFolderFor(commandId);
  usesTemplate_ = CommandUsesTemplate(commandId);
  param.version = 0;
  picture.commandId = commandId;
}

void CDlgPreFile::OnInitDialog() {
  if (commandId_ == kCmdFileOpenHere) {
    commandId_ = kCmdFileOpen;
    picture.commandId = kCmdFileOpen;
  }
  request_.title = CommandMenuText(commandId_);
  // The request outlives a single run, so boxes and callbacks are cleared first; a second run
  // would otherwise show its check boxes twice.
  request_.checks.clear();
  request_.preview = nullptr;
  request_.opened = nullptr;
  request_.checkToggled = [this](TFileDialogView& view, int id, bool checked) {
    OnCheck(view, id, checked);
  };
  // Commands without the extension go no further: they get a title but neither boxes nor panes.
  if (!usesTemplate_) return;
  if (commandId_ == kCmdScanInput) {
    request_.checks.push_back(
        TFileDialogCheck{kCheckMirrorX, CheckText(kCheckMirrorX), mirrorX != 0});
    request_.checks.push_back(
        TFileDialogCheck{kCheckMirrorY, CheckText(kCheckMirrorY), mirrorY != 0});
  }
  if (commandId_ == kCmdFileOpen || commandId_ == kCmdFileSaveAs) {
    // One reading of the flag sets both the tick of the box and the first state of the panes, so
    // the two cannot disagree when the dialog opens.
    const bool on = PreviewFlagOn();
    request_.checks.push_back(TFileDialogCheck{kCheckPreview, CheckText(kCheckPreview), on});
    if (commandId_ == kCmdFileOpen)
      request_.checks.push_back(TFileDialogCheck{kCheckMerge, CheckText(kCheckMerge), merge != 0});
    // The file is read again on each call and the panes are painted from that reading, so no
    // separate selection event is needed.
    request_.preview = [this](const std::string& path, TDC& dc) {
      OnFileNameChange(path);
      PaintPanes(dc);
    };
    request_.previewSize = kPreviewAreaSize;
    request_.previewShown = on;
    request_.opened = [this](TFileDialogView& view) { OnOpened(view); };
  }
}

void CDlgPreFile::OnOpened(TFileDialogView& view) {
  if (!PreviewFlagOn()) return;
  TRectI r = view.WindowRect();
  // Only the right edge moves here, unlike in OnCheck, which shifts the window as well.
  r.right += kPreviewWiden;
  view.SetWindowRect(r);
}

void CDlgPreFile::OnCheck(TFileDialogView& view, int id, bool checked) {
  switch (id) {
    case kCheckPreview: {
      // The flag changes at once and keeps its new value even if the dialog is cancelled. It is
      // set before ShowPreview, since OnFileNameChange reads nothing from a file while it is off.
      if (HasDat()) {
        TDat& dat = Dat();
        dat.displayFlags = checked ? (dat.displayFlags | kShowFilePreview)
                                   : (dat.displayFlags & ~kShowFilePreview);
      }
      TRectI r = view.WindowRect();
      const int dx = checked ? -kPreviewShift : kPreviewShift;
      const int dw = checked ? kPreviewWiden : -kPreviewWiden;
      // A window from 200 to 800 becomes 80 to 930 when the box is ticked: both edges move left by
      // 120 and the right one gains 250. Unticking gives 80 + 120 = 200 and 930 + 120 - 250 = 800
      // again.
      r.left += dx;
      r.right += dx + dw;
      view.ShowPreview(checked);
      view.SetWindowRect(r);
      break;
    }
    case kCheckMerge:
      merge = checked ? 1 : 0;
      break;
    case kCheckMirrorX:
      mirrorX = checked ? 1 : 0;
      break;
    case kCheckMirrorY:
      mirrorY = checked ? 1 : 0;
      break;
    default:
      break;
  }
}

// Brings back the version, outline and caption the constructor starts with; param.series keeps its
// last values.
void CDlgPreFile::ClearPanes() {
  shown = 0;
  param.version = 0;
  picture.OnDestroy();
  picture.caption.clear();
}

void CDlgPreFile::OnFileNameChange(const std::string& path) {
  // Flag and extension are tested before the read, so other files are not opened at all.
  const bool active = PreviewFlagOn() && EqualsIgnoringCase(ExtensionOf(path), "XIE");
  const int version = active ? ReadXiePreviewFile(path, probe_) : kPreviewNothing;
  if (version == kPreviewNothing) {
    ClearPanes();
    return;
  }
  // A file of no known generation shows the invalid-format mark and nothing of the file
  // previewed before it.
  picture.OnDestroy();
  picture.caption.clear();
  param.version = version;
  CopySeriesValues(probe_.series, param.series);
  if (version != kPreviewUnknown) {
    // The outline is moved, not copied, because probe_ is scratch space. The clear after it leaves
    // the vector definitely empty, which a move alone does not promise.
    picture.points = std::move(probe_.outline);
    probe_.outline.clear();
    std::string caption;
    // The date in front of the name and the graded mark behind it are left out for kPreviewV50;
    // its caption is the name alone.
    if (version != kPreviewV50) {
      char date[64];
      std::snprintf(date, sizeof date, "%d/%d/%d: ", static_cast<int>(probe_.year),
                    static_cast<int>(probe_.month), static_cast<int>(probe_.day));
      caption = date;
    }
    caption += GbkToUtf8(probe_.series.nameTemplate);
    if (version != kPreviewV50 && (probe_.series.flags & kSeriesSaveGraded) != 0)
      caption += kGradedMark;
    picture.caption = std::move(caption);
  }
  // Also set for an unknown generation, as the invalid-format mark counts as something shown.
  shown = 1;
}

void CDlgPreFile::PaintPanes(TDC& dc) const {
  // Each pane paints on its own bitmap, so nothing it draws leaves its rectangle.
  const TSizeI paramSize{kParamPaneRect.Width(), kParamPaneRect.Height()};
  TBitmap paramImage(paramSize.cx, paramSize.cy, 0xFFFFFF);
  {
    // The inner scope ends the drawing on the pane's bitmap before the bitmap is copied to the
    // dialog.
    TDC pdc(paramImage);
    param.OnPaint(pdc, paramSize);
  }
  dc.DrawBitmap(kParamPaneRect.left, kParamPaneRect.top, paramImage);
  const TSizeI pictureSize{kPicturePaneRect.Width(), kPicturePaneRect.Height()};
  TBitmap pictureImage(pictureSize.cx, pictureSize.cy, 0xFFFFFF);
  {
    TDC pdc(pictureImage);
    picture.OnPaint(pdc, pictureSize);
  }
  dc.DrawBitmap(kPicturePaneRect.left, kPicturePaneRect.top, pictureImage);
}

int RunPreFile(TPreFileValues& values) {
  CDlgPreFile dlg(values.defaultExt, values.commandId, values.filter);
  dlg.merge = values.merge;
  dlg.mirrorX = values.mirrorX;
  dlg.mirrorY = values.mirrorY;
  const int result = dlg.DoModal();
  // The words are written back after Cancel too, and by then OnCheck may have changed them. The
  // path is empty in that case, so callers should go by the result.
  values.merge = dlg.merge;
  values.mirrorX = dlg.mirrorX;
  values.mirrorY = dlg.mirrorY;
  values.path = dlg.PathName();
  return result;
}

int CDlgPreFile::DoModal() {
  OnInitDialog();
  // Cleared so that a path left by an earlier run is not offered as the initial name.
  request_.fileName.clear();
  const int ok = RunFileDialog(request_);
  if (ok == 0) return kIdCancel;
  path_ = request_.fileName;
  // The final states come from the request itself, whatever OnCheck was told meanwhile. A box that
  // the command does not offer is missing from the list, and its word keeps the preset value. The
  // preview box needs no case because OnCheck has stored its flag.
  for (const TFileDialogCheck& c : request_.checks) {
    switch (c.id) {
      case kCheckMerge:
        merge = c.checked ? 1 : 0;
        break;
      case kCheckMirrorX:
        mirrorX = c.checked ? 1 : 0;
        break;
      case kCheckMirrorY:
        mirrorY = c.checked ? 1 : 0;
        break;
      default:
        break;
    }
  }
  return kIdOk;
}

std::string CDlgPreFile::FileName() const { return std::string(NameOf(path_)); }

std::string CDlgPreFile::FileExt() const { return std::string(ExtensionOf(path_)); }
