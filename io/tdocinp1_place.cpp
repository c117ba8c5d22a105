// The placement loops: turning a size label about its position, turning a copy of a chain
// about an anchor, and a rubber-band line from the current point. Each runs its own loop
// on the user-interface thread until its ending message.
//
// Tablet packets (0x7FF0) move the cursor as the mouse does, and the tablet's buttons
// become mouse-button messages posted to the canvas, so one loop serves both devices.
#include <string>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/transform.h"
#include "io/tdocinp1.h"
#include "model/series.h"
#include "model/text.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/tablet.h"
#include "platform/windows.h"

namespace {

constexpr int kRubberPen = 3;

// The client pixel of a mouse message: its own point when it is for the canvas, else the
// cursor's screen point taken into the canvas.
TPointI CanvasPixel(const TMsg& msg, TWinHandle canvas) {
  if (msg.win == canvas || canvas == 0) return msg.pos;
  return ScreenToClient(canvas, msg.screen);
}

// A button message counts only when it is for the canvas: a click on another window is
// not a click on the drawing.
bool ForCanvas(const TMsg& msg, TWinHandle canvas) { return canvas == 0 || msg.win == canvas; }

// Keeps a quit that arrived inside a loop for the normal loop.
struct TQuitKeeper {
  bool quit = false;
  int code = 0;
  ~TQuitKeeper() {
    if (quit) PostQuit(code);
  }
};

// The packets of a tablet message: the world cursor and the mouse pixel follow each one. In
// a loop that ends on the button going up (releaseEnds) a release of the point button posts
// a left-button-up; else a press of the point button posts a left-button-down and a press of
// any other button a right-button-down. True when the pixel moved off the digitizer cross:
// the caller redraws and then calls MoveTabletCross.
bool FollowTabletPackets(TDocInp1& doc, const TMsg& msg, bool releaseEnds) {
  std::vector<TDocInp1::TDigitizerPacket> packets;
  doc.TabletPacketsOf(msg, packets);
  const int pointButton = doc.front.setup.buttons[0];
  for (const TDocInp1::TDigitizerPacket& p : packets) {
    doc.cur.world = p.world;
    doc.cur.lastMouse = doc.WorldToScreen(p.world);
    const uint32_t change = p.buttons >> 16;
    const bool point = static_cast<int>(p.buttons & 0xFFFF) == pointButton;
    TMsg post;
    post.win = doc.canvas;
    post.pos = doc.cur.lastMouse;
    post.screen = ClientToScreen(doc.canvas, post.pos);
    if (releaseEnds && change == kTabletReleased && point) post.id = MsgLButtonUp;
    else if (!releaseEnds && change == kTabletPressed) post.id = point ? MsgLButtonDown : MsgRButtonDown;
    if (post.id != MsgNone) PostRecord(post);
  }
  return !packets.empty() && doc.cur.lastMouse != doc.cur.backOrigin;
}

void MoveTabletCross(TDocInp1& doc) {
  doc.cur.backOrigin = doc.cur.lastMouse;
  doc.DrawPageOriginCross();
}

}  // namespace

void TDocInp1::PlaceSizeLabel(TSizeLabel& label) {
  const TPointF size = Shell().SizeLabelCharSize();
  const std::string text = SizedName(pattern.series);
  label.x = cur.world.x;
  label.y = cur.world.y;
  label.angle = 0;
  label.charWidth = size.x;
  label.charHeight = size.y;
  Layout(label, text);

  auto draw = [&] {
    BeginRubberBand();
    DrawTypedPolylines(label.chain, static_cast<int>(label.flags & 0xFu));
    EndRubberBand();
  };
  draw();
  const TPointI centre = cur.lastMouse;

  TQuitKeeper keeper;
  for (bool done = false; !done;) {
    TMsg msg;
    if (PeekMsg(msg, true) == 0) continue;
    switch (msg.id) {
      case MsgMouseMove:
        cur.lastMouse = CanvasPixel(msg, canvas);
        label.angle = ScreenAngle(centre, cur.lastMouse);
        Layout(label, text);
        draw();
        break;
      case MsgTabletPacket:
        if (!FollowTabletPackets(*this, msg, true)) break;
        label.angle = cur.lastMouse == centre ? 0.0f : ScreenAngle(centre, cur.lastMouse);
        Layout(label, text);
        draw();
        MoveTabletCross(*this);
        break;
      case MsgLButtonUp:
      case MsgDeactivated:
        done = true;
        break;
      case MsgQuit:
        keeper.quit = true;
        keeper.code = static_cast<int>(msg.wparam);
        done = true;
        break;
      default:
        break;
    }
  }
  RedrawScene();
  Present();
  PushUndo();
}

int TDocInp1::DragPolylineCopy(const TPolyline* chain, TPointF anchor, TPointF& result) {
  TDC& window = buffers.window;
  const TPen oldPen = window.SelectPen(Dat().PenAt(kRubberPen));
  const TPointI anchorPixel = WorldToScreen(anchor);
  TPolyline* copy = CopyChain(chain);
  result = cur.world;

  auto draw = [&] {
    // The copy from the chain again, turned about its origin towards the cursor.
    const TPolyline* from = chain;
    for (TPolyline* to = copy; to != nullptr && from != nullptr; to = to->next, from = from->next)
      to->points.assign(from->points.begin(), from->points.end());
    RotateChain(copy, TPointF{0, 0}, SegmentAngle(anchor, result));
    DrawDragPreview(copy, anchor);
    window.SelectPen(Dat().PenAt(kRubberPen));
    window.MoveTo(anchorPixel.x, anchorPixel.y);
    window.LineTo(cur.lastMouse.x, cur.lastMouse.y);
  };
  DrawDragPreview(copy, anchor);

  TQuitKeeper keeper;
  int accepted = -1;
  while (accepted < 0) {
    TMsg msg;
    if (PeekMsg(msg, true) == 0) continue;
    switch (msg.id) {
      case MsgLButtonDown:
        if (!ForCanvas(msg, canvas)) break;
        // The press is where the cursor ends.
        cur.lastMouse = msg.pos;
        result = PixelToWorld(cur.lastMouse);
        accepted = 1;
        break;
      case MsgRButtonDown:
        if (ForCanvas(msg, canvas)) accepted = 0;
        break;
      case MsgKeyDown:
        if (msg.wparam == KeyReturn) accepted = 1;
        else if (msg.wparam == KeyEscape) accepted = 0;
        break;
      case MsgDeactivated:
        accepted = 0;
        break;
      case MsgQuit:
        keeper.quit = true;
        keeper.code = static_cast<int>(msg.wparam);
        accepted = 0;
        break;
      case MsgPaint:
        DispatchMsg(msg);
        break;
      case MsgMouseMove:
        cur.lastMouse = CanvasPixel(msg, canvas);
        result = PixelToWorld(cur.lastMouse);
        draw();
        break;
      case MsgTabletPacket:
        if (!FollowTabletPackets(*this, msg, false)) break;
        result = cur.world;
        draw();
        MoveTabletCross(*this);
        break;
      default:
        break;
    }
  }
  window.SelectPen(oldPen);
  FreeChain(copy);
  if (accepted == 0) Present();
  return accepted;
}

int TDocInp1::RubberBandLine() {
  TDC& window = buffers.window;
  const TPen oldPen = window.SelectPen(Dat().PenAt(kRubberPen));
  window.MoveTo(cur.lastMouse.x, cur.lastMouse.y);
  window.LineTo(cur.lastMouse.x + 1, cur.lastMouse.y);
  BeepMid();
  const TPointI start = WorldToScreen(cur.world);

  TQuitKeeper keeper;
  int accepted = -1;
  while (accepted < 0) {
    TMsg msg;
    if (PeekMsg(msg, true) == 0) continue;
    switch (msg.id) {
      case MsgMouseMove:
        Present();
        cur.lastMouse = CanvasPixel(msg, canvas);
        TrackCursor();
        window.SelectPen(Dat().PenAt(kRubberPen));
        window.MoveTo(start.x, start.y);
        window.LineTo(cur.lastMouse.x, cur.lastMouse.y);
        break;
      case MsgTabletPacket:
        if (!FollowTabletPackets(*this, msg, false)) break;
        Present();
        window.SelectPen(Dat().PenAt(kRubberPen));
        window.MoveTo(start.x, start.y);
        window.LineTo(cur.lastMouse.x, cur.lastMouse.y);
        MoveTabletCross(*this);
        break;
      case MsgLButtonDown:
        if (!ForCanvas(msg, canvas)) break;
        if (msg.pos.x != cur.lastMouse.x || msg.pos.y != cur.lastMouse.y) {
          cur.lastMouse = msg.pos;
          TrackCursor();
        }
        accepted = 1;
        break;
      case MsgRButtonDown:
        if (ForCanvas(msg, canvas)) accepted = 0;
        break;
      case MsgDeactivated:
        accepted = 0;
        break;
      case MsgQuit:
        keeper.quit = true;
        keeper.code = static_cast<int>(msg.wparam);
        accepted = 0;
        break;
      default:
        break;
    }
  }
  Present();
  window.SelectPen(oldPen);
  if (accepted == 0) {
    BeepLow();
    return 0;
  }
  return 1;
}
