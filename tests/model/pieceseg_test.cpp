#include "model/pieceseg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/smooth.h"
#include "model/contour.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/piece.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

using Pts = std::vector<TPointF>;

void ExpectPoints(const Pts& got, const Pts& want, float tol = 1e-3f) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
  }
}

// A stand-alone segment list owner for tests that need no pattern.
struct SegList {
  TPieceSeg* head = nullptr;
  ~SegList() { FreePieceSegList(head); }
  TPieceSeg& Add(Pts working, uint32_t flags = 0) {
    TPieceSeg* s = NewPieceSeg(head);
    s->cut = working;
    s->working = std::move(working);
    s->flags = flags;
    return *s;
  }
};

TEST(PieceSegCut, FractionsPickTheStretch) {
  const Pts src{{0, 0}, {1000, 0}, {1000, 1000}};
  struct Row {
    const char* name;
    float from, to;
    Pts want;
  };
  const Row rows[] = {
      {"whole", 0, 1, src},
      {"middle", 0.25f, 0.75f, {{500, 0}, {1000, 0}, {1000, 500}}},
      {"within one segment", 0.1f, 0.4f, {{200, 0}, {800, 0}}},
      {"reversed fractions taken in order", 0.75f, 0.25f, {{500, 0}, {1000, 0}, {1000, 500}}},
      {"out of range clamped", -0.5f, 2.0f, src},
      {"start past the end", 1.5f, 3.0f, {{1000, 1000}, {1000, 1000}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TPieceSeg seg;
    seg.from = r.from;
    seg.to = r.to;
    CutFrom(src, seg);
    ExpectPoints(seg.cut, r.want);
  }
}

TEST(PieceSegCut, DegenerateSourcesGiveNoPoints) {
  TPieceSeg seg;
  seg.cut = {{1, 1}, {2, 2}};
  CutFrom({}, seg);
  EXPECT_TRUE(seg.cut.empty());

  const Pts src{{0, 0}, {100, 0}};
  seg.from = NAN;
  CutFrom(src, seg);
  EXPECT_TRUE(seg.cut.empty());

  // A segment of a source of no length: both ends at the one place.
  TPieceSeg flat;
  flat.from = 0.2f;
  flat.to = 0.6f;
  const Pts still{{5, 5}, {5, 5}, {5, 5}};
  CutFrom(still, flat);
  ASSERT_FALSE(flat.cut.empty());
  for (const TPointF& p : flat.cut) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(PieceSegCut, RecutReadsTheSourceByKind) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part().Line({{0, 0}, {1000, 0}}).Piece(1).Seg(LineRef(b.LastLine()), 0.5f, 1.0f);
  TPieceSeg& seg = *b.LastSeg();
  Recut(seg);
  ExpectPoints(seg.cut, {{500, 0}, {1000, 0}});
  ExpectPoints(seg.working, seg.cut);

  seg.source = {b.LastLine(), kKindText};  // not a polyline kind
  Recut(seg);
  EXPECT_TRUE(seg.cut.empty());
  EXPECT_TRUE(seg.working.empty());
}

TEST(PieceSegAttach, SourceFlagsAndPoints) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part().Line({{0, 0}, {300, 0}, {300, 300}});
  TPieceSeg seg;
  AttachSource({b.LastLine(), kKindLine | 0x10000u}, 2, seg, true);
  EXPECT_EQ(seg.source.word, static_cast<uint32_t>(kKindLine));
  EXPECT_EQ(seg.flags, 0x10000u | 0x20u | 3u);
  ExpectPoints(seg.cut, b.LastLine()->points);

  SetSourceRange(seg, LineRef(b.LastLine()), false, 0.8f, 0.2f);
  EXPECT_EQ(seg.flags, 0x10000u | 0x10u | 1u);
  EXPECT_FLOAT_EQ(seg.from, 0.2f);
  EXPECT_FLOAT_EQ(seg.to, 0.8f);
  EXPECT_TRUE(seg.cut.empty());
}

TEST(PieceSegTrim, OwnNeighbourClosesOnItsCrossing) {
  SegList list;
  // Ends already meeting: left as it is.
  TPieceSeg& ring = list.Add({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  ring.prev = ring.succ = &ring;
  TrimToNeighbours(ring);
  ExpectPoints(ring.working, ring.cut);

  // Ends that run past each other: a loop from the crossing back to it.
  TPieceSeg& loop = list.Add({{-50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, -50}});
  loop.prev = loop.succ = &loop;
  TrimToNeighbours(loop);
  ExpectPoints(loop.working, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
}

TEST(PieceSegTrim, NeighboursCutTheEndsBack) {
  SegList list;
  TPieceSeg& a = list.Add({{-100, 0}, {0, 0}, {1000, 0}, {1100, 0}});
  TPieceSeg& left = list.Add({{0, -500}, {0, 500}});
  TPieceSeg& right = list.Add({{1000, -500}, {1000, 500}});
  a.prev = &left;
  a.succ = &right;
  TrimToNeighbours(a);
  ExpectPoints(a.working, {{0, 0}, {1000, 0}});
  // A neighbour that is never crossed leaves the working points alone.
  a.prev = nullptr;
  a.succ = nullptr;
  right.cut = {{5000, -500}, {5000, 500}};
  a.succ = &right;
  TrimToNeighbours(a);
  ExpectPoints(a.working, a.cut);
}

TEST(PieceSegOffset, SeamWidthAxisAndCuttingOutput) {
  SegList list;
  TPieceSeg& s = list.Add({{0, 0}, {1000, 0}});
  s.seamWidth = 100;
  BuildOffset(s);
  ExpectPoints(s.offset, {{0, -100}, {1000, -100}});  // positive width: right of the direction
  s.flags |= kSegSymAxis;
  BuildOffset(s);
  EXPECT_TRUE(s.offset.empty());

  // Width 0: nothing changes, not even the offset slot.
  TPieceSeg& z = list.Add({{0, 0}, {500, 0}});
  z.offset = {{7, 7}};
  OffsetAndTrim(z);
  ExpectPoints(z.offset, {{7, 7}});
  ExpectPoints(z.working, {{0, 0}, {500, 0}});

  // Otherwise the old working points move to the offset slot and the seam line is trimmed.
  TPieceSeg& w = list.Add({{-200, 0}, {1200, 0}});
  TPieceSeg& stop = list.Add({{1000, -500}, {1000, 500}});
  w.working = {{0, 0}, {1000, 0}};
  w.seamWidth = -100;
  w.succ = &stop;
  OffsetAndTrim(w);
  ExpectPoints(w.offset, {{0, 0}, {1000, 0}});
  ExpectPoints(w.working, {{-200, 100}, {1000, 100}});
}

TEST(PieceSegMirror, ReflectsAboutTheAxisEnds) {
  SegList list;
  TPieceSeg& axis = list.Add({{0, 0}, {0, 1000}});
  TPieceSeg& s = list.Add({{100, 100}, {300, 500}});
  BuildMirror(s);
  EXPECT_TRUE(s.mirrored.empty());
  s.mirrorAxis = &axis;
  BuildMirror(s);
  ExpectPoints(s.mirrored, {{-100, 100}, {-300, 500}});
}

TEST(PieceSegRing, LinkRingAndReversedSegments) {
  SegList one;
  TPieceSeg& only = one.Add({{0, 0}, {1, 0}});
  LinkRing(one.head);
  EXPECT_EQ(only.prev, &only);
  EXPECT_EQ(only.succ, &only);

  SegList three;
  TPieceSeg& a = three.Add({{0, 0}, {100, 0}});
  TPieceSeg& b = three.Add({{100, 100}, {100, 0}}, kSegReversed);
  TPieceSeg& c = three.Add({{100, 100}, {0, 0}});
  LinkRing(three.head);
  EXPECT_EQ(a.succ, &b);
  EXPECT_EQ(a.prev, &c);
  // The reversed segment's previous neighbour is the one after it in list order.
  EXPECT_EQ(b.prev, &c);
  EXPECT_EQ(b.succ, &a);
  EXPECT_FALSE(IsRingOpen(three.head));  // the reversed segment runs 100,0 -> 100,100

  b.working = {{100, 0}, {100, 100}};  // the same points not flagged as running backwards
  EXPECT_TRUE(IsRingOpen(three.head));

  RestoreWorkPoints(three.head);
  EXPECT_EQ(a.prev, nullptr);
  EXPECT_EQ(b.succ, nullptr);
  ExpectPoints(b.working, b.cut);
}

TEST(PieceSegRing, GapsOfAHundredthAreOpen) {
  SegList list;
  list.Add({{0, 0}, {100, 0}});
  TPieceSeg& b = list.Add({{100.009f, 0}, {0, 0.005f}});
  EXPECT_FALSE(IsRingOpen(list.head));
  b.working.front().x = 100.02f;
  EXPECT_TRUE(IsRingOpen(list.head));
}

TEST(PieceSegRing, CloseRingWithAReversedSegment) {
  SegList list;
  list.Add({{-100, 0}, {1100, 0}});
  list.Add({{1000, -100}, {1000, 1100}});
  TPieceSeg& top = list.Add({{-100, 1000}, {1100, 1000}}, kSegReversed);  // runs right to left in the ring
  list.Add({{0, 1100}, {0, -100}});
  ASSERT_TRUE(IsRingOpen(list.head));
  CloseRing(list.head);
  EXPECT_FALSE(IsRingOpen(list.head));
  // The reversed segment keeps its own direction, trimmed at the two corners.
  ExpectPoints(top.working, {{0, 1000}, {1000, 1000}});

  // A segment without points leaves the ring open and closing it is harmless.
  list.Add({});
  EXPECT_TRUE(IsRingOpen(list.head));
  CloseRing(list.head);
}

TEST(PieceSegRing, ReversedSegmentExtendsTheEndItWasGivenFor) {
  // Two far-apart segments never meet, so each keeps only its given extensions. The
  // reversed one's start (its first working point) is the ring's end.
  SegList list;
  list.Add({{0, 0}, {1000, 0}});
  TPieceSeg& back = list.Add({{0, 5000}, {1000, 5000}}, kSegReversed | kSegStartExt);
  back.startExt = 300;
  back.endExt = 700;  // not given: ignored
  CloseRing(list.head);
  ExpectPoints(back.working, {{-300, 5000}, {1000, 5000}});
  EXPECT_EQ(back.flags, kSegReversed | kSegStartExt);
  EXPECT_EQ(back.startExt, 300);
  EXPECT_EQ(back.endExt, 700);

  // A trim given for the end of a reversed segment cuts its last working point back.
  back.working = {{0, 5000}, {1000, 5000}};
  back.flags = kSegReversed | kSegEndExt;
  back.endExt = -200;
  CloseRing(list.head);
  ExpectPoints(back.working, {{0, 5000}, {800, 5000}});
}

TEST(PieceSegRing, ReorderByContour) {
  SegList list;
  TPieceSeg& a = list.Add({{0, 0}, {1, 0}});
  TPieceSeg& b = list.Add({{1, 0}, {1, 1}}, kSegReversed);
  TPieceSeg& c = list.Add({{1, 1}, {0, 0}});
  TPieceSeg foreign;
  ContourNode n3{0, {}, PieceSegRef(&a), nullptr};
  ContourNode n2{0, {}, PieceSegRef(&foreign), &n3};
  ContourNode n1{1, {}, PieceSegRef(&c), &n2};
  ContourNode n0{0, {}, PieceSegRef(&b), &n1};
  TPieceSeg* left = ReorderSegsByContour(&n0, list.head);
  ASSERT_EQ(ListLength(list.head), 3u);
  EXPECT_EQ(list.head, &b);
  EXPECT_EQ(b.next, &c);
  EXPECT_EQ(c.next, &a);
  EXPECT_EQ(b.flags & kSegReversed, 0u);
  EXPECT_NE(c.flags & kSegReversed, 0u);
  EXPECT_EQ(left, nullptr);

  // A node naming a segment a second time takes nothing; unnamed segments come back.
  ContourNode again{0, {}, PieceSegRef(&c), nullptr};
  ContourNode first{0, {}, PieceSegRef(&c), &again};
  left = ReorderSegsByContour(&first, list.head);
  EXPECT_EQ(list.head, &c);
  EXPECT_EQ(c.next, nullptr);
  ASSERT_EQ(ListLength(left), 2u);
  EXPECT_EQ(left, &b);
  AppendToList(list.head, left);
}

TEST(PieceSegRing, ToChainNodeCopiesTheCut) {
  TPieceSeg seg;
  EXPECT_EQ(ToChainNode(seg), nullptr);
  seg.cut = {{0, 0}, {5, 5}};
  ContourNode* node = ToChainNode(seg);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->reversed, 0);
  ExpectPoints(node->points, seg.cut);
  EXPECT_EQ(node->source.PieceSeg(), &seg);
  FreeContourList(node);
}

TEST(PieceSegSplit, AtAPoint) {
  SmootherScope smoother;  // point tolerance 50
  struct Row {
    const char* name;
    int i;
    TPointF p;
    bool made;  // a new segment after the old one
    Pts old, fresh;
    float from, to, cut;  // fractions of the old segment afterwards; start of the new one
  };
  const Pts src{{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}};
  const Row rows[] = {
      {"inside a segment", 2, {1500, 0}, true, {{0, 0}, {1000, 0}, {1500, 0}},
       {{1500, 0}, {2000, 0}, {3000, 0}}, 0, 0.5f, 0.5f},
      {"near its end point", 2, {1980, 0}, true, {{0, 0}, {1000, 0}, {1980, 0}},
       {{1980, 0}, {3000, 0}}, 0, 0.66f, 0.66f},
      {"near its start point", 2, {1020, 0}, true, {{0, 0}, {1020, 0}},
       {{1020, 0}, {2000, 0}, {3000, 0}}, 0, 0.34f, 0.34f},
      {"near the last point", 3, {2990, 0}, false, {{0, 0}, {1000, 0}, {2000, 0}, {2990, 0}}, {},
       0, 0.9966667f, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SegList list;
    TPieceSeg& seg = list.Add(src);
    seg.seamWidth = 50;
    seg.source = {&seg, kKindLine};
    TPieceSeg* made = SplitSegAtPoint(r.i, seg, r.p);
    ExpectPoints(seg.cut, r.old);
    EXPECT_NEAR(seg.from, r.from, 1e-5f);
    EXPECT_NEAR(seg.to, r.to, 1e-5f);
    if (!r.made) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(seg.next, made);
    ExpectPoints(made->cut, r.fresh);
    EXPECT_NEAR(made->from, r.cut, 1e-5f);
    EXPECT_FLOAT_EQ(made->to, 1.0f);
    EXPECT_EQ(made->source, seg.source);
    EXPECT_FLOAT_EQ(made->seamWidth, 50);
  }

  // Near the first point of the first segment only the start fraction moves.
  SegList list;
  TPieceSeg& seg = list.Add(src);
  EXPECT_EQ(SplitSegAtPoint(1, seg, {30, 0}), &seg);
  EXPECT_NEAR(seg.from, 0.01f, 1e-5f);
  EXPECT_EQ(seg.next, nullptr);
  // Indexes outside the cut points do nothing.
  EXPECT_EQ(SplitSegAtPoint(0, seg, {30, 0}), nullptr);
  EXPECT_EQ(SplitSegAtPoint(9, seg, {30, 0}), nullptr);
}

TEST(PieceSegSplit, BySegmentAndByPolyline) {
  SmootherScope smoother;
  SegList list;
  TPieceSeg& seg = list.Add({{0, 0}, {1000, 0}, {2000, 0}});
  // Through the first point: no split.
  EXPECT_FALSE(SplitSegBySegment({0, -100}, {0, 100}, seg));
  EXPECT_EQ(seg.next, nullptr);
  EXPECT_TRUE(SplitSegBySegment({500, -100}, {500, 100}, seg));
  ASSERT_NE(seg.next, nullptr);
  ExpectPoints(seg.next->cut, {{500, 0}, {1000, 0}, {2000, 0}});

  // A zigzag crossing a straight segment three times makes four pieces; the list goes on.
  SegList zig;
  TPieceSeg& s = zig.Add({{0, 0}, {4000, 0}});
  TPieceSeg& after = zig.Add({{4000, 0}, {4000, 100}});
  const Pts cutter{{1000, 100}, {1000, -100}, {2000, 100}, {3000, -100}};
  SplitSegsAtPolyline(cutter, zig.head);
  std::vector<float> starts;
  TPieceSeg* p = &s;
  for (; p != &after && p != nullptr; p = p->next) starts.push_back(p->cut.front().x);
  ASSERT_EQ(p, &after);
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_NEAR(starts[1], 1000, 1e-3f);
  EXPECT_NEAR(starts[2], 1500, 1e-3f);
  EXPECT_NEAR(starts[3], 2500, 1e-3f);
}

TEST(PieceSegLines, ToLineFromALineSourceFollowsTheTrim) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part().Line({{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}});
  TLine* src = b.LastLine();
  src->SetCurveType(4);
  TPieceSeg seg;
  seg.source = LineRef(src);
  seg.cut = src->points;
  seg.working = {{500, 0}, {1000, 0}, {2000, 0}, {2500, 0}};  // trimmed at the neighbours
  seg.flags = kOutFullCut | (2u << 4) | kSegFolds;
  seg.seamWidth = 80;
  TLine* line = ToLine(3, 2, seg);
  ASSERT_EQ(line->vertices.size(), 4u);
  EXPECT_FLOAT_EQ(line->vertices.front().x, 500);
  EXPECT_FLOAT_EQ(line->vertices.back().x, 2500);
  EXPECT_EQ(line->CurveType(), 4u);
  EXPECT_EQ(line->OutputMode(), 3u);
  EXPECT_EQ(line->Style(), 2u);
  EXPECT_EQ(line->Width(), 3u);
  EXPECT_NE(line->flags & kLineFolds, 0u);
  EXPECT_FLOAT_EQ(line->offsetDist, 80);
  EXPECT_FALSE(line->points.empty());  // regenerated
  FreeLineList(line);

  // Untrimmed whole source: all control points, reversed for a reversed segment.
  seg.working = src->points;
  seg.flags |= kSegReversed;
  line = ToLine(1, 2, seg);
  ASSERT_EQ(line->vertices.size(), src->vertices.size());
  EXPECT_FLOAT_EQ(line->vertices.front().x, 3000);
  FreeLineList(line);
}

TEST(PieceSegLines, ToLineFromOtherSourcesSimplifies) {
  TPieceSeg seg;
  TSeamAllow allowance;
  seg.source = {&allowance, kKindSeamAllow};
  seg.working = {{0, 0}, {100, 0.1f}, {200, 0}, {300, 0}};
  seg.flags = kOutPen;
  TLine* line = ToLine(2, 4, seg);
  ASSERT_EQ(line->vertices.size(), 2u);
  EXPECT_EQ(line->CurveType(), 4u);
  EXPECT_EQ(line->vertices.back().flags, 0u);
  EXPECT_EQ(line->Style(), 0u);
  FreeLineList(line);
}

TEST(PieceSegLines, ToLinesPerSegment) {
  SmootherScope smoother;
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part().Line({{0, 0}, {1000, 0}, {2000, 0}});
  TLine* src = b.LastLine();
  src->flags = (src->flags & ~kLineOutputMask) | kOutHalfCut;
  TSeamAllow allowance;
  SegList list;
  TPieceSeg& a = list.Add({});
  a.source = LineRef(src);
  a.from = 0.25f;
  a.to = 1.0f;
  TPieceSeg& c = list.Add({{0, 0}, {0, 500}, {0, 1000}}, kSegReversed);
  c.source = {&allowance, kKindSeamAllow};
  TLine* lines = ToLines(list.head, 2, 5);
  ASSERT_EQ(ListLength(lines), 2u);
  EXPECT_EQ(lines->flags, src->flags);
  ASSERT_EQ(lines->vertices.size(), 3u);
  EXPECT_FLOAT_EQ(lines->vertices.front().x, 500);
  const TLine* other = lines->next;
  EXPECT_EQ(other->flags, kOutPen | (2u << 2) | (5u << 4));
  ASSERT_FALSE(other->vertices.empty());
  EXPECT_FLOAT_EQ(other->vertices.front().y, 1000);  // reversed
  EXPECT_TRUE(other->points.empty());                 // not regenerated
  FreeLineList(lines);
}

TEST(PieceSegRebuild, NeighboursFollowTheChangedSource) {
  TPattern pattern;
  PatternBuilder b(pattern);
  // A square whose sides run past the corners; the segments are trimmed to the corners.
  b.Part()
      .Line({{-100, 0}, {1100, 0}})
      .Line({{1000, -100}, {1000, 1100}})
      .Line({{1100, 1000}, {-100, 1000}})
      .Line({{0, 1100}, {0, -100}})
      .Piece(1)
      .Segs();
  TLine* bottom = b.OutlineLine(0);
  TPiece& piece = b.CurrentPiece();
  TPieceSeg* sb = piece.outlineSegs;
  TPieceSeg* ss = sb->next;
  TPieceSeg* sl = LastInList(sb);
  ss->seamWidth = 50;
  TSlot* slot = NewSlot(piece.slots);
  slot->source = PieceSegRef(sb);
  slot->to = 1;
  slot->depth = 50;
  RebuildSegments(piece);
  ASSERT_FALSE(ss->working.empty());
  EXPECT_NEAR(ss->working.front().y, 0, 1e-3f);

  // The bottom line moves up by 200: the side segment is trimmed at its new place.
  for (TVertex& v : bottom->vertices) v.y += 200;
  for (TPointF& p : bottom->points) p.y += 200;
  Rebuild(*sb, piece);
  EXPECT_NEAR(ss->working.front().y, 200, 1e-3f);
  EXPECT_NEAR(sl->working.back().y, 200, 1e-3f);
  ASSERT_FALSE(ss->offset.empty());
  EXPECT_NEAR(ss->offset.front().y, ss->working.front().y, 1.0f);  // seam line rebuilt too
  ASSERT_FALSE(slot->points.empty());
  for (const TPointF& p : slot->points) EXPECT_GT(p.y, 100);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PieceSegList, CreateCloneRemove) {
  SegList list;
  TPieceSeg& a = list.Add({{0, 0}, {1, 1}}, kSegReversed | 3u);
  TPieceSeg& b = list.Add({{1, 1}, {2, 2}});
  a.offset = {{9, 9}};
  a.mirrorAxis = &b;
  a.prev = &b;
  a.succ = &b;
  a.seamWidth = 7;
  a.startExt = 1;
  a.endExt = 2;
  TPieceSeg* copy = Clone(a);
  ExpectPoints(copy->cut, a.cut);
  EXPECT_TRUE(copy->working.empty());
  EXPECT_TRUE(copy->offset.empty());
  EXPECT_EQ(copy->mirrorAxis, nullptr);
  EXPECT_EQ(copy->prev, &b);
  EXPECT_EQ(copy->succ, &b);
  EXPECT_EQ(copy->flags, a.flags);
  EXPECT_FLOAT_EQ(copy->endExt, 2);
  EXPECT_EQ(copy->next, nullptr);
  EXPECT_EQ(RemovePieceSeg(list.head, copy), 0);  // not in the list
  DeletePieceSeg(copy);
  EXPECT_EQ(RemovePieceSeg(list.head, &a), 1);
  EXPECT_EQ(list.head, &b);

  int which = 7;
  EndAt({2.005f, 2}, b, which);
  EXPECT_EQ(which, 0);
  EndAt({1, 1.001f}, b, which);
  EXPECT_EQ(which, 1);
  EndAt({50, 50}, b, which);
  EXPECT_EQ(which, 1);
}

}  // namespace
