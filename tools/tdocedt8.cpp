// The symmetry axis tool and its inspections.
#include "tools/tdocedt8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/refine.h"
#include "geometry/shapes.h"
#include "geometry/transform.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/resources.h"

namespace {

constexpr uint32_t kAxisPick = 0x30000u;        // lines and reference-line groups
constexpr uint32_t kReferencePick = 0x20000u;   // reference-line groups
constexpr uint32_t kInspectPick = 0x10009u;     // stitch marks, motifs and lines
// Passed to IsNearlyStraight for both kinds of axis, a part's line and a reference-line group, so
// the two are held to the same straightness.
constexpr float kStraightTolerance = 20.0f;
constexpr int kTellAxisStraight = 33081;
constexpr TColour kAxisColour = 0x008080;
constexpr TColour kMirrorColour = 0x5C5C5C;
constexpr float kTickLength = 500.0f;

bool IsPartLine(int kind) { return kind == kKindOutlineLine || kind == kKindInnerLine; }

// The pixel move of an arrow key in world units: Left -x, Right +x, Up +y, Down -y.
TPointF ArrowStep(uint64_t key, float scale) {
  // One pixel is 1 / scale world units, so at scale 4 an arrow key moves an end by 0.25. A zero,
  // negative, infinite or NaN scale falls back to a step of 1 instead of dividing by it.
  const float s = scale > 0.0f && std::isfinite(scale) ? 1.0f / scale : 1.0f;
  switch (key) {
    case KeyLeft: return {-s, 0};
    case KeyRight: return {s, 0};
    case KeyUp: return {0, s};
    case KeyDown: return {0, -s};
    default: return {};
  }
}

bool IsArrow(uint64_t key) { return key == KeyLeft || key == KeyRight || key == KeyUp || key == KeyDown; }

// A position of the four-point step on a line.
struct TLinePosition {
  TPointF point;
  int index = 0;       // control-point insertion index
  float length = 0;    // arc length along the rendered points
};

// The cursor projected on the rendered points: the point and its arc length (the length up
// to the segment it falls on plus the distance along it).
TLinePosition Project(const TLine& line, TPointF cursor) {
  TLinePosition p;
  // NearestOnPolyline replaces the point it is given with the nearest point on the line, so the
  // cursor goes in first. A line without rendered points returns the cursor itself with index 0
  // and length 0.
  p.point = cursor;
  if (line.points.empty()) return p;
  const int signedIndex = NearestOnPolyline(p.point, line.points);
  const int n = static_cast<int>(line.points.size());
  // The sign of the index is dropped, and the clamp keeps first(at + 1) within the points. With at
  // = 2, the length is segments 0-1 and 1-2 plus the distance from point 2 to the projected point.
  const int at = std::clamp(std::abs(signedIndex), 0, n - 1);
  const std::span<const TPointF> pts(line.points);
  p.length = PolylineLength(pts.first(static_cast<std::size_t>(at) + 1)) + Distance(pts[static_cast<std::size_t>(at)], p.point);
  if (!std::isfinite(p.length)) p.length = 0;
  // The index counts control points, whereas length is measured on the rendered points.
  // MirrorStretch cuts the line by index and uses length to tell whether position 4 lies after
  // position 3.
  p.index = VertexInsertIndex(line.vertices, p.point);
  return p;
}

// The tick of a position, perpendicular to the line where it lies.
void TickAt(const TLine& line, const TLinePosition& p, TPointF& left, TPointF& right) {
  TPointF point;
  PerpTickAtLength(line.points, p.length, kTickLength / 2, point, right);
  // Only one end comes from PerpTickAtLength; the other is its reflection through the point. With
  // the point at (100, 50) and right at (100, 300), left is (100, -200).
  left = {2 * point.x - right.x, 2 * point.y - right.y};
}

// Rebuilds W from the four positions (see FourPointPosition).
void MirrorStretch(TLine& line, const std::array<TLinePosition, 4>& pos, TPointF a, TPointF b) {
  const int n = static_cast<int>(line.vertices.size());
  // Each pair is sorted, so its two positions may be clicked in either order, and clamped to 0..n
  // so the iterators below stay within the vertices. A range is half open: indices 2 and 5 cover
  // vertices 2, 3 and 4.
  const int srcLo = std::clamp(std::min(pos[0].index, pos[1].index), 0, n);
  const int srcHi = std::clamp(std::max(pos[0].index, pos[1].index), 0, n);
  const int dstLo = std::clamp(std::min(pos[2].index, pos[3].index), 0, n);
  const int dstHi = std::clamp(std::max(pos[2].index, pos[3].index), 0, n);
  std::vector<TVertex> copies(line.vertices.begin() + srcLo, line.vertices.begin() + srcHi);
  // In the order from position 1 to position 2, reversed when position 4 lies before
  // position 3, so that the position-1 end meets position 3.
  const bool oneToTwo = pos[0].index <= pos[1].index;
  const bool fourAfterThree = pos[3].length > pos[2].length;
  // The copies start in line order. If position 1 lies after 2 and position 4 before 3, the two
  // reversals cancel and line order stays; if just one of these holds, the copies are reversed.
  if (oneToTwo != fourAfterThree) std::reverse(copies.begin(), copies.end());
  MirrorVerticesLine(copies, a, b);
  // The new list is put together from the old one before it replaces it. With ten vertices, source
  // 1..3 and destination 6..8, it holds vertices 0 to 5, the mirrored copies of 1 and 2, then 8
  // and 9. The vertex count changes when the two ranges differ in size.
  std::vector<TVertex> rebuilt(line.vertices.begin(), line.vertices.begin() + dstLo);
  rebuilt.insert(rebuilt.end(), copies.begin(), copies.end());
  rebuilt.insert(rebuilt.end(), line.vertices.begin() + dstHi, line.vertices.end());
  line.vertices = std::move(rebuilt);
}

}  // namespace

TDocEdt8::TDocEdt8() = default;
TDocEdt8::~TDocEdt8() = default;


// Draws one frame of an inspection in the rubber band. The colour and pen width are shared
// settings, so they are saved first and put back at the end; extra runs before that and so draws
// in the mirror colour with width 1. Both inspections here pass an empty extra.
template <class F>
void TDocEdt8::DrawSymmetryFrame(std::span<const TPointF> axis, bool lastActive, const TPolyline* mirror, F extra) {
  BeginRubberBand();
  TDat& dat = Dat();
  const TColour colour = dat.currentColour;
  const int width = dat.penWidth;
  dat.penWidth = 1;
  dat.currentColour = kAxisColour;
  // With fewer than two points the axis and its box are left out, which also keeps front() and
  // back() off an empty span. The box marks the end that Shift with an arrow key moves.
  if (axis.size() >= 2) {
    DrawPolylineCurrentPen(axis);
    DrawPointBox(lastActive ? axis.back() : axis.front());
  }
  dat.currentColour = kMirrorColour;
  DrawChainCurrentColour(mirror);
  extra();
  dat.currentColour = colour;
  dat.penWidth = width;
  EndRubberBand();
}

// Tests the click for a part line or a reference-line group and runs the matching inspection,
// which keeps its own message loop until the user leaves it. A click on anything else does
// nothing.
void TDocEdt8::SymmetryAxisOnLButtonDown(uint32_t) {
  pick.filter = kAxisPick;
  const int kind = HitTest();
  if (IsPartLine(kind) && pick.part != nullptr) {
    TLine& line = *static_cast<TLine*>(pick.object);
    if (IsNearlyStraight(line.points, kStraightTolerance) == 0) {
      MessageBoxId(kTellAxisStraight, kBoxInform);
      return;
    }
    InspectSymmetry(*pick.part, line);
    return;
  }
  if (kind == kPickRefGroup && pick.object != nullptr) {
    auto& polyline = *static_cast<TPolyline*>(pick.object);
    if (IsNearlyStraight(polyline.points, kStraightTolerance) == 0) {
      MessageBoxId(kTellAxisStraight, kBoxInform);
      return;
    }
    InspectReferenceSymmetry(polyline);
  }
}

// The inspected lines are those flagged as selected on the current layer; their mirror image about
// the axis is a separate chain owned here, rebuilt after each change and freed on leaving. Escape,
// deactivation or a right press that LoopPan does not take as a pan ends the loop.
void TDocEdt8::InspectSymmetry(TPart& part, TLine& axis) {
  TPaneKeeper keeper(lastPrompt);
  TShellHooks& shell = Shell();
  shell.SetPaneText(3, " 请选择需考查的线或定针...用光标键移动对称轴的两个端点！");
  const int layer = Dat().currentLayer;
  // Starting from an empty selection keeps lines selected earlier out of the mirror image.
  if (ClearLayerSelection(pattern, layer)) RedrawScene();
  bool lastActive = false;
  bool moved = false;
  TPolyline* mirror = nullptr;
  auto rebuild = [&] {
    FreeChain(mirror);
    mirror = MirrorSelectedLines(pattern, layer, axis);
  };
  auto frame = [&] { DrawSymmetryFrame(axis.points, lastActive, mirror, [] {}); };
  frame();
  for (bool done = false; !done;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgKeyDown:
        if (m.wparam == KeyEscape) {
          done = true;
        } else if (IsArrow(m.wparam)) {
          // With Shift the arrow moves the active end; without it, any arrow key switches to the
          // other end.
          if (IsShiftDown() != 0 && !axis.vertices.empty()) {
            TVertex& end = lastActive ? axis.vertices.back() : axis.vertices.front();
            const TPointF d = ArrowStep(m.wparam, view.scale);
            end.x += d.x;
            end.y += d.y;
            // Must come before rebuild and frame, since both read the axis again after its end has
            // moved.
            LineChanged(part, axis, pattern.pieces);
            moved = true;
            rebuild();
          } else {
            lastActive = !lastActive;
          }
          frame();
        }
        break;
      case MsgDeactivated:
        done = true;
        break;
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        TrackCursorSilently();
        pick.filter = kInspectPick;
        const int kind = HitTest();
        if (kind == kKindStitchMark || kind == kKindMotif) break;
        if (!IsPartLine(kind) || pick.part == nullptr) {
          BeepHigh();
          break;
        }
        TLine& line = *static_cast<TLine*>(pick.object);
        // The axis cannot be inspected against itself.
        if (&line == &axis) {
          BeepHigh();
          break;
        }
        if ((m.wparam & MouseKeyCtrl) != 0) {
          // The current mirror image stays on screen while the four positions are chosen, so it
          // may be rebuilt only after the call returns, when the line may have changed.
          if (axis.vertices.size() >= 2)
            FourPointPosition(*pick.part, line, axis.vertices.front().Pt(), axis.vertices.back().Pt(), mirror);
          rebuild();
        } else {
          // Toggles the flag, so a second click takes the line out again; rebuild then collects
          // the whole selection anew.
          line.flags ^= kFlagSelected;
          DrawLine(line);
          rebuild();
        }
        frame();
        break;
      }
      case MsgRButtonDown: {
        TPointI shift;
        if (LoopPan(m, shift) == 0) done = true;
        else frame();
        break;
      }
      case MsgMButtonDown: {
        const TPointI at = LoopPoint(m);
        ZoomDrag(at.x, at.y);
        frame();
        break;
      }
      default:
        break;
    }
  }
  // The layer's selection is cleared before the undo snapshot is pushed, and however many times
  // the axis was moved, the loop adds just one snapshot for it.
  if (ClearLayerSelection(pattern, layer)) RedrawScene();
  Present();
  if (moved) PushUndo();
  FreeChain(mirror);
}

// Works like InspectSymmetry but on reference-line groups. The clicked groups are copied into a
// chain owned here, so selection flags play no part and the groups themselves are not mirrored.
void TDocEdt8::InspectReferenceSymmetry(TPolyline& axis) {
  TPaneKeeper keeper(lastPrompt);
  Shell().SetPaneText(3, " 请选择需考查的白线...用光标键移动对称轴的两个端点！");
  bool lastActive = false;
  TPolyline* inspected = nullptr;
  TPolyline* mirror = nullptr;
  auto rebuild = [&] {
    FreeChain(mirror);
    // MirrorChainLine works in place, so each rebuild starts from a fresh copy of the inspected
    // chain; mirroring the previous result again would not give the image about the moved axis.
    mirror = CopyChain(inspected);
    if (axis.points.size() >= 2) MirrorChainLine(axis.points.back(), axis.points.front(), mirror);
  };
  auto frame = [&] { DrawSymmetryFrame(axis.points, lastActive, mirror, [] {}); };
  frame();
  for (bool done = false; !done;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgKeyDown:
        if (m.wparam == KeyEscape) {
          done = true;
        } else if (IsArrow(m.wparam)) {
          if (IsShiftDown() != 0 && !axis.points.empty()) {
            TPointF& end = lastActive ? axis.points.back() : axis.points.front();
            const TPointF d = ArrowStep(m.wparam, view.scale);
            end.x += d.x;
            end.y += d.y;
            rebuild();
          } else {
            lastActive = !lastActive;
          }
          frame();
        }
        break;
      case MsgDeactivated:
        done = true;
        break;
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        TrackCursorSilently();
        pick.filter = kReferencePick;
        if (HitTest() != kPickRefGroup || pick.object == nullptr || pick.object == &axis) {
          BeepHigh();
          break;
        }
        // Each accepted click appends a copy, and there is no toggle: clicking a group again adds
        // it a second time.
        AppendToChain(inspected, CopyChainNode(static_cast<const TPolyline*>(pick.object)));
        rebuild();
        frame();
        break;
      }
      case MsgRButtonDown: {
        TPointI shift;
        if (LoopPan(m, shift) == 0) done = true;
        else frame();
        break;
      }
      case MsgMButtonDown: {
        const TPointI at = LoopPoint(m);
        ZoomDrag(at.x, at.y);
        frame();
        break;
      }
      default:
        break;
    }
  }
  Present();
  FreeChain(mirror);
  FreeChain(inspected);
}

// Positions 1 and 2 bound the stretch to copy, 3 and 4 the stretch its mirror image about a-b
// replaces. The line is not touched until the fourth click, so leaving earlier discards the chosen
// positions and changes nothing.
void TDocEdt8::FourPointPosition(TPart& part, TLine& line, TPointF a, TPointF b, const TPolyline* mirror) {
  TPaneKeeper keeper(lastPrompt);
  Shell().SetPaneText(3, " 请选择四个位置点！");
  std::array<TLinePosition, 4> chosen{};
  int count = 0;
  TLinePosition current = Project(line, cur.world);
  auto frame = [&] {
    BeginRubberBand();
    TDat& dat = Dat();
    const TColour colour = dat.currentColour;
    dat.currentColour = kMirrorColour;
    DrawChainCurrentColour(mirror);
    dat.currentColour = colour;
    buffers.work.SelectPen(dat.PenAt(kPenHighlight));
    // Draws the ticks of the positions already chosen and, after them, the one following the
    // cursor.
    for (int i = 0; i <= count && i < 4; ++i) {
      const TLinePosition& p = i < count ? chosen[static_cast<std::size_t>(i)] : current;
      TPointF l, r;
      TickAt(line, p, l, r);
      const TPointF tick[2] = {l, r};
      DrawPolylineWork(tick);
    }
    if (count < 4) {
      // WorldToScreenFloat converts in place, so it gets a copy and current keeps its world
      // coordinates.
      TPointF at = current.point;
      WorldToScreenFloat(at);
      char text[16];
      std::snprintf(text, sizeof text, "%d", count + 1);
      buffers.work.TextOut(static_cast<int>(at.x) + 8, static_cast<int>(at.y) - 16, text);
    }
    EndRubberBand();
  };
  frame();
  for (bool done = false; !done;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove:
        cur.lastMouse = LoopPoint(m);
        TrackCursorSilently();
        current = Project(line, cur.world);
        frame();
        break;
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        TrackCursorSilently();
        current = Project(line, cur.world);
        const int index = current.index;
        // Two successive positions with the same control-point index have no control point between
        // them, so the second is refused.
        bool refused = count > 0 && index == chosen[static_cast<std::size_t>(count - 1)].index;
        if (count >= 2) {
          const int lo = std::min(chosen[0].index, chosen[1].index);
          const int hi = std::max(chosen[0].index, chosen[1].index);
          // Positions 3 and 4 may not fall strictly inside the source range, though its ends are
          // allowed. With source indices 2 and 5, a click at 3 or 4 is refused.
          refused = refused || (index > lo && index < hi);
        }
        if (refused) {
          BeepHigh();
          break;
        }
        BeepMid();
        chosen[static_cast<std::size_t>(count++)] = current;
        if (count == 4) {
          MirrorStretch(line, chosen, a, b);
          LineChanged(part, line, pattern.pieces);
          RedrawScene();
          Present();
          // The rebuilt line is an edit of its own.
          PushUndo();
          done = true;
          break;
        }
        frame();
        break;
      }
      case MsgRButtonDown: {
        TPointI shift;
        if (LoopPan(m, shift) != 0) {
          frame();
        } else if (count > 0) {
          --count;
          BeepLow();
          frame();
        } else {
          done = true;
        }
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
}
