/*
 * Exercises a page's undo ring, its list of output paths and its cut settings, both in memory and
 * as bytes. The undo tests build a page, add items through one helper that pushes a snapshot after
 * each, then step back and forward and count the paths that come back. The settings tests start
 * from the defaults, derive the sheet outline and pens, and write the fixed-size block followed by
 * the outline points. Reading takes the same order, block first, because the block announces how
 * many points follow. Damaged copies of one good block show what is refused and what is replaced
 * by a default.
 */
#include "model/pltc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

TEST(Page, BuiltEmptyWithItsRing) {
  PLTC page;
  EXPECT_EQ(page.paths, nullptr);
  EXPECT_EQ(page.knifeLayouts, nullptr);
  EXPECT_EQ(page.cursor.x, 0.0f);
  EXPECT_EQ(page.nextItemId, 0);
  EXPECT_EQ(page.modified, 0);
  EXPECT_EQ(page.ordered, 0);
  EXPECT_EQ(page.prevTool, 20);
  EXPECT_EQ(page.tool, 20);
  EXPECT_EQ(page.step, 0);
  EXPECT_EQ(page.name, "vudorar");
  EXPECT_TRUE(page.filePath.empty());
  EXPECT_EQ(page.outputRunning, 0);
  EXPECT_EQ(page.portHandle, -1);
  EXPECT_EQ(page.outputJob, 0);
  EXPECT_EQ(page.cut, TCutSettings{});
  EXPECT_EQ(page.current, page.oldest);
  EXPECT_EQ(page.writeCursor, page.oldest);
  // The walk makes kPageSnapshots steps and may meet the oldest node again only on the last one,
  // so a ring that closes too early fails as well as one that is too long.
  TPageSnapshot* n = page.oldest;
  for (int i = 1; i <= kPageSnapshots; ++i) {
    ASSERT_EQ(n->forward->backward, n);
    n = n->forward;
    if (i < kPageSnapshots) ASSERT_NE(n, page.oldest);
  }
  EXPECT_EQ(n, page.oldest);
}

// One edit: a new item of one path, then the snapshot.
void Edit(PLTC& page) {
  const TPointF pts[] = {{0, 0}, {static_cast<float>(page.nextItemId), 0}};
  // The counter goes up before the push, so the snapshot holds the next free id along with the
  // paths.
  NewOutNode(page.paths, pts, 0, page.nextItemId++);
  page.PushSnapshot();
}

TEST(PageUndo, FirstSnapshotCannotBeUndone) {
  PLTC page;
  // Stepping on an empty ring is harmless and returns 0. After one edit it is still 0, because
  // that snapshot is the base and has no state before it.
  EXPECT_EQ(page.StepBack(), 0);
  EXPECT_EQ(page.StepForward(), 0);
  Edit(page);
  EXPECT_EQ(page.StepBack(), 0);
  Edit(page);
  EXPECT_EQ(CountOutNodes(page.paths), 2);
  ASSERT_EQ(page.StepBack(), 1);
  EXPECT_EQ(CountOutNodes(page.paths), 1);
  // The counter is restored with the paths: two edits bring it to 2, undoing one gives 1, so the
  // next item takes the undone item's id again.
  EXPECT_EQ(page.nextItemId, 1);
  ASSERT_EQ(page.StepForward(), 1);
  EXPECT_EQ(CountOutNodes(page.paths), 2);
  EXPECT_EQ(page.StepForward(), 0);
}

TEST(PageUndo, FullRingKeeps31Snapshots) {
  PLTC page;
  for (int i = 0; i < 32; ++i) Edit(page);
  // Steps are one fewer than snapshots, as the oldest has nothing to go back to. Of 32 edits, 2 to
  // 32 remain, which is 31 snapshots and 30 steps.
  int steps = 0;
  while (page.StepBack()) ++steps;
  EXPECT_EQ(steps, 30);
  // The oldest kept snapshot is the second edit's result.
  EXPECT_EQ(CountOutNodes(page.paths), 2);
  // And many more edits keep the ring at that size.
  for (int i = 0; i < 100; ++i) Edit(page);
  steps = 0;
  while (page.StepBack()) ++steps;
  EXPECT_EQ(steps, 30);
}

TEST(PageUndo, EditAfterUndoDropsRedo) {
  PLTC page;
  for (int i = 0; i < 4; ++i) Edit(page);
  // Four edits less two undos leave two paths, and the next edit makes three, not five, since it
  // builds on the restored state.
  ASSERT_EQ(page.StepBack(), 1);
  ASSERT_EQ(page.StepBack(), 1);
  EXPECT_EQ(CountOutNodes(page.paths), 2);
  Edit(page);
  EXPECT_EQ(page.StepForward(), 0);
  EXPECT_EQ(CountOutNodes(page.paths), 3);
  // The dropped snapshots hold nothing any more.
  EXPECT_EQ(page.writeCursor->paths, nullptr);
  EXPECT_EQ(page.writeCursor->forward->paths, nullptr);
  ASSERT_EQ(page.StepBack(), 1);
  EXPECT_EQ(CountOutNodes(page.paths), 2);
}

TEST(PageUndo, RestoredSnapshotIsModifiedAndNotOrdered) {
  PLTC page;
  Edit(page);
  Edit(page);
  // Both flags are set opposite to the expected result, so the values checked below can come only
  // from the restore.
  page.ordered = 1;
  page.modified = 0;
  ASSERT_EQ(page.StepBack(), 1);
  EXPECT_EQ(page.modified, 1);
  EXPECT_EQ(page.ordered, 0);
}

// A step that changed the cut settings with the paths: its undo and redo carry them; once
// an edit after the undo has dropped it, nothing brings its settings back.
TEST(PageUndo, ACutSettingsStepCarriesThemUntilItIsDropped) {
  PLTC page;
  Edit(page);
  TCutSettings before = page.cut, after = page.cut;
  after.flags |= kCutLines;
  after.materialIndex = 4;
  NewOutNode(page.paths, std::vector<TPointF>{{0, 0}, {1, 1}}, 0, page.nextItemId++);
  // The step is given the choice from before and after, since page.cut itself still has the old
  // values at this point.
  page.PushCutStep(TCutChoice::Of(before), TCutChoice::Of(after));
  TCutChoice::Of(after).ApplyTo(page.cut);   // kept by the dialog's OK
  page.cut.deviceIndex = 7;                  // not the dialog's: no step touches it
  ASSERT_EQ(page.StepBack(), 1);
  EXPECT_EQ(page.cut.flags & kCutLines, 0u);
  EXPECT_EQ(page.cut.materialIndex, before.materialIndex);
  EXPECT_EQ(page.cut.deviceIndex, 7);
  ASSERT_EQ(page.StepForward(), 1);
  EXPECT_EQ(TCutChoice::Of(page.cut), TCutChoice::Of(after));
  ASSERT_EQ(page.StepBack(), 1);
  Edit(page);
  EXPECT_EQ(page.StepForward(), 0);
  // These two steps cross the plain edit that replaced the dropped step. Redo must leave the old
  // choice in place, not the one that the dropped step carried.
  ASSERT_EQ(page.StepBack(), 1);
  ASSERT_EQ(page.StepForward(), 1);
  EXPECT_EQ(TCutChoice::Of(page.cut), TCutChoice::Of(before));
}

TEST(PageUndo, ClearUndoEmptiesTheRing) {
  PLTC page;
  for (int i = 0; i < 5; ++i) Edit(page);
  // One step back leaves snapshots on both sides of the current one, so clearing has undo and redo
  // entries to drop.
  page.StepBack();
  page.ClearUndo();
  EXPECT_EQ(page.current, page.oldest);
  EXPECT_EQ(page.writeCursor, page.oldest);
  for (TPageSnapshot* n = page.oldest->forward; n != page.oldest; n = n->forward)
    EXPECT_EQ(n->paths, nullptr);
  EXPECT_EQ(page.StepBack(), 0);
  EXPECT_EQ(page.StepForward(), 0);
  // The next push is the base snapshot, in the oldest node.
  Edit(page);
  // The first push after a clear fills the oldest node without moving on from it, which is why
  // current still equals oldest.
  EXPECT_EQ(page.current, page.oldest);
  EXPECT_NE(page.oldest->paths, nullptr);
}

TEST(OutNode, CopyListIsDeep) {
  TOutNode* list = nullptr;
  const TPointF a[] = {{1, 2}, {3, 4}};
  const TPointF b[] = {{5, 6}};
  NewOutNode(list, a, kOutSelected | 8, 3);
  NewOutNode(list, b, kOutHidden, 4);
  TOutNode* copy = TOutNode::CopyList(list);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, list);
  EXPECT_EQ(copy->points, list->points);
  EXPECT_EQ(copy->flags, list->flags);
  EXPECT_EQ(copy->itemId, 3);
  ASSERT_NE(copy->next, nullptr);
  EXPECT_EQ(copy->next->itemId, 4);
  EXPECT_EQ(copy->next->next, nullptr);
  // Changing the original after the copy shows that the points are not shared between the lists.
  list->points[0].x = 99;
  EXPECT_EQ(copy->points[0].x, 1.0f);
  EXPECT_EQ(TOutNode::CopyList(nullptr), nullptr);

  // Nodes are found by address, not by content: the copy's head equals the list's head but is not
  // in the list, so nothing is removed. Removing the real head moves the list pointer on to item
  // 4.
  EXPECT_EQ(RemoveOutNode(list, copy), 0);
  EXPECT_EQ(RemoveOutNode(list, list), 1);
  EXPECT_EQ(list->itemId, 4);
  FreeOutNodeList(list);
  FreeOutNodeList(copy);
  EXPECT_EQ(list, nullptr);
}

TEST(CutSettings, DefaultsMakeThe923By618Sheet) {
  TCutSettings s;
  s.Reset();
  EXPECT_EQ(s.flags, 0x26Du);
  EXPECT_EQ(s.deviceIndex, 3);
  EXPECT_EQ(s.SheetSize().x, 92300.0f);
  EXPECT_EQ(s.SheetSize().y, 61800.0f);
  // The ruler origin is the middle of the sheet: 92300 / 2 = 46150 and 61800 / 2 = 30900.
  EXPECT_EQ(s.rulerOrigin.x, 46150.0f);
  EXPECT_EQ(s.rulerOrigin.y, 30900.0f);
  const std::vector<TPointF> rect = {{0, 0}, {92300, 0}, {92300, 61800}, {0, 61800}, {0, 0}};
  EXPECT_EQ(s.outline, rect);
  EXPECT_EQ(s.materials[0], (TMaterialSet{{1, 1, 1, 1}, 0}));
  for (int i = 1; i < kMaterialCount; ++i) EXPECT_EQ(s.materials[i], (TMaterialSet{{1, 3, 2, 4}, 0}));
  EXPECT_EQ(s.materialIndex, 1);
  EXPECT_EQ(s.cuttingMethod, 1);
  EXPECT_EQ(s.portIndex, 1);
  EXPECT_STREQ(PortName(s.portIndex), "LPT1");
  EXPECT_EQ(s.outputMode, 1);
  EXPECT_EQ(s.drawingScale, 1.0f);
  EXPECT_EQ(s.printScaleX, 1.0f);
  EXPECT_EQ(s.printScaleY, 1.0f);
  EXPECT_EQ(s.printOffsetX, 0.0f);
  // Material 1's set: pen 1, half cut 3, full cut 2, corner lift 4.
  EXPECT_EQ(s.PenForToolType(0), 1);
  EXPECT_EQ(s.PenForToolType(1), 3);
  EXPECT_EQ(s.PenForToolType(2), 2);
  EXPECT_EQ(s.PenForToolType(3), 4);
  EXPECT_EQ(s.PenForToolType(4), 0);
  // Tool type 0 had pen 1 a moment ago; with material index 8 it gets 0, the same answer as for an
  // unknown tool type.
  s.materialIndex = 8;
  EXPECT_EQ(s.PenForToolType(0), 0);
}

TEST(CutSettings, SheetByDeviceIndex) {
  struct Case {
    int32_t device;
    float w, h;
  };
  // Devices 0 and 14 have sizes of their own and ignore the custom one. Device 15 is the custom
  // entry, and indices outside the table, 99 and -1, fall back to the custom size too.
  const Case cases[] = {
      {0, 46800, 31200}, {14, 140000, 91440}, {15, 1000, 2000}, {99, 1000, 2000}, {-1, 1000, 2000},
  };
  for (const Case& c : cases) {
    TCutSettings s;
    s.customWidth = 1000;
    s.customHeight = 2000;
    s.deviceIndex = c.device;
    s.BuildSheetRect();
    ASSERT_EQ(s.OutlineCount(), 5) << c.device;
    // Point 2 is the corner opposite (0, 0), so it holds width and height; point 4 repeats the
    // start to close the outline.
    EXPECT_EQ(s.outline[2].x, c.w) << c.device;
    EXPECT_EQ(s.outline[2].y, c.h) << c.device;
    EXPECT_EQ(s.outline[4].x, 0.0f);
  }
  EXPECT_STREQ(kSheetTable[15].name, "自定义尺寸");
  EXPECT_STREQ(PortName(3), "");
  EXPECT_STREQ(PortName(-1), "");
}

// Copies the bytes because the offset need not be aligned for a word. The caller must keep off + 4
// within the buffer.
uint32_t WordAt(const std::vector<uint8_t>& b, size_t off) {
  uint32_t v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}

TEST(CutSettings, BlockRoundTrip) {
  TCutSettings s;
  s.Reset();
  s.flags |= kCutMirrorY;
  s.deviceIndex = 15;
  s.customWidth = 12345.5f;
  s.materials[7] = TMaterialSet{{5, 6, 7, 8}, 9};
  s.materialIndex = 7;
  s.knifeSpacing = 120;
  s.printOffsetY = -2.5f;
  ByteWriter w;
  WriteCutSettingsBlock(s, w);
  ASSERT_EQ(w.size(), static_cast<size_t>(kCutSettingsBlockSize));
  EXPECT_EQ(WordAt(w.data(), 0), s.flags);
  EXPECT_EQ(WordAt(w.data(), 8), 15u);
  // The word at 28 tells whether an outline follows, and the one at 32 how many points it has.
  EXPECT_EQ(WordAt(w.data(), 28), 1u);
  EXPECT_EQ(WordAt(w.data(), 32), 5u);
  EXPECT_EQ(WordAt(w.data(), 196), 7u);
  EXPECT_EQ(WordAt(w.data(), 224), 120u);
  WriteCutSettingsPoints(s, w);

  ByteReader r(w.data());
  TCutSettings back;
  ASSERT_TRUE(ReadCutSettingsBlock(r, back));
  // The block alone already sizes the outline to five; the second read fills in the coordinates.
  ASSERT_EQ(back.OutlineCount(), 5);
  ASSERT_TRUE(ReadCutSettingsPoints(r, back));
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(back, s);
  // Writing the result again and comparing bytes also catches a difference that the equality of
  // the settings might not cover.
  ByteWriter again;
  WriteCutSettingsBlock(back, again);
  WriteCutSettingsPoints(back, again);
  EXPECT_EQ(again.data(), w.data());

  // Without an outline the word at 28 says that nothing follows.
  s.outline.clear();
  ByteWriter none;
  WriteCutSettingsBlock(s, none);
  EXPECT_EQ(WordAt(none.data(), 28), 0u);
  EXPECT_EQ(WordAt(none.data(), 32), 0u);
  ByteReader rn(none.data());
  ASSERT_TRUE(ReadCutSettingsBlock(rn, back));
  // The target still held five points from the first read, so the block must clear them.
  EXPECT_TRUE(back.outline.empty());
}

TEST(CutSettings, DamagedBlocksAreRefusedOrMended) {
  TCutSettings s;
  s.Reset();
  ByteWriter w;
  WriteCutSettingsBlock(s, w);
  std::vector<uint8_t> good = w.data();

  // Short block: refused, the settings stay.
  {
    TCutSettings keep;
    keep.Reset();
    ByteReader r(good.data(), good.size() - 1);
    EXPECT_FALSE(ReadCutSettingsBlock(r, keep));
    EXPECT_EQ(keep, s);
  }
  // A point count that the file cannot hold: refused.
  {
    std::vector<uint8_t> b = good;
    const uint32_t huge = 0x7FFFFFFF;
    std::memcpy(b.data() + 32, &huge, 4);
    TCutSettings keep;
    ByteReader r(b);
    EXPECT_FALSE(ReadCutSettingsBlock(r, keep));
    EXPECT_TRUE(keep.outline.empty());
  }
  // Points announced but cut short.
  {
    std::vector<uint8_t> b = good;
    // Five points of 8 bytes need 40, but the reader gets 36. Either of the two reads may refuse,
    // so only their joint result is checked.
    b.resize(b.size() + 8 * 5);
    TCutSettings t;
    ByteReader r(b.data(), b.size() - 4);
    EXPECT_FALSE(ReadCutSettingsBlock(r, t) && ReadCutSettingsPoints(r, t));
  }
  // Table indices out of range and floats that are not numbers.
  {
    std::vector<uint8_t> b = good;
    const int32_t badMaterial = 9, badPort = -3;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::memcpy(b.data() + 196, &badMaterial, 4);
    std::memcpy(b.data() + 204, &badPort, 4);
    std::memcpy(b.data() + 12, &nan, 4);
    std::memcpy(b.data() + 232, &inf, 4);
    // Room for the five announced points keeps the count valid, leaving the four overwritten
    // values as the only damage.
    b.resize(b.size() + 8 * 5);
    TCutSettings t;
    ByteReader r(b);
    ASSERT_TRUE(ReadCutSettingsBlock(r, t));
    // Each bad value gets its own replacement: index 9 and port -3 become 1, the width that is not
    // a number becomes 0, and the infinite scale becomes 1.
    EXPECT_EQ(t.materialIndex, 1);
    EXPECT_EQ(t.portIndex, 1);
    EXPECT_EQ(t.customWidth, 0.0f);
    EXPECT_EQ(t.printScaleX, 1.0f);
  }
  // A negative count with the word set gives no outline.
  {
    std::vector<uint8_t> b = good;
    const int32_t negative = -5;
    std::memcpy(b.data() + 32, &negative, 4);
    TCutSettings t;
    ByteReader r(b);
    ASSERT_TRUE(ReadCutSettingsBlock(r, t));
    EXPECT_TRUE(t.outline.empty());
  }
}

}  // namespace
