// Document layer TDocEdt6: the fixed dart (固定省, tool 195).
#pragma once

#include "output/tdocedt5.h"

class TDocEdt6 : public TDocEdt5 {
 public:
  TDocEdt6();
  ~TDocEdt6() override;

  // Tool 195. Step 0: the cut line (outline or inner) into pick slot 0, drawn with pen 6.
  // Step 1: a nearly straight inner line of the same part becomes the dart's centre line
  // after the dart dialog's OK; anything else gives the cancel tone and the step stays.
  void FixedDartOnLButtonDown(uint32_t flags);
  // Any key cancels a running step (1); at step 0 the key goes on (0).
  int FixedDartOnKeyDown(uint32_t key);

  // Opens the cut line where the centre line crosses it into a V of the given width (the
  // chord between the leg ends) with its apex at the centre line's far end. mode 0 opens
  // both halves by the half angle, 1 turns only the first half's end, 2 only the second
  // half's start. The centre line goes with what was built on it. 1 when the dart was
  // made (scene redrawn, one undo snapshot); 0 with nothing changed when the centre line
  // meets the cut line nowhere but at its ends, or the width is no chord of a circle of
  // the centre line's length.
  int BuildDart(TPart& part, TLine& cutLine, TLine& centreLine, float width, int mode);
};
