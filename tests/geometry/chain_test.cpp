/*
 * Exercises the polyline chain functions: building and copying linked nodes, joining them,
 * resizing the arrays they use, cutting at a box, and the byte form. Many tests build a chain from
 * nested point lists, run one function and turn the result back into point lists, so one
 * comparison covers both order and content. A small owner frees its chain when it goes out of
 * scope, so a test that unlinks nodes must leave each node with exactly one owner. The file tests
 * write with ByteWriter and read back with ByteReader, sometimes from shortened data.
 */
#include "geometry/chain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/list.h"

namespace {

using Pts = std::vector<TPointF>;

// A chain built from point lists; an empty list is a node without points.
TPolyline* MakeChain(const std::vector<Pts>& nodes) {
  // AppendToChain takes the head by reference, so the first append replaces this null; with no
  // lists at all the result stays null.
  TPolyline* head = nullptr;
  for (const Pts& p : nodes) AppendToChain(head, NewPolyline(p));
  return head;
}

// The points are copied out, so the result outlives the chain. A null head gives no entries, while
// a node without points gives one empty entry.
std::vector<Pts> Nodes(const TPolyline* head) {
  std::vector<Pts> out;
  for (; head != nullptr; head = head->next) out.push_back(head->points);
  return out;
}

// Owns a chain for the length of a test.
struct Chain {
  TPolyline* head = nullptr;
  explicit Chain(TPolyline* h = nullptr) : head(h) {}
  // The head can be null here, in a default Chain or after a cut that leaves nothing, so FreeChain
  // has to accept null.
  ~Chain() { FreeChain(head); }
};

TEST(ChainList, CopiesAreDeepAndAppendKeepsOrder) {
  Chain a(MakeChain({{{0, 0}, {1, 0}}, {}, {{5, 5}}}));
  Chain copy(CopyChain(a.head));
  ASSERT_EQ(Nodes(copy.head), Nodes(a.head));
  // If the copy shared its points with the original, this 99 would show up in a.
  copy.head->points[0].x = 99;
  EXPECT_EQ(a.head->points[0].x, 0);

  Chain one(CopyChainNode(a.head->next->next));
  EXPECT_EQ(one.head->next, nullptr);
  EXPECT_EQ(one.head->points, (Pts{{5, 5}}));
  EXPECT_EQ(CopyChain(nullptr), nullptr);
  EXPECT_EQ(CopyChainNode(nullptr), nullptr);

  Chain b;
  AppendToChain(b.head, MakeChain({{{1, 1}}, {{2, 2}}}));
  // The chain already has two nodes, so the new one must go after the last of them, not right
  // after the head.
  AppendToChain(b.head, NewPolyline({{3, 3}}));
  EXPECT_EQ(Nodes(b.head), (std::vector<Pts>{{{1, 1}}, {{2, 2}}, {{3, 3}}}));
  // FreeChain must reset the head it is given, or the destructor of b would free the same nodes
  // again.
  FreeChain(b.head);
  EXPECT_EQ(b.head, nullptr);
}

// At a joint the next node's first point replaces the last point gathered so far: (1,0) gives way
// to (1,1) in the second row. Empty nodes are passed over and cost no point on either side.
TEST(ChainFlatten, JoinsEachJointOnce) {
  struct Row {
    const char* name;
    std::vector<Pts> in;
    Pts want;
  } rows[] = {
      {"two nodes", {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}, {{0, 0}, {1, 0}, {2, 0}}},
      {"joint written over", {{{0, 0}, {1, 0}}, {{1, 1}, {2, 0}}}, {{0, 0}, {1, 1}, {2, 0}}},
      {"empty first node", {{}, {{1, 0}, {2, 0}}, {{2, 0}, {3, 0}}}, {{1, 0}, {2, 0}, {3, 0}}},
      {"empty middle node", {{{0, 0}, {1, 0}}, {}, {{1, 0}, {2, 0}}}, {{0, 0}, {1, 0}, {2, 0}}},
      {"single node", {{{0, 0}, {4, 4}}}, {{0, 0}, {4, 4}}},
      {"all empty", {{}, {}}, {}},
  };
  for (const Row& r : rows) {
    Chain c(MakeChain(r.in));
    FlattenChain(c.head);
    // The head node survives even when all nodes are empty, so reading through it is valid in each
    // row.
    EXPECT_EQ(c.head->next, nullptr) << r.name;
    EXPECT_EQ(c.head->points, r.want) << r.name;
  }
  FlattenChain(nullptr);
}

// The first node grows from one point to three. The second source node has one point, so only the
// first of three is overwritten and (0,0), (7,7) stay. The third source node has no partner and is
// ignored.
TEST(ChainCopyPoints, DestinationGrowsAndStopsWithTheShorterChain) {
  Chain dst(MakeChain({{{0, 0}}, {{0, 0}, {0, 0}, {7, 7}}}));
  Chain src(MakeChain({{{1, 1}, {2, 2}, {3, 3}}, {{4, 4}}, {{9, 9}}}));
  CopyChainPoints(dst.head, src.head);
  EXPECT_EQ(Nodes(dst.head), (std::vector<Pts>{{{1, 1}, {2, 2}, {3, 3}}, {{4, 4}, {0, 0}, {7, 7}}}));
}

TEST(ChainArrays, ResizeKeepsTheCommonPartAndZeroesNewEntries) {
  std::vector<TVertex> v{{1, 2, 0x10000}, {3, 4, 5}};
  // The new count comes before the old one here: 4 is the wanted size and 2 the present one.
  ResizeVertices(v, 4, 2);
  EXPECT_EQ(v, (std::vector<TVertex>{{1, 2, 0x10000}, {3, 4, 5}, {0, 0, 0}, {0, 0, 0}}));
  ResizeVertices(v, 1, 4);
  EXPECT_EQ(v, (std::vector<TVertex>{{1, 2, 0x10000}}));
  ResizeVertices(v, 0, 1);
  EXPECT_TRUE(v.empty());

  std::vector<int32_t> ints{7, 8, 9};
  ResizeInts(3, 3, ints);
  EXPECT_EQ(ints, (std::vector<int32_t>{7, 8, 9}));
  // These arguments run old count, then new count, the reverse of ResizeVertices; going from 3 to
  // 2 drops the 9.
  ResizeInts(3, 2, ints);
  EXPECT_EQ(ints, (std::vector<int32_t>{7, 8}));
  ResizeInts(2, -1, ints);
  EXPECT_TRUE(ints.empty());

  // An old count larger than the array holds copies only what is there.
  std::vector<TPointF> pts{{1, 1}};
  ResizePoints(5, 3, pts);
  EXPECT_EQ(pts, (Pts{{1, 1}, {0, 0}, {0, 0}}));

  std::vector<TThreePointArc> arcs;
  ResizeArcs(0, 2, arcs);
  EXPECT_EQ(arcs.size(), 2u);

  struct Rec {
    int a = 0;
    int b = 0;
  };
  std::vector<Rec> recs{{1, 2}};
  ResizeArray16(1, 2, recs);
  ResizeArray32(2, 2, recs);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].b, 2);
  EXPECT_EQ(recs[1].a, 0);
}

TEST(ChainArrays, InsertDropAndDuplicate) {
  std::vector<TVertex> v{{0, 0, 1}, {2, 0, 2}};
  InsertVertex(1, v, {1, 0, 9});
  // Positions outside the array are clamped: 10 appends and -1 inserts at the front.
  InsertVertex(10, v, {3, 0, 3});
  InsertVertex(-1, v, {-1, 0, 4});
  EXPECT_EQ(v, (std::vector<TVertex>{{-1, 0, 4}, {0, 0, 1}, {1, 0, 9}, {2, 0, 2}, {3, 0, 3}}));

  Pts p{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  InsertPoint(4, p, {4, 0});
  // The argument is the index of the last point dropped, not a number of points: 1 removes points
  // 0 and 1, leaving three of five. So -1 removes nothing, and 7 empties the array.
  DropLeadingPoints(1, p);
  EXPECT_EQ(p, (Pts{{2, 0}, {3, 0}, {4, 0}}));
  DropLeadingPoints(-1, p);
  EXPECT_EQ(p.size(), 3u);
  DropLeadingPoints(7, p);
  EXPECT_TRUE(p.empty());

  EXPECT_EQ(DupVertices(v), v);
  EXPECT_TRUE(DupPoints({}).empty());
}

TEST(ChainArrays, StoreBlockSizesTheBuffer) {
  const std::vector<uint8_t> src{1, 2, 3, 4, 5};
  std::vector<uint8_t> buf{9};  // an existing buffer smaller than the block
  int flag = 7;
  StoreBlock(buf, 5, 0, src, flag);
  EXPECT_EQ(buf, src);
  EXPECT_EQ(flag, 0);
  // The block asks for three bytes but the source has two. The third must become 0, not the 3 left
  // in the buffer by the previous call.
  StoreBlock(buf, 3, 0, std::span(src).first(2), flag);
  EXPECT_EQ(buf, (std::vector<uint8_t>{1, 2, 0}));
  flag = 1;
  // With 1 as the third argument the buffer ends up empty despite a full source. The flag is set
  // beforehand so that its reset can be seen.
  StoreBlock(buf, 5, 1, src, flag);
  EXPECT_TRUE(buf.empty());
  EXPECT_EQ(flag, 0);
}

// A node is hit when a segment crosses the box, even with no point inside: (11,5)-(11,-5) counts.
// Nodes before the hit are joined into the head, those after it into the returned chain, and later
// hits stay.
TEST(ChainCut, RemovesTheFirstNodeInTheBox) {
  const TBoxF box{10, -1, 12, 1};  // touched by the node running through x = 11
  struct Row {
    const char* name;
    std::vector<Pts> in;
    std::vector<Pts> head, rest;
  } rows[] = {
      {"middle of three", {{{0, 0}, {5, 0}}, {{5, 0}, {15, 0}}, {{15, 0}, {20, 0}}},
       {{{0, 0}, {5, 0}}}, {{{15, 0}, {20, 0}}}},
      {"first", {{{9, 0}, {13, 0}}, {{13, 0}, {20, 0}}, {{20, 0}, {30, 0}}},
       {}, {{{13, 0}, {20, 0}, {30, 0}}}},
      {"last, nodes before joined", {{{0, 0}, {5, 0}}, {{5, 0}, {8, 0}}, {{8, 0}, {11, 0}}},
       {{{0, 0}, {5, 0}, {8, 0}}}, {}},
      {"only the first hit goes", {{{11, 5}, {11, -5}}, {{0, 0}, {20, 0}}}, {}, {{{0, 0}, {20, 0}}}},
      {"none, all joined", {{{0, 0}, {5, 0}}, {{5, 0}, {5, 9}}}, {{{0, 0}, {5, 0}, {5, 9}}}, {}},
  };
  for (const Row& r : rows) {
    Chain c(MakeChain(r.in));
    // The cut updates c.head and hands the tail to a second owner, so the two chains are freed
    // separately.
    Chain rest(CutChainAtRect(c.head, box));
    EXPECT_EQ(Nodes(c.head), r.head) << r.name;
    EXPECT_EQ(Nodes(rest.head), r.rest) << r.name;
  }
}

// --- file form ---

std::vector<uint8_t> Written(const TPolyline* head) {
  ByteWriter w;
  WriteChain(head, w);
  return w.Take();
}

TEST(ChainFile, RoundTripKeepsEmptyNodesAndWhatFollows) {
  Chain c(MakeChain({{{0, 0}, {1.5f, -2}}, {}, {{3, 3}}}));
  const std::vector<uint8_t> bytes = Written(c.head);
  // A node takes a 10-byte header, a 16-bit count and two 32-bit markers, plus 8 bytes a point.
  // The empty node's header therefore starts at 10 + 16 = 26.
  EXPECT_EQ(bytes.size(), 10u + 16 + 10 + 10 + 8);
  // The empty node: count 0, points marker 0, next marker set.
  const std::vector<uint8_t> emptyHeader{0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_TRUE(std::equal(emptyHeader.begin(), emptyHeader.end(), bytes.begin() + 26));

  ByteReader r(bytes.data(), bytes.size());
  Chain back(NewPolyline({{8, 8}}));  // replaced by what is read
  ASSERT_EQ(ReadChain(r, 1, back.head), 1);
  EXPECT_EQ(Nodes(back.head), Nodes(c.head));
  EXPECT_TRUE(r.AtEnd());
}

TEST(ChainFile, ReadsAnyNonZeroMarkerAndOwnerMarkerZero) {
  ByteWriter w;
  w.U16(1);
  w.U32(0xDEADBEEF);
  w.U32(0x12345678);
  w.F32(4);
  w.F32(5);
  w.U16(3);  // points marker 0: the count carries no points
  w.U32(0);
  w.U32(0);
  w.U32(0xAAAAAAAA);  // bytes after the chain are not read
  const std::vector<uint8_t> bytes = w.Take();
  ByteReader r(bytes.data(), bytes.size());
  Chain c;
  ASSERT_EQ(ReadChain(r, 0x4000, c.head), 1);
  EXPECT_EQ(Nodes(c.head), (std::vector<Pts>{{{4, 5}}, {}}));
  EXPECT_EQ(r.remaining(), 4u);

  Chain none(NewPolyline({{1, 1}}));
  // An owner marker of 0 means no chain is stored: nothing is consumed, yet the old chain is still
  // dropped.
  ASSERT_EQ(ReadChain(r, 0, none.head), 1);
  EXPECT_EQ(none.head, nullptr);
  EXPECT_EQ(r.remaining(), 4u);
}

TEST(ChainFile, DamagedDataIsRefused) {
  Chain c(MakeChain({{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}, {3, 0}}}));
  const std::vector<uint8_t> good = Written(c.head);
  struct Row {
    const char* name;
    std::size_t keep;
    int want;
    std::size_t nodes;
  } rows[] = {
      {"ends inside the points", good.size() - 4, 0, 0},
      {"ends inside a header", 26 + 5, 0, 0},
      {"ends at a node boundary", 26, 1, 1},
      {"no bytes at all", 0, 1, 0},
  };
  // A cut inside a node fails and keeps the old chain. A cut at a node boundary succeeds, although
  // the first node's next marker promises another, and with no bytes the old chain is replaced by
  // an empty one.
  for (const Row& row : rows) {
    ByteReader r(good.data(), row.keep);
    Chain kept(NewPolyline({{9, 9}}));
    EXPECT_EQ(ReadChain(r, 1, kept.head), row.want) << row.name;
    if (row.want == 0) {
      EXPECT_EQ(Nodes(kept.head), (std::vector<Pts>{{{9, 9}}})) << row.name;
      EXPECT_FALSE(r.ok()) << row.name;
    } else {
      EXPECT_EQ(ListLength(kept.head), row.nodes) << row.name;
    }
  }
  // A reader that has failed already reads nothing.
  ByteReader failed(good.data(), good.size());
  failed.Fail();
  Chain none;
  EXPECT_EQ(ReadChain(failed, 1, none.head), 0);
}

TEST(ChainFile, LongNodesAreSplitWithoutLosingPoints) {
  for (std::size_t n : {std::size_t{65535}, std::size_t{65536}, std::size_t{140000}}) {
    Pts pts(n);
    for (std::size_t i = 0; i < n; ++i) pts[i] = {static_cast<float>(i), 1};
    Chain c(MakeChain({pts, {{-1, -1}}}));
    const std::vector<uint8_t> bytes = Written(c.head);
    ByteReader r(bytes.data(), bytes.size());
    Chain back;
    ASSERT_EQ(ReadChain(r, 1, back.head), 1) << n;
    // A 16-bit count holds at most 65535 points, and each further piece repeats one joint, adding
    // 65534 new points. For 65536 points this gives 131068 / 65534 = 2 pieces, for 140000 it gives
    // 3.
    const std::size_t pieces = n <= 65535 ? 1 : (n - 1 + 65533) / 65534;
    EXPECT_EQ(ListLength(back.head), pieces + 1) << n;
    // The pieces share their joints, so joining them gives the node back.
    TPolyline* last = NthInList(back.head, static_cast<int>(pieces));
    TPolyline* pieceChain = back.head;
    // The trailing node is cut off so that flattening joins only the pieces. From here back no
    // longer owns it, which is why last is freed by hand below.
    NthInList(back.head, static_cast<int>(pieces) - 1)->next = nullptr;
    FlattenChain(pieceChain);
    EXPECT_EQ(pieceChain->points, pts) << n;
    EXPECT_EQ(last->points, (Pts{{-1, -1}})) << n;
    FreeChain(last);
  }
}

TEST(ChainFile, VerticesAndTheirCounts) {
  const std::vector<TVertex> v{{1, 2, 0x10005}, {-3, 4.5f, 0}};
  ByteWriter w;
  WriteVertices(v, w);
  const std::vector<uint8_t> bytes = w.Take();
  ASSERT_EQ(bytes.size(), 24u);

  struct Row {
    const char* name;
    int32_t count;
    uint32_t marker;
    int want;
    std::vector<TVertex> result;
  } rows[] = {
      {"whole", 2, 1, 1, v},
      {"owner has none", 2, 0, 1, {}},
      {"count beyond the data", 3, 1, 0, {{7, 7, 7}}},
      {"hostile count", 0x7FFFFFFF, 1, 0, {{7, 7, 7}}},
      {"negative count", -1, 1, 0, {{7, 7, 7}}},
      {"zero count", 0, 1, 1, {}},
  };
  for (const Row& row : rows) {
    ByteReader r(bytes.data(), bytes.size());
    // The old value tells a cleared result from an untouched one: a refused count leaves it alone,
    // while a zero count or zero marker empties it.
    std::vector<TVertex> got{{7, 7, 7}};
    EXPECT_EQ(ReadVertices(r, row.count, row.marker, got), row.want) << row.name;
    EXPECT_EQ(got, row.result) << row.name;
  }
}

TEST(ChainFile, Strings) {
  // The length is passed apart from the body so that a row can claim more bytes than follow.
  auto bytesOf = [](int32_t len, const std::string& body) {
    ByteWriter w;
    w.I32(len);
    w.Bytes(body);
    return w.Take();
  };
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    int want;
    std::string result;
  } rows[] = {
      {"plain", bytesOf(3, "abc"), 1, "abc"},
      {"GBK bytes", bytesOf(4, "\xCC\xE1\xCA\xBE"), 1, "\xCC\xE1\xCA\xBE"},
      {"cut at the first zero", bytesOf(5, std::string("ab\0cd", 5)), 1, "ab"},
      {"length 0 keeps the value", bytesOf(0, ""), 1, "old"},
      {"negative length keeps the value", bytesOf(-5, ""), 1, "old"},
      {"length beyond the data", bytesOf(10, "abc"), 0, "old"},
      {"short length field", {3, 0}, 0, "old"},
  };
  for (const Row& row : rows) {
    ByteReader r(row.bytes.data(), row.bytes.size());
    std::string s = "old";
    EXPECT_EQ(ReadString(r, s), row.want) << row.name;
    EXPECT_EQ(s, row.result) << row.name;
  }

  ByteWriter w;
  WriteString("\xB1\xEA\xCC\xE2", w);
  WriteString("", w);
  const std::vector<uint8_t> out = w.Take();
  EXPECT_EQ(out.size(), 4u + 4 + 4);
  ByteReader r(out.data(), out.size());
  std::string a, b = "kept";
  EXPECT_EQ(ReadString(r, a), 1);
  EXPECT_EQ(ReadString(r, b), 1);
  EXPECT_EQ(a, "\xB1\xEA\xCC\xE2");
  // An empty string is written as length 0, which reading treats as no change, so the earlier
  // value remains.
  EXPECT_EQ(b, "kept");
}

}  // namespace
