#include "document/tdoc.h"

#include "platform/feedback.h"

namespace {

PLTC& CurrentPage(TDoc& doc) {
  const int page = doc.cur.currentPage == 1 ? 1 : 0;
  return doc.pages[static_cast<size_t>(page)];
}

}  // namespace

void TDoc::UndoBackScreen() {
  if (TakeBackTracePoint()) return;
  PLTC& page = CurrentPage(*this);
  // A page that is being sent keeps its paths.
  if (step != 0 || page.IsSending() || !page.StepBack()) {
    BeepHigh();
    return;
  }
  if (cur.backScreen) {
    RedrawBackScreen();
    Present();
  }
  BeepLow();
}

void TDoc::RedoBackScreen() {
  if (pointCount > 0) return;
  PLTC& page = CurrentPage(*this);
  if (step != 0 || page.IsSending() || !page.StepForward()) {
    BeepHigh();
    return;
  }
  if (cur.backScreen) {
    RedrawBackScreen();
    Present();
  }
  BeepMid();
}
