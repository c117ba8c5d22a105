// Document layer TDocRng: material use and knife layout.
#pragma once

#include <cstdint>

#include "output/tdoctst.h"

class TDocRng : public TDocTst {
 public:
  TDocRng();
  ~TDocRng() override;

  // ---- material services (not built yet: each changes nothing and returns its failure value) ----
  // Command 34112: the material report of the current page.
  void OnMaterialReport();
  // Tool state 175 with a knife spacing of at least 100.
  void TrajectoryFill();

  // ---- part order (33) (tdocrng_order.cpp) ----
  // The clicked part is selected and, unless Ctrl is held, becomes the head of the part
  // list; in the tool's own loop every further part clicked is put right after the
  // current one and becomes current. The numbers of the layer's parts are shown on the
  // window after each change. Esc, the right button without a pan, or deactivation end it.
  void LayerOrderOnLButtonDown(uint32_t flags);
};
