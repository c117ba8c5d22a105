// TDocInp1's construction and the tablet and digitizer services; trace input is in
// tdocinp1_trace.cpp, the placement loops in tdocinp1_place.cpp, the line features in
// tdocinp1_seam.cpp, dimensions and point rows in tdocinp1_dims.cpp and the library in
// tdocinp1_lib.cpp.
#include "io/tdocinp1.h"

#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/windows.h"

TDocInp1::TDocInp1() {
  LoadWintab();
  tabletWords = {0, 0, 0};
}
TDocInp1::~TDocInp1() = default;

int TDocInp1::LoadWintab() { return 0; }
void TDocInp1::RunTablet() {}
void TDocInp1::ShowDigitizerInfo() {}

// The tablet's packets reach the queue as the platform's tablet events; there is no context
// to open, so a pick without a tablet works with the mouse alone.

int TDocInp1::PickTabletPoint(std::array<TPointF, 2>& picked) {
  // The cross marks the previous cursor pixel through the back-screen origin word, which is
  // put back at the end.
  const int32_t keptTool = tool;
  const TPointI keptOrigin = cur.backOrigin;
  tool = 1;
  cur.backOrigin = cur.lastMouse;
  int count = 0;
  auto take = [&](TPointF p) {
    DrawPointCross(p);
    BeepMid();
    picked[static_cast<std::size_t>(count++)] = p;
  };
  while (count < 2) {
    TMsg m;
    if (PeekMsg(m, true) == 0) continue;
    if (m.id == MsgDeactivated || (m.id == MsgKeyDown && m.wparam == KeyEscape)) break;
    if (m.id == MsgQuit) {
      PostQuit(static_cast<int>(m.wparam));
      break;
    }
    if (m.id == MsgPaint) {
      DispatchMsg(m);
    } else if (m.id == MsgTabletPacket) {
      const TTabletPacket p = TabletPacketOf(m);
      cur.world = {static_cast<float>(p.x), static_cast<float>(p.y)};
      cur.lastMouse = WorldToScreen(cur.world);
      if (cur.lastMouse != cur.backOrigin) {
        ShowCursorPosition();
        if (pointCount == 0 && cur.presentCount == 0) DrawPageOriginCross();   // erases the old cross
        cur.backOrigin = cur.lastMouse;
        DrawPageOriginCross();
      }
      if ((p.buttons >> 16) == 2 && static_cast<int32_t>(p.buttons & 0xFFFFu) == front.setup.buttons[0])
        take(cur.world);
    } else if (m.id == MsgMouseMove || m.id == MsgLButtonDown) {
      cur.lastMouse = m.win == canvas || canvas == 0 ? m.pos : ScreenToClient(canvas, m.screen);
      TrackCursor();
      if (m.id == MsgLButtonDown) take(cur.world);
    }
  }
  tool = keptTool;
  cur.backOrigin = keptOrigin;
  return count == 2 ? 2 : 0;
}
