// Placing parts and copying their contents: flatten, take out, the recorded part positions
// and the calibration of a part against points on the tablet.
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/measures.h"
#include "model/basepoint.h"
#include "model/carry.h"
#include "model/elements.h"
#include "model/kindcopy.h"
#include "model/kindxform.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "tools/tdocedt8.h"

namespace {

constexpr uint32_t kFlattenLinePick = 0x10000u;   // lines
constexpr uint32_t kFlattenPartPick = 0x1013fffu; // element kinds 1 to 14, lines, parts
constexpr uint32_t kTakeOutPick = 0x1010019u;     // stitch marks, motifs, texts, lines, parts
constexpr uint32_t kCtrl = 0x8u;
constexpr uint32_t kAlt = 0x20u;
constexpr TColour kFlattenLineColour = 0x008080;

// Passed to Rebuild and RebuildKeepingMainBase as the step that draws up a base point's glyph.
const auto kGlyph = [](TBasePoint& b) { BuildGlyph(b); };

bool Hidden(const TPart& part) { return (part.flags & kFlagHidden) != 0; }

// Notes the copies (CopyLinesToBase of sources) as copies of the lines they copy.
void NoteCopies(const TLine* sources, TLine* copies, std::vector<TLineCopy>& made) {
  // Both lists are walked in step. An auxiliary line advances only the sources, because
  // CopyLinesToBase is taken to leave such lines out: sources A, B (auxiliary), C with copies a, c
  // pair as A-a and C-c. Without the skip B would be paired with c.
  for (const TLine* l = sources; l != nullptr && copies != nullptr; l = l->next) {
    if ((l->flags & kLineAuxiliary) != 0) continue;
    made.push_back({l, {copies, 0.0f, 1.0f, 0.0f, 1.0f}, false});
    copies = copies->next;
  }
}

// The copies, now lines of `to`, take copies of what stands on the lines they copy (a mark
// when the line bounding it is copied too), and are rebuilt with it.
void CopyRecordsOntoCopies(const TPart& from, std::span<const TLineCopy> made, TPart& to, TPiece* pieces) {
  // Two passes, so that each copy has its records before the first LineChanged runs. The whole of
  // made goes into each call, since a mark may be bounded by another line in it.
  for (const TLineCopy& c : made) CopyLineRecords(from, *c.source, to, made);
  for (const TLineCopy& c : made) LineChanged(to, *c.stretch.line, pieces);
}

// Joins two singly linked lists by relinking, without copying, so the nodes of more belong to list
// afterwards. The head is taken by reference because an empty list must receive it; a null more
// leaves list as it is.
template <class T>
void AppendList(T*& list, T* more) {
  if (more == nullptr) return;
  if (list == nullptr) {
    list = more;
    return;
  }
  T* tail = list;
  while (tail->next != nullptr) tail = tail->next;
  tail->next = more;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Flatten (tool 168)

void TDocEdt8::FlattenOnLButtonDown(uint32_t) {
  pick.filter = kFlattenLinePick;
  const int kind = HitTest();
  if ((kind != kPickOutlineLine && kind != kPickInnerLine) || pick.object == nullptr) {
    BeepHigh();
    return;
  }
  // A copy of the points, not a reference: later clicks overwrite pick, and turning a part may
  // change the picked line itself. The turn and the drawn line keep to the state at the first
  // click.
  const std::vector<TPointF> line = static_cast<const TLine*>(pick.object)->points;
  if (line.size() < 2) {
    BeepHigh();
    return;
  }
  TPaneKeeper pane(lastPrompt);
  Shell().SetPaneText(3, " 请选择需摆平的部位！");
  // The end nearer the click is the one the line turns about.
  const bool fromStart = ClickedHalfIndex(line, cur.world) == 0;
  const TPointF p0 = fromStart ? line.front() : line.back();
  const TPointF p1 = fromStart ? line.back() : line.front();
  // Only the two end points give the direction; the points between them do not count. A line from
  // (0, 0) to (0, 50) clicked near (0, 50) has its pivot at (0, 50), and turning by -theta brings
  // the far end to (50, 50).
  const float theta = SegmentAngle(p0, p1);
  // Must be repeated after each commit, pan and zoom. It draws from the copy, so the line stays
  // shown where it was picked even when its own part has been turned.
  auto frame = [&] {
    BeginRubberBand();
    buffers.work.SelectPen(TPen{PenSolid, 1, kFlattenLineColour});
    DrawPolylineWork(line);
    EndRubberBand();
  };
  frame();

  for (bool done = false; !done;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgLButtonDown: {
        // The loop takes its messages itself, so the click position has to be stored here before
        // the cursor is tracked and the hit test runs.
        cur.lastMouse = LoopPoint(m);
        TrackCursorSilently();
        // The wider filter lets a click on an element or a line stand for its part. The returned
        // kind is ignored; only pick.part matters.
        pick.filter = kFlattenPartPick;
        HitTest();
        TPart* part = pick.part;
        if (part == nullptr || part->basePoints == nullptr) {
          BeepHigh();
          break;
        }
        // Set before the turn, because Rotate carries the base point along: theta - theta leaves
        // its axis at 0. Each part turns by the same angle about the same p0.
        part->basePoints->angle = theta;
        Rotate(p0, *part, -theta);
        Rebuild(*part, pattern.series, pattern.pieces, kGlyph);
        CommitEdit();
        frame();
        break;
      }
      case MsgRButtonDown: {
        const TPointI at = LoopPoint(m);
        // A right click that became a pan keeps the tool running; only one without a drag ends it.
        if (PanDrag(0, at.x, at.y) != 0) frame();
        else done = true;
        break;
      }
      case MsgMButtonDown: {
        const TPointI at = LoopPoint(m);
        ZoomDrag(at.x, at.y);
        frame();
        break;
      }
      case MsgKeyDown:
        if (m.wparam == KeyEscape) done = true;
        break;
      case MsgDeactivated:
        done = true;
        break;
      default:
        break;
    }
  }
  Present();
}

// ---------------------------------------------------------------------------------------
// Take out (tool 169)

void TDocEdt8::TakeOutOnLButtonDown(uint32_t flags) {
  pick.filter = kTakeOutPick;
  const int kind = HitTest();
  TPart* part = pick.part;
  TPart& loose = pattern.first;
  if (kind == 0 || part == nullptr) {
    BeepHigh();
    return;
  }
  // The loose-lines part is the destination, so nothing in it can be taken out.
  if (part == &loose) {
    BeepHigh();
    return;
  }
  const bool ctrl = (flags & kCtrl) != 0;
  const bool alt = (flags & kAlt) != 0;
  // These two flags choose the branch only without Alt. With Alt a hit on an element or a line
  // falls through to the whole-part copy below.
  const bool element = kind == kKindStitchMark || kind == kKindMotif || kind == kKindText;
  const bool line = kind == kPickOutlineLine || kind == kPickInnerLine;
  if (!alt && element) {
    const char* question = nullptr;
    TPointF at;
    switch (kind) {
      case kKindStitchMark: {
        const auto* m = static_cast<const TDZ*>(pick.object);
        at = {m->x, m->y};
        question = "取出该定针？";
        break;
      }
      case kKindMotif: {
        const auto* m = static_cast<const TMotif*>(pick.object);
        at = {m->x, m->y};
        question = "取出该图案？";
        break;
      }
      default: {
        const auto* t = static_cast<const TText*>(pick.object);
        at = {t->x, t->y};
        question = "取出该字串？";
        break;
      }
    }
    // The marker is drawn before the question so that the user sees which element is meant. Ctrl
    // skips the question but still copies a single element, unlike a whole part, which it moves.
    DrawBasePointMarker(at);
    if (!ctrl && MessageBoxKind(kBoxAsk, question) == 0) {
      Present();
      return;
    }
    switch (kind) {
      case kKindStitchMark:
        AppendStitchMark(loose.stitchMarks, CloneForBase(*static_cast<const TDZ*>(pick.object), loose.basePoints));
        break;
      case kKindMotif:
        AppendMotif(loose.motifs, CloneForBase(*static_cast<const TMotif*>(pick.object), loose.basePoints));
        break;
      default:
        // A text is cloned without a base point, while the mark and motif clones are given the
        // main base point of the loose part.
        AppendText(loose.texts, Clone(*static_cast<const TText*>(pick.object)));
        break;
    }
    BeepMid();
    CommitEdit();
    return;
  }
  if (!alt && line) {
    const auto& l = *static_cast<const TLine*>(pick.object);
    // A single auxiliary line is not taken out, in keeping with NoteCopies, which passes over them
    // in a whole part.
    if ((l.flags & kLineAuxiliary) != 0) {
      Present();
      return;
    }
    HighlightLine(l);
    if (!ctrl && MessageBoxKind(kBoxAsk, "取出该线条？") == 0) {
      Present();
      return;
    }
    TLine* copy = CloneForBase(l, loose.basePoints);
    // The copy has to be in the loose part before the records are copied, since LineChanged treats
    // it as a line of that part.
    AppendLine(loose.innerLines, copy);
    const TLineCopy made{&l, {copy, 0.0f, 1.0f, 0.0f, 1.0f}, false};
    CopyRecordsOntoCopies(*part, std::span<const TLineCopy>(&made, 1), loose, pattern.pieces);
    BeepMid();
    CommitEdit();
    return;
  }
  if (kind != kPickPart && !element && !line) {
    BeepHigh();
    return;
  }
  HighlightPartOutline(*part);
  if (ctrl) {
    // Everything moves into the loose-lines part; what stays behind goes with the part, and
    // the pieces let go of it first.
    TakeLinesAndMarks(loose, *part, pattern.pieces);
    UnlinkPartFromPieces(pattern.pieces, *part);
    // pick still points at the part and perhaps at something in it, so it is cleared before the
    // part is removed.
    pick.part = nullptr;
    pick.object = nullptr;
    // The search starts at the second part: the first is a member of pattern itself and was
    // refused above.
    RemovePart(pattern.first.next, part);
  } else {
    if (!alt && MessageBoxKind(kBoxAsk, "取出该部位线？") == 0) {
      Present();
      return;
    }
    // This comes before base is read, so that the copies are made for the borrowed base point. If
    // neither part has one, base stays null.
    if (loose.basePoints == nullptr && part->basePoints != nullptr) {
      loose.basePoints = Clone(*part->basePoints, pattern.series.count);
      BuildGlyph(*loose.basePoints);
    }
    TBasePoint* base = loose.basePoints;
    // Outline and inner lines both end up among the loose inner lines. made gathers the pairs from
    // both lists before any record is copied, so that a mark bounded by one line of each kind
    // still finds both copies.
    std::vector<TLineCopy> made;
    for (const TLine* list : {part->outlineLines, part->innerLines}) {
      TLine* copies = CopyLinesToBase(list, base);
      AppendList(loose.innerLines, copies);
      NoteCopies(list, copies, made);
    }
    CopyRecordsOntoCopies(*part, made, loose, pattern.pieces);
    AppendList(loose.stitchMarks, CopyStitchMarksToBase(part->stitchMarks, base));
    AppendList(loose.motifs, CopyMotifsToBase(part->motifs, base));
    AppendList(loose.texts, CloneTextList(part->texts));
  }
  BeepMid();
  CommitEdit();
}

// ---------------------------------------------------------------------------------------
// Part positions (commands 34134 and 34129)

void TDocEdt8::RecordPartPositions() {
  // Hidden parts keep their offsets. No geometry changes here, so only an undo step is pushed.
  bool changed = false;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    if (Hidden(*p) || (p->storedOffset.x == 0 && p->storedOffset.y == 0)) continue;
    p->storedOffset = {0, 0};
    changed = true;
  }
  if (changed) PushUndo();
}

// An offset of (300, -200) moves the part by (-300, 200) and is then stored as (-300, 200). A
// second run moves the part by (300, -200), back to where it was.
void TDocEdt8::RestorePartPositions() {
  const int layer = Dat().currentLayer;
  bool moved = false;
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
    const TPointF offset = p->storedOffset;
    if (Hidden(*p) || p->Layer() != layer || (offset.x == 0 && offset.y == 0)) continue;
    const TPointF back{-offset.x, -offset.y};
    // The graded lines, the outline and the contents must all get the same shift, or the part
    // would come apart.
    MoveAll(p->gradedLines, back);
    MoveAll(p->outlineLines, back);
    MoveContents(back, *p);
    p->storedOffset = back;
    RebuildKeepingMainBase(*p, pattern.series, pattern.pieces, kGlyph);
    moved = true;
  }
  if (moved) CommitEdit();
}

// ---------------------------------------------------------------------------------------
// Calibration (tool 104)

void TDocEdt8::CalibrateOnLButtonDown(uint32_t) {
  TPaneKeeper pane(lastPrompt);
  Shell().SetPaneText(3, " 请输入原始位置两个点！");
  TPointF s1, s2;
  if (PickTwoPoints(s1, s2) < 2) {
    Present();
    return;
  }
  Shell().SetPaneText(3, " 请输入目标位置两个点！");
  std::array<TPointF, 2> target{};
  // A result other than two points ends the tool before anything has moved.
  if (PickTabletPoint(target) != 2) {
    Present();
    return;
  }
  const TPointF t1 = target[0], t2 = target[1];
  const TPointF shift{t1.x - s1.x, t1.y - s1.y};
  // With s1 (0, 0), s2 (100, 0), t1 (50, 50) and t2 (50, 150) the shift is (50, 50) and the turn a
  // quarter circle. Nothing is scaled, so the second points meet only when both pairs are equally
  // far apart.
  const float turn = SegmentAngle(t1, t2) - SegmentAngle(s1, s2);
  const bool moves = shift.x != 0 || shift.y != 0;
  const bool turns = turn != 0;
  if (!moves && !turns) {
    Present();
    return;
  }
  TPart* part = nullptr;
  if (Dat().currentLayer == 3) {
    part = &pattern.first;
    // The order matters: after the shift s1 lies on t1, so turning about t1 leaves the first
    // points together. The other branch relies on the same order.
    if (moves) MoveFirstPart(pattern, shift);
    if (turns) RotateFirstPart(pattern, t1, turn);
  } else {
    // The part under the first point has precedence; the second point is tried only when the first
    // lies on none.
    part = FindPartAt(s1, 0);
    if (part == nullptr) part = FindPartAt(s2, 0);
    if (part == nullptr) {
      Present();
      return;
    }
    if (moves) Move(shift, *part);
    if (turns) Rotate(t1, *part, turn);
  }
  RebuildKeepingMainBase(*part, pattern.series, pattern.pieces, kGlyph);
  CommitEdit();
}
