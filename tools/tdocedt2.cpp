// Function lines added to a part: the fillet, cutter, stitching and free connecting lines,
// the shared right click, and the line services other tools call.
#include "tools/tdocedt2.h"

#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/refine.h"
#include "geometry/shapes.h"
#include "geometry/smooth.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "document/units.h"

namespace {

constexpr uint32_t kShift = 0x4u;
constexpr uint32_t kAlt = 0x20u;
constexpr int kPromptCutterStart = 34003;  // "选择切刀线起始位置！"
constexpr int kPromptCutterEnd = 34005;    // "请选择切刀线终止位置！"
constexpr int kLenWidOffsets = 2;          // the length-and-width dialog's "输入偏离"
constexpr int kCountCutters = 1;           // the count dialog's "输入切刀数"
constexpr float kCutterTick = 500.0f;
constexpr uint32_t kRefLineColour = 0x808080u;
constexpr float kOnLine = 1.0f;            // a tangent point this close to its line lies on it

float WordFloat(std::uintptr_t word) { return std::bit_cast<float>(static_cast<uint32_t>(word & 0xFFFFFFFFu)); }
std::uintptr_t FloatWord(float value) { return std::bit_cast<uint32_t>(value); }

TPointF Along(TPointF from, TPointF toward, float distance) {
  const float d = Distance(from, toward);
  if (!(d > 0.0f)) return from;
  return {from.x + (toward.x - from.x) * distance / d, from.y + (toward.y - from.y) * distance / d};
}

// The distance from p to the nearest point of the polyline.
float DistanceToPolyline(TPointF p, std::span<const TPointF> points) {
  TPointF q = p;
  NearestOnPolyline(q, points);
  return Distance(p, q);
}

// Simplifies the fillet's points with chord splitting, keeping the points next to each end:
// the spline through what is left then leaves each line along it, where a curve cut down to
// its ends and middle would leave it at an angle of 20 degrees or more.
void SimplifyFilletCurve(std::vector<TPointF>& curve, float maxChord, float tolerance) {
  if (curve.size() < 4) return;
  const TPointF second = curve[1], penultimate = curve[curve.size() - 2];
  SimplifyPolyline(curve, 1, maxChord, tolerance);
  if (curve.size() < 3) return;  // a straight piece stays straight
  if (PtDiffer(curve[1], second) != 0) curve.insert(curve.begin() + 1, second);
  if (PtDiffer(curve[curve.size() - 2], penultimate) != 0) curve.insert(curve.end() - 1, penultimate);
}

// The fillet's control points for the cursor: the curve between the tangent points the
// cursor gives on the two lines, simplified as the made line keeps it. False where the
// lines' segments near the cursor have no corner.
bool FilletControls(std::span<const TPointF> first, std::span<const TPointF> second, TPointF cursor,
                    std::vector<TPointF>& controls) {
  TPointF corner, t1, t2;
  if (NearestSegmentsCorner(first, second, corner, t1, cursor, t2) == 0) return false;
  if (CornerConicArc(t1, t2, corner, controls) < 2) return false;
  const TSmooth& smoother = Smoother();
  SimplifyFilletCurve(controls, static_cast<float>(smoother.maxChord) * 100.0f,
                      static_cast<float>(smoother.deviation) * 100.0f);
  return true;
}

const TLine* SlotLine(const TPickSlot& slot) {
  const uint8_t k = slot.picked.Kind();
  if (k != kKindLine && k != kKindOutlineLine && k != kKindInnerLine) return nullptr;
  return static_cast<const TLine*>(slot.picked.record);
}

}  // namespace

TDocEdt2::TDocEdt2() = default;
TDocEdt2::~TDocEdt2() = default;

void TDocEdt2::CancelStepOnRButtonDown(uint32_t) {
  if (step > 0) CancelStep();
  else BeepHigh();
}

int TDocEdt2::PickLineInto(TPickSlot& slot) {
  pick.filter = kHitLines;
  const int kind = HitTest();
  if ((kind != kPickOutlineLine && kind != kPickInnerLine) || pick.part == nullptr || pick.object == nullptr) {
    BeepHigh();
    return 0;
  }
  slot.picked = TElemRef(pick.object, static_cast<uint32_t>(kind));
  slot.part = pick.part;
  slot.filter = pick.filter;
  slot.point = cur.world;
  return 1;
}

// ---------------------------------------------------------------------------------------
// Fillet line (state 148)

TLine* TDocEdt2::BuildFillet(TPart& part, TPointF cursor, const TLine& second, const TLine& first) {
  std::vector<TPointF> curve;
  if (!FilletControls(first.points, second.points, cursor, curve)) return nullptr;
  SetPointBuffer(curve);
  return AddInnerLine(part, 2);
}

void TDocEdt2::FilletOnLButtonDown(uint32_t) {
  if (step < 2) {
    TPickSlot candidate = picks[step];
    if (PickLineInto(candidate) == 0) return;
    if (step == 1 && candidate.picked.record == picks[0].picked.record) {
      BeepLow();
      return;
    }
    picks[step] = candidate;
    ++step;
    HighlightLine(*SlotLine(candidate));
    return;
  }
  const TLine* a = SlotLine(picks[0]);
  const TLine* b = SlotLine(picks[1]);
  if (a == nullptr || b == nullptr || picks[0].part == nullptr) return;
  TLine* line = BuildFillet(*picks[0].part, cur.world, *b, *a);
  if (line == nullptr) {
    // Parallel segments have no corner to round.
    BeepHigh();
    return;
  }
  DrawLine(*line);
  PushUndo();
  CancelStep();
}

void TDocEdt2::FilletOnMouseMove(uint32_t) {
  if (step != 2) return;
  const TLine* a = SlotLine(picks[0]);
  const TLine* b = SlotLine(picks[1]);
  if (a == nullptr || b == nullptr) return;
  std::vector<TPointF> controls;
  if (!FilletControls(a->points, b->points, cur.world, controls)) {
    Present();
    return;
  }
  // The preview is the line as a click makes it: a curve of type 2 through those points.
  TLine shape;
  shape.SetCurveType(2);
  for (const TPointF& p : controls) shape.vertices.push_back({p.x, p.y, 0});
  Regenerate(shape);
  preview = std::move(shape.points);
  BeginRubberBand();
  DrawPreviewLine();
  EndRubberBand();
}

int TDocEdt2::FilletOnKeyDown(uint32_t key) {
  if (step <= 0) return 0;
  if (key == KeyEscape) {
    CancelStep();
    return 1;
  }
  if (key != KeySpace) return 0;
  const TLine* a = SlotLine(picks[0]);
  const TLine* b = SlotLine(picks[1]);
  TPointF corner, t1, t2;
  // Before the second line, or with parallel segments, there is no corner to measure from.
  if (step < 2 || a == nullptr || b == nullptr || picks[0].part == nullptr ||
      NearestSegmentsCorner(a->points, b->points, corner, t1, cur.world, t2) == 0) {
    BeepHigh();
    return 1;
  }
  std::array<float, 2> offsets{Distance(corner, t1), Distance(corner, t2)};
  if (InputLengthWidth(offsets, kLenWidOffsets) == 0) return 1;
  const TPointF n1 = Along(corner, t1, offsets[0]);
  const TPointF n2 = Along(corner, t2, offsets[1]);
  // Each tangent point must stay on its own line: a fillet larger than the lines reach, or
  // of no size, is refused.
  if (offsets[0] <= 0 || offsets[1] <= 0 || DistanceToPolyline(n1, a->points) > kOnLine ||
      DistanceToPolyline(n2, b->points) > kOnLine) {
    BeepHigh();
    return 1;
  }
  std::vector<TPointF> curve;
  if (CornerConicArc(n1, n2, corner, curve) < 2) {
    BeepHigh();
    return 1;
  }
  SimplifyFilletCurve(curve, static_cast<float>(Smoother().maxChord) * 100.0f,
                      static_cast<float>(Smoother().deviation) * 100.0f);
  SetPointBuffer(curve);
  TLine* line = AddInnerLine(*picks[0].part, 2);
  DrawLine(*line);
  PushUndo();
  CancelStep();
  return 1;
}

// ---------------------------------------------------------------------------------------
// Cutter line (state 176)
//
// Temporaries: words 0-1 first foot, 2-3 first tick end, 4-5 second foot, 6-7 second tick
// end, 8 the side of the last tick, 9 and 10 the two arc positions, 11 the line's length.

TLine* TDocEdt2::BuildCutterLine(TPart& part, const TLine& line, int side, float from, float to, int count) {
  std::vector<TPointF> stretch;
  if (SubPolyline(from, to, stretch, line.points) < 2) return nullptr;
  std::vector<TPointF> at, ends;
  TicksAlongPolyline(stretch, at, side != 0 ? -kCutterTick : kCutterTick, count, ends);
  if (at.size() < 2 || ends.size() != at.size()) return nullptr;
  TLine* chain = nullptr;
  for (std::size_t i = 0; i < at.size(); ++i) {
    TLine* tick = NewLine(chain, kLineNewColour);
    SetPointBuffer(std::array<TPointF, 2>{at[i], ends[i]});
    FillLineFromBuffer(4, part.basePoints, *tick);
    tick->flags |= kLineAuxiliary;
  }
  AppendLine(part.innerLines, chain);
  return chain;
}

void TDocEdt2::DrawCutterFrame() {
  const float length = WordFloat(temps.Word(11));
  const int which = step >= 2 ? 1 : 0;
  BeginRubberBand();
  for (int i = 0; i <= std::min(step - 1, 1); ++i) {
    const TPointF foot{WordFloat(temps.Word(4 * i)), WordFloat(temps.Word(4 * i + 1))};
    const TPointF end{WordFloat(temps.Word(4 * i + 2)), WordFloat(temps.Word(4 * i + 3))};
    DrawPreviewSegment(foot, end);
  }
  if (step <= 2 && length > 0.0f) {
    float at = WordFloat(temps.Word(9 + which));
    if (at > length / 2.0f) at = length - at;
    ShowCursorPercent(ToDisplayLength(at), at / length);
  }
  EndRubberBand();
}

void TDocEdt2::CutterLineOnLButtonDown(uint32_t) {
  if (step == 0) {
    if (PickLineInto(picks[0]) == 0) return;
    temps.Word(11) = FloatWord(PolylineLength(SlotLine(picks[0])->points));
  }
  const TLine* line = SlotLine(picks[0]);
  if (line == nullptr || picks[0].part == nullptr) return;
  TPointF foot, end;
  float at = 0;
  const int side = CutterTickAt(cur.world, line->points, foot, end, at);
  const int slot = step >= 2 ? 1 : 0;
  temps.Word(4 * slot) = FloatWord(foot.x);
  temps.Word(4 * slot + 1) = FloatWord(foot.y);
  temps.Word(4 * slot + 2) = FloatWord(end.x);
  temps.Word(4 * slot + 3) = FloatWord(end.y);
  temps.Word(8) = static_cast<std::uintptr_t>(side);
  temps.Word(9 + slot) = FloatWord(at);
  if (step < 2) {
    ShowPrompt(step == 0 ? kPromptCutterStart : kPromptCutterEnd);
    ++step;
    return;
  }
  step = 3;
  int32_t count = 2;
  if (InputCount(count, kCountCutters) != 0) {
    TLine* chain = BuildCutterLine(*picks[0].part, *line, side, WordFloat(temps.Word(9)), WordFloat(temps.Word(10)), count);
    if (chain != nullptr) {
      DrawLines(chain);
      PushUndo();
    }
  }
  CancelStep();
}

void TDocEdt2::CutterLineOnRButtonDown(uint32_t) {
  if (step <= 0) {
    BeepHigh();
  } else if (step == 1) {
    CancelStep();
  } else {
    step = 1;
    ShowPrompt(kPromptCutterStart);
    Present();
  }
}

void TDocEdt2::CutterLineOnMouseMove(uint32_t) {
  if (step <= 0) return;
  const TLine* line = SlotLine(picks[0]);
  if (line == nullptr) return;
  if (step <= 2) {
    TPointF foot, end;
    float at = 0;
    CutterTickAt(cur.world, line->points, foot, end, at);
    const int slot = step - 1;
    temps.Word(4 * slot) = FloatWord(foot.x);
    temps.Word(4 * slot + 1) = FloatWord(foot.y);
    temps.Word(4 * slot + 2) = FloatWord(end.x);
    temps.Word(4 * slot + 3) = FloatWord(end.y);
    temps.Word(9 + slot) = FloatWord(at);
  }
  DrawCutterFrame();
}

// ---------------------------------------------------------------------------------------
// Stitching line (state 143)

void TDocEdt2::SewingLineOnLButtonDown(uint32_t) {
  TPickSlot slot;
  PickLineInto(slot);
}

// ---------------------------------------------------------------------------------------
// Free connecting line (state 123)

void TDocEdt2::CreateConnectLine(TPointF end) {
  TPart* part = nullptr;
  TLine* line = AddSegmentToPart(end, part, picks[0].point);
  if (line == nullptr) {
    BeepLow();
    CancelStep();
    return;
  }
  DrawLine(*line);
  PushUndo();
  CancelStep();
  picks[0].picked = TElemRef(line, kKindLine);
  picks[0].part = part;
  picks[0].point = end;
  step = 1;
}

void TDocEdt2::FreeLineOnLButtonDown(uint32_t flags) {
  if (step > 0) {
    CreateConnectLine(cur.world);
    return;
  }
  if ((flags & (kShift | kAlt)) != 0) {
    // A reference line across the whole view at the mouse.
    const TRectI client = ClientRect(canvas);
    const bool vertical = (flags & kShift) == 0;
    const TPointI p0 = vertical ? TPointI{cur.lastMouse.x, client.top} : TPointI{client.left, cur.lastMouse.y};
    const TPointI p1 = vertical ? TPointI{cur.lastMouse.x, client.bottom} : TPointI{client.right, cur.lastMouse.y};
    TRefGroup* group = NewRefGroup(refGroups);
    group->colour = kRefLineColour;
    group->chain = NewPolyline(std::vector<TPointF>{PixelToWorld(p0), PixelToWorld(p1)});
    DrawRefGroup(*group);
    Present();
    PushUndo();
    return;
  }
  pick.filter = kHitLines;
  const int kind = HitTest();
  if ((kind == kPickOutlineLine || kind == kPickInnerLine) && pick.object != nullptr) {
    picks[0].picked = TElemRef(pick.object, static_cast<uint32_t>(kind));
    picks[0].part = pick.part;
  } else {
    picks[0].picked = TElemRef();
    picks[0].part = nullptr;
  }
  picks[0].point = cur.world;
  step = 1;
}

void TDocEdt2::FreeLineOnRButtonDown(uint32_t) {
  if (step > 0) {
    CancelStep();
    return;
  }
  TPickSlot slot;
  if (PickLineInto(slot) == 0) return;
  auto* line = static_cast<TLine*>(slot.picked.record);
  HighlightLine(*line);
  FreeLineMenu(*line, *slot.part, slot.picked.Kind() == kKindOutlineLine);
}

void TDocEdt2::FreeLineOnMouseMove(uint32_t) {
  const TPointF start = picks[0].point;
  preview = {start, cur.world};
  BeginRubberBand();
  DrawPreviewLine();
  const float length = ToDisplayLength(Distance(start, cur.world));
  const TLine* ref = SlotLine(picks[0]);
  if (ref != nullptr && ref->points.size() >= 2) {
    // The angle against the reference line's chord, folded into 0 .. pi/2.
    constexpr float kPi = 3.14159265f;
    float d = std::fmod(std::abs(SegmentAngle(start, cur.world) - SegmentAngle(ref->points.front(), ref->points.back())), kPi);
    if (d > kPi / 2.0f) d = kPi - d;
    ShowCursorAngle(length, d);
  } else {
    ShowCursorLength(length);
  }
  EndRubberBand();
}

int TDocEdt2::FreeLineOnKeyDown(uint32_t key) {
  if (step <= 0) return 0;
  if (key == KeyEscape) {
    CancelStep();
    return 1;
  }
  if (key == KeyReturn) {
    CreateConnectLine(cur.world);
    return 1;
  }
  if (key != KeySpace) return 0;
  TPointF p = cur.world;
  const TLine* ref = SlotLine(picks[0]);
  const int ok = ref != nullptr && ref->points.size() >= 2
                     ? InputPolarPointFromLine(p, picks[0].point, ref->points.front(), ref->points.back())
                     : InputPolarPoint(p, picks[0].point);
  if (ok != 0) CreateConnectLine(p);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Line services

bool TDocEdt2::StraightenLine(TLine& line, TPart& part) {
  // A line of two control points is straight already: nothing changes, no undo step.
  if (line.vertices.size() < 3) return false;
  const TVertex first = line.vertices.front();
  const TVertex last = line.vertices.back();
  line.vertices = {first, last};
  for (TSeamAllow* seam = part.seamAllows; seam != nullptr; seam = seam->next) {
    if (seam->line != &line || seam->widths.empty()) continue;
    const float a = seam->widths[0];
    const float b = seam->widths.size() > 1 ? seam->widths[1] : a;
    seam->widths = {a, b};
    seam->positions = {0.0f, 1.0f};
  }
  LineChanged(part, line, pattern.pieces);
  CommitEdit();
  return true;
}
