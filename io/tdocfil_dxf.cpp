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
#include "document/tvector.h"
#include "model/elements.h"
#include "model/series.h"
#include "platform/feedback.h"
#include "geometry/paths.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kRefGroupColour = 0x808080u;

// Why a DXF file gave nothing, for the user: lines ended by CR alone, nothing importable,
// the first line where the reader found no number (a group code that is no integer, or
// a coordinate, size, angle or flag of an entity that is no number or too large), or the
// import's limit that the file breaks (why).
std::string DxfRefusalReason(std::span<const uint8_t> bytes, TExchangeRead result, double unit,
                             TExchangeRefusal why) {
  if (EndsLinesWithCrOnly(bytes)) return kWhyCrOnly;
  if (result == TExchangeRead::kEmpty) return "文件里没有可以转入的图形（LINE、ARC、POLYLINE、TEXT）。";
  TTextLines lines(bytes);
  std::string_view code, value;
  std::size_t lineNo = 0;
  bool entities = false;
  // The line's first characters as they are, anything but plain ASCII as '?'.
  auto at = [](std::size_t n, const char* what, std::string_view text) {
    std::string shown;
    for (char c : text.substr(0, 40)) shown += c >= ' ' && c <= '~' ? c : '?';
    return "第 " + std::to_string(n) + " 行" + what + "：“" + shown + "”。";
  };
  while (lines.Next(code)) {
    ++lineNo;
    long long c = 0;
    if (!ParseInteger(code, -32768, 32767, c)) return at(lineNo, "应当是组码（整数）", Trim(code));
    if (!lines.Next(value)) break;
    ++lineNo;
    if (c == 0) {
      const std::string_view name = Trim(value);
      if (name == "ENDSEC" || name == "EOF") entities = false;
    } else if (c == 2 && Trim(value) == "ENTITIES") {
      entities = true;
    }
    if (!entities) continue;
    const bool length = c == 10 || c == 11 || c == 20 || c == 21 || c == 40;
    const bool number = length || c == 50 || c == 51 || c == 230;
    if (c == 70) {
      long long flags = 0;
      if (!ParseInteger(value, -32768, 65535, flags)) return at(lineNo, "应当是整数", Trim(value));
    } else if (number) {
      double v = 0;
      float scaled = 0;
      if (!ParseNumber(value, v)) return at(lineNo, "应当是数字", Trim(value));
      if (length && !ScaledCoordinate(v, unit, scaled)) return at(lineNo, "的数值太大", Trim(value));
    }
  }
  if (IsImportLimit(why)) return ImportRefusalReason(why);
  return "文件已损坏，或图形的点数太多，什么也没有转入。";
}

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
  if (!ReadFileOrTell(path, kMaxExchangeFileBytes, bytes)) return nullptr;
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
  const TExchangeRead result = ReadDxf(bytes, options, chain, &why);
  if (result != TExchangeRead::kRead)
    TellNotImported(path, result, DxfRefusalReason(bytes, result, options.unit, why));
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
  const std::string text = lineForm ? WriteDxfLines(page.paths) : WriteDxfPolylines(page.paths);
  WriteExportFile(path, text);
}

void TDocFil::ExportDxfPolylines() { ExportDxf(false); }
void TDocFil::ExportDxfLines() { ExportDxf(true); }
