/*
 * Checks what becomes of the records standing on a line when that line is split, cut, joined,
 * partly replaced or copied. Several tests start from one straight edge 6000 long, put records on
 * it at known fractions, run one operation and then look at which line each record names and at
 * its new fractions. Seam widths are compared at the same drawing x before and after, so a stretch
 * mapped wrongly shows as a wrong width. Lines are regenerated before the offsets and allowances
 * that follow them are rebuilt, and the operations are followed by a validity check of the whole
 * pattern in nearly all tests.
 */
#include "model/carry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/smooth.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/line.h"
#include "model/pointrow.h"
#include "model/gradectl.h"
#include "model/propagate.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// Takes a snapshot of a list in list order, so that records can be indexed. The pointers are
// borrowed, and a null head gives an empty vector.
template <class T>
std::vector<T*> Records(T* head) {
  std::vector<T*> out;
  for (T* r = head; r != nullptr; r = r->next) out.push_back(r);
  return out;
}

// An empty polyline gives 0, which a check for a minimum of 0 would accept; the MaxX check beside
// it is what catches an allowance without points.
float MinX(const std::vector<TPointF>& p) {
  float m = p.empty() ? 0 : p[0].x;
  for (TPointF q : p) m = std::min(m, q.x);
  return m;
}
float MaxX(const std::vector<TPointF>& p) {
  float m = p.empty() ? 0 : p[0].x;
  for (TPointF q : p) m = std::max(m, q.x);
  return m;
}

// The seam allowance's distance from its line at x (the allowance runs beside a line along
// y = 0): the y of its polyline there.
float WidthAtX(const TSeamAllow& a, float x) {
  // value goes in as x and comes back as y. The result is signed: the side of the line shows in
  // it, and callers that compare plain widths take fabs.
  float value = x;
  std::vector<TPointF> points = a.points;
  // A line running right to left has its allowance points in falling x, so the local copy is
  // turned round to rising x before the lookup. The record itself is untouched.
  if (points.size() > 1 && points.front().x > points.back().x) std::reverse(points.begin(), points.end());
  InterpolateYAtX(points, value);
  return value;
}

// A straight line along y = 0 of the pattern's first part, as the input tools leave it:
// curve type 2, regenerated, with what a pattern maker puts on an edge.
struct EdgeFixture {
  // Declared before the pattern, so it is in place when the constructor regenerates the line and
  // is destroyed after the pattern.
  SmootherScope smooth;
  TPattern pattern;
  TPart* part = nullptr;
  TLine* line = nullptr;

  EdgeFixture() {
    PatternBuilder b(pattern);
    b.Part(0).BasePoint({0, 0}).Inner({{0, 0}, {3000, 0}, {6000, 0}});
    part = &b.CurrentPart();
    line = b.LastLine();
    line->colour = 0x00aa00;
    line->offsetDist = -300;
    // The flags switch the extensions on and the two fields give their lengths. The lengths
    // differ, 200 and 250, so that swapped ends would show up in the tests.
    line->flags |= kLineStartExt | kLineEndExt | (3u << kLineStyleShift);
    line->startExt = 200;
    line->endExt = 250;
    Regenerate(*line);
    RebuildOffset(*line);
  }

  // A 3 -> 9 mm allowance over x 1000..5000.
  TSeamAllow* Allowance() {
    TSeamAllow* a = NewSeamAllow(part->seamAllows);
    a->line = line;
    // Fractions of the line's length: 6000 / 6 = 1000 and 6000 * 5 / 6 = 5000.
    a->from = 1.0f / 6.0f;
    a->to = 5.0f / 6.0f;
    // Positions count along the allowance's own stretch, not along the line: 0 is x 1000 and 1 is
    // x 5000. The width at x is therefore 300 + 600 * (x - 1000) / 4000, the formula the tests
    // use.
    a->positions = {0, 1};
    a->widths = {300, 900};
    Rebuild(*a);
    return a;
  }
};

TEST(CopyLineAttributes, EveryAttributeAndTheExtensionsAtTheirOwnEnds) {
  TLine from;
  // The selected and changed bits are set on the source on purpose: they describe the source's own
  // state and must not reach the target.
  from.flags = 0x000d4027u | kLineStartExt | kLineEndExt | kFlagSelected | kLineChanged;
  from.colour = 0x00aa00;
  from.offsetDist = -500;
  from.startExt = 200;
  from.endExt = 300;
  TBasePoint base;
  TLine axis;
  from.basePoint = &base;
  from.symAxis = &axis;
  struct Row {
    unsigned ends;
    bool start, end;
  };
  for (const Row& r : {Row{kKeepBothExt, true, true}, Row{kKeepStartExt, true, false},
                       Row{kKeepEndExt, false, true}, Row{kKeepNoExt, false, false}}) {
    SCOPED_TRACE(r.ends);
    TLine to;
    to.flags = kLineChanged;  // its own changed bit stays
    CopyLineAttributes(from, to, r.ends);
    // The selected bit is masked out of the expected value but not out of to.flags below, so a
    // copied selection makes the comparison fail.
    const uint32_t plain = from.flags & ~(kLineStartExt | kLineEndExt | kFlagSelected | kLineChanged);
    EXPECT_EQ(to.flags & ~(kLineStartExt | kLineEndExt | kLineChanged), plain);
    EXPECT_TRUE(to.flags & kLineChanged);
    EXPECT_EQ((to.flags & kLineStartExt) != 0, r.start);
    EXPECT_EQ((to.flags & kLineEndExt) != 0, r.end);
    // An extension that is not kept loses its length as well as its flag, so no stale length is
    // left behind.
    EXPECT_EQ(to.startExt, r.start ? 200 : 0);
    EXPECT_EQ(to.endExt, r.end ? 300 : 0);
    EXPECT_EQ(to.colour, 0x00aa00u);
    EXPECT_EQ(to.offsetDist, -500);
    EXPECT_EQ(to.basePoint, &base);
    EXPECT_EQ(to.symAxis, &axis);
  }
}

TEST(SplitLineKeepingRecords, HalvesKeepTheAttributesAndTheAllowanceOverItsStretch) {
  EdgeFixture f;
  f.Allowance();
  // The break at (2000, 0) lies between vertices 0 and 1 and is passed with index 1, the vertex
  // after it. The original line object stays as the first half and the new line returned is the
  // second.
  TLine* second = SplitLineKeepingRecords(*f.part, *f.line, 1, {2000, 0}, f.pattern.pieces);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));
  EXPECT_EQ(f.line->next, second);
  for (TLine* half : {f.line, second}) {
    EXPECT_EQ(half->colour, 0x00aa00u);
    EXPECT_EQ(half->offsetDist, -300);
    EXPECT_EQ(half->Style(), 3u);
    EXPECT_FALSE(half->offset.empty());
  }
  // The extensions stay at the line's own ends: none at the break.
  EXPECT_TRUE(f.line->flags & kLineStartExt);
  EXPECT_FALSE(f.line->flags & kLineEndExt);
  EXPECT_EQ(f.line->startExt, 200);
  EXPECT_EQ(f.line->endExt, 0);
  EXPECT_FALSE(second->flags & kLineStartExt);
  EXPECT_TRUE(second->flags & kLineEndExt);
  EXPECT_EQ(second->startExt, 0);
  EXPECT_EQ(second->endExt, 250);

  // The allowance ran x 1000..5000: 1000..2000 on the first half, 2000..5000 on the second,
  // its width the same at every x.
  const std::vector<TSeamAllow*> allowances = Records(f.part->seamAllows);
  ASSERT_EQ(allowances.size(), 2u);
  EXPECT_EQ(allowances[0]->line, f.line);
  EXPECT_EQ(allowances[1]->line, second);
  EXPECT_NEAR(MinX(allowances[0]->points), 1000, 2);
  EXPECT_NEAR(MaxX(allowances[0]->points), 2000, 2);
  EXPECT_NEAR(MinX(allowances[1]->points), 2000, 2);
  EXPECT_NEAR(MaxX(allowances[1]->points), 5000, 2);
  // Sampled at the old x with the old formula, up to one unit short of the break. A half that
  // stretched the full 300 to 900 over itself would fail here, since the width near the break must
  // be about 450.
  for (float x : {1000.0f, 1500.0f, 1999.0f})
    EXPECT_NEAR(std::fabs(WidthAtX(*allowances[0], x)), 300 + 600 * (x - 1000) / 4000, 3) << x;
  for (float x : {2001.0f, 3500.0f, 5000.0f})
    EXPECT_NEAR(std::fabs(WidthAtX(*allowances[1], x)), 300 + 600 * (x - 1000) / 4000, 3) << x;
}

TEST(SplitLineKeepingRecords, RecordsGoWithTheHalfTheyStandOn) {
  EdgeFixture f;
  TPart& part = *f.part;
  TLine* other = NewLine(part.innerLines, kLineNewColour);
  other->vertices = {MakeVertex({4500, -500}), MakeVertex({4500, 500})};
  Regenerate(*other);
  TMark* mark = new TMark;  // at x 4500: on the second half
  mark->first = {f.line, kKindLine};
  mark->second = {other, kKindLine};
  mark->fraction = 0.7f;
  mark->depth = 200;
  mark->width = 200;
  AppendToList(part.marks, mark);
  TChamfer* startChamfer = NewChamfer(part.chamfers);
  startChamfer->first = {other, kKindLine};
  startChamfer->second = {f.line, kKindLine};
  TChamfer* endChamfer = NewChamfer(part.chamfers);
  endChamfer->first = {f.line, kKindLine};
  endChamfer->second = {other, kKindLine};
  // With this flag the chamfer sits at the far end of its first line, which the second half takes
  // over. startChamfer has no such flag and stays with the first half.
  endChamfer->flags = kChamferFirstOtherEnd;
  TDim* dim = NewDim(part.dims);
  // Both anchors name the same line and differ only in the start bit, so after the split one
  // dimension has to refer to two different lines.
  dim->anchor1 = {f.line, kKindLine | kDimAnchorLineStart};
  dim->anchor2 = {f.line, kKindLine};
  TSlot* slot = NewSlot(part.slots);  // x 1000..4000: over the break
  slot->source = {f.line, kKindLine};
  slot->from = 1.0f / 6.0f;
  slot->to = 4.0f / 6.0f;
  slot->depth = 120;
  TPointRow* row = NewPointRow(part.pointRows);
  row->line = f.line;
  row->requested = 7;  // by count: a hole every 1000
  row->diameter = 50;
  Layout(*row);
  TShared* shared = new TShared;
  shared->line = f.line;
  shared->fraction = {0.5f, 0.6f, 0.8f, 0.9f};  // all beyond x 3000
  AppendToList(part.shared, shared);

  TLine* second = SplitLineKeepingRecords(part, *f.line, 1, {3000, 0}, f.pattern.pieces);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));

  EXPECT_EQ(mark->first.record, second);
  // The break is at 0.5 of the line, so 0.7 becomes (0.7 - 0.5) / 0.5 = 0.4 of the second half.
  EXPECT_NEAR(mark->fraction, 0.4f, 1e-3);
  EXPECT_FALSE(mark->points.empty());
  EXPECT_EQ(startChamfer->second.record, f.line);
  EXPECT_EQ(endChamfer->first.record, second);
  EXPECT_TRUE(endChamfer->flags & kChamferFirstOtherEnd);
  EXPECT_EQ(dim->anchor1.record, f.line);
  EXPECT_TRUE(dim->anchor1.word & kDimAnchorLineStart);
  EXPECT_EQ(dim->anchor2.record, second);
  EXPECT_FALSE(dim->anchor2.word & kDimAnchorLineStart);

  const std::vector<TSlot*> slots = Records(part.slots);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0]->source.record, f.line);
  // The slot over x 1000..4000 is cut at 3000. On the first half it runs from 1000 / 3000 to the
  // end, on the second from 0 to 1000 / 3000.
  EXPECT_NEAR(slots[0]->from, 1.0f / 3.0f, 1e-3);
  EXPECT_NEAR(slots[0]->to, 1.0f, 1e-3);
  EXPECT_EQ(slots[1]->source.record, second);
  EXPECT_NEAR(slots[1]->from, 0.0f, 1e-3);
  EXPECT_NEAR(slots[1]->to, 1.0f / 3.0f, 1e-3);

  // Seven holes 1000 apart stay seven: four on the first half, the break's once.
  std::vector<TPointF> holes;
  // Holes of all rows are pooled and sorted by x, so the check does not depend on which row holds
  // which. Two halves with a hole at both of their ends would give 4 + 4 = 8, with x 3000 doubled.
  for (TPointRow* r : Records(part.pointRows)) holes.insert(holes.end(), r->points.begin(), r->points.end());
  ASSERT_EQ(holes.size(), 7u);
  std::sort(holes.begin(), holes.end(), [](TPointF a, TPointF b) { return a.x < b.x; });
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(holes[k].x, 1000.0f * k, 2) << k;

  EXPECT_EQ(shared->line, second);
  // A fraction of exactly 0.5 counts as the start of the second half. With nothing left on the
  // first half, the record moves as a whole instead of being divided.
  EXPECT_NEAR(shared->fraction[0], 0.0f, 1e-3);
  EXPECT_NEAR(shared->fraction[3], 0.8f, 1e-3);
  EXPECT_EQ(ListLength(part.shared), 1u);
}

TEST(SplitLineKeepingRecords, EveryKindOnTheLineAndOnWhatStandsOnIt) {
  SmootherScope smooth;
  EveryKind f;
  TPart& p = *f.part;
  for (TLine* l = p.outlineLines; l != nullptr; l = l->next) Regenerate(*l);
  Regenerate(*f.axis);
  Rebuild(p, f.pattern.series, f.pattern.pieces);
  // A constant width of 100 over the whole stretch; the allowance is rebuilt to take it up before
  // the split.
  f.sa->positions = {0, 1};
  f.sa->widths = {100, 100};
  Rebuild(*f.sa);
  // Counted before the split, because the segment running along l0 has to become two and the count
  // must rise by one.
  const size_t segs = ListLength(f.piece1->outlineSegs);

  TLine* second = SplitLineKeepingRecords(p, *f.l0, 1, {500, 0}, f.pattern.pieces);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));
  // The allowance over l0 is now one over each half, and what stood on it stands on both.
  EXPECT_EQ(ListLength(p.seamAllows), 2u);
  EXPECT_EQ(ListLength(p.symLines), 2u);
  EXPECT_EQ(ListLength(p.pointRows), 2u);
  EXPECT_EQ(f.chamfer->first.record, f.l0);  // at l0's start
  EXPECT_EQ(ListLength(f.piece1->outlineSegs), segs + 1);
  EXPECT_EQ(ListLength(f.piece1->innerSegs), 2u);
  // The outline segments still make one ring in order.
  for (TPieceSeg* s = f.piece1->outlineSegs; s != nullptr; s = s->next) {
    // next ends in null at the last segment while succ closes the ring, so the last one is
    // expected to lead back to the head. Checking prev as well catches a new segment linked in one
    // direction only.
    TPieceSeg* following = s->next != nullptr ? s->next : f.piece1->outlineSegs;
    EXPECT_EQ(s->succ, following);
    EXPECT_EQ(following->prev, s);
  }
  EXPECT_EQ(f.piece1->outlineSegs->source.record, f.l0);
  EXPECT_EQ(f.piece1->outlineSegs->next->source.record, second);
}

TEST(SplitLineKeepingRecords, NotDividedChangesNothingButTheEnd) {
  EdgeFixture f;
  f.Allowance();
  // Neither place has line on both sides: index 0 has no vertex before it, and vertex 2 is the
  // last of three. Both calls return null and add no line or allowance.
  EXPECT_EQ(SplitLineKeepingRecords(*f.part, *f.line, 0, {3000, 0}, f.pattern.pieces), nullptr);
  EXPECT_EQ(SplitAtVertexKeepingRecords(*f.part, *f.line, 2, f.pattern.pieces), nullptr);
  EXPECT_EQ(f.line->next, nullptr);
  EXPECT_EQ(ListLength(f.part->seamAllows), 1u);
  EXPECT_TRUE(f.line->flags & kLineEndExt);
}

TEST(SplitAtVertexKeepingRecords, AtANode) {
  EdgeFixture f;
  f.Allowance();
  TLine* second = SplitAtVertexKeepingRecords(*f.part, *f.line, 1, f.pattern.pieces);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));
  const std::vector<TSeamAllow*> a = Records(f.part->seamAllows);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NEAR(MaxX(a[0]->points), 3000, 2);
  EXPECT_NEAR(MinX(a[1]->points), 3000, 2);
  // Vertex 1 is at x 3000, the middle of the allowance, yet the far end must still reach the full
  // 900.
  EXPECT_NEAR(std::fabs(WidthAtX(*a[1], 5000)), 900, 3);
  EXPECT_EQ(second->endExt, 250);
  EXPECT_EQ(f.line->endExt, 0);
}

TEST(CutLinesByPolylineKeepingRecords, EveryPieceKeepsItsStretch) {
  EdgeFixture f;
  f.Allowance();
  // A U-shaped cut that crosses y = 0 at x 2000 and x 4000. Its run along y = 500 misses the line,
  // so two crossings give three lines.
  const std::vector<TPointF> cut{{2000, -500}, {2000, 500}, {4000, 500}, {4000, -500}};
  ASSERT_TRUE(CutLinesByPolylineKeepingRecords(*f.part, *f.line, cut, f.pattern.pieces));
  EXPECT_TRUE(PatternIsValid(f.pattern));
  ASSERT_EQ(ListLength(f.part->innerLines), 3u);
  const std::vector<TSeamAllow*> a = Records(f.part->seamAllows);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_NEAR(MinX(a[1]->points), 2000, 2);
  EXPECT_NEAR(MaxX(a[1]->points), 4000, 2);
  // 300 + 600 * 3500 / 4000 = 825, still measured from the allowance's original start at x 1000.
  EXPECT_NEAR(std::fabs(WidthAtX(*a[2], 4500)), 825, 3);
  TLine* middle = f.line->next;
  // Both ends of the middle line are breaks, so it has no extension at all, but it keeps the
  // offset.
  EXPECT_EQ(middle->startExt, 0);
  EXPECT_EQ(middle->endExt, 0);
  EXPECT_EQ(middle->offsetDist, -300);
  EXPECT_EQ(middle->next->endExt, 250);
}

TEST(CarryLineRecords, WhatNoLineHoldsGoesAndEndsGoToTheNearestEnd) {
  EdgeFixture f;
  TPart& part = *f.part;
  f.Allowance();  // x 1000..5000
  TMark* gone = new TMark;
  gone->first = {f.line, kKindLine};
  // 0.1 is x 600, before the kept stretch begins at x 3000, so no line can take this mark.
  gone->fraction = 0.1f;
  AppendToList(part.marks, gone);
  TDim* dim = NewDim(part.dims);
  dim->anchor1 = {f.line, kKindLine | kDimAnchorLineStart};
  // Only the stretch beyond x 3000 stays, on a line of its own.
  TLine* rest = NewLine(part.innerLines, kLineNewColour);
  rest->vertices = {MakeVertex({3000, 0}), MakeVertex({6000, 0})};
  Regenerate(*rest);
  // The stretch from 0.5 to 1 of the old line lies on 0 to 1 of rest: the old 0.75, x 4500,
  // becomes 0.5.
  const TLineStretch kept{rest, 0.5f, 1.0f, 0.0f, 1.0f};
  CarryLineRecords(part, f.line, std::span<const TLineStretch>(&kept, 1), f.pattern.pieces);
  EXPECT_EQ(part.marks, nullptr);
  // The old start at x 0 is gone. The anchor is not dropped as the mark is, but goes to the end of
  // rest nearest to it, the start at x 3000.
  EXPECT_EQ(dim->anchor1.record, rest);
  EXPECT_TRUE(dim->anchor1.word & kDimAnchorLineStart);
  ASSERT_EQ(ListLength(part.seamAllows), 1u);
  EXPECT_EQ(part.seamAllows->line, rest);
  EXPECT_NEAR(MinX(part.seamAllows->points), 3000, 2);
  // Cut down to x 3000..5000, the allowance starts halfway through its old widths: 300 + 600 * 0.5
  // = 600.
  EXPECT_NEAR(std::fabs(WidthAtX(*part.seamAllows, 3000)), 600, 3);
}

// Half of l0 of the every-kind fixture held by a new line: what stood on the other half
// goes with what was built on it, the rest follows, and the pattern stays sound.
TEST(CarryLineRecords, HalfALineOfEveryKind) {
  SmootherScope smooth;
  EveryKind f;
  TPart& p = *f.part;
  for (TLine* l = p.outlineLines; l != nullptr; l = l->next) Regenerate(*l);
  Rebuild(p, f.pattern.series, f.pattern.pieces);
  PatternBuilder b(f.pattern);
  // The segment covers 0 to 0.3 of l0, clear of the kept stretch from 0.5 on. The inner segment
  // refers to that segment and not to the line, so it shows whether removal reaches dependent
  // records too.
  b.Piece(3).Seg(LineRef(f.l0), 0.0f, 0.3f).InnerSeg(PieceSegRef(b.LastSeg()));
  TLine* rest = NewLine(p.innerLines, kLineNewColour);
  rest->vertices = {MakeVertex({500, 0}), MakeVertex({1000, 0})};
  Regenerate(*rest);
  const TLineStretch kept{rest, 0.5f, 1.0f, 0.0f, 1.0f};
  CarryLineRecords(p, f.l0, std::span<const TLineStretch>(&kept, 1), f.pattern.pieces);
  EXPECT_TRUE(PatternIsValid(f.pattern));
  ASSERT_NE(p.seamAllows, nullptr);
  EXPECT_EQ(p.seamAllows->line, rest);
  TPiece* third = LastInList(f.pattern.pieces);
  EXPECT_EQ(third->outlineSegs, nullptr) << "the segment over the first third went";
  EXPECT_EQ(third->innerSegs, nullptr) << "and the one standing on it";
  EXPECT_EQ(f.piece1->outlineSegs->source.record, rest);
}

TEST(JoinLineKeepingRecords, ARuleLeftOutOfGradingStaysWithTheJoinedLine) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(0).BasePoint({0, 0}).StitchMark({500, 500}).Inner({{0, 0}, {1000, 0}}).Inner({{1000, 0}, {2000, 0}});
  TPart& part = b.CurrentPart();
  TLine* a = part.innerLines;
  TLine* c = a->next;
  TFixDist* rule = new TFixDist;
  // The rule ties c to a. Once a has absorbed c both sides name a, and the rule, which carries its
  // fileWords, must still be kept.
  rule->driven = LineRef(c);
  rule->master = a;
  rule->fileWords = std::array<uint32_t, 4>{1, 2, 3, 4};
  AppendToList(part.fixDists, rule);
  ASSERT_TRUE(JoinLineKeepingRecords(part, *a, *c, true, pattern.pieces));
  ASSERT_EQ(part.fixDists, rule);
  EXPECT_EQ(rule->driven.record, a);
  EXPECT_EQ(rule->master, a);
  EXPECT_TRUE(PatternIsValid(pattern));
}

// Each width holds over its own stretch, in one allowance that steps across where the two
// lines met, so that the seam runs on unbroken.
TEST(JoinLineKeepingRecords, DifferentSeamWidthsStepAtTheJointInOneAllowance) {
  SmootherScope smooth;
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(0).Inner({{0, 0}, {2000, 0}}).Inner({{2000, 0}, {4000, 0}});
  TPart& part = b.CurrentPart();
  TLine* a = part.innerLines;
  TLine* c = a->next;
  // One offsetDist cannot hold both 500 and 800, so the joined line ends with 0 and an allowance
  // over its full length carries the two widths.
  a->offsetDist = -500;
  c->offsetDist = -800;
  a->flags |= kLineStartExt;
  a->startExt = 100;
  c->flags |= kLineEndExt;
  c->endExt = 150;
  for (TLine* l : {a, c}) {
    Regenerate(*l);
    RebuildOffset(*l);
  }
  // Passing true joins c at the end of a. The line a survives and takes its start extension from
  // itself and its end extension from c.
  ASSERT_TRUE(JoinLineKeepingRecords(part, *a, *c, true, pattern.pieces));
  EXPECT_TRUE(PatternIsValid(pattern));
  EXPECT_EQ(part.innerLines, a);
  EXPECT_EQ(a->next, nullptr);
  EXPECT_EQ(a->offsetDist, 0);
  EXPECT_EQ(a->startExt, 100);
  EXPECT_EQ(a->endExt, 150);
  EXPECT_TRUE((a->flags & (kLineStartExt | kLineEndExt)) == (kLineStartExt | kLineEndExt));
  const std::vector<TSeamAllow*> s = Records(part.seamAllows);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]->line, a);
  EXPECT_NEAR(std::fabs(WidthAtX(*s[0], 1000)), 500, 3);
  // Samples 10 units either side of the joint tell a sharp step from a ramp between the two
  // widths.
  EXPECT_NEAR(std::fabs(WidthAtX(*s[0], 1990)), 500, 3);
  EXPECT_NEAR(std::fabs(WidthAtX(*s[0], 2010)), 800, 3);
  EXPECT_NEAR(std::fabs(WidthAtX(*s[0], 3000)), 800, 3);
  EXPECT_NEAR(MinX(s[0]->points), 0, 2);
  EXPECT_NEAR(MaxX(s[0]->points), 4000, 2);
  const std::vector<TPointF>& p = s[0]->points;
  // Looks for two neighbouring points that both lie at x 2000, the first 500 and the second 800
  // from the line.
  bool step = false;
  for (std::size_t k = 1; k < p.size(); ++k)
    step |= std::fabs(p[k - 1].x - 2000) < 2 && std::fabs(p[k].x - 2000) < 2 && std::fabs(std::fabs(p[k - 1].y) - 500) < 3 &&
            std::fabs(std::fabs(p[k].y) - 800) < 3;
  EXPECT_TRUE(step) << "the seam steps across at the joint";
}

TEST(JoinLineKeepingRecords, TheAbsorbedLinesAllowanceAndEqualWidths) {
  SmootherScope smooth;
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(0).Inner({{2000, 0}, {4000, 0}}).Inner({{0, 0}, {2000, 0}});
  TPart& part = b.CurrentPart();
  TLine* a = part.innerLines;
  TLine* c = a->next;
  for (TLine* l : {a, c}) {
    l->offsetDist = -500;
    Regenerate(*l);
    RebuildOffset(*l);
  }
  // Half of c is a quarter of the joined line. The record must therefore get new fractions while x
  // 0..1000 and the widths there stay as they are.
  TSeamAllow* sa = NewSeamAllow(part.seamAllows);  // x 0..1000, on c's first half
  sa->line = c;
  sa->from = 0;
  sa->to = 0.5f;
  sa->positions = {0, 1};
  sa->widths = {-300, -600};
  Rebuild(*sa);
  // c runs up to a's start: joined there as it runs.
  ASSERT_TRUE(JoinLineKeepingRecords(part, *a, *c, false, pattern.pieces));
  EXPECT_TRUE(PatternIsValid(pattern));
  // Equal offsets need no allowance to hold them: the joined line keeps -500, and the list still
  // begins with the record that was there before.
  EXPECT_EQ(a->offsetDist, -500);
  ASSERT_EQ(part.seamAllows, sa);
  EXPECT_EQ(sa->line, a);
  EXPECT_NEAR(MinX(sa->points), 0, 2);
  EXPECT_NEAR(MaxX(sa->points), 1000, 2);
  EXPECT_NEAR(std::fabs(WidthAtX(*sa, 0)), 300, 3);
  EXPECT_NEAR(std::fabs(WidthAtX(*sa, 1000)), 600, 3);
}

// A copy in another part of the line's first half, running back over it, takes a copy of
// the allowance over x 1000..3000 on the same side of the drawing; the line keeps its own.
TEST(CopyLineRecords, ACopyRunningBackTakesTheAllowanceOverItsStretch) {
  EdgeFixture f;
  TSeamAllow* own = f.Allowance();
  const std::vector<TPointF> ownPoints = own->points;
  TPart& other = PatternBuilder(f.pattern).Part(0).BasePoint({0, 0}).CurrentPart();
  TLine* copy = Clone(*f.line);
  // Vertices 1 and 0 in that order: the copy runs from x 3000 back to x 0.
  copy->vertices = {f.line->vertices[1], f.line->vertices[0]};
  copy->basePoint = other.basePoints;
  Regenerate(*copy);
  AppendLine(other.innerLines, copy);
  // The copy covers 0 to 0.5 of the source, and the last value marks it as running the other way.
  // The allowance starts at 1/6, so the shared stretch is 1/6 to 1/2, x 1000..3000.
  const TLineCopy made{f.line, {copy, 0.0f, 0.5f, 0.0f, 1.0f}, true};
  CopyLineRecords(*f.part, *f.line, other, std::span<const TLineCopy>(&made, 1));
  EXPECT_TRUE(PatternIsValid(f.pattern));
  ASSERT_EQ(Records(other.seamAllows).size(), 1u);
  const TSeamAllow& a = *other.seamAllows;
  EXPECT_EQ(a.line, copy);
  EXPECT_NEAR(MinX(a.points), 1000, 2);
  EXPECT_NEAR(MaxX(a.points), 3000, 2);
  // Compared with their signs, without fabs: an allowance that changed sides because the copy runs
  // backwards would fail.
  for (float x : {1010.0f, 2000.0f, 2990.0f}) EXPECT_NEAR(WidthAtX(a, x), WidthAtX(*own, x), 3) << x;
  ASSERT_EQ(Records(f.part->seamAllows).size(), 1u);
  EXPECT_EQ(own->line, f.line);
  // Exact equality with the points saved before the call shows that copying left the source's
  // allowance as it was.
  EXPECT_EQ(own->points, ownPoints);
}

}  // namespace
