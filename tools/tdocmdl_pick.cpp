// The pick and input loops: a displacement, a set of lines, a second line, the widths of a
// seam allowance, two points and a list of points. They share the frame of the drag loops.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "model/features.h"
#include "model/patternq.h"
#include "platform/feedback.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "tools/tdocmdl.h"

namespace {

// The limit is tested only when a line is added, so with 128 lines chosen a click can still take
// one out, while one more line is passed over without a beep.
constexpr int kMaxBreakLines = 128;
constexpr float kNearVertex = 200.0f;  // 2 mm: a click nearer than this edits the control

bool Ctrl(const TMsg& m) { return (m.keyState & KeyStateCtrl) != 0; }

// The index a piece-segment hit leaves in the pick filter word lies in the first half of
// the working points.
int FirstHalf(uint32_t index, std::size_t count) { return static_cast<std::size_t>(index) < count / 2 ? 1 : 0; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Displacement

int TDocMdl::PickDisplacement(TPointF& displacement) {
  TPaneKeeper pane(lastPrompt);
  TShellHooks& shell = Shell();
  shell.SetPaneText(3, "〔相对位移〕");
  // The displacement is measured from cur.world as it stands on entry. A caller that wants another
  // origin sets cur.world first, as MoveMotifByDisplacement does with the motif's own point.
  const TPointF start = cur.world;
  TPointI startPixel = WorldToScreen(start);
  // The pen in use is kept here and put back after the loop. The loop therefore ends through done
  // and holds no return, which would leave the rubber pen selected.
  const TWindowPenState oldPen = SelectRubberPen();

  auto show = [&] {
    SelectRubberPen();
    DrawRubberLine(startPixel, cur.lastMouse);
    char text[96];
    // World units are hundredths of a millimetre, so a cursor 250 units right of the start and
    // 1000 below it in y reads 2.50,-10.00.
    std::snprintf(text, sizeof text, "〔相对位移〕%-.2f,%-.2f", static_cast<double>((cur.world.x - start.x) / 100.0f),
                  static_cast<double>((cur.world.y - start.y) / 100.0f));
    shell.SetPaneText(3, text);
  };
  // After a pan or zoom the start pixel follows the view.
  auto redraw = [&] {
    startPixel = WorldToScreen(start);
    Present();
    show();
  };

  bool accepted = false;
  for (bool done = false; !done;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove:
        TrackLoopMove(LoopPoint(m));
        show();
        break;
      case MsgKeyDown:
        switch (m.wparam) {
          case KeyLeft:
          case KeyUp:
          case KeyRight:
          case KeyDown: {
            // An arrow key steps the cursor by one pixel, so the step in world units depends on
            // the zoom. Pixel y grows downwards, hence -1 for the up key.
            const int dx = m.wparam == KeyLeft ? -1 : m.wparam == KeyRight ? 1 : 0;
            const int dy = m.wparam == KeyUp ? -1 : m.wparam == KeyDown ? 1 : 0;
            cur.lastMouse = {cur.lastMouse.x + dx, cur.lastMouse.y + dy};
            cur.world = PixelToWorld(cur.lastMouse);
            Present();
            show();
            break;
          }
          case KeyReturn:
            accepted = true;
            done = true;
            break;
          case KeyEscape:
            done = true;
            break;
          default:
            break;
        }
        break;
      case MsgLButtonDown:
        // The click's own position is not read: cur.world stays as the last move or arrow step
        // left it, so a position tuned with the arrow keys is accepted unchanged.
        accepted = true;
        done = true;
        break;
      case MsgDeactivated:
        done = true;
        break;
      case MsgRButtonDown:
      case MsgMButtonDown:
        if (LoopViewPress(m, redraw) == kViewRightClick) done = true;
        break;
      default:
        break;
    }
  }
  RestoreWindowPen(oldPen);
  // On cancel the caller's displacement is not written; the 0 returned is the sign to leave the
  // model alone.
  if (!accepted) {
    Present();
    return 0;
  }
  displacement = {cur.world.x - start.x, cur.world.y - start.y};
  return 1;
}

// ---------------------------------------------------------------------------------------
// Lines

int TDocMdl::SelectLinesToBreak(TLine* first, std::vector<TLine*>& lines) {
  // The list is both input and output: lines already in it are drawn and can be clicked off again.
  // Cancelling returns 0 but does not undo the changes made to the list, so the caller must go by
  // the result.
  TPaneKeeper pane(lastPrompt);
  Shell().SetPaneText(3, " 请选择一组被打断的线条！按Enter键确认；ESC键取消.");
  auto draw = [&] {
    BeginRubberBand();
    if (first != nullptr) DrawTypedPolyline(first->points, 0, 1);
    for (const TLine* l : lines) DrawTypedPolyline(l->points, 5, 1);
    EndRubberBand();
  };
  draw();

  for (;;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        // The filter is set again before each hit test, because a hit can leave other data in the
        // same word, as PickAnotherPieceLine relies on.
        pick.filter = kHitLines;
        const int kind = HitTest();
        if (kind != kPickOutlineLine && kind != kPickInnerLine) {
          BeepHigh();
          break;
        }
        auto* line = static_cast<TLine*>(pick.object);
        // The starting line and lines of fixed length are refused with the low beep, while a click
        // that hits no line gets the high one.
        if (line == first || (line->flags & kLineFixedLength) != 0) {
          BeepLow();
          break;
        }
        // A click toggles: a line already in the list is taken out, a new one goes to the end, so
        // the list keeps the order of the clicks and holds no line twice.
        if (auto it = std::find(lines.begin(), lines.end(), line); it != lines.end()) lines.erase(it);
        else if (static_cast<int>(lines.size()) < kMaxBreakLines) lines.push_back(line);
        draw();
        break;
      }
      case MsgKeyDown:
        // Enter accepts the list as it is, even when it is empty.
        if (m.wparam == KeyReturn) return 1;
        if (m.wparam == KeyEscape) return 0;
        break;
      case MsgDeactivated:
        return 0;
      case MsgRButtonDown:
      case MsgMButtonDown:
        if (LoopViewPress(m, draw) == kViewRightClick) return 0;
        break;
      default:
        break;
    }
  }
}

// Runs the callback once, on the first left click, and returns whether or not that click hit
// something. A right click or deactivation returns without calling it, so the caller must give its
// result a default beforehand. Keys are not handled here.
void TDocMdl::WaitForPick(const char* prompt, const std::function<void()>& picked) {
  TPaneKeeper pane(lastPrompt);
  Shell().SetPaneText(3, prompt);
  for (;;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgLButtonDown:
        cur.lastMouse = LoopPoint(m);
        picked();
        return;
      case MsgRButtonDown:
      case MsgDeactivated:
        return;
      default:
        break;
    }
  }
}

// Returns null when the wait is cancelled or the click misses. The half is written only on a hit,
// 1 for the first half and 0 for the second, so it must not be read after null.
TLine* TDocMdl::PickAnotherLine(int& half) {
  TLine* line = nullptr;
  WaitForPick(" 请选择另一线条！", [&] {
    pick.filter = kHitLines;
    const int kind = HitTest();
    if (kind != kPickOutlineLine && kind != kPickInnerLine) return;
    line = static_cast<TLine*>(pick.object);
    // By where the click lies along the line: a line pick reports a segment's end, which on
    // a two-point line says nothing about the half.
    half = NearestLiesInFirstHalf(line->points, PixelToWorld(cur.lastMouse)) ? 1 : 0;
  });
  return line;
}

TPieceSeg* TDocMdl::PickAnotherPieceLine(TPiece& piece, int& half) {
  TPieceSeg* seg = nullptr;
  WaitForPick(" 请选择另一线条！", [&] {
    pick.filter = kHitPieceSegs;
    const int kind = HitTestPiece(piece);
    // The kind byte is checked as well as the hit kind, since the cast below is valid only for a
    // piece segment.
    if ((kind != kPickOutlineLine && kind != kPickInnerLine) || pick.kindByte != kKindPieceSeg) return;
    seg = static_cast<TPieceSeg*>(pick.object);
    // After the hit the filter word holds an index into the working points, no longer the mask set
    // above. With 10 points, index 4 gives 1 and index 5 gives 0.
    half = FirstHalf(pick.filter, seg->working.size());
  });
  return seg;
}

// ---------------------------------------------------------------------------------------
// Seam widths

void TDocMdl::EditSeamWidths(TSeamAllow& allowance) {
  // Works on the allowance in place. Each change is rebuilt and pushed to undo at once, so Escape
  // or a right click just ends the loop and takes nothing back.
  TPaneKeeper pane(lastPrompt);
  Shell().SetPaneText(3, " 请选择不同的边距值...");
  const bool cm = Dat().displayUnit != 0;

  // The stretch the allowance follows and the control points on it.
  std::vector<TPointF> stretch;
  // Runs parallel to the positions and widths: control k belongs to entry k of both. It must be
  // measured again after each insertion or removal, or a click would edit the wrong entry.
  std::vector<TVertex> controls;
  float length = 0;
  auto measure = [&] {
    stretch.clear();
    if (allowance.line != nullptr) {
      // The bounds from and to are fractions of the line's length, and positions are fractions of
      // the stretch. On a line of 5000 units, 0.2 to 0.6 gives the stretch from 1000 to 3000, and
      // position 0.5 lies 1000 units into it.
      const float l0 = PolylineLength(allowance.line->points);
      SubPolyline(allowance.from * l0, allowance.to * l0, stretch, allowance.line->points);
    }
    length = PolylineLength(stretch);
    controls.clear();
    const std::size_t n = std::min(allowance.positions.size(), allowance.widths.size());
    for (std::size_t i = 0; i < n; ++i) {
      int index = 0;
      const TPointF p = PointAtLength(stretch, allowance.positions[i] * length, index);
      controls.push_back({p.x, p.y, 0});
    }
  };
  measure();

  TPointF cursorPoint{};
  float cursorArc = 0;
  auto locate = [&] {
    cursorPoint = PixelToWorld(cur.lastMouse);
    cursorArc = ArcLengthAtNearest(cursorPoint, stretch);
  };
  // Returns the nearest control's index, or a negative one when there are no controls. The
  // distance is then infinite, so no control counts as near.
  auto nearest = [&](float& distance) {
    const int k = NearestVertexIndexChecked(controls, cursorPoint);
    distance = k >= 0 ? Distance({controls[static_cast<std::size_t>(k)].x, controls[static_cast<std::size_t>(k)].y},
                                 cursorPoint)
                      : INFINITY;
    return k;
  };
  // A width of 1000 units shows as 1 in centimetres and as 10 in millimetres.
  auto widthText = [&](float w) { return cm ? w / 1000.0f : w / 100.0f; };
  auto draw = [&](bool label) {
    BeginRubberBand();
    DrawVisiblePointBoxes(controls);
    DrawPointBox(cursorPoint);
    if (label) {
      float d = 0;
      const int k = nearest(d);
      if (k >= 0 && d < kNearVertex) ShowCursorLength(widthText(allowance.widths[static_cast<std::size_t>(k)]));
    }
    EndRubberBand();
  };
  // The steps shared by adding, removing and changing a width. Measuring comes last so that the
  // controls match the lists the next click will index.
  auto rebuilt = [&] {
    Rebuild(allowance);
    DrawSeamAllowance(allowance);
    PushUndo();
    measure();
  };
  locate();
  draw(false);

  for (bool done = false; !done;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove:
        cur.lastMouse = LoopPoint(m);
        locate();
        draw(true);
        break;
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        locate();
        float d = 0;
        const int k = nearest(d);
        const std::size_t count = controls.size();
        if (k < 0 || d >= kNearVertex) {
          // A new control in the order of the positions, so that they stay ascending; its
          // width is the mean of its neighbours', or the end's width beyond either end.
          const float position = length > 0 ? std::clamp(cursorArc / length, 0.0f, 1.0f) : 0.0f;
          // Stops at the first position greater than the new one. With positions 0, 0.4, 1 and
          // widths 1000, 600, 800, a click at 0.7 gives i = 2 and the width (600 + 800) / 2 = 700.
          std::size_t i = 0;
          while (i < count && allowance.positions[i] <= position) ++i;
          float w = 0;
          if (count > 0) {
            const float before = allowance.widths[i > 0 ? i - 1 : 0];
            const float after = allowance.widths[i < count ? i : count - 1];
            w = (before + after) / 2.0f;
          }
          // Position and width go in at the same index; the two lists are paired by index alone.
          allowance.positions.insert(allowance.positions.begin() + static_cast<std::ptrdiff_t>(i), position);
          allowance.widths.insert(allowance.widths.begin() + static_cast<std::ptrdiff_t>(i), w);
          rebuilt();
          draw(true);
          break;
        }
        const auto kk = static_cast<std::size_t>(k);
        // Ctrl removes an inner control. The first and last are kept, and Ctrl on one of them goes
        // on to the width entry below.
        if (kk != 0 && kk + 1 != count && Ctrl(m)) {
          allowance.positions.erase(allowance.positions.begin() + k);
          allowance.widths.erase(allowance.widths.begin() + k);
          rebuilt();
          draw(false);
          break;
        }
        const float old = allowance.widths[kk];
        // The sign holds the side of the line, so only the magnitude is offered for editing. A
        // width of -800 is offered as 800, and an answer of 500 is stored as -500.
        float value = std::fabs(old);
        const TPointI at = WorldToScreen(cursorPoint);
        const TPointI saved = cur.lastMouse;
        cur.lastMouse = at;
        const int ok = InputDistance(value, 8);
        // The cursor is put back before the result is tested, so a cancelled entry restores it
        // too.
        cur.lastMouse = saved;
        if (ok == 0) break;
        const float w = old < 0 ? -value : value;
        // An unchanged or non-finite width leaves the loop's state as it was and adds no undo
        // step.
        if (w == old || !std::isfinite(w)) break;
        allowance.widths[kk] = w;
        rebuilt();
        draw(true);
        break;
      }
      case MsgKeyDown:
        if (m.wparam == KeyEscape) done = true;
        break;
      case MsgDeactivated:
        done = true;
        break;
      case MsgRButtonDown:
      case MsgMButtonDown:
        if (LoopViewPress(m, [&] { draw(false); }) == kViewRightClick) done = true;
        break;
      default:
        break;
    }
  }
  Present();
}

// ---------------------------------------------------------------------------------------
// Points

int TDocMdl::PickTwoPoints(TPointF& first, TPointF& second) {
  // The first point is taken where the cursor stands.
  {
    // A press is posted at the current cursor, so the first point passes through the same
    // tracking, marking and counting as a clicked one.
    TMsg press;
    press.win = canvas;
    press.id = MsgLButtonDown;
    press.pos = cur.lastMouse;
    press.screen = ClientToScreen(canvas, cur.lastMouse);
    PostRecord(press);
  }
  int count = 0;
  while (count < 2) {
    TMsg m;
    TakeLoopMessage(m);
    if (m.id == MsgMouseMove) {
      TrackLoopMove(LoopPoint(m));
    } else if (m.id == MsgLButtonDown) {
      cur.lastMouse = LoopPoint(m);
      TrackCursor();
      const TPointF p = cur.world;
      // A second point equal to the first is refused and not counted, since two equal points give
      // no direction or distance; the loop waits for another click.
      if (count == 1 && PtEqual(p, first) != 0) {
        BeepHigh();
        continue;
      }
      (count == 0 ? first : second) = p;
      DrawSquareMarker(WorldToBuffer(p));
      Present();
      ++count;
    } else if (m.id == MsgRButtonDown || m.id == MsgDeactivated) {
      break;
    }
  }
  // The marker of a lone first point is wiped by redrawing the scene. Callers need a result of 2
  // before using both points, as the second is not written otherwise.
  if (count == 1) {
    RedrawScene();
    Present();
  }
  return count;
}

// While the loop runs, points[0..n-1] are the fixed points and points[n] is the rubber point at
// the cursor. Returns the number of points, or -1 when cancelled.
int TDocMdl::InputPointList(int maxCount, uint32_t flags) {
  int n = 0;
  ReservePoints(1);
  if ((flags & kInputFirstGiven) != 0 && pointCount >= 1) {
    n = 1;
    BeepMid();
  }
  pointCount = n;
  auto drawPoints = [&] {
    BeginRubberBand();
    if (n + 1 >= 2) DrawNodePolylineWork(std::span<const TVertex>(points.data(), static_cast<std::size_t>(n + 1)));
    EndRubberBand();
  };
  auto setRubber = [&](TPointF p) { points[static_cast<std::size_t>(n)] = {p.x, p.y, 0}; };

  int result = -1;
  for (bool done = false; !done;) {
    TMsg m;
    // Paint messages go on to their windows here too (the frame dispatches them).
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove:
        cur.lastMouse = LoopPoint(m);
        TrackCursor();
        if (n >= 1) {
          setRubber(cur.world);
          drawPoints();
        }
        break;
      case MsgLButtonDown:
        cur.lastMouse = LoopPoint(m);
        TrackCursor();
        setRubber(cur.world);
        BeepMid();
        ++n;
        // The buffer grows so that it always holds the points, the rubber point and one
        // more (a polygon's closing point).
        ReservePoints(n + 1);
        pointCount = n;
        // The new rubber point starts on the point just fixed, so the slot holds a valid position
        // until the mouse moves.
        setRubber(cur.world);
        // A maxCount of zero or less sets no limit, and Enter then ends the input. With 3, the
        // third click ends it and returns 3.
        if (maxCount > 0 && n >= maxCount) {
          result = n;
          done = true;
        }
        break;
      case MsgRButtonDown: {
        TPointI shift;
        // A right press that turned into a pan only redraws the points; a plain right click goes
        // on to take back the last point.
        if (LoopPan(m, shift) != 0) {
          if (n >= 1) DrawPreviewNodes(std::span<const TVertex>(points.data(), static_cast<std::size_t>(n + 1)));
          break;
        }
        if (n == 0 || ((flags & kInputCancelOnLast) != 0 && n == 1)) {
          BeepHigh();
          done = true;
          break;
        }
        BeepLow();
        --n;
        pointCount = n;
        // With n lowered, the slot of the point taken back becomes the rubber slot and must follow
        // the cursor at once.
        setRubber(PixelToWorld(cur.lastMouse));
        drawPoints();
        break;
      }
      case MsgMButtonDown:
        LoopViewPress(m, [&] {
          if (n >= 1) drawPoints();
        });
        break;
      case MsgKeyDown:
        if (m.wparam == KeyReturn) {
          // Enter before the first click returns 0, which differs from the -1 of a cancel.
          result = n;
          done = true;
        } else if (m.wparam == KeyEscape) {
          done = true;
        }
        break;
      case MsgDeactivated:
        done = true;
        break;
      default:
        break;
    }
  }
  pointCount = n;
  Present();
  return result;
}
