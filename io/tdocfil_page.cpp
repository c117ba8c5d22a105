// The page file commands of the back screen: open, save, save as.
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/filebytes.h"
#include "geometry/list.h"
#include "geometry/paths.h"
#include "io/savenotice.h"
#include "io/tdocfil.h"
#include "model/file/xie.h"
#include "model/pltc.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/windows.h"
#include "io/dlgprefile_values.h"

namespace {

constexpr int kAskReplaceFile = 33005;

PLTC& CurrentPage(TDocFil& doc) { return doc.pages[doc.cur.currentPage == 1 ? 1u : 0u]; }

// The undo ring of a page just saved: one snapshot, nothing modified. A save changes
// nothing on the page: a page in output order stays ordered.
void RestartPageRing(PLTC& page) {
  const int32_t wasOrdered = page.ordered;
  page.ClearUndo();
  page.PushSnapshot();
  page.modified = 0;
  page.current->modified = 0;
  page.ordered = page.current->ordered = wasOrdered;
}

}  // namespace

int TDocFil::OpenOut(const std::string& pathIn) {
  const int index = cur.currentPage == 1 ? 1 : 0;
  PLTC& page = pages[static_cast<std::size_t>(index)];
  const std::string path = pathIn.empty() ? page.filePath : pathIn;
  if (path.empty()) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadFileOrTell(path, kMaxPageFileBytes, bytes)) return 0;
  if (PageGeneration(bytes) == kPageGenNone) {
    TellReadRefused(path, kWhyNotPage);
    return 0;
  }
  // Read whole before the page is cleared: a refused file asks nothing and changes nothing.
  PLTC loaded;
  loaded.FreePaths();
  TPageGeneration generation = kPageGenNone;
  {
    TBusyCursor busy;
    generation = ReadPageFile(bytes, loaded);
  }
  if (generation == kPageGenNone) {
    TellReadRefused(path, kWhyIncomplete);
    return 0;
  }
  if (MayClearPage(index) == 0) return 0;
  // An open that runs out of memory before it is done leaves the page as it was: what
  // allocates is made first, the file's paths change places with the page's, and the old
  // ones stay in loaded until the page is drawn.
  std::string filePath = path;
  std::string name = path;
  TListBuilder<TOutNode> first(TOutNode::CopyList(loaded.paths));
  const TPointF cursor = page.cursor;
  auto exchange = [&] {
    std::swap(page.paths, loaded.paths);
    // The old items' knife layouts go with them: the page has the file's, or none.
    std::swap(page.knifeLayouts, loaded.knifeLayouts);
    std::swap(page.nextItemId, loaded.nextItemId);
    std::swap(page.ordered, loaded.ordered);
    std::swap(page.modified, loaded.modified);
    page.filePath.swap(filePath);
    page.name.swap(name);
  };
  exchange();
  page.modified = 0;
  page.cursor = {page.cut.SheetSize().x, 0.0f};
  try {
    // The file keeps no ordered flag: a page saved in output order is taken as ordered, so
    // that the next output leaves its order as it was.
    page.ordered = page.InOutputOrder() ? 1 : 0;
    if (cur.backScreen != 0) {
      RedrawBackScreen();
      Present();
    }
  } catch (const std::bad_alloc&) {
    exchange();
    page.cursor = cursor;
    throw;
  }
  page.RestartUndoWith(first.Take());
  return 1;
}

int TDocFil::SaveOut(const std::string& path, int ask) {
  if (path.empty()) return 0;
  if (ask != 0 && FileExists(path) != 0 && MessageBoxId(kAskReplaceFile, kBoxAsk) == 0) return 0;
  PLTC& page = CurrentPage(*this);
  ByteWriter w;
  WritePageFile(page, w);
  if (!SaveOrTellWhy(path, w.data(), kMaxPageFileBytes)) return 0;
  RestartPageRing(page);
  return 1;
}

void TDocFil::OnSaveOut() {
  PLTC& page = CurrentPage(*this);
  std::string path = page.name;
  const bool untitled = path == kUntitledName;
  if (untitled) path = DataFolderPath("Qolm.out");
  if (SaveOut(path, 1) == 0) return;
  page.filePath = path;
  if (untitled) TellSavedAt(path);
}

void TDocFil::OnSaveOutAs() {
  TPreFileValues dlg("OUT", kCmdFileSaveAs, kOutSaveFilter);
  if (RunPreFile(dlg) != kIdOk) return;
  const std::string path = dlg.PathName();
  TDat& dat = Dat();
  if (!dat.HasOption(kOptDefaultFolders)) {
    std::string folder;
    PathDirectory(path, folder);
    if (!folder.empty()) dat.folders[kFolderData] = folder;
  }
  if (SaveOut(path, 0) == 0) return;
  PLTC& page = CurrentPage(*this);
  page.filePath = path;
  page.name = path;
  Shell().SetTitle(path);
}
