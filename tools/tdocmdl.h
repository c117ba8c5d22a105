// Document layer TDocMdl: the modal interaction loops that tools run while the user drags,
// aims or picks. A click handler calls a loop; the loop takes the thread's messages itself
// (waiting for each, never spinning), shows its feedback on the canvas and returns a result;
// the handler then changes the model and commits. Loops keep nothing between calls and change
// no tool state.
//
// The frame every loop shares:
// - Mouse positions are the message's screen point converted to canvas client pixels. The
//   buttons of other windows of the program are dropped: a click on a panel is no click on
//   the canvas.
// - MsgDeactivated ends every loop. PanDrag, ZoomDrag and DragRubberBand keep what was done;
//   the others treat it as a cancel. A MsgQuit ends a loop the same way and is posted again
//   for the normal loop.
// - Messages a loop does not handle are removed and dropped; only paint and timer messages
//   go on to their windows, so repaints and the backup timer keep working.
// - The right button pans (PanDrag) and, where offered, the middle button zooms (ZoomDrag).
// - Rubber lines and rectangles are drawn straight on the window over the window restored
//   from the scene; dragged figures are composed in the work buffer over the visible scene.
//
// Pixels are client pixels with y down; world points are 0.01 mm with y up.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "document/tdoc4.h"
#include "model/records.h"
#include "platform/messages.h"

// The in/out record of TDocMdl::DragMove, four int32 in this order.
struct TDragBox {
  int32_t first = 0;   // in: left of the figure's box (pixels); out: x offset, right positive
  int32_t second = 0;  // in: top; out: y offset in pixels, up positive
  int32_t third = 0;   // in: right; out: quarter turns 0..3, counter-clockwise in world axes
  int32_t fourth = 0;  // in: bottom; out: flips 0..3

  static TDragBox FromRect(const TRectI& r) { return {r.left, r.top, r.right, r.bottom}; }
  bool IsZero() const { return first == 0 && second == 0 && third == 0 && fourth == 0; }
  friend bool operator==(const TDragBox&, const TDragBox&) = default;
};

// What DragSelectLineStretch and DragLineRange choose on a polyline.
struct TDraggedStretch {
  float distance = 0;            // cursor to the end point (DragSelectLineStretch)
  float start = 0;               // arc position of the start
  float end = 0;                 // arc position of the end
  TPointF startPoint;            // DragSelectLineStretch only
  TPointF endPoint;              // DragSelectLineStretch only
  int side = 0;                  // 1 when the cursor lies left of the line (DragSelectLineStretch)
  bool wraps = false;            // runs from start on over a closed line's closing point to end
  std::vector<TPointF> points;   // the stretch between start and end
};

// Puts the prompt pane's text back when a loop ends.
class TPaneKeeper {
 public:
  explicit TPaneKeeper(int32_t promptId) : promptId_(promptId) {}
  ~TPaneKeeper();
  TPaneKeeper(const TPaneKeeper&) = delete;
  TPaneKeeper& operator=(const TPaneKeeper&) = delete;

 private:
  int32_t promptId_;
};

class TDocMdl : public TDoc4 {
 public:
  TDocMdl();
  ~TDocMdl() override;

  // 1 when the front view is at the digitizer default (origin (0, client height), scale
  // equal to the fit scale); the drags confine the cursor more tightly there.
  int IsDigitizerView() const;

  // ---- modal loops ----
  // Pans the view while the button is held, from the press pixel (x, y). Returns 0 at once
  // when the key flags hold Shift, Ctrl or Alt (0x2C): the caller takes the press as a click.
  // A drag of at most one pixel in both axes is no pan (0); otherwise the origin moves by the
  // drag, the scene is rendered again and the result is 1 (the window already shows the
  // moved picture; nothing is presented). Ends on right or middle up, left down or
  // MsgDeactivated; the ending point becomes the mouse pixel.
  int PanDrag(uint32_t keyFlags, int x, int y);
  // Zooms about the window centre by the drag from the press pixel: h pixels right plus down
  // give (h / 200 + 1) times the starting scale; steps outside 0.05 .. 100 times the fit
  // scale are skipped. Each step renders only the visible part and presents; the end (middle
  // or left up, MsgDeactivated) renders the whole scene without presenting. 1 when any mouse
  // move arrived.
  int ZoomDrag(int x, int y);
  // Drags a figure (a chain in client pixels, owned by the caller) from the world cursor:
  // mouse moves, arrows nudge a pixel, Space turns a quarter clockwise on screen, Tab flips,
  // Enter or a left press accept, Esc, MsgDeactivated or a right click without drag cancel.
  // On entry box holds the figure's pixel box (or all 0); on return dx, dy, turns (counter-
  // clockwise in world axes) and flips, or all 0 when cancelled. worldOffset receives the
  // world move of the cursor plus the nudges ((0, 0) when cancelled).
  void DragMove(TDragBox& box, TPolyline* figure, TPointF& worldOffset);
  // Turns a figure about a centre (float pixel point; moved with a pan). The figure is moved
  // by minus the centre and stays so for the caller. The angle follows the cursor against
  // baseAngle; Up and Down make the rubber line vertical or horizontal, Left and Right take
  // the first or second preset of pair A (with Shift) or B, keypad + and - step by a chord
  // of 0.2 mm at the cursor. Returns the angle counter-clockwise in world axes (radians),
  // 0 when cancelled.
  float DragRotate(TPointF& centre, TPolyline* figure, float baseAngle, std::span<const float, 2> presetA,
                   std::span<const float, 2> presetB);
  // Chooses a stretch of the polyline from the world cursor's nearest point to where the
  // left button goes up (Ctrl: the end cannot pass the start). A stretch shorter than 3 mm
  // chooses the whole line (1); otherwise 2 with start <= end, the points in the line's
  // direction. On a closed line a drag over its closing point takes the stretch it went along:
  // wraps is set and the stretch runs from start (> end) on over the closing point to end;
  // once round, or back past the start, it is the whole line. MsgDeactivated gives 0 and an
  // empty stretch.
  int DragSelectLineStretch(std::span<const TPointF> line, TDraggedStretch& out);
  // As DragSelectLineStretch from the unsnapped mouse pixel, without the whole-line rule
  // and the distance, side and end points: 1 with the stretch as last drawn (start may lie
  // above end); Esc, a right press or MsgDeactivated give 0, an empty stretch and end = start.
  int DragLineRange(std::span<const TPointF> line, TDraggedStretch& out);
  // Rubber line from the mouse pixel until the left button goes up: 1, 2 with Shift held,
  // 0 when released within a pixel of the start, -1 when cancelled (mouse pixel back at the
  // start).
  int DragRubberLine();
  // Rubber line from the world cursor to the next left click (right click without drag or
  // MsgDeactivated cancel; the middle button zooms). 1 when the mouse pixel ends more than a
  // pixel from the start pixel, else 0.
  int RubberLineFromPoint();
  // As RubberLineFromPoint from the mouse pixel at entry, without the zoom.
  int RubberLineToNextClick();
  // Rubber rectangle from the mouse pixel until the left button goes up or MsgDeactivated;
  // rect is normalised (left <= right, top <= bottom). 1 when the last point lay left of or
  // above the start, else 0.
  int DragRubberBand(TRectI& rect);

  // ---- pick and input loops (tdocmdl_pick.cpp) ----
  // Each saves the prompt pane's text and puts it back on every way out.
  // A displacement from the world cursor: a rubber line to the snapped cursor (arrows move
  // a pixel without snap), shown in mm in the prompt pane. Enter or a left press accept (1,
  // displacement = cursor - start); Esc, MsgDeactivated or a right click without drag give 0.
  int PickDisplacement(TPointF& displacement);
  // Collects up to 128 lines by clicks (a click on a collected line takes it out again);
  // the first line and lines of fixed length are refused with the low tone, anything but a
  // line with the high one. 1 when Enter ended it, 0 otherwise; lines keeps what was
  // collected either way.
  int SelectLinesToBreak(TLine* first, std::vector<TLine*>& lines);
  // The next left click on a pattern line: that line, with half = 1 when the click lay in
  // the first half of its rendered points (half unchanged otherwise). A click elsewhere, a
  // right press or MsgDeactivated give null.
  TLine* PickAnotherLine(int& half);
  // The same among the segments of one piece.
  TPieceSeg* PickAnotherPieceLine(TPiece& piece, int& half);
  // Edits the widths along a seam allowance in place: a click 2 mm or more from every
  // control inserts one (the mean of its neighbours' widths), Ctrl+click on an inner control
  // deletes it, a click near a control asks for its width. Each change is one undo step.
  // Ends on Esc, MsgDeactivated or a right click without drag.
  void EditSeamWidths(TSeamAllow& allowance);
  // Two distinct snapped points, the first where the cursor stands. Returns how many were
  // taken before a right press or MsgDeactivated ended it (0..2).
  int PickTwoPoints(TPointF& first, TPointF& second);
  // Points into the point buffer (the rubber point after them) until Enter, or until
  // maxCount points when maxCount > 0; the buffer grows as needed. flags 2: the buffer
  // already holds the first point; 0x8000: taking the last point back cancels. Returns the
  // count, or -1 when cancelled (Esc, MsgDeactivated, a right click with nothing to take back).
  int InputPointList(int maxCount, uint32_t flags);
  static constexpr uint32_t kInputFirstGiven = 0x2u;
  static constexpr uint32_t kInputCancelOnLast = 0x8000u;

 protected:
  // ---- loop frame (also for the pick and input loops) ----
  // The next message for a loop; waits while the queue is empty. Paint and timer messages
  // are dispatched here and not returned; mouse buttons of other windows are dropped here;
  // a MsgQuit is posted again and returned as MsgDeactivated, so only a loop that ends on
  // MsgDeactivated may use this.
  void TakeLoopMessage(TMsg& msg);
  // The message's screen point in canvas client pixels.
  TPointI LoopPoint(const TMsg& msg) const;
  // What the rubber pen replaced in the window context.
  struct TWindowPenState {
    TPen pen;
    TColour back = 0;
    bool transparent = true;
  };
  // Selects the rubber pen (dashed, 1 pixel, purple, gaps in the background colour) into the
  // window context; returns what it replaced, for RestoreWindowPen.
  TWindowPenState SelectRubberPen();
  void RestoreWindowPen(const TWindowPenState& state);
  // A straight line on the window with the pen selected there.
  void DrawRubberLine(TPointI a, TPointI b);
  // The rubber frame's right press: PanDrag at the message point with key flags 0. Returns
  // its result and the pan (release point minus press point, screen pixels) in shift.
  int LoopPan(const TMsg& press, TPointI& shift);
  // What a pick loop's right or middle press did (LoopViewPress).
  enum TViewPress { kViewPressOther, kViewMoved, kViewStill, kViewRightClick };
  // The view moves of a pick loop: a right press pans (LoopPan), a middle press zooms
  // (ZoomDrag); when the view moved, redraw shows the loop's feedback again (kViewMoved). A
  // right press without a drag gives kViewRightClick (the loop decides: most end there), a
  // middle press that zoomed nothing kViewStill; any other message is left alone
  // (kViewPressOther).
  TViewPress LoopViewPress(const TMsg& m, const std::function<void()>& redraw);
  // Waits in a loop of its own, with the prompt in pane 3, for one left press: the mouse
  // pixel goes to the press and picked runs. A right press or MsgDeactivated ends the loop
  // without it.
  void WaitForPick(const char* prompt, const std::function<void()>& picked);
  // The rubber line from start to the mouse pixel, with the rubber pen.
  void RubberLineFrom(TPointI start);
  // A right press in a rubber-line loop: a pan moves the line's start with the picture
  // (true); a click without drag puts the mouse pixel back at the start (false: the loop
  // ends there).
  bool PanRubberLine(const TMsg& press, TPointI& start);
  // Tracks a mouse move of a loop: the mouse pixel, then TrackCursor; when TrackCursor did not
  // present, the window is restored here.
  void TrackLoopMove(TPointI pixel);

 private:
  // The loop of PanDrag and ZoomDrag from the mouse pixel last: moved follows every mouse
  // move (and may move last) until a message of endIds (its point becomes last) or
  // MsgDeactivated; then last is the mouse pixel and the saved cursor shows again.
  void RunViewDrag(std::span<const uint32_t> endIds, TPointI last, int savedCursor,
                   const std::function<void(const TMsg&, TPointI& last)>& moved);
  // After a pan or zoom: the cursor followed silently and the scene drawn again (the back
  // screen redrawn there).
  void RedrawAfterViewDrag();
  // What a figure drag does with the messages of the loop they share.
  struct TFigureDragHooks {
    std::function<void()> moved;                 // after the mouse pixel (and cursor) followed
    std::function<bool(const TMsg&)> key;        // a key other than Enter and Esc; false: not handled
    std::function<void(TPointI shift)> panned;   // after a right drag panned the view
    std::function<void()> redraw;                // after every handled message that goes on
  };
  // The loop of DragMove and DragRotate: a left press or Enter accepts (true); Esc,
  // MsgDeactivated or a right click without drag cancel (false); a right drag pans. With
  // front the cursor is tracked on every move.
  bool RunFigureDrag(bool front, const TFigureDragHooks& hooks);
  // Shared body of RubberLineFromPoint and RubberLineToNextClick.
  int RubberLineToClick(TPointI startPixel, TPointF startWorld, bool zoom);
};
