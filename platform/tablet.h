// The tablet digitizer: a pen or puck on a drawing tablet, read through the window system's
// tablet events. While a context is open on a window, the tablet's events on that window
// become packets in 0.01 mm from the tablet's lower left corner (y up), each announced by
// MsgTabletPacket to the window (wparam the packet's serial, lparam the context); the pen
// then moves no mouse there. Without an open context the pen works as a mouse.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

// One axis of the tablet: counts from min to max, counts per unit (1 inch, 2 centimetre).
struct TTabletAxis {
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t resolution = 0;
  int unit = 0;
};

struct TTabletInfo {
  std::string name;
  TTabletAxis x;
  TTabletAxis y;
};

// Button word: the button number in the low half, the change in the high half (2 pressed,
// 1 released, 0 a move).
struct TTabletPacket {
  std::uint32_t buttons = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};
inline constexpr std::uint32_t kTabletPressed = 2;
inline constexpr std::uint32_t kTabletReleased = 1;

// 1 when the window system knows a tablet whose size can be read; info then holds its
// name and axes.
int TabletPresent();
int ReadTabletInfo(TTabletInfo& info);

// The output extent of an axis in 0.01 mm: counts × 2540 / resolution for inches, × 1000 /
// resolution otherwise; 0 for an axis without a resolution.
std::int32_t TabletOutputExtent(const TTabletAxis& axis);

// Opens the context on the window; its id (above 0), or 0 without a tablet. One context is
// open at a time: opening closes the one before.
int OpenTabletContext(TWinHandle win);
void CloseTabletContext(int context);
// Takes up to max packets of the context out of its queue, oldest first; the count.
int ReadTabletPackets(int context, TTabletPacket* out, int max);
// Takes the packet with that serial (and drops those before it); 1 when it was there.
int ReadTabletPacket(int context, std::uint64_t serial, TTabletPacket& out);

// For tests: the tablet the window system would report (null: the machine's own), and a
// packet queued as the window's tablet event would queue it.
void SetTabletForTesting(const TTabletInfo* info);
int QueueTabletPacket(const TTabletPacket& packet);
