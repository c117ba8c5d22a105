/*
 * Exercises the strip of piece thumbnails against a real document: clicks, drags, output marks,
 * colours and popup commands. The fixture builds two frames, a document and a strip in piece mode,
 * and MakePieces fills the pattern, paints it and pushes a base snapshot. A piece's number is its
 * position, ten positions to a page, so tests compare the numbers in list order with what the
 * cells show. Painting goes to a buffer and reaches the window by a blit; probing both tells the
 * two steps apart. Editing tests then undo and redo to check that the edit has its own snapshot.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "model/records.h"
#include "platform/draw.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "shell/common/korvexapp.h"
#include "shell/cptn.h"
#include "tests/document/shell_recorder.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// Ten cells of 92 end at x 920, so the rest of the 1024 wide strip lies outside the cells.
constexpr TRectI kStripRect{0, 0, 1024, 93};  // H 93: piece cells 92 wide
constexpr uint32_t kOutputSelected = 0x100000u;

// Gives each index its own colour, so that a pixel tells which piece is in a cell. The channels
// stay within a byte up to index 30, where the first is 250; the tests go up to 24.
TColour PieceColour(int i) { return MakeColour(40 + 7 * i, 200 - 5 * i, 60 + 3 * i); }

// Answers every popup with one command and keeps the items it was offered.
class TPopupAnswer : public TPopupChooser {
 public:
  // Installs itself for its own lifetime and puts the previous chooser back at the end, so it
  // belongs in a block of its own around the menu call.
  explicit TPopupAnswer(int command) : command_(command), previous_(SetPopupChooser(this)) {}
  ~TPopupAnswer() override { SetPopupChooser(previous_); }
  int Choose(std::span<const TPopupItem> items) override {
    // The span is copied because the tests look at the items after the menu call has returned.
    offered.assign(items.begin(), items.end());
    return command_;
  }
  // The pointer leads into the stored list, so the next popup invalidates it. Null means that the
  // item was not offered.
  const TPopupItem* Item(int id) const {
    for (const TPopupItem& it : offered)
      if (it.id == id) return &it;
    return nullptr;
  }
  std::vector<TPopupItem> offered;

 private:
  int command_;
  TPopupChooser* previous_;
};

// A strip in piece mode over a document whose pattern holds the pieces a test asks for.
class PieceStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    previousResources = SetResources(&QolmResources());
    ASSERT_EQ(CKorvexApp::RegisterClasses(), 1);
    // SetUp runs more than once in some tests, so the class is registered just when it is not
    // there yet.
    if (FindWindowClass("pcs-test-frame") == nullptr) {
      TWindowClass cls;
      cls.name = "pcs-test-frame";
      RegisterWindowClass(cls);
    }
    ASSERT_TRUE(frame.Create("pcs-test-frame", "", WinFrame | WinVisible, TRectI{0, 0, 1024, 93}, 0, 0));
    ASSERT_TRUE(other.Create("pcs-test-frame", "", WinFrame | WinVisible, TRectI{0, 300, 400, 400}, 0, 0));
    // The document and its scope come before the strip, which paints the pieces of that document.
    doc = std::make_unique<TDocApp>();
    docScope = std::make_unique<DocScope>(*doc);
    strip = std::make_unique<CPtn>();
    // The mode is set before the window is made, so the strip starts with piece cells.
    strip->SetMode(1);
    ASSERT_EQ(strip->CreateStrip(frame.Handle(), kStripRect, 1), 1);
    ASSERT_EQ(strip->PieceCellWidth(), 92);
  }
  void TearDown() override {
    // Takes things down in the reverse order: the strip before its parent frame and before the
    // document it shows. Some tests call this themselves between cases, so it must leave a state
    // from which SetUp can start again.
    strip.reset();
    other.Destroy();
    frame.Destroy();
    docScope.reset();
    doc.reset();
    SetResources(previousResources);
  }

  // Pieces with these numbers, in this list order: piece k a rectangle (1000 + 20k) by 600
  // in a colour of its own; then the strip repainted and one snapshot pushed, as a file
  // opening leaves it.
  void MakePieces(const std::vector<int>& numbers) {
    // The number decides the cell, while the list index k decides the width and colour. Both stay
    // recognisable after a renumbering, because the colour moves with the piece.
    PatternBuilder b(doc->pattern);
    int k = 0;
    for (int n : numbers) {
      const float w = 1000.0f + 20.0f * static_cast<float>(k);
      b.Part().Line({{0, 0}, {w, 0}}).Line({{w, 0}, {w, 600}}).Line({{w, 600}, {0, 600}}).Closed().Piece(n).Segs();
      TPiece& piece = b.CurrentPiece();
      RebuildSegments(piece);
      UpdateOutline(piece);
      piece.colour = PieceColour(k);
      ++k;
    }
    strip->PaintAll();
    strip->BlitBuffer();
    // The snapshot is the state that the first Undo of a test returns to, so changes a test makes
    // by hand before the edit need a further one.
    doc->PushUndo(false);
  }
  // Counts along the list and ignores the piece numbers. Past the end the result is null.
  TPiece* Nth(int i) {
    TPiece* p = doc->pattern.pieces;
    while (p != nullptr && i-- > 0) p = p->next;
    return p;
  }
  // The numbers of the pieces in list order.
  std::vector<int> Numbers() const {
    std::vector<int> out;
    for (const TPiece* p = doc->pattern.pieces; p != nullptr; p = p->next) out.push_back(p->number);
    return out;
  }
  std::vector<bool> Selected() const {
    std::vector<bool> out;
    for (const TPiece* p = doc->pattern.pieces; p != nullptr; p = p->next)
      out.push_back((p->flags & kOutputSelected) != 0);
    return out;
  }
  // A point of a position's cell that its thumbnail covers (thumbnails stand on the cell's
  // lower left corner), clear of the frame and the output mark; strip coordinates.
  TPointI CellMiddle(int position) const { return {(position % 10) * 92 + 20, 75}; }
  // The buffer holds a change as soon as it is painted, the window only after the blit.
  TColour BufferAt(TPointI p) const { return strip->Buffer().Pixel(p.x, p.y); }
  TColour WindowAt(TPointI p) const { return TDC::ForWindow(strip->Handle()).GetPixel(p.x, p.y); }
  TColour Background() const { return Dat().motifBackground; }

  // Hands the script to the strip until it is used up.
  void Run(TScriptedMessages& script) {
    TMsg msg;
    // Handlers may post messages while the script runs, so the loop ends when both the script and
    // the queue are empty.
    while (script.Remaining() > 0 || PendingCount() > 0)
      if (PeekMsg(msg, true) != 0) DispatchMsg(msg);
  }
  void Undo() { doc->UndoFrontScreen(); }
  void Redo() { doc->RedoFrontScreen(); }

  TTempProgramFolder folder;
  TToneRecorder tones;
  TTestDialogHost host;
  const TResourceSet* previousResources = nullptr;
  TWindow frame;
  TWindow other;
  std::unique_ptr<TDocApp> doc;
  std::unique_ptr<DocScope> docScope;
  std::unique_ptr<CPtn> strip;
};

TEST_F(PieceStrip, ThumbnailsPagesAndChoosingByClick) {
  std::vector<int> numbers;
  // Number 33 falls in cell 3 as well, but on the page of positions 30 to 39.
  for (int n = 0; n < 25; ++n) numbers.push_back(n == 3 ? 33 : n);  // position 3 left empty
  MakePieces(numbers);
  EXPECT_EQ(BufferAt(CellMiddle(1)), PieceColour(1));
  EXPECT_EQ(WindowAt(CellMiddle(2)), PieceColour(2));
  EXPECT_EQ(BufferAt(CellMiddle(3)), Background()) << "position 3 has no piece";

  TScriptedMessages script;
  script.Click(strip->Handle(), 'L', CellMiddle(2).x, 70);
  Run(script);
  EXPECT_EQ(strip->CurrentPosition(), 2);
  EXPECT_EQ(Numbers(), numbers) << "a click without moving drops nothing";

  // Another page: its pieces show in the cells of their positions.
  EXPECT_TRUE(strip->SetPiecePosition(23));
  // False means that the position was already current.
  EXPECT_FALSE(strip->SetPiecePosition(23));
  EXPECT_EQ(WindowAt(CellMiddle(3)), Background()) << "not blitted yet";
  strip->BlitBuffer();
  EXPECT_EQ(WindowAt(CellMiddle(3)), PieceColour(23));
  EXPECT_EQ(BufferAt(CellMiddle(4)), PieceColour(24));
  EXPECT_EQ(BufferAt(CellMiddle(5)), Background());
  // Piece 33 is fourth in the list, hence colour 3, and 34 has no piece.
  EXPECT_TRUE(strip->SetPiecePosition(33));
  EXPECT_EQ(BufferAt(CellMiddle(3)), PieceColour(3));
  EXPECT_EQ(BufferAt(CellMiddle(4)), Background());
}

// The frame may give the strip its final size after it was made: the cells follow the window,
// and a thumbnail stays whole inside its cell, its corner 2 pixels in from the cell's.
TEST_F(PieceStrip, CellsFollowTheWindowsFinalSize) {
  MakePieces({0});
  const TRectI smaller{0, 0, 900, 81};
  MoveWin(strip->Handle(), smaller);
  TMsg msg;
  while (PeekMsg(msg, false) != 0) DispatchMsg(msg);
  // The cell width is the strip height less one: 81 gives 80, as 93 gave 92.
  EXPECT_EQ(strip->PieceCellWidth(), 80);
  EXPECT_EQ(strip->StripRect(), (TRectI{0, 0, 900, 81}));
  // Piece 0 is 1000 by 600: as wide as the cell allows, its lower right corner at
  // (cell right - 2, cell bottom - 2) in the outline pen.
  EXPECT_EQ(WindowAt({78, 78}), 0x323232u);
  EXPECT_EQ(WindowAt({76, 76}), PieceColour(0));
  EXPECT_EQ(WindowAt({79, 79}), Background());
}

// Calls OnClick directly to read its result, which tells the cases apart: 0 for a piece, 1 for
// outside the piece cells, 2 for an empty position and 3 with Shift. In motif mode the same point
// gives 1.
TEST_F(PieceStrip, ClickResults) {
  MakePieces({0, 1});
  const struct {
    const char* name;
    std::uint32_t flags;
    TPointI at;
    int result;
  } rows[] = {
      {"plain click on a piece", MouseKeyLeft, CellMiddle(1), 0},
      {"Shift flashes the piece", MouseKeyLeft | MouseKeyShift, CellMiddle(0), 3},
      {"empty position", MouseKeyLeft, CellMiddle(4), 2},
      {"outside the cells", MouseKeyLeft, TPointI{930, 46}, 1},
  };
  for (const auto& row : rows) EXPECT_EQ(strip->OnClick(row.flags, row.at.x, row.at.y), row.result) << row.name;
  strip->ToggleMode();
  EXPECT_EQ(strip->OnClick(MouseKeyLeft, CellMiddle(1).x, CellMiddle(1).y), 1) << "motif cells";
  EXPECT_EQ(Numbers(), (std::vector<int>{0, 1}));
}

// The frame is drawn by XOR with 0x7F2000, so drawing it a second time restores the pixel exactly.
// The probe sits 2 pixels inside cell 1, where the left side of the frame runs.
TEST_F(PieceStrip, PositionFrameMovesByXorWithoutRepaintingCells) {
  MakePieces({0, 1});
  const TPointI frameAt1{92 + 2, 46};  // on the frame's left side
  const TColour plain = BufferAt(frameAt1);
  ASSERT_TRUE(strip->SetPiecePosition(1));
  EXPECT_EQ(BufferAt(frameAt1), plain ^ 0x7F2000);
  EXPECT_EQ(BufferAt(TPointI{2, 46}), Background()) << "the old frame is gone";
  ASSERT_TRUE(strip->SetPiecePosition(0));
  EXPECT_EQ(BufferAt(frameAt1), plain);
}

// The lists hold numbers in list order. In these cases the number, the position and the list index
// of a piece are equal before the drag, which is why one value can stand for all three.
struct TDragCase {
  const char* name;
  std::vector<int> before;
  int from;
  int to;
  std::vector<int> after;
};

// A drag changes numbers, not the list order. Moving 0 to 2 gives the dragged piece 2 and shifts 1
// and 2 down, so the list reads 2, 0, 1, 3. Backwards, 3 to 1 shifts 1 and 2 up. An empty target
// shifts nothing.
TEST_F(PieceStrip, DraggingRenumbersAndUndoRedoKeepsIt) {
  const TDragCase cases[] = {
      {"forward", {0, 1, 2, 3}, 0, 2, {2, 0, 1, 3}},
      {"backward", {0, 1, 2, 3}, 3, 1, {0, 2, 3, 1}},
      {"empty target moves only the dragged piece", {0, 1, 2, 3}, 1, 7, {0, 7, 2, 3}},
  };
  for (const TDragCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a fresh document, so its Undo cannot run into the snapshots of the
    // case before.
    TearDown();
    SetUp();
    MakePieces(c.before);
    const TColour draggedColour = PieceColour(c.from);
    {
      TScriptedMessages script;
      script.Drag(strip->Handle(), 'L', CellMiddle(c.from), CellMiddle(c.to));
      Run(script);
    }
    EXPECT_EQ(Numbers(), c.after);
    EXPECT_EQ(strip->CurrentPosition(), c.to);
    EXPECT_EQ(WindowAt(CellMiddle(c.to)), draggedColour);
    EXPECT_EQ(CaptureWindow(), 0u) << "the capture ends with the drag";
    // This applies to the drag onto an empty target; in the other cases a neighbour has moved into
    // the vacated number.
    if (FindPiece(doc->pattern, c.from) == nullptr) {
      EXPECT_EQ(BufferAt(CellMiddle(c.from)), Background()) << "the cell it left";
    }
    Undo();
    EXPECT_EQ(Numbers(), c.before);
    Redo();
    EXPECT_EQ(Numbers(), c.after) << "the drag has its own snapshot";
  }
}

TEST_F(PieceStrip, DragEndingOutsideTheCellsChangesNothing) {
  MakePieces({0, 1, 2, 3});
  // Comparing the node itself shows that no snapshot was added, which equal numbers alone would
  // not. The four endings can share one document because none of them may change it.
  const TUndoNode* snapshot = doc->undo.current;
  struct TEnd {
    const char* name;
    std::function<void(TScriptedMessages&)> finish;
  };
  const TEnd ends[] = {
      // The point (250, 40) of the other window is cell 2 in the strip's own coordinates.
      {"released over another window", [&](TScriptedMessages& s) { s.Release(other.Handle(), 'L', 250, 40); }},
      {"released below the strip", [&](TScriptedMessages& s) { s.Release(strip->Handle(), 'L', 250, 120); }},
      {"released right of the cells", [&](TScriptedMessages& s) { s.Release(strip->Handle(), 'L', 960, 40); }},
      {"deactivated", [&](TScriptedMessages& s) { s.Deactivate({strip->Handle()}); }},
  };
  for (const TEnd& end : ends) {
    SCOPED_TRACE(end.name);
    TScriptedMessages script;
    script.Press(strip->Handle(), 'L', CellMiddle(0).x, CellMiddle(0).y);
    // First moves inside cell 2, then below the strip, so each ending has to cope with a drag that
    // has already been over a valid target.
    script.Move(strip->Handle(), 250, 40);
    script.Move(strip->Handle(), 250, 140);
    end.finish(script);
    Run(script);
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(doc->undo.current, snapshot) << "nothing pushed";
    EXPECT_EQ(CaptureWindow(), 0u);
    EXPECT_EQ(CursorShape(), 0) << "the not-allowed cursor goes with the drag";
    // A leftover ghost would be in the window but not in the buffer, so the two must agree here.
    EXPECT_EQ(WindowAt(TPointI{250 - 5, 40 - 5}), BufferAt(TPointI{250 - 5, 40 - 5})) << "no ghost is left";
  }
}

struct TMarkCase {
  const char* name;
  std::uint32_t keys;
  std::vector<bool> before;
  int clicked;
  std::vector<bool> after;
};

TEST_F(PieceStrip, OutputMarksByCornerClickWithUndo) {
  const TMarkCase cases[] = {
      {"plain click toggles", 0, {false, true, false, false}, 2, {false, true, true, false}},
      {"plain click on a selected piece", 0, {false, true, false, false}, 1, {false, false, false, false}},
      {"Alt keeps only this one", KeyStateAlt, {true, true, true, false}, 1, {false, true, false, false}},
      {"Shift selects all others", KeyStateShift, {false, true, false, false}, 1, {true, false, true, true}},
  };
  for (const TMarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakePieces({0, 1, 2, 3});
    for (int i = 0; i < 4; ++i)
      if (c.before[static_cast<std::size_t>(i)]) Nth(i)->flags |= kOutputSelected;
    // The flags were set by hand after the snapshot of MakePieces. Without a new one, Undo would
    // return to unmarked pieces and not to the case's starting state.
    strip->PaintAll();
    doc->PushUndo(false);
    // The mark sits in the upper right corner of a cell; for piece 2 this is x 271, y 5.
    const TPointI mark{(c.clicked + 1) * 92 - 5, 5};
    {
      TScriptedMessages script;
      script.Click(strip->Handle(), 'L', mark.x, mark.y, c.keys);
      Run(script);
    }
    EXPECT_EQ(Selected(), c.after);
    for (int i = 0; i < 4; ++i) {
      const TPointI probe{(i + 1) * 92 - 5, 5};
      const bool marked = c.after[static_cast<std::size_t>(i)];
      // The mark is an XOR over the background, so one comparison covers both outcomes: it must be
      // true for marked pieces and false for the others.
      EXPECT_EQ(WindowAt(probe) == (Background() ^ 0x44A002), marked) << "mark of piece " << i;
    }
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2, 3})) << "a corner click drags nothing";
    Undo();
    EXPECT_EQ(Selected(), c.before);
    Redo();
    EXPECT_EQ(Selected(), c.after);
  }
}

TEST_F(PieceStrip, ColourByDoubleClickAndDefaultColourWithUndo) {
  MakePieces({0, 1, 2});
  host.AnswerColour(0x1020F0);
  strip->OnDoubleClick(MouseKeyLeft, CellMiddle(1).x, CellMiddle(1).y);
  EXPECT_EQ(Nth(1)->colour, 0x1020F0u);
  EXPECT_EQ(WindowAt(CellMiddle(1)), 0x1020F0u);

  // Cancel must not push a snapshot either: the two Undo calls below step back over the default
  // colour and the chosen colour, and an extra one would leave the second Undo short.
  host.CancelColour();
  strip->OnDoubleClick(MouseKeyLeft, CellMiddle(1).x, CellMiddle(1).y);
  EXPECT_EQ(Nth(1)->colour, 0x1020F0u) << "Cancel keeps the colour";

  {
    TPopupAnswer menu(34037);  // 默认颜色
    strip->PieceContextMenu(CellMiddle(1));
  }
  EXPECT_EQ(Nth(1)->colour, 0x808040u);
  EXPECT_EQ(WindowAt(CellMiddle(1)), 0x808040u);

  Undo();
  EXPECT_EQ(Nth(1)->colour, 0x1020F0u);
  Undo();
  EXPECT_EQ(Nth(1)->colour, PieceColour(1));
  Redo();
  Redo();
  EXPECT_EQ(Nth(1)->colour, 0x808040u);
}

TEST_F(PieceStrip, DoubleClickOnAnEmptyPositionRenumbers) {
  // Numbers with gaps. The double click on the empty position 5 closes them in list order, so 3, 7
  // and 12 become 0, 1 and 2, and the last piece moves to the first page.
  MakePieces({3, 7, 12});
  strip->OnDoubleClick(MouseKeyLeft, CellMiddle(5).x, CellMiddle(5).y);
  EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(WindowAt(CellMiddle(2)), PieceColour(2)) << "the strip shows the new numbers";
  Undo();
  EXPECT_EQ(Numbers(), (std::vector<int>{3, 7, 12}));
}

TEST_F(PieceStrip, RepaintChangedPiecesPaintsOnlyTheirCells) {
  MakePieces({0, 1, 2});
  Nth(1)->colour = 0x00FF00;
  Nth(1)->flags |= kPieceContentChanged;
  Nth(2)->colour = 0x0000FF;  // changed, but not flagged: its cell stays as it was
  // Besides painting, the call clears the flag, so a later call does not paint the same piece
  // again.
  strip->RepaintChangedPieces(doc->pattern.pieces);
  EXPECT_EQ(WindowAt(CellMiddle(1)), 0x00FF00u);
  EXPECT_EQ(WindowAt(CellMiddle(2)), PieceColour(2));
  EXPECT_EQ(Nth(1)->flags & kPieceContentChanged, 0u);

  // Motif-cell mode: the flag goes, the motif cells stay.
  strip->ToggleMode();
  // This is a copy, so it keeps the pixels from before the repaint for the comparison along row
  // 46.
  const TBitmap before = strip->Buffer();
  Nth(2)->flags |= kPieceContentChanged;
  strip->RepaintChangedPieces(doc->pattern.pieces);
  EXPECT_EQ(Nth(2)->flags & kPieceContentChanged, 0u);
  for (int x = 0; x < kStripRect.right; x += 7)
    ASSERT_EQ(strip->Buffer().Pixel(x, 46), before.Pixel(x, 46)) << "x " << x;
}

TEST_F(PieceStrip, CopyMovesTheHigherPiecesUp) {
  MakePieces({4, 5, 9});
  // The menu is called without the click that normally comes first, so the test makes the position
  // current itself.
  ASSERT_TRUE(strip->SetPiecePosition(4));
  {
    TPopupAnswer menu(34106);  // 复制
    strip->PieceContextMenu(CellMiddle(4));
  }
  // The copy of 4 takes number 5 and goes to the end of the list, while 5 and 9 move up to 6 and
  // 10. Position 10 is the first cell of the next page.
  EXPECT_EQ(Numbers(), (std::vector<int>{4, 6, 10, 5}));
  EXPECT_EQ(WindowAt(CellMiddle(5)), PieceColour(0)) << "the copy";
  EXPECT_EQ(WindowAt(CellMiddle(6)), PieceColour(1));
  EXPECT_EQ(WindowAt(CellMiddle(9)), Background()) << "piece 9 went to the next page";
  Undo();
  EXPECT_EQ(Numbers(), (std::vector<int>{4, 5, 9}));
}

TEST_F(PieceStrip, DeleteAsksUnlessCtrlAndKeepsTheOtherNumbers) {
  MakePieces({0, 1, 2});
  ASSERT_TRUE(strip->SetPiecePosition(1));
  {
    TPopupAnswer menu(32926);  // 删除此分片
    host.AnswerMessageBox(kIdNo);
    strip->PieceContextMenu(CellMiddle(1));
    // After the answer No, the pieces are unchanged and one question has been recorded.
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "执意删除该分片？");
    EXPECT_EQ(host.boxes[0].caption, "提问");

    host.AnswerMessageBox(kIdYes);
    strip->PieceContextMenu(CellMiddle(1));
  }
  // The gap at 1 stays: deleting does not close up the numbers as the double click on an empty
  // position does.
  EXPECT_EQ(Numbers(), (std::vector<int>{0, 2}));
  EXPECT_EQ(WindowAt(CellMiddle(1)), Background());
  Undo();
  EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2}));

  // A right click with Ctrl held deletes without asking.
  {
    TPopupAnswer menu(32926);
    TScriptedMessages script;
    // The Undo above brought all three pieces back, so cell 2 holds a piece again. The box count
    // stays at the two questions from before.
    script.Click(strip->Handle(), 'R', CellMiddle(2).x, CellMiddle(2).y, KeyStateCtrl);
    Run(script);
  }
  EXPECT_EQ(Numbers(), (std::vector<int>{0, 1}));
  EXPECT_EQ(host.boxes.size(), 2u) << "no further question";
}

TEST_F(PieceStrip, MakePartFromPieceSoundsTheAcceptTone) {
  MakePieces({0, 1});
  // Counts before the command, since the check is for exactly one part more. Both counts start
  // behind the first part of the pattern.
  const int partsBefore = [&] {
    int n = 0;
    for (const TPart* p = doc->pattern.first.next; p != nullptr; p = p->next) ++n;
    return n;
  }();
  ASSERT_TRUE(strip->SetPiecePosition(1));
  {
    TPopupAnswer menu(34111);  // 生成部位
    strip->PieceContextMenu(CellMiddle(1));
  }
  int parts = 0;
  for (const TPart* p = doc->pattern.first.next; p != nullptr; p = p->next) ++parts;
  EXPECT_EQ(parts, partsBefore + 1);
  ASSERT_FALSE(tones.tones.empty());
  EXPECT_EQ(tones.tones.back().first, 150);
}

TEST_F(PieceStrip, PieceMenuGreysSizeOutputsWithoutGradedCopiesAndNeedsAPiece) {
  MakePieces({0});
  {
    // Answering 0 picks no command, so the menu is built and recorded and nothing is carried out.
    TPopupAnswer menu(0);
    strip->PieceContextMenu(CellMiddle(0));
    ASSERT_NE(menu.Item(34056), nullptr);
    EXPECT_FALSE(menu.Item(34056)->enabled);
    EXPECT_FALSE(menu.Item(34041)->enabled);
    EXPECT_TRUE(menu.Item(34106)->enabled);
  }
  // The same menu is opened again after the flag is set, which shows that the items are enabled
  // from the state at opening.
  doc->pattern.series.flags |= kSeriesHasGraded;
  {
    TPopupAnswer menu(0);
    strip->PieceContextMenu(CellMiddle(0));
    ASSERT_NE(menu.Item(34041), nullptr);
    EXPECT_TRUE(menu.Item(34041)->enabled);
  }
  ASSERT_TRUE(strip->SetPiecePosition(5));
  {
    // A real command is ready as the answer, so a menu opened here by mistake would also show up
    // as a copied piece in the numbers below.
    TPopupAnswer menu(34106);
    strip->PieceContextMenu(CellMiddle(5));
    EXPECT_TRUE(menu.offered.empty()) << "no menu on an empty position";
  }
  EXPECT_EQ(Numbers(), (std::vector<int>{0}));
}

// With the size outputs greyed (no graded copies, as after a reopen of a pattern saved
// without them) the status bar says that 鞋样扩缩 must run first; graded, it says nothing.
TEST_F(PieceStrip, GreyedSizeOutputsSayThatTheGradingMustRunFirst) {
  MakePieces({0});
  // The recorder is made after the pieces, so what building them reports does not count.
  TShellRecorder shell;
  {
    TPopupAnswer menu(0);
    strip->PieceContextMenu(CellMiddle(0));
  }
  ASSERT_EQ(shell.Pane(3).size(), 1u);
  EXPECT_NE(shell.Pane(3)[0].find("鞋样扩缩"), std::string::npos);
  // Without this the first message would still be there and the check for silence would fail.
  shell.Clear();
  doc->pattern.series.flags |= kSeriesHasGraded;
  {
    TPopupAnswer menu(0);
    strip->PieceContextMenu(CellMiddle(0));
  }
  EXPECT_TRUE(shell.Pane(3).empty());
}

}  // namespace
