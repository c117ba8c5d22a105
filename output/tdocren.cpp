/*
 * Numbers the current layer's parts on screen: it walks the pattern's part list and writes each
 * number on the window, whose text settings are changed only for the length of the walk.
 */
#include "output/tdocren.h"

#include <cstdio>

#include "document/globals.h"
#include "document/tdat.h"

TDocRen::TDocRen() = default;
TDocRen::~TDocRen() = default;

void TDocRen::NumberParts() {
  TDC& dc = buffers.window;
  const TColour oldBack = dc.SetBackColour(Dat().backgroundColour);
  const TColour oldText = dc.SetTextColour(0xFFFFFF);
  const bool oldTransparent = dc.SetTransparent(false);
  const int layer = Dat().currentLayer;
  int number = 0;
  for (const TPart* part = &pattern.first; part != nullptr; part = part->next) {
    if (part->Layer() != layer) continue;
    ++number;
    // Tested after the count, so with the second of three parts hidden the window shows 1 and 3.
    if ((part->flags & kFlagHidden) != 0 || part->basePoints == nullptr) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%-3d", number);
    const TPointI at = WorldToScreen({part->basePoints->x, part->basePoints->y});
    dc.TextOut(at.x, at.y, text);
  }
  dc.SetTransparent(oldTransparent);
  dc.SetTextColour(oldText);
  dc.SetBackColour(oldBack);
}
