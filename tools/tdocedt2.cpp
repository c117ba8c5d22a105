#include "tools/tdocedt2.h"

#include "model/propagate.h"
#include "platform/feedback.h"

TDocEdt2::TDocEdt2() = default;
TDocEdt2::~TDocEdt2() = default;

void TDocEdt2::StraightenLine(TLine& line, TPart& part) {
  if (line.vertices.size() < 2) return;
  const TVertex first = line.vertices.front();
  const TVertex last = line.vertices.back();
  line.vertices = {first, last};
  LineChanged(part, line, pattern.pieces);
  CommitEdit();
}

void TDocEdt2::CancelStepOnRButtonDown(uint32_t) {
  if (step > 0) CancelStep();
  else BeepHigh();
}
