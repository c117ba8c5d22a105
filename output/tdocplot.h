// Document layer TDocPlot: the output to the cutting table. The cut commands mark and order
// the current page's paths and, for a direct-output device, hand a worker thread the bytes
// of the cutter stream; the worker writes them to the page's parallel port and posts its
// progress and its end back to the canvas, where the user-interface thread clears the send
// marks and reports the outcome. A stop is a request the worker sees at its next wait.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "output/outputworker.h"
#include "output/tdocgrd.h"

class PLTC;
struct TMsg;

// Posted by an output worker to the canvas: wparam the page, lparam the percent sent.
inline constexpr std::uint32_t MsgOutputProgress = 0x7FF4;
// Posted once when a worker has ended: wparam the page, lparam a TOutputEnd.
inline constexpr std::uint32_t MsgOutputEnded = 0x7FF5;

// The cutter stream the page's output worker sends, of the page's paths that carry the
// send mark, in list order: 0x03 "INZZ", per path a 16-bit count and its float pairs, a
// 16-bit 0, one tool byte per path and the park command (or "ZE"). A path of more than
// 65535 points goes as several paths of at most 65535 that share their joining points,
// each with the path's tool byte. 0 and nothing written when a coordinate to be sent, or
// the park point, is not a finite number.
int SendLayout(const PLTC& page, std::vector<std::uint8_t>& out);
// The move-head stream the worker sends: 0x03 "INPU<x>,<y>ZE" with the point / 2.5 in five
// decimals; 0 when it is not finite.
int SendMoveTo(TPointF point, std::vector<std::uint8_t>& out);

// "不能打开 " and the port's name, with the device or file that stands for it on this system
// in brackets ("不能打开 LPT1（/dev/lp0）"); only the words for a port index that names none.
std::string PortOpenFailureText(int32_t portIndex);

class TDocPlot : public TDocGrd {
 public:
  TDocPlot();
  // Stops every running output and waits for its worker.
  ~TDocPlot() override;

  // Slot 5: 1 when the page's output is idle; while it runs holds the worker between two
  // writes, asks 33031 and, on Yes, asks it to stop (it ends at its next wait and posts its
  // end), then lets it go on; 0.
  int StopOutputThread(int page) override;
  // Command 32910 (切割, Alt+P): the current page to the cutting table; Shift pen paths
  // only, Alt pen and knife paths, else knife paths only.
  void OnCut();
  // Command 32853 (打印): marks and orders the current page's paths and prints them
  // (PrintMarkedPaths); a direct-output page, whose sheet is the cutting table's, goes on
  // the page's printer in tiles like any sheet larger than the paper. A page without paths
  // is refused with the refusal tone and a message that says so.
  void OnPrint();
  // (tdocplot_print.cpp) Prints the current page's marked paths on the page's printer (the
  // printer list's entry of its printer index, else the first) and clears the send and skip
  // marks of every path, whatever the print's end.
  void PrintMarkedPaths();
  // Page Up/Down, Home, End: the next size laid out on the current page and sent (on a
  // printer device only shown); the sizes that could not be built are reported. A port
  // that cannot be opened for such an output is said in a message box once per run of
  // these keys (RegradeKeyRunEnded starts a new run) and in the status bar every time.
  void RegradeAndCut(int sizeStep);
  static bool IsRegradeKey(uint32_t key);
  // Any other key, a click on the canvas or a command ends a run of the regrade keys.
  void RegradeKeyRunEnded() { regradeRunTold_ = false; }
  // Alt+click of the back-screen move tool: the head to the world cursor.
  void StartMoveHead();
  // Marks and orders the current page's paths and, for a direct-output device, starts the
  // page's output (job 1); 1 when a worker started.
  int StartOutputThread();
  // Marks the current page's paths to send and puts its items in output order.
  void MarkAndOrderPaths();

  // ---- reference groups (tdocplot_groups.cpp) ----
  // Moves the polylines of every other selected reference group to the end of the target's
  // chain and frees those groups; the target loses its selection. 1 when any group was
  // merged, else 0.
  int MergeReferenceGroups(TRefGroup& target);
  // The canvas's handler of MsgOutputProgress and MsgOutputEnded; 1 when it was one.
  int OnOutputMessage(const TMsg& msg);
  // True while a worker of that page has not been joined.
  bool OutputWorkerAlive(int page) const;

 private:
  // The current page when it has paths to output: off the back screen the low tone, and
  // while its output runs the warning; none then.
  PLTC* PageToOutput();
  // Starts the worker of the current page on the bytes; 1 when it runs.
  int StartWorker(std::vector<std::uint8_t> bytes, int job);
  // Joins the page's worker and brings the page back to idle.
  void FinishOutput(int page, int end);
  std::array<std::unique_ptr<TOutputWorker>, 2> workers_;
  // Outputs started by the regrade keys: the one being started, those of each page, and
  // whether the current run of the keys has shown its port failure.
  bool regradeStart_ = false;
  std::array<bool, 2> regradeStarted_{};
  bool regradeRunTold_ = false;
};
