// Document layer TDoc1: the tool state machine, prompts, the screen switch and display
// toggles, value prompts, selection, part operations, clearing and closing.
//
// Each group of operations below is implemented in its own source file (tdoc1_<topic>.cpp).
#pragma once

#include "document/tdoc.h"

class TDoc1 : public TDoc {
 public:
  TDoc1();
  ~TDoc1() override;

  // Slots 1 to 3.
  int DrawToolOverlay() override;
  void InitStatus() override;
  void OnDestroyView() override;

  // ---- tool state machine ----
  // ---- end tool state machine ----

  // ---- tool feedback overlay ----
  // ---- end tool feedback overlay ----

  // ---- screen switch, toggles and layer stepping ----
  // ---- end screen switch, toggles and layer stepping ----

  // ---- value prompts ----
  // ---- end value prompts ----

  // ---- selection ----
  // ---- end selection ----

  // ---- part operations ----
  // ---- end part operations ----

  // ---- clearing, closing and pattern-wide commands ----
  // ---- end clearing, closing and pattern-wide commands ----
};
