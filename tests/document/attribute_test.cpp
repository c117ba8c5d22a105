// The attribute tool driven by scripted canvas messages: a click opens the dialog of the
// element under the cursor, an OK that changes the element is one undo step, Cancel changes
// nothing, and a click with something selected only deselects.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/basepoint.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/stitchmark.h"
#include "model/text.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/attrdialogs.h"
#include "resources/qolm_resources.h"
#include "resources/rowdialogs.h"
#include "controls/controls.h"
#include "tests/document/shell_recorder.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"
#include "tests/support/validate.h"

namespace {

// Frequency of the tone that marks a refusal. Tests count it to tell a refused click or edit (one
// tone) from an accepted one (none).
constexpr int kHigh = 500;

// Adds nothing to TWindow. The canvas only gives the scripted messages a window to be addressed
// to, since Run() hands the mouse messages straight to doc.
class TAttributeCanvas : public TWindow {};

// One kind of element: made in the part, its flag word, the dialog it opens.
struct ElementCase {
  // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
  // digits or underscores. The selection test also compares it with "Text".
  const char* name;
  std::function<uint32_t&(TPart&)> make;   // makes the element, returns its flags
  // Finds the element again from the head of its list instead of keeping the reference that make
  // returned, which an undo may leave pointing at a replaced element. It relies on the element
  // being the first of its list.
  std::function<uint32_t&(TPart&)> flags;  // the flags of the element made (after an undo)
  std::function<TPointF(TPart&)> at;       // a world point on the element
  int dialog;
};

// Builds a document with one square part and drives its tool handlers through scripted clicks. The
// parameterised tests read an ElementCase. The later suites reuse the fixture through aliases with
// TEST_F, so they have no parameter and must not call GetParam().
class AttributeToolTest : public ::testing::TestWithParam<ElementCase> {
 protected:
  static constexpr int kHeight = 600;

  // previousResources_ is the last member declared, so the resources are swapped only after shell,
  // doc and the other members have been constructed. The destructor body puts the old set back
  // before any of them is destroyed.
  AttributeToolTest() : previousResources_(SetResources(&QolmResources())) {}
  ~AttributeToolTest() override { SetResources(previousResources_); }

  void SetUp() override {
    // The attribute dialogs hold custom spinner and swatch controls, whose window classes have to
    // be registered before a dialog that uses them is created.
    for (const char* name : {kAtrSpinnerClass, kAtrSwatchClass}) RegisterCanvasClass(name);
    ASSERT_TRUE(CreateCanvas(canvas, "attribute-canvas", 800, kHeight));
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
    // Gives the view the round scale ClickAt counts on: 10 world units to a pixel, with world y
    // running upwards from the bottom of the canvas.
    SetRoundView(doc, kHeight);
    Dat().currentLayer = 0;
    Dat().optionFlags |= kOptButtonsPan;
    Dat().snapModes = 0;
    Dat().pickAperture = 4;
    Dat().displayUnit = 0;
    PatternBuilder b(doc.pattern);
    b.Part(0)
        .BasePoint({1000, 1000})
        .Line({{1000, 1000}, {5000, 1000}})
        .Line({{5000, 1000}, {5000, 5000}})
        .Line({{5000, 5000}, {1000, 5000}})
        .Closed();
  }
  void TearDown() override {
    ClipCursorTo(TRectI{});
    doc.DestroyView();
  }
  // The part built in SetUp follows the pattern's own first part. It is looked up on every call,
  // so it can still be used after an undo, unlike a reference kept from before.
  TPart& Part() { return *doc.pattern.first.next; }
  // Pumps messages until both the script and the queue are empty. Mouse messages call the
  // document's handlers directly and everything else is dispatched normally. A dialog opened by a
  // click runs inside this call, so its handler must be queued with OnNextDialog beforehand.
  void Run() {
    TMsg m;
    while (script.Remaining() > 0 || PendingCount() > 0) {
      // Leaves the loop when nothing can be fetched although something is still counted as
      // waiting; otherwise the test would spin forever.
      if (!PeekMsg(m, true)) break;
      const auto flags = static_cast<uint32_t>(m.wparam);
      switch (m.id) {
        case MsgLButtonDown: doc.OnLButtonDown(flags, m.pos.x, m.pos.y); break;
        case MsgLButtonUp: doc.OnLButtonUp(); break;
        case MsgRButtonDown: doc.OnRButtonDown(flags, m.pos.x, m.pos.y); break;
        case MsgMouseMove: doc.OnMouseMove(flags, m.pos.x, m.pos.y); break;
        default: DispatchMsg(m); break;
      }
    }
  }
  // Turns a world point into a canvas pixel, flipping y: {2500, 2000} becomes x = 250 and y = 600
  // - 200 = 400. Rounding to whole pixels can shift the point by up to 5 world units.
  void ClickAt(TPointF p, uint32_t keys = 0) {
    script.Click(canvas.Handle(), 'L', static_cast<int>(std::lround(p.x / 10)),
                 static_cast<int>(std::lround(kHeight - p.y / 10)), keys);
    Run();
  }
  // Number of nodes in the undo ring. Tests compare it with a count taken after their own
  // PushUndo, so only the difference matters.
  int Snapshots() const { return UndoNodes(doc); }
  int Tones(int frequency) const { return ToneCount(tones, frequency); }

  // Members are destroyed in reverse order, so doc goes before the canvas it was viewing and
  // before the host and the recorders. Keep that order when adding one.
  TShellRecorder shell;
  TToneRecorder tones;
  TTestDialogHost host;
  TAttributeCanvas canvas;
  TDocApp doc;
  TScriptedMessages script;

 private:
  const TResourceSet* previousResources_;
};

// A closed square of five points, the last repeating the first. The first is the lower left
// corner, which the motif case clicks: {2300, 1800} for a centre of {2500, 2000} and r = 200.
TPolyline* Square(TPointF c, float r) {
  return NewPolyline({{c.x - r, c.y - r}, {c.x + r, c.y - r}, {c.x + r, c.y + r}, {c.x - r, c.y + r}, {c.x - r, c.y - r}});
}

// Each case puts its element at the head of an otherwise empty list. Apart from the notch on the
// right edge, the elements lie well inside the square, so a click on them does not also hit the
// outline.
const ElementCase kCases[] = {
    {"StitchMark",
     [](TPart& p) -> uint32_t& {
       TDZ* m = NewStitchMarkAt(p.stitchMarks, {2500, 2000}, p.basePoints, true, 200);
       return m->flags;
     },
     [](TPart& p) -> uint32_t& { return p.stitchMarks->flags; },
     [](TPart& p) { return p.stitchMarks->points.front(); }, kPtnAtrTemplateId},
    {"Motif",
     [](TPart& p) -> uint32_t& {
       return NewMotifAt(p.motifs, {2500, 2000}, p.basePoints, true, Square({2500, 2000}, 200))->flags;
     },
     [](TPart& p) -> uint32_t& { return p.motifs->flags; },
     [](TPart& p) { return p.motifs->chain->points.front(); }, kPtnAtrTemplateId},
    {"Notch",
     [](TPart& p) -> uint32_t& { return NewNotchAt({5000, 3000}, p, true, 300, 1.0f)->flags; },
     [](TPart& p) -> uint32_t& { return p.notches->flags; },
     [](TPart& p) { return p.notches->points[1]; }, kShpAtrTemplateId},
    {"Text",
     [](TPart& p) -> uint32_t& {
       TText* t = NewText(p.texts);
       t->text = "AB";
       t->x = 2500;
       t->y = 2000;
       t->charWidth = t->charHeight = 500;
       t->flags = kTextHorizontal | kOutHalfCut;
       // Layout produces the strokes in the chain from which the click point is read, so it has to
       // run after the text, position and size are set.
       Layout(nullptr, *t);
       return t->flags;
     },
     [](TPart& p) -> uint32_t& { return p.texts->flags; },
     [](TPart& p) { return p.texts->chain->points.front(); }, kStrAtrTemplateId},
    {"SizeLabel",
     [](TPart& p) -> uint32_t& {
       TSizeLabel* s = CreateSizeLabel({500, 500}, p, "22", kOutHalfCut);
       // The label is created at {500, 500}, outside the square, then moved inside. The second
       // Layout makes the strokes follow the new position; without it the click point would still
       // be the old one.
       s->x = 2500;
       s->y = 2000;
       Layout(*s, "22");
       return s->flags;
     },
     [](TPart& p) -> uint32_t& { return p.sizeLabels->flags; },
     [](TPart& p) { return p.sizeLabels->chain->points.front(); }, kStrAtrTemplateId},
    {"Mark",
     [](TPart& p) -> uint32_t& {
       // The raw pointer is released into the part's list, which owns the mark from then on.
       TMark* m = std::make_unique<TMark>().release();
       AppendToList(p.marks, m);
       m->first = TElemRef(p.outlineLines, kKindLine);
       m->second = TElemRef(p.outlineLines->next, kKindLine);
       m->depth = 200;
       m->width = 200;
       m->flags = kOutFullCut;
       // The points are written by hand instead of being derived from the two outline lines, which
       // fixes the clicked tip at {2500, 2100}.
       m->points = {{2400, 2000}, {2500, 2100}, {2600, 2000}};
       return m->flags;
     },
     [](TPart& p) -> uint32_t& { return p.marks->flags; },
     [](TPart& p) { return p.marks->points[1]; }, kSgnAtrTemplateId},
    {"Line",
     [](TPart& p) -> uint32_t& {
       TLine* l = NewLine(p.innerLines, kLineNewColour);
       // A horizontal line whose middle is {2500, 2000}, the fixed point this case clicks.
       l->vertices = {{2000, 2000, 0}, {3000, 2000, 0}};
       l->SetCurveType(4);
       l->basePoint = p.basePoints;
       l->flags |= kOutFullCut;
       // The points of the line come from its vertices and curve type, so they are regenerated
       // once both are set.
       Regenerate(*l);
       return l->flags;
     },
     [](TPart& p) -> uint32_t& { return p.innerLines->flags; },
     [](TPart&) { return TPointF{2500, 2000}; }, kPlAtrTemplateId},
    {"Slot",
     [](TPart& p) -> uint32_t& {
       TSlot* slot = NewSlot(p.slots);
       slot->source = TElemRef(p.outlineLines, kKindLine);
       slot->from = slot->to = 0.5f;
       slot->depth = 300;
       slot->angle = 1.0f;
       slot->flags = kOutFullCut | kSlotWithNotch;
       // Placed by hand, away from the source edge at y = 1000, so that the click at {2500, 2100}
       // meets the slot and not the outline line.
       slot->points = {{2400, 2000}, {2500, 2100}, {2600, 2000}};
       return slot->flags;
     },
     [](TPart& p) -> uint32_t& { return p.slots->flags; },
     [](TPart& p) { return p.slots->points[1]; }, kSlotAtrTemplateId},
    {"Chamfer",
     [](TPart& p) -> uint32_t& {
       TChamfer* c = NewChamfer(p.chamfers);
       c->first = TElemRef(p.outlineLines, kKindLine);
       c->second = TElemRef(p.outlineLines->next, kKindLine);
       c->radius = 500;
       c->flags = kOutFullCut;
       // Not a real arc for radius 500, just three points clear of the outline. The middle one,
       // {2500, 2100}, is clicked.
       c->points = {{2400, 2000}, {2500, 2100}, {2600, 2200}};
       return c->flags;
     },
     [](TPart& p) -> uint32_t& { return p.chamfers->flags; },
     [](TPart& p) { return p.chamfers->points[1]; }, kCobAtrTemplateId},
};

// The fold box of each dialog: an OK changes the fold flag alone (a motif's half cut stays),
// as one undo step; an undo gives the flag back, and Cancel changes nothing.
TEST_P(AttributeToolTest, TheFoldBoxChangesOnlyTheFoldFlagAsOneUndoStep) {
  const ElementCase& c = GetParam();
  // A copy of the flag word, not a reference, so that it keeps the original value while the dialog
  // edits the element.
  const uint32_t before = c.make(Part());
  const TPointF at = c.at(Part());
  // Records the state with the new element in it. The undo at the end returns to this state;
  // without it the element itself could be undone along with the edit.
  doc.PushUndo(false);
  doc.SetTool(30);
  const int snapshots = Snapshots();

  // The box is toggled before Cancel, which shows that the edit stays in the dialog until OK.
  host.OnNextDialog([](TDialog& d) {
    d.UserClick(kAtrFold);
    d.UserClick(kIdCancel);
  });
  ClickAt(at);
  ASSERT_EQ(host.dialogs.size(), 1u) << c.name;
  EXPECT_EQ(host.dialogs.back(), c.dialog);
  EXPECT_EQ(c.flags(Part()), before);
  EXPECT_EQ(Snapshots(), snapshots);

  host.OnNextDialog([](TDialog& d) {
    d.UserClick(kAtrFold);
    d.UserClick(kIdOk);
  });
  ClickAt(at);
  // Comparing with an exclusive or works whether the fold flag started set or clear, and fails if
  // any other bit of the word changed.
  EXPECT_EQ(c.flags(Part()), before ^ kElemFolds) << c.name;
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  doc.UndoFrontScreen();
  EXPECT_EQ(c.flags(Part()), before);
  // Counts the whole test, so neither of the two clicks nor the undo may have been refused.
  EXPECT_EQ(Tones(kHigh), 0);
}

// With anything selected on the layer, a click on an unselected element only deselects.
TEST_P(AttributeToolTest, AClickWithASelectionOnlyDeselects) {
  // The Text case returns early and passes without a click. The size label opens the same dialog
  // template, so the name has to be compared as well.
  const ElementCase& c = GetParam();
  // A text's dialog opens whatever is selected.
  if (c.dialog == kStrAtrTemplateId && std::string(c.name) == "Text") return;
  const uint32_t before = c.make(Part());
  const TPointF at = c.at(Part());
  // The selected element is the bottom edge, not the one clicked. The click must therefore clear a
  // selection elsewhere on the layer instead of treating the clicked element as selected.
  Part().outlineLines->flags |= kFlagSelected;
  doc.PushUndo(false);
  doc.SetTool(30);
  const int snapshots = Snapshots();
  ClickAt(at);
  EXPECT_TRUE(host.dialogs.empty()) << c.name;
  EXPECT_EQ(Part().outlineLines->flags & kFlagSelected, 0u);
  EXPECT_EQ(c.flags(Part()), before);
  // Deselecting is not an edit, so it adds no undo step.
  EXPECT_EQ(Snapshots(), snapshots);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AttributeToolTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Adds a text that is already selected, which the line-up and spacing clicks need. The part's list
// owns it; the returned reference is only valid while the text stays there.
TText& TextAt(TPart& part, TPointF p) {
  TText* t = NewText(part.texts);
  t->text = "A";
  t->x = p.x;
  t->y = p.y;
  t->charWidth = t->charHeight = 300;
  t->flags = kTextHorizontal | kOutPen | kFlagSelected;
  Layout(nullptr, *t);
  return *t;
}

using AttributeToolClicks = AttributeToolTest;

TEST_F(AttributeToolClicks, AClickOnNothingIsRefused) {
  doc.SetTool(30);
  // Right of the square and below it, yet still on the canvas: pixel x = 700, y = 550.
  ClickAt({7000, 500});
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_TRUE(host.dialogs.empty());
}

TEST_F(AttributeToolClicks, RightClicksLineUpAndSpaceSelectedTextsAsOneUndoStep) {
  TText& a = TextAt(Part(), {2000, 1500});
  TText& b = TextAt(Part(), {2600, 2500});
  doc.PushUndo(false);
  doc.SetTool(30);
  const int before = Snapshots();
  // A copy of one stroke point of b. It stays valid for all three clicks because b itself does not
  // move until the last one.
  const TPointF onB = b.chain->points.front();
  // Same conversion from world to pixel as ClickAt, but with the right button.
  auto rightClick = [&](TPointF p, uint32_t keys) {
    script.Click(canvas.Handle(), 'R', static_cast<int>(std::lround(p.x / 10)),
                 static_cast<int>(std::lround(kHeight - p.y / 10)), keys);
    Run();
  };
  // Shift with only two selected texts does nothing.
  rightClick(onB, KeyStateShift);
  EXPECT_EQ(Snapshots(), before);
  // Ctrl moves the other selected text onto b's x, its strokes with it.
  const float strokeX = a.chain->points.front().x;
  rightClick(onB, KeyStateCtrl);
  EXPECT_EQ(a.x, 2600);
  // The move is 2600 - 2000 = 600, and the laid out strokes have to shift by the same amount as
  // the text's origin. Its y of 1500 stays.
  EXPECT_NEAR(a.chain->points.front().x, strokeX + 600, 1e-3f);
  EXPECT_EQ(a.y, 1500);
  EXPECT_EQ(Snapshots(), before + 1);
  // Shift with three spaces the middle one evenly.
  TText& c = TextAt(Part(), {2600, 4500});
  (void)c;
  rightClick(onB, KeyStateShift);
  // The texts stand at y = 1500, 2500 and 4500. The outer two stay and the middle one goes halfway
  // between them: (1500 + 4500) / 2 = 3000.
  EXPECT_EQ(b.y, 3000);
  EXPECT_EQ(Snapshots(), before + 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace

namespace {

using AttributeAppliers = AttributeToolTest;

// Walks i steps along the outline list without checking its end, so i must be less than the number
// of lines. Call it again after an undo rather than keeping the reference.
TLine& Outline(TPart& part, int i) {
  TLine* l = part.outlineLines;
  while (i-- > 0) l = l->next;
  return *l;
}

// Shift opens the extended line dialog: choosing 长度线 takes that type from the part's former
// length line; the change is one undo step and Cancel changes nothing.
TEST_F(AttributeAppliers, ShiftClickSetsTheLineTypeAndTakesItFromTheFormerLine) {
  TLine& former = Outline(Part(), 0);
  // The line type is a small number held in a bit field of the flags, so type 1 is stored shifted.
  // The dialog below selects entry 1, the same type.
  former.flags |= 1u << kLineTypeShift;
  doc.PushUndo(false);
  doc.SetTool(30);
  const int snapshots = Snapshots();
  host.OnNextDialog([](TDialog& d) {
    d.UserSelect(kPlAtr1Type, 1);
    d.UserClick(kIdCancel);
  });
  ClickAt({5000, 3000}, KeyStateShift);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs.back(), kPlAtr1TemplateId);
  EXPECT_EQ(Snapshots(), snapshots);

  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.ItemCount(kPlAtr1BasePoint), 1);
    d.UserSelect(kPlAtr1Type, 1);
    d.UserClick(kPlAtr1Fixed);
    d.UserClick(kIdOk);
  });
  ClickAt({5000, 3000}, KeyStateShift);
  TLine& side = Outline(Part(), 1);
  EXPECT_EQ((side.flags & kLineTypeMask) >> kLineTypeShift, 1u);
  EXPECT_NE(side.flags & kLineFixedLength, 0u);
  // Only one line of the part may hold this type, so giving it to the side clears the whole type
  // field of the former line.
  EXPECT_EQ(former.flags & kLineTypeMask, 0u);
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  doc.UndoFrontScreen();
  // A single undo has to restore both lines, since the type was taken from one and given to the
  // other in the same step. Both are looked up again for that reason.
  EXPECT_EQ((Outline(Part(), 0).flags & kLineTypeMask) >> kLineTypeShift, 1u);
  EXPECT_EQ(Outline(Part(), 1).flags & kLineTypeMask, 0u);
}

// A base point's direction box sets the axis-aligned flag; the owner, modes and values it
// edits are one undo step with it.
TEST_F(AttributeAppliers, BasePointDialogSetsDirectionAndOwner) {
  TBasePoint* second = NewBasePoint(Part().basePoints);
  second->index = 1;
  second->x = 3000;
  second->y = 3000;
  second->parent = Part().basePoints;
  TBasePoint* third = NewBasePoint(Part().basePoints);
  third->index = 2;
  third->x = 4000;
  third->y = 2000;
  third->parent = Part().basePoints;
  // Only this base point is clicked, so only its glyph is built here.
  BuildGlyph(*second);
  doc.PushUndo(false);
  doc.SetTool(30);
  const int snapshots = Snapshots();
  // The starting direction is read instead of assumed; the check after OK only requires that one
  // click on the box reversed it.
  const bool aligned = (second->mode & kBaseAxisAligned) != 0;
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.ItemText(kRgnAtrOwnIndex), "1");
    EXPECT_EQ(d.Selection(kRgnAtrOwner), 0);
    // The box position is not the base point index: the edited point is left out of the list, so
    // entry 0 is the point with index 0 and entry 1 is the one with index 2.
    d.UserSelect(kRgnAtrOwner, 1);  // "2"
    d.UserClick(kRgnAtrIndependent);
    d.UserClick(kIdOk);
  });
  ClickAt({3000, 3000});
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs.back(), kRgnAtrTemplateId);
  EXPECT_EQ((second->mode & kBaseAxisAligned) != 0, !aligned);
  EXPECT_EQ(second->parent, third);
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // An owner that is the point's own child would close a loop: refused, kept.
  third->parent = second;
  // With third now a child of second, choosing third as the owner would give second -> third ->
  // second, a chain of owners without an end.
  second->parent = Part().basePoints;
  host.OnNextDialog([](TDialog& d) {
    d.UserSelect(kRgnAtrOwner, 1);
    d.UserClick(kIdOk);
  });
  ClickAt({3000, 3000});
  EXPECT_EQ(second->parent, Part().basePoints);
  // The count covers the whole test, so the accepted edit above made no refusal tone and the loop
  // made exactly one.
  EXPECT_EQ(Tones(kHigh), 1);
}

// The seam line of a line: a new margin keeps the side; 解除关联 makes it a free inner line.
TEST_F(AttributeAppliers, SeamLineMarginAndRelease) {
  TLine& side = Outline(Part(), 1);
  side.SetCurveType(4);
  // World units are hundredths of a millimetre: 300 shows as "3.00" in the dialog, and the "5"
  // typed there is stored as 500.
  side.offsetDist = 300;
  Regenerate(side);
  RebuildOffset(side);
  // Must hold before the next line reads the middle point of the offset.
  ASSERT_FALSE(side.offset.empty());
  // Taken from the computed offset, so the test does not depend on which side of the edge the seam
  // line lies.
  const float x = side.offset[side.offset.size() / 2].x;
  doc.PushUndo(false);
  doc.SetTool(30);
  const int snapshots = Snapshots();
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.ItemText(kAtrValue0), "3.00");
    d.UserSetText(kAtrValue0, "5");
    d.UserClick(kIdOk);
  });
  ClickAt({x, 3000});
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs.back(), kSidAtrTemplateId);
  EXPECT_FLOAT_EQ(side.offsetDist, 500);
  EXPECT_EQ(Snapshots(), snapshots + 1);

  // The new margin moved the seam line, so the second click needs its position read afresh.
  const float moved = side.offset[side.offset.size() / 2].x;
  host.OnNextDialog([](TDialog& d) {
    d.UserClick(kAtrCheck20);
    d.UserClick(kIdOk);
  });
  ClickAt({moved, 3000});
  EXPECT_EQ(side.offsetDist, 0);
  EXPECT_TRUE(side.offset.empty());
  ASSERT_EQ(CountList(Part().innerLines), 1);
  const TLine& free = *Part().innerLines;
  // The released line must lie where the seam line was, within one unit, not on the edge it came
  // from.
  for (const TPointF& p : free.points) EXPECT_NEAR(p.x, moved, 1.0f);
  EXPECT_EQ(Snapshots(), snapshots + 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  doc.UndoFrontScreen();
  EXPECT_EQ(CountList(Part().innerLines), 0);
  // Only the release is undone: the margin returns to 500, the value of the first edit, not to the
  // original 300.
  EXPECT_FLOAT_EQ(Outline(Part(), 1).offsetDist, 500);
}

// 解除关联 of a seam allowance: uniform widths give the source's control points offset, an
// uneven allowance its own polyline; the allowance goes, one undo step.
TEST_F(AttributeAppliers, SeamAllowanceReleaseMakesAFreeLine) {
  for (bool uniform : {true, false}) {
    SCOPED_TRACE(uniform);
    TLine* inner = AddStraightInner(Part(), {{2000, 2000}, {3000, 2000}, {4000, 2000}});
    TSeamAllow* sa = NewSeamAllow(Part().seamAllows);
    sa->line = inner;
    sa->from = 0;
    sa->to = 1;
    sa->positions = {0, 1};
    // Both ends 400 wide in the first round, widening from 400 to 800 in the second. This decides
    // which of the two kinds of line the release makes.
    sa->widths = {-400, uniform ? -400.0f : -800.0f};
    Rebuild(*sa);
    ASSERT_GE(sa->points.size(), 2u);
    // Copied because the release removes the allowance, and its outline is still needed for the
    // comparison.
    const std::vector<TPointF> own = sa->points;
    doc.PushUndo(false);
    doc.SetTool(30);
    const int snapshots = Snapshots();
    host.OnNextDialog([](TDialog& d) {
      d.UserClick(kAtrCheck20);
      d.UserClick(kIdOk);
    });
    const TPointF mid = own[own.size() / 2];
    ClickAt(mid);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(Part().seamAllows, nullptr);
    ASSERT_EQ(CountList(Part().innerLines), 2);
    const TLine& made = *Part().innerLines->next;
    ASSERT_GE(made.points.size(), 2u);
    if (uniform) {
      // The source line has three control points, so the offset line must have three too, each 400
      // away from y = 2000. The absolute value leaves the side open.
      ASSERT_EQ(made.vertices.size(), 3u);
      for (const TVertex& v : made.vertices) EXPECT_NEAR(std::fabs(v.y - 2000), 400, 1.0f);
    } else {
      // The uneven line follows the allowance's own polyline, so its ends are compared with the
      // saved outline instead of with a fixed distance.
      ExpectNear(made.points.front(), own.front(), 1.0f);
      ExpectNear(made.points.back(), own.back(), 1.0f);
    }
    EXPECT_EQ(made.offsetDist, 0);
    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    // Resets what the next round counts: it expects exactly two inner lines and one opened dialog
    // again. Undo steps need no reset because snapshots is taken anew each round.
    FreeLineList(Part().innerLines);
    host.dialogs.clear();
    doc.SetTool(0);
  }
}

// 转实线 (mode 0) makes the arc an inner line and removes the chamfer; 边角线 adds three
// auxiliary lines and keeps it. Each is one undo step.
TEST_F(AttributeAppliers, ChamferToLinesAndCornerLines) {
  TChamfer* c = NewChamfer(Part().chamfers);
  c->first = TElemRef(&Outline(Part(), 0), kKindLine);
  c->second = TElemRef(&Outline(Part(), 1), kKindLine);
  // The lines meet at {5000, 1000}, which is the far end of the bottom edge but the start of the
  // right edge; the flag selects that other end for the first line.
  c->flags = kOutFullCut | kChamferFirstOtherEnd;
  c->radius = 500;
  Rebuild(*c);
  // With three points or more, the middle one is neither end of the arc, so the click lands
  // between the two edges.
  ASSERT_GE(c->points.size(), 3u);
  // The arc's points are copied out because the second half of the test deletes the chamfer.
  const TPointF onArc = c->points[c->points.size() / 2];
  const TPointF first = c->points.front();
  const TPointF last = c->points.back();
  doc.PushUndo(false);
  doc.SetTool(30);
  const int snapshots = Snapshots();

  host.OnNextDialog([](TDialog& d) { d.UserClick(kCobAtrCornerLines); });
  ClickAt(onArc);
  ASSERT_EQ(CountList(Part().innerLines), 3);
  for (const TLine* l = Part().innerLines; l; l = l->next) {
    EXPECT_NE(l->flags & kLineAuxiliary, 0u);
    ASSERT_EQ(l->points.size(), 2u);
  }
  // The three lines come in a fixed order: one of length 500, the radius, starting at the corner,
  // then one that starts at the arc's first point, then one that ends at its last.
  const TLine& tick = *Part().innerLines;
  ExpectNear(tick.points.front(), {5000, 1000}, 1.0f);
  EXPECT_NEAR(Distance(tick.points.front(), tick.points.back()), 500, 1.0f);
  ExpectNear(Part().innerLines->next->points.front(), first, 1.0f);
  ExpectNear(Part().innerLines->next->next->points.back(), last, 1.0f);
  EXPECT_EQ(CountList(Part().chamfers), 1);
  EXPECT_EQ(Snapshots(), snapshots + 1);

  // Clears the corner lines so that the next count of one sees only the converted arc. It is done
  // directly on the list and adds no undo step.
  FreeLineList(Part().innerLines);
  host.OnNextDialog([](TDialog& d) { d.UserClick(kCobAtrToLines); });
  ClickAt(onArc);
  EXPECT_EQ(Part().chamfers, nullptr);
  ASSERT_EQ(CountList(Part().innerLines), 1);
  ExpectNear(Part().innerLines->points.front(), first, 2.0f);
  ExpectNear(Part().innerLines->points.back(), last, 2.0f);
  EXPECT_EQ(Snapshots(), snapshots + 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// Alt+click inside a part: its measures, the ± of one size step in millimetres, and the
// count, shrink flag and kind it takes back as one undo step.
TEST_F(AttributeAppliers, PartPropertiesShowMeasuresAndStoreTheEdits) {
  // The piece count is packed into the part's flag word, so it is masked and shifted both here and
  // in the check after OK.
  const uint32_t count = (Part().flags & kPartPieceCountMask) >> kPartPieceCountShift;
  TSizeSeries& series = doc.pattern.series;
  series.baseLength = 250;
  series.baseGirth = 100;
  series.lengthStep = 10;
  series.widthStep = 5;
  doc.PushUndo(false);
  doc.SetTool(30);
  const int snapshots = Snapshots();
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Caption(), "部位属性");
    // The square is 4000 units wide and high, which is 40 mm at 100 units per millimetre; the
    // perimeter is 4 × 40 = 160.
    EXPECT_EQ(d.ItemText(kPtAtrLength), "40.00");
    EXPECT_EQ(d.ItemText(kPtAtrWidth), "40.00");
    EXPECT_EQ(d.ItemText(kPtAtrPerimeter), "160.00");
    EXPECT_EQ(d.ItemText(kPtAtrLengthStep), "1.60");  // 10 mm × 40 / 250
    EXPECT_EQ(d.ItemText(kPtAtrWidthStep), "2.00");   // 5 mm × 40 / 100
    auto* count = dynamic_cast<CIntCtrl*>(WindowObject(d.ItemWindow(kPtAtrCount)));
    auto* kind = dynamic_cast<CTxtCtrl*>(WindowObject(d.ItemWindow(kPtAtrKind)));
    // A failed ASSERT here leaves only the handler, not the test, but it does stop the null
    // pointer from being used below.
    ASSERT_NE(count, nullptr);
    ASSERT_NE(kind, nullptr);
    count->Step(1);
    kind->Step(1);
    d.UserClick(kPtAtrShrink);
    d.UserClick(kIdOk);
  });
  // The centre of the square, far from every edge, so the click meets the part and no element of
  // it.
  ClickAt({3000, 3000}, KeyStateAlt);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs.back(), kPtAtrTemplateId);
  EXPECT_EQ((Part().flags & kPartPieceCountMask) >> kPartPieceCountShift, count + 1);
  EXPECT_NE(Part().flags & kPartShrink, 0u);
  EXPECT_EQ(Part().Layer(), 1);
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // The pattern's first part shows zero measures.
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.ItemText(kPtAtrLength), "0.00");
    EXPECT_EQ(d.ItemText(kPtAtrArea), "0.00");
    d.UserClick(kIdCancel);
  });
  // Opened by a direct call instead of a click.
  doc.EditPartAttributes(doc.pattern.first);
  EXPECT_EQ(Snapshots(), snapshots + 1);
}

// A point row's dialog is not there yet: the click is refused and nothing changes.
// A click on a point row opens its dialog; Cancel keeps the row and the undo ring.
TEST_F(AttributeAppliers, PointRowClickOpensItsDialog) {
  TPointRow* row = NewPointRow(Part().pointRows);
  // The row lies on the bottom edge, so the click at {3000, 1000} is on both the line and the row.
  // The row's dialog must win.
  row->line = &Outline(Part(), 0);
  row->points = {{2000, 1000}, {3000, 1000}, {4000, 1000}};
  doc.PushUndo(false);
  doc.SetTool(30);
  const int snapshots = Snapshots();
  host.OnNextDialog([](TDialog& d) { d.UserClick(kIdCancel); });
  ClickAt({3000, 1000});
  // Comparing the whole vector checks both that exactly one dialog opened and that it was the
  // right one.
  EXPECT_EQ(host.dialogs, (std::vector<int>{kPrmDzsTemplateId}));
  EXPECT_EQ(Tones(kHigh), 0);
  EXPECT_EQ(CountList(Part().pointRows), 1);
  EXPECT_EQ(Snapshots(), snapshots);
}

}  // namespace
