// The current pattern file: round trips, refusals, the reader's after-load steps and saving.
#include "model/file/xie.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "model/elements.h"
#include "model/file/readfinish.h"
#include "model/basepoint.h"
#include "model/copy.h"
#include "model/grade.h"
#include "model/gradectl.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "model/propagate.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/model/test_font.h"
#include "tests/support/compare.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

std::vector<uint8_t> Write(TPattern& p) {
  ByteWriter w;
  EXPECT_TRUE(WritePatternFile(p, w));
  return w.Take();
}

// Offset of the header inside a block with N preview pairs.
std::size_t HeaderAt(const std::vector<uint8_t>& bytes) {
  ByteReader r(bytes);
  r.Skip(64);
  return 68 + 8 * static_cast<std::size_t>(r.I32());
}

// The pattern as an editor holds it: every part and piece rebuilt from its stored data, and
// none of the grading results that this file generation does not store.
void Settle(TPattern& p) {
  const TBaseGlyph glyph = [](TBasePoint& b) { BuildGlyph(b); };
  for (TPart* part = &p.first; part != nullptr; part = part->next) {
    RenumberBasePoints(*part, glyph);
    Rebuild(*part, p.series, p.pieces, glyph);
    for (TBasePoint* b = part->basePoints; b != nullptr; b = b->next) {
      b->factors.clear();
      b->displacements.clear();
    }
  }
  for (TPart* part = &p.first; part != nullptr; part = part->next) {
    for (TFixDist* f = part->fixDists; f != nullptr; f = f->next) {
      f->anchors.clear();
      f->offsets.clear();
      f->index = {};
    }
    for (TShared* sh = part->shared; sh != nullptr; sh = sh->next) sh->index = {};
  }
  for (TPiece* pc = p.pieces; pc != nullptr; pc = pc->next) {
    pc->flags |= kPieceSegsDirty | kPieceOutlineDirty;
    RebuildIfDirty(*pc);
  }
  p.series.increments.clear();
  p.series.output.clear();
}

// What the fixture leaves empty: names, per-size data (with sizes) and a piece's own lists.
void Enrich(EveryKind& fx) {
  TPattern& p = fx.pattern;
  const int count = p.series.count;
  p.series.nameTemplate = "##-A";
  auto* name = new TSizeName();
  name->value = 7;
  name->text = "\xb4\xf3";  // legacy code page bytes
  name->words = {1, -2};
  name->next = new TSizeName();
  p.series.names = name;
  if (count > 0) {
    p.series.targets.assign(static_cast<std::size_t>(count), TPointF{250, 90});
    fx.part->perSize.assign(static_cast<std::size_t>(count), 2);
    fx.piece1->perSize.assign(static_cast<std::size_t>(count), 3);
    fx.child->sharing.assign(static_cast<std::size_t>(count), 1);
    fx.child->targets.assign(static_cast<std::size_t>(count), TPointF{1, 2});
    fx.fix->note.assign(static_cast<std::size_t>(count), 4.5f);
  }
  // The stretch a rule holds on a line travels in the file; its indices are worked out
  // again at grading.
  fx.fix->fraction = {0.1f, 0.25f, 0.5f, 0.75f};
  NewText(fx.piece1->texts)->text = "##";
  NewNotch(fx.piece1->notches)->depth = 30;
  NewSizeLabel(fx.piece1->sizeLabels);
  TSlot* slot = NewSlot(fx.piece1->slots);
  slot->source = {fx.piece1->outlineSegs, kKindPieceSeg};
  slot->to = 0.5f;
  slot->depth = 10;
  TChamfer* ch = NewChamfer(fx.piece1->chamfers);
  ch->first = {fx.piece1->outlineSegs, kKindPieceSeg};
  ch->second = {fx.piece1->outlineSegs->next, kKindPieceSeg};
  ch->radius = 20;
}

class XieFile : public ::testing::Test {
 protected:
  FontScope font{DiagonalFont()};
};

TEST_F(XieFile, RoundTripIsByteIdenticalUngradedAndGraded) {
  for (bool graded : {false, true}) {
    SCOPED_TRACE(graded ? "graded" : "ungraded");
    EveryKind fx;
    if (graded) {
      Grade(fx.pattern);
      fx.pattern.series.flags |= kSeriesSaveGraded;
      ASSERT_TRUE(HasGradedCopies(fx.pattern));
    }
    Enrich(fx);
    Settle(fx.pattern);
    const std::vector<uint8_t> first = Write(fx.pattern);
    TPattern read;
    ASSERT_EQ(LoadPatternBlock(read, first), 3);
    EXPECT_TRUE(PatternIsValid(read));
    TCompareOptions opts;
    opts.skipModified = true;
    opts.skipComputed = true;
    EXPECT_TRUE(PatternsEqual(fx.pattern, read, opts));
    EXPECT_EQ(Write(read), first);
    EXPECT_EQ(HasGradedCopies(read), graded);
    EXPECT_EQ((read.series.flags & kSeriesHasGraded) != 0, graded);
  }
}

TEST_F(XieFile, GradedCopiesAreLeftOutWithoutTheSaveFlag) {
  EveryKind fx;
  Grade(fx.pattern);
  ASSERT_TRUE(HasGradedCopies(fx.pattern));
  fx.pattern.series.flags &= ~kSeriesSaveGraded;
  TPattern read;
  ASSERT_GE(LoadPatternBlock(read, Write(fx.pattern)), 0);
  EXPECT_FALSE(HasGradedCopies(read));
  EXPECT_EQ(read.series.flags & kSeriesHasGraded, 0u);
  for (const TLine* l = read.first.outlineLines; l != nullptr; l = l->next)
    EXPECT_EQ(l->graded, nullptr);
  EXPECT_TRUE(PatternIsValid(read));
}

TEST_F(XieFile, EveryTruncatedPrefixIsRefusedAndThePatternKept) {
  EveryKind fx;
  Grade(fx.pattern);
  fx.pattern.series.flags |= kSeriesSaveGraded;
  const std::vector<uint8_t> bytes = Write(fx.pattern);
  TPattern kept;
  ASSERT_GE(LoadPatternBlock(kept, bytes), 0);
  const std::vector<uint8_t> before = Write(kept);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    ASSERT_EQ(LoadPatternBlock(kept, std::span(bytes.data(), n)), -1) << n;
  }
  EXPECT_EQ(Write(kept), before);
}

// The file keeps the graded copies but not the base points' factors and displacements:
// they are worked out again as grading made them, and nothing the file holds changes.
TEST_F(XieFile, AGradedPatternReadBackGetsItsFactorsAgainWithoutARegrade) {
  EveryKind fx;
  fx.root->angle = 0.7f;
  fx.child->angle = 0.3f;
  fx.child->mode |= 0x200u;  // linear length rule
  fx.child->lengthStep = 4;
  TSizeSeries& s = fx.pattern.series;
  s.baseLength = 250;
  s.baseGirth = 240;
  s.lengthStep = 7;
  s.widthStep = 3;
  Enrich(fx);
  ASSERT_TRUE(Grade(fx.pattern));
  s.flags |= kSeriesSaveGraded;
  const std::vector<uint8_t> bytes = Write(fx.pattern);
  TPattern read;
  ASSERT_EQ(LoadPatternBlock(read, bytes), 3);
  ASSERT_NE(read.series.flags & kSeriesHasGraded, 0u);
  ASSERT_TRUE(read.first.basePoints->factors.empty());
  const std::vector<uint8_t> asRead = Write(read);

  EXPECT_TRUE(RestoreGradingFactors(read));
  const TBasePoint* a = fx.part->basePoints;
  const TBasePoint* b = read.first.basePoints;
  for (int n = 0; a != nullptr && b != nullptr; a = a->next, b = b->next, ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(b->factors.size(), a->factors.size());
    ASSERT_EQ(b->displacements.size(), a->displacements.size());
    for (std::size_t i = 0; i < a->factors.size(); ++i) {
      EXPECT_NEAR(b->factors[i].x, a->factors[i].x, 1e-6f) << i;
      EXPECT_NEAR(b->factors[i].y, a->factors[i].y, 1e-6f) << i;
      EXPECT_NEAR(b->displacements[i].x, a->displacements[i].x, 1e-3f) << i;
      EXPECT_NEAR(b->displacements[i].y, a->displacements[i].y, 1e-3f) << i;
    }
  }
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(read.series.increments, s.increments);
  EXPECT_EQ(read.series.output, std::vector<uint8_t>(static_cast<std::size_t>(s.count), 0));
  EXPECT_EQ(Write(read), asRead) << "the copies and the base geometry stay as read";
  EXPECT_FALSE(RestoreGradingFactors(read)) << "nothing missing";

  // A pattern without grading results gets none.
  EveryKind ungraded;
  TPattern plain;
  ASSERT_EQ(LoadPatternBlock(plain, Write(ungraded.pattern)), 3);
  EXPECT_FALSE(RestoreGradingFactors(plain));
  EXPECT_TRUE(plain.first.basePoints->factors.empty());
}

// Values that cannot be right, each patched into a good file.
TEST_F(XieFile, RefusesImpossibleValues) {
  EveryKind fx;
  const std::vector<uint8_t> good = Write(fx.pattern);
  const std::size_t header = HeaderAt(good);
  auto patched = [&](std::size_t at, std::vector<uint8_t> v) {
    std::vector<uint8_t> b = good;
    std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  const std::size_t totals = header + kHeaderSize + 4 + fx.pattern.series.nameTemplate.size();
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"negative preview count", patched(64, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"huge preview count", patched(64, {0xFF, 0xFF, 0xFF, 0x0F})},
      {"negative size count", patched(header + 16, {0xFF, 0xFF})},
      {"current index beyond the sizes", patched(header + 14, {0x05, 0x00, 0x02, 0x00})},
      {"size count disagreeing with the range", patched(header + 16, {0x06, 0x00})},
      {"negative element total", patched(totals, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"more lines than the total", patched(totals, {0x02, 0, 0, 0})},
      {"more piece segments than the total", patched(totals + 36, {0x01, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    TPattern p;
    EXPECT_EQ(LoadPatternBlock(p, c.bytes), -1) << c.name;
  }
  TPattern p;
  EXPECT_EQ(LoadPatternBlock(p, good), 3);
}

// A series without a count is still checked against its range: grading would take its
// count from sizes 10 to 60000 by 1.
TEST_F(XieFile, RefusesARangeOfTooManySizesWithoutACount) {
  TPattern empty;
  const std::vector<uint8_t> good = Write(empty);
  const std::size_t header = HeaderAt(good);
  ASSERT_EQ(empty.series.count, 0);
  std::vector<uint8_t> bad = good;
  const uint8_t range[] = {0x0A, 0x00, 0x60, 0xEA, 0x01, 0, 0, 0, 0};  // 10, 60000, 1, 0, 0
  std::copy(std::begin(range), std::end(range), bad.begin() + static_cast<std::ptrdiff_t>(header + 9));
  TPattern p;
  EXPECT_EQ(LoadPatternBlock(p, bad), -1);
  EXPECT_TRUE(IsEmpty(p));
  EXPECT_GE(LoadPatternBlock(p, good), 0);
}

// A dimension saved with an empty text (length 0) reads back with the new dimension's text.
TEST_F(XieFile, EmptyDimensionTextReadsAsThePlaceholder) {
  EveryKind fx;
  fx.dim->text.clear();
  TPattern read;
  ASSERT_EQ(LoadPatternBlock(read, Write(fx.pattern)), 3);
  ASSERT_NE(read.first.dims, nullptr);
  EXPECT_EQ(read.first.dims->text, kDimPlaceholder);
}

// A reference whose kind word names no table becomes none: the file opens, the records
// built on a reference they need go with what is built on them, the others stay.
TEST_F(XieFile, AReferenceOfAnUnknownKindReadsAsNone) {
  EveryKind fx;
  // Values found nowhere else in the file mark the two records in the bytes.
  fx.dim->ratio = 4321.25f;
  fx.slot->from = 0.0123457f;
  std::vector<uint8_t> bytes = Write(fx.pattern);
  auto at = [&](float v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    const auto it = std::search(bytes.begin(), bytes.end(), std::begin(b), std::end(b));
    EXPECT_NE(it, bytes.end());
    return static_cast<std::size_t>(it - bytes.begin());
  };
  const std::size_t dimWord = at(4321.25f) + 36;  // the first anchor's kind word
  const std::size_t slotWord = at(0.0123457f) - 4;  // the source's kind word
  ASSERT_EQ(bytes[dimWord], kKindStitchMark);
  ASSERT_EQ(bytes[slotWord], kKindSeamAllow);
  bytes[dimWord] = 0xC8;
  bytes[slotWord] = 0xC8;
  TPattern read;
  ASSERT_EQ(LoadPatternBlock(read, bytes), 3);
  EXPECT_TRUE(PatternIsValid(read));
  const TPart& part = read.first;
  ASSERT_EQ(ListLength(part.dims), 1u);
  EXPECT_TRUE(part.dims->anchor1.Empty());
  EXPECT_FALSE(part.dims->anchor2.Empty());
  // The slot on the seam allowance went, and the symmetry element copying it; the slot on
  // the symmetry line and the mirrored stitch mark stay.
  ASSERT_EQ(ListLength(part.slots), 1u);
  EXPECT_EQ(part.slots->source.Kind(), kKindSymLine);
  ASSERT_EQ(ListLength(part.symElems), 1u);
  EXPECT_EQ(part.symElems->master.Kind(), kKindStitchMark);
  ASSERT_NE(read.pieces, nullptr);
  for (const TPieceElem* e = read.pieces->elems; e != nullptr; e = e->next)
    EXPECT_NE(e->element.Kind(), kKindSlot);
  // What stays with a none reference grades and saves.
  EXPECT_TRUE(Grade(read));
  ByteWriter w;
  EXPECT_TRUE(WritePatternFile(read, w));
}

// A fixed-distance rule's four words are kept as the file holds them and never refuse the
// file: they are the rule's fractions only where they are fractions 0 to 1 in order. A rule
// on a line whose words are not is kept but left out of grading; a rule on a stitch mark
// never uses them. Either way the pattern saves back the bytes it was read from.
TEST_F(XieFile, FixedDistanceWordsAreKeptAsReadAndUsedOnlyAsFractions) {
  EveryKind fx;
  ASSERT_EQ(fx.fix->driven.Kind(), kKindStitchMark);
  // Fractions found nowhere else in the file mark the two records in the bytes.
  fx.fix->fraction = {0.0625f, 0.1875f, 0.3125f, 0.4375f};
  TFixDist* onLine = NewFixDist(fx.part->fixDists);
  onLine->driven = TElemRef(fx.l0, kKindLine);
  onLine->master = fx.l2;
  onLine->fraction = {0.125f, 0.25f, 0.625f, 0.875f};
  Settle(fx.pattern);
  const std::vector<uint8_t> good = Write(fx.pattern);
  auto at = [&](const std::array<float, 4>& f) {
    uint8_t b[16];
    std::memcpy(b, f.data(), 16);
    const auto it = std::search(good.begin(), good.end(), std::begin(b), std::end(b));
    EXPECT_NE(it, good.end());
    return static_cast<std::size_t>(it - good.begin());
  };
  const std::size_t wordsAt[2] = {at(fx.fix->fraction), at(onLine->fraction)};
  auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
  // The graded copies of the line and of the stitch mark, each pattern graded on its own.
  auto graded = [](TPattern& p) {
    EXPECT_TRUE(Grade(p));
    std::vector<TPointF> points;
    for (const TLine* l = p.first.outlineLines->graded; l != nullptr; l = l->graded)
      for (const TVertex& v : l->vertices) points.push_back(v.Pt());
    for (const TDZ* m = p.first.stitchMarks->graded; m != nullptr; m = m->graded) points.push_back({m->x, m->y});
    return points;
  };
  TPattern withoutLineRule;
  ASSERT_EQ(LoadPatternBlock(withoutLineRule, good), 3);
  RemoveFixDist(LastInList(withoutLineRule.first.fixDists), withoutLineRule.first.fixDists);
  const std::vector<TPointF> ruleLeftOut = graded(withoutLineRule);

  const struct {
    const char* name;
    std::array<uint32_t, 4> words;
    bool fractions;
  } cases[] = {
      {"fractions", {bits(0.125f), bits(0.25f), bits(0.625f), bits(0.875f)}, true},
      {"the ends, negative zero first", {0x80000000u, 0, bits(1.0f), bits(1.0f)}, true},
      {"an index of -1", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, false},
      {"a quiet NaN", {0, 0x7FC00000u, bits(0.5f), bits(1.0f)}, false},
      {"a signalling NaN", {0, bits(0.25f), 0x7F800001u, bits(1.0f)}, false},
      {"infinity", {0, bits(0.25f), bits(0.5f), 0x7F800000u}, false},
      {"out of order", {0, bits(0.5f), bits(0.25f), bits(1.0f)}, false},
      {"beyond 1", {0, bits(0.5f), bits(1.0f), bits(1.5f)}, false},
      {"below 0", {bits(-0.25f), 0, bits(0.5f), bits(1.0f)}, false},
  };
  for (const auto& c : cases) {
    for (int rule = 0; rule < 2; ++rule) {
      SCOPED_TRACE(std::string(c.name) + (rule == 0 ? " on a stitch mark" : " on a line"));
      std::vector<uint8_t> bytes = good;
      std::memcpy(bytes.data() + wordsAt[rule], c.words.data(), 16);
      TPattern read;
      ASSERT_EQ(LoadPatternBlock(read, bytes), 3);
      EXPECT_TRUE(PatternIsValid(read));
      TFixDist* r = NthInList(read.first.fixDists, rule == 0 ? 0 : static_cast<int>(ListLength(read.first.fixDists)) - 1);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->fileWords.has_value(), !c.fractions);
      const auto fractionBits = std::bit_cast<std::array<uint32_t, 4>>(r->fraction);
      if (c.fractions) {
        EXPECT_EQ(fractionBits, c.words);
      }
      EXPECT_EQ(LeftOutOfGrading(*r), !c.fractions && rule == 1);
      EXPECT_EQ(Write(read), bytes);
      TPattern copy;
      CopyFrom(copy, read);
      EXPECT_EQ(Write(copy), bytes);
      if (!c.fractions) {
        // A stitch mark's rule grades as it did; a line's as if it were not there.
        TPattern kept;
        ASSERT_EQ(LoadPatternBlock(kept, good), 3);
        EXPECT_EQ(graded(read), rule == 0 ? graded(kept) : ruleLeftOut);
        // Graded, the series has its sizes; the words are written back as they were read.
        const std::vector<uint8_t> after = Write(read);
        ASSERT_EQ(after.size(), bytes.size());
        EXPECT_TRUE(std::equal(after.begin() + static_cast<std::ptrdiff_t>(wordsAt[rule]),
                               after.begin() + static_cast<std::ptrdiff_t>(wordsAt[rule] + 16),
                               bytes.begin() + static_cast<std::ptrdiff_t>(wordsAt[rule])));
      }
    }
  }
}

// One range for the writer and the reader: control points at its edges (outline, inner
// and graded lines) save and read back; one a float step beyond is not written, and a file
// that holds one anyway is refused (a curve through far points would be sampled without end).
TEST_F(XieFile, ControlPointsAtTheRangesEdgesRoundTripAndBeyondAreNeitherWrittenNorRead) {
  const float edge = kMaxFileCoord;
  const float beyond = std::nextafter(edge, 2 * edge);
  EveryKind fx;
  Grade(fx.pattern);
  fx.pattern.series.flags |= kSeriesSaveGraded;
  fx.l1->vertices[0] = {-edge, edge, 0};
  fx.l2->vertices[0] = {edge, -edge, 0};
  fx.l0->graded->vertices[0] = {edge, edge, 0};
  Settle(fx.pattern);
  EXPECT_EQ(CheckFileFormat(fx.pattern), TFileFit::kFits);
  const std::vector<uint8_t> bytes = Write(fx.pattern);
  TPattern read;
  ASSERT_GE(LoadPatternBlock(read, bytes), 0);
  TCompareOptions opts;
  opts.skipModified = opts.skipComputed = true;
  EXPECT_TRUE(PatternsEqual(fx.pattern, read, opts));

  for (TVertex* v : {&fx.l1->vertices[0], &fx.l2->vertices[0], &fx.l0->graded->vertices[0]}) {
    const TVertex kept = *v;
    v->x = v->x < 0 ? -beyond : beyond;
    EXPECT_EQ(CheckFileFormat(fx.pattern), TFileFit::kCoordinate);
    ByteWriter w;
    EXPECT_FALSE(WritePatternFile(fx.pattern, w));
    EXPECT_EQ(w.size(), 0u);
    *v = kept;
  }
  // Graded copies that are not saved do not keep the pattern from its file.
  fx.l0->graded->vertices[0].x = beyond;
  fx.pattern.series.flags &= ~kSeriesSaveGraded;
  EXPECT_EQ(CheckFileFormat(fx.pattern), TFileFit::kFits);

  // The file of the edges with one edge patched a step further out.
  std::vector<uint8_t> patched = bytes;
  uint32_t from = 0, to = 0;
  std::memcpy(&from, &edge, 4);
  std::memcpy(&to, &beyond, 4);
  std::size_t at = 0;
  for (std::size_t i = 0; i + 4 <= patched.size() && at == 0; ++i)
    if (std::memcmp(&patched[i], &from, 4) == 0) at = i;
  ASSERT_NE(at, 0u);
  std::memcpy(&patched[at], &to, 4);
  TPattern refused;
  EXPECT_EQ(LoadPatternBlock(refused, patched), -1);
}

// Parts laid side by side past the range: the whole pattern is refused by the writer, not
// written to be refused on opening.
TEST_F(XieFile, FourHundredAndOnePartsSideBySideAreNotWritten) {
  TPattern p;
  PatternBuilder b(p);
  for (int i = 0; i < 401; ++i) {
    const float x = 2500.0f * static_cast<float>(i);
    b.Part(0).Line({{x, 0}, {x + 2000, 0}, {x + 2000, 1000}});
  }
  EXPECT_EQ(CheckFileFormat(p), TFileFit::kCoordinate);
  ByteWriter w;
  EXPECT_FALSE(WritePatternFile(p, w));
  // The last part moved back within the range: written.
  TLine* last = LastInList(p.first.next)->outlineLines;
  for (TVertex& v : last->vertices) v.x -= 2500.0f;
  EXPECT_EQ(CheckFileFormat(p), TFileFit::kFits);
}

// Graded copies linked in a loop, or from a record to one that is no graded copy.
TEST_F(XieFile, RefusesUnsoundChainsOfGradedCopies) {
  for (int damage : {0, 1, 2}) {
    SCOPED_TRACE(damage);
    EveryKind fx;
    Grade(fx.pattern);
    fx.pattern.series.flags |= kSeriesSaveGraded;
    TLine* copy = fx.l0->graded;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->graded, nullptr);
    if (damage == 0) copy->graded->graded = copy;  // back to the first copy
    if (damage == 1) copy->graded = fx.l1;          // into the outline
    if (damage == 2) fx.l1->graded = copy;          // one copy linked twice
    TPattern p;
    EXPECT_EQ(LoadPatternBlock(p, Write(fx.pattern)), -1);
    EXPECT_TRUE(IsEmpty(p));
  }
}

TEST_F(XieFile, RefusesABasePointThatIsItsOwnAncestor) {
  {
    EveryKind fx;
    fx.root->parent = fx.child;  // root <- child <- root
    TPattern p;
    EXPECT_EQ(LoadPatternBlock(p, Write(fx.pattern)), -1);
  }
  {
    EveryKind fx;
    fx.child->parent = fx.child;
    TPattern p;
    EXPECT_EQ(LoadPatternBlock(p, Write(fx.pattern)), -1);
  }
  {
    // Chains that share ancestors, across parts, are fine.
    EveryKind fx;
    TBasePoint* third = NewBasePoint(fx.part->basePoints);
    third->parent = fx.child;
    PatternBuilder b(fx.pattern);
    b.Part(0).BasePoint({0, 0});
    b.CurrentPart().basePoints->parent = third;
    TPattern p;
    ASSERT_GE(LoadPatternBlock(p, Write(fx.pattern)), 0);
    EXPECT_EQ(p.first.next->basePoints->parent, p.first.basePoints->next->next);
  }
}

TEST_F(XieFile, PieceNumbersMustFitTheirByte) {
  EveryKind fx;
  fx.piece1->number = 255;
  std::vector<uint8_t> bytes = Write(fx.pattern);
  TPattern p;
  ASSERT_GE(LoadPatternBlock(p, bytes), 0);
  EXPECT_EQ(p.pieces->number, 255);
  // 300 would be stored as 44 and come back as another piece's number: refused.
  fx.piece1->number = 300;
  ByteWriter w;
  EXPECT_FALSE(WritePatternFile(fx.pattern, w));
  EXPECT_EQ(w.size(), 0u);
}

// Merging raises the read pieces past the current ones; past 255 the merge is refused.
TEST_F(XieFile, MergedPieceNumbersStayWithinTheirByte) {
  struct Case {
    const char* name;
    std::vector<int> current, read;
    bool fits;
    std::vector<int> raised;
  };
  const Case cases[] = {
      {"no current pieces", {}, {0, 3}, true, {10, 13}},
      {"after 27", {27, 4}, {0, 5}, true, {30, 35}},
      {"up to 255", {240}, {5}, true, {255}},
      {"one past 255", {240}, {0, 6}, false, {0, 6}},
      {"current at 255", {255}, {0}, false, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPattern current, read;
    for (int n : c.current) PatternBuilder(current).Piece(n);
    for (int n : c.read) PatternBuilder(read).Piece(n);
    EXPECT_EQ(RaiseMergedPieceNumbers(read, current), c.fits);
    std::vector<int> numbers;
    for (const TPiece* pc = read.pieces; pc != nullptr; pc = pc->next) numbers.push_back(pc->number);
    EXPECT_EQ(numbers, c.raised);
    if (c.fits) {
      ByteWriter w;
      EXPECT_TRUE(WritePatternFile(read, w));
    }
  }
}

TEST_F(XieFile, BackupNumberOutsideItsRangeIsReset) {
  for (int stored : {-1, 0, 9999, 10000, -2}) {
    TPattern src;
    src.series.backupNumber = stored;
    TPattern p;
    ASSERT_EQ(LoadPatternBlock(p, Write(src)), 3);
    EXPECT_EQ(p.series.backupNumber, stored >= -1 && stored <= 9999 ? stored : -1) << stored;
  }
}

TEST_F(XieFile, PreviewPairs) {
  TPattern lone;
  PatternBuilder(lone).Line({{0, 0}, {10, 0}});
  EXPECT_TRUE(WritePreviewOutline(lone).empty());

  TPattern two;
  PatternBuilder b(two);
  // Points are in pane pixels: 1/180 of the world units while the box fits the work area.
  b.Part(0).Line({{1800, 3600}, {5400, 3600}, {5400, 7200}}).Line({{5400, 7200}, {1800, 7200}, {900, 5400}, {1800, 3600}});
  const std::vector<TPointI> pairs = WritePreviewOutline(two);
  ASSERT_EQ(pairs.size(), 9u);
  EXPECT_EQ(pairs[0], (TPointI{5, 0}));  // box minimum (900, 3600)
  EXPECT_EQ(pairs[1], (TPointI{25, 0}));
  EXPECT_EQ(pairs[2], (TPointI{25, 20}));
  EXPECT_EQ(pairs[3], (TPointI{0, 0}));
  EXPECT_EQ(pairs[7], (TPointI{5, 0}));
  EXPECT_EQ(pairs[8], (TPointI{0, 0}));

  // A box wider than the work area is scaled into it: the work area's width is 254 pixels.
  TPattern wide;
  PatternBuilder(wide).Part(0).Line({{0, 0}, {91440, 0}, {91440, 36000}});
  const std::vector<TPointI> scaled = WritePreviewOutline(wide);
  ASSERT_EQ(scaled.size(), 4u);
  EXPECT_EQ(scaled[1].x, 254);
  EXPECT_EQ(scaled[2].y, 100);
}

TEST_F(XieFile, PreviewOfPartsWithoutLinesOrPoints) {
  TPattern p;
  PatternBuilder b(p);
  b.Part(0);             // no outline line
  b.Part(0).Line({});    // a line without control points
  ByteWriter w;
  ASSERT_TRUE(WritePatternFile(p, w));
  EXPECT_EQ(WritePreviewOutline(p).size(), 1u);  // the empty line's end pair
}

TEST_F(XieFile, LayersAndLabelsAfterReading) {
  TPattern p;
  PatternBuilder b(p);
  b.Part(3).Line({{0, 0}, {100, 0}});
  NewSizeLabel(b.CurrentPart().sizeLabels)->colour = 0x123456;
  b.Part(1).Line({{0, 0}, {100, 0}});
  TPattern read;
  // The part on layer 3 comes back on layer 0, which then is the lowest layer in use.
  EXPECT_EQ(LoadPatternBlock(read, Write(p)), 0);
  ASSERT_NE(read.first.next, nullptr);
  EXPECT_EQ(read.first.next->Layer(), 0);
  EXPECT_EQ(read.first.next->sizeLabels->colour, 0x984000u);
  EXPECT_EQ(read.first.next->next->Layer(), 1);

  TPattern one;
  PatternBuilder(one).Part(1).Line({{0, 0}, {100, 0}});
  TPattern readOne;
  EXPECT_EQ(LoadPatternBlock(readOne, Write(one)), 1);

  TPattern empty;
  PatternBuilder(empty).Part(1);
  TPattern readEmpty;
  EXPECT_EQ(LoadPatternBlock(readEmpty, Write(empty)), 3);

  EveryKind fx;  // a non-empty first part
  TPattern readFx;
  EXPECT_EQ(LoadPatternBlock(readFx, Write(fx.pattern)), 3);
}

TEST_F(XieFile, ReadingStopsWhereTheTrailersStart) {
  EveryKind fx;
  std::vector<uint8_t> bytes = Write(fx.pattern);
  const std::size_t block = bytes.size();
  bytes.insert(bytes.end(), 8, 0);
  ByteReader r(bytes);
  TPattern p;
  ASSERT_EQ(LoadPatternBlock(p, r), 3);
  EXPECT_EQ(r.position(), block);
}

TEST_F(XieFile, BasePointsAreRenumbered) {
  EveryKind fx;
  NewBasePoint(fx.part->basePoints);
  fx.root->index = 0;
  fx.child->index = 2;
  fx.child->next->index = 5;
  TPattern read;
  ASSERT_GE(LoadPatternBlock(read, Write(fx.pattern)), 0);
  int i = 0;
  for (const TBasePoint* b = read.first.basePoints; b != nullptr; b = b->next, ++i) {
    EXPECT_EQ(b->index, i);
    if (i > 0) {
      EXPECT_NE(b->indexText, nullptr);
    }
  }
  EXPECT_EQ(i, 3);
}

TEST_F(XieFile, ReferencesAcrossPartsAndPiecesSurvive) {
  EveryKind fx;
  TPattern& p = fx.pattern;
  // A second part whose line takes its base point from the first part, and a piece of the
  // second part whose segment is cut from a line of the first part.
  PatternBuilder b(p);
  b.Part(0).Line({{0, 0}, {50, 0}});
  TLine* far = b.LastLine();
  far->basePoint = fx.child;
  fx.piece2->outlineSegs->source = {fx.l2, kKindLine};
  TPattern read;
  ASSERT_GE(LoadPatternBlock(read, Write(p)), 0);
  EXPECT_EQ(read.first.next->outlineLines->basePoint, read.first.basePoints->next);
  EXPECT_EQ(read.pieces->next->outlineSegs->source.record,
            read.first.outlineLines->next->next);
  EXPECT_TRUE(PatternIsValid(read));
}

// ---------------------------------------------------------------------------------------
// Saving

class XieSave : public XieFile {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("xie_save_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::vector<uint8_t> Slurp(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::size_t Entries() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }
  std::filesystem::path dir;
};

TEST_F(XieSave, SavesAndReplaces) {
  EveryKind fx;
  const std::string path = (dir / "a.XIE").string();
  ASSERT_TRUE(SavePatternFile(path, fx.pattern));
  const std::vector<uint8_t> saved = Slurp(path);
  EXPECT_EQ(saved, Write(fx.pattern));
  TPattern read;
  EXPECT_EQ(LoadPatternBlock(read, saved), 3);
  TPattern empty;
  ASSERT_TRUE(SavePatternFile(path, empty));
  EXPECT_LT(Slurp(path).size(), saved.size());
  EXPECT_EQ(Entries(), 1u);  // no temporary left
}

TEST_F(XieSave, AFailedWriteIsAFailedSaveAndKeepsTheOldFile) {
  EveryKind fx;
  const std::string path = (dir / "a.XIE").string();
  const std::vector<uint8_t> old = {1, 2, 3};
  ASSERT_TRUE(SaveFileAtomically(path, old));
  // A file-size limit makes the write fail as a full disk would.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = SavePatternFile(path, fx.pattern);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Slurp(path), old);
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(XieSave, AMissingFolderIsAFailedSave) {
  TPattern p;
  EXPECT_FALSE(SavePatternFile((dir / "none" / "a.XIE").string(), p));
  EXPECT_FALSE(SaveFileAtomically("", std::vector<uint8_t>{1}));
}

// A save killed in the middle of its write (here by the file-size limit's signal) leaves
// the old file and nothing else.
TEST_F(XieSave, ASaveKilledHalfwayLeavesNoTemporary) {
  const std::string path = (dir / "a.XIE").string();
  const std::vector<uint8_t> old = {1, 2, 3};
  ASSERT_TRUE(SaveFileAtomically(path, old));
  for (int i = 0; i < 3; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      rlimit small{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &small);
      std::signal(SIGXFSZ, SIG_DFL);
      SaveFileAtomically(path, std::vector<uint8_t>(1 << 20, 7));
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  }
  EXPECT_EQ(Slurp(path), old);
  EXPECT_EQ(Entries(), 1u);
}

// Temporaries of saves whose process is gone are removed by the next save into the
// folder; those of a running process may be saves in progress and stay.
TEST_F(XieSave, TheNextSaveRemovesTheTemporariesOfDeadSaves) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string dead = ".qolm-" + std::to_string(child) + "-0123456789ab.tmp";
  const std::string alive = ".qolm-" + std::to_string(::getppid()) + "-0123456789ab.tmp";
  for (const std::string& name : {dead, alive, std::string(".qolm-x-1.tmp"), std::string("b.tmp")})
    std::ofstream(dir / name) << "left";
  ASSERT_TRUE(SaveFileAtomically((dir / "a.XIE").string(), std::vector<uint8_t>{1}));
  EXPECT_FALSE(std::filesystem::exists(dir / dead));
  EXPECT_TRUE(std::filesystem::exists(dir / alive));
  EXPECT_TRUE(std::filesystem::exists(dir / ".qolm-x-1.tmp"));
  EXPECT_TRUE(std::filesystem::exists(dir / "b.tmp"));
}

TEST_F(XieSave, NamesUpToTheLongestTheSystemAllows) {
  for (std::size_t length : {249u, 252u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".XIE";
    ASSERT_EQ(name.size(), length);
    int error = -1;
    EXPECT_TRUE(SaveFileAtomically((dir / name).string(), std::vector<uint8_t>{1, 2}, &error)) << length;
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(SaveFileAtomically((dir / name).string(), std::vector<uint8_t>{3}, &error)) << length;
    EXPECT_EQ(Slurp(dir / name), std::vector<uint8_t>{3});
  }
  EXPECT_EQ(Entries(), 3u);
  int error = 0;
  EXPECT_FALSE(SaveFileAtomically((dir / std::string(256, 'n')).string(), std::vector<uint8_t>{1}, &error));
  EXPECT_EQ(error, ENAMETOOLONG);
}

TEST_F(XieSave, ALinkSavesItsTargetAndTheModeStays) {
  namespace fs = std::filesystem;
  fs::create_directories(dir / "real");
  const fs::path target = dir / "real" / "shoe.XIE";
  ASSERT_TRUE(SaveFileAtomically(target.string(), std::vector<uint8_t>{1}));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  fs::create_symlink("real/shoe.XIE", dir / "link.XIE");
  fs::create_symlink(dir / "link.XIE", dir / "link2.XIE");
  ASSERT_TRUE(SaveFileAtomically((dir / "link2.XIE").string(), std::vector<uint8_t>{2}));
  EXPECT_TRUE(fs::is_symlink(dir / "link.XIE"));
  EXPECT_TRUE(fs::is_symlink(dir / "link2.XIE"));
  EXPECT_EQ(Slurp(target), std::vector<uint8_t>{2});
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), {}), 1);

  // A link to a file not yet there creates it; a loop of links is refused.
  fs::create_symlink("real/new.XIE", dir / "ahead.XIE");
  ASSERT_TRUE(SaveFileAtomically((dir / "ahead.XIE").string(), std::vector<uint8_t>{3}));
  EXPECT_EQ(Slurp(dir / "real" / "new.XIE"), std::vector<uint8_t>{3});
  fs::create_symlink("loop2.XIE", dir / "loop1.XIE");
  fs::create_symlink("loop1.XIE", dir / "loop2.XIE");
  int error = 0;
  EXPECT_FALSE(SaveFileAtomically((dir / "loop1.XIE").string(), std::vector<uint8_t>{4}, &error));
  EXPECT_EQ(error, ELOOP);
}

TEST_F(XieSave, RefusalsKeepTheFileAndSayWhy) {
  namespace fs = std::filesystem;
  const fs::path readOnly = dir / "ro.XIE";
  ASSERT_TRUE(SaveFileAtomically(readOnly.string(), std::vector<uint8_t>{1}));
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  fs::create_directories(dir / "folder.XIE");
  std::ofstream(dir / "plain") << "x";
  struct Row {
    const char* what;
    fs::path path;
    int error;
  };
  const Row rows[] = {
      {"read-only file", readOnly, EACCES},
      {"folder as target", dir / "folder.XIE", EISDIR},
      {"file as folder", dir / "plain" / "a.XIE", ENOTDIR},
      {"missing folder", dir / "none" / "a.XIE", ENOENT},
  };
  for (const Row& r : rows) {
    int error = 0;
    EXPECT_FALSE(SaveFileAtomically(r.path.string(), std::vector<uint8_t>{9}, &error)) << r.what;
    EXPECT_EQ(error, r.error) << r.what;
  }
  EXPECT_EQ(Slurp(readOnly), std::vector<uint8_t>{1});
  EXPECT_EQ(Entries(), 3u);
  ::chmod(readOnly.c_str(), 0644);
}

}  // namespace
