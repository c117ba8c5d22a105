// Hit testing through the document: each kind by its filter bit, the order of the kinds,
// hidden and auxiliary lines, seam offsets, the part by its inside, the choice among
// candidates, pieces and the paths of a page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "geometry/chain.h"
#include "model/copy.h"
#include "model/outnode.h"
#include "tests/document/pick_fixture.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/pattern_builder.h"

namespace {

// A square part (0..1000) with an inner line across its middle and a stitch mark on it.
void BuildSquare(TPattern& pattern) {
  // The tests rely on the order of these lines: the second one, the edge at x = 1000, is what
  // outlineLines->next refers to. The stitch mark and the motif share (500, 500) on the inner
  // line, so several kinds compete at that one point, while (300, 500) has the line alone.
  PatternBuilder b(pattern);
  b.Part(0)
      .Line({{0, 0}, {1000, 0}})
      .Line({{1000, 0}, {1000, 1000}})
      .Line({{1000, 1000}, {0, 1000}})
      .Closed()
      .Inner({{0, 500}, {1000, 500}})
      .StitchMark({500, 500})
      .Motif({500, 500});
}

class HitTest : public PickFixture {
 protected:
  void SetUp() override {
    PickFixture::SetUp();
    BuildSquare(doc.pattern);
    // The pattern's first part is a member of the pattern itself, and the built square is the one
    // linked after it.
    part = doc.pattern.first.next;
    inner = part->innerLines;
  }
  // Sets the filter anew for every call, because HitTest writes its own result into pick.filter: a
  // hit on a line replaces the kind bits with the touched segment's number.
  int Hit(uint32_t filter, TPointF at) {
    MouseAt(at);
    doc.pick.filter = filter;
    return doc.HitTest();
  }
  TPart* part = nullptr;
  TLine* inner = nullptr;
};

TEST_F(HitTest, StitchMarksAreTriedBeforeLines) {
  // One filter bit, 0x10000, covers both sorts of line. The result tells them apart: 22 for an
  // inner line, 21 for an outline line.
  EXPECT_EQ(Hit(0x10000, {500, 500}), 22);
  EXPECT_EQ(doc.pick.object, inner);
  EXPECT_EQ(doc.pick.kindByte, 20u);
  EXPECT_EQ(doc.pick.part, part);
  EXPECT_EQ(doc.pick.filter, 1u);  // the touched segment

  // The line still lies under the cursor and its bit is still set, so the answer 1 shows the order
  // of the kinds and not a missed line.
  EXPECT_EQ(Hit(0x10001, {500, 500}), 1);
  EXPECT_EQ(doc.pick.object, part->stitchMarks);
  EXPECT_EQ(doc.pick.kindByte, 1u);

  EXPECT_EQ(Hit(0x10000, {1000, 300}), 21);  // an outline line
  EXPECT_EQ(doc.pick.object, part->outlineLines->next);
}

TEST_F(HitTest, SkipsHiddenAndAuxiliaryLinesUnlessAsked) {
  // Each asking filter is the line bit 0x10000 plus one more bit: 0x40000000 lets hidden lines in,
  // 0x10000000 auxiliary ones.
  struct Case {
    const char* name;
    uint32_t flags;
    uint32_t filter;
    int expected;
  } cases[] = {
      {"hidden", kFlagHidden, 0x10000, 0},
      {"hidden, asked", kFlagHidden, 0x40010000, 22},
      {"auxiliary", kLineAuxiliary, 0x10000, 0},
      {"auxiliary, asked", kLineAuxiliary, 0x10010000, 22},
  };
  // Every case starts from the line's own flags, otherwise the hidden flag of the first cases
  // would still be set in the auxiliary ones.
  const uint32_t flags = inner->flags;
  for (const Case& c : cases) {
    inner->flags = flags | c.flags;
    EXPECT_EQ(Hit(c.filter, {300, 500}), c.expected) << c.name;
    if (c.expected == 0) {
      // The point lies inside the square, yet no part is picked: without bit 0x1000000 in the
      // filter the inside does not count.
      EXPECT_EQ(doc.pick.part, nullptr) << c.name;
    }
  }
}

TEST_F(HitTest, FindsThePartByItsInside) {
  EXPECT_EQ(Hit(0x1000000, {300, 300}), 20);
  EXPECT_EQ(doc.pick.part, part);
  EXPECT_EQ(Hit(0x1000000, {3000, 3000}), 0);
  EXPECT_EQ(doc.pick.part, nullptr);
  // An element wins over the inside.
  EXPECT_EQ(Hit(0x1010000, {300, 500}), 22);
  // Another layer does not see the part.
  Dat().currentLayer = 1;
  EXPECT_EQ(Hit(0x1000000, {300, 300}), 0);
}

TEST_F(HitTest, LayerThreeAlwaysMeansTheFirstPart) {
  Dat().currentLayer = 3;
  // The point is far from everything drawn, so the first part is returned for the layer alone and
  // not for its geometry.
  EXPECT_EQ(doc.FindPartAt({-50000, 90000}, 0), &doc.pattern.first);
}

TEST_F(HitTest, FindPartAtSkipsHiddenPartsAndTheContinuedTrace) {
  EXPECT_EQ(doc.FindPartAt({300, 300}, 0), part);
  part->flags |= kFlagHidden;
  EXPECT_EQ(doc.FindPartAt({300, 300}, 0), nullptr);
  // For FindPartAt it is 0x10000000 that admits hidden parts, while in a HitTest filter hidden
  // lines need 0x40000000 and this bit asks for auxiliary lines.
  EXPECT_EQ(doc.FindPartAt({300, 300}, 0x10000000), part);
  // The part is made visible again first, so that the null below can come only from the trace that
  // is continuing it.
  part->flags &= ~kFlagHidden;
  doc.trace.active = 1;
  doc.trace.part = part;
  EXPECT_EQ(doc.FindPartAt({300, 300}, 0), nullptr);
}

TEST_F(HitTest, SeamOffsetsUnlessBit31) {
  // The offset is written directly, 300 above the line, so a hit at y = 800 cannot be the line
  // itself. The picked object is nevertheless the line that owns the offset, and only the result
  // 23 tells the two apart.
  inner->offset = {{0, 800}, {1000, 800}};
  EXPECT_EQ(Hit(0x100, {400, 800}), 23);
  EXPECT_EQ(doc.pick.object, inner);
  EXPECT_EQ(doc.pick.kindByte, 20u);
  EXPECT_EQ(Hit(0x80000100, {400, 800}), 0);
}

TEST_F(HitTest, CancelledChoiceLeavesNothingPicked) {
  // With this option several candidates lead to a dialog instead of the fixed order of kinds. The
  // filter 0x10009 is the line bit 0x10000, the motif bit 0x8 and the stitch mark bit 0x1.
  Dat().optionFlags |= kOptMultiPick;
  // Stitch mark, motif and inner line lie under the cursor; the dialog answers Cancel.
  EXPECT_EQ(Hit(0x10009, {500, 500}), 0);
  EXPECT_EQ(doc.pick.kind, 0);
  EXPECT_EQ(doc.pick.filter, 0u);
  // One candidate is taken without asking.
  EXPECT_EQ(Hit(0x10000, {300, 500}), 22);
  EXPECT_EQ(doc.pick.object, inner);
  EXPECT_EQ(doc.pick.part, part);
}

TEST_F(HitTest, ReferenceGroupsAndPicturesComeFirst) {
  auto* group = new TRefGroup;
  // The chain runs along the inner line and through the stitch mark, so with 0x30001 (0x20000 for
  // the group, 0x10000 for lines, 0x1 for stitch marks) all three could answer. Hiding the group
  // lets the stitch mark through, and 0x40000000 brings the group back.
  group->chain = NewPolyline({{0, 500}, {1000, 500}});
  doc.refGroups = group;
  EXPECT_EQ(Hit(0x30001, {500, 500}), 50);
  EXPECT_EQ(doc.pick.group, group);
  EXPECT_EQ(doc.pick.object, group->chain);
  group->flags |= kFlagHidden;
  EXPECT_EQ(Hit(0x30001, {500, 500}), 1);
  EXPECT_EQ(Hit(0x40030001, {500, 500}), 50);
}

// Every element kind found by its own filter bit, each placed at its own spot of the
// every-kind fixture's first part (layer 3).
class HitEveryKind : public PickFixture {
 protected:
  void SetUp() override {
    PickFixture::SetUp();
    // Layer 3 stands for the pattern's first part wherever the cursor is, and that is the part
    // whose lists the cases look in.
    Dat().currentLayer = 3;
  }
  EveryKind k;
};

TEST_F(HitEveryKind, EachKindByItsFilterBit) {
  int spot = 0;
  // Spots are 300 apart along y = 3000, the first at x = 2300. The strokes made by across reach
  // only 20 to either side, so neighbouring kinds do not touch.
  auto place = [&]() {
    spot += 1;
    return TPointF{static_cast<float>(2000 + 300 * spot), 3000};
  };
  auto across = [](TPointF p) { return std::vector<TPointF>{{p.x - 20, p.y}, {p.x + 20, p.y}}; };
  struct Case {
    std::string name;
    uint32_t filter;
    int kind;
    // A function and not a pointer, because the expected record belongs to doc.pattern and exists
    // only after the copy below, whereas the records being placed belong to k.
    std::function<void*(TPart&)> object;  // the record, found in a part's lists
    TPointF at;
  };
  std::vector<Case> cases;
  // Takes the next spot, moves the fixture's record there at once through put, and keeps what the
  // checks need later.
  auto add = [&](std::string name, uint32_t filter, int kind, std::function<void*(TPart&)> object,
                 const std::function<void(TPointF)>& put) {
    const TPointF at = place();
    put(at);
    cases.push_back({std::move(name), filter, kind, std::move(object), at});
  };
  add("base point", 0x40, 7, [](TPart& p) -> void* { return p.basePoints; },
      [&](TPointF p) { k.root->x = p.x, k.root->y = p.y; });
  add("stitch mark", 0x1, 1, [](TPart& p) -> void* { return p.stitchMarks; },
      [&](TPointF p) { k.stitch->points.clear(), k.stitch->x = p.x, k.stitch->y = p.y; });
  add("point row", 0x80, 8, [](TPart& p) -> void* { return p.pointRows; },
      [&](TPointF p) { k.row->points = {p}; });
  add("slot", 0x400, 11, [](TPart& p) -> void* { return p.slots; },
      [&](TPointF p) { k.slot->points = across(p); });
  add("mark", 0x800, 12, [](TPart& p) -> void* { return p.marks; },
      [&](TPointF p) { k.mark->points = across(p); });
  add("chamfer", 0x1000, 13, [](TPart& p) -> void* { return p.chamfers; },
      [&](TPointF p) { k.chamfer->points = across(p); });
  // The label holds its chain by pointer, so the old chain is freed before the new one takes its
  // place.
  add("size label", 0x2, 2, [](TPart& p) -> void* { return p.sizeLabels; },
      [&](TPointF p) { FreeChain(k.label->chain), k.label->chain = NewPolyline(across(p)); });
  add("notch", 0x4, 3, [](TPart& p) -> void* { return p.notches; },
      [&](TPointF p) { k.notch->points = across(p); });
  add("motif", 0x8, 4, [](TPart& p) -> void* { return p.motifs; },
      [&](TPointF p) { FreeChain(k.motif->chain), k.motif->x = p.x, k.motif->y = p.y; });
  add("text", 0x10, 5, [](TPart& p) -> void* { return p.texts; },
      [&](TPointF p) { k.text->x = p.x, k.text->y = p.y; });
  add("dimension", 0x20, 6, [](TPart& p) -> void* { return p.dims; },
      [&](TPointF p) { FreeChain(k.dim->textChain), k.dim->textChain = NewPolyline(across(p)); });
  // Bit 0x100 alone also finds the seam offsets of lines. Bit 31 shuts those out and leaves the
  // seam allowance records.
  add("seam allowance", 0x80000100, 9, [](TPart& p) -> void* { return p.seamAllows; },
      [&](TPointF p) { k.sa->points = across(p); });
  add("symmetry line", 0x200, 10, [](TPart& p) -> void* { return p.symLines; },
      [&](TPointF p) { k.sym->points = across(p); });
  add("symmetry element", 0x2000, 14, [](TPart& p) -> void* { return p.symElems->next; },
      [&](TPointF p) { FreeChain(k.markElem->chain), k.markElem->chain = NewPolyline(across(p)); });
  add("inner line", 0x10000, 22, [](TPart& p) -> void* { return p.innerLines; },
      [&](TPointF p) { k.axis->points = across(p); });

  // The copy must follow every placement, since a later change to k's records would not reach the
  // document.
  CopyFrom(doc.pattern, k.pattern);
  for (const Case& c : cases) {
    MouseAt(c.at);
    doc.pick.filter = c.filter;
    EXPECT_EQ(doc.HitTest(), c.kind) << c.name;
    EXPECT_EQ(doc.pick.kind, c.kind) << c.name;
    EXPECT_EQ(doc.pick.part, &doc.pattern.first) << c.name;
    EXPECT_EQ(doc.pick.object, c.object(doc.pattern.first)) << c.name;
  }
  // With every bit at a spot of one kind, only that kind answers.
  for (const Case& c : cases) {
    MouseAt(c.at);
    // These are the 18 lowest bits. The inside bit 0x1000000 is not among them, so the part around
    // a spot cannot answer in place of the element.
    doc.pick.filter = 0x3FFFF;
    EXPECT_EQ(doc.HitTest(), c.kind) << c.name << " (all bits)";
  }
}

class HitPiece : public PickFixture {
 protected:
  void SetUp() override {
    PickFixture::SetUp();
    BuildSquare(doc.pattern);
    PatternBuilder b(doc.pattern);
    b.Piece(1);
    piece = &b.CurrentPiece();
    // The outline is closed by repeating its first point. The segment added below crosses it at y
    // = 500, so a point on the segment is also inside the piece.
    piece->outline = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    auto* seg = new TPieceSeg;
    seg->working = {{0, 500}, {1000, 500}};
    piece->innerSegs = seg;
  }
  TPiece* piece = nullptr;
};

TEST_F(HitPiece, SegmentsThenTheInside) {
  MouseAt({300, 500});
  doc.pick.filter = 0x2004000;
  // The result 22 is the same as for an inner line of a part; kindByte 30 instead of 20 marks the
  // object as a piece segment.
  EXPECT_EQ(doc.HitTestPiece(*piece), 22);
  EXPECT_EQ(doc.pick.kindByte, 30u);
  EXPECT_EQ(doc.pick.object, piece->innerSegs);
  MouseAt({300, 200});
  doc.pick.filter = 0x2004000;
  EXPECT_EQ(doc.HitTestPiece(*piece), 30);
  MouseAt({3000, 200});
  doc.pick.filter = 0x2004000;
  EXPECT_EQ(doc.HitTestPiece(*piece), 0);
}

TEST_F(HitPiece, PathsOfThePageGoToTheCurrentStepsSlot) {
  PLTC& page = doc.pages[0];
  doc.cur.currentPage = 0;
  NewOutNode(page.paths, std::vector<TPointF>{{0, 0}, {100, 0}}, 0, 1);
  TOutNode* second = NewOutNode(page.paths, std::vector<TPointF>{{0, 2000}, {1000, 2000}, {1000, 3000}}, 0, 2);
  std::array<TPickSlot, kPickSlotCount> slots{};
  doc.picks = slots.data();
  doc.step = 1;
  // Halfway up the second path's second segment, from (1000, 2000) to (1000, 3000), hence the 2
  // expected in the filter. The slot is slots[1] because the step is 1.
  MouseAt({1000, 2500});
  EXPECT_EQ(doc.HitTestPath(), second);
  EXPECT_EQ(slots[1].picked.record, second);
  EXPECT_EQ(slots[1].filter, 2u);
  // A step past the six slots picks nothing and writes nowhere.
  doc.step = kPickSlotCount;
  EXPECT_EQ(doc.HitTestPath(), nullptr);
  // The slots are a local array, so the document must let go of them before the test returns, or
  // it would keep a pointer to dead memory.
  doc.step = 0;
  doc.picks = nullptr;
}

}  // namespace
