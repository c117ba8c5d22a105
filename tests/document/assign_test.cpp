// The assign tool driven by scripted canvas messages on a piece cut from a square part: the
// piece opens alone, stretches and elements are added and removed, inner segments trimmed,
// the axis and fold set, outline seam widths cut and segment attributes edited. Every run
// of the tool is one undo step, pushed only when something changed.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/list.h"
#include "model/elements.h"
#include "model/frontstate.h"
#include "model/line.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/attrdialogs.h"
#include "resources/qolm_resources.h"
#include "resources/textdialogs.h"
#include "resources/strings.h"
#include "tests/document/strip_shell.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"
#include "tests/support/validate.h"

namespace {

constexpr int kHigh = 500;

class TPopupAnswer : public TPopupChooser {
 public:
  TPopupAnswer() : previous_(SetPopupChooser(this)) {}
  ~TPopupAnswer() override { SetPopupChooser(previous_); }
  int Choose(std::span<const TPopupItem> items) override {
    offered.assign(items.begin(), items.end());
    return command;
  }
  int command = 0;
  std::vector<TPopupItem> offered;

 private:
  TPopupChooser* previous_;
};

class TAssignCanvas : public TWindow {};

class AssignToolTest : public ::testing::Test {
 protected:
  static constexpr int kHeight = 600;

  AssignToolTest() : previousResources_(SetResources(&QolmResources())) {}
  ~AssignToolTest() override { SetResources(previousResources_); }

  // A square part from (1000, 1000) to (5000, 5000) with an inner line along y = 3000, a
  // vertical inner line along x = 3000 and a stitch mark; piece 0 cut from its outline.
  void SetUp() override {
    ASSERT_TRUE(CreateCanvas(canvas, "assign-canvas", 800, kHeight));
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
    SetRoundView(doc, kHeight);
    Dat().currentLayer = 0;
    Dat().optionFlags |= kOptButtonsPan;
    Dat().snapModes = 0;
    Dat().pickAperture = 4;
    Dat().defaultLineStyle = 2;
    Dat().assignPrompt = 34054;
    doc.front.setup.cutFlags = kCutDefault;
    PatternBuilder b(doc.pattern);
    b.Part(0)
        .BasePoint({1000, 1000})
        .Line({{1000, 1000}, {5000, 1000}})
        .Line({{5000, 1000}, {5000, 5000}})
        .Line({{5000, 5000}, {1000, 5000}})
        .Closed()
        .Inner({{1500, 3000}, {3000, 3000}, {4500, 3000}})
        .Inner({{3000, 2000}, {3000, 4000}})
        .StitchMark({2000, 2000});
    TPart& part = *doc.pattern.first.next;
    for (TLine* list : {part.outlineLines, part.innerLines})
      for (TLine* l = list; l; l = l->next) {
        l->SetCurveType(4);
        Regenerate(*l);
      }
    b.Piece(0).Segs();
    piece = &b.CurrentPiece();
    RebuildSegments(*piece);
    UpdateOutline(*piece);
    shell.pattern = &doc.pattern;
    shell.mode = 1;
    shell.position = 0;
    doc.PushUndo(false);
    doc.SetTool(153);
  }
  void TearDown() override {
    ClipCursorTo(TRectI{});
    doc.DestroyView();
    DrainMessages();
  }
  TPart& Part() { return *doc.pattern.first.next; }
  TLine& Inner(int i) {
    TLine* l = Part().innerLines;
    while (i-- > 0) l = l->next;
    return *l;
  }
  TPointI Pixel(TPointF p) const { return doc.WorldToScreen(p); }
  void Run() { RunCanvasScript(doc, script); }
  void Click(TPointF p, uint32_t keys = 0) {
    const TPointI px = Pixel(p);
    script.Click(canvas.Handle(), 'L', px.x, px.y, keys);
    Run();
  }
  void RightClick(TPointF p, uint32_t keys = 0) {
    const TPointI px = Pixel(p);
    script.Click(canvas.Handle(), 'R', px.x, px.y, keys);
    Run();
  }
  void Drag(TPointF from, TPointF to, uint32_t keys = 0) {
    script.Drag(canvas.Handle(), 'L', Pixel(from), Pixel(to), 6, keys);
    Run();
  }
  void Key(uint32_t key) {
    script.Key(canvas.Handle(), key);
    Run();
  }
  // Opens the piece and chooses the sub-command from the popup.
  void Open(int command) {
    Click({3000, 3000});
    ASSERT_EQ(doc.step, 1);
    Choose(command);
  }
  void Choose(int command) {
    popup.command = command;
    RightClick({3000, 3000});
  }
  int Snapshots() const { return UndoNodes(doc); }
  int Tones(int frequency) const { return ToneCount(tones, frequency); }

  TStripShell shell;
  TToneRecorder tones;
  TTestDialogHost host;
  TPopupAnswer popup;
  TAssignCanvas canvas;
  TDocApp doc;
  TScriptedMessages script;
  TPiece* piece = nullptr;

 private:
  const TResourceSet* previousResources_;
};

TEST_F(AssignToolTest, OpeningShowsOnlyThePieceAndEscEndsWithoutAnUndoStepWhenNothingChanged) {
  TPiece* other = NewPiece(1, doc.pattern.pieces);
  other->flags &= ~kFlagHidden;
  const int snapshots = Snapshots();
  Click({3000, 3000});
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(piece->flags & kFlagHidden, 0u);
  EXPECT_NE(other->flags & kFlagHidden, 0u);
  EXPECT_EQ(shell.Pane(3).back(), LoadString(34054));
  Key(KeyEscape);
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(doc.tool, 153);
  EXPECT_NE(piece->flags & kFlagHidden, 0u);
  EXPECT_EQ(Snapshots(), snapshots);

  // No piece at the strip's position: refused.
  shell.position = 7;
  Click({3000, 3000});
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Tones(kHigh), 1);
}

// A command of the strip that pushes a snapshot while 指定 shows its piece alone (内部刷新):
// Esc ends the step with the view as before it, and the current snapshot holds that view.
TEST_F(AssignToolTest, AStepEndedAfterAStripEditLeavesThePatternAsItsSnapshot) {
  Click({3000, 3000});
  ASSERT_EQ(doc.step, 1);
  ASSERT_EQ(piece->flags & kFlagHidden, 0u);
  const int snapshots = Snapshots();
  doc.RefreshPieceContent(piece);
  ASSERT_EQ(Snapshots(), snapshots + 1);
  Key(KeyEscape);
  EXPECT_EQ(doc.step, 0);
  EXPECT_NE(piece->flags & kFlagHidden, 0u);
  for (const std::string& d : UnrecordedChanges(doc)) ADD_FAILURE() << d;
}

// A click adds a whole line; the same line again is refused; the run is one undo step.
TEST_F(AssignToolTest, AWholeLineIsAddedOnceAndTheRunIsOneUndoStep) {
  const int snapshots = Snapshots();
  Open(34051);
  Click({4000, 3000});
  ASSERT_EQ(CountList(piece->innerSegs), 1);
  const TPieceSeg& seg = *piece->innerSegs;
  EXPECT_EQ(seg.source.record, &Inner(0));
  EXPECT_EQ(seg.from, 0.0f);
  EXPECT_EQ(seg.to, 1.0f);
  EXPECT_NE(seg.flags & kSegFolds, 0u);
  EXPECT_EQ(seg.flags & 0xFu, (kCutDefault & kCutLines) != 0 ? kOutFullCut : kOutPen);
  EXPECT_EQ((seg.flags >> 4) & 0xFu, 2u);
  EXPECT_EQ(seg.cut.size(), Inner(0).points.size());
  Click({4000, 3000});
  EXPECT_EQ(CountList(piece->innerSegs), 1);
  EXPECT_EQ(Tones(kHigh), 1);
  // The stitch mark becomes an element link.
  Click({2000, 2000});
  ASSERT_EQ(CountList(piece->elems), 1);
  EXPECT_EQ(piece->elems->element.record, Part().stitchMarks);
  EXPECT_EQ(Snapshots(), snapshots);
  Key(KeyEscape);
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  EXPECT_EQ(Dat().assignPrompt, 34051);

  doc.UndoFrontScreen();
  piece = FindPiece(doc.pattern, 0);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->innerSegs, nullptr);
  EXPECT_EQ(piece->elems, nullptr);
}

// A drag longer than 2 mm adds the stretch only; an overlapping drag widens it. Ctrl leaves
// the fold flag off and Shift removes.
TEST_F(AssignToolTest, DragsAddStretchesThatWidenAndShiftRemoves) {
  Open(34048);
  Drag({2000, 3000}, {3000, 3000}, KeyStateCtrl);
  ASSERT_EQ(CountList(piece->innerSegs), 1);
  TPieceSeg& seg = *piece->innerSegs;
  EXPECT_NEAR(seg.from, 500.0f / 3000, 0.01f);
  EXPECT_NEAR(seg.to, 1500.0f / 3000, 0.01f);
  EXPECT_EQ(seg.flags & 0xFu, kOutFullCut);
  EXPECT_EQ(seg.flags & kSegFolds, 0u);
  ExpectNear(seg.cut.front(), {2000, 3000}, 15);
  ExpectNear(seg.cut.back(), {3000, 3000}, 15);
  Drag({2500, 3000}, {4000, 3000});
  ASSERT_EQ(CountList(piece->innerSegs), 1);
  EXPECT_NEAR(seg.to, 2500.0f / 3000, 0.01f);
  ExpectNear(seg.working.back(), {4000, 3000}, 15);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  Click({3500, 3000}, KeyStateShift);
  EXPECT_EQ(piece->innerSegs, nullptr);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// Trim flush toggles the clicked end's neighbour: twice restores the segment.
TEST_F(AssignToolTest, TrimFlushTogglesTheNeighbourAtTheClickedEnd) {
  Open(34051);
  Click({4000, 3000});
  Click({3000, 3500});
  ASSERT_EQ(CountList(piece->innerSegs), 2);
  TPieceSeg& horizontal = *piece->innerSegs;
  TPieceSeg& vertical = *piece->innerSegs->next;
  const std::vector<TPointF> before = horizontal.working;
  Choose(34055);
  EXPECT_EQ(shell.Pane(3).back(), LoadString(33777));
  Click({3000, 3500});
  EXPECT_EQ(doc.step, 2);
  EXPECT_EQ(shell.Pane(3).back(), LoadString(33778));
  Click({1600, 3000});
  EXPECT_EQ(horizontal.prev, &vertical);
  ExpectNear(horizontal.working.front(), {3000, 3000}, 1);
  // The trimming line itself is refused as the trimmed one.
  Click({3000, 3500});
  EXPECT_EQ(Tones(kHigh), 1);
  Click({3500, 3000});
  EXPECT_EQ(horizontal.prev, nullptr);
  EXPECT_EQ(horizontal.working, before);
  EXPECT_EQ(doc.step, 2);
  RightClick({3000, 3000});
  EXPECT_EQ(doc.step, 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// A straight outline segment toggles as the axis; with an axis the fold flag of the content
// under the cursor toggles.
TEST_F(AssignToolTest, SymmetryAxisTogglesAndFoldFlagsToggle) {
  Open(34051);
  Click({4000, 3000});
  Choose(34057);
  Click({3000, 1000});
  TPieceSeg* bottom = piece->outlineSegs;
  bool axis = false;
  for (TPieceSeg* s = piece->outlineSegs; s; s = s->next)
    if ((s->flags & kSegSymAxis) != 0) {
      axis = true;
      bottom = s;
    }
  ASSERT_TRUE(axis);
  EXPECT_EQ(bottom->working.front().y, 1000);
  const uint32_t fold = piece->innerSegs->flags & kSegFolds;
  Click({4000, 3000});
  EXPECT_EQ(piece->innerSegs->flags & kSegFolds, fold ^ kSegFolds);
  // The stitch mark's link folds too.
  Choose(34051);
  Click({2000, 2000});
  ASSERT_NE(piece->elems, nullptr);
  Choose(34057);
  const uint32_t elemFold = piece->elems->flags & kElemFolds;
  Click({2000, 2000});
  EXPECT_EQ(piece->elems->flags & kElemFolds, elemFold ^ kElemFolds);
  Click({3000, 1000});
  for (TPieceSeg* s = piece->outlineSegs; s; s = s->next) EXPECT_EQ(s->flags & kSegSymAxis, 0u);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// Shift gives the first width preset, outward on a counter-clockwise piece.
TEST_F(AssignToolTest, SeamWidthControlCutsAnOutlineSegmentOutward) {
  Dat().seamPresets[1] = 800;
  Open(34058);
  Click({5000, 3000}, KeyStateShift);
  TPieceSeg* right = nullptr;
  for (TPieceSeg* s = piece->outlineSegs; s; s = s->next)
    if (s->seamWidth != 0) right = s;
  ASSERT_NE(right, nullptr);
  EXPECT_FLOAT_EQ(std::fabs(right->seamWidth), 800);
  ASSERT_FALSE(right->offset.empty());
  for (const TPointF& p : right->offset) EXPECT_NEAR(p.x, 5800, 1.0f);
  EXPECT_NE(doc.temps.Word(1), 0u);  // the contour shows the cut
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // An inner click is refused.
  Click({3000, 3000});
  EXPECT_EQ(Tones(kHigh), 1);
}

// 属性 on a segment opens its dialog: OK stores the mode and the picked end's extension.
TEST_F(AssignToolTest, SegmentAttributesAreStoredOnOk) {
  Open(34054);
  host.OnNextDialog([](TDialog& d) {
    d.UserSelect(kPlAtrEdge, 2);  // 笔画
    d.UserClick(kAtrCheck20);
    d.UserSetText(kAtrValue0, "3");
    d.UserClick(kIdOk);
  });
  Click({4900, 1000});
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs.back(), kFlAtrTemplateId);
  TPieceSeg* bottom = nullptr;
  for (TPieceSeg* s = piece->outlineSegs; s; s = s->next)
    if ((s->flags & 0xFu) == kOutPen) bottom = s;
  ASSERT_NE(bottom, nullptr);
  EXPECT_NE(bottom->flags & kSegEndExt, 0u);
  EXPECT_FLOAT_EQ(bottom->endExt, 300);
  Key(KeyEscape);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // Cancel changes nothing and pushes nothing.
  const int snapshots = Snapshots();
  const uint32_t flags = bottom->flags;
  Open(34054);
  host.OnNextDialog([](TDialog& d) {
    d.UserSelect(kPlAtrEdge, 0);
    d.UserClick(kIdCancel);
  });
  Click({4900, 1000});
  EXPECT_EQ(bottom->flags, flags);
  Key(KeyEscape);
  EXPECT_EQ(Snapshots(), snapshots);
}

// Space hides the layer's parts (and the choice stays for the next run); the piece-feature
// sub-commands refuse until the input layer's piece clicks are there.
TEST_F(AssignToolTest, SpaceHidesThePartsAcrossRunsAndATextGoesOntoThePiece) {
  Click({3000, 3000});
  Key(KeySpace);
  EXPECT_NE(Part().flags & kFlagHidden, 0u);
  Key(KeyEscape);
  EXPECT_EQ(Part().flags & kFlagHidden, 0u);
  Click({3000, 3000});
  EXPECT_NE(Part().flags & kFlagHidden, 0u);
  Key(KeySpace);
  EXPECT_EQ(Part().flags & kFlagHidden, 0u);
  // 字串: the text dialog, then the text is placed where the second click puts it.
  Choose(34060);
  host.OnNextDialog([](TDialog& d) {
    d.UserSetText(kTxtInpText, "AB");
    d.UserClick(kIdOk);
  });
  const int snapshots = Snapshots();
  const TPointI px = Pixel({3000, 3000});
  script.Click(canvas.Handle(), 'L', px.x, px.y);
  script.Click(canvas.Handle(), 'L', px.x, px.y);
  Run();
  ASSERT_NE(piece->texts, nullptr);
  EXPECT_EQ(piece->texts->text, "AB");
  EXPECT_EQ(host.dialogs.back(), kTxtInpTemplateId);
  Key(KeyEscape);
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// The piece properties of the bottom strip show the outline's measures; the count, shrink
// flag and kind go to the piece, the date to the pattern's first part; no undo step of their
// own.
TEST_F(AssignToolTest, PiecePropertiesStoreTheirFields) {
  const int snapshots = Snapshots();
  TSizeSeries& series = doc.pattern.series;
  series.baseLength = 250;
  series.lengthStep = 10;
  // The outline's last point differs from its first in the last bit, as joints computed on
  // two segments do: the ring still closes for its area.
  TPointF& last = piece->outline.back();
  ASSERT_TRUE(PtEqual(piece->outline.front(), last));
  last.x = std::nextafter(last.x, 1e9f);
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Caption(), "分片特性");
    EXPECT_EQ(d.ItemText(kPtAtrLength), "40.00");
    EXPECT_EQ(d.ItemText(kPtAtrLengthStep), "1.60");  // one size step: 10 mm × 40 / 250
    EXPECT_EQ(d.ItemText(kPtAtrPerimeter), "160.00");
    // The outline's area in cm², the default unit, by scan lines 0.1 mm apart.
    EXPECT_EQ(d.ItemText(kPtAtrArea), "15.96");
    d.UserClick(kPtAtrShrink);
    d.UserSetText(kPtAtrDate, "2026-01-02");
    d.UserClick(kIdOk);
  });
  doc.EditPieceProperties(0);
  EXPECT_NE(piece->flags & kPartShrink, 0u);
  EXPECT_EQ(doc.pattern.first.year, 2026);
  EXPECT_EQ(doc.pattern.first.day, 2);
  EXPECT_EQ(Snapshots(), snapshots);
  // The current snapshot holds them: the next edit's undo and redo keep them.
  doc.PushUndo();
  doc.UndoFrontScreen();
  EXPECT_NE(doc.pattern.pieces->flags & kPartShrink, 0u);
  EXPECT_EQ(doc.pattern.first.year, 2026);
  doc.RedoFrontScreen();
  EXPECT_NE(doc.pattern.pieces->flags & kPartShrink, 0u);
}

}  // namespace
