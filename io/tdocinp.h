// Document layer TDocInp: trace input with the mouse, mapped onto the digitizer's button
// codes (TDocInp1::TraceButton, slot 4).
#pragma once

#include <cstdint>

#include "tools/tdocmdl.h"

class TDocInp : public TDocMdl {
 public:
  TDocInp();
  ~TDocInp() override;

  // ---- trace input with the mouse (io/tdocinp.cpp) ----
  // Left click in tool state 1: Shift gives the finish code, else Ctrl the special code,
  // else the point code; then TraceButton.
  void MouseToButton(uint32_t flags);
  // The trace-input keys of tool state 1, non-zero when used: Space with points pending
  // opens the point-condition dialog relative to the last point and appends what it gives;
  // Esc with one point presses the close code, with more keeps only the first point.
  int TraceKeys(int virtualKey);
};
