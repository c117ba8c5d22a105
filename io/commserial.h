// The serial digitizer's link CCommSerial: the port opened from the settings, a reader
// thread that cuts the byte stream into packets of the digitizer's data format and queues
// them, and a message to the canvas for every block read. The user-interface thread takes
// the packets with PopPackets; the queue is handed over under a lock. A full queue drops
// moves, never a press or a release.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/serialport.h"
#include "platform/types.h"

class TDat;

// Posted to the canvas when the reader has read a block (its own id, so that the tablet's
// packet message 0x7FF0 is never taken for it).
inline constexpr std::uint32_t MsgSerialPacket = 0x7FF1;

struct TSerialPacket {
  std::uint32_t buttons = 0;   // low half the button number, high half 2 pressed, 1 released
  std::int32_t x = 0;          // counts of the digitizer
  std::int32_t y = 0;
  // A press or a release; any other packet only moves the cursor.
  bool ChangesButtons() const { return (buttons >> 16) != 0; }
  friend bool operator==(const TSerialPacket&, const TSerialPacket&) = default;
};

// Cuts bytes into packets of 6 bytes (format 0) or 7 bytes (format 1). A packet starts at a
// byte with bit 7 set; bytes before a start byte are dropped and a start byte inside a
// packet starts a new one, so the decoder finds its step again after garbage.
class TPacketDecoder {
 public:
  explicit TPacketDecoder(int format) : format_(format == 0 ? 0 : 1) {}
  // Feeds bytes; each completed packet is appended to out.
  void Feed(const std::uint8_t* bytes, std::size_t count, std::vector<TSerialPacket>& out);
  int PacketLength() const { return format_ == 0 ? 6 : 7; }

 private:
  TSerialPacket Decode();
  int format_;
  std::array<std::uint8_t, 7> bytes_{};
  int index_ = -1;      // -1: waiting for a start byte
  std::uint32_t last_ = 0;
};

class CCommSerial {
 public:
  static constexpr std::size_t kRingSize = 100;
  static constexpr std::size_t kPopMax = 50;
  // A ring full of button changes still takes changes, up to this many entries: more come
  // only from a line sending noise, far faster than a hand presses.
  static constexpr std::size_t kChangeLimit = 10 * kRingSize;

  CCommSerial() = default;
  virtual ~CCommSerial();

  // The line from the settings: rate by the baud index, data bits 5 to 8 by their index,
  // the parity index as the port's parity code (0 none, 1 odd, 2 even, 3 mark, 4 space),
  // stop bits, no handshake.
  static TSerialLine LineFromSettings(const TDat& dat);
  // The device of the settings' port: the one the serial-port dialog chose (kept in the
  // profile), else /dev/ttyS0 to /dev/ttyS3 by the port index.
  static std::string DeviceFromSettings(const TDat& dat);

  // 1 when the port is open (already open: 1).
  int Open(const std::string& device, const TSerialLine& line, int format);
  // Starts the reader; every block read is decoded and MsgSerialPacket posted to window.
  int StartReader(TWinHandle window);
  void Close();
  bool IsConnected() const { return port_.IsOpen(); }

  // Takes up to 50 queued packets in arrival order; returns how many.
  std::size_t PopPackets(std::vector<TSerialPacket>& out);
  // The moves a full ring has dropped since the port was opened.
  std::size_t DroppedMoves();
  // The reader's receive step, public for tests: decode, queue, post.
  void OnReceive(const std::uint8_t* bytes, std::size_t count);

 private:
  TSerialPort port_;
  TWinHandle window_ = 0;
  std::mutex lock_;
  TPacketDecoder decoder_{1};
  // Queues a decoded packet (lock_ held). A change of buttons is never dropped for a move:
  // when the ring is full the oldest move in it gives its place to the new packet, and a
  // move finding no move to drop is dropped itself.
  void Queue(const TSerialPacket& p);
  std::deque<TSerialPacket> ring_;   // kRingSize entries, more only when all are changes
  std::size_t droppedMoves_ = 0;
};

// The profile key of the serial device the dialog chose.
inline constexpr const char* kSerialDeviceKey = "SerialDevice";
