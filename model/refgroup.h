// Records that belong to the document rather than a part: the world size of a background
// picture from its bitmap header, and reference-line groups (list primitives in
// model/elements.h).
#pragma once

#include <cstdint>

// What sizing a picture reads of a bitmap's information header (the picture's own sizing
// in document/tpic.h reads the same).
struct TScanHeader {
  int32_t width = 0;            // pixels
  int32_t height = 0;           // pixels; negative for a bitmap stored top-down
  int32_t pixelsPerMetreX = 0;  // 0: not given
  int32_t pixelsPerMetreY = 0;
};

// What it reads of the raster tracer: its x and y scale factors and its scan resolution.
struct TScanScale {
  float sx = 1.0f;
  float sy = 1.0f;
  int32_t dpi = 0;  // dots per inch; 0: not set
};

// The picture's width and height in 0.01 mm: from the header's pixels per metre when both
// are given, else from the tracer's resolution when set, else pixels / scale (the view's
// pixels per 0.01 mm). A rule that would divide by zero, or give a size that is not a
// finite number, falls through to the next; when none gives one, width and height are 0.
// Returns which rule gave the size: 1, 2, 3, or 0 for none.
int SetSizeFromScan(const TScanHeader& header, float& width, float& height, float scale,
                    const TScanScale& tracer);
