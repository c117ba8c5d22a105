// Document layer TDocEdt: the measuring tool (state 31) with the press-and-drag quick
// measure, the copy tool (state 22), the tools that change existing lines (offset 26,
// replace 165, parallel 170, fold 24, close 25, break 27, base-point lines 161) and the
// extend and scale tools (extend one end 101, both ends 102, scale 151).
#pragma once

#include "tools/tdocctrl.h"

class TDocEdt : public TDocCtrl {
 public:
  TDocEdt();
  ~TDocEdt() override;

  // ---- measure and copy tools ----
  // The quick measure: a press that drags at least 2 pixels draws a rubber line with its
  // length in mm until the button goes up; on the front screen Ctrl adds the line and Shift
  // two stitch marks at its ends to the part under its middle (one undo step). Returns 1
  // when the mouse was dragged, 0 for a plain click.
  int DragMeasure();
  // The same, with the world points of the press and of the release.
  int DragMeasure(TPointF& from, TPointF& to);

  void MeasureOnLButtonDown(uint32_t flags);
  void MeasureOnRButtonDown(uint32_t flags);
  void MeasureOnMouseMove(uint32_t flags);
  int MeasureOnKeyDown(uint32_t key);
  void CopyOnLButtonDown(uint32_t flags);

  // ---- offset, replace, parallel, fold, close, break and base-point lines ----
  // (tdocedt_lines.cpp)
  void OffsetOnLButtonDown(uint32_t flags);
  void ReplaceOnLButtonDown(uint32_t flags);
  int ReplaceOnKeyDown(uint32_t key);
  void ParallelOnLButtonDown(uint32_t flags);
  void FoldOnLButtonDown(uint32_t flags);
  void CloseOnLButtonDown(uint32_t flags);
  void BreakOnLButtonDown(uint32_t flags);
  void BasePointLinesOnLButtonDown(uint32_t flags);

  // A new line with the line's attributes (auxiliary and centre-line flags cleared), its
  // control points offset by distance (right of its direction for a positive distance),
  // regenerated and appended to list. Null for a line without control points.
  TLine* OffsetLineCopy(const TLine& line, TLine*& list, float distance);
  // The same for the control points between the two points of the line (its attributes
  // unchanged). Null when nothing lies between them.
  TLine* OffsetSegmentCopy(TLine*& list, TPointF from, float distance, TPointF to, const TLine& line);
  // Unfolds the outline about the axis, one of its lines: the other lines, mirrored about
  // the axis and reversed, are appended so that the outline runs once round the whole
  // symmetric shape; the axis becomes an inner line of mode 2. 1 when unfolded, 0 (nothing
  // changed) when the axis is the only outline line or not one of them.
  int RelinkFoldedOutline(TPart& part, TLine& axis);

  // ---- extend and scale (tdocedt_extend.cpp) ----
  void ExtendOneEndOnLButtonDown(uint32_t flags);
  void ExtendOneEndOnRButtonDown(uint32_t flags);
  void ExtendOneEndOnMouseMove(uint32_t flags);
  int ExtendOneEndOnKeyDown(uint32_t key);
  // The left button: a box drag selects lines, a click lengthens; the right one shortens.
  void ExtendBothEndsOnLButtonDown(uint32_t flags);
  void ExtendBothEndsOnRButtonDown(uint32_t flags);
  void ExtendBothEndsOnButtonDown(bool lengthen);
  void ScaleOnLButtonDown(uint32_t flags);

  // Moves the line's end on the clicked half 1 mm further along its end segment (or back
  // along it with shorten), propagates and commits. An end segment of no length, or one
  // not longer than 1 mm when shortening, is refused with the refusal tone.
  void ExtendLineEnd(TLine& line, TPart& part, bool shorten);
  // Both ends of every open, non-auxiliary inner line of the part that is selected
  // (selectedOnly) or not selected, 1 mm outward or inward; one commit when any changed.
  void ExtendPartLines(TPart& part, bool lengthen, bool selectedOnly);

 private:
  struct TMeasure;
  TMeasure* Measuring();
  // The measuring frame: the scene, the stretch measured so far, the ticks and the labels.
  void DrawMeasureFrame(bool moving);
  // The end of the measurement at the cursor's projection (the full-loop rule on a closed
  // path).
  void TrackMeasureEnd();
  // An auxiliary two-point inner line a-b of the measured part, painted.
  void AddMeasureTick(TPointF a, TPointF b);
  void CopyInRow(TLine& line, TPart& selectionPart);
  // An outline or inner line under the cursor into the slot (part, kind, hit segment,
  // point); otherwise the refusal tone and 0.
  int PickEditLine(TPickSlot& slot);
  // The edge of a closed line that the click names made a line of its own: the line is
  // split at the nodes either side of the click, each piece keeping its course and what
  // stands on it. The line itself when it is open (its edge is the whole line).
  TLine& SplitOffClickedEdge(TPart& part, TLine& line, TPointF click);
  // The fixed-length and the fitted branches of the replace tool.
  void ReplaceByFixedLine(TLine& source, TPart& sourcePart, bool sourceInner, TLine& target, TPart& targetPart);
  void ReplaceByFittedLine(TLine& source, TPart& sourcePart, bool sourceInner, TLine& target, bool targetOutline,
                           uint32_t flags);
  // The extend tool's foot of the cursor on the end segment's line.
  TPointF ExtendFoot() const;
};
