// Document layer TDocEdt: the measuring tool (state 31) with the press-and-drag quick
// measure, and the copy tool (state 22).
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
};
