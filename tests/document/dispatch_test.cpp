// The input dispatch: the tables by screen, event and tool state against the tool table,
// and scripted mouse and key messages through the entries as the canvas and the frame
// deliver them (the key order: the tool's keys, the screen's keys, the common keys, the
// platform's default).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "tests/document/shell_recorder.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// The tool table: the events with a handler on each screen (L left button, R right button,
// M mouse move, K key down).
struct TToolEvents {
  // The number that doc.tool holds and that indexes the dispatch tables. States are sparse, so
  // they are looked up by value here and not by position.
  int state;
  // One letter per handled event on that screen; an empty string means the state takes no input
  // there, as the front of state 2.
  const char* front;
  const char* back;
};
// The highest states here fix most of the table sizes expected below: 195 is the last with a front
// event, giving 196 entries, and 201 the last with a back one, giving 202. The back R table ends
// at state 197, so it has 198.
constexpr TToolEvents kToolEvents[] = {
    {0, "LK", "LR"},     {1, "LRMK", "LR"},   {2, "", "L"},       {5, "LRMK", ""},
    {6, "LRMK", ""},     {7, "LRMK", "L"},    {8, "LRMK", ""},    {9, "LRMK", "L"},
    {11, "LRMK", ""},    {12, "LRMK", ""},    {13, "LRMK", ""},   {14, "LRMK", ""},
    {20, "LRK", "LR"},   {21, "LR", "LR"},    {22, "L", "L"},     {23, "L", "L"},
    {24, "LR", ""},      {25, "L", ""},       {26, "L", ""},      {27, "L", ""},
    {28, "LM", ""},      {29, "LRM", ""},     {30, "LR", "L"},    {31, "LRMK", "L"},
    {33, "L", ""},       {34, "L", ""},       {35, "LRMK", "LRK"}, {101, "LRMK", ""},
    {102, "LR", ""},     {103, "LM", ""},     {104, "L", ""},     {105, "LR", ""},
    {106, "L", ""},      {107, "L", ""},      {108, "L", ""},     {109, "L", ""},
    {110, "L", ""},      {111, "L", ""},      {112, "LRM", ""},   {113, "L", ""},
    {114, "L", ""},      {115, "L", ""},      {116, "LR", ""},    {117, "LRM", ""},
    {118, "LRM", ""},    {120, "L", ""},      {121, "L", ""},     {122, "L", ""},
    {123, "LRMK", ""},   {124, "L", ""},      {125, "L", ""},     {126, "LR", ""},
    {127, "", ""},       {130, "LR", ""},     {131, "L", ""},     {132, "LR", ""},
    {141, "L", ""},      {142, "L", "L"},     {143, "L", ""},     {144, "LR", ""},
    {145, "LRMK", ""},   {146, "LR", ""},     {147, "LRM", ""},   {148, "LRMK", ""},
    {150, "M", ""},      {151, "L", ""},      {153, "LRK", ""},   {154, "LR", ""},
    {156, "LRMK", ""},   {157, "L", ""},      {161, "L", ""},     {164, "LRK", "L"},
    {165, "LRK", ""},    {166, "L", ""},      {167, "L", ""},     {168, "L", ""},
    {169, "L", ""},      {170, "LR", ""},     {171, "LRK", ""},   {172, "L", ""},
    {173, "", "L"},      {174, "", "L"},      {175, "L", ""},     {176, "LRM", ""},
    {177, "LRMK", ""},   {180, "LR", ""},     {190, "M", ""},     {191, "M", ""},
    {192, "L", ""},      {193, "L", ""},      {194, "RK", ""},    {195, "LRK", ""},
    {197, "", "LR"},     {198, "", "L"},      {200, "", "L"},     {201, "", "L"},
};

// Picks the screen's string and searches it for the letter: state 20 with 'K' is true on the front
// ("LRK") and false on the back ("LR").
bool HasEvent(int state, bool back, char event) {
  for (const TToolEvents& e : kToolEvents)
    if (e.state == state) return std::string(back ? e.back : e.front).find(event) != std::string::npos;
  // A state missing from the tool table counts as having no handler, so a dispatch entry for it
  // fails the test below.
  return false;
}

// Turns a dispatch table into the set of states it routes: the index is the state, and a null
// entry is left out. It is a template so that tables with different handler types can share it.
template <class H>
std::set<int> Routed(std::span<const H> table) {
  std::set<int> states;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i]) states.insert(static_cast<int>(i));
  return states;
}

// Checks each dispatch table in two ways. Every routed state must have the event's letter in the
// tool table, and the routed set must equal the listed one exactly. The first check runs one way
// only, because the tool table may list more: states 2 and 198 have a back L there but are not in
// the back L list. A new handler therefore needs its state added to the list here too.
TEST(DispatchTables, RouteOnlyWhereTheToolTableHasAHandler) {
  struct Table {
    const char* name;
    std::set<int> routed;
    std::size_t size;
    std::size_t expectedSize;
    // Together with the event letter, selects which string of the tool table the routed states are
    // checked against.
    bool back;
    char event;
    std::set<int> built;  // the entries whose handlers exist
  };
  const Table tables[] = {
      {"front L", Routed(TDocApp::FrontLButtonTable()), TDocApp::FrontLButtonTable().size(), 196,
       false, 'L', {0, 1, 5, 6, 7, 8, 9, 11, 12, 13, 14, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 33, 34, 35, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 120, 121, 122, 123, 124, 125, 126, 130, 131, 132, 141, 142, 143, 144, 145, 146, 147, 148, 151, 153, 154, 156, 157, 161, 164, 165, 166, 167, 168, 169, 170, 171, 172, 175, 176, 177, 180, 192, 193, 195}},
      {"front R", Routed(TDocApp::FrontRButtonTable()), TDocApp::FrontRButtonTable().size(), 196,
       false, 'R', {1, 5, 6, 7, 8, 9, 11, 12, 13, 14, 20, 21, 24, 29, 30, 31, 35, 101, 102, 105, 112, 116, 117, 118, 123, 126, 130, 132, 144, 145, 146, 147, 148, 153, 154, 156, 164, 165, 170, 171, 176, 177, 180, 194, 195}},
      {"front M", Routed(TDocApp::FrontMouseMoveTable()), TDocApp::FrontMouseMoveTable().size(),
       196, false, 'M', {1, 5, 6, 7, 8, 9, 11, 12, 13, 14, 28, 29, 31, 35, 101, 103, 112, 117, 118, 123, 145, 147, 148, 150, 156, 176, 177, 190, 191}},
      {"front K", Routed(TDocApp::FrontToolKeyTable()), TDocApp::FrontToolKeyTable().size(), 196,
       false, 'K', {0, 1, 5, 6, 7, 8, 9, 11, 12, 13, 14, 20, 31, 35, 101, 123, 145, 148, 153, 156, 164, 165, 171, 177, 194, 195}},
      {"back L", Routed(TDocApp::BackLButtonTable()), TDocApp::BackLButtonTable().size(), 202,
       true, 'L', {0, 1, 7, 9, 20, 21, 22, 23, 30, 31, 35, 142, 164, 173, 174, 197, 200, 201}},
      {"back R", Routed(TDocApp::BackRButtonTable()), TDocApp::BackRButtonTable().size(), 198,
       true, 'R', {0, 1, 20, 21, 35, 197}},
      {"back K", Routed(TDocApp::BackToolKeyTable()), TDocApp::BackToolKeyTable().size(), 202,
       true, 'K', {35}},
  };
  for (const Table& t : tables) {
    EXPECT_EQ(t.size, t.expectedSize) << t.name;
    // Checked state by state before the sets are compared, so that a failure names the state that
    // has no handler.
    for (const int state : t.routed)
      EXPECT_TRUE(HasEvent(state, t.back, t.event)) << t.name << ": state " << state;
    EXPECT_EQ(t.routed, t.built) << t.name;
  }
}

// ---------------------------------------------------------------------------------------

class TDispatchCanvas : public TWindow {};

// The document with the trace button recorded (the digitizer codes it was given).
class TTraceDoc : public TDocApp {
 public:
  // Replaces the base handling without calling it, so a test sees the codes and nothing else
  // happens for them.
  void TraceButton(int code) override { traceCodes.push_back(code); }
  std::vector<int> traceCodes;
};

// Scripted messages go through Run and Deliver to the document's entries, bypassing the canvas's
// own window procedure for the input handled there. Members are destroyed in reverse order, so the
// document goes before the canvas it was shown on; keep that order when adding members.
class DispatchTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  // previousResources_ is the last member, so the resources are switched only after the canvas and
  // the document have been constructed. The destructor body puts the old set back before those
  // members are destroyed.
  DispatchTest() : previousResources_(SetResources(&QolmResources())) {}
  ~DispatchTest() override { SetResources(previousResources_); }

  void SetUp() override {
    // The view needs the canvas's handle, so the canvas comes first. A failure here skips the test
    // body, but TearDown still runs.
    ASSERT_TRUE(CreateCanvas(canvas, "dispatch-canvas", kWidth, kHeight));
    doc.CreateView(canvas.Handle());
    SetRoundView(doc, kHeight);
    Dat().currentLayer = 0;
    // The tests start with this option clear; RightButtonRolesFollowTheOption goes through both
    // settings.
    Dat().optionFlags &= ~kOptButtonsPan;
    // Five distinct codes, so that a recorded code tells which button it came from; the trace test
    // expects the second, 11.
    doc.front.setup.buttons = {10, 11, 12, 13, 14};
    // Comes last, so that what creating the view reported is not counted in a test.
    shell.Clear();
  }
  void TearDown() override {
    // The view goes while the canvas still exists, and the drain then removes leftover messages so
    // that they cannot reach the next test.
    doc.DestroyView();
    Drain();
  }

  static void Drain() { DrainMessages(); }

  // Takes the script's messages and hands the canvas's input to the document as the canvas
  // and the frame do; a key that nobody handles counts as default handling.
  void Run() {
    TMsg m;
    // Both the script and the queue must be empty, so messages posted while another is handled are
    // delivered in the same run.
    while (script.Remaining() > 0 || PendingCount() > 0) {
      // Leaves the loop when no message can be taken, even if the counts say otherwise, so a test
      // cannot hang here.
      if (!PeekMsg(m, true)) break;
      Deliver(m);
    }
  }
  void Deliver(const TMsg& m) {
    // For mouse messages wparam carries the button and modifier flags; for key messages the same
    // field is the key code, read again below.
    const auto flags = static_cast<uint32_t>(m.wparam);
    switch (m.id) {
      case MsgLButtonDown: doc.OnLButtonDown(flags, m.pos.x, m.pos.y); break;
      case MsgRButtonDown: doc.OnRButtonDown(flags, m.pos.x, m.pos.y); break;
      case MsgMButtonDown: doc.OnMButtonDown(flags, m.pos.x, m.pos.y); break;
      case MsgMouseMove: doc.OnMouseMove(flags, m.pos.x, m.pos.y); break;
      case MsgLButtonUp:
        // OnLButtonUp takes no position, so the release point has to be stored before the call.
        doc.cur.lastMouse = m.pos;
        // On the back screen the release is dropped after its position is stored.
        if (doc.cur.backScreen == 0) doc.OnLButtonUp();
        break;
      case MsgKeyDown:
      case MsgSysKeyDown: {
        const auto key = static_cast<uint32_t>(m.wparam);
        // A nonzero result ends the chain. The screen's entry runs first and covers the tool's
        // keys, then the common keys; only a key that both return 0 for is recorded as default.
        int handled = doc.cur.backScreen == 0 ? doc.OnFrontScreenKeyDown(key) : doc.OnBackScreenKeyDown(key);
        if (handled == 0) handled = doc.OnCommonKeyDown(key);
        if (handled == 0) defaults.push_back(key);
        break;
      }
      // Everything without a case of its own, such as a timer message, goes through the normal
      // window dispatch.
      default:
        DispatchMsg(m);
        break;
    }
  }
  void Key(uint32_t key, uint32_t keys = 0) {
    script.Key(canvas.Handle(), key, keys);
    Run();
  }
  // The default point is the centre of the 800 by 600 canvas.
  void Click(char button, int x = 400, int y = 300, uint32_t keys = 0) {
    script.Click(canvas.Handle(), button, x, y, keys);
    Run();
  }
  // Builds a part with a closed outline and one inner line, and selects that line. The pattern
  // owns the line, so the pointer is good only while the part exists. It expects an empty pattern,
  // since it reads the line from the first part.
  TLine* SelectedInnerLine() {
    PatternBuilder b(doc.pattern);
    b.Part(0).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}}).Closed().Inner({{100, 100}, {500, 500}});
    TLine* line = doc.pattern.first.next->innerLines;
    line->flags |= kFlagSelected;
    return line;
  }

  TShellRecorder shell;
  TToneRecorder tones;
  TDispatchCanvas canvas;
  TTraceDoc doc;
  TScriptedMessages script;
  std::vector<uint32_t> defaults;

 private:
  const TResourceSet* previousResources_;
};

TEST_F(DispatchTest, RightClickSwapsMoveAndRotateOnBothScreens) {
  for (const int back : {0, 1}) {
    doc.cur.backScreen = back;
    // Set directly, so that the second pass does not start from the tool the first one ended with.
    doc.tool = 0;
    doc.SetTool(20);
    Click('R');
    EXPECT_EQ(doc.tool, 21) << "screen " << back;
    EXPECT_EQ(doc.prevTool, 20);
    Click('R');
    EXPECT_EQ(doc.tool, 20);
    EXPECT_EQ(doc.prevTool, 21);
  }
}

TEST_F(DispatchTest, RightButtonRolesFollowTheOption) {
  // With the option set the right button goes straight to the tool; clear, a click that
  // does not move the view reaches it too.
  for (const bool pan : {true, false}) {
    if (pan) Dat().optionFlags |= kOptButtonsPan;
    else Dat().optionFlags &= ~kOptButtonsPan;
    doc.SetTool(20);
    // A point other than the default, so that a stored position can be told from one of another
    // click.
    Click('R', 120, 340);
    EXPECT_EQ(doc.tool, 21);
    EXPECT_EQ(doc.cur.lastMouse, (TPointI{120, 340}));
    doc.SetTool(0);
  }
}

TEST_F(DispatchTest, MiddleButtonNeverReachesATool) {
  // State 20 reacts to a right click by changing to 21, so a middle click taken for one would
  // show.
  doc.SetTool(20);
  Click('M');
  EXPECT_EQ(doc.tool, 20);
}

TEST_F(DispatchTest, BackScreenLeftClickWithoutHandlerDoesNothing) {
  doc.cur.backScreen = 1;
  // State 5 has front handlers only, so a click routed by the wrong screen's table could change
  // the step or a pane.
  doc.SetTool(5);
  doc.step = 1;
  shell.Clear();
  Click('L');
  EXPECT_EQ(doc.tool, 5);
  EXPECT_EQ(doc.step, 1);
  EXPECT_TRUE(shell.panes.empty());
}

TEST_F(DispatchTest, BackScreenWorldCursorFollowsTheView) {
  doc.cur.backScreen = 1;
  doc.view.scale = 0.5f;
  doc.view.screenOrigin = {100, 500};
  Click('L', 300, 100);
  // The offset from the origin is divided by the scale, with y turned upwards: (300 - 100) / 0.5 =
  // 400 and (500 - 100) / 0.5 = 800.
  EXPECT_EQ(doc.cur.world, (TPointF{400, 800}));
  script.Move(canvas.Handle(), 100, 500);
  Run();
  EXPECT_EQ(doc.cur.world, (TPointF{0, 0}));
  // A view without a scale keeps the cursor where it was.
  doc.view.scale = 0;
  Click('L', 10, 10);
  EXPECT_EQ(doc.cur.world, (TPointF{0, 0}));
}

TEST_F(DispatchTest, AltAddsItsBitForTheTraceBackButton) {
  doc.SetTool(1);
  Click('R', 400, 300, KeyStateAlt);
  EXPECT_EQ(doc.traceCodes, std::vector<int>{11});
  // Without Alt the same click records no code, so the list still holds the one from before.
  Click('R');
  EXPECT_EQ(doc.traceCodes, std::vector<int>{11});
}

TEST_F(DispatchTest, EscapeCancelsThenLeavesThenClearsTheSelection) {
  TLine* line = SelectedInnerLine();
  doc.SetTool(20);
  // With a step running the first Esc only resets the step, the second returns to state 0, and the
  // third, now in state 0, clears the selection.
  doc.step = 1;
  Key(KeyEscape);
  EXPECT_EQ(doc.tool, 20);  // the tool's own key: the common keys never saw it
  EXPECT_EQ(doc.step, 0);
  Key(KeyEscape);
  EXPECT_EQ(doc.tool, 0);
  EXPECT_EQ(doc.prevTool, 20);
  EXPECT_NE(line->flags & kFlagSelected, 0u);
  Key(KeyEscape);
  EXPECT_EQ(line->flags & kFlagSelected, 0u);
  EXPECT_TRUE(defaults.empty());
}

TEST_F(DispatchTest, BackScreenEscapeWhileOutputRunsOnlyStopsTheOutput) {
  doc.cur.backScreen = 1;
  doc.SetTool(20);
  doc.step = 1;
  // While this is set Esc is used up before the tool sees it, so the step stays 1; once it is
  // cleared the same key cancels the step.
  doc.pages[0].outputRunning = 1;
  Key(KeyEscape);
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(doc.tool, 20);
  doc.pages[0].outputRunning = 0;
  Key(KeyEscape);
  EXPECT_EQ(doc.step, 0);
}

TEST_F(DispatchTest, RightButtonCancelsSteps) {
  doc.cur.backScreen = 1;
  doc.SetTool(35);
  doc.step = 2;
  Click('R');
  EXPECT_EQ(doc.step, 0);

  doc.cur.backScreen = 0;
  doc.SetTool(116);
  doc.step = 1;
  // Shows a different prompt first, so that 34028 afterwards can only come from the cancel.
  doc.ShowPrompt(34030);
  Click('R');
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(doc.lastPrompt, 34028);
}

TEST_F(DispatchTest, AlignRightClickAsksForTheFullRestore) {
  doc.SetTool(126);
  const uint32_t flags = Dat().displayFlags;
  Click('R');  // step 0: nothing
  EXPECT_EQ(shell.Count("allSizesIcon"), 0);
  // The step is set by hand, without the click that would normally start it, so nothing has been
  // switched on that the cancel would have to restore.
  doc.step = 1;
  Click('R');
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(doc.temps.Word(0), 0u);
  // A step that did not switch 全号显示 on leaves it as it is.
  EXPECT_EQ(shell.Count("allSizesIcon"), 0);
  EXPECT_EQ(Dat().displayFlags, flags);
}

TEST_F(DispatchTest, LayerKeysStepToTheirLayer) {
  Dat().currentLayer = 3;
  Key('2');
  Key('4');
  Key('7');  // handled, nothing
  // Key n means layer n - 1, and the step is counted from the current layer 3: '2' gives 1 - 3 =
  // -2 and '4' gives 3 - 3 = 0.
  EXPECT_EQ(shell.layerSteps, (std::vector<int>{-2, 0}));
  EXPECT_TRUE(defaults.empty());
}

TEST_F(DispatchTest, TabSwapsTheTwoLatestToolsAndCountsAsHandled) {
  doc.prevTool = 0;
  Key(KeyTab);  // no previous tool
  EXPECT_EQ(doc.tool, 0);
  EXPECT_TRUE(defaults.empty());
  // After these two calls the tool is 23 and the previous one 22; Tab exchanges them.
  doc.SetTool(22);
  doc.SetTool(23);
  Key(KeyTab);
  EXPECT_EQ(doc.tool, 22);
  EXPECT_EQ(doc.prevTool, 23);
}

TEST_F(DispatchTest, KeysFallThroughToTheDefault) {
  for (const int back : {0, 1}) {
    doc.cur.backScreen = back;
    // Emptied for each screen, so that the second pass does not also see the first one's keys.
    defaults.clear();
    Key('Q');
    Key(KeyF3);
    EXPECT_EQ(defaults, (std::vector<uint32_t>{'Q', KeyF3})) << "screen " << back;
  }
}

TEST_F(DispatchTest, FrontScreenKeys) {
  Key(KeyLeft);
  Key(KeyDown);
  EXPECT_EQ(shell.arrows, (std::vector<unsigned>{KeyLeft, KeyDown}));
  // Sets the eleven low bits; '0' must clear them all at once.
  Dat().snapModes = 0x7FF;
  Key('0');
  EXPECT_EQ(Dat().snapModes & 0x7FFu, 0u);
  const float scale = doc.view.scale;
  Key(KeyAdd);
  EXPECT_GT(doc.view.scale, scale);
  EXPECT_TRUE(defaults.empty());
}

TEST_F(DispatchTest, SwallowsKeysWhileSidePieceStepRuns) {
  doc.SetTool(194);
  doc.step = 1;
  // Tab would otherwise swap the tools and 'Q' would reach the default, so both show that the
  // running step takes the keys first.
  Key(KeyTab);
  Key('Q');
  EXPECT_EQ(doc.tool, 194);
  EXPECT_TRUE(defaults.empty());
  doc.step = 0;
  Key('Q');
  EXPECT_EQ(defaults, std::vector<uint32_t>{'Q'});
}

TEST_F(DispatchTest, LeftButtonUpOfThePointOperation) {
  doc.SetTool(35);
  doc.step = 3;
  script.Release(canvas.Handle(), 'L', 10, 10);
  Run();
  EXPECT_EQ(doc.step, 2);
  // Step 4 goes back to 1 with a prompt, whereas step 3 above goes to 2.
  doc.step = 4;
  script.Release(canvas.Handle(), 'L', 10, 10);
  Run();
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(doc.lastPrompt, 34019);
}

TEST_F(DispatchTest, LeftButtonUpEndsADimensionStep) {
  TDim dim;
  doc.SetTool(29);
  doc.step = 1;
  // The pick refers to the local dimension, which is not part of the pattern.
  doc.picks[0].picked = TElemRef(&dim, kKindDim);
  script.Release(canvas.Handle(), 'L', 10, 10);
  Run();
  EXPECT_EQ(doc.step, 0);
  // On the back screen the canvas never calls it.
  doc.cur.backScreen = 1;
  doc.step = 1;
  // Called directly, because Deliver skips it on the back screen; the entry itself must leave the
  // step alone there too.
  doc.OnLButtonUp();
  EXPECT_EQ(doc.step, 1);
}

TEST_F(DispatchTest, MouseMoveShowsTheCursorPositionInTraceStates) {
  struct Row {
    int back;
    int state;
    bool shows;
  };
  for (const Row r : {Row{0, 1, true}, Row{0, 20, false}, Row{1, 1, true}, Row{1, 197, true},
                      Row{1, 20, false}}) {
    doc.cur.backScreen = r.back;
    // Assigned without SetTool, so that only the mouse move can write to the panes.
    doc.tool = r.state;
    shell.Clear();
    script.Move(canvas.Handle(), 200, 100);
    Run();
    EXPECT_EQ(shell.Pane(4).size(), r.shows ? 1u : 0u) << "screen " << r.back << " state " << r.state;
    EXPECT_EQ(doc.cur.lastMouse, (TPointI{200, 100}));
  }
}

TEST_F(DispatchTest, BackupTimerRunsWithTheDefaultInterval) {
  // An interval of 0 stands for the default and does not turn the timer off.
  Dat().backupInterval = 0;
  doc.RestartBackupTimer();
  EXPECT_NE(doc.backupTimer, 0u);
  EXPECT_EQ(IsTimerRunning(canvas.Handle(), 0), 1);
  doc.RestartBackupTimer();  // a restart kills the running one first
  EXPECT_EQ(IsTimerRunning(canvas.Handle(), 0), 1);
  // Stops the timer the document started, so that it does not outlive the test.
  KillTimer(canvas.Handle(), 0);
}

TEST_F(DispatchTest, TrajectoryNeedsAKnifeSpacing) {
  TTestDialogHost host;
  doc.SetTool(175);
  // One below the smallest accepted spacing: 99 brings up the message, 100 does not.
  doc.pages[0].cut.knifeSpacing = 99;
  // The answer is queued before the click, because the box is answered while the click is still
  // being handled.
  host.AnswerMessageBox(kIdOk);
  Click('L');
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "请将刀距设置好！");
  EXPECT_EQ(host.boxes[0].caption, "");
  EXPECT_EQ(host.boxes[0].buttons, BoxOk);
  doc.pages[0].cut.knifeSpacing = 100;
  Click('L');
  EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(DispatchTest, EnterAndArrowKeysAreHandledWithAndWithoutCtrl) {
  Key(KeyReturn);
  Key(KeyReturn, KeyStateCtrl);
  Key(KeyRight, KeyStateCtrl);  // browses the folder, not the strip
  Key(KeyRight);
  // Four keys were pressed but only the plain arrow reaches the shell; the empty defaults show
  // that the other three were handled too.
  EXPECT_EQ(shell.arrows, std::vector<unsigned>{KeyRight});
  EXPECT_TRUE(defaults.empty());
}

TEST_F(DispatchTest, BackScreenPageKeysWithNothingSelectedFallThrough) {
  doc.cur.backScreen = 1;
  Key(KeyBack);
  Key(KeyDelete);
  // With nothing selected these keys return 0 from both the screen's and the common handler, so
  // they end up as default keys.
  EXPECT_EQ(defaults, (std::vector<uint32_t>{KeyBack, KeyDelete}));
}

TEST_F(DispatchTest, PlainClickInStateZeroClearsTheSelection) {
  TLine* line = SelectedInnerLine();
  Click('L', 700, 50);
  EXPECT_EQ(line->flags & kFlagSelected, 0u);
}

}  // namespace
