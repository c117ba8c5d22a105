/*
 * Checks the state of a freshly built document, the helpers it installs while it lives, and the
 * clearing, undo and switching of its two output pages. Most tests build a TDocApp of their own,
 * and one takes the document of the view fixture, because creating a view sets the tool words. The
 * page tests write into doc.pages with EditPage, call the document's commands and read the result
 * from the page itself and from recorders for message boxes, tones and shell calls. A recorder is
 * constructed before the document, so it is in place for each call the test makes.
 */
#include "tools/tdocapp.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "dialogs/services.h"
#include "geometry/font.h"
#include "geometry/smooth.h"
#include "document/tvector.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"
#include "view_fixture.h"

namespace {

TEST(DocumentObject, ConstructionWords) {
  auto doc = std::make_unique<TDocApp>();
  EXPECT_EQ(doc->tool, 0);
  EXPECT_EQ(doc->step, 0);
  // CreateView takes the tool words from the front-screen record.
  EXPECT_EQ(doc->front.tool, 0);
  // The same 35 turns up as doc.prevTool in ToolWordsAfterCreateView, once a view exists.
  EXPECT_EQ(doc->front.prevTool, 35);
  EXPECT_EQ(doc->pointCount, 0);
  // The buffer has its full length from the start, so pointCount and not points.size() tells how
  // many entries are in use.
  ASSERT_EQ(doc->points.size(), 2048u);
  for (const TVertex& v : doc->points) EXPECT_EQ(v.flags, 0u);
  EXPECT_TRUE(doc->preview.empty());
  EXPECT_EQ(doc->cur.backScreen, 0);
  EXPECT_EQ(doc->cur.currentPage, 0);
  EXPECT_EQ(doc->cur.presentCount, 0);
  EXPECT_EQ(doc->cur.cursor, 0);
  EXPECT_EQ(doc->cur.backOrigin, (TPointI{0, 0}));
  EXPECT_EQ(doc->picks, nullptr);
  EXPECT_EQ(doc->refGroups, nullptr);
  EXPECT_EQ(doc->pictures, nullptr);
  EXPECT_EQ(doc->sceneItems, nullptr);

  EXPECT_EQ(doc->defaultPrompt, 57345);
  EXPECT_EQ(doc->lastPrompt, 57345);
  EXPECT_EQ(doc->backupTimer, 0u);
  EXPECT_TRUE(doc->idleText.empty());
  EXPECT_EQ(doc->trace.active, 0);
  EXPECT_EQ(doc->trace.part, nullptr);
  EXPECT_EQ(doc->pick.kind, 0);
  EXPECT_EQ(doc->pick.object, nullptr);
  EXPECT_EQ(doc->pick.filter, 0u);
  EXPECT_EQ(doc->pick.picture, nullptr);

  // If the ring were missing, the two comparisons below would pass with null equal to null, so the
  // pointer is asserted first.
  ASSERT_NE(doc->undo.oldest, nullptr);
  EXPECT_EQ(doc->undo.current, doc->undo.oldest);
  EXPECT_EQ(doc->undo.head, doc->undo.oldest);

  // No tablet library on this platform: the tablet words stay zero.
  EXPECT_EQ(doc->LoadWintab(), 0);
  EXPECT_EQ(doc->tabletWords, (std::array<int32_t, 3>{0, 0, 0}));

  // ClearPage gives a page this same starting name back, as the page tests below check.
  for (const PLTC& page : doc->pages) {
    EXPECT_EQ(page.name, "vudorar");
    EXPECT_EQ(page.tool, 20);
    EXPECT_EQ(page.prevTool, 20);
    EXPECT_EQ(page.portHandle, -1);
  }
}

using DocumentWithView = ViewFixture;

TEST_F(DocumentWithView, ToolWordsAfterCreateView) {
  EXPECT_EQ(doc.tool, 0);
  EXPECT_EQ(doc.prevTool, 35);
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(doc.pointCount, 0);
  EXPECT_EQ(doc.points.size(), 2048u);
  EXPECT_EQ(doc.cur.backScreen, 0);
  EXPECT_EQ(doc.undo.current, doc.undo.oldest);
  EXPECT_EQ(doc.undo.head, doc.undo.oldest);
}

// Walks kUndoNodes steps forward, checking each back link and that the start is not met early. A
// ring of 4 nodes would meet it at step 4 and fail there, so passing means exactly kUndoNodes
// different nodes.
TEST(DocumentObject, UndoRingIsACircleOf32) {
  TDocApp doc;
  TUndoNode* oldest = doc.undo.oldest;
  TUndoNode* n = oldest;
  for (int i = 1; i <= kUndoNodes; ++i) {
    ASSERT_EQ(n->next->previous, n);
    n = n->next;
    if (i < kUndoNodes) {
      ASSERT_NE(n, oldest) << "ring closed after " << i << " steps";
    }
  }
  EXPECT_EQ(n, oldest);
  for (int i = 0; i < kUndoNodes; ++i) n = n->previous;
  EXPECT_EQ(n, oldest);
}

CPrinterList Printer(const char* name, int isDefault) {
  CPrinterList p;
  p.name = name;
  p.isDefault = isDefault;
  return p;
}

// Printers are added one at a time, so the order must hold after each insertion. In the first case
// A stands alone, B goes in front of it as the default, and C is appended: B, A, C.
TEST(DocumentObject, DefaultPrinterFirstOthersInOrder) {
  struct Case {
    const char* label;
    std::vector<std::pair<const char*, int>> in;
    std::vector<const char*> out;
  };
  const Case cases[] = {
      {"second is default", {{"A", 0}, {"B", 1}, {"C", 0}}, {"B", "A", "C"}},
      {"last is default", {{"A", 0}, {"B", 0}, {"C", 1}}, {"C", "A", "B"}},
      {"no default", {{"A", 0}, {"B", 0}}, {"A", "B"}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<CPrinterList> list;
    for (auto [name, def] : c.in) TDoc::AddPrinter(list, Printer(name, def));
    // Asserted, because the loop below indexes c.out with positions of list.
    ASSERT_EQ(list.size(), c.out.size()) << c.label;
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].name, c.out[i]) << c.label;
  }
}

TEST(DocumentObject, PrinterListFromPlatformHasDefaultFirst) {
  TDocApp doc;
  // Starts at 1 because the first entry may or may not be a default, depending on the machine.
  // With no printers the loop does not run.
  for (size_t i = 1; i < doc.printers.size(); ++i) EXPECT_EQ(doc.printers[i].isDefault, 0);
  doc.FreePrinters();
  EXPECT_TRUE(doc.printers.empty());
}

TEST(DocumentObject, InstallsItsHelpersAndPutsBackThePrevious) {
  TDat dat;
  TVector vector;
  TFont font;
  DatScope datScope(dat);
  VectorScope vectorScope(vector);
  SmootherScope smoothScope;
  // SmootherScope is given no object of its own to compare with, so the address it installed is
  // read back here.
  TSmooth* outerSmooth = &Smoother();
  FontScope fontScope(font);
  {
    // The document lives only in this block, so the checks after it see what its destructor put
    // back.
    TDocApp doc;
    EXPECT_NE(&Dat(), &dat);
    EXPECT_NE(&Vector(), &vector);
    EXPECT_NE(&Smoother(), outerSmooth);
    EXPECT_NE(&StrokeFont(), &font);
    EXPECT_EQ(Smoother().curveType, 2);
    EXPECT_EQ(Smoother().samples, 0);
    // The test program's folder holds the build's font file.
    EXPECT_TRUE(StrokeFont().HasData());
  }
  EXPECT_EQ(&Dat(), &dat);
  EXPECT_EQ(&Vector(), &vector);
  EXPECT_EQ(&Smoother(), outerSmooth);
  EXPECT_EQ(&StrokeFont(), &font);
}

TEST(DocumentObject, BuildsWithoutAFontFile) {
  // Must come before the document, whose construction looks for the font file in the program
  // folder.
  TTempProgramFolder folder;
  TDocApp doc;
  EXPECT_FALSE(StrokeFont().HasData());
}

// A page with two edits, the second one a modified path list.
void EditPage(PLTC& page) {
  const TPointF pts[] = {{0, 0}, {100, 0}};
  page.cut.Reset();
  NewOutNode(page.paths, pts, 0, 1);
  // A snapshot after each node lets undo go from two nodes to one and then to none.
  page.PushSnapshot();
  NewOutNode(page.paths, pts, 0, 2);
  page.PushSnapshot();
}

TEST(DocumentPages, ClearPageAsksBeforeDroppingModifiedPaths) {
  TTestDialogHost host;
  TDocApp doc;
  PLTC& page = doc.pages[1];
  EditPage(page);
  page.name = "/tmp/a.out";

  host.AnswerMessageBox(kIdNo);
  EXPECT_EQ(doc.ClearPage(1), 0);
  // Counts the boxes over the whole test: one here, two after the Yes, and still two after the
  // empty page is cleared.
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(CountOutNodes(page.paths), 2);
  EXPECT_EQ(page.name, "/tmp/a.out");

  host.AnswerMessageBox(kIdYes);
  EXPECT_EQ(doc.ClearPage(1), 1);
  EXPECT_EQ(page.paths, nullptr);
  EXPECT_EQ(page.nextItemId, 1);
  EXPECT_EQ(page.modified, 0);
  EXPECT_EQ(page.name, "vudorar");
  EXPECT_EQ(page.cursor.x, 92300.0f);
  EXPECT_EQ(page.cursor.y, 0.0f);
  // The ring starts over from the empty page, so that the next edit can be undone.
  EXPECT_EQ(page.current, page.oldest);
  // The next snapshot goes behind the empty one instead of replacing it.
  EXPECT_EQ(page.writeCursor, page.oldest->forward);
  EXPECT_EQ(page.oldest->paths, nullptr);
  EXPECT_EQ(page.oldest->nextItemId, 1);

  // An empty page clears without asking.
  EXPECT_EQ(doc.ClearPage(1), 1);
  EXPECT_EQ(host.boxes.size(), 2u);
  // An index outside the pages gives 0, the same result as a refusal.
  EXPECT_EQ(doc.ClearPage(2), 0);
  EXPECT_EQ(doc.ClearPage(-1), 0);
}

TEST(DocumentPages, ClearPageRefusedWhileOutputRuns) {
  TTestDialogHost host;
  TDocApp doc;
  PLTC& page = doc.pages[0];
  EditPage(page);
  page.outputRunning = 1;
  EXPECT_EQ(doc.ClearPage(0), 0);
  // No answer is queued: the running output refuses the call before the question about modified
  // paths comes up.
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(CountOutNodes(page.paths), 2);
}

TEST(DocumentPages, BackScreenUndoAndRedo) {
  TToneRecorder tones;
  TDocApp doc;
  // A new document has currentPage 0, so the back screen commands work on this page without a
  // switch.
  PLTC& page = doc.pages[0];
  EditPage(page);

  doc.UndoBackScreen();
  EXPECT_EQ(CountOutNodes(page.paths), 1);
  doc.UndoBackScreen();  // the first edit of a new page too
  EXPECT_EQ(page.paths, nullptr);
  doc.UndoBackScreen();  // the empty page the ring started from cannot be undone
  EXPECT_EQ(page.paths, nullptr);
  doc.RedoBackScreen();
  doc.RedoBackScreen();
  EXPECT_EQ(CountOutNodes(page.paths), 2);
  doc.RedoBackScreen();  // nothing left to redo
  // Each of the six calls gives one tone: 80 for an undo done, 150 for a redo done, 500 where
  // there was nothing to take back or bring again.
  ASSERT_EQ(tones.tones.size(), 6u);
  EXPECT_EQ(tones.tones[0].first, 80);
  EXPECT_EQ(tones.tones[1].first, 80);
  EXPECT_EQ(tones.tones[2].first, 500);
  EXPECT_EQ(tones.tones[3].first, 150);
  EXPECT_EQ(tones.tones[4].first, 150);
  EXPECT_EQ(tones.tones[5].first, 500);

  // A tool between steps refuses; with input points pending the undo takes back a point,
  // and with only one it refuses.
  doc.step = 1;
  doc.UndoBackScreen();
  EXPECT_EQ(CountOutNodes(page.paths), 2);
  EXPECT_EQ(tones.tones.back().first, 500);
  doc.step = 0;
  doc.pointCount = 1;
  // The last tone is already 500 from the refusal above, so only a grown count proves that this
  // call sounded too.
  const size_t before = tones.tones.size();
  doc.UndoBackScreen();
  EXPECT_EQ(CountOutNodes(page.paths), 2);
  ASSERT_EQ(tones.tones.size(), before + 1);
  EXPECT_EQ(tones.tones.back().first, 500);
  EXPECT_EQ(doc.pointCount, 1);
}

struct TPageShell : TShellHooks {
  void PaintPageNumeral(int page) override { numerals.push_back(page); }
  void SetTitle(const std::string& text) override { titles.push_back(text); }
  std::vector<int> numerals;
  std::vector<std::string> titles;
};

TEST(DocumentPages, SwitchPageAndToggles) {
  TPageShell shell;
  ShellScope scope(shell);
  TDocApp doc;
  // Both pages start from reset cut settings, which gives the flag checks below kCutDefaultFlags
  // to compare with.
  doc.pages[0].cut.Reset();
  doc.pages[1].cut.Reset();
  doc.pages[1].name = "second";

  // Front screen: only the index and the numeral change; the toggles do nothing.
  doc.SwitchPage();
  EXPECT_EQ(doc.cur.currentPage, 1);
  EXPECT_EQ(shell.numerals, (std::vector<int>{1}));
  EXPECT_TRUE(shell.titles.empty());
  doc.TogglePageRuler();
  EXPECT_EQ(doc.pages[1].cut.flags, kCutDefaultFlags);

  // Back screen: the screen state goes with the page.
  doc.cur.backScreen = 1;
  doc.tool = 7;
  doc.SwitchPage();
  EXPECT_EQ(doc.cur.currentPage, 0);
  // Leaving page 1 stores the tool 7 there and loads page 0's tool. The switch back brings the 7
  // into doc.tool again.
  EXPECT_EQ(doc.pages[1].tool, 7);
  EXPECT_EQ(doc.tool, doc.pages[0].tool);
  doc.SwitchPage();
  EXPECT_EQ(shell.titles, (std::vector<std::string>{"vudorar", "second"}));
  EXPECT_EQ(doc.tool, 7);
  doc.TogglePageRuler();
  doc.TogglePageBorder();
  // Each toggle flips one bit of the page shown, so XOR gives the expected value whether the
  // default has that bit set or not.
  EXPECT_EQ(doc.pages[1].cut.flags, kCutDefaultFlags ^ kCutRuler ^ kCutBorder);
  EXPECT_EQ(doc.pages[0].cut.flags, kCutDefaultFlags);
}

TEST(DialogServices, PrintCalibrationRoundsAwayFromZero) {
  CPrtCrt dlg;
  // The first two values are stored as their distance from 1 in ten-thousandths: 1.5 gives 5000
  // and 0.75 gives -2500. The other two are scaled directly: -0.00007 becomes -0.7, which rounds
  // to -1 where truncation would give 0.
  dlg.SetCalibration(1.5f, 0.75f, -0.00007f, 2.0f);
  EXPECT_EQ(dlg.values, (std::array<int32_t, 4>{5000, -2500, -1, 20000}));
  // Neither infinity nor 1e30 times 10000 fits an int32_t, and such input is stored as 0.
  dlg.SetCalibration(std::numeric_limits<float>::infinity(), 1e30f, 0.0f, 0.0f);
  EXPECT_EQ(dlg.values[0], 0);
  EXPECT_EQ(dlg.values[1], 0);
}

}  // namespace
