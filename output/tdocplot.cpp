#include "output/tdocplot.h"

TDocPlot::TDocPlot() = default;
TDocPlot::~TDocPlot() = default;

int TDocPlot::StopOutputThread(int page) {
  if (page < 0 || page >= static_cast<int>(pages.size())) return 1;
  return pages[static_cast<size_t>(page)].outputRunning ? 0 : 1;
}
void TDocPlot::OnCut() {}
void TDocPlot::OnPrint() {}
void TDocPlot::RegradeAndCut(int) {}
int TDocPlot::StartOutputThread() { return 0; }
void TDocPlot::StartMoveHead() {}
