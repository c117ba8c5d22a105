// Document layer TDocEdt2: editing tools.
#pragma once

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
  // between its ends), rebuilds what stands on it and commits. Nothing for a line of fewer
  // than two control points.
  void StraightenLine(TLine& line, TPart& part);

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
};
