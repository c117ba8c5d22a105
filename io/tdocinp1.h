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
#include <functional>
#include <string>
#include <vector>

#include "io/tdocinp.h"

struct TMsg;

struct TMotifCell;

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
  // Slots 5 and 6 (declared by TDoc1), to be filled by TDocPlot and TDocFil.
  int StopOutputThread(int page) override = 0;
  void WriteBackup() override = 0;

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

  // Slots 10 and 11: attribute editors of a point row and of a chamfer (TDocAtr); at is
  // the mouse on the screen, where the dialog opens.
  virtual void EditArrangedPointAttributes(TPointRow& row, int kind, TPart& part) = 0;
  virtual void EditChamferAttributes(TChamfer& chamfer, TPart& part, int mode, TPointI at) = 0;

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

  // ---- dimensions and point rows (io/tdocinp1_dims.cpp) ----
  // Tool 29: steps 0 to 2 (first anchor, second anchor, text position); mouse move: the
  // preview of steps 1 and 2.
  void DimensionOnLButtonDown(uint32_t flags);
  void DimensionOnMouseMove(uint32_t flags);
  // The anchor's point; false when it names none. Near: for an anchor with bit 17 the point
  // of its line nearest other.
  bool DimAnchorPoint(TPointF& p, const TElemRef& anchor) const;
  bool DimAnchorPointNear(TPointF& p, TPointF other, const TElemRef& anchor) const;
  // Tools 108 and 109 (row kind 0 by count, 1 by spacing): a new row on the picked line, or
  // the dialog of the picked row.
  void PointRowOnLButtonDown(int kind);
  void PointRowByCountOnLButtonDown(uint32_t flags);
  void PointRowBySpacingOnLButtonDown(uint32_t flags);
  // Tool 110: a row at the picked line's nodes, or a row turned into one.
  void NodePointRowOnLButtonDown(uint32_t flags);
  // Tool 111: the distance of the picked row's second row.
  void SecondRowOnLButtonDown(uint32_t flags);
  // The point-row dialog on row with its kind bits set to kind, then its choice. 1 when
  // accepted with a count above 0 (converted = 1 when the row became other elements, which
  // the caller then removes); 0 with the kind bits restored.
  int EditPointRow(int kind, TPointRow& row, TPart& part, int& converted);

  // ---- seam allowances, slots, marks and chamfers (io/tdocinp1_seam.cpp) ----
  // Tool 106: the width of a seam allowance, or of a stretch of a line dragged along it
  // (layer 3: a new seam allowance over the stretch; else the line's seam width).
  void SeamWidthOnLButtonDown(uint32_t flags);
  // Tool 107: the widths along a seam allowance, or along a new one made from a line with a
  // seam width (kept only when its widths end up unequal).
  void SeamAllowanceOnLButtonDown(uint32_t flags);
  // Tool 142: a slot along a stretch of the line, seam allowance or symmetric line.
  void SlotOnLButtonDown(uint32_t flags);
  // Tool 120: a mark where a second line crosses the picked one.
  void MarkOnLButtonDown(uint32_t flags);
  // Tool 122: a chamfer joining the picked line's end to another line's end, or removes
  // the one there; on a chamfer its attribute dialog.
  void ChamferOnLButtonDown(uint32_t flags);
  // Modal choice of a stretch of source from the world cursor to the next click; the new
  // slot appended to list, or null (a stretch under 3 mm, a right click, 0x8001).
  TSlot* PickSlotStretch(TSlot*& list, const TElemRef& source);
  // Modal choice of the line that crosses lineA (on piece's segments when piece is given,
  // else on part's own lines: a mark never names a record of another part, whose removal
  // cascades would not reach it); the mark stands at the world cursor's projection onto
  // lineA. The new mark appended to list, or null when the loop was left.
  TMark* PickMarkLines(TMark*& list, TPiece* piece, const TElemRef& lineA, const TPart* part);

  // ---- piece features, called by the piece-assign tool with the piece under work ----
  // 0 when point lies outside the piece's outline; else the piece's size label (made
  // first when it has none) is placed by the placement loop: 1.
  int PieceSizeLabelClick(TPointF point, TPiece& piece);
  // The text dialog at point; 1 when a text was added to the piece.
  int PieceTextClick(TPiece& piece, TPointF point);
  // A slot or mark on the piece segment under the cursor; pick.kind becomes 11 or 12 when
  // one was added, else 0.
  void PieceSlotClick(TPiece& piece);
  void PieceMarkClick(TPiece& piece);
  // A chamfer between two segment ends of the piece, or removes the one there; pick.kind
  // becomes 13 when the piece's chamfers changed, else 0.
  void PieceChamferClick(TPiece& piece);

  // ---- curve and part library (io/tdocinp1_lib.cpp) ----
  // Tool 180, left button: the selection by click or box; with Shift the current cell is
  // inserted into the part under the cursor, or as a new part on empty canvas.
  void CurveLibraryOnLButtonDown(uint32_t flags);
  // Tool 180, right button: the popup of 曲线保存, 曲线替换 and 部位保存 for the line or part
  // under the cursor.
  void CurveLibraryMenu(uint32_t flags);
  // The current cell's content centred on the world cursor: into part, or as a new part
  // on the current layer when part is null. One undo step.
  void InsertLibraryItem(TPart* part);
  // The line (or, when it is selected, the part's selected inner lines, stitch marks,
  // motifs and texts) into the library cell.
  void SaveCurve(TLine& line, TPart& part);
  // The whole part into the library cell.
  void SavePart(TPart& part);
  // The line takes the current cell's curve between its own two end points; one commit.
  void ReplaceCurve(TLine& line, TPart& part);
  // The cell to store into: a cell that keeps its role (0 to 6 when keepFirstCells, else 0
  // and 6) gives way to the first empty cell from 7 on; a cell with content is overwritten
  // only after a Yes. 0 when the command ends there.
  int ChooseLibraryCell(bool keepFirstCells);
  // Bounds and shown size of the record, then it replaces the current cell; 0 refused.
  int StoreLibraryCell(TMotifCell& cell);

  // ---- tablet and digitizer services (io/tdocinp1_tablet.cpp) ----
  // 1 when the window system reports a tablet whose size can be read (checked again at
  // every open, so a tablet plugged in later still works).
  int LoadWintab();
  // Opens the tablet context on the canvas; 1 when it is open.
  int OpenTabletContext();
  void CloseTabletContext();
  // F7: traces from the tablet until F7 again or the program loses the focus; pending
  // points are closed at the end. Nothing happens without a tablet.
  void RunTablet();
  // F7 with the serial option (io/tdocinp1_serial.cpp): the same from the serial digitizer.
  void RunSerialDigitizer();
  // Two points picked with the mouse (left button, at the tracked cursor) or with the
  // tablet's point button (a press of the front setup's point code, at the packet's
  // position); each sounds 150 Hz and is marked. 2 with both points, 0 when Esc or
  // deactivation ends it first. Runs in trace-input state and puts the tool state back
  // without touching the caller's step.
  int PickTabletPoint(std::array<TPointF, 2>& out);
  // A digitizer packet in world units: the button word (number, change in the high half)
  // and the cursor.
  struct TDigitizerPacket {
    uint32_t buttons = 0;
    TPointF world;
  };
  // Tablet packets of the message in world units; empty for another message or context.
  void TabletPacketsOf(const TMsg& msg, std::vector<TDigitizerPacket>& out);
  // The trace run both digitizers share: trace input at the digitizer's view until F7 or
  // 0x8001, the packets of each message packetsOf takes driving the cursor and the trace
  // buttons; pending points are closed at the end, the tool and the view restored.
  void RunDigitizerLoop(const std::function<bool(const TMsg&, std::vector<TDigitizerPacket>&)>& packetsOf);
  // Command 32848 (F5): the selected elements of the current layer's first part that has
  // any become one motif of the library cell, placed by up to three entered points (two
  // locate and turn it, the third is its anchor).
  void SaveMotif();
  void ShowDigitizerInfo();

  // Field group 20: the tablet words.
  std::array<int32_t, 3> tabletWords{};
  int tabletContext = 0;   // the open tablet context, 0 when none
};
