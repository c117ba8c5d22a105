// The scene buffer of a document without a canvas, for the tests and benchmarks that draw:
// a client of width x height and a buffer three times that each way, scrolled to its middle
// and filled with the colour. Header only, so that the ThreadSanitizer tree can use it too.
#pragma once

#include "document/tdocbase.h"
#include "platform/draw.h"

inline void MakeSceneBuffers(TDocBase& doc, int width, int height, TColour fill) {
  doc.client = {0, 0, width, height};
  doc.buffers.scene = {3 * width, 3 * height};
  doc.buffers.sceneRect = {0, 0, 3 * width, 3 * height};
  doc.buffers.scroll = {width, height};
  doc.buffers.sceneBitmap = TBitmap(3 * width, 3 * height, fill);
  doc.buffers.sceneDc = TDC(doc.buffers.sceneBitmap);
}
