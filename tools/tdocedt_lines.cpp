// Tools that change existing lines: offset copies, replacing one line by another's shape,
// turning a line parallel to another, folding about a straight axis, closing and opening,
// breaking, and showing the elements of a base point.
#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/offset.h"
#include "geometry/polygon.h"
#include "geometry/refine.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "model/carry.h"
#include "model/elements.h"
#include "model/kindcopy.h"
#include "model/line.h"
#include "model/lineedge.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/pointrow.h"
#include "model/propagate.h"
#include "model/split.h"
#include "model/stitchmark.h"
#include "model/stretch.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "tools/tdocedt.h"

namespace {

constexpr uint32_t kShift = 0x4u;
constexpr uint32_t kCtrl = 0x8u;
constexpr uint32_t kAlt = 0x20u;
constexpr int kPromptReplaceTarget = 34013;        // "选择被取代的线段..."
constexpr int kPromptParallel = 34016;            // "请选择平行线！"
constexpr int kPromptFoldElement = 33996;         // "选择需对折的线、定针或图案！"
constexpr int kDistanceHeight = 7;                // the distance dialog's "输入高度"
constexpr float kWholeLineDistance = 100.0f;      // a release closer than 1 mm proposes the spacing
constexpr float kArrowOffsetPixels = 6.0f;
constexpr float kStraightAxis = 20.0f;            // IsNearlyStraight tolerance of a fold axis
constexpr uint32_t kFoldPick = kHitLines | kHitStitchMarks | kHitMotifs;
constexpr uint32_t kLineCentre = 0x400000u;
constexpr uint32_t kLineStyleBits = 0xF0u;        // bits 4 to 7
constexpr uint32_t kLineCurveBits = 0xF000u;      // bits 12 to 15
constexpr uint32_t kLineModeBits = 0x3u;

float WordFloat(std::uintptr_t word) { return std::bit_cast<float>(static_cast<uint32_t>(word & 0xFFFFFFFFu)); }
std::uintptr_t FloatWord(float value) { return std::bit_cast<uint32_t>(value); }

TLine* SlotLine(const TPickSlot& slot) {
  const uint8_t k = slot.picked.Kind();
  if (k != kKindLine && k != kKindOutlineLine && k != kKindInnerLine) return nullptr;
  return static_cast<TLine*>(slot.picked.record);
}

bool InList(const TLine* list, const TLine* line) {
  for (; list != nullptr; list = list->next)
    if (list == line) return true;
  return false;
}

// The extent across the chord of the line's rendered points, in the frame of its first to
// last control point.
float HeightAcrossChord(const TLine& line) {
  if (line.vertices.size() < 2 || line.points.size() < 2) return 0.0f;
  TRotatedBox box;
  box.angle = VertexSegmentAngle(line.vertices.front(), line.vertices.back());
  RotatedBoundingBox(box, line.points);
  return std::isfinite(box.height) ? box.height : 0.0f;
}

// The points run against the target's former ends: the target's first lies nearer the
// source's last than its first, or (otherwise) the target's last nearer the source's first.
bool RunsAgainstTarget(std::span<const TVertex> source, TPointF targetFirst, TPointF targetLast) {
  if (source.empty()) return false;
  const TPointF f = source.front().Pt(), l = source.back().Pt();
  if (Distance(targetFirst, l) < Distance(targetFirst, f)) return true;
  return Distance(targetLast, f) < Distance(targetLast, l);
}

// After an outline line's ends moved, the neighbours that touched them follow, so that the
// outline stays closed; nothing for an inner line.
void FollowOutlineNeighbours(TPart& part, TLine& line, TPointF oldStart, TPointF oldEnd, TPiece* pieces) {
  if (!InList(part.outlineLines, &line) || line.vertices.empty()) return;
  TLine* prev = PrevLineInLoop(part.outlineLines, &line);
  TLine* next = NextLineInLoop(&line, part.outlineLines);
  if (prev != nullptr && prev != &line && PtDiffer(oldStart, line.vertices.front().Pt()) != 0) {
    ReconnectPrev(part.outlineLines, line, oldStart);
    LineChanged(part, *prev, pieces);
  }
  if (next != nullptr && next != &line && PtDiffer(oldEnd, line.vertices.back().Pt()) != 0) {
    ReconnectNext(part.outlineLines, line, oldEnd);
    LineChanged(part, *next, pieces);
  }
}

TPointF FirstPoint(const TLine& line) { return line.vertices.empty() ? TPointF{} : line.vertices.front().Pt(); }
TPointF LastPoint(const TLine& line) { return line.vertices.empty() ? TPointF{} : line.vertices.back().Pt(); }

bool IsOpen(const TLine& line) {
  if (line.vertices.size() < 2) return false;
  const TVertex& a = line.vertices.front();
  const TVertex& b = line.vertices.back();
  return std::fabs(a.x - b.x) > 1e-8f || std::fabs(a.y - b.y) > 1e-8f;
}

// The control points of the stretch of a closed line from arc length from of its course on
// over its closing point to arc length to: the stretch to the closing point and the one on
// from it, meeting there at a corner so that each keeps the course. Lines whose stretches
// cannot be joined into one (arcs) give the two as they are.
std::vector<std::vector<TVertex>> StretchOverClosingPoint(const TLine& line, float from, float to) {
  const std::vector<TPointF> course = LineCourse(line);
  const float length = PolylineLength(course);
  const uint32_t type = line.CurveType();
  std::vector<TVertex> tail = CourseStretch(line.vertices, type, course, from, length);
  std::vector<TVertex> head = CourseStretch(line.vertices, type, course, 0.0f, to);
  std::vector<std::vector<TVertex>> out;
  if (type <= 2 || type == 4) {
    if (tail.size() >= 2 && head.size() >= 2) {
      tail.back().flags |= kVertexCorner;
      tail.insert(tail.end(), head.begin() + 1, head.end());
      out.push_back(std::move(tail));
      return out;
    }
  }
  for (std::vector<TVertex>* v : {&tail, &head})
    if (v->size() >= 2) out.push_back(std::move(*v));
  return out;
}

// A line with line's attributes on the control points offset by distance, regenerated and
// appended to list.
TLine* AppendOffsetCopy(TLine*& list, const TLine& line, std::vector<TVertex> vertices, float distance) {
  TLine* copy = CloneAttributes(line);
  copy->vertices = std::move(vertices);
  OffsetVertexCurve(copy->vertices, distance, static_cast<int>(line.CurveType()));
  Regenerate(*copy);
  AppendLine(list, copy);
  return copy;
}

}  // namespace

int TDocEdt::PickEditLine(TPickSlot& slot) {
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

TLine& TDocEdt::SplitOffClickedEdge(TPart& part, TLine& line, TPointF click) {
  TLineEdge edge;
  if (!ClickedEdge(line, click, edge) || edge.whole || edge.course.size() < 2) return line;
  const int n = static_cast<int>(line.vertices.size());
  // Split where the course passes the nodes: a spline's control points near a split are
  // fitted anew, so the second node is found by its place, not by its index.
  const TPointF start = edge.course.front(), end = edge.course.back();
  TLine* held = &line;
  if (edge.first > 0) {
    TLine* half = SplitLineKeepingRecords(part, line, VertexInsertIndex(line.vertices, start), start, pattern.pieces);
    if (half == nullptr) return line;
    held = half;
  }
  if (edge.last < n - 1) SplitLineKeepingRecords(part, *held, VertexInsertIndex(held->vertices, end), end, pattern.pieces);
  return *held;
}

// ---------------------------------------------------------------------------------------
// Offset (state 26)

TLine* TDocEdt::OffsetLineCopy(const TLine& line, TLine*& list, float distance) {
  if (line.vertices.empty()) return nullptr;
  TLine* copy = CloneAttributes(line);
  copy->flags &= ~(kLineAuxiliary | kLineCentre);
  copy->vertices = line.vertices;
  OffsetVertexCurve(copy->vertices, distance, static_cast<int>(line.CurveType()));
  Regenerate(*copy);
  AppendLine(list, copy);
  return copy;
}

TLine* TDocEdt::OffsetSegmentCopy(TLine*& list, TPointF from, float distance, TPointF to, const TLine& line) {
  std::vector<TVertex> stretch;
  if (LineStretchBetween(line, from, to, stretch) < 2) return nullptr;
  return AppendOffsetCopy(list, line, std::move(stretch), distance);
}

void TDocEdt::OffsetOnLButtonDown(uint32_t flags) {
  TPickSlot slot;
  if (PickEditLine(slot) == 0) return;
  TLine& line = *SlotLine(slot);
  TPart& part = *slot.part;
  const float remembered = Dat().equalDistance;
  if ((flags & kCtrl) != 0) {
    TLine* copy = OffsetLineCopy(line, part.innerLines, remembered);
    if (copy == nullptr) {
      BeepHigh();
      return;
    }
    DrawLine(*copy);
    Present();
    PushUndo();
    return;
  }
  if ((flags & kShift) != 0) {
    // An inset that would consume a closed line leaves it as it was.
    const TPointF oldStart = FirstPoint(line), oldEnd = LastPoint(line);
    if (!Offset(line, remembered)) {
      BeepHigh();
      return;
    }
    LineChanged(part, line, pattern.pieces);
    FollowOutlineNeighbours(part, line, oldStart, oldEnd, pattern.pieces);
    RedrawScene();
    Present();
    PushUndo();
    return;
  }

  TDraggedStretch stretch;
  const int result = DragSelectLineStretch(line.points, stretch);
  if (result == 0 || stretch.points.size() < 2) {
    Present();
    return;
  }
  // The stretch with an arrow toward the side the copies go to.
  const float sign = stretch.side != 0 ? -1.0f : 1.0f;
  BeginRubberBand();
  buffers.work.SelectPen(TPen{PenSolid, 2, Dat().PenAt(kPenHighlight).colour});
  DrawPolylineWork(stretch.points);
  int index = 0;
  const TPointF mid = MidLengthPoint(stretch.points, index);
  const auto i = static_cast<std::size_t>(std::clamp(index, 1, static_cast<int>(stretch.points.size()) - 1));
  const float off = sign * kArrowOffsetPixels / view.scale;
  const TPointF tip = OffsetCorner(mid, stretch.points[i - 1], stretch.points[i], off, off);
  DrawDirectionArrow(tip, SegmentAngle(mid, tip));
  EndRubberBand();

  float spacing = stretch.distance < kWholeLineDistance ? remembered : stretch.distance;
  int32_t count = 1;
  if (InputSpacing(spacing, count) == 0) {
    Present();
    return;
  }
  if (!(spacing > 0.0f) || !std::isfinite(spacing) || count <= 0) {
    BeepHigh();
    Present();
    return;
  }
  // A stretch over a closed line's closing point is copied as it was dragged.
  const std::vector<std::vector<TVertex>> over =
      result == 2 && stretch.wraps ? StretchOverClosingPoint(line, stretch.start, stretch.end)
                                   : std::vector<std::vector<TVertex>>{};
  int made = 0;
  for (int k = 1; k <= count; ++k) {
    const float d = sign * spacing * static_cast<float>(k);
    std::vector<TLine*> copies;
    if (result == 1) {
      copies.push_back(OffsetLineCopy(line, part.innerLines, d));
    } else if (!stretch.wraps) {
      copies.push_back(OffsetSegmentCopy(part.innerLines, stretch.startPoint, d, stretch.endPoint, line));
    } else {
      for (const std::vector<TVertex>& vertices : over) copies.push_back(AppendOffsetCopy(part.innerLines, line, vertices, d));
    }
    for (TLine* copy : copies) {
      if (copy == nullptr) continue;
      DrawLine(*copy);
      ++made;
    }
  }
  Present();
  if (made > 0) PushUndo();
  else BeepHigh();
}

// ---------------------------------------------------------------------------------------
// Replace (state 165)
//
// Temporaries: word 0 the typed height (0 none).

void TDocEdt::ReplaceOnLButtonDown(uint32_t flags) {
  if (step == 0) {
    if (PickEditLine(picks[0]) == 0) return;
    temps.Word(0) = FloatWord(0.0f);
    HighlightLine(*SlotLine(picks[0]));
    ShowPrompt(kPromptReplaceTarget);
    step = 1;
    return;
  }
  TPickSlot target;
  if (PickEditLine(target) == 0) return;
  TLine* source = SlotLine(picks[0]);
  TLine* t = SlotLine(target);
  if (source == nullptr || picks[0].part == nullptr || t == nullptr) {
    CancelStep();
    return;
  }
  if (t == source) {
    BeepLow();
    return;
  }
  TPart& sourcePart = *picks[0].part;
  TPart& targetPart = *target.part;
  // On a closed line the clicked edge is what is replaced: its chord from the line's first
  // control point to its last has no length.
  t = &SplitOffClickedEdge(targetPart, *t, target.point);
  if (IsClosedLine(*t)) {
    // No edge of its own (a closed arc): nothing to fit onto.
    BeepHigh();
    CancelStep();
    return;
  }
  const bool sourceInner = picks[0].picked.Kind() == kPickInnerLine && InList(sourcePart.innerLines, source);
  if ((source->flags & kLineFixedLength) != 0) {
    ReplaceByFixedLine(*source, sourcePart, sourceInner, *t, targetPart);
  } else {
    ReplaceByFittedLine(*source, sourcePart, sourceInner, *t, target.picked.Kind() == kPickOutlineLine, flags);
  }
  LineChanged(targetPart, *t, pattern.pieces);
  RedrawScene();
  PushUndo();
  CancelStep();
}

// The target takes one copy of the fixed line's control points, turned to run the target's
// way, with what reads them (the curve type) and the fixed length; everything else the
// target carried (output mode, style, extensions, seam width, colour) stays. Within one part the source, when it is an inner line, then goes: it has
// moved into the target's place. An outline source stays, so that its outline stays closed.
void TDocEdt::ReplaceByFixedLine(TLine& source, TPart& sourcePart, bool sourceInner, TLine& target,
                                 TPart& targetPart) {
  std::vector<TVertex> points = source.vertices;
  if (!target.vertices.empty() &&
      RunsAgainstTarget(points, target.vertices.front().Pt(), target.vertices.back().Pt()))
    ReverseVertices(points);
  const TPointF oldStart = FirstPoint(target), oldEnd = LastPoint(target);
  constexpr uint32_t kCourse = kLineCurveBits | kLineFixedLength;
  target.flags = (target.flags & ~kCourse) | (source.flags & kCourse);
  target.vertices = std::move(points);
  FollowOutlineNeighbours(targetPart, target, oldStart, oldEnd, pattern.pieces);
  if (&sourcePart == &targetPart && sourceInner) {
    RemoveLineDependants(sourcePart, source, pattern.pieces);
    RemoveLine(&source, sourcePart.innerLines);
  }
}

// The target takes the source's shape fitted onto its own ends. The source is read, not
// turned: it keeps its direction and seam side. An outline target gives its former points
// to an inner source (so nothing drawn is lost); an outline source keeps its own.
void TDocEdt::ReplaceByFittedLine(TLine& source, TPart& sourcePart, bool sourceInner, TLine& target,
                                  bool targetOutline, uint32_t flags) {
  if (target.vertices.empty() || source.vertices.empty()) return;
  const TPointF a = target.vertices.front().Pt();
  const TPointF b = target.vertices.back().Pt();
  std::vector<TVertex> points = source.vertices;
  if (RunsAgainstTarget(points, a, b)) ReverseVertices(points);

  // A straight source has no height to scale by: the chord ratio, a straight line.
  const float sourceHeight = HeightAcrossChord(source);
  const float typed = WordFloat(temps.Word(0));
  float factor = 0.0f;
  if (sourceHeight > 1e-3f) {
    if ((flags & kCtrl) != 0) factor = HeightAcrossChord(target) / sourceHeight;
    else if ((flags & kShift) != 0) factor = 1.0f;
    else if (typed != 0.0f && std::isfinite(typed)) factor = typed / sourceHeight;
    if (!std::isfinite(factor)) factor = 0.0f;
  }
  if (targetOutline && sourceInner) {
    source.vertices = target.vertices;
    LineChanged(sourcePart, source, pattern.pieces);
  }
  target.vertices = std::move(points);
  FitVerticesToChord(target.vertices, a, b, factor);
  target.flags = (target.flags & ~(kLineStyleBits | kLineCurveBits)) | (source.flags & (kLineStyleBits | kLineCurveBits));
}

int TDocEdt::ReplaceOnKeyDown(uint32_t key) {
  if (step <= 0) return 0;
  if (key == KeyEscape) {
    CancelStep();
    return 1;
  }
  if (key != KeySpace) return 0;
  float height = WordFloat(temps.Word(0));
  if (InputDistance(height, kDistanceHeight) != 0 && std::isfinite(height)) temps.Word(0) = FloatWord(height);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Parallel (state 170)

void TDocEdt::ParallelOnLButtonDown(uint32_t) {
  if (step == 0) {
    if (PickEditLine(picks[0]) == 0) return;
    HighlightLine(*SlotLine(picks[0]));
    ShowPrompt(kPromptParallel);
    step = 1;
    return;
  }
  TPickSlot second;
  if (PickEditLine(second) == 0) return;
  const TLine* reference = SlotLine(picks[0]);
  TLine* line = SlotLine(second);
  if (reference == nullptr || line == nullptr || line == reference) {
    CancelStep();
    return;
  }
  TPointF k = reference->vertices.empty() ? TPointF{} : reference->vertices.front().Pt();
  TPointF m = reference->vertices.empty() ? TPointF{} : reference->vertices.back().Pt();
  if (line->vertices.size() < 2 || Distance(k, m) <= 0.0f) {
    BeepHigh();
    CancelStep();
    return;
  }
  // The end on the clicked half stays (a hit segment cannot tell the ends of a single
  // segment apart).
  const bool nearStart = NearestLiesInFirstHalf(line->points, cur.world);
  const TPointF c = nearStart ? line->vertices.front().Pt() : line->vertices.back().Pt();
  const TPointF d = nearStart ? line->vertices.back().Pt() : line->vertices.front().Pt();
  // A closed line has no chord to turn.
  if (Distance(c, d) <= 0.0f) {
    BeepHigh();
    CancelStep();
    return;
  }
  TPointF pc, pd;
  ProjectOnSegment(k, c, m, pc);
  ProjectOnSegment(k, d, m, pd);
  if ((pd.x - pc.x) * (m.x - k.x) + (pd.y - pc.y) * (m.y - k.y) < 0.0f) std::swap(k, m);
  const float turn = SegmentAngle(k, m) - SegmentAngle(c, d);
  const TPointF oldStart = FirstPoint(*line), oldEnd = LastPoint(*line);
  if (turn != 0.0f) {
    TPointF v{};
    SetRotation(v, turn);
    RotateVertices(c, line->vertices);
  }
  LineChanged(*second.part, *line, pattern.pieces);
  FollowOutlineNeighbours(*second.part, *line, oldStart, oldEnd, pattern.pieces);
  RedrawScene();
  PushUndo();
  CancelStep();
}

// ---------------------------------------------------------------------------------------
// Fold (state 24)

namespace {

// A hole this near the fold line (0.01 mm) is one hole with its mirror image.
constexpr float kHoleOnAxis = 1.0f;

// A row copied onto a mirrored copy leaves out an end hole that lies on the fold line
// through a and b: the row of the original line already punches it there.
void LeaveAxisHolesToOriginals(TPart& part, std::span<const std::pair<const TLine*, TLine*>> copies,
                               TPointF a, TPointF b) {
  for (TPointRow* r = part.pointRows; r != nullptr; r = r->next) {
    if (std::none_of(copies.begin(), copies.end(), [r](const auto& c) { return c.second == r->line; })) continue;
    Layout(*r);
    if (r->points.size() <= 2) continue;  // a row keeps at least its two ends
    auto onAxis = [a, b](TPointF p) { return PointLineDistance(a, p, b) <= kHoleOnAxis; };
    uint32_t drops = 0;
    if ((r->flags & kRowDropFirst) == 0 && onAxis(r->points.front())) drops |= kRowDropFirst;
    if ((r->flags & kRowDropLast) == 0 && onAxis(r->points.back())) drops |= kRowDropLast;
    if (drops == 0) continue;
    r->flags |= drops;
    Layout(*r);
  }
}

}  // namespace

int TDocEdt::RelinkFoldedOutline(TPart& part, TLine& axis) {
  std::vector<TLine*> ring;
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) ring.push_back(l);
  const auto at = std::find(ring.begin(), ring.end(), &axis);
  if (at == ring.end() || ring.size() < 2) return 0;
  // The loop from the line after the axis round to the line before it.
  std::vector<TLine*> rest(at + 1, ring.end());
  rest.insert(rest.end(), ring.begin(), at);
  for (std::size_t i = 0; i + 1 < rest.size(); ++i) rest[i]->next = rest[i + 1];
  rest.back()->next = nullptr;
  part.outlineLines = rest.front();
  axis.next = nullptr;

  const TPointF from = axis.points.empty() ? axis.vertices.back().Pt() : axis.points.back();
  const TPointF to = axis.points.empty() ? axis.vertices.front().Pt() : axis.points.front();
  // The copies stay in their own list until they join the outline, so that they are freed
  // should memory run out, and the axis goes to the inner lines then as well, so that the
  // part, which the failed command's undo frees, holds it again.
  TListBuilder<TLine> copies;
  try {
    copies.Append(CopyList(part.outlineLines));
    // Each copy runs back along its line's mirror image: its seam stays on the side it
    // was, its extensions change ends, and what stands on the line comes along at turned
    // places.
    std::vector<std::pair<const TLine*, TLine*>> pairs;
    TLine* copy = copies.Head();
    for (const TLine* l = part.outlineLines; l != nullptr && copy != nullptr; l = l->next, copy = copy->next) {
      MirrorAboutLine(from, *copy, to);
      ReverseVertices(copy->vertices);
      std::swap(copy->startExt, copy->endExt);
      const uint32_t ends = copy->flags & (kLineStartExt | kLineEndExt);
      copy->flags &= ~(kLineStartExt | kLineEndExt | kLineSymAxis | kFlagSelected);
      if (ends & kLineStartExt) copy->flags |= kLineEndExt;
      if (ends & kLineEndExt) copy->flags |= kLineStartExt;
      Regenerate(*copy);
      RebuildOffset(*copy);
      pairs.emplace_back(l, copy);
    }
    CopyLineRecords(part, pairs, true);
    LeaveAxisHolesToOriginals(part, pairs, from, to);
    // The copies, one for each line, join the outline last one first.
    copies.Take();
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
      it->second->next = nullptr;
      AppendLine(part.outlineLines, it->second);
    }
  } catch (const std::bad_alloc&) {
    AppendLine(part.innerLines, &axis);
    throw;
  }
  axis.flags = (axis.flags & ~kLineModeBits) | 0x2u;
  AppendLine(part.innerLines, &axis);
  return 1;
}

void TDocEdt::FoldOnLButtonDown(uint32_t flags) {
  const bool inPlace = (flags & kCtrl) != 0;
  if (step == 0) {
    pick.filter = kHitLines;
    const int kind = HitTest();
    if ((kind != kPickOutlineLine && kind != kPickInnerLine) || pick.part == nullptr || pick.object == nullptr) {
      BeepHigh();
      return;
    }
    TLine& line = *static_cast<TLine*>(pick.object);
    TPart& part = *pick.part;
    if (kind == kPickInnerLine && inPlace) {
      // The line runs the other way with its seam, extensions and all that stands on it,
      // rebuilt along its new way (allowances and rows laid from its new start).
      ReverseLineKeepingRecords(part, line, pattern.pieces);
      LineChanged(part, line, pattern.pieces);
      RedrawScene();
      Present();
      for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) RebuildIfDirty(*piece);
      Shell().RepaintChangedPieces();
      PushUndo();
      return;
    }
    if (kind == kPickOutlineLine && (flags & kAlt) != 0 && IsClosedLine(line)) {
      // A closed outline line unfolds about the clicked edge, made a line of its own.
      TLineEdge edge;
      if (!ClickedEdge(line, cur.world, edge) || edge.whole || IsNearlyStraight(edge.course, kStraightAxis) == 0) {
        MessageBoxKind(kBoxInform, "对称轴必须是直线！");
        return;
      }
      TLine& axis = SplitOffClickedEdge(part, line, cur.world);
      if (IsClosedLine(axis)) {
        BeepHigh();
        return;
      }
      if (RelinkFoldedOutline(part, axis) == 1) {
        RebuildPart(part);
        CommitEdit();
      }
      return;
    }
    if (IsNearlyStraight(line.points, kStraightAxis) == 0) {
      MessageBoxKind(kBoxInform, "对称轴必须是直线！");
      return;
    }
    if (kind == kPickOutlineLine && (flags & kAlt) != 0) {
      if (RelinkFoldedOutline(part, line) == 1) {
        RebuildPart(part);
        CommitEdit();
      }
      return;
    }
    picks[0].picked = TElemRef(&line, static_cast<uint32_t>(kind));
    picks[0].part = &part;
    picks[0].filter = pick.filter;
    picks[0].point = cur.world;
    ShowPrompt(kPromptFoldElement);
    step = 1;
    Present();
    return;
  }

  const TLine* axis = SlotLine(picks[0]);
  if (axis == nullptr || axis->points.size() < 2) {
    CancelStep();
    return;
  }
  const TPointF a = axis->points.front(), b = axis->points.back();
  pick.filter = kFoldPick;
  const int kind = HitTest();
  TPart* part = pick.part;
  if (part == nullptr || pick.object == nullptr) {
    BeepHigh();
    return;
  }
  switch (kind) {
    case kKindStitchMark: {
      auto& mark = *static_cast<TDZ*>(pick.object);
      if (inPlace) {
        MirrorAboutLine(a, mark, b);
        StitchMarkChanged(mark, *part);
        RedrawScene();
      } else {
        TDZ* copy = Clone(mark);
        copy->flags &= ~kFlagSelected;
        AppendStitchMark(part->stitchMarks, copy);
        MirrorAboutLine(a, *copy, b);
        StitchMarkChanged(*copy, *part);
        DrawStitchMark(*copy);
      }
      break;
    }
    case kKindMotif: {
      auto& motif = *static_cast<TMotif*>(pick.object);
      if (inPlace) {
        MirrorAboutLine(a, motif, b);
        RedrawScene();
      } else {
        TMotif* copy = Clone(motif);
        copy->flags &= ~kFlagSelected;
        AppendMotif(part->motifs, copy);
        MirrorAboutLine(a, *copy, b);
        DrawMotif(*copy);
      }
      break;
    }
    case kPickOutlineLine:
    case kPickInnerLine: {
      auto& line = *static_cast<TLine*>(pick.object);
      if (&line == axis) {
        BeepLow();
        return;
      }
      if (inPlace) {
        const TPointF oldStart = FirstPoint(line), oldEnd = LastPoint(line);
        MirrorAboutLine(a, line, b);
        LineChanged(*part, line, pattern.pieces);
        FollowOutlineNeighbours(*part, line, oldStart, oldEnd, pattern.pieces);
        RedrawScene();
      } else {
        TLine* copy = Clone(line);
        copy->flags &= ~(kFlagSelected | kLineSymAxis);
        AppendLine(part->innerLines, copy);
        MirrorAboutLine(a, *copy, b);
        Regenerate(*copy);
        DrawLine(*copy);
      }
      break;
    }
    default:
      BeepHigh();
      return;
  }
  Present();
  PushUndo();
}

// ---------------------------------------------------------------------------------------
// Close (state 25)

void TDocEdt::CloseOnLButtonDown(uint32_t) {
  pick.filter = kHitLines;
  const int kind = HitTest();
  if (kind != kPickInnerLine || pick.part == nullptr || pick.object == nullptr ||
      static_cast<TLine*>(pick.object)->vertices.size() <= 2) {
    BeepHigh();
    return;
  }
  TLine& line = *static_cast<TLine*>(pick.object);
  if (IsOpen(line)) {
    if (Smoother().VerticesNear(line.vertices.front(), line.vertices.back()) == 0) line.vertices.push_back({});
    line.vertices.back() = line.vertices.front();
  } else {
    line.vertices.pop_back();
  }
  LineChanged(*pick.part, line, pattern.pieces);
  RedrawScene();
  Present();
  PushUndo();
}

// ---------------------------------------------------------------------------------------
// Break (state 27)

void TDocEdt::BreakOnLButtonDown(uint32_t) {
  const unsigned refusedBefore = RefusedStretches();
  TPointF from, to;
  if (DragMeasure(from, to) != 0) {
    const int layer = Dat().currentLayer;
    bool cut = false;
    for (TPart* part = &pattern.first; part != nullptr; part = part->next) {
      if ((part->flags & kFlagHidden) != 0 || part->Layer() != layer) continue;
      for (TLine** list : {&part->outlineLines, &part->innerLines}) {
        for (TLine* line = *list; line != nullptr;) {
          if (CutLineBySegmentKeepingRecords(*part, from, to, *line, pattern.pieces)) {
            cut = true;
            line = line->next != nullptr ? line->next->next : nullptr;  // past the second half
          } else {
            line = line->next;
          }
        }
      }
    }
    if (cut) {
      CommitEdit();
    } else {
      RefuseCourseNotHeld(refusedBefore);
      Present();
    }
    return;
  }

  pick.filter = kHitLines;
  const int kind = HitTest();
  if ((kind != kPickOutlineLine && kind != kPickInnerLine) || pick.object == nullptr) return;
  TLine* cutter = static_cast<TLine*>(pick.object);
  std::vector<TLine*> chosen;
  if (SelectLinesToBreak(cutter, chosen) != 1) {
    Present();
    return;
  }
  const std::vector<TPointF> blade = cutter->points;
  bool cut = false;
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    TLine* line = *it;
    int listKind = 0;
    TPart* part = FindLinePart(pattern, line, listKind);
    if (part == nullptr) continue;
    TLine* after = line->next;
    if (!CutLinesByPolylineKeepingRecords(*part, *line, blade, pattern.pieces)) continue;
    cut = true;
    for (TLine* piece = line; piece != nullptr && piece != after; piece = piece->next) DrawLine(*piece);
  }
  Present();
  if (!cut) {
    RefuseCourseNotHeld(refusedBefore);
    return;
  }
  for (TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next) RebuildIfDirty(*piece);
  Shell().RepaintChangedPieces();
  PushUndo();
}

// ---------------------------------------------------------------------------------------
// Base-point lines (state 161)

void TDocEdt::BasePointLinesOnLButtonDown(uint32_t flags) {
  pick.filter = kHitBasePoints;
  if (HitTest() != kKindBasePoint || pick.object == nullptr) {
    BeepHigh();
    return;
  }
  ShowBasePointElements(pattern, static_cast<const TBasePoint*>(pick.object), (flags & kShift) != 0 ? 1 : 0);
  // Within what the display shows.
  HideAsDisplayed();
  // A view and no undo step, as 隐藏 is: the current snapshot takes the hidden bits, so that
  // undoing the next edit still shows what the user chose.
  AmendCurrentSnapshot();
  RedrawScene();
  Present();
}
