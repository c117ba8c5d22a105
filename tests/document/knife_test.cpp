// Knife layout and material use: the repeat layout and its count as tables of cases, the
// preview's copies and slides, the preview driven by scripted keys, and material use onto
// the other page, with the overlap oracle on every set of copies.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/chain.h"
#include "geometry/intersect.h"
#include "geometry/polygon.h"
#include "output/knifelayout.h"
#include "tests/document/layout_fixture.h"
#include "tests/document/pick_fixture.h"
#include "tests/document/shell_recorder.h"
#include "tests/model/test_font.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

template <class T>
int CountList(const T* list) {
  int n = 0;
  for (; list != nullptr; list = list->next) ++n;
  return n;
}

std::vector<TPointF> Rect(float x, float y, float w, float h) {
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

TKnifeLayout Grid(float sheetW, float sheetH) {
  TKnifeLayout k;
  k.twinOffset = {1100, 0};
  k.step = {2200, 0};
  k.rowStep = {0, 600};
  k.secondRowStep = {0, 600};
  k.sheetWidth = sheetW;
  k.sheetHeight = sheetH;
  return k;
}

std::vector<std::vector<TPointF>> ChainPoints(const TPolyline* chain) {
  std::vector<std::vector<TPointF>> out;
  for (const TPolyline* p = chain; p != nullptr; p = p->next) out.push_back(p->points);
  return out;
}

void ExpectNoOverlaps(const std::vector<std::vector<TPointF>>& copies, const char* what) {
  for (std::size_t i = 0; i < copies.size(); ++i)
    for (std::size_t j = i + 1; j < copies.size(); ++j)
      EXPECT_LT(OverlapArea(copies[i], copies[j]), 1.0) << what << ": copies " << i << " and " << j;
}

TEST(KnifeLayout, RepeatFillsRowsInPairsAndCountsWhatLiesOnTheSheet) {
  const std::vector<TPointF> rect = Rect(5000, 7000, 1000, 500);
  TKnifeLayout k = Grid(10000, 3000);
  TPolyline* chain = TDocRng::LayoutRepeat(rect, 0, k);
  // Rows at y = 0, 600, ... 2400; ten copies a row from x = 0 to 9900.
  EXPECT_EQ(k.rows, 5);
  EXPECT_EQ(k.perRow, 10);
  EXPECT_EQ(CountList(chain), 50);
  const float area = PolygonAreaScan(Rect(0, 0, 1000, 500));
  // The copy at x = 9900 leaves the sheet on the right: not counted.
  EXPECT_FLOAT_EQ(TDocRng::CountPlacedCopies(chain, 10000, 3000, area), 45 * area);
  EXPECT_EQ(CountList(chain), 45);
  ExpectNoOverlaps(ChainPoints(chain), "grid");
  FreeChain(chain);
}

// A piece cut off by the sheet's edge is no piece: only copies whole on the sheet stay.
TEST(KnifeLayout, CountKeepsOnlyTheCopiesWholeOnTheSheet) {
  const float area = PolygonAreaScan(Rect(0, 0, 1000, 1000));
  struct Row {
    const char* name;
    std::vector<TPointF> copy;
    float want;
    int kept;
  } rows[] = {
      {"inside", Rect(100, 100, 1000, 1000), area, 1},
      {"touching every edge", Rect(0, 0, 5000, 3000), PolygonAreaScan(Rect(0, 0, 5000, 3000)), 1},
      {"over the right edge", Rect(4500, 100, 1000, 1000), 0, 0},
      {"over the left edge", Rect(-10, 100, 1000, 1000), 0, 0},
      {"half over the top", Rect(100, 2500, 1000, 1000), 0, 0},
      {"wholly above", Rect(100, 3100, 1000, 1000), 0, 0},
      {"half below", Rect(100, -500, 1000, 1000), 0, 0},
  };
  for (const Row& r : rows) {
    TPolyline* chain = NewPolyline(r.copy);
    EXPECT_NEAR(TDocRng::CountPlacedCopies(chain, 5000, 3000, PolygonAreaScan(r.copy)), r.want, area * 0.02f) << r.name;
    EXPECT_EQ(CountList(chain), r.kept) << r.name;
    FreeChain(chain);
  }
  // The rows and the largest row are those of the copies kept: the top row, cut off by the
  // edge, and the last copy of each row, over the right edge, are not counted.
  TKnifeLayout k = Grid(10000, 2700);
  TPolyline* placed = nullptr;
  EXPECT_FLOAT_EQ(RepeatOnSheet(Rect(0, 0, 1000, 500), 0, k, placed), 36 * PolygonAreaScan(Rect(0, 0, 1000, 500)));
  EXPECT_EQ(CountList(placed), 36);
  EXPECT_EQ(k.rows, 4);
  EXPECT_EQ(k.perRow, 9);
  FreeChain(placed);
}

TEST(KnifeLayout, StepsThatDoNotMoveOnPlaceNothingAndTheCopiesAreCapped) {
  const std::vector<TPointF> rect = Rect(0, 0, 1000, 500);
  struct Row {
    const char* name;
    TPointF step, rowStep, secondRowStep;
  } rows[] = {
      {"zero column step", {0, 0}, {0, 600}, {0, 600}},
      {"negative column step", {-2200, 0}, {0, 600}, {0, 600}},
      {"zero pair step", {2200, 0}, {0, 600}, {0, -600}},
      {"not a number", {NAN, 0}, {0, 600}, {0, 600}},
  };
  for (const Row& r : rows) {
    TKnifeLayout k = Grid(10000, 3000);
    k.step = r.step;
    k.rowStep = r.rowStep;
    k.secondRowStep = r.secondRowStep;
    TPolyline* chain = TDocRng::LayoutRepeat(rect, 0, k);
    EXPECT_EQ(chain, nullptr) << r.name;
    EXPECT_EQ(k.rows, 0) << r.name;
    FreeChain(chain);
  }
  TKnifeLayout tiny = Grid(1e7f, 1e7f);
  tiny.step = {10, 0};
  tiny.rowStep = {0, 10};
  tiny.secondRowStep = {0, 10};
  TPolyline* chain = TDocRng::LayoutRepeat(rect, 0, tiny);
  EXPECT_EQ(CountList(chain), kKnifeMaxCopies);
  FreeChain(chain);
  // A sheet too small for the edge spacing: nothing placed.
  TKnifeLayout small = Grid(150, 150);
  small.edgeSpacing = 100;
  EXPECT_EQ(RepeatOnSheet(rect, 0, small, chain), 0);
  EXPECT_EQ(chain, nullptr);
}

TEST(KnifeLayout, ClippedAreaIsThePartInsideTheCell) {
  const std::vector<TPointF> square = Rect(0, 0, 1000, 1000);
  const std::vector<TPointF> cell = Rect(500, -100, 2000, 2000);
  EXPECT_NEAR(TDocRng::ClippedArea(square, cell), 500000, 1);
  std::vector<TPointF> clockwise(cell.rbegin(), cell.rend());
  EXPECT_NEAR(TDocRng::ClippedArea(square, clockwise), 500000, 1);
  EXPECT_EQ(TDocRng::ClippedArea(square, Rect(5000, 5000, 10, 10)), 0);
  // A concave vamp inside a cell that holds it whole: its own area.
  const auto vamp = ShoeOutline(TShoePart::Vamp, 1);
  EXPECT_NEAR(TDocRng::ClippedArea(vamp, Rect(-1, -1, 30000, 20000)), PolygonAreaScan(vamp), PolygonAreaScan(vamp) * 0.01f);
}

// The nine copies of the preview for each twin mode: which are turned, none overlapping,
// and every slid copy touching what it slid against.
TEST(KnifeLayout, PreviewCopiesFollowTheTwinModeAndTouch) {
  for (const TShoePart part : {TShoePart::Vamp, TShoePart::Quarter, TShoePart::Lining}) {
    for (const uint32_t flags : {0u, kKnifeTwin, kKnifeTwin | kKnifeAlternate}) {
      TKnifeCopies c;
      ASSERT_TRUE(MakeKnifeShapes(c, ShoeOutline(part, 1), 0));
      TKnifeLayout k;
      k.flags = flags;
      DeriveKnifeCopies(c, k, 0, true);
      auto shaped = [&](int i, bool turned, TPointF at) {
        std::vector<TPointF> want = turned ? c.turned : c.plain;
        for (TPointF& p : want) p = {p.x + at.x, p.y + at.y};
        const auto& got = c.copies[static_cast<std::size_t>(i)];
        if (got.size() != want.size()) return false;
        for (std::size_t j = 0; j < got.size(); ++j)
          if (std::abs(got[j].x - want[j].x) > 0.5f || std::abs(got[j].y - want[j].y) > 0.5f) return false;
        return true;
      };
      const bool twin = (flags & kKnifeTwin) != 0;
      const bool alt = (flags & kKnifeAlternate) != 0;
      EXPECT_TRUE(shaped(kCopyTwin, twin && !alt, k.twinOffset)) << flags;
      EXPECT_TRUE(shaped(kCopyRow2, alt, k.rowStep)) << flags;
      EXPECT_TRUE(shaped(kCopyRow2Twin, twin, {k.rowStep.x + k.twinOffset.x, k.rowStep.y + k.twinOffset.y})) << flags;
      EXPECT_TRUE(shaped(kCopyPair, false, {k.rowStep.x + k.secondRowStep.x, k.rowStep.y + k.secondRowStep.y})) << flags;
      ExpectNoOverlaps({c.copies.begin(), c.copies.end()}, "preview");
      // The twin touches the base copy: 20 back along its offset it crosses.
      const float len = std::hypot(k.twinOffset.x, k.twinOffset.y);
      std::vector<TPointF> back = c.copies[kCopyTwin];
      for (TPointF& p : back) p = {p.x - k.twinOffset.x / len * 20, p.y - k.twinOffset.y / len * 20};
      EXPECT_TRUE(PolylineCrossesInside(c.copies[kCopyBase], back)) << flags;
      // The reference points follow the slides.
      EXPECT_NEAR(k.reference[1].x - k.reference[0].x, k.twinOffset.x, 1e-2f);
      EXPECT_NEAR(k.reference[3].y - k.reference[2].y, k.rowStep.y, 1e-2f);
      float cellArea = 0;
      const float share = KnifeCellCoverage(c, k, cellArea);
      EXPECT_GT(share, 0.3f) << flags;
      EXPECT_LE(share, 1.01f) << flags;
      EXPECT_GT(cellArea, 0) << flags;
    }
  }
}

TEST(KnifeLayout, ReopeningBringsSpacedCopiesBackToTouching) {
  TKnifeCopies c;
  ASSERT_TRUE(MakeKnifeShapes(c, ShoeOutline(TShoePart::Vamp, 1), 0));
  TKnifeLayout fresh;
  DeriveKnifeCopies(c, fresh, 0, true);
  // The same directions, spaced far apart.
  TKnifeLayout spaced = fresh;
  spaced.reference[1] = {fresh.reference[0].x + 3 * fresh.twinOffset.x, fresh.reference[0].y};
  spaced.reference[3] = {fresh.reference[2].x, fresh.reference[2].y + 3 * fresh.rowStep.y};
  spaced.reference[5] = {fresh.reference[4].x, fresh.reference[4].y + 3 * fresh.secondRowStep.y};
  DeriveKnifeCopies(c, spaced, 0, false);
  EXPECT_NEAR(spaced.twinOffset.x, fresh.twinOffset.x, 12);
  EXPECT_NEAR(spaced.rowStep.y, fresh.rowStep.y, 12);
  EXPECT_NEAR(spaced.secondRowStep.y, fresh.secondRowStep.y, 12);
}

// ---- the tools ----

constexpr float kSheet0W = 100000, kSheet0H = 80000;
constexpr float kSheet1W = 60000, kSheet1H = 40000;

class KnifeToolTest : public PickFixture {
 protected:
  void SetUp() override {
    PickFixture::SetUp();
    doc.cur.backScreen = 1;
    doc.cur.currentPage = 0;
    for (int i = 0; i < 2; ++i) {
      PLTC& p = doc.pages[static_cast<std::size_t>(i)];
      p.cut.Reset();
      p.cut.deviceIndex = kLastSheetRow + 1;
      p.cut.customWidth = i == 0 ? kSheet0W : kSheet1W;
      p.cut.customHeight = i == 0 ? kSheet0H : kSheet1H;
      p.FreePaths();
      p.ClearUndo();  // the pages built by hand below start their rings
    }
    Dat().safetyDistance = 200;
    vamp = ShoeOutline(TShoePart::Vamp, 0.5f, 2000, 2000);
    AddItem(page(0), vamp, 1);
    page(0).paths->flags |= 1u << kOutPairShift;  // two pieces a pair
    page(0).PushSnapshot();
  }
  PLTC& page(int i) { return doc.pages[static_cast<std::size_t>(i)]; }
  void ClickOn(TPointF world, uint32_t flags = 1) {
    MouseAt(world);
    doc.cur.world = world;
    doc.DispatchBackScreenLButtonDown(flags);
    // The loop ends on the last key's press; its release is left.
    TMsg m;
    while (script.Remaining() > 0 && PeekMsg(m, true)) EXPECT_EQ(m.id, MsgKeyUp);
  }
  void KnifeLayout(std::initializer_list<std::pair<uint32_t, uint32_t>> keys, uint32_t flags = 1) {
    doc.tool = 174;
    for (auto [key, state] : keys) script.Key(canvas.Handle(), key, state);
    ClickOn(vamp[0], flags);
  }
  void MaterialUse(TPointF at) {
    doc.tool = 173;
    ClickOn(at);
  }
  int Tones(int f) const {
    int n = 0;
    for (const auto& [freq, ms] : tones.tones) n += freq == f;
    return n;
  }
  std::vector<std::vector<TPointF>> Notes(const PLTC& p, uint32_t kind) {
    std::vector<std::vector<TPointF>> out;
    for (const TOutNode* n = p.paths; n != nullptr; n = n->next)
      if ((n->flags & kOutMaterialNote) != 0 && n->Kind() == kind) out.push_back(n->points);
    return out;
  }

  // Every copy within the edge spacing (1 mm) of the other page's sheet.
  static void ExpectWholeOnSheet(const std::vector<std::vector<TPointF>>& copies) {
    for (const auto& c : copies) {
      const TBoxF b = BoxOf(c);
      EXPECT_GE(b.x0, 100 - 0.5f);
      EXPECT_GE(b.y0, 100 - 0.5f);
      EXPECT_LE(b.x1, kSheet1W - 100 + 0.5f);
      EXPECT_LE(b.y1, kSheet1H - 100 + 0.5f);
    }
  }
  // The number the status pane last gave after the caption, or -1.
  double LastFigure(const std::string& caption) const {
    for (auto it = shell.panes.rbegin(); it != shell.panes.rend(); ++it) {
      const std::size_t at = it->second.find(caption);
      if (at != std::string::npos) return std::stod(it->second.substr(at + caption.size()));
    }
    return -1;
  }

  std::vector<TPointF> vamp;
  TScriptedMessages script;
  TToneRecorder tones;
  TShellRecorder shell;
  TTestDialogHost dialogs;
};

TEST_F(KnifeToolTest, AcceptedLayoutKeepsARecordOnTheOtherPagesSheet) {
  KnifeLayout({{KeySpace, 0}, {KeyReturn, 0}});
  const TKnifeLayout* k = page(0).knifeLayouts;
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->itemId, 1);
  EXPECT_EQ(k->sheetWidth, kSheet1W);
  EXPECT_EQ(k->sheetHeight, kSheet1H);
  EXPECT_EQ(k->edgeSpacing, 100);
  EXPECT_EQ(k->flags, 1u << kOutPairShift);
  EXPECT_GT(k->usePerPiece, 0);
  EXPECT_GT(k->rows, 1);
  bool previewShown = false, layoutShown = false;
  for (const auto& [pane, text] : shell.panes) {
    previewShown = previewShown || text.find("利用率") != std::string::npos;
    layoutShown = layoutShown || text.find("按空格键预览") != std::string::npos;
  }
  EXPECT_TRUE(previewShown);
  EXPECT_TRUE(layoutShown);
  // The item did not turn: no undo step.
  EXPECT_FALSE(page(0).CanUndo());
  // A second accept overwrites the record; Enter without a preview count leaves no use.
  KnifeLayout({{'2', 0}, {KeyReturn, 0}});
  EXPECT_EQ(CountList(page(0).knifeLayouts), 1);
  EXPECT_EQ(page(0).knifeLayouts->flags & kKnifeTwin, kKnifeTwin);
  EXPECT_EQ(page(0).knifeLayouts->usePerPiece, 0);
}

TEST_F(KnifeToolTest, CancelAndRefusalsChangeNothing) {
  KnifeLayout({{KeyLeft, 0}, {KeyEscape, 0}});
  EXPECT_EQ(page(0).knifeLayouts, nullptr);
  EXPECT_EQ(Tones(500), 1);  // arrows on the base copy
  // Deactivation cancels too.
  doc.tool = 174;
  script.Deactivate({canvas.Handle()});
  ClickOn(vamp[0]);
  EXPECT_EQ(page(0).knifeLayouts, nullptr);
  // The second row's copy does not pass left of its row start.
  KnifeLayout({{KeyTab, 0}, {KeyTab, 0}, {KeyLeft, 0}, {KeyReturn, 0}});
  EXPECT_EQ(Tones(80), 1);
  ASSERT_NE(page(0).knifeLayouts, nullptr);
  EXPECT_GE(page(0).knifeLayouts->reference[3].x, page(0).knifeLayouts->reference[2].x);
  // A click off every outline does nothing.
  doc.tool = 174;
  ClickOn({-50000, -50000});
}

TEST_F(KnifeToolTest, TurnedLayoutTurnsTheItemInOneUndoStep) {
  KnifeLayout({{KeyLeft, KeyStateCtrl}, {KeyLeft, KeyStateCtrl}, {KeyReturn, 0}});
  const std::vector<TPointF>& now = page(0).paths->points;
  EXPECT_NE(now, vamp);
  // Turned about the box centre: the box centre stays within the turn's rounding.
  const TBoxF a = BoxOf(vamp), b = BoxOf(now);
  EXPECT_NEAR((a.x0 + a.x1) / 2, (b.x0 + b.x1) / 2, 300);
  ASSERT_TRUE(page(0).CanUndo());
  page(0).StepBack();
  EXPECT_EQ(page(0).paths->points, vamp);
}

TEST_F(KnifeToolTest, MaterialUseDrawsTheRepeatOntoTheOtherPage) {
  // Without a knife layout nothing happens.
  MaterialUse(vamp[0]);
  EXPECT_EQ(page(1).paths, nullptr);
  KnifeLayout({{'3', 0}, {KeyReturn, 0}});
  MaterialUse(vamp[0]);
  const auto sheets = Notes(page(1), kOutKindOutline);
  const auto copies = Notes(page(1), kOutKindInner);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0], Rect(0, 0, kSheet1W, kSheet1H));
  ASSERT_GT(copies.size(), 10u);
  EXPECT_FALSE(Notes(page(1), kOutKindLabel).empty());
  ExpectWholeOnSheet(copies);
  ExpectNoOverlaps(copies, "material use");
  // The use per piece: one whole copy of the piece's area out of the area the copies cover.
  const TKnifeLayout* k = page(0).knifeLayouts;
  EXPECT_NEAR(k->usePerPiece, 1.0 / static_cast<double>(copies.size()), 0.02 / static_cast<double>(copies.size()));
  // One undo step of the other page; a second run replaces the first.
  EXPECT_TRUE(page(1).CanUndo() || page(1).modified == 1);
  const std::size_t paths = static_cast<std::size_t>(CountOutNodes(page(1).paths));
  MaterialUse(vamp[0]);
  EXPECT_EQ(static_cast<std::size_t>(CountOutNodes(page(1).paths)), paths);
  // A click on nothing sums the use per pair of every item.
  dialogs.AnswerMessageBox(kIdOk);
  MaterialUse({-50000, -50000});
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "算料结果");
  EXPECT_NE(dialogs.boxes[0].text.find("0.60 x 0.40"), std::string::npos) << dialogs.boxes[0].text;
}

// Two concave pieces in each twin mode, through 排刀 and 算料: what is drawn and what is
// counted are the copies whole on the sheet, none lying on another.
TEST_F(KnifeToolTest, MaterialUseCountsAndDrawsOnlyWholePieces) {
  for (const TShoePart part : {TShoePart::Vamp, TShoePart::Quarter}) {
    for (const uint32_t mode : {'1', '2', '3'}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(part)) + " mode " + static_cast<char>(mode));
      page(0).FreePaths();
      vamp = ShoeOutline(part, 0.5f, 2000, 2000);
      AddItem(page(0), vamp, 1);
      KnifeLayout({{mode, 0}, {KeySpace, 0}, {KeyReturn, 0}}, 1 | 0x8);
      MaterialUse(vamp[0]);
      const auto copies = Notes(page(1), kOutKindInner);
      ASSERT_GT(copies.size(), 10u);
      ExpectWholeOnSheet(copies);
      ExpectNoOverlaps(copies, "material use");
      // The preview's pieces per sheet are the copies drawn, whole numbers.
      EXPECT_EQ(LastFigure("片数:"), static_cast<double>(copies.size()));
      const TKnifeLayout* k = page(0).knifeLayouts;
      EXPECT_NEAR(k->usePerPiece, 1.0 / static_cast<double>(copies.size()), 0.02 / static_cast<double>(copies.size()));
      EXPECT_LE(k->perRow, static_cast<int>(copies.size()));
      EXPECT_GE(k->rows * k->perRow, static_cast<int>(copies.size()));
    }
  }
}

// One use per pair for one layout: the preview's 用量/双, the report's row (two pieces a pair
// times the record's use per piece) after 排刀 and after 算料, each two whole copies' share
// of the sheet.
TEST_F(KnifeToolTest, ThePreviewTheReportAndMaterialUseGiveOneUsePerPair) {
  const FontScope font(DiagonalFont());
  auto reported = [&] {
    TOutNode head;
    TOutNode* tail = &head;
    TPointF origin{0, 0};
    float total = 0;
    doc.ReportRow(origin, 0, 1, total, tail);
    FreeOutNodeList(head.next);
    return static_cast<double>(total);
  };
  KnifeLayout({{KeySpace, 0}, {KeyReturn, 0}});
  const double pieces = LastFigure("片数:");
  const double preview = LastFigure("用量/双:");
  ASSERT_GT(pieces, 10);
  EXPECT_NEAR(preview, 2 / pieces, 1e-6);
  EXPECT_NEAR(reported(), preview, 1e-6);
  MaterialUse(vamp[0]);
  EXPECT_EQ(Notes(page(1), kOutKindInner).size(), static_cast<std::size_t>(pieces));
  EXPECT_NEAR(reported(), preview, 1e-6);
}

// The material-use figure fills the other page's first sheet: 排位 on that page leaves it as
// it stands and packs the pieces on the sheets beside it.
TEST_F(KnifeToolTest, TheLayoutPacksNothingOverTheMaterialUseFigure) {
  KnifeLayout({{'3', 0}, {KeyReturn, 0}});
  MaterialUse(vamp[0]);
  const auto notes = Notes(page(1), kOutKindInner);
  ASSERT_FALSE(notes.empty());
  for (int i = 0; i < 4; ++i) AddItem(page(1), ShoeOutline(TShoePart::Quarter, 0.5f, 20000.0f * i, -30000), page(1).nextItemId);
  doc.cur.currentPage = 1;
  doc.AutoLayout();
  EXPECT_EQ(Notes(page(1), kOutKindInner), notes);
  EXPECT_EQ(Notes(page(1), kOutKindOutline), (std::vector<std::vector<TPointF>>{Rect(0, 0, kSheet1W, kSheet1H)}));
  int pieces = 0;
  for (const TOutNode* n = page(1).paths; n != nullptr; n = n->next) {
    if (n->Kind() != kOutKindOutline || (n->flags & kOutMaterialNote) != 0) continue;
    ++pieces;
    const TBoxF b = BoxOf(n->points);
    EXPECT_GE(b.x0, kSheet1W) << "item " << n->itemId;
    EXPECT_GE(b.y0, 0) << "item " << n->itemId;
    EXPECT_LE(b.y1, kSheet1H) << "item " << n->itemId;
  }
  EXPECT_EQ(pieces, 4);
  EXPECT_EQ(OverlappingPairs(page(1)), std::vector<std::string>{});
}

// Material use draws onto the other page beside what is there: on the first sheet, from the
// left, that holds none of that page's paths, so the pieces laid out there stay uncovered;
// a second run takes the first one's place.
TEST_F(KnifeToolTest, TheMaterialUseFigureLiesOnNoPieceOfTheOtherPage) {
  for (int i = 0; i < 6; ++i) AddItem(page(1), ShoeOutline(TShoePart::Quarter, 0.5f, 20000.0f * i, -30000), page(1).nextItemId);
  doc.cur.currentPage = 1;
  doc.AutoLayout();
  doc.cur.currentPage = 0;
  ASSERT_EQ(OverlappingPairs(page(1)), std::vector<std::string>{});
  KnifeLayout({{'3', 0}, {KeyReturn, 0}});
  for (int run = 0; run < 2; ++run) {
    MaterialUse(vamp[0]);
    const auto sheets = Notes(page(1), kOutKindOutline);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(OverlappingPairs(page(1)), std::vector<std::string>{});
    EXPECT_EQ(sheets[0], Rect(kSheet1W, 0, kSheet1W, kSheet1H)) << "the second sheet: the pieces fill the first";
    for (const TOutNode* n = page(1).paths; n != nullptr; n = n->next) {
      if ((n->flags & kOutMaterialNote) != 0 || n->Kind() != kOutKindOutline) continue;
      EXPECT_LE(BoxOf(n->points).x1, kSheet1W) << "item " << n->itemId;
    }
  }
}

TEST_F(KnifeToolTest, PageOneUsesPageZerosSheet) {
  doc.cur.currentPage = 1;
  std::swap(page(0).paths, page(1).paths);
  page(1).nextItemId = 2;
  KnifeLayout({{KeyReturn, 0}});
  ASSERT_NE(page(1).knifeLayouts, nullptr);
  EXPECT_EQ(page(1).knifeLayouts->sheetWidth, kSheet0W);
  MaterialUse(vamp[0]);
  EXPECT_EQ(Notes(page(0), kOutKindOutline).size(), 1u);
  EXPECT_TRUE(Notes(page(1), kOutKindOutline).empty());
}

}  // namespace
