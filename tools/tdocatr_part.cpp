// The part and piece properties dialogs of the attribute tool and the bottom strip, and the
// lines a chamfer's dialog makes in its part.
#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "tools/attrdlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/refine.h"
#include "model/basepoint.h"
#include "model/elements.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "platform/feedback.h"
#include "tools/tdocatr.h"

namespace {

constexpr uint32_t kPieceOnFront = 0x80000u;  // the piece is drawn on the front screen

// Where the chamfer's two lines meet: the chamfered end of its first line.
TPointF ChamferCorner(const TChamfer& chamfer) {
  std::span<const TPointF> points;
  if (const TPieceSeg* seg = chamfer.first.PieceSeg()) points = seg->working;
  else points = ElementPolyline(chamfer.first);
  if (points.empty()) return chamfer.points.empty() ? chamfer.centre : chamfer.points.front();
  return (chamfer.flags & kChamferFirstOtherEnd) != 0 ? points.back() : points.front();
}

// Length and width of the points' box in the frame of the angle; zero without points.
TPointF FrameBox(std::span<const TPointF> points, float angle) {
  if (points.empty()) return {};
  TRotatedBox box;
  box.angle = angle;
  RotatedBoundingBox(box, points);
  return {box.width, box.height};
}

float ChordOf(const TLine* line) {
  return line != nullptr && line->points.size() >= 2 ? Distance(line->points.front(), line->points.back()) : -1.0f;
}

float FiniteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

void TDocAtr::EditPartAttributes(TPart& part) {
  TPtAtrValues dlg;
  const TSizeSeries& series = pattern.series;
  if (&part != &pattern.first) {
    HighlightPartOutline(part);
    const TBasePoint* main = part.basePoints;
    const TPointF box = FrameBox(part.outline, main != nullptr ? main->angle : 0.0f);
    dlg.length = box.x;
    dlg.width = box.y;
    // The reference length and width as grading takes them, in mm.
    float refLength = series.baseLength + static_cast<float>(series.lengthAdj);
    float refWidth = series.baseGirth + static_cast<float>(series.widthAdj);
    if (main != nullptr) {
      switch (LengthSource(*main)) {
        case 1: refLength = box.x / 100; break;
        case 2: if (const float c = ChordOf(FindLengthLine(part)); c >= 0) refLength = c / 100; break;
        case 3: refLength = main->lengthRef; break;
        default: break;
      }
      switch (WidthSource(*main)) {
        case 1: refWidth = box.y / 100; break;
        case 2: if (const float c = ChordOf(FindWidthLine(part)); c >= 0) refWidth = c / 100; break;
        case 3: refWidth = main->widthRef; break;
        default: break;
      }
    }
    // One size step's change of a side, in 0.01 mm as the other measures: the step in mm
    // times the side's share of the reference (both in mm).
    auto step = [](int rule, float own, float seriesStep, float side, float reference) {
      if (rule == 1 || !(reference != 0)) return 0.0f;
      return FiniteOrZero((rule == 2 ? own : seriesStep) * (side / reference));
    };
    const int lengthRule = main != nullptr ? LengthRule(*main) : 0;
    const int widthRule = main != nullptr ? WidthRule(*main) : 0;
    dlg.lengthStep = step(lengthRule, main ? main->lengthStep : 0, series.lengthStep, box.x, refLength);
    dlg.widthStep = step(widthRule, main ? main->widthStep : 0, series.widthStep, box.y, refWidth);
    dlg.perimeter = FiniteOrZero(PolylineLength(part.outline));
    dlg.area = FiniteOrZero(PolygonAreaScan(part.outline));
  }
  dlg.kind = part.Layer();
  dlg.colour = part.colour;
  dlg.year = part.year;
  dlg.month = part.month;
  dlg.day = part.day;
  dlg.shrink = (part.flags & kPartShrink) != 0 ? 1 : 0;
  dlg.count = static_cast<int32_t>((part.flags & kPartPieceCountMask) >> kPartPieceCountShift) + 1;
  if (RunPtAtr(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  const uint32_t flagsBefore = part.flags;
  const TColour colourBefore = part.colour;
  const int32_t date[] = {part.year, part.month, part.day};
  part.flags = (part.flags & ~kPartPieceCountMask) |
               (static_cast<uint32_t>(std::clamp(dlg.count, 1, 8) - 1) << kPartPieceCountShift);
  if (dlg.shrink != 0) part.flags |= kPartShrink;
  else part.flags &= ~kPartShrink;
  part.colour = dlg.colour;
  part.year = dlg.year;
  part.month = dlg.month;
  part.day = dlg.day;
  bool changed = part.flags != flagsBefore || part.colour != colourBefore || date[0] != part.year ||
                 date[1] != part.month || date[2] != part.day;
  const int layer = std::clamp(dlg.kind, 0, 3);
  if (layer != part.Layer()) {
    if (layer == 1) {
      SetLayer1BasePointModes(part);
    } else if (part.Layer() == 1 && part.basePoints != nullptr) {
      part.basePoints->mode &= ~0xFFFFu;
    }
    SetLayer(part, layer);
    for (TSizeLabel* s = part.sizeLabels; s; s = s->next) DrawSizeLabel(*s);
    changed = true;
  }
  Present();
  // The count, colour, date and shrink flag are edits too: each is one undo step.
  if (changed) PushUndo();
}

void TDocAtr::EditPieceProperties(int pieceNumber) {
  TPiece* piece = FindPiece(pattern, pieceNumber);
  if (piece == nullptr) {
    BeepHigh();
    return;
  }
  const TSizeSeries& series = pattern.series;
  TPtAtrValues dlg;
  dlg.pieceMode = 1;
  const TBasePoint* main = MainBasePoint(*piece);
  const TPointF box = FrameBox(piece->outline, main != nullptr ? main->angle : 0.0f);
  dlg.length = box.x;
  dlg.width = box.y;
  // In 0.01 mm, as the part's.
  dlg.lengthStep = series.baseLength != 0 ? FiniteOrZero(box.x * series.lengthStep / series.baseLength) : 0.0f;
  dlg.widthStep = series.baseGirth != 0 ? FiniteOrZero(box.y * series.widthStep / series.baseGirth) : 0.0f;
  dlg.perimeter = FiniteOrZero(PolylineLength(piece->outline));
  dlg.area = FiniteOrZero(OutlineArea(*piece));
  dlg.kind = static_cast<int32_t>(piece->flags & 0xFu);
  dlg.colour = piece->colour;
  dlg.year = pattern.first.year;
  dlg.month = pattern.first.month;
  dlg.day = pattern.first.day;
  dlg.shrink = (piece->flags & kPartShrink) != 0 ? 1 : 0;
  dlg.count = static_cast<int32_t>((piece->flags & kPartPieceCountMask) >> kPartPieceCountShift) + 1;
  if (RunPtAtr(dlg, canvas) != kIdOk) return;
  const uint32_t flagsBefore = piece->flags;
  const int32_t date[] = {pattern.first.year, pattern.first.month, pattern.first.day};
  piece->flags = (piece->flags & ~(kPartPieceCountMask | kPartShrink | 0xFu)) |
                 (static_cast<uint32_t>(std::clamp(dlg.count, 1, 8) - 1) << kPartPieceCountShift) |
                 (dlg.shrink != 0 ? kPartShrink : 0u) | static_cast<uint32_t>(std::clamp(dlg.kind, 0, 3));
  pattern.first.year = dlg.year;
  pattern.first.month = dlg.month;
  pattern.first.day = dlg.day;
  bool changed = piece->flags != flagsBefore || date[0] != pattern.first.year || date[1] != pattern.first.month ||
            date[2] != pattern.first.day;
  if (dlg.colour != piece->colour) {
    piece->colour = dlg.colour;
    changed = true;
    Shell().PaintPieceCell(*piece);
    if ((piece->flags & kPieceOnFront) != 0 && cur.backScreen == 0) {
      RedrawScene();
      Present();
    }
  }
  // No undo step of its own: the current snapshot takes the values, so that undoing the
  // next edit does not take them away.
  if (changed) AmendCurrentSnapshot();
}

// ---------------------------------------------------------------------------------------
// Chamfer lines

bool TDocAtr::ChamferToLinesOrCorners(TChamfer& chamfer, TPart& part, int mode, int result) {
  if (result == 6) {
    if (mode == 1) {
      const TDat& dat = Dat();
      TNewLineStyle style;
      style.width = static_cast<uint32_t>(std::clamp(dat.defaultLineWidth, 1, 15));
      style.style = static_cast<uint32_t>(std::clamp(dat.defaultLineStyle, 0, 2));
      return ChamferToLines(part, &chamfer, pattern.pieces, style) != 0;
    }
    std::vector<TPointF> arc = chamfer.points;
    SimplifyPolyline(arc, 1, 2000.0f, 1.0f);
    if (arc.size() < 2) return false;
    SetPointBuffer(arc);
    TLine* line = AddInnerLine(part, Dat().traceCurveType);
    if (line == nullptr) return false;
    DrawLine(*line);
    RemoveChamfer(part.chamfers, &chamfer);
    return true;
  }
  // 边角线: the corner where the two lines meet, a tick of the radius from it toward the
  // arc, and the two legs from the arc's ends to the corner.
  if (chamfer.points.size() < 2) return false;
  const TPointF corner = ChamferCorner(chamfer);
  const TPointF first = chamfer.points.front();
  const TPointF last = chamfer.points.back();
  const float d = Distance(corner, chamfer.middle);
  const TPointF toward = d > 0 ? TPointF{(chamfer.middle.x - corner.x) / d, (chamfer.middle.y - corner.y) / d}
                               : TPointF{0, 0};
  const TPointF tick{corner.x + toward.x * chamfer.radius, corner.y + toward.y * chamfer.radius};
  for (auto [a, b] : {std::pair{corner, tick}, std::pair{first, corner}, std::pair{corner, last}}) {
    if (Distance(a, b) <= 0) continue;
    const TPointF ends[] = {a, b};
    SetPointBuffer(ends);
    if (TLine* line = AddInnerLine(part, 4)) {
      line->flags |= kLineAuxiliary;
      DrawLine(*line);
    }
  }
  return true;
}
