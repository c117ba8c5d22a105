// Commands that run out of memory part way, under an allocation limit (alloc_limit.h): the
// command is undone, the user is told, and the program goes on with the pattern and page
// it had, on the front screen, on the back screen and through the main loop.
#include "tests/memory/alloc_limit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tpic.h"
#include "tools/tdocapp.h"
#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/list.h"
#include "io/tdocfil.h"
#include "model/copy.h"
#include "model/elements.h"
#include "model/grade.h"
#include "model/file/xie.h"
#include "model/pattern.h"
#include "model/series.h"
#include "model/outnode.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "resources/qolm_resources.h"
#include "resources/rowdialogs.h"
#include "shell/mainframe.h"
#include "shell/qolmapp.h"
#include "model/frontstate.h"
#include "tests/document/shell_recorder.h"
#include "tests/document/tool_fixture.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/app_fixture.h"
#include "tests/support/compare.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/scene_buffers.h"
#include "tests/support/platform/test_dialog_host.h"
#include "resources/correctdialog.h"
#include "tests/support/validate.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRefused = 500;
constexpr uint32_t kCtrlButton = 0x8;  // the button flags' Ctrl
constexpr int kGradeCommand = 34039;  // 鞋样扩缩
constexpr int kCorrectCommand = 32884;  // 修正
constexpr const char* kWarning = "内存不够";

// Budgets that end a command at points spread over all it allocates.
std::vector<long long> Budgets(std::size_t total) {
  std::vector<long long> b;
  for (int k = 0; k < 12; ++k) b.push_back(static_cast<long long>(total) * k / 12);
  return b;
}

// Whether LeakSanitizer finds memory that nothing points at any more (never, in a build
// without it).
bool LeaksFound() {
#if defined(__SANITIZE_ADDRESS__)
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

int Snapshots(const TDocApp& doc) {
  int n = 0;
  for (const TUndoNode* node = doc.undo.oldest; node && node != doc.undo.head; node = node->next) ++n;
  return n;
}

// A document as the program holds one, with its shell, tones and dialogs recorded.
class MemoryTest : public ::testing::Test {
 protected:
  MemoryTest() : previousResources_(SetResources(&QolmResources())) {
    TDat& dat = Dat();
    dat.optionFlags &= ~(kOptAutoSave | kOptDefaultFolders);
    dat.currentLayer = 0;
    doc.picks = doc.front.picks.data();
    dir_ = (fs::temp_directory_path() / ("qolm-memory-" + std::to_string(getpid()))).string() + "/";
    fs::create_directories(dir_);
  }
  ~MemoryTest() override {
    alloc_limit::Stop();
    SetResources(previousResources_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The fixture of every element kind as the document's pattern, with one snapshot.
  void LoadEveryKind() {
    EveryKind fx;
    doc.ClearPatternState(nullptr);
    SwapPatterns(doc.pattern, fx.pattern);
    doc.RestartUndoRing();
  }
  int Tones(int frequency) const {
    int n = 0;
    for (const auto& [f, ms] : tones.tones) n += f == frequency;
    return n;
  }
  // Runs command as the main loop does, failing once past budget bytes (none: counting).
  void RunLimited(long long budget, const std::function<void()>& command) {
    alloc_limit::Arm(budget);
    doc.RunCommand(command);
    alloc_limit::Stop();
  }
  std::size_t Measure(const std::function<void()>& command) {
    alloc_limit::Count();
    command();
    alloc_limit::Stop();
    return alloc_limit::taken;
  }
  void ExpectToldOnce(std::size_t boxesBefore, int refusalsBefore) {
    ASSERT_EQ(host.boxes.size(), boxesBefore + 1);
    EXPECT_NE(host.boxes.back().text.find(kWarning), std::string::npos) << host.boxes.back().text;
    EXPECT_EQ(Tones(kRefused), refusalsBefore + 1);
  }

  TTestDialogHost host;
  TShellRecorder shell;
  TToneRecorder tones;
  TDocApp doc;
  std::string dir_;

 private:
  const TResourceSet* previousResources_;
};

// Grading every part of the fixture runs out at a dozen points of its course: each time the
// pattern is the one before the command, sound, with the ring as it was; the next grade runs.
TEST_F(MemoryTest, AGradeThatRunsOutIsUndoneAndTheNextOneRuns) {
  LoadEveryKind();
  doc.OnGrade();  // what the first grade sets up once is not counted
  LoadEveryKind();
  const std::size_t total = Measure([&] { doc.OnGrade(); });
  ASSERT_TRUE(HasGradedCopies(doc.pattern));
  ASSERT_GT(total, 0u);
  for (long long budget : Budgets(total)) {
    SCOPED_TRACE(budget);
    LoadEveryKind();
    TPattern before;
    CopyFrom(before, doc.pattern);
    const int snapshots = Snapshots(doc);
    const std::size_t boxes = host.boxes.size();
    const int refusals = Tones(kRefused);
    host.AnswerMessageBox(kIdOk);
    const int failures = alloc_limit::failures;
    RunLimited(budget, [&] { doc.OnGrade(); });
    ASSERT_EQ(alloc_limit::failures, failures + 1);
    ExpectToldOnce(boxes, refusals);
    EXPECT_TRUE(PatternsEqual(before, doc.pattern));
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    EXPECT_EQ(Snapshots(doc), snapshots);
    EXPECT_EQ(doc.step, 0);
    doc.OnGrade();
    EXPECT_TRUE(HasGradedCopies(doc.pattern));
    EXPECT_EQ(Snapshots(doc), snapshots + 1);
    Clear(before);
  }
}

// The grading redraws the canvas (全号显示 on) in bands on two threads; the helper band's
// thread runs out at every allocation it makes: each time the grade is undone and the user
// told, the calling thread goes on, and the next grade runs.
TEST_F(MemoryTest, AHelperBandThatRunsOutUndoesTheCommand) {
  MakeSceneBuffers(doc, 600, 400, 0);
  doc.FitArea(60000, 40000);
  ASSERT_GE(doc.buffers.sceneBitmap.Height(), 512);
  const int threads = SetRedrawThreads(2);
  Dat().currentLayer = 3;  // the layer of the part with every kind
  int runs = 0;
  for (long long budget = 0;; budget = alloc_limit::NextBudget()) {
    SCOPED_TRACE(budget);
    LoadEveryKind();
    Dat().displayFlags |= kShowAllSizes;  // the load put the display flags back
    TPattern before;
    CopyFrom(before, doc.pattern);
    const std::size_t boxes = host.boxes.size();
    const int failures = alloc_limit::failures;
    host.AnswerMessageBox(kIdOk);
    alloc_limit::ArmOthers(budget);
    doc.RunCommand([&] { doc.OnGrade(); });
    alloc_limit::Stop();
    const bool failed = alloc_limit::failures != failures;
    if (failed) {
      ++runs;
      ASSERT_EQ(host.boxes.size(), boxes + 1);
      EXPECT_NE(host.boxes.back().text.find(kWarning), std::string::npos);
      EXPECT_TRUE(PatternsEqual(before, doc.pattern));
    }
    Clear(before);
    if (!failed) break;  // it ran whole
    if (HasFailure()) break;
  }
  EXPECT_GT(runs, 0);
  EXPECT_TRUE(HasGradedCopies(doc.pattern));
  EXPECT_FALSE(LeaksFound());
  Dat().displayFlags &= ~kShowAllSizes;
  SetRedrawThreads(threads);
}

// A DXF import onto a page that runs out while reading or while its paths are appended: the
// page keeps the paths and the snapshots it had.
TEST_F(MemoryTest, ABackScreenImportThatRunsOutLeavesThePageAsItWas) {
  std::string text = "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < 200; ++i)
    text += "  0\nLINE\n 10\n" + std::to_string(i) + "\n 20\n0\n 11\n" + std::to_string(i) + "\n 21\n50\n";
  text += "  0\nENDSEC\n  0\nEOF\n";
  const std::string path = dir_ + "lines.dxf";
  std::ofstream(path, std::ios::binary) << text;
  doc.cur.backScreen = 1;
  PLTC& page = doc.pages[0];
  NewOutNode(page.paths, std::vector<TPointF>{{0, 0}, {100, 0}}, kOutKindOutline, 1);
  page.PushSnapshot();
  doc.ImportDxfBack(path);  // what the first import sets up once is not counted
  page.StepBack();
  const std::size_t total = Measure([&] { doc.ImportDxfBack(path); });
  ASSERT_EQ(CountOutNodes(page.paths), 201);
  page.StepBack();
  for (long long budget : Budgets(total)) {
    SCOPED_TRACE(budget);
    ASSERT_EQ(CountOutNodes(page.paths), 1);
    const TPageSnapshot* current = page.current;
    const std::size_t boxes = host.boxes.size();
    const int refusals = Tones(kRefused);
    host.AnswerMessageBox(kIdOk);
    RunLimited(budget, [&] { doc.ImportDxfBack(path); });
    ExpectToldOnce(boxes, refusals);
    ASSERT_EQ(CountOutNodes(page.paths), 1);
    EXPECT_EQ(page.paths->points, (std::vector<TPointF>{{0, 0}, {100, 0}}));
    EXPECT_EQ(page.current, current);
    EXPECT_TRUE(page.CanRedo());  // the import undone before is still there to redo
  }
  ASSERT_EQ(doc.ImportDxfBack(path), 1);
  EXPECT_EQ(CountOutNodes(page.paths), 201);
}

// The period key rebuilds the page from the layer: running out part way, after the page was
// emptied, gives back the page of the ring's current step, which stays the current one.
TEST_F(MemoryTest, AnOutputThatRunsOutLeavesThePageAsItsRingHoldsIt) {
  LoadEveryKind();
  Dat().currentLayer = doc.pattern.first.Layer();  // the layer of the part with every kind
  PLTC& page = doc.pages[0];
  doc.OutputLayerAsDrawn();
  ASSERT_NE(page.paths, nullptr);
  auto record = [&] {
    std::vector<std::pair<uint32_t, std::vector<TPointF>>> out;
    for (const TOutNode* n = page.paths; n != nullptr; n = n->next) out.emplace_back(n->flags, n->points);
    return out;
  };
  const auto before = record();
  const TPageSnapshot* current = page.current;
  const std::size_t total = Measure([&] { doc.OutputLayerAsDrawn(); });
  ASSERT_TRUE(page.StepBack());
  ASSERT_EQ(page.current, current);
  for (long long budget : Budgets(total)) {
    SCOPED_TRACE(budget);
    const std::size_t boxes = host.boxes.size();
    const int refusals = Tones(kRefused);
    host.AnswerMessageBox(kIdOk);
    const int failures = alloc_limit::failures;
    RunLimited(budget, [&] { doc.OutputLayerAsDrawn(); });
    ASSERT_EQ(alloc_limit::failures, failures + 1);
    ExpectToldOnce(boxes, refusals);
    EXPECT_EQ(record(), before);
    EXPECT_EQ(page.current, current);
    EXPECT_TRUE(page.CanUndo());  // back to the empty page the ring started from
  }
}

// The material report runs out while it builds its table: the page keeps its paths and
// nothing of the half-built table is left unfreed.
TEST_F(MemoryTest, AReportThatRunsOutLeavesThePageAndNoLeak) {
  LoadEveryKind();
  Dat().currentLayer = doc.pattern.first.Layer();
  PLTC& page = doc.pages[0];
  doc.OutputLayerAsDrawn();
  ASSERT_NE(page.paths, nullptr);
  const int count = CountOutNodes(page.paths);
  const std::size_t total = Measure([&] { doc.OnMaterialReport(); });
  ASSERT_GT(CountOutNodes(page.paths), count);
  ASSERT_TRUE(page.StepBack());
  ASSERT_EQ(CountOutNodes(page.paths), count);
  for (long long budget : Budgets(total)) {
    SCOPED_TRACE(budget);
    host.AnswerMessageBox(kIdOk);
    const int failures = alloc_limit::failures;
    RunLimited(budget, [&] { doc.OnMaterialReport(); });
    ASSERT_EQ(alloc_limit::failures, failures + 1);
    EXPECT_EQ(CountOutNodes(page.paths), count);
    EXPECT_FALSE(LeaksFound());
  }
}

// 排位 of a page filled by the size outputs, with the material report's tables on it, runs
// out at every hundredth of its course: each time the page is as the ring holds it, the
// user is told once, and nothing of the layout's copy of the page is left unfreed.
TEST_F(MemoryTest, ALayoutThatRunsOutLeavesThePageAndNoLeak) {
  LoadEveryKind();
  ASSERT_GT(doc.GradePattern(), 0);
  std::vector<int> sizes;
  for (int i = 0; i < doc.pattern.series.count; ++i) sizes.push_back(i);
  for (int i = 0; i < 3; ++i) host.AnswerMessageBox(kIdOk);  // sizes some element lacks, if any
  doc.OutputSelectedSizes(sizes, true);
  if (doc.pattern.pieces != nullptr) doc.OutputPieceAllSizes(doc.pattern.pieces);
  doc.OnMaterialReport();
  PLTC& page = doc.pages[0];
  ASSERT_GT(CountOutNodes(page.paths), 100);
  auto record = [&] {
    std::vector<std::pair<uint32_t, std::vector<TPointF>>> out;
    for (const TOutNode* n = page.paths; n != nullptr; n = n->next) out.emplace_back(n->flags, n->points);
    return out;
  };
  const auto before = record();
  host.AnswerMessageBox(kIdOk);  // items no sheet takes, if any
  const std::size_t total = Measure([&] { doc.AutoLayout(); });
  ASSERT_NE(record(), before);
  ASSERT_TRUE(page.StepBack());
  ASSERT_EQ(record(), before);
  host.boxes.clear();
  int failed = 0;
  for (int k = 0; k < 100; ++k) {
    const long long budget = static_cast<long long>(total) * k / 100;
    SCOPED_TRACE(budget);
    const std::size_t boxes = host.boxes.size();
    const int refusals = Tones(kRefused);
    host.AnswerMessageBox(kIdOk);
    const int failures = alloc_limit::failures;
    RunLimited(budget, [&] { doc.AutoLayout(); });
    if (alloc_limit::failures == failures) {  // ran whole
      ASSERT_TRUE(page.StepBack());
      host.boxes.resize(boxes);
      continue;
    }
    ++failed;
    ExpectToldOnce(boxes, refusals);
    EXPECT_EQ(record(), before);
    ASSERT_FALSE(LeaksFound());
  }
  EXPECT_GE(failed, 95);
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening another pattern over the user's, replacing it or merging it in (合并), runs out at
// points spread over all it allocates: each time the document keeps its pattern, its file
// name and its undo ring, and F2 then writes the user's file as it was.
TEST_F(MemoryTest, AnOpenThatRunsOutLeavesThePatternItsNameAndItsRing) {
  LoadEveryKind();
  const std::string mine = dir_ + "mine.XIE";
  ASSERT_EQ(doc.SaveXie(mine, 0), 1);
  // The file as the program writes the pattern it read from it.
  ASSERT_EQ(doc.OpenXie(mine, 0), 1);
  ASSERT_EQ(doc.SaveXie(mine, 0), 1);
  const std::vector<uint8_t> saved = FileBytes(mine);
  // The other file holds graded copies and a picture.
  Grade(doc.pattern);
  doc.pattern.series.flags |= kSeriesSaveGraded | kSeriesSavePictures;
  AppendPicture(doc.pictures, new TPIC);
  const std::string other = dir_ + "other.XIE";
  ASSERT_EQ(doc.SaveXie(other, 0), 1);
  doc.DeletePictures();
  // The user's file open, with an undo step and its name.
  auto openMine = [&] {
    if (doc.pattern.modified != 0) host.AnswerMessageBox(kIdYes);  // a merge is left behind
    ASSERT_EQ(doc.OpenXie(mine, 0), 1);
    doc.PushUndo(false);
  };
  for (int merge : {0, 1}) {
    SCOPED_TRACE(merge != 0 ? "merge" : "replace");
    openMine();
    doc.OpenXie(other, merge);  // what the first open sets up once is not counted
    openMine();
    const std::size_t total = Measure([&] { doc.OpenXie(other, merge); });
    for (long long budget : Budgets(total)) {
      SCOPED_TRACE(budget);
      openMine();
      // What the user had besides the pattern: a picture, the layer and the view.
      TPIC* picture = new TPIC;
      AppendPicture(doc.pictures, picture);
      Dat().currentLayer = 1;
      const TViewWords view = doc.view;
      TPattern before;
      CopyFrom(before, doc.pattern);
      const TUndoNode* current = doc.undo.current;
      const int snapshots = Snapshots(doc);
      const std::size_t boxes = host.boxes.size();
      const int refusals = Tones(kRefused);
      host.AnswerMessageBox(kIdOk);
      const int failures = alloc_limit::failures;
      RunLimited(budget, [&] { doc.OpenXie(other, merge); });
      ASSERT_EQ(alloc_limit::failures, failures + 1);
      ExpectToldOnce(boxes, refusals);
      EXPECT_TRUE(PatternsEqual(before, doc.pattern));
      EXPECT_TRUE(PatternIsValid(doc.pattern));
      ASSERT_EQ(doc.front.name, mine);  // else F2 would write elsewhere
      EXPECT_EQ(doc.front.lastSaved, mine);
      EXPECT_EQ(doc.undo.current, current);
      EXPECT_EQ(Snapshots(doc), snapshots);
      EXPECT_TRUE(PatternsEqual(before, doc.undo.current->pattern));
      EXPECT_EQ(doc.pictures, picture);
      EXPECT_EQ(picture->next, nullptr);
      EXPECT_EQ(Dat().currentLayer, 1);
      EXPECT_EQ(doc.view, view);
      host.AnswerMessageBox(kIdYes);  // the file is there: replace it
      doc.OnSaveXie();
      EXPECT_EQ(FileBytes(mine), saved);
      Clear(before);
    }
  }
}

// An open that runs out while it reads the reference-line groups and the pictures after
// the pattern leaks none of the records it had read (LeakSanitizer looks after each).
TEST_F(MemoryTest, AnOpenThatRunsOutInItsTrailersLeavesNothingBehind) {
  doc.ClearPatternState(nullptr);
  PatternBuilder(doc.pattern).Part(0).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}}).Closed();
  for (int g = 0; g < 60; ++g) {
    std::vector<TPointF> points;
    for (int i = 0; i < 40; ++i) points.push_back({float(i * 10), float(g * 10)});
    NewRefGroup(doc.refGroups)->chain = NewPolyline(std::move(points));
  }
  doc.pattern.series.flags |= kSeriesSavePictures;
  for (int p = 0; p < 20; ++p) AppendPicture(doc.pictures, new TPIC);
  const std::string path = dir_ + "traced.XIE";
  ASSERT_EQ(doc.SaveXie(path, 0), 1);
  ASSERT_EQ(doc.OpenXie(path, 0), 1);
  ASSERT_EQ(ListLength(doc.refGroups), 60u);
  const std::size_t total = Measure([&] { doc.OpenXie(path, 0); });
  for (int k = 1; k < 40; ++k) {
    const long long budget = static_cast<long long>(total) * k / 40;
    SCOPED_TRACE(budget);
    const std::size_t boxes = host.boxes.size();
    const int refusals = Tones(kRefused);
    host.AnswerMessageBox(kIdOk);
    RunLimited(budget, [&] { doc.OpenXie(path, 0); });
    ExpectToldOnce(boxes, refusals);
    EXPECT_EQ(ListLength(doc.refGroups), 60u);
    EXPECT_FALSE(LeaksFound());
  }
}

// The page open on the back screen the same way: the page keeps its paths, its name and its
// undo ring, and F2 writes the page's file as it was.
TEST_F(MemoryTest, APageOpenThatRunsOutLeavesThePageItsNameAndItsRing) {
  doc.cur.backScreen = 1;
  PLTC& page = doc.pages[0];
  NewOutNode(page.paths, std::vector<TPointF>{{0, 0}, {100, 0}}, kOutKindOutline, 1);
  const std::string mine = dir_ + "mine.OUT";
  ASSERT_EQ(doc.SaveOut(mine, 0), 1);
  const std::vector<uint8_t> saved = FileBytes(mine);
  for (int i = 0; i < 200; ++i)
    NewOutNode(page.paths, std::vector<TPointF>{{0, float(i)}, {100, float(i)}, {50, 50}}, kOutKindOutline, i);
  const std::string other = dir_ + "other.OUT";
  ASSERT_EQ(doc.SaveOut(other, 0), 1);
  auto openMine = [&] {
    ASSERT_EQ(doc.OpenOut(mine), 1);
    NewOutNode(page.paths, std::vector<TPointF>{{5, 5}, {6, 6}}, kOutKindOutline, 2);
    page.PushSnapshot();
    page.StepBack();  // a step to redo
  };
  openMine();
  doc.OpenOut(other);  // what the first open sets up once is not counted
  openMine();
  const std::size_t total = Measure([&] { doc.OpenOut(other); });
  for (long long budget : Budgets(total)) {
    SCOPED_TRACE(budget);
    openMine();
    const TPageSnapshot* current = page.current;
    const std::size_t boxes = host.boxes.size();
    const int refusals = Tones(kRefused);
    host.AnswerMessageBox(kIdOk);
    const int failures = alloc_limit::failures;
    RunLimited(budget, [&] { doc.OpenOut(other); });
    ASSERT_EQ(alloc_limit::failures, failures + 1);
    ExpectToldOnce(boxes, refusals);
    ASSERT_EQ(CountOutNodes(page.paths), 1);
    EXPECT_EQ(page.paths->points, (std::vector<TPointF>{{0, 0}, {100, 0}}));
    ASSERT_EQ(page.name, mine);  // else F2 would write elsewhere
    EXPECT_EQ(page.filePath, mine);
    EXPECT_EQ(page.current, current);
    EXPECT_FALSE(page.CanUndo());
    EXPECT_TRUE(page.CanRedo());
    host.AnswerMessageBox(kIdYes);  // the file is there: replace it
    doc.OnSaveOut();
    EXPECT_EQ(FileBytes(mine), saved);
  }
}

// A document on an offscreen canvas (one pixel 10 units, world (0, 0) at the lower left),
// for tools driven by clicks.
class MemoryToolTest : public MemoryTest {
 protected:
  static constexpr int kHeight = 600;
  void SetUp() override {
    ASSERT_TRUE(CreateCanvas(canvas, "memory-canvas", 800, kHeight));
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
    SetRoundView(doc, kHeight);
    Dat().snapModes = 0;
    Dat().pickAperture = 4;
    Dat().optionFlags |= kOptButtonsPan;  // the right button goes straight to the tool
    InitOutputSetup(doc.front.setup);     // the program's trace buttons and cut flags
    doc.PushUndo(false);
  }
  void TearDown() override {
    doc.DestroyView();
    DrainMessages();
  }
  static TPointI Px(TPointF w) {
    return {static_cast<int>(std::lround(w.x / 10)), static_cast<int>(std::lround(kHeight - w.y / 10))};
  }
  void Click(TPointF w, char button = 'L', uint32_t keys = 0) {
    const TPointI p = Px(w);
    script.Click(canvas.Handle(), button, p.x, p.y, keys);
  }
  void Run() { RunCanvasScript(doc, script); }
  // Lines drawn with the input through the points, each ending at a point the next line
  // starts from; the right button at the first point closes them, else ends at the last.
  void Draw(int kind, const std::vector<std::vector<TPointF>>& lines, bool close = true) {
    Dat().inputKind = kind;
    doc.SetTool(1);
    for (const std::vector<TPointF>& line : lines)
      for (std::size_t i = 0; i < line.size(); ++i)
        Click(line[i], 'L', i + 1 == line.size() && &line != &lines.back() ? KeyStateShift : 0u);
    Click(close ? lines.front().front() : lines.back().back(), 'R');
    Run();
  }
  // 等量扩边 of mm on the line through the point.
  void SeamWidth(TPointF on, const char* mm) {
    doc.SetTool(106);
    host.OnNextDialog([mm](TDialog& d) {
      d.UserSetText(kSideWidth, mm);
      d.UserClick(kIdOk);
    });
    const TPointI p = Px(on);
    script.Press(canvas.Handle(), 'L', p.x, p.y).Release(canvas.Handle(), 'L', p.x, p.y);
    Run();
  }
  // A vamp-like part of curves with seam widths and a traced inner line, and a straight
  // board across it: the pattern as the input tools leave it.
  void DrawPartAndBoard() {
    Dat().traceCurveType = 2;
    Draw(0, {{{1000, 1000}, {3000, 900}, {5000, 1000}}, {{5100, 3000}, {5000, 5000}}, {{3000, 5100}, {1000, 5000}}, {{900, 3000}}});
    Draw(0, {{{2000, 2000}, {3000, 2200}, {4000, 2000}}}, false);  // inside: an inner line
    Draw(1, {{{500, 2500}, {6000, 2500}, {6000, 3500}, {500, 3500}}});
    SeamWidth({3000, 900}, "5");
    SeamWidth({3000, 5100}, "4");
    ASSERT_EQ(ListLength(doc.pattern.first.next), 2u);
    ASSERT_EQ(ListLength(doc.pattern.first.next->innerLines), 1u);
  }
  // Runs steps (clicks the tool needs first) and then last under the limit at failure points
  // spread over all last allocates: each time the user is told once, the pattern and the
  // undo ring are those before the steps, and nothing is left unfreed. At least minFailed
  // of the hundred runs fail; the others fall where the program does without what it asked
  // for. With eachAllocation every allocation last makes fails in turn, until it runs whole
  // (what is left unfreed is looked for once, at the end).
  void ExpectEveryFailureUndone(const std::function<void()>& steps, const std::function<void()>& last,
                                int minFailed = 95, bool eachAllocation = false) {
    TPattern before;
    CopyFrom(before, doc.pattern);
    std::uint64_t pushes = doc.undo.pushes;
    steps();
    last();  // what the first run sets up once is not counted
    ASSERT_EQ(doc.undo.pushes, ++pushes) << "the command ran";
    doc.UndoFrontScreen();
    ASSERT_TRUE(PatternsEqual(before, doc.pattern));
    const TUndoNode* current = doc.undo.current;
    steps();
    const std::size_t total = Measure(last);
    ASSERT_EQ(doc.undo.pushes, ++pushes);
    doc.UndoFrontScreen();
    int failed = 0;
    for (int k = 0; eachAllocation || k < 100; ++k) {
      const long long budget = eachAllocation ? (k == 0 ? 0 : alloc_limit::NextBudget())
                                              : static_cast<long long>(total) * k / 100;
      SCOPED_TRACE(budget);
      steps();
      const std::size_t boxes = host.boxes.size();
      const int refusals = Tones(kRefused);
      host.AnswerMessageBox(kIdOk);
      const int failures = alloc_limit::failures;
      RunLimited(budget, last);
      // The run took less than the measured one, or the failure fell where the program does
      // without what it asked for (a helper thread that is not started, the temporary buffer
      // of a stable sort): it ran whole, and is undone for the next.
      if (alloc_limit::failures == failures || (doc.undo.pushes == pushes + 1 && host.boxes.size() == boxes)) {
        ASSERT_EQ(doc.undo.pushes, ++pushes);
        doc.UndoFrontScreen();
        if (eachAllocation && alloc_limit::failures == failures) break;  // every allocation failed once
        continue;
      }
      ++failed;
      ExpectToldOnce(boxes, refusals);
      EXPECT_TRUE(PatternsEqual(before, doc.pattern));
      EXPECT_TRUE(PatternIsValid(doc.pattern));
      EXPECT_EQ(doc.undo.pushes, pushes);
      EXPECT_EQ(doc.undo.current, current);
      EXPECT_EQ(doc.step, 0);
      if (!eachAllocation) ASSERT_FALSE(LeaksFound());
      else if (HasFailure()) break;
    }
    if (eachAllocation) EXPECT_FALSE(LeaksFound());
    EXPECT_GE(failed, minFailed);
    Clear(before);
  }

  TWindow canvas;
  TScriptedMessages script;
};

// 分板 and 叠板 of the board across the part, run out at every hundredth of their course.
TEST_F(MemoryToolTest, CuttingOrStackingBoardsThatRunsOutLeavesThePatternAndNoLeak) {
  ASSERT_NO_FATAL_FAILURE(DrawPartAndBoard());
  for (int tool : {132, 164}) {
    SCOPED_TRACE(tool);
    const TPointI on = Px({6000, 3000});
    ExpectEveryFailureUndone(
        [&] {
          doc.SetTool(tool);
          Click({3000, 5100});
          if (tool == 164) Click({6000, 3000});
          Run();
        },
        [&] {
          if (tool == 132) doc.OnLButtonDown(0, on.x, on.y);
          else doc.OnRButtonDown(0, on.x, on.y);
        });
  }
}

// 提取 of the part's four edges with its inner line (拷贝内线), as a piece and as a part,
// run out at every hundredth of the right click's course.
TEST_F(MemoryToolTest, AnExtractionThatRunsOutLeavesThePatternAndNoLeak) {
  ASSERT_NO_FATAL_FAILURE(DrawPartAndBoard());
  Dat().extractionInner = 1;
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Dat().extractionMode = mode;
    const TPointI away = Px({7000, 500});
    ExpectEveryFailureUndone(
        [&] {
          doc.SetTool(112);
          const TPart& part = *doc.pattern.first.next;  // as the undo ring gives it back
          for (const TLine* l = part.outlineLines; l != nullptr; l = l->next) Click(l->points[l->points.size() / 2]);
          Run();
        },
        [&] { doc.OnRButtonDown(0, away.x, away.y); });
  }
}

// The back button of the input takes back a graded part's inner line opened from a file,
// longer than the point buffer of a program just started has room for, run out at points
// spread over its course: where it runs out the line stays in the part with its graded
// copies, and nothing is left unfreed.
TEST_F(MemoryToolTest, ATakeBackThatRunsOutLeavesTheLineAndNoLeak) {
  PatternBuilder(doc.pattern).Steps(250, 250, 10, 5).Sizes(200, 240, 10, 220);
  Draw(1, {{{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}}});
  std::vector<TPointF> wave;
  for (int i = 0; i < 120; ++i) wave.push_back({1500.0f + 25.0f * i, i % 2 == 0 ? 2500.0f : 2600.0f});
  Draw(1, {wave}, false);
  ASSERT_NE(doc.pattern.first.next, nullptr);
  ASSERT_EQ(ListLength(doc.pattern.first.next->innerLines), 1u);
  doc.OnGrade();
  ASSERT_TRUE(HasGradedCopies(doc.pattern));
  doc.pattern.series.flags |= kSeriesSaveGraded;
  const std::string path = dir_ + "wave.XIE";
  ASSERT_EQ(doc.SaveXie(path, 0), 1);
  const auto open = [&] {
    ASSERT_EQ(doc.OpenXie(path, 0), 1);
    std::vector<TVertex>().swap(doc.points);  // as a program just started has it
    doc.pointCount = 0;
    doc.SetTool(1);
    Dat().inputKind = 1;
  };
  const auto takeBack = [&] {
    Click({3000, 3000}, 'R', KeyStateAlt);
    Run();
  };
  open();
  const std::size_t total = Measure(takeBack);
  ASSERT_EQ(doc.pattern.first.next->innerLines, nullptr) << "the line was taken back";
  ASSERT_EQ(doc.pointCount, 120);
  // Finely over the start, where the line is unlinked and the buffer grows, then spread.
  std::vector<long long> budgets = Budgets(total);
  for (long long b = 0; b < 8192; b += 128) budgets.push_back(b);
  int failed = 0;
  for (long long budget : budgets) {
    SCOPED_TRACE(budget);
    open();
    host.AnswerMessageBox(kIdOk);
    const int failures = alloc_limit::failures;
    RunLimited(budget, takeBack);
    const TPart& part = *doc.pattern.first.next;
    if (alloc_limit::failures != failures) {
      ++failed;
      ASSERT_EQ(ListLength(part.innerLines), 1u);
      int copies = 0;
      for (const TLine* c = part.innerLines->graded; c != nullptr; c = c->graded) ++copies;
      EXPECT_EQ(copies, 5);
    }
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    ASSERT_FALSE(LeaksFound());
  }
  EXPECT_GT(failed, 0);
  doc.SetTool(0);
}

// Commands that build new lines, records or a part from what is there, each from the state
// the program's own commands leave, run out at every hundredth of their course.
TEST_F(MemoryToolTest, AFoldACornerCutAndAPartFromAPieceThatRunOutLeaveThePatternAndNoLeak) {
  ASSERT_NO_FATAL_FAILURE(DrawPartAndBoard());
  // A part with a straight edge to fold about, apart from the others.
  Draw(0, {{{6500, 5800}, {6500, 4000}}, {{7500, 4000}}, {{7800, 5000}, {7500, 5800}}});
  ASSERT_EQ(ListLength(doc.pattern.first.next), 3u);
  auto holdKeys = [](uint32_t keys) {
    TMsg msg{};
    msg.id = MsgNone;
    msg.keyState = keys;
    DispatchMsg(msg);
  };
  auto vamp = [&]() -> TPart& { return *doc.pattern.first.next; };  // as the undo ring gives it back
  struct TRow {
    const char* name;
    std::function<void()> prepare;  // the state the command starts from, a step of its own
    std::function<void()> steps;
    std::function<void()> last;
    int minFailed = 95;  // of the hundred runs
  };
  const TRow rows[] = {
      {"对折 with Alt: the part mirrored about its edge", [] {},
       [&] {
         doc.SetTool(24);
         holdKeys(KeyStateAlt);
       },
       [&] {
         const TPointI on = Px({6500, 4900});
         doc.OnLButtonDown(0, on.x, on.y);
       }},
      {"截角 on a rounded corner",
       [&] {
         doc.SetTool(122);  // 倒角 at the corner the right edge ends at
         Click({5000, 4800}, 'L', KeyStateCtrl);
         Run();
         ASSERT_NE(vamp().chamfers, nullptr);
       },
       [&] { doc.SetTool(105); },
       [&] {
         const std::vector<TPointF>& arc = vamp().chamfers->points;
         const TPointI on = Px(arc[arc.size() / 2]);
         doc.OnLButtonDown(0, on.x, on.y);
       }},
      {"截角 along an inner line at another corner of the rounded part",
       [&] {
         Draw(0, {{{4400, 1250}, {4750, 1600}}}, false);
         ASSERT_EQ(ListLength(vamp().innerLines), 2u);
       },
       [&] {
         doc.SetTool(105);
         Click({4575, 1425});
         Run();
       },
       [&] {
         // Near the start of the right edge, at the corner the line cuts off.
         const TLine* right = vamp().outlineLines->next;
         const TPointI on = Px(right->points[right->points.size() / 8]);
         doc.OnLButtonDown(0, on.x, on.y);
       },
       // The size label of the part the corner goes to is placed by a stable sort, whose
       // temporary buffer is a tenth of what the cut takes: a failure there leaves the sort
       // to work in place, and the cut runs whole.
       85},
      {"生成部位 of an extracted piece",
       [&] {
         Dat().extractionInner = 1;
         Dat().extractionMode = 0;
         doc.SetTool(112);
         for (const TLine* l = vamp().outlineLines; l != nullptr; l = l->next) Click(l->points[l->points.size() / 2]);
         Click({7000, 500}, 'R');
         Run();
         ASSERT_NE(doc.pattern.pieces, nullptr);
         ASSERT_NE(doc.pattern.pieces->innerSegs, nullptr);
       },
       [] {},
       [&] { ASSERT_NE(doc.PartFromPiece(doc.pattern.pieces->number), nullptr); }},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::uint64_t pushes = doc.undo.pushes;
    ASSERT_NO_FATAL_FAILURE(row.prepare());
    ASSERT_LE(doc.undo.pushes, pushes + 1) << "the state is at most one step";
    ExpectEveryFailureUndone(row.steps, row.last, row.minFailed);
    holdKeys(0);
    if (HasFatalFailure()) return;  // a leak found stays found for the rows after
  }
}

// 加裥 with Ctrl (the side and the depths of the settings: two 3 mm pleats on both sides)
// of a part drawn with 曲线, folded along an inner 直线 line across it and along its bottom
// edge, run out at every allocation the click makes.
TEST_F(MemoryToolTest, APleatThatRunsOutLeavesThePatternAndNoLeak) {
  Dat().traceCurveType = 2;
  Draw(0, {{{1000, 1000}, {3000, 900}, {5000, 1000}}, {{5100, 3000}, {5000, 5000}}, {{3000, 5100}, {1000, 5000}}, {{900, 3000}}});
  Draw(0, {{{1800, 2000}, {3000, 2200}, {4200, 2000}}}, false);  // crossed by the fold line
  Draw(1, {{{3000, 1300}, {3000, 4700}}}, false);                 // the fold line
  ASSERT_EQ(ListLength(doc.pattern.first.next), 1u);
  ASSERT_EQ(ListLength(doc.pattern.first.next->innerLines), 2u);
  Dat().pleatCount = 2;
  Dat().pleatDirection = 1;
  Dat().pleatState = 1;
  Dat().pleatUpper = Dat().pleatLower = 300;
  for (TPointF on : {TPointF{3000, 4000}, TPointF{3000, 900}}) {
    SCOPED_TRACE(on.y);
    const TPointI at = Px(on);
    ExpectEveryFailureUndone([&] { doc.SetTool(193); },
                             [&] { doc.OnLButtonDown(kCtrlButton, at.x, at.y); }, 100, true);
    if (HasFatalFailure()) return;
  }
}

// 定针 put in with the input at a graded size (全号显示 on, the largest size shown) of a part
// drawn with 曲线 and graded at the size system's steps: its copies for every size are made
// and their circles built as it goes in, run out at every allocation the click makes.
TEST_F(MemoryToolTest, AStitchMarkPutInAtAGradedSizeThatRunsOutLeavesNoLeak) {
  Dat().traceCurveType = 2;
  Draw(0, {{{1000, 1000}, {3000, 900}, {5000, 1000}}, {{5100, 3000}, {5000, 5000}}, {{3000, 5100}, {1000, 5000}}, {{900, 3000}}});
  TSizeSeries& series = doc.pattern.series;
  series.flags |= kSeriesComputed;
  ASSERT_TRUE(LoadSystemDefaults(series));
  ASSERT_GT(series.lengthStep, 0.0f);
  doc.PushUndo();
  doc.OnGrade();
  ASSERT_TRUE(HasGradedCopies(doc.pattern));
  const int displayFlags = Dat().displayFlags;
  if (!Dat().Shows(kShowAllSizes)) doc.ToggleAllSizes();
  {
    DocScope scope(doc);
    doc.par.StepCurrentSize(series.count - 1 - series.current);
  }
  ASSERT_NE(series.current, BaseIndex(series));
  Dat().inputKind = 3;  // 定针
  const TPointI at = Px({3000, 3000});
  ExpectEveryFailureUndone([&] { doc.SetTool(1); }, [&] { doc.OnLButtonDown(0, at.x, at.y); }, 20, true);
  const TPart& part = *doc.pattern.first.next;
  EXPECT_EQ(part.stitchMarks, nullptr);
  Dat().displayFlags = displayFlags;
}

// Through the program's own loop: the grade command sent from the menu runs out, the main
// window stays and the pattern is kept.
class MemoryAppTest : public TAppTest {
 protected:
  void TearDown() override {
    alloc_limit::Stop();
    TAppTest::TearDown();
  }
};

TEST_F(MemoryAppTest, TheMainLoopEndsTheCommandNotTheProgram) {
  ASSERT_EQ(Start(), 1);
  Pump();
  TDocApp& doc = Document();
  Dat().optionFlags &= ~kOptAutoSave;
  EveryKind fx;
  SwapPatterns(doc.pattern, fx.pattern);
  doc.RestartUndoRing();
  TPattern before;
  CopyFrom(before, doc.pattern);
  TMsg grade;
  grade.win = app_->MainFrame()->Handle();
  grade.id = MsgCommand;
  grade.wparam = kGradeCommand;
  alloc_limit::Count();
  CQolmApp::DispatchCommand(grade);
  alloc_limit::Stop();
  const std::size_t total = alloc_limit::taken;
  ASSERT_TRUE(HasGradedCopies(doc.pattern));
  doc.UndoFrontScreen();
  dialogs_.AnswerMessageBox(kIdOk);
  alloc_limit::Arm(static_cast<long long>(total / 2));
  CQolmApp::DispatchCommand(grade);
  alloc_limit::Stop();
  ASSERT_FALSE(dialogs_.boxes.empty());
  EXPECT_NE(dialogs_.boxes.back().text.find(kWarning), std::string::npos);
  EXPECT_NE(app_->MainFrame()->Handle(), 0u);
  EXPECT_TRUE(PatternsEqual(before, doc.pattern));
  Clear(before);
}


// 原样修正 through the program's loop, its canvas redrawn in bands on two threads, running
// out at every allocation of the user-interface thread from the dialog's 确认 on (the
// scaling and the redraw): each time the correction is undone and the user told, nothing
// leaks, and the program goes on to the next correction.
TEST_F(MemoryAppTest, ARedrawInBandsThatRunsOutIsUndoneAndTheProgramGoesOn) {
  ASSERT_EQ(Start(), 1);
  Pump();
  TDocApp& doc = Document();
  Dat().optionFlags &= ~kOptAutoSave;
  ASSERT_GE(doc.buffers.sceneBitmap.Height(), 512);
  const int threads = SetRedrawThreads(2);
  EveryKind fx(0);
  SwapPatterns(doc.pattern, fx.pattern);
  Dat().currentLayer = 0;
  doc.pattern.series.baseLength = 250;
  doc.RestartUndoRing();
  auto send = [](TWinHandle win, uint32_t id, uint64_t wparam, TPointI pos = {}) {
    TMsg m;
    m.win = win;
    m.id = id;
    m.wparam = wparam;
    m.pos = pos;
    CQolmApp::DispatchCommand(m);
  };
  send(Frame().Handle(), MsgCommand, kCorrectCommand);
  ASSERT_EQ(doc.tool, 115);
  // A click on nothing, 样长 as given, 确认.
  auto correct = [&](const char* length) {
    dialogs_.OnNextDialog([length](TDialog& d) {
      d.UserSetText(kCorrectValue1, length);
      d.UserClick(kIdOk);
    });
    send(Frame().Canvas().Handle(), MsgLButtonDown, MouseKeyLeft, {3, 3});
    send(Frame().Canvas().Handle(), MsgLButtonUp, 0, {3, 3});
  };
  // What the dialog takes: the values 0 change nothing.
  alloc_limit::Count();
  correct("0");
  alloc_limit::Stop();
  const long long dialog = static_cast<long long>(alloc_limit::taken.load());
  TPattern before;
  CopyFrom(before, doc.pattern);
  const int snapshots = Snapshots(doc);
  int runs = 0;
  for (long long budget = dialog;; budget = alloc_limit::NextBudget()) {
    SCOPED_TRACE(budget);
    const int failures = alloc_limit::failures;
    const std::size_t boxes = dialogs_.boxes.size();
    dialogs_.AnswerMessageBox(kIdOk);
    alloc_limit::Arm(budget);
    correct("10");
    alloc_limit::Stop();
    if (alloc_limit::failures == failures) break;  // it ran whole
    ++runs;
    ASSERT_EQ(dialogs_.boxes.size(), boxes + 1);
    EXPECT_NE(dialogs_.boxes.back().text.find(kWarning), std::string::npos);
    EXPECT_TRUE(PatternsEqual(before, doc.pattern));
    EXPECT_EQ(Snapshots(doc), snapshots);
    EXPECT_EQ(doc.step, 0);
    if (HasFailure()) break;
  }
  EXPECT_GT(runs, 100);
  EXPECT_FALSE(LeaksFound());
  // The last run was the correction itself, done and one step.
  EXPECT_FALSE(PatternsEqual(before, doc.pattern));
  EXPECT_EQ(Snapshots(doc), snapshots + 1);
  EXPECT_NE(app_->MainFrame()->Handle(), 0u);
  SetRedrawThreads(threads);
  Clear(before);
}

// 取代 and 对折 with Alt on an edge of a part drawn as one closed 直线 line, where the line is
// first split at the edge's nodes, run out at every hundredth of the click's course.
TEST_F(MemoryToolTest, ReplacingOrFoldingAboutAnEdgeOfAClosedLineThatRunsOutLeavesThePatternAndNoLeak) {
  Draw(1, {{{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}}});
  Dat().traceCurveType = 0;
  Draw(0, {{{1500, 2000}, {2500, 2600}, {3500, 2000}}}, false);
  ASSERT_EQ(ListLength(doc.pattern.first.next), 1u);
  ASSERT_EQ(ListLength(doc.pattern.first.next->outlineLines), 1u);
  ASSERT_EQ(ListLength(doc.pattern.first.next->innerLines), 1u);
  const TPointI edge = Px({5000, 3000});
  ExpectEveryFailureUndone(
      [&] {
        doc.SetTool(165);
        const TLine& source = *doc.pattern.first.next->innerLines;  // as the undo ring gives it back
        Click(source.points[source.points.size() / 2]);
        Run();
      },
      [&] { doc.OnLButtonDown(0, edge.x, edge.y); });
  auto holdKeys = [](uint32_t keys) {
    TMsg msg{};
    msg.id = MsgNone;
    msg.keyState = keys;
    DispatchMsg(msg);
  };
  ExpectEveryFailureUndone(
      [&] {
        doc.SetTool(24);
        holdKeys(KeyStateAlt);
      },
      [&] { doc.OnLButtonDown(0, edge.x, edge.y); });
  holdKeys(0);
}

}  // namespace
