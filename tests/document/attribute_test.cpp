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
#include "document/tdocapp.h"
#include "geometry/chain.h"
#include "geometry/list.h"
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
#include "tests/document/shell_recorder.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"
#include "tests/support/validate.h"

namespace {

constexpr int kHigh = 500;

class TAttributeCanvas : public TWindow {};

// One kind of element: made in the part, its flag word, the dialog it opens.
struct ElementCase {
  const char* name;
  std::function<uint32_t&(TPart&)> make;   // makes the element, returns its flags
  std::function<uint32_t&(TPart&)> flags;  // the flags of the element made (after an undo)
  std::function<TPointF(TPart&)> at;       // a world point on the element
  int dialog;
};

class AttributeToolTest : public ::testing::TestWithParam<ElementCase> {
 protected:
  static constexpr int kHeight = 600;

  AttributeToolTest() : previousResources_(SetResources(&QolmResources())) {}
  ~AttributeToolTest() override { SetResources(previousResources_); }

  void SetUp() override {
    for (const char* name : {kAtrSpinnerClass, kAtrSwatchClass}) RegisterCanvasClass(name);
    ASSERT_TRUE(CreateCanvas(canvas, "attribute-canvas", 800, kHeight));
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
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
  TPart& Part() { return *doc.pattern.first.next; }
  void Run() {
    TMsg m;
    while (script.Remaining() > 0 || PendingCount() > 0) {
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
  void ClickAt(TPointF p, uint32_t keys = 0) {
    script.Click(canvas.Handle(), 'L', static_cast<int>(std::lround(p.x / 10)),
                 static_cast<int>(std::lround(kHeight - p.y / 10)), keys);
    Run();
  }
  int Snapshots() const { return UndoNodes(doc); }
  int Tones(int frequency) const { return ToneCount(tones, frequency); }

  TShellRecorder shell;
  TToneRecorder tones;
  TTestDialogHost host;
  TAttributeCanvas canvas;
  TDocApp doc;
  TScriptedMessages script;

 private:
  const TResourceSet* previousResources_;
};

TPolyline* Square(TPointF c, float r) {
  return NewPolyline({{c.x - r, c.y - r}, {c.x + r, c.y - r}, {c.x + r, c.y + r}, {c.x - r, c.y + r}, {c.x - r, c.y - r}});
}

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
       Layout(nullptr, *t);
       return t->flags;
     },
     [](TPart& p) -> uint32_t& { return p.texts->flags; },
     [](TPart& p) { return p.texts->chain->points.front(); }, kStrAtrTemplateId},
    {"SizeLabel",
     [](TPart& p) -> uint32_t& {
       TSizeLabel* s = CreateSizeLabel({500, 500}, p, "22", kOutHalfCut);
       s->x = 2500;
       s->y = 2000;
       Layout(*s, "22");
       return s->flags;
     },
     [](TPart& p) -> uint32_t& { return p.sizeLabels->flags; },
     [](TPart& p) { return p.sizeLabels->chain->points.front(); }, kStrAtrTemplateId},
    {"Mark",
     [](TPart& p) -> uint32_t& {
       TMark* m = std::make_unique<TMark>().release();
       AppendToList(p.marks, m);
       m->first = TElemRef(p.outlineLines, kKindLine);
       m->second = TElemRef(p.outlineLines->next, kKindLine);
       m->depth = 200;
       m->width = 200;
       m->flags = kOutFullCut;
       m->points = {{2400, 2000}, {2500, 2100}, {2600, 2000}};
       return m->flags;
     },
     [](TPart& p) -> uint32_t& { return p.marks->flags; },
     [](TPart& p) { return p.marks->points[1]; }, kSgnAtrTemplateId},
    {"Line",
     [](TPart& p) -> uint32_t& {
       TLine* l = NewLine(p.innerLines, kLineNewColour);
       l->vertices = {{2000, 2000, 0}, {3000, 2000, 0}};
       l->SetCurveType(4);
       l->basePoint = p.basePoints;
       l->flags |= kOutFullCut;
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
  const uint32_t before = c.make(Part());
  const TPointF at = c.at(Part());
  doc.PushUndo(false);
  doc.SetTool(30);
  const int snapshots = Snapshots();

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
  EXPECT_EQ(c.flags(Part()), before ^ kElemFolds) << c.name;
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  doc.UndoFrontScreen();
  EXPECT_EQ(c.flags(Part()), before);
  EXPECT_EQ(Tones(kHigh), 0);
}

// With anything selected on the layer, a click on an unselected element only deselects.
TEST_P(AttributeToolTest, AClickWithASelectionOnlyDeselects) {
  const ElementCase& c = GetParam();
  // A text's dialog opens whatever is selected.
  if (c.dialog == kStrAtrTemplateId && std::string(c.name) == "Text") return;
  const uint32_t before = c.make(Part());
  const TPointF at = c.at(Part());
  Part().outlineLines->flags |= kFlagSelected;
  doc.PushUndo(false);
  doc.SetTool(30);
  const int snapshots = Snapshots();
  ClickAt(at);
  EXPECT_TRUE(host.dialogs.empty()) << c.name;
  EXPECT_EQ(Part().outlineLines->flags & kFlagSelected, 0u);
  EXPECT_EQ(c.flags(Part()), before);
  EXPECT_EQ(Snapshots(), snapshots);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AttributeToolTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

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
  const TPointF onB = b.chain->points.front();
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
  EXPECT_NEAR(a.chain->points.front().x, strokeX + 600, 1e-3f);
  EXPECT_EQ(a.y, 1500);
  EXPECT_EQ(Snapshots(), before + 1);
  // Shift with three spaces the middle one evenly.
  TText& c = TextAt(Part(), {2600, 4500});
  (void)c;
  rightClick(onB, KeyStateShift);
  EXPECT_EQ(b.y, 3000);
  EXPECT_EQ(Snapshots(), before + 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace
