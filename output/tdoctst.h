// Document layer TDocTst: the check tools of the test menu and the G-code export (the
// program itself is written by output/gcode.h).
#pragma once

#include <functional>

#include <span>
#include <string>
#include <vector>

#include "geometry/types.h"
#include "output/tdocedt9.h"

// One box of the check view's packing.
struct TPackBox {
  float x = 0, y = 0;     // lower left corner
  float w = 0, h = 0;
  bool placed = false;
};
// Packs the boxes in order on a skyline of the sheet width: the longer side horizontal on
// the lowest segment at least that wide (the first on a tie), else the shorter side on the
// lowest one wide enough for it; a box that fits neither stays unplaced. Segments are split,
// never merged. Returns the number left unplaced.
int SkylinePack(std::vector<TPackBox>& boxes, float sheetWidth);

class TDocTst : public TDocEdt9 {
 public:
  TDocTst();
  ~TDocTst() override;

  // 查正 on the front screen: the points of the first inner line of the first part marked
  // over the scene.
  void CheckDesign();
  // 查正 on the back screen: the outline boxes of the current page packed on the sheet's
  // width and drawn on the window; the page does not change.
  void PreviewPackedLayout();
  // 看程序 (tool state 192): the clicked line as G-code in <data folder>\Qolm.nbc, shown in
  // the help-text dialog.
  void ExportGCode();
  // 线色 (tool state 34), left click: Alt colours the picked part's outline lines; Ctrl
  // toggles a line between the current colour and 0x8000; a selected line opens the colour
  // dialog for every selected inner line, an unselected one for itself; a reference group
  // takes the current colour. Each change is one undo step.
  void ApplyLineColour(uint32_t flags);
  // 基点路径 (tool state 191), mouse move: over a base point the chain of origins from it
  // to its root goes to the point buffer for the tool overlay (step 1); moving more than 16
  // pixels away from where it showed ends the display.
  void ShowBasePointPath();
  // 基点关联 (tool state 190), mouse move: over a base point, everything tied to it (its
  // outline and inner lines, stitch marks, motifs and shared segments) is highlighted until
  // the mouse moves more than 16 pixels away, a paint or deactivation.
  void ShowBasePointLinks();
  // 主从关系 (tool state 150), mouse move: over a line driven by a fixed-distance rule of its
  // part, the rule's master line is highlighted until the mouse leaves the line, a paint or
  // deactivation.
  void ShowMasterSlave();

 private:
  // The viewers' own loop: takes messages without waiting until a paint message (left in
  // the queue for the canvas), deactivation, or a mouse move for which leaves() is true; then
  // presents the scene.
  void HoldHighlight(const std::function<bool(TPointI)>& leaves);
};
