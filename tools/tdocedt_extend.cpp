// The extend and scale tools: one line end carried to a chosen point or by a typed length,
// both ends by 1 mm steps, and scaling a line, a selection or a part by typed changes.
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "tools/extenddlg_values.h"
#include "tools/posdlgs_values.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "document/tpic.h"
#include "model/basepoint.h"
#include "model/file/readfinish.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "tools/tdocedt.h"

namespace {

constexpr uint32_t kShift = 0x4u;
constexpr float kEndStep = 100.0f;        // 1 mm
constexpr int kDistanceIncrement = 9;     // the distance dialog's "输入增量"
constexpr uint32_t kScalePick = kHitStitchMarks | kHitMotifs | kHitTexts | kHitLines | 0x20000u | 0x1000000u;
constexpr uint32_t kScaleSelection = 0x10019u;  // inner lines, stitch marks, motifs, texts
constexpr uint32_t kScaleAnySelected = 0x10009u;  // inner lines, stitch marks, motifs
constexpr float kQuarterPi = 0.7853982f;
constexpr float kThreeQuarterPi = 2.3561945f;

// The temporaries are integer words, so a float is kept there as its bit pattern. 12.5 comes back
// exactly, whereas a numeric conversion would leave 12. The mask keeps the low 32 bits where a
// word is wider.
float WordFloat(std::uintptr_t word) { return std::bit_cast<float>(static_cast<uint32_t>(word & 0xFFFFFFFFu)); }
std::uintptr_t FloatWord(float value) { return std::bit_cast<uint32_t>(value); }

// The edges count as inside; x0 and y0 must be the smaller values.
bool Contains(const TBoxF& box, TPointF p) { return p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1; }

// A line is open when its first and last control points differ in either coordinate. The tolerance
// is far below the float spacing at usual coordinates, about 0.000008 near 100, so in practice the
// ends must be identical to count as closed. Fewer than two control points is not open.
bool IsOpen(const TLine& line) {
  if (line.vertices.size() < 2) return false;
  const TVertex& a = line.vertices.front();
  const TVertex& b = line.vertices.back();
  return std::fabs(a.x - b.x) > 1e-8f || std::fabs(a.y - b.y) > 1e-8f;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Extend one end (state 101)
//
// Temporaries: word 0 the picked end (0 start, 1 end), 1-2 the rendered point next to it.
// Slot 0: the line with its part and hit segment; its point is the end (a rendered point).

void TDocEdt::ExtendLineEnd(TLine& line, TPart& part, bool shorten) {
  // At least two rendered points are needed for the neighbour below; with exactly two, the
  // neighbour is the other end.
  const std::size_t n = line.points.size();
  if (n < 2 || line.vertices.empty()) {
    BeepHigh();
    return;
  }
  // The end on the clicked half of the line (a hit segment cannot tell the ends of a
  // single segment apart).
  const bool atStart = NearestLiesInFirstHalf(line.points, cur.world);
  const TPointF end = atStart ? line.points.front() : line.points.back();
  const TPointF neighbour = atStart ? line.points[1] : line.points[n - 2];
  // Divides below, so zero is refused; the negated comparisons refuse NaN as well.
  const float length = Distance(end, neighbour);
  // Shortening an end segment of 1 mm or less would fold the end back past its neighbour.
  if (!(length > 0.0f) || (shorten && !(length > kEndStep))) {
    BeepHigh();
    return;
  }
  // For an end segment of 500 the factor is 1.2 or 0.8, which puts the end 600 or 400 from its
  // neighbour: 100 units either way.
  const float factor = shorten ? 1.0f - kEndStep / length : 1.0f + kEndStep / length;
  // Lengths are measured on the rendered points, but the edit goes into the end control point, and
  // LineChanged must follow to bring the line up to date.
  TVertex& v = atStart ? line.vertices.front() : line.vertices.back();
  v.x = neighbour.x + (end.x - neighbour.x) * factor;
  v.y = neighbour.y + (end.y - neighbour.y) * factor;
  LineChanged(part, line, pattern.pieces);
  CommitEdit();
}

// Projects the cursor onto the direction of the picked end segment. foot starts as the end itself,
// and a result that is not finite also falls back to it. The preview, the second click and the
// typed distance all use this, so they agree on the position.
TPointF TDocEdt::ExtendFoot() const {
  const TPointF end = picks[0].point;
  const TPointF reference{WordFloat(temps.Word(1)), WordFloat(temps.Word(2))};
  TPointF foot = end;
  ProjectOnSegment(reference, cur.world, end, foot);
  return std::isfinite(foot.x) && std::isfinite(foot.y) ? foot : end;
}

// The first click on an end stores it and its neighbour and opens step 1; a click elsewhere on the
// line lengthens the nearer end by 1 mm at once. The second click asks what to do with the
// projected point and closes the step whatever the answer.
void TDocEdt::ExtendOneEndOnLButtonDown(uint32_t) {
  if (step == 0) {
    pick.filter = kHitLines;
    if (HitTest() != kPickInnerLine || pick.part == nullptr || pick.object == nullptr) {
      BeepHigh();
      return;
    }
    TLine& line = *static_cast<TLine*>(pick.object);
    picks[0].picked = TElemRef(&line, kKindInnerLine);
    picks[0].part = pick.part;
    picks[0].filter = pick.filter;
    const std::size_t n = line.points.size();
    const TBoxF box = PickBox(Dat().pickAperture);
    // The start is tested first, so it is chosen when both ends lie in the pick box, as on a
    // closed line.
    if (n >= 2 && Contains(box, line.points.front())) {
      temps.Word(0) = 0;
      temps.Word(1) = FloatWord(line.points[1].x);
      temps.Word(2) = FloatWord(line.points[1].y);
      picks[0].point = line.points.front();
      step = 1;
    } else if (n >= 2 && Contains(box, line.points.back())) {
      temps.Word(0) = 1;
      temps.Word(1) = FloatWord(line.points[n - 2].x);
      temps.Word(2) = FloatWord(line.points[n - 2].y);
      picks[0].point = line.points.back();
      step = 1;
    } else {
      ExtendLineEnd(line, *pick.part, false);
    }
    return;
  }

  TLine* line = static_cast<TLine*>(picks[0].picked.record);
  TPart* part = picks[0].part;
  if (line == nullptr || part == nullptr || line->vertices.empty()) {
    CancelStep();
    return;
  }
  // Taken before the dialog opens, so that the point is the one clicked, wherever the cursor goes
  // meanwhile.
  const TPointF foot = ExtendFoot();
  const bool atStart = temps.Word(0) == 0;
  const int result = RunExtPl(canvas);
  // OK moves the existing end control point. The add result puts a new one beyond it, so the old
  // end stays as an inner control point: index 0 at the start, or index 4 at the end of a line
  // with four. Other results change nothing.
  if (result == kIdOk || result == kExtPlAddResult) {
    if (result == kIdOk) {
      TVertex& v = atStart ? line->vertices.front() : line->vertices.back();
      v.x = foot.x;
      v.y = foot.y;
    } else {
      InsertVertexAt(atStart ? 0 : static_cast<int>(line->vertices.size()), *line, foot);
    }
    LineChanged(*part, *line, pattern.pieces);
    RedrawScene();
    PushUndo();
  }
  CancelStep();
}

void TDocEdt::ExtendOneEndOnMouseMove(uint32_t) {
  if (step <= 0) return;
  BeginRubberBand();
  DrawPreviewSegment(picks[0].point, ExtendFoot());
  EndRubberBand();
}

// Returns 1 when the key was used and 0 when it is left to others, which covers all keys while no
// end is picked.
int TDocEdt::ExtendOneEndOnKeyDown(uint32_t key) {
  if (step <= 0) return 0;
  if (key == KeyEscape) {
    CancelStep();
    return 1;
  }
  if (key != KeySpace) return 0;
  TLine* line = static_cast<TLine*>(picks[0].picked.record);
  TPart* part = picks[0].part;
  const TPointF end = picks[0].point;
  const TPointF reference{WordFloat(temps.Word(1)), WordFloat(temps.Word(2))};
  // The divisor below; a zero length gives no direction to extend in and ends the step.
  const float segment = Distance(end, reference);
  if (line == nullptr || part == nullptr || line->vertices.empty() || !(segment > 0.0f)) {
    BeepHigh();
    CancelStep();
    return 1;
  }
  // The dialog opens with the distance from the end to the projected cursor point.
  float typed = Distance(end, ExtendFoot());
  // Leaving the dialog without a value keeps the step open, so the end is still picked and the
  // preview goes on.
  if (InputDistance(typed, kDistanceIncrement) == 0 || !std::isfinite(typed)) return 1;
  TVertex& v = temps.Word(0) == 0 ? line->vertices.front() : line->vertices.back();
  // The typed length is added beyond the end, in the direction from the neighbour to the end. With
  // the neighbour at x 400, the end at 500 and 250 typed, the new x is 500 + 100 * 250 / 100 =
  // 750.
  v.x = end.x + (end.x - reference.x) * typed / segment;
  v.y = end.y + (end.y - reference.y) * typed / segment;
  LineChanged(*part, *line, pattern.pieces);
  RedrawScene();
  PushUndo();
  CancelStep();
  return 1;
}

// While an end is picked, a right click only drops it. Otherwise it shortens by 1 mm the end on
// the clicked half, without asking for a hit in the pick box.
void TDocEdt::ExtendOneEndOnRButtonDown(uint32_t) {
  if (step > 0) {
    CancelStep();
    return;
  }
  pick.filter = kHitLines;
  if (HitTest() != kPickInnerLine || pick.part == nullptr || pick.object == nullptr) {
    BeepHigh();
    return;
  }
  ExtendLineEnd(*static_cast<TLine*>(pick.object), *pick.part, true);
}

// ---------------------------------------------------------------------------------------
// Extend both ends (state 102)

void TDocEdt::ExtendPartLines(TPart& part, bool lengthen, bool selectedOnly) {
  bool changed = false;
  for (TLine* line = part.innerLines; line != nullptr; line = line->next) {
    // A closed line has no ends to stretch.
    if ((line->flags & kLineAuxiliary) != 0 || !IsOpen(*line)) continue;
    // With selectedOnly false this takes the unselected lines, not all of them.
    if (((line->flags & kFlagSelected) != 0) != selectedOnly) continue;
    if (!StretchEnds(lengthen, *line)) continue;
    LineChanged(part, *line, pattern.pieces);
    changed = true;
  }
  // One commit after the loop makes the whole group a single undo step; none is made when no line
  // changed.
  if (changed) CommitEdit();
}

void TDocEdt::ExtendBothEndsOnLButtonDown(uint32_t flags) {
  // A nonzero result means that the click was used up by the box selection.
  if (SelectByBox(flags, kHitLines) != 0) return;
  ExtendBothEndsOnButtonDown(true);
}

void TDocEdt::ExtendBothEndsOnRButtonDown(uint32_t) { ExtendBothEndsOnButtonDown(false); }

void TDocEdt::ExtendBothEndsOnButtonDown(bool lengthen) {
  pick.filter = kHitLines | kHitPartInside;
  const int kind = HitTest();
  TPart* part = pick.part;
  if (kind == kPickInnerLine && part != nullptr && pick.object != nullptr) {
    TLine& line = *static_cast<TLine*>(pick.object);
    // A click on a selected line acts on the selected lines of its part; a click on an unselected
    // one acts on that line alone, even if others are selected.
    if ((line.flags & kFlagSelected) != 0) {
      ExtendPartLines(*part, lengthen, true);
    } else if (StretchEnds(lengthen, line)) {
      LineChanged(*part, line, pattern.pieces);
      CommitEdit();
    } else {
      BeepHigh();
    }
    return;
  }
  // A click off the lines first clears an existing selection and does nothing more. Only when
  // there was none does a click inside a part stretch its lines.
  if (ClearLayerSelection(pattern, Dat().currentLayer)) {
    RedrawScene();
    Present();
    return;
  }
  if (kind == kPickPart && part != nullptr) ExtendPartLines(*part, lengthen, false);
  else BeepHigh();
}

// ---------------------------------------------------------------------------------------
// Scale (state 151)

namespace {

// A scale that would take a control point past the pattern file's range: nothing changes.
void RefuseScaleBeyondRange(TDocEdt& doc) {
  BeepHigh();
  MessageBoxKind(kBoxWarn, "放大后图形超出 ±" + std::to_string(static_cast<int>(kMaxFileCoord / 100000)) +
                               " 米的范围，比例没有改变。");
  doc.Present();
}

}  // namespace

void TDocEdt::ScaleOnLButtonDown(uint32_t flags) {
  if (SelectByBox(flags, kScalePick) != 0) return;
  const int layer = Dat().currentLayer;
  // With Shift the selection is scaled along a direction drawn by the user; without it the clicked
  // line supplies both the direction and the fixed point.
  if ((flags & kShift) != 0) {
    TPart* part = FindSelectedPart(pattern, kScaleSelection, layer);
    if (part == nullptr) return;
    // Copied now, because the cursor moves on while the second click is awaited. It is the point
    // that stays fixed.
    const TPointF origin = cur.world;
    if (RubberLineToNextClick() == 0) {
      Present();
      return;
    }
    const float angle = SegmentAngle(origin, PixelToWorld(cur.lastMouse));
    TRotatedBox box;
    box.angle = angle;
    // The box is measured in the frame turned by angle, so its width and height are the sizes
    // along and across the drawn direction.
    SelectedLinesBox(box, *part);
    TPrmSclValues dlg;
    dlg.startLength = box.width;
    dlg.startWidth = box.height;
    if (RunPrmScl(dlg, canvas) != kIdOk) {
      Present();
      return;
    }
    // The dialog returns relative changes: 0.05 gives a factor of 1.05, and -1 gives 0, which is
    // refused below.
    const TPointF factors{1.0f + dlg.lengthRatio, 1.0f + dlg.widthRatio};
    if (factors.x == 1.0f && factors.y == 1.0f) {
      Present();
      return;
    }
    // A change of -100 % or more would collapse or turn the shape inside out.
    if (!(factors.x > 0.0f) || !(factors.y > 0.0f)) {
      BeepHigh();
      Present();
      return;
    }
    // Tested before ScaleSelected runs, so a refusal leaves the part untouched.
    if (!ScaleStaysInRange(*part, origin, angle, factors, false)) {
      RefuseScaleBeyondRange(*this);
      return;
    }
    ScaleSelected(*part, origin, angle, factors, pattern.pieces, false);
    ::ClearSelection(*part);
    CommitEdit();
    return;
  }

  pick.filter = kHitLines;
  const int kind = HitTest();
  if ((kind == kPickOutlineLine || kind == kPickInnerLine) && pick.part != nullptr && pick.object != nullptr) {
    TLine& line = *static_cast<TLine*>(pick.object);
    TPart& part = *pick.part;
    // The direction comes from the first to the last control point, which a closed line cannot
    // give.
    if (!IsOpen(line)) return;
    HighlightLine(line);
    // A copy, since scaling rewrites the control points while the pictures further down still need
    // the original fixed point.
    const TVertex first = line.vertices.front();
    const float angle = VertexSegmentAngle(first, line.vertices.back());
    TPrmSclValues dlg;
    dlg.startLength = Distance(first.Pt(), line.vertices.back().Pt());
    dlg.startWidth = 0.0f;
    if (RunPrmScl(dlg, canvas) != kIdOk) {
      Present();
      return;
    }
    const TPointF factors{1.0f + dlg.lengthRatio, 1.0f + dlg.widthRatio};
    if (factors.x == 1.0f && factors.y == 1.0f) {
      Present();
      return;
    }
    // A change of -100 % or more would collapse or turn the shape inside out.
    if (!(factors.x > 0.0f) || !(factors.y > 0.0f)) {
      BeepHigh();
      Present();
      return;
    }
    const TPointF origin = first.Pt();
    // With nothing selected in the part, all of it is scaled. The range test gets the same value,
    // so that it checks exactly what will be scaled.
    const bool all = !AnySelected(part, kScaleAnySelected);
    if (!ScaleStaysInRange(part, origin, angle, factors, all)) {
      RefuseScaleBeyondRange(*this);
      return;
    }
    ScaleSelected(part, origin, angle, factors, pattern.pieces, all);
    ::ClearSelection(part);
    // The background pictures follow, their sides by the factor nearer their own axis.
    const float a = std::fabs(angle);
    // Near the x axis in either direction, the width takes the length factor. An angle of 0.3 or
    // 3.0 gives factors.x to the width; 1.5 is nearer the y axis, so the width takes factors.y and
    // the height factors.x.
    const bool alongX = a < kQuarterPi || a > kThreeQuarterPi;
    for (TPIC* picture = pictures; picture != nullptr; picture = picture->next) {
      picture->worldWidth *= alongX ? factors.x : factors.y;
      picture->worldHeight *= alongX ? factors.y : factors.x;
      // The position is scaled about the same point and angle as the lines, so that the picture
      // keeps its place under them.
      ScalePointAbout(factors, origin, picture->position, angle);
      picture->SetFrame();   // the picture tool picks and drags by the frame
    }
    CommitEdit();
    return;
  }
  // A click that hits no line clears the selection of the layer; the tone sounds only when there
  // was nothing to clear.
  if (ClearLayerSelection(pattern, layer)) {
    RedrawScene();
    Present();
  } else {
    BeepHigh();
  }
}
