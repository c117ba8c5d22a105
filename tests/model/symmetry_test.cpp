#include "model/symmetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/stitchmark.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

constexpr float kTol = 0.05f;

void ExpectPoint(TPointF p, TPointF q) {
  EXPECT_NEAR(p.x, q.x, kTol);
  EXPECT_NEAR(p.y, q.y, kTol);
}

// A part with a base point, a vertical axis line through the origin (0, 0) -> (0, 1000) and a
// master line along +x, a stitch mark at (100, 0) with its circle and a motif at (200, 300)
// whose shape is a bar (200, 300) -> (300, 300).
struct SymFixture {
  TPattern pattern;
  PatternBuilder b{pattern};
  TLine* axis = nullptr;
  TLine* master = nullptr;
  TDZ* mark = nullptr;
  TMotif* motif = nullptr;

  SymFixture() {
    RotationSaver keepRotation;
    b.Part(0).BasePoint({0, 0}).Inner({{0, 0}, {0, 1000}});
    axis = b.LastLine();
    b.Inner({{100, 0}, {1100, 0}});
    master = b.LastLine();
    b.StitchMark({100, 0}, 100).Motif({200, 300});
    mark = b.LastStitchMark();
    BuildOutline(*mark);
    motif = b.LastMotif();
    motif->chain = NewPolyline({{200, 300}, {300, 300}});
  }
  TPart& Part() { return b.CurrentPart(); }

  // size-count graded copies of the axis and the master line, each moved right by 10 per
  // size (copy k by 10 (k + 1)) and of the mark and the motif likewise.
  void Grade(int count) {
    TPart& part = Part();
    auto shift = [](TBasePoint&, int size, TPointF& p) { p.x += 10.0f * static_cast<float>(size + 1); };
    for (TLine* line : {axis, master}) {
      TLine* copies = MakeGraded(*line, count, shift);
      for (TLine* c = copies; c != nullptr; c = c->next) {
        c->points.clear();
        for (const TVertex& v : c->vertices) c->points.push_back(v.Pt());
      }
      line->graded = copies;
      AppendLine(part.gradedLines, copies);
    }
    mark->graded = MakeGraded(*mark, count, shift);
    AppendToList(part.gradedStitchMarks, mark->graded);
    motif->graded = MakeGraded(*motif, count, shift);
    AppendToList(part.gradedMotifs, motif->graded);
  }

  TSymElem* NewElem(TElemRef masterRef) {
    TSymElem* elem = NewSymElem(Part().symElems);
    elem->master = masterRef;
    elem->axis = axis;
    return elem;
  }
  TSymLine* NewSymLineOn(TElemRef masterRef, float from, float to) {
    TSymLine* line = NewSymLine(Part().symLines);
    line->master = masterRef;
    line->axis = axis;
    line->from = from;
    line->to = to;
    return line;
  }
};

// ---------------------------------------------------------------------------------------

TEST(SymMirror, AboutAnAxisAtAnAngle) {
  RotationSaver keepRotation;
  // The diagonal y = x from (0, 0): (100, 0) goes to (0, 100); the points keep their order.
  std::vector<TPointF> points{{100, 0}, {300, 100}};
  MirrorAboutAxis(points, {500, 500}, {0, 0});
  ExpectPoint(points[0], {0, 100});
  ExpectPoint(points[1], {100, 300});
  // The chain form gives the same.
  TPolyline* chain = NewPolyline({{100, 0}, {300, 100}});
  MirrorChainAboutAxis(chain, {500, 500}, {0, 0});
  ExpectPoint(chain->points[1], {100, 300});
  FreeChain(chain);
}

TEST(SymElement, RebuildMirrorsStitchMarkMotifAndSlot) {
  RotationSaver keepRotation;
  SymFixture f;
  TSymElem* fromMark = f.NewElem(StitchMarkRef(f.mark));
  Rebuild(*fromMark);
  ExpectPoint({fromMark->x, fromMark->y}, {-100, 0});
  ASSERT_NE(fromMark->chain, nullptr);
  ASSERT_EQ(fromMark->chain->points.size(), f.mark->points.size());
  EXPECT_EQ(fromMark->chain->next, nullptr);
  for (std::size_t i = 0; i < f.mark->points.size(); ++i)
    ExpectPoint(fromMark->chain->points[i], {-f.mark->points[i].x, f.mark->points[i].y});

  TSymElem* fromMotif = f.NewElem(MotifRef(f.motif));
  Rebuild(*fromMotif);
  ExpectPoint({fromMotif->x, fromMotif->y}, {-200, 300});
  ExpectPoint(fromMotif->chain->points[1], {-300, 300});

  TSlot* slot = NewSlot(f.Part().slots);
  slot->points = {{10, 10}, {50, 10}, {50, 60}};
  TSymElem* fromSlot = f.NewElem({slot, kKindSlot});
  fromSlot->x = 7;
  Rebuild(*fromSlot);
  EXPECT_EQ(fromSlot->x, 7);  // a slot's element keeps its position
  ExpectPoint(fromSlot->chain->points[2], {-50, 60});

  // Rebuilding again replaces the chain rather than adding to it.
  Rebuild(*fromMark);
  EXPECT_EQ(fromMark->chain->next, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));

  // No axis line: nothing is touched.
  TSymElem* loose = f.NewElem(StitchMarkRef(f.mark));
  loose->axis = nullptr;
  Rebuild(*loose);
  EXPECT_EQ(loose->chain, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(SymElement, GradeToSizeUsesGradedCopiesAndSetsAxisBack) {
  RotationSaver keepRotation;
  SymFixture f;
  f.Grade(2);
  TSymElem* fromMark = f.NewElem(StitchMarkRef(f.mark));
  TSymElem* fromMotif = f.NewElem(MotifRef(f.motif));

  // Size 1: the axis moves to x = 20 and the mark to x = 120, so the mirror lies at -80.
  ASSERT_TRUE(GradeToSize(1, *fromMark));
  EXPECT_EQ(fromMark->axis, f.axis);
  ExpectPoint({fromMark->x, fromMark->y}, {-80, 0});
  // The outline is the mark's own circle moved with the copy, then mirrored.
  ASSERT_NE(fromMark->chain, nullptr);
  ExpectPoint(fromMark->chain->points[0], {20 - f.mark->points[0].x, f.mark->points[0].y});

  ASSERT_TRUE(GradeToSize(0, *fromMotif));
  ExpectPoint({fromMotif->x, fromMotif->y}, {-190, 300});
  ExpectPoint(fromMotif->chain->points[1], {-290, 300});

  // Past the last copy: false, the element as it was.
  const float x = fromMark->x;
  EXPECT_FALSE(GradeToSize(2, *fromMark));
  EXPECT_FALSE(GradeToSize(-1, *fromMark));
  EXPECT_EQ(fromMark->x, x);
  EXPECT_EQ(fromMark->axis, f.axis);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(SymElement, StitchMarkWithoutBasePointFailsEverySizeAndKeepsAxis) {
  RotationSaver keepRotation;
  SymFixture f;
  f.mark->basePoint = nullptr;
  f.Grade(3);  // the axis has copies, the mark none
  ASSERT_EQ(f.mark->graded, nullptr);
  TSymElem* elem = f.NewElem(StitchMarkRef(f.mark));
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(GradeToSize(k, *elem)) << "size " << k;
    EXPECT_EQ(elem->axis, f.axis);
    EXPECT_EQ(elem->chain, nullptr);
  }
  // Kinds that cannot be mirrored fail too.
  TSymElem* other = f.NewElem({f.master, kKindLine});
  EXPECT_FALSE(GradeToSize(0, *other));
  EXPECT_EQ(other->axis, f.axis);
  RemoveSymElem(f.Part().symElems, other);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(SymElement, MirroredChainLeavesElementUnchanged) {
  RotationSaver keepRotation;
  SymFixture f;
  TSymElem* elem = f.NewElem(MotifRef(f.motif));
  Rebuild(*elem);
  TPolyline* copy = MirroredChain({0, 1000}, {0, 0}, *elem);
  ASSERT_NE(copy, nullptr);
  ExpectPoint(copy->points[1], {300, 300});       // mirrored back onto the motif
  ExpectPoint(elem->chain->points[1], {-300, 300});  // the element's own stays
  FreeChain(copy);
  TSymElem empty;
  EXPECT_EQ(MirroredChain({0, 1}, {0, 0}, empty), nullptr);
}

// ---------------------------------------------------------------------------------------

TEST(SymLine, MirrorsStretchOfMaster) {
  RotationSaver keepRotation;
  SymFixture f;
  TSymLine* half = f.NewSymLineOn(LineRef(f.master), 0, 0.5f);
  Rebuild(*half);
  ASSERT_EQ(half->points.size(), 2u);
  ExpectPoint(half->points.front(), {-100, 0});
  ExpectPoint(half->points.back(), {-600, 0});

  // A seam allowance's polyline, fractions reversed and out of range.
  TSeamAllow* allowance = NewSeamAllow(f.Part().seamAllows);
  allowance->line = f.master;
  allowance->points = {{100, 50}, {1100, 50}};
  TSymLine* fromAllowance = f.NewSymLineOn({allowance, kKindSeamAllow}, 1.5f, 0.9f);
  Rebuild(*fromAllowance);
  ASSERT_EQ(fromAllowance->points.size(), 2u);
  ExpectPoint(fromAllowance->points.front(), {-1000, 50});
  ExpectPoint(fromAllowance->points.back(), {-1100, 50});
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(SymLine, GradeToSizeFollowsGradedLines) {
  RotationSaver keepRotation;
  SymFixture f;
  f.Grade(2);
  TSymLine* line = f.NewSymLineOn(LineRef(f.master), 0, 0.5f);
  // Size 0: axis at x = 10, master from 110 to 1110.
  ASSERT_TRUE(GradeToSize(*line, 0));
  ExpectPoint(line->points.front(), {-90, 0});
  ExpectPoint(line->points.back(), {-590, 0});
  EXPECT_EQ(line->axis, f.axis);
  EXPECT_EQ(line->master, LineRef(f.master));

  // The master line lacks a copy the axis has: false, references restored.
  f.master->graded->graded = nullptr;
  const std::vector<TPointF> before = line->points;
  EXPECT_FALSE(GradeToSize(*line, 1));
  EXPECT_EQ(line->points, before);
  EXPECT_EQ(line->axis, f.axis);
  EXPECT_EQ(line->master, LineRef(f.master));
  f.master->graded->graded = f.master->graded->next;  // relink for the validator

  // No axis copy, or a master kind a symmetry line cannot have.
  EXPECT_FALSE(GradeToSize(*line, 5));
  TSymLine* odd = f.NewSymLineOn(StitchMarkRef(f.mark), 0, 1);
  EXPECT_FALSE(GradeToSize(*odd, 0));
  EXPECT_EQ(odd->axis, f.axis);
  RemoveSymLine(f.Part().symLines, odd);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

// ---------------------------------------------------------------------------------------

// A piece whose fold segment's working points run up the y axis, with an element of the
// given reference.
struct FoldFixture : SymFixture {
  TPieceSeg* fold = nullptr;
  TPieceElem* elem = nullptr;

  explicit FoldFixture(TElemRef element) {
    b.Piece(1).Seg(LineRef(axis));
    fold = b.LastSeg();
    fold->working = {{0, 0}, {0, 500}, {0, 1000}};
    b.Elem(element);
    elem = b.CurrentPiece().elems;
    elem->foldSeg = fold;
  }
};

TEST(SymFold, BuildMirrorByKind) {
  RotationSaver keepRotation;
  {
    FoldFixture f(StitchMarkRef(nullptr));
    f.elem->element = StitchMarkRef(f.mark);
    BuildMirror(*f.elem);
    ASSERT_NE(f.elem->chain, nullptr);
    ExpectPoint(f.elem->chain->points[0], {-f.mark->points[0].x, f.mark->points[0].y});
    // Without a fold segment the chain goes.
    f.elem->foldSeg = nullptr;
    BuildMirror(*f.elem);
    EXPECT_EQ(f.elem->chain, nullptr);
    EXPECT_TRUE(PatternIsValid(f.pattern));
  }
  {
    FoldFixture f(StitchMarkRef(nullptr));
    f.elem->element = MotifRef(f.motif);
    BuildMirror(*f.elem);
    ExpectPoint(f.elem->chain->points[1], {-300, 300});
  }
  {
    FoldFixture f(StitchMarkRef(nullptr));
    TSlot* slot = NewSlot(f.Part().slots);
    slot->points = {{10, 10}, {50, 10}};
    f.elem->element = {slot, kKindSlot};
    BuildMirror(*f.elem);
    ExpectPoint(f.elem->chain->points[1], {-50, 10});
    TSlot empty;
    EXPECT_EQ(MirroredPolygon(empty, {0, 1}, {0, 0}), nullptr);
  }
  {
    FoldFixture f(StitchMarkRef(nullptr));
    TSymElem* sym = f.NewElem(MotifRef(f.motif));
    Rebuild(*sym);
    f.elem->element = {sym, kKindSymElem};
    BuildMirror(*f.elem);
    ExpectPoint(f.elem->chain->points[1], {300, 300});
    EXPECT_TRUE(PatternIsValid(f.pattern));
  }
  {
    // A point row is never folded; an old chain is dropped.
    FoldFixture f(StitchMarkRef(nullptr));
    f.b.PointRow();
    f.elem->element = {f.Part().pointRows, kKindPointRow};
    f.elem->chain = NewPolyline({{1, 1}});
    BuildMirror(*f.elem);
    EXPECT_EQ(f.elem->chain, nullptr);
    MirrorForSize(0, *f.elem);
    EXPECT_EQ(f.elem->chain, nullptr);
    EXPECT_TRUE(PatternIsValid(f.pattern));
  }
}

TEST(SymFold, MirrorForSizeFoldsTheGradedCopy) {
  RotationSaver keepRotation;
  FoldFixture f(StitchMarkRef(nullptr));
  f.Grade(2);
  f.elem->element = StitchMarkRef(f.mark);
  f.elem->flags = kOutFullCut;

  MirrorForSize(1, *f.elem);
  EXPECT_EQ(f.elem->element, StitchMarkRef(f.mark));
  TDZ* copy = f.mark->graded->graded;
  // The copy gets a cut hole (150 across for a 100 diameter) at its position, x = 120.
  ASSERT_FALSE(copy->points.empty());
  float x0 = copy->points[0].x, x1 = x0;
  for (TPointF p : copy->points) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
  EXPECT_NEAR((x0 + x1) / 2, 120, kTol);
  EXPECT_NEAR(x1 - x0, 150, 1.0f);
  ASSERT_NE(f.elem->chain, nullptr);
  ExpectPoint(f.elem->chain->points[0], {-copy->points[0].x, copy->points[0].y});

  // A motif's copy gets the motif's shape at its anchor.
  f.elem->element = MotifRef(f.motif);
  MirrorForSize(0, *f.elem);
  EXPECT_EQ(f.elem->element, MotifRef(f.motif));
  ASSERT_NE(f.motif->graded->chain, nullptr);
  ExpectPoint(f.motif->graded->chain->points[0], {210, 300});
  ExpectPoint(f.elem->chain->points[1], {-310, 300});

  // Too few graded copies: the piece element stays as it was.
  TPolyline* before = f.elem->chain;
  const std::vector<TPointF> points = before->points;
  MirrorForSize(2, *f.elem);
  EXPECT_EQ(f.elem->chain, before);
  EXPECT_EQ(f.elem->chain->points, points);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

}  // namespace
