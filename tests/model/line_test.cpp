/*
 * Exercises lines from list handling through rendering, copying, editing and crossing to the
 * closing of outline rings. A line's vertices are its control points; regeneration turns them into
 * points, and the offset is built from those, so an edit of the vertices alone leaves the
 * rendering behind. Tests therefore either regenerate first or fill points by hand to show which
 * array an operation reads. Regeneration also writes to a shared smoother and rotation, which the
 * last test compares between the threaded and the plain run. Lists are owned through a small
 * holder that frees them at the end of a test.
 */
#include "model/line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/smooth.h"
#include "tests/support/mixed_lines.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

std::vector<TVertex> Vertices(std::initializer_list<TPointF> points) {
  std::vector<TVertex> v;
  for (TPointF p : points) v.push_back(MakeVertex(p));
  return v;
}

// A standalone line that frees itself and whatever is linked after it.
struct LineHolder {
  // Functions that take a list by reference may change this pointer; the destructor frees whatever
  // list it points to at that moment.
  TLine* head = nullptr;
  LineHolder() = default;
  explicit LineHolder(TLine* l) : head(l) {}
  ~LineHolder() { FreeLineList(head); }
  // Two holders of the same list would free it twice, so copying is ruled out.
  LineHolder(const LineHolder&) = delete;
  LineHolder& operator=(const LineHolder&) = delete;
  TLine& operator*() const { return *head; }
  TLine* operator->() const { return head; }
};

// A straight line (curve type 4) through the points, regenerated.
TLine* Straight(std::initializer_list<TPointF> points, TLine** list = nullptr) {
  TLine* line = new TLine;
  // The curve type must be set before regeneration, since it decides how the points are rendered.
  line->SetCurveType(4);
  line->vertices = Vertices(points);
  Regenerate(*line);
  // With a list, the line belongs to that list and the caller must not hold it separately. Without
  // one, the caller owns the result.
  if (list != nullptr) AppendLine(*list, line);
  return line;
}

std::vector<TPointF> Pts(const std::vector<TVertex>& v) {
  std::vector<TPointF> out;
  for (const TVertex& x : v) out.push_back(x.Pt());
  return out;
}

// Neither NaN nor an infinity passes. An empty span does, so lines without points meet the check
// too.
bool AllFinite(std::span<const TPointF> points) {
  for (TPointF p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

void ExpectPt(TPointF got, TPointF want, float tol = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}

void ExpectPts(const std::vector<TPointF>& got, const std::vector<TPointF>& want, float tol = 1e-3f) {
  // A size mismatch leaves this helper before want can be indexed out of range. The calling test
  // itself goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectPt(got[i], want[i], tol);
  }
}

// ---------------------------------------------------------------------------------------

TEST(LineList, NewLineDefaultsAndRingNeighbours) {
  TLine* list = nullptr;
  TLine* a = NewLine(list, 0x123456);
  TLine* b = NewLine(list, 1);
  TLine* c = NewLine(list, 2);
  EXPECT_EQ(a->flags, 0x12020u);
  // A line made through the list function carries the bit 0x10000 on top of the flags of a
  // default-built one, 0x2020.
  EXPECT_EQ(a->colour, 0x123456u);
  EXPECT_EQ(TLine().flags, 0x2020u);
  EXPECT_EQ(TLine().colour, 0x8000u);
  EXPECT_EQ(list, a);
  EXPECT_EQ(a->next, b);

  // The list itself ends in null; the ring is only a way of walking it. The line before the head
  // is found at the tail, and the line after the tail is the head.
  EXPECT_EQ(PrevLineInLoop(list, a), c);
  EXPECT_EQ(PrevLineInLoop(list, c), b);
  EXPECT_EQ(NextLineInLoop(c, list), a);
  EXPECT_EQ(NextLineInLoop(a, list), b);

  // Unlinking clears b's own link as well, so b can be deleted afterwards without reaching c,
  // which is still in the list.
  UnlinkLine(list, b);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(DeleteLine(b), nullptr);
  RemoveLine(a, list);
  EXPECT_EQ(list, c);
  // This line lives on the stack, so removing it must not free it just because it was passed in:
  // only a member of the list may be deleted.
  TLine stranger;
  RemoveLine(&stranger, list);  // not in the list: left alone
  EXPECT_EQ(list, c);
  FreeLineList(list);
  EXPECT_EQ(list, nullptr);
}

TEST(LineList, LineRefsReportFormerTail) {
  TLineRef* refs = nullptr;
  TLineRef* first = NewLineRef(refs);
  EXPECT_EQ(first->line, nullptr);
  TLineRef* node = new TLineRef;
  // The return value is the node that was last before the append, not the new one. It is null when
  // the list was empty, as with lone below.
  EXPECT_EQ(AppendLineRef(refs, node), first);
  TLineRef* lone = nullptr;
  TLineRef* other = new TLineRef;
  EXPECT_EQ(AppendLineRef(lone, other), nullptr);
  EXPECT_EQ(ListLength(refs), 2u);
  FreeLineRefList(refs);
  FreeLineRefList(lone);
}

// ---------------------------------------------------------------------------------------

TEST(LineRegenerate, StraightLineSimplifiedAndOffsetToTheRight) {
  SmootherScope smooth;
  LineHolder line(Straight({{0, 0}, {500, 0}, {1000, 0}}));
  // The middle point lies on the straight run between its neighbours, so simplification drops it
  // from the rendering.
  ExpectPts(line->points, {{0, 0}, {1000, 0}});
  // Regeneration leaves the line's curve type behind in the shared smoother, which later users of
  // the smoother will see.
  EXPECT_EQ(smooth.get().curveType, 4);

  // A zero distance gives an empty offset rather than a copy of the points. Going back to zero
  // must also clear an offset built earlier, as the end of this test shows.
  RebuildOffset(*line);
  EXPECT_TRUE(line->offset.empty());
  line->offsetDist = 100;
  RebuildOffset(*line);
  // A positive distance lies right of the direction (y up).
  ExpectPts(line->offset, {{0, -100}, {1000, -100}});
  line->offsetDist = 0;
  RebuildOffset(*line);
  EXPECT_TRUE(line->offset.empty());
}

TEST(LineRegenerate, SelfSymmetricLineIsMirroredFirst) {
  SmootherScope smooth;
  LineHolder line(new TLine);
  line->SetCurveType(4);
  line->flags |= kLineSelfSymmetric;
  // The chord runs from (0, 0) to (1000, 0), so the mirror is x = 500. The first half is kept,
  // (300, 200) gives (700, 200), and (600, 100) is replaced. The control points themselves are
  // rewritten, not just the rendering.
  line->vertices = Vertices({{0, 0}, {300, 200}, {600, 100}, {1000, 0}});
  Regenerate(*line);
  ExpectPts(Pts(line->vertices), {{0, 0}, {300, 200}, {700, 200}, {1000, 0}});
  ExpectPts(line->points, {{0, 0}, {300, 200}, {700, 200}, {1000, 0}});
}

TEST(LineRegenerate, CrossMark) {
  SmootherScope smooth;
  LineHolder mark(MakeCrossMark({50, 70}));
  ASSERT_EQ(ListLength(mark.head), 2u);
  const TLine* h = mark.head;
  const TLine* v = h->next;
  for (const TLine* l : {h, v}) {
    EXPECT_TRUE(l->flags & kLineAuxiliary);
    EXPECT_EQ(l->CurveType(), 4u);
    EXPECT_EQ(l->vertices.size(), 2u);
  }
  // Both arms reach 300 from the centre: 50 - 300 = -250 and 50 + 300 = 350 across, 70 - 300 =
  // -230 and 70 + 300 = 370 up.
  ExpectPts(h->points, {{-250, 70}, {350, 70}});
  ExpectPts(v->points, {{50, -230}, {50, 370}});
}

// ---------------------------------------------------------------------------------------

TEST(LineCopy, AttributeCopiesTakeWhatTheyName) {
  SmootherScope smooth;
  TBasePoint base, other;
  LineHolder src(Straight({{0, 0}, {100, 0}}));
  src->flags |= 0x5u | kFlagSelected;
  src->reserved = {7, 8};
  src->colour = 0xABCDEF;
  src->offsetDist = 25;
  src->startExt = 3;
  src->endExt = 4;
  // Lines refer to their base point without owning it. Here it is on the stack and shared with a
  // copy, so freeing a line must leave it alone.
  src->basePoint = &base;
  TLine dummy;
  src->symAxis = &dummy;
  src->graded = &dummy;

  // An attribute copy leaves out all geometry and the links to other lines. Symmetry axis and
  // graded copies belong to the source, and a second line pointing at them would be tied to lines
  // that were not made for it.
  LineHolder attrs(CloneAttributes(*src));
  EXPECT_EQ(attrs->flags, src->flags);
  EXPECT_EQ(attrs->reserved, src->reserved);
  EXPECT_EQ(attrs->colour, src->colour);
  EXPECT_EQ(attrs->offsetDist, 25);
  EXPECT_EQ(attrs->startExt, 3);
  EXPECT_EQ(attrs->endExt, 4);
  EXPECT_EQ(attrs->basePoint, &base);
  EXPECT_TRUE(attrs->vertices.empty() && attrs->points.empty());
  EXPECT_EQ(attrs->symAxis, nullptr);
  EXPECT_EQ(attrs->graded, nullptr);

  // The control points are copied but not the rendering, so a clone has to be regenerated before
  // its points can be used.
  LineHolder clone(Clone(*src));
  EXPECT_EQ(clone->vertices, src->vertices);
  EXPECT_TRUE(clone->points.empty());

  // A copy for grading starts at width 1 with no seam distance and no base point. The remaining
  // flag bits and the end extension carry over.
  LineHolder forGrading(CloneForGrading(*src));
  EXPECT_EQ(forGrading->Width(), 1u);
  EXPECT_EQ(forGrading->flags & ~kLineWidthMask, src->flags & ~kLineWidthMask);
  EXPECT_EQ(forGrading->offsetDist, 0);
  EXPECT_EQ(forGrading->basePoint, nullptr);
  EXPECT_EQ(forGrading->endExt, 4);

  // The dummy is declared after the holder and so is destroyed before it. Clearing both links
  // keeps the source from pointing at a dead object when it is freed.
  src->symAxis = nullptr;
  src->graded = nullptr;
  // The list becomes source, auxiliary clone, plain clone. Three lines go in and two come out,
  // because the auxiliary one is not copied to the new base.
  TLine* aux = Clone(*src);
  aux->flags |= kLineAuxiliary;
  src->next = aux;
  AppendLine(src.head, Clone(*src.head));
  LineHolder based(CopyLinesToBase(src.head, &other));
  ASSERT_EQ(ListLength(based.head), 2u);
  // The copies keep the seam width, the reserved words and both extensions.
  for (TLine* l = based.head; l != nullptr; l = l->next) {
    EXPECT_EQ(l->basePoint, &other);
    EXPECT_EQ(l->offsetDist, 25);
    EXPECT_EQ(l->reserved, src->reserved);
    EXPECT_EQ(l->startExt, 3);
    EXPECT_EQ(l->endExt, 4);
    EXPECT_EQ(l->points.size(), 2u);  // regenerated
    EXPECT_FALSE(l->offset.empty());
  }
}

TEST(LineGraded, CopiesMoveFreePointsPerSize) {
  TBasePoint base;
  // Size k shifts x by 10 * (k + 1), so the three copies move by 10, 20 and 30 and a mixed-up size
  // shows at once.
  auto grade = [&base](TBasePoint& b, int size, TPointF& p) {
    EXPECT_EQ(&b, &base);
    p.x += 10.0f * static_cast<float>(size + 1);
  };
  LineHolder line(new TLine);
  line->vertices = Vertices({{0, 0}, {100, 0}, {200, 0}});
  // A held vertex is not passed through the grading rule: it stays at x = 100 in each copy while
  // both ends move.
  line->vertices[1].flags = kVertexHeldShared;
  EXPECT_EQ(MakeGraded(*line, 3, grade), nullptr);  // no base point

  line->basePoint = &base;
  // A size count of zero yields no list at all, even with a base point present.
  EXPECT_EQ(MakeGraded(*line, 0, grade), nullptr);
  LineHolder copies(MakeGraded(*line, 3, grade));
  ASSERT_EQ(ListLength(copies.head), 3u);
  int i = 0;
  for (TLine* c = copies.head; c != nullptr; c = c->next, ++i) {
    SCOPED_TRACE(i);
    // The copies are chained twice, through next for list ownership and through graded for the
    // walk by size. Both chains have the same order and end in null at the last copy.
    EXPECT_EQ(c->graded, c->next);
    EXPECT_TRUE(c->flags & kLineGradedCopy);
    EXPECT_EQ(c->Width(), 1u);
    float dx = 10.0f * static_cast<float>(i + 1);
    EXPECT_EQ(c->vertices[0].x, dx);
    EXPECT_EQ(c->vertices[1].x, 100);  // held
    EXPECT_EQ(c->vertices[2].x, 200 + dx);
  }
}

TEST(LineGraded, TakeCopyAndShowSizes) {
  SmootherScope smooth;
  LineHolder line(Straight({{0, 0}, {100, 0}}));
  LineHolder copies;
  TLine* tail = nullptr;
  for (int k = 0; k < 3; ++k) {
    TLine* c = Straight({{0, static_cast<float>(k + 1)}, {100, static_cast<float>(k + 1)}});
    // Both links are set together to match the chain that grading produces. The heights 1, 2 and 3
    // tell the copies apart.
    if (tail == nullptr) copies.head = c;
    else tail->next = tail->graded = c;
    tail = c;
  }
  // The line only refers to the copies; the other holder owns them and frees them first. Freeing
  // the line must therefore not follow this link.
  line->graded = copies.head;

  // Valid indices are 0 to 2 for three copies. Outside that range the call reports false and the
  // line keeps its own points.
  EXPECT_FALSE(TakeGradedCopy(3, *line));
  EXPECT_FALSE(TakeGradedCopy(-1, *line));
  ExpectPts(line->points, {{0, 0}, {100, 0}});
  // Index 1 is the second copy, the one at y = 2. Its points replace both the rendering and the
  // offset of the line.
  EXPECT_TRUE(TakeGradedCopy(1, *line));
  ExpectPts(line->points, {{0, 2}, {100, 2}});
  ExpectPts(line->offset, {{0, 2}, {100, 2}});

  struct Row {
    int code;
    bool line, c0, c1, c2;  // shown
  };
  // Code -1 shows the line itself, -2 all copies, -3 nothing, and a code from 0 up just that copy.
  // Code 7 names no copy, so everything is hidden. The rows run on the same lines, so each call
  // must clear hidden flags as well as set them.
  const Row rows[] = {
      {-1, true, false, false, false},
      {-2, false, true, true, true},
      {-3, false, false, false, false},
      {1, false, false, true, false},
      {7, false, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    ShowGradedSize(*line, r.code);
    auto shown = [](const TLine* l) { return (l->flags & kFlagHidden) == 0; };
    EXPECT_EQ(shown(line.head), r.line);
    EXPECT_EQ(shown(copies.head), r.c0);
    EXPECT_EQ(shown(copies->next), r.c1);
    EXPECT_EQ(shown(copies->next->next), r.c2);
  }
}

// ---------------------------------------------------------------------------------------

TEST(LineTransform, MoveMirrorScale) {
  RotationSaver keep;
  TLine line;
  line.vertices = Vertices({{100, 0}, {200, 50}});
  line.vertices[1].flags = kVertexCorner;
  Move({10, 20}, line);
  ExpectPts(Pts(line.vertices), {{110, 20}, {210, 70}});

  // The mirror is given by two points on it. About this diagonal the coordinates swap, so (110,
  // 20) becomes (20, 110), and the vertex flags stay as they were.
  MirrorAboutLine({0, 0}, line, {100, 100});  // the diagonal y = x
  ExpectPts(Pts(line.vertices), {{20, 110}, {70, 210}});
  EXPECT_EQ(line.vertices[1].flags, kVertexCorner);

  line.vertices = Vertices({{100, 0}, {0, 100}});
  ScaleAboutBase({0, 0}, line, 0, {2, 3});
  ExpectPts(Pts(line.vertices), {{200, 0}, {0, 300}});
  // In a frame turned a quarter, its x factor acts along world y.
  line.vertices = Vertices({{100, 0}, {0, 100}});
  // World x is then the frame's y direction: (100, 0) is scaled by 3 and (0, 100) by 2. The
  // tolerance is wider because the points pass through a rotation by a rounded angle.
  ScaleAboutBase({0, 0}, line, kPi / 2, {2, 3});
  ExpectPts(Pts(line.vertices), {{300, 0}, {0, 200}}, 1e-2f);
}

TEST(LineTransform, OffsetReplacesControlPointsKeepingTheCorners) {
  SmootherScope smooth;
  LineHolder line(Straight({{0, 0}, {1000, 0}}));
  line->vertices[1].flags = kVertexCorner | 7;
  EXPECT_TRUE(Offset(*line, 50));
  ExpectPts(Pts(line->vertices), {{0, -50}, {1000, -50}});
  // Sample bits are masked out before comparing, because regeneration may rewrite them. The corner
  // bit must survive the replacement of the control points.
  EXPECT_EQ(line->vertices[1].flags & ~kVertexSampleMask, kVertexCorner);
  ExpectPts(line->points, {{0, -50}, {1000, -50}});

  // A closed line that the inset would consume is refused and kept.
  LineHolder square(Straight({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}));
  const std::vector<TPointF> before = Pts(square->vertices);
  EXPECT_FALSE(Offset(*square, -600));
  ExpectPts(Pts(square->vertices), before);
  EXPECT_TRUE(Offset(*square, -400));
  ExpectPts(Pts(square->vertices), {{400, 400}, {600, 400}, {600, 600}, {400, 600}, {400, 400}});
}

TEST(LineTransform, StretchEnds) {
  SmootherScope smooth;
  struct Row {
    const char* name;
    std::vector<TPointF> rendered;
    bool outward;
    bool result;
    TPointF first, last;
  };
  // Each end moves by 100 along its rendered end segment. The direction comes from points while
  // the result goes into the vertices, which is why the control points start at unrelated places.
  // A line of 80 is too short to shrink, and coincident points give no direction; both return
  // false and change nothing.
  const Row rows[] = {
      {"outward", {{0, 0}, {1000, 0}}, true, true, {-100, 0}, {1100, 0}},
      {"inward", {{0, 0}, {1000, 0}}, false, true, {100, 0}, {900, 0}},
      {"inward on 80: left", {{0, 0}, {80, 0}}, false, false, {5, 5}, {6, 6}},
      {"null end segments", {{3, 3}, {3, 3}}, true, false, {5, 5}, {6, 6}},
      {"one point", {{3, 3}}, true, false, {5, 5}, {6, 6}},
      {"no points", {}, true, false, {5, 5}, {6, 6}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TLine line;
    line.vertices = Vertices({{5, 5}, {6, 6}});
    line.points = r.rendered;
    EXPECT_EQ(StretchEnds(r.outward, line), r.result);
    ExpectPt(line.vertices.front().Pt(), r.first);
    ExpectPt(line.vertices.back().Pt(), r.last);
  }
}

// ---------------------------------------------------------------------------------------

TEST(LineEdit, InsertDeleteAndChangedBit) {
  TLine line;
  line.vertices = Vertices({{0, 0}, {100, 0}});
  // An index outside the array is ignored and must not mark the line as changed, or callers would
  // redo work for nothing.
  DeleteVertex(line, 5);
  EXPECT_FALSE(line.flags & kLineChanged);
  // The new vertex takes index 1 and pushes the former one behind it.
  InsertVertexAt(1, line, {50, 5});
  EXPECT_TRUE(line.flags & kLineChanged);
  ExpectPts(Pts(line.vertices), {{0, 0}, {50, 5}, {100, 0}});
  DeleteVertex(line, 0);
  ExpectPts(Pts(line.vertices), {{50, 5}, {100, 0}});
}

TEST(LineEdit, AddVertexByMode) {
  // A straight run except around index 3, where the neighbouring segments meet at (300, 0).
  const std::vector<TVertex> base =
      Vertices({{0, 0}, {100, 0}, {200, 0}, {300, 100}, {400, 0}, {500, 0}});
  struct Row {
    const char* name;
    int mode, index;
    bool inserted;
  };
  // The index names the segment that ends at that vertex, so 0 and 6 have none in a line of six
  // points. Next to either end a neighbouring segment is missing, yet modes 1 and 2 still insert a
  // finite point there.
  const Row rows[] = {
      {"index 0 has no segment", 0, 0, false}, {"past the end", 1, 6, false},
      {"midpoint", 0, 3, true},                {"meeting point", 1, 3, true},
      {"mode 1 at the start", 1, 1, true},     {"mode 1 at the end", 1, 5, true},
      {"four-point at 1", 2, 1, true},         {"four-point at the end", 2, 5, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TLine line;
    line.vertices = base;
    AddVertex(r.mode, r.index, line);
    EXPECT_EQ(line.vertices.size(), base.size() + (r.inserted ? 1 : 0));
    EXPECT_EQ((line.flags & kLineChanged) != 0, r.inserted);
    EXPECT_TRUE(AllFinite(Pts(line.vertices)));
  }
  TLine line;
  line.vertices = base;
  AddVertex(0, 3, line);
  // Mode 0 halves the segment from (200, 0) to (300, 100).
  ExpectPt(line.vertices[3].Pt(), {250, 50});
  line.vertices = base;
  // The lines through segments (1, 2) and (3, 4), y = 0 and y = 400 - x, meet at (400, 0).
  AddVertex(1, 3, line);
  ExpectPt(line.vertices[3].Pt(), {400, 0});
  // At the ends the four-point rule uses a linear phantom: on a straight run, the midpoint.
  line.vertices = base;
  AddVertex(2, 1, line);
  EXPECT_NEAR(line.vertices[1].y, 0, 10);
  EXPECT_GT(line.vertices[1].x, 0);
  EXPECT_LT(line.vertices[1].x, 100);
}

TEST(LineEdit, JoinVertices) {
  const std::vector<TVertex> more = Vertices({{110, 10}, {200, 0}, {300, 0}});
  TLine line;
  line.vertices = Vertices({{0, 0}, {100, 0}});
  // The two touching ends merge into their midpoint: (100, 0) and (110, 10) become (105, 5), so 2
  // + 3 points give 4. With false the other points go in front, and their last point merges with
  // this line's first.
  JoinVertices(more, line, true);
  ExpectPts(Pts(line.vertices), {{0, 0}, {105, 5}, {200, 0}, {300, 0}});
  EXPECT_TRUE(line.flags & kLineChanged);

  TLine front;
  front.vertices = Vertices({{310, 10}, {400, 0}});
  JoinVertices(more, front, false);
  ExpectPts(Pts(front.vertices), {{110, 10}, {200, 0}, {305, 5}, {400, 0}});

  TLine empty;
  // Joining nothing to nothing has no end to merge and leaves the line unmarked.
  JoinVertices({}, empty, true);
  EXPECT_TRUE(empty.vertices.empty());
  EXPECT_FALSE(empty.flags & kLineChanged);
}

TEST(LineEdit, SplitAt) {
  SmootherScope smooth;
  // Five points can be split at 1, 2 or 3. At 0 or 4 one half would be a single point, so the call
  // returns null and the line stays as it was.
  for (int bad : {-1, 0, 4, 9}) {
    SCOPED_TRACE(bad);
    LineHolder line(Straight({{0, 0}, {100, 0}, {200, 50}, {300, 0}, {400, 0}}));
    EXPECT_EQ(SplitAt(bad, *line), nullptr);
    EXPECT_EQ(line->vertices.size(), 5u);
    EXPECT_EQ(line->next, nullptr);
    EXPECT_FALSE(line->flags & kLineChanged);
  }
  LineHolder line(Straight({{0, 0}, {100, 0}, {200, 50}, {300, 0}, {400, 0}}));
  TLine after;
  line->next = &after;
  // A seam distance is needed here so that the offset of the second half can show it was rebuilt.
  line->offsetDist = 10;
  TLine* second = SplitAt(2, *line);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(line->next, second);
  EXPECT_EQ(second->next, &after);
  // The split vertex ends the first half and starts the second, so the halves still touch and hold
  // six points from five.
  ExpectPts(Pts(line->vertices), {{0, 0}, {100, 0}, {200, 50}});
  ExpectPts(Pts(second->vertices), {{200, 50}, {300, 0}, {400, 0}});
  // The first half is left marked for its caller to regenerate. The new half is rendered at once
  // and so carries no mark.
  EXPECT_TRUE(line->flags & kLineChanged);
  EXPECT_FALSE(second->flags & kLineChanged);
  EXPECT_EQ(second->points.size(), 3u);  // regenerated
  EXPECT_FALSE(second->offset.empty());
  // The line behind is on the stack, so it must leave the chain before the holder frees the list.
  second->next = nullptr;

  // A line already marked changed is left for the caller.
  second->flags |= kLineChanged;
  // This time the line being split is already marked, so the new half is not rendered: its points
  // stay empty until the caller regenerates it.
  TLine* third = SplitAt(1, *second);
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(third->points.empty());
}

TEST(LineEdit, SplitAtCornersMakesConsecutiveLines) {
  SmootherScope smooth;
  LineHolder line(Straight({{0, 0}, {100, 0}, {200, 100}, {300, 0}, {400, 100}, {500, 0}}));
  line->vertices[0].flags = kVertexCorner;  // ends never split
  line->vertices[2].flags = kVertexCorner;
  line->vertices[4].flags = kVertexCorner;
  // Corners at 2 and 4 give three lines. Each new line begins with a corner vertex, which counts
  // as an end there, so it does not cause another split.
  SplitAtCorners(*line);
  ASSERT_EQ(ListLength(line.head), 3u);
  ExpectPts(Pts(line->vertices), {{0, 0}, {100, 0}, {200, 100}});
  ExpectPts(Pts(line->next->vertices), {{200, 100}, {300, 0}, {400, 100}});
  ExpectPts(Pts(line->next->next->vertices), {{400, 100}, {500, 0}});
  for (TLine* l = line.head; l != nullptr; l = l->next) EXPECT_FALSE(l->points.empty());
}

TEST(LineEdit, ResampleRange) {
  TLine line;
  for (int i = 0; i < 10; ++i) line.vertices.push_back(MakeVertex({i * 100.0f, (i % 2) * 3.0f}));
  line.vertices[9].flags = kVertexCorner;
  // The indices may come in either order and are written back to match the shortened line. The
  // amount picks the method: 0 keeps the two ends of the range, a positive one simplifies, a
  // negative one reduces to midpoints.
  int first = 9, last = 0;
  ResampleRange(line, first, last, 0);
  ExpectPts(Pts(line.vertices), {{0, 0}, {900, 3}});
  EXPECT_EQ(line.vertices[1].flags, kVertexCorner);  // the range's last point is kept
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);

  // Closed: the range ends one point earlier, so the closing point stays.
  TLine closed;
  closed.vertices = Vertices({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  // Equal indices stand for the whole line, 0 to 4 here. The closing point is then held out, so
  // the range is 0 to 3 and its ends are (0, 0) and (0, 100).
  first = last = 0;
  ResampleRange(closed, first, last, 0);
  ExpectPts(Pts(closed.vertices), {{0, 0}, {0, 100}, {0, 0}});

  // Simplified with tolerance 5n: zigzag of 3 survives n = 1 (tolerance 5) as two ends.
  TLine zig;
  for (int i = 0; i < 6; ++i) zig.vertices.push_back(MakeVertex({i * 100.0f, (i % 2) * 3.0f}));
  first = 0, last = 5;
  ResampleRange(zig, first, last, 1);
  EXPECT_EQ(zig.vertices.size(), 2u);
  EXPECT_EQ(last, 1);

  // Reduced to midpoints: a range too short to reduce is left.
  TLine two;
  two.vertices = Vertices({{0, 0}, {100, 0}});
  first = 0, last = 1;
  ResampleRange(two, first, last, -1);
  EXPECT_EQ(two.vertices.size(), 2u);
}

TEST(LineEdit, MakeCorner) {
  TLine line;
  line.vertices = Vertices({{0, 0}, {100, 0}, {300, 100}, {300, 200}});
  int last = 3;
  // The end segments lie on y = 0 and x = 300. They meet at (300, 0), which takes the place of
  // both inner points, so the last index drops from 3 to 2.
  EXPECT_TRUE(MakeCorner(line, 0, last));
  ExpectPts(Pts(line.vertices), {{0, 0}, {300, 0}, {300, 200}});
  EXPECT_EQ(last, 2);

  // Longer range: A from mid(0,1) to mid(1,2), B from mid(4,5) to mid(3,4).
  line.vertices = Vertices({{0, 0}, {100, 0}, {200, 0}, {290, 50}, {300, 200}, {300, 300}});
  last = 5;
  // A runs along y = 0 from (50, 0) to (150, 0). B runs from (300, 250) to (295, 125), losing 5 in
  // x for 125 in y, so at y = 0 it is at x = 290. Both inner midpoints and this corner replace the
  // four inner points.
  EXPECT_TRUE(MakeCorner(line, 0, last));
  EXPECT_EQ(last, 4);
  ASSERT_EQ(line.vertices.size(), 5u);
  ExpectPt(line.vertices[1].Pt(), {150, 0});
  ExpectPt(line.vertices[2].Pt(), {290, 0});
  ExpectPt(line.vertices[3].Pt(), {295, 125});

  line.vertices = Vertices({{0, 0}, {100, 0}, {200, 50}, {300, 50}});
  last = 3;
  // The end segments run along y = 0 and y = 50 and never meet. The line is left whole, as it is
  // for the three-point range below.
  EXPECT_FALSE(MakeCorner(line, 0, last));  // parallel ends
  last = 2;
  EXPECT_FALSE(MakeCorner(line, 0, last));  // too short
  EXPECT_EQ(line.vertices.size(), 4u);
}

TEST(LineEdit, EditRangeModes) {
  TLine line;
  for (int i = 0; i < 10; ++i) line.vertices.push_back(MakeVertex({i * 100.0f, 0}));
  // The arguments are amount, mode, one range index, the line and the other index. Mode 5 edits
  // nothing here even though the range is valid.
  EXPECT_FALSE(EditRange(0, 5, 0, line, 9));
  EXPECT_FALSE(EditRange(0, 1, 0, line, 10));  // outside the array
  EXPECT_FALSE(line.flags & kLineChanged);
  EXPECT_FALSE(EditRange(0, 2, 3, line, 4));  // no inner point to fair
  // The indices 8 and 0 are put in order first. The range then has 8 segments, each gaining one
  // point: 10 + 8 = 18.
  EXPECT_TRUE(EditRange(1, 3, 8, line, 0));   // subdivided once
  EXPECT_EQ(line.vertices.size(), 18u);
  EXPECT_TRUE(line.flags & kLineChanged);
  EXPECT_TRUE(EditRange(0, 1, 0, line, 0));  // amount 0 on the whole line
  EXPECT_EQ(line.vertices.size(), 2u);
}

// A straight run along x with a spike up at index 6.
std::vector<TVertex> Spiked(int tip, int count = 13) {
  std::vector<TVertex> v;
  for (int i = 0; i < count; ++i) {
    // The neighbours of the tip are raised slightly, so the spike has a foot of 30 on each side
    // and a height of 300.
    float y = i == tip ? 300.0f : (i == tip - 1 || i == tip + 1 ? 30.0f : 0.0f);
    v.push_back(MakeVertex({i * 100.0f, y}));
  }
  return v;
}

TEST(LineEdit, CutOutNotchAndMarkCorner) {
  TLine line;
  line.vertices = Spiked(6);
  TPointF tip;
  // The index only has to be near the spike: starting from 5, the tip is found at 6. Its position
  // is reported before the points around it are dropped.
  EXPECT_TRUE(CutOutNotch(5, tip, line));
  ExpectPt(tip, {600, 300});
  EXPECT_LT(line.vertices.size(), 13u);
  for (const TVertex& v : line.vertices) EXPECT_LT(v.y, 300);
  // Cutting does not set the changed bit, so a caller that relies on it has to mark the line
  // itself.
  EXPECT_FALSE(line.flags & kLineChanged);

  line.vertices = Spiked(2);
  // The spike needs enough points on both sides. This close to the start the cut is refused and no
  // vertex is lost.
  EXPECT_FALSE(CutOutNotch(2, tip, line));  // two points from the start
  EXPECT_EQ(line.vertices.size(), 13u);

  line.vertices = Spiked(6);
  // An old corner near the index is cleared so that just the tip at 6 remains marked there. The
  // corner at 12 is too far away to be touched.
  line.vertices[4].flags = kVertexCorner;
  line.vertices[12].flags = kVertexCorner;  // outside the window: kept
  EXPECT_TRUE(MarkCornerNear(5, line));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(line.vertices[i].IsCorner(), i == 6) << i;
  EXPECT_TRUE(line.vertices[12].IsCorner());

  // Four points, and likewise none at all, are too few for the search and give false.
  line.vertices = Vertices({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
  EXPECT_FALSE(MarkCornerNear(1, line));
  TLine empty;
  EXPECT_FALSE(MarkCornerNear(0, empty));
  EXPECT_FALSE(CutOutNotch(0, tip, empty));
}

TEST(LineEdit, TidyRunsOnce) {
  SmootherScope smooth;
  TLine shortLine;
  shortLine.vertices = Vertices({{0, 0}, {100, 0}});
  EXPECT_FALSE(Tidy(shortLine));

  // A closed square traced at 3 mm steps.
  TLine line;
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < 10; ++i) {
      const float t = static_cast<float>(i) * 300;
      // The array holds the matching point on each of the four sides, and side picks one. Since t
      // stops at 2700, no side repeats the corner where the next begins; the closing point is
      // added after the loop.
      const TPointF p[4] = {{t, 0}, {3000, t}, {3000 - t, 3000}, {0, 3000 - t}};
      line.vertices.push_back(MakeVertex(p[side]));
    }
  line.vertices.push_back(line.vertices.front());
  EXPECT_TRUE(Tidy(line));
  EXPECT_TRUE(line.flags & kLineTidied);
  // Tidying may move or drop points but must keep the line closed, so first and last have to stay
  // equal.
  EXPECT_EQ(line.vertices.back().Pt(), line.vertices.front().Pt());
  EXPECT_GE(line.vertices.size(), 3u);
  EXPECT_FALSE(line.points.empty());
  EXPECT_TRUE(AllFinite(Pts(line.vertices)));
  // The tidied flag set by the first call makes the second one refuse, so a line is not worn down
  // by repeated calls.
  EXPECT_FALSE(Tidy(line));
}

TEST(LineEdit, RefineLongSegmentsEvensOutLengths) {
  TLine line;
  // A segment of 2000 sits between segments of 100. It is divided until neighbouring lengths
  // differ by no more than 500; the extra 1 in the check allows for rounding.
  line.vertices = Vertices({{0, 0}, {100, 0}, {200, 0}, {2200, 0}, {2300, 0}});
  RefineLongSegments(line);
  ASSERT_GT(line.vertices.size(), 5u);
  EXPECT_TRUE(AllFinite(Pts(line.vertices)));
  for (std::size_t i = 2; i < line.vertices.size(); ++i) {
    float prev = VertexDistance(line.vertices[i - 2], line.vertices[i - 1]);
    float cur = VertexDistance(line.vertices[i - 1], line.vertices[i]);
    EXPECT_LE(std::fabs(cur - prev), 500.0f + 1) << i;
  }
  // A wildly uneven line grows by at most 128 points.
  TLine wild;
  // Floats still hold whole numbers at this size, so 1e7 + 1 remains distinct from 1e7 and the
  // last segment is not empty.
  wild.vertices = Vertices({{0, 0}, {1, 0}, {1e7f, 0}, {1e7f + 1, 0}});
  RefineLongSegments(wild);
  EXPECT_LE(wild.vertices.size(), 4u + 128u);
  EXPECT_TRUE(AllFinite(Pts(wild.vertices)));
}

TEST(LineEdit, SimplifyToSettings) {
  SmootherScope smooth;
  TLine line;
  line.points = {{0, 0}, {500, 10}, {1000, 0}};
  // The setting works in steps of 100, and the middle point is just 10 off the chord, so it goes.
  // The source is the rendering; the vertices were empty before.
  smooth.get().deviation = 1;  // 100
  SimplifyToSettings(line);
  ExpectPts(Pts(line.vertices), {{0, 0}, {1000, 0}});
}

TEST(LineEdit, MakeSymmetric) {
  struct Row {
    const char* name;
    std::vector<TPointF> in, want;
  };
  // The mirror is the perpendicular bisector of the line between the end points. For the slanted
  // row (400, 400) maps to (600, 600) and replaces (700, 700). A closed line and a single point
  // have no such chord and stay unchanged.
  const Row rows[] = {
      {"hump", {{0, 0}, {300, 200}, {600, 100}, {1000, 0}}, {{0, 0}, {300, 200}, {700, 200}, {1000, 0}}},
      // The crossing falls on the chord's midpoint: the mirror is still the bisector.
      {"flat through the midpoint", {{0, 0}, {400, 0}, {700, 0}, {1000, 0}},
       {{0, 0}, {400, 0}, {600, 0}, {1000, 0}}},
      {"slanted flat", {{0, 0}, {400, 400}, {700, 700}, {1000, 1000}},
       {{0, 0}, {400, 400}, {600, 600}, {1000, 1000}}},
      {"never crosses", {{0, 0}, {100, 300}, {0, 500}, {0, 1000}}, {{0, 0}, {100, 300}, {0, 500}, {0, 1000}}},
      {"closed", {{0, 0}, {100, 300}, {0, 0}}, {{0, 0}, {100, 300}, {0, 0}}},
      {"one point", {{5, 5}}, {{5, 5}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TLine line;
    for (TPointF p : r.in) line.vertices.push_back(MakeVertex(p));
    MakeSymmetric(line);
    ExpectPts(Pts(line.vertices), r.want, 1e-2f);
  }
}

TEST(LineEdit, SetAttributesReportsVisibleChanges) {
  struct Row {
    const char* name;
    int width;
    uint32_t colour;
    int edge, style;
    bool fold, aux, changed;
  };
  // From width 2, colour 0x8000, no aux.
  const Row rows[] = {
      {"same", 2, 0x8000, 3, 1, true, false, false},
      {"width", 5, 0x8000, 0, 0, false, false, true},
      {"colour", 2, 0xFF, 0, 0, false, false, true},
      {"auxiliary", 2, 0x8000, 0, 0, false, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TLine line;
    line.flags |= kFlagSelected;
    EXPECT_EQ(SetAttributes(r.width, line, r.colour, r.edge, r.style, r.fold, r.aux), r.changed);
    EXPECT_EQ(line.Width(), static_cast<uint32_t>(r.width));
    EXPECT_EQ(line.OutputMode(), static_cast<uint32_t>(r.edge));
    EXPECT_EQ(line.Style(), static_cast<uint32_t>(r.style));
    EXPECT_EQ((line.flags & kLineFolds) != 0, r.fold);
    EXPECT_EQ((line.flags & kLineAuxiliary) != 0, r.aux);
    // The attributes share one flag word with the selection and the curve type, so writing them
    // must leave those bits alone.
    EXPECT_TRUE(line.flags & kFlagSelected);
    EXPECT_EQ(line.CurveType(), 2u);
  }
}

TEST(LineEdit, ReconnectNeighbours) {
  SmootherScope smooth;
  TLine* ring = nullptr;
  TLine* a = Straight({{0, 0}, {100, 0}}, &ring);
  TLine* b = Straight({{100, 0}, {100, 100}}, &ring);
  TLine* c = Straight({{100, 100}, {0, 0}}, &ring);
  LineHolder hold(ring);

  a->vertices.back() = MakeVertex({120, 10});
  // The caller moves the vertex first and passes the old position. The neighbour follows only if
  // it started there, and it is rendered again so its points match.
  ReconnectNext(ring, *a, {100, 0});
  ExpectPt(b->vertices.front().Pt(), {120, 10});
  ExpectPts(b->points, {{120, 10}, {100, 100}});

  a->vertices.front() = MakeVertex({-5, -5});
  ReconnectPrev(ring, *a, {0, 0});  // the head's previous line is the last
  ExpectPt(c->vertices.back().Pt(), {-5, -5});

  // After the last line comes the head, which now starts at (-5, -5). That is not the given old
  // position, so the two are taken as unconnected.
  ReconnectNext(ring, *c, {50, 50});  // the head does not start there: left
  ExpectPt(a->vertices.front().Pt(), {-5, -5});
}

// ---------------------------------------------------------------------------------------

TEST(LineQuery, IsRingOpen) {
  SmootherScope smooth;
  TLine* ring = nullptr;
  Straight({{0, 0}, {100, 0}}, &ring);
  TLine* b = Straight({{100, 0}, {100, 100}}, &ring);
  Straight({{100, 100}, {0, 0}}, &ring);
  LineHolder hold(ring);
  EXPECT_FALSE(IsRingOpen(nullptr));
  EXPECT_FALSE(IsRingOpen(ring));
  // Gaps are measured on the rendered points, hence the direct edit. A gap of 0.005 still counts
  // as closed and 0.02 does not. A line without points makes the ring open, while a null ring is
  // not open.
  b->points.front() = {100.005f, 0};
  EXPECT_FALSE(IsRingOpen(ring));
  b->points.front() = {100.02f, 0};
  EXPECT_TRUE(IsRingOpen(ring));
  b->points.clear();
  EXPECT_TRUE(IsRingOpen(ring));
}

TEST(LineQuery, VertexHitsRect) {
  TLine line;
  line.vertices = Vertices({{0, 0}, {100, 0}, {200, 0}});
  int index = -1;
  // With true, only vertices are tested; with false, a segment crossing the rectangle is a hit
  // too, even when both its ends lie outside.
  EXPECT_TRUE(VertexHitsRect(index, line, {90, -10, 110, 10}, true));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(VertexHitsRect(index, line, {200, 0, 210, 10}, true));  // edge included
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(VertexHitsRect(index, line, {140, -10, 160, 10}, true));
  EXPECT_TRUE(VertexHitsRect(index, line, {140, -10, 160, 10}, false));  // a segment passes
  EXPECT_FALSE(VertexHitsRect(index, line, {140, 10, 160, 20}, false));
}

TEST(LineQuery, InterpolateYAtX) {
  const std::vector<TPointF> pts = {{0, 0}, {100, 100}, {100, 300}, {200, 300}};
  struct Row {
    float x;
    bool ok;
    float y;
  };
  // The value is x on the way in and y on the way out. Outside 0 to 200 the call fails and leaves
  // x in place, so a caller must look at the result first.
  const Row rows[] = {{50, true, 50}, {0, true, 0}, {150, true, 300}, {-1, false, -1}, {201, false, 201}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.x);
    float v = r.x;
    EXPECT_EQ(InterpolateYAtX(pts, v), r.ok);
    EXPECT_FLOAT_EQ(v, r.y);
  }
  float v = 100;
  const std::vector<TPointF> vertical = {{100, 0}, {100, 300}};
  // On a vertical run x fits a whole range of y, and the middle is taken: (0 + 300) / 2 = 150.
  EXPECT_TRUE(InterpolateYAtX(vertical, v));
  EXPECT_FLOAT_EQ(v, 150);
}

TEST(LineQuery, SameShapePolylines) {
  RotationSaver keep;
  const std::vector<TPointF> a = {{0, 0}, {250, 100}, {500, 120}, {750, 100}, {1000, 0}};
  // The same shape run backwards, turned a quarter and moved.
  std::vector<TPointF> b;
  // A quarter turn maps (x, y) to (-y, x), and the move adds (5000, 300). Reading from the back
  // also swaps start and end, so the comparison must not depend on direction.
  for (auto it = a.rbegin(); it != a.rend(); ++it) b.push_back({5000 - it->y, 300 + it->x});
  EXPECT_TRUE(SameShapePolylines(a, b));
  std::vector<TPointF> taller = b;
  // Subtracting the full difference puts x at 5000 for each point, which leaves a straight line of
  // the same length between its ends.
  for (TPointF& p : taller) p.x -= (p.x - 5000) * 1.0f;  // flattened: hump gone
  EXPECT_FALSE(SameShapePolylines(a, taller));
  const std::vector<TPointF> longer = {{0, 0}, {1200, 0}};
  EXPECT_FALSE(SameShapePolylines(a, longer));
  const std::vector<TPointF> one = {{0, 0}};
  EXPECT_FALSE(SameShapePolylines(a, one));
}

TEST(LineCrossing, FindTwoAndTrim) {
  TLine* list = nullptr;
  TLine* left = Straight({{200, -100}, {200, 100}}, &list);
  TLine* walked = Straight({{0, 0}, {100, 0}, {300, 0}, {400, 0}, {600, 0}}, &list);
  TLine* right = Straight({{500, -100}, {500, 100}}, &list);
  LineHolder hold(list);

  std::array<TLineCross, 2> pair;
  // The walked line meets the left one at x = 200 and the right one at x = 500. It is itself in
  // the list and must not be counted as crossing itself.
  EXPECT_EQ(FindTwoCrossings(list, pair, walked), 2);
  EXPECT_EQ(pair[0].line, left);
  EXPECT_EQ(pair[0].j, 1);
  EXPECT_EQ(pair[0].i, 2);
  ExpectPt({pair[0].x, pair[0].y}, {200, 0});
  EXPECT_EQ(pair[1].line, right);
  EXPECT_EQ(pair[1].i, 4);
  ExpectPt({pair[1].x, pair[1].y}, {500, 0});

  // What lies before the first crossing and behind the second is dropped, and the crossings become
  // the new ends: 0, 100 and 600 go, 300 and 400 stay.
  TrimBetweenCrossings(pair);
  ExpectPts(Pts(walked->vertices), {{200, 0}, {300, 0}, {400, 0}, {500, 0}});
  EXPECT_EQ(pair[0].i, 0);
  EXPECT_EQ(pair[1].i, 0);

  // A crossing on a vertex of the walked line: that vertex becomes the crossing.
  walked->vertices = Vertices({{0, 0}, {200, 0}, {500, 0}, {600, 0}});
  EXPECT_EQ(FindTwoCrossings(list, pair, walked), 2);
  TrimBetweenCrossings(pair);
  // The crossings fall on existing vertices and must not be added beside them, or the line would
  // start and end with segments of zero length.
  ExpectPts(Pts(walked->vertices), {{200, 0}, {500, 0}});

  TLine* alone = nullptr;
  TLine* other = Straight({{0, 0}, {600, 0}}, &alone);
  Straight({{200, -100}, {200, 100}}, &alone);
  LineHolder hold2(alone);
  EXPECT_EQ(FindTwoCrossings(alone, pair, other), 1);
  std::vector<TPointF> before = Pts(other->vertices);
  // Trimming sees just the pair, not the count returned above, so the pair itself must show that
  // the second crossing is missing.
  TrimBetweenCrossings(pair);  // only one found: nothing to trim
  ExpectPts(Pts(other->vertices), before);
}

TEST(LineRing, CloseRingJoinsLinesAtTheirCrossings) {
  SmootherScope smooth;
  // A square whose sides stop short of the corners and one that overshoots.
  TLine* ring = nullptr;
  Straight({{10, 0}, {990, 0}}, &ring);
  Straight({{1000, 10}, {1000, 1050}}, &ring);
  Straight({{990, 1000}, {10, 1000}}, &ring);
  Straight({{0, 990}, {0, 10}}, &ring);
  LineHolder hold(ring);
  ASSERT_TRUE(IsRingOpen(ring));
  // Side ends are lengthened until they can meet, then cut at the crossing. The first side goes
  // from 10 to 0 and from 990 to 1000, while the second loses its extra 50. The last side is
  // joined to the first.
  CloseRing(ring);
  EXPECT_FALSE(IsRingOpen(ring));
  const std::vector<std::vector<TPointF>> want = {
      {{0, 0}, {1000, 0}}, {{1000, 0}, {1000, 1000}}, {{1000, 1000}, {0, 1000}}, {{0, 1000}, {0, 0}}};
  int k = 0;
  for (TLine* l = ring; l != nullptr; l = l->next, ++k) {
    SCOPED_TRACE(k);
    ExpectPts(l->points, want[k]);
  }
}

TEST(LineRing, CloseRingWithoutJointsUndoesTheLengthening) {
  SmootherScope smooth;
  // Two parallel lines never meet: each keeps its own extent.
  TLine* ring = nullptr;
  Straight({{0, 0}, {1000, 0}}, &ring);
  TLine* b = Straight({{1000, 500}, {0, 500}}, &ring);
  LineHolder hold(ring);
  // The explicit extension needs both the flag and the length. The line runs towards lower x, so
  // lengthening its start by 200 moves it from 1000 to 1200.
  b->flags |= kLineStartExt;
  b->startExt = 200;  // explicit extension stays
  CloseRing(ring);
  // Lengthening and shortening again leaves small rounding errors, hence the wider tolerance.
  ExpectPts(ring->points, {{0, 0}, {1000, 0}}, 1e-2f);
  ExpectPts(b->points, {{1200, 500}, {0, 500}}, 1e-2f);

  // A line without points and a lone point are carried through.
  TLine* odd = nullptr;
  TLine* e = new TLine;
  AppendLine(odd, e);
  TLine* p = new TLine;
  // One point gives no direction to lengthen along, so it must come through unaltered.
  p->points = {{5, 5}};
  AppendLine(odd, p);
  LineHolder hold2(odd);
  CloseRing(odd);
  EXPECT_TRUE(e->points.empty());
  EXPECT_EQ(p->points.size(), 1u);
}

// Line operations on the lines of a built pattern leave every reference sound.
TEST(LineInPattern, EditsKeepThePatternValid) {
  SmootherScope smooth;
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1).BasePoint({0, 0})
      .Line({{0, 0}, {1000, 0}})
      .Line({{1000, 0}, {1000, 1000}})
      .Line({{1000, 1000}, {0, 1000}})
      .Closed()
      .Inner({{100, 100}, {300, 300}, {500, 100}, {700, 300}})
      .StitchMark({500, 500});
  TPart& part = b.CurrentPart();
  ASSERT_TRUE(PatternIsValid(pattern));

  TLine* inner = part.innerLines;
  inner->vertices[2].flags = kVertexCorner;
  SplitAtCorners(*inner);
  EXPECT_EQ(ListLength(part.innerLines), 2u);
  EXPECT_TRUE(PatternIsValid(pattern));

  // A side with two points has no inner vertex to split at. Adding one at index 1 first is what
  // makes the split below possible.
  InsertVertexAt(1, *part.outlineLines, {500, 0});
  TLine* second = SplitAt(1, *part.outlineLines);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->basePoint, part.basePoints);
  EXPECT_TRUE(PatternIsValid(pattern));

  // Graded copies go to the part's graded list, chained from their line.
  TLine* copies = MakeGraded(*inner, 3, [](TBasePoint&, int size, TPointF& p) { p.x += size; });
  // The line gets a link to its copies and the part's list takes ownership of them. Both are
  // needed: the link alone would leave the copies without an owner.
  inner->graded = copies;
  AppendLine(part.gradedLines, copies);
  EXPECT_TRUE(PatternIsValid(pattern));

  // The inserted vertex marked its line as changed, so the split left the new half without points.
  // Closing the ring works on the rendering, so the whole outline is regenerated first.
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) Regenerate(*l);
  CloseRing(part.outlineLines);
  EXPECT_FALSE(IsRingOpen(part.outlineLines));
  EXPECT_TRUE(PatternIsValid(pattern));

  // The last inner line is the second half of the corner split. The graded copies hang on the
  // first half, so removing this one leaves no link dangling.
  TLine* last = LastInList(part.innerLines);
  RemoveLine(last, part.innerLines);
  EXPECT_TRUE(PatternIsValid(pattern));
}

// Every operation takes empty, single-point and coincident-point lines without reading out
// of its arrays or leaving a non-finite point.
TEST(LineDegenerate, OperationsKeepTheirFallbacks) {
  SmootherScope smooth;
  RotationSaver keep;
  const std::vector<std::vector<TPointF>> shapes = {
      {}, {{5, 5}}, {{5, 5}, {5, 5}}, {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.size());
    auto make = [&shape] {
      TLine* l = new TLine;
      for (TPointF p : shape) l->vertices.push_back(MakeVertex(p));
      l->points = shape;
      // A seam distance and the symmetry flag send even these shapes through the offset and mirror
      // code instead of past it.
      l->offsetDist = 10;
      l->flags |= kLineSelfSymmetric;
      return l;
    };
    auto check = [](const TLine& l) {
      EXPECT_TRUE(AllFinite(Pts(l.vertices)));
      EXPECT_TRUE(AllFinite(l.points));
      EXPECT_TRUE(AllFinite(l.offset));
    };
    LineHolder line(make());
    Regenerate(*line);
    RebuildOffset(*line);
    check(*line);
    StretchEnds(true, *line);
    StretchEnds(false, *line);
    for (int mode = 0; mode < 3; ++mode)
      for (int index = -1; index <= 2; ++index) AddVertex(mode, index, *line);
    check(*line);
    for (int mode = 0; mode <= 5; ++mode) {
      // Editing may change the number of points, so each mode starts from a fresh line. For the
      // empty shape the second call passes -1 as an index.
      LineHolder l(make());
      EditRange(1, mode, 0, *l, 0);
      EditRange(-1, mode, 0, *l, static_cast<int>(shape.size()) - 1);
      check(*l);
    }
    LineHolder t(make());
    TPointF tip;
    CutOutNotch(0, tip, *t);
    MarkCornerNear(0, *t);
    Tidy(*t);
    RefineLongSegments(*t);
    MakeSymmetric(*t);
    Offset(*t, 20);
    SimplifyToSettings(*t);
    check(*t);
    int first = 0, last = 0;
    ResampleRange(*t, first, last, 0);
    // The previous call has written back the last index for the shortened line, and that value is
    // the one used here.
    MakeCorner(*t, 0, last);
    SplitAtCorners(*t);
    check(*t);
    LineHolder ring(make());
    AppendLine(ring.head, make());
    CloseRing(ring.head);
    IsRingOpen(ring.head);
    std::array<TLineCross, 2> pair;
    // The same line serves as list head and as the line being walked, so skipping itself is tested
    // along with the degenerate points.
    FindTwoCrossings(ring.head, pair, ring.head);
    TrimBetweenCrossings(pair);
    check(*ring);
    // With fewer than two points the comparison must say no, even for a shape against itself. For
    // the longer shapes either answer is accepted, as long as the call returns.
    EXPECT_FALSE(SameShapePolylines(shape, shape) && shape.size() < 2);
  }
}

}  // namespace

namespace {

// A list of count lines of every curve type, some self-symmetric, over wavy control points.
TLine* MixedLines(int count) {
  TLine* list = nullptr;
  AddMixedLines(list, count);
  return list;
}

}  // namespace

// Regenerating a list on several threads gives every line the points, control points and
// sample counts the plain loop gives, and leaves the shared smoother and rotation as the loop
// leaves them; short lists and a single thread take the plain loop.
TEST(LineRegeneration, AListOnSeveralThreadsMatchesThePlainLoop) {
  SmootherScope scope;
  RotationSaver rotation;
  // The setting outlives the test, so the former value is kept and put back at the end.
  const int previous = SetRegenerateThreads(4);
  // Five lines are a short list. Of the long ones, 300 divides evenly among four threads, while
  // 301 and 305 leave a remainder.
  for (int count : {5, 300, 301, 305}) {
    for (int threads : {4, 1}) {
      SetRegenerateThreads(threads);
      LineHolder plain(MixedLines(count)), threaded(MixedLines(count));
      // Both runs start from the same unusual state, so a run that forgot to update the rotation
      // or the sample count would not match by chance. The pair is a true rotation, as 0.36 + 0.64
      // = 1.
      CurrentRotation() = {0.6f, 0.8f};
      scope.get().samples = 3;
      for (TLine* l = plain.head; l != nullptr; l = l->next) Regenerate(*l);
      // The shared state is saved now because the second run overwrites it.
      const TRotation plainRotation = CurrentRotation();
      const int32_t plainType = scope.get().curveType, plainSamples = scope.get().samples;

      CurrentRotation() = {0.6f, 0.8f};
      scope.get().samples = 3;
      RegenerateList(threaded.head);
      EXPECT_EQ(CurrentRotation().cos, plainRotation.cos);
      EXPECT_EQ(CurrentRotation().sin, plainRotation.sin);
      EXPECT_EQ(scope.get().curveType, plainType);
      EXPECT_EQ(scope.get().samples, plainSamples);
      int index = 0;
      for (TLine *a = plain.head, *b = threaded.head; a != nullptr && b != nullptr; a = a->next, b = b->next, ++index) {
        // The sizes must agree before the bytes are compared, or the comparison could read past
        // the shorter array.
        ASSERT_EQ(a->points.size(), b->points.size()) << "line " << index << " of " << count;
        EXPECT_EQ(std::memcmp(a->points.data(), b->points.data(), a->points.size() * sizeof(TPointF)), 0)
            << "line " << index << " of " << count;
        ASSERT_EQ(a->vertices.size(), b->vertices.size()) << "line " << index;
        for (std::size_t i = 0; i < a->vertices.size(); ++i) {
          // Bytes are compared instead of values, so even a zero with the other sign counts as a
          // difference.
          EXPECT_EQ(std::memcmp(&a->vertices[i].x, &b->vertices[i].x, sizeof(float)), 0);
          EXPECT_EQ(std::memcmp(&a->vertices[i].y, &b->vertices[i].y, sizeof(float)), 0);
          EXPECT_EQ(a->vertices[i].flags, b->vertices[i].flags);
        }
      }
    }
  }
  SetRegenerateThreads(previous);
}
