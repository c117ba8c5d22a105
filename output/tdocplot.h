// Document layer TDocPlot: the output thread.
#pragma once

#include "output/tdocgrd.h"

class TDocPlot : public TDocGrd {
 public:
  TDocPlot();
  ~TDocPlot() override;

  // ---- output services (not built yet: each changes nothing and returns its failure value) ----
  // Slot 5: 0 while the page's output thread still runs, 1 when it is idle. No thread is
  // started yet, so a page is idle unless its running flag says otherwise.
  int StopOutputThread(int page) override;
  // Command 32910: sends the current page to the cutting table.
  void OnCut();
  // Command 32853: prints the current page.
  void OnPrint();
  // Page Up/Down, Home, End: the next size, graded and cut.
  void RegradeAndCut(int sizeStep);
  // Marks and orders the current page's paths and starts its output thread; 1 when started.
  int StartOutputThread();

  // ---- reference groups (tdocplot_groups.cpp) ----
  // Moves the polylines of every other selected reference group to the end of the target's
  // chain and frees those groups; the target loses its selection. 1 when any group was
  // merged, else 0.
  int MergeReferenceGroups(TRefGroup& target);
  // The move tool's Alt+click: sends the head to the world cursor.
  void StartMoveHead();
};
