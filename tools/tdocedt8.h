// Document layer TDocEdt8: calibration, flattening, symmetry axis, part positions.
#pragma once

#include <vector>

#include "tools/tdocedt7.h"

class TDocEdt8 : public TDocEdt7 {
 public:
  TDocEdt8();
  ~TDocEdt8() override;

  // ---- symmetry axis, tool 167 ----
  // A straight part line starts the line inspection, a straight reference polyline the
  // reference-line inspection; a curved one is refused with a message.
  void SymmetryAxisOnLButtonDown(uint32_t flags);
  // Until Esc, a right click without drag or deactivation: the mirror images of the chosen
  // lines about the axis in grey; Shift+arrows move the active end of the axis a pixel, an
  // arrow alone makes the other end active; Ctrl+click on a line starts the four-point step.
  // Moving the axis is one undo step at the end.
  void InspectSymmetry(TPart& part, TLine& axis);
  // The same with a reference polyline as axis and reference polylines as the inspected
  // items; moving the reference polyline's ends is not an edit of the pattern.
  void InspectReferenceSymmetry(TPolyline& axis);
  // Four positions along line W: the control points between positions 3 and 4 become the
  // mirror images, about the line through a and b, of those between positions 1 and 2; one
  // undo step.
  void FourPointPosition(TPart& part, TLine& line, TPointF a, TPointF b, const TPolyline* mirror);

  // ---- editing services (not built yet: each changes nothing and returns its failure value) ----
  // Command 34134: clears the stored position offsets.
  void RecordPartPositions();
  // Command 34129 (Ctrl+Home): moves the parts back by their stored offsets.
  void RestorePartPositions();

 private:
  // One frame: the scene, the axis in dark cyan with its active end boxed, the mirror chain
  // in grey, and the extra drawing of the caller.
  template <class F>
  void DrawSymmetryFrame(std::span<const TPointF> axis, bool lastActive, const TPolyline* mirror, F extra);
};
