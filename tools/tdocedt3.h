// Document layer TDocEdt3: deleting, hiding, trimming, view restore.
#pragma once

#include "tools/tdocedt2.h"

class TDocEdt3 : public TDocEdt2 {
 public:
  TDocEdt3();
  ~TDocEdt3() override;

  // ---- editing services (not built yet: each changes nothing and returns its failure value) ----
  // Removes the selected lines and stitch marks of the part and commits.
  void DeleteSelected(TPart* part);
  // View restore: 3 restore, 0 fit the current layer.
  void RestoreView(int flags);
  // ---- end editing services ----
};
