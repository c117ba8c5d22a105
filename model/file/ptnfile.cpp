/*
 * Converts motif cells between memory and their byte form, builds the default cells, and
 * recomputes the geometry that the byte form leaves out. Loading runs from ReadMotifFile through
 * DecodeMotifCells to DecodeCell, and RebuildCellGeometry then runs on the cells that were taken;
 * saving runs from WriteMotifFile through EncodeMotifCells to EncodeCell. DecodeCell and
 * EncodeCell mirror each other field by field, so a change to the order or width of a field must
 * be made in both. Text layout goes through one shared stroke font, whose settings callers protect
 * with FontSettingsKeeper.
 */
#include "model/file/ptnfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <utility>

#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/filebytes.h"
#include "geometry/font.h"
#include "geometry/list.h"
#include "geometry/transform.h"
#include "model/elements.h"
#include "model/file/elements.h"
#include "model/file/xie.h"
#include "model/line.h"
#include "model/queries.h"
#include "model/records.h"
#include "model/stitchmark.h"

namespace {

// The characters of the default cells 1 to 5 (GBK): 做 划 托 底 里.
constexpr const char* kDefaultCharacters[] = {"\xD7\xF6", "\xBB\xAE", "\xCD\xD0", "\xB5\xD7",
                                             "\xC0\xEF"};
// Lengths are in 0.01 mm, so 500 is 5 mm; the circle's 200 is 2 mm and the size label's 400 is 4
// mm.
constexpr float kDefaultCharacterSize = 500.0f;
constexpr float kCircleCellSize = 200.0f;
constexpr float kSizeLabelCellSize = 400.0f;

// Output mode 1 on a new record's flags: the bits 0x0E cleared, bit 0x01 set.
uint32_t PenFlags(uint32_t flags) { return (flags & ~0x0Eu) | kOutPen; }

template <class T>
int64_t CountList(const T* head) {
  int64_t n = 0;
  for (; head != nullptr; head = head->next) ++n;
  return n;
}

bool Finite(float f) { return std::isfinite(f); }

// One cell: counts, record, lists. False when the cell cannot be read whole or does not
// hold what its counts say; cell then holds whatever was read (the caller drops it).
bool DecodeCell(ByteReader& r, TMotifCell& cell) {
  // One count covers both line lists: 3 lines in the first and 2 in the second are stored as 5.
  const int32_t lineCount = r.I32();
  const int32_t markCount = r.I32();
  const int32_t motifCount = r.I32();
  // The sign is tested before the casts below, which would turn -1 into a huge unsigned number.
  if (!r.ok() || lineCount < 0 || markCount < 0 || motifCount < 0) return false;
  // A count cannot exceed the records the rest of the file could hold.
  if (!r.Fits(static_cast<uint64_t>(lineCount), kLineRecordSize) ||
      !r.Fits(static_cast<uint64_t>(markCount), kStitchMarkRecordSize) ||
      !r.Fits(static_cast<uint64_t>(motifCount), kMotifRecordSize))
    return false;

  r.U32();  // reserved: always written as 0
  cell.shownWidth = r.F32();
  cell.shownHeight = r.F32();
  cell.contentWidth = r.F32();
  cell.contentHeight = r.F32();
  cell.originX = r.F32();
  cell.originY = r.F32();
  // The five link words must be read here, before any list, because the whole record precedes the
  // first list's data.
  const uint32_t linesHead = r.U32();
  const uint32_t lines2Head = r.U32();
  const uint32_t marksHead = r.U32();
  const uint32_t motifsHead = r.U32();
  const uint32_t textsHead = r.U32();
  if (!r.ok()) return false;
  // Finiteness is tested as well as the sign because NaN < 0 is false and would pass. The origin
  // may be negative, so it is only tested for being finite.
  const float sizes[] = {cell.shownWidth, cell.shownHeight, cell.contentWidth, cell.contentHeight};
  for (float f : sizes)
    if (!Finite(f) || f < 0.0f) return false;
  if (!Finite(cell.originX) || !Finite(cell.originY)) return false;

  TFileTable table;
  table.room[kFileLines] = lineCount;
  table.room[kFileStitchMarks] = markCount;
  table.room[kFileMotifs] = motifCount;
  // The lists follow one another in the stream, so this order must match the writes at the end of
  // EncodeCell. The && chain stops at the first failure, since the position of the next list is
  // then unknown.
  const bool read = ReadLineListV65(r, table, linesHead, cell.lines) &&
                    ReadLineListV65(r, table, lines2Head, cell.lines2) &&
                    ReadStitchMarkList(r, table, marksHead, cell.stitchMarks) &&
                    ReadMotifList(r, table, motifsHead, cell.motifs) &&
                    ReadTextList(r, textsHead, cell.texts);
  // A cell's records refer to nothing: base points, axes and graded copies stay none.
  table.Drop();
  if (!read || !r.ok()) return false;
  // Compares what was read with what the cell announced: a count of 5 with only 4 lines in the two
  // lists refuses the cell. Texts have no count and so are not compared. The totals are asked for
  // after Drop, so Drop has to leave them intact.
  return table.Registered(kFileLines) == lineCount && table.Registered(kFileStitchMarks) == markCount &&
         table.Registered(kFileMotifs) == motifCount;
}

// Works in two passes, because counts and link words stand ahead of the records: first every
// element is numbered, then the cell is written using those numbers.
void EncodeCell(const TMotifCell& cell, ByteWriter& w) {
  TFileTokens tokens;
  // Both line lists are numbered under the same kind, first list first, which is also the order
  // they are written in.
  for (const TLine* l = cell.lines; l != nullptr; l = l->next) tokens.Number(kFileLines, l);
  for (const TLine* l = cell.lines2; l != nullptr; l = l->next) tokens.Number(kFileLines, l);
  for (const TDZ* m = cell.stitchMarks; m != nullptr; m = m->next) tokens.Number(kFileStitchMarks, m);
  for (const TMotif* m = cell.motifs; m != nullptr; m = m->next) tokens.Number(kFileMotifs, m);

  w.I32(static_cast<int32_t>(tokens.Count(kFileLines)));
  w.I32(static_cast<int32_t>(tokens.Count(kFileStitchMarks)));
  w.I32(static_cast<int32_t>(tokens.Count(kFileMotifs)));
  // The reserved word is written as a constant; cell.reserved is not consulted.
  w.U32(0);
  w.F32(cell.shownWidth);
  w.F32(cell.shownHeight);
  w.F32(cell.contentWidth);
  w.F32(cell.contentHeight);
  w.F32(cell.originX);
  w.F32(cell.originY);
  w.U32(tokens.Link(kFileLines, cell.lines));
  w.U32(tokens.Link(kFileLines, cell.lines2));
  w.U32(tokens.Link(kFileStitchMarks, cell.stitchMarks));
  w.U32(tokens.Link(kFileMotifs, cell.motifs));
  // Texts are not numbered in tokens, so their link word is a plain 1 or 0.
  w.U32(cell.texts != nullptr ? 1u : 0u);
  WriteLineList(cell.lines, w, tokens);
  WriteLineList(cell.lines2, w, tokens);
  WriteStitchMarkList(cell.stitchMarks, w, tokens);
  WriteMotifList(cell.motifs, w, tokens);
  WriteTextList(cell.texts, w, tokens);
}

}  // namespace

// ---- cells ----

TMotifCell::TMotifCell(TMotifCell&& other) noexcept { *this = std::move(other); }

// The self test matters because Free would otherwise destroy the very lists about to be taken. The
// move constructor also comes through here; its heads already start as null, so Free finds nothing
// to release.
TMotifCell& TMotifCell::operator=(TMotifCell&& other) noexcept {
  if (this == &other) return *this;
  Free();
  reserved = other.reserved;
  shownWidth = other.shownWidth;
  shownHeight = other.shownHeight;
  contentWidth = other.contentWidth;
  contentHeight = other.contentHeight;
  originX = other.originX;
  originY = other.originY;
  lines = std::exchange(other.lines, nullptr);
  lines2 = std::exchange(other.lines2, nullptr);
  stitchMarks = std::exchange(other.stitchMarks, nullptr);
  motifs = std::exchange(other.motifs, nullptr);
  texts = std::exchange(other.texts, nullptr);
  return *this;
}

void TMotifCell::Free() {
  FreeLineList(lines);
  FreeLineList(lines2);
  FreeList(stitchMarks);
  FreeMotifList(motifs);
  FreeList(texts);
}

// Assigning an empty temporary frees the old lists and copies its zero fields in one step.
void TMotifCell::Clear() { *this = TMotifCell(); }

bool TMotifCell::IsEmpty() const {
  return lines == nullptr && lines2 == nullptr && stitchMarks == nullptr && motifs == nullptr &&
         texts == nullptr;
}

// The order of the tests is the priority: a cell with both a second line list and motifs gives 22.
// A cell holding only texts gives 0 although IsEmpty is false.
int TMotifCell::KindCode() const {
  if (lines != nullptr) return 21;
  if (lines2 != nullptr) return 22;
  if (stitchMarks != nullptr) return 1;
  if (motifs != nullptr) return 4;
  return 0;
}

void TMotifCell::ComputeBounds() {
  TBoxF box;
  // Shared by all five calls, so the box grows across the lists; it is still true afterwards only
  // if nothing was added. Content from (-100, 50) to (300, 250) gives origin (-100, 50) and size
  // 400 by 200.
  bool first = true;
  ExtendBoxAll(box, lines, first);
  ExtendBoxAll(box, lines2, first);
  ExtendBoxAll(box, stitchMarks, first);
  ExtendBoxAll(box, motifs, first);
  ExtendBoxAll(box, texts, first);
  if (first) box = TBoxF{};
  originX = box.x0;
  originY = box.y0;
  contentWidth = box.x1 - box.x0;
  contentHeight = box.y1 - box.y0;
}

bool IsStitchMarkCell(int n) { return n >= kFirstStitchMarkCell && n <= kLastStitchMarkCell; }

bool IsProtectedCell(int n) { return n == kCircleCell || IsStitchMarkCell(n); }

TMotifCell MakeDefaultCell(int n) {
  TMotifCell cell;
  if (n == kCircleCell || n == kSizeLabelCell) {
    const float size = n == kCircleCell ? kCircleCellSize : kSizeLabelCellSize;
    cell.shownWidth = cell.shownHeight = cell.contentWidth = cell.contentHeight = size;
  } else if (n >= 1 && n <= 5) {
    TFont& font = StrokeFont();
    // MakeTextCell changes the shared font's size and style; the keeper puts them back on leaving
    // this branch.
    FontSettingsKeeper keep(font);
    cell = MakeTextCell(kDefaultCharacters[n - 1], kDefaultCharacterSize, kDefaultCharacterSize, 0);
    // The shown size becomes a fixed 500 square whatever the character's extent, while the content
    // size keeps that extent. An empty cell is left at zero.
    if (!cell.IsEmpty()) cell.shownWidth = cell.shownHeight = kDefaultCharacterSize;
  } else if (IsStitchMarkCell(n)) {
    const int k = n - kFirstStitchMarkCell;
    // Cell 20 gives 40, cell 21 gives 100 and cell 26 gives 600.
    const float diameter = k == 0 ? 40.0f : 100.0f * static_cast<float>(k);
    TDZ* mark = NewStitchMark(cell.stitchMarks);
    mark->diameter = diameter;
    mark->flags = PenFlags(mark->flags);
    BuildOutline(*mark);
    cell.shownWidth = cell.shownHeight = cell.contentWidth = cell.contentHeight = diameter;
  }
  return cell;
}

// Leaves the shared font set to these arguments, so a caller that needs the earlier settings must
// hold a FontSettingsKeeper.
TMotifCell MakeTextCell(const std::string& text, float charWidth, float charHeight, int style) {
  TMotifCell cell;
  TFont& font = StrokeFont();
  font.width = charWidth;
  font.height = charHeight;
  font.vertical = style;
  TPointF extent;
  TPolyline* strokes = font.TextToChain(text, extent);
  if (strokes == nullptr) return cell;
  TMotif* motif = NewMotif(cell.motifs);
  motif->flags = PenFlags(motif->flags);
  // The cell owns the strokes from here on, through its motif.
  motif->chain = strokes;
  cell.contentWidth = cell.shownWidth = extent.x;
  cell.contentHeight = cell.shownHeight = extent.y;
  return cell;
}

void RebuildCellGeometry(TMotifCell& cell) {
  for (TLine* l = cell.lines; l != nullptr; l = l->next) Regenerate(*l);
  for (TLine* l = cell.lines2; l != nullptr; l = l->next) Regenerate(*l);
  for (TDZ* m = cell.stitchMarks; m != nullptr; m = m->next) {
    EllipsePolygon(m->points, m->diameter, m->diameter);
    // The circle is built from the diameter alone, so it has to be moved to the mark's position
    // afterwards.
    MovePoints(m->points, m->x, m->y);
  }
  if (cell.texts == nullptr) return;
  TFont& font = StrokeFont();
  FontSettingsKeeper keep(font);
  for (TText* t = cell.texts; t != nullptr; t = t->next) {
    // The old strokes are released before the pointer is replaced, which lets a cell be rebuilt
    // repeatedly.
    FreeChain(t->chain);
    font.width = t->charWidth;
    font.height = t->charHeight;
    font.vertical = (t->flags & kTextHorizontal) != 0 ? 0 : 1;
    TPointF extent;
    t->chain = font.TextToChain(t->text, extent);
    const TPointF at{t->x, t->y};
    MoveChain(t->chain, at);
    // Rotation comes after the move because its pivot, the text's own position, is given in cell
    // coordinates.
    if (t->angle != 0.0f) RotateChain(t->chain, at, t->angle);
  }
}

// ---- the file ----

std::string MotifFilePath(const std::string& folder) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + kMotifFileName;
}

// Neither a cell count nor a separator is written, so the reader must ask for the same number of
// cells.
void EncodeMotifCells(std::span<const TMotifCell> cells, ByteWriter& w) {
  for (const TMotifCell& cell : cells) EncodeCell(cell, w);
}

int DecodeMotifCells(std::span<const uint8_t> bytes, std::span<TMotifCell> cells, bool& complete) {
  ByteReader r(bytes);
  int taken = 0;
  complete = false;
  for (TMotifCell& cell : cells) {
    // Decoding goes into a local cell, so a failure leaves the caller's cell as it was and the
    // partial lists are freed with the local. If the 13th cell is damaged, 12 is returned and
    // cells 0 to 11 are replaced.
    TMotifCell read;
    if (!DecodeCell(r, read)) return taken;
    cell = std::move(read);
    ++taken;
  }
  // Leftover bytes clear this flag even when every cell was taken, and ReadMotifFile then reports
  // kPtnUnreadable.
  complete = r.ok() && r.AtEnd();
  return taken;
}

TPtnRead ReadMotifFile(const std::string& path, std::span<TMotifCell> cells) {
  std::vector<uint8_t> bytes;
  switch (ReadFileBounded(path, kMaxMotifFileBytes, bytes)) {
    case TFileRead::kMissing: return kPtnMissing;
    case TFileRead::kUnreadable: return kPtnUnreadable;
    case TFileRead::kRead: break;
  }
  bool complete = false;
  const int taken = DecodeMotifCells(bytes, cells, complete);
  // Runs for a damaged file too, so the cells taken before the damage have their outlines and
  // strokes.
  for (int i = 0; i < taken; ++i) RebuildCellGeometry(cells[static_cast<std::size_t>(i)]);
  return complete ? kPtnRead : kPtnUnreadable;
}

// All cells are encoded in memory first, so the file is only touched once the full contents exist.
bool WriteMotifFile(const std::string& path, std::span<const TMotifCell> cells) {
  ByteWriter w;
  EncodeMotifCells(cells, w);
  return SaveFileAtomically(path, w.data());
}
