// Document layer TDocRen: renumbering and back-screen rendering helpers.
#pragma once

#include "tools/tdocasg.h"

class TDocRen : public TDocAsg {
 public:
  TDocRen();
  ~TDocRen() override;

  // Writes, straight on the window, the running number ("%-3d", white on the background
  // colour) of every part of the current layer, in part-list order from 1, at its main
  // base point. Hidden parts and parts without a base point use up a number unshown.
  void NumberParts();
};
