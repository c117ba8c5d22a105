// Readers of the older pattern-file generations, fed by small writers that lay out the
// records byte by byte as those files hold them.
#include "model/file/xie_old.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/chain.h"
#include "model/basepoint.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/series.h"
#include "tests/model/old_file_writers.h"
#include "tests/support/validate.h"

namespace {

using namespace old_files;

// Passes on the reader's result: the layer number for a file that was read, -1 for one that was
// refused. The reader sees exactly the given bytes, so a shortened vector behaves as a shortened
// file.
int ReadV50(TPattern& pattern, const std::vector<uint8_t>& bytes, TFileDate date = {}) {
  ByteReader r(bytes.data(), bytes.size());
  return ReadPatternV50(pattern, r, date);
}

// The default depth and angle do not come from the file bytes; PartsListsAndReferences expects to
// find them in the notches of the second part.
int ReadV63(TPattern& pattern, const std::vector<uint8_t>& bytes, float depth = 80,
            float angle = 0.7f) {
  ByteReader r(bytes.data(), bytes.size());
  return ReadPatternV63(pattern, r, depth, angle);
}

// An empty list counts as 0. The walk ends only at a null next, so it relies on the reader having
// built a list that does not loop.
template <class T>
int Count(const T* head) {
  int n = 0;
  for (; head; head = head->next) ++n;
  return n;
}

// Holds parts[0] of an oldest-generation file but parts[1] of a middle one, whose parts[0] becomes
// the pattern's own first part. Call it only after a successful read, since next is dereferenced
// without a check.
TPart& SecondPart(TPattern& p) { return *p.first.next; }

TEST(OldestFile, PartBasePointLayerAndDate) {
  V50File f;
  f.parts[0].layer = 3;
  f.parts[0].origin = {1000, 500};
  f.parts[0].angle = 0.5f;
  f.parts[0].lengthStep = 6;
  // The reader has to step over both points in full, or everything stored after them would be read
  // from the wrong bytes.
  f.parts[0].skippedOutline = {{1, 1}, {2, 2}};
  // Inner lines only: an outline would move the root to its lowest point.
  f.parts[0].inner = Square();
  TPattern pattern;
  // The result is the layer as converted, so a stored 3 comes back as 2 here too.
  ASSERT_EQ(ReadV50(pattern, WriteV50(f), {2004, 5, 6}), 2);
  TPart& part = SecondPart(pattern);
  EXPECT_EQ(part.Layer(), 2);  // 3 is read as 2
  EXPECT_EQ(part.year, 2004);
  EXPECT_EQ(pattern.first.day, 6);
  ASSERT_NE(part.basePoints, nullptr);
  // Coordinates are scaled by 2.54 on reading: 1000 becomes 2540 and 500 becomes 1270. The angle
  // below is taken over unscaled.
  EXPECT_NEAR(part.basePoints->x, 2540.0f, 1e-3f);
  EXPECT_NEAR(part.basePoints->y, 1270.0f, 1e-3f);
  EXPECT_FLOAT_EQ(part.basePoints->angle, 0.5f);
  EXPECT_EQ(LengthSource(*part.basePoints), 1);
  EXPECT_EQ(LengthRule(*part.basePoints), 2);
  EXPECT_EQ(WidthRule(*part.basePoints), 0);  // width step 0 selects nothing
  ASSERT_EQ(Count(part.innerLines), 4);
  EXPECT_NEAR(part.innerLines->vertices[1].x, 2540.0f, 1e-3f);
  EXPECT_EQ(part.innerLines->colour, 0x8000u);
  EXPECT_EQ(part.innerLines->basePoint, part.basePoints);
  EXPECT_EQ(pattern.series.nameTemplate, "AB##");
  EXPECT_TRUE(PatternIsValid(pattern));
}

// The stored widths are positive; the sign in the pattern tells the side. A width of 20 becomes 20
// x 2.54 = 50.8, negative normally and positive when the part's mirror bit is set.
TEST(OldestFile, SeamWidthsBySideAndMirror) {
  struct Case {
    const char* name;
    uint8_t partBits;
    std::vector<float> widths;
    float seamWidth;  // expected uniform width (0: an allowance instead)
  };
  const Case cases[] = {
      {"uniform", 0, {20, 20}, -50.8f},
      {"uniform mirrored", 1, {20, 20}, 50.8f},
      {"varying", 0, {10, 20, 30}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V50File f;
    f.parts[0].bits = c.partBits;
    f.parts[0].outline = Square();
    V50Line& l = f.parts[0].outline[0];
    // There is one width per control point, so three widths need a third point. Placed at 250 of
    // 1000, it must come out as position 0.25 along the line.
    if (c.widths.size() == 3) l.points = {{0, 0}, {250, 0}, {1000, 0}};
    l.seams = c.widths;
    TPattern pattern;
    ASSERT_GE(ReadV50(pattern, WriteV50(f)), 0);
    TPart& part = SecondPart(pattern);
    // Equal widths are kept as a single distance on the line, with the offset polyline already
    // built. Only differing widths create a seam allowance record.
    if (c.seamWidth != 0) {
      EXPECT_NEAR(part.outlineLines->offsetDist, c.seamWidth, 1e-4f);
      EXPECT_EQ(part.seamAllows, nullptr);
      EXPECT_FALSE(part.outlineLines->offset.empty());
    } else {
      ASSERT_NE(part.seamAllows, nullptr);
      const TSeamAllow& a = *part.seamAllows;
      EXPECT_EQ(a.line, part.outlineLines);
      ASSERT_EQ(a.positions.size(), 3u);
      EXPECT_FLOAT_EQ(a.positions[0], 0.0f);
      EXPECT_NEAR(a.positions[1], 0.25f, 1e-4f);
      EXPECT_FLOAT_EQ(a.positions[2], 1.0f);
      // The last width, 30 x 2.54 = 76.2, negative because this part is not mirrored.
      EXPECT_NEAR(a.widths[2], -76.2f, 1e-3f);
      EXPECT_FLOAT_EQ(a.to, 1.0f);
    }
    EXPECT_TRUE(PatternIsValid(pattern));
  }
}

TEST(OldestFile, GuideLinesBecomeFixedDistanceRules) {
  V50File f;
  f.parts[0].outline = Square();
  f.parts[0].inner.resize(2);
  f.parts[0].inner[0].points = {{100, 100}, {300, 100}, {500, 100}};
  f.parts[0].inner[0].guide = {{100, 200}, {100, 200}, {500, 200}};  // one per control point
  f.parts[0].inner[1].points = {{100, 300}, {500, 300}};
  f.parts[0].inner[1].guide = {{7, 7}, {7, 7}};  // all equal: dropped
  TPattern pattern;
  ASSERT_GE(ReadV50(pattern, WriteV50(f)), 0);
  TPart& part = SecondPart(pattern);
  // Two inner lines plus one guide; the second line's guide has no extent and so adds neither a
  // line nor a rule.
  ASSERT_EQ(Count(part.innerLines), 3);  // the guide goes after the call's lines
  TLine* guide = part.innerLines->next->next;
  EXPECT_TRUE(guide->flags & kLineAuxiliary);
  EXPECT_EQ(guide->Width(), 1u);
  EXPECT_EQ(guide->vertices.size(), 2u);  // the repeated point dropped
  ASSERT_EQ(Count(part.fixDists), 1);
  // The guide is the master and the line it was stored with is driven by it.
  EXPECT_EQ(part.fixDists->driven.Line(), part.innerLines);
  EXPECT_EQ(part.fixDists->master, guide);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(OldestFile, SlotsPointRowsAndMaskedFlags) {
  V50File f;
  f.count = 5;  // sizes 220..260 step 10
  f.current = 2;
  f.parts[0].perSize = true;
  f.parts[0].outline = Square();
  f.parts[0].inner.resize(2);
  V50Line& slotLine = f.parts[0].inner[0];
  slotLine.points = {{100, 100}, {500, 100}};
  slotLine.slotDepth = 10;
  slotLine.bits = 0x10;
  slotLine.mode = 3;
  slotLine.skip = true;
  V50Line& rowLine = f.parts[0].inner[1];
  rowLine.points = {{100, 400}, {900, 400}};
  rowLine.curve = -1;  // negative: must not reach the high flag bits
  rowLine.mode = -1;
  rowLine.row = true;
  rowLine.rowRec.requested = 4;
  // Makes the writer emit an array the reader must pass over; the shape checked at the end shows
  // that it kept its place in the file.
  rowLine.rowRec.skippedArray = true;
  rowLine.rowRec.shape = {{0, 0}, {10, 10}};
  TPattern pattern;
  ASSERT_GE(ReadV50(pattern, WriteV50(f)), 0);
  EXPECT_EQ(pattern.series.increments.size(), 5u);
  EXPECT_FLOAT_EQ(pattern.series.increments[1].x, 2.0f);
  EXPECT_FLOAT_EQ(pattern.series.increments[2].y, 1.0f);
  // The file sets no output bytes here, yet the vector must still have one entry per size, all
  // zero.
  EXPECT_EQ(pattern.series.output, std::vector<uint8_t>(5, 0));
  TPart& part = SecondPart(pattern);
  EXPECT_EQ(part.perSize, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  ASSERT_NE(part.slots, nullptr);
  EXPECT_EQ(part.slots->source.Line(), part.innerLines);
  // 10 x 2.54; the row's shape below is scaled in the same way.
  EXPECT_NEAR(part.slots->depth, 25.4f, 1e-4f);
  EXPECT_EQ(part.slots->flags, 3u | kSlotOneSided | kSlotWithNotch | kElemFolds);
  EXPECT_EQ(part.innerLines->flags & 0x8000003u, 0x8000001u);
  const TLine* second = part.innerLines->next;
  // A signed -1 has every bit set, so copying curve or mode into the flags without a mask would
  // turn on all three of these.
  EXPECT_EQ(second->flags & (kFlagHidden | kFlagSelected | kLineAuxiliary), 0u);
  ASSERT_NE(part.pointRows, nullptr);
  EXPECT_EQ(part.pointRows->line, second);
  // One point for each of the 4 requested.
  EXPECT_EQ(part.pointRows->points.size(), 4u);
  ASSERT_NE(part.pointRows->shape, nullptr);
  EXPECT_NEAR(part.pointRows->shape->points[1].x, 25.4f, 1e-4f);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(OldestFile, ElementsByType) {
  V50File f;
  f.parts[0].layer = 1;
  f.parts[0].outline = Square();
  auto elem = [](int16_t type, uint8_t bits, TPointF p) {
    V50Elem e;
    e.type = type;
    e.bits = bits;
    e.p = p;
    return e;
  };
  // The type number selects the list: 4 a stitch mark, 6 a motif, 8 a notch and 1 a size label.
  // Bit 0 chooses full cut over pen, and bit 1 makes the element fold.
  V50Elem mark = elem(4, 1, {500, 500});
  mark.value = 20;
  mark.a = {{1, 1}};  // skipped
  V50Elem motif = elem(6, 2, {300, 300});
  // The zero points separate strokes, so these six entries become two polylines of two points
  // each.
  motif.b = {{1, 1}, {2, 1}, {0, 0}, {0, 0}, {5, 5}, {6, 5}};
  V50Elem notch = elem(8, 1, {1000, 500});
  notch.a = {{1000, 500}};
  V50Elem label = elem(1, 0, {200, 200});
  label.value = 0.25f;
  // Type 12 must add nothing to the lists counted below, though its two arrays still have to be
  // read past.
  V50Elem other = elem(12, 0, {0, 0});
  other.a = {{3, 3}};
  other.b = {{4, 4}};
  f.parts[0].elems = {mark, motif, notch, label, other};
  TPattern pattern;
  ASSERT_EQ(ReadV50(pattern, WriteV50(f)), 1);
  TPart& part = SecondPart(pattern);
  ASSERT_EQ(Count(part.stitchMarks), 1);
  EXPECT_EQ(part.stitchMarks->flags, kOutFullCut);  // no fold bit without bit 1
  // The value is a length for a mark, 20 x 2.54 = 50.8, but an angle for the label, where 0.25
  // stays as it is.
  EXPECT_NEAR(part.stitchMarks->diameter, 50.8f, 1e-4f);
  EXPECT_FALSE(part.stitchMarks->points.empty());
  ASSERT_EQ(Count(part.motifs), 1);
  EXPECT_EQ(part.motifs->flags, kOutPen | kElemFolds);
  ASSERT_NE(part.motifs->chain, nullptr);
  EXPECT_EQ(part.motifs->chain->points.size(), 2u);
  ASSERT_NE(part.motifs->chain->next, nullptr);
  EXPECT_EQ(part.motifs->chain->next->next, nullptr);
  ASSERT_EQ(Count(part.notches), 1);
  EXPECT_EQ(part.notches->flags, kOutFullCut);
  // A single stored point is enough: the notch's outline is built from it on reading.
  EXPECT_EQ(part.notches->points.size(), 3u);
  ASSERT_EQ(Count(part.sizeLabels), 1);
  EXPECT_EQ(part.sizeLabels->colour, 0x008080u);
  EXPECT_FLOAT_EQ(part.sizeLabels->angle, 0.25f);
  EXPECT_EQ(part.sizeLabels->flags, kOutPen);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(OldestFile, TemplateWithoutTerminatorStaysInItsField) {
  V50File f;
  // Longer than the stored field, so no terminator falls inside it. The reader has to stop after
  // 49 characters instead of running on into the bytes that follow.
  f.name = std::string(60, 'x');
  TPattern pattern;
  ASSERT_GE(ReadV50(pattern, WriteV50(f)), 0);
  EXPECT_EQ(pattern.series.nameTemplate, std::string(49, 'x'));
}

TEST(OldestFile, BadValuesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(V50File&)> damage;
  };
  // The writer's sizes run from 220 to 260 by 10, which is five. A count of 9 cannot fit, and with
  // a count of 5 the valid current indices are 0 to 4.
  const Case cases[] = {
      {"size count beyond the range", [](V50File& f) { f.count = 9; }},
      {"negative size count", [](V50File& f) { f.count = -1; }},
      {"current index outside", [](V50File& f) { f.count = 5; f.current = 5; }},
      {"layer out of range", [](V50File& f) { f.parts[0].layer = 7; }},
      {"infinite origin", [](V50File& f) { f.parts[0].origin.x = INFINITY; }},
      {"control point 100 m out", [](V50File& f) {
         f.parts[0].outline = Square();
         // Finite but too far out: scaled by 2.54 it becomes 10.16 million.
         f.parts[0].outline[1].points[1].x = 4.0e6f;
       }},
      {"NaN control point", [](V50File& f) {
         f.parts[0].outline = Square();
         // NaN compares false with everything, so a plain test for being above a limit would let
         // it through; it needs a case of its own.
         f.parts[0].outline[0].points[0].y = NAN;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V50File f;
    c.damage(f);
    TPattern pattern;
    EXPECT_EQ(ReadV50(pattern, WriteV50(f)), -1);
    // A refused file must leave nothing half-read behind.
    EXPECT_TRUE(IsEmpty(pattern));
  }
}


TEST(OldestFile, EveryTruncatedPrefixIsRefused) {
  const std::vector<uint8_t> bytes = WriteV50(FullV50());
  {
    // Without this check the loop would also pass if the reader refused the complete file.
    TPattern whole;
    ASSERT_GE(ReadV50(whole, bytes), 0);
  }
  // Runs from the empty file to the one lacking only its last byte, so the reader may not treat
  // any tail of the file as optional.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + n);
    TPattern pattern;
    ASSERT_EQ(ReadV50(pattern, prefix), -1) << "prefix of " << n << " bytes";
    ASSERT_TRUE(IsEmpty(pattern));
  }
}

TEST(OldestFile, RepeatedAndZeroPointHelpers) {
  std::vector<TPointF> pts = {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {1, 1}};
  DropRepeatedPoints(pts);
  // Only neighbours are compared, so the last (1, 1) stays although the same point opens the list.
  EXPECT_EQ(pts, (std::vector<TPointF>{{1, 1}, {2, 2}, {1, 1}}));
  std::vector<TPointF> same = {{3, 3}, {3, 3}, {3, 3}};
  DropRepeatedPoints(same);
  // When all points are equal not even one remains, which is how a guide without extent comes to
  // be dropped.
  EXPECT_TRUE(same.empty());

  const std::vector<TPointF> zeros = {{0, 0}, {0, 0}};
  TPolyline* none = SplitAtZeroPoints(zeros);
  EXPECT_EQ(none, nullptr);
  const std::vector<TPointF> runs = {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {2, 2}, {3, 3}};
  // A zero point at the start, or two in a row, must not produce an empty polyline; a run of one
  // point is still kept.
  TPolyline* chain = SplitAtZeroPoints(runs);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->points.size(), 1u);
  ASSERT_NE(chain->next, nullptr);
  EXPECT_EQ(chain->next->points.size(), 2u);
  EXPECT_EQ(chain->next->next, nullptr);
  // The chain belongs to no pattern here, so the test has to free it.
  FreeChain(chain);
}

TEST(MiddleFile, PartsListsAndReferences) {
  TPattern pattern;
  // The lowest layer with a part that holds something: the second part's, below the first
  // part's layer 3 (which holds a notch).
  ASSERT_EQ(ReadV63(pattern, WriteV63(TwoParts())), 1);
  EXPECT_EQ(pattern.first.notches->depth, 0.0f);  // the first part's notches keep 0
  TPart& part = SecondPart(pattern);
  EXPECT_EQ(part.Layer(), 1);
  // The top four flag bits must come out clear.
  EXPECT_EQ(part.flags & 0xF0000000u, 0u);
  EXPECT_EQ(part.year, 2003);
  EXPECT_EQ(part.colour, 0x123456u);
  ASSERT_EQ(Count(part.outlineLines), 4);
  const TLine& l = *part.outlineLines;
  // bits 2-3 from the stored bits 4-5 (3), width 1, bits 5-7 cleared
  EXPECT_EQ(l.flags & 0xFFu, 0x1Du);
  // Records in the file refer to each other by token. This check and those on parent, graded copy
  // and segment source show each token turned into a pointer to the record that was read.
  EXPECT_EQ(l.basePoint, part.basePoints);
  EXPECT_EQ(l.vertices.size(), 2u);
  ASSERT_EQ(Count(part.basePoints), 2);
  EXPECT_EQ(part.basePoints->next->parent, part.basePoints);
  EXPECT_EQ(part.basePoints->next->index, 1);
  ASSERT_NE(part.sizeLabels, nullptr);
  EXPECT_FLOAT_EQ(part.sizeLabels->charWidth, 400.0f);
  EXPECT_EQ(part.sizeLabels->flags, 1u);
  ASSERT_NE(part.notches, nullptr);
  // These are the defaults passed in by ReadV63; the first part's notch above is left out of that
  // step.
  EXPECT_FLOAT_EQ(part.notches->depth, 80.0f);
  EXPECT_FLOAT_EQ(part.notches->angle, 0.7f);
  ASSERT_NE(part.stitchMarks, nullptr);
  EXPECT_EQ(part.stitchMarks->basePoint, part.basePoints);
  ASSERT_NE(pattern.pieces, nullptr);
  EXPECT_EQ(pattern.pieces->number, 5);
  ASSERT_NE(pattern.pieces->outlineSegs, nullptr);
  EXPECT_EQ(pattern.pieces->outlineSegs->source.Line(), part.outlineLines);
  EXPECT_EQ(pattern.series.nameTemplate, "N##");
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(MiddleFile, GradedCopiesAreLinkedAndFlagTheSeries) {
  V63File f = TwoParts();
  f.parts[1].graded = true;
  TPattern pattern;
  ASSERT_GE(ReadV63(pattern, WriteV63(f)), 0);
  TPart& part = SecondPart(pattern);
  ASSERT_NE(part.gradedLines, nullptr);
  // Being in the part's graded list is not enough: the line itself must point at its first copy.
  EXPECT_EQ(part.outlineLines->graded, part.gradedLines);
  EXPECT_TRUE(pattern.series.flags & kSeriesHasGraded);
  EXPECT_TRUE(PatternIsValid(pattern));

  // The same file without copies must leave the flag clear, so the flag depends on what was read.
  TPattern plain;
  ASSERT_GE(ReadV63(plain, WriteV63(TwoParts())), 0);
  EXPECT_FALSE(plain.series.flags & kSeriesHasGraded);
}

TEST(MiddleFile, TrailerByVersion) {
  // The first three columns go into the file and the last three are expected in the pattern. Where
  // the version has no such field, the default stays: -1 for the backup number and 0 for offsets
  // and adjustments.
  struct Case {
    int version;
    uint32_t offsetsFlag;
    int32_t backup;
    int32_t wantBackup;
    float wantOffsetX;
    int32_t wantLengthAdj;
  };
  const Case cases[] = {
      {1, 0, 12, -1, 0.0f, 0},      // no trailer
      {2, 0, 12, 12, 20.0f, 0},     // no adjustments
      {3, 0, 12, 12, 20.0f, 4},
      {3, 1, 12, 12, 0.0f, 4},      // flag set: no offsets
      {3, 0, 123456, -1, 20.0f, 4}, // a backup number outside -1..9999 is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " backup " << c.backup);
    V63File f = TwoParts();
    f.version = c.version;
    f.offsetsFlag = c.offsetsFlag;
    f.backup = c.backup;
    TPattern pattern;
    ASSERT_GE(ReadV63(pattern, WriteV63(f)), 0);
    EXPECT_EQ(pattern.series.backupNumber, c.wantBackup);
    // The stored offsets are used only while offsetsFlag is 0, and the rest of the trailer is read
    // either way.
    EXPECT_FLOAT_EQ(SecondPart(pattern).storedOffset.x, c.wantOffsetX);
    EXPECT_EQ(pattern.series.lengthAdj, c.wantLengthAdj);
    // The two adjustments are present or absent together, so the expected length also tells which
    // width to expect.
    EXPECT_EQ(pattern.series.widthAdj, c.wantLengthAdj ? -3 : 0);
  }
}

TEST(MiddleFile, TargetPairsEqualToStepIncrementsAreDropped) {
  // Repeats the size series of the written file, so that BuildStepIncrements yields the very pairs
  // the reader will compute for its comparison. If the two series drift apart, the equal case
  // fails.
  TSizeSeries probe;
  probe.base = 240;
  probe.smallest = 220;
  probe.largest = 260;
  probe.step = 10;
  probe.lengthStep = 6.67f;
  probe.widthStep = 5;
  probe.count = SizeCount(probe);
  ASSERT_TRUE(BuildStepIncrements(probe));
  for (bool same : {true, false}) {
    SCOPED_TRACE(same ? "equal" : "different");
    V63File f = TwoParts();
    f.count = static_cast<int16_t>(probe.count);
    // Index 2 in 220, 230, 240, 250, 260 is the base size 240.
    f.current = 2;
    f.targets = true;
    f.output = true;
    f.targetPairs = probe.increments;
    // One differing value in one pair is enough for the whole set to be kept as target parameters.
    if (!same) f.targetPairs[0].x += 1.0f;
    TPattern pattern;
    ASSERT_GE(ReadV63(pattern, WriteV63(f)), 0);
    EXPECT_EQ(HasTargetParams(pattern), !same);
    // Holds in both cases: kept pairs do not end up as step increments, and the increments are not
    // built during the read.
    EXPECT_TRUE(pattern.series.increments.empty());
    EXPECT_EQ(pattern.series.output.size(), static_cast<std::size_t>(probe.count));
    EXPECT_EQ(SecondPart(pattern).perSize.size(), static_cast<std::size_t>(probe.count));
    EXPECT_TRUE(PatternIsValid(pattern));
  }
}

TEST(MiddleFile, BadFilesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(V63File&)> damage;
  };
  // A base point that is its own ancestor would send a walk up the parents round for ever. The
  // copied part repeats the tokens of the part it came from, so a reference could no longer be
  // resolved to one record.
  const Case cases[] = {
      {"base point its own ancestor", [](V63File& f) { f.parts[1].bases[0].parent = 32; }},
      {"size count beyond the range", [](V63File& f) { f.count = 40; }},
      {"tokens registered twice", [](V63File& f) { f.parts.push_back(f.parts[1]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V63File f = TwoParts();
    c.damage(f);
    TPattern pattern;
    EXPECT_EQ(ReadV63(pattern, WriteV63(f)), -1);
    EXPECT_TRUE(IsEmpty(pattern));
  }
}

TEST(MiddleFile, EveryTruncatedPrefixIsRefused) {
  V63File f = TwoParts();
  // Sizes and output bytes are switched on so that some of the cuts fall inside the per-size data
  // as well.
  f.count = 5;
  f.current = 1;
  f.output = true;
  const std::vector<uint8_t> bytes = WriteV63(f);
  {
    TPattern whole;
    ASSERT_GE(ReadV63(whole, bytes), 0);
  }
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + n);
    TPattern pattern;
    ASSERT_EQ(ReadV63(pattern, prefix), -1) << "prefix of " << n << " bytes";
    ASSERT_TRUE(IsEmpty(pattern));
  }
}

// Every byte of each test file overwritten with a few values: each read either succeeds with
// a sound pattern or is refused, and never crashes (the sanitizers watch the rest).
TEST(OlderFiles, DamagedBytesAreReadSafely) {
  // The flag selects the reader: true for the middle generation, false for the oldest.
  const std::vector<std::pair<bool, std::vector<uint8_t>>> files = {
      {true, WriteV63(FullV63())}, {false, WriteV50(FullV50())}};
  for (const auto& [isMiddle, bytes] : files) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      // In the top byte of a signed integer 0x7F gives a huge positive number and 0xFF a negative
      // one, while 0x00 can clear a count or a terminator's neighbour.
      for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
        // Starts from the sound bytes each time, so exactly one position is overwritten per read.
        std::vector<uint8_t> damaged = bytes;
        damaged[at] = value;
        TPattern pattern;
        const int layer = isMiddle ? ReadV63(pattern, damaged) : ReadV50(pattern, damaged);
        // Damage may change the layer that is returned, but the result must still be -1 or a layer
        // from 0 to 3.
        ASSERT_TRUE(layer >= -1 && layer <= 3);
        if (layer < 0) {
          ASSERT_TRUE(IsEmpty(pattern)) << "byte " << at;
        } else {
          // Accepting the bytes is fine as long as every reference in the result is sound. The
          // value is cast to int because a uint8_t would be printed as a character.
          ASSERT_TRUE(PatternIsValid(pattern)) << "byte " << at << " value " << int(value);
        }
      }
    }
  }
}

}  // namespace
