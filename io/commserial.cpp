/*
 * Turns the byte stream of a serial pointing device into position and button packets and hands
 * them from the port's receive callback to a window. Received bytes pass through the decoder into
 * a ring guarded by lock_; a posted message then tells the window to collect them with PopPackets.
 * Open must succeed before StartReader, which sets the window the callback posts to.
 */
#include "io/commserial.h"

#include <algorithm>

#include "document/tdat.h"
#include "platform/messages.h"
#include "platform/system.h"

void TPacketDecoder::Feed(const std::uint8_t* bytes, std::size_t count, std::vector<TSerialPacket>& out) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t b = bytes[i];
    // A set high bit starts a packet, even in the middle of another, so the decoder regains step
    // after lost bytes.
    if ((b & 0x80) != 0) {
      bytes_[0] = b;
      index_ = 1;
    } else if (index_ > 0) {
      bytes_[static_cast<std::size_t>(index_++)] = b;
    } else {
      continue;   // no packet started: out of step
    }
    if (index_ == PacketLength()) {
      out.push_back(Decode());
      index_ = -1;
    }
  }
}

TSerialPacket TPacketDecoder::Decode() {
  const std::array<std::uint8_t, 7>& b = bytes_;
  TSerialPacket p;
  // Two high bits and two groups of seven give 0 to 65535: bytes 0x81, 2, 3 make 16384 + 256 + 3 =
  // 16643.
  p.x = (b[0] & 3) * 16384 + (b[1] & 0x7F) * 128 + (b[2] & 0x7F);
  p.y = (b[3] & 3) * 16384 + (b[4] & 0x7F) * 128 + (b[5] & 0x7F);
  if (format_ == 0) {
    const std::uint32_t v = (b[0] >> 2) & 0x1F;
    if (v == last_) {
      p.buttons = v & 0xF;
    } else {
      last_ = v;
      p.buttons = v > 0 ? 0x20000 + (v & 0xF) : 0x10000;
    }
  } else {
    const std::uint32_t v = (b[3] >> 3) & 0xF;
    if (v == last_) {
      p.buttons = v > 0 ? v - 1 : 0;
    } else {
      last_ = v;
      // The field is one-based here: 3 gives 0x20002 when it first appears and plain 2 while it
      // repeats.
      p.buttons = v > 0 ? 0x20000 + v - 1 : 0;
    }
  }
  return p;
}

CCommSerial::~CCommSerial() { Close(); }

TSerialLine CCommSerial::LineFromSettings(const TDat& dat) {
  static constexpr int kDataBits[] = {5, 6, 7, 8};
  static constexpr int kStopBits[] = {0, 1, 2};
  const TSerialSettings& s = dat.serial;
  TSerialLine line;
  line.baud = kBaudRates[s.baud < kBaudRates.size() ? s.baud : 6];
  line.dataBits = kDataBits[s.dataBits < 4 ? s.dataBits : 3];
  line.parity = s.parity < kParityCount ? s.parity : 0;
  line.stopBits = kStopBits[s.stopBits < 3 ? s.stopBits : 0];
  line.flow = 0;
  return line;
}

std::string CCommSerial::DeviceFromSettings(const TDat& dat) {
  const std::string chosen = ProfileString("Settings", kSerialDeviceKey, "");
  if (!chosen.empty()) return chosen;
  return "/dev/ttyS" + std::to_string(dat.serial.port < kSerialPortCount ? dat.serial.port : 0);
}

int CCommSerial::Open(const std::string& device, const TSerialLine& line, int format) {
  // An open port keeps its device, line and format; the new arguments are ignored.
  if (port_.IsOpen()) return 1;
  {
    std::lock_guard<std::mutex> g(lock_);
    ring_.clear();
    droppedMoves_ = 0;
    decoder_ = TPacketDecoder(format);
  }
  return port_.Open(device, line);
}

int CCommSerial::StartReader(TWinHandle window) {
  if (!port_.IsOpen()) return 0;
  window_ = window;
  return port_.StartReader([this](const std::uint8_t* bytes, std::size_t count) { OnReceive(bytes, count); });
}

void CCommSerial::Close() { port_.Close(); }

void CCommSerial::OnReceive(const std::uint8_t* bytes, std::size_t count) {
  std::vector<TSerialPacket> packets;
  {
    std::lock_guard<std::mutex> g(lock_);
    decoder_.Feed(bytes, count, packets);
    for (const TSerialPacket& p : packets) Queue(p);
  }
  // Posted after the lock is released, so the window's PopPackets need not wait for this call.
  PostMsg(window_, MsgSerialPacket);
}

// Expects lock_ to be held. A full ring gives up its oldest packet without a button change; if it
// has none, a new change may still grow the ring up to kChangeLimit.
void CCommSerial::Queue(const TSerialPacket& p) {
  if (ring_.size() >= kRingSize) {
    const auto move = std::find_if(ring_.begin(), ring_.end(), [](const TSerialPacket& q) { return !q.ChangesButtons(); });
    if (move != ring_.end()) {
      ring_.erase(move);
      ++droppedMoves_;
    } else if (!p.ChangesButtons() || ring_.size() >= kChangeLimit) {
      if (!p.ChangesButtons()) ++droppedMoves_;
      return;
    }
  }
  ring_.push_back(p);
}

std::size_t CCommSerial::DroppedMoves() {
  std::lock_guard<std::mutex> g(lock_);
  return droppedMoves_;
}

std::size_t CCommSerial::PopPackets(std::vector<TSerialPacket>& out) {
  out.clear();
  std::lock_guard<std::mutex> g(lock_);
  // Packets beyond kPopMax stay queued, in order, for the next call.
  while (!ring_.empty() && out.size() < kPopMax) {
    out.push_back(ring_.front());
    ring_.pop_front();
  }
  return out.size();
}
