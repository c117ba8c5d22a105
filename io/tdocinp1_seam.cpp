// Line features: seam allowances (tools 106 and 107), slots (142), marks (120) and chamfers
// (122), and the same features on a cut piece for the piece-assign tool.
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "io/textdlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/font.h"
#include "geometry/intersect.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "geometry/shapes.h"
#include "io/tdocinp1.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/frontstate.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/queries.h"
#include "model/series.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/resources.h"

namespace {

// Creates and edits what hangs on a line: seam widths beside it, slots along it, marks where
// another line crosses it, and chamfers between the ends of two lines. A tool hit-tests with its
// own filter, checks the source, fills a record that refers to that source, and calls Rebuild to
// derive the geometry before drawing. The pattern tools close a change with PushUndo or
// CommitEdit. The slot, mark and chamfer clicks on a cut piece repaint the piece's cell instead
// and leave the outcome in pick.kind, 0 when nothing was done. PickSlotStretch and PickMarkLines
// serve both sides and run their own message loops.
constexpr uint32_t kSeamWidthPick = 0x90010100u;   // seam allowances, lines, hidden ones too
constexpr uint32_t kSeamAllowPick = 0x10100u;      // seam allowances, lines
constexpr uint32_t kSourcePick = 0x10010300u;      // seam allowances, symmetric lines, lines
constexpr uint32_t kCrossingPick = 0x10300u;
constexpr uint32_t kChamferPick = 0x11000u;        // chamfers, lines
constexpr uint32_t kPieceSegPick = 0x4000u;
constexpr uint32_t kCtrlFlag = 0x8u;
// Measured along the source line, between the press and the closing click.
constexpr float kMinSlotLength = 300.0f;           // 3 mm
constexpr TColour kNewFeatureColour = 0x6060;
constexpr TColour kNewMarkColour = 0xFF;
constexpr int kArrowOffsetPixels = 8;

bool IsLineKind(int kind) { return kind == TDoc::kPickOutlineLine || kind == TDoc::kPickInnerLine; }

// A source of slots and marks: a seam allowance, a symmetric line, a line or a piece segment.
bool IsSourceKind(uint32_t kindByte) {
  return kindByte == kKindSeamAllow || kindByte == kKindSymLine || kindByte == kKindLine ||
         kindByte == kKindPieceSeg;
}

// A piece segment is measured along its cut points, as slots and marks read it.
std::span<const TPointF> SourcePoints(const TElemRef& ref) { return ElementPolyline(ref); }

// Turns one bit of the cut setup into an output mode: full cut when the bit is set, pen otherwise.
uint32_t ModeBy(uint32_t cutFlags, uint32_t bit) { return (cutFlags & bit) != 0 ? kOutFullCut : kOutPen; }

// The line's plain style (2 solid, 1 dashed, 0 not drawn), which the seam dialog calls the
// type of the line the allowance is made from.
int32_t SeamType(const TLine& line) { return static_cast<int32_t>(line.Style()); }
// Only the two low bits of type are stored, so 5 would be kept as 1; the line's other flags are
// untouched.
void SetSeamType(TLine& line, int32_t type) {
  line.flags = (line.flags & ~kLineStyleMask) | ((static_cast<uint32_t>(type) & 3u) << kLineStyleShift);
}

// The mean keeps its sign, which tells the side of the line: -200 and -400 give -300. An empty
// list gives 0 instead of dividing by zero.
float MeanWidth(const TSeamAllow& allowance) {
  if (allowance.widths.empty()) return 0;
  double sum = 0;
  for (float w : allowance.widths) sum += w;
  return static_cast<float>(sum / static_cast<double>(allowance.widths.size()));
}

// Covers the line from fraction 0 to 1 with the same width at both ends. The record is linked into
// the list at once, so the returned pointer is good only until it is removed from there.
TSeamAllow* NewWholeLineAllowance(TSeamAllow*& list, TLine& line, float width) {
  TSeamAllow* a = NewSeamAllow(list);
  a->line = &line;
  a->from = 0;
  a->to = 1;
  a->positions = {0.0f, 1.0f};
  a->widths = {width, width};
  Rebuild(*a);
  return a;
}

// Links a record the tool built at the end of its list.
template <class T>
void AppendRecord(T*& head, std::unique_ptr<T> record) { AppendToList(head, record.release()); }

// Compares by identity, not by content; a record that is missing has a negative index.
template <class T>
bool ListContains(const T* head, const T* record) { return IndexInList(head, record) >= 0; }

// The end of a polyline that the hit point index names: its first point for an index in
// the first half of the points, else its last. last receives which.
TPointF PickedEnd(std::span<const TPointF> points, uint32_t index, bool& last) {
  // The points must not be empty. With five points the limit is 2, so indexes 0 and 1 name the
  // first end and 2 to 4 the last.
  last = static_cast<std::size_t>(index) >= points.size() / 2;
  return last ? points.back() : points.front();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Equal seam allowance (tool 106)

void TDocInp1::SeamWidthOnLButtonDown(uint32_t) {
  pick.filter = kSeamWidthPick;
  const int kind = HitTest();
  const TPointI at = PromptPosition();
  TPart* part = pick.part;
  bool changed = false;

  if (kind == kKindSeamAllow && part != nullptr) {
    auto& allowance = *static_cast<TSeamAllow*>(pick.object);
    if (allowance.line != nullptr) HighlightLine(*allowance.line);
    // Uneven widths are offered as their mean, and accepting levels them. Widths of -200 and -400
    // show 300; entering 500 stores -500 in each.
    const float mean = MeanWidth(allowance);
    float width = std::fabs(mean);
    // An allowance without a line shows type 2, and with no line to change the type is not stored.
    const int32_t typeBefore = allowance.line != nullptr ? SeamType(*allowance.line) : 2;
    int32_t type = typeBefore;
    if (InputSeamWidth(width, type, static_cast<float>(at.x), static_cast<float>(at.y)) != 0) {
      // The allowance stays on its side.
      const float signedWidth = mean < 0 ? -width : width;
      for (float& w : allowance.widths) w = signedWidth;
      Rebuild(allowance);
      changed = true;
    }
    // Tested apart from the width, so a changed type is kept whatever the dialog returned for the
    // width.
    if (allowance.line != nullptr && type != typeBefore) {
      SetSeamType(*allowance.line, type);
      changed = true;
    }
  } else if (IsLineKind(kind) && part != nullptr) {
    auto& line = *static_cast<TLine*>(pick.object);
    TDraggedStretch stretch;
    // A stretch needs two points to have a direction; with less the tool just restores the
    // picture.
    if (DragSelectLineStretch(line.points, stretch) == 0 || stretch.points.size() < 2) {
      Present();
      return;
    }
    DrawHighlightStrokes(stretch.points);
    // Decides where the width is kept. On layer 3 it becomes separate allowance records for the
    // dragged stretch; on other layers it is the line's own offsetDist and covers the whole line.
    const bool firstPart = part->Layer() == 3;
    float width = firstPart ? 0.0f : line.offsetDist;
    float sign;
    if (kind == kPickInnerLine) {
      // The drag's side: the cursor left of the line gives the left side (negative).
      sign = stretch.side == 1 ? -1.0f : 1.0f;
      // The arrow points to that side from 8 pixels off the stretch's middle.
      int index = 0;
      const TPointF middle = MidLengthPoint(stretch.points, index);
      // Keeps both i - 1 and i inside the stretch: an index of 0 is raised to 1, which uses the
      // first segment.
      const std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(index, 1)), 1,
                                                    stretch.points.size() - 1);
      // A quarter turn from the segment's direction, to the left for a negative sign and to the
      // right for a positive one. A segment at angle 0 with sign -1 gives an arrow at a quarter
      // turn.
      const float dir = SegmentAngle(stretch.points[i - 1], stretch.points[i]) +
                        (sign < 0 ? 1.5707964f : -1.5707964f);
      // Pixels become world units through the view scale, so at scale 2 the arrow stands 4 units
      // off. A scale that is not positive leaves it on the line.
      const float off = view.scale > 0 ? kArrowOffsetPixels / view.scale : 0.0f;
      DrawDirectionArrow({middle.x + std::cos(dir) * off, middle.y + std::sin(dir) * off}, dir);
    } else {
      // On an outline the part's direction decides the sign, not the side of the drag: positive
      // for a counterclockwise part, negative otherwise.
      sign = (part->flags & kPartCcw) != 0 ? 1.0f : -1.0f;
    }
    // The dialog works on the size alone; the sign is put back once the width is accepted.
    width = std::fabs(width);
    int32_t type = SeamType(line);
    if (InputSeamWidth(width, type, static_cast<float>(at.x), static_cast<float>(at.y)) != 0) {
      width *= sign;
      const float length = PolylineLength(line.points);
      if (firstPart) {
        // Lengths become fractions of the line: 250 to 750 on a line of 1000 is stored as 0.25 to
        // 0.75. A line without length is covered whole.
        const float from = length > 0 ? stretch.start / length : 0.0f;
        const float to = length > 0 ? stretch.end / length : 1.0f;
        // A stretch over a closed line's closing point is an allowance on each side of it.
        std::vector<std::pair<float, float>> ranges{{from, to}};
        // A stretch from 0.8 over the closing point to 0.1 becomes 0.8 to 1 and 0 to 0.1, since
        // one record here runs forward only.
        if (stretch.wraps) ranges = {{from, 1.0f}, {0.0f, to}};
        for (auto [a0, a1] : ranges) {
          TSeamAllow* a = NewSeamAllow(part->seamAllows);
          a->line = &line;
          a->from = a0;
          a->to = a1;
          a->positions = {0.0f, 1.0f};
          a->widths = {width, width};
          Rebuild(*a);
        }
      } else {
        line.offsetDist = width;
        // The line's offset is renewed first, then the part's seam outline that is built with it.
        RebuildOffset(line);
        BuildSeamOutline(*part);
      }
      changed = true;
    }
    if (type != SeamType(line)) {
      SetSeamType(line, type);
      changed = true;
    }
  } else {
    BeepHigh();
    return;
  }
  if (changed) CommitEdit();
  else Present();
}

// ---------------------------------------------------------------------------------------
// Variable seam allowance (tool 107)

void TDocInp1::SeamAllowanceOnLButtonDown(uint32_t) {
  pick.filter = kSeamAllowPick;
  const int kind = HitTest();
  TPart* part = pick.part;
  // The push counter and the modified mark are taken before any change, so that the session's own
  // steps can be counted and undone later.
  const std::uint64_t pushes = undo.pushes;
  const int32_t modified = pattern.modified;
  // Widths brought back to where the session began: the steps of the edits on the way go as
  // well (each edit pushed its own), and the modified mark is as it was. False, the steps
  // kept, when the ring no longer holds them all.
  auto backWhereItBegan = [&] {
    const std::uint64_t edits = undo.pushes - pushes;
    // With no edits there is nothing to drop, and only the mark and the picture are restored.
    if (edits != 0 && !DropNewestSnapshots(edits)) return false;
    pattern.modified = modified;
    RedrawScene();
    Present();
    return true;
  };
  if (kind == kKindSeamAllow && part != nullptr) {
    auto& allowance = *static_cast<TSeamAllow*>(pick.object);
    // Copies by value, because the editor changes the allowance in place and the result is
    // compared with them.
    const std::vector<float> positions = allowance.positions;
    const std::vector<float> widths = allowance.widths;
    EditSeamWidths(allowance);
    if (undo.pushes != pushes && allowance.positions == positions && allowance.widths == widths) backWhereItBegan();
    return;
  }
  // Only a line that already has a seam width of its own can be turned into a variable one here.
  if (!IsLineKind(kind) || part == nullptr || static_cast<TLine*>(pick.object)->offsetDist == 0) {
    BeepHigh();
    return;
  }
  auto& line = *static_cast<TLine*>(pick.object);
  const float before = line.offsetDist;
  // While its widths are edited the allowance stands in the part in place of the line's
  // seam width, so that each edit's undo step holds what is shown.
  TSeamAllow* allowance = NewWholeLineAllowance(part->seamAllows, line, before);
  // The line's width is set to zero and its outlines rebuilt before the redraw; otherwise the same
  // width would show twice, once from the line and once from the allowance.
  line.offsetDist = 0;
  RebuildOffset(line);
  BuildSeamOutline(*part);
  RedrawScene();
  EditSeamWidths(*allowance);
  // Counted before any snapshot is dropped.
  const std::uint64_t edits = undo.pushes - pushes;

  // Widths that ended up equal go back into the line as a plain width, and the allowance is
  // removed. Uneven ones stay as the allowance, with the line's own width left at zero.
  if (IsUniform(*allowance)) {
    // Read before the removal below, after which the allowance must not be used.
    const float width = allowance->widths.empty() ? before : allowance->widths.front();
    RemoveSeamAllow(part->seamAllows, allowance);
    line.offsetDist = width;
    RebuildOffset(line);
    BuildSeamOutline(*part);
    // An unchanged width leaves no undo step at all. If the snapshots could not be dropped, the
    // method goes on and commits the result.
    if (width == before && backWhereItBegan()) return;
  }
  // The result takes the place of the last edit's snapshot, which showed the same widths,
  // so that one undo goes back one edit.
  if (edits > 0) DropNewestSnapshots(1);
  CommitEdit();
}

// ---------------------------------------------------------------------------------------
// Slots (tool 142)

TSlot* TDocInp1::PickSlotStretch(TSlot*& list, const TElemRef& source) {
  const std::span<const TPointF> points = SourcePoints(source);
  if (points.size() < 2) return nullptr;
  const TDat& dat = Dat();
  const float length = PolylineLength(points);
  // A copy, because ArcLengthAtNearest moves the point it is given onto the line, and the cursor's
  // world position should stay.
  TPointF p0 = cur.world;
  // The fixed end of the slot, kept as a length along the line in world units, so panning or
  // zooming in the loop does not disturb it.
  const float l0 = ArcLengthAtNearest(p0, points);
  const bool sharp = dat.HasOption(kOptSharpSlots);

  // The stretch to the cursor and how the slot lies there.
  struct TAim {
    float l1 = 0;
    float width = 0;
    bool far = false;
  };
  // Shared by the preview and the closing click, so the slot is made as it was last shown for that
  // cursor position.
  auto aim = [&](TPointF cursor) {
    TAim a;
    int side = 0;
    TPointF foot, on;
    PerpendicularFoot(points, side, cursor, foot, on);
    TPointF q = cursor;
    a.l1 = ArcLengthAtNearest(q, points);
    // The cursor's side of the line gives the sign of the depth.
    a.width = side == 1 ? -dat.slotDepth : dat.slotDepth;
    // Here q has become the nearest point on the line. With a depth of 500, a cursor 700 away
    // makes the slot one-sided and one 400 away does not.
    a.far = Distance(cursor, q) > std::fabs(dat.slotDepth);
    return a;
  };

  for (;;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove: {
        cur.lastMouse = LoopPoint(m);
        const TAim a = aim(PixelToWorld(cur.lastMouse));
        std::vector<TPointF> outline;
        BeginRubberBand();
        // Fewer than two points make no outline; the rubber band is still begun and ended, so the
        // preview is simply empty.
        if (SubPolyline(l0, a.l1, outline, points) >= 2) {
          SlotOutline(outline, 0, a.width, dat.markAngle, a.far ? 1 : 0, sharp ? 1 : 0);
          DrawPolylineWork(outline);
        }
        EndRubberBand();
        break;
      }
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        const TAim a = aim(PixelToWorld(cur.lastMouse));
        // Too short a stretch ends the tool without a slot; it does not wait for another click.
        // The test on length also guards the divisions below.
        if (std::fabs(a.l1 - l0) < kMinSlotLength || !(length > 0)) return nullptr;
        // The slot goes straight into the list, so every reason to give up has to be checked
        // before this.
        TSlot* slot = NewSlot(list);
        slot->source = source;
        // The order of the clicks does not matter: 800 and then 300 on a line of 1000 gives 0.3 to
        // 0.8.
        slot->from = std::min(l0, a.l1) / length;
        slot->to = std::max(l0, a.l1) / length;
        slot->offset = 0;
        slot->depth = a.width;
        slot->angle = dat.markAngle;
        slot->flags = ModeBy(front.setup.cutFlags, kCutSlots) | kElemFolds | (a.far ? kSlotOneSided : 0u) |
                      (sharp ? kSlotWithNotch : 0u);
        Rebuild(*slot);
        return slot;
      }
      case MsgRButtonDown: {
        TPointI shift;
        // The right button pans the view; when LoopPan returns 0 the press counts as cancelling.
        if (LoopPan(m, shift) == 0) return nullptr;
        break;
      }
      case MsgMButtonDown: {
        const TPointI at = LoopPoint(m);
        ZoomDrag(at.x, at.y);
        break;
      }
      case MsgDeactivated:
        return nullptr;
      default:
        break;
    }
  }
}

void TDocInp1::SlotOnLButtonDown(uint32_t) {
  pick.filter = kSourcePick;
  HitTest();
  TPart* part = pick.part;
  // Taken from the pick now, so the reference does not depend on what later hit tests put there.
  const TElemRef source(pick.object, pick.kindByte);
  // A hit on the line's offset is refused separately, since its kind byte alone could pass as a
  // source.
  if (part == nullptr || !IsSourceKind(pick.kindByte) || pick.kind == kPickLineOffset ||
      SourcePoints(source).size() < 2) {
    BeepHigh();
    return;
  }
  if (TSlot* slot = PickSlotStretch(part->slots, source)) {
    // The current colour is shared state, so it is changed only around the drawing and then put
    // back.
    const TColour colour = Dat().currentColour;
    Dat().currentColour = kNewFeatureColour;
    DrawSlot(*slot);
    Dat().currentColour = colour;
    Present();
    PushUndo();
    return;
  }
  Present();
}

// ---------------------------------------------------------------------------------------
// Marks (tool 120)

TMark* TDocInp1::PickMarkLines(TMark*& list, TPiece* piece, const TElemRef& lineA, const TPart* part) {
  // Waits for a second line that crosses lineA and adds a mark for the pair. piece is null in the
  // pattern, where the second line must lie in the given part; otherwise the search is confined to
  // that piece. Returns null when cancelled.
  const std::span<const TPointF> a = SourcePoints(lineA);
  if (a.size() < 2) return nullptr;
  const int32_t prompt = lastPrompt;
  Shell().SetPaneText(3, " 请选择记号线！");
  TPointF press = cur.world;
  const float length = PolylineLength(a);
  // The press on the first line, as a fraction of its length, is stored in the mark: 300 along a
  // line of 1200 gives 0.25. A line without length gives 0.
  const float fraction = length > 0 ? ArcLengthAtNearest(press, a) / length : 0.0f;
  TMark* made = nullptr;

  for (bool running = true; running;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        // The hit tests take no position as an argument, so the cursor is brought up to the click
        // first.
        cur.world = PixelToWorld(cur.lastMouse);
        pick.filter = piece != nullptr ? kPieceSegPick : kCrossingPick;
        if (piece != nullptr) HitTestPiece(*piece);
        else HitTest();
        const TElemRef lineB(pick.object, pick.kindByte);
        const std::span<const TPointF> b = SourcePoints(lineB);
        // Anything but a different source line that really crosses the first one beeps and leaves
        // the loop waiting, so a missed click does not end the tool.
        if (pick.object == nullptr || !IsSourceKind(pick.kindByte) || pick.kind == kPickLineOffset ||
            (piece == nullptr && pick.part != part) || b.size() < 2 || lineB.record == lineA.record ||
            PolylinesIntersect(a, b) == 0) {
          BeepHigh();
          break;
        }
        // Kept out of the list until Rebuild has shown that it yields points. A mark without any
        // is freed on leaving this block, and the list stays as it was.
        auto mark = std::make_unique<TMark>();
        mark->fraction = fraction;
        mark->first = lineA;
        mark->second = lineB;
        mark->depth = Dat().markDepth;
        mark->width = Dat().markWidth;
        mark->flags = ModeBy(front.setup.cutFlags, kCutMarks);
        Rebuild(*mark);
        if (mark->points.empty()) {
          BeepLow();
          break;
        }
        // The plain pointer is taken before ownership passes to the list.
        made = mark.get();
        AppendRecord(list, std::move(mark));
        running = false;
        break;
      }
      case MsgRButtonDown:
      case MsgDeactivated:
        running = false;
        break;
      default:
        break;
    }
  }
  // Accepting and cancelling both leave the loop through here, so the earlier prompt returns in
  // either case.
  Shell().SetPaneText(3, LoadString(prompt));
  return made;
}

void TDocInp1::MarkOnLButtonDown(uint32_t) {
  pick.filter = kSourcePick;
  HitTest();
  TPart* part = pick.part;
  const TElemRef lineA(pick.object, pick.kindByte);
  if (part == nullptr || !IsSourceKind(pick.kindByte) || pick.kind == kPickLineOffset ||
      SourcePoints(lineA).size() < 2) {
    BeepHigh();
    return;
  }
  TMark* mark = PickMarkLines(part->marks, nullptr, lineA, part);
  if (mark != nullptr) {
    const TColour colour = Dat().currentColour;
    Dat().currentColour = kNewMarkColour;
    DrawMark(*mark);
    Dat().currentColour = colour;
  }
  Present();
  // An undo step is pushed only when a mark was added.
  if (mark != nullptr) PushUndo();
}

// ---------------------------------------------------------------------------------------
// Chamfers (tool 122)

void TDocInp1::ChamferOnLButtonDown(uint32_t flags) {
  pick.filter = kChamferPick;
  const int kind = HitTest();
  TPart* part = pick.part;
  // A click on an existing chamfer opens its attributes; only a click on a line goes on to make or
  // remove one.
  if (kind == kKindChamfer && part != nullptr) {
    EditChamferAttributes(*static_cast<TChamfer*>(pick.object), *part, 1, PromptPosition());
    return;
  }
  if (!IsLineKind(kind) || part == nullptr) {
    BeepHigh();
    return;
  }
  auto* lineA = static_cast<TLine*>(pick.object);
  if (lineA->points.empty()) {
    BeepHigh();
    return;
  }
  // Both lines must come from the same list, so an outline line is never joined to an inner one.
  TLine* list = kind == kPickOutlineLine ? part->outlineLines : part->innerLines;
  // A line pick names the touched segment's end, which on a two-point line says nothing
  // about the half: the click's place along the line does.
  const bool lastA = !NearestLiesInFirstHalf(lineA->points, PixelToWorld(cur.lastMouse));
  const TPointF end = lastA ? lineA->points.back() : lineA->points.front();

  TLine* lineB = nullptr;
  bool lastB = false;
  // With Ctrl held the partner is the line that has an end at the same point, with lineA itself
  // left out. If none is found the user picks it as usual.
  if ((flags & kCtrlFlag) != 0) {
    int e = 0;
    lineB = FindByEndPoint(end, list, lineA, e);
    // The searches count ends as 0 for the last and 1 for the first, while the flags here are true
    // for the last.
    lastB = e == 0;
  }
  if (lineB == nullptr) {
    HighlightLine(*lineA);
    int half = 0;
    lineB = PickAnotherLine(half);
    if (lineB == nullptr || lineB == lineA || !ListContains(list, lineB) || lineB->points.empty()) {
      Present();
      BeepHigh();
      return;
    }
    lastB = half == 0;
  }

  // Choosing the same two ends a second time takes the chamfer away, so the tool works as a
  // switch.
  if (TChamfer* existing = FindAtLineEnds(lastA ? 0 : 1, part->chamfers, lastB ? 0 : 1, lineA, lineB)) {
    RemoveChamfer(part->chamfers, existing);
    RedrawScene();
    Present();
    PushUndo();
    return;
  }
  TChamfer* chamfer = NewChamfer(part->chamfers);
  chamfer->first = TElemRef(lineA, kKindLine);
  chamfer->second = TElemRef(lineB, kKindLine);
  chamfer->radius = Dat().chamferRadius;
  // The other end flags mean the last point of each line; without them the chamfer sits at the
  // first point. The fields must be complete before Rebuild reads them.
  chamfer->flags = kOutFullCut | (lastA ? kChamferFirstOtherEnd : 0u) | (lastB ? kChamferSecondOtherEnd : 0u);
  Rebuild(*chamfer);
  const TColour colour = Dat().currentColour;
  Dat().currentColour = kNewFeatureColour;
  DrawChamfer(*chamfer);
  Dat().currentColour = colour;
  PushUndo();
  Present();
}

// ---------------------------------------------------------------------------------------
// Piece features

int TDocInp1::PieceSizeLabelClick(TPointF point, TPiece& piece) {
  // A winding number of 0 means the point is outside the piece, and the click is not taken.
  if (WindingNumber(piece.outline, point) == 0) return 0;
  TSizeLabel* label = piece.sizeLabels;
  // A piece's existing label is placed again instead of a second one being made.
  if (label == nullptr) {
    const uint32_t style = (front.setup.cutFlags & kCutSizeLabels) != 0 ? kOutHalfCut : kOutPen;
    label = CreateSizeLabel(piece, Shell().SizeLabelCharSize(), SizedName(pattern.series), style);
  }
  // PlaceSizeLabel runs its own loop and pushes the undo step itself, so none is pushed here.
  if (label != nullptr) PlaceSizeLabel(*label);
  return 1;
}

int TDocInp1::PieceTextClick(TPiece& piece, TPointF point) {
  DrawPointCross(point);
  TFont& font = StrokeFont();
  TTxtInpValues dialog;
  dialog.libraryPath = TextLibraryPath();
  // The dialog starts from the stroke font's settings, and they are written back only when it is
  // accepted.
  dialog.TakeFontSettings(font);
  dialog.vertical = 0;
  int added = 0;
  if (RunTxtInp(dialog, canvas) == kIdOk) {
    dialog.GiveFontSettings(font);
    // Accepting is not enough to count as added: when no text comes back the method still returns
    // 0.
    if (TText* text = CreateTextAt(point, piece.texts, dialog.result); text != nullptr) {
      DrawTextElement(*text);
      Shell().PaintPieceCell(piece);
      added = 1;
    }
  }
  Present();
  return added;
}

void TDocInp1::PieceSlotClick(TPiece& piece) {
  pick.filter = kPieceSegPick;
  HitTestPiece(piece);
  TSlot* slot = nullptr;
  if (pick.object != nullptr && pick.kindByte == kKindPieceSeg)
    slot = PickSlotStretch(piece.slots, TElemRef(pick.object, kKindPieceSeg));
  if (slot == nullptr) {
    // A press that hit no piece segment ends here as well, since slot was never set.
    pick.kind = 0;
    Present();
    return;
  }
  DrawSlot(*slot);
  Shell().PaintPieceCell(piece);
  Present();
  pick.kind = kKindSlot;
}

void TDocInp1::PieceMarkClick(TPiece& piece) {
  // The filter admits piece segments only, and the hit becomes the mark's first line.
  pick.filter = kPieceSegPick;
  HitTestPiece(piece);
  TMark* mark = nullptr;
  if (pick.object != nullptr && pick.kindByte == kKindPieceSeg)
    mark = PickMarkLines(piece.marks, &piece, TElemRef(pick.object, kKindPieceSeg), nullptr);
  if (mark == nullptr) {
    pick.kind = 0;
    Present();
    return;
  }
  DrawMarksByType(mark);
  Shell().PaintPieceCell(piece);
  Present();
  pick.kind = kKindMark;
}

void TDocInp1::PieceChamferClick(TPiece& piece) {
  pick.filter = kPieceSegPick;
  const int kind = HitTestPiece(piece);
  if (pick.object == nullptr || pick.kindByte != kKindPieceSeg || !IsLineKind(kind)) {
    pick.kind = 0;
    BeepHigh();
    return;
  }
  auto* segA = static_cast<TPieceSeg*>(pick.object);
  // The partner is sought in the same list as the picked segment, outline or inner.
  TPieceSeg* list = kind == kPickOutlineLine ? piece.outlineSegs : piece.innerSegs;
  if (segA->working.empty()) {
    pick.kind = 0;
    BeepHigh();
    return;
  }
  bool lastA = false;
  const TPointF end = PickedEnd(segA->working, pick.filter, lastA);
  int e = 0;
  // Unlike the pattern tool, the segment that meets this end is looked for without Ctrl; the user
  // is asked only when there is none.
  TPieceSeg* segB = FindAtEnd(e, list, end, segA);
  bool lastB = e == 0;
  if (segB == nullptr) {
    int half = 0;
    segB = PickAnotherPieceLine(piece, half);
    if (segB == nullptr || segB == segA || !ListContains(list, segB) || segB->working.empty()) {
      pick.kind = 0;
      Present();
      BeepHigh();
      return;
    }
    lastB = half == 0;
  }
  // As with pattern lines, the same two ends chosen again remove the chamfer.
  if (TChamfer* existing = FindAtLineEnds(lastA ? 0 : 1, piece.chamfers, lastB ? 0 : 1, segA, segB)) {
    RemoveChamfer(piece.chamfers, existing);
    RedrawScene();
  } else {
    TChamfer* chamfer = NewChamfer(piece.chamfers);
    chamfer->first = TElemRef(segA, kKindPieceSeg);
    chamfer->second = TElemRef(segB, kKindPieceSeg);
    chamfer->radius = Dat().chamferRadius;
    // The output mode follows the setup's bit for lines, where the pattern tool always uses a full
    // cut.
    chamfer->flags = ModeBy(front.setup.cutFlags, kCutLines) | (lastA ? kChamferFirstOtherEnd : 0u) |
                     (lastB ? kChamferSecondOtherEnd : 0u);
    Rebuild(*chamfer);
    DrawChamfersByType(chamfer);
  }
  Shell().PaintPieceCell(piece);
  Present();
  // Set after a removal as well as after an addition, so it means that the piece's chamfers
  // changed.
  pick.kind = kKindChamfer;
}
