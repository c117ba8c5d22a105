// A front screen for the tests of the redraw in bands, header only so that the
// ThreadSanitizer tree can use it too. The document (any layer from TDocBase on) gets a
// scene buffer of a 600 x 400 client (1800 x 1200 pixels) fitted to 600 x 400 mm, and a
// pattern that draws through every painter of the front screen: six parts of lines of every
// curve type in thin, wide, selected, auxiliary and seam-allowance variants with graded
// copies, a comb of wide lines, stitch marks, motifs, texts, dimensions, point rows with holes and with shapes,
// seam allowances, slots, marks, chamfers and notches, a piece, a picture, the grid and the
// snap marker.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "document/tpic.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/part.h"
#include "model/records.h"
#include "platform/draw.h"
#include "tests/support/mixed_lines.h"
#include "tests/support/scene_buffers.h"

inline constexpr int kBandClientW = 600;
inline constexpr int kBandClientH = 400;

// A closed ring of n points of radius r about c.
inline std::vector<TPointF> BandRing(TPointF c, float r, int n) {
  std::vector<TPointF> out;
  for (int i = 0; i <= n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i % n) / static_cast<float>(n);
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

// Moves the lines' control points; of an arc by radius and angles (type 5) only the centre.
inline void MoveLines(TLine* list, float dx, float dy) {
  for (TLine* l = list; l != nullptr; l = l->next) {
    const std::size_t moved = l->CurveType() == 5 ? 1 : l->vertices.size();
    for (std::size_t i = 0; i < moved && i < l->vertices.size(); ++i) {
      l->vertices[i].x += dx;
      l->vertices[i].y += dy;
    }
  }
}

// One part in the cell at (ox, oy), 200 x 200 mm.
inline void AddBandPart(TPattern& pattern, int p, float ox, float oy) {
  TPart* part = p == 0 ? &pattern.first : NewPart(0, pattern.first.next);
  part->flags &= ~kPartLayerMask;
  AddMixedLines(part->outlineLines, 8, 3000);
  AddMixedLines(part->innerLines, 14, 9000);
  MoveLines(part->outlineLines, ox + 2000, oy);
  MoveLines(part->innerLines, ox + 2000, oy);
  RegenerateList(part->outlineLines);
  RegenerateList(part->innerLines);
  int l = 0;
  for (TLine* line = part->innerLines; line != nullptr; line = line->next, ++l) {
    line->colour = 0x102030u * static_cast<uint32_t>(l + p + 1) & 0xFFFFFFu;
    uint32_t width = 1;
    if (l % 5 == 1) width = 3;
    if (l % 7 == 2) width = 9;
    line->flags = (line->flags & ~kLineWidthMask) | (width << kLineWidthShift);
    if (l == 4) line->flags |= kFlagSelected;
    if (l == 6) line->flags |= kLineAuxiliary;
    if (l == 8) {
      line->offsetDist = 250;
      RebuildOffset(*line);
    }
    // Graded copies of every third line, a little larger each.
    if (l % 3 == 0) {
      for (int k = 1; k <= 3; ++k) {
        TLine* copy = NewLine(part->gradedLines, line->colour);
        copy->flags |= kLineGradedCopy;
        const float f = 1 + 0.03f * static_cast<float>(k);
        for (TPointF q : line->points) copy->points.push_back({ox + (q.x - ox) * f, oy + (q.y - oy) * f});
      }
    }
  }
  const TPointF c{ox + 10000, oy + 15000};
  TDZ* mark = NewStitchMark(part->stitchMarks);
  mark->x = c.x;
  mark->y = c.y;
  mark->points = BandRing(c, 400, 24);
  TMotif* motif = NewMotif(part->motifs);
  motif->x = c.x + 3000;
  motif->y = c.y;
  motif->chain = NewPolyline(BandRing({c.x + 3000, c.y}, 900, 5));
  TText* text = NewText(part->texts);
  text->x = c.x - 3000;
  text->y = c.y;
  text->chain = NewPolyline({{c.x - 3600, c.y}, {c.x - 3000, c.y + 1200}, {c.x - 2400, c.y}});
  TDim* dim = NewDim(part->dims);
  dim->lineChain = NewPolyline({{ox + 1000, oy + 18000}, {ox + 19000, oy + 18000}});
  dim->textChain = NewPolyline({{ox + 9000, oy + 18500}, {ox + 10000, oy + 19200}});
  TPointRow* holes = NewPointRow(part->pointRows);
  holes->points = {{ox + 2000, oy + 1500}, {ox + 6000, oy + 1500}, {ox + 10000, oy + 1500}};
  holes->diameter = 300;
  TPointRow* shapes = NewPointRow(part->pointRows);
  shapes->points = {{ox + 12000, oy + 1500}, {ox + 15000, oy + 2500}};
  shapes->flags = 2u << kRowArrangeShift;
  shapes->shape = NewPolyline({{-400, 0}, {400, 0}, {0, 600}});
  TSeamAllow* allowance = NewSeamAllow(part->seamAllows);
  allowance->points = {{ox + 500, oy + 500}, {ox + 19500, oy + 500}, {ox + 19500, oy + 19500}};
  TSlot* slot = NewSlot(part->slots);
  slot->points = BandRing({ox + 17000, oy + 15000}, 700, 4);
  TMark* markLine = new TMark;
  markLine->points = {{ox + 16000, oy + 12000}, {ox + 18000, oy + 13000}};
  part->marks = markLine;
  TChamfer* chamfer = NewChamfer(part->chamfers);
  chamfer->points = {{ox + 16000, oy + 10000}, {ox + 17000, oy + 11000}, {ox + 18000, oy + 10000}};
  TNotch* notch = NewNotch(part->notches);
  notch->points = {{ox + 1000, oy + 12000}, {ox + 1400, oy + 12800}, {ox + 1800, oy + 12000}};
}

// The scene of the file's opening comment on doc, all display flags on.
template <class Doc>
void BuildBandScene(Doc& doc) {
  TDat& dat = Dat();
  dat.SetDefaults();
  dat.CreatePens();
  dat.displayFlags = kShowGrid | kShowEndMarkers | kShowAllSizes | kShowAuxiliary | kShowScanLines |
                     kShowSharedSegments | kShowFixedDistances | kShowHiddenFaded;
  dat.currentLayer = 0;
  MakeSceneBuffers(doc, kBandClientW, kBandClientH, 0);
  doc.FitArea(60000, 40000);
  for (int p = 0; p < 6; ++p) AddBandPart(doc.pattern, p, 20000.0f * static_cast<float>(p % 3), 20000.0f * static_cast<float>(p / 3));
  // A comb of short wide lines 2.5 pixels apart at the fit, down the whole pattern: wherever
  // two bands meet, one ends just outside a band that its pen reaches into.
  TPart* comb = NewPart(0, doc.pattern.first.next);
  comb->flags &= ~kPartLayerMask;
  for (int i = 0; i < 160; ++i) {
    TLine* line = NewLine(comb->innerLines, 0x3060C0);
    line->flags = (line->flags & ~kLineWidthMask) | (9u << kLineWidthShift);
    const float y = 250.0f * static_cast<float>(i);
    line->points = {{58000, y}, {59000, y + 60}, {60000, y}};
  }
  TPiece* piece = new TPiece;
  piece->flags = 0;
  piece->outline = BandRing({50000, 30000}, 6000, 40);
  doc.pattern.pieces = piece;
  TPIC* picture = new TPIC;
  picture->deviceBitmap = TBitmap(16, 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) picture->deviceBitmap.SetPixel(x, y, MakeColour(x * 16, y * 16, 128));
  picture->position = {30000, 12000};
  picture->worldWidth = 9000;
  picture->worldHeight = 17000;
  AppendPicture(doc.pictures, picture);
  dat.snapped = 1;
  doc.cur.snapMarker = {300, 200};
}

// The first pixel where two bitmaps differ, or (-1, -1).
inline TPointI FirstDifference(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return {0, 0};
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return {x, y};
  return {-1, -1};
}
