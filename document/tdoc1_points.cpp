// New lines with the settings' attributes, and the cursor during point input.
#include <charconv>
#include <cstddef>
#include <string>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "document/tdoc1.h"
#include "geometry/measures.h"
#include "model/line.h"

namespace {

// Style, width, curve type and output mode of a line made by an input tool.
uint32_t InputLineFlags(uint32_t flags, uint32_t type, bool cut) {
  const TDat& dat = Dat();
  // The four fields are emptied first, since OR alone would mix old and new values; all other bits
  // pass through.
  flags &= ~(kLineOutputMask | kLineStyleMask | kLineWidthMask | kLineCurveMask);
  flags |= (static_cast<uint32_t>(dat.defaultLineWidth) & 0xFu) << kLineWidthShift;
  flags |= (type & 0xFu) << kLineCurveShift;
  flags |= (static_cast<uint32_t>(dat.defaultLineStyle) & 0x3u) << kLineStyleShift;
  flags |= cut ? kOutFullCut : kOutPen;
  return flags;
}

// One decimal in the C locale.
void AppendOneDecimal(std::string& out, float value) {
  // The longest float in fixed form, with sign, 39 digits, point and one decimal, takes 42
  // characters, so 64 are enough.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  out.append(buf, res.ec == std::errc() ? res.ptr : buf);
}

}  // namespace

// During input the cursor is written as a provisional point behind the entered ones. pointCount is
// not raised, so the next move overwrites it.
void TDoc1::ShowCursorPosition() {
  if (pointCount > 0) {
    const TVertex& only = points[0];
    // With a single entered point, the rubber band waits until the cursor has left it.
    if (pointCount >= 2 || !PtNear(cur.world.x, cur.world.y, only.x, only.y)) {
      ReservePoints(pointCount);
      points[static_cast<std::size_t>(pointCount)] = TVertex{cur.world.x, cur.world.y, 0};
      UpdateInputRubberBand();
    }
  }
  // With a divisor of 10, a cursor at (1234, 56) shows as "123.4,5.6".
  const float divisor = Dat().DisplayDivisor();
  std::string text;
  AppendOneDecimal(text, cur.world.x / divisor);
  text += ',';
  AppendOneDecimal(text, cur.world.y / divisor);
  Shell().SetPaneText(4, text);
}

// The input kinds for straight and arc override the curve type from the settings; any other kind
// keeps it. The line goes into the caller's list, and the caller sets its vertices.
TLine* TDoc1::NewStyledLine(TLine*& list, TBasePoint* basePoint) {
  const TDat& dat = Dat();
  TLine* line = NewLine(list, dat.LineColour(dat.colourIndex));
  line->basePoint = basePoint;
  uint32_t type = static_cast<uint32_t>(dat.traceCurveType);
  if (dat.inputKind == 1) type = 4;       // straight
  else if (dat.inputKind == 2) type = 3;  // arc
  line->flags = InputLineFlags(line->flags, type, (front.setup.cutFlags & kCutLines) != 0);
  return line;
}

// Restyles an existing line and replaces its vertices. Either the cut argument or the front
// setup's cut flag is enough to make it a cut line. Regenerate comes last because it must see the
// new vertices.
void TDoc1::InitLineFromPoints(TLine& line, int type, int cut, std::span<const TPointF> source) {
  line.flags |= kLineFolds;
  line.flags = InputLineFlags(line.flags, static_cast<uint32_t>(type),
                              cut != 0 || (front.setup.cutFlags & kCutLines) != 0);
  line.vertices.clear();
  line.vertices.reserve(source.size());
  for (const TPointF& p : source) line.vertices.push_back(MakeVertex(p));
  Regenerate(line);
}

// Makes one line per polyline, shifted by offset, with every point a corner. The flags are
// assigned whole, so bits other than width and curve type are zero. Regenerate is not called here,
// and an empty chain gives a null list.
TLine* TDoc1::MakeLinesFromChain(TPointF offset, const TPolyline* chain) {
  const TDat& dat = Dat();
  const uint32_t flags = ((static_cast<uint32_t>(dat.defaultLineWidth) & 0xFu) << kLineWidthShift) |
                         ((static_cast<uint32_t>(dat.traceCurveType) & 0xFu) << kLineCurveShift);
  TLine* lines = nullptr;
  for (const TPolyline* poly = chain; poly != nullptr; poly = poly->next) {
    TLine* line = NewLine(lines, kLineNewColour);
    line->flags = flags;
    line->vertices.reserve(poly->points.size());
    for (const TPointF& p : poly->points)
      line->vertices.push_back(TVertex{p.x + offset.x, p.y + offset.y, kVertexCorner});
  }
  return lines;
}
