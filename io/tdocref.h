// Document layer TDocRef: scanned reference lines.
#pragma once

#include "io/tdocinp2.h"

class TDocRef : public TDocInp2 {
 public:
  TDocRef();
  ~TDocRef() override;

  // ---- reference-line services (not built yet: they change nothing) ----
  // Traces the numbered scans of the scan folder: digit '1'..'9'; all 0 that one scan,
  // 1 the scans 1 to the digit.
  void LoadScanSeries(char digit, int all);
};
