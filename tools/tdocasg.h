// Document layer TDocAsg: cutting pieces out of the drawn parts (the extraction tool, state
// 112) and recollecting a piece's inner content.
#pragma once

#include <span>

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
  TLine* CopyInnerLinesInside(std::span<const TPointF> polygon, TPart* part, const TPieceSeg* segs,
                              int pointMethod, TBasePoint* basePoint);
  // Collects the piece's inner lines and elements again; one undo snapshot.
  void RefreshPieceContent(TPiece* piece);

 private:
  TPieceSeg*& ExtractSegs();
  // The assembled contour of the collected stretches; null after the refusal tone.
  ContourNode* AssembleExtracted();
  // Modes 1 and 2: the outline and inner copies as new lines on base point; 0 when nothing
  // could be assembled.
  int MakeExtractedLines(TBasePoint* basePoint, TLine*& outline, TLine*& inner);
  // Moves the lines clear above their source, regenerates and draws them.
  void PlaceExtractedLines(TLine* lines, float lift);
  float ExtractLift(const TLine* lines) const;
};
