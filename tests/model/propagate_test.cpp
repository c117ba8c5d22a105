/*
 * Checks that a change to one record of a part reaches the records that depend on it and leaves
 * the others alone. The removal tests start from the EveryKind fixture, whose records refer to one
 * another, and look at what goes, what stays and which pointers are cleared. The change and
 * rebuild tests alter control points or positions and then look at the derived points and chains.
 * The size tests put a part at a graded size through its graded copies, where a failure must leave
 * its lines as they were. PatternIsValid usually closes a test, to catch references left dangling.
 */
#include "model/propagate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "geometry/list.h"
#include "geometry/smooth.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/features.h"
#include "model/stitchmark.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/model/test_font.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// Gathers a linked list into a vector of its record pointers, so that one comparison checks which
// records are left, their order and their number. An empty list gives an empty vector.
template <class T>
std::vector<T*> Records(T* head) {
  std::vector<T*> out;
  for (T* r = head; r != nullptr; r = r->next) out.push_back(r);
  return out;
}

// The line is taken out of its list after its dependants went, as the editing tools do.
void RemoveLineFully(EveryKind& f, TLine* line, TLine*& list) {
  // The dependants are found through their references to the line, so they have to go while the
  // line still exists.
  RemoveLineDependants(*f.part, *line, f.pattern.pieces);
  RemoveLine(line, list);
}

TEST(LineRemoval, EverythingBuiltOnTheLineGoes) {
  EveryKind f;
  TPart& p = *f.part;
  // The slot, the mark, the chamfer and the point row go although some of them may be reached only
  // through another record, such as the mirrored line of the seam allowance.
  RemoveLineFully(f, f.l0, p.outlineLines);
  EXPECT_EQ(p.seamAllows, nullptr);
  EXPECT_EQ(p.symLines, nullptr);
  EXPECT_EQ(p.slots, nullptr);
  EXPECT_EQ(p.marks, nullptr);
  EXPECT_EQ(p.chamfers, nullptr);
  EXPECT_EQ(p.pointRows, nullptr);
  EXPECT_EQ(p.shared, nullptr);
  EXPECT_EQ(p.fixDists, nullptr);
  // markElem mirrors the stitch mark, which is not built on the line, so it stays; slotElem
  // mirrors the slot and went with it.
  EXPECT_EQ(Records(p.symElems), (std::vector<TSymElem*>{f.markElem}));
  EXPECT_EQ(Records(p.dims), (std::vector<TDim*>{f.dim}));
  EXPECT_EQ(ListLength(f.piece1->outlineSegs), 3u);
  EXPECT_EQ(ListLength(f.piece1->elems), 1u);  // the stitch mark's
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(LineRemoval, AxisLineAndPieceOfOneSegment) {
  EveryKind f;
  TPart& p = *f.part;
  // Gives the base point a reference to the axis as well, so that the removal has one to clear
  // there.
  f.root->axisLine = f.axis;
  RemoveLineFully(f, f.axis, p.innerLines);
  EXPECT_EQ(p.symLines, nullptr);  // mirrored about it
  EXPECT_EQ(p.symElems, nullptr);
  EXPECT_EQ(Records(p.slots), (std::vector<TSlot*>{f.slot}));
  // Records that merely refer to the axis survive its removal, and their pointers are set to null
  // instead.
  EXPECT_EQ(f.stitch->symAxis, nullptr);
  EXPECT_EQ(f.root->axisLine, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));

  // The second piece has its only outline segment on l3 and goes with it; the first piece has
  // others left and stays.
  RemoveLineFully(f, f.l3, p.outlineLines);
  EXPECT_EQ(Records(f.pattern.pieces), (std::vector<TPiece*>{f.piece1}));
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(LineRemoval, GradedCopiesAreFreed) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).Line({{0, 0}, {100, 0}}).GradedCopies(3).Line({{100, 0}, {0, 0}}).GradedCopies(2);
  TPart& p = b.CurrentPart();
  TLine* first = b.OutlineLine(0);
  // The part's gradedLines holds the copies of both lines, five in all. Only the three of the
  // first line may go, which leaves two.
  RemoveLineDependants(p, *first, pattern.pieces);
  EXPECT_EQ(first->graded, nullptr);
  EXPECT_EQ(ListLength(p.gradedLines), 2u);
  RemoveLine(first, p.outlineLines);
  EXPECT_TRUE(PatternIsValid(pattern));
}

// Every kind deleted on its own from the full fixture leaves a sound pattern.
TEST(ElementDeletion, EveryKindLeavesTheModelWhole) {
  struct Row {
    int kind;
    // A function rather than a pointer, because the fixture whose record it picks is built only
    // when the row is run.
    std::function<void*(EveryKind&)> element;
  };
  const std::vector<Row> rows = {
      {kKindStitchMark, [](EveryKind& f) { return static_cast<void*>(f.stitch); }},
      {kKindSizeLabel, [](EveryKind& f) { return static_cast<void*>(f.label); }},
      {kKindNotch, [](EveryKind& f) { return static_cast<void*>(f.notch); }},
      {kKindMotif, [](EveryKind& f) { return static_cast<void*>(f.motif); }},
      {kKindText, [](EveryKind& f) { return static_cast<void*>(f.text); }},
      {kKindDim, [](EveryKind& f) { return static_cast<void*>(f.dim); }},
      {kKindBasePoint, [](EveryKind& f) { return static_cast<void*>(f.child); }},
      {kKindPointRow, [](EveryKind& f) { return static_cast<void*>(f.row); }},
      {kKindSeamAllow, [](EveryKind& f) { return static_cast<void*>(f.sa); }},
      {kKindSymLine, [](EveryKind& f) { return static_cast<void*>(f.sym); }},
      {kKindSlot, [](EveryKind& f) { return static_cast<void*>(f.slot); }},
      {kKindMark, [](EveryKind& f) { return static_cast<void*>(f.mark); }},
      {kKindChamfer, [](EveryKind& f) { return static_cast<void*>(f.chamfer); }},
      {kKindSymElem, [](EveryKind& f) { return static_cast<void*>(f.slotElem); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    // A fresh fixture for each row, since deleting one record takes others with it and a later row
    // could find its own already gone.
    EveryKind f;
    EXPECT_TRUE(DeleteElement(r.kind, f.pattern.pieces, r.element(f), *f.part));
    EXPECT_TRUE(PatternIsValid(f.pattern));
  }
}

TEST(ElementDeletion, StitchMarkTakesItsRulesDimensionsMirrorsAndCopies) {
  EveryKind f;
  TPart& p = *f.part;
  TDZ* copies = MakeGraded(*f.stitch, 2, [](TBasePoint&, int, TPointF&) {});
  // The copies are reachable in two ways, from the mark and from the part's list of graded stitch
  // marks. Both are set up here, as the deletion has to find the copies through the mark and
  // unlink them from the list.
  f.stitch->graded = copies;
  AppendToList(p.gradedStitchMarks, copies);
  ASSERT_TRUE(DeleteElement(kKindStitchMark, f.pattern.pieces, f.stitch, p));
  EXPECT_EQ(p.stitchMarks, nullptr);
  EXPECT_EQ(p.gradedStitchMarks, nullptr);
  EXPECT_EQ(p.fixDists, nullptr);  // the rule that held the mark
  EXPECT_EQ(p.dims, nullptr);
  EXPECT_EQ(Records(p.symElems), (std::vector<TSymElem*>{f.slotElem}));
  // The piece had four elements; only the stitch mark's own has gone.
  EXPECT_EQ(ListLength(f.piece1->elems), 3u);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(ElementDeletion, RefusalsChangeNothing) {
  EveryKind f;
  TPart& p = *f.part;
  // The main base point with another one hanging on it: its shared segment stays too.
  EXPECT_FALSE(DeleteElement(kKindBasePoint, f.pattern.pieces, f.root, p));
  EXPECT_EQ(ListLength(p.basePoints), 2u);
  // The shared segment would go with its base point, so finding it here shows that the refusal
  // comes before anything is taken away.
  EXPECT_EQ(Records(p.shared), (std::vector<TShared*>{f.shared}));
  // A record of another part, an unknown kind, no record.
  TDZ stranger;
  EXPECT_FALSE(DeleteElement(kKindStitchMark, f.pattern.pieces, &stranger, p));
  // Lines are not deleted this way: they go through RemoveLineDependants and RemoveLine.
  EXPECT_FALSE(DeleteElement(kKindLine, f.pattern.pieces, f.l0, p));
  EXPECT_FALSE(DeleteElement(kKindSlot, f.pattern.pieces, nullptr, p));
  EXPECT_EQ(ListLength(p.stitchMarks), 1u);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(ElementDeletion, BasePointsRebaseAndRenumber) {
  EveryKind f;
  TPart& p = *f.part;
  // A chain of three base points, root, child and third, with one outline line hung on the middle
  // one, so that deleting the middle one has both a user and a child to move.
  TBasePoint* third = AppendNew(p.basePoints);
  third->parent = f.child;
  third->index = 2;
  f.l1->basePoint = f.child;
  ASSERT_TRUE(DeleteElement(kKindBasePoint, f.pattern.pieces, f.child, p));
  // What hung on the deleted point moves to that point's parent, here the root, and the index of
  // the later point closes the gap from 2 to 1.
  EXPECT_EQ(f.l1->basePoint, f.root);
  EXPECT_EQ(third->parent, f.root);
  EXPECT_EQ(third->index, 1);
  ASSERT_TRUE(DeleteElement(kKindBasePoint, f.pattern.pieces, third, p));
  EXPECT_TRUE(PatternIsValid(f.pattern));

  // The only one left: its users are left without a base point, its segment goes.
  ASSERT_TRUE(DeleteElement(kKindBasePoint, f.pattern.pieces, f.root, p));
  EXPECT_EQ(p.basePoints, nullptr);
  EXPECT_EQ(f.l0->basePoint, nullptr);
  EXPECT_EQ(f.stitch->basePoint, nullptr);
  EXPECT_EQ(p.shared, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(PartRemoval, PiecesLetGoOfThePart) {
  EveryKind f;
  UnlinkPartFromPieces(f.pattern.pieces, *f.part);
  EXPECT_EQ(f.pattern.pieces, nullptr);  // both lost all their outline segments
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(LineChange, InnerLineLeavesTheOutlineAlone) {
  EveryKind f;
  TPart& p = *f.part;
  // The fixture's notch is built first, so that there are points to compare after the change.
  RebuildNotches(p);
  const std::vector<TPointF> outline = p.outline;
  const std::vector<TPointF> notch = f.notch->points;
  // Without this check two empty vectors would compare equal below and prove nothing.
  ASSERT_EQ(notch.size(), 3u);
  // Only the control point is moved. LineChanged has to regenerate the line's points from it,
  // which the check of the first point's x shows.
  f.axis->vertices[0].x = 400;
  LineChanged(p, *f.axis, f.pattern.pieces);
  EXPECT_EQ(p.outline, outline);
  EXPECT_EQ(f.notch->points, notch);
  EXPECT_FLOAT_EQ(f.axis->points.front().x, 400);
  EXPECT_NE(f.markElem->chain, nullptr);  // mirrored about the moved line
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(LineChange, OutlineLineRebuildsOutlineAndWhatIsOnIt) {
  EveryKind f;
  TPart& p = *f.part;
  // Gives the seam allowance a width of 50 from one end of its line to the other, so that it has
  // something to build.
  f.sa->positions = {0, 1};
  f.sa->widths = {50, 50};
  // A second rule beside the fixture's own: this one drives the changed line itself, the other
  // drives the stitch mark. Only the first should get its guide from this change.
  TFixDist* lineRule = AppendNew(p.fixDists);
  lineRule->driven = LineRef(f.l0);
  lineRule->master = f.l2;
  lineRule->fraction = {0, 0.2f, 0.8f, 1};
  // The start of l0 and the end of l3 are the same corner, so both move to y = -200 to keep the
  // outline closed. l3 is regenerated by hand because LineChanged is told about l0 alone.
  f.l0->vertices[0].y = -200;
  f.l3->vertices[1].y = -200;
  Regenerate(*f.l3);
  LineChanged(p, *f.l0, f.pattern.pieces);
  ASSERT_FALSE(p.outline.empty());
  // Starting from 0 means that an outline left as it was, or one lying wholly above the moved
  // corner, would not reach -200.
  float lowest = 0;
  for (TPointF q : p.outline) lowest = std::min(lowest, q.y);
  EXPECT_FLOAT_EQ(lowest, -200);
  EXPECT_FALSE(f.sa->points.empty());
  EXPECT_FALSE(f.sym->points.empty());
  EXPECT_NE(f.shared->guide, nullptr);
  EXPECT_NE(lineRule->guide, nullptr);     // kind 20 rule whose driven line it is
  EXPECT_EQ(f.fix->guide, nullptr);        // drives the stitch mark: not the line's
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

// A mark bounded by a changed line is built again between its lines as they now stand.
TEST(LineChange, MarksBoundedByTheLineFollowIt) {
  EveryKind f;
  TPart& p = *f.part;
  f.mark->first = LineRef(f.l0);  // from the middle of l0 to where it meets l1
  f.mark->fraction = 0.5f;
  f.mark->depth = 20;
  f.mark->width = 10;
  // Builds the mark from the settings above, to have its shape before the line moves.
  Rebuild(p, f.pattern.series, f.pattern.pieces, [](TBasePoint&) {});
  const std::vector<TPointF> before = f.mark->points;
  ASSERT_FALSE(before.empty());
  // l1 is the mark's other boundary, so the mark has to be found from either of its two lines.
  for (TVertex& v : f.l1->vertices) v.x -= 200;
  LineChanged(p, *f.l1, f.pattern.pieces);
  const std::vector<TPointF> after = f.mark->points;
  EXPECT_NE(after, before);
  // Building the mark alone from empty gives the reference: the points LineChanged left must equal
  // those the lines now give, not merely differ from the old ones.
  f.mark->points.clear();
  Rebuild(*f.mark);
  EXPECT_EQ(f.mark->points, after);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(LineChange, StitchMarkFollowers) {
  EveryKind f;
  TPart& p = *f.part;
  // The mirrored copy lies as far beyond the axis as the mark lies before it: 2 * 500 - 300 = 700.
  f.stitch->x = 300;
  StitchMarkChanged(*f.stitch, p);
  EXPECT_FALSE(f.stitch->points.empty());
  EXPECT_NEAR(f.markElem->x, 700, 1e-3);  // mirrored about x = 500
  EXPECT_NE(f.dim->lineChain, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(WholePartRebuild, BuildsEveryDerivedRecord) {
  // The label and the text are drawn with the installed font, so one is put in place for the
  // length of this test before anything is built.
  FontScope font(DiagonalFont());
  EveryKind f;
  TPart& p = *f.part;
  f.pattern.series.nameTemplate = "##";
  f.sa->positions = {0, 1};
  f.sa->widths = {50, 50};
  // Both lettering sizes are set along with the texts, so that the label and the text have chains
  // to build.
  f.label->charWidth = f.label->charHeight = 100;
  f.text->text = "A1";
  f.text->charWidth = f.text->charHeight = 100;
  int glyphs = 0;
  EXPECT_EQ(Rebuild(p, f.pattern.series, f.pattern.pieces, [&glyphs](TBasePoint&) { ++glyphs; }), 0);
  EXPECT_GE(glyphs, 2);  // every base point, and the main one again when the outline moves it
  EXPECT_FALSE(f.stitch->points.empty());
  EXPECT_NE(f.label->chain, nullptr);
  EXPECT_NE(f.text->chain, nullptr);
  EXPECT_EQ(f.notch->points.size(), 3u);
  EXPECT_FALSE(f.sa->points.empty());
  EXPECT_FALSE(f.sym->points.empty());
  EXPECT_FALSE(f.slot->points.empty());
  EXPECT_FALSE(f.chamfer->points.empty());
  EXPECT_NE(f.slotElem->chain, nullptr);
  EXPECT_NE(f.dim->lineChain, nullptr);
  // The rebuild leaves the piece marked as having outdated segments, for a later step to bring up
  // to date.
  EXPECT_NE(f.piece1->flags & kPieceSegsDirty, 0u);
  EXPECT_TRUE(PatternIsValid(f.pattern));

  RebuildForOutput(p);
  EXPECT_FALSE(p.outline.empty());
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

// The regeneration of a part's lines in Rebuild as it was first written: the graded list,
// then every outline and inner line regenerated and offset in list order.
void ReferenceRegenerateLines(TPart& part) {
  // The order counts: the smoother is shared and keeps state from the line before, and the test
  // below compares that state too. Each offset is rebuilt after its own line, since it is derived
  // from the line's points.
  RegenerateList(part.gradedLines);
  for (TLine* list : {part.outlineLines, part.innerLines})
    for (TLine* l = list; l != nullptr; l = l->next) {
      Regenerate(*l);
      RebuildOffset(*l);
    }
}

// One part whose lines, regenerated once, each have eight graded copies, changed as each
// row says; the copy at index 2 keeps the line's control points unless the row changes it.
void BuildGradedLines(TPattern& pattern) {
  struct Row {
    uint32_t type;
    bool inner;
    bool selfSymmetric;
    bool moveAll;        // every copy moved: none has the line's control points
    bool typeOfCopy;     // the unmoved copy has another curve type
    bool negativeZero;   // the unmoved copy differs by the sign of a zero only
    float offset;
  };
  const Row rows[] = {
      {0, false, false, false, false, false, 0},  {1, false, false, false, false, false, 40},
      {2, false, false, false, false, false, 0},  {4, false, false, false, false, false, 0},
      {3, false, false, false, false, false, 0},  {2, false, true, false, false, false, 0},
      {2, false, false, true, false, false, 0},   {1, true, false, false, true, false, 0},
      {0, true, false, false, false, true, -25},  {2, true, false, false, false, false, 0},
  };
  PatternBuilder b(pattern);
  b.BasePoint({0, 0});
  TPart& part = b.CurrentPart();
  int n = 0;
  for (const Row& r : rows) {
    const float y = 700.0f * static_cast<float>(n++);
    const std::initializer_list<TPointF> points = {{0, y}, {900, y + 300}, {1800, y - 200}, {2600, y + 500}, {3400, y}};
    if (r.inner) b.Inner(points);
    else b.Line(points);
    TLine* line = b.LastLine();
    // A plain positive zero, so that a row can make its copy differ by the sign of this zero and
    // nothing else.
    line->vertices.back().y = 0.0f;
    line->SetCurveType(r.type);
    if (r.selfSymmetric) line->flags |= kLineSelfSymmetric;
    line->offsetDist = r.offset;
    Regenerate(*line);  // as a read pattern holds them: the sample counts in the control points
    b.GradedCopies(8);
    int k = 0;
    for (TLine* c = line->graded; c != nullptr; c = c->graded, ++k) {
      c->SetCurveType(r.type);
      if (r.selfSymmetric) c->flags |= kLineSelfSymmetric;
      // Stretches and shifts x so that the copy no longer matches: in copy 0, x = 900 becomes 909
      // + 7 = 916. Copy 2 is left out unless the row moves them all.
      if (k != 2 || r.moveAll)
        for (TVertex& v : c->vertices) v.x = v.x * 1.01f + 7.0f * static_cast<float>(k + 1);
      // Picks a type that differs from the row's own: 2 for a row of type 1, otherwise 1.
      if (k == 2 && r.typeOfCopy) c->SetCurveType(r.type == 1 ? 2 : 1);
      // -0.0f compares equal to 0.0f, so only a comparison of the bits can tell this copy from the
      // line.
      if (k == 2 && r.negativeZero) c->vertices.back().y = -0.0f;
    }
  }
  (void)part;
}

// Rebuild takes a line's points from its unmoved graded copy where regenerating would give
// them again: every line's points, offset and control points, and the shared smoother's
// state afterwards, equal those of regenerating every line, on one thread or several.
TEST(WholePartRebuild, LinesEqualTheirRegenerationAgain) {
  for (int threads : {1, 0}) {
    SCOPED_TRACE(threads);
    const int previous = SetRegenerateThreads(threads);
    TPattern expected, rebuilt;
    // Two patterns built alike: one is regenerated line by line as the reference, the other goes
    // through Rebuild.
    BuildGradedLines(expected);
    BuildGradedLines(rebuilt);
    ReferenceRegenerateLines(expected.first);
    // Copied, because the smoother is one shared object that the Rebuild below goes on changing.
    const TSmooth after = Smoother();
    Rebuild(rebuilt.first, rebuilt.series, rebuilt.pieces, [](TBasePoint&) {});
    EXPECT_EQ(Smoother().curveType, after.curveType);
    // The fixture does give lines whose points come from a copy.
    TPattern probe;
    BuildGradedLines(probe);
    RegenerateList(probe.first.gradedLines);
    std::vector<const TLine*> fresh;
    for (const TLine* c = probe.first.gradedLines; c != nullptr; c = c->next) fresh.push_back(c);
    // Sorted by address, so that a copy can be looked up by its pointer. std::less gives an order
    // even for pointers to unrelated objects, which a plain < does not promise.
    std::sort(fresh.begin(), fresh.end(), std::less<const TLine*>());
    int taken = 0;
    for (TLine* list : {probe.first.outlineLines, probe.first.innerLines})
      for (TLine* l = list; l != nullptr; l = l->next) taken += TakeRegeneratedPoints(*l, fresh) ? 1 : 0;
    // Five of the ten lines take their points from a copy and five are regenerated, so the
    // comparison below covers both ways. A changed number means that the rule for taking points
    // has changed.
    EXPECT_EQ(taken, 5);
    EXPECT_EQ(Smoother().samples, after.samples);
    // Compares the bytes, as == would let 0.0 and -0.0 pass for the same value.
    auto bits = [](const auto& v) {
      const auto* b = reinterpret_cast<const unsigned char*>(v.data());
      return std::vector<unsigned char>(b, b + v.size() * sizeof(v[0]));
    };
    // The graded copies are compared as well, because taking points from a copy must not alter the
    // copy.
    for (auto list : {&TPart::outlineLines, &TPart::innerLines, &TPart::gradedLines}) {
      const std::vector<TLine*> a = Records(expected.first.*list);
      const std::vector<TLine*> b = Records(rebuilt.first.*list);
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bits(a[i]->points), bits(b[i]->points));
        EXPECT_EQ(bits(a[i]->offset), bits(b[i]->offset));
        EXPECT_EQ(bits(a[i]->vertices), bits(b[i]->vertices));
      }
    }
    // The thread setting outlives the test, so the former value is put back.
    SetRegenerateThreads(previous);
  }
}

// A copy counts only when it lies among the lines just regenerated; a chain of copies that
// comes back on itself ends.
TEST(WholePartRebuild, OnlyFreshCopiesGiveTheirPoints) {
  TPattern p;
  BuildGradedLines(p);
  TLine& line = *p.first.outlineLines;
  ASSERT_NE(line.graded, nullptr);
  std::vector<const TLine*> fresh;
  for (const TLine* c = p.first.gradedLines; c != nullptr; c = c->next) fresh.push_back(c);
  std::sort(fresh.begin(), fresh.end(), std::less<const TLine*>());
  // Emptied so that a refused call can be seen to leave the line without points.
  line.points.clear();
  EXPECT_FALSE(TakeRegeneratedPoints(line, {}));
  const std::vector<const TLine*> firstOnly = {line.graded};  // the moved copy at index 0
  EXPECT_FALSE(TakeRegeneratedPoints(line, firstOnly));
  EXPECT_TRUE(line.points.empty());
  EXPECT_TRUE(TakeRegeneratedPoints(line, fresh));
  // Three steps along the chain lead to the copy at index 2, the one that kept the line's control
  // points.
  EXPECT_EQ(line.points, line.graded->graded->graded->points);

  // The first seven rows of the fixture are outline lines, so index 6 is the row with moveAll set.
  // No copy matches, and the search has to walk the whole chain.
  TLine& moved = *Records(p.first.outlineLines)[6];  // every copy moved
  TLine* lastCopy = moved.graded;
  while (lastCopy->graded != nullptr) lastCopy = lastCopy->graded;
  // The last copy now leads back to the first, so a walk that waits for a null pointer would never
  // end.
  lastCopy->graded = moved.graded;  // a loop
  EXPECT_FALSE(TakeRegeneratedPoints(moved, fresh));
  // Opens the loop again before the pattern is destroyed.
  lastCopy->graded = nullptr;
}

TEST(PartCutFlags, OutputModesByKind) {
  struct Row {
    uint32_t cut;
    uint32_t inner1, inner2, stitch, label, notch, motif, slot;
  };
  const std::vector<Row> rows = {
      {0x3F, kOutFullCut, kOutFullCut, kOutFullCut, kOutHalfCut, kOutFullCut, kOutFullCut, kOutFullCut},
      {0, kOutPen, kOutPen, kOutPen, kOutPen, kOutPen, kOutPen, kOutPen},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cut);
    EveryKind f;
    TPart& p = *f.part;
    TLine* off = NewLine(p.innerLines, 0);
    off->flags &= ~kLineOutputMask;  // mode 0 stays 0
    // One inner line starts at half cut and the other at full cut, to show that both end in the
    // mode the flags ask for, whatever cut they had.
    f.axis->flags = (f.axis->flags & ~kLineOutputMask) | kOutHalfCut;
    TLine* full = NewLine(p.innerLines, 0);
    full->flags |= kOutFullCut;
    ApplyCutFlags(r.cut, p);
    // A line with no output is not switched on by the flags, with all the bits of 0x3F set or with
    // none.
    EXPECT_EQ(off->OutputMode(), kOutNone);
    EXPECT_EQ(f.axis->OutputMode(), r.inner1);
    EXPECT_EQ(full->OutputMode(), r.inner2);
    EXPECT_EQ(f.stitch->flags & kElemOutputMask, r.stitch);
    EXPECT_EQ(f.label->flags & kElemOutputMask, r.label);
    EXPECT_EQ(f.notch->flags & kElemOutputMask, r.notch);
    EXPECT_EQ(f.motif->flags & kElemOutputMask, r.motif);
    EXPECT_EQ(f.slot->flags & kElemOutputMask, r.slot);
    EXPECT_NE(f.stitch->flags & kElemFolds, 0u);  // the other bits stay
  }
}

TEST(PartSizeTables, ClearGradedAndResize) {
  EveryKind f;
  TPart& p = *f.part;
  // Makes graded copies of a stitch mark and of a line, each both on its own record and in the
  // part's list. Clearing has to empty the lists and also reset the pointers, which would
  // otherwise lead to freed copies.
  TDZ* copies = MakeGraded(*f.stitch, 2, [](TBasePoint&, int, TPointF&) {});
  f.stitch->graded = copies;
  AppendToList(p.gradedStitchMarks, copies);
  f.l0->graded = MakeGraded(*f.l0, 2, [](TBasePoint&, int, TPointF&) {});
  AppendLine(p.gradedLines, f.l0->graded);
  ClearGraded(p);
  EXPECT_EQ(p.gradedLines, nullptr);
  EXPECT_EQ(p.gradedStitchMarks, nullptr);
  EXPECT_EQ(f.l0->graded, nullptr);
  EXPECT_EQ(f.stitch->graded, nullptr);
  EXPECT_TRUE(PatternIsValid(f.pattern));

  // The tables hold three sizes before the change to five. The sharing table takes the new length,
  // while factors, targets and the rule's note are emptied.
  f.root->sharing = {1 | 0x80, 2 | 0x80, 3 | 0x80};
  f.root->factors = {{1, 1}, {1, 1}, {1, 1}};
  f.root->targets = {{1, 1}};
  f.fix->note = {1, 2, 3};
  ResizeSizeTables(5, p, 3);
  EXPECT_EQ(f.root->sharing.size(), 5u);
  EXPECT_TRUE(f.root->factors.empty());
  EXPECT_TRUE(f.root->targets.empty());
  EXPECT_TRUE(f.fix->note.empty());
  EXPECT_TRUE(p.perSize.empty());  // a part without the table gets none
}

TEST(PartSizeVisibility, UnassignedOnlyTouchesWhatNoPieceUses) {
  EveryKind f;
  TPart& p = *f.part;
  // Everything checked is hidden first, so that a cleared flag can come only from the call below.
  for (TLine* l : {f.l0, f.axis}) l->flags |= kFlagHidden;
  f.motif->flags |= kFlagHidden;
  f.stitch->flags |= kFlagHidden;
  ShowSizeUnassigned(f.pattern.pieces, p, -1);
  EXPECT_NE(f.l0->flags & kFlagHidden, 0u);      // a piece segment's source
  EXPECT_NE(f.stitch->flags & kFlagHidden, 0u);  // a piece element
  EXPECT_EQ(f.axis->flags & kFlagHidden, 0u);
  EXPECT_EQ(f.motif->flags & kFlagHidden, 0u);
  // Here the use by pieces plays no part. l1 was not hidden by the test and the motif has just
  // been shown, so both flags must be newly set.
  ShowSize(-3, p);
  EXPECT_NE(f.l0->flags & kFlagHidden, 0u);
  EXPECT_NE(f.l1->flags & kFlagHidden, 0u);
  EXPECT_NE(f.motif->flags & kFlagHidden, 0u);
}

// A square of four graded outline lines and an inner line; copy k is moved by 10 * (k + 1).
struct GradedSquare {
  TPattern pattern;
  TPart* part = nullptr;
  TLine* inner = nullptr;
  explicit GradedSquare(bool innerCopies, bool outlineCopies = true) {
    PatternBuilder b(pattern);
    b.BasePoint({0, 0});
    // With outlineCopies false the outline lines get no copies, which gives the tests a size the
    // outline cannot be put at.
    const int n = outlineCopies ? 2 : 0;
    b.Line({{0, 0}, {1000, 0}}).GradedCopies(n).Line({{1000, 0}, {1000, 1000}}).GradedCopies(n);
    b.Line({{1000, 1000}, {0, 1000}}).GradedCopies(n).Line({{0, 1000}, {0, 0}}).GradedCopies(n);
    b.Inner({{200, 200}, {800, 200}}).GradedCopies(innerCopies ? 2 : 0);
    part = &b.CurrentPart();
    inner = b.LastLine();
    for (TLine* list : {part->outlineLines, part->innerLines})
      for (TLine* l = list; l != nullptr; l = l->next) {
        // Only the points of a copy are moved, not its control points: copy 0 by 10 and copy 1 by
        // 20. A line at x = 200 put at size index 1 therefore starts at 220.
        int k = 0;
        for (TLine* c = l->graded; c != nullptr; c = c->graded, ++k)
          for (TPointF& q : c->points) q.x += 10.0f * (k + 1);
      }
  }
};

TEST(PartOutputAtSize, MissingCopiesChangeNoLine) {
  {
    GradedSquare s(true, false);
    const std::vector<TPointF> inner = s.inner->points;
    // The result names the kind that could not be put at the size; 0 means success. The inner line
    // has its copies, yet it must stay unchanged because the outline lacks them.
    EXPECT_EQ(GradeToSize(1, *s.part, 0, 0, {}), kKindOutlineLine);
    EXPECT_EQ(s.inner->points, inner);
  }
  {
    GradedSquare s(false);
    const std::vector<TPointF> first = s.part->outlineLines->points;
    // The outline could be graded here but the inner line cannot, so the copies of every line have
    // to be checked before the first line is changed.
    EXPECT_EQ(GradeToSize(1, *s.part, 0, 0, {}), kKindInnerLine);
    EXPECT_EQ(s.part->outlineLines->points, first);
    // Index -1 fits no line, and the outline lines are the ones reported because they are checked
    // first.
    EXPECT_EQ(GradeToSize(-1, *s.part, 0, 0, {}), kKindOutlineLine);
  }
}

TEST(PartOutputAtSize, PutsEveryLineAtTheSize) {
  GradedSquare s(true);
  int seamed = 0;
  TSizeOps ops;
  ops.offsetRenderedBySeam = [&seamed](TLine&) { ++seamed; };
  EXPECT_EQ(GradeToSize(1, *s.part, 1, 0, ops), 0);
  EXPECT_FLOAT_EQ(s.inner->points.front().x, 220);
  // Four outline lines and one inner line make five calls.
  EXPECT_EQ(seamed, 5);  // odd output code: outline and inner lines
  ASSERT_FALSE(s.part->outline.empty());
  EXPECT_FLOAT_EQ(s.part->outline.front().x, 20);
  EXPECT_TRUE(PatternIsValid(s.pattern));
}

TEST(PartOutputAtSize, LaterFailureLeavesThePartAtItsOwnSize) {
  GradedSquare s(true);
  // A seam allowance on the inner line gives the failing operation below something to be called
  // for. By then the lines' copies have been found, so this failure comes later than a missing
  // copy.
  TSeamAllow* sa = NewSeamAllow(s.part->seamAllows);
  sa->line = s.inner;
  sa->to = 1;
  TSizeOps ops;
  ops.seamAllow = [](TSeamAllow&, int) { return false; };
  EXPECT_EQ(GradeToSize(0, *s.part, 0, 0, ops), kKindSeamAllow);
  // The lines are back at their own points, 200 and 0, and not at the 210 and 10 of copy 0.
  EXPECT_FLOAT_EQ(s.inner->points.front().x, 200);
  EXPECT_FLOAT_EQ(s.part->outlineLines->points.front().x, 0);
}

TEST(PartOutputAtSize, ModelOperationsFollowTheGradedCopies) {
  GradedSquare s(true);
  TSlot* slot = NewSlot(s.part->slots);
  slot->source = LineRef(s.inner);
  slot->to = 1;
  slot->depth = 20;
  // Built at the part's own size first, to have a position that the graded one can be measured
  // against.
  Rebuild(*slot);
  ASSERT_FALSE(slot->points.empty());
  const float baseX = slot->points.front().x;
  EXPECT_EQ(GradeToSize(1, *s.part, 0, 0, ModelSizeOps()), 0);
  // Copy 1 of the inner line lies 20 further along x, and the slot built on it moves by the same
  // amount.
  EXPECT_NEAR(slot->points.front().x, baseX + 20, 1e-2);
  // The slot is built from the graded points but must still refer to the line itself afterwards,
  // not to its copy.
  EXPECT_EQ(slot->source, LineRef(s.inner));
  EXPECT_TRUE(PatternIsValid(s.pattern));
}

TEST(PartOutputOutline, ClosedWithoutAxisMirroredWithOne) {
  {
    // The four lines join end to end, so the outline is their corners once round, with the first
    // point repeated at the end.
    GradedSquare s(false);
    BuildGradedOutline(*s.part);
    const std::vector<TPointF> expected = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    EXPECT_EQ(s.part->outline, expected);
  }
  // Half a part: the axis (0,1000)-(0,0) sits third in the list.
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{500, 0}, {500, 1000}}).Line({{500, 1000}, {0, 1000}}).Line({{0, 1000}, {0, 0}});
  TLine* axis = b.LastLine();
  axis->flags |= kLineSymAxis;
  b.Line({{0, 0}, {500, 0}});
  TPart& p = b.CurrentPart();
  BuildGradedOutline(p);
  // From the end of the axis the outline runs along the other three lines to (0, 1000), then back
  // along their mirror images about x = 0: (500, 1000) gives (-500, 1000) and (500, 0) gives
  // (-500, 0). The axis itself adds no segment, as it lies inside the whole part.
  const std::vector<TPointF> expected = {{0, 0},     {500, 0},  {500, 1000}, {0, 1000},
                                         {-500, 1000}, {-500, 0}, {0, 0}};
  ASSERT_EQ(p.outline.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(p.outline[i].x, expected[i].x, 1e-2) << i;
    EXPECT_NEAR(p.outline[i].y, expected[i].y, 1e-2) << i;
  }
  // The list now starts with the axis, which stood third, and none of the four lines is lost.
  EXPECT_EQ(p.outlineLines, axis);
  EXPECT_EQ(ListLength(p.outlineLines), 4u);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(PartAfterReading, DanglingRecordsGoWithWhatIsBuiltOnThem) {
  EveryKind f;
  TPart& p = *f.part;
  // Three references are cut, as if their targets had not been found on reading. The mirrored
  // line, the slot and the mark are left as they were, so they can go only because of what they
  // are built on.
  f.sa->line = nullptr;
  f.dim->anchor2 = {};
  f.chamfer->second = {};
  NewPieceElem(f.piece2->elems);  // its element was never found
  DropDanglingElements(p, f.pattern.pieces);
  EXPECT_EQ(p.seamAllows, nullptr);
  EXPECT_EQ(p.symLines, nullptr);  // its master went in the same run
  EXPECT_EQ(p.slots, nullptr);
  EXPECT_EQ(p.marks, nullptr);
  EXPECT_EQ(p.chamfers, nullptr);
  // A dimension that lost an anchor and a piece element that lost its element stay.
  EXPECT_EQ(Records(p.dims), (std::vector<TDim*>{f.dim}));
  EXPECT_TRUE(f.dim->anchor2.Empty());
  // slotElem goes with the slot; markElem mirrors the stitch mark, which lost nothing.
  EXPECT_EQ(Records(p.symElems), (std::vector<TSymElem*>{f.markElem}));
  ASSERT_NE(f.piece2->elems, nullptr);
  EXPECT_TRUE(f.piece2->elems->element.Empty());
  EXPECT_EQ(f.piece1->innerSegs, nullptr);
  EXPECT_EQ(Records(p.fixDists), (std::vector<TFixDist*>{f.fix}));
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

}  // namespace
