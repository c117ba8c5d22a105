// The serial digitizer's run (F7 with the serial option): packets from the port's reader
// become the world cursor, and their presses the buttons of trace input.
#include "io/commserial.h"
#include "io/tdocinp1.h"

#include "document/globals.h"
#include "document/tdat.h"
#include "platform/messages.h"

void TDocInp1::RunSerialDigitizer() {
  if (!HasDat()) return;
  const TDat& dat = Dat();
  const int format = dat.serial.format == 0 ? 0 : 1;
  CCommSerial link;
  if (!link.Open(CCommSerial::DeviceFromSettings(dat), CCommSerial::LineFromSettings(dat), format) ||
      !link.StartReader(canvas))
    return;

  // Counts to 0.01 mm; a resolution the settings cannot hold takes the format's own.
  const int32_t resolution = dat.serial.resolution > 0 ? dat.serial.resolution : (format == 0 ? 1000 : 1270);
  const float scale = 2540.0f / static_cast<float>(resolution);
  const float height = dat.serial.range < kInputAreaSizes.size() ? kInputAreaSizes[dat.serial.range].y : 0.0f;

  std::vector<TSerialPacket> packets;
  RunDigitizerLoop([&](const TMsg& m, std::vector<TDigitizerPacket>& out) {
    if (m.id != MsgSerialPacket) return false;
    link.PopPackets(packets);
    for (const TSerialPacket& p : packets) {
      const float y = static_cast<float>(p.y) * scale;
      out.push_back({p.buttons, TPointF{static_cast<float>(p.x) * scale, format == 0 ? y : height - y}});
    }
    return true;
  });
  link.Close();
}
