#include "tools/tdocmdl.h"

TDocMdl::TDocMdl() = default;
TDocMdl::~TDocMdl() = default;

int TDocMdl::DragRubberBand(TRectI& rect) {
  rect = TRectI{};
  return 0;
}
int TDocMdl::PanDrag(uint32_t, int, int) { return 0; }
int TDocMdl::ZoomDrag(int, int) { return 0; }
