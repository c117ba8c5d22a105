// The front screen's undo ring: 31 snapshots and 30 steps, redo, the dropped redo part,
// refusals, the traced-point take-back, and the modified flag of pushes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/list.h"
#include "model/copy.h"
#include "model/line.h"
#include "model/pattern.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/compare.h"
#include "tests/support/platform/fakes.h"

namespace {

constexpr int kLow = 80;    // taken back
constexpr int kMid = 150;   // redone
constexpr int kHigh = 500;  // refused

class UndoTest : public ::testing::Test {
 protected:
  // Marks the live pattern so that snapshots can be told apart.
  void Mark(int n) { doc.pattern.series.base = n; }
  int Marked() const { return doc.pattern.series.base; }
  int LastTone() const { return tones.tones.empty() ? 0 : tones.tones.back().first; }

  int KeptSnapshots() const {
    int n = 0;
    for (const TUndoNode* node = doc.undo.oldest; node != doc.undo.head; node = node->next) ++n;
    return n;
  }

  TToneRecorder tones;
  TDocApp doc;
};

TEST_F(UndoTest, KeepsThirtyOneSnapshotsAndThirtySteps) {
  for (int i = 1; i <= 40; ++i) {
    Mark(i);
    doc.PushUndo();
  }
  EXPECT_EQ(KeptSnapshots(), 31);
  for (int step = 1; step <= 30; ++step) {
    doc.UndoFrontScreen();
    ASSERT_EQ(LastTone(), kLow) << "undo step " << step;
    EXPECT_EQ(Marked(), 40 - step);
  }
  tones.tones.clear();
  doc.UndoFrontScreen();
  EXPECT_EQ(LastTone(), kHigh);
  EXPECT_EQ(Marked(), 10);  // the oldest snapshot kept

  for (int step = 1; step <= 30; ++step) {
    doc.RedoFrontScreen();
    ASSERT_EQ(LastTone(), kMid) << "redo step " << step;
    EXPECT_EQ(Marked(), 10 + step);
  }
  doc.RedoFrontScreen();
  EXPECT_EQ(LastTone(), kHigh);
  EXPECT_EQ(Marked(), 40);
}

// Once the ring is full each push is made over the snapshot it drops: lines are added and
// change their sizes between pushes, and every step back still restores what was pushed.
TEST_F(UndoTest, SnapshotsMadeOverDroppedOnesRestoreWhatWasPushed) {
  std::vector<std::unique_ptr<TPattern>> pushed;
  for (int i = 1; i <= 40; ++i) {
    TLine* line = NewLine(i % 2 == 0 ? doc.pattern.first.innerLines : doc.pattern.first.outlineLines, 0);
    for (int k = 0; k < i; ++k) line->points.push_back({static_cast<float>(i), static_cast<float>(k)});
    line->vertices.assign(static_cast<std::size_t>(40 - i), MakeVertex({1, 2}));
    doc.pattern.first.outlineLines->points.assign(static_cast<std::size_t>((i * 7) % 13), {3, 4});
    Mark(i);
    doc.PushUndo();
    pushed.push_back(CopyPattern(doc.pattern));
  }
  for (int step = 1; step <= 30; ++step) {
    doc.UndoFrontScreen();
    ASSERT_TRUE(PatternsEqual(doc.pattern, *pushed[static_cast<std::size_t>(39 - step)])) << "undo step " << step;
  }
  for (int step = 1; step <= 30; ++step) doc.RedoFrontScreen();
  EXPECT_TRUE(PatternsEqual(doc.pattern, *pushed.back()));
}

// A restart (after a save or an open) makes its snapshot with the records of the current
// snapshot it drops, or of a pattern being dropped: either way the snapshot is the live
// pattern, field for field, when the shapes differ (lines added and removed, points grown
// and shrunk), and an undo after the next edit gives it back.
TEST_F(UndoTest, ARestartedRingHoldsTheLivePatternWhateverRecordsItReuses) {
  EveryKind fixture;
  CopyFrom(doc.pattern, fixture.pattern);
  for (int i = 0; i < 3; ++i) {
    NewLine(doc.pattern.first.innerLines, 0)->points.assign(static_cast<std::size_t>(10 * i + 5), {1, 2});
    doc.PushUndo();
  }
  auto reshape = [&](int round) {
    TLine* last = LastInList(doc.pattern.first.innerLines);
    RemoveLine(last, doc.pattern.first.innerLines);
    ForEachInList(doc.pattern.first.outlineLines, [&](TLine* l) {
      l->points.resize(round % 2 == 0 ? l->points.size() * 3 + 1 : l->points.size() / 2);
    });
    for (int k = 0; k <= round; ++k) NewLine(doc.pattern.first.outlineLines, 0)->vertices.assign(3, MakeVertex({5, 6}));
  };
  EveryKind other;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    reshape(round);
    TPattern spare;
    CopyFrom(spare, other.pattern);
    if (round == 1) {
      doc.RestartUndoRing(&spare);
      EXPECT_TRUE(IsEmpty(spare));
    } else {
      doc.RestartUndoRing();
    }
    EXPECT_EQ(KeptSnapshots(), 1);
    EXPECT_TRUE(PatternsEqual(doc.undo.current->pattern, doc.pattern));
    const std::unique_ptr<TPattern> restarted = CopyPattern(doc.pattern);
    NewLine(doc.pattern.first.innerLines, 0)->points.assign(7, {3, 4});
    doc.PushUndo();
    doc.UndoFrontScreen();
    EXPECT_TRUE(PatternsEqual(doc.pattern, *restarted));
  }
}

TEST_F(UndoTest, APushAfterAnUndoDropsTheRedoPart) {
  Mark(1);
  doc.PushUndo();
  Mark(2);
  doc.PushUndo();
  doc.UndoFrontScreen();
  EXPECT_EQ(Marked(), 1);
  Mark(3);
  doc.PushUndo();
  EXPECT_EQ(KeptSnapshots(), 2);
  tones.tones.clear();
  doc.RedoFrontScreen();
  EXPECT_EQ(LastTone(), kHigh);
  doc.UndoFrontScreen();
  EXPECT_EQ(Marked(), 1);
  doc.RedoFrontScreen();
  EXPECT_EQ(Marked(), 3);
}

// The newest snapshots taken back are gone for redo too; more than the ring still keeps
// before the current one cannot be taken back.
TEST_F(UndoTest, SnapshotsTakenBackLeaveNothingToRedo) {
  for (int i = 1; i <= 4; ++i) {
    Mark(i);
    doc.PushUndo();
  }
  ASSERT_TRUE(doc.DropNewestSnapshots(3));
  EXPECT_EQ(KeptSnapshots(), 1);
  tones.tones.clear();
  doc.RedoFrontScreen();
  EXPECT_EQ(LastTone(), kHigh);
  Mark(5);
  doc.PushUndo();
  doc.UndoFrontScreen();
  EXPECT_EQ(Marked(), 1);
  doc.RedoFrontScreen();
  EXPECT_EQ(Marked(), 5);

  for (int i = 6; i <= 40; ++i) {
    Mark(i);
    doc.PushUndo();
  }
  EXPECT_FALSE(doc.DropNewestSnapshots(31));
  EXPECT_EQ(KeptSnapshots(), 31);
  // After an undo the newest snapshot is not the current one.
  doc.UndoFrontScreen();
  EXPECT_FALSE(doc.DropNewestSnapshots(1));
  EXPECT_EQ(KeptSnapshots(), 31);
}

TEST_F(UndoTest, UndoRestoresThePatternStructurally) {
  EveryKind fixture;
  CopyFrom(doc.pattern, fixture.pattern);
  doc.PushUndo();
  const std::unique_ptr<TPattern> before = CopyPattern(doc.pattern);
  Clear(doc.pattern);
  doc.PushUndo();
  doc.UndoFrontScreen();
  EXPECT_TRUE(PatternsEqual(doc.pattern, *before));
  doc.RedoFrontScreen();
  EXPECT_TRUE(IsEmpty(doc.pattern));
}

TEST_F(UndoTest, RefusesWhileAToolStepRuns) {
  Mark(1);
  doc.PushUndo();
  Mark(2);
  doc.PushUndo();
  doc.step = 1;
  doc.UndoFrontScreen();
  EXPECT_EQ(LastTone(), kHigh);
  EXPECT_EQ(Marked(), 2);
  doc.step = 0;
  doc.UndoFrontScreen();
  doc.step = 1;
  tones.tones.clear();
  doc.RedoFrontScreen();
  EXPECT_EQ(LastTone(), kHigh);
  EXPECT_EQ(Marked(), 1);
}

TEST_F(UndoTest, TakesBackTracedPointsFirst) {
  Mark(1);
  doc.PushUndo();
  Mark(2);
  doc.PushUndo();
  for (int i = 0; i < 3; ++i) doc.points[static_cast<size_t>(i)] = MakeVertex({100.0f * i, 0}, 7);
  doc.pointCount = 3;
  doc.cur.world = {55, 66};
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pointCount, 2);
  EXPECT_EQ(doc.points[2], MakeVertex({55, 66}, 0));  // the rubber point at the cursor
  EXPECT_EQ(LastTone(), kLow);
  EXPECT_EQ(Marked(), 2);  // the pattern is untouched

  doc.pointCount = 1;
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pointCount, 1);
  EXPECT_EQ(LastTone(), kHigh);

  tones.tones.clear();
  doc.RedoFrontScreen();  // pending points: nothing, not even a tone
  EXPECT_TRUE(tones.tones.empty());
}

TEST_F(UndoTest, AnEmptiedRingRefusesBothWays) {
  doc.UndoFrontScreen();  // a new document has nothing to undo
  EXPECT_EQ(LastTone(), kHigh);
  Mark(1);
  doc.PushUndo();
  Mark(2);
  doc.PushUndo();
  doc.UndoFrontScreen();
  doc.ClearUndoRing();
  EXPECT_EQ(doc.undo.current, doc.undo.oldest);
  EXPECT_EQ(doc.undo.head, doc.undo.oldest);
  tones.tones.clear();
  doc.UndoFrontScreen();
  doc.RedoFrontScreen();
  ASSERT_EQ(tones.tones.size(), 2u);
  EXPECT_EQ(tones.tones[0].first, kHigh);
  EXPECT_EQ(tones.tones[1].first, kHigh);
  EXPECT_EQ(Marked(), 1);
  doc.PushUndo();  // usable again after the next push
  EXPECT_EQ(KeptSnapshots(), 1);
}

TEST_F(UndoTest, AnEditMarksThePatternModifiedButALoadDoesNot) {
  doc.pattern.modified = 0;
  doc.PushUndo(false);  // the first snapshot of a freshly opened pattern
  EXPECT_EQ(doc.pattern.modified, 0);
  EXPECT_EQ(doc.undo.current->pattern.modified, 0);

  doc.PushUndo();  // an edit
  EXPECT_EQ(doc.pattern.modified, 1);
  EXPECT_EQ(doc.undo.current->pattern.modified, 1);

  doc.UndoFrontScreen();  // back to the state as loaded
  EXPECT_EQ(doc.pattern.modified, 0);
}

// The auxiliary display is a view, no undo step: switched off, then an edit, its undo and
// redo show the size labels, notches and base points as the display has them now, the
// snapshots from before the switch included.
TEST_F(UndoTest, UndoAndRedoShowTheAuxiliaryRecordsAsTheDisplayHasThem) {
  TDat& dat = Dat();
  const uint32_t flags = dat.displayFlags;
  dat.displayFlags |= kShowAuxiliary;
  EveryKind fixture;
  CopyFrom(doc.pattern, fixture.pattern);
  doc.RestartUndoRing();
  TPart& part = doc.pattern.first;
  const auto auxiliaryHidden = [&] {
    const auto Hidden = [](uint32_t f) { return (f & kFlagHidden) != 0; };
    std::vector<bool> hidden;
    for (const TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next) hidden.push_back(Hidden(s->flags));
    for (const TNotch* n = part.notches; n != nullptr; n = n->next) hidden.push_back(Hidden(n->flags));
    for (const TBasePoint* b = part.basePoints; b != nullptr; b = b->next) hidden.push_back(Hidden(b->mode));
    return hidden;
  };
  const std::vector<bool> shown(auxiliaryHidden().size(), false), hidden(shown.size(), true);
  ASSERT_EQ(shown.size(), 4u);  // a size label, a notch, two base points
  ASSERT_EQ(auxiliaryHidden(), shown);

  doc.ToggleAuxiliaryDisplay();  // 辅助显示 off
  EXPECT_EQ(auxiliaryHidden(), hidden);
  part.stitchMarks->flags |= kFlagSelected;
  doc.DeleteSelected(&part);  // the Delete key: an edit
  ASSERT_EQ(part.stitchMarks, nullptr);

  doc.UndoFrontScreen();
  ASSERT_NE(part.stitchMarks, nullptr);
  EXPECT_EQ(auxiliaryHidden(), hidden);

  doc.ToggleAuxiliaryDisplay();  // on again
  EXPECT_EQ(auxiliaryHidden(), shown);
  doc.RedoFrontScreen();
  EXPECT_EQ(part.stitchMarks, nullptr);
  EXPECT_EQ(auxiliaryHidden(), shown);
  doc.UndoFrontScreen();
  EXPECT_EQ(auxiliaryHidden(), shown);
  EXPECT_EQ(LastTone(), kLow);
  dat.displayFlags = flags;
}

}  // namespace

namespace {

// Hiding a part and showing the layer again (恢复) are views, no undo step: the next edit's
// undo and redo show the part as the user left it, the snapshots from before included.
TEST_F(UndoTest, UndoAndRedoKeepThePartsAsHiddenOrShown) {
  TDat& dat = Dat();
  const int layer = dat.currentLayer;
  dat.currentLayer = 0;
  EveryKind fixture(0);
  CopyFrom(doc.pattern, fixture.pattern);
  doc.RestartUndoRing();
  const auto shoe = [&]() -> TPart& { return *doc.pattern.first.next; };
  const auto hidden = [&] { return (shoe().flags & kFlagHidden) != 0; };
  ASSERT_FALSE(hidden());

  doc.cur.world = {500, 500};
  doc.HideOnLButtonDown(0);  // 隐藏 on the part
  ASSERT_TRUE(hidden());
  shoe().stitchMarks->flags |= kFlagSelected;
  doc.DeleteSelected(&shoe());  // an edit
  ASSERT_EQ(shoe().stitchMarks, nullptr);

  doc.UndoFrontScreen();
  ASSERT_NE(shoe().stitchMarks, nullptr);
  EXPECT_TRUE(hidden());
  doc.RedoFrontScreen();
  EXPECT_EQ(shoe().stitchMarks, nullptr);
  EXPECT_TRUE(hidden());

  doc.RestoreView(3);  // 恢复
  EXPECT_FALSE(hidden());
  doc.UndoFrontScreen();
  ASSERT_NE(shoe().stitchMarks, nullptr);
  EXPECT_FALSE(hidden());
  doc.RedoFrontScreen();
  EXPECT_FALSE(hidden());
  EXPECT_EQ(LastTone(), kMid);
  dat.currentLayer = layer;
}

// 基点线 shows only the records that hang on the clicked base point (Shift: hides them), a
// view and no undo step: the next edit's undo and redo show them as the user left them.
TEST_F(UndoTest, UndoAndRedoKeepTheRecordsAsBasePointLinesLeftThem) {
  for (const bool graded : {false, true}) {
    SCOPED_TRACE(graded ? "graded" : "not graded");
    EveryKind fixture(0);
    CopyFrom(doc.pattern, fixture.pattern);
    if (graded) ASSERT_EQ(doc.GradePattern(), 1);  // shown as the display has the sizes
    doc.RestartUndoRing();
    const auto shoe = [&]() -> TPart& { return *doc.pattern.first.next; };
    const auto hidden = [&] {
      std::vector<bool> h;
      for (const TLine* l = shoe().outlineLines; l != nullptr; l = l->next) h.push_back((l->flags & kFlagHidden) != 0);
      for (const TDZ* m = shoe().stitchMarks; m != nullptr; m = m->next) h.push_back((m->flags & kFlagHidden) != 0);
      return h;
    };
    const std::vector<bool> shown = hidden();
    ASSERT_EQ(std::count(shown.begin(), shown.end(), true), 0);
    const TBasePoint& root = *shoe().basePoints;
    doc.cur.world = {root.x, root.y};
    doc.BasePointLinesOnLButtonDown(0x4u);  // Shift: those on the base point hidden
    const std::vector<bool> left = hidden();
    ASSERT_NE(left, shown);
    shoe().innerLines->flags |= kFlagSelected;
    doc.DeleteSelected(&shoe());  // an edit

    doc.UndoFrontScreen();
    EXPECT_EQ(hidden(), left);
    doc.RedoFrontScreen();
    EXPECT_EQ(hidden(), left);
  }
}

// A reference line hidden by the hide tool stays hidden through the next edit's undo, and
// 恢复 shows it in the snapshots too.
TEST_F(UndoTest, UndoAndRedoKeepAReferenceLineAsHiddenOrShown) {
  EveryKind fixture(0);
  CopyFrom(doc.pattern, fixture.pattern);
  doc.RestartUndoRing();
  doc.cur.lastMouse = {40, 30};
  doc.FreeLineOnLButtonDown(0x4u);  // Shift: a reference line across the view
  ASSERT_NE(doc.refGroups, nullptr);
  const auto hidden = [&] { return doc.refGroups != nullptr && (doc.refGroups->flags & kFlagHidden) != 0; };
  const TPolyline& chain = *doc.refGroups->chain;
  doc.cur.world = {(chain.points.front().x + chain.points.back().x) / 2, (chain.points.front().y + chain.points.back().y) / 2};
  doc.HideOnLButtonDown(0);
  ASSERT_TRUE(hidden());
  TPart& shoe = *doc.pattern.first.next;
  shoe.stitchMarks->flags |= kFlagSelected;
  doc.DeleteSelected(&shoe);  // an edit

  doc.UndoFrontScreen();
  ASSERT_NE(doc.pattern.first.next->stitchMarks, nullptr);
  EXPECT_TRUE(hidden());
  doc.RedoFrontScreen();
  EXPECT_TRUE(hidden());

  doc.RestoreView(2);  // 恢复
  EXPECT_FALSE(hidden());
  doc.UndoFrontScreen();
  ASSERT_NE(doc.refGroups, nullptr);
  EXPECT_FALSE(hidden());
  doc.RedoFrontScreen();
  EXPECT_FALSE(hidden());
}

}  // namespace
