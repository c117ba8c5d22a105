#include "model/grade.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/chain.h"
#include "geometry/measures.h"
#include "model/basepoint.h"
#include "model/pattern.h"
#include "model/series.h"
#include "model/stitchmark.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// Sizes 200..240 by 10 with the base 220 (index 2): length factor 1 + (k-2)*10/250, width
// factor 1 + (k-2)*5/250.
void FiveSizes(PatternBuilder& b, int base = 220) {
  b.Sizes(200, 240, 10, base).Steps(250, 250, 10, 5);
}

float Fx(int k) { return 1 + (k - 2) * 10.0f / 250; }
float Fy(int k) { return 1 + (k - 2) * 5.0f / 250; }

template <class T>
T* CopyAt(T* element, int k) {
  T* c = element->graded;
  for (int i = 0; i < k && c != nullptr; ++i) c = c->graded;
  return c;
}

template <class T>
int ChainLength(const T* element) {
  int n = 0;
  for (const T* c = element->graded; c != nullptr; c = c->graded) ++n;
  return n;
}

#define EXPECT_PT(p, ex, ey)          \
  do {                                \
    EXPECT_NEAR((p).x, (ex), 0.02f);  \
    EXPECT_NEAR((p).y, (ey), 0.02f);  \
  } while (0)

// Every base coordinate and rendered point of a part, as bits.
std::vector<uint32_t> BaseBits(const TPart& part) {
  std::vector<uint32_t> bits;
  auto add = [&](float v) { bits.push_back(std::bit_cast<uint32_t>(v)); };
  for (const TLine* list : {part.outlineLines, part.innerLines}) {
    for (const TLine* l = list; l != nullptr; l = l->next) {
      for (const TVertex& v : l->vertices) { add(v.x); add(v.y); }
      for (const TPointF& p : l->points) { add(p.x); add(p.y); }
      for (const TPointF& p : l->offset) { add(p.x); add(p.y); }
    }
  }
  for (const TDZ* m = part.stitchMarks; m != nullptr; m = m->next) { add(m->x); add(m->y); }
  for (const TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next) {
    add(s->x); add(s->y); add(s->angle);
  }
  for (const TNotch* n = part.notches; n != nullptr; n = n->next) { add(n->x); add(n->y); }
  for (const TMotif* m = part.motifs; m != nullptr; m = m->next) {
    add(m->x); add(m->y);
    for (const TPolyline* c = m->chain; c != nullptr; c = c->next)
      for (const TPointF& p : c->points) { add(p.x); add(p.y); }
  }
  for (const TText* t = part.texts; t != nullptr; t = t->next) { add(t->x); add(t->y); }
  for (const TBasePoint* b = part.basePoints; b != nullptr; b = b->next) {
    add(b->x); add(b->y); add(b->angle);
  }
  return bits;
}

TPointF Pos(const TDZ* m) { return {m->x, m->y}; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Grading a pattern

TEST(GradeEngine, WorkedPartPointByPoint) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 500}});
  TLine* edge = b.LastLine();
  b.StitchMark({500, 250});
  TDZ* mark = b.LastStitchMark();
  // A child with a constant width factor governs an inner line: its offset from the child
  // keeps its width, the child itself moves with the root.
  b.BasePoint({1000, 0});
  TBasePoint* child = b.LastBasePoint();
  child->mode |= 0x1000;
  b.Inner({{1000, 0}, {1000, 500}});
  TLine* inner = b.LastLine();
  inner->basePoint = child;

  Grade(pattern);
  ASSERT_EQ(pattern.series.count, 5);
  EXPECT_NE(pattern.series.flags & kSeriesHasGraded, 0u);
  EXPECT_EQ(ListLength(pattern.first.gradedLines), 15u);
  EXPECT_EQ(ListLength(pattern.first.gradedStitchMarks), 5u);
  ASSERT_EQ(ChainLength(edge), 5);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const TLine* e = CopyAt(edge, k);
    EXPECT_NE(e->flags & kLineGradedCopy, 0u);
    EXPECT_PT(e->vertices[1].Pt(), 1000 * Fx(k), 500 * Fy(k));
    EXPECT_FALSE(e->points.empty());
    EXPECT_PT(Pos(CopyAt(mark, k)), 500 * Fx(k), 250 * Fy(k));
    EXPECT_PT(CopyAt(inner, k)->vertices[1].Pt(), 1000 * Fx(k), 500);
  }
  EXPECT_PT(CopyAt(edge, 0)->vertices[1].Pt(), 920, 480);
  EXPECT_PT(CopyAt(edge, 4)->vertices[1].Pt(), 1080, 520);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(GradeEngine, BaseGeometryUnchangedOverHundredGradings) {
  EveryKind ek;
  ek.root->angle = 0.7f;
  ek.child->angle = 0.3f;
  ek.motif->symAxis = ek.axis;
  ek.l1->symAxis = ek.axis;
  ek.child->axisLine = ek.axis;
  ek.label->x = 123.4f;
  ek.notch->y = 7.7f;
  ek.text->x = 321.9f;
  PatternBuilder(ek.pattern).Steps(250, 240, 7, 3);
  const std::vector<uint32_t> before = BaseBits(*ek.part);
  Grade(ek.pattern);
  const TPointF firstCopy = CopyAt(ek.l0, 0)->vertices[1].Pt();
  for (int i = 1; i < 100; ++i) Grade(ek.pattern);
  EXPECT_EQ(BaseBits(*ek.part), before);
  // And so every grading gives the same copies.
  EXPECT_EQ(std::bit_cast<uint64_t>(CopyAt(ek.l0, 0)->vertices[1].Pt()),
            std::bit_cast<uint64_t>(firstCopy));
  EXPECT_TRUE(PatternIsValid(ek.pattern));
}

TEST(GradeEngine, RootAxisAtRightAngleGradesAlongIt) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0}).Line({{0, 0}, {0, 1000}}).Line({{0, 1000}, {-500, 1000}});
  TLine* top = b.LastLine();
  pattern.first.basePoints->angle = std::numbers::pi_v<float> / 2;
  Grade(pattern);
  // Length runs along y, width along -x; the copies stay in the part's orientation.
  for (int k : {0, 4}) {
    EXPECT_PT(CopyAt(top, k)->vertices[0].Pt(), 0, 1000 * Fx(k));
    EXPECT_PT(CopyAt(top, k)->vertices[1].Pt(), -500 * Fy(k), 1000 * Fx(k));
  }
  EXPECT_EQ(pattern.first.basePoints->angle, std::numbers::pi_v<float> / 2);
}

// A stitch mark or motif added to a graded part gets the copies the grading gives one
// there, with the root's axis turned, bound to the root or to a second base point that
// grades its length otherwise; placed at a size, its base grades back onto that point.
TEST(GradeEngine, AnAddedStitchMarkOrMotifIsGradedAsTheGradingGradesOne) {
  for (const bool second : {false, true}) {
    for (const float angle : {0.0f, 0.6f, std::numbers::pi_v<float> / 2}) {
      SCOPED_TRACE(testing::Message() << "angle " << angle << (second ? ", second base point" : ", root"));
      TPattern pattern;
      PatternBuilder b(pattern);
      FiveSizes(b);
      b.BasePoint({300, 200}).BasePoint({900, 600});
      b.LastBasePoint()->mode |= 1u << 8;  // its length does not grade
      b.Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 800}}).StitchMark({700, 500}).Motif({400, 300});
      TPart& part = pattern.first;
      TBasePoint* bound = second ? b.LastBasePoint() : part.basePoints;
      part.basePoints->angle = angle;
      part.stitchMarks->basePoint = bound;
      part.motifs->basePoint = bound;
      part.motifs->chain = NewPolyline({{300, 300}, {500, 300}, {400, 400}});
      ASSERT_TRUE(Grade(pattern));

      TDZ* mark = NewStitchMarkAt(part.stitchMarks, {700, 500}, bound, false, 100);
      ASSERT_TRUE(GradeStitchMark(part, *mark, 5));
      const TDZ* graded = part.stitchMarks->graded;
      for (const TDZ* c = mark->graded; c != nullptr; c = c->graded, graded = graded->graded) {
        ASSERT_NE(graded, nullptr);
        EXPECT_NEAR(c->x, graded->x, 0.05f);
        EXPECT_NEAR(c->y, graded->y, 0.05f);
      }
      EXPECT_EQ(graded, nullptr);
      EXPECT_EQ(ListLength(part.gradedStitchMarks), 10u);

      TMotif* motif = NewMotifAt(part.motifs, {400, 300}, bound, false, NewPolyline({{300, 300}, {500, 300}, {400, 400}}));
      ASSERT_TRUE(GradeMotif(part, *motif, 5));
      const TMotif* gradedMotif = part.motifs->graded;
      for (const TMotif* c = motif->graded; c != nullptr; c = c->graded, gradedMotif = gradedMotif->graded) {
        ASSERT_NE(gradedMotif, nullptr);
        EXPECT_NEAR(c->x, gradedMotif->x, 0.05f);
        EXPECT_NEAR(c->y, gradedMotif->y, 0.05f);
        ASSERT_NE(c->chain, nullptr);
        ASSERT_EQ(c->chain->points.size(), gradedMotif->chain->points.size());
        for (std::size_t i = 0; i < c->chain->points.size(); ++i) {
          EXPECT_NEAR(c->chain->points[i].x, gradedMotif->chain->points[i].x, 0.05f);
          EXPECT_NEAR(c->chain->points[i].y, gradedMotif->chain->points[i].y, 0.05f);
        }
      }
      EXPECT_EQ(gradedMotif, nullptr);
      EXPECT_EQ(ListLength(part.gradedMotifs), 10u);
      EXPECT_TRUE(PatternIsValid(pattern));

      TPointF p{1234, 567};
      ASSERT_TRUE(UngradeAlongAxis(*part.basePoints, *bound, 4, p));
      const TPointF back = GradedAlongAxis(*part.basePoints, *bound, 4, p);
      EXPECT_NEAR(back.x, 1234, 0.05f);
      EXPECT_NEAR(back.y, 567, 0.05f);
    }
  }
}

// The outline reference is measured along the root's axis: a part 10000 wide and 4000 high
// whose axis points up is 4000 long and 10000 wide.
TEST(GradeEngine, OutlineReferenceIsMeasuredInTheAxisFrame) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0})
      .Line({{0, 0}, {10000, 0}})
      .Line({{10000, 0}, {10000, 4000}})
      .Line({{10000, 4000}, {0, 4000}})
      .Closed();
  TBasePoint* root = pattern.first.basePoints;
  root->angle = std::numbers::pi_v<float> / 2;
  root->mode = (root->mode & ~0xFFu) | 0x11u;  // length and width from the outline
  const std::vector<TPointF> outline = pattern.first.outline;
  ASSERT_TRUE(Grade(pattern));
  ASSERT_EQ(root->factors.size(), 5u);
  // Size 4 is two steps up: 20 in length over 40, 10 in width over 100.
  EXPECT_NEAR(root->factors[4].x, 1.5f, 1e-4f);
  EXPECT_NEAR(root->factors[4].y, 1.1f, 1e-4f);
  EXPECT_EQ(pattern.first.outline, outline);
}

// A series that cannot be graded is refused and nothing changes: a range of more sizes
// than a series may have (a small file could ask for tens of thousands), and a count left
// behind by a range change.
TEST(GradeEngine, RefusesASeriesItCannotGrade) {
  {
    TPattern pattern;
    PatternBuilder b(pattern);
    b.Sizes(10, 60000, 1, 220).BasePoint({0, 0}).Line({{0, 0}, {1000, 0}});
    EXPECT_FALSE(InitCount(pattern.series));
    EXPECT_FALSE(Grade(pattern));
    EXPECT_EQ(pattern.series.count, 0);
    EXPECT_FALSE(HasGradedCopies(pattern));
  }
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0}).Line({{0, 0}, {1000, 0}});
  TLine* line = b.LastLine();
  ASSERT_TRUE(Grade(pattern));
  pattern.series.largest = 250;  // six sizes now, five stored
  EXPECT_FALSE(Grade(pattern));
  EXPECT_EQ(pattern.series.count, 5);
  EXPECT_EQ(ChainLength(line), 5);
  ResizeSizeArrays(pattern);
  ASSERT_TRUE(Grade(pattern));
  EXPECT_EQ(ChainLength(line), 6);
  EXPECT_PT(CopyAt(line, 5)->vertices[1].Pt(), 1000 * Fx(5), 0);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(GradeEngine, SharingGroupsGiveEqualCopies) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0}).Line({{0, 0}, {1000, 500}});
  TLine* line = b.LastLine();
  // Sizes 0 and 1 take size 1's factors, 3 and 4 size 3's.
  pattern.first.basePoints->sharing = {1, 1 | 0x80, 2 | 0x80, 3 | 0x80, 3};
  Grade(pattern);
  EXPECT_PT(CopyAt(line, 0)->vertices[1].Pt(), 1000 * Fx(1), 500 * Fy(1));
  EXPECT_PT(CopyAt(line, 1)->vertices[1].Pt(), 1000 * Fx(1), 500 * Fy(1));
  EXPECT_PT(CopyAt(line, 4)->vertices[1].Pt(), 1000 * Fx(3), 500 * Fy(3));
}

TEST(GradeEngine, SharedSegmentGradesItsStretchThroughItsBasePoint) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0});
  b.BasePoint({500, 0});
  TBasePoint* child = b.LastBasePoint();
  child->mode |= 0x1100;  // constant factors: offsets from the child stay as they are
  b.Line({{0, 100}, {250, 100}, {500, 100}, {750, 100}, {1000, 100}}).Shared();
  TLine* line = b.LastLine();
  TShared* seg = pattern.first.shared;
  seg->basePoint = child;
  seg->fraction = {0.1f, 0.4f, 0.6f, 0.9f};
  Grade(pattern);
  EXPECT_EQ(seg->index, (std::array<int32_t, 4>{1, 2, 2, 3}));
  for (int k : {0, 4}) {
    SCOPED_TRACE(k);
    const auto& v = CopyAt(line, k)->vertices;
    EXPECT_PT(v[2].Pt(), 500 * Fx(k), 100);  // through the child
    EXPECT_PT(v[0].Pt(), 0, 100 * Fy(k));     // through the root
    EXPECT_PT(v[4].Pt(), 1000 * Fx(k), 100 * Fy(k));
    for (int i : {1, 3}) {
      EXPECT_GT(v[i].x, v[i - 1].x);
      EXPECT_LT(v[i].x, v[i + 1].x);
    }
  }
  for (const TVertex& v : line->vertices) EXPECT_EQ(v.flags & kVertexHeldShared, 0u);
}

TEST(GradeEngine, FixedDistanceKeepsStitchMarkOffset) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0}).StitchMark({1000, 100}).Line({{0, 0}, {1000, 0}}).FixDist();
  TDZ* mark = b.LastStitchMark();
  Grade(pattern);
  EXPECT_PT(Pos(CopyAt(mark, 0)), 1000 * Fx(0), 100);
  EXPECT_PT(Pos(CopyAt(mark, 4)), 1000 * Fx(4), 100);
}

TEST(GradeEngine, FrontSymmetricMarkGradedOnTheOtherSide) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0}).BasePoint({300, 0});
  TBasePoint* child = b.LastBasePoint();
  child->mode |= 0x1100;
  b.Inner({{0, -500}, {0, 500}});
  TLine* axis = b.LastLine();
  axis->basePoint = nullptr;  // the axis is not graded: it stands at every size
  b.StitchMark({-200, 100});
  TDZ* mark = b.LastStitchMark();
  mark->basePoint = child;
  mark->symAxis = axis;
  Grade(pattern);
  // Unfolded to (200, 100), graded through the child to (300fx - 100, 100), folded back.
  for (int k : {0, 4}) EXPECT_PT(Pos(CopyAt(mark, k)), 100 - 300 * Fx(k), 100);
  EXPECT_EQ(mark->x, -200);
  EXPECT_EQ(mark->y, 100);
}

TEST(GradeEngine, OffGridBaseGetsHalfSteps) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b, 225);
  b.BasePoint({0, 0}).Line({{0, 0}, {1000, 0}});
  TLine* line = b.LastLine();
  Grade(pattern);
  ASSERT_EQ(pattern.series.count, 6);
  ASSERT_EQ(BaseIndex(pattern.series), 3);
  // Sizes 200 210 220 [225] 230 240: half a step either side of the base.
  EXPECT_PT(CopyAt(line, 2)->vertices[1].Pt(), 1000 * (1 - 5.0f / 250), 0);
  EXPECT_PT(CopyAt(line, 3)->vertices[1].Pt(), 1000, 0);
  EXPECT_PT(CopyAt(line, 4)->vertices[1].Pt(), 1000 * (1 + 5.0f / 250), 0);
  EXPECT_PT(CopyAt(line, 5)->vertices[1].Pt(), 1000 * (1 + 15.0f / 250), 0);
  EXPECT_PT(CopyAt(line, 0)->vertices[1].Pt(), 1000 * (1 - 25.0f / 250), 0);
}

TEST(GradeEngine, WithoutBasePointsNothingIsGraded) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.Line({{0, 0}, {1000, 0}});
  Grade(pattern);
  EXPECT_EQ(pattern.first.gradedLines, nullptr);
  EXPECT_EQ(b.LastLine()->graded, nullptr);
  EXPECT_EQ(pattern.series.flags & kSeriesHasGraded, 0u);
  EXPECT_TRUE(pattern.series.increments.empty());
  EXPECT_TRUE(pattern.series.output.empty());
}

TEST(GradeEngine, LineWithoutBasePointHasNoCopiesAndRegradingReplacesCopies) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).Inner({{0, 0}, {0, 500}});
  TLine* loose = b.LastLine();
  loose->basePoint = nullptr;
  Grade(pattern);
  Grade(pattern);
  EXPECT_EQ(loose->graded, nullptr);
  EXPECT_EQ(ListLength(pattern.first.gradedLines), 5u);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(GradeEngine, OutputChoiceSurvivesRegrading) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0}).Line({{0, 0}, {1000, 0}});
  Grade(pattern);
  EXPECT_EQ(pattern.series.output, (std::vector<uint8_t>{0, 0, 0, 0, 0}));
  pattern.series.output = {0, 1, 0, 1, 1};
  Grade(pattern);
  EXPECT_EQ(pattern.series.output, (std::vector<uint8_t>{0, 1, 0, 1, 1}));
}

// ---------------------------------------------------------------------------------------
// Showing a size

TEST(GradeShowSize, CodesByCurrentSizeAndPieces) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0}).Line({{0, 0}, {1000, 0}});
  TLine* line = b.LastLine();
  auto hidden = [](const TLine* l) { return (l->flags & kFlagHidden) != 0; };

  // Ungraded: the current size is the base, and the base is what there is to show.
  ShowSize(pattern, true, false);
  EXPECT_FALSE(hidden(line));

  Grade(pattern);
  ShowSize(pattern, true, false);  // at the base: every copy, base hidden
  EXPECT_TRUE(hidden(line));
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(hidden(CopyAt(line, k)));

  pattern.series.current = 1;
  ShowSize(pattern, true, false);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(hidden(CopyAt(line, k)), k != 1);
  ShowSize(pattern, false, false);
  EXPECT_FALSE(hidden(line));
  EXPECT_TRUE(hidden(CopyAt(line, 1)));

  // A piece chosen for output shows the size; the part's own elements show nothing.
  b.Line({{1000, 0}, {0, 0}}).Piece(1).Seg(LineRef(line));
  TLine* other = b.LastLine();
  b.CurrentPiece().flags |= 0x100000;
  ShowSize(pattern, false, false);
  EXPECT_FALSE(hidden(line));
  EXPECT_TRUE(hidden(other));
  // Only free: the line the piece uses stays hidden, the other shows.
  b.CurrentPiece().flags &= ~0x100000u;
  ShowSize(pattern, false, true);
  EXPECT_TRUE(hidden(line));
  EXPECT_FALSE(hidden(other));
}

// ---------------------------------------------------------------------------------------
// Point operations

TEST(GradePointOps, IndexAtFraction) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{0, 0}, {250, 0}, {500, 0}, {750, 0}, {1000, 0}});
  const TLine& line = *b.LastLine();
  struct Case {
    float fraction;
    bool side;
    int index;
  } cases[] = {
      {0, true, 0},     {0, false, 0},   {1, true, 4},    {1, false, 4},
      {0.35f, true, 2}, {0.35f, false, 1},
      {0.5f, true, 2},  {0.5f, false, 2},
      {0.52f, true, 2},  // within the smoother's tolerance of control point 2
      {0.52f, false, 2}, {-1, true, 0},  {std::nanf(""), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fraction << " " << c.side);
    EXPECT_EQ(IndexAtFraction(c.fraction, 1000, c.side, line), c.index);
  }
  TLine empty;
  EXPECT_EQ(IndexAtFraction(0.5f, 1000, true, empty), 0);
}

TEST(GradePointOps, StretchPointRange) {
  // Anchors 0 and 3 were at x 0 and 300; 3 has moved to 600: the points between double.
  std::vector<TVertex> v{{0, 0}, {100, 50}, {200, 80}, {600, 100}};
  StretchPointRange(v, 1, 3, 0, 3, {0, 0}, {300, 100});
  EXPECT_PT(v[1].Pt(), 200, 50);
  EXPECT_PT(v[2].Pt(), 400, 80);

  // A vertical zone (old x equal) has no x scale: the points follow anchor a.
  std::vector<TVertex> w{{10, 0}, {30, 50}, {10, 100}};
  StretchPointRange(w, 1, 2, 0, 2, {0, 0}, {0, 100});
  EXPECT_PT(w[1].Pt(), 40, 50);
  EXPECT_TRUE(std::isfinite(w[1].x) && std::isfinite(w[1].y));

  // Anchors outside the array: nothing.
  StretchPointRange(w, 0, 3, 0, 7, {0, 0}, {1, 1});
  EXPECT_PT(w[1].Pt(), 40, 50);
}

// ---------------------------------------------------------------------------------------
// Dependent elements at one size

TEST(GradeAtSize, SeamAllowanceFollowsCopyOrReportsMissingSize) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).GradedCopies(3).SeamAllow();
  TLine* line = b.LastLine();
  TSeamAllow* sa = pattern.first.seamAllows;
  sa->positions = {0, 1};
  sa->widths = {100, 100};
  CopyAt(line, 2)->points = {{0, 0}, {2000, 0}};
  EXPECT_TRUE(GradeAllToSize(sa, 2));
  EXPECT_EQ(sa->line, line);
  ASSERT_FALSE(sa->points.empty());
  EXPECT_NEAR(sa->points.back().x, 2000, 1);
  EXPECT_FALSE(GradeAllToSize(sa, 3));
  EXPECT_TRUE(GradeAllToSize(static_cast<TSeamAllow*>(nullptr), 3));
}

TEST(GradeAtSize, PartAtSizeThroughTheFilledOperations) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FiveSizes(b);
  b.BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).SeamAllow();
  b.Line({{1000, 0}, {1000, 500}}).Line({{1000, 500}, {0, 500}}).Closed();
  TSeamAllow* sa = pattern.first.seamAllows;
  sa->positions = {0, 1};
  sa->widths = {100, 100};
  Grade(pattern);
  const TSizeOps ops = GradeSizeOps();
  ASSERT_TRUE(ops.seamAllow && ops.offsetRenderedBySeam && ops.chamferBetween);
  EXPECT_EQ(GradeToSize(4, pattern.first, 1, 0, ops), 0);
  ASSERT_FALSE(sa->points.empty());
  EXPECT_NEAR(sa->points.back().x, 1080, 1);
}

TEST(GradeAtSize, OffsetRenderedBySeam) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 500}});
  TLine* first = b.OutlineLine(0);
  first->offsetDist = 100;
  OffsetRenderedBySeam(pattern.first.outlineLines);
  EXPECT_PT(first->points.front(), 0, -100);  // right of the direction
  EXPECT_PT(b.LastLine()->points.back(), 1000, 500);
}

// ---------------------------------------------------------------------------------------
// Chamfers

TEST(GradeChamfer, FilletWhereTheLinesMeet) {
  TChamfer c;
  c.radius = 100;
  c.flags = kOutPen;
  std::vector<TPointF> a{{0, 0}, {1000, 0}};
  std::vector<TPointF> b{{0, 0}, {0, 1000}};
  BuildBetween(c, a, b);
  ASSERT_GE(c.points.size(), 3u);
  EXPECT_PT(c.points.front(), 100, 0);
  EXPECT_EQ(c.points.back().x, 0);
  EXPECT_EQ(c.points.back().y, 100);
  for (const TPointF& p : c.points) EXPECT_NEAR(Distance(p, {100, 100}), 100, 0.5f);
  EXPECT_PT(c.centre, 100, 100);
  EXPECT_EQ(a.size(), 2u);  // the lines stay

  // Full cut: A starts at its tangent point, B with the arc; the chamfer keeps its points.
  TChamfer cut;
  cut.radius = 100;
  cut.flags = kOutFullCut;
  BuildBetween(cut, a, b);
  EXPECT_TRUE(cut.points.empty());
  EXPECT_PT(a.front(), 100, 0);
  EXPECT_PT(a.back(), 1000, 0);
  EXPECT_PT(b.front(), 100, 0);
  EXPECT_PT(b.back(), 0, 1000);
  EXPECT_GT(b.size(), 3u);
}

TEST(GradeChamfer, HalfCircleJoinsStartsThatDoNotMeet) {
  // Both lines leave downward; the half circle bulges up between their starts. A is given
  // the other way round with its reversal flag, and is put back.
  TChamfer c;
  c.flags = kOutPen | kChamferFirstOtherEnd;
  std::vector<TPointF> a{{0, -1000}, {0, 0}};
  std::vector<TPointF> b{{200, 0}, {200, -1000}};
  BuildBetween(c, a, b);
  ASSERT_GE(c.points.size(), 3u);
  EXPECT_PT(c.points.front(), 0, 0);
  EXPECT_EQ(c.points.back().x, 200);
  EXPECT_EQ(c.points.back().y, 0);
  for (const TPointF& p : c.points) {
    EXPECT_NEAR(Distance(p, {100, 0}), 100, 0.5f);
    EXPECT_GE(p.y, -0.5f);
  }
  EXPECT_PT(c.middle, 100, 100);
  EXPECT_PT(a.front(), 0, -1000);

  // Too short a polyline: nothing.
  TChamfer none;
  std::vector<TPointF> one{{0, 0}};
  BuildBetween(none, one, b);
  EXPECT_TRUE(none.points.empty());
}

TEST(GradeChamfer, PieceChamfersOnWorkingPolylines) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{0, 0}, {1000, 0}}).Line({{0, 0}, {0, 1000}}).Piece(1);
  b.Seg(LineRef(b.OutlineLine(0))).Seg(LineRef(b.OutlineLine(1)));
  TPiece& piece = b.CurrentPiece();
  TPieceSeg* s1 = piece.outlineSegs;
  TPieceSeg* s2 = s1->next;
  s1->working = {{0, 0}, {1000, 0}};
  s2->working = {{0, 0}, {0, 1000}};
  TChamfer* c = new TChamfer();
  piece.chamfers = c;
  c->first = PieceSegRef(s1);
  c->second = PieceSegRef(s2);
  c->radius = 100;
  c->flags = kOutFullCut;
  RebuildChamfers(piece);
  EXPECT_PT(s1->working.front(), 100, 0);
  EXPECT_PT(s2->working.front(), 100, 0);
  EXPECT_PT(s2->working.back(), 0, 1000);

  // Straight on, no room for a round: B gains no doubled point.
  c->radius = std::nanf("");
  s1->working = {{0, 0}, {-1000, 0}};
  s2->working = {{0, 0}, {1000, 0}};
  RebuildChamfers(piece);
  for (TPointF p : s1->working) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_EQ(s2->working.size(), 2u);
}

// ---------------------------------------------------------------------------------------
// Output nodes

namespace {
struct TestNode {
  std::vector<TPointF> points;
  TestNode* next = nullptr;
  static TestNode* CopyList(const TestNode* list) {
    TestNode* head = nullptr;
    TestNode** at = &head;
    for (; list != nullptr; list = list->next) {
      *at = new TestNode{list->points, nullptr};
      at = &(*at)->next;
    }
    return head;
  }
};
void FreeNodes(TestNode* n) {
  while (n != nullptr) delete std::exchange(n, n->next);
}
}  // namespace

TEST(GradeOutNodes, AppendMirroredCopies) {
  TestNode second{{{10, 20}}, nullptr};
  TestNode first{{{1, 2}, {3, 4}}, &second};
  TestNode tail{{{0, 0}}, nullptr};
  // About the vertical line through (5, 0).
  TestNode* last = AppendMirroredOutNodes(&first, {5, 0}, &tail, std::numbers::pi_v<float> / 2);
  ASSERT_NE(tail.next, nullptr);
  EXPECT_PT(tail.next->points[0], 9, 2);
  EXPECT_PT(tail.next->points[1], 7, 4);
  EXPECT_EQ(last, tail.next->next);
  EXPECT_PT(last->points[0], 0, 20);
  EXPECT_PT(first.points[0], 1, 2);  // the source stays
  FreeNodes(tail.next);
  EXPECT_EQ(AppendMirroredOutNodes<TestNode>(nullptr, {0, 0}, &tail, 0), &tail);
}
