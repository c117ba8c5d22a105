// Starting tools, their names, prompts and cursors, cancelling steps, releasing what tools
// keep in their temporaries, the commit at the end of an edit, the screen switch, the
// display toggles and the layer stepping.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "document/toolblock.h"
#include "geometry/chain.h"
#include "model/line.h"
#include "model/piece.h"
#include "platform/resources.h"
#include "resources/qolm_resources.h"
#include "resources/toolnames.h"
#include "tests/document/shell_recorder.h"
#include "tests/support/pattern_builder.h"

namespace {

// Drives a document with no canvas or view: tests write tool, step and temporaries directly, then
// read what the recording shell was told. The shell is declared ahead of the document, so it
// exists before the document is built and outlives it.
class ToolsTest : public ::testing::Test {
 protected:
  // Dat() is shared by all tests, so the layer is set again here. Clearing the shell drops
  // whatever was recorded during construction, which lets tests compare whole lists of calls.
  ToolsTest() : previousResources_(SetResources(&QolmResources())) {
    Dat().currentLayer = 0;
    shell.Clear();
  }
  ~ToolsTest() override { SetResources(previousResources_); }

  // Stops at the head without counting it, so oldest equal to head gives 0, and so does an empty
  // ring. Tests compare the count before and after an action rather than rely on its absolute
  // value.
  int Snapshots() const {
    int n = 0;
    for (const TUndoNode* node = doc.undo.oldest; node && node != doc.undo.head; node = node->next) ++n;
    return n;
  }
  // A heap block in a temporary word, as tools keep them.
  static std::uintptr_t PointBlock(int n) {
    // Ownership goes to the word that receives the result; the document has to free the block when
    // it releases that tool's temporaries.
    auto* block = new TToolArray<TPointF>;
    block->items.resize(static_cast<std::size_t>(n));
    return BlockWord(block);
  }
  // A selected inner line on layer 0.
  TLine* SelectedInnerLine() {
    PatternBuilder b(doc.pattern);
    b.Part(0).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}}).Closed().Inner({{100, 100}, {500, 500}});
    TLine* line = doc.pattern.first.next->innerLines;
    line->flags |= kFlagSelected;
    return line;
  }
  // Looks at the words only: the owner is not part of the check, because it names a tool even when
  // nothing is kept.
  static bool AllZero(const TToolTemps& t) {
    for (auto w : t.words)
      if (w != 0) return false;
    return true;
  }

  TShellRecorder shell;
  TDocApp doc;

 private:
  const TResourceSet* previousResources_;
};

TEST_F(ToolsTest, StartingAToolSetsStatesNameAndCursor) {
  doc.SetTool(20);
  EXPECT_EQ(doc.prevTool, 0);
  EXPECT_EQ(doc.tool, 20);
  EXPECT_EQ(shell.pressed, std::vector<int>{20});
  EXPECT_EQ(shell.Pane(5), std::vector<std::string>{"移动"});
  EXPECT_EQ(shell.Pane(4), std::vector<std::string>{""});
  EXPECT_EQ(doc.cur.cursor, 515);

  doc.SetTool(21);
  // The previous tool follows each change: 0 after the first start, 20 after the second.
  EXPECT_EQ(doc.prevTool, 20);
  EXPECT_EQ(doc.cur.cursor, 512);
}

TEST_F(ToolsTest, NamesAndCursorsOfStates) {
  struct Row {
    int state;
    std::string name;
    int cursor;
  };
  const Row rows[] = {
      {0, "", 0},          {1, LoadString(33021), 508}, {2, "", 515},     {9, "矩形", 508},
      {23, "删除", 510},   {35, "点操作", 511},         {147, "中心线", 508}, {156, "圆条", 508},
      {153, "指定", 515},  {201, "指定", 515},          {199, "", 515},   {197, "", 515},
  };
  for (const Row& r : rows) {
    // Setting the state directly avoids SetTool, so no start action runs and only the two lookups
    // are tested.
    doc.tool = r.state;
    // A state without a name must overwrite the text with an empty one, not leave it as it was.
    std::string text = "stale";
    doc.ToolCommandText(text);
    EXPECT_EQ(text, r.name) << "state " << r.state;
    EXPECT_EQ(doc.ToolCursor(), r.cursor) << "state " << r.state;
  }
}

TEST_F(ToolsTest, ToolNameComesFromTheShellsMenuWithoutItsKeyText) {
  struct MenuShell : TShellRecorder {
    // Only command 32860, the one for tool 20, has a text here. The tab and the key after it must
    // be cut off, so "移动\tM" becomes "移动".
    std::string MenuText(int commandId) override { return commandId == 32860 ? "移动\tM" : ""; }
  } menuShell;
  doc.tool = 20;
  std::string text;
  doc.ToolCommandText(text);
  EXPECT_EQ(text, "移动");
  doc.tool = 21;  // a command the current menu lacks
  doc.ToolCommandText(text);
  EXPECT_EQ(text, "");
}

TEST_F(ToolsTest, RepeatedToolKeepsStepTemporariesAndStatus) {
  doc.SetTool(117);
  // Step 2 with a filled word stands for a tool in the middle of its work, which choosing the same
  // tool again must not disturb.
  doc.step = 2;
  doc.temps.Word(1) = PointBlock(3);
  const std::uintptr_t block = doc.temps.Word(1);
  shell.Clear();

  doc.SetTool(117);
  EXPECT_EQ(doc.step, 2);
  EXPECT_EQ(doc.temps.Word(1), block);
  EXPECT_TRUE(shell.panes.empty());
  EXPECT_TRUE(shell.pressed.empty());
  // Frees the block that the repeated start left in place.
  doc.CancelStep();
}

TEST_F(ToolsTest, PromptIsWrittenOnlyWhenItChanges) {
  doc.ShowPrompt(34027);
  doc.ShowPrompt(34027);
  EXPECT_EQ(shell.Pane(3).size(), 1u);
  EXPECT_EQ(shell.Pane(3)[0], LoadString(34027));
  EXPECT_EQ(doc.lastPrompt, 34027);
}

TEST_F(ToolsTest, StatePromptsOfAlignAndAssign) {
  doc.SetTool(126);
  EXPECT_EQ(doc.lastPrompt, 34020);
  // Has to be set before the tool starts, since state 153 takes its prompt from here instead of a
  // fixed number.
  Dat().assignPrompt = 34061;
  doc.SetTool(153);
  EXPECT_EQ(doc.lastPrompt, 34061);
  doc.SetTool(20);
  EXPECT_EQ(doc.lastPrompt, doc.defaultPrompt);
}

TEST_F(ToolsTest, StartActionsClearTheSelectionOrNot) {
  struct Row {
    int state;
    bool clears;
    int prompt;
  };
  // A prompt of 0 means that the prompt is not checked for that state.
  for (const Row r : {Row{117, false, 34027}, Row{116, true, 34028}, Row{144, true, 34029},
                      Row{154, true, 34029}, Row{34, true, 0}}) {
    // Going back to state 0 makes the next SetTool a real change, as a repeated tool is ignored.
    // It comes before the line is selected, so that leaving the previous row's tool cannot affect
    // the selection.
    doc.SetTool(0);
    TLine* line = SelectedInnerLine();
    doc.SetTool(r.state);
    EXPECT_EQ((line->flags & kFlagSelected) == 0, r.clears) << "state " << r.state;
    if (r.prompt != 0) {
      EXPECT_EQ(doc.lastPrompt, r.prompt) << "state " << r.state;
    }
  }
}

TEST_F(ToolsTest, NewToolOnTheFrontScreenCancelsTheOldStep) {
  doc.SetTool(117);
  doc.step = 2;
  doc.temps.Word(1) = PointBlock(4);
  // A plain number beside the block in word 1: the cancel must free the one and simply zero the
  // other.
  doc.temps.Word(2) = 4;
  doc.preview = {{0, 0}, {1, 1}};
  doc.SetTool(20);
  EXPECT_EQ(doc.step, 0);
  EXPECT_TRUE(AllZero(doc.temps));
  EXPECT_TRUE(doc.preview.empty());
  EXPECT_EQ(doc.prevTool, 117);
}

TEST_F(ToolsTest, NewToolOnTheFrontScreenFinishesPendingTraceInput) {
  struct TraceDoc : TDocApp {
    // Records the world position at the moment of the press, which shows that the pending point
    // was put there before the button was handled.
    void TraceButton(int code) override { presses.emplace_back(code, cur.world); }
    std::vector<std::pair<int, TPointF>> presses;
  } trace;
  trace.front.setup.buttons = {10, 11, 12, 13, 14};
  trace.pointCount = 2;
  // With a point count of 2, index 2 is the point still being entered; the tool change must finish
  // it at (700, 800) with button code 13, the fourth of the set-up.
  trace.points[2] = {700, 800, 0};
  trace.SetTool(20);
  ASSERT_EQ(trace.presses.size(), 1u);
  EXPECT_EQ(trace.presses[0].first, 13);
  EXPECT_EQ(trace.presses[0].second, (TPointF{700, 800}));
}

TEST_F(ToolsTest, BackScreenToolChangeKeepsStepAndFreesByTheOwnersLayout) {
  doc.cur.backScreen = 1;
  doc.SetTool(35);
  // The page point operation keeps a list of line references in word 0.
  auto* node = new TLineRef;
  // Two nodes, so that the release has to follow the links and not free just the first.
  node->next = new TLineRef;
  doc.temps.Word(0) = reinterpret_cast<std::uintptr_t>(node);
  doc.step = 2;

  // On the front screen this change would cancel the step. Here step, list and owner stay, and the
  // owner remains 35 although the tool is now 20.
  doc.SetTool(20);
  EXPECT_EQ(doc.step, 2);
  EXPECT_EQ(doc.temps.Word(0), reinterpret_cast<std::uintptr_t>(node));
  EXPECT_EQ(doc.temps.owner, 35);

  // Tool 20 keeps nothing in word 0: the list is still freed as the list it is (the leak
  // checker reports it otherwise).
  doc.CancelStep();
  EXPECT_EQ(doc.step, 0);
  EXPECT_TRUE(AllZero(doc.temps));
  // Ownership passes to the current tool only once the old words are released.
  EXPECT_EQ(doc.temps.owner, 20);
}

TEST_F(ToolsTest, CancelPromptsAfterTheStep) {
  doc.SetTool(117);
  doc.step = 2;
  // Puts up a different prompt, so that the one written by the cancel can be told apart: 117
  // returns to its own 34027, 22 to the default.
  doc.ShowPrompt(34030);
  doc.CancelStep();
  EXPECT_EQ(doc.lastPrompt, 34027);

  doc.SetTool(22);
  doc.step = 2;
  doc.ShowPrompt(34030);
  doc.CancelStep();
  EXPECT_EQ(doc.lastPrompt, doc.defaultPrompt);
  EXPECT_EQ(doc.step, 0);
}

TEST_F(ToolsTest, LeavingAToolThatChangedSomethingPushesOneSnapshot) {
  for (const int state : {144, 117, 118, 153, 154}) {
    doc.SetTool(state);
    const int before = Snapshots();
    // In these states a nonzero word 0 marks a change. It is a plain mark and not a pointer, and
    // leaving the tool turns it into one snapshot.
    doc.temps.Word(0) = 1;
    doc.SetTool(0);
    EXPECT_EQ(Snapshots(), before + 1) << "state " << state;

    // The second round leaves word 0 untouched; it would push again if the mark of the first round
    // had survived.
    doc.SetTool(state);
    const int clean = Snapshots();
    doc.SetTool(0);
    EXPECT_EQ(Snapshots(), clean) << "state " << state;
  }
}

TEST_F(ToolsTest, ReleaseFreesEachLayout) {
  // The leak checker catches a block that is not freed.
  doc.SetTool(31);
  doc.temps.Word(0) = PointBlock(2);
  doc.temps.Word(1) = 5;
  doc.ResetToolTemporaries();
  EXPECT_TRUE(AllZero(doc.temps));

  doc.SetTool(112);
  auto* seg = new TPieceSeg;
  seg->next = new TPieceSeg;
  doc.temps.Word(0) = reinterpret_cast<std::uintptr_t>(seg);
  doc.temps.Word(1) = PointBlock(3);
  doc.temps.Word(2) = 3;
  doc.temps.Word(6) = 9;
  doc.ResetToolTemporaries();
  EXPECT_TRUE(AllZero(doc.temps));

  doc.SetTool(153);
  TPolyline* chain = NewPolyline({{0, 0}, {1, 1}});
  AppendToChain(chain, NewPolyline({{2, 2}}));
  doc.temps.Word(1) = reinterpret_cast<std::uintptr_t>(chain);
  doc.ResetToolTemporaries();
  EXPECT_TRUE(AllZero(doc.temps));

  doc.SetTool(126);
  doc.temps.Word(1) = PointBlock(6);
  doc.ResetToolTemporaries();
  EXPECT_TRUE(AllZero(doc.temps));
}

TEST_F(ToolsTest, AssignCancelRestoresPromptAndVisibility) {
  PatternBuilder b(doc.pattern);
  b.Part(0).Line({{0, 0}, {100, 0}}).Closed();
  TPart* hidden = doc.pattern.first.next;
  hidden->flags |= kFlagHidden;
  TPiece* assigned = NewPiece(0, doc.pattern.pieces);
  assigned->flags &= ~kFlagHidden;
  doc.SetTool(153);
  doc.step = 1;
  // The word only refers to the piece, which still belongs to the pattern: the cancel hides it
  // again but must not free it, as its flags are read afterwards.
  doc.temps.Word(2) = reinterpret_cast<std::uintptr_t>(assigned);
  // Word 3 keeps the prompt to put back: the cancel replaces the 34070 set below with 34054, while
  // the status line returns to the default prompt.
  doc.temps.Word(3) = 34054;
  Dat().assignPrompt = 34070;
  doc.CancelStep();
  EXPECT_NE(assigned->flags & kFlagHidden, 0u);
  EXPECT_EQ(hidden->flags & kFlagHidden, 0u);
  EXPECT_EQ(Dat().assignPrompt, 34054);
  EXPECT_EQ(doc.lastPrompt, doc.defaultPrompt);
}

TEST_F(ToolsTest, CommitRebuildsDirtyPiecesAndPushes) {
  PatternBuilder b(doc.pattern);
  b.Part(0).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}}).Closed().Piece(1).Segs();
  ASSERT_NE(doc.pattern.pieces, nullptr);
  doc.pattern.pieces->flags |= kPieceOutlineDirty;
  // Counted after the pattern is built, so that only the commit's own snapshot makes the
  // difference.
  const int before = Snapshots();
  doc.CommitEdit();
  EXPECT_EQ(doc.pattern.pieces->flags & kPieceOutlineDirty, 0u);
  EXPECT_EQ(shell.Count("pieces"), 1);
  EXPECT_EQ(Snapshots(), before + 1);
}

// ---------------------------------------------------------------------------------------
// Screens, toggles, layers

TEST_F(ToolsTest, SwitchingScreensKeepsEachScreensToolStepAndTemporaries) {
  doc.SetTool(117);
  doc.step = 1;
  doc.temps.Word(1) = PointBlock(2);
  const std::uintptr_t frontBlock = doc.temps.Word(1);
  doc.pages[0].name = "page one";

  doc.SwitchScreen();
  EXPECT_EQ(doc.cur.backScreen, 1);
  EXPECT_EQ(shell.titles.back(), "page one");
  EXPECT_EQ(shell.screenModes.back(), (std::pair<int, int>{1, 0}));
  EXPECT_TRUE(AllZero(doc.temps));
  // A step and its cancel on the back screen leave the front screen's words alone.
  doc.SetTool(35);
  doc.step = 1;
  doc.CancelStep();
  // Leaves the page in state 0 with 35 as its previous tool, the pair expected when the page is
  // shown again at the end.
  doc.SetTool(0);

  doc.SwitchScreen();
  EXPECT_EQ(doc.cur.backScreen, 0);
  EXPECT_EQ(shell.titles.back(), kUntitledName);
  EXPECT_EQ(doc.tool, 117);
  EXPECT_EQ(doc.step, 1);
  // The same pointer must come back: the block was set aside with the front screen's state,
  // neither freed nor copied.
  EXPECT_EQ(doc.temps.Word(1), frontBlock);
  EXPECT_EQ(doc.temps.owner, 117);
  doc.CancelStep();
  EXPECT_TRUE(AllZero(doc.temps));

  // Back again: the page resumes its own state.
  doc.SwitchScreen();
  EXPECT_EQ(doc.tool, 0);
  EXPECT_EQ(doc.prevTool, 35);
}

TEST_F(ToolsTest, SwitchUpdatesStatusOnlyWhenTheToolDiffers) {
  doc.SwitchScreen();  // the pages start in state 20
  EXPECT_EQ(doc.tool, 20);
  EXPECT_EQ(shell.Pane(5).size(), 1u);
  doc.SwitchScreen();
  EXPECT_EQ(shell.Pane(5).size(), 2u);
  // Both screens are now in state 20, so the switch has no new tool name to write. The two earlier
  // switches went from 0 to 20 and back, writing one each.
  doc.SetTool(20);
  shell.Clear();
  doc.SwitchScreen();
  EXPECT_TRUE(shell.Pane(5).empty());
}

TEST_F(ToolsTest, DisplayToggles) {
  TDat& dat = Dat();
  const uint32_t flags = dat.displayFlags;
  doc.ToggleAllSizes();
  // The exclusive or with the starting flags shows that this one bit changed and no other. Each
  // toggle is undone before the next, so the shared flags end as they began.
  EXPECT_EQ(dat.displayFlags ^ flags, kShowAllSizes);
  doc.ToggleAllSizes();
  doc.ToggleAuxiliaryDisplay();
  EXPECT_EQ(dat.displayFlags ^ flags, kShowAuxiliary);
  doc.ToggleAuxiliaryDisplay();
  doc.ToggleSizeDisplayMode();
  EXPECT_EQ(dat.displayFlags ^ flags, kShowSizeMode);
  doc.ToggleSizeDisplayMode();
  EXPECT_EQ(shell.Count("allSizesIcon"), 2);
  EXPECT_EQ(shell.Count("auxIcon"), 2);
  EXPECT_EQ(shell.Count("logo"), 2);
}

TEST_F(ToolsTest, ScanDisplayOffClearsTheSnappedWord) {
  TDat& dat = Dat();
  dat.displayFlags |= kShowScanLines;
  dat.snapped = 1;
  doc.ToggleScanDisplay();
  EXPECT_EQ(dat.displayFlags & kShowScanLines, 0u);
  EXPECT_EQ(dat.snapped, 0);
  dat.snapped = 1;
  doc.ToggleScanDisplay();  // on again: the word stays
  EXPECT_EQ(dat.snapped, 1);
  EXPECT_EQ(shell.Count("scanIcon"), 2);
}

TEST_F(ToolsTest, RefreshAfterClearRebindsByGrading) {
  doc.RefreshAfterClear();
  // The same call is made with this bit clear and then set; the rebind differs, 32894 and then
  // 32921, while strip and panel are refreshed both times.
  doc.pattern.series.flags |= 0x80000u;
  doc.RefreshAfterClear();
  EXPECT_EQ(shell.rebinds, (std::vector<int>{32894, 32921}));
  EXPECT_EQ(shell.Count("strip"), 2);
  EXPECT_EQ(shell.Count("panel"), 2);
}

TEST_F(ToolsTest, NextLayerSearchesTheFollowingLayers) {
  // Parts with content on layers 0 and 3 (the first part is on layer 3).
  PatternBuilder b(doc.pattern);
  b.First().Line({{0, 0}, {100, 0}}).Closed().Part(0).Line({{0, 0}, {100, 0}}).Closed();
  Dat().currentLayer = 1;
  doc.NextLayer();
  // The shell gets a relative step. From layer 1 the search passes the empty layer 2 and stops at
  // 3, hence 2; from layer 3 it wraps round to 0, hence -3.
  EXPECT_EQ(shell.layerSteps, std::vector<int>{2});

  Dat().currentLayer = 3;
  doc.NextLayer();
  EXPECT_EQ(shell.layerSteps.back(), -3);
}

TEST_F(ToolsTest, NextLayerOnEmptyLayers) {
  Dat().currentLayer = 2;
  doc.NextLayer();
  // With no content on any layer the search finds nothing and the step is simply to the next
  // layer, from 2 to 3.
  EXPECT_EQ(shell.layerSteps, std::vector<int>{1});

  // Only the current layer holds parts: nothing changes.
  PatternBuilder b(doc.pattern);
  b.Part(2).Line({{0, 0}, {100, 0}}).Closed();
  shell.Clear();
  doc.NextLayer();
  EXPECT_TRUE(shell.layerSteps.empty());
}

TEST_F(ToolsTest, InitStatusShowsTheToolAndTheDefaultPrompt) {
  doc.defaultPrompt = 33001;
  doc.tool = 35;
  doc.InitStatus();
  EXPECT_EQ(doc.lastPrompt, 33001);
  EXPECT_EQ(shell.Pane(5), std::vector<std::string>{"点操作"});
}

TEST_F(ToolsTest, DocumentEndFreesWhatToolsKeep) {
  // The leak checker reports the blocks if the document forgets them.
  auto other = std::make_unique<TDocApp>();
  other->SetTool(117);
  other->temps.Word(1) = PointBlock(2);
  // Sets the front screen's block aside, so that at its end the document holds two: one in the
  // stored front state and one in the page's current words.
  other->SwitchScreen();
  other->SetTool(31);
  other->temps.Word(0) = PointBlock(2);
  other.reset();
  SUCCEED();
}

TEST(ToolNames, TableIsOrderedAndFindsItsRows) {
  // Starts below 0 so that a row for state 0 passes. The strict comparison also rules out two rows
  // for one state.
  int last = -1;
  for (const TToolName& row : ToolNames()) {
    EXPECT_GT(row.state, last);
    last = row.state;
    // Compares addresses: the lookup must return the table's own row, not an equal one.
    EXPECT_EQ(FindToolName(row.state), &row);
    // A row has a menu command exactly when it has a name.
    EXPECT_EQ(row.command == 0, row.text.empty()) << row.state;
  }
  EXPECT_EQ(FindToolName(3), nullptr);
  EXPECT_EQ(ToolCommand(174), 32776);
  EXPECT_EQ(ToolCommandMenuText(34139), "切刀线");
}

}  // namespace
