/*
 * Checks single parts and part lists, then the queries that read an element through a kind-tagged
 * reference. Tests with exact dates install a DateSourceScope first, because CreatePart and
 * StampDate read the date while they run. The linking test works on the list inside a real
 * TPattern, so PatternIsValid can judge the structure after changes. The reference tests compare
 * data pointers, so they also prove that the spans view the records' own points.
 */
#include "model/part.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/list.h"
#include "model/line.h"
#include "tests/support/validate.h"

namespace {

// Returning true marks the date as usable; a source that returns false makes StampDate write zeros
// instead.
bool FixedDate(TLocalDate& d) {
  d = {2024, 3, 9};
  return true;
}

TEST(PartList, CreatePartDefaults) {
  DateSourceScope date(FixedDate);
  struct Row {
    int layer, want;
  };
  // Layers outside 0..3 wrap to their low two bits: 5 & 3 = 1, 8 & 3 = 0, -1 & 3 = 3.
  const Row rows[] = {{0, 0}, {3, 3}, {5, 1}, {8, 0}, {-1, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.layer);
    TPart* part = CreatePart(r.layer);
    EXPECT_EQ(part->Layer(), r.want);
    // The layer sits in the lowest bits of the flags, so layer 3 gives 0x1303.
    EXPECT_EQ(part->flags, 0x1300u | static_cast<uint32_t>(r.want));
    EXPECT_EQ(part->colour, 0x808040u);
    EXPECT_EQ(part->year, 2024);
    EXPECT_EQ(part->month, 3);
    EXPECT_EQ(part->day, 9);
    EXPECT_EQ(part->next, nullptr);
    delete part;
  }
}

TEST(PartList, StampDateWithoutAClock) {
  DateSourceScope date([](TLocalDate&) { return false; });
  TPart part;
  // Starting from 7 proves that the zeros below are written by StampDate and not left over.
  part.year = part.month = part.day = 7;
  part.colour = 1;
  StampDate(part);
  EXPECT_EQ(part.year, 0);
  EXPECT_EQ(part.month, 0);
  EXPECT_EQ(part.day, 0);
  EXPECT_EQ(part.colour, 0x808040u);
}

// No date source is installed here, so only ranges can be checked. A failed clock would give year
// 0 and fail the first of them.
TEST(PartList, SystemClockGivesAPlausibleDate) {
  TPart part;
  StampDate(part);
  EXPECT_GE(part.year, 2020);
  EXPECT_GE(part.month, 1);
  EXPECT_LE(part.month, 12);
  EXPECT_GE(part.day, 1);
  EXPECT_LE(part.day, 31);
}

TEST(PartList, SetLayerRecoloursSizeLabels) {
  TPart part;
  // Set beforehand to show that SetLayer replaces the layer bits and leaves the other flags alone.
  part.flags |= kFlagSelected;
  AppendToList(part.sizeLabels, new TSizeLabel);
  AppendToList(part.sizeLabels, new TSizeLabel);
  const uint32_t colours[4] = {0x984000, 0x008080, 0xA8A8A8, 0x989898};
  for (int layer = 0; layer < 4; ++layer) {
    SCOPED_TRACE(layer);
    SetLayer(part, layer);
    EXPECT_EQ(part.Layer(), layer);
    EXPECT_TRUE(part.flags & kFlagSelected);
    for (TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next) EXPECT_EQ(s->colour, colours[layer]);
  }
}

TEST(PartList, LinkingInAPattern) {
  DateSourceScope date(FixedDate);
  TPattern pattern;
  // A reference to the pattern's own head pointer, so a change of head through list is at once a
  // change of the pattern. The embedded first part is not counted in this list.
  TPart*& list = pattern.first.next;
  TPart* a = NewPart(0, list);
  TPart* b = NewPart(1, list);
  TPart* c = NewPart(2, list);
  ASSERT_EQ(ListLength(list), 3u);
  EXPECT_TRUE(PatternIsValid(pattern));

  // Looking for nullptr finds the part whose next is null, the last one. The head and a part that
  // is not in the list both give nullptr, so that result alone does not tell them apart.
  EXPECT_EQ(FindPrevPart(list, nullptr), c);
  EXPECT_EQ(FindPrevPart(list, c), b);
  EXPECT_EQ(FindPrevPart(list, a), nullptr);
  TPart stranger;
  EXPECT_EQ(FindPrevPart(list, &stranger), nullptr);
  EXPECT_EQ(FindPrevPart(nullptr, nullptr), nullptr);

  // A part with lists of its own is freed whole.
  NewLine(b->outlineLines, 1);
  AppendToList(b->texts, new TText);
  RemovePart(list, b);
  // b must not be used from here on: RemovePart has freed it.
  EXPECT_EQ(a->next, c);
  RemovePart(list, &stranger);  // not in the list: left
  EXPECT_EQ(ListLength(list), 2u);
  EXPECT_TRUE(PatternIsValid(pattern));

  // UnlinkPart only takes the part out. It stays allocated with next cleared, which is what lets
  // AppendPart put it back at the end below.
  UnlinkPart(list, a);
  EXPECT_EQ(list, c);
  EXPECT_EQ(a->next, nullptr);
  AppendPart(list, a);
  EXPECT_EQ(c->next, a);
  EXPECT_TRUE(PatternIsValid(pattern));

  TPart* other = nullptr;
  NewPart(0, other);
  FreePartList(other);
  EXPECT_EQ(other, nullptr);
}

TEST(PartQuery, IsEmpty) {
  TPart part;
  EXPECT_TRUE(IsEmpty(part));
  // Graded copies, shared segments and fixed distances do not count.
  NewLine(part.gradedLines, 1);
  AppendToList(part.gradedStitchMarks, new TDZ);
  AppendToList(part.shared, new TShared);
  AppendToList(part.fixDists, new TFixDist);
  // The joined polygon does not count either; only the element lists decide.
  part.outline = {{0, 0}, {1, 1}};
  EXPECT_TRUE(IsEmpty(part));

  // A fresh part for each kind, so that one list alone makes the part non-empty.
  TPart withNotch;
  AppendToList(withNotch.notches, new TNotch);
  EXPECT_FALSE(IsEmpty(withNotch));
  TPart withSymElem;
  AppendToList(withSymElem.symElems, new TSymElem);
  EXPECT_FALSE(IsEmpty(withSymElem));
  TPart withInner;
  NewLine(withInner.innerLines, 1);
  EXPECT_FALSE(IsEmpty(withInner));
}

TEST(ElementRef, PolylineAndOutputModeByKind) {
  TLine line;
  line.points = {{1, 1}, {2, 2}};
  // The output mode is the low two bits: 0x202E & 3 = 2. The other bits are there to show they are
  // ignored.
  line.flags = 0x2020u | 0x2u | 0xCu;
  TSeamAllow seam;
  seam.points = {{3, 3}};
  TSymLine sym;
  sym.points = {{4, 4}, {5, 5}, {6, 6}};
  sym.flags = 0x13;
  TPieceSeg seg;
  seg.cut = {{7, 7}};
  seg.working = {{8, 8}, {9, 9}};
  seg.flags = 0x1;
  TDZ dz;
  dz.points = {{0, 0}};
  dz.flags = 0x10002;
  TMotif motif;
  motif.flags = 0x3;
  TSlot slot;
  slot.points = {{0, 0}};
  slot.flags = 0x22;
  TNotch notch;
  notch.points = {{0, 0}};
  notch.flags = 0x3;

  struct Row {
    const char* name;
    TElemRef ref;
    const std::vector<TPointF>* points;  // nullptr: none
    uint32_t mode;
  };
  // The table covers three ways to get nothing: a kind with no polyline, a hit-only kind such as
  // kKindOutlineLine even though its record is a real line, and a null record. Bits above the low
  // kind word do not matter.
  const Row rows[] = {
      {"line", {&line, kKindLine}, &line.points, 2},
      {"line with a high kind word", {&line, kKindLine | 0x10000u}, &line.points, 2},
      {"seam allowance", {&seam, kKindSeamAllow}, &seam.points, 0},
      {"symmetric line", {&sym, kKindSymLine}, &sym.points, 3},
      {"piece segment", {&seg, kKindPieceSeg}, &seg.cut, 1},
      {"stitch mark", {&dz, kKindStitchMark}, nullptr, 2},
      {"motif", {&motif, kKindMotif}, nullptr, 3},
      {"slot", {&slot, kKindSlot}, nullptr, 2},
      {"notch", {&notch, kKindNotch}, nullptr, 0},
      {"outline line in a hit", {&line, kKindOutlineLine}, nullptr, 0},
      {"empty", {}, nullptr, 0},
      {"line kind without a record", {nullptr, kKindLine}, nullptr, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::span<const TPointF> got = ElementPolyline(r.ref);
    if (r.points == nullptr) {
      EXPECT_TRUE(got.empty());
    } else {
      // Equal data pointers mean the span views the record's vector, so it lives no longer than
      // that vector stays unchanged.
      EXPECT_EQ(got.data(), r.points->data());
      EXPECT_EQ(got.size(), r.points->size());
    }
    EXPECT_EQ(ElementOutputMode(r.ref), r.mode);
  }
}

TEST(ElementRef, PolylineAtSizeFollowsGradedCopies) {
  TLine line, c0, c1;
  line.points = {{0, 0}};
  c0.points = {{1, 0}, {1, 1}};
  c1.points = {{2, 0}};
  // Copies form a chain through graded: size 0 is the first copy, size 1 the second. The base line
  // itself has no index and is the fallback.
  line.graded = &c0;
  c0.graded = &c1;
  const TElemRef ref{&line, kKindLine};
  EXPECT_EQ(ElementPolylineAtSize(ref, 0).data(), c0.points.data());
  EXPECT_EQ(ElementPolylineAtSize(ref, 1).data(), c1.points.data());
  EXPECT_EQ(ElementPolylineAtSize(ref, 2).data(), line.points.data());   // chain too short
  EXPECT_EQ(ElementPolylineAtSize(ref, -1).data(), line.points.data());
  TSymLine sym;
  sym.points = {{4, 4}};
  // Symmetric lines give their own points whatever size is asked for.
  EXPECT_EQ(ElementPolylineAtSize({&sym, kKindSymLine}, 3).data(), sym.points.data());
  TDZ dz;
  EXPECT_TRUE(ElementPolylineAtSize({&dz, kKindStitchMark}, 0).empty());
}

}  // namespace
