/*
 * Builds small pieces, runs one model operation on each and compares the resulting lists, links,
 * flags and points with values worked out by hand. Geometry tests mostly fill a bare TPiece
 * through AddSeg, while tests that need real lines or elements as sources take a whole pattern
 * from PatternBuilder or SquareFixture. Flag tests clear the dirty bits first, so that what they
 * read afterwards comes from the call under test. Many tests end with PatternIsValid, which checks
 * the whole pattern after the links have been changed. The thumbnail tests draw into a painter
 * that records its calls instead of showing them.
 */
#include "model/piece.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/pieceseg.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

using Pts = std::vector<TPointF>;

// The size check comes first because the loop indexes both vectors. ASSERT leaves only this
// helper, so a test goes on after a size mismatch and must not count on the sizes being equal.
void ExpectPoints(const Pts& got, const Pts& want, float tol = 1e-3f) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
  }
}

TPieceSeg& AddSeg(TPiece& piece, Pts working, uint32_t flags = kOutFullCut) {
  TPieceSeg* s = NewPieceSeg(piece.outlineSegs);
  // The cut line is copied before the vector is moved into working; the other way round it would
  // be empty. Both lines therefore start out equal, and the segment has no source set here.
  s->cut = working;
  s->working = std::move(working);
  s->flags = flags;
  return *s;
}

// A part with a closed square outline of four lines (1000 by 1000, counter-clockwise) and a
// piece whose outline segments are those lines, rebuilt.
struct SquareFixture {
  // Members are initialised in the order they are declared, so the pattern has to stand before the
  // builder that takes a reference to it.
  TPattern pattern;
  PatternBuilder b{pattern};
  TPiece* piece = nullptr;

  SquareFixture() {
    b.Part()
        .BasePoint({0, 0})
        .Line({{0, 0}, {1000, 0}})
        .Line({{1000, 0}, {1000, 1000}})
        .Line({{1000, 1000}, {0, 1000}})
        .Line({{0, 1000}, {0, 0}})
        .Piece(1)
        .Segs();
    piece = &b.CurrentPiece();
    // Both dirty bits are set by hand so that RebuildIfDirty has to redo the segments as well as
    // the outline.
    piece->flags |= kPieceSegsDirty | kPieceOutlineDirty;
    RebuildIfDirty(*piece);
  }
  // Counts from 0 at the current head of the list. After a removal the later segments move down:
  // once segment 1 is gone, Seg(1) is the former segment 2.
  TPieceSeg* Seg(int i) { return NthInList(piece->outlineSegs, i); }
};

// ---------------------------------------------------------------------------------------

TEST(PieceList, NewPieceTakesTheLowestFreeNumber) {
  constexpr int kTop = std::numeric_limits<int>::max();
  struct Row {
    std::vector<int> numbers;
    int start, want;
  };
  // Each row lists the numbers in use, the number to start from and the number expected. With 1, 2
  // and 4 taken and a start of 1, the first gap is 3; with 3, 1, 2 the order in the list plays no
  // part and the result is 4.
  const Row rows[] = {
      {{}, 1, 1}, {{1, 2, 4}, 1, 3}, {{3, 1, 2}, 1, 4}, {{5}, 2, 2}, {{2, 3}, 2, 4},
      {{kTop}, kTop, kTop},  // no number above: no overflow, the top is reused
  };
  for (const Row& r : rows) {
    TPiece* list = nullptr;
    // The setup uses NewPiece too. It stores the numbers as listed because each one is still free
    // when its turn comes.
    for (int n : r.numbers) NewPiece(n, list);
    TPiece* fresh = NewPiece(r.start, list);
    EXPECT_EQ(fresh->number, r.want);
    EXPECT_EQ(LastInList(list), fresh);
    FreeList(list);
  }
  TPiece* list = nullptr;
  TPiece* p = NewPiece(0, list);
  // Bits 8 to 11 hold the outline mode, here 3. None of the bits under 0x7000000, which the
  // rebuild tests watch, is set in a new piece.
  EXPECT_EQ(p->flags, 0x10001300u);
  EXPECT_EQ(p->colour, 0x808040u);
  AppendPiece(list, p);  // already there: no ring
  EXPECT_EQ(ListLength(list), 1u);
  TPiece other;
  // A piece that is not in the list gives 0 and leaves the list alone. Removing the last one gives
  // 1 and sets the caller's head pointer to null.
  EXPECT_EQ(RemovePiece(list, &other), 0);
  EXPECT_EQ(RemovePiece(list, p), 1);
  EXPECT_EQ(list, nullptr);
}

TEST(PieceOutline, JointsAreKeptOnceWhenEqual) {
  TPiece piece;
  AddSeg(piece, {{0, 0}, {100, 0}});
  AddSeg(piece, {{100, 0}, {100, 100}});
  AddSeg(piece, {{100.01f, 100}, {0, 100}});  // 0.01 from the previous end: both kept
  // This segment is stored from (0,0) to (0,100) but runs backwards in the ring, so its first
  // point is (0,100), the end of the segment before it. Eight points go in, two equal joints are
  // stored once, and six come out; the closing (0,0) stays although it repeats the start.
  AddSeg(piece, {{0, 0}, {0, 100}}, kOutFullCut | kSegReversed);
  BuildOutline(piece);
  ExpectPoints(piece.outline, {{0, 0}, {100, 0}, {100, 100}, {100.01f, 100}, {0, 100}, {0, 0}}, 1e-4f);
}

TEST(PieceOutline, AxisMirrorsTheHalf) {
  TPiece piece;
  // The outline runs from the top of the axis around the right half to its bottom.
  Pts half;
  for (int i = 0; i < 12; ++i) {
    // Twelve points go from 90 to -90 degrees in eleven equal steps, about 16.4 degrees each.
    const float a = kPi / 2 - kPi * static_cast<float>(i) / 11.0f;
    half.push_back({1000 * std::cos(a), 1000 * std::sin(a)});
  }
  // The cosine of a rounded quarter turn is not exactly 0, so both ends are put on the axis x = 0
  // by hand.
  half.front().x = 0;
  half.back().x = 0;
  // The ring: lower half, the axis from the bottom up, upper half.
  TPieceSeg& second = AddSeg(piece, Pts(half.begin() + 5, half.end()));
  TPieceSeg& axis = AddSeg(piece, {{0, -1000}, {0, 1000}}, kOutHalfCut | kSegSymAxis);
  TPieceSeg& first = AddSeg(piece, Pts(half.begin(), half.begin() + 6));
  BuildOutline(piece);
  // The ring starts after the axis, the axis goes to the head.
  EXPECT_EQ(piece.outlineSegs, &axis);
  EXPECT_EQ(axis.next, &first);
  EXPECT_EQ(first.next, &second);
  EXPECT_EQ(second.next, nullptr);
  // The half has 12 points and its image adds 11, because the bottom point on the axis is not
  // repeated: 12 + 11 = 23.
  ASSERT_EQ(piece.outline.size(), 23u);
  // The joined half (12 points, the joint once), then its mirror image in reverse order.
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(piece.outline[i].x, half[i].x, 1e-2f);
    EXPECT_NEAR(piece.outline[i].y, half[i].y, 1e-2f);
  }
  for (int k = 0; k < 11; ++k) {
    const TPointF m = piece.outline[12 + k];
    // The image runs back up the half. For k = 0 it is the mirror of point 10, and for k = 10 that
    // of point 0, which closes the ring at the top.
    const TPointF o = piece.outline[10 - k];
    EXPECT_NEAR(m.x, -o.x, 0.1f) << k;
    EXPECT_NEAR(m.y, o.y, 0.1f) << k;
  }
  // A second build gives the same outline.
  const Pts before = piece.outline;
  BuildOutline(piece);
  ExpectPoints(piece.outline, before, 1e-4f);
}

TEST(PieceOutline, OnlyTheAxisBuildsPlain) {
  TPiece piece;
  // With the axis as the only segment there is no half to mirror. Its points are taken as they
  // are, even (500,500), which lies off the axis.
  AddSeg(piece, {{0, 0}, {0, 1000}, {500, 500}}, kOutHalfCut | kSegSymAxis);
  BuildOutline(piece);
  ExpectPoints(piece.outline, {{0, 0}, {0, 1000}, {500, 500}});
}

TEST(PieceOutline, UpdateOutlineOrientationAndBox) {
  SquareFixture f;
  // Four lines of two points make 8, less the three joints between them: 5, with the last point
  // equal to the first.
  ASSERT_EQ(f.piece->outline.size(), 5u);
  EXPECT_NE(f.piece->flags & kPartCcw, 0u);
  EXPECT_EQ(f.piece->box, (TBoxF{0, 0, 1000, 1000}));
  EXPECT_EQ(f.piece->flags & (kPieceSegsDirty | kPieceOutlineDirty), 0u);

  // Without an outline polygon the box comes from the segments; with nothing, all zero.
  TPiece bare;
  TPieceSeg& s = AddSeg(bare, {{10, 20}, {30, 40}});
  // The offset line reaches further left than the segment itself, so the -5 in the box can only
  // come from it.
  s.offset = {{-5, 20}};
  UpdateBox(bare);
  EXPECT_EQ(bare.box, (TBoxF{-5, 20, 30, 40}));
  TPiece empty;
  // Old values are put in first, to show that UpdateBox clears the box of an empty piece and does
  // not just leave it untouched.
  empty.box = {1, 2, 3, 4};
  UpdateBox(empty);
  EXPECT_EQ(empty.box, TBoxF{});
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(PieceOutline, ContainsAnyPoint) {
  SquareFixture f;
  const Pts inside{{500, 500}}, outside{{1500, 500}}, across{{-100, 500}, {1100, 500}};
  EXPECT_TRUE(ContainsAnyPoint(*f.piece, inside));
  EXPECT_FALSE(ContainsAnyPoint(*f.piece, outside));
  EXPECT_TRUE(ContainsAnyPoint(*f.piece, across));  // their midpoint is inside
  TPiece none;
  EXPECT_FALSE(ContainsAnyPoint(none, inside));
}

TEST(PieceOutline, OutlineToolAndAxisToggle) {
  TPiece piece;
  TPieceSeg& a = AddSeg(piece, {{0, 0}, {1, 0}}, kOutFullCut);
  TPieceSeg& b = AddSeg(piece, {{1, 0}, {1, 1}}, kOutPen);
  UpdateOutlineTool(piece);
  // One full-cut segment (mode 3) and one pen segment together give the piece mode 1.
  EXPECT_EQ((piece.flags >> 8) & 0xF, 1u);

  ToggleSymmetryAxis(piece, b);
  // Making a segment the axis changes two things at once: the axis flag is set and the mode in the
  // low four bits becomes half cut.
  EXPECT_EQ(b.flags & (kSegSymAxis | 0xF), kSegSymAxis | kOutHalfCut);
  UpdateOutlineTool(piece);
  // Segment b now has mode 2 but is the axis, so only a is left to decide, and it has mode 3.
  EXPECT_EQ((piece.flags >> 8) & 0xF, 3u);  // the axis does not count
  ToggleSymmetryAxis(piece, a);  // the old axis is cleared to mode 3
  EXPECT_EQ(b.flags & (kSegSymAxis | 0xF), kOutFullCut);
  EXPECT_EQ(a.flags & (kSegSymAxis | 0xF), kSegSymAxis | kOutHalfCut);
  ToggleSymmetryAxis(piece, a);  // clearing the only axis
  EXPECT_EQ(a.flags & (kSegSymAxis | 0xF), kOutFullCut);
}

TEST(PieceOutline, MainBasePointThroughTheSources) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part().BasePoint({0, 0}).Line({{0, 0}, {100, 0}}).SeamAllow();
  TLine* line = b.LastLine();
  TSeamAllow* allowance = b.CurrentPart().seamAllows;
  TSymLine* sym = NewSymLine(b.CurrentPart().symLines);
  // The symmetry line refers to the seam allowance and not to a line, so its base point is not
  // held directly by its master.
  sym->master = {allowance, kKindSeamAllow};
  TBasePoint* root = b.LastBasePoint();
  b.Piece(1);
  TPiece& piece = b.CurrentPiece();
  EXPECT_EQ(MainBasePoint(piece), nullptr);
  // Now the piece has a segment with a source, but the line behind it has no base point. The
  // answer must still be null, as it was with no segment.
  line->basePoint = nullptr;
  b.Seg(LineRef(line));
  EXPECT_EQ(MainBasePoint(piece), nullptr);
  b.Seg({sym, kKindSymLine});
  line->basePoint = root;
  EXPECT_EQ(MainBasePoint(piece), root);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PieceModes, ApplyCutFlags) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part().Line({{0, 0}, {100, 0}}).StitchMark({5, 5}).Motif({6, 6});
  b.Piece(1).Seg(LineRef(b.LastLine()));
  b.InnerSeg(LineRef(b.LastLine())).InnerSeg(LineRef(b.LastLine()));
  b.Elem(StitchMarkRef(b.LastStitchMark())).Elem(MotifRef(b.LastMotif()));
  TPiece& piece = b.CurrentPiece();
  TPieceSeg* off = piece.innerSegs;
  TPieceSeg* on = off->next;
  // An inner segment of mode 0 keeps that mode under every call below. This one gets a mode other
  // than 0, so it follows the cut flags.
  on->flags = kOutHalfCut;
  NewSizeLabel(piece.sizeLabels);
  TText* numbered = NewText(piece.texts);
  // The text with ## changes mode together with the size label. The plain text keeps the 3 it is
  // given below, whatever flags are applied.
  numbered->text = "A##";
  TText* plain = NewText(piece.texts);
  plain->text = "A";
  plain->flags = 3;
  NewSlot(piece.slots)->source = PieceSegRef(piece.outlineSegs);

  auto modes = [&] {
    return std::vector<uint32_t>{off->flags & 0xF, on->flags & 0xF, piece.elems->flags & 0xF,
                                 piece.elems->next->flags & 0xF, piece.sizeLabels->flags & 0xF,
                                 numbered->flags & 0xF, plain->flags & 0xF, piece.slots->flags & 0xF};
  };
  ApplyCutFlags(piece, 0);
  EXPECT_EQ(modes(), (std::vector<uint32_t>{0, 1, 1, 1, 1, 1, 3, 1}));
  ApplyCutFlags(piece, 0x3F);
  // With all six bits set, the size label and the numbered text go to 2, while the inner segment,
  // both elements and the slot go to 3.
  EXPECT_EQ(modes(), (std::vector<uint32_t>{0, 3, 3, 3, 2, 2, 3, 3}));
  ApplyCutFlags(piece, 0x1);
  // Bit 0 alone raises just the first element to 3. The others fall back to 1, so each call sets
  // the modes afresh and adds nothing to the call before.
  EXPECT_EQ(modes(), (std::vector<uint32_t>{0, 1, 3, 1, 1, 1, 3, 1}));
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PieceModes, ShowSizeReachesSourceLinesAndElements) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part().BasePoint({0, 0}).Line({{0, 0}, {100, 0}}).GradedCopies(2);
  TLine* line = b.LastLine();
  b.Piece(1).Seg(LineRef(line));
  // The graded copies hang one behind the other from the base line. Size 1 shows the second copy
  // and hides the base line and the first copy; size -1 shows the base line again.
  ShowSize(b.CurrentPiece(), 1);
  EXPECT_NE(line->flags & kFlagHidden, 0u);
  EXPECT_NE(line->graded->flags & kFlagHidden, 0u);
  EXPECT_EQ(line->graded->graded->flags & kFlagHidden, 0u);
  ShowSize(b.CurrentPiece(), -1);
  EXPECT_EQ(line->flags & kFlagHidden, 0u);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PieceRebuild, DirtyFlagsAndMarking) {
  SquareFixture f;
  TLine* line = f.b.OutlineLine(1);
  TPiece* other = NewPiece(1, f.pattern.pieces);
  NewPieceSeg(other->innerSegs)->source = LineRef(line);
  // Creating pieces and adding to them may leave dirty bits behind, so they are cleared before
  // MarkUsingAll is called.
  other->flags &= ~(kPieceSegsDirty | kPieceOutlineDirty);
  f.piece->flags &= ~(kPieceSegsDirty | kPieceOutlineDirty);
  f.b.StitchMark({500, 500});
  TPiece* user = NewPiece(1, f.pattern.pieces);
  NewPieceElem(user->elems)->element = StitchMarkRef(f.b.LastStitchMark());
  user->flags &= ~(kPieceSegsDirty | kPieceOutlineDirty);
  MarkUsingAll(f.pattern.pieces, line);
  // A piece with the line in its outline gets both bits. One that uses it only for an inner
  // segment gets 0x1000000 alone, as its outline does not depend on the line. The piece that uses
  // only the stitch mark gets neither.
  EXPECT_EQ(f.piece->flags & 0x5000000u, 0x5000000u);
  EXPECT_EQ(other->flags & 0x5000000u, 0x1000000u);
  EXPECT_EQ(user->flags & 0x5000000u, 0u);
  MarkUsingAll(f.pattern.pieces, f.b.LastStitchMark());
  EXPECT_EQ(user->flags & 0x5000000u, 0x1000000u);

  // The line moves out by 500: the piece follows once it is rebuilt.
  for (TPointF& p : line->points) p.x += 500;
  for (TVertex& v : line->vertices) v.x += 500;
  // The ends of the neighbouring lines move along, so that the three lines still meet at the
  // corners and the rebuilt outline stays closed.
  f.b.OutlineLine(0)->points.back().x += 500;
  f.b.OutlineLine(2)->points.front().x += 500;
  RebuildIfDirty(*f.piece);
  EXPECT_EQ(f.piece->flags & 0x5000000u, 0u);
  EXPECT_FLOAT_EQ(f.piece->box.x1, 1500);

  // ElementChanged rebuilds at once and asks for the outline and the strip cell.
  for (TPointF& p : line->points) p.x += 100;
  f.b.OutlineLine(0)->points.back().x += 100;
  f.b.OutlineLine(2)->points.front().x += 100;
  f.piece->flags &= ~0x7000000u;
  ElementChanged(*f.piece, line);
  // Bit 0x1000000 is clear because the segments have already been recut; 0x4000000 and 0x2000000
  // stay set as requests for later.
  EXPECT_EQ(f.piece->flags & 0x7000000u, 0x6000000u);
  EXPECT_NEAR(f.Seg(1)->working.front().x, 1600, 1e-3f);
  EXPECT_NEAR(f.Seg(0)->working.back().x, 1000 + 500, 1e-3f);  // neighbour cut at its own cut
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(PieceRemove, SegmentWithItsDependants) {
  SquareFixture f;
  TPiece& piece = *f.piece;
  TLine* right = f.b.OutlineLine(1);
  TPieceSeg* seg = f.Seg(1);
  TSlot* slot = NewSlot(piece.slots);
  slot->source = PieceSegRef(seg);
  TSlot* folded = NewSlot(piece.slots);
  folded->source = PieceSegRef(f.Seg(0));
  // This slot stands on segment 0 and only folds over the segment to be removed. It must survive,
  // but lose the fold link and the image made with it.
  folded->foldSeg = seg;
  folded->mirrored = {{1, 1}};
  auto* mark = new TMark;
  // A mark needs both its ends. One end on the removed segment is enough to delete it, and the
  // same goes for the chamfer below.
  mark->first = PieceSegRef(f.Seg(0));
  mark->second = PieceSegRef(seg);
  AppendToList(piece.marks, mark);
  TChamfer* chamfer = NewChamfer(piece.chamfers);
  chamfer->first = PieceSegRef(seg);
  chamfer->second = PieceSegRef(f.Seg(2));
  TPieceSeg* inner = NewPieceSeg(piece.innerSegs);
  inner->source = LineRef(f.b.OutlineLine(0));
  inner->mirrorAxis = seg;
  inner->mirrored = {{2, 2}};
  // A segment cut from the removed one goes with it.
  TPieceSeg* derived = NewPieceSeg(piece.innerSegs);
  derived->source = PieceSegRef(seg);
  f.b.StitchMark({500, 500});
  f.b.Elem(StitchMarkRef(f.b.LastStitchMark()));
  piece.elems->foldSeg = seg;
  ASSERT_TRUE(PatternIsValid(f.pattern));

  piece.flags &= ~0x7000000u;
  // The call names the line, not the segment. The segment cut from it goes, and with it whatever
  // stands on that segment or is cut from it.
  RemoveSegsOf(piece, right);
  EXPECT_EQ(ListLength(piece.outlineSegs), 3u);
  EXPECT_EQ(piece.slots, folded);
  EXPECT_EQ(folded->next, nullptr);
  EXPECT_EQ(folded->foldSeg, nullptr);
  EXPECT_TRUE(folded->mirrored.empty());
  EXPECT_EQ(piece.marks, nullptr);
  EXPECT_EQ(piece.chamfers, nullptr);
  EXPECT_EQ(piece.innerSegs, inner);
  EXPECT_EQ(inner->next, nullptr);
  EXPECT_EQ(inner->mirrorAxis, nullptr);
  EXPECT_EQ(piece.elems->foldSeg, nullptr);
  EXPECT_EQ(piece.flags & 0x6000000u, 0x6000000u);
  EXPECT_TRUE(PatternIsValid(f.pattern));

  piece.flags &= ~0x2000000u;
  UnlinkElement(piece, f.b.LastStitchMark());
  EXPECT_EQ(piece.elems, nullptr);
  EXPECT_NE(piece.flags & 0x2000000u, 0u);
  piece.flags &= ~0x2000000u;
  RemoveSlotsOnSeg(piece, f.Seg(0));  // the folded slot stands on segment 0
  EXPECT_EQ(piece.slots, nullptr);
  EXPECT_NE(piece.flags & 0x2000000u, 0u);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(PieceRemove, TwoSegmentRingLosesBothLinks) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part().Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {0, 0}}).Piece(1).Segs();
  TPiece& piece = b.CurrentPiece();
  // Next is the plain list link, which ends in null, while prev and succ close the ring. With two
  // segments each one is both the neighbour before and the neighbour after the other.
  ASSERT_EQ(piece.outlineSegs->prev, piece.outlineSegs->next);
  RemoveSegsOf(piece, b.OutlineLine(0));
  ASSERT_EQ(ListLength(piece.outlineSegs), 1u);
  // One segment left over forms no ring, so it must link neither to itself nor to the segment just
  // removed.
  EXPECT_EQ(piece.outlineSegs->prev, nullptr);
  EXPECT_EQ(piece.outlineSegs->succ, nullptr);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PieceClone, LinksPointIntoTheCopy) {
  SquareFixture f;
  TPiece& piece = *f.piece;
  piece.perSize = {1, 2, 3};
  piece.number = 7;
  TPieceSeg* inner = NewPieceSeg(piece.innerSegs);
  inner->source = LineRef(f.b.OutlineLine(0));
  // Links between parts of the piece are set up from several lists, each to a different segment,
  // so that a link copied unchanged or moved to the wrong segment shows up.
  inner->mirrorAxis = f.Seg(3);
  TSlot* slot = NewSlot(piece.slots);
  slot->source = PieceSegRef(f.Seg(1));
  slot->foldSeg = f.Seg(3);
  auto* mark = new TMark;
  mark->first = PieceSegRef(f.Seg(0));
  mark->second = LineRef(f.b.OutlineLine(1));
  mark->seg = f.Seg(0);
  AppendToList(piece.marks, mark);
  TChamfer* chamfer = NewChamfer(piece.chamfers);
  chamfer->first = PieceSegRef(f.Seg(1));
  chamfer->second = PieceSegRef(f.Seg(2));
  f.b.StitchMark({300, 300}).Elem(StitchMarkRef(f.b.LastStitchMark()));
  piece.elems->foldSeg = f.Seg(3);
  NewNotch(piece.notches);
  NewText(piece.texts)->text = "x";

  TPiece* copy = Clone(piece, 5);
  AppendPiece(f.pattern.pieces, copy);
  EXPECT_EQ(copy->number, 0);
  // The table of three entries is filled up with zeros to the five sizes asked for.
  EXPECT_EQ(copy->perSize, (std::vector<uint8_t>{1, 2, 3, 0, 0}));
  // The notch is left out of the copy, while the text is taken along.
  EXPECT_EQ(copy->notches, nullptr);
  EXPECT_EQ(ListLength(copy->texts), 1u);
  ExpectPoints(copy->outline, piece.outline);
  TPieceSeg* c0 = copy->outlineSegs;
  EXPECT_NE(c0, piece.outlineSegs);
  EXPECT_EQ(c0->succ, c0->next);
  EXPECT_EQ(c0->prev, LastInList(c0));
  // Links are checked by position: segment 3 of the original becomes segment 3 of the copy. Lines
  // and stitch marks belong to the pattern, so the copy refers to the very same ones.
  EXPECT_EQ(copy->innerSegs->mirrorAxis, NthInList(c0, 3));
  EXPECT_EQ(copy->slots->source.PieceSeg(), NthInList(c0, 1));
  EXPECT_EQ(copy->slots->foldSeg, NthInList(c0, 3));
  EXPECT_EQ(copy->marks->first.PieceSeg(), c0);
  EXPECT_EQ(copy->marks->second.Line(), f.b.OutlineLine(1));
  EXPECT_EQ(copy->marks->seg, c0);
  EXPECT_EQ(copy->chamfers->second.PieceSeg(), NthInList(c0, 2));
  EXPECT_EQ(copy->elems->foldSeg, NthInList(c0, 3));
  EXPECT_EQ(copy->elems->element.StitchMark(), f.b.LastStitchMark());
  EXPECT_TRUE(PatternIsValid(f.pattern));

  // The copy rebuilds to the same outline.
  RebuildIfDirty(*copy);
  ExpectPoints(copy->outline, piece.outline);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(PieceRead, DropDanglingRunsToAFixedPoint) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part().Line({{0, 0}, {1000, 0}}).StitchMark({1, 1});
  TLine* line = b.LastLine();
  b.Piece(1).Seg(LineRef(line)).Seg(LineRef(line));
  TPiece& piece = b.CurrentPiece();
  TPieceSeg* keep = piece.outlineSegs;
  TPieceSeg* lost = keep->next;
  lost->source = {};  // its line could not be found
  // Everything standing on the lost segment must go or let go.
  TSlot* slot = NewSlot(piece.slots);
  slot->source = PieceSegRef(lost);
  auto* mark = new TMark;
  mark->first = LineRef(line);
  // The first end is a good line. The mark still has to go because its second end is lost.
  mark->second = PieceSegRef(lost);
  AppendToList(piece.marks, mark);
  TPieceSeg* derived = NewPieceSeg(piece.innerSegs);
  derived->source = PieceSegRef(lost);
  TPieceSeg* zeroKind = NewPieceSeg(piece.innerSegs);
  // The pointer is good but the kind word is 0, so the reference names no kind of element and the
  // segment is dropped.
  zeroKind->source = {line, 0};
  b.Elem(StitchMarkRef(b.LastStitchMark()));
  piece.elems->foldSeg = lost;
  b.Elem({});  // a piece element without its element
  // A segment of another piece cut from the lost one.
  b.Piece(2).Seg(LineRef(line)).Seg(PieceSegRef(lost));
  TPiece& second = b.CurrentPiece();
  TPieceElem* other = NewPieceElem(second.elems);
  other->element = StitchMarkRef(b.LastStitchMark());

  DropDanglingElementsAll(pattern.pieces);
  EXPECT_EQ(piece.outlineSegs, keep);
  EXPECT_EQ(keep->next, nullptr);
  EXPECT_EQ(keep->prev, nullptr);
  EXPECT_EQ(keep->succ, nullptr);
  EXPECT_EQ(piece.slots, nullptr);
  EXPECT_EQ(piece.marks, nullptr);
  EXPECT_EQ(piece.innerSegs, nullptr);
  ASSERT_EQ(ListLength(piece.elems), 1u);
  // The element itself is still found, so it stays and only its fold link is cleared.
  EXPECT_EQ(piece.elems->foldSeg, nullptr);
  EXPECT_EQ(ListLength(second.outlineSegs), 1u);
  EXPECT_EQ(second.elems, other);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PieceRead, KindWordsOutOfRangeDrop) {
  TPiece piece;
  TLine line;
  // All four segments point to the same line, so the kind word alone decides which are kept: 100
  // still passes, while 0 and 101 do not.
  auto add = [&](uint32_t word) { NewPieceSeg(piece.outlineSegs)->source = {&line, word}; };
  add(kKindLine);
  add(0);
  add(101);
  add(100);
  DropDanglingElements(piece);
  ASSERT_EQ(ListLength(piece.outlineSegs), 2u);
  EXPECT_EQ(piece.outlineSegs->source.word, static_cast<uint32_t>(kKindLine));
  EXPECT_EQ(piece.outlineSegs->next->source.word, 100u);
}

TEST(PieceContour, SeamLinesAndFoldedImages) {
  TPiece piece;
  TPieceSeg& axis = AddSeg(piece, {{0, 0}, {0, 1000}}, kOutHalfCut | kSegSymAxis);
  TPieceSeg& side = AddSeg(piece, {{0, 1000}, {500, 500}, {0, 0}});
  side.seamWidth = 100;
  side.offset = {{10, 10}, {20, 20}};
  TPieceSeg* inner = NewPieceSeg(piece.innerSegs);
  inner->working = {{100, 100}, {200, 300}};
  inner->flags = kSegFolds;
  TPieceSeg* straight = NewPieceSeg(piece.innerSegs);
  straight->working = {{1, 1}, {2, 2}};  // does not fold
  TText* text = NewText(piece.texts);
  text->flags = kElemFolds;
  text->chain = NewPolyline({{300, 400}, {350, 400}});
  (void)axis;
  TPolyline* chain = BuildContour(piece);
  // The order is seam lines first, then the images of the inner segment and the text. The axis
  // lies on x = 0, so folding turns (100,100) into (-100,100). The straight inner segment and the
  // axis add nothing.
  ASSERT_EQ(ListLength(chain), 3u);
  ExpectPoints(chain->points, side.offset);
  ExpectPoints(chain->next->points, {{-100, 100}, {-200, 300}});
  ExpectPoints(chain->next->next->points, {{-300, 400}, {-350, 400}});
  // The chain belongs to the caller, who has to free it before the variable is used for the next
  // one.
  FreeChain(chain);

  // Without an axis only the seam lines.
  axis.flags &= ~kSegSymAxis;
  chain = BuildContour(piece);
  EXPECT_EQ(ListLength(chain), 1u);
  FreeChain(chain);
}

TEST(PieceLabel, CreateSizeLabelAtTheCentroid) {
  SquareFixture f;
  // The piece gets mode 1, so the label's mode 2 checked below comes from the argument and not
  // from the piece.
  f.piece->flags = (f.piece->flags & ~0xFu) | 1;
  TSizeLabel* old = NewSizeLabel(f.piece->sizeLabels);
  TSizeLabel* label = CreateSizeLabel(*f.piece, {300, 200}, "235", kOutHalfCut);
  // The new label goes in front of the one already there.
  EXPECT_EQ(f.piece->sizeLabels, label);
  EXPECT_EQ(label->next, old);
  EXPECT_EQ(label->colour, 0x008080u);
  EXPECT_EQ(label->flags & 0xF, 2u);
  EXPECT_FLOAT_EQ(label->charWidth, 300);
  EXPECT_FLOAT_EQ(label->charHeight, 200);
  EXPECT_NEAR(label->x, 500, 1e-2f);
  EXPECT_NEAR(label->y, 500, 1e-2f);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

// ---------------------------------------------------------------------------------------
// Thumbnail

class RecordingPainter : public TPainter {
 public:
  struct Op {
    std::string what;
    // The pen that was set at the moment of the call, kept with each operation because later
    // SetPen calls change the current one.
    TPen pen;
    std::vector<TPointI> points;
    uint32_t fill = 0;
  };
  std::vector<Op> ops;
  // The starting pen is an unusual one, so a drawing that does not put the caller's pen back is
  // noticed.
  TPen pen{PenDash, 3, 0x123456u};

  TPen Pen() const override { return pen; }
  void SetPen(const TPen& p) override { pen = p; }
  void Line(TPointI a, TPointI b) override { ops.push_back({"line", pen, {a, b}}); }
  void Polyline(std::span<const TPointI> p) override {
    // The points are copied, since a span does not own them and the caller's buffer may be gone
    // when the test reads them.
    ops.push_back({"polyline", pen, {p.begin(), p.end()}});
  }
  void Polygon(std::span<const TPointI> p, uint32_t fill) override {
    ops.push_back({"polygon", pen, {p.begin(), p.end()}, fill});
  }
};

TEST(PieceThumbnail, EmptyBoxDrawsTheDiagonal) {
  TPiece piece;
  // The box is 95 high but has no width, so no scale can be worked out from it. The cell's
  // diagonal is drawn instead.
  piece.box = {5, 5, 5, 100};
  RecordingPainter painter;
  DrawThumbnail(piece, {10, 20, 110, 70}, painter);
  ASSERT_EQ(painter.ops.size(), 1u);
  EXPECT_EQ(painter.ops[0].what, "line");
  EXPECT_EQ(painter.ops[0].points, (std::vector<TPointI>{{10, 20}, {110, 70}}));
}

TEST(PieceThumbnail, WithoutOutlineTheSegmentsAreDrawn) {
  TPiece piece;
  piece.box = {0, 0, 100, 100};
  AddSeg(piece, {{0, 0}, {100, 0}});
  TPieceSeg* inner = NewPieceSeg(piece.innerSegs);
  inner->working = {{0, 0}, {0, 100}};
  inner->mirrored = {{100, 0}, {100, 100}};
  RecordingPainter painter;
  DrawThumbnail(piece, {0, 0, 14, 14}, painter);  // scale 0.1
  ASSERT_EQ(painter.ops.size(), 3u);
  // A margin of 2 on each side leaves 10 of the 14 pixels for 100 units. The y axis is turned
  // over: (0,0) lands at the lower left on (2,12), and (0,100) on (2,2).
  EXPECT_EQ(painter.ops[0].points, (std::vector<TPointI>{{2, 12}, {12, 12}}));
  EXPECT_EQ(painter.ops[1].points, (std::vector<TPointI>{{2, 12}, {2, 2}}));
  EXPECT_EQ(painter.ops[2].points, (std::vector<TPointI>{{12, 12}, {12, 2}}));
  for (const auto& op : painter.ops) EXPECT_EQ(op.pen, (TPen{PenDash, 3, 0x123456u}));
}

TEST(PieceThumbnail, ScalesIntoTheCellAndPicksPens) {
  SquareFixture f;
  TPiece& piece = *f.piece;
  piece.colour = 0x00AA00u;
  f.Seg(1)->offset = {{1000, 0}, {1000, 1000}};
  f.b.StitchMark({500, 500});
  TDZ* mark = f.b.LastStitchMark();
  // At scale 0.05, x = 450 falls on 2 + 22.5 = 24.5 and x = 550 on 29.5, which round to 25 and 30.
  // The height 500 gives 52 - 25 = 27.
  mark->points = {{450, 500}, {550, 500}};
  f.b.Elem(StitchMarkRef(mark));
  piece.elems->chain = NewPolyline({{0, 0}, {250, 0}});
  TSlot* slot = NewSlot(piece.slots);
  slot->source = PieceSegRef(f.Seg(0));
  slot->points = {{0, 500}, {1000, 500}};
  TText* text = NewText(piece.texts);
  text->chain = NewPolyline({{0, 1000}, {1000, 1000}});

  RecordingPainter painter;
  const TPen callerPen = painter.pen;
  // Cell 104 wide and 54 high: scale min(100/1000, 50/1000) = 0.05.
  DrawThumbnail(piece, {0, 0, 104, 54}, painter);
  EXPECT_EQ(painter.pen, callerPen);
  ASSERT_FALSE(painter.ops.empty());
  // The filled outline must be the first operation, since a fill drawn later would cover the
  // lines.
  const auto& fill = painter.ops[0];
  EXPECT_EQ(fill.what, "polygon");
  EXPECT_EQ(fill.fill, 0x00AA00u);
  EXPECT_EQ(fill.pen, callerPen);
  ASSERT_EQ(fill.points.size(), piece.outline.size());
  EXPECT_EQ(fill.points[0], (TPointI{2, 52}));
  EXPECT_EQ(fill.points[2], (TPointI{52, 2}));

  // Looks for an operation by its exact points, whatever its kind or pen. The pointer leads into
  // the painter's vector, so it holds only as long as nothing more is drawn.
  auto find = [&](const std::vector<TPointI>& pts) -> const RecordingPainter::Op* {
    for (const auto& op : painter.ops)
      if (op.points == pts) return &op;
    return nullptr;
  };
  const auto* offset = find({{52, 52}, {52, 2}});
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(offset->pen, callerPen);
  const auto* markOutline = find({{25, 27}, {30, 27}});
  ASSERT_NE(markOutline, nullptr);
  EXPECT_EQ(markOutline->pen.colour, 0xB8B8B8u);
  const auto* folded = find({{2, 52}, {15, 52}});  // 14.5 rounds away from zero
  ASSERT_NE(folded, nullptr);
  EXPECT_EQ(folded->pen.colour, 0xB8B8B8u);
  const auto* slotLine = find({{2, 27}, {52, 27}});
  ASSERT_NE(slotLine, nullptr);
  EXPECT_EQ(slotLine->pen.colour, 0x5050u);
  const auto* textLine = find({{2, 2}, {52, 2}});
  ASSERT_NE(textLine, nullptr);
  EXPECT_EQ(textLine->pen.colour, 0x984000u);
  // With an outline polygon the outline segments' working lines are not drawn again.
  EXPECT_EQ(find({{2, 52}, {52, 52}}), nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

// The cut lines of seam allowances outside the outline are fitted into the cell as well.
TEST(PieceThumbnail, SeamAllowanceCutLinesStayInsideTheCell) {
  SquareFixture f;
  // The offsets are set after the fixture's rebuild, so the piece's box still spans 0 to 1000 and
  // does not include them.
  f.Seg(0)->offset = {{0, -200}, {1000, -200}};      // below the outline
  f.Seg(1)->offset = {{1200, 0}, {1200, 1000}};      // right of it
  RecordingPainter painter;
  const TRectI cell{10, 20, 114, 74};
  DrawThumbnail(*f.piece, cell, painter);
  ASSERT_FALSE(painter.ops.empty());
  for (const auto& op : painter.ops)
    for (const TPointI& p : op.points) {
      EXPECT_GE(p.x, cell.left + 2) << op.what;
      EXPECT_LE(p.x, cell.right - 2) << op.what;
      EXPECT_GE(p.y, cell.top + 2) << op.what;
      EXPECT_LE(p.y, cell.bottom - 2) << op.what;
    }
  // The lowest cut line stands on the cell's margin, the outline above it.
  EXPECT_EQ(painter.ops[0].points[0], (TPointI{12, 64}));
}

}  // namespace
