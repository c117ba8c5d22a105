// Document layer TDocEdt8: calibration, flattening, taking out, symmetry axis, part positions.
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

  // ---- flatten, take out, part positions and calibration (tdocedt8_place.cpp) ----
  // Tool 168: a line picked at one end; until Esc, deactivation or a right click without
  // drag, each part clicked that has a main base point is turned about that end so that the
  // line runs along the positive x axis from it (its main base point's axis ends at 0), one
  // undo step each. A part without a base point, or no part, gets the refusal tone.
  void FlattenOnLButtonDown(uint32_t flags);
  // Tool 169: copies the stitch mark, motif, text or line clicked into the loose-lines part,
  // or the whole part's lines and elements (Alt, or a click on the part); with Ctrl nothing
  // is asked, and a whole part moves there and is removed. One undo step.
  void TakeOutOnLButtonDown(uint32_t flags);
  // Command 34134: the stored offsets of the visible parts become (0, 0); one undo step when
  // any changed.
  void RecordPartPositions();
  // Command 34129 (Ctrl+Home): every visible part of the current layer moves back by its
  // stored offset, which becomes the opposite offset (so a second restore moves it again);
  // one undo step when any moved.
  void RestorePartPositions();
  // Tool 104: two points picked on the screen, then two targets with the mouse or the
  // tablet; the part holding the first point (on layer 3 the loose-lines part and the labels
  // and texts of the pieces) is moved and turned so that the first points meet and the
  // directions agree. One undo step.
  void CalibrateOnLButtonDown(uint32_t flags);

 private:
  // One frame: the scene, the axis in dark cyan with its active end boxed, the mirror chain
  // in grey, and the extra drawing of the caller.
  template <class F>
  void DrawSymmetryFrame(std::span<const TPointF> axis, bool lastActive, const TPolyline* mirror, F extra);
};
