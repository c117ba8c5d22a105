// The serial digitizer's packets: the two decoders on byte tables, and the link reading a
// pseudo-terminal on its own thread.
#include "io/commserial.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/messages.h"
#include "platform/system.h"

namespace {

std::vector<TSerialPacket> Decode(int format, std::vector<std::uint8_t> bytes) {
  TPacketDecoder d(format);
  std::vector<TSerialPacket> out;
  d.Feed(bytes.data(), bytes.size(), out);
  return out;
}

TEST(SerialDecoder, CoordinatesAndButtonsOfBothFormats) {
  // Format 0: button value 1 pressed, then held (no change), then released.
  const std::vector<std::uint8_t> p0 = {0x84, 0x01, 0x02, 0x01, 0x03, 0x04};
  std::vector<std::uint8_t> stream = p0;
  stream.insert(stream.end(), p0.begin(), p0.end());
  stream.insert(stream.end(), {0x80, 0x01, 0x02, 0x01, 0x03, 0x04});
  EXPECT_EQ(Decode(0, stream), (std::vector<TSerialPacket>{{0x20001, 130, 16772}, {1, 130, 16772}, {0x10000, 130, 16772}}));

  // Format 1: the fourth byte carries the button; 0x09 is value 1, button number 0 pressed.
  EXPECT_EQ(Decode(1, {0x80, 0x00, 0x05, 0x09, 0x00, 0x06, 0x00}), (std::vector<TSerialPacket>{{0x20000, 5, 16390}}));
  EXPECT_EQ(Decode(1, {0x80, 0, 5, 0x09, 0, 6, 0, 0x80, 0, 5, 0x01, 0, 6, 0}),
            (std::vector<TSerialPacket>{{0x20000, 5, 16390}, {0, 5, 16390}}))
      << "letting go carries no press";
}

TEST(SerialDecoder, FindsItsStepAgainAfterGarbage) {
  // Bytes before a start byte are dropped; a start byte inside a packet starts a new one.
  EXPECT_EQ(Decode(0, {0x01, 0x02, 0x84, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x07}),
            (std::vector<TSerialPacket>{{0, 0, 7}}));
  EXPECT_TRUE(Decode(0, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05}).empty()) << "no start byte, no phantom point";
}

TEST(SerialLink, ReadsAPseudoTerminalAndStopsMidStream) {
  StartPlatform();
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string device = ptsname(master);

  CCommSerial link;
  TSerialLine line;
  line.baud = 9600;
  ASSERT_EQ(link.Open(device, line, 0), 1);
  ASSERT_EQ(link.StartReader(0), 1);
  EXPECT_EQ(link.Open(device, line, 0), 1) << "already open";

  // Seven packets in pieces, with garbage before the first.
  std::vector<std::uint8_t> stream = {0x11, 0x22};
  for (int i = 0; i < 7; ++i) stream.insert(stream.end(), {0x84, 0x01, static_cast<std::uint8_t>(i), 0x01, 0x03, 0x04});
  ASSERT_EQ(write(master, stream.data(), 5), 5);
  ASSERT_EQ(write(master, stream.data() + 5, stream.size() - 5), static_cast<ssize_t>(stream.size() - 5));

  std::vector<TSerialPacket> got, part;
  for (int waited = 0; got.size() < 7 && waited < 500; ++waited) {
    link.PopPackets(part);
    got.insert(got.end(), part.begin(), part.end());
    if (got.size() < 7) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0], (TSerialPacket{0x20001, 128, 16772}));
  EXPECT_EQ(got[6], (TSerialPacket{1, 134, 16772}));
  EXPECT_GT(PendingCount(), 0) << "each block read posts the packet message";
  TMsg m;
  while (PeekMsg(m, false)) EXPECT_EQ(m.id, MsgSerialPacket);

  // Half a packet is on its way when the link closes: the reader stops at once.
  ASSERT_EQ(write(master, stream.data() + 2, 3), 3);
  link.Close();
  EXPECT_FALSE(link.IsConnected());
  close(master);
}

TEST(SerialLink, AFullRingKeepsItsNewestPlaceForTheNewestPacket) {
  CCommSerial link;
  std::vector<std::uint8_t> stream;
  for (int i = 0; i < 120; ++i) stream.insert(stream.end(), {0x80, 0x00, static_cast<std::uint8_t>(i), 0x00, 0x00, 0x00});
  link.Open("/nonexistent", TSerialLine{}, 0);   // refused: the decoder is still set up
  link.OnReceive(stream.data(), stream.size());
  std::vector<TSerialPacket> out;
  EXPECT_EQ(link.PopPackets(out), 50u);
  EXPECT_EQ(out.front().x, 0);
  std::size_t total = 50;
  TSerialPacket last;
  while (link.PopPackets(out) > 0) {
    total += out.size();
    last = out.back();
  }
  EXPECT_EQ(total, CCommSerial::kRingSize);
  EXPECT_EQ(last.x, 119);
  TMsg m;
  while (PeekMsg(m, false)) {
  }
}

}  // namespace
