// The modal interaction loops: the shared frame, the pan and zoom drags, the figure drags
// (move and rotate), the stretch choosers, the rubber lines and the rubber rectangle.
#include "tools/tdocmdl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/transform.h"
#include "platform/feedback.h"
#include "platform/resources.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kNoPanKeys = 0x2Cu;        // Shift, Ctrl, Alt: the press is a tool click
constexpr int kPanCursor = 509;
constexpr int kZoomCursor = 511;
constexpr TColour kRubberColour = MakeColour(160, 0, 160);
constexpr float kZoomPixels = 200.0f;         // a drag of this many pixels doubles the scale
constexpr float kMaxZoom = 100.0f;            // limits of a zoom step, times the fit scale
constexpr float kMinZoom = 0.05f;
constexpr float kWholeLineStretch = 300.0f;   // 3 mm: a shorter stretch chooses the whole line
constexpr float kRotateChordHalf = 10.0f;     // keypad +/- move the cursor's point by 0.2 mm

bool UsableScale(float s) { return std::isfinite(s) && s > 0.0f; }

bool Shift(const TMsg& m) { return (m.keyState & KeyStateShift) != 0; }
bool Ctrl(const TMsg& m) { return (m.keyState & KeyStateCtrl) != 0; }

TRectI Normalised(TPointI a, TPointI b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Within one pixel of each other in both axes.
bool WithinPixel(TPointI a, TPointI b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

TPointI Add(TPointI a, TPointI b) { return {a.x + b.x, a.y + b.y}; }
TPointI Sub(TPointI a, TPointI b) { return {a.x - b.x, a.y - b.y}; }

// Arc position of a point that NearestOnPolyline put on the polyline and the index it gave:
// i > 0 on segment i-1..i, -j (or 0) on vertex j.
float ArcPosition(std::span<const TPointF> line, int index, TPointF p) {
  if (line.empty()) return 0.0f;
  if (index > 0) {
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(index), line.size() - 1);
    return PolylineLength(line.first(i)) + Distance(line[i - 1], p);
  }
  const std::size_t j = std::min<std::size_t>(static_cast<std::size_t>(-index), line.size() - 1);
  return PolylineLength(line.first(j + 1));
}

// Every point of the chain through f.
template <typename F>
void ForEachPoint(TPolyline* chain, F f) {
  for (TPolyline* n = chain; n != nullptr; n = n->next)
    for (TPointF& p : n->points) f(p);
}

}  // namespace

TPaneKeeper::~TPaneKeeper() { Shell().SetPaneText(3, LoadString(promptId_)); }

TDocMdl::TDocMdl() = default;
TDocMdl::~TDocMdl() = default;

int TDocMdl::IsDigitizerView() const {
  return view.screenOrigin.x == 0 && view.screenOrigin.y == client.bottom - client.top && view.scale == view.fitScale
             ? 1
             : 0;
}

// ---------------------------------------------------------------------------------------
// Loop frame

void TDocMdl::TakeLoopMessage(TMsg& msg) {
  for (;;) {
    // The peek waits for input instead of spinning on an empty queue.
    if (PeekMsg(msg, true) == 0) continue;
    switch (msg.id) {
      case MsgPaint:
      case MsgTimer:
        DispatchMsg(msg);
        continue;
      case MsgQuit:
        // The loop ends as on deactivation; the normal loop still sees the quit.
        PostQuit(static_cast<int>(msg.wparam));
        msg.id = MsgDeactivated;
        return;
      case MsgLButtonDown:
      case MsgLButtonUp:
      case MsgLButtonDblClk:
      case MsgRButtonDown:
      case MsgRButtonUp:
      case MsgRButtonDblClk:
      case MsgMButtonDown:
      case MsgMButtonUp:
      case MsgMButtonDblClk:
        // A click on another window of the program is no click on the canvas. (A drag that
        // began on the canvas keeps reporting to it until its button goes up.)
        if (msg.win != 0 && msg.win != canvas) continue;
        return;
      default:
        return;
    }
  }
}

TPointI TDocMdl::LoopPoint(const TMsg& msg) const { return ScreenToClient(canvas, msg.screen); }

TDocMdl::TWindowPenState TDocMdl::SelectRubberPen() {
  TWindowPenState old;
  old.back = buffers.window.SetBackColour(Dat().backgroundColour);
  old.transparent = buffers.window.SetTransparent(false);  // the gaps show the background
  old.pen = buffers.window.SelectPen(TPen{PenDash, 1, kRubberColour});
  return old;
}

void TDocMdl::RestoreWindowPen(const TWindowPenState& state) {
  buffers.window.SelectPen(state.pen);
  buffers.window.SetBackColour(state.back);
  buffers.window.SetTransparent(state.transparent);
}

void TDocMdl::DrawRubberLine(TPointI a, TPointI b) {
  buffers.window.MoveTo(a.x, a.y);
  buffers.window.LineTo(b.x, b.y);
}

int TDocMdl::LoopPan(const TMsg& press, TPointI& shift) {
  const TPointI at = LoopPoint(press);
  const TPointI before = view.screenOrigin;
  const int panned = PanDrag(0, at.x, at.y);
  // The picture moved with the origin: that is the pan in pixels.
  shift = Sub(view.screenOrigin, before);
  return panned;
}

TDocMdl::TViewPress TDocMdl::LoopViewPress(const TMsg& m, const std::function<void()>& redraw) {
  if (m.id == MsgRButtonDown) {
    TPointI shift;
    if (LoopPan(m, shift) == 0) return kViewRightClick;
  } else if (m.id == MsgMButtonDown) {
    const TPointI at = LoopPoint(m);
    if (ZoomDrag(at.x, at.y) == 0) return kViewStill;
  } else {
    return kViewPressOther;
  }
  redraw();
  return kViewMoved;
}

void TDocMdl::RubberLineFrom(TPointI start) {
  SelectRubberPen();
  DrawRubberLine(start, cur.lastMouse);
}

bool TDocMdl::PanRubberLine(const TMsg& press, TPointI& start) {
  TPointI shift;
  if (LoopPan(press, shift) == 0) {
    cur.lastMouse = start;
    return false;
  }
  start = Add(start, shift);
  return true;
}

void TDocMdl::TrackLoopMove(TPointI pixel) {
  const int32_t before = cur.presentCount;
  cur.lastMouse = pixel;
  TrackCursor();
  if (cur.presentCount == before) Present();
}

// ---------------------------------------------------------------------------------------
// Pan and zoom

void TDocMdl::RunViewDrag(std::span<const uint32_t> endIds, TPointI last, int savedCursor,
                          const std::function<void(const TMsg&, TPointI&)>& moved) {
  for (;;) {
    TMsg m;
    TakeLoopMessage(m);
    if (m.id == MsgMouseMove) {
      moved(m, last);
    } else if (std::find(endIds.begin(), endIds.end(), m.id) != endIds.end()) {
      last = LoopPoint(m);
      break;
    } else if (m.id == MsgDeactivated) {
      break;
    }
  }
  cur.lastMouse = last;
  cur.cursor = savedCursor;
  SetCursorShape(savedCursor);
}

void TDocMdl::RedrawAfterViewDrag() {
  if (cur.backScreen == 0) {
    TrackCursorSilently();
    RedrawScene();
  } else {
    RedrawBackScreen();
  }
}

int TDocMdl::PanDrag(uint32_t keyFlags, int x, int y) {
  if ((keyFlags & kNoPanKeys) != 0) return 0;
  const TPointI press = ClientToScreen(canvas, {x, y});
  const TRectI window = WindowScreenRect(canvas);
  const int savedCursor = cur.cursor;
  const int w = client.Width();
  const int h = client.Height();
  bool panning = false;
  TPointI d{0, 0};

  static constexpr uint32_t kEnds[] = {MsgRButtonUp, MsgMButtonUp, MsgLButtonDown};
  RunViewDrag(kEnds, TPointI{x, y}, savedCursor, [&](const TMsg& m, TPointI& at) {
    if (!window.Contains(m.screen)) return;
    TPointI step = Sub(press, m.screen);
    if (!panning) {
      if (std::abs(step.x) <= 1 && std::abs(step.y) <= 1) return;
      panning = true;
      cur.cursor = kPanCursor;
      SetCursorShape(kPanCursor);
    }
    // The scene buffer has one client size of margin each way; never read past it.
    step.x = std::clamp(step.x, -buffers.scroll.x, std::max(0, buffers.scene.cx - buffers.scroll.x - w));
    step.y = std::clamp(step.y, -buffers.scroll.y, std::max(0, buffers.scene.cy - buffers.scroll.y - h));
    d = step;
    at = LoopPoint(m);
    buffers.window.BitBlt(0, 0, w, h, buffers.sceneDc, buffers.scroll.x + d.x, buffers.scroll.y + d.y);
  });
  if (!panning) return 0;
  SetOrigin(Sub(view.screenOrigin, d));
  RedrawAfterViewDrag();
  return 1;
}

int TDocMdl::ZoomDrag(int x, int y) {
  const TPointI press = ClientToScreen(canvas, {x, y});
  const float s0 = view.scale;
  const int savedCursor = cur.cursor;
  const TPointI c{static_cast<int>((static_cast<int64_t>(client.left) + client.right) / 2),
                  static_cast<int>((static_cast<int64_t>(client.top) + client.bottom) / 2)};
  const bool usable = UsableScale(s0);
  const TPointF w = usable ? TPointF{static_cast<float>(c.x - view.screenOrigin.x) / s0,
                                     static_cast<float>(view.screenOrigin.y - c.y) / s0}
                           : TPointF{};
  const bool front = cur.backScreen == 0;

  // Each step renders only what is on screen.
  buffers.sceneRect = {buffers.scroll.x, buffers.scroll.y, buffers.scroll.x + client.Width(),
                       buffers.scroll.y + client.Height()};
  view.visible = BufferRectToWorld(buffers.sceneRect);

  int result = 0;
  static constexpr uint32_t kEnds[] = {MsgMButtonUp, MsgLButtonUp};
  RunViewDrag(kEnds, TPointI{x, y}, savedCursor, [&](const TMsg& m, TPointI& at) {
    at = LoopPoint(m);
    if (result == 0) {
      Dat().snapped = 0;
      cur.cursor = kZoomCursor;
      SetCursorShape(kZoomCursor);
      result = 1;
    }
    if (!usable) return;
    const float hpix = static_cast<float>((m.screen.x - press.x) + (m.screen.y - press.y));
    const float s = (hpix / kZoomPixels + 1.0f) * s0;
    const float r = UsableScale(view.fitScale) ? s / view.fitScale : 0.0f;
    if (!UsableScale(s) || !(r <= kMaxZoom && r >= kMinZoom)) return;
    view.scale = s;
    SetOrigin({c.x - RoundHalfAway(s * w.x), c.y + RoundHalfAway(s * w.y)});
    if (front) RedrawScene();
    else RedrawBackScreen();
    Present();
  });
  buffers.sceneRect = {0, 0, buffers.scene.cx, buffers.scene.cy};
  view.visible = BufferRectToWorld(buffers.sceneRect);
  RedrawAfterViewDrag();
  return result;
}

// ---------------------------------------------------------------------------------------
// Figure drags

namespace {

TRectI ClientScreenRect(TWinHandle canvas, const TRectI& client) {
  const TPointI a = ClientToScreen(canvas, {client.left, client.top});
  const TPointI b = ClientToScreen(canvas, {client.right, client.bottom});
  return {a.x, a.y, b.x, b.y};
}

}  // namespace

bool TDocMdl::RunFigureDrag(bool front, const TFigureDragHooks& hooks) {
  for (;;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove:
        cur.lastMouse = LoopPoint(m);
        if (front) TrackCursor();
        hooks.moved();
        break;
      case MsgKeyDown:
        if (m.wparam == KeyReturn) return true;
        if (m.wparam == KeyEscape) return false;
        if (!hooks.key(m)) continue;
        break;
      case MsgLButtonDown:
        return true;
      case MsgDeactivated:
        return false;
      case MsgRButtonDown: {
        TPointI shift;
        if (LoopPan(m, shift) == 0) return false;
        hooks.panned(shift);
        break;
      }
      default:
        continue;
    }
    hooks.redraw();
  }
}

void TDocMdl::DragMove(TDragBox& box, TPolyline* figure, TPointF& worldOffset) {
  const TPointF startWorld = cur.world;
  worldOffset = startWorld;
  TPointI prev = ClientToScreen(canvas, cur.lastMouse);
  const TPointI start = cur.lastMouse;
  const bool front = cur.backScreen == 0;

  // Keep the whole figure inside the client area when it fits and that is asked for.
  const TRectI clientOnScreen = ClientScreenRect(canvas, client);
  TRectI clip = clientOnScreen;
  if (!box.IsZero() && box.third - box.first < client.Width() && box.fourth - box.second < client.Height() &&
      (IsCtrlDown() != 0 || IsDigitizerView() != 0)) {
    clip = {clientOnScreen.left + (start.x - box.first) + 1, clientOnScreen.top + (start.y - box.second) + 1,
            clientOnScreen.right + (start.x - box.third) - 1, clientOnScreen.bottom + (start.y - box.fourth) - 1};
  }
  ClipCursorTo(clip);

  box = TDragBox{};
  int dx = 0, dy = 0, turns = 0, flips = 0, kx = 0, ky = 0;
  TDat& dat = Dat();
  dat.currentColour = dat.highlightColour;
  DrawDragPreviewRounded(figure, {0, 0});

  // The cursor's place in the figure as it was drawn (the figure moves by (dx, -dy)).
  auto pivot = [&]() {
    return TPointF{static_cast<float>(cur.lastMouse.x - dx), static_cast<float>(cur.lastMouse.y + dy)};
  };

  TFigureDragHooks hooks;
  hooks.moved = [&]() {
    const TPointI now = ClientToScreen(canvas, cur.lastMouse);
    dx += now.x - prev.x;
    dy += prev.y - now.y;
    prev = now;
  };
  hooks.key = [&](const TMsg& m) {
    switch (m.wparam) {
      case KeyLeft: --dx; --kx; return true;
      case KeyUp: ++dy; ++ky; return true;
      case KeyRight: ++dx; ++kx; return true;
      case KeyDown: --dy; --ky; return true;
      case KeySpace: {
        turns = (turns + 1) % 4;
        const TPointF o = pivot();
        ForEachPoint(figure, [o](TPointF& p) { p = {o.x - (p.y - o.y), o.y + (p.x - o.x)}; });
        ClipCursorTo(WindowScreenRect(canvas));
        return true;
      }
      case KeyTab: {
        flips = (flips + 1) % 4;
        const TPointF o = pivot();
        if (flips % 2 == 1) ForEachPoint(figure, [o](TPointF& p) { p.x = 2.0f * o.x - p.x; });
        else ForEachPoint(figure, [o](TPointF& p) { p.y = 2.0f * o.y - p.y; });
        ClipCursorTo(clientOnScreen);
        return true;
      }
      case KeyAdd:
      case KeySubtract:
        return true;
      default:
        return false;
    }
  };
  hooks.panned = [&](TPointI shift) {
    MoveChain(figure, TPointF{static_cast<float>(shift.x), static_cast<float>(shift.y)});
    prev = ClientToScreen(canvas, cur.lastMouse);
  };
  hooks.redraw = [&]() {
    dat.currentColour = dat.highlightColour;
    DrawDragPreviewRounded(figure, {static_cast<float>(dx), static_cast<float>(-dy)});
  };
  const bool accepted = RunFigureDrag(front, hooks);

  ClipCursorTo(TRectI{});
  Present();
  if (!accepted) {
    worldOffset = {0, 0};
    box = TDragBox{};
    return;
  }
  const float s = UsableScale(view.scale) ? view.scale : 1.0f;
  worldOffset = {cur.world.x - startWorld.x + static_cast<float>(kx) / s,
                 cur.world.y - startWorld.y + static_cast<float>(ky) / s};
  box = {dx, dy, turns != 0 ? 4 - turns : 0, flips};
}

float TDocMdl::DragRotate(TPointF& centre, TPolyline* figure, float baseAngle, std::span<const float, 2> presetA,
                          std::span<const float, 2> presetB) {
  TPointI rc{RoundHalfAway(centre.x), RoundHalfAway(centre.y)};
  const float s = UsableScale(view.scale) ? view.scale : 1.0f;
  const TPointF centreWorld{(centre.x - static_cast<float>(view.screenOrigin.x)) / s,
                            (static_cast<float>(view.screenOrigin.y) - centre.y) / s};
  MoveChainBack(figure, centre);
  TPolyline* copy = CopyChain(figure);
  float a = 0.0f;
  TPointI end = cur.lastMouse;
  const bool front = cur.backScreen == 0;
  TDat& dat = Dat();

  const TWindowPenState oldPen = SelectRubberPen();
  auto angleTo = [&](TPointI p) {
    return std::atan2(static_cast<float>(p.y - rc.y), static_cast<float>(p.x - rc.x)) - baseAngle;
  };
  auto preview = [&](TColour colour) {
    CopyChainPoints(copy, figure);
    if (a != 0.0f) {
      const float cs = std::cos(a), sn = std::sin(a);
      ForEachPoint(copy, [cs, sn](TPointF& p) { p = {p.x * cs - p.y * sn, p.x * sn + p.y * cs}; });
    }
    dat.currentColour = colour;
    DrawDragPreviewRounded(copy, centre);
    SelectRubberPen();
    DrawRubberLine(rc, end);
  };
  preview(dat.highlightColour);

  TFigureDragHooks hooks;
  hooks.moved = [&]() {
    end = cur.lastMouse;
    a = angleTo(end);
  };
  hooks.key = [&](const TMsg& m) {
    switch (m.wparam) {
      case KeyUp:
        end = {rc.x, cur.lastMouse.y};
        a = angleTo(end);
        return true;
      case KeyDown:
        end = {cur.lastMouse.x, rc.y};
        a = angleTo(end);
        return true;
      case KeyLeft: a = Shift(m) ? presetA[0] : presetB[0]; return true;
      case KeyRight: a = Shift(m) ? presetA[1] : presetB[1]; return true;
      case KeyAdd:
      case KeySubtract: {
        // Near the centre the chord cannot be laid; the step stays at its largest there.
        const float d = Distance(centreWorld, cur.world);
        const float ratio = d > kRotateChordHalf ? kRotateChordHalf / d : 1.0f;
        const float stepAngle = 2.0f * std::asin(ratio);
        a += m.wparam == KeyAdd ? stepAngle : -stepAngle;
        return true;
      }
      default:
        return false;
    }
  };
  hooks.panned = [&](TPointI shift) {
    centre = {centre.x + static_cast<float>(shift.x), centre.y + static_cast<float>(shift.y)};
    rc = Add(rc, shift);
    end = cur.lastMouse;
  };
  hooks.redraw = [&]() { preview(kRubberColour); };
  const bool accepted = RunFigureDrag(front, hooks);

  RestoreWindowPen(oldPen);
  Present();
  FreeChain(copy);
  return accepted ? -a : 0.0f;
}

// ---------------------------------------------------------------------------------------
// Stretches of a polyline

namespace {

// The stretch between s and e into out.points; the highlight pen shows it over the scene.
void ShowStretch(TDocMdl& doc, std::span<const TPointF> line, float s, float e, TDraggedStretch& out) {
  const int n = SubPolyline(s, e, out.points, line);
  if (n <= 0) return;
  doc.BeginRubberBand();
  doc.buffers.work.SelectPen(Dat().PenAt(kPenHighlight));
  if (n >= 2) doc.DrawPolylineWork(out.points);
  doc.EndRubberBand();
}

// The stretch of a closed line from s on over its closing point to e into out.points,
// shown as ShowStretch shows one.
void ShowWrappedStretch(TDocMdl& doc, std::span<const TPointF> line, float s, float e, TDraggedStretch& out) {
  if (WrappedSubPolyline(s, e, out.points, line) < 2) return;
  doc.BeginRubberBand();
  doc.buffers.work.SelectPen(Dat().PenAt(kPenHighlight));
  doc.DrawPolylineWork(out.points);
  doc.EndRubberBand();
}

// The chooser's end: the stretch's positions into out, the window restored; returns result.
int FinishStretch(TDocMdl& doc, TDraggedStretch& out, float s, float e, int result) {
  out.start = s;
  out.end = e;
  doc.Present();
  return result;
}

// With Ctrl the end cannot pass the start: it stops at the far end of the line.
float KeepSide(float s, float previousEnd, float e, float length) {
  if (s < previousEnd && e < s) return length;
  if (s > previousEnd && e > s) return 0.0f;
  return e;
}

// Where a stretch from s, ending at e so far, ends for the world point p. p moves onto the
// line; index and pos receive its place there. With ctrl the end cannot pass the start.
float FollowStretchEnd(std::span<const TPointF> line, float length, float s, float e, bool ctrl, TPointF& p,
                       int& index, float& pos) {
  index = NearestOnPolyline(p, line);
  pos = ArcPosition(line, index, p);
  return ctrl ? KeepSide(s, e, pos, length) : pos;
}

}  // namespace

int TDocMdl::DragSelectLineStretch(std::span<const TPointF> line, TDraggedStretch& out) {
  out.points.clear();
  out.distance = 0;
  out.wraps = false;
  if (line.empty()) {
    out.start = out.end = 0;
    out.startPoint = out.endPoint = cur.world;
    out.side = 0;
    return 0;
  }
  const float length = PolylineLength(line);
  const bool closed = line.size() >= 3 && PtEqual(line.front(), line.back()) != 0;
  TPointF sp = cur.world;
  int index = NearestOnPolyline(sp, line);
  const float s0 = ArcPosition(line, index, sp);
  out.side = IsLeftOfPolylineAt(index, line, cur.world);
  out.startPoint = sp;
  out.endPoint = sp;
  float s = s0, e = s0;
  TClosingCrossings crossings;

  for (;;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove: {
        cur.lastMouse = LoopPoint(m);
        cur.world = PixelToWorld(cur.lastMouse);
        TPointF ep = cur.world;
        int i = 0;
        float pos = 0.0f;
        const float previous = e;
        e = FollowStretchEnd(line, length, s, e, Ctrl(m), ep, i, pos);
        if (Ctrl(m)) {
          // The end stops at the closing point rather than pass the start.
          if (crossings.count != 0) e = crossings.count > 0 ? length : 0.0f;
          crossings.count = 0;
        } else if (closed) {
          crossings.Follow(previous, e, length);
        }
        out.side = IsLeftOfPolylineAt(i, line, cur.world);
        out.distance = Distance(cur.world, ep);
        // When Ctrl stopped the end at an end of the line, the end point goes there too.
        out.endPoint = e == pos ? ep : (e == length ? line.back() : line.front());
        if (crossings.Wraps(s, e)) ShowWrappedStretch(*this, line, std::max(s, e), std::min(s, e), out);
        else ShowStretch(*this, line, std::min(s, e), std::max(s, e), out);
        break;
      }
      case MsgLButtonUp: {
        // Once over the closing point the stretch runs on over it; twice, or back past the
        // start, it is the whole line.
        const bool round = crossings.Round(s, e);
        const bool wraps = crossings.Wraps(s, e);
        const float covered = wraps ? length - std::fabs(e - s) : std::fabs(e - s);
        if (round || covered < kWholeLineStretch) {
          out.points.assign(line.begin(), line.end());
          out.startPoint = line.front();
          out.endPoint = line.back();
          return FinishStretch(*this, out, 0, length, 1);
        }
        // In the line's direction: start before end, or, over the closing point, from the
        // later position on round to the earlier.
        if (wraps ? e > s : e < s) {
          std::swap(s, e);
          std::swap(out.startPoint, out.endPoint);
        }
        // out.points hold the stretch as the last move showed it.
        out.wraps = wraps;
        return FinishStretch(*this, out, s, e, 2);
      }
      case MsgDeactivated:
        out.points.clear();
        return FinishStretch(*this, out, s, e, 0);
      default:
        break;
    }
  }
}

int TDocMdl::DragLineRange(std::span<const TPointF> line, TDraggedStretch& out) {
  out.points.clear();
  TPointF sp = PixelToWorld(cur.lastMouse);
  const int index = NearestOnPolyline(sp, line);
  const float s = ArcPosition(line, index, sp);
  const float length = PolylineLength(line);
  float e = s;

  for (;;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove: {
        cur.lastMouse = LoopPoint(m);
        TPointF ep = PixelToWorld(cur.lastMouse);
        int i = 0;
        float pos = 0.0f;
        e = FollowStretchEnd(line, length, s, e, Ctrl(m), ep, i, pos);
        ShowStretch(*this, line, s, e, out);
        break;
      }
      case MsgLButtonUp:
        return FinishStretch(*this, out, s, e, 1);
      case MsgKeyDown:
        if (m.wparam != KeyEscape) break;
        [[fallthrough]];
      case MsgRButtonDown:
      case MsgDeactivated:
        out.points.clear();
        return FinishStretch(*this, out, s, s, 0);
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Rubber lines and the rubber rectangle

int TDocMdl::DragRubberLine() {
  TPointI start = cur.lastMouse;
  const TWindowPenState oldPen = SelectRubberPen();
  auto finish = [&](int result) {
    RestoreWindowPen(oldPen);
    Present();
    return result != -1 && WithinPixel(cur.lastMouse, start) ? 0 : result;
  };
  for (;;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove:
        TrackLoopMove(LoopPoint(m));
        RubberLineFrom(start);
        break;
      case MsgLButtonUp:
        return finish(Shift(m) ? 2 : 1);
      case MsgRButtonDown:
        if (!PanRubberLine(m, start)) return finish(-1);
        RubberLineFrom(start);
        break;
      case MsgDeactivated:
        cur.lastMouse = start;
        return finish(-1);
      default:
        break;
    }
  }
}

int TDocMdl::RubberLineFromPoint() {
  const TPointF startWorld = cur.world;
  return RubberLineToClick(WorldToScreen(startWorld), startWorld, true);
}

int TDocMdl::RubberLineToNextClick() {
  return RubberLineToClick(cur.lastMouse, PixelToWorld(cur.lastMouse), false);
}

int TDocMdl::RubberLineToClick(TPointI startPixel, TPointF startWorld, bool zoom) {
  const TWindowPenState oldPen = SelectRubberPen();
  auto finish = [&]() {
    RestoreWindowPen(oldPen);
    Present();
    return WithinPixel(cur.lastMouse, startPixel) ? 0 : 1;
  };
  for (;;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove:
        cur.lastMouse = LoopPoint(m);
        TrackCursor();
        Present();
        RubberLineFrom(startPixel);
        break;
      case MsgLButtonDown:
        return finish();
      case MsgRButtonDown:
        if (!PanRubberLine(m, startPixel)) return finish();
        RubberLineFrom(startPixel);
        break;
      case MsgMButtonDown: {
        if (!zoom) break;
        const TPointI at = LoopPoint(m);
        if (ZoomDrag(at.x, at.y) == 0) break;
        Present();
        startPixel = WorldToScreen(startWorld);
        RubberLineFrom(startPixel);
        break;
      }
      case MsgDeactivated:
        cur.lastMouse = startPixel;
        return finish();
      default:
        break;
    }
  }
}

int TDocMdl::DragRubberBand(TRectI& rect) {
  const TPointI start = cur.lastMouse;
  rect = {start.x, start.y, start.x, start.y};
  int result = 0;
  for (;;) {
    DrawScreenRect(rect);
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove: {
        const TPointI p = LoopPoint(m);
        rect = Normalised(start, p);
        result = (p.x < start.x || p.y < start.y) ? 1 : 0;
        // The restore erases the old outline.
        Present();
        break;
      }
      case MsgLButtonUp:
      case MsgDeactivated:
        Present();
        return result;
      default:
        break;
    }
  }
}
