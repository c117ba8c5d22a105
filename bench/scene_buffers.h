// The document's view buffers as the canvas makes them, on bitmaps without a window: a
// client of w x h pixels, the scene buffer three times as large around it.
#pragma once

#include "document/tdocapp.h"
#include "platform/draw.h"

inline void GiveSceneBuffers(TDocApp& doc, int w, int h) {
  doc.client = {0, 0, w, h};
  doc.buffers.scene = {3 * w, 3 * h};
  doc.buffers.sceneRect = {0, 0, 3 * w, 3 * h};
  doc.buffers.scroll = {w, h};
  doc.buffers.sceneBitmap = TBitmap(3 * w, 3 * h, 0);
  doc.buffers.sceneDc = TDC(doc.buffers.sceneBitmap);
}
