// The tablet digitizer: its context on the canvas, the F7 trace run that both digitizers
// share, the two-point pick and the information command.
#include <array>
#include <cstdio>
#include <string>

#include "document/tdat.h"
#include "io/tdocinp1.h"
#include "platform/dialogs.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/tablet.h"
#include "platform/windows.h"

namespace {

// Both the length of the packet array and the most that one read may fill, so the array cannot be
// overrun.
constexpr int kPacketsAtOnce = 50;
constexpr int kPickTone = 150;

bool IsArrowKey(const TMsg& m) {
  return m.id == MsgKeyDown && (m.wparam == KeyLeft || m.wparam == KeyUp || m.wparam == KeyRight || m.wparam == KeyDown);
}

const char* UnitName(int unit) { return unit == 1 ? "inch" : unit == 2 ? "cm" : "??"; }

}  // namespace

int TDocInp1::LoadWintab() { return TabletPresent(); }

// Any context already held is closed first, so its handle is not lost when the new one is stored.
// Returns 1 when a context is open, 0 when none could be had.
int TDocInp1::OpenTabletContext() {
  CloseTabletContext();
  tabletContext = ::OpenTabletContext(canvas);
  return tabletContext != 0 ? 1 : 0;
}

// Handle 0 means no context, so calling this twice or after a failed open does nothing.
void TDocInp1::CloseTabletContext() {
  if (tabletContext == 0) return;
  ::CloseTabletContext(tabletContext);
  tabletContext = 0;
}

// The list is emptied before the checks, so a message of another kind or another context leaves no
// packets from an earlier call.
void TDocInp1::TabletPacketsOf(const TMsg& msg, std::vector<TDigitizerPacket>& out) {
  out.clear();
  if (msg.id != MsgTabletPacket || tabletContext == 0 || msg.lparam != tabletContext) return;
  std::array<TTabletPacket, kPacketsAtOnce> packets{};
  const int n = ReadTabletPackets(tabletContext, packets.data(), kPacketsAtOnce);
  for (int i = 0; i < n; ++i)
    out.push_back({packets[static_cast<std::size_t>(i)].buttons,
                   TPointF{static_cast<float>(packets[static_cast<std::size_t>(i)].x),
                           static_cast<float>(packets[static_cast<std::size_t>(i)].y)}});
}

void TDocInp1::RunTablet() {
  if (OpenTabletContext() == 0) return;
  RunDigitizerLoop([&](const TMsg& m, std::vector<TDigitizerPacket>& out) {
    if (m.id != MsgTabletPacket) return false;
    TabletPacketsOf(m, out);
    // True even when no packets came out: the message was the tablet's, and the loop then just
    // finds nothing to trace.
    return true;
  });
  CloseTabletContext();
}

// Runs its own message loop until F7 or deactivation. packetsOf returns false for a message that
// is not its device's, which is then dropped; otherwise it fills the list, which arrives empty.
void TDocInp1::RunDigitizerLoop(
    const std::function<bool(const TMsg&, std::vector<TDigitizerPacket>&)>& packetsOf) {
  // Trace input at the digitizer's own view: world (0, 0) at the lower left pixel, the fit
  // scale, so one world unit is the digitizer's 0.01 mm.
  const int32_t keptTool = tool;
  SetTool(1);
  // Kept before the view is changed below, for RestoreSavedZoom at the end.
  view.savedScale = view.scale;
  view.savedOrigin = view.screenOrigin;
  const TPointI digitizerOrigin{0, client.bottom - client.top};
  if (view.screenOrigin != digitizerOrigin || view.scale != view.fitScale) {
    view.scale = view.fitScale;
    SetOrigin(digitizerOrigin);
    RedrawScene();
    Present();
  }
  DrawPageOriginCross();

  std::vector<TDigitizerPacket> packets;
  for (;;) {
    TMsg m;
    if (!PeekMsg(m, true)) continue;
    if ((m.id == MsgKeyDown && m.wparam == KeyF7) || m.id == MsgDeactivated) break;
    if (IsArrowKey(m) || m.id == MsgPaint) {
      DispatchMsg(m);
      continue;
    }
    packets.clear();
    if (!packetsOf(m, packets)) continue;   // the rest of the interface does not react
    // Still 0 after the buttons means that nothing was presented meanwhile, so the old cross is
    // still there to erase.
    cur.presentCount = 0;
    for (const TDigitizerPacket& p : packets) {
      // The cursor moves before the button is handled, so each press acts at its own packet's
      // position even when several arrive together.
      cur.world = p.world;
      cur.lastMouse = WorldToScreen(cur.world);
      // The high 16 bits tell the event, the low 16 the button: a low half of 0x0003 passes code
      // 3.
      if ((p.buttons >> 16) == kTabletPressed) TraceButton(static_cast<int>(p.buttons & 0xFFFF));
    }
    if (packets.empty() || cur.lastMouse == cur.backOrigin) continue;
    ShowCursorPosition();
    if (cur.presentCount == 0) DrawPageOriginCross();   // erases the old cross
    cur.backOrigin = cur.lastMouse;
    DrawPageOriginCross();
  }

  // A trace still open is finished at its rubber point, which lies just past the points taken:
  // with pointCount 3 these are points[0] to points[2], and the rubber point is points[3].
  if (pointCount >= 1 && static_cast<std::size_t>(pointCount) < points.size()) {
    cur.world = points[static_cast<std::size_t>(pointCount)].Pt();
    TraceButton(front.setup.buttons[3]);
  } else {
    Present();
  }
  SetTool(keptTool);
  RestoreSavedZoom();
  RedrawScene();
  Present();
}

// Returns 2 only when both points were taken, else 0; out may then already hold the first one.
int TDocInp1::PickTabletPoint(std::array<TPointF, 2>& out) {
  // The state is set and put back directly: a tool change would cancel the caller's step.
  const int32_t keptTool = tool;
  tool = 1;
  const bool tablet = OpenTabletContext() != 0;   // the mouse alone serves without it
  cur.backOrigin = cur.lastMouse;
  if (tablet) DrawPageOriginCross();

  int taken = 0;
  auto take = [&] {
    DrawPointCross(cur.world);
    SpeakerTone(kPickTone);
    out[static_cast<std::size_t>(taken++)] = cur.world;
  };
  while (taken < 2) {
    TMsg m;
    if (!PeekMsg(m, true)) continue;
    if (m.id == MsgDeactivated || (m.id == MsgKeyDown && m.wparam == KeyEscape)) break;
    if (m.id == MsgQuit) {   // kept for the normal loop
      PostQuit(static_cast<int>(m.wparam));
      break;
    }
    if (m.id == MsgPaint) {
      DispatchMsg(m);
    } else if (m.id == MsgTabletPacket) {
      TTabletPacket p;
      // Reads the single packet that the message names in wparam, not a batch as the trace run
      // does.
      if (!tablet || m.lparam != tabletContext || ReadTabletPacket(tabletContext, m.wparam, p) == 0) continue;
      cur.world = TPointF{static_cast<float>(p.x), static_cast<float>(p.y)};
      cur.lastMouse = WorldToScreen(cur.world);
      if (cur.lastMouse != cur.backOrigin) {
        ShowCursorPosition();
        if (pointCount == 0) DrawPageOriginCross();
        cur.backOrigin = cur.lastMouse;
        DrawPageOriginCross();
      }
      if ((p.buttons >> 16) == kTabletPressed && static_cast<int>(p.buttons & 0xFFFF) == front.setup.buttons[0])
        take();
    } else if (m.id == MsgMouseMove || m.id == MsgLButtonDown) {
      // A position from another window is in that window's coordinates, so it is converted through
      // the screen to the canvas.
      cur.lastMouse = m.win == canvas || canvas == 0 ? m.pos : ScreenToClient(canvas, m.screen);
      TrackCursor();
      // Taken after tracking, because take records cur.world.
      if (m.id == MsgLButtonDown) take();
    }
  }

  CloseTabletContext();
  tool = keptTool;
  return taken == 2 ? 2 : 0;
}

void TDocInp1::ShowDigitizerInfo() {
  TTabletInfo info;
  if (ReadTabletInfo(info) == 0) return;
  char text[512];
  // snprintf cuts a long device name to fit the buffer and still ends the text with a null.
  std::snprintf(text, sizeof text, "数字化仪名称：%s\nX方向：(%d, %d)  %d dot/%s\nY方向：(%d, %d)  %d dot/%s",
                info.name.c_str(), info.x.min, info.x.max, info.x.resolution, UnitName(info.x.unit), info.y.min,
                info.y.max, info.y.resolution, UnitName(info.y.unit));
  ShowMessageBox(text, "", BoxOk, BoxIconNone);
}
