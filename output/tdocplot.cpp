/*
 * Turns the paths of the current page into a byte stream for the cutting table and sees the output
 * through to its end. A cut marks and orders the paths, SendLayout encodes them, and StartWorker
 * gives the bytes to a worker whose callback only posts messages. OnOutputMessage receives those
 * and calls FinishOutput, which joins the worker and idles the page. The page's outputRunning flag
 * and its slot in workers_ carry the state between these steps, so a page must be idle before a
 * new output starts. Printing shares the marking but uses no worker.
 */
#include "output/tdocplot.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "document/shellhooks.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/series.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/parport.h"
#include "platform/windows.h"
#include "document/tdat.h"
#include "document/globals.h"
#include "model/grade.h"

namespace {

// The point count goes out in 16 bits, so a longer piece would wrap in PutU16.
constexpr std::size_t kMaxStreamPoints = 65535;
constexpr int kPanePrompt = 3;

constexpr int kMsgRunning = 33003;
constexpr int kMsgNotDirect = 33004;
constexpr int kMsgAskStop = 33031;
constexpr int kMsgNoPrinter = 33077;

// Low byte first; bits above the sixteenth are dropped, so the caller keeps v within 65535.
void PutU16(std::vector<std::uint8_t>& out, std::size_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Sends the float's bit pattern low byte first by shifting, so the result doesn't depend on the
// host's byte order.
void PutFloat(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF));
}

void PutText(std::vector<std::uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// A plotter coordinate: the value / 2.5 with five decimals, in the C locale.
std::string PlotterUnits(float v) {
  // 64 characters hold even the largest float: a sign, 39 digits, the point and five decimals. A
  // value of 100 gives "40.00000".
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v) / 2.5, std::chars_format::fixed, 5);
  return std::string(buf, r.ptr);
}

bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool IsShown(const TDocPlot& doc, int page) { return doc.cur.backScreen != 0 && doc.cur.currentPage == page; }

int CurrentIndex(const TDocPlot& doc) { return doc.cur.currentPage == 1 ? 1 : 0; }

}  // namespace

int SendLayout(const PLTC& page, std::vector<std::uint8_t>& out) {
  out.clear();
  TPointF park;
  const int parks = page.ParkPosition(park);
  if (parks != 0 && !Finite(park)) return 0;
  // Tool bytes are gathered apart because they follow the point lists in the stream, one for each
  // piece written and in the same order.
  std::vector<std::uint8_t> tools;
  out.push_back(0x03);
  PutText(out, "INZZ");
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if ((n->flags & kOutSend) == 0) continue;
    for (const TPointF& p : n->points)
      if (!Finite(p)) {
        // Drops the paths already encoded, so a failed call never leaves half a stream behind.
        out.clear();
        return 0;
      }
    const auto tool = static_cast<std::uint8_t>((n->flags & kOutToolNumberMask) >> kOutToolNumberShift);
    const std::size_t count = n->points.size();
    // Pieces of at most 65535 points; each next piece starts on the last point of the one
    // before, so that the knife runs the path unbroken.
    std::size_t first = 0;
    do {
      const std::size_t take = std::min(count - first, kMaxStreamPoints);
      PutU16(out, take);
      for (std::size_t i = first; i < first + take; ++i) {
        PutFloat(out, n->points[i].x);
        PutFloat(out, n->points[i].y);
      }
      tools.push_back(tool);
      first += take;
      // Steps back onto the last point sent. With 70000 points the first piece takes 0 to 65534
      // and the second starts at 65534 with 4466 points; the test above keeps a finished path from
      // stepping back.
      if (first < count) --first;
    } while (first < count);
  }
  PutU16(out, 0);
  out.insert(out.end(), tools.begin(), tools.end());
  if (parks != 0) PutText(out, "PU" + PlotterUnits(park.x) + "," + PlotterUnits(park.y) + "ZE");
  else PutText(out, "ZE");
  return 1;
}

int SendMoveTo(TPointF point, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!Finite(point)) return 0;
  out.push_back(0x03);
  PutText(out, "INPU" + PlotterUnits(point.x) + "," + PlotterUnits(point.y) + "ZE");
  return 1;
}

std::string PortOpenFailureText(int32_t portIndex) {
  const std::string name = PortName(portIndex);
  std::string text = "不能打开 " + name;
  const std::string device = ParallelPortDevice(name);
  if (!name.empty() && !device.empty()) text += "（" + device + "）";
  return text;
}

TDocPlot::TDocPlot() = default;

TDocPlot::~TDocPlot() = default;

bool TDocPlot::OutputWorkerAlive(int page) const {
  return page >= 0 && page < 2 && workers_[static_cast<std::size_t>(page)] != nullptr;
}

int TDocPlot::StopOutputThread(int page) {
  if (page < 0 || page >= static_cast<int>(pages.size())) return 1;
  TOutputWorker* w = workers_[static_cast<std::size_t>(page)].get();
  if (pages[static_cast<std::size_t>(page)].outputRunning == 0) return 1;
  if (w == nullptr) return 0;
  // The worker writes nothing while the user answers; a Yes makes it end, a No lets it go on.
  w->Hold();
  if (MessageBoxId(kMsgAskStop, kBoxAsk) != 0) w->Stop();
  w->Resume();
  // Still 0 after a Yes: the page counts as running until the worker's end message reaches
  // FinishOutput.
  return 0;
}

PLTC* TDocPlot::PageToOutput() {
  if (cur.backScreen == 0) {
    BeepLow();
    return nullptr;
  }
  PLTC& page = CurrentPageOf();
  if (page.paths == nullptr) return nullptr;
  if (page.outputRunning != 0) {
    MessageBoxId(kMsgRunning, kBoxWarn);
    return nullptr;
  }
  return &page;
}

void TDocPlot::OnCut() {
  PLTC* ready = PageToOutput();
  if (ready == nullptr) return;
  PLTC& page = *ready;
  // Checked before the skip flags change, so a refused cut leaves them as they were.
  if ((page.cut.flags & kCutDirect) == 0) {
    MessageBoxId(kMsgNotDirect, kBoxWarn);
    return;
  }
  // Shift is tested first and so wins when Alt is held too. The flags must be set before
  // StartOutputThread, which marks the paths.
  if (IsShiftDown()) {
    page.skipKnife = 1;
    page.skipPen = 0;
  } else {
    page.skipKnife = 0;
    page.skipPen = IsAltDown() ? 0 : 1;
  }
  StartOutputThread();
}

void TDocPlot::OnPrint() {
  if (printers.empty()) {
    MessageBoxId(kMsgNoPrinter, kBoxWarn);
    return;
  }
  // Asked ahead of PageToOutput, which returns null for a page without paths and says nothing.
  if (cur.backScreen != 0 && CurrentPageOf().paths == nullptr) {
    BeepHigh();
    MessageBoxKind(kBoxInform, "没有可打印的路径：这一页上没有任何路径。");
    return;
  }
  PLTC* ready = PageToOutput();
  if (ready == nullptr) return;
  PLTC& page = *ready;
  // A cut leaves its skip choice on the page; both are cleared so that it doesn't carry over to
  // the print.
  page.skipKnife = 0;
  page.skipPen = 0;
  MarkAndOrderPaths();
  PrintMarkedPaths();
}

void TDocPlot::RegradeAndCut(int sizeStep) {
  PLTC& page = CurrentPageOf();
  if (page.outputRunning != 0) {
    MessageBoxId(kMsgRunning, kBoxWarn);
    return;
  }
  if (IsEmpty(pattern) || (pattern.series.flags & kSeriesHasGraded) == 0) return;
  // Taken before the step changes it, since CommitSizeStep needs the size the old page was laid
  // out for.
  const int32_t sizeBefore = pattern.series.current;
  if (StepCurrent(pattern.series, sizeStep) != kStepMoved) return;
  const int previous = SetCursorShape(kBusyCursorId);
  // The "##" texts show the new size as the lines do, as at a step of the panel's size field.
  RelayoutSizeNames(pattern);
  ShowSize(pattern, Dat().Shows(kShowAllSizes), Dat().Shows(kShowSizeMode));
  if (cur.backScreen == 0) {
    RedrawScene();
    Present();
  }
  Shell().DrawCurrentSize();
  // The parts stay where they lie for this rebuild, not at the sheet corner.
  TDat& dat = Dat();
  dat.outputBuild = 0;
  BeginSizeRun();
  const bool had = page.paths != nullptr;
  RebuildPageForSize();
  NoteShownSize();  // the nested sizes may have moved it on
  // The replaced page is one step of its ring: Undo on the back screen brings it back,
  // and the size it was laid out for.
  CommitSizeStep(had || page.paths != nullptr, sizeBefore, page.cut.anchor);
  dat.outputBuild = 1;
  int started = 0;
  if (page.paths != nullptr) {
    page.skipKnife = 0;
    page.skipPen = 0;
    // Raised only around this call; StartWorker copies it to the page's own entry, which
    // FinishOutput reads when the output ends.
    regradeStart_ = true;
    started = StartOutputThread();
    regradeStart_ = false;
  }
  // Without an output (a printer device) no worker takes the marks off, and marked paths
  // cannot be picked; the new size is shown here, a started output shows it itself.
  if (started == 0) {
    for (TOutNode* n = page.paths; n != nullptr; n = n->next) n->flags &= ~(kOutSkip | kOutSend);
    if (cur.backScreen != 0) {
      RedrawBackScreen();
      Present();
    }
  }
  SetCursorShape(previous);
  ReportSkippedSizes();
}

bool TDocPlot::IsRegradeKey(uint32_t key) {
  return key == KeyPrior || key == KeyNext || key == KeyEnd || key == KeyHome;
}

void TDocPlot::StartMoveHead() {
  PLTC& page = CurrentPageOf();
  if (page.outputRunning != 0) {
    MessageBoxId(kMsgRunning, kBoxWarn);
    return;
  }
  if ((page.cut.flags & kCutDirect) == 0) {
    MessageBoxId(kMsgNotDirect, kBoxWarn);
    return;
  }
  std::vector<std::uint8_t> bytes;
  if (!SendMoveTo(cur.world, bytes)) {
    BeepHigh();
    return;
  }
  // Job 0 tells FinishOutput that no paths were sent, so it leaves their marks alone.
  StartWorker(std::move(bytes), 0);
}

void TDocPlot::MarkAndOrderPaths() {
  CurrentPageOf().MarkPathsToSend();
  OrderLayoutItems();
}

int TDocPlot::StartOutputThread() {
  PLTC& page = CurrentPageOf();
  MarkAndOrderPaths();
  // The paths are already marked here, so on a 0 from this line the caller has to take the marks
  // off, as RegradeAndCut does.
  if ((page.cut.flags & kCutDirect) == 0) return 0;
  std::vector<std::uint8_t> bytes;
  if (!SendLayout(page, bytes)) {
    MessageBoxKind(kBoxWarn, "样板中有无效的坐标，不能输出！");
    // No worker exists to ask for its job, so FinishOutput falls back on this value; 1 makes it
    // clear the marks just set.
    page.outputJob = 1;
    FinishOutput(CurrentIndex(*this), -1);
    return 0;
  }
  return StartWorker(std::move(bytes), 1);
}

int TDocPlot::StartWorker(std::vector<std::uint8_t> bytes, int job) {
  const int index = CurrentIndex(*this);
  PLTC& page = pages[static_cast<std::size_t>(index)];
  auto w = std::make_unique<TOutputWorker>(std::move(bytes), ParallelPortDevice(PortName(page.cut.portIndex)), job);
  page.outputJob = job;
  page.outputRunning = 1;
  regradeStarted_[static_cast<std::size_t>(index)] = regradeStart_;
  if (cur.backScreen != 0) {
    RedrawBackScreen();
    Present();
  }
  const TWinHandle target = canvas;
  // Captures the window handle and page index by value and touches no document state, as it may
  // run on the worker's thread. The index keeps the messages tied to this page even if the user
  // turns to the other one.
  const int started = w->Start([target, index](bool ended, int value) {
    PostMsg(target, ended ? MsgOutputEnded : MsgOutputProgress, static_cast<std::uint64_t>(index), value);
  });
  // Stored before the failure test, so that FinishOutput finds the worker in its slot and releases
  // it.
  workers_[static_cast<std::size_t>(index)] = std::move(w);
  if (!started) {
    FinishOutput(index, -1);
    return 0;
  }
  Shell().SetPaneText(kPanePrompt, "正在输出...");
  return 1;
}

// Joins first, then reads the job, then frees the worker; only after that is the page marked idle
// and open to a new output.
void TDocPlot::FinishOutput(int index, int end) {
  PLTC& page = pages[static_cast<std::size_t>(index)];
  int job = page.outputJob;
  if (auto& w = workers_[static_cast<std::size_t>(index)]) {
    w->Join();
    job = w->Job();
    w.reset();
  }
  page.outputRunning = 0;
  if (job > 0) {
    for (TOutNode* n = page.paths; n != nullptr; n = n->next) n->flags &= ~(kOutSkip | kOutSend);
    if (IsShown(*this, index)) {
      RedrawBackScreen();
      Present();
    }
  }
  switch (end) {
    case kOutputDone:
      Shell().SetPaneText(kPanePrompt, "输出完成");
      break;
    case kOutputStopped:
      Shell().SetPaneText(kPanePrompt, "输出已终止");
      MessageBoxKind(kBoxInform, "输出已终止，切割台只收到了部分样板！");
      break;
    case kOutputWriteFailed:
      Shell().SetPaneText(kPanePrompt, "输出失败");
      MessageBoxKind(kBoxWarn, "端口写入出错，样板没有全部输出！");
      break;
    case kOutputOpenFailed: {
      const std::string text = PortOpenFailureText(page.cut.portIndex);
      if (regradeStarted_[static_cast<std::size_t>(index)]) {
        // The keys step the sizes without a cutter too: one box for a run of them, and
        // the status bar says it at each.
        Shell().SetPaneText(kPanePrompt, text);
        if (regradeRunTold_) break;
        regradeRunTold_ = true;
      } else {
        Shell().SetPaneText(kPanePrompt, "");
      }
      MessageBoxKind(0, text);
      break;
    }
    default:
      break;
  }
}

int TDocPlot::OnOutputMessage(const TMsg& msg) {
  if (msg.id != MsgOutputProgress && msg.id != MsgOutputEnded) return 0;
  // Anything but 1 counts as page 0, which keeps the index inside the two worker slots.
  const int index = msg.wparam == 1 ? 1 : 0;
  if (msg.id == MsgOutputProgress) {
    // Progress still queued after the page went idle is swallowed, so it can't overwrite the final
    // status text.
    if (pages[static_cast<std::size_t>(index)].outputRunning != 0)
      Shell().SetPaneText(kPanePrompt, "正在输出 " + std::to_string(msg.lparam) + "%");
    return 1;
  }
  // The worker is already released, so its end has been dealt with; finishing again would report
  // it twice.
  if (workers_[static_cast<std::size_t>(index)] == nullptr) return 1;
  FinishOutput(index, static_cast<int>(msg.lparam));
  return 1;
}
