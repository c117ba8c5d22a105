/*
 * Checks that element records of many kinds behave as singly linked lists whose records belong to
 * the list, and that creating, appending, resetting and removing them frees what they own. The
 * list tests are written once and run for each entry of Kinds, which maps a record type to its own
 * create, remove and free functions. The later tests cover what differs between kinds: default
 * values, owned chains, refused appends, colours and merging. The lists are freed by hand at the
 * end of a test, because a bare head pointer owns nothing, and the leak checker reports what is
 * forgotten.
 */
#include "model/elements.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// The mark tool builds its own records; the tests link them the same way.
TMark* LinkNewMark(TMark*& head) {
  // The unique_ptr value-initialises the record, then release() gives it up, so from here the list
  // is the only owner and RemoveMark or FreeMarkList must delete it.
  TMark* mark = std::make_unique<TMark>().release();
  AppendToList(head, mark);
  return mark;
}

// Piece elements are removed by the piece; this stands in for it.
int UnlinkPieceElem(TPieceElem*& head, TPieceElem* elem) {
  // Ownership is taken only after the unlink succeeds. A record that is not in this list still
  // belongs to another one, and deleting it here would leave that list with a dangling pointer.
  if (!UnlinkFromList(head, elem)) return 0;
  std::unique_ptr<TPieceElem> gone(elem);
  return 1;
}

// The functions are template arguments, so they must match these signatures exactly. The head is
// passed by reference because creating the first record, removing the first one and freeing the
// list each change it.
template <class T, T* (*NewF)(T*&), int (*RemoveF)(T*&, T*), void (*FreeF)(T*&)>
struct Kind {
  using Record = T;
  static T* New(T*& head) { return NewF(head); }
  static int Remove(T*& head, T* r) { return RemoveF(head, r); }
  static void Free(T*& head) { FreeF(head); }
};

using Kinds = ::testing::Types<
    Kind<TDZ, NewStitchMark, RemoveStitchMark, FreeList<TDZ>>,
    Kind<TSizeLabel, NewSizeLabel, RemoveSizeLabel, FreeSizeLabelList>,
    Kind<TNotch, NewNotch, RemoveNotch, FreeNotchList>,
    Kind<TMotif, NewMotif, RemoveMotif, FreeMotifList>,
    Kind<TText, NewText, RemoveText, FreeList<TText>>,
    Kind<TDim, NewDim, RemoveDim, FreeList<TDim>>,
    Kind<TPointRow, NewPointRow, RemovePointRow, FreePointRowList>,
    Kind<TSeamAllow, NewSeamAllow, RemoveSeamAllow, FreeSeamAllowList>,
    Kind<TSymLine, NewSymLine, RemoveSymLine, FreeSymLineList>,
    Kind<TSlot, NewSlot, RemoveSlot, FreeSlotList>,
    Kind<TMark, LinkNewMark, RemoveMark, FreeMarkList>,
    Kind<TChamfer, NewChamfer, RemoveChamfer, FreeChamferList>,
    Kind<TSymElem, NewSymElem, RemoveSymElem, FreeSymElemList>,
    Kind<TPieceElem, NewPieceElem, UnlinkPieceElem, FreeList<TPieceElem>>,
    Kind<TRefGroup, NewRefGroup, RemoveRefGroup, FreeRefGroupList>>;

// The fixture holds no state; K only selects the functions, which the tests reach as TypeParam.
template <class K>
class ElementLists : public ::testing::Test {};
TYPED_TEST_SUITE(ElementLists, Kinds);

// Copies the record pointers from head to tail, so a whole list can be compared with an expected
// vector in one step. The vector owns nothing and is stale once a record is freed.
template <class T>
std::vector<T*> Records(T* head) {
  std::vector<T*> out;
  ForEachInList(head, [&](T* r) { out.push_back(r); });
  return out;
}

TYPED_TEST(ElementLists, NewLinksAtTheTail) {
  using T = typename TypeParam::Record;
  T* head = nullptr;
  // The check on the next line is an ASSERT because the test goes on to dereference this record.
  T* a = TypeParam::New(head);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(head, a);
  EXPECT_EQ(a->next, nullptr);
  T* b = TypeParam::New(head);
  T* c = TypeParam::New(head);
  // Three records tell tail insertion from head insertion, which would give c, b, a.
  EXPECT_EQ(Records(head), (std::vector<T*>{a, b, c}));
  TypeParam::Free(head);
  EXPECT_EQ(head, nullptr);
}

TYPED_TEST(ElementLists, RemoveKeepsTheOthersInOrder) {
  using T = typename TypeParam::Record;
  // The positions stand for three cases: 0 is the head, where the caller's head pointer must move,
  // 1 has a neighbour on both sides, and 2 is the tail.
  for (int victim = 0; victim < 3; ++victim) {
    T* head = nullptr;
    std::vector<T*> made;
    for (int i = 0; i < 3; ++i) made.push_back(TypeParam::New(head));
    // The pointer is saved before the erase, so that made becomes the expected rest: with victim 1
    // it holds the first and third records. After the removal the saved pointer is dangling and
    // must not be read.
    T* removed = made[victim];
    made.erase(made.begin() + victim);
    EXPECT_EQ(TypeParam::Remove(head, removed), 1) << "position " << victim;
    EXPECT_EQ(Records(head), made) << "position " << victim;
    TypeParam::Free(head);
  }
}

TYPED_TEST(ElementLists, RemoveOfAStrangerChangesNothing) {
  using T = typename TypeParam::Record;
  T* head = nullptr;
  T* other = nullptr;
  T* a = TypeParam::New(head);
  T* b = TypeParam::New(head);
  // The stranger is a proper record of a second list. A remove that freed it without finding it
  // would make the Free of that list at the end delete it twice.
  T* stranger = TypeParam::New(other);
  EXPECT_EQ(TypeParam::Remove(head, stranger), 0);
  EXPECT_EQ(TypeParam::Remove(head, nullptr), 0);
  EXPECT_EQ(Records(head), (std::vector<T*>{a, b}));
  EXPECT_EQ(other, stranger);  // still alive and still in its own list
  // Removing from an empty list must also return 0 and leave the record alone, since a is still
  // owned by head.
  T* empty = nullptr;
  EXPECT_EQ(TypeParam::Remove(empty, a), 0);
  TypeParam::Free(head);
  TypeParam::Free(other);
}

TEST(ElementRecords, Defaults) {
  // Each kind needs a head of its own type. The records stay owned by these lists, so the pointers
  // read below are valid until the frees at the end.
  TDZ* marks = nullptr;
  TMotif* motifs = nullptr;
  TSizeLabel* labels = nullptr;
  TDim* dims = nullptr;
  TText* texts = nullptr;
  TRefGroup* groups = nullptr;
  TSlot* slots = nullptr;
  TPieceElem* elems = nullptr;

  const TDZ* mark = NewStitchMark(marks);
  EXPECT_EQ(mark->flags, kElemFolds);  // takes part in folding, output mode 0
  EXPECT_EQ(mark->basePoint, nullptr);
  EXPECT_TRUE(mark->points.empty());
  EXPECT_EQ(NewMotif(motifs)->flags, kElemFolds);
  const TSizeLabel* label = NewSizeLabel(labels);
  EXPECT_EQ(label->charWidth, 400.0f);
  EXPECT_EQ(label->charHeight, 400.0f);
  EXPECT_EQ(label->chain, nullptr);
  const TDim* dim = NewDim(dims);
  // This is the same text that Reset puts back in a used dimension.
  EXPECT_EQ(dim->text, "<DIM>");
  EXPECT_TRUE(dim->anchor1.Empty() && dim->anchor2.Empty());
  const TText* text = NewText(texts);
  EXPECT_TRUE(text->text.empty());
  EXPECT_EQ(text->flags, 0u);
  EXPECT_EQ(text->angle, 0.0f);
  const TRefGroup* group = NewRefGroup(groups);
  EXPECT_EQ(group->colour, 0x808080u);
  EXPECT_EQ(group->flags, 0u);
  EXPECT_EQ(group->words, (std::array<uint32_t, 2>{0, 0}));
  EXPECT_EQ(NewSlot(slots)->flags, 0u);
  const TPieceElem* elem = NewPieceElem(elems);
  EXPECT_EQ(elem->flags, 0u);
  EXPECT_TRUE(elem->element.Empty());

  // The lists go to the same free functions that the Kinds table names for their types.
  FreeList(marks);
  FreeMotifList(motifs);
  FreeSizeLabelList(labels);
  FreeList(dims);
  FreeList(texts);
  FreeRefGroupList(groups);
  FreeSlotList(slots);
  FreeList(elems);
}

// Removing a record frees everything it owns (the leak checker fails the run otherwise).
TEST(ElementRecords, RemoveFreesOwnedContents) {
  TPart part;
  TSizeLabel* label = NewSizeLabel(part.sizeLabels);
  label->chain = NewPolyline({{0, 0}, {1, 1}});
  // The label gets a chain of two polylines, so removal has to free the whole chain and not just
  // its first link.
  AppendToChain(label->chain, NewPolyline({{2, 2}}));
  TPointRow* row = NewPointRow(part.pointRows);
  row->points.assign(5, {1, 2});
  row->shape = NewPolyline({{0, 0}, {3, 0}});
  TDim* dim = NewDim(part.dims);
  dim->textChain = NewPolyline({{0, 0}});
  dim->lineChain = NewPolyline({{1, 0}});
  TSymElem* sym = NewSymElem(part.symElems);
  sym->chain = NewPolyline({{4, 4}});
  // This list is not part of a TPart, so nothing but the removal below can free the group and its
  // chain.
  TRefGroup* groups = nullptr;
  TRefGroup* group = NewRefGroup(groups);
  group->chain = NewPolyline({{5, 5}});

  // Each record is the only one in its list, so a successful removal also has to bring the head
  // back to null. The local pointers are dangling afterwards.
  EXPECT_EQ(RemoveSizeLabel(part.sizeLabels, label), 1);
  EXPECT_EQ(RemovePointRow(part.pointRows, row), 1);
  EXPECT_EQ(RemoveDim(part.dims, dim), 1);
  EXPECT_EQ(RemoveSymElem(part.symElems, sym), 1);
  EXPECT_EQ(RemoveRefGroup(groups, group), 1);
  EXPECT_EQ(part.sizeLabels, nullptr);
  EXPECT_EQ(groups, nullptr);
}

TEST(ElementRecords, AppendExisting) {
  TDZ* marks = nullptr;
  TDZ* a = std::make_unique<TDZ>().release();
  TDZ* b = std::make_unique<TDZ>().release();
  // A return of 1 means the list has taken the record over; after a 0 the caller's ownership is
  // unchanged.
  EXPECT_EQ(AppendStitchMark(marks, a), 1);
  EXPECT_EQ(marks, a);
  EXPECT_EQ(AppendStitchMark(marks, b), 1);
  EXPECT_EQ(a->next, b);
  // A second append of a record already linked would close the list into a ring.
  EXPECT_EQ(AppendStitchMark(marks, a), 0);
  // b is the tail, so its next pointer is null just like that of an unlinked record. Refusing it
  // takes a look through the list, not only at the record.
  EXPECT_EQ(AppendStitchMark(marks, b), 0);
  EXPECT_EQ(AppendStitchMark(marks, nullptr), 0);
  EXPECT_EQ(ListLength(marks), 2u);
  EXPECT_EQ(b->next, nullptr);
  FreeList(marks);

  TMotif* motifs = nullptr;
  TMotif* m = std::make_unique<TMotif>().release();
  EXPECT_EQ(AppendMotif(motifs, m), 1);
  TText* texts = nullptr;
  // The list already has a record here, so the append must link t behind it instead of replacing
  // the head.
  NewText(texts);
  TText* t = std::make_unique<TText>().release();
  EXPECT_EQ(AppendText(texts, t), 1);
  EXPECT_EQ(texts->next, t);
  TRefGroup* groups = nullptr;
  TRefGroup* g = std::make_unique<TRefGroup>().release();
  EXPECT_EQ(AppendRefGroup(groups, g), 1);
  EXPECT_EQ(groups, g);
  FreeMotifList(motifs);
  FreeList(texts);
  FreeRefGroupList(groups);
}

TEST(ElementRecords, DeleteSeamAllowWalk) {
  TSeamAllow* list = nullptr;
  // The values put two records to drop side by side, 0.6 and 0.7, and another at the tail, 0.9.
  for (float from : {0.0f, 0.6f, 0.7f, 0.2f, 0.9f}) {
    TSeamAllow* s = NewSeamAllow(list);
    s->from = from;
    s->positions = {0, 1};
    s->widths = {500, 500};
  }
  // Drop every allowance that starts past the middle, as the cascades do.
  for (TSeamAllow** link = &list; *link != nullptr;) {
    // link is the address of the pointer that leads to the current record, so the head needs no
    // special case. DeleteSeamAllow returns the record after the deleted one, and link stays put:
    // after 0.6 goes, the same link leads to 0.7, which is tested next. Stepping on after a
    // deletion would skip it.
    if ((*link)->from > 0.5f) *link = DeleteSeamAllow(*link);
    else link = &(*link)->next;
  }
  std::vector<float> left;
  ForEachInList(list, [&](TSeamAllow* s) { left.push_back(s->from); });
  EXPECT_EQ(left, (std::vector<float>{0.0f, 0.2f}));
  EXPECT_EQ(DeleteSeamAllow(nullptr), nullptr);
  FreeSeamAllowList(list);
}

TEST(ElementRecords, DimResetFreesChainsAndKeepsTheLink) {
  TDim* dims = nullptr;
  TDim* scratch = NewDim(dims);
  // The second record gives scratch a next pointer that is not null, which Reset must leave as it
  // is while clearing the other fields.
  TDim* after = NewDim(dims);
  scratch->textChain = NewPolyline({{0, 0}, {1, 0}});
  scratch->lineChain = NewPolyline({{0, 0}, {0, 1}});
  scratch->ratio = 0.5f;
  scratch->offset = 300;
  scratch->reserved = {1, 2};
  scratch->text = "L=<DIM>";
  scratch->charWidth = scratch->charHeight = 250;
  scratch->flags = kDimAligned | kFlagSelected;
  // The anchors refer to a line on the stack, so Reset must clear the references without deleting
  // what they point at.
  TLine line;
  scratch->anchor1 = TElemRef(&line, kKindLine | kDimAnchorLineStart);
  scratch->anchor2 = TElemRef(&line, kKindLine);

  scratch->Reset();
  EXPECT_EQ(scratch->textChain, nullptr);
  EXPECT_EQ(scratch->lineChain, nullptr);
  EXPECT_EQ(scratch->text, "<DIM>");
  EXPECT_EQ(scratch->ratio, 0.0f);
  EXPECT_EQ(scratch->offset, 0.0f);
  EXPECT_EQ(scratch->reserved, (std::array<float, 2>{0, 0}));
  EXPECT_EQ(scratch->charWidth, 0.0f);
  EXPECT_EQ(scratch->charHeight, 0.0f);
  EXPECT_EQ(scratch->flags, 0u);
  EXPECT_TRUE(scratch->anchor1.Empty() && scratch->anchor2.Empty());
  // The word carried kind and anchor bits as well, so it is compared separately from Empty().
  EXPECT_EQ(scratch->anchor1.word, 0u);
  EXPECT_EQ(scratch->next, after);  // the list behind it is not lost
  FreeList(dims);
}

TEST(ElementRecords, PointRowFree) {
  TPointRow* row = std::make_unique<TPointRow>().release();
  row->points.assign(3, {1, 1});
  row->second.assign(3, {2, 2});
  row->directions.assign(3, 0.5f);
  row->shape = NewPolyline({{0, 0}, {1, 1}});
  // Free takes the pointer by reference and sets it to null, which is what makes the second call
  // harmless.
  TPointRow::Free(row);
  EXPECT_EQ(row, nullptr);
  TPointRow::Free(row);  // nothing to free
  EXPECT_EQ(row, nullptr);
}

TEST(ElementRecords, SizeLabelColourByLayer) {
  // Layers 0, 1 and 2 have colours of their own; the others tried, including a negative one, share
  // 0x989898.
  const struct {
    int layer;
    uint32_t colour;
  } rows[] = {{0, 0x984000u}, {1, 0x008080u}, {2, 0xA8A8A8u}, {3, 0x989898u}, {7, 0x989898u}, {-1, 0x989898u}};
  for (const auto& r : rows) EXPECT_EQ(SizeLabelColour(r.layer), r.colour) << "layer " << r.layer;

  TSizeLabel* labels = nullptr;
  NewSizeLabel(labels);
  // The second label already has another colour, so the call must overwrite it and must also get
  // past the first record.
  NewSizeLabel(labels)->colour = 0x123456u;
  ColourSizeLabels(labels, 2);
  ForEachInList(labels, [](TSizeLabel* l) { EXPECT_EQ(l->colour, 0xA8A8A8u); });
  ColourSizeLabels(nullptr, 2);
  FreeSizeLabelList(labels);
}

// New and removed elements of a real part leave every reference of the pattern sound.
TEST(ElementRecords, PatternStaysValid) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(0).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 500}}).Closed().StitchMark({500, 250});
  TPart& part = b.CurrentPart();
  // Both pointers are borrowed from the part, and the new records below refer to them.
  TLine* line = b.OutlineLine(0);
  TDZ* mark = b.LastStitchMark();

  TSeamAllow* allowance = NewSeamAllow(part.seamAllows);
  allowance->line = line;
  allowance->to = 1;
  TSymElem* sym = NewSymElem(part.symElems);
  sym->master = StitchMarkRef(mark);
  sym->axis = line;
  // The slot stands on the allowance, which stands on the line, while sym and dim both refer to
  // the stitch mark. This decides the order of the removals further down.
  TSlot* slot = NewSlot(part.slots);
  slot->source = TElemRef(allowance, kKindSeamAllow);
  TDim* dim = NewDim(part.dims);
  dim->anchor1 = TElemRef(line, kKindLine | kDimAnchorLineStart);
  dim->anchor2 = StitchMarkRef(mark);
  TPointRow* row = NewPointRow(part.pointRows);
  row->line = line;
  TNotch* notch = NewNotch(part.notches);
  NewSizeLabel(part.sizeLabels);
  NewText(part.texts);
  EXPECT_TRUE(PatternIsValid(pattern));

  EXPECT_EQ(RemoveNotch(part.notches, notch), 1);
  EXPECT_EQ(RemovePointRow(part.pointRows, row), 1);
  // Dependants first, then what they stand on.
  EXPECT_EQ(RemoveSlot(part.slots, slot), 1);
  EXPECT_EQ(RemoveSeamAllow(part.seamAllows, allowance), 1);
  EXPECT_EQ(RemoveSymElem(part.symElems, sym), 1);
  EXPECT_EQ(RemoveDim(part.dims, dim), 1);
  EXPECT_TRUE(PatternIsValid(pattern));
  // The mark can go only now: sym had it as master and dim as second anchor, and both were removed
  // first.
  EXPECT_EQ(RemoveStitchMark(part.stitchMarks, mark), 1);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(ReferenceGroupMerge, SelectedGroupsJoinTheTargetInListOrderAndTheTargetAloneMergesNothing) {
  TRefGroup* list = nullptr;
  // Each group gets a single polyline whose y is the group's number, so the merged chain shows
  // where its parts came from. The lambda appends to list by reference.
  auto group = [&](float y, bool selected) {
    TRefGroup* g = NewRefGroup(list);
    g->chain = NewPolyline({{0, y}, {100, y}});
    if (selected) g->flags |= kFlagSelected;
    return g;
  };
  TRefGroup* target = group(0, true);
  group(1, true);
  TRefGroup* kept = group(2, false);
  group(3, true);
  // Groups 1 and 3 are selected and hand their polylines to the target; group 2 is not and stays.
  // The target's own polyline remains first, which gives 0, 1, 3.
  EXPECT_EQ(MergeSelectedRefGroups(list, *target), 1);
  EXPECT_EQ(target->flags & kFlagSelected, 0u);
  ASSERT_EQ(ListLength(list), 2u);
  EXPECT_EQ(list->next, kept);
  std::vector<float> ys;
  for (const TPolyline* p = target->chain; p; p = p->next) ys.push_back(p->points.front().y);
  EXPECT_EQ(ys, (std::vector<float>{0, 1, 3}));

  // Now the target is the only selected group. The call returns 0 because nothing was joined, yet
  // it still clears the selected flag.
  target->flags |= kFlagSelected;
  EXPECT_EQ(MergeSelectedRefGroups(list, *target), 0);
  EXPECT_EQ(target->flags & kFlagSelected, 0u);
  EXPECT_EQ(ListLength(list), 2u);
  EXPECT_EQ(ListLength(target->chain), 3u);
  FreeRefGroupList(list);
}

}  // namespace
