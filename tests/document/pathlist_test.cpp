// The path-list operations of a page: items, hit tests, selection and deletion, tool types,
// the output marks and the dashes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/pltc.h"
#include "tests/support/page_writers.h"

namespace {

// Exercises the list of output paths that a page holds, one node per path, where several nodes
// with the same item number form one item. A node's flags word packs its kind, tool type and tool
// number together with state bits such as selected, hidden, send and skip, so the checks mask out
// the bits they mean. Some operations act on whole items and others on single paths, and the tests
// mix both in one list to tell them apart. Dashes and stamps are appended behind a tail pointer
// and then hung into the page.
class PathList : public ::testing::Test {
 protected:
  PathList() {
    // The tool numbers expected in the tests come from this reset state.
    page.cut.Reset();  // material 1: pen 1, half cut 3, full cut 2, corner lift 4
    page.FreePaths();
  }
  PLTC page;
};

TEST_F(PathList, MarkingSendsWhatLiesOnTheSheetAndSkipsByToolType) {
  const float w = page.cut.SheetSize().x;
  const float h = page.cut.SheetSize().y;
  TOutNode* origin = AddPath(page, {{0, 0}}, kOutKindLabel, kToolTypePen, 1);
  TOutNode* corner = AddPath(page, {{0, 0}, {w, h}}, kOutKindOutline, kToolTypeFullCut, 1);
  // The sheet's edges count as inside: a path reaching exactly (w, h) is sent, while one only 0.01
  // beyond w is not. A path off the sheet gets neither mark, so it can be told from one skipped
  // for its tool.
  TOutNode* off = AddPath(page, {{1, 1}, {w + 0.01f, 1}}, kOutKindOutline, kToolTypeFullCut, 2);
  TOutNode* empty = AddPath(page, {}, kOutKindInner, kToolTypePen, 2);
  TOutNode* none = AddPath(page, {{1, 1}}, kOutKindInner, kToolTypeNone, 2);
  // It has the same tool type as the path before but gets no skip mark, so being hidden takes
  // precedence over the tool type.
  TOutNode* hidden = AddPath(page, {{1, 1}}, kOutKindInner, kToolTypeNone, 2, kOutHidden);
  page.MarkPathsToSend();
  EXPECT_EQ(origin->flags & (kOutSend | kOutSkip), kOutSend);
  EXPECT_EQ(corner->flags & (kOutSend | kOutSkip), kOutSend);
  EXPECT_EQ(off->flags & (kOutSend | kOutSkip), 0u);
  EXPECT_EQ(empty->flags & (kOutSend | kOutSkip), 0u);  // never sent: it would end the stream
  EXPECT_EQ(none->flags & (kOutSend | kOutSkip), kOutSkip);
  EXPECT_EQ(hidden->flags & (kOutSend | kOutSkip), 0u);

  // The switches skip pens or knives; corner lifts never.
  struct Row {
    int skipPen, skipKnife;
    uint32_t type;
    uint32_t expect;
  };
  const Row rows[] = {
      {1, 0, kToolTypePen, kOutSkip},      {1, 0, kToolTypeHalfCut, kOutSend},
      {0, 1, kToolTypeHalfCut, kOutSkip},  {0, 1, kToolTypeFullCut, kOutSkip},
      {0, 1, kToolTypePen, kOutSend},      {1, 1, kToolTypeCornerLift, kOutSend},
  };
  for (const Row& r : rows) {
    // A new page for each row keeps the switches and marks of one row out of the next.
    PLTC p;
    p.cut.Reset();
    p.skipPen = r.skipPen;
    p.skipKnife = r.skipKnife;
    TOutNode* n = AddPath(p, {{5, 5}}, kOutKindInner, r.type, 1);
    p.MarkPathsToSend();
    EXPECT_EQ(n->flags & (kOutSend | kOutSkip), r.expect) << r.type;
  }
}

TEST_F(PathList, ToolTypesFollowKindsAndCutFlags) {
  struct Row {
    // Columns are the path's kind, its tool type before, the page's cut flags and the type
    // expected. With the kind's flag set, a stitch mark that is already half cut stays so and one
    // drawn by pen becomes full cut, whereas a label becomes half cut even from full cut. Without
    // the flag these kinds go back to the pen. Outlines and notches keep their type whatever the
    // flags.
    uint32_t kind, before, flags, after;
  };
  const Row rows[] = {
      {kOutKindStitch, kToolTypePen, kCutStitchMarks, kToolTypeFullCut},
      {kOutKindStitch, kToolTypeHalfCut, kCutStitchMarks, kToolTypeHalfCut},
      {kOutKindStitch, kToolTypeFullCut, 0, kToolTypePen},
      {kOutKindLabel, kToolTypeFullCut, kCutSizeLabels, kToolTypeHalfCut},
      {kOutKindLabel, kToolTypeHalfCut, 0, kToolTypePen},
      {kOutKindMotif, kToolTypeNone, kCutMotifs, kToolTypeFullCut},
      {kOutKindInner, kToolTypeCornerLift, kCutLines, kToolTypeFullCut},
      {kOutKindSlot, kToolTypeFullCut, 0, kToolTypePen},
      {kOutKindOutline, kToolTypeCornerLift, 0, kToolTypeCornerLift},
      {kOutKindNotch, kToolTypeNone, 0x3F, kToolTypeNone},
  };
  // Indexed by tool type, giving the tool number: half cut comes before full cut as a type, but
  // has number 3 against 2.
  const int32_t numbers[] = {0, 1, 3, 2, 4};
  for (const Row& r : rows) {
    PLTC p;
    p.cut.Reset();
    p.cut.flags = r.flags;
    // Set beforehand, so that the check below proves that assigning types withdraws the ordered
    // state.
    p.ordered = 1;
    // 0xF00 fills the tool number bits with a stale value. The number must be replaced, not
    // merged, and that also for an outline whose type does not change: a corner lift ends with 4.
    TOutNode* n = AddPath(p, {{1, 1}}, r.kind, r.before, 1, 0xF00);
    p.cut.AssignToolTypes(p);
    EXPECT_EQ(n->ToolType(), r.after) << r.kind << " " << r.before;
    EXPECT_EQ((n->flags & kOutToolNumberMask) >> kOutToolNumberShift, static_cast<uint32_t>(numbers[r.after]));
    EXPECT_EQ(p.ordered, 0);
  }
}

TEST_F(PathList, SettingTheSelectedToolType) {
  TOutNode* a = AddPath(page, {{1, 1}}, kOutKindInner, kToolTypeFullCut, 1, kOutSelected);
  TOutNode* b = AddPath(page, {{1, 1}}, kOutKindInner, kToolTypeFullCut, 2);
  // The type every selected path has already: only the selection goes.
  EXPECT_FALSE(page.SetSelectedToolType(kToolTypeFullCut));
  EXPECT_EQ(a->flags & kOutSelected, 0u);
  EXPECT_EQ(page.modified, 0);
  a->flags |= kOutSelected;
  EXPECT_TRUE(page.SetSelectedToolType(kToolTypeHalfCut));
  EXPECT_EQ(a->ToolType(), kToolTypeHalfCut);
  EXPECT_EQ((a->flags & kOutToolNumberMask) >> kOutToolNumberShift, 3u);
  EXPECT_EQ(a->flags & kOutSelected, 0u);
  EXPECT_EQ(b->ToolType(), kToolTypeFullCut);
  EXPECT_EQ(page.modified, 1);
  // 7 is outside the tool types known here; the path still takes it, but its tool number becomes
  // 0.
  EXPECT_EQ(b->SetToolType(7, page.cut), 1);
  EXPECT_EQ(b->flags & kOutToolNumberMask, 0u);
}

TEST_F(PathList, ItemsMoveTurnMirrorAndCopyAsUnits) {
  // Item 5 consists of the first and third paths with item 6 between them, so an operation on an
  // item cannot rely on its paths being neighbours.
  AddPath(page, {{100, 200}, {300, 200}}, kOutKindOutline, kToolTypeFullCut, 5);
  AddPath(page, {{0, 0}}, kOutKindLabel, kToolTypePen, 6);
  AddPath(page, {{150, 250}}, kOutKindLabel, kToolTypePen, 5);
  page.MoveItem(5, 10, -20);
  EXPECT_EQ(page.paths->points, (std::vector<TPointF>{{110, 180}, {310, 180}}));
  EXPECT_EQ(page.paths->next->points[0], (TPointF{0, 0}));
  // Two mirrors are a half turn.
  PLTC twice;
  PLTC half;
  for (PLTC* p : {&twice, &half}) AddPath(*p, {{100, 200}, {300, 250}}, kOutKindOutline, kToolTypePen, 1);
  // The last argument counts the repeats. Two mirrors about (50, 50) send (100, 200) to (2 * 50 -
  // 100, 2 * 50 - 200) = (0, -100), as two quarter turns do.
  twice.MirrorItem(1, {50, 50}, 2);
  half.TurnItem90(1, {50, 50}, 2);
  EXPECT_EQ(twice.paths->points, half.paths->points);
  EXPECT_EQ(twice.paths->points[0], (TPointF{0, -100}));
  // -1 in place of an item number reaches the path of item 1 as well. One mirror changes x only: 2
  // * 50 - 0 = 100.
  twice.MirrorItem(-1, {50, 50}, 1);
  EXPECT_EQ(twice.paths->points[0], (TPointF{100, -100}));

  // After the move the outline runs from (110, 180) to (310, 180), and the box is widened by 100
  // on each side: 110 - 100 = 10 up to 310 + 100 = 410.
  EXPECT_EQ(page.ItemOutlineBox(5), (TBoxF{10, 80, 410, 280}));
  EXPECT_EQ(page.ItemOutlineBox(6), (TBoxF{-100, -100, 100, 100}));
  std::vector<TPointF> outline;
  // The result is the number of points copied; item 6 has no outline path and gives 0.
  EXPECT_EQ(page.CopyItemOutline(5, outline), 2);
  EXPECT_EQ(page.CopyItemOutline(6, outline), 0);

  page.nextItemId = 9;
  int32_t id = 5;
  // The argument goes in as the item to copy and comes back as the copy's number, taken from
  // nextItemId. It therefore has to be set to 5 again before the second copy.
  TOutNode* first = page.CopyItem(id);
  EXPECT_EQ(id, 9);
  id = 5;
  TOutNode* second = page.CopyItem(id);
  EXPECT_EQ(id, 10);
  EXPECT_EQ(page.nextItemId, 11);
  ASSERT_EQ(CountOutNodes(first), 2);
  EXPECT_EQ(first->next->itemId, 9);
  EXPECT_EQ(second->points, page.paths->points);
  EXPECT_EQ(CountOutNodes(page.paths), 3);  // copies come unlinked
  // Appending hands the copied nodes over to the page's list.
  TOutNode::AppendList(page.paths, first);
  TOutNode::AppendList(page.paths, second);
  EXPECT_TRUE(page.DeleteItem(5));
  // The first call removed both paths of item 5, so nothing is left to delete.
  EXPECT_FALSE(page.DeleteItem(5));
  EXPECT_EQ(PathIds(page), (std::vector<int32_t>{6, 9, 9, 10, 10}));
}

TEST_F(PathList, HitsIgnoreSkippedHiddenAndSentPaths) {
  AddPath(page, {{0, 0}, {1000, 0}}, kOutKindOutline, kToolTypePen, 1, kOutHidden);
  AddPath(page, {{0, 0}, {1000, 0}}, kOutKindOutline, kToolTypePen, 2, kOutSend);
  AddPath(page, {{500, 10}}, kOutKindLabel, kToolTypePen, 3);
  AddPath(page, {{0, -5}, {1000, 5}}, kOutKindOutline, kToolTypePen, 4);
  int32_t count = 0;
  TOutNode* node = nullptr;
  // The rectangle also meets the paths of items 1 and 2, but one is hidden and the other already
  // marked to send. Of the remaining two, the earlier in the list is found.
  EXPECT_EQ(page.ItemAtRect(count, node, {490, -10, 510, 10}), 3);  // the point on the edge
  EXPECT_EQ(count, 1);
  // Leaving out item 3 uncovers item 4, whose line passes through (500, 0).
  EXPECT_EQ(page.ItemAtRectExcept(count, node, {490, -10, 510, 10}, 3), 4);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(page.ItemAtRect(count, node, {2000, 0, 2100, 10}), -1);

  page.paths->next->next->flags |= kOutSelected;
  page.paths->next->next->next->flags |= kOutSelected;
  std::vector<int32_t> ids;
  page.SelectedItemIds(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{3, 4}));
  std::vector<TItemBox> visible;
  // Hidden and sent paths are left out here, while AllItemIds below still lists their items.
  page.VisibleItemRecords(visible);
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[1].itemId, 4);
  ids.clear();
  page.AllItemIds(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(page.IsItemSelected(4));
  EXPECT_FALSE(page.IsItemSelected(1));
}

TEST_F(PathList, SelectionMovesToTheMarginOrGoes) {
  EXPECT_FALSE(page.MoveSelectionToMargin());
  AddPath(page, {{500, 700}, {900, 800}}, kOutKindOutline, kToolTypePen, 1);
  // Only the label of item 1 is selected, yet its outline moves along: one selected path stands
  // for its whole item.
  AddPath(page, {{400, 900}}, kOutKindLabel, kToolTypePen, 1, kOutSelected);
  AddPath(page, {{5000, 5000}}, kOutKindLabel, kToolTypePen, 2);
  AddPath(page, {{3000, 3000}}, kOutKindLabel, kToolTypePen, 3, kOutMaterialNote);
  EXPECT_TRUE(page.MoveSelectionToMargin());
  // The smallest x of the item is the label's 400 and the smallest y the outline's 700. Bringing
  // both to 100 shifts the item by (-300, -600), so (500, 700) becomes (200, 100) and (400, 900)
  // becomes (100, 300).
  EXPECT_EQ(page.paths->points[0], (TPointF{200, 100}));
  EXPECT_EQ(page.paths->next->points[0], (TPointF{100, 300}));
  EXPECT_EQ(page.paths->next->next->points[0], (TPointF{5000, 5000}));
  EXPECT_EQ(page.modified, 1);
  page.modified = 0;
  EXPECT_FALSE(page.MoveSelectionToMargin());  // already there
  EXPECT_EQ(page.modified, 0);

  EXPECT_TRUE(page.RemoveMaterialMarks());
  EXPECT_EQ(PathIds(page), (std::vector<int32_t>{1, 1, 2}));
  // Both paths of item 1 go, though only one is selected.
  EXPECT_TRUE(page.DeleteSelectedItems());
  EXPECT_EQ(PathIds(page), (std::vector<int32_t>{2}));
  EXPECT_FALSE(page.DeleteSelectedItems());
  AddPath(page, {{1, 1}}, kOutKindLabel, kToolTypePen, 2, kOutSelected);
  // In contrast to the call above, this removes just the selected path and leaves the other path
  // of item 2.
  EXPECT_TRUE(page.DeleteSelectedPaths());
  EXPECT_EQ(PathIds(page), (std::vector<int32_t>{2}));
}

TEST_F(PathList, ParkPositions) {
  const TPointF s = page.cut.SheetSize();
  // Indexed by stopPosition. Only the second entry has a fixed distance, 500; the others follow
  // the sheet's size.
  const TPointF expect[] = {{s.x, 0}, {0, 500}, {s.x, s.y}, {0, s.y / 2}, {s.x / 2, s.y / 2}};
  for (int i = 0; i < 5; ++i) {
    page.cut.stopPosition = i;
    TPointF at;
    ASSERT_EQ(page.ParkPosition(at), 1);
    EXPECT_EQ(at, expect[i]) << i;
  }
  TPointF at;
  page.cut.stopPosition = 5;
  // Position 5 yields no place to park, which the result 0 reports.
  EXPECT_EQ(page.ParkPosition(at), 0);
  page.cut.stopPosition = 9;
  // A value outside the list falls back to the far corner, the same as position 2.
  EXPECT_EQ(page.ParkPosition(at), 1);
  EXPECT_EQ(at, (TPointF{s.x, s.y}));
}

// The x ranges of the page's paths in order.
std::vector<std::pair<float, float>> Spans(const PLTC& page) {
  std::vector<std::pair<float, float>> out;
  // Takes only the first and last points, so the paths must not be empty and bends between the
  // ends do not show.
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next)
    out.emplace_back(n->points.front().x, n->points.back().x);
  return out;
}

TEST_F(PathList, DashesRunOnAcrossVerticesAndTheRestIsOnePath) {
  page.nextItemId = 4;
  TOutNode dummy;
  TOutNode* tail = &dummy;
  const std::vector<TPointF> line4000 = {{0, 0}, {4000, 0}};
  page.AppendDashedPath(tail, line4000);
  page.paths = dummy.next;
  using Spans_t = std::vector<std::pair<float, float>>;
  // Dashes are 1500 long with gaps of 300. The third starts at 3600 and is cut short by the line's
  // end at 4000.
  EXPECT_EQ(Spans(page), (Spans_t{{0, 1500}, {1800, 3300}, {3600, 4000}}));
  EXPECT_EQ(page.paths->flags, kOutKindInner | (kToolTypePen << 4) | (1u << 8));
  EXPECT_EQ(page.paths->itemId, 4);
  page.FreePaths();

  // The nodes it pointed to have just been freed, so head and tail must both be reset before the
  // next run.
  dummy.next = nullptr;
  tail = &dummy;
  const std::vector<TPointF> line3500 = {{0, 0}, {3500, 0}};
  page.AppendDashedPath(tail, line3500);
  page.paths = dummy.next;
  // After the second dash only 200 remain, less than a gap. This rest is drawn as a path of its
  // own, so the line still reaches its end.
  EXPECT_EQ(Spans(page), (Spans_t{{0, 1500}, {1800, 3300}, {3300, 3500}}));
  page.FreePaths();

  // A corner inside a dash stays in it; the lengths run on past it.
  dummy.next = nullptr;
  tail = &dummy;
  const std::vector<TPointF> corner = {{0, 0}, {1000, 0}, {1000, 1000}};
  page.AppendDashedPath(tail, corner);
  page.paths = dummy.next;
  ASSERT_EQ(CountOutNodes(page.paths), 2);
  // The first dash uses 1000 up to the corner and 500 beyond it. The gap of 300 then leads to y =
  // 800, and the last 200 form the second path.
  EXPECT_EQ(page.paths->points, (std::vector<TPointF>{{0, 0}, {1000, 0}, {1000, 500}}));
  EXPECT_EQ(page.paths->next->points, (std::vector<TPointF>{{1000, 800}, {1000, 1000}}));
  dummy.next = nullptr;
  tail = &dummy;
  const std::vector<TPointF> one = {{0, 0}};
  page.AppendDashedPath(tail, one);
  // A single point has no length and adds no path.
  EXPECT_EQ(dummy.next, nullptr);
}

TEST_F(PathList, StampsFollowPointsOutlineAndDirections) {
  TPolyline shape;
  shape.points = {{0, 0}, {10, 0}};
  const std::vector<TPointF> points = {{100, 100}, {100, 200}, {900, 900}, {100, 300}};
  const std::vector<TPointF> outline = {{0, 0}, {500, 0}, {500, 500}, {0, 500}, {0, 0}};
  TOutNode dummy;
  TOutNode* tail = &dummy;
  page.nextItemId = 2;
  // The shape is shifted to each point that lies inside the outline, so its (10, 0) lands on (110,
  // 100) for the first point.
  page.StampAtPoints(points, tail, kToolTypeFullCut, outline, &shape, {});
  page.paths = dummy.next;
  ASSERT_EQ(CountOutNodes(page.paths), 3);  // (900, 900) lies outside
  EXPECT_EQ(page.paths->points, (std::vector<TPointF>{{100, 100}, {110, 100}}));
  EXPECT_EQ(page.paths->Kind(), kOutKindStitch);
  EXPECT_EQ((page.paths->flags & kOutToolNumberMask) >> kOutToolNumberShift, 2u);
  page.FreePaths();

  RotationSaver keep;
  dummy.next = nullptr;
  tail = &dummy;
  // The points are read in pairs, a position and a point to aim at, so four points give two
  // stamps. The outline is empty here and excludes nothing, which is why (900, 900) is stamped
  // this time.
  page.StampAtSegments(points, tail, kToolTypePen, {}, &shape);
  page.paths = dummy.next;
  ASSERT_EQ(CountOutNodes(page.paths), 2);  // at points 0 and 2
  // Turned to the direction up from (100, 100) to (100, 200).
  EXPECT_NEAR(page.paths->points[1].x, 100, 1e-3);
  // Turned upwards, the shape's (10, 0) becomes (0, 10) and lands on (100, 110), up to rounding in
  // the turn.
  EXPECT_NEAR(page.paths->points[1].y, 110, 1e-3);
  EXPECT_EQ(page.paths->next->points[0], (TPointF{900, 900}));
}

TEST(OutNodeRegroup, ItemsInTheGivenOrderAndRunsByToolTypeAndKind) {
  PLTC page;
  // The x coordinate serves as the path's name in the results below.
  AddPath(page, {{0, 0}}, kOutKindOutline, kToolTypeFullCut, 1);
  AddPath(page, {{1, 0}}, kOutKindLabel, kToolTypeHalfCut, 2);
  AddPath(page, {{2, 0}}, kOutKindLabel, kToolTypePen, 1);
  AddPath(page, {{3, 0}}, kOutKindOutline, kToolTypePen, 1);
  AddPath(page, {{4, 0}}, kOutKindOutline, kToolTypeFullCut, 2);
  AddPath(page, {{5, 0}}, kOutKindInner, kToolTypePen, 7);
  const std::vector<int32_t> order = {2, 1};
  // Item 2 comes first as ordered. Within an item the result runs pen, half cut, full cut, and for
  // the same tool the label precedes the outline: item 1 gives 2, 3, 0.
  TOutNode::RegroupByItems(order, page.paths, true);
  std::vector<float> xs;
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) xs.push_back(n->points[0].x);
  EXPECT_EQ(xs, (std::vector<float>{1, 4, 2, 3, 0, 5}));  // item 7 was not asked for: kept behind
  // This works on the result of the first call. Each ordered item now comes out in reverse, 1, 4
  // as 4, 1 and 2, 3, 0 as 0, 3, 2, while the order of the items and the place of item 7 stay.
  TOutNode::RegroupByItems(order, page.paths, false);
  xs.clear();
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) xs.push_back(n->points[0].x);
  EXPECT_EQ(xs, (std::vector<float>{4, 1, 0, 3, 2, 5}));
}

}  // namespace
