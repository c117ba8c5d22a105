/*
 * These tests check the contour code on small hand-computed polylines: splitting nodes, joining
 * them again, assembling loose strokes into a closed ring, linking nodes into loop polylines and
 * turning contours into lines. Assembly is checked as a whole and through steps that are also
 * called alone, such as splitting at crossings and merging by source. A node's source ties these
 * steps together, since split halves share it and merging joins only nodes that have it in common.
 * The last two tests cover stitch mark lists: evening out diameters and ordering marks by
 * distance.
 */
#include "model/contour.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "model/elements.h"
#include "model/line.h"

namespace {

using Pts = std::vector<TPointF>;

// A contour list built from point lists, each node with its own source unless given.
class Contours {
 public:
  // The calls under test may replace the head, drop nodes or add new ones, so this frees whatever
  // the list holds at the end, not the nodes that were added.
  ~Contours() { FreeContourList(list); }
  ContourNode* Add(Pts points, void* source = nullptr) {
    auto* n = new ContourNode;
    n->points = std::move(points);
    // With its own address as source, each added node counts as a separate origin, so merging can
    // join only halves that were split from the same node.
    n->source = TElemRef(source != nullptr ? source : n, kKindLine);
    AppendToList(list, n);
    return n;
  }
  std::vector<Pts> All() const {
    std::vector<Pts> out;
    for (const ContourNode* n = list; n; n = n->next) out.push_back(n->points);
    return out;
  }
  ContourNode* list = nullptr;
};

// The step from the last node back to the first is not checked, so a closed ring needs a separate
// comparison. An empty list or a single node passes. Nodes that have a neighbour must have points,
// because back() and front() are called on them.
bool ChainedEndToStart(const ContourNode* list) {
  for (const ContourNode* n = list; n && n->next; n = n->next)
    if (!PtEqual(n->points.back(), n->next->points.front())) return false;
  return true;
}

}  // namespace

TEST(ContourSplit, SplitNodeAt) {
  const Pts line{{0, 0}, {100, 0}, {200, 0}, {300, 0}};
  // The index names the end point of a segment: x lies between points index-1 and index. With
  // index 2 and x at 150 the cut falls between 100 and 200, and both halves receive the new point.
  struct Row {
    const char* name;
    int index;
    TPointF x;
    std::vector<Pts> expected;
  } rows[] = {
      {"index 0: nothing", 0, {0, 0}, {line}},
      {"at the last point: nothing", 3, {300, 0}, {line}},
      {"at point i", 2, {200, 0}, {{{0, 0}, {100, 0}, {200, 0}}, {{200, 0}, {300, 0}}}},
      {"at point i-1 of segment 1: nothing", 1, {0, 0}, {line}},
      {"at point i-1", 2, {100, 0}, {{{0, 0}, {100, 0}}, {{100, 0}, {200, 0}, {300, 0}}}},
      {"inside the segment", 2, {150, 0}, {{{0, 0}, {100, 0}, {150, 0}}, {{150, 0}, {200, 0}, {300, 0}}}},
      {"index past the end: nothing", 9, {0, 0}, {line}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Contours c;
    ContourNode* n = c.Add(line, &c);
    // Set before the split, so that the check below shows the second half taking the flag over
    // along with the source.
    n->reversed = 1;
    SplitChainNodeAt(*n, r.index, r.x);
    EXPECT_EQ(c.All(), r.expected);
    if (n->next) {
      EXPECT_EQ(n->next->reversed, 1);
      EXPECT_EQ(n->next->source, n->source);
    }
  }
}

TEST(ContourSplit, JoinAfterASplitRestoresTheVertices) {
  // A split at an existing vertex and the join of the two halves give the polyline back.
  const Pts line{{0, 0}, {100, 50}, {200, 0}, {300, 50}};
  Contours c;
  ContourNode* n = c.Add(line);
  // The halves both hold (200, 0), and the join has to keep it once. It is a real corner of the
  // zigzag, so it must survive.
  SplitChainNodeAt(*n, 2, {200, 0});
  ASSERT_NE(n->next, nullptr);
  JoinChainNodes(*n, n->next);
  EXPECT_EQ(c.All(), std::vector<Pts>{line});
  // A split inside a segment leaves no extra point behind.
  SplitChainNodeAt(*n, 1, {50, 25});
  // Here the join must drop (50, 25) altogether, because it lies straight between (0, 0) and (100,
  // 50).
  JoinChainNodes(*n, n->next);
  EXPECT_EQ(c.All(), std::vector<Pts>{line});
}

TEST(ContourSplit, CrossingsSplitButSharedEndsDoNot) {
  {
    Contours c;  // touching only at shared end points, in all four pairings
    c.Add({{0, 0}, {100, 0}});
    c.Add({{0, 0}, {0, 100}});
    c.Add({{100, 0}, {100, 100}});
    c.Add({{100, 100}, {0, 100}});
    SplitChainsAtCrossings(c.list);
    EXPECT_EQ(ListLength(c.list), 4u);
  }
  {
    Contours c;  // a cross
    c.Add({{0, 0}, {200, 200}});
    c.Add({{0, 200}, {200, 0}});
    SplitChainsAtCrossings(c.list);
    ASSERT_EQ(ListLength(c.list), 4u);
    // Both diagonals are cut at (100, 100), and the two halves of each stay next to each other in
    // the list.
    const std::vector<Pts> expected{{{0, 0}, {100, 100}}, {{100, 100}, {200, 200}},
                                    {{0, 200}, {100, 100}}, {{100, 100}, {200, 0}}};
    EXPECT_EQ(c.All(), expected);
  }
}

TEST(ContourAssemble, SquareWithCrossingTailsAndADanglingStick) {
  // Four sides that overshoot the corners, and a stick from a side into the open.
  Contours c;
  c.Add({{-50, 0}, {1050, 0}});
  c.Add({{1000, -50}, {1000, 1050}});
  c.Add({{1050, 1000}, {-50, 1000}});
  c.Add({{0, 1050}, {0, -50}});
  c.Add({{500, 1000}, {500, 1500}});
  AssembleContours(c.list);
  // One node per side is left: the eight 50-unit tails and the stick are gone, and the two halves
  // of the top side, cut where the stick touches it, are one node again.
  ASSERT_EQ(ListLength(c.list), 4u);
  EXPECT_TRUE(ChainedEndToStart(c.list));
  EXPECT_TRUE(PtEqual(LastInList(c.list)->points.back(), c.list->points.front()));
  TPolyline* loops = LinkChainsIntoLoops(c.list);
  ASSERT_NE(loops, nullptr);
  EXPECT_EQ(loops->next, nullptr);
  EXPECT_EQ(loops->points.size(), 5u);  // four corners, closed; the split at x 500 is gone
  EXPECT_TRUE(PtEqual(loops->points.front(), loops->points.back()));
  FreeChain(loops);
}

TEST(ContourAssemble, LonePolylines) {
  {
    Contours c;  // open: dropped
    c.Add({{0, 0}, {100, 0}, {100, 100}});
    AssembleContours(c.list);
    EXPECT_EQ(c.list, nullptr);
  }
  {
    Contours c;  // closed: kept
    c.Add({{0, 0}, {100, 0}, {100, 100}, {0, 0}});
    AssembleContours(c.list);
    EXPECT_EQ(ListLength(c.list), 1u);
  }
  {
    Contours c;  // empty list and a first node without points: nothing
    AssembleContours(c.list);
    EXPECT_EQ(c.list, nullptr);
    // A first node without points stops the assembly before anything is dropped; otherwise the
    // open polyline added next would go, as in the first case.
    c.Add({});
    c.Add({{0, 0}, {1, 0}});
    AssembleContours(c.list);
    EXPECT_EQ(ListLength(c.list), 2u);
  }
}

TEST(ContourAssemble, OrderingReversesNodesThatMeetWithTheirEnd) {
  Contours c;
  c.Add({{0, 0}, {100, 0}});
  c.Add({{0, 100}, {100, 100}});   // meets the second side with its end
  c.Add({{100, 0}, {100, 100}});
  c.Add({{0, 100}, {0, 0}});
  AssembleContours(c.list);
  ASSERT_EQ(ListLength(c.list), 4u);
  EXPECT_TRUE(ChainedEndToStart(c.list));
  // The ring runs (0, 0), (100, 0), (100, 100), (0, 100). The node added second therefore comes
  // third and is walked from (100, 100) to (0, 100), against its original direction.
  EXPECT_EQ(c.list->next->next->reversed, 1);
}

TEST(ContourMerge, StretchesOfOneSourceAreJoinedWhereTheyMeet) {
  // Only the addresses matter here; they serve as two distinct sources.
  int sourceA = 0, sourceB = 0;
  {
    Contours c;
    c.Add({{0, 0}, {50, 0}}, &sourceA);
    c.Add({{50, 0}, {100, 20}}, &sourceA);
    c.Add({{100, 20}, {100, 100}}, &sourceB);
    MergeChainsBySource(c.list);
    EXPECT_EQ(c.All(), (std::vector<Pts>{{{0, 0}, {50, 0}, {100, 20}}, {{100, 20}, {100, 100}}}));
  }
  {
    // The last node continues into the head of the same source: joined.
    Contours c;
    c.Add({{0, 0}, {50, 0}}, &sourceA);
    c.Add({{50, 0}, {50, 50}}, &sourceB);
    c.Add({{-50, 10}, {0, 0}}, &sourceA);
    MergeChainsBySource(c.list);
    // The head is appended to the last node, so the joined stretch keeps the last place and the
    // list now starts with the sourceB node.
    EXPECT_EQ(c.All(), (std::vector<Pts>{{{50, 0}, {50, 50}}, {{-50, 10}, {0, 0}, {50, 0}}}));
  }
  {
    // Same source at both ends but not meeting: left apart.
    Contours c;
    c.Add({{0, 0}, {50, 0}}, &sourceA);
    c.Add({{50, 0}, {50, 50}}, &sourceB);
    c.Add({{-50, 0}, {-10, 0}}, &sourceA);
    MergeChainsBySource(c.list);
    EXPECT_EQ(ListLength(c.list), 3u);
  }
}

TEST(ContourLoops, WalksCloseAcrossShuffledAndReversedNodes) {
  Contours c;
  c.Add({{0, 0}, {100, 0}});
  c.Add({{500, 500}, {600, 500}});       // an open stretch of its own
  c.Add({{100, 100}, {100, 0}});         // meets with its last point
  c.Add({{0, 100}, {0, 0}});
  c.Add({{100, 100}, {0, 100}});
  TPolyline* loops = LinkChainsIntoLoops(c.list);
  ASSERT_NE(loops, nullptr);
  // The walk takes the nodes in the order first, third (from its last point), fifth, fourth. The
  // open stretch yields no loop.
  const Pts expected{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  EXPECT_EQ(loops->points, expected);
  EXPECT_EQ(loops->next, nullptr);
  FreeChain(loops);
  // Linking leaves the nodes in place; the loops are separate polylines that the caller frees.
  EXPECT_EQ(ListLength(c.list), 5u);
}

// A walk that fails to close must not end the search: the second node, closed in itself, still has
// to be found.
TEST(ContourLoops, SecondLoopAfterAnOpenWalk) {
  Contours c;
  c.Add({{500, 500}, {600, 500}});
  c.Add({{0, 0}, {100, 0}, {0, 100}, {0, 0}});
  TPolyline* loops = LinkChainsIntoLoops(c.list);
  ASSERT_NE(loops, nullptr);
  EXPECT_EQ(loops->points.size(), 4u);
  FreeChain(loops);
}

TEST(ContourToLine, SourceLinePointsOrSimplifiedPoints) {
  TLine* source = nullptr;
  NewLine(source, 0);
  for (float x : {0.0f, 100.0f, 200.0f, 300.0f, 400.0f}) source->vertices.push_back(MakeVertex({x, x / 2}));
  TPieceSeg seg;
  seg.source = TElemRef(source, kKindLine);
  TBasePoint base;

  Contours c;
  ContourNode* forward = c.Add({{50, 25}, {200, 100}, {350, 175}});
  forward->source = TElemRef(&seg, kKindPieceSeg);
  ContourNode* backward = c.Add({{350, 175}, {200, 100}, {50, 25}});
  backward->source = TElemRef(&seg, kKindPieceSeg);
  backward->reversed = 1;
  c.Add({{0, 0}, {0, 500}, {0, 1000}});

  source->SetCurveType(2);
  source->colour = 0x00AA00;
  source->offsetDist = -500;
  // The 3 is the curve type and the 2 and 5 are style and width; they apply only to the plain
  // node. The source's curve type is 2, so the checks can tell the two origins apart.
  TLine* lines = ContourToLines(c.list, 3, &base, 2, 5);
  ASSERT_EQ(ListLength(lines), 3u);
  // Stretches of the source keep its attributes, the seam on its side of the drawing; the
  // plain points take the given ones.
  int k = 0;
  for (const TLine* l = lines; l; l = l->next, ++k) {
    const bool plain = k == 2;
    EXPECT_EQ(l->OutputMode(), plain ? kOutFullCut : source->OutputMode());
    EXPECT_EQ(l->Style(), plain ? 2u : source->Style());
    EXPECT_EQ(l->Width(), plain ? 5u : source->Width());
    EXPECT_EQ(l->CurveType(), plain ? 3u : 2u);
    EXPECT_EQ(l->colour, plain ? kLineNewColour : 0x00AA00u);
    EXPECT_EQ(l->offsetDist, plain ? 0 : (k == 0 ? -500 : 500));
    EXPECT_EQ(l->basePoint, &base);
    EXPECT_TRUE(l->points.empty());  // not regenerated
  }
  // The vertices at 100 and 300 come from the source line, as the node itself has only 50, 200 and
  // 350. The node's end points bound the stretch.
  const std::vector<TPointF> forwardPts{{50, 25}, {100, 50}, {200, 100}, {300, 150}, {350, 175}};
  std::vector<TPointF> got;
  for (const TVertex& v : lines->vertices) got.push_back(v.Pt());
  EXPECT_EQ(got, forwardPts);
  got.clear();
  for (const TVertex& v : lines->next->vertices) got.push_back(v.Pt());
  EXPECT_EQ(got, Pts(forwardPts.rbegin(), forwardPts.rend()));  // in contour order
  const TLine* simple = lines->next->next;
  ASSERT_GE(simple->vertices.size(), 2u);
  EXPECT_EQ(simple->vertices.front().Pt(), (TPointF{0, 0}));
  EXPECT_EQ(simple->vertices.back().Pt(), (TPointF{0, 1000}));
  FreeLineList(lines);
  FreeLineList(source);
}

TEST(ContourStitchMarks, UnifySizesGroupsFromTheSmallest) {
  TDZ* list = nullptr;
  const float diameters[] = {160, 100, 210, 140};
  for (float d : diameters) {
    TDZ* m = NewStitchMark(list);
    m->diameter = d;
    m->x = d * 10;
    m->y = 7;
  }
  EXPECT_TRUE(UnifySizes(list));
  std::vector<float> got;
  for (TDZ* m = list; m; m = m->next) got.push_back(m->diameter);
  // The group is measured from its smallest member: 140 is 40 above 100 and joins it, both
  // becoming 120. 160 is only 20 above 140 but 60 above 100, so it stays out.
  EXPECT_EQ(got, (std::vector<float>{160, 120, 210, 120}));
  // The changed marks' circles are rebuilt around their centres.
  const TDZ* second = list->next;
  ASSERT_FALSE(second->points.empty());
  TBoxF box;
  BoundingBox(box, second->points);
  EXPECT_NEAR((box.x0 + box.x1) / 2, second->x, 0.5);
  EXPECT_NEAR(box.x1 - box.x0, 120, 1);
  EXPECT_TRUE(list->points.empty());  // 160 kept its value and its (empty) outline
  FreeList(list);
  EXPECT_FALSE(UnifySizes(nullptr));
}

TEST(ContourStitchMarks, NearestNeighbourOrder) {
  auto make = [](std::initializer_list<float> xs, TDZ*& list) {
    for (float x : xs) {
      TDZ* m = NewStitchMark(list);
      m->x = x;
    }
  };
  auto order = [](const TDZ* list) {
    std::vector<float> xs;
    for (; list; list = list->next) xs.push_back(list->x);
    return xs;
  };
  TDZ* list = nullptr;
  make({0, 50, 10, 30, -10}, list);
  StartOrderAt(list, list);  // the head stays; the rest by nearest neighbour
  // From 0, the marks 10 and -10 are equally near, and from 10 so are 30 and -10; each time the
  // one earlier in the list wins.
  EXPECT_EQ(order(list), (std::vector<float>{0, 10, 30, 50, -10}));  // ties go to the first in list order
  TDZ* outsider = nullptr;
  make({45}, outsider);
  // The mark moves into the list, so the final FreeList releases it too and it must not be freed
  // through outsider.
  StartOrderAt(outsider, list);
  EXPECT_EQ(order(list), (std::vector<float>{45, 50, 30, 10, 0, -10}));
  TDZ* middle = list->next->next;  // 30
  StartOrderAt(middle, list);
  // From 30 the nearest is 45 (15 away), then 50; only then does the walk jump back 40 to 10.
  EXPECT_EQ(order(list), (std::vector<float>{30, 45, 50, 10, 0, -10}));
  FreeList(list);
}
