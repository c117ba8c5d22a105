// The straight-sided shape tools: rectangle, isosceles triangle, regular polygon,
// parallelogram and trapezoid, with the builders they share.
#include "tools/tdocedt1.h"

#include <array>
#include <cmath>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/shapes.h"
#include "model/line.h"
#include "model/patternq.h"
#include "model/queries.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "document/units.h"

namespace {

constexpr int kPromptRectangleSize = 33983;     // "选择矩形的长与宽！"
constexpr int kPromptTriangleBase = 33988;      // "第一步：选择等腰三角形的底边长！"
constexpr int kPromptTriangleHeight = 33989;    // "第二步：选择等腰三角形的高！"
constexpr int kPromptParallelFirst = 33990;     // "第一步：选择平行四边形的一边长！"
constexpr int kPromptParallelSecond = 33991;    // "第二步：选择平行四边形的另一边长！"
constexpr int kPromptTrapezoidTop = 33984;      // "第一步：选择梯形的上边长！"
constexpr int kPromptTrapezoidBottom = 33985;   // "第二步：选择梯形的底边长与高！"
constexpr int kPromptPolygon = 33982;           // "选择多边形的大小和边数！"
// Corner count a new polygon starts with; the digit keys 3 to 9 replace it while the shape is
// being dragged.
constexpr int kPolygonStartCorners = 6;
constexpr int kDistanceHeight = 7;              // the distance dialog's "输入高度"
constexpr int kLenWidLengthHeight = 1;          // the length-and-width dialog's "输入长与高"

float Disp(float length) { return ToDisplayLength(length); }

TPointF Mid(TPointF a, TPointF b) { return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f}; }

// Rejects NaN and infinity in either coordinate, so one bad corner is enough for AddShapeOutline
// to refuse the whole shape.
bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

TDocEdt1::TDocEdt1() = default;
TDocEdt1::~TDocEdt1() = default;

// ---------------------------------------------------------------------------------------
// Shared by the shape tools

TPart* TDocEdt1::PartUnderCursor() {
  // HitTest takes no arguments and works from the pick member, so the filter must be set first.
  // pick.part is read only when the result says a part was hit.
  pick.filter = kHitPartInside;
  return HitTest() == kPickPart ? pick.part : nullptr;
}

// Takes the outline with its first corner repeated at the end. All refusals come before
// SetPointBuffer, so a rejected shape leaves the point buffer as it was; the buffer must be filled
// before AddLineOrNewPart, which builds the line from it.
TLine* TDocEdt1::AddShapeOutline(std::span<const TPointF> closed, TPart*& part) {
  if (closed.size() < 3) return nullptr;
  for (TPointF p : closed)
    if (!Finite(p)) return nullptr;
  SetPointBuffer(closed);
  // The closing point is left out because it would count the first corner twice. For the square
  // (0,0), (10,0), (10,10), (0,10), (0,0) the four corners average to (5,5), while all five points
  // would give (4,4).
  const TPointF mean = MeanPoint(closed.first(closed.size() - 1));
  return AddLineOrNewPart(mean, part);
}

// Callers return at once on a result of 0 or more. The code after that check therefore runs just
// for Space with a shape already started, which is why the key handlers need not test for step 0.
int TDocEdt1::StartedShapeKey(uint32_t key) {
  if (step <= 0) return 0;
  if (key == KeyEscape) {
    CancelStep();
    return 1;
  }
  return key == KeySpace ? -1 : 0;
}

// The caller must have filled preview before this call. The length comes in world units and is
// converted to display units here.
void TDocEdt1::DrawPreviewWithLength(float length) {
  BeginRubberBand();
  DrawPreviewLine();
  ShowCursorLength(Disp(length));
  EndRubberBand();
}

const TPart* TDocEdt1::LastPart() const { return LastInList(&pattern.first); }

// Must come after everything belonging to the shape is attached to its part, since the undo step
// is pushed here. A null line gives the high beep and no undo step. Both outcomes end in
// CancelStep, so a refused shape starts again from its first click.
void TDocEdt1::FinishShape(TLine* line, bool newPart) {
  if (line != nullptr) {
    if (newPart) RedrawScene();
    else DrawLines(line);
    PushUndo();
  } else {
    BeepHigh();
  }
  CancelStep();
}

void TDocEdt1::AddCentreCross(TPart& part, TPointF p) {
  TLine* cross = MakeCrossMark(p);
  // The mark is a chain of lines, and each of them needs the part's base point before the chain is
  // handed over to the inner lines.
  for (TLine* l = cross; l != nullptr; l = l->next) l->basePoint = part.basePoints;
  DrawLines(cross);
  AppendLine(part.innerLines, cross);
}

// ---------------------------------------------------------------------------------------
// Builders

TLine* TDocEdt1::BuildRectangle(TPointF corner, TPointF guide, float width, float height, TPart*& part) {
  // Written as !(x > 0) so that NaN is refused along with zero and negative sizes; infinity passes
  // that test and needs the isfinite checks.
  if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height)) return nullptr;
  std::vector<TPointF> outline;
  // Width and height carry no sign, so the guide point is what tells on which side of the corner
  // the rectangle lies.
  RectAtCorner(outline, guide, corner, width, height);
  return AddShapeOutline(outline, part);
}

// Base ends that coincide are refused, as they leave no base to stand the apex on. The three
// corners become four points because the outline has to end where it began.
TLine* TDocEdt1::BuildTriangle(TPointF firstEnd, TPointF apex, TPointF secondEnd, TPart*& part) {
  if (PtEqual(firstEnd, secondEnd) != 0) return nullptr;
  const std::array<TPointF, 4> outline{firstEnd, secondEnd, apex, firstEnd};
  return AddShapeOutline(outline, part);
}

// The points come in reverse order of clicking. The first click is the corner shared by both given
// sides, and the computed corner lies opposite it: first (0,0), second (10,0) and third (3,5) give
// (13,5).
TLine* TDocEdt1::BuildParallelogram(TPointF third, TPointF second, TPointF first, TPart*& part) {
  TPointF corner;
  if (ParallelogramCorner(third, second, first, corner) == 0) return nullptr;
  const std::array<TPointF, 5> outline{second, first, third, corner, second};
  return AddShapeOutline(outline, part);
}

// The clicked bottom corner is joined to the first top point and the computed fourth corner to the
// second. Swapping the two in the outline would make the sides cross.
TLine* TDocEdt1::BuildTrapezoid(TPointF firstTop, TPointF secondTop, TPointF bottomCorner, TPart*& part) {
  TPointF fourth;
  if (TrapezoidCorner(fourth, secondTop, firstTop, bottomCorner) == 0) return nullptr;
  const std::array<TPointF, 5> outline{secondTop, firstTop, bottomCorner, fourth, secondTop};
  return AddShapeOutline(outline, part);
}

TLine* TDocEdt1::BuildTrapezoidTyped(float bottomLength, float height, TPointF firstTop, TPointF secondTop,
                                     TPart*& part) {
  // The bottom length must be positive, but the height is only barred from being zero: its sign
  // chooses the side of the top line on which the bottom is built.
  if (!(bottomLength > 0.0f) || height == 0.0f || !std::isfinite(bottomLength) || !std::isfinite(height))
    return nullptr;
  TPointF nearFirst, nearSecond;
  if (TrapezoidTop(firstTop, secondTop, nearFirst, nearSecond, bottomLength, height) == 0) return nullptr;
  const std::array<TPointF, 5> outline{secondTop, firstTop, nearFirst, nearSecond, secondTop};
  return AddShapeOutline(outline, part);
}

// Fewer than three corners enclose nothing, and a first corner on the centre gives neither a
// radius nor a direction. The other corners follow from the first one.
TLine* TDocEdt1::BuildPolygon(int corners, TPointF firstCorner, TPointF centre, TPart*& part) {
  if (corners < 3 || PtEqual(firstCorner, centre) != 0) return nullptr;
  std::vector<TPointF> outline;
  if (RegularPolygon(firstCorner, centre, corners, outline) == 0) return nullptr;
  return AddShapeOutline(outline, part);
}

TLine* TDocEdt1::BuildCentreLines(TLine& shape) {
  TBoxF box;
  if (!ListBox(&shape, box)) return nullptr;
  const TDat& dat = Dat();
  const float midY = (box.y0 + box.y1) / 2.0f;
  const float midX = (box.x0 + box.x1) / 2.0f;
  // Both lines start out 2 units longer than the box at each end, so that they cross the outline
  // instead of just touching it. A box from (0,0) to (100,60) gives (-2,30) to (102,30) and
  // (50,-2) to (50,62).
  const std::array<std::array<TPointF, 2>, 2> ends{{
      {TPointF{box.x0 - 2.0f, midY}, TPointF{box.x1 + 2.0f, midY}},
      {TPointF{midX, box.y0 - 2.0f}, TPointF{midX, box.y1 + 2.0f}},
  }};
  TLine* chain = nullptr;
  for (const auto& e : ends) {
    TLine* line = NewLine(chain, kLineNewColour);
    // The old style and output bits must be cleared first, because the new values are or-ed in and
    // would otherwise mix with them.
    line->flags &= ~(kLineStyleMask | kLineOutputMask);
    // The mask keeps two bits of the setting, so a larger value cannot spill into the neighbouring
    // flags.
    line->flags |= (static_cast<uint32_t>(dat.defaultLineStyle) & 0x3u) << kLineStyleShift;
    line->flags |= (front.setup.cutFlags & kCutLines) != 0 ? kOutFullCut : kOutPen;
    line->flags |= kLineAuxiliary;
    line->SetCurveType(4);
    line->basePoint = shape.basePoint;
    line->vertices = {TVertex{e[0].x, e[0].y, 0}, TVertex{e[1].x, e[1].y, 0}};
    // The vertices were written directly, so the line has to be regenerated before its crossings
    // with the shape are sought, and again below once its ends have moved.
    Regenerate(*line);
    std::array<TLineCross, 2> pair{};
    pair[0].line = &shape;
    // With exactly two crossings the line is cut to them: on a rectangle from (0,0) to (100,60)
    // the horizontal one becomes (0,30) to (100,30). With another count it keeps its 2-unit
    // overhang.
    if (FindTwoCrossings(&shape, pair, line) == 2) {
      line->vertices = {TVertex{pair[0].x, pair[0].y, 0}, TVertex{pair[1].x, pair[1].y, 0}};
      Regenerate(*line);
    }
  }
  return chain;
}

// ---------------------------------------------------------------------------------------
// Rectangle (state 9)

void TDocEdt1::RectangleTakePoint(TPointF p, bool typed, float width, float height) {
  if (step <= 0) {
    // No part is chosen at the first click. The null makes the builder look for one under the
    // middle of the finished rectangle.
    picks[0].part = nullptr;
    picks[0].point = p;
    ShowPrompt(kPromptRectangleSize);
    step = 1;
    return;
  }
  const TPointF corner = picks[0].point;
  // A typed size is kept as it is, and p then serves just as the guide for the side of the corner.
  if (!typed) {
    width = std::abs(p.x - corner.x);
    height = std::abs(p.y - corner.y);
  }
  TPart* part = picks[0].part;
  // Taken before the build, because a changed last part afterwards is the sign that the shape made
  // a new one.
  const TPart* before = LastPart();
  TLine* line = BuildRectangle(corner, p, width, height, part);
  // The builder has stored the receiving part in part by now, even when it has just made it. The
  // centre lines go in before FinishShape so that they share the rectangle's undo step.
  if (line != nullptr && part != nullptr && Dat().HasOption(kOptCentreLines)) {
    TLine* lines = BuildCentreLines(*line);
    DrawLines(lines);
    AppendLine(part->innerLines, lines);
  }
  FinishShape(line, LastPart() != before);
}

void TDocEdt1::RectangleOnLButtonDown(uint32_t) { RectangleTakePoint(cur.world, false, 0, 0); }

void TDocEdt1::RectangleOnMouseMove(uint32_t) {
  const TPointF corner = picks[0].point;
  const float w = std::abs(cur.world.x - corner.x), h = std::abs(cur.world.y - corner.y);
  // The same construction as BuildRectangle uses, so the preview shows the rectangle a click would
  // make.
  RectAtCorner(preview, cur.world, corner, w, h);
  BeginRubberBand();
  DrawPreviewLine();
  ShowCursorSize(Disp(w), Disp(h));
  EndRubberBand();
}

int TDocEdt1::RectangleOnKeyDown(uint32_t key) {
  if (const int handled = StartedShapeKey(key); handled >= 0) return handled;
  const TPointF corner = picks[0].point;
  std::array<float, 2> size{std::abs(cur.world.x - corner.x), std::abs(cur.world.y - corner.y)};
  // The dialog opens with the size at the cursor. Cancelling it leaves the step unchanged, so
  // dragging goes on, and the key still counts as handled.
  if (InputLengthWidth(size, 0) == 0) return 1;
  RectangleTakePoint(cur.world, true, size[0], size[1]);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Isosceles triangle (state 11)

void TDocEdt1::TriangleTakePoint(TPointF p) {
  switch (step) {
    case 0:
      ShowPrompt(kPromptTriangleBase);
      picks[0].part = PartUnderCursor();
      picks[0].point = p;
      step = 1;
      return;
    case 1:
      // The step stays at 1 after the refusal, so the second end can simply be clicked again.
      if (PtEqual(p, picks[0].point) != 0) {
        BeepHigh();
        return;
      }
      ShowPrompt(kPromptTriangleHeight);
      // The second base end gets a chance to name the part when the first one lay outside them
      // all. If this fails too, the builder decides by the mean point.
      if (picks[0].part == nullptr) picks[0].part = PartUnderCursor();
      picks[1].point = p;
      step = 2;
      return;
    default: {
      // The third point is just a guide: the apex is placed on the bisector of the base, so the
      // click itself need not lie there.
      const TPointF apex = IsoscelesApex(picks[1].point, p, picks[0].point);
      TPart* part = picks[0].part;
      const TPart* before = LastPart();
      TLine* line = BuildTriangle(picks[0].point, apex, picks[1].point, part);
      FinishShape(line, LastPart() != before);
      return;
    }
  }
}

void TDocEdt1::TriangleOnLButtonDown(uint32_t) { TriangleTakePoint(cur.world); }

void TDocEdt1::TriangleOnMouseMove(uint32_t) {
  const TPointF a = picks[0].point;
  if (step == 1) {
    preview = {a, cur.world};
    DrawPreviewWithLength(Distance(a, cur.world));
  } else if (step == 2) {
    const TPointF b = picks[1].point;
    const TPointF apex = IsoscelesApex(b, cur.world, a);
    preview = {a, b, apex, a};
    DrawPreviewWithLength(Distance(Mid(a, b), cur.world));
  }
}

int TDocEdt1::TriangleOnKeyDown(uint32_t key) {
  if (const int handled = StartedShapeKey(key); handled >= 0) return handled;
  if (step == 1) {
    if (PtEqual(cur.world, picks[0].point) != 0) {
      BeepHigh();
      return 1;
    }
    TPointF p = cur.world;
    if (InputPolarPoint(p, picks[0].point) != 0) TriangleTakePoint(p);
    return 1;
  }
  // The typed height scales the apex from the base's midpoint; a cursor on the base line
  // gives no direction to scale along.
  const TPointF a = picks[0].point, b = picks[1].point, m = Mid(a, b);
  const TPointF apex = IsoscelesApex(b, cur.world, a);
  float h = Distance(m, apex);
  if (!(h > 0.0f)) {
    BeepHigh();
    return 1;
  }
  // InputDistance overwrites h with the typed value, so the height at the cursor is saved for the
  // ratio.
  const float current = h;
  if (InputDistance(h, kDistanceHeight) == 0) return 1;
  // With the midpoint at (50,0), the apex at (50,40) and a typed height of 60, k is 1.5 and the
  // new apex is (50,60).
  const float k = h / current;
  // The typed apex lies on the bisector, so it stands for the guide point too.
  TriangleTakePoint(TPointF{m.x + (apex.x - m.x) * k, m.y + (apex.y - m.y) * k});
  return 1;
}

// ---------------------------------------------------------------------------------------
// Parallelogram (state 13)

void TDocEdt1::ParallelogramTakePoint(TPointF p) {
  switch (step) {
    case 0:
      ShowPrompt(kPromptParallelFirst);
      picks[0].part = PartUnderCursor();
      picks[0].point = p;
      step = 1;
      return;
    case 1:
      ShowPrompt(kPromptParallelSecond);
      if (picks[0].part == nullptr) picks[0].part = PartUnderCursor();
      picks[1].point = p;
      step = 2;
      return;
    default: {
      TPart* part = picks[0].part;
      const TPart* before = LastPart();
      TLine* line = BuildParallelogram(p, picks[1].point, picks[0].point, part);
      FinishShape(line, LastPart() != before);
      return;
    }
  }
}

void TDocEdt1::ParallelogramOnLButtonDown(uint32_t) { ParallelogramTakePoint(cur.world); }

void TDocEdt1::ParallelogramOnMouseMove(uint32_t) {
  const TPointF first = picks[0].point;
  if (step == 1) {
    preview = {first, cur.world};
  } else if (step == 2) {
    const TPointF second = picks[1].point;
    TPointF corner;
    // When no fourth corner can be found the cursor stands in for it, so the preview still has a
    // point to draw.
    if (ParallelogramCorner(cur.world, second, first, corner) == 0) corner = cur.world;
    preview = {second, first, cur.world, corner, second};
  } else {
    return;
  }
  // The cursor's corner is joined to the first point in both steps, so this is the length of the
  // side being drawn each time.
  DrawPreviewWithLength(Distance(first, cur.world));
}

int TDocEdt1::ParallelogramOnKeyDown(uint32_t key) {
  if (const int handled = StartedShapeKey(key); handled >= 0) return handled;
  TPointF p = cur.world;
  // Both sides start at the first point, so the typed value is measured from there in step 1 and
  // step 2 alike.
  if (InputPolarPoint(p, picks[0].point) != 0) ParallelogramTakePoint(p);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Trapezoid (state 14)

void TDocEdt1::TrapezoidTakePoint(TPointF p) {
  switch (step) {
    case 0:
      ShowPrompt(kPromptTrapezoidTop);
      picks[0].part = FindPartAt(p, 0);
      picks[0].point = p;
      step = 1;
      return;
    case 1:
      // A top side without length has no direction to build on.
      if (PtEqual(p, picks[0].point) != 0) {
        BeepHigh();
        return;
      }
      ShowPrompt(kPromptTrapezoidBottom);
      // Looks at p itself and not at the cursor, so a typed end is judged by where it lies.
      if (picks[0].part == nullptr) picks[0].part = FindPartAt(p, 0);
      picks[1].point = p;
      step = 2;
      return;
    default: {
      TPart* part = picks[0].part;
      const TPart* before = LastPart();
      TLine* line = BuildTrapezoid(picks[0].point, picks[1].point, p, part);
      FinishShape(line, LastPart() != before);
      return;
    }
  }
}

void TDocEdt1::TrapezoidOnLButtonDown(uint32_t) { TrapezoidTakePoint(cur.world); }

void TDocEdt1::TrapezoidOnMouseMove(uint32_t) {
  const TPointF a = picks[0].point;
  if (step == 1) {
    preview = {a, cur.world};
    DrawPreviewWithLength(Distance(a, cur.world));
  } else if (step == 2) {
    const TPointF b = picks[1].point;
    TPointF fourth;
    if (TrapezoidCorner(fourth, b, a, cur.world) == 0) fourth = cur.world;
    preview = {b, a, cur.world, fourth, b};
    BeginRubberBand();
    DrawPreviewLine();
    // Shows the length of the bottom side and the height, the same two values that the dialog
    // opened by Space offers.
    ShowCursorSize(Disp(Distance(cur.world, fourth)), Disp(PointLineDistance(a, cur.world, b)));
    EndRubberBand();
  }
}

int TDocEdt1::TrapezoidOnKeyDown(uint32_t key) {
  if (const int handled = StartedShapeKey(key); handled >= 0) return handled;
  const TPointF a = picks[0].point;
  if (step == 1) {
    if (PtEqual(cur.world, a) != 0) {
      BeepHigh();
      return 1;
    }
    TPointF p = cur.world;
    if (InputPolarPoint(p, a) != 0) TrapezoidTakePoint(p);
    return 1;
  }
  const TPointF b = picks[1].point;
  TPointF fourth;
  std::array<float, 2> size{0, 0};
  // Without a valid fourth corner the size stays at 0 and 0, and the dialog opens with those
  // values.
  if (TrapezoidCorner(fourth, b, a, cur.world) != 0)
    size = {Distance(cur.world, fourth), PointLineDistance(a, cur.world, b)};
  if (InputLengthWidth(size, kLenWidLengthHeight) == 0) return 1;
  // The typed height gives only the amount; the cursor chooses the side. With the cursor left of a
  // to b, a typed 30 becomes -30, matching the sign rule of BuildTrapezoidTyped.
  float height = std::abs(size[1]);
  if (IsLeftOf(a, b, cur.world) != 0) height = -height;
  TPart* part = picks[0].part;
  const TPart* before = LastPart();
  // Calls the builder directly instead of going through TrapezoidTakePoint, since a typed bottom
  // side is centred on the top and has no clicked corner to pass on.
  TLine* line = BuildTrapezoidTyped(size[0], height, a, b, part);
  FinishShape(line, LastPart() != before);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Regular polygon (state 12)

void TDocEdt1::PolygonTakePoint(TPointF p) {
  if (step <= 0) {
    ShowPrompt(kPromptPolygon);
    picks[0].part = FindPartAt(p, 0);
    picks[0].point = p;
    // The corner count is kept in temps between events: the mouse handler, the digit keys and the
    // final build all read it from there.
    temps.Word(0) = kPolygonStartCorners;
    step = 1;
    return;
  }
  TPart* part = picks[0].part;
  const TPart* before = LastPart();
  // The first click was the centre, and this second point becomes a corner, setting both the size
  // and the rotation.
  TLine* line = BuildPolygon(static_cast<int>(temps.Word(0)), p, picks[0].point, part);
  FinishShape(line, LastPart() != before);
}

void TDocEdt1::PolygonOnLButtonDown(uint32_t) { PolygonTakePoint(cur.world); }

void TDocEdt1::PolygonOnRButtonDown(uint32_t) {
  if (step <= 0) {
    BeepHigh();
    return;
  }
  // The low beep marks an accepted cancel, in contrast to the high one for a click with nothing to
  // cancel.
  BeepLow();
  CancelStep();
}

void TDocEdt1::PolygonOnMouseMove(uint32_t) {
  const TPointF centre = picks[0].point;
  RegularPolygon(cur.world, centre, static_cast<int>(temps.Word(0)), preview);
  BeginRubberBand();
  DrawPreviewLine();
  DrawSmallCross(WorldToScreen(centre));
  ShowCursorLength(Disp(Distance(centre, cur.world)));
  EndRubberBand();
}

int TDocEdt1::PolygonOnKeyDown(uint32_t key) {
  // StartedShapeKey is not used here because it turns away every key but Escape and Space, and
  // this tool also takes digits.
  if (step <= 0) return 0;
  if (key == KeyEscape) {
    CancelStep();
    return 1;
  }
  // One or two corners make no polygon. The key is refused with a beep but reported as handled,
  // whereas 0 falls through and is not taken.
  if (key == '1' || key == '2') {
    BeepHigh();
    return 1;
  }
  if (key >= '3' && key <= '9') {
    const auto n = static_cast<std::uintptr_t>(key - '0');
    if (temps.Word(0) != n) {
      temps.Word(0) = n;
      // Redraws the preview with the new count at once, without waiting for the mouse to move.
      PolygonOnMouseMove(0);
    }
    return 1;
  }
  if (key != KeySpace) return 0;
  TPointF p = cur.world;
  if (InputPolarPoint(p, picks[0].point) != 0) PolygonTakePoint(p);
  return 1;
}
