// USM3 import, and the wire-cut import and exports.
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/filebytes.h"
#include "geometry/paths.h"
#include "geometry/smooth.h"
#include "io/datfile.h"
#include "io/exportfiles.h"
#include "io/savenotice.h"
#include "io/tdocfil.h"
#include "model/line.h"
#include "model/series.h"
#include "platform/feedback.h"
#include "platform/windows.h"

namespace {

using TReader = TExchangeRead (*)(std::span<const uint8_t>, TLine*&, TExchangeRefusal*);

// The file's lines, or none; a refused file sounds the refusal tone, and a file that gives
// nothing is named in a warning that says why (the import's limit it breaks, if any).
TLine* ReadLinesFile(const std::string& path, TReader read) {
  std::vector<uint8_t> bytes;
  if (!ReadFileOrTell(path, kMaxExchangeFileBytes, bytes)) return nullptr;
  TLine* lines = nullptr;
  TExchangeRefusal why = TExchangeRefusal::kNone;
  const TExchangeRead result = read(bytes, lines, &why);
  if (result == TExchangeRead::kRead) return lines;
  TellNotImported(path, result,
                  EndsLinesWithCrOnly(bytes)        ? kWhyCrOnly
                  : IsImportLimit(why)              ? ImportRefusalReason(why)
                  : result == TExchangeRead::kEmpty ? "文件里没有可以转入的线条。"
                                                    : "文件已损坏，或数值超出范围，什么也没有转入。");
  return nullptr;
}

// The copy of line for size index: index + 1 steps along its graded copies; the line itself
// for the base size when it has too few; otherwise none.
const TLine* CopyForSize(const TLine& line, int index, int baseIndex) {
  const TLine* copy = &line;
  for (int k = 0; k <= index && copy != nullptr; ++k) copy = copy->graded;
  if (copy != nullptr) return copy;
  return index == baseIndex ? &line : nullptr;
}

}  // namespace

int TDocFil::TakeImportedLines(TLine* lines) {
  if (lines == nullptr) return 0;
  TBusyCursor busy;
  const bool front = cur.backScreen == 0;
  for (TLine* line = lines; line != nullptr; line = line->next) {
    Regenerate(*line);
    if (front && (line->flags & kFlagHidden) == 0) DrawLine(*line);
  }
  if (front) Present();
  AppendLine(pattern.first.innerLines, lines);
  PushUndo();
  return 1;
}

int TDocFil::ImportUsm3(const std::string& path) {
  if (cur.backScreen != 0) return 0;
  return TakeImportedLines(ReadLinesFile(path, ReadUsm3));
}

int TDocFil::ImportDat(const std::string& path) { return TakeImportedLines(ReadLinesFile(path, ReadDat)); }

void TDocFil::ExportDatArcs() { ExportDatArcsOfSizes(IsCtrlDown() != 0); }

void TDocFil::ExportDatArcsOfSizes(bool allSizes) {
  if (cur.backScreen != 0) return;
  const TSizeSeries& series = pattern.series;
  std::vector<int> indices;
  if (allSizes) {
    for (int i = 0; i < series.count; ++i) indices.push_back(i);
  } else {
    indices.push_back(series.current);
  }
  const std::string& folder = Dat().folders[kFolderData];
  std::vector<std::string> paths;
  for (int index : indices) paths.push_back(ExportFilePath(folder, "", SizeAt(series, index), "dat"));
  if (!MayReplaceExportFiles(paths)) return;
  const int baseIndex = BaseIndex(series);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    TDatWriter writer(Smoother());
    for (const TPart* part = &pattern.first; part != nullptr; part = part->next) {
      if ((part->flags & kFlagHidden) != 0) continue;
      // The outline as the cutter cuts it, and the inner lines the cutter output carries.
      for (const TLine* line = part->outlineLines; line != nullptr; line = line->next)
        if (const TLine* copy = CopyForSize(*line, indices[i], baseIndex)) writer.PatternLine(*copy);
      for (const TLine* line = part->innerLines; line != nullptr; line = line->next)
        if (IsOutputInnerLine(*line))
          if (const TLine* copy = CopyForSize(*line, indices[i], baseIndex)) writer.PatternLine(*copy);
    }
    WriteExportFile(paths[i], writer.text());
  }
}

void TDocFil::ExportDatLines() {
  if (cur.backScreen == 0) return;
  const PLTC& page = pages[static_cast<std::size_t>(cur.currentPage == 1 ? 1 : 0)];
  if (page.paths == nullptr) return;
  const TSizeSeries& series = pattern.series;
  const std::string path = ExportFilePath(Dat().folders[kFolderData], "", SizeAt(series, series.current), "dat");
  if (!MayReplaceExportFiles({path})) return;
  TDatWriter writer(Smoother());
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) writer.Path(n->points);
  WriteExportFile(path, writer.text());
}
