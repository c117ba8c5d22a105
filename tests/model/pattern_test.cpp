/*
 * Checks the pattern as a whole: construction and clearing, piece numbering, and the life of the
 * per-size grading data. Grading tests start from BuildGraded, add arrays whose length equals
 * series.count, then query, clear or resize them. The rule behind them is that the size count
 * stays only while some per-size data is held; when the last of it goes, count and current drop to
 * 0. PatternIsValid is called after changes to catch arrays that no longer match the count.
 */
#include "model/pattern.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "geometry/list.h"
#include "model/part.h"
#include "model/series.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// Differs from today's date, so a part stamped through it can be told from one stamped by the
// system clock.
bool FixedDate(TLocalDate& d) {
  d = {2024, 5, 17};
  return true;
}

// A graded pattern over 200..300 (base 255, 12 sizes): a part with a base-point tree, two
// closed outline lines, a stitch mark, a shared segment and a fixed-distance rule, and one
// piece cut from the outline.
void BuildGraded(TPattern& p) {
  // Steps of 10 from 200 to 300 give 11 sizes; 255 falls between 250 and 260 and adds one, which
  // makes 12 with the base at index 6. The second base point becomes the root's next, and tests
  // reach it that way.
  PatternBuilder(p)
      .Sizes(200, 300, 10, 255)
      .Graded()
      .Part(1)
      .BasePoint({0, 0})
      .BasePoint({100, 0})
      .Line({{0, 0}, {1000, 0}, {1000, 500}})
      .Closed()
      .StitchMark({500, 250})
      .Shared()
      .FixDist()
      .Piece(1)
      .Segs();
}

// Numbers in list order, so the expected values also show that pieces keep their places in the
// list.
std::vector<int> PieceNumbers(const TPattern& p) {
  std::vector<int> out;
  ForEachInList(p.pieces, [&](const TPiece* piece) { out.push_back(piece->number); });
  return out;
}

TEST(PatternLife, ConstructedWithTheFirstPartStampedOnLayer3) {
  // Must come before the pattern, because the constructor stamps the first part.
  DateSourceScope date(FixedDate);
  TPattern p;
  EXPECT_EQ(p.first.Layer(), 3);
  EXPECT_EQ(p.first.colour, kPartNewColour);
  EXPECT_EQ(p.first.year, 2024);
  EXPECT_EQ(p.first.month, 5);
  EXPECT_EQ(p.first.day, 17);
  EXPECT_EQ(p.modified, 0);
  EXPECT_EQ(p.series.backupNumber, -1);
  EXPECT_EQ(p.series.count, 0);
  // The first part always exists, so it makes a pattern non-empty only by its content.
  EXPECT_TRUE(IsEmpty(p));
  EXPECT_TRUE(AtBaseSize(p));
  EXPECT_TRUE(PatternIsValid(p));
}

TEST(PatternLife, ClearLeavesAnEmptyPatternWithTheRange) {
  TPattern p;
  BuildGraded(p);
  // Puts content into the first part too, since it is a member that Clear has to empty, not a list
  // entry it can drop.
  PatternBuilder(p).First().Line({{0, 0}, {10, 10}});
  p.modified = 1;
  p.series.count = 12;
  p.series.increments.assign(12, {});
  p.series.nameTemplate = "A##";
  p.first.colour = 0x123456;
  {
    // Opened only around Clear: BuildGraded ran under the system clock, so year 2024 below shows
    // that Clear stamps the first part again.
    DateSourceScope date(FixedDate);
    Clear(p);
  }
  EXPECT_TRUE(IsEmpty(p));
  EXPECT_EQ(p.modified, 0);
  EXPECT_EQ(p.series.count, 0);
  EXPECT_TRUE(p.series.increments.empty());
  EXPECT_TRUE(p.series.nameTemplate.empty());
  // The range itself survives while the count goes to 0.
  EXPECT_EQ(p.series.base, 255);
  EXPECT_EQ(p.first.Layer(), 3);
  EXPECT_EQ(p.first.colour, kPartNewColour);
  EXPECT_EQ(p.first.year, 2024);
  EXPECT_TRUE(PatternIsValid(p));
}

TEST(PatternLife, IsEmpty) {
  struct Row {
    const char* name;
    std::function<void(PatternBuilder&)> build;
    bool empty;
  };
  // A further part counts by being there, even with nothing in it, while the first part needs
  // content. A shared segment alone is no content.
  const Row rows[] = {
      {"nothing", [](PatternBuilder&) {}, true},
      {"a line in the first part", [](PatternBuilder& b) { b.First().Line({{0, 0}, {1, 1}}); },
       false},
      {"an empty further part", [](PatternBuilder& b) { b.Part(0); }, false},
      {"a piece", [](PatternBuilder& b) { b.Piece(1); }, false},
      {"only a shared segment", [](PatternBuilder& b) { b.First().Shared(); }, true},
  };
  for (const Row& r : rows) {
    TPattern p;
    PatternBuilder b(p);
    r.build(b);
    EXPECT_EQ(IsEmpty(p), r.empty) << r.name;
  }
}

TEST(PatternLife, AtBaseSize) {
  TPattern p;
  // With a count of 0 there is no base index to compare with, so any current other than 0 is off
  // the base.
  p.series.current = 1;
  EXPECT_FALSE(AtBaseSize(p));  // not graded: only index 0
  BuildGraded(p);
  EXPECT_TRUE(AtBaseSize(p));
  // Moves from the base at index 6 to index 7; the check below needs a real move, hence the
  // ASSERT.
  ASSERT_EQ(StepCurrent(p.series, 1), kStepMoved);
  EXPECT_FALSE(AtBaseSize(p));
  EXPECT_TRUE(PatternIsValid(p));
}

TEST(PatternPieces, Numbers) {
  struct Row {
    const char* name;
    std::vector<int> numbers;
    std::vector<int> renumbered;
    int most;
  };
  // Numbers are handed out from 0 in ascending order, ties in list order: in 7, 3, 3, 120 the
  // first 3 becomes 0, the second 1, and 7 becomes 2, while 120 keeps its number. A maximum of 0
  // can mean no pieces or a highest number of 0.
  const Row rows[] = {
      {"gaps and a tie", {7, 3, 3, 120}, {2, 0, 1, 120}, 120},
      {"duplicates get numbers of their own", {0, 0}, {0, 1}, 0},
      {"negative numbers stay", {5, -1, 2}, {1, -1, 0}, 5},
      {"already in order", {0, 1, 2}, {0, 1, 2}, 2},
      {"none", {}, {}, 0},
  };
  for (const Row& r : rows) {
    TPattern p;
    PatternBuilder b(p);
    for (int n : r.numbers) b.Piece(n);
    EXPECT_EQ(MaxPieceNumber(p), r.most) << r.name;
    RenumberPieces(p);
    EXPECT_EQ(PieceNumbers(p), r.renumbered) << r.name;
    EXPECT_TRUE(PatternIsValid(p)) << r.name;
  }
}

TEST(PatternPieces, OffsetAndFind) {
  TPattern p;
  PatternBuilder b(p);
  b.Piece(4).Piece(9).Piece(4);
  // The number 4 occurs twice; FindPiece gives the one nearer the head of the list.
  TPiece* firstFour = p.pieces;
  EXPECT_EQ(FindPiece(p, 4), firstFour);
  EXPECT_EQ(FindPiece(p, 5), nullptr);
  OffsetPieceNumbers(p, 25);  // (25/10)*10 + 10 = 30
  EXPECT_EQ(PieceNumbers(p), (std::vector<int>{34, 39, 34}));
  EXPECT_TRUE(PatternIsValid(p));
  // An offset of 0 still moves the numbers: (0/10)*10 + 10 = 10, so 34 becomes 44.
  OffsetPieceNumbers(p, 0);
  EXPECT_EQ(PieceNumbers(p), (std::vector<int>{44, 49, 44}));
}

// One kind of per-size data, for the tables below.
struct PerSizeData {
  const char* name;
  // Adds its one kind of data and nothing else. It expects a pattern from BuildGraded, since it
  // follows pointers to the further part, its base points and rule, and the piece.
  std::function<void(TPattern&)> add;
};

std::vector<PerSizeData> EveryPerSizeData() {
  // Captured by value in the entries below, because they outlive this function.
  auto bp = [](TPattern& p) { return p.first.next->basePoints; };
  return {
      {"series increments", [](TPattern& p) { p.series.increments.assign(12, {}); }},
      {"series output bytes", [](TPattern& p) { p.series.output.assign(12, 0); }},
      {"series target pairs", [](TPattern& p) { p.series.targets.assign(12, {}); }},
      {"first part's bytes", [](TPattern& p) { p.first.perSize.assign(12, 1); }},
      {"part's bytes", [](TPattern& p) { p.first.next->perSize.assign(12, 1); }},
      {"factors", [bp](TPattern& p) { bp(p)->factors.assign(12, {}); }},
      {"displacements", [bp](TPattern& p) { bp(p)->next->displacements.assign(12, {}); }},
      {"base point target pairs", [bp](TPattern& p) { bp(p)->targets.assign(12, {}); }},
      {"sharing codes", [bp](TPattern& p) { bp(p)->sharing.assign(12, 1); }},
      {"distance notes", [](TPattern& p) { p.first.next->fixDists->note.assign(12, 0); }},
      {"piece's bytes", [](TPattern& p) { p.pieces->perSize.assign(12, 1); }},
  };
}

// GradingEmpty is more than a query: when it finds no per-size data it also sets the count and the
// current size to 0. Any single kind from the table is enough to keep both the data and the count.
TEST(PatternGrading, GradingEmpty) {
  {
    TPattern p;
    BuildGraded(p);
    p.series.current = 3;
    EXPECT_TRUE(GradingEmpty(p));
    EXPECT_EQ(p.series.count, 0);
    EXPECT_EQ(p.series.current, 0);
  }
  for (const PerSizeData& d : EveryPerSizeData()) {
    TPattern p;
    BuildGraded(p);
    d.add(p);
    EXPECT_FALSE(GradingEmpty(p)) << d.name;
    EXPECT_EQ(p.series.count, 12) << d.name;
    EXPECT_TRUE(PatternIsValid(p)) << d.name;
  }
}

TEST(PatternGrading, ClearGrading) {
  TPattern p;
  BuildGraded(p);
  TBasePoint* root = p.first.next->basePoints;
  p.series.increments.assign(12, {});
  p.series.output.assign(12, 1);
  root->factors.assign(12, {});
  root->displacements.assign(12, {});
  root->sharing.assign(12, 1);  // stays: the pattern keeps grading data
  p.series.current = 2;
  // The sharing codes remain, so the count stays at 12 and the current size goes from 2 back to
  // the base index 6. Once they are cleared too, the second call drops both to 0.
  ClearGrading(p);
  EXPECT_TRUE(p.series.increments.empty() && p.series.output.empty());
  EXPECT_TRUE(root->factors.empty() && root->displacements.empty());
  EXPECT_EQ(p.series.count, 12);
  EXPECT_EQ(p.series.current, 6);
  EXPECT_TRUE(PatternIsValid(p));

  root->sharing.clear();
  ClearGrading(p);
  EXPECT_EQ(p.series.count, 0);
  EXPECT_EQ(p.series.current, 0);
  EXPECT_TRUE(PatternIsValid(p));
}

TEST(PatternGrading, QueriesAndClears) {
  struct Row {
    const char* name;
    std::function<void(TPattern&)> add;
    // Empty for kinds that have no query of their own; their rows test the clear only.
    std::function<bool(const TPattern&)> has;
    std::function<bool(TPattern&)> clear;
  };
  // The child, not the root, so queries and clears have to walk past the first base point.
  auto bp = [](TPattern& p) { return p.first.next->basePoints->next; };
  const Row rows[] = {
      {"series target pairs", [](TPattern& p) { p.series.targets.assign(12, {}); }, HasTargetParams,
       ClearTargetParams},
      {"base point target pairs", [bp](TPattern& p) { bp(p)->targets.assign(12, {}); },
       HasTargetParams, ClearTargetParams},
      {"sharing codes", [bp](TPattern& p) { bp(p)->sharing.assign(12, 1); }, HasSharingNotes,
       ClearSharingNotes},
      {"distance notes", [](TPattern& p) { p.first.next->fixDists->note.assign(12, 0); },
       HasFixedDistNotes, ClearFixedDistNotes},
      {"part bytes", [](TPattern& p) { p.first.next->perSize.assign(12, 1); }, nullptr,
       ClearSharedModelNotes},
      {"piece bytes", [](TPattern& p) { p.pieces->perSize.assign(12, 1); }, nullptr,
       ClearSharedModelNotes},
  };
  for (const Row& r : rows) {
    TPattern p;
    BuildGraded(p);
    // Calling an empty std::function throws, so a missing query reads as false.
    const auto has = [&](const TPattern& x) { return r.has ? r.has(x) : false; };
    EXPECT_FALSE(has(p)) << r.name;
    r.add(p);
    EXPECT_EQ(has(p), r.has != nullptr) << r.name;
    EXPECT_TRUE(r.clear(p)) << r.name;  // nothing else is held: grading is empty
    EXPECT_FALSE(has(p)) << r.name;
    EXPECT_EQ(p.series.count, 0) << r.name;
    EXPECT_TRUE(PatternIsValid(p)) << r.name;

    // With other grading data left the clear reports it.
    TPattern q;
    BuildGraded(q);
    r.add(q);
    // An array of zeros still counts as grading data: its presence matters, not its values.
    q.series.output.assign(12, 0);
    EXPECT_FALSE(r.clear(q)) << r.name;
    EXPECT_TRUE(PatternIsValid(q)) << r.name;
  }
}

TEST(PatternGrading, GradedCopiesAndRuleLists) {
  TPattern p;
  BuildGraded(p);
  EXPECT_FALSE(HasGradedCopies(p));
  // The copies hang on a line of the first part, which shows that the search does not stop at the
  // further parts.
  PatternBuilder(p).First().BasePoint({0, 0}).Line({{0, 0}, {5, 5}}).GradedCopies(12);
  EXPECT_TRUE(HasGradedCopies(p));
  EXPECT_TRUE(PatternIsValid(p));

  ClearSharedSegments(p);
  ClearFixedDistRules(p);
  EXPECT_EQ(p.first.next->shared, nullptr);
  EXPECT_EQ(p.first.next->fixDists, nullptr);
  EXPECT_NE(p.first.next->outlineLines, nullptr);
  EXPECT_TRUE(PatternIsValid(p));
}

TEST(PatternGrading, ResizeSizeArraysFollowsTheRange) {
  TPattern p;
  BuildGraded(p);
  TPart& part = *p.first.next;
  TBasePoint* root = part.basePoints;
  TBasePoint* child = root->next;
  p.series.increments.assign(12, {1, 1});
  p.series.output.assign(12, 1);
  p.series.targets.assign(12, {});
  part.perSize.assign(12, 1);
  root->sharing.assign(12, 1);
  root->factors.assign(12, {});
  root->displacements.assign(12, {});
  child->targets.assign(12, {});
  part.fixDists->note.assign(12, 0);
  p.pieces->perSize.assign(12, 1);
  // Off the base, so index 6 after the resize shows that a changed count resets the current size.
  p.series.current = 0;
  ASSERT_TRUE(PatternIsValid(p));

  // From here until ResizeSizeArrays the part, base point and piece arrays are still 12 long
  // against a range of 14, so the two calls belong together.
  ShiftLargest(p.series, 2, false);  // 14 sizes
  ResizeSizeArrays(p);
  EXPECT_EQ(p.series.count, 14);
  EXPECT_EQ(p.series.current, 6);
  // Tables of bytes are carried over and lengthened: these gain ones, while the series output
  // further down gains zeros. Factors, displacements, target pairs and distance notes are dropped
  // instead.
  EXPECT_EQ(part.perSize, std::vector<uint8_t>(14, 1));
  EXPECT_EQ(root->sharing, std::vector<uint8_t>(14, 1));
  EXPECT_EQ(p.pieces->perSize.size(), 14u);
  EXPECT_TRUE(root->factors.empty() && root->displacements.empty() && child->targets.empty());
  EXPECT_TRUE(part.fixDists->note.empty());
  // The series' own arrays leave the old count too.
  EXPECT_TRUE(p.series.increments.empty());
  EXPECT_TRUE(p.series.targets.empty());
  EXPECT_EQ(p.series.output, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
  EXPECT_TRUE(IsValid(p.series));
  EXPECT_TRUE(PatternIsValid(p));
  // Fills the increments again for 14 sizes, which gives the second resize below something it must
  // leave alone.
  EXPECT_TRUE(BuildStepIncrements(p.series));

  // Absent tables stay absent; an unchanged count changes nothing.
  EXPECT_TRUE(child->sharing.empty());
  p.series.current = 2;
  ResizeSizeArrays(p);
  EXPECT_EQ(p.series.current, 2);
  EXPECT_EQ(p.series.increments.size(), 14u);
  EXPECT_TRUE(PatternIsValid(p));
}

}  // namespace
