// Document layer TDocRng: material use, knife layout and the material report.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/types.h"
#include "output/tdoctst.h"

// The zig-zag of the trajectory fill: the polygon inset by the spacing, crossed by columns
// spacing apart from its left edge; each column's crossings (at most 32, sorted upward) in
// pairs, low to high in the first column and alternating after it; at most 2047 points.
// Nothing for a spacing that is not positive or fewer than 3 points.
void TrajectoryPoints(std::span<const TPointF> polygon, float spacing, std::vector<TPointF>& out);

class TDocRng : public TDocTst {
 public:
  TDocRng();
  ~TDocRng() override;

  // ---- knife layout 排刀 and material use 算料 (tdocrng_knife.cpp) ----
  // Tool state 174: the item's knife layout on the sheet of the other page's device, set
  // in the preview; Ctrl starts a new record. An accepted layout that turned the item is
  // one undo step of the page.
  void KnifeLayoutOnLButtonDown(uint32_t flags);
  // The modal preview of the record's copies of the outline about centre; 1 accepted (the
  // record and angle hold the result), 0 cancelled.
  int KnifeLayoutPreview(const TOutNode& outline, TPointF centre, float& angle, TKnifeLayout& record);
  // Tool state 173: the picked item repeated over the other page's sheet and drawn there
  // with its figures (one undo step of that page); a click on nothing shows the use per
  // pair of every item of the page.
  void MaterialUseOnLButtonDown(uint32_t flags);

  // The copies of the outline (turned by angle about its box centre, simplified, its box
  // corner at (0, 0)) repeated over the record's sheet: rows in pairs by the record's steps;
  // the record's rows and largest row are set. None for a record whose column step or pair
  // step is under 10, or that holds no numbers; at most 20000 copies. Owned by the caller.
  static TPolyline* LayoutRepeat(std::span<const TPointF> outline, float angle, TKnifeLayout& record);
  // Removes the copies that do not lie whole on the sheet (0 to width, 0 to height, edges
  // included: a piece cut off by an edge is no piece) and returns the area the rest cover,
  // a piece area each.
  static float CountPlacedCopies(TPolyline*& chain, float width, float height, float pieceArea);
  // The area of the polygon inside a convex cell (a closed polygon of 5 points).
  static float ClippedArea(std::span<const TPointF> polygon, std::span<const TPointF> cell);

  // ---- material report (tdocrng_report.cpp) ----
  // Command 34112: tables of ten rows, one row per item of the current page, and a total
  // row, drawn onto the page as drawn-only pen paths; one undo step of the page.
  void OnMaterialReport();
  // One row (item id -1: the total) of the report at the table origin; a new table frame
  // first at every tenth row. New paths go after tail.
  void ReportRow(TPointF& origin, int row, int32_t itemId, float& total, TOutNode*& tail);
  // A table frame at origin; the origin moves to the next table, 2 mm to the right.
  void ReportTableFrame(TOutNode*& tail, TPointF& origin);
  // The text (GBK) in the stroke font, 3 mm high, from the point raised by 0.5 mm.
  void ReportText(const std::string& text, TPointF at, TOutNode*& tail);
  // Tool state 175 with a knife spacing of at least 100: the clicked outline or inner line
  // filled with a zig-zag at the page's knife spacing, as a new auxiliary inner line.
  void TrajectoryFill();

  // ---- part order (33) (tdocrng_order.cpp) ----
  // The clicked part is selected and, unless Ctrl is held, becomes the head of the part
  // list; in the tool's own loop every further part clicked is put right after the
  // current one and becomes current. The numbers of the layer's parts are shown on the
  // window after each change. Esc, the right button without a pan, or deactivation end it.
  void LayerOrderOnLButtonDown(uint32_t flags);
};
