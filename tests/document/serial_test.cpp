// The serial digitizer: the two decoders on byte tables, the link reading a pseudo-terminal
// on its own thread, and the F7 run tracing from it.
#include "io/commserial.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "tests/document/shell_recorder.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/pseudo_terminal.h"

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
  TPseudoTerminal pty;
  ASSERT_TRUE(pty.IsOpen());
  const int master = pty.Master();
  const std::string device = pty.Device();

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
  pty.Close();
}

// A format-0 packet: count x, button value v (0 none).
std::vector<std::uint8_t> Packet6(int x, int v) {
  return {static_cast<std::uint8_t>(0x80 | (v << 2)), static_cast<std::uint8_t>((x >> 7) & 0x7F),
          static_cast<std::uint8_t>(x & 0x7F), 0, 0, 0};
}

std::vector<TSerialPacket> PopAll(CCommSerial& link) {
  std::vector<TSerialPacket> all, part;
  while (link.PopPackets(part) > 0) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void DropPosts() {
  TMsg m;
  while (PeekMsg(m, false)) {
  }
}

TEST(SerialLink, ABurstIntoAFullRingDropsMovesAndKeepsThePressAndRelease) {
  StartPlatform();
  TPseudoTerminal pty;
  ASSERT_TRUE(pty.IsOpen());
  const int master = pty.Master();
  CCommSerial link;
  ASSERT_EQ(link.Open(pty.Device(), TSerialLine{}, 0), 1);
  ASSERT_EQ(link.StartReader(0), 1);
  // 300 moves, then the point is pressed and let go, while nobody takes packets.
  std::vector<std::uint8_t> burst;
  for (int i = 0; i < 300; ++i) for (std::uint8_t b : Packet6(i, 0)) burst.push_back(b);
  for (std::uint8_t b : Packet6(300, 1)) burst.push_back(b);
  for (std::uint8_t b : Packet6(300, 0)) burst.push_back(b);
  ASSERT_EQ(write(master, burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
  for (int waited = 0; link.DroppedMoves() < 202 && waited < 1000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  link.Close();
  pty.Close();

  const std::vector<TSerialPacket> got = PopAll(link);
  ASSERT_EQ(got.size(), CCommSerial::kRingSize);
  EXPECT_EQ(link.DroppedMoves(), 202u) << "the oldest moves made room";
  EXPECT_EQ(got.front().x, 202);
  EXPECT_EQ(got[97].x, 299);
  EXPECT_EQ(got[98], (TSerialPacket{0x20001, 300, 0})) << "the press is kept";
  EXPECT_EQ(got[99], (TSerialPacket{0x10000, 300, 0})) << "and its release";
  DropPosts();
}

TEST(SerialLink, AFullRingNeverDropsAChangeOfButtons) {
  struct TRingCase {
    const char* name;
    int moves;               // plain moves first
    int changes;             // then presses and releases in turn
    int movesAfter;          // then moves again
    std::size_t kept;
    std::size_t dropped;
    int firstX;              // of the first packet kept
  };
  const TRingCase cases[] = {
      {"moves only: the newest hundred", 120, 0, 0, 100, 20, 20},
      {"changes push out the oldest moves", 99, 5, 0, 100, 4, 4},
      {"a ring full of changes takes more and drops the moves", 0, 150, 3, 150, 3, 0},
      {"but not without bound", 0, 1100, 0, CCommSerial::kChangeLimit, 0, 0},
  };
  for (const TRingCase& c : cases) {
    CCommSerial link;
    link.Open("/nonexistent", TSerialLine{}, 0);  // refused: the decoder is still set up
    std::vector<std::uint8_t> stream;
    int x = 0;
    for (int i = 0; i < c.moves; ++i) for (std::uint8_t b : Packet6(x++, 0)) stream.push_back(b);
    for (int i = 0; i < c.changes; ++i) for (std::uint8_t b : Packet6(x++ % 16384, i % 2 == 0 ? 1 : 0)) stream.push_back(b);
    const int value = c.changes % 2;  // the buttons as the changes left them
    for (int i = 0; i < c.movesAfter; ++i) for (std::uint8_t b : Packet6(x++, value)) stream.push_back(b);
    link.OnReceive(stream.data(), stream.size());
    const std::vector<TSerialPacket> got = PopAll(link);
    EXPECT_EQ(got.size(), c.kept) << c.name;
    EXPECT_EQ(link.DroppedMoves(), c.dropped) << c.name;
    ASSERT_FALSE(got.empty()) << c.name;
    EXPECT_EQ(got.front().x, c.firstX) << c.name;
    std::size_t changes = 0;
    for (const TSerialPacket& p : got) changes += p.ChangesButtons() ? 1 : 0;
    EXPECT_EQ(changes, std::min<std::size_t>(static_cast<std::size_t>(c.changes), CCommSerial::kChangeLimit)) << c.name;
  }
  DropPosts();
}

}  // namespace

// ---- the F7 run with a serial digitizer on a pseudo-terminal ----

namespace {

// Writes the digitizer's bytes once, then waits (on the user-interface thread, where it is
// asked for input) until the run has taken what the test needs, and presses F7.
class TDigitizerScript : public TMessageSource {
 public:
  TDigitizerScript(int master, std::vector<std::uint8_t> bytes, std::function<bool()> done, TWinHandle canvas)
      : master_(master), bytes_(std::move(bytes)), done_(std::move(done)), canvas_(canvas),
        previous_(SetMessageSource(this)), start_(std::chrono::steady_clock::now()) {}
  ~TDigitizerScript() override { SetMessageSource(previous_); }
  int Produce() override {
    if (!written_) {
      written_ = write(master_, bytes_.data(), bytes_.size()) == static_cast<ssize_t>(bytes_.size());
      return 0;
    }
    // A generous bound only for a run that never gets its packets: the test then fails.
    const bool late = std::chrono::steady_clock::now() - start_ > std::chrono::seconds(30);
    if (!pressed_ && (done_() || late)) {
      TMsg f7;
      f7.win = canvas_;
      f7.id = MsgKeyDown;
      f7.wparam = KeyF7;
      PostRecord(f7);
      pressed_ = true;
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
  }

 private:
  int master_;
  std::vector<std::uint8_t> bytes_;
  std::function<bool()> done_;
  TWinHandle canvas_;
  TMessageSource* previous_;
  std::chrono::steady_clock::time_point start_;
  bool written_ = false;
  bool pressed_ = false;
};

// A format-1 packet: counts x and y, button value v (0 none, 1 the first button).
std::vector<std::uint8_t> Packet7(int x, int y, int v) {
  return {static_cast<std::uint8_t>(0x80 | ((x >> 14) & 3)), static_cast<std::uint8_t>((x >> 7) & 0x7F),
          static_cast<std::uint8_t>(x & 0x7F), static_cast<std::uint8_t>((v << 3) | ((y >> 14) & 3)),
          static_cast<std::uint8_t>((y >> 7) & 0x7F), static_cast<std::uint8_t>(y & 0x7F), 0};
}

class TSerialCanvas : public TWindow {};

TEST(SerialRun, TracesAnOutlineFromThePortAndClosesItAtF7) {
  StartPlatform();
  const TResourceSet* previousResources = SetResources(&QolmResources());
  TShellRecorder shell;
  TToneRecorder tones;
  TTempProgramFolder folder;
  TSerialCanvas canvas;
  ASSERT_TRUE(CreateCanvas(canvas, "serial-canvas", 800, 600));
  {
    TDocApp doc;
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
    SetRoundView(doc, 600);
    doc.front.setup.buttons = {0, 1, 2, 3, 4};   // point, back, finish, close, special
    Dat().inputKind = 1;
    Dat().snapModes = 0;
    TPseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    const int master = pty.Master();
    WriteProfileString("Settings", kSerialDeviceKey, pty.Device());
    Dat().serial.format = 1;      // y counted down from the A3 height
    Dat().serial.resolution = 1270;
    Dat().serial.range = 0;
    const int toolBefore = doc.tool;

    // Three presses of the point button with a release and a plain move between them, and
    // a garbage byte that the decoder steps over.
    std::vector<std::uint8_t> bytes = {0x33};
    for (auto [x, y] : {std::pair{1000, 1000}, std::pair{3000, 1000}, std::pair{3000, 3000}}) {
      for (std::uint8_t b : Packet7(x, y, 1)) bytes.push_back(b);
      for (std::uint8_t b : Packet7(x, y, 0)) bytes.push_back(b);
      for (std::uint8_t b : Packet7(x + 5, y + 5, 0)) bytes.push_back(b);
    }
    TDigitizerScript script(master, bytes, [&] { return doc.pointCount >= 3; }, canvas.Handle());
    doc.RunSerialDigitizer();
    pty.Close();

    ASSERT_NE(doc.pattern.first.next, nullptr) << "the close code made a part of the outline";
    const TPart& part = *doc.pattern.first.next;
    ASSERT_NE(part.outlineLines, nullptr);
    EXPECT_EQ(ControlPoints(*part.outlineLines).front(), (TPointF{2000, 30480 - 2000}));
    EXPECT_EQ(doc.pointCount, 0);
    EXPECT_EQ(doc.tool, toolBefore) << "the tool comes back";
    EXPECT_FLOAT_EQ(doc.view.scale, 0.1f) << "and the view";
    doc.DestroyView();
  }
  DrainMessages();
  SetResources(previousResources);
}

}  // namespace
