#include "document/tdoc.h"

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "model/grade.h"
#include "model/patternq.h"
#include "platform/feedback.h"

namespace {

int CurrentIndex(const TDoc& doc) { return doc.cur.currentPage == 1 ? 1 : 0; }

PLTC& CurrentPage(TDoc& doc) { return doc.pages[static_cast<size_t>(CurrentIndex(doc))]; }

// After an undo or redo over a size step: the series back on the size the page's paths are
// laid out for (one the series no longer has stays as it is), with what shows it, and the
// page's anchor digit.
void TakeSizeStep(TDoc& doc, const TSizeStep& step, bool undone) {
  if (!step.on) return;
  TSizeSeries& series = doc.pattern.series;
  const int32_t size = undone ? step.sizeBefore : step.sizeAfter;
  if (size != series.current && size >= 0 && size < series.count) {
    series.current = size;
    doc.NoteShownSize();
    RelayoutSizeNames(doc.pattern);
    const TDat& dat = Dat();
    ShowSize(doc.pattern, dat.Shows(kShowAllSizes), dat.Shows(kShowSizeMode));
    Shell().DrawCurrentSize();
  }
  if (step.anchorBefore != step.anchorAfter) Shell().PaintPageNumeral(CurrentIndex(doc));
}

}  // namespace

void TDoc::UndoBackScreen() {
  if (TakeBackTracePoint()) return;
  PLTC& page = CurrentPage(*this);
  // A page that is being sent keeps its paths.
  TSizeStep sized;
  if (step != 0 || page.IsSending() || !page.StepBack(&sized)) {
    BeepHigh();
    return;
  }
  TakeSizeStep(*this, sized, true);
  if (cur.backScreen) {
    RedrawBackScreen();
    Present();
  }
  BeepLow();
}

void TDoc::RedoBackScreen() {
  if (pointCount > 0) return;
  PLTC& page = CurrentPage(*this);
  TSizeStep sized;
  if (step != 0 || page.IsSending() || !page.StepForward(&sized)) {
    BeepHigh();
    return;
  }
  TakeSizeStep(*this, sized, false);
  if (cur.backScreen) {
    RedrawBackScreen();
    Present();
  }
  BeepMid();
}
