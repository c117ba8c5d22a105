// The cut command and the output thread: the cutter stream that reaches a FIFO standing in
// for the cutting table, the stop, the refusals and the stream's own rules.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "output/tdocplot.h"
#include "platform/feedback.h"
#include "platform/system.h"
#include "tests/document/tool_fixture.h"

namespace {

// One path as the cutter reads it.
struct TDecodedPath {
  std::vector<TPointF> points;
  int tool = -1;
};

// What a cutter makes of the stream; ok is false when it does not follow the format.
struct TDecoded {
  bool ok = false;
  std::vector<TDecodedPath> paths;
  std::string tail;   // the park command
};

TDecoded Decode(const std::vector<uint8_t>& b) {
  TDecoded d;
  if (b.size() < 7 || b[0] != 0x03 || std::memcmp(&b[1], "INZZ", 4) != 0) return d;
  std::size_t at = 5;
  auto u16 = [&](std::size_t i) { return static_cast<std::size_t>(b[i] | (b[i + 1] << 8)); };
  for (;;) {
    if (at + 2 > b.size()) return d;
    const std::size_t n = u16(at);
    at += 2;
    if (n == 0) break;
    if (at + 8 * n > b.size()) return d;
    TDecodedPath p;
    for (std::size_t i = 0; i < n; ++i, at += 8) {
      TPointF q;
      std::memcpy(&q.x, &b[at], 4);
      std::memcpy(&q.y, &b[at + 4], 4);
      p.points.push_back(q);
    }
    d.paths.push_back(std::move(p));
  }
  if (at + d.paths.size() > b.size()) return d;
  for (TDecodedPath& p : d.paths) p.tool = b[at++];
  d.tail.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
  d.ok = true;
  return d;
}

// A FIFO in the temporary program folder with a reader on the test's side. The test holds
// a writer of its own until the output has ended, so that the reader sees the end of the
// stream only when both are gone.
class TFifoCutter {
 public:
  explicit TFifoCutter(const std::string& path, bool read = true) : path_(path) {
    ::mkfifo(path.c_str(), 0600);
    readFd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    holdFd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    const int flags = ::fcntl(readFd_, F_GETFL);
    ::fcntl(readFd_, F_SETFL, flags & ~O_NONBLOCK);
    if (read) reader_ = std::thread([this] {
        uint8_t buf[4096];
        ssize_t n;
        while ((n = ::read(readFd_, buf, sizeof buf)) > 0) bytes_.insert(bytes_.end(), buf, buf + n);
      });
  }
  ~TFifoCutter() {
    Release();
    if (reader_.joinable()) reader_.join();
    if (readFd_ >= 0) ::close(readFd_);
    ::unlink(path_.c_str());
  }
  // The output has ended: lets the reader reach the end and returns what it read.
  const std::vector<uint8_t>& Received() {
    Release();
    if (reader_.joinable()) reader_.join();
    return bytes_;
  }
  void Release() {
    if (holdFd_ >= 0) ::close(holdFd_);
    holdFd_ = -1;
  }
  // The cutter goes away (only without the reader thread).
  void Unplug() {
    Release();
    if (readFd_ >= 0) ::close(readFd_);
    readFd_ = -1;
  }

 private:
  std::string path_;
  int readFd_ = -1;
  int holdFd_ = -1;
  std::thread reader_;
  std::vector<uint8_t> bytes_;
};

// Makes the modifier keys those of the current message.
void HoldKeys(uint32_t keys) {
  TMsg msg{};
  msg.id = MsgNone;
  msg.keyState = keys;
  DispatchMsg(msg);
}

class CutterOutput : public TCanvasDocTest {
 protected:
  CutterOutput() : TCanvasDocTest("CutterOutputCanvas") {}

  void SetUp() override {
    TCanvasDocTest::SetUp();
    doc.cur.backScreen = 1;
    doc.cur.currentPage = 0;
    PLTC& page = Page();
    page.cut.Reset();
    page.cut.flags |= kCutDirect;
    page.cut.portIndex = 1;
    WriteProfileString("Ports", "LPT1", Fifo());
    WriteProfileString("Ports", "LPT2", folder.File("lpt2"));
    HoldKeys(0);
  }
  void TearDown() override {
    // No worker may outlive its test.
    WaitIdle();
    TCanvasDocTest::TearDown();
  }

  PLTC& Page() { return doc.pages[0]; }
  std::string Fifo() const { return folder.File("lpt1"); }

  TOutNode* Add(uint32_t toolType, uint32_t tool, std::vector<TPointF> pts, int32_t item = 1) {
    TOutNode*& head = Page().paths;
    TOutNode** at = &head;
    while (*at != nullptr) at = &(*at)->next;
    *at = new TOutNode;
    (*at)->points = std::move(pts);
    (*at)->flags = (toolType << kOutToolTypeShift) | (tool << kOutToolNumberShift) | 1u;
    (*at)->itemId = item;
    return *at;
  }

  // Hands the worker's messages to the document until the page is idle; false when it is
  // still running after ten seconds.
  bool WaitIdle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (doc.OutputWorkerAlive(0) || doc.OutputWorkerAlive(1)) {
      TMsg m;
      if (PendingCount() > 0 && PeekMsg(m, false)) {
        if (doc.OnOutputMessage(m) == 0) DispatchMsg(m);
        continue;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : host.boxes) out.push_back(b.text);
    return out;
  }

  TTempProgramFolder folder;
};

TEST_F(CutterOutput, AltPSendsPenAndKnifePathsToTheFifoAndClearsTheMarks) {
  Add(kToolTypeFullCut, 3, {{1000, 1000}, {5000, 1000}, {5000, 4000}, {1000, 1000}});
  Add(kToolTypePen, 1, {{2000, 2000}, {3000, 2500}});
  Add(kToolTypeFullCut, 3, {{-100, 0}, {100, 100}});   // off the sheet: not sent
  Add(kToolTypeNone, 0, {{10, 10}, {20, 20}});          // no tool: not sent
  TFifoCutter cutter(Fifo());
  HoldKeys(KeyStateAlt);
  doc.OnCut();
  ASSERT_TRUE(doc.pages[0].outputRunning);
  ASSERT_TRUE(WaitIdle());
  const TDecoded d = Decode(cutter.Received());
  ASSERT_TRUE(d.ok);
  // Whatever the order the page was put in, the stream follows it.
  std::vector<TDecodedPath> expected;
  for (const TOutNode* n = Page().paths; n != nullptr; n = n->next) {
    if (n->ToolType() == kToolTypeNone || n->points[0].x < 0) continue;
    expected.push_back({n->points, static_cast<int>((n->flags >> kOutToolNumberShift) & 0xF)});
    EXPECT_EQ(n->flags & (kOutSend | kOutSkip), 0u);
  }
  ASSERT_EQ(d.paths.size(), 2u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(d.paths[i].tool, expected[i].tool);
    ASSERT_EQ(d.paths[i].points.size(), expected[i].points.size());
    for (std::size_t k = 0; k < expected[i].points.size(); ++k) ExpectNear(d.paths[i].points[k], expected[i].points[k], 0);
  }
  // Stop position 0: the right end of the sheet's bottom edge, in 0.025 mm.
  const TPointF sheet = Page().cut.SheetSize();
  char park[96];
  std::snprintf(park, sizeof park, "PU%.5f,%.5fZE", sheet.x / 2.5, 0.0);
  EXPECT_EQ(d.tail, park);
  EXPECT_EQ(Page().outputRunning, 0);
  EXPECT_TRUE(host.boxes.empty());
  ASSERT_FALSE(shell.Pane(3).empty());
  EXPECT_EQ(shell.Pane(3).back(), "输出完成");
}

TEST_F(CutterOutput, TheMenuSendsKnivesOnlyShiftPensOnlyAndLpt2WithoutParkEndsOnZE) {
  struct Row {
    const char* name;
    uint32_t keys;
    uint32_t sentType;
  } rows[] = {{"menu", 0, kToolTypeFullCut}, {"shift", KeyStateShift, kToolTypePen},
              {"shift+alt", KeyStateShift | KeyStateAlt, kToolTypePen}};
  Page().cut.portIndex = 2;
  Page().cut.stopPosition = 5;
  Add(kToolTypeFullCut, 5, {{1000, 1000}, {2000, 1000}});
  Add(kToolTypePen, 2, {{3000, 3000}, {3500, 3500}});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TFifoCutter cutter(folder.File("lpt2"));
    HoldKeys(r.keys);
    doc.OnCut();
    ASSERT_TRUE(WaitIdle());
    const TDecoded d = Decode(cutter.Received());
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.paths.size(), 1u);
    EXPECT_EQ(d.paths[0].tool, r.sentType == kToolTypePen ? 2 : 5);
    EXPECT_EQ(d.tail, "ZE");
  }
}

TEST_F(CutterOutput, AStopMidOutputEndsTheWorkerAndSaysSo) {
  // Far more than a pipe holds, to a cutter that reads nothing: the worker has to wait.
  std::vector<TPointF> many;
  for (int i = 0; i < 30000; ++i) many.push_back({1000.0f + static_cast<float>(i % 100), 1000});
  Add(kToolTypeFullCut, 3, many);
  TFifoCutter cutter(Fifo(), false);
  doc.OnCut();
  ASSERT_EQ(Page().outputRunning, 1);
  // The pipe fills up and the worker waits at its next write.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  host.AnswerMessageBox(kIdNo);
  EXPECT_EQ(doc.StopOutputKey(KeyEscape), 1) << "Esc asks to stop a running output";
  host.AnswerMessageBox(kIdYes);
  host.AnswerMessageBox(kIdOk);
  EXPECT_EQ(doc.StopOutputThread(0), 0);
  ASSERT_TRUE(WaitIdle()) << "the worker did not end after the stop";
  EXPECT_EQ(Page().outputRunning, 0);
  EXPECT_EQ(Page().paths->flags & (kOutSend | kOutSkip), 0u);
  const std::vector<std::string> texts = BoxTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "正在绘出样片，是否终止该线程？");   // Esc, answered No
  EXPECT_EQ(texts[1], "正在绘出样片，是否终止该线程？");
  EXPECT_EQ(texts[2], "输出已终止，切割台只收到了部分样板！");
  // An idle page lets Esc pass on.
  EXPECT_EQ(doc.StopOutputThread(0), 1);
}

TEST_F(CutterOutput, ACutterThatGoesAwayMidStreamIsReportedAsAFailedWrite) {
  std::vector<TPointF> many(30000, TPointF{1000, 1000});
  Add(kToolTypeFullCut, 3, many);
  TFifoCutter cutter(Fifo(), false);
  doc.OnCut();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  cutter.Unplug();
  host.AnswerMessageBox(kIdOk);
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "端口写入出错，样板没有全部输出！");
  EXPECT_EQ(shell.Pane(3).back(), "输出失败");
  EXPECT_EQ(Page().paths->flags & (kOutSend | kOutSkip), 0u);
}

TEST_F(CutterOutput, RefusalsAndAPortThatCannotBeOpened) {
  Add(kToolTypeFullCut, 3, {{1000, 1000}, {2000, 1000}});
  for (int i = 0; i < 3; ++i) host.AnswerMessageBox(kIdOk);
  // Not direct output.
  Page().cut.flags &= ~kCutDirect;
  doc.OnCut();
  // The front screen refuses softly.
  doc.cur.backScreen = 0;
  doc.OnCut();
  EXPECT_EQ(Tones(80), 1);
  doc.cur.backScreen = 1;
  Page().cut.flags |= kCutDirect;
  // Port word 0 names no port: nothing after the blank.
  Page().cut.portIndex = 0;
  doc.OnCut();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Page().paths->flags & (kOutSend | kOutSkip), 0u);
  // A port with nothing behind it (no FIFO, no device).
  Page().cut.portIndex = 2;
  doc.OnCut();
  ASSERT_TRUE(WaitIdle());
  const std::vector<std::string> texts = BoxTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "请在[设备]栏选择直接输出!");
  EXPECT_EQ(host.boxes[0].caption, "警告");
  EXPECT_EQ(texts[1], "不能打开 ");
  EXPECT_EQ(host.boxes[1].caption, "提示");
  // The port by its name and by what stands for it here.
  EXPECT_EQ(texts[2], "不能打开 LPT2（" + ParallelPortDevice("LPT2") + "）");
  EXPECT_EQ(Page().outputRunning, 0);
}

TEST_F(CutterOutput, ARunningPageRefusesAnotherOutputAndAMoveOfTheHead) {
  std::vector<TPointF> many(30000, TPointF{1000, 1000});
  Add(kToolTypeFullCut, 3, many);
  TFifoCutter cutter(Fifo(), false);
  doc.OnCut();
  ASSERT_EQ(Page().outputRunning, 1);
  for (int i = 0; i < 3; ++i) host.AnswerMessageBox(kIdOk);
  doc.OnCut();
  doc.StartMoveHead();
  doc.RegradeAndCut(1);
  ASSERT_EQ(host.boxes.size(), 3u);
  for (const auto& b : host.boxes) EXPECT_EQ(b.text, "正在直接输出样板！");
  host.AnswerMessageBox(kIdYes);
  host.AnswerMessageBox(kIdOk);
  doc.StopOutputThread(0);
  ASSERT_TRUE(WaitIdle());
}

TEST_F(CutterOutput, TheHeadMovesToTheLastClickedPoint) {
  doc.cur.world = {1234.5f, 500};
  TFifoCutter cutter(Fifo());
  doc.StartMoveHead();
  ASSERT_TRUE(WaitIdle());
  const std::vector<uint8_t>& got = cutter.Received();
  const std::string text(got.begin(), got.end());
  EXPECT_EQ(text, std::string("\x03") + "INPU493.80000,200.00000ZE");
}

TEST_F(CutterOutput, PrintMarksAndOrdersOnlyForAPrinterDevice) {
  Add(kToolTypeFullCut, 3, {{1000, 1000}, {2000, 1000}});
  doc.printers.clear();
  host.AnswerMessageBox(kIdOk);
  doc.OnPrint();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "目前尚无安装任何打印设备!");
  doc.printers.push_back(CPrinterList{"P", "lp", 1, 210, 297, 2480, 3508, 300, 300});
  doc.OnPrint();   // direct output: nothing
  EXPECT_EQ(Page().paths->flags & kOutSend, 0u);
  Page().cut.flags &= ~kCutDirect;
  doc.OnPrint();
  EXPECT_NE(Page().paths->flags & kOutSend, 0u);
  EXPECT_FALSE(doc.OutputWorkerAlive(0));
}

// ---- the stream itself ----

TEST(CutterStream, APageWithNothingOnTheSheetSendsOnlyTheFrame) {
  PLTC page;
  page.cut.Reset();
  page.cut.stopPosition = 1;
  TOutNode* n = new TOutNode;
  n->points = {{-5, -5}, {10, 10}};
  n->flags = kToolTypeFullCut << kOutToolTypeShift;
  page.paths = n;
  page.MarkPathsToSend();
  std::vector<uint8_t> bytes;
  ASSERT_EQ(BuildCutterStream(page, bytes), 1);
  const std::string expect = std::string("\x03INZZ", 5) + std::string("\0\0", 2) + "PU0.00000,200.00000ZE";
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expect);
}

TEST(CutterStream, APathBeyondTheCountIsSplitIntoJoinedPiecesNeverCut) {
  PLTC page;
  page.cut.Reset();
  page.cut.stopPosition = 5;
  TOutNode* n = new TOutNode;
  for (int i = 0; i < 70000; ++i) n->points.push_back({static_cast<float>(i % 1000), static_cast<float>(i / 1000)});
  n->flags = (kToolTypeFullCut << kOutToolTypeShift) | (7u << kOutToolNumberShift) | kOutSend;
  page.paths = n;
  std::vector<uint8_t> bytes;
  ASSERT_EQ(BuildCutterStream(page, bytes), 1);
  const TDecoded d = Decode(bytes);
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.paths.size(), 2u);
  EXPECT_EQ(d.paths[0].points.size(), 65535u);
  EXPECT_EQ(d.paths[1].points.size(), 70000u - 65535u + 1u);
  // The second piece starts where the first ends, and together they are the whole path.
  ExpectNear(d.paths[1].points.front(), d.paths[0].points.back(), 0);
  ExpectNear(d.paths[1].points.back(), n->points.back(), 0);
  EXPECT_EQ(d.paths[0].tool, 7);
  EXPECT_EQ(d.paths[1].tool, 7);
  EXPECT_EQ(d.tail, "ZE");
}

TEST(CutterStream, CoordinatesThatAreNotNumbersAreRefused) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  for (float v : bad) {
    PLTC page;
    page.cut.Reset();
    TOutNode* n = new TOutNode;
    n->points = {{100, 100}, {v, 100}};
    n->flags = (kToolTypeFullCut << kOutToolTypeShift) | kOutSend;
    page.paths = n;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(BuildCutterStream(page, bytes), 0);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(BuildMoveHeadStream({v, 0}, bytes), 0);
  }
}

}  // namespace
