// Scaled glyph painters: a record's geometry scaled into a small cell of a device context,
// and the fixed glyphs of the special motif cells. Every painter draws with the pen its
// caller selected and leaves the context's state as it found it (the pen position aside).
#include <span>

#include "geometry/polygon.h"

#include "document/tdocbase.h"
#include "geometry/measures.h"

namespace {

// Scaled offset from the reference corner, the product rounded as a 32-bit float first.
int ScaledOffset(float v, float ref, float scale) {
  const float product = (v - ref) * scale;
  return RoundHalfAway(product);
}

// Half-axes (a horizontal, b vertical) of a glyph of the ratio w : h whose longer half is g.
void GlyphHalfAxes(TPointF size, int g, int& a, int& b) {
  const float w = size.x;
  const float h = size.y;
  // A box of no extent (or a damaged one) has no ratio: draw the round glyph.
  if (!(w > 0 && h > 0 && w < 1e30f && h < 1e30f)) {
    a = b = g;
    return;
  }
  if (h < w) {
    a = g;
    b = static_cast<int>(h * static_cast<float>(g) / w + 0.5f);
  } else {
    b = g;
    a = h > w ? static_cast<int>(w * static_cast<float>(g) / h + 0.5f) : g;
  }
}

// Pixels within this reach of the origin are drawn as they are; see DrawScaledPolyline.
constexpr long long kNearPixels = 1 << 20;
bool Near(long long v) { return v > -kNearPixels && v < kNearPixels; }

TPointI CellCentre(const TRectI& cell) {
  return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

}  // namespace

void TDocBase::DrawScaledPolyline(TPointF scale, TPointF ref, std::span<const TPointF> points,
                                  TDC& dc, int x0, int y0) {
  // Pixels are kept in 64 bits. A segment with an end far outside the context (a damaged
  // record, a scale meant for another cell) is cut to the context first, so no pixel
  // overflows and no line is walked for millions of pixels; the pixels inside are the same.
  bool penAtPrevious = false;
  long long px = 0;
  long long py = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const long long x = static_cast<long long>(x0) + ScaledOffset(points[i].x, ref.x, scale.x);
    const long long y = static_cast<long long>(y0) - ScaledOffset(points[i].y, ref.y, scale.y);
    const bool near = Near(x) && Near(y);
    if (i == 0) {
      if (near) dc.MoveTo(static_cast<int>(x), static_cast<int>(y));
      penAtPrevious = near;
    } else if (near && penAtPrevious) {
      dc.LineTo(static_cast<int>(x), static_cast<int>(y));
    } else if (near && Near(px) && Near(py)) {
      dc.MoveTo(static_cast<int>(px), static_cast<int>(py));
      dc.LineTo(static_cast<int>(x), static_cast<int>(y));
      penAtPrevious = true;
    } else {
      const TSizeI size = dc.Size();
      const TBoxF box{-1.0f, -1.0f, static_cast<float>(size.cx) + 1.0f, static_cast<float>(size.cy) + 1.0f};
      TPointF a{static_cast<float>(px), static_cast<float>(py)};
      TPointF b{static_cast<float>(x), static_cast<float>(y)};
      if (ClipSegmentToRect(box, a, b) != 0) {
        dc.MoveTo(RoundHalfAway(a.x), RoundHalfAway(a.y));
        dc.LineTo(RoundHalfAway(b.x), RoundHalfAway(b.y));
      }
      // The pen lies at the cut end, not at this point: the next segment starts with a move.
      penAtPrevious = false;
    }
    px = x;
    py = y;
  }
}

void TDocBase::DrawScaledLines(TPointF ref, const TLine* list, TPointF scale, TDC& dc, int x0, int y0) {
  for (const TLine* line = list; line != nullptr; line = line->next)
    DrawScaledPolyline(scale, ref, line->points, dc, x0, y0);
}

void TDocBase::DrawScaledStitchMarks(TPointF ref, const TDZ* list, TPointF scale, TDC& dc, int x0, int y0) {
  for (const TDZ* mark = list; mark != nullptr; mark = mark->next)
    DrawScaledPolyline(scale, ref, mark->points, dc, x0, y0);
}

void TDocBase::DrawScaledMotifs(TPointF ref, const TMotif* list, TPointF scale, TDC& dc, int x0, int y0) {
  for (const TMotif* motif = list; motif != nullptr; motif = motif->next)
    DrawScaledChain(ref, motif->chain, scale, dc, x0, y0);
}

void TDocBase::DrawScaledTexts(TPointF ref, const TText* list, TPointF scale, TDC& dc, int x0, int y0) {
  for (const TText* text = list; text != nullptr; text = text->next)
    DrawScaledChain(ref, text->chain, scale, dc, x0, y0);
}

void TDocBase::DrawScaledChain(TPointF ref, const TPolyline* chain, TPointF scale, TDC& dc, int x0, int y0) {
  for (const TPolyline* node = chain; node != nullptr; node = node->next)
    DrawScaledPolyline(scale, ref, node->points, dc, x0, y0);
}

void TDocBase::DrawScaledCross(TPointF ref, TPointF p, TPointF scale, TDC& dc, TPointI corner) {
  const float fx = scale.x * (p.x - ref.x) + static_cast<float>(corner.x);
  const float fy = static_cast<float>(corner.y) - scale.y * (p.y - ref.y);
  const int px = RoundHalfAway(fx);
  const int py = RoundHalfAway(fy);
  dc.MoveTo(px - 1, py);
  dc.LineTo(px + 1, py);
  dc.MoveTo(px, py - 1);
  dc.LineTo(px, py + 1);
}

void TDocBase::DrawEllipseGlyph(TDC& dc, TPointF size, const TRectI& cell) {
  const int g = (cell.bottom - cell.top) / 3;
  int a = 0;
  int b = 0;
  GlyphHalfAxes(size, g, a, b);
  const TPointI c = CellCentre(cell);
  // Outline only: the caller's brush stays untouched and the cell shows through.
  const TBrush saved = dc.SelectBrush({BrushHollow, 0});
  dc.Ellipse({c.x - a, c.y - b, c.x + a, c.y + b});
  dc.SelectBrush(saved);
}

void TDocBase::DrawHashGlyph(const TRectI& cell, TDC& dc, TPointF size) {
  const int k = (cell.bottom - cell.top) / 3;
  int a = 0;
  int b = 0;
  GlyphHalfAxes(size, k, a, b);
  const TPointI c = CellCentre(cell);
  dc.MoveTo(c.x - a / 3, c.y - b);
  dc.LineTo(c.x - a / 2, c.y + b);
  dc.MoveTo(c.x + a / 2, c.y - b);
  dc.LineTo(c.x + a / 3, c.y + b);
  dc.MoveTo(c.x - a, c.y - b / 2);
  dc.LineTo(c.x + a, c.y - b / 2);
  dc.MoveTo(c.x - a, c.y + b / 2);
  dc.LineTo(c.x + a, c.y + b / 2);
}

void TDocBase::DrawDoubleCircleGlyph(const TRectI& cell, TDC& dc) {
  const TPointI c = CellCentre(cell);
  const TBrush saved = dc.SelectBrush({BrushHollow, 0});
  dc.Ellipse({c.x - 2, c.y - 2, c.x + 2, c.y + 2});
  dc.Ellipse({c.x - 4, c.y - 4, c.x + 4, c.y + 4});
  dc.SelectBrush(saved);
}
