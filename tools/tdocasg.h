// Document layer TDocAsg: cutting pieces out of the drawn parts (the extraction tool, state
// 112), editing a piece's content (the assign tool, state 153) and recollecting a piece's
// inner content.
#pragma once

#include <span>
#include <vector>

#include "model/carry.h"
#include "output/tdocplot.h"

struct ContourNode;

class TDocAsg : public TDocPlot {
 public:
  TDocAsg();
  ~TDocAsg() override;

  // ---- extraction tool ----
  // Starts a stretch on the line under the cursor, or (step 0, Ctrl or nothing hit) reopens
  // the piece at the bottom strip's current position.
  void ExtractOnLButtonDown(uint32_t flags);
  // Step 2: the stretch follows the cursor's projection on the picked line.
  void ExtractOnMouseMove(uint32_t flags);
  // Step 2: a short press toggles the whole line, a drag adds or widens a stretch.
  void ExtractOnLButtonUp();
  // Finishes by the settings' extract mode; one undo step when something was stored.
  void ExtractOnRButtonDown(uint32_t flags);
  // The current piece's outline segments become the tool's list (step 1); 0 without one.
  int ReopenPiece();
  // The four finishing routines. 1 stored, 0 nothing could be assembled (the tool keeps its
  // list), -1 the maker declined to overwrite (the step ends, nothing changed).
  int FinishAsPiece();
  int FinishAsPart();
  int FinishAsTrimmedCopy();
  int FinishAsLineCopy();
  // Leftover stretches inside the outline become the piece's inner segments (the list is
  // taken over).
  void KeepInnerLeftovers(TPieceSeg* leftovers, TPiece& piece);
  // Inner segments from the lines of the current layer's parts inside the outline; nothing
  // when the piece already has inner segments.
  void CollectInnerLines(TPiece& piece, TPart* first);
  // Links to the stitch marks, motifs, slots and symmetry elements inside the outline.
  void CollectInnerElements(TPiece& piece, TPart* first);
  // Copies of the part's inner lines, seam allowances and symmetric lines that reach into
  // the polygon, cut at it, without the pieces lying outside; the caller owns the list.
  // made, when given, holds the copies made so far and receives the stretch of its inner
  // line each copy of one holds; an allowance or symmetric line that CopyLineRecords takes
  // along with those copies is then not copied as a line.
  TLine* CopyInnerLinesInside(std::span<const TPointF> polygon, TPart* part, const TPieceSeg* segs,
                              int pointMethod, TBasePoint* basePoint, std::vector<TLineCopy>* made = nullptr);
  // Collects the piece's inner lines and elements again; one undo snapshot.
  void RefreshPieceContent(TPiece* piece);

  // ---- assign tool (tools/tdocasg_assign.cpp) ----
  // Step 0 opens the piece at the strip position; step 1 runs the sub-command; step 2 is
  // the second click of trim flush.
  void AssignOnLButtonDown(uint32_t flags);
  // The 指定 popup at step 1 (with the left button held: the step ends); back to step 1 from
  // trim flush.
  void AssignOnRButtonDown(uint32_t flags);
  // Space hides or shows the layer's parts, Enter zooms to the piece; 1 when handled.
  int AssignOnKeyDown(uint32_t key);
  // code 1 pen, 2 half cut, 3 full cut, 5 by the front cut-out flags. Shift removes instead,
  // Ctrl leaves the fold flag off.
  void AddToPiece(uint32_t flags, TPiece& piece, int code);
  // A text, slot, mark, chamfer, inner segment or element link of the piece goes.
  void RemoveFromPiece(TPiece& piece);
  // A straight outline segment becomes (or stops being) the axis; with an axis the fold flag
  // of the content under the cursor toggles.
  void BackSymmetryControl(TPiece& piece);
  // The cutting seam width and source-line style of an outline segment.
  void SeamAllowanceControl(TPiece& piece);
  // The dialog of the text, slot, mark, chamfer or segment under the cursor.
  void EditPieceElementAttributes(TPiece& piece);

  // Kept across runs of the assign tool: the parts of the layer are hidden while it runs.
  int32_t partsHidden = 0;

 protected:
  // The piece clicks of the input layer (size label, text, slot, mark, chamfer on the
  // piece); 1 when the piece changed. Each refuses for now.
  int AssignSizeLabelClick(uint32_t flags, TPiece& piece);
  int AssignTextClick(uint32_t flags, TPiece& piece);
  int AssignSlotClick(uint32_t flags, TPiece& piece);
  int AssignMarkClick(uint32_t flags, TPiece& piece);
  int AssignChamferClick(uint32_t flags, TPiece& piece);

 private:
  TPiece* AssignedPiece();
  int OpenAssignedPiece();
  // The contour rebuilt, changed set, the strip cell repainted, the frame presented.
  void RefreshAssignedPiece(TPiece& piece);
  void ShowAssignedParts();
  void ZoomToAssignedPiece(const TPiece& piece);
  void TrimFirstClick(TPiece& piece);
  void TrimSecondClick(TPiece& piece);
  void EditPieceSegmentAttributes(TPiece& piece, TPieceSeg& seg, bool outline);
  void PieceFeature(int command, uint32_t flags, TPiece& piece);

  TPieceSeg*& ExtractSegs();
  // The assembled contour of the collected stretches; null after the refusal tone.
  ContourNode* AssembleExtracted();
  // Modes 1 and 2: the outline and inner copies as new lines on base point; 0 when nothing
  // could be assembled.
  // made receives where each line made from a stretch of a line came from.
  int MakeExtractedLines(TBasePoint* basePoint, TLine*& outline, TLine*& inner, std::vector<TLineCopy>& made);
  // What stands on the source lines goes onto the lines made from them, now lines of part.
  void CopyExtractedRecords(TPart& part, const std::vector<TLineCopy>& made);
  // Moves the lines clear above their source, regenerates and draws them.
  void PlaceExtractedLines(TLine* lines, float lift);
  float ExtractLift(const TLine* lines) const;
};
