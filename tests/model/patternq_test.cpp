/*
 * Checks the operations that walk a whole pattern: visibility, colours, base points, selection,
 * line collection, changes and hit testing. Each test builds its pattern with PatternBuilder, sets
 * flags or points by hand and compares what the operation touched with what it had to leave. Much
 * of this turns on which parts are skipped: the embedded first part, hidden parts and parts of
 * another layer, and the rule differs from one function to the next. Chains and reference lists
 * that the functions return belong to the caller and are freed here.
 */
#include "model/patternq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/polygon.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/frontstate.h"
#include "model/queries.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/model/test_font.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// The search box shared by the selection and hit tests. Their geometry either passes through it or
// lies well outside.
constexpr TBoxF kBox{0, 0, 100, 100};

// Copies the pointers only; the reference list still has to be freed with FreeLineRefList.
std::vector<TLine*> Lines(const TLineRef* refs) {
  std::vector<TLine*> out;
  for (; refs != nullptr; refs = refs->next) out.push_back(refs->line);
  return out;
}

// Takes the bare word because base points keep this bit in mode while other records keep it in
// flags.
bool IsHidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }

// A square part of the given layer, 0..size, with its outline polygon.
TPart& Square(PatternBuilder& b, int layer, float size, float x = 0) {
  // Three sides are drawn and Closed adds the fourth, so the outline list runs bottom, right, top,
  // left. The new part stays current, and later builder calls add to it. No base point is made.
  b.Part(layer).Line({{x, 0}, {x + size, 0}}).Line({{x + size, 0}, {x + size, size}});
  b.Line({{x + size, size}, {x, size}}).Closed();
  return b.CurrentPart();
}

// ---------------------------------------------------------------------------------------
// Layers and visibility

TEST(PatternWideLayers, HideAndUnhideSkipTheFirstPartSetLayerHiddenDoesNot) {
  TPattern pattern;
  PatternBuilder b(pattern);
  // Layer 3 because a new pattern's first part is on it too, which is what separates the two ways
  // of hiding.
  TPart& other = Square(b, 3, 100);
  TPart& layer1 = Square(b, 1, 100);

  EXPECT_TRUE(HideLayer(pattern, 3));
  EXPECT_FALSE(IsHidden(pattern.first.flags));
  EXPECT_TRUE(IsHidden(other.flags));
  EXPECT_FALSE(IsHidden(layer1.flags));
  // The first part is still visible on layer 3, but HideLayer does not look at it and so reports
  // no change.
  EXPECT_FALSE(HideLayer(pattern, 3));  // nothing visible left after the first part

  EXPECT_TRUE(UnhideLayer(pattern, 3));
  EXPECT_FALSE(IsHidden(other.flags));
  EXPECT_FALSE(UnhideLayer(pattern, 3));

  // This one includes the first part, unlike HideLayer above.
  SetLayerHidden(pattern, 3, true);
  EXPECT_TRUE(IsHidden(pattern.first.flags));
  EXPECT_TRUE(IsHidden(other.flags));
  EXPECT_FALSE(IsHidden(layer1.flags));
  pattern.first.flags &= ~kFlagHidden;  // first part shown again, the other stays hidden
  EXPECT_TRUE(UnhideLayer(pattern, 3));
  SetLayerHidden(pattern, 3, false);
  EXPECT_FALSE(IsHidden(pattern.first.flags));
}

TEST(PatternWideLayers, LayerIsEmptyLooksAtVisiblePartsOnly) {
  TPattern pattern;
  PatternBuilder b(pattern);
  // The first part is on layer 3 but has no elements, so the layer is empty.
  EXPECT_TRUE(LayerIsEmpty(pattern, 3));
  TPart& part = Square(b, 2, 100);
  EXPECT_FALSE(LayerIsEmpty(pattern, 2));
  EXPECT_TRUE(LayerIsEmpty(pattern, 1));
  part.flags |= kFlagHidden;
  EXPECT_TRUE(LayerIsEmpty(pattern, 2));
  b.First().StitchMark({0, 0});
  EXPECT_FALSE(LayerIsEmpty(pattern, 3));
}

TEST(PatternWideVisibility, ShowAuxiliaryTouchesOnlyItsKinds) {
  TPattern pattern;
  PatternBuilder b(pattern);
  // Without a call to Part the builder works on the first part.
  b.BasePoint({0, 0}).Inner({{0, 0}, {10, 0}}).Inner({{0, 5}, {10, 5}}).StitchMark({1, 1});
  TPart& part = b.CurrentPart();
  TLine* aux = part.innerLines;
  // Only inner lines with this bit follow the switch; the plain line beside it stays visible.
  aux->flags |= kLineAuxiliary;
  TLine* plain = aux->next;
  NewSizeLabel(part.sizeLabels);
  NewNotch(part.notches);

  ShowAuxiliary(pattern, false);
  EXPECT_TRUE(IsHidden(aux->flags));
  EXPECT_FALSE(IsHidden(plain->flags));
  EXPECT_FALSE(IsHidden(part.stitchMarks->flags));
  EXPECT_TRUE(IsHidden(part.sizeLabels->flags));
  EXPECT_TRUE(IsHidden(part.notches->flags));
  EXPECT_TRUE(IsHidden(part.basePoints->mode));

  ShowAuxiliary(pattern, true);
  EXPECT_FALSE(IsHidden(aux->flags));
  EXPECT_FALSE(IsHidden(part.sizeLabels->flags));
  EXPECT_FALSE(IsHidden(part.notches->flags));
  EXPECT_FALSE(IsHidden(part.basePoints->mode));
  EXPECT_TRUE(PatternIsValid(pattern));
}

// ---------------------------------------------------------------------------------------
// Line colours

TEST(PatternWideColours, CollectsTheFirstNineInPartOrderOutlineBeforeInner) {
  TPattern pattern;
  PatternBuilder b(pattern);
  // First part: inner colours 1, 2; outline colours 3, 1. Second part: outline 4..12.
  b.Inner({{0, 0}, {1, 0}}).Inner({{0, 0}, {1, 0}}).Line({{0, 0}, {1, 0}}).Line({{0, 0}, {1, 0}});
  TPart& first = b.CurrentPart();
  first.innerLines->colour = 1;
  first.innerLines->next->colour = 2;
  first.outlineLines->colour = 3;
  first.outlineLines->next->colour = 1;
  first.outlineLines->flags |= kFlagHidden;
  b.Part(0);
  for (uint32_t c = 4; c <= 12; ++c) {
    b.Line({{0, 0}, {1, 0}});
    b.LastLine()->colour = c;
  }

  std::array<uint32_t, 9> colours{};
  std::array<int32_t, 9> shown{};
  // Outline lines give 3 and 1, the inner lines add only 2 because 1 is already there, and the
  // second part fills the table with 4 to 9. Colours 10 to 12 no longer fit.
  ASSERT_EQ(CollectLineColours(pattern, colours, shown), 9);
  EXPECT_EQ(colours, (std::array<uint32_t, 9>{3, 1, 2, 4, 5, 6, 7, 8, 9}));
  // Colour 3's first line is hidden; colour 1 first met on a visible outline line.
  EXPECT_EQ(shown, (std::array<int32_t, 9>{0, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(PatternWideColours, ShowLinesByColourUsesTheFirstMatchAndOnlyTheGivenEntries) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{0, 0}, {1, 0}}).Inner({{0, 0}, {1, 0}}).Inner({{0, 0}, {1, 0}});
  TPart& part = b.CurrentPart();
  TLine* red = part.outlineLines;
  TLine* black = part.innerLines;
  TLine* blue = black->next;
  red->colour = 0xFF;
  black->colour = 0;
  blue->colour = 0xFF0000;

  // 0xFF is listed twice with opposite settings to show that the search stops at the first entry.
  const std::array<uint32_t, 3> colours{0xFF, 0xFF, 0xFF0000};
  const std::array<int32_t, 3> on{0, 1, 1};
  EXPECT_TRUE(ShowLinesByColour(pattern, colours, on));
  EXPECT_TRUE(IsHidden(red->flags));  // the first entry of its colour decides
  EXPECT_FALSE(IsHidden(blue->flags));
  EXPECT_FALSE(IsHidden(black->flags));

  // Only the entries passed are compared: the zero padding of a short table is no colour.
  std::array<uint32_t, 9> table{0xFF};
  std::array<int32_t, 9> onTable{1};
  black->flags |= kFlagHidden;
  EXPECT_TRUE(ShowLinesByColour(pattern, std::span(table).first(1), std::span(onTable).first(1)));
  EXPECT_FALSE(IsHidden(red->flags));
  EXPECT_TRUE(IsHidden(black->flags));
  const std::array<uint32_t, 1> none{0x123456};
  const std::array<int32_t, 1> off{0};
  // No line has this colour, so nothing is matched and the result is false.
  EXPECT_FALSE(ShowLinesByColour(pattern, none, off));
}

TEST(PatternWideColours, HideLinesOfColourSkipsHiddenParts) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Inner({{0, 0}, {1, 0}});
  TLine* shownPart = b.LastLine();
  TPart& hiddenPart = Square(b, 0, 10);
  hiddenPart.flags |= kFlagHidden;
  // A line of the same colour in each part: only the one in the visible part may be hidden.
  shownPart->colour = 7;
  hiddenPart.outlineLines->colour = 7;
  hiddenPart.outlineLines->next->colour = 8;
  EXPECT_TRUE(HideLinesOfColour(pattern, 7));
  EXPECT_TRUE(IsHidden(shownPart->flags));
  EXPECT_FALSE(IsHidden(hiddenPart.outlineLines->flags));
  // The hidden part still has a visible line of colour 7, yet the result is false, so hidden parts
  // do not count as something to hide.
  EXPECT_FALSE(HideLinesOfColour(pattern, 7));  // nothing left to hide
}

// ---------------------------------------------------------------------------------------
// Base points

TEST(PatternWideBasePoints, ShowElementsByBasePointAndCountUses) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).BasePoint({5, 5});
  TPart& part = b.CurrentPart();
  TBasePoint* root = part.basePoints;
  TBasePoint* child = root->next;
  b.Line({{0, 0}, {1, 0}}).Inner({{0, 0}, {1, 0}}).StitchMark({1, 1}).Motif({2, 2}).Shared();
  TLine* inner = part.innerLines;
  // New elements hang on the root. The inner line and the mark are moved to the child, so each
  // base point has users of its own.
  inner->basePoint = child;
  part.stitchMarks->basePoint = child;
  TPart& other = Square(b, 0, 10);  // its lines hang on no base point

  // Mode 0 shows what hangs on the given base point and hides the rest, in other parts as well.
  // Mode 1 is the exact reverse.
  ShowBasePointElements(pattern, child, 0);
  EXPECT_FALSE(IsHidden(inner->flags));
  EXPECT_FALSE(IsHidden(part.stitchMarks->flags));
  EXPECT_TRUE(IsHidden(part.outlineLines->flags));
  EXPECT_TRUE(IsHidden(part.motifs->flags));
  EXPECT_TRUE(IsHidden(other.outlineLines->flags));
  ShowBasePointElements(pattern, child, 1);
  EXPECT_TRUE(IsHidden(inner->flags));
  EXPECT_TRUE(IsHidden(part.stitchMarks->flags));
  EXPECT_FALSE(IsHidden(part.outlineLines->flags));
  EXPECT_FALSE(IsHidden(other.outlineLines->flags));

  // Starts at -1 so that a counter left unwritten would show.
  int lines = -1, marks = -1, motifs = -1, shared = -1;
  EXPECT_TRUE(BasePointInUse(pattern, root, lines, marks, motifs, shared));
  // The root has the outline line, the motif and the shared segment; the mark went to the child.
  EXPECT_EQ((std::array<int, 4>{lines, marks, motifs, shared}), (std::array<int, 4>{1, 0, 1, 1}));
  EXPECT_TRUE(BasePointInUse(pattern, child, lines, marks, motifs, shared));
  EXPECT_EQ((std::array<int, 4>{lines, marks, motifs, shared}), (std::array<int, 4>{1, 1, 0, 0}));
  inner->basePoint = root;
  part.stitchMarks->basePoint = root;
  EXPECT_FALSE(BasePointInUse(pattern, child, lines, marks, motifs, shared));
  // The counters are set to 0 even when the answer is false.
  EXPECT_EQ(lines + marks + motifs + shared, 0);
}

// ---------------------------------------------------------------------------------------
// Selection

TEST(PatternWideSelection, ClearAndFindByLayer) {
  TPattern pattern;
  PatternBuilder b(pattern);
  TPart& hidden = Square(b, 1, 10);
  // Goes into the hidden part, which is still the current one at this point.
  b.Inner({{0, 0}, {1, 0}});
  TPart& shown = Square(b, 1, 10);
  b.StitchMark({1, 1});
  hidden.flags |= kFlagHidden | kFlagSelected;
  hidden.innerLines->flags |= kFlagSelected;
  shown.stitchMarks->flags |= kFlagSelected;

  // The hidden part has a selected line, but parts that are not visible are skipped.
  EXPECT_EQ(FindSelectedPart(pattern, kHitLines, 1), nullptr);  // only the hidden part has one
  EXPECT_EQ(FindSelectedPart(pattern, kHitStitchMarks | kHitLines, 1), &shown);
  EXPECT_EQ(FindSelectedPart(pattern, kHitStitchMarks, 3), nullptr);
  // Here the part's own selection flag is asked for. The hidden part has it and is skipped; the
  // visible part only has a selected mark, which does not count.
  EXPECT_EQ(FindSelectedLayerPart(pattern, 1), nullptr);
  shown.flags |= kFlagSelected;
  EXPECT_EQ(FindSelectedLayerPart(pattern, 1), &shown);

  EXPECT_FALSE(ClearLayerSelection(pattern, 2));
  EXPECT_TRUE(ClearLayerSelection(pattern, 1));  // the hidden part is cleared as well
  EXPECT_EQ(hidden.flags & kFlagSelected, 0u);
  EXPECT_EQ(hidden.innerLines->flags & kFlagSelected, 0u);
  EXPECT_EQ(shown.stitchMarks->flags & kFlagSelected, 0u);
  // The first call left nothing selected on the layer, so the second has nothing to report.
  EXPECT_FALSE(ClearLayerSelection(pattern, 1));
}

TEST(PatternWideSelection, SelectInRectByFilterOnVisiblePartsOfTheLayer) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(0).BasePoint({50, 50}).Inner({{10, 10}, {90, 90}}).StitchMark({50, 50}).Motif({50, 50});
  TPart& part = b.CurrentPart();
  TText* text = NewText(part.texts);
  text->x = 50;
  text->y = 50;
  b.Part(0).Inner({{10, 10}, {90, 90}});
  TPart& hidden = b.CurrentPart();
  hidden.flags |= kFlagHidden;

  // The filter admits everything, so only the layer can be what rejects these parts.
  EXPECT_FALSE(SelectInRect(pattern, kBox, false, 1, 0xFFFFFFFFu));  // wrong layer
  // Only marks and texts pass the filter. The line and the motif lie in the box too and must stay
  // unselected.
  EXPECT_TRUE(SelectInRect(pattern, kBox, false, 0, kHitStitchMarks | kHitTexts));
  EXPECT_NE(part.stitchMarks->flags & kFlagSelected, 0u);
  EXPECT_NE(text->flags & kFlagSelected, 0u);
  EXPECT_EQ(part.innerLines->flags & kFlagSelected, 0u);
  EXPECT_EQ(part.motifs->flags & kFlagSelected, 0u);
  EXPECT_TRUE(SelectInRect(pattern, kBox, false, 0, kHitLines | kHitMotifs | kHitBasePoints));
  EXPECT_NE(part.innerLines->flags & kFlagSelected, 0u);
  EXPECT_NE(part.motifs->flags & kFlagSelected, 0u);
  EXPECT_NE(part.basePoints->mode & kFlagSelected, 0u);
  // Same line, same layer, but its part is hidden.
  EXPECT_EQ(hidden.innerLines->flags & kFlagSelected, 0u);
}

TEST(PatternWideSelection, SelectedOutlinesCopiesEverySelectedPartOfTheLayer) {
  TPattern pattern;
  PatternBuilder b(pattern);
  TPart& a = Square(b, 2, 10);
  TPart& c = Square(b, 2, 20);
  Square(b, 2, 30);
  a.flags |= kFlagSelected | kFlagHidden;  // no visibility test
  c.flags |= kFlagSelected;
  TPolyline* chain = SelectedOutlines(pattern, 2);
  ASSERT_NE(chain, nullptr);
  ASSERT_NE(chain->next, nullptr);
  // The chain follows part order, and each entry holds a copy of the part's joined polygon.
  EXPECT_EQ(chain->points, a.outline);
  EXPECT_EQ(chain->next->points, c.outline);
  EXPECT_EQ(chain->next->next, nullptr);
  FreeChain(chain);
  EXPECT_EQ(SelectedOutlines(pattern, 1), nullptr);
}

TEST(PatternWideSelection, MirrorSelectedLinesAboutTheAxisChord) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(0).Line({{100, 0}, {200, 0}}).Inner({{0, 50}, {0, 80}}).Inner({{5, 5}, {6, 6}});
  TPart& part = b.CurrentPart();
  part.outlineLines->flags |= kFlagSelected;
  part.innerLines->flags |= kFlagSelected;
  TLine axis;
  // Reflection about this diagonal swaps x and y: (100, 0) becomes (0, 100) and (0, 50) becomes
  // (50, 0).
  axis.points = {{0, 0}, {50, 50}, {100, 100}};  // the diagonal through the first and last point

  TPolyline* chain = MirrorSelectedLines(pattern, 0, axis);
  // These checks stop the test, because the loop below reads both chain entries.
  ASSERT_NE(chain, nullptr);
  ASSERT_NE(chain->next, nullptr);
  EXPECT_EQ(chain->next->next, nullptr);  // the unselected line is not copied
  const std::vector<TPointF> want0 = {{0, 100}, {0, 200}};
  const std::vector<TPointF> want1 = {{50, 0}, {80, 0}};
  // The reflection is computed in floats, so the points are compared within a tolerance.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(chain->points[i].x, want0[i].x, 1e-3f);
    EXPECT_NEAR(chain->points[i].y, want0[i].y, 1e-3f);
    EXPECT_NEAR(chain->next->points[i].x, want1[i].x, 1e-3f);
    EXPECT_NEAR(chain->next->points[i].y, want1[i].y, 1e-3f);
  }
  FreeChain(chain);

  TLine empty;
  // An axis without points has no chord, so there is nothing to mirror about.
  EXPECT_EQ(MirrorSelectedLines(pattern, 0, empty), nullptr);
  part.flags |= kFlagHidden;
  EXPECT_EQ(MirrorSelectedLines(pattern, 0, axis), nullptr);
}

// ---------------------------------------------------------------------------------------
// Lists and look-ups

TEST(PatternWideLists, CollectLinesInRectTakesTheWholeOutlineWhenOneTouches) {
  TPattern pattern;
  PatternBuilder b(pattern);
  TPart& part = Square(b, 0, 1000);  // only the bottom line reaches the box
  // The right side is hidden, yet it is expected in the result: once a visible outline line
  // touches the box, the whole outline is taken, hidden lines included.
  part.outlineLines->next->flags |= kFlagHidden;
  b.BasePoint({2000, 2000});
  // The first inner line lies in the box and the second outside it. GradedCopies applies to the
  // line added last, so only the second gets a copy.
  b.Inner({{50, 50}, {60, 60}}).Inner({{500, 500}, {600, 600}}).GradedCopies(1);
  TLine* innerIn = part.innerLines;
  TLine* innerOut = innerIn->next;
  b.Inner({{20, 20}, {30, 30}});
  b.LastLine()->flags |= kFlagHidden;
  // Moves the copy into the box while its base line stays outside; the copy is then collected on
  // its own.
  innerOut->graded->points = {{10, 10}, {20, 20}};

  // The box reaches the bottom outline line only (not the left one on x = 0).
  const TBoxF box{10, -10, 100, 100};
  TLineRef* refs = CollectLinesInRect(pattern, box, 0);
  std::vector<TLine*> want;
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) want.push_back(l);
  want.push_back(innerIn);
  want.push_back(innerOut->graded);
  EXPECT_EQ(Lines(refs), want);
  FreeLineRefList(refs);

  // A hidden outline line that touches does not bring the outline in.
  part.outlineLines->flags |= kFlagHidden;
  refs = CollectLinesInRect(pattern, box, 0);
  EXPECT_EQ(Lines(refs), (std::vector<TLine*>{innerIn, innerOut->graded}));
  FreeLineRefList(refs);

  // No box here. Hidden outline lines are listed, but the hidden inner line is left out, and the
  // base line comes before its graded copy.
  refs = CollectLayerLines(pattern, 0);
  want.clear();
  for (TLine* l = part.outlineLines; l != nullptr; l = l->next) want.push_back(l);  // hidden ones too
  want.insert(want.end(), {innerIn, innerOut, innerOut->graded});
  EXPECT_EQ(Lines(refs), want);
  FreeLineRefList(refs);
  part.flags |= kFlagHidden;
  // A hidden part gives nothing, and an empty result is a null list.
  EXPECT_EQ(CollectLayerLines(pattern, 0), nullptr);
}

TEST(PatternWideLists, FindLinePartGivesThePartAndKind) {
  TPattern pattern;
  PatternBuilder b(pattern);
  TPart& part = Square(b, 1, 10);
  b.Inner({{0, 0}, {1, 1}});
  part.flags |= kFlagHidden;  // found whether visible or not
  // A value that is no kind, so both found kinds and the 0 for a stray line are seen to be
  // written.
  int kind = -1;
  EXPECT_EQ(FindLinePart(pattern, part.outlineLines->next, kind), &part);
  EXPECT_EQ(kind, kKindOutlineLine);
  EXPECT_EQ(FindLinePart(pattern, part.innerLines, kind), &part);
  EXPECT_EQ(kind, kKindInnerLine);
  TLine stray;
  EXPECT_EQ(FindLinePart(pattern, &stray, kind), nullptr);
  EXPECT_EQ(kind, 0);
}

TEST(PatternWideLists, AverageStitchDiameterOfVisibleParts) {
  TPattern pattern;
  PatternBuilder b(pattern);
  // With no stitch marks the average is 0 and no division takes place.
  EXPECT_EQ(AverageStitchDiameter(pattern), 0.0f);
  b.StitchMark({0, 0}, 100).StitchMark({0, 0}, 200);
  b.Part(1).StitchMark({0, 0}, 600);
  b.Part(2).StitchMark({0, 0}, 1000);
  b.CurrentPart().flags |= kFlagHidden;
  // (100 + 200 + 600) / 3 = 300: the average is over marks and not over parts, which would give
  // 375. The layer does not matter, and the mark of 1000 is in a hidden part.
  EXPECT_FLOAT_EQ(AverageStitchDiameter(pattern), 300.0f);
}

TEST(PatternWideLists, LayerAreaCountsFurtherPartsTimesTheirQuantity) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}}).Line({{1000, 1000}, {0, 1000}}).Closed();
  // The first part has a closed outline on layer 3, so a result of 0 can only come from leaving it
  // out.
  EXPECT_EQ(LayerArea(pattern, 3), 0.0f);  // the first part never counts
  TPart& one = Square(b, 3, 100);
  one.flags &= ~kPartPieceCountMask;  // quantity 1
  TPart& three = Square(b, 3, 200);
  // The field holds the quantity less one: 2 stands for three pieces and 0 for one.
  three.flags = (three.flags & ~kPartPieceCountMask) | (2u << kPartPieceCountShift);
  TPart& hidden = Square(b, 3, 300);
  hidden.flags |= kFlagHidden;
  Square(b, 1, 400);
  // The expected areas come from PolygonAreaScan itself, so the test checks which parts are added
  // and how often, not how exact an area is.
  const float a1 = PolygonAreaScan(one.outline);
  const float a2 = PolygonAreaScan(three.outline);
  // An area of 0 would make the comparison below pass without proving anything.
  ASSERT_GT(a1, 0.0f);
  EXPECT_FLOAT_EQ(LayerArea(pattern, 3), a1 + 3 * a2);
}

// ---------------------------------------------------------------------------------------
// Changes

TEST(PatternWideChanges, ApplyCutFlagsOnVisiblePartsAndPiecesOfLayerThree) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.StitchMark({0, 0});
  b.Part(3).StitchMark({0, 0});
  TPart& hidden = b.CurrentPart();
  hidden.flags |= kFlagHidden;
  b.Piece(1);
  NewSizeLabel(b.CurrentPiece().sizeLabels);

  // The marks and the labels end up with different modes, full cut and half cut, although both
  // were named in the same call. The mark in the hidden part keeps the pen.
  EXPECT_TRUE(ApplyCutFlags(pattern, 3, kCutStitchMarks | kCutSizeLabels));
  EXPECT_EQ(pattern.first.stitchMarks->flags & kElemOutputMask, kOutFullCut);
  EXPECT_EQ(hidden.stitchMarks->flags & kElemOutputMask, kOutPen);
  EXPECT_EQ(b.CurrentPiece().sizeLabels->flags & kElemOutputMask, kOutHalfCut);
  EXPECT_EQ(pattern.modified, 1);

  // Nothing changes: no part of layer 1, pieces untouched, and the same flags again.
  pattern.modified = 0;
  // With flags 0 any element reached would have changed its output. Layer 1 has no part, and
  // pieces are handled only with layer 3.
  EXPECT_FALSE(ApplyCutFlags(pattern, 1, 0));
  EXPECT_EQ(b.CurrentPiece().sizeLabels->flags & kElemOutputMask, kOutHalfCut);
  // The flags match what the elements already have, so the pattern must not be marked as modified.
  EXPECT_FALSE(ApplyCutFlags(pattern, 3, kCutStitchMarks | kCutSizeLabels));
  EXPECT_EQ(pattern.modified, 0);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PatternWideChanges, CommitChangedLinesRebuildsFlaggedLines) {
  TPattern pattern;
  PatternBuilder b(pattern);
  TPart& part = Square(b, 0, 1000);
  b.Inner({{100, 100}, {200, 100}});
  TLine* moved = part.outlineLines->next;  // (1000,0)-(1000,1000)
  // Only the vertex moves; points and the outline polygon are out of date until the line is
  // committed. kLineChanged is how the commit finds it.
  moved->vertices[1].x = 1500;
  moved->flags |= kLineChanged;
  TLine* inner = part.innerLines;
  // Emptied so that points found afterwards must have been rebuilt from the vertices.
  inner->points.clear();
  inner->flags |= kLineChanged;
  TPart& hidden = Square(b, 0, 10);
  hidden.flags |= kFlagHidden;
  hidden.outlineLines->flags |= kLineChanged;
  part.outline.clear();

  // Layer 0 covers the visible parts only, so the changed line in the hidden part keeps its flag
  // for the later call with -1.
  EXPECT_TRUE(CommitChangedLines(pattern, 0));
  EXPECT_EQ(moved->flags & kLineChanged, 0u);
  EXPECT_EQ(inner->flags & kLineChanged, 0u);
  ASSERT_FALSE(inner->points.empty());
  EXPECT_EQ(inner->points.back(), (TPointF{200, 100}));
  ASSERT_FALSE(moved->points.empty());
  EXPECT_EQ(moved->points.back(), (TPointF{1500, 1000}));
  // The outline polygon was joined again from the outline lines.
  EXPECT_FALSE(part.outline.empty());
  EXPECT_NE(hidden.outlineLines->flags & kLineChanged, 0u);
  // The flags were cleared by the first call, so there is no work left on this layer.
  EXPECT_FALSE(CommitChangedLines(pattern, 0));
  // -1: every part's, hidden or of another layer.
  EXPECT_TRUE(CommitChangedLines(pattern, -1));
  EXPECT_EQ(hidden.outlineLines->flags & kLineChanged, 0u);
  EXPECT_FALSE(CommitChangedLines(pattern, -1));
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PatternWideChanges, MoveAndRotateFirstPartCalibrate) {
  TPattern pattern;
  PatternBuilder b(pattern);
  // The elements start at (10, 0), so one expected point serves for all of them after each change.
  b.BasePoint({10, 0}).Line({{0, 0}, {10, 0}}).Inner({{10, 0}, {20, 0}}).StitchMark({10, 0});
  b.Motif({10, 0});
  TPart& first = b.CurrentPart();
  NewSizeLabel(first.sizeLabels)->x = 10;
  NewText(first.texts)->x = 10;
  // The piece's labels and texts are moved and turned together with the first part, although they
  // are not stored in it.
  b.Piece(1);
  TPiece& piece = b.CurrentPiece();
  NewSizeLabel(piece.sizeLabels)->x = 10;
  NewText(piece.texts)->x = 10;
  TPart& other = Square(b, 0, 10);

  MoveFirstPart(pattern, {5, 7});
  EXPECT_EQ(first.innerLines->vertices[0].Pt(), (TPointF{15, 7}));
  EXPECT_EQ(first.outlineLines->vertices[0].Pt(), (TPointF{0, 0}));  // outline lines stay
  const TPointF moved{15, 7};
  for (TPointF p : {TPointF{first.stitchMarks->x, first.stitchMarks->y},
                    TPointF{first.motifs->x, first.motifs->y},
                    TPointF{first.sizeLabels->x, first.sizeLabels->y},
                    TPointF{first.texts->x, first.texts->y},
                    TPointF{first.basePoints->x, first.basePoints->y},
                    TPointF{piece.sizeLabels->x, piece.sizeLabels->y},
                    TPointF{piece.texts->x, piece.texts->y}})
    EXPECT_EQ(p, moved);
  EXPECT_EQ(other.outlineLines->vertices[0].Pt(), (TPointF{0, 0}));

  const float quarter = 1.57079637f;
  // A quarter turn about (5, 7): (15, 7) is 10 to the right of the centre and ends 10 above it, at
  // (5, 17).
  RotateFirstPart(pattern, {5, 7}, quarter);
  auto near = [](TPointF p, TPointF q) { return std::fabs(p.x - q.x) < 1e-3f && std::fabs(p.y - q.y) < 1e-3f; };
  const TPointF turned{5, 17};
  EXPECT_TRUE(near(first.innerLines->vertices[0].Pt(), turned));
  EXPECT_TRUE(near({first.stitchMarks->x, first.stitchMarks->y}, turned));
  EXPECT_TRUE(near({first.motifs->x, first.motifs->y}, turned));
  EXPECT_TRUE(near({first.basePoints->x, first.basePoints->y}, turned));
  EXPECT_TRUE(near({piece.texts->x, piece.texts->y}, turned));
  // The turn also goes into the stored angle of records that have a direction, from 0 to a
  // quarter.
  for (float a : {first.sizeLabels->angle, first.texts->angle, first.basePoints->angle,
                  piece.sizeLabels->angle, piece.texts->angle})
    EXPECT_FLOAT_EQ(a, quarter);
  EXPECT_EQ(first.outlineLines->vertices[0].Pt(), (TPointF{0, 0}));
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PatternWideChanges, RelabelPartsLaysOutTheSizedName) {
  // Has to stay in scope while the labels are laid out, since their strokes come from the
  // installed font.
  FontScope font(DiagonalFont());
  TPattern pattern;
  PatternBuilder b(pattern);
  // Base 235 is the size that goes into the name, in place of the ## in the template.
  b.Sizes(200, 300, 10, 235);
  pattern.series.labelFlags = 1;
  pattern.series.nameTemplate = "A##";
  TSizeLabel* first = NewSizeLabel(pattern.first.sizeLabels);
  b.Part(1);
  TSizeLabel* other = NewSizeLabel(b.CurrentPart().sizeLabels);
  // Away from the origin, so the box check below can tell whether the strokes start at the label's
  // position.
  other->x = 1000;

  RelabelParts(pattern, {200, 300});
  // One label is in the first part and one in a further part; both must be laid out.
  for (TSizeLabel* l : {first, other}) {
    EXPECT_EQ(l->charWidth, 200.0f);
    EXPECT_EQ(l->charHeight, 300.0f);
    ASSERT_NE(l->chain, nullptr);
  }
  // Four characters "A235", one stroke each, laid out from the label's position.
  EXPECT_EQ(ListLength(first->chain), ListLength(other->chain));
  EXPECT_GE(ListLength(first->chain), 1u);
  TBoxF box{};
  ChainBoundingBox(other->chain, box);
  EXPECT_GE(box.x0, 1000.0f - 1e-3f);
}

// ---------------------------------------------------------------------------------------
// Hit testing

std::vector<int> Kinds(const std::array<TPickSlot, 16>& slots, int n) {
  // Reads the first n slots only; entries after the returned count mean nothing.
  std::vector<int> kinds;
  for (int i = 0; i < n; ++i) kinds.push_back(slots[i].toolWord);
  return kinds;
}

TEST(PatternWideHitTest, KindsInTheirOrderWithPartAndIndex) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(0).BasePoint({50, 50});
  TPart& part = b.CurrentPart();
  // These lines cross the box with both end points outside, so a hit must come from testing
  // segments and not vertices.
  b.Inner({{-50, 50}, {150, 50}}).Line({{-50, 20}, {150, 20}}).SeamAllow().StitchMark({50, 50});
  part.seamAllows->points = {{-50, 30}, {150, 30}};
  // The offset polyline gives a hit of its own with kKindLineOffset, although its record is the
  // same line that is hit again as an outline line.
  part.outlineLines->offset = {{-50, 40}, {150, 40}};
  b.Motif({50, 50});
  TText* text = NewText(part.texts);
  text->x = 50;
  text->y = 50;
  TNotch* notch = NewNotch(part.notches);
  notch->points = {{40, 40}, {50, 60}, {60, 40}};

  std::array<TPickSlot, 16> slots{};
  const int n = HitTest(pattern, kBox, 0, 0xFFFFu | kHitLines, slots);
  EXPECT_EQ(Kinds(slots, n), (std::vector<int>{kKindBasePoint, kKindStitchMark, kKindNotch, kKindMotif,
                                               kKindText, kKindSeamAllow, kKindLineOffset,
                                               kKindInnerLine, kKindOutlineLine}));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(slots[i].part, &part);
    // For the first six hits the two kinds agree. Offset, inner and outline hits all refer to a
    // plain line, and only toolWord tells them apart.
    EXPECT_EQ(slots[i].picked.Kind(), i < 6 ? slots[i].toolWord : kKindLine);
  }
  EXPECT_EQ(slots[0].picked.record, part.basePoints);
  EXPECT_EQ(slots[6].picked.Line(), part.outlineLines);
  EXPECT_EQ(slots[7].picked.Line(), part.innerLines);
  EXPECT_EQ(slots[8].picked.Line(), part.outlineLines);

  // Bit 31 drops the seam offsets; a filter bit alone picks its kind.
  EXPECT_EQ(HitTest(pattern, kBox, 0, kHitSeamAllows | kHitNoOffsets, slots), 1);
  EXPECT_EQ(slots[0].toolWord, kKindSeamAllow);
  EXPECT_EQ(HitTest(pattern, kBox, 0, kHitNotches, slots), 1);
  EXPECT_EQ(slots[0].picked.record, notch);
  EXPECT_EQ(HitTest(pattern, kBox, 1, 0xFFFFFFFFu, slots), 0);
  part.flags |= kFlagHidden;
  // The filter has its kHitHidden bit set, but that bit admits hidden elements only; a hidden part
  // is still skipped.
  EXPECT_EQ(HitTest(pattern, kBox, 0, 0xFFFFFFFFu, slots), 0);
}

// A line hit reports the end index of the touching segment, also where the box lies over
// the line's first vertex.
TEST(PatternWideHitTest, LineHitReportsTheTouchingSegmentsEnd) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(0).Inner({{0, 0}, {1000, 0}, {2000, 0}});
  TLine* line = b.CurrentPart().innerLines;
  line->points = {{0, 0}, {1000, 0}, {2000, 0}};
  std::array<TPickSlot, 16> slots{};
  const struct {
    TBoxF box;
    // A box over the first vertex gives 1, not 0, because the end of the segment is reported. The
    // index is returned in the slot's filter field.
    uint32_t end;
  } cases[] = {{{-5, -5, 20, 5}, 1}, {{1200, -5, 1210, 5}, 2}, {{1995, -5, 2010, 5}, 2}};
  for (const auto& c : cases) {
    ASSERT_EQ(HitTest(pattern, c.box, 0, kHitLines, slots), 1);
    EXPECT_EQ(slots[0].picked.Line(), line);
    EXPECT_EQ(slots[0].filter, c.end) << c.box.x0;
  }
}

TEST(PatternWideHitTest, SixteenSlotsAtMostAcrossParts) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(0);
  for (int i = 0; i < 12; ++i) b.StitchMark({50, 50});
  b.Part(0);
  for (int i = 0; i < 8; ++i) b.StitchMark({50, 50});
  TPart& second = b.CurrentPart();
  std::array<TPickSlot, 16> slots{};
  // Twelve marks from the first part and eight from the second make 20; the search stops at 16, so
  // the last slot holds the fourth mark of the second part.
  EXPECT_EQ(HitTest(pattern, kBox, 0, kHitStitchMarks, slots), 16);
  EXPECT_EQ(slots[15].part, &second);
  EXPECT_EQ(slots[15].picked.record, second.stitchMarks->next->next->next);
  // A smaller array is never overrun.
  std::array<TPickSlot, 3> few{};
  // The limit is the length of the array passed in, not a fixed 16.
  EXPECT_EQ(HitTest(pattern, kBox, 0, kHitStitchMarks, few), 3);
}

TEST(PatternWideHitTest, HiddenAuxiliaryAndGradedOnlyWithTheirBits) {
  TPattern pattern;
  PatternBuilder b(pattern);
  // The base point is placed outside the box and takes no part in the results.
  b.Part(0).BasePoint({500, 500}).StitchMark({50, 50}).Inner({{-50, 60}, {150, 60}});
  b.Inner({{-50, 70}, {150, 70}}).GradedCopies(1);
  TPart& part = b.CurrentPart();
  part.stitchMarks->flags |= kFlagHidden;
  TLine* aux = part.innerLines;
  aux->flags |= kLineAuxiliary;
  TLine* far = aux->next;
  far->points = {{1000, 1000}, {2000, 1000}};  // only its graded copy lies in the box

  struct Case {
    uint32_t filter;
    std::vector<const void*> want;
  };
  // The first row shows the default: hidden, auxiliary and graded elements are all passed over.
  // Each extra bit then brings in its own kind of element, and the last row shows that bits
  // combine and that hits follow list order.
  const Case cases[] = {
      {kHitStitchMarks | kHitLines, {}},
      {kHitStitchMarks | kHitHidden, {part.stitchMarks}},
      {kHitLines | kHitAuxiliary, {aux}},
      {kHitLines | kHitGraded, {far->graded}},
      {kHitLines | kHitGraded | kHitAuxiliary, {aux, far->graded}},
  };
  for (const Case& c : cases) {
    std::array<TPickSlot, 16> slots{};
    const int n = HitTest(pattern, kBox, 0, c.filter, slots);
    std::vector<const void*> got;
    for (int i = 0; i < n; ++i) got.push_back(slots[i].picked.record);
    EXPECT_EQ(got, c.want) << std::hex << c.filter;
  }
  // A graded line is reported as an inner line.
  std::array<TPickSlot, 16> slots{};
  ASSERT_EQ(HitTest(pattern, kBox, 0, kHitLines | kHitGraded, slots), 1);
  // The tool word alone does not show that a graded copy was hit; picked.record does.
  EXPECT_EQ(slots[0].toolWord, kKindInnerLine);
}

TEST(PatternWideHitTest, DependentRecordsFollowTheirMasters) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(0).Line({{-50, 10}, {150, 10}}).SeamAllow().PointRow();
  TPart& part = b.CurrentPart();
  TLine* line = part.outlineLines;
  TSeamAllow* sa = part.seamAllows;
  sa->points = {{-50, 20}, {150, 20}};
  part.pointRows->points = {{500, 500}, {50, 50}};
  TSlot* slot = NewSlot(part.slots);
  // Makes the slot depend on the seam allowance, which itself belongs to the outline line, so its
  // visibility is decided two steps away.
  slot->source = {sa, kKindSeamAllow};
  slot->points = {{40, 20}, {60, 20}, {60, 30}};

  std::array<TPickSlot, 16> slots{};
  const uint32_t filter = kHitPointRows | kHitSlots | kHitSeamAllows | kHitNoOffsets;
  ASSERT_EQ(HitTest(pattern, kBox, 0, filter, slots), 3);
  EXPECT_EQ(Kinds(slots, 3), (std::vector<int>{kKindPointRow, kKindSlot, kKindSeamAllow}));
  // For a point row the slot's filter field holds the index of the point hit: point 0 at (500,
  // 500) is outside the box and point 1 is inside.
  EXPECT_EQ(slots[0].filter, 1u);  // the point inside the box
  line->flags |= kFlagHidden;
  // Hiding the outline line removes the point row, the seam allowance and the slot built on it.
  // kHitHidden does not bring them back, as it speaks for an element's own flag and not for its
  // master's.
  EXPECT_EQ(HitTest(pattern, kBox, 0, filter | kHitHidden, slots), 0);
}

TEST(PatternWideHitTest, EveryElementKindInItsPlace) {
  EveryKind f;
  // The same points go into every record that has its geometry set here, so the order of the hits
  // comes from the kinds and not from positions.
  const std::vector<TPointF> inside = {{10, 10}, {20, 20}};
  f.row->points = inside;
  for (TSlot* s = f.part->slots; s != nullptr; s = s->next) s->points = inside;
  f.mark->points = inside;
  f.chamfer->points = inside;
  // Each record gets a polyline of its own, since a chain shared between records would have
  // several owners.
  f.label->chain = NewPolyline(inside);
  f.notch->points = inside;
  f.dim->lineChain = NewPolyline(inside);
  f.sa->points = inside;
  f.sym->points = inside;
  for (TSymElem* e = f.part->symElems; e != nullptr; e = e->next) e->chain = NewPolyline(inside);

  std::array<TPickSlot, 16> slots{};
  const TBoxF all{-2000, -2000, 3000, 3000};
  // Base points are masked out. The 15 hits then fit into the 16 slots, and none of the expected
  // kinds is cut off by the limit.
  const int n = HitTest(f.pattern, all, 3, 0x3FFFu & ~kHitBasePoints, slots);
  EXPECT_EQ(Kinds(slots, n),
            (std::vector<int>{kKindStitchMark, kKindPointRow, kKindSlot, kKindSlot, kKindMark,
                              kKindChamfer, kKindSizeLabel, kKindNotch, kKindMotif, kKindText,
                              kKindDim, kKindSeamAllow, kKindSymLine, kKindSymElem, kKindSymElem}));
  // Hiding the line under the seam allowance hides what is built on it.
  f.l0->flags |= kFlagHidden;
  const int m = HitTest(f.pattern, all, 3, kHitSeamAllows | kHitSymLines | kHitSlots | kHitMarks, slots);
  EXPECT_EQ(m, 0);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

}  // namespace
