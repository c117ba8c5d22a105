/*
 * Checks two grading controls on small hand-built patterns: TShared, a stretch of a line graded
 * through its own base point, and TFixDist, which keeps an element at its offset from a master
 * line. The grading tests share one order: PrepareGrading reads the ungraded geometry and sets the
 * indices and held flags, the test then links graded copies, and ApplyGrading corrects those
 * copies. Simple helpers take the place of the index lookup and the re-mapping, so expected
 * positions can be worked out by hand. The remaining tests cover lists, guides and index
 * conversion.
 */
#include "model/gradectl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/elements.h"
#include "model/line.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// An index lookup that answers raw[k] for the fraction k (the tests store 0, 1, 2, 3 as the
// fractions) and records the side asked for.
struct FakeIndex {
  std::array<int, 4> raw{};
  std::vector<bool> sides;
  // The returned function captures this object by pointer, so the FakeIndex must outlive it. The
  // fraction is cast straight to an array position, so only 0 to 3 may be asked for.
  TIndexAtFraction Fn() {
    return [this](float f, float, bool side, const TLine&) {
      sides.push_back(side);
      return raw[static_cast<size_t>(f)];
    };
  }
};

// Index at fraction by the rendered length: the nearest control point by position along a
// straight line of evenly spaced control points.
int EvenIndex(float f, float, bool, const TLine& line) {
  // With 11 control points the factor is 10, so the fraction 0.2 gives index 2. Rounding rather
  // than truncating absorbs float error in the product.
  return static_cast<int>(std::lround(f * static_cast<float>(line.vertices.size() - 1)));
}

// The linear re-mapping the grading engine does for blend zones.
void Stretch(std::span<TVertex> p, int first, int last, int a, int b, TPointF oldA, TPointF oldB) {
  // The vertices a and b already hold their new positions, so the old ones come in as arguments.
  // With old anchors at x 100 and 200 and new ones at 100 and 300 the scale is 2, and a point at
  // 150 lands on 200. Anchors that share a coordinate would divide by zero, so that axis keeps
  // scale 1.
  const float sx = oldB.x != oldA.x ? (p[b].x - p[a].x) / (oldB.x - oldA.x) : 1;
  const float sy = oldB.y != oldA.y ? (p[b].y - p[a].y) / (oldB.y - oldA.y) : 1;
  // Taken by value before the loop, because a may lie inside the range that the loop overwrites.
  const TPointF pa = p[a].Pt();
  for (int i = first; i < last; ++i) {
    p[i].x = pa.x + (p[i].x - oldA.x) * sx;
    p[i].y = pa.y + (p[i].y - oldA.y) * sy;
  }
}

// A straight line of n control points 100 apart along x (rendered the same).
TLine* StraightLine(TLine*& list, int n, float y = 0) {
  TLine* line = NewLine(list, 0);
  for (int i = 0; i < n; ++i) {
    line->vertices.push_back(MakeVertex({100.0f * i, y}));
    line->points.push_back({100.0f * i, y});
  }
  return line;
}

// count graded copies of line, chained through graded and kept in list, each moved by
// (0, dy * (k + 1)) so that the copies differ from the line.
void Copies(TLine& line, TLine*& list, int count, float dy) {
  TLine* prev = nullptr;
  for (int k = 0; k < count; ++k) {
    TLine* copy = NewLine(list, 0);
    copy->flags |= kLineGradedCopy;
    copy->vertices = line.vertices;
    for (TVertex& v : copy->vertices) v.y += dy * static_cast<float>(k + 1);
    // Only the control points move; the rendered points stay those of the base line.
    copy->points = line.points;
    // The graded chain runs from the line through its copies in size order, apart from the list
    // that holds them. The first copy has no predecessor and hangs on the line itself.
    if (prev) prev->graded = copy;
    else line.graded = copy;
    prev = copy;
  }
}

}  // namespace

TEST(GradeControlList, AppendRemoveAndFree) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1).BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).StitchMark({500, 50});
  TPart& part = b.CurrentPart();
  TShared* s1 = NewShared(part.shared);
  TShared* s2 = NewShared(part.shared);
  EXPECT_EQ(part.shared, s1);
  EXPECT_EQ(s1->next, s2);
  EXPECT_EQ(s2->line, nullptr);
  EXPECT_EQ(s2->fraction, (std::array<float, 4>{}));
  // Never added to the list, so removing it must report 0 and leave both entries in place.
  TShared stray;
  EXPECT_EQ(RemoveShared(part.shared, &stray), 0);
  EXPECT_EQ(RemoveShared(part.shared, s1), 1);
  EXPECT_EQ(part.shared, s2);

  TFixDist* r = NewFixDist(part.fixDists);
  r->driven = StitchMarkRef(part.stitchMarks);
  r->master = part.outlineLines;
  r->note = {1, 2};
  r->guide = NewPolyline({{0, 0}});
  EXPECT_TRUE(PatternIsValid(pattern));
  // The argument order is the reverse of RemoveShared: the rule comes first, then the list. The
  // rule carries references, a note and a guide here, so removal is tried on a filled one.
  EXPECT_EQ(RemoveFixDist(r, part.fixDists), 1);
  EXPECT_EQ(part.fixDists, nullptr);
  // Two entries make the freeing walk past the head; afterwards the caller's head pointer must be
  // null.
  NewFixDist(part.fixDists);
  NewFixDist(part.fixDists);
  FreeFixDistList(part.fixDists);
  FreeSharedList(part.shared);
  EXPECT_EQ(part.fixDists, nullptr);
  EXPECT_EQ(part.shared, nullptr);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(GradeControlGuide, SharedAndFixedDistanceGuides) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1).Line({{0, 0}, {1000, 0}}).StitchMark({500, 50}).Motif({300, 300});
  TPart& part = b.CurrentPart();
  TShared* s = NewShared(part.shared);
  s->line = part.outlineLines;
  s->fraction = {0.1f, 0.2f, 0.8f, 0.9f};
  RebuildGuide(*s);
  ASSERT_EQ(ListLength(s->guide), 3u);
  EXPECT_NEAR(s->guide->points.front().x, 100, 1e-2);
  EXPECT_NEAR(s->guide->next->next->points.back().x, 900, 1e-2);

  TFixDist* r = NewFixDist(part.fixDists);
  r->master = part.outlineLines;
  part.stitchMarks->points = {{450, 50}, {550, 50}};
  r->driven = StitchMarkRef(part.stitchMarks);
  RebuildGuide(*r);
  ASSERT_EQ(ListLength(r->guide), 1u);
  EXPECT_EQ(r->guide->points, part.stitchMarks->points);
  part.motifs->chain = NewPolyline({{1, 1}, {2, 2}});
  // Two polylines in the motif's chain must give two in the guide. A rebuild that added to the
  // stitch mark's guide instead of replacing it would give three.
  AppendToChain(part.motifs->chain, NewPolyline({{3, 3}}));
  r->driven = MotifRef(part.motifs);
  RebuildGuide(*r);
  EXPECT_EQ(ListLength(r->guide), 2u);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(GradeControlIndices, FractionsToIndices) {
  // The result {1, 1, 0, 0} stands for empty ranges: both the outer range, 1 to 0, and the inner
  // range, 1 to 0, start after they end, so a loop over either does nothing.
  struct Row {
    const char* name;
    std::array<int, 4> raw;
    std::array<int32_t, 4> expected;
  } rows[] = {
      {"first 0 with second above becomes 1; last point steps back", {0, 2, 3, 5}, {1, 2, 3, 4}},
      {"first 0 stays with second 0", {0, 0, 3, 4}, {0, 0, 3, 4}},
      {"last point stays when third equals fourth", {1, 2, 5, 5}, {1, 2, 5, 5}},
      {"second above third: empty ranges", {1, 4, 3, 5}, {1, 1, 0, 0}},
      {"outside the line: empty ranges", {1, 2, 3, 9}, {1, 1, 0, 0}},
      {"negative: empty ranges", {-1, 2, 3, 4}, {1, 1, 0, 0}},
  };
  TLine* list = nullptr;
  // Six control points make 5 the last index, so a raw 5 is the last point and a raw 9 lies
  // outside.
  TLine* line = StraightLine(list, 6);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FakeIndex fake{r.raw, {}};
    EXPECT_EQ(FractionsToIndices(*line, {0, 1, 2, 3}, fake.Fn()), r.expected);
    // The two starting fractions are looked up with side true, the two ending ones with false.
    EXPECT_EQ(fake.sides, (std::vector<bool>{true, true, false, false}));
  }
  // An empty lookup function is accepted and gives the same empty ranges.
  EXPECT_EQ(FractionsToIndices(*line, {0, 1, 2, 3}, {}), (std::array<int32_t, 4>{1, 1, 0, 0}));
  FreeLineList(list);
}

TEST(GradeControlShared, HoldGradeAndBlend) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1).BasePoint({0, 0});
  TPart& part = b.CurrentPart();
  TLine* line = StraightLine(part.outlineLines, 11);
  line->basePoint = part.basePoints;
  TShared* s = NewShared(part.shared);
  s->line = line;
  s->basePoint = part.basePoints;
  // On 11 points these become indices 2, 4, 6 and 8. Points 4 to 6 are the shared stretch, with a
  // blend zone on either side, and all of 2 to 8 are held.
  s->fraction = {0.2f, 0.4f, 0.6f, 0.8f};
  PrepareGrading(*s, EvenIndex);
  EXPECT_EQ(s->index, (std::array<int32_t, 4>{2, 4, 6, 8}));
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ((line->vertices[i].flags & kVertexHeldShared) != 0, i >= 2 && i <= 8) << i;

  // Two copies though three sizes are asked: the walk ends at the missing copy. The copies
  // are moved up 100 per size except the held points, as grading leaves those.
  Copies(*line, part.gradedLines, 2, 100);
  for (TLine* c = line->graded; c; c = c->graded)
    for (int i = 2; i <= 8; ++i) c->vertices[i].y = 0;
  std::vector<int> sizes;
  // Adds 1000 for size 0 and 2000 for size 1, far more than the 100 per copy, so a point's height
  // tells which step moved it.
  TGradePoint grade = [&](TBasePoint&, int k, TPointF& p) {
    sizes.push_back(k);
    p.y += 1000.0f * static_cast<float>(k + 1);
  };
  ApplyGrading(*s, 3, grade, Stretch);
  // The held flags last only from PrepareGrading to ApplyGrading, which must clear them on the
  // base line.
  for (const TVertex& v : line->vertices) EXPECT_EQ(v.flags & kVertexHeldShared, 0u);
  EXPECT_EQ(sizes.size(), 2u * 3u);  // points 4..6 for sizes 0 and 1
  const TLine* c0 = line->graded;
  // Shared stretch through its own base point; blend zones between the copy's anchors.
  EXPECT_FLOAT_EQ(c0->vertices[5].y, 1000);
  EXPECT_FLOAT_EQ(c0->vertices[1].y, 100);  // anchor B moved with the copy
  EXPECT_FLOAT_EQ(c0->vertices[2].y, 100);  // B..C keep y scale 1 about B: no y extent in base
  EXPECT_FLOAT_EQ(c0->vertices[0].y, 100);  // the first point is never re-mapped
  EXPECT_FLOAT_EQ(line->vertices[5].y, 0);  // the base line stays
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(GradeControlShared, EmptyRangesHoldNothing) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1).BasePoint({0, 0});
  TPart& part = b.CurrentPart();
  TLine* line = StraightLine(part.outlineLines, 6);
  TShared* s = NewShared(part.shared);
  s->line = line;
  // The base point is set, so the missing grading below can only come from the empty ranges.
  s->basePoint = part.basePoints;
  s->fraction = {0, 1, 2, 3};
  FakeIndex fake{{1, 4, 3, 5}, {}};
  PrepareGrading(*s, fake.Fn());
  EXPECT_EQ(s->index, (std::array<int32_t, 4>{1, 1, 0, 0}));
  for (const TVertex& v : line->vertices) EXPECT_EQ(v.flags & kVertexHeldMask, 0u);
  Copies(*line, part.gradedLines, 1, 100);
  const std::vector<TVertex> before = line->graded->vertices;
  int calls = 0;
  // Both callbacks count into one variable, so a call to either the grading or the re-mapping
  // fails the test.
  ApplyGrading(*s, 1, [&](TBasePoint&, int, TPointF&) { ++calls; },
               [&](std::span<TVertex>, int, int, int, int, TPointF, TPointF) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(line->graded->vertices, before);
}

TEST(GradeControlFixDist, StitchMarkFollowsTheMasterWithTheNote) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Sizes(200, 240, 10, 220).Graded();  // 5 sizes, base index 2
  b.Part(1).BasePoint({0, 0});
  TPart& part = b.CurrentPart();
  ASSERT_EQ(pattern.series.count, 5);
  TLine* master = StraightLine(part.outlineLines, 5);
  b.StitchMark({210, 60});
  TDZ* mark = part.stitchMarks;
  TFixDist* r = NewFixDist(part.fixDists);
  r->driven = StitchMarkRef(mark);
  r->master = master;
  // The mark at x 210 is nearest to control point 2 at (200, 0), which gives anchor 2 and offset
  // (10, 60).
  PrepareGrading(*r, EvenIndex);
  ASSERT_EQ(r->anchors, std::vector<int32_t>{2});
  ASSERT_EQ(r->offsets.size(), 1u);
  EXPECT_FLOAT_EQ(r->offsets[0].x, 10);
  EXPECT_FLOAT_EQ(r->offsets[0].y, 60);

  // Four master copies for five sizes: the fifth copy keeps what grading gave it.
  Copies(*master, part.gradedLines, 4, 100);
  TDZ* prev = nullptr;
  for (int k = 0; k < 5; ++k) {
    TDZ* c = NewStitchMark(part.gradedStitchMarks);
    // No expected position is negative, so a copy still at -1 was not touched.
    c->x = -1;
    c->y = -1;
    (prev ? prev->graded : mark->graded) = c;
    prev = c;
  }
  ApplyGrading(*r, pattern.series, Stretch);
  TDZ* c = mark->graded;
  // Each copy is its master copy's anchor plus the stored offset: for k = 0 the anchor is (200,
  // 100) and the mark goes to (210, 160). The loop leaves c on the fifth copy.
  for (int k = 0; k < 4; ++k, c = c->graded) {
    EXPECT_FLOAT_EQ(c->x, 210) << k;
    EXPECT_FLOAT_EQ(c->y, 60 + 100.0f * (k + 1)) << k;
  }
  EXPECT_FLOAT_EQ(c->x, -1);

  // A note lengthens the offset by the sum from the base size: sizes 3 and 4 get 10 and 30.
  r->note = {0, 0, 0, 10, 20};
  // Applying again to copies already placed must not add up, since positions come from the anchor
  // and the offset, not from where the copy stands.
  ApplyGrading(*r, pattern.series, Stretch);
  const TDZ* s3 = NthInList(mark->graded, 0);
  for (int k = 0; k < 3; ++k) s3 = s3->graded;
  // Size 3 has its anchor at (200, 400). The offset is about 60.83 long and must become about
  // 70.83.
  const float len = std::hypot(10.0f, 60.0f);
  EXPECT_NEAR(std::hypot(s3->x - 200, s3->y - 400), len + 10, 1e-3);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(GradeControlFixDist, MarkOnItsAnchorIsNotMovedByTheNote) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Sizes(200, 220, 10, 200).Graded();
  b.Part(1).BasePoint({0, 0});
  TPart& part = b.CurrentPart();
  TLine* master = StraightLine(part.outlineLines, 3);
  b.StitchMark({100, 0});
  TDZ* mark = part.stitchMarks;
  TFixDist* r = NewFixDist(part.fixDists);
  r->driven = StitchMarkRef(mark);
  r->master = master;
  // The base index is 0, so the sums would be 50 for size 1 and 100 for size 2. The mark lies
  // exactly on control point 1, and a zero offset has no direction to lengthen.
  r->note = {0, 50, 50};
  PrepareGrading(*r, EvenIndex);
  Copies(*master, part.gradedLines, 3, 100);
  TDZ* prev = nullptr;
  for (int k = 0; k < 3; ++k) {
    TDZ* c = NewStitchMark(part.gradedStitchMarks);
    (prev ? prev->graded : mark->graded) = c;
    prev = c;
  }
  ApplyGrading(*r, pattern.series, Stretch);
  EXPECT_FLOAT_EQ(mark->graded->graded->x, 100);
  EXPECT_FLOAT_EQ(mark->graded->graded->y, 200);
}

TEST(GradeControlFixDist, LineStretchKeepsItsOffsets) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Sizes(200, 210, 10, 200).Graded();  // 2 sizes
  b.Part(1).BasePoint({0, 0});
  TPart& part = b.CurrentPart();
  TLine* master = StraightLine(part.outlineLines, 11);
  TLine* driven = StraightLine(part.innerLines, 11, 50);
  TFixDist* r = NewFixDist(part.fixDists);
  r->driven = LineRef(driven);
  r->master = master;
  r->fraction = {0.2f, 0.4f, 0.6f, 0.8f};
  PrepareGrading(*r, EvenIndex);
  EXPECT_EQ(r->index, (std::array<int32_t, 4>{2, 4, 6, 8}));
  // A driven line gets one anchor for each point of its inner range 4 to 6, where a stitch mark
  // has a single one.
  EXPECT_EQ(r->anchors, (std::vector<int32_t>{4, 5, 6}));
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ((driven->vertices[i].flags & kVertexHeldFixDist) != 0, i >= 2 && i <= 8) << i;

  Copies(*master, part.gradedLines, 2, 100);
  // A step of 0 leaves the driven copies at y 50, so any change of height comes from the rule.
  Copies(*driven, part.gradedLines, 2, 0);
  ApplyGrading(*r, pattern.series, Stretch);
  for (const TVertex& v : driven->vertices) EXPECT_EQ(v.flags & kVertexHeldMask, 0u);
  const TLine* c1 = driven->graded->graded;
  // The second master copy lies at y 200, and the offset of 50 puts these points at 250. Point 9
  // is outside the held range and stays at 50.
  for (int i = 4; i <= 6; ++i) EXPECT_FLOAT_EQ(c1->vertices[i].y, 250) << i;
  EXPECT_FLOAT_EQ(c1->vertices[9].y, 50);
  EXPECT_TRUE(PatternIsValid(pattern));
}
