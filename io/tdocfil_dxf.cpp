// DXF import onto both screens and the DXF export of a page.
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/filebytes.h"
#include "geometry/font.h"
#include "geometry/list.h"
#include "io/dxffile.h"
#include "io/exportfiles.h"
#include "io/savenotice.h"
#include "io/tdocfil.h"
#include "io/tvector.h"
#include "model/elements.h"
#include "model/series.h"
#include "platform/feedback.h"
#include "geometry/paths.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kRefGroupColour = 0x808080u;

PLTC& CurrentPage(TDocFil& doc) { return doc.pages[static_cast<std::size_t>(doc.cur.currentPage == 1 ? 1 : 0)]; }

// Before an import: a page whose ring holds nothing yet (new or cleared) records how it is,
// so that one undo takes the import out again, and a failed import has it to go back to.
void RecordPageBeforeImport(PLTC& page) {
  if (page.current != page.writeCursor) return;
  const int32_t wasModified = page.modified, wasOrdered = page.ordered;
  page.PushSnapshot();
  page.modified = page.current->modified = wasModified;
  page.ordered = page.current->ordered = wasOrdered;
}

}  // namespace

TPolyline* TDocFil::ReadDxfFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (ReadFileBounded(NativePath(path), kMaxExchangeFileBytes, bytes) != TFileRead::kRead) return nullptr;
  const TDat& dat = Dat();
  TDxfReadOptions options;
  options.unit = DxfUnitFactor(dat.dxfUnit);
  options.dash = static_cast<float>(dat.dashLong) * 100.0f;
  options.gap = static_cast<float>(dat.dashShort) * 100.0f;
  options.font = &StrokeFont();
  if (dat.HasOption(kOptCorrectDxf) && HasVector()) {
    const TVector& v = Vector();
    options.correct = true;
    options.sx = v.sx;
    options.sy = v.sy;
    options.kx = v.kx;
    options.ky = v.ky;
  }
  TPolyline* chain = nullptr;
  TExchangeRefusal why = TExchangeRefusal::kNone;
  if (ReadDxf(bytes, options, chain, &why) == TExchangeRead::kRefused) TellNotImported(path, why);
  return chain;
}

void TDocFil::FitViewAfterImport(bool backScreen) {
  if (Dat().Shows(kShowFitAfterOpen)) {
    if (backScreen) ZoomToPagePaths();
    else ZoomToLayer(-1);
  } else {
    view.scale = view.fitScale;
    SetOrigin({0, client.bottom});
  }
}

int TDocFil::ImportDxfFront(const std::string& path) {
  TBusyCursor busy;
  TListBuilder<TPolyline> chain(ReadDxfFile(path));
  if (chain.Head() == nullptr) return 0;
  TRefGroup* group = NewRefGroup(refGroups);
  group->colour = kRefGroupColour;
  group->chain = chain.Take();
  FitViewAfterImport(false);
  RedrawScene();
  Present();
  PushUndo();
  return 1;
}

int TDocFil::ImportDxfBack(const std::string& path) {
  TBusyCursor busy;
  const TListBuilder<TPolyline> chain(ReadDxfFile(path));
  if (chain.Head() == nullptr) return 0;
  PLTC& page = CurrentPage(*this);
  RecordPageBeforeImport(page);
  // Appended at the kept tail: walking the list for each path made a large drawing take
  // minutes.
  TOutNode** tail = OutListTail(page.paths);
  for (const TPolyline* p = chain.Head(); p != nullptr; p = p->next)
    NewOutNodeAtTail(tail, p->points, kOutKindOutline, 0);
  FitViewAfterImport(true);
  RedrawBackScreen();
  Present();
  page.PushSnapshot();
  return 1;
}

void TDocFil::ExportDxf(bool lineForm) {
  const PLTC& page = CurrentPage(*this);
  if (page.paths == nullptr) return;
  const TSizeSeries& series = pattern.series;
  const std::string path = ExportFilePath(Dat().folders[kFolderData], "DXF\\", SizeAt(series, series.current), "DXF");
  const std::string text = lineForm ? DxfLinesText(page.paths) : DxfPolylinesText(page.paths);
  WriteExportFile(path, text);
}

void TDocFil::ExportDxfPolylines() { ExportDxf(false); }
void TDocFil::ExportDxfLines() { ExportDxf(true); }
