// Document layer TDocMdl: the modal interaction loops.
#pragma once

#include "document/tdoc4.h"

class TDocMdl : public TDoc4 {
 public:
  TDocMdl();
  ~TDocMdl() override;

  // ---- modal loops (not built yet: each returns its failure value and changes nothing) ----
  // The normalised rectangle dragged from the last mouse point until the left button goes up;
  // 0 when no drag took place (the rectangle is then empty).
  int DragRubberBand(TRectI& rect);
  // Pans the view while the button is held; 1 when the view moved.
  int PanDrag(uint32_t buttonFlags, int x, int y);
  // Zooms by vertical drag; 1 when the scale changed.
  int ZoomDrag(int x, int y);
  // ---- end modal loops ----
};
