// Document layer TDocEdt2: editing tools.
#pragma once

#include <vector>

#include "tools/tdocedt1.h"

class TDocEdt2 : public TDocEdt1 {
 public:
  TDocEdt2();
  ~TDocEdt2() override;

  // The right click many tools share: above step 0 it cancels the step, at step 0 it gives
  // the refusal tone.
  void CancelStepOnRButtonDown(uint32_t flags);

  // ---- fillet, cutter, stitching and free connecting lines ----
  void FilletOnLButtonDown(uint32_t flags);
  void FilletOnMouseMove(uint32_t flags);
  int FilletOnKeyDown(uint32_t key);
  void CutterLineOnLButtonDown(uint32_t flags);
  void CutterLineOnRButtonDown(uint32_t flags);
  void CutterLineOnMouseMove(uint32_t flags);
  void SewingLineOnLButtonDown(uint32_t flags);
  void FreeLineOnLButtonDown(uint32_t flags);
  void FreeLineOnRButtonDown(uint32_t flags);
  void FreeLineOnMouseMove(uint32_t flags);
  int FreeLineOnKeyDown(uint32_t key);

  // The fillet curve at the corner of the two lines that the cursor defines, a new inner
  // line (curve type 2) of the part; null when the lines' nearest segments are parallel.
  TLine* BuildFillet(TPart& part, TPointF cursor, const TLine& second, const TLine& first);
  // count evenly spaced ticks across the line between the two arc positions, on the side
  // (1 left), appended to the part's inner lines; returns the chain (null for a count
  // below 2 or a stretch without length).
  TLine* BuildCutterLine(TPart& part, const TLine& line, int side, float from, float to, int count);
  // The segment from slot 0's point to end as a line of the part under it; the chain goes on
  // from end. Without a part the cancel tone ends the chain.
  void CreateConnectLine(TPointF end);

  // ---- perpendicular, middle, centre, division and cross lines ----
  void PerpendicularOnLButtonDown(uint32_t flags);
  void PerpendicularOnRButtonDown(uint32_t flags);
  void PerpendicularOnMouseMove(uint32_t flags);
  int PerpendicularOnKeyDown(uint32_t key);
  void MiddleLineOnLButtonDown(uint32_t flags);
  void CentreLineOnLButtonDown(uint32_t flags);
  void CentreLineOnMouseMove(uint32_t flags);
  void DivisionLinesOnLButtonDown(uint32_t flags);
  int DivisionLinesOnKeyDown(uint32_t key);
  void CrossLineOnLButtonDown(uint32_t flags);

  // count - 1 ticks of 10 mm square across the line at equal arc-length steps, in the part's
  // inner lines, painted; nothing for a count below 2.
  void BuildDivisionLines(TPart& part, const TLine& line, int count);

  // ---- line services ----
  // Keeps only the first and last control points of the part's line (a straight line
  // between its ends); its seam allowances keep their first two widths, at its two ends.
  // Rebuilds what stands on the line and commits. Nothing, and false, for a line of fewer
  // than three control points.
  bool StraightenLine(TLine& line, TPart& part);

  // ---- the free connecting line's menu (tdocedt2_menu.cpp) ----
  // While the menu is open: 1 for an item of it that is offered, 0 for one greyed; -1 for
  // any other command (and whenever the menu is not open). The canvas answers the menu's
  // state queries with it.
  int PopupItemState(int id) const;
  // Opens the menu for the line and runs the chosen operation.
  void FreeLineMenu(TLine& line, TPart& part, bool outline);
  // Reflects an open line about the perpendicular bisector of its ends and reverses it, so
  // that it still runs from its first to its last point; a closed line: the cancel tone.
  void MirrorLineEnds(TLine& line, TPart& part);
  // Reflects an open line across its chord; a closed line: the cancel tone.
  void MirrorLineSides(TLine& line, TPart& part);
  // The length dialog; the end far from the click is extended or trimmed to the typed
  // length and the neighbour that touched it follows.
  void SetLineLength(TLine& line, TPart& part, bool outline, bool clickNearStart);
  // Reverses an inner line with its end extensions; what stands along it stays where it
  // was.
  void ReverseLineNodes(TLine& line, TPart& part);
  // Makes the line vertical or horizontal by moving the end far from the click (the
  // neighbour touching it follows), then straight.
  void AlignLineAxis(TLine& line, TPart& part, bool outline, bool clickNearStart, bool vertical);

 private:
  // A line under the cursor for a pick slot: an outline or inner line, else the refusal
  // tone and 0.
  int PickLineInto(TPickSlot& slot);
  void DrawCutterFrame();
  // The perpendicular for the cursor: foot and far end.
  void PerpendicularAt(TPointF cursor, TPointF& foot, TPointF& far) const;
  void AddPerpendicular(TPointF far, TPointF foot);
  // Space in line mode: the foot's offset from the nearer end, the height and the offset as
  // a percentage through the positioning dialog; the perpendicular of the typed values on
  // the cursor's side.
  void TypedPerpendicularOnLine(TPointF foot, float current);
  // The cross line's chords through the press and release points; its own key loop.
  void CrossLineLoop(TPart& part, TPointF a, TPointF b);
  void CrossLineAcrossInner(const TLine& line, TPart& part);

  std::vector<int> popupGreyed_;  // the greyed items of the open menu
  bool popupOpen_ = false;
};
