// The serial digitizer's run (F7 with the serial option): packets from the port's reader
// become the world cursor, and their presses the buttons of trace input.
#include "io/commserial.h"
#include "io/tdocinp1.h"

#include "document/globals.h"
#include "document/tdat.h"
#include "platform/messages.h"

namespace {

bool IsArrowKey(const TMsg& m) {
  return m.id == MsgKeyDown && (m.wparam == KeyLeft || m.wparam == KeyUp || m.wparam == KeyRight || m.wparam == KeyDown);
}

}  // namespace

void TDocInp1::RunSerialDigitizer() {
  if (!HasDat()) return;
  const TDat& dat = Dat();
  const int format = dat.serial.format == 0 ? 0 : 1;
  CCommSerial link;
  if (!link.Open(CCommSerial::DeviceFromSettings(dat), CCommSerial::LineFromSettings(dat), format) ||
      !link.StartReader(canvas))
    return;

  // Trace input at the digitizer's own view: world (0, 0) at the lower left pixel, the fit
  // scale.
  const int32_t keptTool = tool;
  SetTool(1);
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

  // Counts to 0.01 mm; a resolution the settings cannot hold takes the format's own.
  const int32_t resolution = dat.serial.resolution > 0 ? dat.serial.resolution : (format == 0 ? 1000 : 1270);
  const float scale = 2540.0f / static_cast<float>(resolution);
  const float height = dat.serial.range < kInputAreaSizes.size() ? kInputAreaSizes[dat.serial.range].y : 0.0f;

  std::vector<TSerialPacket> packets;
  for (;;) {
    TMsg m;
    if (!PeekMsg(m, true)) continue;
    if ((m.id == MsgKeyDown && m.wparam == KeyF7) || m.id == MsgDeactivated) break;
    if (IsArrowKey(m) || m.id == MsgPaint) {
      DispatchMsg(m);
      continue;
    }
    if (m.id != MsgSerialPacket) continue;   // the rest of the interface does not react
    cur.presentCount = 0;
    link.PopPackets(packets);
    for (const TSerialPacket& p : packets) {
      const float y = static_cast<float>(p.y) * scale;
      cur.world = TPointF{static_cast<float>(p.x) * scale, format == 0 ? y : height - y};
      cur.lastMouse = WorldToScreen(cur.world);
      if ((p.buttons >> 16) == 2) TraceButton(static_cast<int>(p.buttons & 0xFFFF));
    }
    if (packets.empty() || cur.lastMouse == cur.backOrigin) continue;
    ShowCursorPosition();
    if (cur.presentCount == 0) DrawPageOriginCross();   // erases the old cross
    cur.backOrigin = cur.lastMouse;
    DrawPageOriginCross();
  }

  if (pointCount >= 1 && static_cast<std::size_t>(pointCount) < points.size()) {
    cur.world = points[static_cast<std::size_t>(pointCount)].Pt();
    TraceButton(front.setup.buttons[3]);
  } else {
    Present();
  }
  link.Close();
  SetTool(keptTool);
  RestoreSavedZoom();
  RedrawScene();
  Present();
}
