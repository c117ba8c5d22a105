/*
 * Checks the status bar and the settings commands it carries out. A command goes into OnCommand,
 * which builds a dialog from the document, hands it to RunDialog and, on OK, writes the dialog's
 * values back, with an undo step where the pattern or a page changed. Tests answer the dialog in
 * two ways: a scripted bar replaces RunDialog and alters the dialog's members, while a plain CStb
 * runs it under a test host whose queued callbacks click and press keys. Callbacks and the
 * resource set must be in place before OnCommand. The settings reached through Dat(), Vector() and
 * Smoother(), the resource set and the held keys are shared state that the tests set up
 * themselves.
 */
#include "shell/cstb.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "dialogs/services.h"
#include "dialogs/sizedlgs.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/smooth.h"
#include "document/tvector.h"
#include "model/elements.h"
#include "model/patternq.h"
#include "model/series.h"
#include "model/text.h"
#include "geometry/chain.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "model/outnode.h"
#include "resources/outdialogs.h"
#include "resources/qolm_resources.h"
#include "resources/setdialogs.h"
#include "model/copy.h"
#include "tests/model/every_kind_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// Month and day are padded to two places with a blank, so day 5 takes as much room as day 31. The
// weekday counts from 0 for Sunday to 6 for Saturday; 9 is outside that range, and the text then
// ends after 星期.
TEST(StatusBarDate, Format) {
  EXPECT_EQ(FormatStatusDate(2026, 12, 5, 2), " 2026年12月 5日 星期二");
  EXPECT_EQ(FormatStatusDate(2027, 1, 31, 0), " 2027年 1月31日 星期日");
  EXPECT_EQ(FormatStatusDate(2027, 1, 30, 6), " 2027年 1月30日 星期六");
  EXPECT_EQ(FormatStatusDate(2027, 1, 30, 9), " 2027年 1月30日 星期") << "no weekday outside the table";
}

TEST(StatusBar, PanesOfANewBar) {
  StartPlatform();
  TWindowClass cls;
  cls.name = "stb-test-frame";
  RegisterWindowClass(cls);
  TWindow frame;
  ASSERT_TRUE(frame.Create(cls.name, "vudorar", WinFrame | WinVisible, TRectI{0, 0, 1024, 600}, 0, 0));
  CStb bar;
  bar.SetPaneText(kPanePrompt, "lost");   // no bar yet: nothing
  // The second Create is refused with 0 and the first bar stays in use: its fixed texts are read
  // back right after.
  ASSERT_EQ(bar.Create(frame.Handle()), 1);
  EXPECT_EQ(bar.Create(frame.Handle()), 0);
  EXPECT_EQ(bar.PaneText(kPaneExit), " Alt+X 退出");
  EXPECT_EQ(bar.PaneText(kPaneHelp), " F1 帮助");
  EXPECT_EQ(bar.PaneText(kPaneDigitizer), " F7 数字化仪");
  EXPECT_EQ(bar.PaneText(kPanePrompt), "");

  // Today's date on this machine's clock, not the universal one.
  const std::time_t now = std::time(nullptr);
  // std::tm counts years from 1900 and months from 0, hence the + 1900 and + 1 below. Its weekday
  // already starts at 0 for Sunday, as FormatStatusDate expects.
  std::tm local{};
  localtime_r(&now, &local);
  const std::string want = FormatStatusDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday);
  const std::string shown = bar.PaneText(kPaneDate);
  if (shown != want) {
    // Midnight passed between the two readings.
    const TLocalTime d = LocalTime();
    EXPECT_EQ(shown, FormatStatusDate(d.year, d.month, d.day, d.weekday));
  }

  bar.SetPaneText(kPanePrompt, "请输入第一点");
  bar.SetPaneText(kPaneTool, "圆");
  // There is no pane 7: the write is dropped without disturbing the texts set just before, and
  // reading the pane gives an empty string.
  bar.SetPaneText(7, "nowhere");
  EXPECT_EQ(bar.PaneText(kPanePrompt), "请输入第一点");
  EXPECT_EQ(bar.PaneText(kPaneTool), "圆");
  EXPECT_EQ(bar.PaneText(7), "");
  // The work area ends where the bar begins, so its lower edge is the client height less the
  // height of the bar.
  EXPECT_EQ(FrameWorkArea(frame.Handle()).bottom, ClientRect(frame.Handle()).bottom - StatusBarHeight(bar.Handle()));

  // The tool pane holds the longest tool names whole, the date pane the date.
  TBitmap probe(1, 1);
  // A bitmap of one pixel is enough, since this device context measures text and draws nothing.
  // The font has to be selected before the first TextExtent, because the widths depend on it.
  TDC dc(probe);
  dc.SelectFont(TFontDesc{"宋体", 12, 400, false});
  for (const char* name : {"等量扩边", "平行四边形", "等腰三角形"})
    EXPECT_GE(PaneTextRect(bar.Handle(), kPaneTool).Width(), dc.TextExtent(name).cx) << name;
  EXPECT_GE(PaneTextRect(bar.Handle(), kPaneDate).Width(), dc.TextExtent(shown).cx);
  const struct {
    int pane;
    const char* text;
  } fixed[] = {{kPaneExit, " Alt+X 退出"}, {kPaneHelp, " F1 帮助"}, {kPaneDigitizer, " F7 数字化仪"}};
  for (const auto& f : fixed) EXPECT_GE(PaneTextRect(bar.Handle(), f.pane).Width(), dc.TextExtent(f.text).cx) << f.text;

  // Without the environment variable this block is skipped, so an ordinary run writes no image.
  // The position text is set first so that the picture shows that pane filled.
  if (const char* dir = std::getenv("QOLM_SCREENSHOT_DIR")) {
    bar.SetPaneText(kPanePosition, "123.4,56.7");
    EXPECT_EQ(GrabWindowPng(frame.Handle(), std::string(dir) + "/qolm-statusbar.png"), 1);
  }
}

// A bar whose dialogs answer as the test says: the answer may change the dialog's members
// and gives the result.
class TScriptedBar : public CStb {
 public:
  using TAnswer = std::function<int(TPendingDialog&)>;
  using TDialogAnswer = std::function<int(TDialog&)>;
  std::vector<std::string> opened;
  // With Cancel as the default, a command run before a test sets its own answer must leave the
  // document as it was.
  TAnswer answer = [](TPendingDialog&) { return kIdCancel; };
  // Built dialogs are not run: the answer stands for what their OK would have stored.
  TDialogAnswer answerDialog = [](TDialog&) { return kIdCancel; };

 protected:
  int RunDialog(TPendingDialog& dialog) override {
    opened.push_back(typeid(dialog).name());
    return answer(dialog);
  }
  int RunDialog(TDialog& dialog) override {
    // typeid on a reference to a polymorphic object gives the class of the actual dialog, not
    // TDialog. It is noted before the answer runs, so a cancelled dialog counts as opened too.
    opened.push_back(typeid(dialog).name());
    return answerDialog(dialog);
  }
};

template <class D>
std::string NameOf() {
  // Yields the same string that RunDialog records when D is the dialog's actual class, so the two
  // can be compared.
  return typeid(D).name();
}

// Makes a message with these keys the current one.
void HoldKeys(std::uint32_t keys) {
  // The key state travels with the message record, so a record that does nothing else is posted to
  // carry it. Records queued earlier are dispatched on the way; the loop stops at the first one
  // with the wanted state, which is not dispatched, or when the queue is empty.
  TMsg m;
  m.keyState = keys;
  m.id = MsgNone;
  PostRecord(m);
  TMsg got;
  while (PeekMsg(got, false) && got.keyState != keys) DispatchMsg(got);
}

// Gives a test a fresh document on a small canvas window. The bar is not handed the document: it
// works on the one the scope object was built for, which is why the scope must live as long as
// commands are run.
class SettingsCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    // The key state outlives a test, so it is cleared both here and in TearDown. A leftover Alt or
    // Ctrl would make kCmdAdvanced open a different dialog.
    HoldKeys(0);
    // A window class stays registered after the test that made it, so later tests in the same
    // process find it and skip this.
    if (FindWindowClass("stb-test-canvas") == nullptr) {
      TWindowClass c;
      c.name = "stb-test-canvas";
      RegisterWindowClass(c);
    }
    ASSERT_TRUE(canvas.Create("stb-test-canvas", "", 0, TRectI{0, 0, 100, 100}, 0, 0));
    doc = std::make_unique<TDocApp>();
    doc->canvas = canvas.Handle();
    scope = std::make_unique<DocScope>(*doc);
  }
  void TearDown() override {
    // The settings command runs the backup timer as timer 0 of this canvas, so it is stopped while
    // the window still exists.
    KillTimer(canvas.Handle(), 0);
    // The scope was built on *doc and has to go first; the other way round it would outlive the
    // document it refers to.
    scope.reset();
    doc.reset();
    HoldKeys(0);
  }
  TWindow canvas;
  std::unique_ptr<TDocApp> doc;
  std::unique_ptr<DocScope> scope;
  TScriptedBar bar;
};

TEST_F(SettingsCommands, EveryCommandIsTheBarsAndCancelChangesNothing) {
  const int ids[] = {32852, 32854, 34207, 32901, 34032, 32902, 34033, 32903, 32904, 32905, 32906, 32907, 32908};
  // The copies are taken before the first command: after 26 cancelled dialogs, 13 on either bar,
  // they show whether something was left behind.
  TFrontSetup setupBefore = doc->front.setup;
  TCutSettings cutBefore = doc->pages[0].cut;
  const TDat datBefore = Dat();
  CStb plain;   // the dialogs as they are: pending ones answer Cancel, built ones are cancelled
  TTestDialogHost host;
  const TResourceSet* previousResources = SetResources(&QolmResources());
  // One cancel is queued for each command given to plain, which really runs its dialogs. The
  // scripted bar answers without running them, so it takes nothing from this queue and adds
  // nothing to host.dialogs.
  for (int i = 0; i < 13; ++i) host.OnNextDialog([](TDialog& d) { d.UserClick(kIdCancel); });
  for (int id : ids) {
    EXPECT_EQ(CStb::HandlesCommand(id), 1) << id;
    EXPECT_EQ(plain.OnCommand(id), 1) << id;
    EXPECT_EQ(bar.OnCommand(id), 1) << id;
  }
  EXPECT_EQ(bar.opened.size(), 13u);
  SetResources(previousResources);
  // The dialog numbers follow the order of ids: the first command, 32852, opens 525 and the last,
  // 32908, opens 523.
  EXPECT_EQ(host.dialogs, (std::vector<int>{525, 522, 577, 526, 558, 527, 139, 133, 140, 134, 135, 136, 523}));
  EXPECT_EQ(CStb::HandlesCommand(32800), 0);
  EXPECT_EQ(bar.OnCommand(32800), 0);
  EXPECT_EQ(doc->front.setup, setupBefore);
  EXPECT_EQ(doc->pages[0].cut, cutBefore);
  EXPECT_EQ(Dat().keptWords, datBefore.keptWords);
  EXPECT_EQ(Dat().outputSelection, datBefore.outputSelection);
}

TEST_F(SettingsCommands, CutSetupWritesOnlyTheShownScreensRecord) {
  bar.answerDialog = [](TDialog& d) {
    auto& cut = dynamic_cast<CCutSetup&>(d);
    // The answer changes both records the dialog holds, the front screen's setup and the page's
    // cut, so the checks can tell which of them the command writes back.
    cut.setup.cutFlags = 0x3F;
    cut.cut.flags = 0x1234;
    return kIdOk;
  };
  const TCutSettings cutBefore = doc->pages[0].cut;
  bar.OnCommand(kCmdCutSetup);
  EXPECT_EQ(doc->front.setup.cutFlags, 0x3Fu);
  EXPECT_EQ(doc->pages[0].cut, cutBefore);

  // With the back screen shown the target becomes the current page. Page 1 is chosen so that a
  // write to page 0 by mistake would be caught by the comparison with cutBefore.
  doc->cur.backScreen = 1;
  doc->cur.currentPage = 1;
  // Differs from the 0x3F that the answer writes, so a write to the front record would show.
  doc->front.setup.cutFlags = 0x29;
  bar.OnCommand(kCmdCutSetup);
  EXPECT_EQ(doc->front.setup.cutFlags, 0x29u);
  EXPECT_EQ(doc->pages[1].cut.flags, 0x1234u);
  EXPECT_EQ(doc->pages[0].cut, cutBefore);
}

TEST_F(SettingsCommands, ApplyOfTheCutSetupIsAPageUndoStepOfItsOwn) {
  doc->cur.backScreen = 1;
  PLTC& page = doc->pages[0];
  page.cut.flags = kCutDirect;
  const std::vector<TPointF> line{{0, 0}, {1000, 0}};
  // One word holds a path's kind and, shifted up beside it, its tool type. Both paths start as
  // pen, so a tool given by Apply is visible. The label path comes first in the list, which is
  // also the order types() returns.
  NewOutNode(page.paths, line, kOutKindLabel | (kToolTypePen << kOutToolTypeShift), 1);
  NewOutNode(page.paths, line, kOutKindInner | (kToolTypePen << kOutToolTypeShift), 1);
  page.PushSnapshot();  // the page as it came
  auto types = [&] {
    std::vector<uint32_t> t;
    for (const TOutNode* n = page.paths; n != nullptr; n = n->next) t.push_back(n->ToolType());
    return t;
  };
  // 号标 and 内线 ticked, 应用, then 确认.
  TTestDialogHost host;
  const TResourceSet* previousResources = SetResources(&QolmResources());
  // The callback must be queued before the command, because the dialog opens and closes inside
  // OnCommand.
  host.OnNextDialog([](TDialog& d) {
    d.UserClick(2023);
    d.UserClick(2022);
    d.UserClick(kCutApply);
    d.UserClick(kIdOk);
  });
  CStb plain;
  plain.OnCommand(kCmdCutSetup);
  SetResources(previousResources);
  const std::vector<uint32_t> applied{kToolTypeHalfCut, kToolTypeFullCut};
  ASSERT_EQ(types(), applied);
  // An edit after it, undone: the page goes back to the applied tools, not past them.
  TToneRecorder tones;
  // Item 1 is the first path of the list: once this move is redone, its first point lies at x = 0
  // + 500.
  page.MoveItem(1, 500, 0);
  doc->CommitPage();
  doc->UndoBackScreen();
  EXPECT_EQ(types(), applied);
  EXPECT_EQ(page.paths->points, line);
  // One more undo takes the apply back: the paths' tools and the settings that gave them.
  const uint32_t ticked = kCutSizeLabels | kCutLines;
  ASSERT_EQ(page.cut.flags & ticked, ticked);
  page.cut.portIndex = 2;  // set elsewhere meanwhile: no undo step takes it back
  // The step brings back the tools together with the flags that gave them, but not the whole cut
  // record: the flags return to kCutDirect while the port index stays 2.
  doc->UndoBackScreen();
  EXPECT_EQ(types(), (std::vector<uint32_t>{kToolTypePen, kToolTypePen}));
  EXPECT_EQ(page.cut.flags, kCutDirect);
  EXPECT_EQ(page.cut.portIndex, 2);
  // One tone of (80, 80) for each undo so far, first the move and then the apply.
  EXPECT_EQ(tones.tones, (std::vector<std::pair<int, int>>{{80, 80}, {80, 80}}));
  // Redo brings both again, then the move.
  doc->RedoBackScreen();
  EXPECT_EQ(types(), applied);
  EXPECT_EQ(page.cut.flags, kCutDirect | ticked);
  doc->RedoBackScreen();
  EXPECT_EQ(page.paths->points[0].x, 500);
  EXPECT_EQ(page.cut.flags, kCutDirect | ticked);
  // Two undos from the newest state: the first takes back the move, the second the apply and its
  // flags.
  doc->UndoBackScreen();
  doc->UndoBackScreen();
  EXPECT_EQ(page.cut.flags, kCutDirect);
  EXPECT_EQ(page.cut.portIndex, 2);

  // 内线 ticked, 应用, then 取消: the settings stay as they were, on undo and on redo; only
  // the paths move.
  const auto applyLinesThenCancel = [&] {
    // The resource set is switched in and out on each call, since the earlier one was put back
    // after the first dialog.
    SetResources(&QolmResources());
    host.OnNextDialog([](TDialog& d) {
      d.UserClick(2022);
      d.UserClick(kCutApply);
      d.UserClick(kIdCancel);
    });
    plain.OnCommand(kCmdCutSetup);
    SetResources(previousResources);
  };
  applyLinesThenCancel();
  // Just 2022 was ticked, so the label path at the head of the list keeps its pen and the inner
  // path turns to full cut. The cancel that followed does not take back what Apply did to the
  // paths.
  EXPECT_EQ(types(), (std::vector<uint32_t>{kToolTypePen, kToolTypeFullCut}));
  EXPECT_EQ(page.cut.flags, kCutDirect);
  doc->UndoBackScreen();
  EXPECT_EQ(types(), (std::vector<uint32_t>{kToolTypePen, kToolTypePen}));
  EXPECT_EQ(page.cut.flags, kCutDirect);
  doc->RedoBackScreen();
  EXPECT_EQ(types(), (std::vector<uint32_t>{kToolTypePen, kToolTypeFullCut}));
  EXPECT_EQ(page.cut.flags, kCutDirect);

  // On the front screen the same for the pattern: 内线 applied, then undone alone.
  doc->cur.backScreen = 0;
  PatternBuilder(doc->pattern).Part(0).BasePoint({0, 0}).Inner({{0, 0}, {1000, 0}});
  TLine*& inner = doc->pattern.first.next->innerLines;
  // The low four bits of flags hold the output mode and the rest is kept. The line has to start as
  // something other than full cut, or Apply would have nothing to change.
  inner->flags = (inner->flags & ~0xFu) | kOutPen;
  // Puts the prepared pattern into the undo ring, so that the undo below comes back to the pen
  // line and not to an older state.
  doc->PushUndo(false);
  applyLinesThenCancel();
  // The line is looked up through the pattern again instead of through a saved pointer, so the
  // check holds even if an undo puts other objects in its place.
  EXPECT_EQ(doc->pattern.first.next->innerLines->OutputMode(), kOutFullCut);
  doc->UndoFrontScreen();
  EXPECT_EQ(doc->pattern.first.next->innerLines->OutputMode(), kOutPen);
}

// 应用 that changes no output mode is no edit: no undo step, nothing modified, on either
// screen.
TEST_F(SettingsCommands, ApplyOfTheCutSetupThatChangesNothingLeavesNoStep) {
  TTestDialogHost host;
  const TResourceSet* previousResources = SetResources(&QolmResources());
  CStb plain;
  auto applyAndCancel = [&] {
    host.OnNextDialog([](TDialog& d) {
      d.UserClick(kCutApply);
      d.UserClick(kIdCancel);
    });
    plain.OnCommand(kCmdCutSetup);
  };
  // Front: an inner line already drawn as the settings say.
  PatternBuilder(doc->pattern).Part(0).BasePoint({0, 0}).Inner({{0, 0}, {1000, 0}});
  TLine* inner = doc->pattern.first.next->innerLines;
  // With no cut flag set an inner line is drawn with the pen, the mode given to it next, so Apply
  // finds it already right.
  doc->front.setup.cutFlags = 0;
  inner->flags = (inner->flags & ~0xFu) | kOutPen;
  doc->pattern.modified = 0;
  doc->PushUndo(false);
  // The comparison is by address: a pushed step would make another node current even if its
  // contents were the same.
  const TUndoNode* const step = doc->undo.current;
  applyAndCancel();
  EXPECT_EQ(doc->undo.current, step);
  EXPECT_EQ(doc->pattern.modified, 0);
  EXPECT_EQ(inner->OutputMode(), kOutPen);

  // Back: a page whose paths already have their tools.
  doc->cur.backScreen = 1;
  PLTC& page = doc->pages[0];
  page.cut.flags = kCutDirect;
  NewOutNode(page.paths, std::vector<TPointF>{{0, 0}, {1000, 0}}, kOutKindInner | (kToolTypePen << kOutToolTypeShift), 1);
  page.cut.AssignToolTypes(page);  // the tools the settings give
  page.PushSnapshot();
  // Cleared after the preparations, so a 1 found at the end could come from the Apply alone.
  page.modified = 0;
  const TPageSnapshot* const pageStep = page.current;
  applyAndCancel();
  EXPECT_EQ(page.current, pageStep);
  EXPECT_EQ(page.modified, 0);
  SetResources(previousResources);
}

TEST_F(SettingsCommands, PrintCalibrationRoundTrip) {
  TCutSettings& cut = doc->pages[0].cut;
  cut.printScaleX = 1.0f, cut.printScaleY = 1.0f, cut.printOffsetX = 0.0f, cut.printOffsetY = 0.0f;
  // Takes what the dialog opens with, to check the conversion from the page's floats to whole
  // numbers: a scale of 1 and an offset of 0 both appear as 0.
  std::array<int32_t, 4> shown{};
  bar.answerDialog = [&](TDialog& d) {
    auto& dlg = dynamic_cast<CPrtCrt&>(d);
    shown = dlg.values;
    return kIdOk;
  };
  PLTC& page = doc->pages[0];
  page.modified = 0;
  bar.OnCommand(kCmdPrintCalibration);
  EXPECT_EQ(shown, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(cut.printScaleX, 1.0f);
  EXPECT_FLOAT_EQ(cut.printScaleY, 1.0f);
  // OK on the values the page had is no change.
  EXPECT_EQ(page.modified, 0);

  // New values, cancelled and then saved.
  int answer = kIdCancel;
  bar.answerDialog = [&](TDialog& d) {
    // The order is X scale, Y scale, X offset, Y offset, in ten-thousandths, with the scales
    // counted from 1. So 250 gives 1 + 0.025 = 1.025, -100 gives 0.99, 5000 gives 0.5 and -20000
    // gives -2.
    dynamic_cast<CPrtCrt&>(d).values = {250, -100, 5000, -20000};
    return answer;
  };
  bar.OnCommand(kCmdPrintCalibration);
  EXPECT_FLOAT_EQ(cut.printScaleX, 1.0f);
  EXPECT_EQ(page.modified, 0);
  answer = kIdOk;
  bar.OnCommand(kCmdPrintCalibration);
  EXPECT_FLOAT_EQ(cut.printScaleX, 1.025f);
  EXPECT_FLOAT_EQ(cut.printScaleY, 0.99f);
  EXPECT_FLOAT_EQ(cut.printOffsetX, 0.5f);
  EXPECT_FLOAT_EQ(cut.printOffsetY, -2.0f);
  // A saved calibration is the page's to save: the exit asks for it.
  EXPECT_EQ(page.modified, 1);
}

TEST_F(SettingsCommands, AdvancedChoosesByTheKeysHeld) {
  // Alt decides first, even with Ctrl held; then Ctrl, even with Shift; then Shift; with no key
  // the scan dialog opens. The row with Ctrl and Shift together is the one that fixes the order of
  // those two.
  struct Row {
    std::uint32_t keys;
    std::string dialog;
  } rows[] = {
      {KeyStateAlt, NameOf<CDlgAdv>()},
      {KeyStateAlt | KeyStateCtrl, NameOf<CDlgAdv>()},
      {KeyStateCtrl | KeyStateShift, NameOf<CDlgArc>()},
      {KeyStateShift, NameOf<CDlgStd>()},
      {0, NameOf<CDlgScan>()},
  };
  for (const Row& r : rows) {
    bar.opened.clear();
    HoldKeys(r.keys);
    bar.OnCommand(kCmdAdvanced);
    ASSERT_EQ(bar.opened.size(), 1u);
    EXPECT_EQ(bar.opened[0], r.dialog) << r.keys;
  }
  HoldKeys(KeyStateCtrl);
  // The smoother holds a hundred times what the dialog shows: 12 appears as 0.12, and 0.25 and
  // 0.05 entered there come back as 25 and 5.
  Smoother().arcTolerance = 12.0f;
  Smoother().collinearTolerance = 1.0f;
  float shownArc = 0;
  bar.answerDialog = [&](TDialog& d) {
    auto& arc = dynamic_cast<CDlgArc&>(d);
    shownArc = arc.arcDeviation;
    arc.arcDeviation = 0.25f;
    arc.lineDeviation = 0.05f;
    return kIdOk;
  };
  bar.OnCommand(kCmdAdvanced);
  EXPECT_FLOAT_EQ(shownArc, 0.12f);
  EXPECT_FLOAT_EQ(Smoother().arcTolerance, 25.0f);
  EXPECT_FLOAT_EQ(Smoother().collinearTolerance, 5.0f);

  HoldKeys(0);
  bar.answerDialog = [](TDialog& d) {
    auto& scan = dynamic_cast<CDlgScan&>(d);
    // Ten-thousandths again, with the scales counted from 1: 100 gives 1.01, -50 gives 0.995,
    // 20000 gives 2 and -5000 gives -0.5.
    scan.scaleX = 100, scan.scaleY = -50, scan.offsetX = 20000, scan.offsetY = -5000;
    return kIdOk;
  };
  bar.OnCommand(kCmdAdvanced);
  EXPECT_FLOAT_EQ(Vector().sx, 1.01f);
  EXPECT_FLOAT_EQ(Vector().sy, 0.995f);
  EXPECT_FLOAT_EQ(Vector().kx, 2.0f);
  EXPECT_FLOAT_EQ(Vector().ky, -0.5f);
}

TEST_F(SettingsCommands, SettingsDialogRestartsOrStopsTheBackupTimer) {
  // A row holds the timer's state beforehand, the settings the dialog leaves behind and whether a
  // timer must run afterwards. It must run when saving is switched on and the interval is not 0;
  // if either fails, a running timer is stopped.
  struct Row {
    const char* name;
    bool running;
    bool autoSave;
    int interval;
    bool wantRunning;
  } rows[] = {
      {"switched off kills a running timer", true, false, 60000, false},
      {"on with interval 0 does not start it", false, true, 0, false},
      {"on with an interval starts it", false, true, 30000, true},
      {"interval 0 stops a running timer", true, true, 0, false},
  };
  for (const Row& r : rows) {
    // Clears what the row before left, such as the timer started by the third one, so that running
    // alone decides the starting state.
    KillTimer(canvas.Handle(), 0);
    doc->backupTimer = 0;
    if (r.running) {
      SetTimer(canvas.Handle(), 0, 60000);
      doc->backupTimer = 1;
    }
    bar.answerDialog = [&](TDialog& d) {
      // The answer stands in for the dialog's OK: it raises the mark for changed backup settings
      // and puts the values straight into Dat(), where the command finds them.
      dynamic_cast<CStp&>(d).backupChanged = 1;
      if (r.autoSave) Dat().optionFlags |= kOptAutoSave;
      else Dat().optionFlags &= ~kOptAutoSave;
      Dat().backupInterval = r.interval;
      return kIdOk;
    };
    bar.OnCommand(kCmdSettings);
    // The platform's timer and the document's own mark are checked together, since one without the
    // other would misreport whether backups run.
    EXPECT_EQ(IsTimerRunning(canvas.Handle(), 0) != 0, r.wantRunning) << r.name;
    EXPECT_EQ(doc->backupTimer != 0, r.wantRunning) << r.name;
  }
}

TEST_F(SettingsCommands, FixedFolderResetsTheDataAndScanFolders) {
  Dat().folders = {"x", "y", "z", "w"};
  Vector().folder = "e:\\scans\\";
  bar.answerDialog = [](TDialog& d) {
    dynamic_cast<CStp&>(d).fixedFolderSwitchedOn = 1;
    return kIdOk;
  };
  bar.OnCommand(kCmdSettings);
  EXPECT_EQ(Dat().folders[0], "d:\\pwak\\");
  EXPECT_EQ(Vector().folder, "d:\\pwak\\bmp\\");
}

TEST_F(SettingsCommands, ValuesWrittenBackAfterOk) {
  bar.answerDialog = [](TDialog& d) {
    // One answer serves all four commands: a dynamic_cast to a pointer gives null for a dialog of
    // another class, so a run enters the branch of its own dialog and passes the others by.
    if (auto* pens = dynamic_cast<CPenClr*>(&d)) pens->pens.fill(3);
    if (auto* mms = dynamic_cast<CMms*>(&d)) {
      mms->sets[5][6] = 9;
      mms->names[5] = "new";
    }
    if (auto* port = dynamic_cast<COutPort*>(&d)) port->cut.portIndex = 2;
    if (auto* opt = dynamic_cast<COpt*>(&d)) opt->labelFlags = 0x55;
    return kIdOk;
  };
  bar.OnCommand(kCmdPenColours);
  bar.OnCommand(kCmdOutputSelection);
  bar.OnCommand(kCmdOptions);
  bar.OnCommand(kCmdOutputPort);
  for (int32_t p : Dat().keptWords) EXPECT_EQ(p, 3);
  EXPECT_EQ(Dat().outputSelection[5][6], 9);
  EXPECT_EQ(Dat().outputKindNames[5], "new");
  EXPECT_EQ(doc->pattern.series.labelFlags, 0x55u);
  EXPECT_EQ(doc->pages[0].cut.portIndex, 2);
  // The port belongs to a single page's cut record; a write to all pages would show here.
  EXPECT_NE(doc->pages[1].cut.portIndex, 2);
}

}  // namespace

namespace {

// The size series changed in 本码参数, or its targets in 目标参数, is one undo step of its
// own; an OK that changes nothing pushes none.
// 选项's OK with other label flags lays the size labels out again, as its Apply does, as one
// undo step; an OK with the same flags pushes none.
TEST_F(SettingsCommands, OptionsOkWithOtherLabelFlagsIsOneUndoStep) {
  TToneRecorder tones;  // the undo's tone
  const TResourceSet* previousResources = SetResources(&QolmResources());
  EveryKind fixture;
  CopyFrom(doc->pattern, fixture.pattern);
  RelayoutSizeNames(doc->pattern);  // as an opened pattern shows them
  // Makes the pattern as loaded and laid out the start of the ring, so one undo leads back to
  // exactly these labels.
  doc->RestartUndoRing();
  // Read once and kept. The answer computes flags ^ kLabelHash from this value and not from the
  // current flags, so the second OK stores the same flags again and changes nothing.
  const uint32_t flags = doc->pattern.series.labelFlags;
  // Strings together the points of the first label's chain. With no label the list is empty, which
  // the assertion below rules out.
  const auto labelPoints = [&] {
    const TSizeLabel* label = doc->pattern.first.sizeLabels;
    std::vector<TPointF> points;
    for (const TPolyline* c = label != nullptr ? label->chain : nullptr; c != nullptr; c = c->next)
      points.insert(points.end(), c->points.begin(), c->points.end());
    return points;
  };
  const std::vector<TPointF> before = labelPoints();
  ASSERT_FALSE(before.empty());
  const uint64_t pushes = doc->undo.pushes;
  bar.answerDialog = [flags](TDialog& d) {
    if (auto* opt = dynamic_cast<COpt*>(&d)) opt->labelFlags = flags ^ kLabelHash;
    return kIdOk;
  };
  bar.OnCommand(kCmdOptions);
  EXPECT_EQ(doc->pattern.series.labelFlags, flags ^ kLabelHash);
  EXPECT_NE(labelPoints(), before);
  EXPECT_EQ(doc->undo.pushes, pushes + 1);
  bar.OnCommand(kCmdOptions);
  EXPECT_EQ(doc->undo.pushes, pushes + 1) << "nothing changed: no new step";
  doc->UndoFrontScreen();
  EXPECT_EQ(doc->pattern.series.labelFlags, flags);
  EXPECT_EQ(labelPoints(), before);
  SetResources(previousResources);
}

TEST_F(SettingsCommands, AChangedSizeSeriesIsOneUndoStep) {
  TToneRecorder tones;
  const TResourceSet* previousResources = SetResources(&QolmResources());
  doc->pattern.series.baseLength = 250;
  doc->PushUndo(false);
  // Counts the steps from oldest up to but not including head; the null check ends the walk if the
  // list stops before head is met.
  auto nodes = [&] {
    int n = 0;
    for (const TUndoNode* node = doc->undo.oldest; node && node != doc->undo.head; node = node->next) ++n;
    return n;
  };
  const int before = nodes();
  bar.answerDialog = [](TDialog& d) {
    static_cast<CCard&>(d).series->baseLength = 260;
    return kIdOk;
  };
  bar.OnCommand(kCmdBaseSize);
  EXPECT_EQ(nodes(), before + 1);
  doc->UndoFrontScreen();
  EXPECT_EQ(doc->pattern.series.baseLength, 250.0f);
  // The undo has brought the length back to 250 and this answer touches nothing, so no step is
  // due. The count stays at before + 1 because the undone step is still in the ring.
  bar.answerDialog = [](TDialog&) { return kIdOk; };
  bar.OnCommand(kCmdBaseSize);
  EXPECT_EQ(nodes(), before + 1) << "nothing changed: no new step";

  // 目标参数 likewise: the targets its OK stored are one step, and an undo takes them back.
  const uint64_t pushes = doc->undo.pushes;
  // Writes to the document's series directly and sets nothing in the dialog, so the expected step
  // shows that the command notices the change by itself.
  bar.answerDialog = [this](TDialog&) {
    doc->pattern.series.targets.assign(3, TPointF{7, 4});
    return kIdOk;
  };
  bar.OnCommand(kCmdTargetParams);
  EXPECT_EQ(doc->undo.pushes, pushes + 1);
  doc->UndoFrontScreen();
  EXPECT_TRUE(doc->pattern.series.targets.empty());
  doc->RedoFrontScreen();
  EXPECT_EQ(doc->pattern.series.targets.size(), 3u);
  bar.answerDialog = [](TDialog&) { return kIdOk; };
  bar.OnCommand(kCmdTargetParams);
  EXPECT_EQ(doc->undo.pushes, pushes + 1) << "nothing changed: no new step";
  SetResources(previousResources);
}

// F8 inside 本码参数 of a pattern whose base point holds targets, whose rule holds
// fixed-distance notes and whose series has a size count is refused: OK keeps the range,
// and with it every target and note.
TEST_F(SettingsCommands, F8InTheSizeDialogKeepsTheRangeThatGradingDataHoldOnTo) {
  TToneRecorder tones;
  const TResourceSet* previousResources = SetResources(&QolmResources());
  PatternBuilder b(doc->pattern);
  // From 200 to 240 by 10 makes five sizes (200, 210, 220, 230, 240), which is why the targets and
  // notes below get five entries.
  b.Sizes(200, 240, 10, 220).Graded();
  b.Part(0).BasePoint({0, 0}).Inner({{0, 0}, {1000, 0}}).StitchMark({500, 500}).FixDist();
  TPart& part = b.CurrentPart();
  part.basePoints->targets.assign(5, TPointF{250, 90});
  part.fixDists->note.assign(5, 80.0f);
  // The defaults for the same system and class go into a separate series. If their smallest size
  // were 200 as well, F8 would leave it alone and the test could not show a refusal.
  TSizeSeries defaults;
  defaults.system = doc->pattern.series.system;
  defaults.shoeClass = doc->pattern.series.shoeClass;
  ASSERT_TRUE(LoadSystemDefaults(defaults));
  ASSERT_NE(defaults.smallest, 200) << "F8 would change the range";

  TTestDialogHost host;
  host.OnNextDialog([](TDialog& d) {
    d.UserKey(KeyF8);
    d.UserClick(kIdOk);
  });
  CStb real;
  real.OnCommand(kCmdBaseSize);
  const TSizeSeries& s = doc->pattern.series;
  EXPECT_EQ(s.smallest, 200);
  EXPECT_EQ(s.largest, 240);
  EXPECT_EQ(s.base, 220);
  EXPECT_EQ(s.count, 5);
  EXPECT_EQ(part.basePoints->targets.size(), 5u);
  EXPECT_EQ(part.fixDists->note.size(), 5u);
  // The one tone of (500, 80) marks the refused F8; the OK after it adds none.
  EXPECT_EQ(tones.tones, (std::vector<std::pair<int, int>>{{500, 80}}));
  SetResources(previousResources);
}

// A base size moved in 本码参数 is shown at once by the parts' size labels and by a text
// with the "##" placeholder, and still after grading.
TEST_F(SettingsCommands, TheSizeLabelsShowTheNewBaseSize) {
  const TResourceSet* previousResources = SetResources(&QolmResources());
  PatternBuilder b(doc->pattern);
  b.Sizes(200, 300, 10, 250);
  doc->pattern.series.nameTemplate = "A##";
  b.Part(0).BasePoint({0, 0}).Line({{0, 0}, {3000, 0}}).Line({{3000, 0}, {3000, 2000}}).Line({{3000, 2000}, {0, 0}}).Closed();
  TPart& part = b.CurrentPart();
  for (TLine* l = part.outlineLines; l; l = l->next) l->basePoint = part.basePoints;
  TSizeLabel* label = NewSizeLabel(part.sizeLabels);
  label->x = 500;
  label->y = 500;
  TText* text = NewText(part.texts);
  text->text = Utf8ToGbk("鞋样##");
  text->x = 800;
  text->y = 800;
  text->charWidth = text->charHeight = 300;
  text->flags = kTextHorizontal;
  RelayoutSizeNames(doc->pattern);
  // The strokes a label or text would have with the series at that base size.
  auto strokes = [](const TPolyline* chain) {
    std::vector<TPointF> all;
    for (; chain != nullptr; chain = chain->next) all.insert(all.end(), chain->points.begin(), chain->points.end());
    return all;
  };
  auto shownAt = [&](int base) {
    TSizeSeries s;
    // The other base size is put into a copy, so the pattern keeps its own. Label and text are
    // laid out afresh with the place and character size of the real ones, so that differing
    // strokes can come from the size shown alone.
    CopySeriesValues(doc->pattern.series, s);
    s.base = base;
    TSizeLabel l;
    l.x = label->x;
    l.y = label->y;
    Layout(l, SizedName(s));
    TText t;
    t.text = text->text;
    t.x = text->x;
    t.y = text->y;
    t.charWidth = t.charHeight = 300;
    t.flags = kTextHorizontal;
    Layout(&s, t);
    return std::pair{strokes(l.chain), strokes(t.chain)};
  };
  // The strokes for 250 and 400 must differ, or the later comparisons would pass on a label that
  // was not laid out again.
  const auto before = shownAt(250), after = shownAt(400);
  ASSERT_NE(before.first, after.first);
  ASSERT_NE(before.second, after.second);
  ASSERT_EQ(strokes(label->chain), before.first);

  TTestDialogHost host;
  host.OnNextDialog([](TDialog& d) {
    static_cast<CCard&>(d).base_.value = 400;
    d.UserClick(kIdOk);
  });
  CStb real;
  real.OnCommand(kCmdBaseSize);
  ASSERT_EQ(doc->pattern.series.base, 400);
  EXPECT_EQ(strokes(label->chain), after.first);
  EXPECT_EQ(strokes(text->chain), after.second);
  doc->GradePattern();
  // Confirms that grading took place; otherwise the two checks after it would merely repeat the
  // earlier ones.
  ASSERT_NE(doc->pattern.series.flags & kSeriesHasGraded, 0u);
  EXPECT_EQ(strokes(label->chain), after.first);
  EXPECT_EQ(strokes(text->chain), after.second);
  SetResources(previousResources);
}

// 应用 of the options command brings the pattern's lines up to the new defaults at once, as
// one undo step, and the status bar's display-colour command rebuilds the pens from the
// colours chosen.
TEST_F(SettingsCommands, OptionsApplyAndDisplayColoursActAtOnce) {
  for (const char* name : {kSetSpinnerClass, kSetSwatchClass})
    if (FindWindowClass(name) == nullptr) {
      TWindowClass c;
      c.name = name;
      RegisterWindowClass(c);
    }
  TTestDialogHost host;
  const TResourceSet* previousResources = SetResources(&QolmResources());
  PatternBuilder b(doc->pattern);
  b.Part(0).Inner({{0, 0}, {1000, 0}});
  TLine* line = b.LastLine();
  // Width 5 goes into its bit field with the other flags kept. It differs from the default of 2
  // set next, so Apply has something to change.
  line->flags = (line->flags & ~kLineWidthMask) | (5u << kLineWidthShift);
  Dat().defaultLineWidth = 2;
  auto nodes = [&] {
    int n = 0;
    for (const TUndoNode* node = doc->undo.oldest; node && node != doc->undo.head; node = node->next) ++n;
    return n;
  };
  const int before = nodes();
  CStb real;
  // Cancel comes after Apply, so the new width and its undo step must already be in place when the
  // dialog closes.
  host.OnNextDialog([](TDialog& d) {
    d.UserClick(kOptApply);
    d.UserClick(kIdCancel);
  });
  real.OnCommand(kCmdOptions);
  EXPECT_EQ(line->Width(), 2u);
  EXPECT_EQ(nodes(), before + 1);

  // Builds the pens from the colours of the moment, so the new colour found in the highlight pen
  // at the end shows that they were rebuilt.
  Dat().CreatePens();
  host.AnswerColour(0x00FF00);
  host.OnNextDialog([](TDialog& d) {
    TMsg dbl;
    // The double-click goes through the message queue, so the queue is emptied before OK is
    // clicked; left waiting, it would arrive too late to change the colour that OK stores.
    dbl.win = d.ItemWindow(1005);
    dbl.id = MsgLButtonDblClk;
    PostRecord(dbl);
    TMsg m;
    while (PendingCount() > 0 && PeekMsg(m, false)) DispatchMsg(m);
    d.UserClick(kIdOk);
  });
  real.OnCommand(kCmdDisplayColours);
  EXPECT_EQ(Dat().highlightColour, 0x00FF00u);
  EXPECT_EQ(Dat().PenAt(kPenHighlight).colour, 0x00FF00u);
  SetResources(previousResources);
}

}  // namespace
