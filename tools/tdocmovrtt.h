// Document layer TDocMovRtt: the move (state 20) and rotate (state 21) tools of the front
// screen. A click picks what lies under the cursor, drags it with DragMove or turns it with
// DragRotate, applies the result to the model and commits one undo step; a cancelled drag
// changes nothing. Quarter turns and flips of a drag are applied about the world point of
// the final mouse pixel.
#pragma once

#include "output/tdocren.h"

struct TDragBox;

class TDocMovRtt : public TDocRen {
 public:
  TDocMovRtt();
  ~TDocMovRtt() override;

  // ---- move and rotate tools ----
  // Left button of tool 20: Alt toggles the part's selection, Shift moves by a picked
  // displacement, else a box selection, or a drag of what lies under the cursor.
  void MoveOnLButtonDown(uint32_t flags);
  // Left button of tool 21: Alt turns a part's contents about two points, Shift turns the
  // selection about a point or an element by presets, else a turn of what lies under the
  // cursor.
  void RotateOnLButtonDown(uint32_t flags);

  void TogglePartSelected();
  void MoveByDisplacement();
  void MoveMotifByDisplacement(TMotif& motif, TPart& part);
  void MovePartByDisplacement(TPart& part);
  void MoveReferenceGroupByDisplacement(TRefGroup& group);

  void MoveLine(TLine& line, TPart& part);
  void MoveStitchMark(TDZ& mark, TPart& part);
  void MoveNotch(TNotch& notch, TPart& part);
  void MoveMotif(TMotif& motif, TPart& part);
  void MoveText(TText& text, TPart& part);
  void MoveBasePoint(TBasePoint& point, TPart& part);
  void MoveReferenceGroup(TRefGroup& group);
  void MovePart(TPart& part);
  void MoveSelectedParts();
  void MoveSelectedElements(TPart& part);
  // The copy tool's drag: copies of the part's selection dropped into the part under the
  // cursor.
  void CopySelectedElements(TPart& part);

  void RotateLine(TLine& line, TPart& part);
  void RotateMotif(TMotif& motif, TPart& part);
  void RotateText(TText& text);
  void RotateReferenceGroup(TRefGroup& group);
  void RotatePart(TPart& part);
  void RotateSelectedElements(TPart& part, TPointF towards);
  void RotateSelectedAboutPoint(TPart& part, TPointF first);
  void RotatePartAboutPoint(TPart& part, TPointF first, TPointF second);
  // Turns a whole part by a centre and a direction point; arrows nudge it a pixel. oneShot
  // ends after one turn; otherwise it goes on until Esc, a right click or deactivation.
  void RotateByTwoPoints(TPart& part, bool oneShot);

 protected:
  // Drags a copy of the chain (world points; freed here). Returns false when the drag was
  // cancelled or neither moved, turned nor flipped it; else the box and offset hold the
  // result and centre the world point of the final mouse pixel.
  bool DragChain(TPolyline* chain, TDragBox& box, TPointF& offset, TPointF& centre);
  // DragChain for an element that only moves: true with the offset when the drop moved it;
  // a drop in place presents the scene and gives false.
  bool DragTranslation(TPolyline* chain, TPointF& offset);
  // A part dragged by the result of a drag: moved, turned and mirrored (seam-allowance widths
  // negated per flip) about centre. Nothing is rebuilt.
  void ApplyPartDrag(TPart& part, TPointF offset, const TDragBox& box, TPointF centre);
  // The selection of part moved, turned and mirrored about centre.
  void ApplySelectionDrag(TPart& part, TPointF offset, const TDragBox& box, TPointF centre);
  // Turns a figure (world points; freed here) about the world point c with DragRotate, from
  // baseAngle, with the preset pairs (none given: 0 and 0). Returns the angle, 0 when the
  // drag was cancelled.
  float DragRotateAbout(TPolyline* figure, TPointF c, float baseAngle);
  float DragRotateAbout(TPolyline* figure, TPointF c, float baseAngle, std::span<const float, 2> presetA,
                        std::span<const float, 2> presetB);
  // The whole part rebuilt with its base-point glyphs.
  void RebuildPart(TPart& part);
  // The same after the whole part was moved, turned or flipped: its main base point stays
  // where the transform took it (RebuildKeepingMainBase).
  void RebuildMovedPart(TPart& part);
  // The selection of part rebuilt.
  void RebuildSelection(TPart& part);
  // The current layer's selection cleared (redraw and present) or, with nothing selected,
  // the refusal tone.
  void DeselectOrRefuse();
  // The current layer's selection cleared (redraw and present); false when nothing was.
  bool DeselectLayer();
};
