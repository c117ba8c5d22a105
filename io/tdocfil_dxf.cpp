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
#include "platform/message_box.h"
#include "geometry/paths.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kRefGroupColour = 0x808080u;

// A file's text as the user reads it: its first 40 characters, anything but plain ASCII
// as '?'.
std::string Shown(std::string_view text) {
  std::string shown;
  for (char c : text.substr(0, 40)) shown += c >= ' ' && c <= '~' ? c : '?';
  return shown;
}

// "LWPOLYLINE 147 个，CIRCLE 39 个": the entities left out by name and count (a LINE or
// POLYLINE of one point apart).
std::string LeftOutList(const std::vector<TDxfLeftOut>& leftOut) {
  std::string list;
  for (const TDxfLeftOut& e : leftOut) {
    if (!list.empty()) list += "，";
    list += e.name.empty() ? std::string("其他图形")
                           : Shown(e.name) + (e.mesh ? " 网格" : "") + (e.onePoint ? "（只有一个点）" : "");
    list += " " + std::to_string(e.count) + " 个";
  }
  return list;
}

// The characters of the texts that were not drawn: those GBK cannot hold and those the
// stroke font has no strokes for, in one line; empty when there are none.
std::string CharactersNote(const TDxfReport& report) {
  const std::size_t lost = report.lostCharacters, undrawn = report.undrawnCharacters;
  if (lost == 0 && undrawn == 0) return {};
  if (undrawn == 0) return "文字中有 " + std::to_string(lost) + " 个字符不在 GBK 字符集中，没有转入。";
  if (lost == 0) return "文字中有 " + std::to_string(undrawn) + " 个字符字库里没有，没有转入。";
  return "文字中有 " + std::to_string(lost + undrawn) + " 个字符没有转入：" + std::to_string(lost) +
         " 个不在 GBK 字符集中，" + std::to_string(undrawn) + " 个字库里没有。";
}

// The DXF unit word (0 mm, 1 cm, 2 inch) that a header's $INSUNITS names, or -1.
int UnitWordOfInsUnits(int insUnits) {
  switch (insUnits) {
    case 1: return 2;
    case 4: return 0;
    case 5: return 1;
    default: return -1;
  }
}

// When the file's header names a unit other than the chosen import unit: a line that says
// so (the drawing is read in the chosen unit all the same); else empty.
std::string UnitNote(int insUnits, int unitWord) {
  static constexpr const char* kWords[] = {"毫米", "公分", "英寸"};
  const int named = UnitWordOfInsUnits(insUnits);
  const int chosen = unitWord == 1 || unitWord == 2 ? unitWord : 0;
  if (named < 0 || named == chosen) return {};
  return std::string("文件注明的单位是") + kWords[named] + "，与所选的导入单位（" + kWords[chosen] +
         "）不同；图形已按" + kWords[chosen] + "转入。";
}

// Why a DXF file gave nothing, for the user: lines ended by CR alone, nothing importable
// (with what the file holds), the line where the reader found no group code or number (or
// too large a number, or a section or block marker out of place), a binary file, a block
// that inserts itself, or the import's limit that the file breaks (why).
std::string DxfRefusalReason(std::span<const uint8_t> bytes, TExchangeRead result, const TDxfReport& report,
                             TExchangeRefusal why) {
  if (EndsLinesWithCrOnly(bytes)) return kWhyCrOnly;
  if (result == TExchangeRead::kEmpty) {
    std::string text = "文件里没有可以转入的图形（LINE、ARC、POLYLINE、TEXT、MTEXT，或 INSERT 放置的块中的这些图形）";
    if (!report.leftOut.empty()) text += "；文件里有：" + LeftOutList(report.leftOut);
    text += "。";
    // A drawing of texts whose every character was left out says what became of them.
    if (const std::string characters = CharactersNote(report); !characters.empty()) text += "\n" + characters;
    return text;
  }
  const auto at = [&](const char* what) {
    return "第 " + std::to_string(report.line) + " 行" + what + "：“" + Shown(report.text) + "”。";
  };
  switch (report.fault) {
    case TDxfFault::kNone: break;
    case TDxfFault::kCode: return at("应当是组码（整数）");
    case TDxfFault::kNumber: return at("应当是数字");
    case TDxfFault::kInteger: return at("应当是整数");
    case TDxfFault::kTooLarge: return at("的数值太大");
    case TDxfFault::kBinary:
      return "这是二进制 DXF 文件：本系统不读二进制 DXF，只读文本（ASCII）DXF；请在绘图软件中把它另存为文本 DXF "
             "后再转入。";
    case TDxfFault::kSelfInsert: return "块“" + Shown(report.text) + "”插入了它自己（直接或经过别的块）。";
    case TDxfFault::kTooDeep:
      return "块的嵌套超过 " + std::to_string(kMaxDxfInsertDepth) + " 层（块“" + Shown(report.text) + "”）。";
    case TDxfFault::kTooManyPlacements:
      return "块的插入超过 " + std::to_string(kMaxDxfPlacements) + " 次。";
    case TDxfFault::kMisplaced:
      return "第 " + std::to_string(report.line) + " 行的“" + Shown(report.text) +
             "”不在它该在的地方（段或块的开头或结尾缺失、错位）：文件已损坏，什么也没有转入。";
  }
  if (IsImportLimit(why)) return ImportRefusalReason(why);
  return "文件已损坏，什么也没有转入。";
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

TPolyline* TDocFil::ReadDxfFile(const std::string& path, std::string* notice) {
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
  TDxfReport report;
  const TExchangeRead result = ReadDxf(bytes, options, chain, &why, &report);
  std::string unit = UnitNote(report.insUnits, dat.dxfUnit);
  if (result != TExchangeRead::kRead) {
    std::string reason = DxfRefusalReason(bytes, result, report, why);
    if (!unit.empty()) reason += "\n" + unit;
    TellNotImported(path, result, reason);
    return nullptr;
  }
  if (notice != nullptr) {
    notice->clear();
    if (!report.leftOut.empty()) *notice = "以下图形没有转入：" + LeftOutList(report.leftOut) + "。";
    if (const std::string characters = CharactersNote(report); !characters.empty())
      *notice += (notice->empty() ? "" : "\n") + characters;
    if (!unit.empty()) *notice += (notice->empty() ? "" : "\n") + unit;
  }
  return chain;
}

void TDocFil::TellDxfNotice(const std::string& notice) {
  if (!notice.empty()) MessageBoxKind(kBoxInform, notice);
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
  std::string notice;
  TListBuilder<TPolyline> chain(ReadDxfFile(path, &notice));
  if (chain.Head() == nullptr) return 0;
  TRefGroup* group = NewRefGroup(refGroups);
  group->colour = kRefGroupColour;
  group->chain = chain.Take();
  FitViewAfterImport(false);
  RedrawScene();
  Present();
  PushUndo();
  TellDxfNotice(notice);
  return 1;
}

int TDocFil::ImportDxfBack(const std::string& path) {
  TBusyCursor busy;
  std::string notice;
  const TListBuilder<TPolyline> chain(ReadDxfFile(path, &notice));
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
  TellDxfNotice(notice);
  return 1;
}

void TDocFil::ExportDxf(bool lineForm) {
  const PLTC& page = CurrentPage(*this);
  if (page.paths == nullptr) return;
  const TSizeSeries& series = pattern.series;
  const std::string path = ExportFilePath(Dat().folders[kFolderData], "DXF\\", SizeAt(series, series.current), "DXF");
  if (!MayReplaceExportFiles({path})) return;
  const std::string text = lineForm ? WriteDxfLines(page.paths) : WriteDxfPolylines(page.paths);
  WriteExportFile(path, text);
}

void TDocFil::ExportDxfPolylines() { ExportDxf(false); }
void TDocFil::ExportDxfLines() { ExportDxf(true); }
