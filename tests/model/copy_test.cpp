#include "model/copy.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/series.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/compare.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// What the copy as first written counted before it sized its tables: the records of the
// registered kinds, added to table.count.
template <class T>
int32_t Len(const T* list) {
  return static_cast<int32_t>(ListLength(list));
}

void CountParts(TAdr& table, const TPart* part) {
  for (; part != nullptr; part = part->next) {
    table.count[kAdrLine] += Len(part->outlineLines) + Len(part->innerLines) + Len(part->gradedLines);
    table.count[kAdrStitchMark] += Len(part->stitchMarks) + Len(part->gradedStitchMarks);
    table.count[kAdrMotif] += Len(part->motifs) + Len(part->gradedMotifs);
    table.count[kAdrBasePoint] += Len(part->basePoints);
    table.count[kAdrPointRow] += Len(part->pointRows);
    table.count[kAdrSeamAllow] += Len(part->seamAllows);
    table.count[kAdrSymLine] += Len(part->symLines);
    table.count[kAdrSlot] += Len(part->slots);
  }
}

void CountSymElems(TAdr& table, const TPart* part) {
  for (; part != nullptr; part = part->next) table.count[kAdrSymElem] += Len(part->symElems);
}

void CountPattern(TAdr& table, const TPattern& pattern) {
  CountParts(table, &pattern.first);
  for (const TPiece* piece = pattern.pieces; piece != nullptr; piece = piece->next)
    table.count[kAdrPieceSeg] += Len(piece->outlineSegs) + Len(piece->innerSegs);
  CountSymElems(table, &pattern.first);
}

// The every-kind pattern, graded, with a second part whose line a piece segment is cut
// from, a chamfer on an allowance and a symmetry line, a segment cut from a segment,
// per-size data, chains and the series' name list.
struct Rich : EveryKind {
  TLine* other = nullptr;
  TPieceSeg* onSeg = nullptr;

  Rich() {
    PatternBuilder b(pattern);
    b.Graded();
    const int n = pattern.series.count;
    b.First();
    // GradedCopies works on the builder's last line: make one on the first part.
    b.Inner({{100, 100}, {200, 200}}).GradedCopies(n);
    b.Part(1).BasePoint({5000, 0}).Line({{5000, 0}, {6000, 0}}).GradedCopies(n);
    other = b.LastLine();

    TPieceSeg* s = AppendNew(piece2->outlineSegs);
    s->source = {other, kKindLine};
    s->cut = {{5000, 0}, {6000, 0}};
    onSeg = AppendNew(piece2->innerSegs);
    onSeg->source = {piece1->outlineSegs, kKindPieceSeg};
    onSeg->mirrorAxis = piece1->outlineSegs;

    TChamfer* c = NewChamfer(part->chamfers);
    c->first = {sa, kKindSeamAllow};
    c->second = {sym, kKindSymLine | 0x10000u};
    TChamfer* pc = NewChamfer(piece1->chamfers);
    pc->first = {piece1->outlineSegs, kKindPieceSeg};
    pc->second = {piece1->outlineSegs->next, kKindPieceSeg};
    TSlot* ps = NewSlot(piece1->slots);
    ps->source = {piece1->outlineSegs, kKindPieceSeg};
    ps->foldSeg = piece1->outlineSegs->next;

    root->factors.assign(static_cast<std::size_t>(n), {1.5f, -0.0f});
    root->sharing.assign(static_cast<std::size_t>(n), 0x81);
    root->glyph = NewPolyline({{1, 2}, {3, 4}});
    AppendToChain(root->glyph, NewPolyline({{5, 6}}));
    root->axisLine = axis;
    part->perSize.assign(static_cast<std::size_t>(n), 3);
    pattern.series.increments.assign(static_cast<std::size_t>(n), {10, 5});
    pattern.series.nameTemplate = "S##";
    AppendNew(pattern.series.names)->text = "二五零";
    AppendNew(pattern.series.names)->value = 260;
    pattern.modified = 1;
  }
};

TEST(DeepCopy, CopyEqualsSourceAndPointsOnlyIntoItself) {
  Rich r;
  ASSERT_EQ(ValidatePattern(r.pattern), std::vector<std::string>{});
  auto copy = CopyPattern(r.pattern);
  // The comparator also fails any reference that points outside the copy.
  EXPECT_TRUE(PatternsEqual(r.pattern, *copy));
  EXPECT_EQ(ValidatePattern(*copy), std::vector<std::string>{});

  // Spot checks on the references the copy is easiest to get wrong.
  TPart& cp = copy->first;
  EXPECT_EQ(cp.basePoints->parent, nullptr);
  EXPECT_EQ(cp.basePoints->next->parent, cp.basePoints);
  TPieceSeg* crossPart = copy->pieces->next->outlineSegs->next;
  EXPECT_EQ(crossPart->source.record, copy->first.next->outlineLines);
  TChamfer* ch = LastInList(cp.chamfers);
  EXPECT_EQ(ch->first.record, cp.seamAllows);
  EXPECT_EQ(ch->second.record, cp.symLines);
  EXPECT_EQ(ch->second.word, kKindSymLine | 0x10000u);
  TPieceSeg* onSeg = copy->pieces->next->innerSegs;
  EXPECT_EQ(onSeg->source.record, copy->pieces->outlineSegs);
  EXPECT_EQ(onSeg->mirrorAxis, copy->pieces->outlineSegs);
  ASSERT_NE(copy->series.names, nullptr);
  EXPECT_NE(copy->series.names, r.pattern.series.names);
}

TEST(DeepCopy, IntoAFilledTargetReplacesItAndSelfCopyIsANoOp) {
  Rich r;
  EveryKind target;  // its records are freed by the copy (LeakSanitizer checks)
  CopyFrom(target.pattern, r.pattern);
  EXPECT_TRUE(PatternsEqual(r.pattern, target.pattern));
  CopyFrom(target.pattern, target.pattern);
  EXPECT_TRUE(PatternsEqual(r.pattern, target.pattern));

  TPattern empty;
  CopyFrom(target.pattern, empty);
  EXPECT_TRUE(IsEmpty(target.pattern));
  EXPECT_EQ(target.pattern.series.names, nullptr);
}

// A copy made with the line records of a dropped pattern is the plain copy, whatever the
// spare held: an earlier copy with other array sizes, fewer lines, or many more lines
// (whose leftover records are freed; LeakSanitizer checks).
TEST(DeepCopy, CopyReusingASparePatternEqualsThePlainCopy) {
  Rich r;
  auto grownAndShrunk = [&] {
    auto p = CopyPattern(r.pattern);
    bool grow = true;
    ForEachInList(p->first.innerLines, [&](TLine* l) {
      if (grow) l->points.resize(l->points.size() + 50, TPointF{7, 7});
      else l->points.clear();
      l->vertices.clear();
      grow = !grow;
    });
    return p;
  };
  auto fewer = [] {
    auto p = std::make_unique<TPattern>();
    PatternBuilder(*p).First().Line({{0, 0}, {1, 1}});
    return p;
  };
  auto more = [&] {
    auto p = CopyPattern(r.pattern);
    for (int i = 0; i < 40; ++i) NewLine(p->first.next->gradedLines, 0)->points.assign(30, {1, 2});
    return p;
  };
  for (auto make : std::initializer_list<std::function<std::unique_ptr<TPattern>()>>{
           grownAndShrunk, fewer, more}) {
    auto spare = make();
    TPattern target;
    CopyFromReusing(target, r.pattern, *spare);
    EXPECT_TRUE(PatternsEqual(r.pattern, target));
    EXPECT_EQ(ValidatePattern(target), std::vector<std::string>{});
    EXPECT_TRUE(IsEmpty(*spare));
  }
  // A spare that is the target or the source is not taken apart.
  TPattern target;
  CopyFromReusing(target, r.pattern, target);
  EXPECT_TRUE(PatternsEqual(r.pattern, target));
  CopyFromReusing(target, r.pattern, r.pattern);
  EXPECT_TRUE(PatternsEqual(r.pattern, target));
}

// The deep copy as it was first written, kept to check the faster one against: every record
// counted, tables sized to the counts, the parts and pieces copied and one fix-up over the
// whole copy.
void ReferenceCopyFrom(TPattern& target, const TPattern& source) {
  if (&target == &source) return;
  Clear(target);
  target.modified = source.modified;
  const TSizeSeries& s = source.series;
  TSizeSeries& c = target.series;
  CopySeriesValues(s, c);
  c.increments = s.increments;
  c.output = s.output;
  c.targets = s.targets;
  for (const TSizeName* n = s.names; n != nullptr; n = n->next) {
    TSizeName* copy = AppendNew(c.names);
    copy->value = n->value;
    copy->text = n->text;
    copy->words = n->words;
  }
  TAdr table;
  CountPattern(table, source);
  table.Alloc();
  const TPart& f = source.first;
  TPart& t = target.first;
  t.box = f.box;
  t.outline = f.outline;
  t.outward = f.outward;
  t.flags = f.flags;
  t.year = f.year;
  t.month = f.month;
  t.day = f.day;
  t.reserved1 = f.reserved1;
  t.colour = f.colour;
  t.storedOffset = f.storedOffset;
  t.reserved2 = f.reserved2;
  CopyPartElements(table, f, t, s.count);
  t.next = CopyPartList(table, f.next, s.count);
  target.pieces = CopyPieceList(source.pieces, table, s.count);
  FixUp(table, target);
}

// Rich with references that point forward, into parts copied later: a line's axis, a
// point row, a dimension anchor, a base point's parent and axis line, a symmetry line's
// master, a chamfer end, all on the first part and naming records of the second part; and
// a second-part line whose base point lives on the first part.
struct Forward : Rich {
  Forward() {
    TPart& second = *pattern.first.next;
    TLine* far = second.outlineLines;
    part->outlineLines->symAxis = far;
    part->pointRows->line = far;
    part->dims->anchor2 = {far, kKindLine};
    part->basePoints->next->axisLine = far;
    part->basePoints->next->parent = second.basePoints;
    part->symLines->master = {far, kKindLine | 0x10000u};
    part->chamfers->second = {far, kKindLine};
    far->basePoint = part->basePoints;
  }
};

// The copy equals the first-written copy on every fixture, with a spare or not: the same
// records, fields and references, whatever the spare's or target's old shape.
TEST(DeepCopy, EqualsTheFirstWrittenCopyOnVariedPatterns) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<EveryKind>()> make;  // shared: deletes the fixture as made
  };
  static TLine stray;  // in no list: a stale address
  static TChamfer chamfer;
  const Case cases[] = {
      {"every kind", [] { return std::make_shared<EveryKind>(); }},
      {"rich", [] { return std::make_shared<Rich>(); }},
      {"forward references", [] { return std::make_shared<Forward>(); }},
      {"stale and unregistered references",
       [] {
         auto e = std::make_shared<EveryKind>();
         e->stitch->symAxis = &stray;
         e->dim->anchor1 = {&chamfer, kKindChamfer};
         e->mark->second = {e->l1, 0x7F};
         e->dim->anchor2 = {e->sa, kKindSeamAllow};
         return e;
       }},
      {"empty",
       [] {
         auto e = std::make_shared<EveryKind>();
         Clear(e->pattern);
         return e;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fixture = c.make();
    const TPattern* source = &fixture->pattern;
    TPattern expected;
    ReferenceCopyFrom(expected, *source);

    TPattern plain;
    CopyFrom(plain, *source);
    EXPECT_TRUE(PatternsEqual(expected, plain));

    // Over a target holding another pattern, whose records the copy reuses.
    Rich other;
    auto filled = CopyPattern(other.pattern);
    CopyFrom(*filled, *source);
    EXPECT_TRUE(PatternsEqual(expected, *filled));

    auto spare = CopyPattern(Forward().pattern);
    TPattern reusing;
    CopyFromReusing(reusing, *source, *spare);
    EXPECT_TRUE(PatternsEqual(expected, reusing));
    EXPECT_TRUE(IsEmpty(*spare));
  }
}

// An undo ring in miniature: each snapshot is made over the oldest one as the pattern
// changes shape (lines added and removed, points grown and shrunk, a part added and
// removed), and every snapshot, and every restore over the live pattern, equals the
// first-written copy of what was snapshot.
TEST(DeepCopy, SnapshotsOverDroppedOnesFollowShapeChanges) {
  Rich r;
  TPattern& live = r.pattern;
  constexpr int kRing = 4;
  constexpr uint32_t kAdded = 0x123456;  // the colour of the lines added here
  TPattern ring[kRing];
  std::vector<std::unique_ptr<TPattern>> expected;
  for (int i = 0; i < 14; ++i) {
    TPart& second = *live.first.next;
    switch (i % 5) {
      case 0:
        for (int k = 0; k < i; ++k)
          NewLine(live.first.innerLines, kAdded)->points.assign(static_cast<std::size_t>(k + i), {1.0f * k, 2.0f});
        break;
      case 1:
        ForEachInList(live.first.innerLines, [&](TLine* l) { l->points.resize(l->points.size() * 2 + 3, {5, 6}); });
        break;
      case 2:
        for (TLine* l = live.first.innerLines; l != nullptr;) {
          TLine* next = l->next;
          if (l->colour == kAdded && (reinterpret_cast<uintptr_t>(l) & 0x10) != 0) RemoveLine(l, live.first.innerLines);
          l = next;
        }
        ForEachInList(second.gradedLines, [](TLine* l) { l->points.resize(l->points.size() / 2); });
        break;
      case 3:
        PatternBuilder(live).Part(2).BasePoint({9000, 0}).Line({{9000, 0}, {9100, 50}}).GradedCopies(live.series.count);
        break;
      case 4: {
        TPart* last = LastInList(live.first.next);
        if (last != live.first.next) {
          TPart* before = live.first.next;
          while (before->next != last) before = before->next;
          before->next = nullptr;
          FreePartList(last);
        }
        ForEachInList(live.first.outlineLines, [](TLine* l) { l->vertices.push_back(MakeVertex({7, 8})); });
        break;
      }
    }
    TPattern& slot = ring[i % kRing];
    TPattern& oldest = ring[(i + 1) % kRing];
    CopyFromReusing(slot, live, oldest);
    expected.push_back(std::make_unique<TPattern>());
    ReferenceCopyFrom(*expected.back(), live);
    ASSERT_TRUE(PatternsEqual(*expected.back(), slot)) << "snapshot " << i;
    ASSERT_EQ(ValidatePattern(slot), std::vector<std::string>{}) << "snapshot " << i;
  }
  // Restores of the snapshots still kept (the last slot used as a spare is empty), over
  // a target holding another pattern and over the live pattern.
  for (int i = 13; i > 13 - (kRing - 1); --i) {
    TPattern restored;
    CopyFrom(restored, live);
    CopyFrom(restored, ring[i % kRing]);
    EXPECT_TRUE(PatternsEqual(*expected[static_cast<std::size_t>(i)], restored)) << "restore " << i;
    CopyFrom(live, ring[i % kRing]);
    EXPECT_TRUE(PatternsEqual(*expected[static_cast<std::size_t>(i)], live)) << "restore " << i;
  }
}

// References the tables cannot resolve come out as none, never as the old address.
TEST(DeepCopy, UnresolvableReferencesBecomeNone) {
  TLine stray;   // in no list of the pattern: a stale address
  TChamfer unregisteredTarget;
  struct Case {
    const char* name;
    void (*spoil)(EveryKind&, TLine*, TChamfer*);
    bool (*isNone)(const TPattern&);
  };
  const Case cases[] = {
      {"stale line address",
       [](EveryKind& e, TLine* s, TChamfer*) { e.stitch->symAxis = s; },
       [](const TPattern& p) { return p.first.stitchMarks->symAxis == nullptr; }},
      {"unregistered kind",
       [](EveryKind& e, TLine*, TChamfer* c) { e.dim->anchor1 = {c, kKindChamfer}; },
       [](const TPattern& p) { return p.first.dims->anchor1.record == nullptr; }},
      {"kind not allowed for the field",
       [](EveryKind& e, TLine*, TChamfer*) { e.dim->anchor1 = {e.sa, kKindSeamAllow}; },
       [](const TPattern& p) { return p.first.dims->anchor1.record == nullptr; }},
      {"kind word naming no table",
       [](EveryKind& e, TLine*, TChamfer*) { e.mark->second = {e.l1, 0x7F}; },
       [](const TPattern& p) { return p.first.marks->second.record == nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EveryKind e;
    c.spoil(e, &stray, &unregisteredTarget);
    auto copy = CopyPattern(e.pattern);
    EXPECT_TRUE(c.isNone(*copy));
    EXPECT_TRUE(PatternIsValid(*copy));
  }
}

// One part cloned through the tables: its symmetry elements follow their masters.
TEST(DeepCopy, PartCloneRelinksSymmetryElements) {
  EveryKind e;
  TAdr t;
  TPart single;
  // Count only the part copied: detach what follows it.
  TPart* rest = e.part->next;
  e.part->next = nullptr;
  CountParts(t, e.part);
  CountSymElems(t, e.part);
  e.part->next = rest;
  t.Alloc();
  CopyPartElements(t, *e.part, single, e.pattern.series.count);
  FixUpPart(t, single);

  ASSERT_NE(single.symElems, nullptr);
  EXPECT_EQ(single.symElems->master.record, single.slots);
  EXPECT_EQ(single.symElems->axis, LastInList(single.innerLines));
  EXPECT_EQ(single.symElems->next->master.record, single.stitchMarks);
  EXPECT_EQ(single.slots->next->source.record, single.symLines);
  EXPECT_EQ(single.stitchMarks->symAxis, LastInList(single.innerLines));
}

TEST(AddressTable, RegistrationIsBoundedAndFirstKeyWins) {
  TAdr t;
  int a = 0, b = 0, c = 0;
  t.count[kAdrLine] = 2;
  t.Alloc();
  EXPECT_EQ(t.count[kAdrLine], 0);
  EXPECT_TRUE(t.RegisterToken(kAdrLine, 7, &a));
  EXPECT_TRUE(t.RegisterToken(kAdrLine, 7, &b));
  EXPECT_FALSE(t.RegisterToken(kAdrLine, 8, &c));  // beyond the counted room
  EXPECT_FALSE(t.RegisterToken(kAdrMotif, 1, &c));  // no room counted
  EXPECT_FALSE(t.RegisterToken(kAdrKinds, 1, &c));
  EXPECT_FALSE(t.RegisterToken(-1, 1, &c));
  EXPECT_EQ(t.LookupToken(kAdrLine, 7), &a);
  EXPECT_EQ(t.LookupToken(kAdrLine, 8), nullptr);
  EXPECT_EQ(t.LookupToken(kAdrLine, 0), nullptr);
  EXPECT_EQ(t.LookupToken(kAdrKinds, 7), nullptr);
  t.Free();
  EXPECT_EQ(t.LookupToken(kAdrLine, 7), nullptr);
  EXPECT_FALSE(t.RegisterToken(kAdrLine, 7, &a));
}

// After Restart a table takes as many registrations as come, growing as it fills and
// keeping what it held; Alloc brings the counted bound back.
TEST(AddressTable, RestartedTablesGrowAndAllocBoundsThemAgain) {
  TAdr t;
  std::vector<int> records(1000);
  for (int round = 0; round < 2; ++round) {
    t.Restart();
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(t.Register(kAdrLine, &records[static_cast<std::size_t>(i)] + round, &records[999 - static_cast<std::size_t>(i)]));
    EXPECT_EQ(t.count[kAdrLine], 1000);
    for (int i = 0; i < 1000; ++i)
      ASSERT_EQ(t.Lookup(kAdrLine, &records[static_cast<std::size_t>(i)] + round), &records[999 - static_cast<std::size_t>(i)]);
  }
  // A restart forgets the earlier round's keys.
  t.Restart();
  EXPECT_EQ(t.Lookup(kAdrLine, &records[5]), nullptr);
  t.count.fill(0);
  t.count[kAdrLine] = 1;
  t.Alloc();
  int a = 0, b = 0;
  EXPECT_TRUE(t.Register(kAdrLine, &a, &b));
  EXPECT_FALSE(t.Register(kAdrLine, &b, &a));
}

TEST(AddressTable, DeferredFieldsResolveFromTokens) {
  TAdr t;
  t.count[kAdrLine] = 1;
  t.count[kAdrSeamAllow] = 1;
  t.Alloc();
  TLine line;
  TSeamAllow sa;
  ASSERT_TRUE(t.RegisterToken(kAdrLine, 5, &line));
  ASSERT_TRUE(t.RegisterToken(kAdrSeamAllow, 5, &sa));  // tokens are per kind

  TPointRow row;
  TMark mark;
  TSlot slot;
  t.Defer(kAdrLine, 5, row.line);
  t.DeferRef(5, kKindSeamAllow, mark.first, {kKindSeamAllow, kKindLine});
  t.DeferRef(5, kKindLine | 0x10000u, mark.second, {kKindSeamAllow, kKindLine});
  t.DeferRef(5, kKindSeamAllow, slot.source, {kKindLine});  // kind not allowed
  t.Defer(kAdrPieceSeg, 9, slot.foldSeg);                   // never registered
  EXPECT_EQ(mark.first.record, nullptr);  // nothing from the file lands in a field
  t.ResolveDeferred();

  EXPECT_EQ(row.line, &line);
  EXPECT_EQ(mark.first.record, &sa);
  EXPECT_EQ(mark.second.record, &line);
  EXPECT_EQ(mark.second.word, kKindLine | 0x10000u);
  EXPECT_EQ(slot.source.record, nullptr);
  EXPECT_EQ(slot.source.word, static_cast<uint32_t>(kKindSeamAllow));
  EXPECT_EQ(slot.foldSeg, nullptr);
  EXPECT_EQ(t.DeferredCount(), 0u);
}

// The comparator itself: a copy with one thing changed is told apart, with its place.
TEST(PatternComparator, FindsEachKindOfDifference) {
  struct Case {
    const char* name;
    void (*change)(TPattern&);
    const char* expected;  // part of the first difference
  };
  const Case cases[] = {
      {"float sign", [](TPattern& p) { p.first.basePoints->factors[0].y = 0.0f; },
       "part 0 base point 0: factors"},
      {"reference to the wrong record",
       [](TPattern& p) { p.first.dims->anchor2.record = p.first.outlineLines; },
       "part 0 outline line 2 != part 0 outline line 0"},
      {"kind word", [](TPattern& p) { p.first.chamfers->first.word |= 0x20000u; },
       "part 0 chamfer 0: first kind word"},
      {"chain", [](TPattern& p) { p.first.basePoints->glyph->next->points[0].x = 7; },
       "glyph node 1"},
      {"list length", [](TPattern& p) { NewNotch(p.pieces->notches); }, "piece 0 notch"},
      {"name", [](TPattern& p) { p.series.names->next->text = "y"; }, "series name 1: text"},
  };
  Rich r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto copy = CopyPattern(r.pattern);
    ASSERT_TRUE(ComparePatterns(r.pattern, *copy).empty());
    c.change(*copy);
    const auto d = ComparePatterns(r.pattern, *copy);
    ASSERT_FALSE(d.empty());
    EXPECT_NE(d[0].find(c.expected), std::string::npos) << d[0];
  }
}

TEST(PatternComparator, ReferenceOutsideThePatternIsADifference) {
  EveryKind a, b;
  TLine stray;
  a.stitch->symAxis = &stray;
  b.stitch->symAxis = &stray;
  const auto d = ComparePatterns(a.pattern, b.pattern);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NE(d[0].find("outside"), std::string::npos);
}

}  // namespace
