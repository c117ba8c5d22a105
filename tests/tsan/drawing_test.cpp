// The front screen redrawn in bands on four threads, and the serial digitizer's link filling
// its ring on the reader's thread while the user-interface thread takes the packets, under
// ThreadSanitizer.
#include "tests/memory/alloc_limit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "document/tdocbase.h"
#include "io/commserial.h"
#include "platform/messages.h"
#include "tests/support/band_scene.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using namespace std::chrono_literals;

// The document's base layer alone: the painters without the tools.
class TSceneDoc final : public TDocBase {
 public:
  int DrawToolOverlay() override { return 0; }
  void InitStatus() override {}
  void OnDestroyView() override {}
};

// The scene redrawn on that many threads.
TBitmap RedrawnOn(TSceneDoc& doc, int threads) {
  SetRedrawThreads(threads);
  doc.RedrawScene();
  return doc.buffers.sceneBitmap;
}

// Four threads first, so that whatever the painters set up at their first use they set up
// on four threads at once; then one thread, then four again with the bands the first
// redraw's work gave.
TEST(RedrawBands, FourThreadsDrawTheOneThreadPixels) {
  TSceneDoc doc;
  BuildBandScene(doc);
  const int previous = SetRedrawThreads(0);
  const TBitmap first = RedrawnOn(doc, 4);
  const TBitmap one = RedrawnOn(doc, 1);
  const TColour colour = Dat().currentColour;
  EXPECT_EQ(FirstDifference(one, first), (TPointI{-1, -1}));
  EXPECT_EQ(FirstDifference(one, RedrawnOn(doc, 4)), (TPointI{-1, -1}));
  EXPECT_EQ(Dat().currentColour, colour);
  SetRedrawThreads(previous);
}

// Helper bands that run out of memory part way, one or several at once: the redraw joins
// every band and hands the failure on; the next redraw draws the pixels of one thread.
TEST(RedrawBands, FailingHelperBandsAreJoinedAndTheirFailureHandedOn) {
  TSceneDoc doc;
  BuildBandScene(doc);
  const int previous = SetRedrawThreads(0);
  const TBitmap one = RedrawnOn(doc, 1);
  SetRedrawThreads(4);
  // What the helper bands take together.
  alloc_limit::ArmOthers(1LL << 40);
  doc.RedrawScene();
  alloc_limit::Stop();
  const auto total = static_cast<long long>(alloc_limit::granted.load());
  ASSERT_GT(total, 0);
  for (long long budget : {0LL, total / 3, total * 2 / 3}) {
    alloc_limit::ArmOthers(budget);
    bool failed = false;
    try {
      doc.RedrawScene();
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    alloc_limit::Stop();
    EXPECT_TRUE(failed) << budget;
  }
  EXPECT_EQ(FirstDifference(one, RedrawnOn(doc, 4)), (TPointI{-1, -1}));
  SetRedrawThreads(previous);
}

// A format-0 packet: count x, button value v.
void AppendPacket(std::vector<uint8_t>& out, int x, int v) {
  const uint8_t p[] = {static_cast<uint8_t>(0x80 | (v << 2)), static_cast<uint8_t>((x >> 7) & 0x7F),
                       static_cast<uint8_t>(x & 0x7F), 0, 0, 0};
  out.insert(out.end(), p, p + sizeof p);
}

TEST(SerialLink, TheRingIsHandedOverWhileTheReaderFillsIt) {
  TPseudoTerminal pty;
  ASSERT_TRUE(pty.IsOpen());
  const int master = pty.Master();
  CCommSerial link;
  ASSERT_EQ(link.Open(pty.Device(), TSerialLine{}, 0), 1);
  ASSERT_EQ(link.StartReader(0), 1);
  // Bursts of moves, each ending in a press and a release of the point button.
  std::vector<uint8_t> stream;
  for (int burst = 0; burst < 20; ++burst) {
    for (int i = 0; i < 120; ++i) AppendPacket(stream, i, 0);
    AppendPacket(stream, 1000 + burst, 1);
    AppendPacket(stream, 1000 + burst, 0);
  }
  std::thread writer([&] {
    for (std::size_t at = 0; at < stream.size(); at += 600) {
      const std::size_t n = std::min<std::size_t>(600, stream.size() - at);
      ASSERT_EQ(::write(master, stream.data() + at, n), static_cast<ssize_t>(n));
      std::this_thread::sleep_for(1ms);
    }
  });
  std::vector<TSerialPacket> presses, part;
  for (int waited = 0; presses.size() < 20 && waited < 2000; ++waited) {
    link.PopPackets(part);
    for (const TSerialPacket& p : part)
      if (p.buttons == 0x20001) presses.push_back(p);
    if (part.empty()) std::this_thread::sleep_for(1ms);
  }
  writer.join();
  link.Close();
  pty.Close();
  RemovePendingFor(0);
  ASSERT_EQ(presses.size(), 20u) << "every press arrives";
  for (int burst = 0; burst < 20; ++burst) EXPECT_EQ(presses[static_cast<std::size_t>(burst)].x, 1000 + burst);
}

}  // namespace
