// The cut command and the output thread: the cutter stream that reaches a FIFO standing in
// for the cutting table, the stop, the refusals and the stream's own rules.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/grade.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/series.h"
#include "output/tdocplot.h"
#include "platform/feedback.h"
#include "platform/system.h"
#include "tests/document/output_wait.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"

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
// stream only when both are gone. A slow cutter pauses after every block it reads.
class TFifoCutter {
 public:
  // A cutter that reads at most chunk bytes at a time, in a pipe of the system's size or of
  // pipeSize bytes.
  explicit TFifoCutter(const std::string& path, bool read = true,
                       std::chrono::microseconds pause = std::chrono::microseconds(0), std::size_t chunk = 4096,
                       int pipeSize = 0)
      : path_(path) {
    ::mkfifo(path.c_str(), 0600);
    readFd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    holdFd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (pipeSize > 0) ::fcntl(readFd_, F_SETPIPE_SZ, pipeSize);
    const int flags = ::fcntl(readFd_, F_GETFL);
    ::fcntl(readFd_, F_SETFL, flags & ~O_NONBLOCK);
    if (read) reader_ = std::thread([this, pause, chunk] {
        uint8_t buf[4096];
        ssize_t n;
        while ((n = ::read(readFd_, buf, std::min(chunk, sizeof buf))) > 0) {
          bytes_.insert(bytes_.end(), buf, buf + n);
          count_ += static_cast<std::size_t>(n);
          if (pause.count() > 0) std::this_thread::sleep_for(pause);
        }
      });
  }
  // Bytes read so far (safe while the reader runs).
  std::size_t Count() const { return count_; }
  // Without the reader: waits until the output has opened the port and its first bytes are
  // in the pipe; false when none came within ten seconds.
  bool WaitFirstBytes() {
    pollfd in{readFd_, POLLIN, 0};
    return ::poll(&in, 1, 10000) == 1 && (in.revents & POLLIN) != 0;
  }
  // Waits until what is there holds, looking every millisecond; false when it did not
  // within two minutes (a hang: a loaded machine takes seconds).
  template <class F>
  static bool WaitUntil(F&& there) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!there()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Without the reader: waits until the pipe has no room for another block of the output,
  // which then waits at its next write.
  bool WaitFull(std::size_t block) {
    return WaitUntil([&] { return InPipe() + block > PipeSize(); });
  }
  // What the pipe holds at most, unread.
  std::size_t PipeSize() const { return static_cast<std::size_t>(std::max(0, ::fcntl(readFd_, F_GETPIPE_SZ))); }
  // What the pipe holds now, unread.
  std::size_t InPipe() const {
    int n = 0;
    return ::ioctl(readFd_, FIONREAD, &n) == 0 ? static_cast<std::size_t>(std::max(0, n)) : 0;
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
  std::atomic<std::size_t> count_{0};
};

// The test host, with a step that runs while the next message box is open (the user
// reading it) before the host answers it.
class TBoxWatch : public TDialogHost {
 public:
  TBoxWatch(TTestDialogHost& host, std::function<void()> whileOpen)
      : host_(host), whileOpen_(std::move(whileOpen)), previous_(SetDialogHost(this)) {}
  ~TBoxWatch() override { SetDialogHost(previous_); }
  int Run(TDialog& dlg, TWinHandle owner) override { return host_.Run(dlg, owner); }
  void ControlChanged(TDialog& dlg, int id) override { host_.ControlChanged(dlg, id); }
  void EndRun(TDialog& dlg) override { host_.EndRun(dlg); }
  int MessageBox(std::string_view text, std::string_view caption, TBoxButtons buttons, TBoxIcon icon,
                 TWinHandle owner) override {
    if (whileOpen_) std::exchange(whileOpen_, nullptr)();
    return host_.MessageBox(text, caption, buttons, icon, owner);
  }
  int FileDialog(TFileDialogRequest& request, TWinHandle owner) override { return host_.FileDialog(request, owner); }
  int ColourDialog(TColourRequest& request, TWinHandle owner) override { return host_.ColourDialog(request, owner); }

 private:
  TTestDialogHost& host_;
  std::function<void()> whileOpen_;
  TDialogHost* previous_;
};

// Makes the modifier keys those of the current message.
void HoldKeys(uint32_t keys) {
  TMsg msg{};
  msg.id = MsgNone;
  msg.keyState = keys;
  DispatchMsg(msg);
}

constexpr TPointF kSquareCorners[] = {{1000, 1000}, {20000, 10000}};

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
  bool WaitIdle() { return WaitOutputIdle(doc); }

  // The cut command with the keys held, to a cutter reading the FIFO: what it read.
  TDecoded CutWithKeys(uint32_t keys, const std::string& fifo) {
    TFifoCutter cutter(fifo);
    HoldKeys(keys);
    doc.OnCut();
    EXPECT_TRUE(WaitIdle());
    return Decode(cutter.Received());
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : host.boxes) out.push_back(b.text);
    return out;
  }

  // Two square parts far apart on layer 0 (their corners in kSquareCorners), graded over
  // five sizes.
  void GradeTwoSquares() {
    PatternBuilder b(doc.pattern);
    b.Sizes(200, 240, 10, 220);
    for (TPointF c : kSquareCorners) {
      b.Part(0)
          .BasePoint({c.x + 2000, c.y + 2000})
          .Line({{c.x, c.y}, {c.x + 4000, c.y}})
          .Line({{c.x + 4000, c.y}, {c.x + 4000, c.y + 4000}})
          .Line({{c.x + 4000, c.y + 4000}, {c.x, c.y + 4000}})
          .Closed();
      TPart& part = b.CurrentPart();
      for (TLine* l = part.outlineLines; l != nullptr; l = l->next) {
        l->flags = (l->flags & ~kLineOutputMask) | kOutFullCut;
        l->SetCurveType(4);
        Regenerate(*l);
      }
      UpdateOutline(part);
    }
    doc.pattern.series.lengthStep = 10;
    doc.pattern.series.widthStep = 5;
    doc.pattern.series.baseLength = 250;
    doc.pattern.series.baseGirth = 250;
    ASSERT_TRUE(Grade(doc.pattern));
    ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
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
    const TDecoded d = CutWithKeys(r.keys, folder.File("lpt2"));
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
  ASSERT_TRUE(cutter.WaitFull(TOutputWorker::kWriteBlock));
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

TEST_F(CutterOutput, TheStopQuestionHoldsTheStreamWithinATenthOfASecondOfTheTable) {
  // A cutter that takes 64 bytes at a time with 2 ms between reads, at most 32,000 bytes a
  // second, behind a pipe of one page: far more than that to send, so the worker mostly
  // waits for it.
  constexpr std::size_t kChunk = 64;
  constexpr auto kPause = std::chrono::microseconds(2000);
  constexpr std::size_t kTenthOfASecond = kChunk * 1000000 / kPause.count() / 10;   // 3,200 bytes
  std::vector<TPointF> many;
  for (int i = 0; i < 3000; ++i) many.push_back({1000.0f + static_cast<float>(i % 1000), 2000});
  Add(kToolTypeFullCut, 3, many);
  TFifoCutter cutter(Fifo(), true, kPause, kChunk, 4096);
  doc.OnCut();
  ASSERT_EQ(Page().outputRunning, 1);
  std::vector<uint8_t> stream;
  std::size_t sentWhileAsked = 0;
  std::size_t readBeforeAnswer = 0;
  TBoxWatch watch(host, [&] {
    // What the table has, and what waits for it in the pipe, when the question opens.
    const std::size_t asked = cutter.Count() + cutter.InPipe();
    ASSERT_EQ(SendLayout(Page(), stream), 1);
    // The table takes what the pipe holds: with the worker held, the pipe empties and stays
    // so; a worker that went on would keep it filled to the end of the stream.
    ASSERT_TRUE(TFifoCutter::WaitUntil([&] { return cutter.InPipe() == 0; }));
    readBeforeAnswer = cutter.Count();
    sentWhileAsked = readBeforeAnswer > asked ? readBeforeAnswer - asked : 0;
  });
  // Some of the stream first.
  ASSERT_TRUE(TFifoCutter::WaitUntil([&] { return cutter.Count() >= 4096; }));
  host.AnswerMessageBox(kIdNo);
  EXPECT_EQ(doc.StopOutputKey(KeyEscape), 1);
  ASSERT_FALSE(stream.empty());
  // Past what was in the pipe, no more than the table takes in a tenth of a second (two
  // of its reads may fall between the two counts).
  EXPECT_LE(sentWhileAsked, kTenthOfASecond);
  EXPECT_LE(sentWhileAsked, TOutputWorker::kWriteBlock + 2 * kChunk);
  EXPECT_LT(readBeforeAnswer, stream.size());
  // No lets the whole stream go on, its progress moving with the blocks.
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(cutter.Received(), stream);
  EXPECT_EQ(shell.Pane(3).back(), "输出完成");
  std::size_t progress = 0;
  for (const std::string& text : shell.Pane(3)) progress += text.rfind("正在输出 ", 0) == 0;
  EXPECT_GT(progress, stream.size() / 4096 + 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "正在绘出样片，是否终止该线程？");
}

TEST_F(CutterOutput, MarksLeftByPrintingAreNotSentByTheNextCut) {
  Add(kToolTypeFullCut, 3, {{1000, 1000}, {2000, 1000}}, 1);
  Add(kToolTypePen, 1, {{3000, 3000}, {3500, 3500}}, 2);
  TOutNode* hidden = Add(kToolTypeFullCut, 3, {{4000, 4000}, {4500, 4000}}, 3);
  Add(kToolTypeFullCut, 3, {{5000, 5000}, {5500, 5000}}, 4);
  struct Row {
    const char* name;
    uint32_t keys;
    TPointF sent;   // the first point of the one path sent
  } rows[] = {{"menu: knives", 0, {1000, 1000}}, {"shift: pens", KeyStateShift, {3000, 3000}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // 打印 on a printer device marks pens and knives alike and sends nothing.
    Page().cut.flags &= ~kCutDirect;
    Page().skipKnife = 0;
    Page().skipPen = 0;
    EXPECT_EQ(doc.StartOutputThread(), 0);
    EXPECT_NE(Page().paths->flags & kOutSend, 0u);
    // Then one item is hidden and one moved off the sheet.
    if ((hidden->flags & kOutHidden) == 0) {
      hidden->flags |= kOutHidden;
      Page().MoveItem(4, -10000, 0);
    }
    Page().cut.flags |= kCutDirect;
    const TDecoded d = CutWithKeys(r.keys, Fifo());
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.paths.size(), 1u);
    ExpectNear(d.paths[0].points[0], r.sent, 0);
  }
}

TEST_F(CutterOutput, PageDownWithTheDefaultSettingsSendsEachPartWhereItLies) {
  GradeTwoSquares();
  ASSERT_EQ(Dat().outputBuild, 1) << "the default places built sizes at the sheet corner";
  TFifoCutter cutter(Fifo());
  doc.RegradeAndCut(1);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Dat().outputBuild, 1);
  const TDecoded d = Decode(cutter.Received());
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.paths.size(), 2u);
  // Each outline lies about its own part (a size up is a little larger), apart from the
  // other, not both in the sheet's upper right corner.
  std::vector<TPointF> centres;
  for (const TDecodedPath& path : d.paths) {
    TBoxF box;
    BoundingBox(box, path.points);
    centres.push_back({(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2});
  }
  std::sort(centres.begin(), centres.end(), [](TPointF a, TPointF b) { return a.x < b.x; });
  for (std::size_t i = 0; i < 2; ++i)
    ExpectNear(centres[i], {kSquareCorners[i].x + 2000, kSquareCorners[i].y + 2000}, 200);
  // And the page holds what was sent.
  std::size_t outlines = 0;
  for (const TOutNode* n = Page().paths; n != nullptr; n = n->next) outlines += n->Kind() == kOutKindOutline;
  EXPECT_EQ(outlines, 2u);
}

// Stepping the sizes with no cutter behind the port: the failure is said once per run of
// the keys (and in the status bar at each), and the sizes go on stepping.
TEST_F(CutterOutput, RegradeKeysWithoutACutterSayThePortFailureOncePerRun) {
  GradeTwoSquares();
  Page().cut.portIndex = 2;  // nothing behind it
  doc.cur.backScreen = 0;    // as on the front screen, where the parts are drawn
  doc.pattern.series.current = 0;
  auto press = [&](uint32_t key) {
    if (doc.OnFrontScreenKeyDown(key) == 0) doc.OnCommonKeyDown(key);
    ASSERT_TRUE(WaitIdle());
  };
  const std::string failure = "不能打开 LPT2（" + ParallelPortDevice("LPT2") + "）";
  host.AnswerMessageBox(kIdOk);
  host.AnswerMessageBox(kIdOk);
  for (const uint32_t key : {KeyNext, KeyNext, KeyPrior, KeyNext}) press(key);
  EXPECT_EQ(doc.pattern.series.current, 2);
  ASSERT_EQ(BoxTexts(), std::vector<std::string>{failure});
  EXPECT_EQ(shell.Pane(3).back(), failure);
  // Another key ends the run: the next failure has its box again.
  press(KeyEscape);
  press(KeyNext);
  press(KeyNext);
  EXPECT_EQ(doc.pattern.series.current, 4);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{failure, failure}));
  EXPECT_EQ(Page().outputRunning, 0);
  // The cut command says it every time.
  doc.cur.backScreen = 1;
  for (int i = 0; i < 2; ++i) {
    host.AnswerMessageBox(kIdOk);
    doc.OnCut();
    ASSERT_TRUE(WaitIdle());
  }
  EXPECT_EQ(BoxTexts().size(), 4u);
}

TEST_F(CutterOutput, ACutterThatGoesAwayMidStreamIsReportedAsAFailedWrite) {
  std::vector<TPointF> many(30000, TPointF{1000, 1000});
  Add(kToolTypeFullCut, 3, many);
  TFifoCutter cutter(Fifo(), false);
  doc.OnCut();
  ASSERT_TRUE(cutter.WaitFirstBytes());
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
  ASSERT_EQ(SendLayout(page, bytes), 1);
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
  ASSERT_EQ(SendLayout(page, bytes), 1);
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
    EXPECT_EQ(SendLayout(page, bytes), 0);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(SendMoveTo({v, 0}, bytes), 0);
  }
}

}  // namespace
