// Document layer TDocInp1: trace input (the five digitizer button codes and what they do
// with the trace buffer and the parts), the placement loops, tablet and digitizer input and
// piece features; declares the input and attribute slots that later layers fill.
//
// Trace state lives in the document: the point buffer (pointCount points, the rubber point
// at index pointCount), the preview polyline, and the trace words of TDoc: trace.active is
// the outline-in-progress flag, trace.words/trace.word the outline's first point (x and y
// as float bits, its flag word) and trace.part the current part.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "io/tdocinp.h"

class TDocInp1 : public TDocInp {
 public:
  // The tablet comes from the platform's tablet events: there is no library to load, so the
  // tablet words stay zero.
  TDocInp1();
  ~TDocInp1() override;

  // Slot 4 (declared by TDoc1): handles one digitizer button code of the front setup
  // (point, back, finish, close, special); other codes are ignored. Status pane 5 shows
  // "描入" and, with points pending, their count ("%4d") afterwards.
  void TraceButton(int code) override;
  // Slot 5: 0 while the page's output thread still runs, 1 when the page is idle (TDocPlot).
  virtual int StopOutputThread(int page) = 0;
  // Slot 6: the timed and pre-grading backup copy (TDocFil).
  virtual void WriteBackup() = 0;

  // ---- placement loops (io/tdocinp1_place.cpp) ----
  // Each runs its own message loop (PeekMsg, never waiting on its own), reads tablet
  // packets (0x7FF0) and ends as stated; 0x8001 ends every one.
  // Slot 7: the label at the world cursor, angle 0, character size of motif cell 6, text the
  // series' sized name; mouse moves turn it about the mouse pixel at the start. Ends on left
  // button up or 0x8001; always commits (scene redrawn, presented, one undo snapshot).
  virtual void PlaceSizeLabel(TSizeLabel& label);
  // Slot 8: a copy of chain (about its own origin, unchanged) turned by the direction from
  // anchor to the cursor and drawn moved by anchor, with pen 3's rubber line from the
  // anchor. Left button down or Enter: 1; Esc, right button down or 0x8001: 0. result is
  // the last cursor position in world coordinates (the anchor until the mouse moves).
  virtual int DragPolylineCopy(const TPolyline* chain, TPointF anchor, TPointF& result);
  // Slot 9: a rubber line from the world cursor's pixel to the mouse pixel (with snapping).
  // Left button down: 1; right button down or 0x8001: 0 (80 Hz). The mouse pixel and the
  // world cursor hold the end.
  virtual int RubberBandLine();

  // Slots 10 and 11: attribute editors of a point row and of a chamfer (TDocAtr).
  virtual int EditArrangedPointAttributes(TPointRow& row, int kind, TPart& part) = 0;
  virtual int EditChamferAttributes(TChamfer& chamfer, TPart& part, int mode) = 0;

  // ---- trace input (io/tdocinp1_trace.cpp) ----
  // Right click in tool state 1 without Alt: with points pending the close code; without,
  // kinds 0 to 2 take back the line under the cursor, kinds 3 to 8 get the back code.
  void TraceRightButton();
  // Appends the world cursor to the trace buffer (flag 0x10000 when special, else 0),
  // growing it first so the rubber point after it always has room. Refused (500 Hz, 0)
  // within the smoother's point tolerance of the previous point or, while an outline is in
  // progress, of the outline's first point; accepted: 150 Hz, 1.
  int AddTracePoint(uint32_t special);
  // Layers 0 to 2: the buffer becomes a line of the current part (found under the cursor or
  // under the buffered points) or the first outline line of a new part; close appends the
  // outline's first point and completes the part. One undo snapshot once no outline is in
  // progress. A single point is dropped.
  void FinishTraceLine(int close);
  // Layer 3: the buffer becomes an inner line of the first part; one undo snapshot.
  void FinishFirstPartLine(int close);
  // Back code, kinds 0 to 2: drops the last point, or takes the current part's last line
  // back into the buffer (deleting a part whose only outline line it was). No undo snapshot.
  void TraceBack();
  // The part's first unmasked inner line crossing the ±5 pixel pick box goes back into the
  // buffer (reversed when hit in its first half); with points pending only the last point
  // is dropped. 500 Hz when there is nothing to take.
  void TakeBackLine(TPart* part);
  // Frees the preview polyline; erases a shown snap marker; presents.
  void EndTraceInput();

  // Kind handlers (kinds 3 to 8); each looks for the part under the cursor first (500 Hz
  // when none, except kind 5). Codes other than point and back do nothing.
  void KindButton(int code);
  void StitchMarkButton(int code);
  void SizeLabelButton(int code);
  void DirectionButton();            // kind 5 on layers 0 to 2
  void FirstPartDirectionButton();   // kind 5 on layer 3
  void NotchButton(int code);
  void MotifButton(int code);
  void TextButton(int code);
  // A text at point on list, placed by the turning loop; the "##" placeholder is shown as
  // the base size but stored as it is. Null (80 Hz) when refused or the text is empty.
  TText* CreateTextAt(TPointF point, TText*& list, const std::string& text);
  // Turns chain about its origin at point with the drag loop; accepted: the chain is moved
  // to point and turned by the chosen angle (angle receives it), 1. Refused: 0, the chain
  // is unchanged.
  int PlaceChainRotated(TPolyline* chain, TPointF point, float& angle);

  // The outline-in-progress first point, kept in the trace words.
  TVertex OutlineFirst() const;
  void SetOutlineFirst(const TVertex& v);

  // ---- tablet and digitizer services ----
  // The tablet (not built yet: these change nothing). The tablet library of the original
  // platform does not exist here: always 0.
  int LoadWintab();
  void RunTablet();
  // F7 with the serial option (io/tdocinp1_serial.cpp): traces from the serial digitizer
  // until F7 again or the program loses the focus; pending points are closed at the end.
  void RunSerialDigitizer();
  // Command 32848 (F5): saves the selected elements as a motif of the bottom strip.
  void SaveMotif();
  void ShowDigitizerInfo();

  // Field group 20: the tablet words.
  std::array<int32_t, 3> tabletWords{};
};
