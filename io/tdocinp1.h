// Document layer TDocInp1: tablet and digitizer input, piece features; declares the input
// and attribute slots that later layers fill.
#pragma once

#include <array>
#include <cstdint>

#include "io/tdocinp.h"

class TDocInp1 : public TDocInp {
 public:
  // The tablet comes from the platform's tablet events: there is no library to load, so the
  // tablet words stay zero.
  TDocInp1();
  ~TDocInp1() override;

  // Slot 4 (declared by TDoc1): the trace-input button handler. Not built yet: changes nothing.
  void TraceButton(int code) override;
  // Slot 5: 0 while the page's output thread still runs, 1 when the page is idle (TDocPlot).
  virtual int StopOutputThread(int page) = 0;
  // Slot 6: the timed and pre-grading backup copy (TDocFil).
  virtual void WriteBackup() = 0;
  // Slots 7 to 9: modal input loops; reserved, not built yet (they return 0).
  virtual int PlaceSizeLabel();
  virtual int DragPolylineCopy();
  virtual int RubberBandLine();
  // Slots 10 and 11: attribute editors of a point row and of a chamfer (TDocAtr).
  virtual int EditArrangedPointAttributes() = 0;
  virtual int EditChamferAttributes() = 0;

  // ---- tablet and digitizer services (not built yet: they change nothing) ----
  // The tablet library of the original platform does not exist here: always 0.
  int LoadWintab();
  // Appends the world cursor to the trace buffer; 0 (refused) until built.
  int AddTracePoint(uint32_t flags);
  void RunTablet();
  void RunSerialDigitizer();
  // Command 32848 (F5): saves the selected elements as a motif of the bottom strip.
  void SaveMotif();
  void ShowDigitizerInfo();
  // ---- end tablet and digitizer services ----

  // Field group 20: the tablet words.
  std::array<int32_t, 3> tabletWords{};
};
