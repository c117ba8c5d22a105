// The parameter panel: its texts, the steppers behind each field (with their refusal tones),
// the two questions, what it paints, and the parameter window that hosts it.
#include "document/tpar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "model/pattern.h"
#include "model/series.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "shell/cprm.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// The stored size is not shown as it is for systems 3 and 4: in these rows the values from 140 up
// lose 130, so 140 gives 10, 150 gives 20 and 265 gives 135, while 10 and 9 stay. System 2 shows
// 140 unchanged, so the shift depends on the system too.
TEST(ParameterTexts, SizeFieldsAndCurrentSize) {
  struct Row {
    int system;
    int value;
    const char* field;
    const char* current;
  };
  // The spaces are part of the result: a field has none before three digits, two before two and
  // three before one; the current size has one, three and five.
  const Row rows[] = {
      {1, 235, "235", " 235# "},  {1, 95, "  95", "   95# "}, {1, 5, "   5", "     5# "},
      {3, 140, "  10", "   10# "}, {4, 150, "  20", "   20# "}, {3, 10, "  10", "   10# "},
      {4, 9, "   9", "     9# "},  {2, 140, "140", " 140# "},  {3, 265, "135", " 135# "},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(TPar::FormatSizeField(r.system, r.value), r.field) << r.system << " " << r.value;
    EXPECT_EQ(TPar::FormatCurrentSize(r.system, r.value), r.current) << r.system << " " << r.value;
  }
}

// Each call starts from the kind the last one returned, so six steps must lead back to 0. Kinds 1
// and 2 are passed over: 0 steps up to 3, and 3 steps down to 0.
TEST(ParameterTexts, InputKindCyclesOverSixKinds) {
  std::vector<int> forward{0}, backward{0};
  for (int i = 0; i < 6; ++i) forward.push_back(TPar::NextInputKind(forward.back(), 1));
  for (int i = 0; i < 6; ++i) backward.push_back(TPar::NextInputKind(backward.back(), -1));
  EXPECT_EQ(forward, (std::vector<int>{0, 3, 4, 5, 6, 7, 0}));
  EXPECT_EQ(backward, (std::vector<int>{0, 7, 6, 5, 4, 3, 0}));
  // Kinds only other commands choose step into the cycle.
  EXPECT_EQ(TPar::NextInputKind(8, -1), 7);
  // A step up from a kind outside the cycle lands on 0; kind 1 does not go on to 3.
  EXPECT_EQ(TPar::NextInputKind(8, 1), 0);
  EXPECT_EQ(TPar::NextInputKind(1, 1), 0);
}

TEST(ParameterTexts, ParamsEmptyOnlyWhenAllFourAreZero) {
  TSizeSeries s;
  EXPECT_TRUE(ParamsEmpty(s));
  // Negative zero compares equal to zero in floating point, so it counts as empty; a test on the
  // bits would fail here.
  s.baseGirth = -0.0f;
  EXPECT_TRUE(ParamsEmpty(s));
  float TSizeSeries::*fields[] = {&TSizeSeries::baseLength, &TSizeSeries::baseGirth, &TSizeSeries::lengthStep,
                                  &TSizeSeries::widthStep};
  // A fresh series for each member keeps the other three at zero, so one value alone must be
  // enough.
  for (float TSizeSeries::*f : fields) {
    TSizeSeries t;
    t.*f = 0.5f;
    EXPECT_FALSE(ParamsEmpty(t));
  }
}

// A shell whose bottom strip only keeps its mode.
class TStripShell : public TShellHooks {
 public:
  int BottomStripMode() override { return mode; }
  void ToggleBottomStripMode() override {
    // The toggles are counted apart from the mode, because two of them would bring the mode back
    // and go unseen.
    mode = 1 - mode;
    ++toggles;
  }
  TPointF SizeLabelCharSize() override { return TPointF{300.0f, 300.0f}; }
  int mode = 0;
  int toggles = 0;
};

// A document with a view on a canvas, its panel drawing into a 94 x 160 bitmap, the tones
// recorded and every message box answered by the test.
class ParPanel : public ::testing::Test {
 public:
  void SetUp() override {
    StartPlatform();
    for (const char* name : {"par-test-canvas", "par-test-frame", "TPRM"}) {
      if (FindWindowClass(name) != nullptr) continue;
      TWindowClass c;
      c.name = name;
      c.hasBackground = true;
      RegisterWindowClass(c);
    }
    // The set that was in force is kept for TearDown to restore; the new one is in place before
    // windows and document are built.
    oldResources_ = SetResources(&QolmResources());
    ASSERT_TRUE(canvas.Create("par-test-canvas", "", WinVisible, TRectI{0, 0, 300, 200}, 0, 0));
    doc = std::make_unique<TDocApp>();
    docScope = std::make_unique<DocScope>(*doc);
    shellScope = std::make_unique<ShellScope>(strip);
    Dat().CreatePens();
    doc->CreateView(canvas.Handle());
    doc->par.dc = &dc;
    ResetPattern();
    // Throws away what building the windows queued, so a test that looks at the queue finds its
    // own messages.
    Drain();
  }
  // An empty pattern of system 1, class 2, sizes 22 to 26 at step 10, base 23.5, not graded.
  void ResetPattern() {
    // Sizes are held in tenths, so 235 is 23.5 and a step of 10 is one whole size. Table tests
    // also call this between rows.
    Clear(doc->pattern);
    TSizeSeries& s = Series();
    s.flags = 0;
    s.system = 1;
    s.shoeClass = 2;
    s.base = 235;
    s.smallest = 220;
    s.largest = 260;
    s.step = 10;
    s.count = 0;
    s.current = 0;
    s.baseLength = s.baseGirth = s.lengthStep = s.widthStep = 0.0f;
    Dat().currentLayer = 0;
  }
  void TearDown() override {
    // Undoes SetUp backwards: the panel lets go of the context, the view goes while both scopes
    // still stand, and the scopes end before the document is deleted.
    doc->par.dc = nullptr;
    doc->DestroyView();
    shellScope.reset();
    docScope.reset();
    doc.reset();
    Drain();
    SetResources(oldResources_);
  }
  // Takes the messages out in order without dispatching them. The loop also ends when PeekMsg
  // yields nothing although the count is above zero.
  static std::vector<TMsg> Drain() {
    std::vector<TMsg> seen;
    TMsg m;
    while (PendingCount() > 0 && PeekMsg(m, false)) seen.push_back(m);
    return seen;
  }

  TSizeSeries& Series() { return doc->pattern.series; }
  TPar& Par() { return doc->par; }
  static TPointI Centre(const TRectI& r) { return TPointI{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // A step of 1 stands for the left button and -1 for the right. OnClick takes the step before the
  // coordinates.
  void Click(const TRectI& r, int step) { Par().OnClick(step, Centre(r).x, Centre(r).y); }
  void DrawSomething() { PatternBuilder(doc->pattern).Part(0).Line({{0, 0}, {1000, 0}}); }
  std::vector<int> Frequencies() const {
    std::vector<int> f;
    // Keeps the first number of each recorded tone, so comparing with a list of one also proves
    // that just one tone sounded.
    for (const auto& t : tones.tones) f.push_back(t.first);
    return f;
  }
  // The series values a refused step must leave alone.
  std::vector<long> SeriesState() {
    const TSizeSeries& s = Series();
    return {static_cast<long>(s.flags), s.system, s.shoeClass, s.base, s.smallest, s.largest, s.step,
            s.count, s.current, static_cast<long>(s.baseLength * 100), static_cast<long>(s.lengthStep * 100)};
  }
  int Pixels(const TRectI& r, TColour c) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += bitmap.Pixel(x, y) == c;
    return n;
  }

  TWindow canvas;
  std::unique_ptr<TDocApp> doc;
  std::unique_ptr<DocScope> docScope;
  TStripShell strip;
  std::unique_ptr<ShellScope> shellScope;
  TToneRecorder tones;
  TTestDialogHost dialogs;
  // The start colour 0x123456 marks pixels that nothing has painted. The bitmap must be declared
  // before dc, which is built on it, as members are built in declaration order.
  TBitmap bitmap{94, 160, 0x123456};
  TDC dc{bitmap};

 private:
  const TResourceSet* oldResources_ = nullptr;
};

// A left click lowers the shoe class (2 to 1, and 0 round to 3) but raises system, layer, colour
// and base size. System 5 lies outside the cycle of 0 to 4 and enters it from either side: up to
// 0, down to 4.
TEST_F(ParPanel, FieldsStepBothWaysAndWrap) {
  struct Row {
    const char* name;
    std::function<void(ParPanel&)> setup;
    TRectI field;
    int step;
    std::function<int(ParPanel&)> value;
    int expected;
  };
  auto shoeClass = [](ParPanel& t) { return t.Series().shoeClass; };
  auto system = [](ParPanel& t) { return t.Series().system; };
  auto layer = [](ParPanel&) { return Dat().currentLayer; };
  auto colour = [](ParPanel&) { return Dat().colourIndex; };
  auto base = [](ParPanel& t) { return t.Series().base; };
  const Row rows[] = {
      {"class 0 left", [](ParPanel& t) { t.Series().shoeClass = 0; }, TPar::kShoeClassRect, 1, shoeClass, 3},
      {"class 3 right", [](ParPanel& t) { t.Series().shoeClass = 3; }, TPar::kShoeClassRect, -1, shoeClass, 0},
      {"class 2 left", [](ParPanel& t) { t.Series().shoeClass = 2; }, TPar::kShoeClassRect, 1, shoeClass, 1},
      {"system 5 left", [](ParPanel& t) { t.Series().system = 5; }, TPar::kSizeSystemRect, 1, system, 0},
      {"system 5 right", [](ParPanel& t) { t.Series().system = 5; }, TPar::kSizeSystemRect, -1, system, 4},
      {"system 0 right", [](ParPanel& t) { t.Series().system = 0; }, TPar::kSizeSystemRect, -1, system, 4},
      {"layer 3 left", [](ParPanel&) { Dat().currentLayer = 3; }, TPar::kLayerRect, 1, layer, 0},
      {"layer 0 right", [](ParPanel&) { Dat().currentLayer = 0; }, TPar::kLayerRect, -1, layer, 3},
      {"colour 8 left", [](ParPanel&) { Dat().colourIndex = 8; }, TPar::kSwatchRect, 1, colour, 0},
      {"colour 0 right", [](ParPanel&) { Dat().colourIndex = 0; }, TPar::kSwatchRect, -1, colour, 8},
      {"base 990 right", [](ParPanel& t) { t.Series().base = 990; }, TPar::kBaseSizeRect, -1, base, 980},
      {"base 235 left", [](ParPanel& t) { t.Series().base = 235; }, TPar::kBaseSizeRect, 1, base, 245},
      {"base 985 left stays in range", [](ParPanel& t) { t.Series().base = 985; }, TPar::kBaseSizeRect, 1, base,
       990},
  };
  // The pattern is not reset between rows. The base moves by 10, so 985 would reach 995; it is
  // held at 990, and no tone sounds because the size did change.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    tones.tones.clear();
    r.setup(*this);
    Click(r.field, r.step);
    EXPECT_EQ(r.value(*this), r.expected);
    EXPECT_TRUE(tones.tones.empty());
  }
}

// The expected values come from LoadSystemDefaults, so the test fixes which system and class get
// loaded, not the numbers. The system step keeps class 3; the class step then loads again for
// system 1.
TEST_F(ParPanel, SystemAndClassLoadTheirDefaults) {
  auto expectDefaultsOf = [&](int system, int shoeClass) {
    TSizeSeries want;
    want.system = system;
    want.shoeClass = shoeClass;
    ASSERT_TRUE(LoadSystemDefaults(want));
    EXPECT_EQ(Series().system, system);
    EXPECT_EQ(Series().shoeClass, shoeClass);
    EXPECT_EQ(Series().base, want.base);
    EXPECT_EQ(Series().smallest, want.smallest);
    EXPECT_EQ(Series().largest, want.largest);
    EXPECT_EQ(Series().step, want.step);
  };
  Series().system = 0;
  Series().shoeClass = 3;
  Click(TPar::kSizeSystemRect, 1);
  expectDefaultsOf(1, 3);
  Click(TPar::kShoeClassRect, 1);
  expectDefaultsOf(1, 2);
}

// The tone tells the reason. 500 sounds for a graded series and, on system, class and step, for a
// count of 5; 80 sounds when something is drawn, when targets are stored, or when the base already
// stands at its end, 990 or 10.
TEST_F(ParPanel, RefusalsSoundTheirToneAndChangeNothing) {
  struct Row {
    const char* name;
    std::function<void(ParPanel&)> setup;
    TRectI field;
    int step;
    int tone;
  };
  auto graded = [](ParPanel& t) { t.Series().flags |= TPar::kSeriesGraded; };
  auto counted = [](ParPanel& t) { t.Series().count = 5; };
  auto drawn = [](ParPanel& t) { t.DrawSomething(); };
  auto targets = [](ParPanel& t) { t.Series().targets.assign(5, TPointF{1, 1}); };
  const Row rows[] = {
      {"graded system", graded, TPar::kSizeSystemRect, 1, 500},
      {"graded class", graded, TPar::kShoeClassRect, 1, 500},
      {"graded step", graded, TPar::kStepRect, 1, 500},
      {"graded base", graded, TPar::kBaseSizeRect, 1, 500},
      {"graded smallest", graded, TPar::kSmallestRect, 1, 500},
      {"graded largest", graded, TPar::kLargestRect, -1, 500},
      {"graded mode", graded, TPar::kParamModeRect, 1, 500},
      {"counted system", counted, TPar::kSizeSystemRect, -1, 500},
      {"counted class", counted, TPar::kShoeClassRect, -1, 500},
      {"counted step", counted, TPar::kStepRect, 1, 500},
      {"drawn system", drawn, TPar::kSizeSystemRect, 1, 80},
      {"drawn class", drawn, TPar::kShoeClassRect, 1, 80},
      {"drawn base", drawn, TPar::kBaseSizeRect, 1, 80},
      {"targets base", targets, TPar::kBaseSizeRect, -1, 80},
      {"targets smallest", targets, TPar::kSmallestRect, 1, 80},
      {"targets largest", targets, TPar::kLargestRect, 1, 80},
      {"base 990 up", [](ParPanel& t) { t.Series().base = 990; }, TPar::kBaseSizeRect, 1, 80},
      {"base 10 down", [](ParPanel& t) { t.Series().base = 10; }, TPar::kBaseSizeRect, -1, 80},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Without the reset, a graded flag from one row would refuse the next row's click with the
    // wrong tone. The snapshot follows the setup, so the row's own changes do not count.
    ResetPattern();
    r.setup(*this);
    const std::vector<long> before = SeriesState();
    tones.tones.clear();
    Click(r.field, r.step);
    EXPECT_EQ(Frequencies(), std::vector<int>{r.tone});
    EXPECT_EQ(SeriesState(), before);
  }
}

// The order of the clicks matters: the first takes the step from 10 to 5, and the next two move by
// that new step, 220 to 225 and 260 to 255.
TEST_F(ParPanel, ADrawnPatternStillShiftsStepAndRange) {
  DrawSomething();
  Click(TPar::kStepRect, 1);
  EXPECT_EQ(Series().step, 5);
  Click(TPar::kSmallestRect, 1);
  EXPECT_EQ(Series().smallest, 225);
  Click(TPar::kLargestRect, -1);
  EXPECT_EQ(Series().largest, 255);
  EXPECT_TRUE(tones.tones.empty());
}

TEST_F(ParPanel, BackScreenRefusesIconsAndInputKindButStepsTheLayer) {
  doc->cur.backScreen = 1;
  Dat().inputKind = 0;
  const uint32_t flags = Dat().displayFlags;
  // The last rectangle makes a click at (92, 105), near the right edge of the 94 pixel wide panel.
  for (const TRectI& r : {TPar::kInputKindRect, TPar::kScanIconRect, TPar::kAuxIconRect, TPar::kAllSizesIconRect,
                          TRectI{90, 100, 94, 110}}) {
    tones.tones.clear();
    Click(r, 1);
    EXPECT_EQ(Frequencies(), std::vector<int>{500});
  }
  EXPECT_EQ(Dat().inputKind, 0);
  EXPECT_EQ(Dat().displayFlags, flags);
  EXPECT_TRUE(Drain().empty()) << "no command posted";

  const int presented = doc->cur.presentCount;
  tones.tones.clear();
  Click(TPar::kLayerRect, 1);
  EXPECT_EQ(Dat().currentLayer, 1);
  EXPECT_EQ(doc->cur.presentCount, presented) << "the back screen is not redrawn";
  // The swatch steps the new-path tool instead of the colour.
  Dat().newPathTool = 3;
  const int colour = Dat().colourIndex;
  Click(TPar::kSwatchRect, 1);
  EXPECT_EQ(Dat().newPathTool, 0);
  EXPECT_EQ(Dat().colourIndex, colour);
  EXPECT_TRUE(tones.tones.empty());
}

TEST_F(ParPanel, LayerStepSwitchesTheStripOnlyWhenItsModeIsWrong) {
  const int presented = doc->cur.presentCount;
  Dat().currentLayer = 2;
  // Layer 3 wants strip mode 1, layers 0 and 1 want mode 0. Going 2, 3, 0, 1 takes two toggles, on
  // entering layer 3 and on leaving it.
  Par().StepLayer(1);  // to 3: the piece strip
  EXPECT_EQ(strip.mode, 1);
  EXPECT_GT(doc->cur.presentCount, presented) << "the front screen is redrawn";
  Par().StepLayer(1);  // to 0: motif cells
  EXPECT_EQ(strip.mode, 0);
  Par().StepLayer(1);  // to 1: still motif cells
  EXPECT_EQ(strip.toggles, 2);
  // A strip already in the wanted mode stays.
  strip.mode = 1;
  Dat().currentLayer = 2;
  Par().StepLayer(1);
  EXPECT_EQ(strip.toggles, 2);
}

TEST_F(ParPanel, InputKindStartsTracing) {
  Dat().inputKind = 0;
  doc->SetTool(0);
  Click(TPar::kInputKindRect, 1);
  EXPECT_EQ(Dat().inputKind, 3);
  EXPECT_EQ(doc->tool, 1);
  Click(TPar::kInputKindRect, -1);
  Click(TPar::kInputKindRect, -1);
  EXPECT_EQ(Dat().inputKind, 7);
  EXPECT_EQ(doc->tool, 1);
}

TEST_F(ParPanel, CurrentSizeCyclesOnlyWhenGradedAndBetweenSteps) {
  // A count of 5 gives the indexes 0 to 4, so a step up from 4 wraps to 0. An ungraded series
  // ignores the click in silence; a graded one refuses it with 500 while doc->step is 1.
  Series().count = 5;
  Series().current = 4;
  Click(TPar::kCurrentSizeRect, 1);
  EXPECT_EQ(Series().current, 4) << "not graded: nothing";
  Series().flags |= TPar::kSeriesGraded;
  Click(TPar::kCurrentSizeRect, 1);
  EXPECT_EQ(Series().current, 0) << "wraps";
  Click(TPar::kCurrentSizeRect, -1);
  EXPECT_EQ(Series().current, 4);
  EXPECT_TRUE(tones.tones.empty());
  doc->step = 1;
  Click(TPar::kCurrentSizeRect, 1);
  EXPECT_EQ(Series().current, 4);
  EXPECT_EQ(Frequencies(), std::vector<int>{500});
  doc->step = 0;
}

// The kind is a single flag bit, so either button flips it and the right click undoes the left
// one.
TEST_F(ParPanel, PatternKindFlips) {
  Click(TPar::kPatternKindRect, 1);
  EXPECT_NE(Series().flags & TPar::kSeriesKind, 0u);
  Click(TPar::kPatternKindRect, -1);
  EXPECT_EQ(Series().flags & TPar::kSeriesKind, 0u);
}

TEST_F(ParPanel, StandardParametersAskBeforeTheyReplaceCustomOnes) {
  // Custom parameters that differ from the system's in both base and steps.
  TSizeSeries& s = Series();
  s.baseLength = 1.0f;
  s.baseGirth = 2.0f;
  s.lengthStep = 3.0f;
  s.widthStep = 4.0f;
  dialogs.AnswerMessageBox(kIdNo);
  Click(TPar::kParamModeRect, 1);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "重新计算本码参数和目标参数吗？");
  EXPECT_EQ(dialogs.boxes[0].caption, "提问");
  EXPECT_EQ(s.flags & TPar::kSeriesStandard, 0u);
  EXPECT_EQ(s.baseLength, 1.0f);

  dialogs.AnswerMessageBox(kIdYes);
  Click(TPar::kParamModeRect, 1);
  EXPECT_NE(s.flags & TPar::kSeriesStandard, 0u);
  EXPECT_EQ(IncrementsDiffer(s), (TSeriesDiff{false, false}));

  // Back to custom: no question, the values stay.
  const float length = s.baseLength;
  // Leaving standard mode keeps the values, so they still equal the system's and the switch back
  // has nothing to ask; the box count stays at 2 throughout.
  Click(TPar::kParamModeRect, 1);
  EXPECT_EQ(s.flags & TPar::kSeriesStandard, 0u);
  EXPECT_EQ(s.baseLength, length);
  EXPECT_EQ(dialogs.boxes.size(), 2u);

  // Parameters equal to the system's: switched without a question.
  Click(TPar::kParamModeRect, 1);
  EXPECT_NE(s.flags & TPar::kSeriesStandard, 0u);
  EXPECT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(tones.tones.empty());
}

TEST_F(ParPanel, StandardParametersAfterAYesAreTheSystemsAlsoWhenOnlyTheStepsDiffered) {
  TSizeSeries& s = Series();
  // With the standard flag on, ComputeIncrements fills in the system's own values. The added 50
  // then makes the length step the one difference, yet the question still names both groups.
  s.flags |= TPar::kSeriesStandard;
  ComputeIncrements(s);
  s.flags &= ~TPar::kSeriesStandard;
  s.lengthStep += 50.0f;
  dialogs.AnswerMessageBox(kIdYes);
  Click(TPar::kParamModeRect, 1);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "重新计算本码参数和目标参数吗？");
  EXPECT_EQ(IncrementsDiffer(s), (TSeriesDiff{false, false}));

  // Only the base differing: the question leaves out the target parameters.
  s.flags &= ~TPar::kSeriesStandard;
  // After the Yes the values match the system's again, so 10 more on the girth leaves the steps
  // equal.
  s.baseGirth += 10.0f;
  dialogs.AnswerMessageBox(kIdNo);
  Click(TPar::kParamModeRect, 1);
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].text, "重新计算本码参数吗？");
}

TEST_F(ParPanel, IconsPostTheirCommandsToTheMainWindow) {
  TWindow frame;
  ASSERT_TRUE(frame.Create("par-test-frame", "", WinFrame, TRectI{0, 0, 300, 300}, 0, 0));
  CPrm prm;
  ASSERT_TRUE(prm.CreatePanel(frame.Handle(), TRectI{200, 0, 294, 160}, 65535));
  // The panel's commands must reach the frame, the parent of the window set here. Draining next
  // keeps creation messages out of the result.
  Par().window = prm.Handle();
  Drain();
  Click(TPar::kScanIconRect, 1);
  Click(TPar::kAuxIconRect, -1);
  Click(TPar::kAllSizesIconRect, 1);
  std::vector<std::uint64_t> commands;
  for (const TMsg& m : Drain())
    if (m.id == MsgCommand && m.win == frame.Handle()) commands.push_back(m.wparam);
  EXPECT_EQ(commands, (std::vector<std::uint64_t>{34100, 34103, 34044}));
  // prm and frame end with this test while the panel lives until TearDown, so it must not keep the
  // handle.
  Par().window = 0;
}

TEST_F(ParPanel, DrawPaintsTheFieldsAtTheirRectangles) {
  Dat().colourIndex = 2;
  Dat().displayFlags &= ~kShowScanLines;
  Par().Draw();
  EXPECT_EQ(bitmap.Pixel(40, 69), 0xC8C8C8u) << "frame";
  EXPECT_EQ(bitmap.Pixel(89, 80), 0xC8C8C8u) << "frame";
  EXPECT_EQ(bitmap.Pixel(30, 106), Dat().LineColour(2)) << "swatch";
  EXPECT_EQ(bitmap.Pixel(30, 102), 0x123456u) << "the swatch's fill leaves its first row";
  // Backgrounds: highlighted fields and window-coloured ones.
  EXPECT_GT(Pixels(TPar::kLayerRect, 0xFFFF00), TPar::kLayerRect.Width() * TPar::kLayerRect.Height() / 3);
  // Text covers part of the background, so these are lower limits and not exact counts.
  EXPECT_GT(Pixels(TPar::kInputKindRect, 0xFFFF00), 200);
  EXPECT_GT(Pixels(TPar::kSizeSystemRect, 0xFFFFFF), 200);
  EXPECT_EQ(Pixels(TPar::kSizeSystemRect, 0x123456), 0);
  // The scan icon shows its off bitmap, then its on bitmap.
  TBitmap off, on;
  ASSERT_TRUE(off.LoadResource(TPar::kScanIconOff));
  ASSERT_TRUE(on.LoadResource(TPar::kScanIconOn));
  // Panel pixel (14, 139) is matched with icon pixel (1, 1), which puts the icon's top left corner
  // at (13, 138).
  EXPECT_EQ(bitmap.Pixel(14, 139), off.Pixel(1, 1));
  Dat().displayFlags |= kShowScanLines;
  Par().DrawScanIcon();
  EXPECT_EQ(bitmap.Pixel(14, 139), on.Pixel(1, 1));
  // If the two bitmaps were alike at this pixel, the comparisons above could not tell on from off.
  EXPECT_NE(off.Pixel(1, 1), on.Pixel(1, 1));

  // Back screen: the swatch shows the new-path tool's colour.
  doc->cur.backScreen = 1;
  Dat().newPathTool = 1;
  Par().DrawColourSwatch();
  EXPECT_EQ(bitmap.Pixel(30, 106), Dat().newPathToolColours[1]);
}

TEST_F(ParPanel, WithoutAContextNothingIsPainted) {
  // A null context stops the painting but not the step: the layer still goes from 0 to 1.
  Par().dc = nullptr;
  Par().Draw();
  Click(TPar::kLayerRect, 1);
  EXPECT_EQ(Pixels(TRectI{0, 0, 94, 160}, 0x123456), 94 * 160);
  EXPECT_EQ(Dat().currentLayer, 1);
}

TEST_F(ParPanel, TheWindowPaintsThroughItsOwnContextAndForwardsClicks) {
  TWindow frame;
  ASSERT_TRUE(frame.Create("par-test-frame", "", WinFrame, TRectI{0, 0, 300, 300}, 0, 0));
  CPrm prm;
  ASSERT_TRUE(prm.CreatePanel(frame.Handle(), TRectI{200, 0, 294, 160}, 65535));
  Dat().colourIndex = 4;
  TMsg paint;
  paint.win = prm.Handle();
  paint.id = MsgPaint;
  // While it paints, the window lends the panel its own context. Colour 4 must show in the window,
  // and the bitmap behind dc must keep its start colour.
  prm.OnMessage(paint);
  EXPECT_EQ(Par().dc, &dc) << "the panel's context is put back";
  EXPECT_EQ(TDC::ForWindow(prm.Handle()).GetPixel(30, 106), Dat().LineColour(4));
  EXPECT_EQ(bitmap.Pixel(30, 106), 0x123456u);

  TMsg click;
  click.win = prm.Handle();
  click.id = MsgRButtonDown;
  // Positions are in the panel window's own coordinates, so the field rectangles serve unchanged.
  click.pos = Centre(TPar::kSwatchRect);
  prm.OnMessage(click);
  EXPECT_EQ(Dat().colourIndex, 3);
  click.id = MsgLButtonDown;
  prm.OnMessage(click);
  EXPECT_EQ(Dat().colourIndex, 4);

  // Alt+A: the page switch.
  TCmdUI ui;
  EXPECT_EQ(prm.OnCmdMsg(kCmdSwitchPage, &ui), 1);
  EXPECT_EQ(prm.OnCmdMsg(kCmdSwitchPage + 1, &ui), 0);
  // A null TCmdUI carries the command out. Pages are 0 and 1, so 1 - page is the other one.
  const int page = doc->cur.currentPage;
  prm.OnCmdMsg(kCmdSwitchPage, nullptr);
  EXPECT_EQ(doc->cur.currentPage, 1 - page);
}

}  // namespace
