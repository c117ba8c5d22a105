/*
 * Checks how a dimension between two anchors is laid out. The position of the text point first
 * settles the kind, offset and ratio stored in the dimension; Update then turns those into a chain
 * of lines and a chain of text, so the tests call ChooseKind or set the flags before Update.
 * Expected values are worked out by hand in pattern units, 100 to the millimetre. Further tests
 * cover coinciding anchors, lines as anchors, placeholder text and graded sizes, including that a
 * refused request leaves the earlier chains in place.
 */
#include "model/dim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/transform.h"
#include "model/elements.h"
#include "model/stitchmark.h"
#include "tests/model/test_font.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

void ExpectNear(TPointF p, TPointF q, float tol = 0.05f) {
  EXPECT_NEAR(p.x, q.x, tol);
  EXPECT_NEAR(p.y, q.y, tol);
}

// A null chain counts as finite, so this alone does not show that anything was laid out.
bool ChainIsFinite(const TPolyline* chain) {
  for (const TPolyline* n = chain; n != nullptr; n = n->next)
    for (TPointF p : n->points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

TBoxF ChainBox(const TPolyline* chain) {
  // The box starts inside out so that the first point sets all four sides. A chain without points
  // returns it unchanged, which is why the caller asserts that the chain exists first.
  TBoxF b{1e30f, 1e30f, -1e30f, -1e30f};
  for (const TPolyline* n = chain; n != nullptr; n = n->next)
    for (TPointF p : n->points) {
      b.x0 = std::min(b.x0, p.x);
      b.y0 = std::min(b.y0, p.y);
      b.x1 = std::max(b.x1, p.x);
      b.y1 = std::max(b.y1, p.y);
    }
  return b;
}

// A part with two stitch marks and a dimension between them.
struct DimFixture {
  // Must stay above the builder: members are initialised in declaration order, and the builder is
  // constructed from this pattern.
  TPattern pattern;
  PatternBuilder b{pattern};
  TDZ* a = nullptr;
  TDZ* c = nullptr;
  TDim* dim = nullptr;
  RotationSaver keepRotation;
  FontScope font{DiagonalFont()};

  DimFixture(TPointF pa, TPointF pb) {
    b.BasePoint({0, 0}).StitchMark(pa).StitchMark(pb);
    a = pattern.first.stitchMarks;
    c = a->next;
    dim = NewDim(pattern.first.dims);
    dim->anchor1 = StitchMarkRef(a);
    dim->anchor2 = StitchMarkRef(c);
    dim->charWidth = 200;
    dim->charHeight = 300;
  }
  TPointF A() const { return {a->x, a->y}; }
  TPointF B() const { return {c->x, c->y}; }
  // The index must lie within the chain. The order is the dimension line, two arrowheads, then the
  // extension lines.
  const TPolyline& LinePart(int i) const { return *NthInList(dim->lineChain, i); }
};

TEST(Dimensions, ChooseKindFromTheTextPoint) {
  struct Case { TPointF t; uint32_t start; uint32_t flags; float offset; float ratio; };
  // Anchors (0, 0) and (5000, 3000).
  const Case cases[] = {
      {{2500, 4000}, 0, kDimHorizontal, 4000, 0.5f},            // above, within x
      {{1000, -1000}, kDimAligned, kDimHorizontal, -1000, 0.2f}, // below; aligned bit cleared
      {{6000, 1500}, kDimHorizontal, 0, 6000, 0.5f},             // beside, within y
      {{6000, 5000}, kDimHorizontal, kDimAligned | kDimHorizontal, 0, 0.5f},  // neither band
      {{2500, 1500}, 0, kDimAligned, 0, 0.5f},                   // both bands
  };
  // Offset and ratio are measured from the first anchor. For the text at (1000, -1000) the ratio
  // is 1000 / 5000 = 0.2 and the offset -1000; for (6000, 1500) the dimension is vertical, so the
  // ratio is 1500 / 3000 = 0.5 and the offset 6000. Aligned cases keep the horizontal bit as it
  // was at the start.
  for (const Case& c : cases) {
    DimFixture f({0, 0}, {5000, 3000});
    f.dim->flags = c.start;
    ChooseKind(f.A(), c.t, *f.dim, f.B());
    EXPECT_EQ(f.dim->flags, c.flags);
    EXPECT_NEAR(f.dim->ratio, c.ratio, 1e-6f);
    // The table's offset is only a filler for aligned cases, so it is not compared there.
    if ((c.flags & kDimAligned) == 0) {
      EXPECT_NEAR(f.dim->offset, c.offset, 1e-3f);
    }
  }

  // SetTextPos keeps the kind: a horizontal dimension stays horizontal beside the range.
  DimFixture f({0, 0}, {5000, 3000});
  ChooseKind(f.A(), {2500, 4000}, *f.dim, f.B());
  SetTextPos(f.A(), f.B(), {6000, 1500}, *f.dim);
  EXPECT_EQ(f.dim->flags, kDimHorizontal);
  EXPECT_NEAR(f.dim->offset, 1500, 1e-3f);
  // 6000 / 5000 = 1.2: the ratio is not clamped, so the text may sit beyond the end of the line.
  EXPECT_NEAR(f.dim->ratio, 1.2f, 1e-6f);
}

TEST(Dimensions, HorizontalLayoutInMillimetresAndCentimetres) {
  DimFixture f({0, 0}, {5000, 0});
  ChooseKind(f.A(), {2500, 1000}, *f.dim, f.B());
  EXPECT_EQ(f.dim->flags, kDimHorizontal);
  Update(*f.dim);
  EXPECT_EQ(DimText(*f.dim, 5000), "50.00");
  {
    DisplayUnitScope cm([] { return 1; });
    EXPECT_EQ(DimText(*f.dim, 5000), "5.00");
  }
  // Leaving the block has to put the millimetre unit back, or later tests would read centimetres.
  EXPECT_EQ(DisplayUnit(), 0);

  ASSERT_EQ(ListLength(f.dim->lineChain), 5u);
  EXPECT_EQ(f.LinePart(0).points, (std::vector<TPointF>{{0, 1000}, {5000, 1000}}));
  // Arrowheads: closed triangles at each end pointing outward, 400 long at 12 degrees.
  const auto& arrow0 = f.LinePart(1).points;
  ASSERT_EQ(arrow0.size(), 4u);
  EXPECT_EQ(arrow0.front(), (TPointF{0, 1000}));
  EXPECT_EQ(arrow0.back(), (TPointF{0, 1000}));
  // 400 cos 12° = 391.26 along the line and 400 sin 12° = 83.16 to either side of y = 1000. The
  // far arrowhead is turned by half a circle, so its second point is at 5000 - 391.26 and on the
  // lower side.
  ExpectNear(arrow0[1], {391.26f, 1083.16f});
  ExpectNear(arrow0[2], {391.26f, 916.84f});
  ExpectNear(f.LinePart(2).points[1], {4608.74f, 916.84f});
  // Extension lines from 100 past the anchor to 100 past the dimension line.
  EXPECT_EQ(f.LinePart(3).points, (std::vector<TPointF>{{0, 100}, {0, 1100}}));
  EXPECT_EQ(f.LinePart(4).points, (std::vector<TPointF>{{5000, 100}, {5000, 1100}}));

  // The text sits at the middle of the line, level.
  ASSERT_NE(f.dim->textChain, nullptr);
  const TBoxF box = ChainBox(f.dim->textChain);
  // The glyphs need not fill their cells, so the centre may be off by half a character width, here
  // 100.
  EXPECT_NEAR((box.x0 + box.x1) / 2, 2500, f.dim->charWidth / 2);
  EXPECT_GE(box.y0, 1000 - 0.9f * 300);
  EXPECT_LE(box.y1, 1000 + 300 + 0.01f);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(Dimensions, AlignedLineRunsThroughTheTextPoint) {
  DimFixture f({0, 0}, {3000, 4000});
  // Either side of the anchors, 1000 off their middle.
  for (float side : {1.0f, -1.0f}) {
    // The anchors are 5000 apart with the unit normal (-0.8, 0.6), so 1000 off the middle (1500,
    // 2000) gives (700, 2600) or (2300, 1400). Both lie within the x and y bands, which makes the
    // dimension aligned.
    const TPointF t{1500 - 800 * side, 2000 + 600 * side};
    ChooseKind(f.A(), t, *f.dim, f.B());
    ASSERT_TRUE(f.dim->flags & kDimAligned);
    // The second pass lays out the same dimension again, so the old chain must be replaced; if
    // lines were appended, part 0 would still be the first pass's line.
    Update(*f.dim);
    const auto& line = f.LinePart(0).points;
    ASSERT_EQ(line.size(), 2u);
    ExpectNear(line[0], {-800 * side, 600 * side});
    ExpectNear(line[1], {3000 - 800 * side, 4000 + 600 * side});
    ExpectNear({(line[0].x + line[1].x) / 2, (line[0].y + line[1].y) / 2}, t);
  }
  EXPECT_EQ(DimText(*f.dim, 5000), "50.00");
}

TEST(Dimensions, AnchorsSharingAnAxisStayFinite) {
  // Same x: the horizontal ratio would be 0/0; the line's ends coincide.
  DimFixture f({0, 0}, {0, 5000});
  ChooseKind(f.A(), {0, 6000}, *f.dim, f.B());
  EXPECT_EQ(f.dim->flags, kDimHorizontal);
  EXPECT_EQ(f.dim->ratio, 0.5f);
  Update(*f.dim);
  ASSERT_EQ(ListLength(f.dim->lineChain), 5u);
  EXPECT_TRUE(ChainIsFinite(f.dim->lineChain));
  EXPECT_TRUE(ChainIsFinite(f.dim->textChain));
  // With no length to point along, the arrowhead collapses to four equal points on the line's end.
  EXPECT_EQ(f.LinePart(1).points, std::vector<TPointF>(4, TPointF{0, 6000}));

  // Same y for a vertical dimension; and both anchors on one point.
  DimFixture g({0, 0}, {5000, 0});
  ChooseKind(g.A(), {6000, 0}, *g.dim, g.B());
  EXPECT_EQ(g.dim->flags, 0u);
  EXPECT_EQ(g.dim->ratio, 0.5f);
  DimFixture h({100, 100}, {100, 100});
  // Coinciding anchors give no direction, so only finite results are required, not particular
  // values.
  ChooseKind(h.A(), {500, 500}, *h.dim, h.B());
  EXPECT_TRUE(std::isfinite(h.dim->offset));
  Update(*h.dim);
  EXPECT_TRUE(ChainIsFinite(h.dim->lineChain));
}

TEST(Dimensions, OffsetZeroLeavesOutTheExtensionLine) {
  DimFixture f({0, 0}, {5000, 2000});
  f.dim->flags = kDimHorizontal;  // offset 0: the line runs through the first anchor
  Update(*f.dim);
  ASSERT_EQ(ListLength(f.dim->lineChain), 4u);
  // Part 3 is now the second anchor's extension line. The dimension line at y = 0 lies below that
  // anchor, so it runs downwards from 2000 - 100 to 100 past the line.
  EXPECT_EQ(f.LinePart(3).points, (std::vector<TPointF>{{5000, 1900}, {5000, -100}}));
}

TEST(Dimensions, TextAroundThePlaceholderIsKept) {
  DimFixture f({0, 0}, {5000, 0});
  f.dim->text = "L=<DIM>mm/<DIM>";
  ChooseKind(f.A(), {2500, 1000}, *f.dim, f.B());
  Update(*f.dim);
  EXPECT_EQ(DimText(*f.dim, 5000), "L=50.00mm/50.00");
  // The value goes into the returned string only; the stored text keeps its placeholders so that a
  // later layout can fill them again.
  EXPECT_EQ(f.dim->text, "L=<DIM>mm/<DIM>");
  f.dim->text = "no value";
  EXPECT_EQ(DimText(*f.dim, 5000), "no value");
}

TEST(Dimensions, LineAnchorMeasuresFromTheEndItNames) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{0, 0}, {1000, 0}}).StitchMark({1000, 3000});
  TLine* line = b.LastLine();
  TPointF p;
  EXPECT_TRUE(DimAnchorPoint({line, kKindLine | kDimAnchorLineStart}, p));
  EXPECT_EQ(p, (TPointF{0, 0}));
  EXPECT_TRUE(DimAnchorPoint({line, kKindLine}, p));
  EXPECT_EQ(p, (TPointF{1000, 0}));
  ReversePoints(line->points);
  EXPECT_TRUE(DimAnchorPoint({line, kKindLine | kDimAnchorLineStart}, p));
  // The flag names the first point in the current order, not a fixed place, so reversing the line
  // moves the anchor to its other end.
  EXPECT_EQ(p, (TPointF{1000, 0}));

  // The kind word decides, not the record: a stitch mark labelled as a seam allowance is refused.
  EXPECT_FALSE(DimAnchorPoint({b.LastStitchMark(), kKindSeamAllow}, p));
  EXPECT_FALSE(DimAnchorPoint({}, p));
  TLine empty;
  EXPECT_FALSE(DimAnchorPoint({&empty, kKindLine}, p));

  FontScope font(DiagonalFont());
  TDim* dim = NewDim(pattern.first.dims);
  dim->anchor1 = {line, kKindLine | kDimAnchorLineStart};
  dim->anchor2 = StitchMarkRef(b.LastStitchMark());
  Update(*dim);  // vertical, offset 0
  EXPECT_EQ(NthInList(dim->lineChain, 0)->points,
            (std::vector<TPointF>{{1000, 0}, {1000, 3000}}));
  EXPECT_TRUE(PatternIsValid(pattern));

  // An anchor of a kind a dimension cannot measure changes nothing.
  TPolyline* before = dim->lineChain;
  dim->anchor2.word = kKindSeamAllow;
  Update(*dim);
  // An unchanged pointer shows that the chain was not rebuilt.
  EXPECT_EQ(dim->lineChain, before);
  dim->anchor2.word = kKindStitchMark;
}

TEST(Dimensions, GradeToSizeMeasuresGradedCopiesAndRestoresAnchors) {
  DimFixture f({0, 0}, {5000, 0});
  // Size 0 scales x by 1.1 and size 1 by 1.2, so the anchor at 5000 is measured at 6000 for size
  // 1.
  const TGradePoint grade = [](TBasePoint&, int size, TPointF& p) { p.x *= 1.0f + 0.1f * (size + 1); };
  for (TDZ* mark : {f.a, f.c}) {
    mark->graded = MakeGraded(*mark, 2, grade);
    AppendStitchMark(f.pattern.first.gradedStitchMarks, mark->graded);
  }
  ChooseKind(f.A(), {2500, 1000}, *f.dim, f.B());

  EXPECT_TRUE(GradeToSize(1, *f.dim));
  ExpectNear(f.LinePart(0).points[1], {6000, 1000});
  // The layout measures the graded copies, but afterwards the anchors must name the base marks
  // again, or the dimension would stay tied to one size.
  EXPECT_EQ(f.dim->anchor1, StitchMarkRef(f.a));
  EXPECT_EQ(f.dim->anchor2, StitchMarkRef(f.c));
  EXPECT_TRUE(PatternIsValid(f.pattern));

  // Beyond the last copy (or a negative size): false, the chains as they were.
  TPolyline* lines = f.dim->lineChain;
  TPolyline* text = f.dim->textChain;
  // Two copies were made, so sizes 0 and 1 exist and 2 is the first one beyond them.
  EXPECT_FALSE(GradeToSize(2, *f.dim));
  EXPECT_FALSE(GradeToSize(-1, *f.dim));
  EXPECT_EQ(f.dim->lineChain, lines);
  EXPECT_EQ(f.dim->textChain, text);
  ExpectNear(f.LinePart(0).points[1], {6000, 1000});
  EXPECT_EQ(f.dim->anchor2, StitchMarkRef(f.c));
}

}  // namespace
