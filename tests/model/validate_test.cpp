// The reference validator of tests/support, on a pattern that uses every kind of reference.
#include "tests/support/validate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "geometry/list.h"
#include "model/elements.h"
#include "tests/support/pattern_builder.h"

namespace {

// Every kind of reference, all sound.
struct Fixture {
  // Declared before everything else because the pointers below all refer to records held by its
  // lists.
  TPattern p;
  TPart* part = nullptr;
  TLine* edge = nullptr;
  TLine* inner = nullptr;
  TBasePoint* root = nullptr;
  TBasePoint* child = nullptr;
  TSeamAllow* allowance = nullptr;
  TPieceSeg* seg = nullptr;

  Fixture() {
    PatternBuilder b(p);
    // 200 to 300 by 10 gives eleven sizes, and the base 255 falls between two of them. The rows
    // below count 12 sizes in all, and the 12 graded copies of the edge line match that.
    b.Sizes(200, 300, 10, 255).Graded().Part(0).BasePoint({0, 0}).BasePoint({50, 0});
    part = &b.CurrentPart();
    root = part->basePoints;
    // The child has the root as its parent, so pointing the root's parent back at the child is
    // enough to close a loop in the parent cycle row.
    child = root->next;
    b.Line({{0, 0}, {100, 0}}).GradedCopies(12).SeamAllow().PointRow().Shared();
    edge = b.LastLine();
    b.Line({{100, 0}, {100, 100}}).Closed().Inner({{10, 10}, {90, 90}});
    inner = b.LastLine();
    b.StitchMark({50, 50}).FixDist().Motif({20, 20});
    allowance = part->seamAllows;
    child->axisLine = inner;
    edge->symAxis = inner;

    // The references run from record to record: the slot takes the symmetry line as its source,
    // and that line has the seam allowance as its master.
    TSymLine* sym = NewSymLine(part->symLines);
    sym->master = {allowance, kKindSeamAllow};
    sym->axis = inner;
    TSlot* slot = NewSlot(part->slots);
    slot->source = {sym, kKindSymLine};
    TChamfer* chamfer = NewChamfer(part->chamfers);
    chamfer->first = LineRef(edge);
    chamfer->second = LineRef(inner);
    TSymElem* se = NewSymElem(part->symElems);
    se->master = StitchMarkRef(b.LastStitchMark());
    se->axis = inner;
    TDim* dim = NewDim(part->dims);
    // The word carries kDimAnchorLineStart beside the kind, so a sound anchor is not always a bare
    // kind value.
    dim->anchor1 = {edge, kKindLine | kDimAnchorLineStart};
    dim->anchor2 = MotifRef(b.LastMotif());

    b.Piece(1).Segs().InnerSeg(LineRef(inner)).Elem(StitchMarkRef(b.LastStitchMark()));
    seg = b.CurrentPiece().outlineSegs;
    // Segs() gives the piece more than one outline segment, so the next one can serve as mirror
    // axis and as fold segment.
    seg->mirrorAxis = seg->next;
    TSlot* pieceSlot = NewSlot(b.CurrentPiece().slots);
    pieceSlot->source = PieceSegRef(seg);
    pieceSlot->foldSeg = seg->next;
    b.CurrentPiece().elems->foldSeg = seg;
  }
};

// Matches part of a message, so a row needs only the telling words and other problems raised by
// the same damage do no harm.
bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
  for (const std::string& p : problems)
    if (p.find(text) != std::string::npos) return true;
  return false;
}

TEST(Validator, SoundPatternHasNoProblems) {
  Fixture f;
  EXPECT_TRUE(PatternIsValid(f.p));
  TPattern empty;
  EXPECT_TRUE(PatternIsValid(empty));
}

TEST(Validator, FindsBrokenReferences) {
  // These two outlive each Fixture made in the loop below, so a broken pointer still leads to a
  // live object when that fixture is destroyed.
  TBasePoint outsideBasePoint;  // a record of no list of the pattern
  TPieceSeg outsideSeg;
  struct Row {
    const char* name;
    std::function<void(Fixture&)> breakIt;
    const char* problem;
  };
  // Each row damages one thing. In the wrong-kind rows the pointer itself is good but the kind
  // word disagrees with it, and the message must name both the record found and the kind expected.
  const Row rows[] = {
      {"dangling base point", [&](Fixture& f) { f.edge->basePoint = &outsideBasePoint; },
       "part 1 outline line 0: base point points at no record"},
      {"dangling neighbour", [&](Fixture& f) { f.seg->succ = &outsideSeg; },
       "outline segment 0: next neighbour points at no record"},
      {"anchor of the wrong kind",
       [](Fixture& f) { f.part->dims->anchor2 = {f.edge, kKindMotif}; },
       "second anchor points at part 1 outline line 0, a line, where a motif belongs"},
      {"master of the wrong kind",
       [](Fixture& f) { f.part->symLines->master = {f.allowance, kKindLine}; },
       "master points at part 1 seam allowance 0, a seam allowance, where a line belongs"},
      {"kind the field does not take",
       [](Fixture& f) { f.part->chamfers->first.word = kKindStitchMark; },
       "first line has kind 1, not allowed"},
      {"segment without source", [](Fixture& f) { f.seg->source = {}; }, "source is empty"},
      {"graded copy outside the graded list", [](Fixture& f) { f.edge->graded->graded = f.inner; },
       "is not in a graded list"},
      {"graded chain loops",
       [](Fixture& f) { LastInList(f.part->gradedLines)->graded = f.part->gradedLines; },
       "graded copies loops"},
      {"parent cycle", [](Fixture& f) { f.root->parent = f.child; }, "chain of parents loops"},
      {"per-size bytes of another count", [](Fixture& f) { f.part->perSize.assign(5, 1); },
       "per-size bytes has 5 entries for 12 sizes"},
      {"stale count", [](Fixture& f) { f.p.series.count = 11; }, "series: count 11"},
      {"first part off layer 3", [](Fixture& f) { f.p.first.flags &= ~kPartLayerMask; },
       "not on layer 3"},
  };
  for (const Row& r : rows) {
    // A new pattern for each row keeps one row's damage out of the next.
    Fixture f;
    r.breakIt(f);
    const std::vector<std::string> problems = ValidatePattern(f.p);
    EXPECT_TRUE(Mentions(problems, r.problem)) << r.name << ":\n" << PatternIsValid(f.p).message();
  }
}

TEST(Validator, FindsRecordsInTwoListsAndLoopingLists) {
  {
    Fixture f;
    TDZ* mark = f.part->stitchMarks;
    f.p.first.stitchMarks = mark;  // the same record in the first part as well
    // The first part is walked before part 1, so its entry counts as the original and the one in
    // part 1 is reported.
    EXPECT_TRUE(Mentions(ValidatePattern(f.p),
                         "part 1 stitch mark 0: the record is already part 0 stitch mark 0"));
    f.p.first.stitchMarks = nullptr;
  }
  {
    Fixture f;
    // Fetched while the list still has an end, and kept so that the link can be cut again below.
    TLine* last = LastInList(f.part->innerLines);
    last->next = f.part->innerLines;  // the list loops
    EXPECT_TRUE(Mentions(ValidatePattern(f.p), "in two lists, or its list loops"));
    // Ends the list again before the fixture goes out of scope, so that later walks over it stop.
    last->next = nullptr;
  }
}

}  // namespace
