// Document layer TDocEdt7: pleats (加裥, tool 193).
#pragma once

#include <span>

#include "tools/tdocedt6.h"

// Which half of the polyline a click at p lies in, as a hit index: 0 when its nearest point
// lies nearer the start along the polyline, the point count when nearer the end. The
// touched segment alone cannot tell the halves of a line of two or three points apart.
int ClickedHalfIndex(std::span<const TPointF> points, TPointF p);

class TDocEdt7 : public TDocEdt6 {
 public:
  TDocEdt7();
  ~TDocEdt7() override;

  // Tool 193. An outline line folds the rest of the outline away from it; an inner line
  // crossing the outline twice folds one side of it (the side chosen by the preview) or both
  // (双边加裥). Without Ctrl the pleat dialog asks first; with Ctrl the settings' values and
  // the last side are used. One undo step; a refusal changes nothing.
  void PleatOnLButtonDown(uint32_t flags);

  // The side preview of an inner fold line: a segment from the nearest point of the line to
  // the mouse; side is 1 while the mouse lies left of the line. Left button up: 1; right
  // button or deactivation: 0.
  int PreviewPleat(std::span<const TPointF> foldPoints, int& side);

  // Folds the run of outline lines from start up to, not including, stop: strips mirrored
  // about pleat lines at depths depth1 and depth2 from the run's chord (the ends swapped
  // when hitIndex lies in the fold line's second half) are built beside each end, the run
  // and the inner lines, stitch marks, notches and motifs inside it move away, and half-cut
  // fold marks are added to the inner lines. chain1 receives the new lines at the run's
  // start (running away from it), chain2 those at its end (running towards it); the caller
  // links them. 0 with nothing changed when the run has no chord or its pleat line does not
  // cross it twice.
  int FoldPleat(TLine* start, TLine* stop, TPart& part, TLine& fold, int hitIndex, float depth1,
                float depth2, TLine*& chain1, TLine*& chain2);

  // Links the folds' chains into the outline: the second fold's chain2 in reversed order and
  // the first fold's chain1 before crossing0, the first fold's chain2 reversed and the
  // second fold's chain1 before crossing1 (a new head when that line is the head). Missing
  // chains are skipped.
  void RelinkPleatLines(TLine* crossing0, TLine* secondChain2, TLine* firstChain1, TLine* crossing1,
                        TLine* firstChain2, TLine* secondChain1, TLine*& head);

 private:
  void FoldOutlinePleat(TPart& part, TLine& fold, int hitIndex, bool ask);
  void FoldInnerPleat(TPart& part, TLine& fold, int hitIndex, bool ask);
};
