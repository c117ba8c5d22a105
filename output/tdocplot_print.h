// Printing a back-screen page at true size: the printer pages that the page's sheet needs,
// and what each of them carries, in millimetres on the paper (origin at its top left, y
// down). The print command hands the pages to the printer (tdocplot_print.cpp).
//
// Calibration (打印校正): a world point (x, y) in 0.01 mm is printed at
//   X = x * scaleX + offsetX * 100000,  Y = y * scaleY + offsetY * 100000
// with the page's print scales and offsets (the offsets are held in metres, so one step of
// the calibration dialog moves the print by 0.1 mm and one scale step is 0.01 %).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/pixels.h"
#include "geometry/types.h"

class PLTC;
struct TCutSettings;

// A sheet of more tiles than this is refused: far more paper than anyone tapes together.
inline constexpr int kMaxPrintPages = 500;
// Paper kept free about each tile for its crop marks and its row and column, in mm.
inline constexpr double kPrintTileMargin = 12.0;

// How the sheet goes onto paper. One page without marks when the calibrated sheet fits on
// the paper; else a grid of tiles, each the paper less the margin on every side, from the
// calibrated sheet's top left corner (or the paper's, when that lies further up or left),
// row by row.
struct TPrintPlan {
  double margin = 0;       // mm about each tile; 0 on a single page
  double tileWidth = 0;    // mm of the (calibrated) sheet on one page
  double tileHeight = 0;
  int columns = 0;
  int rows = 0;
  double originX = 0;      // mm on the calibrated sheet where the first tile starts
  double originY = 0;
  // Calibration of the page, checked: scales finite and above 0 (else 1), offsets finite
  // (else 0), offsets in 0.01 mm.
  double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
  double sheetHeight = 0;  // calibrated sheet height, 0.01 mm: where the paper's y starts
  bool Tiled() const { return margin > 0; }
};

// The plan for a sheet (0.01 mm) on paper of that size (mm). 0 and an empty plan when the
// paper is too small to hold a tile of at least 10 mm beside its margins, or a size is not
// a positive finite number, or the grid would need more than kMaxPrintPages tiles (the
// tile count is then in columns and rows). With the box of what is printed (world, 0.01 mm)
// the sheet goes on one page when that box, calibrated, lies on the paper; without it, when
// the calibrated sheet reaches at most 1 mm past the paper's edges (the device dialog takes
// the sheet from the printer's paper size in whole millimetres). Otherwise it is tiled, so
// that nothing on it is lost past the paper's edge.
int PlanPrint(TPointF sheet, const TCutSettings& cut, double paperWidthMm, double paperHeightMm, TPrintPlan& plan,
              const TBoxF* printed = nullptr);

// One line on the paper: mm, y down; its colour and width in mm.
struct TPrintLine {
  std::vector<TPointF> points;
  TColour colour = 0;
  double width = 0;
};

// One printer page: the tile's row and column (from 1, the top left first), its lines and,
// on a tiled sheet, its label (UTF-8) with the label's top left corner and height in mm.
struct TPrintPage {
  int row = 1;
  int column = 1;
  std::vector<TPrintLine> lines;
  std::string label;
  TPointF labelAt;
  double labelHeight = 0;
};

// Pen line width on paper, in mm.
inline constexpr double kPrintPenWidth = 0.2;

// The colour of a pen number for print: the first of the 16 line colours that the 笔色
// table (pen number per colour) gives that pen, white excepted; black for any other.
TColour PrintPenColour(int32_t pen, const std::array<int32_t, 16>& pens);

// The pages of the page's paths that carry the send mark and are drawn (not "not drawn"):
// each path in the colour of its tool number, calibrated and cut to the tiles it crosses;
// a path of one point is a cross 1 mm wide. Tiled, each page also carries crop marks at
// the tile's four corners (outside the tile) and a label "第r行 第c列 (共R行C列)"; tiles
// on which no path shows are left out. Pages in row order, the top row first.
std::vector<TPrintPage> LayOutPrintPages(const PLTC& page, const TPrintPlan& plan, const std::array<int32_t, 16>& pens);

// Prints the page's marked paths on the printer of that name (one job, the page's name as
// the document's name): the refusal tone and a message saying why when nothing marked
// shows, a warning when the printer cannot be opened or refuses the job, or the sheet needs
// too many pages. The prompt pane shows the progress; Esc (or the program losing the focus)
// abandons the job, with the 80 Hz tone. 1 when the printer took the whole job.
int PrintPage(const PLTC& page, const std::string& printerName);
