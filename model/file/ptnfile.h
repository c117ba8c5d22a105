// The motif cells of the bottom strip and their file, <program folder>Qolm.ptn.
//
// The file holds the 40 cells in order, little-endian, with no header: per cell the line,
// stitch-mark and motif counts (signed 32-bit), the 48-byte cell record, then the first and
// second line lists, the stitch marks, the motifs and the texts in the element records of
// the pattern file. The record's five list heads are link words: non-zero when the list
// follows. Only the standard library and the core are used here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"

struct TLine;
struct TDZ;
struct TMotif;
struct TText;

// One motif cell. Lengths in 0.01 mm. The cell owns its five lists: they go with it, and a
// move hands them over (the source's heads become empty).
struct TMotifCell {
  int32_t reserved = 0;     // always 0
  float shownWidth = 0;     // the size at which the content is placed
  float shownHeight = 0;
  float contentWidth = 0;   // the size of the content's bounding box
  float contentHeight = 0;
  float originX = 0;        // minimum corner of the content's bounding box
  float originY = 0;
  TLine* lines = nullptr;   // first line list
  TLine* lines2 = nullptr;  // second line list
  TDZ* stitchMarks = nullptr;
  TMotif* motifs = nullptr;
  TText* texts = nullptr;

  TMotifCell() = default;
  ~TMotifCell() { Free(); }
  TMotifCell(const TMotifCell&) = delete;
  TMotifCell& operator=(const TMotifCell&) = delete;
  TMotifCell(TMotifCell&& other) noexcept;
  TMotifCell& operator=(TMotifCell&& other) noexcept;

  // Frees the five lists and empties the heads; the sizes and origin stay.
  void Free();
  // Free, then every field back to zero.
  void Clear();
  // True when all five lists are empty.
  bool IsEmpty() const;
  // 21 first line list, 22 second line list, 1 stitch marks, 4 motifs: the first of these
  // lists that holds anything; 0 when none does (texts do not count).
  int KindCode() const;
  // Origin and content size from the bounding box of all five lists (lines by their
  // rendered points, stitch marks by their outlines, motifs by their shapes, texts by their
  // strokes). An empty cell gets origin and content size 0. The shown size is not touched.
  void ComputeBounds();
};

inline constexpr int kMotifCellCount = 40;
inline constexpr int kCircleCell = 0;      // its shown size is the circle of the stitch-mark tools
inline constexpr int kSizeLabelCell = 6;   // its shown size is the part labels' character size
inline constexpr int kFirstStitchMarkCell = 20;
inline constexpr int kLastStitchMarkCell = 26;
inline constexpr int kFirstFreeCell = 7;   // the saved-motif cells are 7 to 39 (and 1 to 5)
inline constexpr int kOverflowCell = 39;   // the motif store's target for cells 0 and 6

// Cells 20 to 26: one stitch mark each.
bool IsStitchMarkCell(int n);
// Cells the strip's own menu never empties or overwrites: 0 and 20 to 26.
bool IsProtectedCell(int n);
// One of the default cells, used when there is no Qolm.ptn: the circle (0), the characters
// "做" "划" "托" "底" "里" of the stroke font (1 to 5), the size-label cell (6) and the
// stitch marks of diameter 40, 100 ... 600 (20 to 26). Every other cell comes back zero, and
// so does a character cell when the font lays out nothing.
TMotifCell MakeDefaultCell(int n);
// A cell of one motif whose shape is the text laid out by the stroke font (which keeps the
// width, height and style given): content and shown size the extent, origin (0, 0), the
// motif at (0, 0) with output mode 1. A zero cell when the text gives no strokes.
TMotifCell MakeTextCell(const std::string& text, float charWidth, float charHeight, int style);
// Rebuilds what the file does not store: every line regenerated, every stitch mark's
// outline the closed circle of its diameter at its position, every text's strokes laid out
// again (the stroke font's own settings are kept).
void RebuildCellGeometry(TMotifCell& cell);

// ---- the file ----

enum TPtnRead : int {
  kPtnMissing = 0,     // no file: the default cells
  kPtnRead = 1,        // all 40 cells read
  kPtnUnreadable = 2,  // there, but not readable whole: never overwritten
};
inline constexpr const char* kMotifFileName = "Qolm.ptn";
// A file larger than this is not read.
inline constexpr std::size_t kMaxMotifFileBytes = 64u << 20;

// folder (with or without its trailing slash) + "Qolm.ptn".
std::string MotifFilePath(const std::string& folder);

// Appends the cells in the file form.
void EncodeMotifCells(std::span<const TMotifCell> cells, ByteWriter& w);
// Reads cells.size() cells. Each cell is taken only when it was read whole and its counts
// match its lists; reading stops at the first one that is not. Returns the number of cells
// taken (cells past it are untouched); complete is set when all were taken and no byte is
// left over. Nothing is rebuilt (RebuildCellGeometry).
int DecodeMotifCells(std::span<const uint8_t> bytes, std::span<TMotifCell> cells, bool& complete);

// The 40 cells from the file at path: kPtnRead with all of them taken and rebuilt;
// kPtnUnreadable with the whole cells before the damage taken and rebuilt (the rest
// untouched); kPtnMissing with none touched.
TPtnRead ReadMotifFile(const std::string& path, std::span<TMotifCell> cells);
// Writes the cells to a temporary file beside path and renames it over path; false, with
// path untouched, when that fails.
bool WriteMotifFile(const std::string& path, std::span<const TMotifCell> cells);
