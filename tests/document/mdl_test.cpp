// The modal interaction loops driven by scripted input: pan and zoom, the figure drags, the
// stretch choosers, the rubber lines and the rubber rectangle; what each returns, how each
// ends, what it drops, what it shows on the window while it waits and that the window shows
// the scene again afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/chain.h"
#include "platform/draw.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "tests/document/tool_fixture.h"

namespace {

// World and pixel places in these tests convert by hand: world x is 10 times the pixel column and
// world y is 10 times (kHeight - row), so pixel (100, 100) is world (1000, 5000). kHeight is also
// the y of the view's origin, which the tests set again with SetOrigin({0, kHeight}).
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr TColour kPurple = MakeColour(160, 0, 160);
constexpr TColour kRed = 0x0000FF;

// Counts what reaches the canvas by dispatch: timers, paints and everything else. It shows
// the document's cursor as the program's canvas does.
class CountingCanvas : public TWindow {
 public:
  // The cursor request is answered before the counting, so mouse moves do not disturb the others
  // count that tests compare with 0. The other messages are counted and still go on to the default
  // handling.
  std::int64_t OnMessage(const TMsg& m) override {
    if (m.id == MsgSetCursor) {
      if (doc != nullptr) SetCursorShape(doc->cur.cursor);
      return 1;
    }
    if (m.id == MsgTimer) ++timers;
    else if (m.id == MsgPaint) ++paints;
    else ++others;
    return DefaultHandling(m);
  }
  // Null until the fixture sets it after the window is created, and it stays null for a second
  // canvas made inside a test; the cursor branch therefore checks it.
  const TDocApp* doc = nullptr;
  int timers = 0;
  int paints = 0;
  int others = 0;
};

// Input for a loop, one message each time the queue runs dry, with probes that run at the
// point where the loop waits (so they see the window as the loop left it). An exhausted
// script fails the test and ends the loop with the deactivation message.
class LoopInput : public TMessageSource {
 public:
  // Installs itself as the message source and keeps the one it replaced, which the destructor puts
  // back. Scripts must therefore end in the reverse order of their making; the tests get this by
  // giving each one its own scope or loop pass.
  explicit LoopInput(TWinHandle win) : win_(win) { previous_ = SetMessageSource(this); }
  ~LoopInput() override { SetMessageSource(previous_); }

  LoopInput& Move(int x, int y, uint32_t keys = 0) { return Mouse(MsgMouseMove, x, y, keys); }
  LoopInput& Press(char b, int x, int y, uint32_t keys = 0) { return Mouse(Button(b, true), x, y, keys); }
  LoopInput& Release(char b, int x, int y, uint32_t keys = 0) { return Mouse(Button(b, false), x, y, keys); }
  // Two steps, press and release: a loop that ends on the press leaves one step in Remaining().
  LoopInput& Click(char b, int x, int y, uint32_t keys = 0) { return Press(b, x, y, keys).Release(b, x, y, keys); }
  // One key is also two steps, down and up, with the same modifiers on both. A loop that ends on
  // the key's press leaves the release unread.
  LoopInput& Key(uint32_t key, uint32_t keys = 0) {
    TMsg m;
    m.win = win_;
    m.id = MsgKeyDown;
    m.wparam = key;
    m.keyState = keys;
    Message(m);
    m.id = MsgKeyUp;
    return Message(m);
  }
  LoopInput& Post(uint32_t id, uint64_t wparam = 0) {
    TMsg m;
    // A quit belongs to no window, so its handle is 0; the other posted messages are addressed to
    // the script's window.
    m.win = id == MsgQuit ? 0 : win_;
    m.id = id;
    m.wparam = wparam;
    return Message(m);
  }
  LoopInput& Deactivate() { return Post(MsgDeactivated); }
  LoopInput& Message(const TMsg& m) {
    // A step is either a message or a probe; an empty function is what marks it as a message.
    steps_.push_back({m, {}});
    return *this;
  }
  LoopInput& Probe(std::function<void()> f) {
    steps_.push_back({{}, std::move(f)});
    return *this;
  }
  std::size_t Remaining() const { return steps_.size(); }

  // Runs the probes at the head of the script, then posts exactly one message. With Move, Probe,
  // Release the first call posts the move; the second comes when the loop has dealt with it, runs
  // the probe and then posts the release. A probe placed after the message that ends the loop
  // would not run in that loop.
  int Produce() override {
    while (!steps_.empty() && steps_.front().probe) {
      // The probe is taken out and its step removed before it is called, so the script is already
      // in its next state while the probe runs.
      auto f = std::move(steps_.front().probe);
      steps_.pop_front();
      f();
    }
    TMsg m;
    if (steps_.empty()) {
      ADD_FAILURE() << "a loop waited for input after the end of its script";
      m.id = MsgDeactivated;
    } else {
      m = steps_.front().msg;
      steps_.pop_front();
      // The screen position is worked out at delivery, from the window the message names, so it
      // fits where that window is at that moment.
      if (IsMouse(m)) m.screen = ClientToScreen(m.win, m.pos);
    }
    m.time = TickCount();
    PostRecord(m);
    return 1;
  }

 private:
  struct TStep {
    TMsg msg;
    std::function<void()> probe;
  };
  // A range test: it relies on the mouse message numbers running without a break from the move to
  // the middle button's double click.
  static bool IsMouse(const TMsg& m) { return m.id >= MsgMouseMove && m.id <= MsgMButtonDblClk; }
  // Any letter other than L and R counts as the middle button.
  static uint32_t Button(char b, bool down) {
    switch (b) {
      case 'L': return down ? MsgLButtonDown : MsgLButtonUp;
      case 'R': return down ? MsgRButtonDown : MsgRButtonUp;
      default: return down ? MsgMButtonDown : MsgMButtonUp;
    }
  }
  // The modifiers go in twice, as the full key state and, for Shift and Ctrl, as bits of wparam,
  // so a loop may read either. Held mouse buttons are not put into wparam.
  LoopInput& Mouse(uint32_t id, int x, int y, uint32_t keys) {
    TMsg m;
    m.win = win_;
    m.id = id;
    m.pos = {x, y};
    m.keyState = keys;
    if (keys & KeyStateShift) m.wparam |= MouseKeyShift;
    if (keys & KeyStateCtrl) m.wparam |= MouseKeyCtrl;
    return Message(m);
  }
  TWinHandle win_;
  std::deque<TStep> steps_;
  TMessageSource* previous_ = nullptr;
};

// A document on an 800 x 600 canvas at a round view: one pixel is 10 world units, world
// (0, 0) at pixel (0, 600). Snapping is off, the pens are built and the window shows the
// (black) scene.
class MdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateCanvas(canvas, "mdl-canvas", kWidth, kHeight));
    canvas.doc = &doc;
    Dat().CreatePens();
    // With snapping on, a scripted pixel could be drawn to a nearby point and the exact world
    // values expected below would not hold.
    Dat().snapModes = 0;
    doc.CreateView(canvas.Handle());
    SetRoundView(doc, kHeight);
    doc.Present();
    // Cleared last, so that messages sent while the window and the view are set up do not count in
    // a test.
    canvas.timers = canvas.paints = canvas.others = 0;
  }
  // The cursor's confinement and the message queue outlive a fixture, so both are reset here for
  // the next test. The queue is emptied last, which also takes in whatever destroying the view
  // leaves there.
  void TearDown() override {
    ClipCursorTo(TRectI{});
    doc.DestroyView();
    Drain();
  }
  static void Drain() { DrainMessages(); }

  // Reads the window itself and not the scene buffer, so figures that a loop draws straight on the
  // window are seen too.
  TColour Pixel(int x, int y) const { return TDC::ForWindow(canvas.Handle()).GetPixel(x, y); }
  // Right and bottom are exclusive: {100, 100, 300, 101} is a single row of 200 pixels.
  int CountPixels(TColour c, const TRectI& r = {0, 0, kWidth, kHeight}) const {
    TDC dc = TDC::ForWindow(canvas.Handle());
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += dc.GetPixel(x, y) == c;
    return n;
  }
  // A 10 x 10 red square in the scene buffer under client pixel (x, y).
  void MarkScene(int x, int y) {
    // The scene buffer is addressed from its own corner, and scroll is where the client area
    // begins in it. The square reaches the window only with the next Present.
    const TPointI s = doc.buffers.scroll;
    doc.buffers.sceneDc.FillRect({s.x + x, s.y + y, s.x + x + 10, s.y + y + 10}, TBrush{BrushSolid, kRed});
  }

  // The canvas keeps a plain pointer to doc, and doc, declared later, is destroyed first; TearDown
  // takes the view down while both still exist.
  CountingCanvas canvas;
  TDocApp doc;
};

// A figure in client pixels: the closed square (100, 100) .. (140, 140).
struct Figure {
  // The first corner is repeated at the end to close the outline. The chain is owned here and
  // freed by the destructor, so a Figure must not be copied.
  Figure() {
    chain = new TPolyline;
    chain->points = {{100, 100}, {140, 100}, {140, 140}, {100, 140}, {100, 100}};
  }
  ~Figure() { FreeChain(chain); }
  TPointF First() const { return chain->points[0]; }
  TPolyline* chain = nullptr;
};

// ---------------------------------------------------------------------------------------
// Pan

TEST_F(MdlTest, PanWithShiftCtrlOrAltIsAClickAndReadsNothing) {
  // Each flag is tried by itself. PanDrag has to return before it reads any input, which shows in
  // both scripted steps being left and the origin not moving.
  for (uint32_t flags : {0x4u, 0x8u, 0x20u}) {
    LoopInput script(canvas.Handle());
    script.Move(450, 350).Release('R', 450, 350);
    EXPECT_EQ(doc.PanDrag(flags, 400, 300), 0) << flags;
    EXPECT_EQ(script.Remaining(), 2u) << flags;
    EXPECT_EQ(doc.view.screenOrigin, (TPointI{0, kHeight}));
    Drain();
  }
}

// The drag counts as a pan once either axis is more than one pixel from the press: (1, 1) is still
// a click, (2, 0) is a pan, and (-2, 1) pans by both its offsets, the single pixel included. The
// last mouse position follows the mouse in either case.
TEST_F(MdlTest, PanBeginsBeyondOnePixel) {
  struct Row {
    int dx, dy, result;
  };
  for (Row r : {Row{1, 1, 0}, Row{-1, 0, 0}, Row{2, 0, 1}, Row{0, -2, 1}, Row{-2, 1, 1}}) {
    doc.SetOrigin({0, kHeight});
    LoopInput script(canvas.Handle());
    script.Move(400 + r.dx, 300 + r.dy).Release('R', 400 + r.dx, 300 + r.dy);
    EXPECT_EQ(doc.PanDrag(0, 400, 300), r.result) << r.dx << "," << r.dy;
    const TPointI expected = r.result != 0 ? TPointI{r.dx, kHeight + r.dy} : TPointI{0, kHeight};
    EXPECT_EQ(doc.view.screenOrigin, expected) << r.dx << "," << r.dy;
    EXPECT_EQ(doc.cur.lastMouse, (TPointI{400 + r.dx, 300 + r.dy}));
  }
}

TEST_F(MdlTest, PanShowsTheMovedSceneWhileDraggingAndKeepsItAfter) {
  MarkScene(100, 100);
  doc.Present();
  const int cursorBefore = doc.cur.cursor;
  const int32_t presentsBefore = doc.cur.presentCount;
  LoopInput script(canvas.Handle());
  // The pan is measured from the press at (400, 300), so the last move shifts the scene by (30,
  // 20) in all. The red square from (100, 100) then covers (130, 120) to (140, 130): pixel (135,
  // 125) is inside it and (105, 105), inside the old place, is not.
  script.Move(410, 305)
      .Move(430, 320)
      .Probe([&] {
        EXPECT_EQ(Pixel(135, 125), kRed);
        EXPECT_NE(Pixel(105, 105), kRed);
        EXPECT_EQ(doc.cur.cursor, 509);
        EXPECT_EQ(CursorShape(), 509);
      })
      .Release('R', 430, 320);
  EXPECT_EQ(doc.PanDrag(0, 400, 300), 1);
  EXPECT_EQ(doc.view.screenOrigin, (TPointI{30, kHeight + 20}));
  // The buffer's origin must move together with the screen's and stay exactly scroll away from it;
  // otherwise later drawing into the buffer would be displaced against the window.
  EXPECT_EQ(doc.view.bufferOrigin, (TPointI{30 + doc.buffers.scroll.x, kHeight + 20 + doc.buffers.scroll.y}));
  // The window keeps the moved picture; nothing was presented.
  EXPECT_EQ(Pixel(135, 125), kRed);
  EXPECT_EQ(doc.cur.presentCount, presentsBefore);
  EXPECT_EQ(doc.cur.cursor, cursorBefore);
}

TEST_F(MdlTest, PanEndsOnLeftPressMiddleUpOrDeactivationKeepingThePan) {
  // Each ending keeps the 20 pixels already panned, and an empty script shows that the message
  // that ended the loop was taken and not left for others.
  for (int ending = 0; ending < 3; ++ending) {
    doc.SetOrigin({0, kHeight});
    LoopInput script(canvas.Handle());
    script.Move(420, 300);
    if (ending == 0) script.Press('L', 420, 300);
    if (ending == 1) script.Release('M', 420, 300);
    if (ending == 2) script.Deactivate();
    EXPECT_EQ(doc.PanDrag(0, 400, 300), 1) << ending;
    EXPECT_EQ(doc.view.screenOrigin, (TPointI{20, kHeight})) << ending;
    EXPECT_EQ(script.Remaining(), 0u);
  }
}

// ---------------------------------------------------------------------------------------
// Zoom

TEST_F(MdlTest, ZoomByDragAboutTheWindowCentre) {
  // The rows fit a factor of 1 + (dx + dy) / 200: -100 gives 0.5 and so a scale of 0.05, while 100
  // with -300 gives 0, which is refused like the plain -200 and leaves 0.1. A refused scale still
  // returns 1, since the mouse did move.
  struct Row {
    int dx, dy;
    float scale;
  };
  // 200 pixels right or down double the scale; 200 left would make it 0 and is refused.
  for (Row r : {Row{200, 0, 0.2f}, Row{0, 200, 0.2f}, Row{-100, 0, 0.05f}, Row{-200, 0, 0.1f},
                Row{100, -300, 0.1f}}) {
    // Every row starts from the same view, because the zoom of the row before stays in the
    // document.
    doc.view.scale = 0.1f;
    doc.SetOrigin({0, kHeight});
    const TPointF centre = doc.PixelToWorld({400, 300});
    LoopInput script(canvas.Handle());
    script.Move(400 + r.dx, 300 + r.dy).Release('M', 400 + r.dx, 300 + r.dy);
    EXPECT_EQ(doc.ZoomDrag(400, 300), 1) << r.dx << "," << r.dy;
    EXPECT_FLOAT_EQ(doc.view.scale, r.scale) << r.dx << "," << r.dy;
    EXPECT_EQ(doc.WorldToScreen(centre), (TPointI{400, 300})) << r.dx << "," << r.dy;
  }
}

TEST_F(MdlTest, ZoomStepsRenderTheVisiblePartTheEndRendersAll) {
  const TRectI whole = doc.buffers.sceneRect;
  const TPointI s = doc.buffers.scroll;
  int32_t presents = 0;
  LoopInput script(canvas.Handle());
  // This probe runs before the first message, so the count it notes includes anything presented as
  // the loop starts, and the later comparison measures the one move alone.
  script.Probe([&] { presents = doc.cur.presentCount; })
      .Move(500, 300)
      .Probe([&] {
        EXPECT_EQ(doc.buffers.sceneRect, (TRectI{s.x, s.y, s.x + kWidth, s.y + kHeight}));
        EXPECT_EQ(doc.cur.presentCount, presents + 1);
        EXPECT_EQ(CursorShape(), 511);
        EXPECT_EQ(Dat().snapped, 0);
      })
      .Deactivate();
  // Set beforehand so that the probe's 0 proves that a zoom step clears the snap mark.
  Dat().snapped = 1;
  EXPECT_EQ(doc.ZoomDrag(400, 300), 1);
  // 100 pixels to the right give 0.1 * 1.5. Deactivation keeps the zoom, and the closing render
  // widens the scene rectangle from the client area back to the whole buffer.
  EXPECT_FLOAT_EQ(doc.view.scale, 0.15f);
  EXPECT_EQ(doc.buffers.sceneRect, whole);
  EXPECT_EQ(doc.view.visible, doc.BufferRectToWorld(whole));
}

// A release at the place of the press leaves the scale alone, and the 0 tells the caller that no
// zoom took place.
TEST_F(MdlTest, ZoomWithoutMoveReturnsZero) {
  LoopInput script(canvas.Handle());
  script.Release('L', 400, 300);
  EXPECT_EQ(doc.ZoomDrag(400, 300), 0);
  EXPECT_FLOAT_EQ(doc.view.scale, 0.1f);
}

// ---------------------------------------------------------------------------------------
// Drag move

class DragMoveTest : public MdlTest {
 protected:
  // The mouse on the figure's centre.
  void SetUp() override {
    // The pixel and the world cursor must name the same place, since moves are measured from the
    // mouse and turns go about the cursor. From the centre the box reaches 20 pixels to every
    // side.
    MdlTest::SetUp();
    doc.cur.lastMouse = {120, 120};
    doc.cur.world = doc.PixelToWorld({120, 120});
    box = TDragBox::FromRect({100, 100, 140, 140});
  }
  Figure figure;
  TDragBox box;
  // Starts at a value no test expects, so an offset the loop failed to write would show.
  TPointF offset{-1, -1};
};

TEST_F(DragMoveTest, ADragShowsTheFigureAtTheMouseAndReturnsTheMove) {
  const TColour highlight = Dat().highlightColour;
  // From (120, 120) to (150, 100) is 30 pixels right and 20 up. The box, which carried the
  // rectangle in, comes back holding the move in pixels with y up, {30, 20, 0, 0}, and the offset
  // the same in world units, (300, 200).
  LoopInput script(canvas.Handle());
  script.Move(130, 110)
      .Move(150, 100)
      .Probe([&] {
        // The top side moved from row 100 to row 80, 30 pixels right.
        EXPECT_EQ(Pixel(150, 80), highlight);
        EXPECT_NE(Pixel(120, 100), highlight);
      })
      .Press('L', 150, 100);
  doc.DragMove(box, figure.chain, offset);
  EXPECT_EQ(box, (TDragBox{30, 20, 0, 0}));
  EXPECT_FLOAT_EQ(offset.x, 300.0f);
  EXPECT_FLOAT_EQ(offset.y, 200.0f);
  EXPECT_EQ(figure.First(), (TPointF{100, 100}));  // a move leaves the figure's points
  EXPECT_EQ(CountPixels(highlight), 0);            // the window shows the scene again
}

TEST_F(DragMoveTest, TurnsFlipsAndNudges) {
  // The box is the expected result: pixels right, pixels up, quarter turns, flips. Space lowers
  // the turns from 4 round to 0 and carries corner (100, 100) clockwise to (140, 100). Tab counts
  // up: one flip swaps left and right, a second also top and bottom, hence (140, 140). The keypad
  // plus in the last row changes nothing.
  struct Row {
    std::vector<uint32_t> keys;
    TDragBox box;
    TPointF first;
    TPointF offset;
  };
  // Turns and flips go about the cursor's place (120, 120); nudges are pixels with y up.
  const Row rows[] = {
      {{KeySpace}, {0, 0, 3, 0}, {140, 100}, {0, 0}},
      {{KeySpace, KeySpace, KeySpace, KeySpace}, {0, 0, 0, 0}, {100, 100}, {0, 0}},
      {{KeySpace, KeySpace}, {0, 0, 2, 0}, {140, 140}, {0, 0}},
      {{KeyTab}, {0, 0, 0, 1}, {140, 100}, {0, 0}},
      {{KeyTab, KeyTab}, {0, 0, 0, 2}, {140, 140}, {0, 0}},
      {{KeyRight, KeyUp, KeyUp}, {1, 2, 0, 0}, {100, 100}, {10, 20}},
      {{KeyLeft, KeyDown, KeyAdd}, {-1, -1, 0, 0}, {100, 100}, {-10, -10}},
  };
  for (const Row& r : rows) {
    // A fresh figure and a copy of the box for each row: turns and flips rewrite the figure's
    // points, and the loop overwrites the box.
    Figure f;
    TDragBox b = box;
    LoopInput script(canvas.Handle());
    for (uint32_t k : r.keys) script.Key(k);
    script.Key(KeyReturn);
    doc.DragMove(b, f.chain, offset);
    EXPECT_EQ(b, r.box) << r.keys.size() << " keys, first " << r.keys[0];
    EXPECT_EQ(f.First(), r.first) << r.keys.size() << " keys, first " << r.keys[0];
    EXPECT_FLOAT_EQ(offset.x, r.offset.x);
    EXPECT_FLOAT_EQ(offset.y, r.offset.y);
  }
}

TEST_F(DragMoveTest, EscDeactivationAndARightClickCancel) {
  for (int way = 0; way < 3; ++way) {
    TDragBox b = box;
    LoopInput script(canvas.Handle());
    // A move and a flip come first, so that the zero box and zero offset show a cancel throwing
    // away work already done.
    script.Move(150, 100).Key(KeyTab);
    if (way == 0) script.Key(KeyEscape);
    if (way == 1) script.Deactivate();
    if (way == 2) script.Click('R', 150, 100);
    doc.DragMove(b, figure.chain, offset);
    EXPECT_EQ(b, TDragBox{}) << way;
    EXPECT_EQ(offset, (TPointF{0, 0})) << way;
    EXPECT_EQ(script.Remaining(), way == 0 ? 1u : 0u) << way;  // Esc's release stays queued
    Drain();
    // The drag moved the last mouse position, and the next pass must start from the figure's
    // centre again.
    doc.cur.lastMouse = {120, 120};
  }
  EXPECT_EQ(CountPixels(Dat().highlightColour), 0);
}

TEST_F(DragMoveTest, ARightDragPansAndCarriesTheFigure) {
  LoopInput script(canvas.Handle());
  // The pan by 30 shifts the view's origin and the figure's points, taking corner 100 to 130, and
  // the start of the drag goes with them. The move from 150 to 160 then gives a box of 10, not 40.
  script.Press('R', 120, 120).Move(150, 120).Release('R', 150, 120).Move(160, 120).Key(KeyReturn);
  doc.DragMove(box, figure.chain, offset);
  EXPECT_EQ(doc.view.screenOrigin, (TPointI{30, kHeight}));
  EXPECT_EQ(figure.First(), (TPointF{130, 100}));
  // Only the move after the pan counts.
  EXPECT_EQ(box, (TDragBox{10, 0, 0, 0}));
}

TEST_F(DragMoveTest, OtherMessagesAreDroppedWithoutRedrawButTimersRun) {
  // A click on another window of the program does not accept the drag.
  CountingCanvas panel;
  ASSERT_TRUE(panel.Create("mdl-canvas", "", WinVisible, TRectI{0, 0, 200, 200}, 0, 0));
  Drain();
  // Creating the panel sends it messages of its own, so the counts start after the queue has been
  // emptied.
  panel.others = canvas.others = 0;
  TMsg panelClick;
  panelClick.win = panel.Handle();
  panelClick.id = MsgLButtonDown;
  panelClick.pos = {120, 120};
  int32_t presents = 0;
  LoopInput script(canvas.Handle());
  // The nudge gets the figure drawn before the presents are noted. Of what follows, the loop
  // passes on only the timer; the letter key, the command, the stray release and the panel's click
  // must neither reach a window nor cause a present.
  script.Key(KeyRight)
      .Probe([&] { presents = doc.cur.presentCount; })
      .Key(KeyA)
      .Post(MsgCommand, 32775)
      .Post(MsgLButtonUp)
      .Post(MsgTimer, 0)
      .Message(panelClick)
      .Probe([&] { EXPECT_EQ(doc.cur.presentCount, presents); })
      .Key(KeyEscape);
  doc.DragMove(box, figure.chain, offset);
  EXPECT_EQ(box, TDragBox{});
  EXPECT_EQ(canvas.others + panel.others, 0);
  EXPECT_EQ(canvas.timers, 1);
  // Nothing is left in the queue. The release of Esc is still in the script and was not posted, so
  // it does not count here.
  EXPECT_EQ(PendingCount(), 0);
}

TEST_F(DragMoveTest, TheCursorKeepsTheBoxInsideTheClientAreaAndIsFreedAfter) {
  // The view is at its fitted default, so the confinement keeps the whole box inside.
  const TPointI origin = ClientToScreen(canvas.Handle(), {0, 0});
  LoopInput script(canvas.Handle());
  script
      .Probe([&] {
        SetCursorPos({origin.x - 500, origin.y - 500});
        // The box reaches 20 pixels left of and above the cursor, and one more keeps it off the
        // edge: 21. On the far side the last place is 800 - 22 = 778 across and 600 - 22 = 578
        // down.
        EXPECT_EQ(CursorPos(), (TPointI{origin.x + 21, origin.y + 21}));
        SetCursorPos({origin.x + 5000, origin.y + 5000});
        // Right and bottom are exclusive: the last allowed pixel is one inside.
        EXPECT_EQ(CursorPos(), (TPointI{origin.x + kWidth - 20 - 2, origin.y + kHeight - 20 - 2}));
      })
      .Key(KeyEscape);
  doc.DragMove(box, figure.chain, offset);
  // The same place that was refused during the drag can be reached now, so the loop has lifted its
  // confinement.
  SetCursorPos({origin.x - 500, origin.y - 500});
  EXPECT_EQ(CursorPos(), (TPointI{origin.x - 500, origin.y - 500}));
}

// ---------------------------------------------------------------------------------------
// Drag rotate

class DragRotateTest : public MdlTest {
 protected:
  void SetUp() override {
    MdlTest::SetUp();
    // A segment lying 50 to 100 pixels right of the centre, with the cursor on its far end, so the
    // turn starts at angle zero.
    figure.chain->points = {{250, 200}, {300, 200}};
    doc.cur.lastMouse = {300, 200};
    doc.cur.world = doc.PixelToWorld({300, 200});
  }
  float Rotate() { return doc.DragRotate(centre, figure.chain, 0.0f, presetA, presetB); }
  Figure figure;
  TPointF centre{200, 200};
  // Shift with an arrow picks from presetA, an arrow alone from presetB; Left takes the first
  // value and Right the second, and the angle comes back negated.
  float presetA[2] = {0.5f, 1.5f};
  float presetB[2] = {0.25f, 0.75f};
};

TEST_F(DragRotateTest, TheFigureFollowsTheCursorAboutTheCentre) {
  LoopInput script(canvas.Handle());
  // The cursor goes from right of the centre to straight below it. Clockwise on the screen is
  // negative, so the result is -kPi / 2, and the drawn segment covers rows 250 to 300 of column
  // 200, where the probe reads row 280.
  script.Move(200, 260)
      .Probe([&] {
        // Turned a quarter clockwise on the screen: the segment now runs down from (200, 250).
        EXPECT_EQ(Pixel(200, 280), kPurple);
        EXPECT_NE(Pixel(280, 200), kPurple);
      })
      .Press('L', 200, 260);
  EXPECT_FLOAT_EQ(Rotate(), -kPi / 2);
  // The caller keeps the figure relative to the centre.
  EXPECT_EQ(figure.First(), (TPointF{50, 0}));
  EXPECT_EQ(CountPixels(kPurple), 0);
}

TEST_F(DragRotateTest, KeysAimAndPickPresets) {
  struct Row {
    std::vector<uint32_t> keys;
    uint32_t keyState;
    float angle;
  };
  // A step moves a point at the cursor's distance along a chord of 20 world units: 2 * asin(10 /
  // 1000) is about 0.02 radians. The farther out the cursor is, the finer the step.
  const float chordStep = 2.0f * std::asin(10.0f / 1000.0f);  // the cursor lies 10 mm out
  const Row rows[] = {
      {{KeyLeft}, KeyStateShift, -0.5f},
      {{KeyRight}, KeyStateShift, -1.5f},
      {{KeyLeft}, 0, -0.25f},
      {{KeyRight}, 0, -0.75f},
      {{KeyAdd}, 0, -chordStep},
      {{KeySubtract, KeySubtract}, 0, 2 * chordStep},
      {{KeyUp}, 0, -kPi / 2},  // aimed straight down the screen
      {{KeyDown}, 0, 0.0f},    // aimed along the screen's x axis
  };
  for (const Row& r : rows) {
    Figure f;
    f.chain->points = {{250, 200}, {300, 200}};
    TPointF c{200, 200};
    // The mouse starts diagonally off the centre, so the two aiming keys have to put it on an axis
    // themselves to reach their angles.
    doc.cur.lastMouse = {230, 230};
    LoopInput script(canvas.Handle());
    for (uint32_t k : r.keys) script.Key(k, r.keyState);
    script.Key(KeyReturn);
    // Keypad steps measure from the world cursor, here 10 mm right of the centre.
    doc.cur.world = doc.PixelToWorld({300, 200});
    EXPECT_NEAR(doc.DragRotate(c, f.chain, 0.0f, presetA, presetB), r.angle, 1e-5f) << r.keys[0];
  }
}

TEST_F(DragRotateTest, KeypadStepsNearTheCentreStayReal) {
  // With the cursor on the centre the distance is 0, and a chord step worked out from it would not
  // be a number. The test asks for a finite angle and not for a particular one.
  doc.cur.world = doc.PixelToWorld({200, 200});
  LoopInput script(canvas.Handle());
  script.Key(KeyAdd).Key(KeyReturn);
  EXPECT_TRUE(std::isfinite(Rotate()));
}

TEST_F(DragRotateTest, CancelsGiveZeroAndAPanMovesTheCentre) {
  for (int way = 0; way < 3; ++way) {
    centre = {200, 200};
    // The loop leaves the points relative to the centre, so they are set back to pixels before
    // each pass.
    figure.chain->points = {{250, 200}, {300, 200}};
    LoopInput script(canvas.Handle());
    script.Move(200, 260);
    if (way == 0) script.Key(KeyEscape);
    if (way == 1) script.Deactivate();
    if (way == 2) script.Click('R', 200, 260);
    EXPECT_EQ(Rotate(), 0.0f) << way;
  }
  centre = {200, 200};
  LoopInput script(canvas.Handle());
  // The pan of 40 pixels down is carried into the caller's centre, from (200, 200) to (200, 240),
  // because the figure turns about a place in the drawing and not on the screen.
  script.Press('R', 300, 200).Move(300, 240).Release('R', 300, 240).Key(KeyReturn);
  Rotate();
  EXPECT_EQ(centre, (TPointF{200, 240}));
}

// ---------------------------------------------------------------------------------------
// Stretches of a line

class StretchTest : public MdlTest {
 protected:
  // A straight line along pixel row 300, world (0, 3000) to (8000, 3000).
  std::vector<TPointF> line{{0, 3000}, {8000, 3000}};
  // Filled while the drag goes on and not just at its end: probes read the side and the distance
  // from it in the middle of a loop.
  TDraggedStretch out;
};

TEST_F(StretchTest, SelectStretchFromTheCursorToTheRelease) {
  // The cursor is a world point and the moves are pixels; the start is the cursor's nearest place
  // on the line, so (1000, 3200) starts at 1000. Ending at pixel 120 is 1200, only 200 units (2
  // mm) on, which selects the whole line. With Ctrl, starting at 4000 and moving to 5000 and then
  // back to 3000 gives 4000 to 8000: the first direction holds.
  struct Row {
    TPointF cursor;
    std::vector<TPointI> moves;
    uint32_t keys;
    int result;
    float start, end;
    TPointF startPoint, endPoint;
  };
  const Row rows[] = {
      {{1000, 3200}, {{300, 310}, {500, 320}}, 0, 2, 1000, 5000, {1000, 3000}, {5000, 3000}},
      // Backwards: the ends come back in line order.
      {{1000, 3200}, {{50, 300}}, 0, 2, 500, 1000, {500, 3000}, {1000, 3000}},
      // Shorter than 3 mm: the whole line, Ctrl or not.
      {{1000, 3200}, {{400, 300}, {120, 300}}, 0, 1, 0, 8000, {0, 3000}, {8000, 3000}},
      {{1000, 3200}, {{400, 300}, {120, 300}}, KeyStateCtrl, 1, 0, 8000, {0, 3000}, {8000, 3000}},
      // With Ctrl the end stops at the line's end instead of passing the start.
      {{4000, 3000}, {{500, 300}, {300, 300}}, KeyStateCtrl, 2, 4000, 8000, {4000, 3000}, {8000, 3000}},
      {{4000, 3000}, {{300, 300}, {500, 300}}, KeyStateCtrl, 2, 0, 4000, {0, 3000}, {4000, 3000}},
  };
  for (const Row& r : rows) {
    doc.cur.world = r.cursor;
    LoopInput script(canvas.Handle());
    for (TPointI p : r.moves) script.Move(p.x, p.y, r.keys);
    script.Release('L', r.moves.back().x, r.moves.back().y, r.keys);
    const int result = doc.DragSelectLineStretch(line, out);
    const std::string row = std::to_string(r.start) + ".." + std::to_string(r.end);
    EXPECT_EQ(result, r.result) << row;
    EXPECT_FLOAT_EQ(out.start, r.start) << row;
    EXPECT_FLOAT_EQ(out.end, r.end) << row;
    EXPECT_EQ(out.startPoint, r.startPoint) << row;
    EXPECT_EQ(out.endPoint, r.endPoint) << row;
    ASSERT_GE(out.points.size(), 2u) << row;
    // The points run in line order from the lower end to the higher, also for the row dragged
    // backwards.
    EXPECT_FLOAT_EQ(out.points.front().x, std::min(r.start, r.end)) << row;
    EXPECT_FLOAT_EQ(out.points.back().x, std::max(r.start, r.end)) << row;
  }
}

TEST_F(StretchTest, SelectStretchShowsTheStretchAndReportsSideAndDistance) {
  const TColour highlight = Dat().highlightColour;
  doc.cur.world = {1000, 3200};
  LoopInput script(canvas.Handle());
  // Row 320 is world y 2800, 200 units below the line at 3000, while row 280 lies as far above it
  // and flips the side to 1. The selected part covers columns 100 to 500, so column 300 is
  // highlighted and 700 is not.
  script.Move(500, 320)
      .Probe([&] {
        EXPECT_EQ(Pixel(300, 300), highlight);
        EXPECT_NE(Pixel(700, 300), highlight);
        EXPECT_EQ(out.side, 0);  // the cursor lies below (right of) the line
        EXPECT_FLOAT_EQ(out.distance, 200.0f);
      })
      .Move(500, 280)
      .Probe([&] { EXPECT_EQ(out.side, 1); })
      .Release('L', 500, 280);
  EXPECT_EQ(doc.DragSelectLineStretch(line, out), 2);
  EXPECT_EQ(CountPixels(highlight), 0);
}

TEST_F(StretchTest, DeactivationGivesNoStretch) {
  doc.cur.world = {1000, 3000};
  LoopInput script(canvas.Handle());
  script.Move(500, 300).Key(KeyEscape).Click('R', 500, 300).Deactivate();
  EXPECT_EQ(doc.DragSelectLineStretch(line, out), 0);
  EXPECT_TRUE(out.points.empty());
  EXPECT_EQ(script.Remaining(), 0u);  // keys and the right button did not end it
}

TEST_F(StretchTest, LineRangeFromTheMousePixel) {
  // The world cursor is neither read nor written.
  const TPointF sentinel{-77, -77};
  // The ways are: 0 a release after a forward drag, 1 a release after a backward one, 2 Esc, 3 a
  // right press, 4 deactivation. A cancel leaves the end equal to the start and no points.
  for (int way = 0; way < 5; ++way) {
    doc.cur.world = sentinel;
    doc.cur.lastMouse = {100, 310};
    // Three stale points, so that both the two points of a finished range and the empty list of a
    // cancelled one show that the old content was replaced.
    out.points = {{1, 1}, {2, 2}, {3, 3}};
    LoopInput script(canvas.Handle());
    script.Move(way == 1 ? 50 : 500, 300);
    // The release is placed away from the last move on purpose: the range ends where the mouse
    // last moved to and not at the release's position.
    if (way <= 1) script.Release('L', 0, 0);
    if (way == 2) script.Key(KeyEscape);
    if (way == 3) script.Press('R', 500, 300);
    if (way == 4) script.Deactivate();
    const int result = doc.DragLineRange(line, out);
    EXPECT_EQ(doc.cur.world, sentinel) << way;
    EXPECT_FLOAT_EQ(out.start, 1000.0f) << way;
    if (way <= 1) {
      EXPECT_EQ(result, 1) << way;
      EXPECT_FLOAT_EQ(out.end, way == 0 ? 5000.0f : 500.0f) << way;  // not put in order
      EXPECT_EQ(out.points.size(), 2u) << way;
    } else {
      EXPECT_EQ(result, 0) << way;
      EXPECT_FLOAT_EQ(out.end, 1000.0f) << way;
      EXPECT_TRUE(out.points.empty()) << way;
    }
    Drain();
  }
}

// ---------------------------------------------------------------------------------------
// Rubber lines and the rubber rectangle

TEST_F(MdlTest, RubberLineResults) {
  // A release within one pixel of the start on both axes is no line and gives 0, Shift or not; two
  // pixels on one axis are enough. The moves carry no keys, so Shift held at the release alone
  // turns 1 into 2.
  struct Row {
    TPointI release;
    uint32_t keys;
    int result;
  };
  for (Row r : {Row{{200, 100}, 0, 1}, Row{{200, 100}, KeyStateShift, 2}, Row{{101, 99}, 0, 0},
                Row{{101, 101}, KeyStateShift, 0}, Row{{102, 100}, KeyStateShift, 2}}) {
    doc.cur.lastMouse = {100, 100};
    LoopInput script(canvas.Handle());
    script.Move(150, 150).Move(r.release.x, r.release.y).Release('L', r.release.x, r.release.y, r.keys);
    EXPECT_EQ(doc.DragRubberLine(), r.result) << r.release.x << "," << r.release.y;
  }
}

TEST_F(MdlTest, RubberLineIsDashedOnTheWindowAndCancelPutsTheMouseBack) {
  const TColour background = Dat().backgroundColour;
  doc.cur.lastMouse = {100, 100};
  LoopInput script(canvas.Handle());
  // The line lies on one row of 200 pixels. More than 50 but fewer than 200 purple pixels mean
  // dashes, and none elsewhere means that nothing else was drawn in that colour.
  script.Move(300, 100)
      .Probe([&] {
        const int purple = CountPixels(kPurple, {100, 100, 300, 101});
        EXPECT_GT(purple, 50);
        EXPECT_LT(purple, 200);  // dashes with gaps of the background
        EXPECT_EQ(CountPixels(kPurple) - purple, 0);
      })
      .Move(100, 300)
      .Probe([&] { EXPECT_EQ(CountPixels(kPurple, {101, 100, 300, 101}), 0); })  // the old line went
      .Deactivate();
  EXPECT_EQ(doc.DragRubberLine(), -1);
  EXPECT_EQ(doc.cur.lastMouse, (TPointI{100, 100}));
  EXPECT_EQ(CountPixels(kPurple), 0);
  EXPECT_EQ(Pixel(200, 100), background);
}

TEST_F(MdlTest, RubberLineARightClickCancelsARightDragPans) {
  doc.cur.lastMouse = {100, 100};
  {
    // The inner scopes end the first script before the second is installed. The cancel put the
    // mouse back to (100, 100), so the second drag starts there too.
    LoopInput script(canvas.Handle());
    script.Move(200, 100).Click('R', 200, 100);
    EXPECT_EQ(doc.DragRubberLine(), -1);
    EXPECT_EQ(doc.cur.lastMouse, (TPointI{100, 100}));
  }
  {
    // The start moves with the pan, so a release on the moved start is no line.
    LoopInput script(canvas.Handle());
    // The pan of 50 takes the start from (100, 100) to (150, 100), which is where the left button
    // is then released.
    script.Press('R', 200, 100).Move(250, 100).Release('R', 250, 100).Move(150, 100).Release('L', 150, 100);
    EXPECT_EQ(doc.DragRubberLine(), 0);
    EXPECT_EQ(doc.view.screenOrigin, (TPointI{50, kHeight}));
  }
}

TEST_F(MdlTest, RubberLineFromTheWorldCursorToTheNextClick) {
  struct Row {
    int way;
    int result;
    TPointI mouse;
  };
  // 0 a left click, 1 a right click, 2 deactivation.
  for (Row r : {Row{0, 1, {300, 250}}, Row{1, 0, {100, 100}}, Row{2, 0, {100, 100}}}) {
    doc.cur.world = {1000, 5000};  // pixel (100, 100)
    // Set apart from the world cursor's pixel to show which one the line starts from. Both cancels
    // leave the mouse at (100, 100), the start of the line, and not at (400, 400).
    doc.cur.lastMouse = {400, 400};
    LoopInput script(canvas.Handle());
    script.Move(300, 250).Probe([&] { EXPECT_GT(CountPixels(kPurple), 0); });
    if (r.way == 0) script.Press('L', 300, 250);
    if (r.way == 1) script.Click('R', 300, 250);
    if (r.way == 2) script.Deactivate();
    EXPECT_EQ(doc.RubberLineFromPoint(), r.result) << r.way;
    EXPECT_EQ(doc.cur.lastMouse, r.mouse) << r.way;
    EXPECT_EQ(CountPixels(kPurple), 0) << r.way;
    Drain();
  }
}

TEST_F(MdlTest, OnlyTheLineFromTheWorldCursorOffersTheZoom) {
  for (int fromPoint = 1; fromPoint >= 0; --fromPoint) {
    // The first pass leaves the scale doubled, so the view is set again for the second.
    doc.view.scale = 0.1f;
    doc.SetOrigin({0, kHeight});
    doc.cur.world = {1000, 5000};
    doc.cur.lastMouse = {100, 100};
    LoopInput script(canvas.Handle());
    // A middle drag 200 pixels to the right doubles the scale where the zoom is offered. Where it
    // is not, the same input passes without effect and the left press still ends the line with 1.
    script.Press('M', 400, 300).Move(600, 300).Release('M', 600, 300).Press('L', 300, 300);
    EXPECT_EQ(fromPoint ? doc.RubberLineFromPoint() : doc.RubberLineToNextClick(), 1);
    EXPECT_FLOAT_EQ(doc.view.scale, fromPoint ? 0.2f : 0.1f) << fromPoint;
  }
}

TEST_F(MdlTest, RubberBandFromLowerRightToUpperLeft) {
  const TColour highlight = Dat().highlightColour;
  doc.cur.lastMouse = {300, 300};
  TRectI rect;
  LoopInput script(canvas.Handle());
  script.Move(250, 250)
      .Move(100, 200)
      .Probe([&] {
        EXPECT_EQ(Pixel(200, 200), highlight);  // the top side
        EXPECT_EQ(Pixel(300, 250), highlight);  // the right side
        EXPECT_EQ(CountPixels(highlight, {251, 250, 260, 251}), 0);  // the earlier outline went
      })
      .Key(KeyEscape)
      .Release('L', 100, 200);
  // The corners come back in order although the drag ran from (300, 300) up and left to (100,
  // 200). Esc does not end the band: it is read and dropped, so the canvas counts no message.
  EXPECT_EQ(doc.DragRubberBand(rect), 1);
  EXPECT_EQ(rect, (TRectI{100, 200, 300, 300}));
  EXPECT_EQ(doc.cur.lastMouse, (TPointI{300, 300}));  // the band does not move the mouse pixel
  EXPECT_EQ(CountPixels(highlight), 0);
  EXPECT_EQ(canvas.others, 0);
}

TEST_F(MdlTest, RubberBandResults) {
  struct Row {
    TPointI end;
    int result;
    TRectI rect;
  };
  // The result tells the direction: 0 when the end lies neither left of nor above the start, no
  // move included, and 1 as soon as it does on either axis. Deactivation ends the band with the
  // rectangle kept, where the rubber line gives -1.
  for (Row r : {Row{{400, 350}, 0, {300, 300, 400, 350}}, Row{{400, 250}, 1, {300, 250, 400, 300}},
                Row{{250, 350}, 1, {250, 300, 300, 350}}, Row{{300, 300}, 0, {300, 300, 300, 300}}}) {
    doc.cur.lastMouse = {300, 300};
    TRectI rect;
    LoopInput script(canvas.Handle());
    script.Move(r.end.x, r.end.y).Deactivate();
    EXPECT_EQ(doc.DragRubberBand(rect), r.result) << r.end.x << "," << r.end.y;
    EXPECT_EQ(rect, r.rect) << r.end.x << "," << r.end.y;
  }
}

TEST_F(MdlTest, AQuitEndsTheLoopAndIsPostedAgain) {
  doc.cur.lastMouse = {100, 100};
  LoopInput script(canvas.Handle());
  script.Move(200, 100).Post(MsgQuit, 7);
  EXPECT_EQ(doc.DragRubberLine(), -1);
  TMsg m;
  // The inner loop takes the quit out of the queue to end itself, so it has to post it again with
  // the same exit value, here 7, or the program's main loop would not learn of it.
  ASSERT_EQ(PeekMsg(m, false), 1);
  EXPECT_EQ(m.id, static_cast<uint32_t>(MsgQuit));
  EXPECT_EQ(m.wparam, 7u);
}

}  // namespace
