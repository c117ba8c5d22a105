// Document layer TDocEdt3: the trim (28), delete (23), hide (141) and auto-erase (103) tools
// with the removal operations the Delete key and other tools share; the view restore.
#pragma once

#include "tools/tdocedt2.h"

class TDocEdt3 : public TDocEdt2 {
 public:
  TDocEdt3();
  ~TDocEdt3() override;

  // ---- trim, delete, hide and auto-erase tools ----
  void TrimOnLButtonDown(uint32_t flags);
  // Ctrl shows the piece of the inner line under the cursor that a trim would cut away;
  // Alt trims it at once (never the whole line).
  void TrimOnMouseMove(uint32_t flags);
  // Cuts the piece of the chain (the line split at its crossings) that touches box out of
  // the line: the pieces before it stay the line, the pieces after it become a new inner
  // line. With one piece and wholeLine the line goes with what stands on it. The chain is
  // freed. Returns 1 when the part changed.
  int ApplyTrim(TPart& part, TPolyline* chain, bool wholeLine, const TBoxF& box, TLine& line);

  void DeleteOnLButtonDown(uint32_t flags);
  void HideOnLButtonDown(uint32_t flags);
  void AutoEraseOnLButtonDown(uint32_t flags);
  // While Ctrl (lines) or Shift (stitch marks, notches, motifs, texts) is held, the element
  // under the cursor is erased; each erase is one undo step.
  void AutoEraseOnMouseMove(uint32_t flags);

  // Removes the selected inner lines, stitch marks, motifs, texts and base points (the main
  // base point stays) of the part and commits when anything went. Also the Delete key.
  void DeleteSelected(TPart* part);
  // One inner line with what stands on it, then commit.
  void DeleteLineCommit(TLine& line, TPart& part);
  // One element by its kind, then commit; nothing when the model refuses it.
  void DeleteElementCommit(int kind, void* element, TPart& part);
  // Every stitch mark of a visible part inside or on the polygon (winding number not 0);
  // redraw and one undo step when any went.
  void DeleteMarksInPolygon(std::span<const TPointF> polygon);
  // Every selected stitch mark of the part, with its piece links; the caller commits.
  // Returns how many went.
  int PurgeFlaggedMarks(TPart& part);

  // ---- align, correction and change-side tools (tdocedt3_align.cpp) ----
  // Align (126): a click on a graded part shows it alone at all sizes; every further click
  // aligns its graded copies at the cursor (display only; the right button puts them back).
  void AlignOnLButtonDown(uint32_t flags);
  // Correction (115): the shown size becomes a part's base geometry, or a part, a line or
  // the whole pattern is scaled by the values of the correction dialog.
  void CorrectOnLButtonDown(uint32_t flags);
  // Change side (121): a line moves to the other edge of its seam width (or of a uniform
  // seam allowance over the whole line); a line without one gets a seam allowance.
  void ChangeSideOnLButtonDown(uint32_t flags);

  // View restore: bit 1 the base scale with the world origin at the lower left corner,
  // else the current layer fitted; bit 2 shows hidden parts, reference lines and pictures.
  void RestoreView(int flags);

 private:
  bool DeselectCurrentLayer();
  // The delete tool's base point: asks when it is in use; then deletes and commits.
  void DeleteBasePoint(TBasePoint& point, TPart& part);
  void DeletePart(TPart& part, uint32_t flags);
  void DeleteInPolygon();
  void AlignGradedCopies(TPart& part);
  void CorrectToShownSize(TPart& part);
  void CorrectPart(TPart& part);
  void CorrectLine(TPart& part, TLine& line);
  void CorrectPattern();
};
