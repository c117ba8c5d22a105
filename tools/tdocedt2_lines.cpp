// Construction lines derived from existing lines and parts: the perpendicular, middle,
// centre and division lines.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "tools/posdlgs_values.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/measures.h"
#include "geometry/intersect.h"
#include "geometry/nearest.h"
#include "geometry/offset.h"
#include "geometry/polygon.h"
#include "geometry/shapes.h"
#include "geometry/smooth.h"
#include "model/line.h"
#include "model/patternq.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "document/units.h"
#include "tools/tdocedt2.h"

namespace {

// Turns clicks on outline and inner lines into new inner lines: lines between two picks,
// perpendiculars, centre lines, division marks and crossed chords. The stepwise handlers count
// their progress in step and keep what was picked in picks; the perpendicular also parks numbers
// in temps for its mouse and key handlers. New geometry goes through the shared point buffer:
// SetPointBuffer fills it and the following AddInnerLine or FillLineFromBuffer makes the line from
// it, so nothing may refill the buffer in between. A finished edit is recorded with PushUndo, and
// CancelStep ends the sequence. The cross line has no steps and runs its own message loop.
constexpr uint32_t kCtrl = 0x8u;
constexpr int kPromptSecondLine = 33997;   // "指示：选择第二条线！"
constexpr int kPromptDivision = 33998;     // "继续选择等分线...按回车键确认！"
constexpr int kCountDivisions = 0;         // the count dialog's "输入等分数"
constexpr int kCountLines = 2;             // the count dialog's "输入线条数"
constexpr float kDivisionTick = 500.0f;    // half of the 10 mm division tick
constexpr uint32_t kLineCentre = 0x400000u;

// The temps words are integers, so a float is stored as its bit pattern and comes back exactly; an
// ordinary conversion would drop the fraction. The mask keeps the low 32 bits, which are the ones
// FloatWord fills where the word is wider.
float WordFloat(std::uintptr_t word) { return std::bit_cast<float>(static_cast<uint32_t>(word & 0xFFFFFFFFu)); }
std::uintptr_t FloatWord(float value) { return std::bit_cast<uint32_t>(value); }

// The kind is tested before the cast because the cast itself checks nothing. A slot of another
// kind gives null; callers that skip the null test rely on PickLineInto having just accepted a
// line.
const TLine* SlotLine(const TPickSlot& slot) {
  const uint8_t k = slot.picked.Kind();
  if (k != kKindLine && k != kKindOutlineLine && k != kKindInnerLine) return nullptr;
  return static_cast<const TLine*>(slot.picked.record);
}

TPointF Mid(TPointF a, TPointF b) { return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f}; }

// The foot of p on the infinite line a-b (a for a null segment).
TPointF FootOnLine(TPointF a, TPointF b, TPointF p) {
  const float dx = b.x - a.x, dy = b.y - a.y, dd = dx * dx + dy * dy;
  if (!(dd > 0.0f)) return a;
  // t is not clamped, so the foot may lie beyond either end: for a (0,0), b (10,0) and p (15,4), t
  // is 1.5 and the foot (15,0).
  const float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / dd;
  return {a.x + dx * t, a.y + dy * t};
}

// The segment of the polyline nearest p: its ends and p's foot on it.
void NearestSegment(std::span<const TPointF> points, TPointF p, TPointF& a, TPointF& b, TPointF& foot) {
  float best = INFINITY;
  // With a single point the loop never runs and that point is both ends and the foot; with an
  // empty list p itself is returned, so the outputs are set in either case.
  a = b = foot = points.empty() ? p : points.front();
  for (std::size_t i = 1; i < points.size(); ++i) {
    const TPointF s = points[i - 1], e = points[i];
    const float dx = e.x - s.x, dy = e.y - s.y, dd = dx * dx + dy * dy;
    float t = dd > 0.0f ? ((p.x - s.x) * dx + (p.y - s.y) * dy) / dd : 0.0f;
    // Clamping keeps the foot on the segment, unlike FootOnLine. A segment without length has t 0
    // and counts as its start point.
    t = std::clamp(t, 0.0f, 1.0f);
    const TPointF f{s.x + dx * t, s.y + dy * t};
    const float d = Distance(p, f);
    // The strict comparison keeps the earlier segment when two are equally near, as happens at a
    // shared corner.
    if (d < best) {
      best = d;
      a = s;
      b = e;
      foot = f;
    }
  }
}

// Reverses b for pairing with a when its ends lie the other way round.
bool RunsAgainst(std::span<const TPointF> a, std::span<const TPointF> b) {
  if (a.empty() || b.empty()) return false;
  // Both ends must lie nearer crosswise. With a from (0,0) to (10,0) and b from (10,5) to (0,5),
  // each crosswise distance is 5 against about 11.2 straight, so the answer is true. If just one
  // end is nearer crosswise, the direction is left as it is.
  return Distance(a.front(), b.back()) < Distance(a.front(), b.front()) &&
         Distance(a.back(), b.front()) < Distance(a.back(), b.back());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Middle line (state 146)

TLine* TDocEdt1::BuildMiddleLine(const TLine& b, const TLine& a, int count, TBasePoint* basePoint) {
  if (count < 1 || a.points.size() < 2 || b.points.size() < 2) return nullptr;
  std::vector<TPointF> first = a.points;
  // Points are paired by index below, so a's copy must run the same way as b; otherwise the
  // connecting segments would cross and the new lines would collapse towards the middle.
  if (RunsAgainst(b.points, first)) std::reverse(first.begin(), first.end());
  // Both lines resampled to the mean of their point counts; the point buffer grows to hold
  // them however long the lines are.
  int m = static_cast<int>((a.points.size() + b.points.size()) / 2);
  int mb = m;
  std::vector<TPointF> ra, rb;
  std::vector<float> angles;
  ResamplePolyline(first, ra, angles, m);
  ResamplePolyline(b.points, rb, angles, mb);
  if (m < 2 || ra.size() != rb.size()) return nullptr;
  TLine* chain = nullptr;
  std::vector<TPointF> pts(ra.size());
  for (int k = 1; k <= count; ++k) {
    // The share runs from a towards b and leaves out both originals: a count of 1 gives 0.5, a
    // count of 3 gives 0.25, 0.5 and 0.75.
    const float t = static_cast<float>(k) / static_cast<float>(count + 1);
    for (std::size_t i = 0; i < ra.size(); ++i)
      pts[i] = {ra[i].x + t * (rb[i].x - ra[i].x), ra[i].y + t * (rb[i].y - ra[i].y)};
    SetPointBuffer(pts);
    TLine* line = NewLine(chain, kLineNewColour);
    // The new line takes its curve type from a, which is the first picked line when the click
    // handler calls.
    FillLineFromBuffer(static_cast<int>(a.CurveType()), basePoint, *line);
  }
  return chain;
}

// The first click fills slot 0; the second line stays in a local slot, so a refused second pick
// leaves the tool at step 1 with the first line still chosen. The result goes into the second
// line's part, with that part's base points.
void TDocEdt2::MiddleLineOnLButtonDown(uint32_t flags) {
  if (step == 0) {
    if (PickLineInto(picks[0]) == 0) return;
    ShowPrompt(kPromptSecondLine);
    step = 1;
    Present();
    return;
  }
  TPickSlot second;
  if (PickLineInto(second) == 0) return;
  if (second.picked.record == picks[0].picked.record) {
    BeepLow();
    return;
  }
  const TLine* a = SlotLine(picks[0]);
  const TLine* b = SlotLine(second);
  if (a == nullptr || b == nullptr || second.part == nullptr) return;
  int32_t count = 1;
  // With Ctrl held the count dialog is skipped and a single middle line is made. A typed count
  // below 1 gets null from BuildMiddleLine and ends in the tone below.
  if ((flags & kCtrl) == 0) {
    HighlightLine(*b);
    if (InputCount(count, kCountLines) == 0) {
      CancelStep();
      return;
    }
  }
  TLine* chain = BuildMiddleLine(*b, *a, count, second.part->basePoints);
  if (chain == nullptr) {
    BeepHigh();
    CancelStep();
    return;
  }
  AppendLine(second.part->innerLines, chain);
  RedrawScene();
  CancelStep();
  PushUndo();
}

// ---------------------------------------------------------------------------------------
// Perpendicular (state 145)
//
// Temporaries: word 0 the mode (0 line, 1 segment), 1 the line's length, 2-3 the foot of the
// first click on its nearest segment, 4-5 and 6-7 that segment's ends.

void TDocEdt2::PerpendicularAt(TPointF cursor, TPointF& foot, TPointF& far) const {
  const TLine* line = SlotLine(picks[0]);
  // In segment mode the foot stays where the first click put it and the cursor sets just the
  // height. For a segment (0,0) to (100,0) with foot (40,0), a cursor at (70,25) has its own foot
  // at (70,0), so the far end is (40,25).
  if (temps.Word(0) == 1) {
    foot = {WordFloat(temps.Word(2)), WordFloat(temps.Word(3))};
    const TPointF a{WordFloat(temps.Word(4)), WordFloat(temps.Word(5))};
    const TPointF b{WordFloat(temps.Word(6)), WordFloat(temps.Word(7))};
    const TPointF f = FootOnLine(a, b, cursor);
    far = {foot.x + cursor.x - f.x, foot.y + cursor.y - f.y};
    return;
  }
  if (line == nullptr || line->points.empty()) {
    foot = far = cursor;
    return;
  }
  // In line mode the foot follows the cursor along the whole line, so it is found again on each
  // call.
  int side = 0;
  TPointF a, b;
  PerpendicularFoot(line->points, side, cursor, a, b);
  // At the last point the pair starts on the line; elsewhere it ends there.
  if (PtEqual(a, line->points.back()) != 0 && PtDiffer(a, cursor) != 0) {
    foot = a;
    far = b;
  } else {
    foot = b;
    far = a;
  }
}

// Shared end of the clicked and the typed perpendicular. The line is stored from its far end to
// its foot, and CancelStep comes last, after the part in slot 0 has been used.
void TDocEdt2::AddPerpendicular(TPointF far, TPointF foot) {
  TPart* part = picks[0].part;
  if (part == nullptr) return;
  SetPointBuffer(std::array<TPointF, 2>{far, foot});
  TLine* line = AddInnerLine(*part, 4);
  DrawLine(*line);
  PushUndo();
  Present();
  CancelStep();
}

void TDocEdt2::PerpendicularOnLButtonDown(uint32_t flags) {
  if (step == 0) {
    if (PickLineInto(picks[0]) == 0) return;
    const TLine* line = SlotLine(picks[0]);
    temps.Word(1) = FloatWord(PolylineLength(line->points));
    temps.Word(0) = 0;
    // Ctrl on the first click fixes the foot and the nearest segment for the rest of the
    // operation. Words 2 to 7 are written in this mode alone, so they may be read only while word
    // 0 is 1.
    if ((flags & kCtrl) != 0) {
      TPointF a, b, foot;
      NearestSegment(line->points, cur.world, a, b, foot);
      temps.Word(0) = 1;
      temps.Word(2) = FloatWord(foot.x);
      temps.Word(3) = FloatWord(foot.y);
      temps.Word(4) = FloatWord(a.x);
      temps.Word(5) = FloatWord(a.y);
      temps.Word(6) = FloatWord(b.x);
      temps.Word(7) = FloatWord(b.y);
    }
    step = 1;
    return;
  }
  TPointF foot, far;
  PerpendicularAt(cur.world, foot, far);
  // A cursor practically on the line would give a line without usable length. The negated
  // comparison also refuses a distance that is not a number.
  if (!(Distance(foot, far) > Smoother().pointTolerance)) {
    BeepLow();
    Present();
    CancelStep();
    return;
  }
  AddPerpendicular(far, foot);
}

void TDocEdt2::PerpendicularOnRButtonDown(uint32_t) {
  if (step <= 0) {
    BeepHigh();
    return;
  }
  Present();
  CancelStep();
}

void TDocEdt2::PerpendicularOnMouseMove(uint32_t) {
  TPointF foot, far;
  PerpendicularAt(cur.world, foot, far);
  preview = {foot, far};
  BeginRubberBand();
  DrawPreviewLine();
  const float height = ToDisplayLength(Distance(foot, far));
  if (temps.Word(0) == 1) {
    ShowCursorLength(height);
  } else {
    const TLine* line = SlotLine(picks[0]);
    const float length = WordFloat(temps.Word(1));
    float at = line != nullptr ? PolylineLength(line->points) : 0.0f;
    if (line != nullptr) {
      TPointF q = foot;
      at = ArcLengthAtNearest(q, line->points);
    }
    // The offset is shown from the nearer end: on a line of length 100, a foot at 70 reads as 30.
    if (at > length / 2.0f) at = length - at;
    ShowCursorSize(ToDisplayLength(at), height);
  }
  EndRubberBand();
}

// Space replaces the second click with typed values. Segment mode asks for the height alone, line
// mode for the offset as well. Cancelling the dialog leaves the step as it was, so the cursor can
// go on.
int TDocEdt2::PerpendicularOnKeyDown(uint32_t key) {
  if (step <= 0 || key != KeySpace) return 0;
  TPointF foot, far;
  PerpendicularAt(cur.world, foot, far);
  float current = Distance(foot, far);
  if (temps.Word(0) != 1) {
    TypedPerpendicularOnLine(foot, current);
    return 1;
  }
  // A cursor on the line gives the typed length no side to go to.
  if (!(current > 0.0f)) {
    BeepLow();
    return 1;
  }
  float typed = current;
  if (InputDistance(typed, 0) == 0) return 1;
  if (!(std::abs(typed) > Smoother().pointTolerance)) {
    BeepLow();
    return 1;
  }
  // Scaling the vector from the foot keeps its direction: 30 typed for a current 20 gives a factor
  // of 1.5. A negative value puts the far end on the opposite side of the line.
  const float k = typed / current;
  AddPerpendicular(TPointF{foot.x + (far.x - foot.x) * k, foot.y + (far.y - foot.y) * k}, foot);
  return 1;
}

void TDocEdt2::TypedPerpendicularOnLine(TPointF foot, float current) {
  const TLine* line = SlotLine(picks[0]);
  if (line == nullptr || line->points.size() < 2) return;
  const std::vector<TPointF>& points = line->points;
  const float length = PolylineLength(points);
  TPointF q = foot;
  const float at = ArcLengthAtNearest(q, points);
  // The offset is measured from the nearer end, and stays measured from it.
  const bool fromEnd = at > length / 2.0f;
  TPointF p, right;
  // A tick of height 1 serves as a direction probe: its end shows which side positive heights go
  // to, and a negative dot product puts the cursor on the other side, where the typed height has
  // its sign changed.
  PerpTickAtLength(points, at, 1.0f, p, right);
  const bool left = (cur.world.x - p.x) * (right.x - p.x) + (cur.world.y - p.y) * (right.y - p.y) < 0.0f;
  TInpTplValues dlg;
  dlg.offset = fromEnd ? length - at : at;
  dlg.height = current;
  dlg.percent = length > 0.0f ? dlg.offset / length * 100.0f : 0.0f;
  dlg.lineLength = length;
  dlg.position = PromptPosition();
  if (RunInpTpl(dlg, canvas) != kIdOk) return;
  const float height = left ? -dlg.height : dlg.height;
  // The offset is tested here because the clamp below would let a value that is not a number
  // through.
  if (!(std::abs(height) > Smoother().pointTolerance) || !std::isfinite(dlg.offset)) {
    BeepLow();
    return;
  }
  // A perpendicular stands on the line: the offset is kept within it.
  const float offset = std::clamp(dlg.offset, 0.0f, length);
  TPointF point, tick;
  // An offset from the far end is turned back into an arc length from the start: on a length of
  // 1000 with the foot at 700 the dialog shows 300, and a typed 250 places the foot at 750.
  PerpTickAtLength(points, fromEnd ? length - offset : offset, height, point, tick);
  AddPerpendicular(tick, point);
}

// ---------------------------------------------------------------------------------------
// Centre line (state 147)

void TDocEdt2::CentreLineOnLButtonDown(uint32_t) {
  if (step == 0) {
    picks[0].point = cur.world;
    step = 1;
    return;
  }
  const TPointF p0 = picks[0].point, p1 = cur.world;
  TPart* part = nullptr;
  // On layer 3 the part is the pattern's first one whatever lies under the stroke. Otherwise the
  // release point is tried first, then the starting point, then the midpoint, so a stroke begun or
  // ended outside a part can still find it.
  if (Dat().currentLayer == 3) part = &pattern.first;
  else if ((part = FindPartAt(p1, 0)) == nullptr && (part = FindPartAt(p0, 0)) == nullptr)
    part = FindPartAt(Mid(p0, p1), 0);
  if (part == nullptr) {
    BeepHigh();
    CancelStep();
    return;
  }
  std::array<TPointF, 2> ends{p0, p1};
  // The stroke gives just a length and a rough direction here: the line is moved to the centre of
  // the box turned to the part's axis and snapped along or across that axis. Without base points
  // or with fewer than three outline points the stroke is used as drawn.
  if (part->outline.size() >= 3 && part->basePoints != nullptr) {
    const float length = Distance(p0, p1);
    const float theta = SegmentAngle(p0, p1);
    const float alpha = part->basePoints->angle;
    TRotatedBox box;
    box.angle = alpha;
    RotatedBoundingBox(box, part->outline);
    const TPointF c = box.centre;
    // The stroke's direction against the axis, as a line (either way round) in [0, pi).
    const float d = std::fmod(std::abs(theta - alpha), kPi);
    // Directions within 45 degrees of the axis count as along it, from either end: with the axis
    // at 0, a stroke at 170 degrees gives d above 135 degrees and is laid along, one at 80 degrees
    // across.
    const bool along = d < kPi / 4.0f || d > 3.0f * kPi / 4.0f;
    const float ca = std::cos(alpha), sa = std::sin(alpha);
    const float ux = along ? length / 2.0f : 0.0f, uy = along ? 0.0f : length / 2.0f;
    const TPointF v{ux * ca - uy * sa, ux * sa + uy * ca};
    ends = {TPointF{c.x + v.x, c.y + v.y}, TPointF{c.x - v.x, c.y - v.y}};
  }
  SetPointBuffer(ends);
  TLine* line = AddInnerLine(*part, 4);
  line->flags |= kLineAuxiliary | kLineCentre;
  std::array<TLineCross, 2> pair{};
  pair[0].line = part->outlineLines;
  // The trim needs two crossings with the outline; with another result the line keeps the length
  // of the stroke. Regenerate follows because the ends have changed after the line was built.
  if (part->outlineLines != nullptr && FindTwoCrossings(part->outlineLines, pair, line) == 2) {
    TrimBetweenCrossings(pair);
    Regenerate(*line);
  }
  DrawLine(*line);
  Present();
  PushUndo();
  CancelStep();
}

void TDocEdt2::CentreLineOnMouseMove(uint32_t) {
  preview = {picks[0].point, cur.world};
  BeginRubberBand();
  DrawPreviewLine();
  ShowCursorLength(ToDisplayLength(Distance(picks[0].point, cur.world)));
  EndRubberBand();
}

// ---------------------------------------------------------------------------------------
// Division lines (state 171)

void TDocEdt2::BuildDivisionLines(TPart& part, const TLine& line, int count) {
  // One piece has no inner division point, and a line needs two points to have a direction for its
  // ticks.
  if (count < 2 || line.points.size() < 2) return;
  const float length = PolylineLength(line.points);
  const std::vector<TPointF> points = line.points;  // the new lines may share the list
  for (int i = 1; i < count; ++i) {
    TPointF p, t;
    PerpTickAtLength(points, static_cast<float>(i) * length / static_cast<float>(count), kDivisionTick, p, t);
    // The near end is the far end reflected through p, so the tick is centred on the line. For a
    // length of 3000 and a count of 3 the ticks stand at 1000 and 2000.
    SetPointBuffer(std::array<TPointF, 2>{TPointF{2.0f * p.x - t.x, 2.0f * p.y - t.y}, t});
    TLine* tick = AddInnerLine(part, 4);
    tick->flags |= kLineAuxiliary;
    DrawLine(*tick);
  }
}

void TDocEdt2::DivisionLinesOnLButtonDown(uint32_t flags) {
  // The slots are a fixed array and step is the next free index, so further clicks are ignored
  // once it is full.
  if (step >= kPickSlotCount) return;
  TPickSlot candidate;
  if (PickLineInto(candidate) == 0) return;
  if (step == 0 && (flags & kCtrl) != 0) {
    const TLine* line = SlotLine(candidate);
    BuildDivisionLines(*candidate.part, *line, Dat().divisionCount);
    Present();
    // The remembered count may be below 2, in which case nothing was built and there is no edit to
    // record.
    if (Dat().divisionCount >= 2) PushUndo();
    return;
  }
  if (step == 0) ShowPrompt(kPromptDivision);
  for (int i = 0; i < step; ++i) {
    if (picks[i].picked.record == candidate.picked.record) {
      BeepLow();
      return;
    }
  }
  picks[step] = candidate;
  ++step;
  HighlightLine(*SlotLine(candidate));
}

// Return or Space finishes the picking. One picked line gets ticks; several get connecting lines
// through matching points. A cancelled dialog or a count below 2 ends the operation without a
// change and keeps the remembered count.
int TDocEdt2::DivisionLinesOnKeyDown(uint32_t key) {
  if (step <= 0) return 0;
  if (key == KeyEscape) {
    CancelStep();
    return 1;
  }
  if (key != KeyReturn && key != KeySpace) return 0;
  int32_t count = Dat().divisionCount;
  if (InputCount(count, kCountDivisions) != 0 && count >= 2) {
    TPart* part = picks[0].part;
    const TLine* first = SlotLine(picks[0]);
    if (part != nullptr && first != nullptr) {
      if (step == 1) {
        BuildDivisionLines(*part, *first, count);
      } else {
        std::vector<std::vector<TPointF>> lines;
        for (int i = 0; i < step; ++i) {
          std::vector<TPointF> pts = SlotLine(picks[i])->points;
          // Each line is turned to run with the first one, so that equal shares of length lie
          // opposite each other.
          if (i > 0 && RunsAgainst(first->points, pts)) std::reverse(pts.begin(), pts.end());
          lines.push_back(std::move(pts));
        }
        for (int c = 1; c < count; ++c) {
          std::vector<TPointF> row;
          for (const auto& pts : lines) {
            int index = 0;
            // The share is taken of each line's own length: with a count of 4, lines of 800 and
            // 1200 are joined at 200 and 300 in the first row. The row visits the lines in the
            // order they were picked.
            row.push_back(PointAtLength(pts, PolylineLength(pts) * static_cast<float>(c) / static_cast<float>(count), index));
          }
          SetPointBuffer(row);
          DrawLine(*AddInnerLine(*part, 4));
        }
      }
      PushUndo();
    }
    Dat().divisionCount = count;
  }
  CancelStep();
  return 1;
}

// ---------------------------------------------------------------------------------------
// Cross line (state 125)

namespace {

constexpr float kCrossShift = 10.0f;             // 0.1 mm sideways per arrow key
constexpr float kCrossTurn = 0.0031415927f;      // pi / 1000 per arrow key
constexpr uint32_t kMsgEndLoop = 0x8001u;

// The chord of the outline along the line through a and b, and the chord square to it
// through its midpoint; false unless each line meets the outline exactly twice.
bool CrossChords(std::span<const TPointF> outline, TPointF a, TPointF b, std::array<TPointF, 4>& chords) {
  std::vector<TPointF> hits;
  const float dx = b.x - a.x, dy = b.y - a.y;
  if (!(dx * dx + dy * dy > 0.0f)) return false;
  // The line is passed as coefficients of Ax + By + C = 0: for a (0,0) and b (10,0) they describe
  // y = 0. The second call swaps in the direction as the normal, which gives the square line
  // through the midpoint, here x = m.x.
  PolylineLineCrossings(outline, dy, -dx, -(dy * a.x - dx * a.y), hits);
  // An outline that is met four times, or missed, is refused. When the second test fails, chords
  // already holds the new first pair, so its contents must not be used after false.
  if (hits.size() != 2) return false;
  chords[0] = hits[0];
  chords[1] = hits[1];
  const TPointF m = Mid(hits[0], hits[1]);
  hits.clear();
  PolylineLineCrossings(outline, dx, dy, -(dx * m.x + dy * m.y), hits);
  if (hits.size() != 2) return false;
  chords[2] = hits[0];
  chords[3] = hits[1];
  return true;
}

TPointF TurnAbout(TPointF p, TPointF c, float angle) {
  const float ca = std::cos(angle), sa = std::sin(angle);
  const float x = p.x - c.x, y = p.y - c.y;
  return {c.x + x * ca - y * sa, c.y + x * sa + y * ca};
}

}  // namespace

// a and b are copies that define the moving line; the arrow keys change them and the chords are
// computed anew from them. Return is the one exit that adds lines; the others leave the part as it
// was.
void TDocEdt2::CrossLineLoop(TPart& part, TPointF a, TPointF b) {
  std::array<TPointF, 4> chords;
  if (!CrossChords(part.outline, a, b, chords)) {
    BeepHigh();
    return;
  }
  auto draw = [&] {
    BeginRubberBand();
    DrawPreviewSegment(chords[0], chords[1]);
    DrawPreviewSegment(chords[2], chords[3]);
    EndRubberBand();
  };
  draw();
  for (;;) {
    TMsg m;
    TakeLoopMessage(m);
    if (m.id == MsgDeactivated || m.id == kMsgEndLoop) {
      Present();
      return;
    }
    if (m.id == MsgRButtonDown) {
      const TPointI p = LoopPoint(m);
      // A right press that PanDrag does not take as a drag cancels the loop. After a real pan or
      // zoom the preview has to be drawn again.
      if (PanDrag(static_cast<uint32_t>(m.wparam), p.x, p.y) == 0) {
        Present();
        return;
      }
      draw();
      continue;
    }
    if (m.id == MsgMButtonDown) {
      const TPointI p = LoopPoint(m);
      ZoomDrag(p.x, p.y);
      draw();
      continue;
    }
    if (m.id != MsgKeyDown) continue;
    const auto key = static_cast<uint32_t>(m.wparam);
    if (key == KeyReturn) {
      // The chords lie in pairs, 0 with 1 and 2 with 3, and both lines go into a single undo step.
      for (int i = 0; i < 4; i += 2) {
        SetPointBuffer(std::array<TPointF, 2>{chords[static_cast<std::size_t>(i)], chords[static_cast<std::size_t>(i + 1)]});
        DrawLine(*AddInnerLine(part, 4));
      }
      Present();
      PushUndo();
      return;
    }
    if (key == KeyEscape) {
      Present();
      return;
    }
    // The pivot is the middle of the present chord, which lies on the line through a and b. It is
    // taken anew for each key, so it can wander as the chord changes.
    const TPointF c = Mid(chords[0], chords[1]);
    if (key == KeyLeft || key == KeyRight) {
      TPointF na, nb;
      OffsetSegment(a, na, nb, b, key == KeyLeft ? -kCrossShift : kCrossShift);
      a = na;
      b = nb;
    } else if (key == KeyUp || key == KeyDown) {
      const float turn = key == KeyUp ? -kCrossTurn : kCrossTurn;
      a = TurnAbout(a, c, turn);
      b = TurnAbout(b, c, turn);
    } else {
      continue;
    }
    // A shift or turn that no longer gives two crossings for both lines ends the loop with the
    // tone instead of returning to the last good position.
    if (!CrossChords(part.outline, a, b, chords)) {
      BeepHigh();
      Present();
      return;
    }
    draw();
  }
}

void TDocEdt2::CrossLineAcrossInner(const TLine& line, TPart& part) {
  const TPointF f = line.vertices.front().Pt(), z = line.vertices.back().Pt();
  const float length = Distance(f, z);
  // The length is a divisor below, and an empty outline would leave lo and hi infinite.
  if (!(length > 0.0f) || part.outline.empty()) {
    BeepHigh();
    return;
  }
  // The part's whole extent across the line, through its midpoint.
  const TPointF n{-(z.y - f.y) / length, (z.x - f.x) / length};
  const TPointF m = Mid(f, z);
  float lo = INFINITY, hi = -INFINITY;
  for (TPointF p : part.outline) {
    const float s = (p.x - m.x) * n.x + (p.y - m.y) * n.y;
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  // The ends mark the outline's extent along the normal and need not lie on the outline. For a
  // line from (0,0) to (100,0) and an outline reaching from y -300 to 200, the result runs from
  // (50,-300) to (50,200).
  SetPointBuffer(std::array<TPointF, 2>{TPointF{m.x + n.x * lo, m.y + n.y * lo}, TPointF{m.x + n.x * hi, m.y + n.y * hi}});
  DrawLine(*AddInnerLine(part, 4));
  Present();
  PushUndo();
}

// A drag gives the line for the adjustable cross in the part under its midpoint; a plain click
// instead picks an inner line to be crossed at once.
void TDocEdt2::CrossLineOnLButtonDown(uint32_t) {
  TPointF from, to;
  if (DragMeasure(from, to) != 0) {
    TPart* part = FindPartAt(Mid(from, to), 0);
    if (part == nullptr) {
      BeepHigh();
      return;
    }
    CrossLineLoop(*part, from, to);
    return;
  }
  pick.filter = kHitLines;
  const int kind = HitTest();
  if (pick.object == nullptr || pick.part == nullptr) return;
  const auto* line = static_cast<const TLine*>(pick.object);
  if (kind == kPickInnerLine) {
    // Two control points mean a straight line, which is what the single normal in
    // CrossLineAcrossInner is worked out from.
    if (line->vertices.size() == 2) CrossLineAcrossInner(*line, *pick.part);
    else BeepHigh();
  } else if (kind == kPickOutlineLine) {
    // Carrying a shape along an open outline line is not offered: refused like a closed one.
    BeepHigh();
  }
}
