// The curved shape tools: circle, ellipse, two-point arc, three-point arc and round strip.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/arcs.h"
#include "geometry/measures.h"
#include "geometry/offset.h"
#include "geometry/refine.h"
#include "geometry/shapes.h"
#include "geometry/smooth.h"
#include "model/line.h"
#include "model/part.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "document/units.h"
#include "tools/tdocedt1.h"

namespace {

// Turns clicks, cursor moves and typed values into curved outlines and adds them to a part, or to
// a new one. The member step says which point comes next, picks holds the points taken so far, and
// preview holds the outline drawn while the cursor moves. Typed values end in the same commit or
// take-point methods as clicks, so both pass the same checks. The methods that finish a shape read
// LastPart() before building and compare it afterwards, because a new part needs other drawing
// than a line added to an existing one.
constexpr uint32_t kCtrl = 0x8u;
constexpr int kPromptCircle = 33986;       // "选择圆的直径！"
constexpr int kPromptEllipse = 33987;      // "选择椭圆的长半径和短半径！"
constexpr int kPromptStripWidth = 33992;   // "第一步：选择圆条的宽！"
constexpr int kPromptStripLength = 33993;  // "第二步：选择圆条的长！"
constexpr int kDistanceDiameter = 2;       // the distance dialog's "输入直径"
constexpr int kDistanceWidth = 4;          // the distance dialog's "输入宽度"
constexpr float kArcStep = 200.0f;         // 2 mm between the points of a three-point arc
// Five times coarser than kArcStep, as the preview arc is rebuilt on each cursor move while the
// third point is sought.
constexpr float kArcPreviewStep = 1000.0f;
constexpr float kArcMaxChord = 2000.0f;
constexpr float kArcDeviation = 200.0f;
constexpr float kMinShapeSize = 40.0f;     // EllipsePolygon's least width and height

float Disp(float length) { return ToDisplayLength(length); }

TPointF Mid(TPointF a, TPointF b) { return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f}; }

// Reads the low 32 bits of a word as a float's bit pattern, undoing FloatWord. The pair carries a
// fractional width through an integer temporary without rounding it.
float WordFloat(std::uintptr_t word) { return std::bit_cast<float>(static_cast<uint32_t>(word & 0xFFFFFFFFu)); }
std::uintptr_t FloatWord(float value) { return std::bit_cast<uint32_t>(value); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Circle (state 7) and ellipse (state 8)

TLine* TDocEdt1::CreateShapeLine(TPart*& part, float width, float height, TPointF centre) {
  // The polygon is built around the origin and moved to the centre when it goes into the point
  // buffer. The part passed in is replaced by the one found at the centre, but stays untouched if
  // no polygon comes out.
  std::vector<TPointF> outline;
  if (EllipsePolygon(outline, width, height) <= 0) return nullptr;
  part = FindPartAt(centre, 0);
  SetPointBufferOffset(centre, outline);
  return AddClosedLineOrNewPart(part);
}

int TDocEdt1::CommitShape(float width, float height, TPointF centre, TPart*& part) {
  const TPart* before = LastPart();
  // This call can change part, so the null test and the centre cross below work with the part
  // found at the centre, not the caller's.
  TLine* line = CreateShapeLine(part, width, height, centre);
  if (line == nullptr || part == nullptr) return 0;
  if (LastPart() != before) RedrawScene();
  else DrawLine(*line);
  // The cross is added before the single PushUndo, so that shape and cross form one undo step.
  if (Dat().HasOption(kOptCentreCross)) AddCentreCross(*part, centre);
  PushUndo();
  return 1;
}

void TDocEdt1::ShapeSizeAtCursor(float& width, float& height) const {
  // For a circle the cursor lies on the rim; for an ellipse it marks a corner of the bounding box.
  // With the centre at (0, 0) and the cursor at (300, 400), a circle gets 1000 for both sizes, an
  // ellipse 600 by 800.
  const TPointF c = picks[0].point;
  if (tool == 7) {
    width = height = 2.0f * Distance(c, cur.world);
  } else {
    width = 2.0f * std::abs(cur.world.x - c.x);
    height = 2.0f * std::abs(cur.world.y - c.y);
  }
}

void TDocEdt1::CircleEllipseCommit(float width, float height) {
  // A size that is not a number makes no shape: the step stays for another try.
  if (!std::isfinite(width) || !std::isfinite(height)) {
    BeepHigh();
    return;
  }
  // Smaller sizes, none included, are made at the least size the shape has.
  width = std::max(width, kMinShapeSize);
  height = std::max(height, kMinShapeSize);
  TPart* part = picks[0].part;
  // Sizes are remembered only after a successful commit, and in their raised form: a typed
  // diameter of 10 is stored as 40. A later Ctrl click reuses them. The step ends whether or not
  // the commit succeeds.
  if (CommitShape(width, height, picks[0].point, part) != 0) {
    TDat& dat = Dat();
    if (tool == 7) {
      dat.circleDiameter = width;
    } else {
      dat.ellipseWidth = width;
      dat.ellipseHeight = height;
    }
  }
  CancelStep();
}

void TDocEdt1::CircleOnLButtonDown(uint32_t flags) {
  if (step > 0) {
    float w, h;
    ShapeSizeAtCursor(w, h);
    CircleEllipseCommit(w, h);
    return;
  }
  TPart* part = PartUnderCursor();
  // Ctrl with the first click places a shape of the remembered size at the cursor in one go. No
  // pick is stored and step stays 0, so the next click starts afresh.
  if ((flags & kCtrl) != 0) {
    const TDat& dat = Dat();
    const float w = tool == 7 ? dat.circleDiameter : dat.ellipseWidth;
    const float h = tool == 7 ? dat.circleDiameter : dat.ellipseHeight;
    // The test has to come before the clamp: std::max with a NaN as its first argument returns
    // that NaN, so the minimum would not replace it.
    if (std::isfinite(w) && std::isfinite(h))
      CommitShape(std::max(w, kMinShapeSize), std::max(h, kMinShapeSize), cur.world, part);
    else BeepHigh();
    Present();
    return;
  }
  picks[0].part = part;
  picks[0].point = cur.world;
  ShowPrompt(tool == 7 ? kPromptCircle : kPromptEllipse);
  step = 1;
}

void TDocEdt1::CircleOnMouseMove(uint32_t) {
  float w, h;
  ShapeSizeAtCursor(w, h);
  const TPointF c = picks[0].point;
  EllipsePolygon(preview, w, h);
  // The polygon is centred on the origin, so each point is shifted to the picked centre.
  for (TPointF& p : preview) p = {p.x + c.x, p.y + c.y};
  BeginRubberBand();
  DrawPreviewLine();
  DrawSmallCross(WorldToScreen(c));
  if (tool == 7) ShowCursorLength(Disp(w));
  else ShowCursorSize(Disp(w), Disp(h));
  EndRubberBand();
}

int TDocEdt1::CircleOnKeyDown(uint32_t key) {
  // A result of 0 or more is the final answer for the key. Only a negative one goes on to the size
  // dialog, which starts from the size at the cursor.
  if (const int handled = StartedShapeKey(key); handled >= 0) return handled;
  float w, h;
  ShapeSizeAtCursor(w, h);
  if (tool == 7) {
    // A dialog result of 0 leaves the step open, and the key still counts as handled.
    if (InputDistance(w, kDistanceDiameter) == 0) return 1;
    h = w;
  } else {
    std::array<float, 2> size{w, h};
    if (InputLengthWidth(size, 0) == 0) return 1;
    w = size[0];
    h = size[1];
  }
  CircleEllipseCommit(w, h);
  return 1;
}

// Both tools share the circle's handlers, which branch on tool; a change there affects the ellipse
// too.
void TDocEdt1::EllipseOnLButtonDown(uint32_t flags) { CircleOnLButtonDown(flags); }
void TDocEdt1::EllipseOnMouseMove(uint32_t flags) { CircleOnMouseMove(flags); }
int TDocEdt1::EllipseOnKeyDown(uint32_t key) { return CircleOnKeyDown(key); }

// ---------------------------------------------------------------------------------------
// Arcs (states 5 and 6)

TLine* TDocEdt1::BuildTwoPointArc(TPointF guide, TPart*& part, TPointF firstEnd, TPointF secondEnd) {
  if (PtEqual(firstEnd, secondEnd) != 0) return nullptr;
  std::vector<TPointF> arc;
  // The arc routine gets a copy, so that guide is still the clicked point when the part is looked
  // up below.
  TPointF centre = guide;
  if (TwoPointArc(arc, firstEnd, secondEnd, centre) < 2) return nullptr;
  const TSmooth& smoother = Smoother();
  // The smoother's settings are scaled by 100 to the document's unit, in which 200 is 2 mm; a
  // maxChord of 20 becomes 2000.
  SimplifyPolyline(arc, 1, static_cast<float>(smoother.maxChord) * 100.0f,
                   static_cast<float>(smoother.deviation) * 100.0f);
  part = FindPartAt(guide, 0);
  SetPointBuffer(arc);
  return AddClosedLineOrNewPart(part);
}

TLine* TDocEdt1::BuildThreePointArc(TPart*& part, TPointF third, TPointF second, TPointF first) {
  if (PtEqual(first, second) != 0) return nullptr;
  std::vector<TPointF> arc;
  // The third click goes in the middle: the arc runs from the first end through it to the second
  // end.
  if (ArcThrough3Points(arc, kArcStep, first, third, second) < 2) return nullptr;
  SimplifyPolyline(arc, 1, kArcMaxChord, kArcDeviation);
  // The part is looked up at the mean of the points left after simplification, and replaces the
  // one the caller passed.
  part = FindPartAt(MeanPoint(arc), 0);
  SetPointBuffer(arc);
  return AddClosedLineOrNewPart(part);
}

void TDocEdt1::ArcTakePoint(TPointF p) {
  if (step == 1 && PtEqual(p, picks[0].point) != 0) {
    // Two equal ends leave the arc without a chord.
    BeepHigh();
    return;
  }
  // The first two clicks are the arc's ends and are only stored. The third falls through and
  // builds the arc.
  if (step < 2) {
    TPickSlot& slot = picks[step];
    slot.point = p;
    if (picks[0].part == nullptr) picks[0].part = FindPartAt(p, 0);
    ++step;
    return;
  }
  picks[2].point = p;
  if (picks[0].part == nullptr) picks[0].part = FindPartAt(p, 0);
  TPart* part = picks[0].part;
  const TPart* before = LastPart();
  TLine* line = nullptr;
  TPointF cross = p;
  bool hasCross = true;
  if (tool == 5) {
    line = BuildTwoPointArc(p, part, picks[0].point, picks[1].point);
  } else {
    line = BuildThreePointArc(part, p, picks[1].point, picks[0].point);
    // CircleFrom3Points writes the circle's centre into cross. Without a positive radius there is
    // no centre to mark, so the cross is left out. For tool 5 the cross stays at the third click.
    hasCross = CircleFrom3Points(picks[0].point, p, picks[1].point, cross) > 0.0f;
  }
  const bool newPart = LastPart() != before;
  // With a cross to add, drawing, undo and cancelling are done here, since the cross must be in
  // place before PushUndo. Other results, a null line included, go to FinishShape.
  if (line != nullptr && part != nullptr && hasCross && Dat().HasOption(kOptCentreCross)) {
    if (newPart) RedrawScene();
    else DrawLines(line);
    AddCentreCross(*part, cross);
    PushUndo();
    CancelStep();
    return;
  }
  FinishShape(line, newPart);
}

void TDocEdt1::TwoPointArcOnLButtonDown(uint32_t) { ArcTakePoint(cur.world); }
void TDocEdt1::ThreePointArcOnLButtonDown(uint32_t) { ArcTakePoint(cur.world); }

void TDocEdt1::ArcStepBack() {
  if (step <= 0) {
    BeepHigh();
    return;
  }
  BeepLow();
  if (step == 1) {
    CancelStep();
    return;
  }
  // Going back from the third point drops the arc preview and keeps the first end. The line to the
  // cursor is drawn at once, without waiting for a mouse move.
  FreePreviewLine();
  step = 1;
  BeginRubberBand();
  DrawPreviewSegment(picks[0].point, cur.world);
  EndRubberBand();
}

void TDocEdt1::TwoPointArcOnRButtonDown(uint32_t) { ArcStepBack(); }
void TDocEdt1::ThreePointArcOnRButtonDown(uint32_t) { ArcStepBack(); }

void TDocEdt1::DrawArcPreview() {
  const TPointF a = picks[0].point, b = picks[1].point, g = cur.world;
  if (tool == 5) {
    TPointF centre = g;
    TwoPointArc(preview, a, b, centre);
    BeginRubberBand();
    DrawPreviewLine();
    DrawSmallCross(WorldToScreen(g));
    ShowCursorLength(Disp(Distance(a, g)));
    EndRubberBand();
    return;
  }
  // Collinear points leave the last frame as it was.
  TPointF centre;
  const float radius = CircleFrom3Points(a, g, b, centre);
  if (!(radius > 0.0f)) return;
  ArcThrough3Points(preview, kArcPreviewStep, a, g, b);
  BeginRubberBand();
  DrawPreviewLine();
  DrawSmallCross(WorldToScreen(centre));
  ShowCursorLength(Disp(radius));
  EndRubberBand();
}

void TDocEdt1::TwoPointArcOnMouseMove(uint32_t) {
  if (step == 1) {
    BeginRubberBand();
    DrawPreviewSegment(picks[0].point, cur.world);
    EndRubberBand();
  } else if (step == 2) {
    DrawArcPreview();
  }
}

void TDocEdt1::ThreePointArcOnMouseMove(uint32_t flags) { TwoPointArcOnMouseMove(flags); }

int TDocEdt1::ArcOnKeyDown(uint32_t key) {
  if (const int handled = StartedShapeKey(key); handled >= 0) return handled;
  // Only the second end can be typed, as a polar point measured from the first. It then passes
  // through ArcTakePoint, which refuses an end equal to the first.
  if (step != 1) return 0;
  TPointF p = cur.world;
  if (InputPolarPoint(p, picks[0].point) != 0) ArcTakePoint(p);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Round strip (state 156)

TLine* TDocEdt1::BuildRoundStrip(TPointF end, TPart*& part, float width, TPointF start) {
  // Written as a negated comparison so that a NaN width fails as well; the second test stops
  // infinity.
  if (!(width > 0.0f) || !std::isfinite(width)) return nullptr;
  TPointF q, r;
  if (OffsetSegment(end, q, r, start, -width) == 0) return nullptr;
  const float length = Distance(start, end);
  if (!(length > 0.0f)) return nullptr;
  const TPointF m0 = Mid(end, q), m1 = Mid(start, r);
  // The distance from m0 to m1 equals length, so k times it is half the width, by which each cap's
  // apex passes the strip's end. With length 1000 and width 400, k is 0.2 and each apex lies 200
  // beyond its end.
  const float k = width / (2.0f * length);
  const TPointF a0{m0.x - (m1.x - m0.x) * k, m0.y - (m1.y - m0.y) * k};
  const TPointF a1{m1.x - (m0.x - m1.x) * k, m1.y - (m0.y - m1.y) * k};
  // The picked part comes first, then one under the strip's middle, and only then a new part.
  if (part == nullptr) part = FindPartAt(Mid(m0, m1), 0);
  if (part == nullptr) part = NewPart(Dat().currentLayer, pattern.first.next);

  struct TSide {
    std::vector<TPointF> points;
    int type;
  };
  // Each side starts at the point where the one before it ends, and the last returns to start, so
  // the chain closes. Changing the order or direction of a side would break the loop.
  const std::array<TSide, 4> sides{{{{start, end}, 4}, {{end, a0, q}, 3}, {{q, r}, 4}, {{r, a1, start}, 3}}};
  TLine* chain = nullptr;
  for (const TSide& side : sides) {
    TLine* line = NewLine(chain, kLineNewColour);
    SetPointBuffer(side.points);
    FillLineFromBuffer(side.type, part->basePoints, *line);
  }
  // A part with base points takes the strip among its inner lines. Otherwise the strip becomes the
  // outline, which is set before CompletePart runs.
  if (part->basePoints != nullptr) {
    AppendLine(part->innerLines, chain);
  } else {
    part->outlineLines = chain;
    CompletePart(*part);
  }
  return chain;
}

void TDocEdt1::RoundStripTakePoint(TPointF p) {
  switch (step) {
    case 0:
      ShowPrompt(kPromptStripWidth);
      picks[0].part = FindPartAt(p, 0);
      picks[0].point = p;
      step = 1;
      return;
    case 1: {
      // Only the distance from the start counts as the width; the direction of this click is not
      // kept.
      const float width = Distance(picks[0].point, p);
      if (!(width > 0.0f)) {
        BeepHigh();
        return;
      }
      ShowPrompt(kPromptStripLength);
      temps.Word(0) = FloatWord(width);
      step = 2;
      return;
    }
    default: {
      TPart* part = picks[0].part;
      const TPart* before = LastPart();
      TLine* line = BuildRoundStrip(p, part, WordFloat(temps.Word(0)), picks[0].point);
      FinishShape(line, LastPart() != before);
      return;
    }
  }
}

void TDocEdt1::RoundStripOnLButtonDown(uint32_t) { RoundStripTakePoint(cur.world); }

void TDocEdt1::RoundStripOnMouseMove(uint32_t) {
  const TPointF s = picks[0].point;
  if (step == 1) {
    preview = {s, cur.world};
  } else if (step == 2) {
    // Where no strip outline can be made, a plain line from the start to the cursor stands in for
    // it.
    if (RoundStripOutline(cur.world, WordFloat(temps.Word(0)), s, preview) == 0) preview = {s, cur.world};
  } else {
    return;
  }
  DrawPreviewWithLength(Distance(s, cur.world));
}

int TDocEdt1::RoundStripOnKeyDown(uint32_t key) {
  if (const int handled = StartedShapeKey(key); handled >= 0) return handled;
  if (step == 1) {
    float width = Distance(picks[0].point, cur.world);
    if (InputDistance(width, kDistanceWidth) == 0) return 1;
    if (!(width > 0.0f)) {
      BeepHigh();
      return 1;
    }
    // The typed width stands for the click that gives it.
    RoundStripTakePoint(TPointF{picks[0].point.x + width, picks[0].point.y});
    return 1;
  }
  // Past the width step, the typed point is the strip's far end, measured from its start.
  TPointF p = cur.world;
  if (InputPolarPoint(p, picks[0].point) != 0) RoundStripTakePoint(p);
  return 1;
}
