// Document layer TDocAtr: the attribute tool (state 30) and the appliers that open the
// attribute dialog of one element and write its result into the model.
#pragma once

#include "io/tdocpic.h"

class TDocAtr : public TDocPic {
 public:
  TDocAtr();
  ~TDocAtr() override;

  // ---- attribute tool ----
  // Box selection, or the dialog of the element under the cursor.
  void AttributeOnLButtonDown(uint32_t flags);
  // On a selected text: Ctrl lines the part's other selected texts up on its x, Shift
  // spaces three or more evenly in y. One undo step when anything moved.
  void AttributeOnRButtonDown(uint32_t flags);

  // The line dialog for the line, or for all selected lines of the part when the line is
  // selected; nearStart: the picked end is the start.
  void EditLineAttributes(TLine& line, TPart& part, bool nearStart, uint32_t flags);

  // ---- element appliers (at: the mouse on the screen, where the dialog opens) ----
  // Each clears the layer's selection instead when the element is not selected and
  // something is; otherwise it runs the element's dialog, and an OK that changed the
  // element is one undo step.
  void EditStitchMarkAttributes(TPart& part, TDZ& mark, TPointI at);
  void EditMotifAttributes(TMotif& motif, TPart& part, TPointI at);
  void EditSizeLabelAttributes(TSizeLabel& label);
  // The text dialog alone; 1 when the text changed. A selected text edits every selected text
  // of the list that holds it (the part's, or a piece's).
  int TextAttributesDialog(TText& text, TPart& part);
  int TextAttributesDialog(TText& text, TText* list);
  void EditTextAttributes(TText& text, TPart& part);
  void EditNotchAttributes(TNotch& notch, TPart& part, TPointI at);
  // The mark dialog alone; 1 when the mark changed.
  int MarkAttributesDialog(TMark& mark, TPointI at);
  void EditMarkAttributes(TMark& mark, TPointI at);
  // The chamfer dialog alone (part may be null); 1 when the chamfer changed.
  int ChamferAttributesDialog(TChamfer& chamfer, TPart* part, int mode, TPointI at);
  // Slot 11: the chamfer dialog (mode 0 the attribute tool, 1 the chamfer input).
  void EditChamferAttributes(TChamfer& chamfer, TPart& part, int mode, TPointI at) override;
  void EditSeamAllowanceAttributes(TSeamAllow& allowance, TPart& part);
  // The slot dialog alone; 1 when the slot was rebuilt.
  int SlotAttributesDialog(TSlot& slot, TPointI at);
  void EditSlotLineAttributes(TSlot& slot, TPart& part, TPointI at);
  // The chamfer's 转实线 (6) and 边角线 (7) in part; mode 1 dissolves it into the part's
  // lines, mode 0 makes its arc an inner line. False when nothing could be made.
  bool ChamferToLinesOrCorners(TChamfer& chamfer, TPart& part, int mode, int result);

  // The base point's dialog; the reference modes and values it writes itself.
  void EditBasePointAttributes(TBasePoint& basePoint, TPart& part, TPointI at);
  // The seam allowance or the seam line of a line: margin, side, or 解除关联 into a free
  // inner line of the part.
  void EditSeamLineAttributes(TLine& line, TPart& part);
  // Alt+click inside a part: its measures, kind, colour, date, shrink flag and count.
  void EditPartAttributes(TPart& part);
  // The piece with that number (bottom strip 特性); no undo step.
  void EditPieceProperties(int pieceNumber);

  // Slot 10: the point-row dialog on the row (crosses at its points first); a row turned
  // into other elements is unlinked from the pieces and removed. A change is one undo step.
  void EditArrangedPointAttributes(TPointRow& row, int kind, TPart& part) override;

 private:
  // True (after clearing it and redrawing) when the click only served to deselect.
  bool ClickClearsSelection(bool elementSelected);
  // Redraw, present and one undo snapshot for a change; only the frame otherwise.
  void Commit(bool changed);
  // The line of the seam allowance (or seam line) becomes a free inner line of the part.
  void ReleaseSeamAllowance(TSeamAllow& allowance, TPart& part);
  void ReleaseSeamLine(TLine& line, TPart& part);
  // The Shift dialog of a line: base point, curve method, type and two flags.
  void EditLineExtension(TLine& line, TPart& part);
};
