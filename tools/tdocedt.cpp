// The measuring tool, its quick measure and the copy tool.
#include "tools/tdocedt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "document/toolblock.h"
#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "geometry/shapes.h"
#include "geometry/transform.h"
#include "model/elements.h"
#include "model/kindcopy.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "model/queries.h"
#include "model/series.h"
#include "model/stitchmark.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "document/units.h"

namespace {

// These three bits are tested against the flags a button handler receives. The drag loop of the
// quick measure reads its keys from the release message instead and tests them with the KeyState
// constants.
constexpr uint32_t kShift = 0x4u;
constexpr uint32_t kCtrl = 0x8u;
constexpr uint32_t kAlt = 0x20u;
constexpr int kMeasureCursor = 508;
constexpr float kTickLength = 500.0f;     // 5 mm ticks across the measured path
constexpr int kPromptStart = 34010;       // "第一步：选择测量起始点！"
constexpr int kPromptEnd = 34011;         // "第二步：选择测量终止点..."
// Step 0 adds part insides to this filter. A stitch mark can be hit through it, but only outline
// and inner lines go on to be measured, so a click on a mark ends without a report.
constexpr uint32_t kMeasurePick = kHitLines | kHitStitchMarks;
constexpr uint32_t kCopyPick = kHitStitchMarks | kHitMotifs | kHitTexts | kHitLines | 0x20000u | 0x1000000u;
constexpr uint32_t kRowKinds = 0x10019u;  // inner lines, stitch marks, motifs, texts
constexpr TColour kRubberColour = MakeColour(160, 0, 160);


// The size index the reports measure at, the one the canvas shows: with all sizes shown the
// current size when it is not the base size, else -1 (the lines themselves). Without graded
// copies there is nothing but the lines.
int ReportSize(const TSizeSeries& series) {
  if (!Dat().Shows(kShowAllSizes) || (series.flags & kSeriesHasGraded) == 0) return -1;
  // The count is tested first, so a series without sizes gives -1 before a base index is looked
  // up.
  return series.count > 0 && series.current != BaseIndex(series) ? series.current : -1;
}

// The size measured at size index k (-1 the lines themselves, the base size), as the
// parameter panel names sizes ("405#"), on a line of its own after a report; nothing for a
// pattern without sizes.
std::string SizeLine(const TSizeSeries& series, int k) {
  if (series.count <= 0) return {};
  // An index outside 0 to count - 1 names the base size, which is how -1 gets its label.
  const int size = k >= 0 && k < series.count ? SizeAt(series, k) : series.base;
  return "\n" + std::to_string(TPar::ShownSize(series.system, size)) + "#";
}

// The index along its copy chain of the line's shown graded copy under the box (the graded
// nest shows that copy in the line's place), or -1 when the line is seen itself.
int ShownSize(const TLine& line, const TBoxF& box) {
  if ((line.flags & kFlagHidden) == 0) return -1;
  int index = 0;
  const TLine* copy = ShownCopyInRect(line, box, index);
  // The position is counted afresh along the copy chain: the first copy gives 0, the third gives
  // 2. If no copy lies under the box the walk runs to the end of the chain and its count is
  // dropped for -1.
  int k = 0;
  for (const TLine* c = line.graded; c != nullptr && c != copy; c = c->graded) ++k;
  return copy != nullptr ? k : -1;
}

// The two ends of a tick of kTickLength across the path at arc position at.
void TickAt(std::span<const TPointF> path, float at, TPointF& a, TPointF& b) {
  // Fewer than two points give no direction to stand across, so both ends fall on the single
  // point, or on the origin for an empty path.
  if (path.size() < 2) {
    a = b = path.empty() ? TPointF{} : path.front();
    return;
  }
  int index = 0;
  const TPointF p = PointAtLength(path, at, index);
  // The tick needs the segment from path[i - 1] to path[i], so the index is held between 1 and the
  // last point. On a path of four points, 0 becomes 1 and 4 becomes 3.
  const auto i = static_cast<std::size_t>(std::clamp(index, 1, static_cast<int>(path.size()) - 1));
  PerpTick(p, path[i - 1], path[i], kTickLength, a, b);
}

TPointF Mid(TPointF a, TPointF b) { return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f}; }

// Text beyond 511 characters is cut off. Strings passed through c_str() must live until the call
// returns, which temporaries in the same expression do.
std::string Format(const char* format, auto... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

// The measuring state, kept in temporary word 0 while the tool runs.
struct TDocEdt::TMeasure final : TToolBlock {
  // A copy of the points, so re-rooting and reversing it leave the pattern's lines alone. Whoever
  // replaces the path must bring total, start and end into line with it.
  std::vector<TPointF> path;
  float total = 0;
  TPointF startTick[2];
  TPointF endTick[2];
  // Start and end are arc positions along path, in the same unit as total.
  float start = 0;
  float end = 0;
  // The end's previous position as a fraction of total, kept for closed paths. TrackMeasureEnd
  // needs it to tell a completed round from an end that has just left the start.
  float lastRatio = 0;
  int direction = 0;
  bool closed = false;  // re-rooted at the start
  // Receives the ticks and stitch marks; not owned by this block.
  TPart* part = nullptr;
};

TDocEdt::TDocEdt() = default;
TDocEdt::~TDocEdt() = default;

TDocEdt::TMeasure* TDocEdt::Measuring() {
  // Word 0 may be read as a TMeasure only while the owner is 31, so step 0 sets both together.
  // Callers must expect null.
  if (temps.owner != 31) return nullptr;
  return static_cast<TMeasure*>(WordBlock(temps.Word(0)));
}

// ---------------------------------------------------------------------------------------
// Quick measure

int TDocEdt::DragMeasure() {
  TPointF from, to;
  return DragMeasure(from, to);
}

// Runs its own message loop until the button is released, Escape is pressed or the window is
// deactivated. Returns 0 if the press stayed a click, so the caller can go on with its click
// action, and 1 if it became a drag. Both points are filled in either case.
int TDocEdt::DragMeasure(TPointF& from, TPointF& to) {
  const TPointI press = cur.lastMouse;
  const TPointF pressWorld = cur.world;
  const bool onFront = cur.backScreen == 0;
  const int savedCursor = cur.cursor;
  bool dragged = false;
  uint32_t keys = 0;

  for (bool done = false; !done;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove: {
        cur.lastMouse = LoopPoint(m);
        if (!dragged) {
          // A wobble of one pixel is still a click: from (100, 100), a move to (101, 99) is
          // ignored and one to (102, 100) starts the drag. Once started it stays a drag, even if
          // the cursor comes back to the press point.
          if (std::abs(cur.lastMouse.x - press.x) <= 1 && std::abs(cur.lastMouse.y - press.y) <= 1) break;
          dragged = true;
          cur.cursor = kMeasureCursor;
          SetCursorShape(kMeasureCursor);
        }
        if (onFront) TrackCursor();
        else cur.world = PixelToWorld(cur.lastMouse);
        BeginRubberBand();
        buffers.work.SelectPen(TPen{PenDash, 1, kRubberColour});
        buffers.work.MoveTo(press.x, press.y);
        buffers.work.LineTo(cur.lastMouse.x, cur.lastMouse.y);
        // Always in millimetres: the quick measure is a ruler.
        ShowCursorLength(Distance(pressWorld, cur.world) / 100.0f);
        EndRubberBand();
        break;
      }
      case MsgKeyDown:
        if (m.wparam == KeyEscape) done = true;
        break;
      case MsgLButtonUp:
        // The modifier keys count as they stand at the release, not at the press. Escape and
        // deactivation leave keys at 0, so a drag ended that way adds nothing to the pattern.
        keys = m.keyState;
        done = true;
        break;
      case MsgDeactivated:
        done = true;
        break;
      default:
        break;
    }
  }
  cur.cursor = savedCursor;
  SetCursorShape(savedCursor);
  from = pressWorld;
  to = cur.world;
  if (!dragged) return 0;
  // On the back screen the drag only shows a length; the pattern is changed from the front screen
  // alone.
  if (!onFront) return 1;

  const TPointF release = cur.world;
  const bool ctrl = (keys & KeyStateCtrl) != 0;
  const bool shift = (keys & KeyStateShift) != 0;
  if (!ctrl && !shift) return 1;
  // The part is looked up under the middle of the drag, so the ends themselves may lie outside it.
  TPart* part = FindPartAt(Mid(pressWorld, release), 0);
  if (part == nullptr) {
    Present();
    return 1;
  }
  // Ctrl is tested first, so with both keys held the drag leaves a line and no stitch marks.
  if (ctrl) {
    const TPointF pts[2] = {pressWorld, release};
    // AddInnerLine is given no points of its own, so the point buffer has to be filled just before
    // it.
    SetPointBuffer(pts);
    TLine* line = AddInnerLine(*part, 4);
    if (PutLineInGraded(*part, *line)) RedrawScene();
    else DrawLine(*line);
    BeepMid();
  } else {
    const bool cut = (front.setup.cutFlags & kCutStitchMarks) != 0;
    const float diameter = Shell().StitchMarkDiameter(Dat().needleDiameter);
    for (TPointF p : {pressWorld, release}) PutStitchMark(*part, p, part->basePoints, cut, diameter);
  }
  Present();
  // One step covers everything the drag added, so undo takes back both stitch marks together.
  PushUndo();
  return 1;
}

// ---------------------------------------------------------------------------------------
// Measuring tool

void TDocEdt::AddMeasureTick(TPointF a, TPointF b) {
  TMeasure* m = Measuring();
  // No undo step is pushed here. The callers push it after their last tick, so the two ticks of a
  // Ctrl click are undone as one.
  if (m == nullptr || m->part == nullptr) return;
  const TPointF pts[2] = {a, b};
  SetPointBuffer(pts);
  TLine* line = AddInnerLine(*m->part, 4);
  line->flags |= kLineAuxiliary;
  DrawLine(*line);
}

void TDocEdt::DrawMeasureFrame(bool moving) {
  TMeasure* m = Measuring();
  if (m == nullptr) return;
  BeginRubberBand();
  TDC& dc = buffers.work;
  dc.SelectPen(Dat().PenAt(kPenHighlight));
  auto tick = [&](const TPointF (&t)[2]) {
    const TPointF pts[2] = {t[0], t[1]};
    DrawPreviewPolyline(pts);
  };
  tick(m->startTick);
  // In step 1 there is only a start to show; the stretch and the end tick exist from step 2 on.
  if (step >= 2) {
    std::vector<TPointF> stretch;
    const float from = m->closed ? 0.0f : m->start;
    if (SubPolyline(from, m->end, stretch, m->path) >= 2) DrawPreviewPolyline(stretch);
    tick(m->endTick);
    if (moving) {
      const float divisor = Dat().DisplayDivisor();
      // On an open path the end may lie before the start, hence the absolute value. With a start
      // at 3000, an end at 1000 and a total of 10000, the arc is 2000 and the ratio 0.2.
      const float arc = std::fabs(m->end - from);
      const float chord = stretch.size() >= 2 ? Distance(stretch.front(), stretch.back()) : 0.0f;
      ShowCursorRatio(chord / divisor, arc / divisor, m->total > 0 ? arc / m->total : 0.0f);
    }
  }
  EndRubberBand();
}

void TDocEdt::TrackMeasureEnd() {
  TMeasure* m = Measuring();
  if (m == nullptr) return;
  TPointF p = cur.world;
  float at = ArcLengthAtNearest(p, m->path);
  if (m->closed && m->total > 0) {
    // Once round: past the start again the end stays at the full length.
    const float ratio = at / m->total;
    // With a total of 8000, an end at 7960 leaves a ratio of 0.995. If the next move lands at 40,
    // ratio 0.005, the end is held at 8000 and the stored ratio becomes 1, so it stays held there
    // until the cursor is more than 0.01 past the start: 120 gives 0.015 and a new round begins.
    if (m->lastRatio >= 0.99f && ratio <= 0.01f) at = m->total;
    m->lastRatio = at / m->total;
  }
  m->end = at;
  // At the full length the end coincides with the start, so the start's tick is reused.
  if (m->closed && at >= m->total) {
    m->endTick[0] = m->startTick[0];
    m->endTick[1] = m->startTick[1];
  } else {
    TickAt(m->path, at, m->endTick[0], m->endTick[1]);
  }
}

// Step 0 shows a report or picks the path, step 1 fixes the start and step 2 leaves marks. The
// measuring block is created at the end of step 0, and the later steps cancel the tool if it is
// gone.
void TDocEdt::MeasureOnLButtonDown(uint32_t flags) {
  if (step == 0) {
    // This has to come before the pick: the loop waits for the button's release and so decides
    // whether the press is a click at all.
    if (DragMeasure() != 0) {
      Present();
      return;
    }
    const int layer = Dat().currentLayer;
    // On layer 3 the inside of a part is not picked, so a click there that hits no line or mark
    // brings up the total area.
    pick.filter = kMeasurePick | (layer != 3 ? kHitPartInside : 0u);
    const int kind = HitTest();
    TPart* part = pick.part;
    if (kind == 0) {
      const int k = ReportSize(pattern.series);
      const float area = LayerArea(pattern, layer, k);
      MessageBoxKind(kBoxInform, Format("总面积:%.5f %s", static_cast<double>(ToAreaUnit(area)), AreaUnitName().c_str()) +
                                     SizeLine(pattern.series, k));
      Present();
      return;
    }
    if (kind == kPickPart) {
      // The part report needs Alt; a plain click inside a part does nothing.
      if ((flags & kAlt) == 0 || part == nullptr || part->outline.empty()) return;
      // The outline as the layer's area takes it: with the seam allowance, at the size shown.
      const int k = ReportSize(pattern.series);
      std::vector<TPointF> outline;
      SeamOutlineAtSize(*part, k, outline);
      // An area needs at least three points, so the part's own outline stands in when the one at
      // this size has fewer.
      if (outline.size() < 3) outline = part->outline;
      HatchPolygon(outline);
      TRotatedBox box;
      // The box is turned with the part's base point, so length and width follow that direction
      // and not the screen axes. Without a base point the box is upright.
      box.angle = part->basePoints != nullptr ? part->basePoints->angle : 0.0f;
      RotatedBoundingBox(box, outline);
      // The field holds the piece count less one: 0 stands for 1 piece, 3 for 4.
      const int quantity = static_cast<int>((part->flags & kPartPieceCountMask) >> kPartPieceCountShift) + 1;
      const std::string unit = LengthUnitName();
      MessageBoxKind(kBoxInform,
                     Format("净耗料:%.5f %s\n周长%7.2f %s\n长%7.2f %s\n宽%7.2f %s\n片数：%d",
                            static_cast<double>(ToAreaUnit(PolygonAreaScan(outline))), AreaUnitName().c_str(),
                            static_cast<double>(ToLengthUnit(PolylineLength(outline))), unit.c_str(),
                            static_cast<double>(ToLengthUnit(box.width)), unit.c_str(),
                            static_cast<double>(ToLengthUnit(box.height)), unit.c_str(), quantity) +
                         SizeLine(pattern.series, k));
      Present();
      return;
    }
    if (kind != kPickOutlineLine && kind != kPickInnerLine) return;
    auto& line = *static_cast<TLine*>(pick.object);
    // A line the graded nest shows as one of its copies is measured as the user sees it.
    const int shownSize = ShownSize(line, PickBox(Dat().pickAperture));
    const TLine* copy = GradedCopyAt(line, shownSize);
    const TLine& seen = copy != nullptr ? *copy : line;
    // The Ctrl report leaves the step at 0, so the next click starts afresh.
    if ((flags & kCtrl) != 0) {
      HighlightLine(seen);
      TBoxF box{};
      BoundingBox(box, seen.points);
      const float chord =
          seen.vertices.empty() ? 0.0f
                                : Distance({seen.vertices.front().x, seen.vertices.front().y},
                                           {seen.vertices.back().x, seen.vertices.back().y});
      const std::string unit = LengthUnitName();
      MessageBoxKind(kBoxInform, Format("弧    长：%7.2f %s\n端点距离：%7.2f %s\n长%7.2f %s\n宽%7.2f %s",
                                        static_cast<double>(ToLengthUnit(PolylineLength(seen.points))), unit.c_str(),
                                        static_cast<double>(ToLengthUnit(chord)), unit.c_str(),
                                        static_cast<double>(ToLengthUnit(box.x1 - box.x0)), unit.c_str(),
                                        static_cast<double>(ToLengthUnit(box.y1 - box.y0)), unit.c_str()) +
                                     SizeLine(pattern.series, copy != nullptr ? shownSize : -1));
      Present();
      return;
    }
    // Held by a smart pointer until the path proves usable, so the early return below frees it.
    // The block passes to the temporary word only after the word's former block has been freed.
    auto owned = std::make_unique<TMeasure>();
    // A click on an outline line takes the whole joined outline, so the measured stretch can run
    // on past the ends of that line. An inner line is measured alone.
    if (kind == kPickOutlineLine) JoinRenderedAtSize(part->outlineLines, shownSize, owned->path);
    else owned->path = seen.points;
    if (owned->path.size() < 2) return;
    FreeBlockWord(temps.Word(0));
    temps.owner = 31;
    TMeasure* m = owned.get();
    temps.Word(0) = BlockWord(owned.release());
    m->part = part;
    m->total = PolylineLength(m->path);
    TPointF p = cur.world;
    m->start = ArcLengthAtNearest(p, m->path);
    TickAt(m->path, m->start, m->startTick[0], m->startTick[1]);
    if (picks != nullptr) picks[0].part = part;
    step = 1;
    ShowPrompt(kPromptStart);
    DrawMeasureFrame(false);
    return;
  }

  TMeasure* m = Measuring();
  if (m == nullptr) {
    CancelStep();
    return;
  }
  if (step == 1) {
    TPointF p = cur.world;
    m->start = ArcLengthAtNearest(p, m->path);
    TickAt(m->path, m->start, m->startTick[0], m->startTick[1]);
    // For a path A B C D A with the start s between B and C, the index is 2 and the result is s C
    // D A B s. The start is then position 0, and a stretch can pass the old joint A without a
    // break.
    if (IsClosedPolyline(m->path)) {
      // Re-rooted at the start: start, the points after its segment, round through the
      // points before it, back to the start.
      int index = 0;
      const TPointF s = PointAtLength(m->path, m->start, index);
      const std::size_t n = m->path.size();
      const auto i = static_cast<std::size_t>(std::clamp(index, 1, static_cast<int>(n) - 1));
      std::vector<TPointF> rooted;
      rooted.reserve(n + 1);
      rooted.push_back(s);
      for (std::size_t k = i; k < n; ++k) rooted.push_back(m->path[k]);
      // Begins at 1 because point 0 repeats the last point, which the loop above has just added.
      for (std::size_t k = 1; k < i; ++k) rooted.push_back(m->path[k]);
      rooted.push_back(s);
      m->path = std::move(rooted);
      // Every later position and ratio refers to the new path, so its length is taken again.
      m->total = PolylineLength(m->path);
      m->start = 0;
      m->closed = true;
      m->direction = IsLeftOf(m->path[0], m->path[1], m->startTick[0]);
    }
    m->end = m->closed ? 0.0f : m->start;
    m->endTick[0] = m->startTick[0];
    m->endTick[1] = m->startTick[1];
    // A value near 1 left from an earlier round would make the first small move from the start
    // count as a full round.
    m->lastRatio = 0;
    step = 2;
    ShowPrompt(kPromptEnd);
    DrawMeasureFrame(false);
    return;
  }

  // Step 2: marks at the ends.
  TrackMeasureEnd();
  // Ctrl leaves ticks at both ends and finishes the tool, with one undo step for the pair.
  if ((flags & kCtrl) != 0) {
    AddMeasureTick(m->startTick[0], m->startTick[1]);
    AddMeasureTick(m->endTick[0], m->endTick[1]);
    Present();
    PushUndo();
    CancelStep();
    return;
  }
  if ((flags & kShift) != 0) {
    if (m->part != nullptr) {
      const bool cut = (front.setup.cutFlags & kCutStitchMarks) != 0;
      const float diameter = Shell().StitchMarkDiameter(Dat().needleDiameter);
      // The middle of each tick stands for its point on the path.
      for (TPointF p : {Mid(m->startTick[0], m->startTick[1]), Mid(m->endTick[0], m->endTick[1])})
        PutStitchMark(*m->part, p, m->part->basePoints, cut, diameter);
    }
    Present();
    PushUndo();
    CancelStep();
    return;
  }
  // Without a modifier only the end is marked and the tool stays in step 2, so several ends can be
  // marked from one start, each with its own undo step.
  AddMeasureTick(m->endTick[0], m->endTick[1]);
  BeepMid();
  PushUndo();
  DrawMeasureFrame(false);
}

void TDocEdt::MeasureOnRButtonDown(uint32_t) {
  // Going back to step 1 keeps the measuring block and its path, so a new start can be chosen
  // without picking the line again.
  if (step >= 2) {
    step = 1;
    ShowPrompt(kPromptStart);
    DrawMeasureFrame(false);
  } else if (step == 1) {
    CancelStep();
  } else {
    BeepHigh();
  }
}

void TDocEdt::MeasureOnMouseMove(uint32_t) {
  TMeasure* m = Measuring();
  if (step <= 0 || m == nullptr) return;
  if (step == 1) {
    // Only the tick follows the cursor in step 1; the stored start changes with the click.
    TPointF p = cur.world;
    const float at = ArcLengthAtNearest(p, m->path);
    TickAt(m->path, at, m->startTick[0], m->startTick[1]);
  } else {
    TrackMeasureEnd();
  }
  DrawMeasureFrame(true);
}

int TDocEdt::MeasureOnKeyDown(uint32_t key) {
  // The result 1 means the key was used up. Until a line is picked no key is taken, Escape
  // included.
  if (step <= 0) return 0;
  TMeasure* m = Measuring();
  switch (key) {
    case KeyTab:
      // Tab turns the measuring direction of a closed path. The path begins and ends with the
      // start point, so reversing it keeps the start at 0. With a total of 8000 and the cursor
      // unmoved, an end at 2000 becomes 6000.
      if (step == 2 && m != nullptr && m->closed) {
        std::reverse(m->path.begin(), m->path.end());
        m->direction ^= 1;
        // The old ratio was counted the other way round and would mislead the full-round test.
        m->lastRatio = 0;
        TrackMeasureEnd();
        DrawMeasureFrame(true);
      }
      return 1;
    case KeySpace: {
      if (m == nullptr || step != 2) return 1;
      float value = m->end;
      // A cancelled input or a value that is not finite leaves no tick. The measuring goes on in
      // step 2 either way.
      if (InputDistance(value, 5) == 0 || !std::isfinite(value)) return 1;
      TPointF a, b;
      TickAt(m->path, value, a, b);
      AddMeasureTick(a, b);
      BeepMid();
      Present();
      PushUndo();
      return 1;
    }
    case KeyEscape:
      CancelStep();
      return 1;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------
// Copy tool

void TDocEdt::CopyOnLButtonDown(uint32_t flags) {
  // A nonzero result means the press was already used for selecting, so no copying follows.
  if (SelectByBox(flags, kCopyPick) != 0) return;
  const int layer = Dat().currentLayer;
  pick.filter = kCopyPick;
  const int kind = HitTest();
  TPart* part = pick.part;
  // Tells whether there was anything to deselect; the default case beeps only if there was not.
  // The scene is redrawn only after a change.
  auto deselect = [&]() {
    const bool any = ClearLayerSelection(pattern, layer);
    if (any) {
      RedrawScene();
      Present();
    }
    return any;
  };

  switch (kind) {
    case kKindStitchMark:
    case kKindMotif: {
      // The picked object carries no type of its own, so the kind must decide the cast.
      const bool selected = kind == kKindStitchMark ? (static_cast<TDZ*>(pick.object)->flags & kFlagSelected) != 0
                                                    : (static_cast<TMotif*>(pick.object)->flags & kFlagSelected) != 0;
      if (selected && part != nullptr) CopySelectedElements(*part);
      else deselect();
      return;
    }
    case kPickPart: {
      if (part == nullptr) return;
      // With a selection in the part, the first click only clears it; copying the part takes
      // another click.
      if (::ClearSelection(*part)) {
        RedrawScene();
        Present();
        return;
      }
      if (part == &pattern.first || part->outline.empty()) return;
      TDragBox box;
      TPointF v{};
      // A throwaway figure for the drag, freed before the result is looked at so that no return
      // below can leak it.
      TPolyline* figure = NewPolyline(part->outline);
      box = TDragBox::FromRect(ChainScreenBox(figure));
      DragMove(box, figure, v);
      FreeChain(figure);
      // No displacement means no copy and no undo step. The clone is made only after this test, so
      // there is nothing to take back.
      if (v.x == 0.0f && v.y == 0.0f) return;
      TPart* copy = Clone(*part, pattern.series.count);
      AppendPart(pattern.first.next, copy);
      Move(v, *copy);
      // The copy's base point stands where the original's does, moved with it.
      RebuildMovedPart(*copy);
      CommitEdit();
      return;
    }
    case kPickOutlineLine:
    case kPickInnerLine: {
      auto& line = *static_cast<TLine*>(pick.object);
      // A click on a selected line copies the whole selection of its part, not just this line.
      if ((line.flags & kFlagSelected) != 0 && part != nullptr) {
        CopySelectedElements(*part);
        return;
      }
      // If something else on the layer is selected, the clicked line is not copied but gives the
      // direction of a row of copies. Only without such a selection is the line itself dragged.
      if (TPart* holder = FindSelectedPart(pattern, kRowKinds, layer)) {
        CopyInRow(line, *holder);
        return;
      }
      if (line.points.empty() || part == nullptr) return;
      TDragBox box;
      TPointF v{};
      TPolyline* figure = NewPolyline(line.points);
      box = TDragBox::FromRect(ChainScreenBox(figure));
      DragMove(box, figure, v);
      FreeChain(figure);
      // A drop outside the line's own part is discarded.
      if ((v.x == 0.0f && v.y == 0.0f) || !ContainsPoint(*part, cur.world)) return;
      TLine* copy = Clone(line);
      // The copy must not join the selection or become a second symmetry axis.
      copy->flags &= ~(kFlagSelected | kLineSymAxis);
      Move(v, *copy);
      Regenerate(*copy);
      // The copy of an outline line becomes an inner line too, so the outline keeps its shape.
      AppendLine(part->innerLines, copy);
      DrawLine(*copy);
      Present();
      PushUndo();
      return;
    }
    case kPickRefGroup: {
      TRefGroup* group = pick.group;
      if (group == nullptr || group->chain == nullptr) return;
      TDragBox box;
      TPointF v{};
      TPolyline* figure = CopyChain(group->chain);
      box = TDragBox::FromRect(ChainScreenBox(figure));
      DragMove(box, figure, v);
      FreeChain(figure);
      if (v.x == 0.0f && v.y == 0.0f) return;
      TRefGroup* copy = Clone(*group);
      MoveChain(copy->chain, v);
      AppendRefGroup(refGroups, copy);
      DrawRefGroup(*copy);
      Present();
      PushUndo();
      return;
    }
    default:
      // Any other hit, or none, clears the selection, with a beep if nothing was selected.
      if (!deselect()) BeepHigh();
      return;
  }
}

// The row is laid out along the x axis: the selection is turned until the line's direction lies on
// that axis, copied in steps of x, and turned back.
void TDocEdt::CopyInRow(TLine& line, TPart& selectionPart) {
  if (line.points.size() < 2) return;
  // The end on the clicked half of the line.
  const bool firstHalf = NearestLiesInFirstHalf(line.points, PixelToWorld(cur.lastMouse));
  const TPointF nearEnd = firstHalf ? line.points.front() : line.points.back();
  const TPointF farEnd = firstHalf ? line.points.back() : line.points.front();
  // The angle points from the far end to the clicked one, so the row runs towards the click. With
  // the far end at (0, 0) and the near end at (0, 1000) it is 90 degrees.
  const float angle = std::atan2(nearEnd.y - farEnd.y, nearEnd.x - farEnd.x);
  HighlightLine(line);
  DrawDirectionArrow(nearEnd, angle);
  float spacing = Dat().equalDistance;
  int32_t count = 1;
  // A cancelled input or a count below 1 leaves the selection untouched.
  if (InputSpacing(spacing, count) == 0 || count <= 0) {
    Present();
    return;
  }
  // Both turns use the far end as centre with opposite angles, which brings the originals back to
  // where they stood.
  RotateSelected(farEnd, selectionPart, -angle);
  // Measured after the turn, so x is the selection's extent along the line.
  const TPointF size = SelectionSize(selectionPart);
  // The step is the extent plus the spacing: 800 wide with a spacing of 200 gives a step of 1000
  // and a gap of 200.
  CopySelectedInRow(selectionPart, size.x + spacing, count);
  RotateSelected(farEnd, selectionPart, angle);
  // The rebuild works on what is selected, so it has to come before the selection is cleared.
  RebuildSelection(selectionPart);
  ::ClearSelection(selectionPart);
  CommitEdit();
}
