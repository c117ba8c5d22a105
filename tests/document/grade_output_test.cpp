// Grading and the output paths of graded parts and pieces on the current back-screen page:
// the paths of each size checked path by path (kind, tool type, pen, item id), the label
// macros, the turned outline of a symmetric part, the drawn-only paths under the cut flags,
// and the grade and size-output commands and tools driven as the program drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <map>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/list.h"
#include "model/basepoint.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/frontstate.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "model/series.h"
#include "model/stitchmark.h"
#include "output/tdocgrd.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "resources/ctrldialogs.h"
#include "resources/sizedialogs.h"
#include "controls/controls.h"
#include "platform/windows.h"
#include "resources/correctdialog.h"
#include "resources/rowdialogs.h"
#include "resources/valuedialogs.h"
#include "tests/document/layout_fixture.h"
#include "tests/document/tool_fixture.h"
#include "tests/model/test_font.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

constexpr int kHigh = 500, kMid = 150;

class GradeOutputTest : public TCanvasDocTest {
 protected:
  GradeOutputTest() : TCanvasDocTest("grade-canvas") {}

  void SetUp() override {
    TCanvasDocTest::SetUp();
    PrepareSizeOutput();
    page().cut.Reset();
    page().FreePaths();
  }
  PLTC& page() { return doc.CurrentPageOf(); }
  static TPointI Px(TPointF w) { return {static_cast<int>(w.x / 10), kHeight - static_cast<int>(w.y / 10)}; }
  void Click(TPointF w) {
    const TPointI p = Px(w);
    script.Move(W(), p.x, p.y);
    script.Click(W(), 'L', p.x, p.y);
  }

  // A part (1000, 1000)-(5000, 5000) on layer 0 with full-cut outline lines, a pen inner line
  // along y = 3000 and a full-cut stitch mark at (2000, 2000), its base point at (3000,
  // 3000); sizes 200 to 240 by 10, base 220, graded 10 mm in length and 5 mm in width on 250
  // mm. With grade set the pattern is graded (5 sizes, current index 2).
  TPart& Square(bool grade = true) {
    PatternBuilder b(doc.pattern);
    b.OutputSquare(kOutFullCut | 0x8u, kOutPen | 0x8u).StitchMark({2000, 2000}, 60);
    TPart& part = b.CurrentPart();
    part.stitchMarks->flags = kElemFolds | kOutFullCut;
    BuildOutline(*part.stitchMarks);
    UpdateOutline(part);
    if (grade) {
      EXPECT_TRUE(Grade(doc.pattern));
    }
    return part;
  }

  // The paths of one item, and of one kind in it.
  std::vector<const TOutNode*> Item(int id) const {
    std::vector<const TOutNode*> out;
    for (const TOutNode* n = doc.pages[doc.cur.currentPage == 1 ? 1 : 0].paths; n; n = n->next)
      if (n->itemId == id) out.push_back(n);
    return out;
  }
  std::vector<const TOutNode*> OfKind(int id, uint32_t kind) const {
    std::vector<const TOutNode*> out;
    for (const TOutNode* n : Item(id))
      if (n->Kind() == kind) out.push_back(n);
    return out;
  }
  std::vector<int32_t> Ids() {
    std::vector<int32_t> ids;
    page().AllItemIds(ids);
    return ids;
  }
  static int32_t Pen(uint32_t flags) { return static_cast<int32_t>((flags & kOutToolNumberMask) >> kOutToolNumberShift); }
  static TBoxF Box(const TOutNode& n) {
    TBoxF b;
    BoundingBox(b, n.points);
    return b;
  }
  // Whether the window shows anything but the background within two pixels of the point.
  bool ShownNear(TPointF w) {
    const TColour background = doc.buffers.window.GetPixel(kWidth - 5, 5);
    const TPointI c = doc.WorldToScreen(w);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (doc.buffers.window.GetPixel(c.x + dx, c.y + dy) != background) return true;
    return false;
  }
  // The back screen shown with the current page.
  void ShowBackScreen() {
    doc.cur.backScreen = 1;
    doc.RedrawBackScreen();
    doc.Present();
  }
};

// ---------------------------------------------------------------------------------------
// Output paths of parts

TEST_F(GradeOutputTest, EachSizeOfAPartBecomesOneItemOfKindsToolTypesAndPens) {
  TPart& part = Square();
  const std::vector<TPointF> own = part.outline;
  page().nextItemId = 1;
  const int sizes[] = {0, 4};
  TOutNode* first = doc.OutputPart(part, sizes, 0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, page().paths);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(page().nextItemId, 3);
  EXPECT_EQ(page().modified, 1);
  EXPECT_EQ(page().ordered, 0);
  const TCutSettings& cut = page().cut;
  for (int id : {1, 2}) {
    SCOPED_TRACE(id);
    const auto outline = OfKind(id, kOutKindOutline);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0]->ToolType(), kToolTypeFullCut);
    EXPECT_EQ(Pen(outline[0]->flags), cut.PenForToolType(2));
    EXPECT_TRUE(PtEqual(outline[0]->points.front(), outline[0]->points.back()));
    const auto inner = OfKind(id, kOutKindInner);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0]->ToolType(), kToolTypePen);
    EXPECT_EQ(Pen(inner[0]->flags), cut.PenForToolType(0));
    // Flagged to fold, but the part has no axis: one needle circle, no mirror image.
    const auto marks = OfKind(id, kOutKindStitch);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->ToolType(), kToolTypeFullCut);
    EXPECT_TRUE(OfKind(id, 2).empty());  // 水平 is off in the default table
  }
  // The largest size is the wider one; the part is given back its own outline.
  const float w0 = Box(*OfKind(1, kOutKindOutline)[0]).x1 - Box(*OfKind(1, kOutKindOutline)[0]).x0;
  const float w4 = Box(*OfKind(2, kOutKindOutline)[0]).x1 - Box(*OfKind(2, kOutKindOutline)[0]).x0;
  EXPECT_GT(w4, w0 + 100);
  EXPECT_EQ(part.outline, own);
}

TEST_F(GradeOutputTest, SizesTheItemDoesNotCarryOrCannotBuildUseNoItemId) {
  TPart& part = Square();
  page().nextItemId = 1;
  part.perSize = {0x80, 0, 0x80, 0x80, 0x80};
  const int chosen[] = {0, 1, 2};
  doc.OutputPart(part, chosen, 0, 0);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(doc.skippedSizes.empty());  // the part's own choice is no fault

  // An inner line added after grading has no graded copies: every size is skipped, kept
  // for the report, and no id is used.
  part.perSize.clear();
  AddStraightInner(part, {{2000, 4000}, {4000, 4000}});
  const int all[] = {3, 4};
  EXPECT_EQ(doc.OutputPart(part, all, 0, 0), nullptr);
  EXPECT_EQ(page().nextItemId, 3);
  ASSERT_EQ(doc.skippedSizes.size(), 2u);
  EXPECT_EQ(doc.skippedSizes[0].reason, kKindInnerLine);
  EXPECT_EQ(doc.skippedSizes[1].size, 4);
  host.AnswerMessageBox(kIdOk);
  doc.ReportSkippedSizes();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("部位 1 号 230：内线缺少该号的扩缩结果"), std::string::npos);
  EXPECT_NE(host.boxes[0].text.find("号 240"), std::string::npos);
  EXPECT_TRUE(doc.skippedSizes.empty());
}

TEST_F(GradeOutputTest, ASymmetricPartKeepsEveryPointOfItsTurnedOutlineAndDrawsItsAxis) {
  TPart& part = Square(false);
  TLine* axis = part.outlineLines->next->next->next;  // the closing line x = 1000
  ASSERT_NE(axis, nullptr);
  axis->flags = (axis->flags & ~kLineOutputMask) | kLineSymAxis | kOutPen;
  UpdateOutline(part);
  ASSERT_TRUE(Grade(doc.pattern));
  // The outline at size 3 as grading builds it.
  ASSERT_EQ(GradeToSize(3, part, 0, 10, GradeSizeOps()), 0);
  const std::vector<TPointF> expected = part.outline;
  RebuildForOutput(part);
  ASSERT_GT(expected.size(), 6u);

  page().nextItemId = 1;
  const int sizes[] = {3};
  Dat().outputBuild = 0;   // where the part lies, to compare point by point
  doc.OutputPart(part, sizes, 0, 0);
  const auto outline = OfKind(1, kOutKindOutline);
  ASSERT_EQ(outline.size(), 1u);
  const std::vector<TPointF>& got = outline[0]->points;
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(PtEqual(got.front(), expected[5]));
  EXPECT_TRUE(PtEqual(got.back(), got.front()));
  for (std::size_t i = 0; i + 1 < expected.size(); ++i)
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](TPointF p) { return PtEqual(p, expected[i]); })) << i;
  const auto inner = OfKind(1, kOutKindInner);
  // The axis is drawn (kind 6, its own mode); the inner line and the stitch mark fold, and
  // the line's mirror image, meeting it nowhere, is a path of its own.
  ASSERT_EQ(inner.size(), 3u);
  EXPECT_NE(inner[0]->flags & kOutDrawnOnly, 0u);
  EXPECT_EQ(inner[1]->flags & kOutDrawnOnly, 0u);
  EXPECT_NEAR(inner[2]->points.front().x, 2000 - inner[1]->points.back().x, 0.01);
  EXPECT_EQ(OfKind(1, kOutKindStitch).size(), 2u);

  // Inner lines cut by the cut flags take a knife; the axis stays a pen.
  TCutSettings cut = page().cut;
  cut.flags |= kCutLines;
  cut.AssignToolTypes(page());
  EXPECT_EQ(inner[0]->ToolType(), kToolTypePen);
  EXPECT_EQ(inner[1]->ToolType(), kToolTypeFullCut);
}

TEST_F(GradeOutputTest, DrawnOnlyPathsStayOffTheKnifeUnderEveryCutFlag) {
  PLTC& p = page();
  TOutNode* tail = nullptr;
  auto add = [&](uint32_t kind, uint32_t extra) {
    TOutNode* n = NewOutNode(p.paths, std::vector<TPointF>{{0, 0}, {100, 0}}, kind | (kToolTypePen << 4) | extra, 1);
    tail = n;
  };
  add(kOutKindMotif, 0);                      // a motif
  add(kOutKindMotif, kOutDrawnOnly);          // a dimension
  add(kOutKindInner, 0);                      // an inner line
  add(kOutKindInner, kOutDrawnOnly);          // a net line
  add(kOutKindInner, kOutMaterialNote);       // a material-use copy
  ASSERT_NE(tail, nullptr);
  TCutSettings cut = p.cut;
  cut.flags |= kCutMotifs | kCutLines;
  cut.AssignToolTypes(p);
  std::vector<uint32_t> types;
  for (const TOutNode* n = p.paths; n; n = n->next) types.push_back(n->ToolType());
  EXPECT_EQ(types, (std::vector<uint32_t>{3, 1, 3, 1, 1}));
}

TEST_F(GradeOutputTest, ANotchOfTheOutlineToolIsCutIntoTheOutlineOthersStandAlone) {
  TPart& part = Square();
  TNotch* cutIn = NewNotchAt({3000, 1000}, part, true, 200, 1.0f);
  page().nextItemId = 1;
  const int sizes[] = {2};
  doc.OutputPart(part, sizes, 0, 0);
  EXPECT_TRUE(OfKind(1, kOutKindNotch).empty());
  EXPECT_EQ(OfKind(1, kOutKindOutline)[0]->points.size(), part.outline.size() + 3);

  cutIn->flags = (cutIn->flags & ~kElemOutputMask) | kOutPen;
  doc.OutputPart(part, sizes, 0, 0);
  const auto notch = OfKind(2, kOutKindNotch);
  ASSERT_EQ(notch.size(), 1u);
  EXPECT_EQ(notch[0]->points.size(), 3u);
  EXPECT_EQ(notch[0]->ToolType(), kToolTypePen);
  // The V points into the part.
  EXPECT_GT(notch[0]->points[1].y, 1000);
  EXPECT_EQ(OfKind(2, kOutKindOutline)[0]->points.size(), part.outline.size());
}

// Notches of every size point into the part, square to its edge at their depth, wherever
// the part lies and however its root axis is turned: the graded position and the graded
// outline differ by float steps on either side of the edge, which must not decide.
TEST_F(GradeOutputTest, NotchesOfEverySizePointSquareIntoAPartWhereverItLies) {
  constexpr float kDepth = 200, kAngle = 1.0f;
  const float opening = 2 * kDepth * std::tan(kAngle / 2);
  struct TSeries { int smallest, largest, step, base; float lengthStep, widthStep; } series[] = {
      {200, 240, 10, 220, 10, 5}, {330, 400, 5, 365, 6.67f, 3.1f}};
  // On each edge of the 100 x 60 mm part: cut-in notches, then pen notches, clear of the corners.
  const std::vector<TPointF> cutAt = {{2000, 0}, {5000, 0}, {8000, 0}, {10000, 3000}, {7000, 6000}, {3000, 6000}, {0, 2000}};
  const std::vector<TPointF> penAt = {{3500, 0}, {10000, 1500}, {5000, 6000}, {0, 4500}};
  for (const TSeries& ser : series) {
    for (float turn : {0.35f, 0.7f}) {
      for (float ox = 0; ox <= 150000; ox += 15000) {
        SCOPED_TRACE(::testing::Message() << "sizes " << ser.smallest << "-" << ser.largest << ", axis " << turn
                                          << ", part at x " << ox / 100 << " mm");
        Clear(doc.pattern);
        page().FreePaths();
        const float oy = ox / 3;
        PatternBuilder b(doc.pattern);
        b.Steps(25000, 25000, ser.lengthStep * 100, ser.widthStep * 100);
        doc.pattern.series.flags |= kSeriesPatternKind;
        b.Sizes(ser.smallest, ser.largest, ser.step, ser.base)
            .Part(0)
            .BasePoint({ox + 5000, oy + 3000})
            .Line({{ox, oy}, {ox + 10000, oy}})
            .Line({{ox + 10000, oy}, {ox + 10000, oy + 6000}})
            .Line({{ox + 10000, oy + 6000}, {ox, oy + 6000}})
            .Closed();
        b.LastBasePoint()->angle = turn;
        TPart& part = b.CurrentPart();
        for (TLine* l = part.outlineLines; l; l = l->next) {
          l->flags = (l->flags & ~kLineOutputMask) | kOutFullCut;
          l->SetCurveType(4);
          Regenerate(*l);
        }
        UpdateOutline(part);
        for (TPointF p : cutAt) NewNotchAt({ox + p.x, oy + p.y}, part, true, kDepth, kAngle);
        for (TPointF p : penAt) NewNotchAt({ox + p.x, oy + p.y}, part, false, kDepth, kAngle);
        ASSERT_TRUE(Grade(doc.pattern));
        const int count = doc.pattern.series.count;
        std::vector<int> sizes(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) sizes[static_cast<std::size_t>(i)] = i;
        page().nextItemId = 1;
        doc.OutputPart(part, sizes, 0, 0);
        ASSERT_EQ(Ids().size(), static_cast<std::size_t>(count));

        // A V (side, apex, side): square to the edge (sides equally far from the apex) at the
        // depth. Returns the apex's side of the edge from side 1 to side 2, left positive.
        const auto checkV = [&](TPointF s1, TPointF a, TPointF s2, int id) {
          const float cross = (s2.x - s1.x) * (a.y - s1.y) - (s2.y - s1.y) * (a.x - s1.x);
          EXPECT_NEAR(std::abs(cross) / Distance(s1, s2), kDepth, 1) << "item " << id;
          EXPECT_NEAR(Distance(a, s1), Distance(a, s2), 1) << "item " << id;
          return cross > 0 ? 1 : -1;
        };
        for (int32_t id : Ids()) {
          const auto outlines = OfKind(id, kOutKindOutline);
          ASSERT_EQ(outlines.size(), 1u);
          const std::vector<TPointF>& ring = outlines[0]->points;
          // Cut-in: three points in a row whose ends lie an opening apart.
          const std::size_t n = ring.size() - 1;
          const int inside = IsCounterClockwise(ring) != 0 ? 1 : -1;
          int cut = 0;
          for (std::size_t i = 0; i < n; ++i) {
            const TPointF s1 = ring[(i + n - 1) % n], a = ring[i], s2 = ring[(i + 1) % n];
            if (std::abs(Distance(s1, s2) - opening) > 20) continue;
            // Into the part: to the left of a counter-clockwise outline's course.
            EXPECT_EQ(checkV(s1, a, s2, id), inside) << "item " << id << " cut-in notch outward at " << a.x << ", " << a.y;
            ++cut;
          }
          EXPECT_EQ(cut, static_cast<int>(cutAt.size())) << "item " << id;
          const auto pens = OfKind(id, kOutKindNotch);
          ASSERT_EQ(pens.size(), penAt.size());
          for (const TOutNode* v : pens) {
            checkV(v->points[0], v->points[1], v->points[2], id);
            EXPECT_NE(WindingNumber(ring, v->points[1]), 0) << "item " << id << " pen notch outward";
          }
        }
      }
    }
  }
}

TEST_F(GradeOutputTest, ARowOfSizesTurnsEverySecondPositionAndKeepsTheItemsApart) {
  TPart& part = Square();
  page().nextItemId = 1;
  const int sizes[] = {0, 2, 4};
  doc.OutputPart(part, sizes, 0, 2);
  ASSERT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  for (int id : {1, 2, 3}) {
    SCOPED_TRACE(id);
    const TBoxF box = Box(*OfKind(id, kOutKindOutline)[0]);
    const TBoxF mark = Box(*OfKind(id, kOutKindStitch)[0]);
    const bool lowerLeft = mark.x1 < (box.x0 + box.x1) / 2 && mark.y1 < (box.y0 + box.y1) / 2;
    EXPECT_EQ(lowerLeft, id != 2);  // the second position is turned 180 degrees
  }
  for (int id : {1, 2}) {
    const TBoxF a = Box(*OfKind(id, kOutKindOutline)[0]);
    const TBoxF b = Box(*OfKind(id + 1, kOutKindOutline)[0]);
    EXPECT_GT(b.x0, a.x1) << id;
    EXPECT_FLOAT_EQ(b.y0, a.y0);
  }
}

TEST_F(GradeOutputTest, AtTheSheetCornerEachSizeMeetsTheUpperRightCorner) {
  TPart& part = Square();
  Dat().outputBuild = 1;
  const int sizes[] = {1, 3};
  doc.OutputPart(part, sizes, 0, 0);
  const TPointF sheet = page().cut.SheetSize();
  for (int32_t id : Ids()) {
    const TBoxF box = Box(*OfKind(id, kOutKindOutline)[0]);
    EXPECT_NEAR(box.x1, sheet.x, 0.5);
    EXPECT_NEAR(box.y1, sheet.y, 0.5);
  }
}

TEST_F(GradeOutputTest, OutputtingSizesLeavesTheUsersFontSettingsAsTheyWere) {
  const FontScope scope(DiagonalFont());
  TFont& font = StrokeFont();
  const FontSettingsKeeper shared(font);  // the diagonal font serves every test
  TPart& part = Square();
  TSizeLabel* label = NewSizeLabel(part.sizeLabels);
  label->x = 2500;
  label->y = 4000;
  label->flags = kOutPen;
  TText* text = NewText(part.texts);
  text->text = "AB";
  text->x = 2500;
  text->y = 2500;
  text->charWidth = 300;
  text->charHeight = 500;
  text->flags = kOutPen;   // laid out in a column
  font.width = 123;
  font.height = 456;
  font.vertical = 0;
  const int sizes[] = {0, 4};
  doc.OutputPart(part, sizes, 0, 0);
  EXPECT_FALSE(OfKind(2, kOutKindLabel).empty());
  EXPECT_EQ(font.width, 123.0f);
  EXPECT_EQ(font.height, 456.0f);
  EXPECT_EQ(font.vertical, 0);
}

TEST_F(GradeOutputTest, TheOutputsRefuseAPageThatIsBeingSent) {
  Square(false);
  page().outputRunning = 1;
  Start(157);
  Click({1500, 4500});
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  Start(172);
  Click({1500, 4500});
  Run();
  // The bottom strip's piece outputs.
  TPiece piece;
  piece.outline = {{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 1000}};
  doc.OutputPieceAllSizes(&piece);
  doc.OutputPieceSizes(1);
  EXPECT_EQ(Tones(kHigh), 3);
  EXPECT_EQ(page().paths, nullptr);
  EXPECT_EQ(doc.pattern.series.flags & kSeriesHasGraded, 0u) << "refused before grading";
  EXPECT_TRUE(host.dialogs.empty());
  page().outputRunning = 0;
}

// ---------------------------------------------------------------------------------------
// Label macros

TEST(LabelMacros, ExpandInOnePassWithSizeGroupsDatesAndCaptions) {
  TPattern pattern;
  TSizeSeries& s = pattern.series;
  s.smallest = 220;
  s.largest = 250;
  s.step = 5;
  s.base = 235;
  s.count = SizeCount(s);
  s.labelFlags = 1;
  s.baseLength = 250.5f;
  ASSERT_EQ(s.count, 7);
  const std::vector<TPointF> square{{0, 0}, {10000, 0}, {10000, 5000}, {0, 5000}, {0, 0}};
  const std::vector<uint8_t> groups{0, 0, 0x83, 3, 3, 0, 0};  // 230, 235 and 240 share
  struct Row {
    const char* name;
    std::string text;
    int size;
    bool grouped;
    std::string expected;
  } rows[] = {
      {"plain size", "##", 1, false, "\xD7\xF6" "225"},
      {"group range", "##", 2, true, "\xD7\xF6" "230-240"},
      {"not a master", "##", 3, true, "\xD7\xF6" "235"},
      {"date", "#d", 0, false, "2024-3-9"},
      {"unknown macro", "#x #", 0, false, "#x #"},
      {"caption then width", "#a#g", 0, false, "\xE9\xB8\xBA\xC5:" "\xB3\xA4\xB6\xC8:" "10.00"},
      {"base length", "#i", 0, false, "\xD1\xF9\xB3\xA4:" "250.50"},
  };
  TDat dat;
  DatScope scope(dat);
  dat.lengthUnit = 3;  // cm
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TLabelOwner owner{square, r.grouped ? std::span<const uint8_t>(groups) : std::span<const uint8_t>(), 2024, 3, 9};
    std::string text = r.text;
    ExpandLabelMacros(s, "\xD7\xF6", owner, r.size, text);
    EXPECT_EQ(text, r.expected);
  }
  // With the label flag's "#", the text after "##" is not read again as a macro.
  s.labelFlags = 1 | 0x80;
  TLabelOwner owner{square, {}, 2024, 3, 9};
  std::string text = "##a";
  ExpandLabelMacros(s, "\xD7\xF6", owner, 1, text);
  EXPECT_EQ(text, "\xD7\xF6" "225#a");
}

TEST_F(GradeOutputTest, APieceLabelPrintsTheFirstPartsDate) {
  Square();
  doc.pattern.first.year = 2023;
  doc.pattern.first.month = 11;
  doc.pattern.first.day = 2;
  TPiece piece;
  std::string text = "#d";
  doc.ExpandPieceLabel(piece, 0, 0, text);
  EXPECT_EQ(text, "2023-11-2");
}

// ---------------------------------------------------------------------------------------
// Pieces

TEST_F(GradeOutputTest, EachSizeOfAPieceBecomesOneItemAlongItsNetOrSeamOutline) {
  TPart& part = Square(false);
  PatternBuilder b(doc.pattern);
  b.Piece(1);
  for (TLine* l = part.outlineLines; l; l = l->next) {
    b.Seg(TElemRef(l, kKindLine));
    b.LastSeg()->flags = kSegFolds | kOutFullCut;
    b.LastSeg()->seamWidth = 300;
  }
  TPiece& piece = b.CurrentPiece();
  piece.flags = 0x1300u;  // kind 0, outline tool 3
  LinkRing(piece.outlineSegs);
  RebuildSegments(piece);
  BuildOutline(piece);
  ASSERT_FALSE(piece.outline.empty());
  ASSERT_TRUE(Grade(doc.pattern));
  const std::vector<TPointF> own = piece.outline;

  page().nextItemId = 1;
  const int sizes[] = {0, 4};
  ASSERT_NE(doc.OutputPiece(piece, sizes), nullptr);
  ASSERT_EQ(Ids(), (std::vector<int32_t>{1, 2}));
  const TBoxF net0 = Box(*OfKind(1, kOutKindOutline)[0]);
  const TBoxF net4 = Box(*OfKind(2, kOutKindOutline)[0]);
  EXPECT_GT(net4.x1 - net4.x0, net0.x1 - net0.x0 + 100);
  EXPECT_EQ(OfKind(1, kOutKindOutline)[0]->ToolType(), kToolTypeFullCut);
  EXPECT_EQ(piece.outline, own);

  // Output set 1 (series flag clear) cuts along the seam allowance: 3 mm wider each side.
  doc.pattern.series.flags &= ~kSeriesPatternKind;
  const int base[] = {2};
  doc.OutputPiece(piece, base);
  const TBoxF seam = Box(*OfKind(3, kOutKindOutline)[0]);
  doc.pattern.series.flags |= kSeriesPatternKind;
  doc.OutputPiece(piece, base);
  const TBoxF net = Box(*OfKind(4, kOutKindOutline)[0]);
  EXPECT_NEAR((seam.x1 - seam.x0) - (net.x1 - net.x0), 600, 5);
}

// ---------------------------------------------------------------------------------------
// Commands

TEST_F(GradeOutputTest, GradingAsksBeforeReplacingResultsAndRefusesWhatItCannotGrade) {
  Square(false);
  doc.OnGrade();
  EXPECT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(shell.rebinds, (std::vector<int>{32921}));

  host.AnswerMessageBox(kIdNo);
  doc.OnGrade();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "清除扩缩结果？");
  EXPECT_EQ(Snapshots(), 2);

}

TEST_F(GradeOutputTest, APatternWithoutBasePointsIsNotGradedAndTheUserIsTold) {
  PatternBuilder(doc.pattern).Sizes(200, 240, 10, 220).Part(0).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}}).Closed();
  host.AnswerMessageBox(kIdOk);
  host.AnswerMessageBox(kIdOk);
  doc.OnGrade();
  EXPECT_EQ(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "警告");
  // The size output refuses with a message as well, without opening the size choice.
  doc.OnOutputSizes();
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(page().paths, nullptr);
}

TEST_F(GradeOutputTest, TheSizeChoiceOutputsTheChosenSizesOfTheLayerOnePartAtATime) {
  Square(false);
  PatternBuilder(doc.pattern).Part(1).BasePoint({8000, 8000}).Line({{7000, 7000}, {9000, 7000}}).Line(
      {{9000, 7000}, {9000, 9000}}).Closed();
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Template().id, kPartSlctTemplateId);
    EXPECT_EQ(d.ItemText(kSizeLabelId + 4), "240");
    d.UserClick(kPartSlctToggle);  // none chosen: all
    d.UserClick(kIdOk);
  });
  doc.OnOutputSizes();  // grades first
  EXPECT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  EXPECT_EQ(doc.pattern.series.output, (std::vector<uint8_t>(5, 1)));
  EXPECT_EQ(Ids().size(), 5u);  // the layer-0 part only
  EXPECT_EQ(Tones(kMid), 1);
  // The choice is no undo step, and the next edit's undo and redo keep it.
  AddStraightInner(*doc.pattern.first.next, {{2000, 3500}, {4000, 3500}});
  doc.PushUndo();
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.series.output, (std::vector<uint8_t>(5, 1)));
  doc.RedoFrontScreen();
  EXPECT_EQ(doc.pattern.series.output, (std::vector<uint8_t>(5, 1)));
  doc.UndoFrontScreen();  // the edit taken away again

  // On the back screen each part's sizes are drawn as they are made.
  page().FreePaths();
  page().cut.deviceIndex = 15;
  page().cut.customWidth = 7000;
  page().cut.customHeight = 5000;
  ShowBackScreen();
  ASSERT_FALSE(ShownNear({7000, 3000}));
  host.OnNextDialog([](TDialog& d) { d.UserClick(kIdOk); });
  doc.OnOutputSizes();
  EXPECT_EQ(Ids().size(), 5u);
  EXPECT_TRUE(ShownNear({7000, 3000})) << "at the sheet's upper right corner";
  doc.cur.backScreen = 0;

  // Cancel changes nothing.
  const int paths = CountOutNodes(page().paths);
  host.OnNextDialog([](TDialog& d) {
    d.UserClick(kPartSlctToggle);
    d.UserClick(kIdCancel);
  });
  doc.OnOutputSizes();
  EXPECT_EQ(CountOutNodes(page().paths), paths);
  EXPECT_EQ(doc.pattern.series.output, (std::vector<uint8_t>(5, 1)));
}

// The material report's table stands where the report drew it, on the sheet: 排位 packs the
// output pieces round it, as the user sees them, without a word.
TEST_F(GradeOutputTest, TheLayoutPacksTheOutputPiecesRoundTheMaterialReport) {
  const FontScope scope(DiagonalFont());
  Square(false);
  host.OnNextDialog([](TDialog& d) {
    d.UserClick(kPartSlctToggle);
    d.UserClick(kIdOk);
  });
  doc.OnOutputSizes();
  ASSERT_EQ(Ids().size(), 5u);
  ShowBackScreen();
  doc.OnMaterialReport();
  std::vector<std::vector<TPointF>> tables;
  for (const TOutNode* n : Outlines(page()))
    if (!page().PieceItemIds().contains(n->itemId)) tables.push_back(n->points);
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_LT(BoxOf(tables[0]).y0, page().cut.SheetSize().y) << "the table lies on the sheet";
  tones.tones.clear();
  doc.AutoLayout();
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(tones.tones.empty());
  EXPECT_EQ(OverlappingPairs(page()), std::vector<std::string>{});
  int pieces = 0;
  for (const TOutNode* n : Outlines(page())) {
    if (!page().PieceItemIds().contains(n->itemId)) {
      EXPECT_EQ(n->points, tables[0]) << "the table stays";
      continue;
    }
    ++pieces;
    const TBoxF b = BoxOf(n->points);
    EXPECT_GE(b.y0, 0);
    EXPECT_LE(b.y1, page().cut.SheetSize().y);
  }
  EXPECT_EQ(pieces, 5);
}

TEST_F(GradeOutputTest, ARegradeKeyShowsTheNewSizeAndReportsWhatItCouldNotBuildOnce) {
  Square(false);
  PatternBuilder(doc.pattern).Part(0).BasePoint({8000, 3000}).Line({{7000, 2000}, {9000, 2000}}).Line(
      {{9000, 2000}, {9000, 4000}}).Closed();
  ASSERT_TRUE(Grade(doc.pattern));
  // An inner line drawn after grading has no graded copies: the second part cannot be built.
  TPart& late = *doc.pattern.first.next->next;
  AddStraightInner(late, {{7500, 3000}, {8500, 3000}});
  page().cut.flags &= ~kCutDirect;  // a printer: PageDown only builds and marks
  ShowBackScreen();
  ASSERT_FALSE(ShownNear({1000, 3000}));
  host.AnswerMessageBox(kIdOk);
  doc.RegradeAndCut(1);
  EXPECT_EQ(doc.pattern.series.current, 3);
  EXPECT_EQ(Ids().size(), 1u) << "the first part alone";
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("以下尺码未能输出"), std::string::npos);
  EXPECT_NE(host.boxes[0].text.find("部位 2 号 230：内线缺少该号的扩缩结果"), std::string::npos) << host.boxes[0].text;
  EXPECT_TRUE(ShownNear({1000, 3000})) << "the back screen shows the new size";
  for (const TOutNode* n = page().paths; n != nullptr; n = n->next)
    EXPECT_EQ(n->flags & (kOutSend | kOutSkip), 0u) << "the paths can be picked";
  // The next run reports its own sizes only: with the part hidden, nothing.
  late.flags |= kFlagHidden;
  doc.RegradeAndCut(1);
  doc.StepLayoutSize(1);
  EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(GradeOutputTest, SteppingTheSizeRebuildsThePageAndMovesTheAnchor) {
  Square();
  doc.pattern.series.current = 0;
  page().cut.anchor = 1;
  page().cut.outputMode = 1;
  doc.StepLayoutSize(-1);
  EXPECT_EQ(doc.pattern.series.current, 4);  // wrapped to the last size
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
  EXPECT_EQ(page().cut.anchor, 2);
  EXPECT_EQ(Dat().outputBuild, 1);
  // Anchor 1 keeps the item where the part lies; anchor 2 moves it into the upper right
  // quarter of the sheet.
  const TPointF sheet = page().cut.SheetSize();
  EXPECT_LT(Box(*OfKind(1, kOutKindOutline)[0]).x1, 6000);
  doc.StepLayoutSize(1);
  EXPECT_EQ(doc.pattern.series.current, 0);
  const TBoxF box = Box(*OfKind(1, kOutKindOutline)[0]);
  EXPECT_GT(box.x0, sheet.x / 2);
  EXPECT_GT(box.y0, sheet.y / 2);
  EXPECT_EQ(page().cut.anchor, 3);

  // Output mode 3 keeps the anchor; mode 2 at the last size holds that size alone.
  page().cut.outputMode = 3;
  doc.StepLayoutSize(1);
  EXPECT_EQ(doc.pattern.series.current, 1);
  EXPECT_EQ(page().cut.anchor, 3);
  page().cut.outputMode = 2;
  doc.pattern.series.current = 3;
  doc.StepLayoutSize(1);
  EXPECT_EQ(Ids().size(), 1u);
  doc.pattern.series.current = 0;
  doc.StepLayoutSize(1);  // index 1 and the three after it
  EXPECT_EQ(Ids().size(), 4u);
  EXPECT_EQ(doc.pattern.series.current, 4);
}

TEST_F(GradeOutputTest, ThePeriodKeyPutsTheLayerOnThePageAsDrawn) {
  TPart& part = Square(false);
  doc.OnCommonKeyDown(190);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
  const auto outline = OfKind(1, kOutKindOutline);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0]->ToolType(), kToolTypeFullCut);
  EXPECT_EQ(outline[0]->points.size(), part.outline.size());
  EXPECT_EQ(OfKind(1, kOutKindInner).size(), 1u);
  EXPECT_EQ(OfKind(1, kOutKindStitch).size(), 1u);
  EXPECT_EQ(OfKind(1, kOutKindStitch)[0]->points.size(), 1u);
}

TEST_F(GradeOutputTest, PageDownAndThePeriodKeyCutAShapeToolsPartWithTheSameTool) {
  // A rectangle drawn on empty ground is a part of its own; its lines take the mode the
  // front setup gives new lines (pen by default).
  Start(9);
  script.Click(W(), 'L', 100, 500).Move(W(), 300, 300).Click(W(), 'L', 300, 300);
  Run();
  TPart* part = doc.pattern.first.next;
  ASSERT_NE(part, nullptr);
  const uint32_t mode = part->outlineLines->OutputMode();
  doc.OnGrade();
  ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  ShowBackScreen();
  page().cut.flags &= ~kCutDirect;
  auto outlineTool = [&] {
    const auto outline = OfKind(1, kOutKindOutline);
    return outline.size() == 1 ? outline[0]->ToolType() : 99u;
  };
  doc.RegradeAndCut(1);
  const uint32_t graded = outlineTool();
  doc.OnCommonKeyDown(190);
  EXPECT_EQ(outlineTool(), graded) << "the '.' output and PageDown agree";
  EXPECT_EQ(graded, ToolTypeOfMode(mode)) << "the outline tool of the line modes";
}

TEST_F(GradeOutputTest, TheOutputToolsTakeAClickedPartOrRefuse) {
  Square(false);
  Start(157);
  ASSERT_FALSE(shell.Pane(3).empty());
  EXPECT_EQ(shell.Pane(3).back(), "有选择的输出部位");
  Click({8000, 8000});  // nothing there
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(page().paths, nullptr);

  Click({1500, 4500});
  Run();
  EXPECT_EQ(Ids().size(), 5u);  // graded on the way, every size
  EXPECT_EQ(Tones(kMid), 1);
  EXPECT_EQ(Snapshots(), 1);    // the tools push no snapshot

  page().FreePaths();
  Start(172);
  Click({1500, 4500});
  Run();
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
  const TBoxF box = Box(*OfKind(1, kOutKindOutline)[0]);
  EXPECT_NEAR(box.x1 - box.x0, 4000, 1);  // the current size is the base size
}

// The output tools grade an ungraded pattern on the way without an undo step of their own:
// the grading stays through the undo and redo of the next edit.
TEST_F(GradeOutputTest, TheGradingAnOutputMadeOnTheWayStaysThroughUndoAndRedo) {
  TPart& part = Square(false);
  doc.RestartUndoRing();
  Start(172);
  Click({1500, 4500});
  Run();
  ASSERT_TRUE(HasGradedCopies(doc.pattern));
  EXPECT_EQ(Snapshots(), 1);
  AddStraightInner(part, {{2000, 3500}, {4000, 3500}});
  doc.PushUndo();
  doc.UndoFrontScreen();
  EXPECT_TRUE(HasGradedCopies(doc.pattern)) << "undo";
  EXPECT_EQ(doc.pattern.series.flags & kSeriesHasGraded, kSeriesHasGraded);
  doc.RedoFrontScreen();
  EXPECT_TRUE(HasGradedCopies(doc.pattern)) << "redo";
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// An output at a size starts the outline list of a part at its symmetry axis (对称控制 on
// an outline line), and the list stays so: undoing the next edit gives that order back.
TEST_F(GradeOutputTest, TheOutlineOrderAnOutputLeftStaysThroughUndo) {
  TPart& part = Square(false);
  doc.RestartUndoRing();
  Start(144);
  Click({1000, 3000});  // the closing line x = 1000 becomes the axis
  Run();
  doc.SetTool(0);
  const auto order = [&] {
    std::vector<TPointF> starts;
    for (const TLine* l = doc.pattern.first.next->outlineLines; l != nullptr; l = l->next)
      starts.push_back(l->points.front());
    return starts;
  };
  const TLine* axis = LastInList(part.outlineLines);
  ASSERT_NE(axis->flags & kLineSymAxis, 0u);
  Start(172);
  Click({1500, 4500});
  Run();
  ASSERT_TRUE(HasGradedCopies(doc.pattern));
  ASSERT_EQ(part.outlineLines, axis);  // the list starts at the axis
  const std::vector<TPointF> output = order();
  AddStraightInner(part, {{2000, 3500}, {4000, 3500}});
  doc.PushUndo();
  doc.UndoFrontScreen();
  EXPECT_EQ(order(), output);
  doc.RedoFrontScreen();
  EXPECT_EQ(order(), output);
}

// 对称控制 on an outline line builds the axis's mirrored half as an output's rebuild does,
// and takes it away again; an output after it leaves the pattern as its snapshot shows it.
TEST_F(GradeOutputTest, TheAxisOfSymmetryControlIsBuiltAsAnOutputBuildsIt) {
  TPart& part = Square(false);
  doc.RestartUndoRing();
  const auto toggle = [&] {
    Start(144);
    Click({1000, 3000});  // the closing line
    Run();
    doc.SetTool(0);
  };
  toggle();
  TLine* axis = LastInList(part.outlineLines);
  ASSERT_NE(axis->flags & kLineSymAxis, 0u);
  EXPECT_EQ(axis->OutputMode(), kOutHalfCut);
  ASSERT_FALSE(axis->offset.empty());
  Start(172);
  Click({1500, 4500});
  Run();
  doc.SetTool(0);
  for (const std::string& d : UnrecordedChanges(doc)) ADD_FAILURE() << d;
  toggle();  // no axis any more
  EXPECT_EQ(axis->flags & kLineSymAxis, 0u);
  EXPECT_EQ(axis->OutputMode(), kOutFullCut);
}

// An edit leaves a seamed part's outline on its lines, an output puts it on the seam: the
// current snapshot takes the output's outline, so the pattern at rest is what it holds.
TEST_F(GradeOutputTest, AnOutputAfterAnEditOfASeamedPartLeavesThePatternAsItsSnapshotShowsIt) {
  TPart& part = Square(false);
  doc.RestartUndoRing();
  Start(106);
  host.OnNextDialog([](TDialog& d) {
    d.UserSetText(kSideWidth, "4");
    d.UserClick(kIdOk);
  });
  Click({3000, 1000});  // the bottom line
  Run();
  ASSERT_NE(part.outlineLines->offsetDist, 0);
  EXPECT_EQ(part.box.y0, 600);  // on the seam
  // The part carried 30 pixels right and 20 up.
  Start(20);
  script.Click(W(), 'L', 300, 400).Move(W(), 310, 390).Move(W(), 330, 380).Click(W(), 'L', 330, 380);
  Run();
  EXPECT_EQ(part.box.y0, 1200);  // on the lines
  const int snapshots = Snapshots();
  Start(172);
  Click({1800, 4700});
  Run();
  doc.SetTool(0);
  EXPECT_EQ(part.box.y0, 800);
  EXPECT_EQ(Snapshots(), snapshots);
  for (const std::string& d : UnrecordedChanges(doc)) ADD_FAILURE() << d;
  // Undo goes back to before the move, redo to the output's outline.
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.first.next->box.y0, 600);
  doc.RedoFrontScreen();
  EXPECT_EQ(doc.pattern.first.next->box.y0, 800);
}

// An output on the way while an outline is being traced (a size step by Page Down) leaves
// the snapshot for the trace's own step: closing the outline is one step, and its undo
// takes the whole new part away.
TEST_F(GradeOutputTest, AnOutputWhileAnOutlineIsTracedLeavesItsStepWhole) {
  Square();
  doc.RestartUndoRing();
  Start(106);
  host.OnNextDialog([](TDialog& d) {
    d.UserSetText(kSideWidth, "4");
    d.UserClick(kIdOk);
  });
  Click({3000, 1000});
  Run();
  Start(20);  // carried off: the outline on the lines again
  script.Click(W(), 'L', 300, 400).Move(W(), 310, 390).Click(W(), 'L', 310, 390);
  Run();
  Dat().optionFlags |= kOptButtonsPan;
  Dat().inputKind = 1;
  InitOutputSetup(doc.front.setup);  // the program's digitizer codes
  Start(1);
  Click({5600, 1000});
  Click({7500, 1000});
  const TPointI corner = Px({7500, 4000});
  script.Click(W(), 'L', corner.x, corner.y, KeyStateShift);  // the first outline line ends
  Run();
  ASSERT_EQ(doc.trace.active, 1);
  ASSERT_NE(doc.pattern.first.next->next, nullptr);
  const int snapshots = Snapshots();
  const int32_t current = doc.pattern.series.current;
  for (PLTC& p : doc.pages) p.cut.flags &= ~kCutDirect;
  host.AnswerMessageBox(kIdOk);  // the open outline has no graded copies to output
  script.Key(W(), KeyNext);
  Run();
  ASSERT_EQ(doc.pattern.series.current, current + 1);
  const TPointI last = Px({5600, 4000});
  script.Click(W(), 'L', last.x, last.y);
  script.Click(W(), 'R', last.x, last.y);  // closed
  Run();
  ASSERT_EQ(doc.trace.active, 0);
  EXPECT_EQ(Snapshots(), snapshots + 1);
  for (const std::string& d : UnrecordedChanges(doc)) ADD_FAILURE() << d;
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.first.next->next, nullptr);
  doc.RedoFrontScreen();
  EXPECT_NE(doc.pattern.first.next->next, nullptr);
}

// ---------------------------------------------------------------------------------------
// A graded pattern saved with its copies and opened again

// What a route put on the page, path by path.
struct TPagePath {
  uint32_t flags;
  int32_t item;
  std::vector<TPointF> points;
};
using TPageRecord = std::vector<TPagePath>;

// The numbers of a text file, in order (the DXF and G-code texts a route writes).
std::vector<double> NumbersIn(const std::string& path) {
  std::ifstream in(path);
  std::vector<double> out;
  std::string word;
  while (in >> word) {
    const std::size_t at = word.find_first_of("-0123456789.");
    if (at == std::string::npos) continue;
    char* end = nullptr;
    const double v = std::strtod(word.c_str() + at, &end);
    if (end != word.c_str() + at) out.push_back(v);
  }
  return out;
}

class ReopenOutputTest : public GradeOutputTest {
 protected:
  void SetUp() override {
    GradeOutputTest::SetUp();
    Dat().folders[kFolderData] = folder.Path();
    Dat().lengthUnit = 2;  // mm
    std::filesystem::create_directory(folder.File("DXF"));
  }

  // Sizes 340 to 400 by 5 with the base 372 off the grid; one part on layer 0 whose axis is
  // turned by 0.3, with a notch cut into its full-cut outline and a pen notch beside it, a
  // size label and a text; one piece on its outline with a size label of its own. Graded by
  // the grade command.
  void BuildAndGrade() {
    PatternBuilder b(doc.pattern);
    TSizeSeries& s = doc.pattern.series;
    b.Steps(250, 240, 6, 3);
    s.flags |= kSeriesPatternKind;
    b.Sizes(340, 400, 5, 372)
        .Part(0)
        .BasePoint({3000, 2500})
        .Line({{1000, 1000}, {5000, 1000}})
        .Line({{5000, 1000}, {5000, 4000}})
        .Line({{5000, 4000}, {1000, 4000}})
        .Closed();
    TPart& part = b.CurrentPart();
    part.basePoints->angle = 0.3f;
    for (TLine* l = part.outlineLines; l; l = l->next) {
      l->flags = (l->flags & ~kLineOutputMask) | kOutFullCut | 0x8u;
      l->SetCurveType(4);
      Regenerate(*l);
    }
    UpdateOutline(part);
    NewNotchAt({3000, 1000}, part, true, 200, 1.0f);
    NewNotchAt({5000, 2500}, part, false, 200, 1.0f);
    TSizeLabel* label = NewSizeLabel(part.sizeLabels);
    label->x = 2000;
    label->y = 3000;
    label->flags = kOutPen;
    TText* text = NewText(part.texts);
    text->text = "AB";
    text->x = 4000;
    text->y = 2000;
    text->charWidth = 300;
    text->charHeight = 500;
    text->flags = kOutPen | 0x20000u;

    b.Piece(1);
    for (TLine* l = part.outlineLines; l; l = l->next) {
      b.Seg(TElemRef(l, kKindLine));
      b.LastSeg()->flags = kSegFolds | kOutFullCut;
    }
    TPiece& piece = b.CurrentPiece();
    piece.flags = 0x1300u;
    LinkRing(piece.outlineSegs);
    RebuildSegments(piece);
    UpdateOutline(piece);
    TSizeLabel* pieceLabel = NewSizeLabel(piece.sizeLabels);
    pieceLabel->x = 3500;
    pieceLabel->y = 1500;
    pieceLabel->flags = kOutPen;
    // Laid out as the pattern maker's tools leave it (the texts' strokes among it).
    RebuildKeepingMainBase(part, s, doc.pattern.pieces);

    doc.OnGrade();
    ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
    ASSERT_EQ(doc.pattern.series.count, 14);
  }

  TPageRecord TakePage() {
    TPageRecord out;
    for (const TOutNode* n = page().paths; n; n = n->next) out.push_back({n->flags, n->itemId, n->points});
    page().FreePaths();
    page().nextItemId = 1;
    return out;
  }

  // Every route that puts sizes on the page, each taken from an empty page, and the DXF and
  // G-code they lead to; the current size and the page settings are left as they were found.
  void OutputEveryRoute(std::vector<TPageRecord>& pages, std::vector<std::vector<double>>& texts) {
    TSizeSeries& series = doc.pattern.series;
    const int current = series.current;
    page().cut.anchor = 1;
    page().cut.outputMode = 1;
    page().cut.flags &= ~kCutDirect;
    page().nextItemId = 1;
    auto everySize = [](TDialog& d) {
      d.UserClick(kPartSlctToggle);
      d.UserClick(kIdOk);
    };
    // The piece menu: the chosen sizes (all of them), then all sizes.
    host.OnNextDialog(everySize);
    doc.OutputPieceSizes(1);
    pages.push_back(TakePage());
    doc.OutputPieceAllSizes(doc.pattern.pieces);
    pages.push_back(TakePage());
    // 选号输出: the parts of the layer, and a graded size of that page as DXF; then on
    // layer 3 the pieces.
    host.OnNextDialog([](TDialog& d) { d.UserClick(kIdOk); });  // every size, as chosen above
    doc.OnOutputSizes();
    const std::string dxf = folder.File("DXF/") + std::to_string(SizeAt(series, series.current)) + ".DXF";
    std::filesystem::remove(dxf);  // the route's earlier run wrote it: no question to answer
    doc.ExportDxfPolylines();
    texts.push_back(NumbersIn(dxf));
    pages.push_back(TakePage());
    Dat().currentLayer = 3;
    host.OnNextDialog([](TDialog& d) { d.UserClick(kIdOk); });
    doc.OnOutputSizes();
    Dat().currentLayer = 0;
    pages.push_back(TakePage());
    // On the back screen the regrade keys and the size step; the period key.
    ShowBackScreen();
    doc.RegradeAndCut(1);
    pages.push_back(TakePage());
    doc.RegradeAndCut(-1);
    pages.push_back(TakePage());
    doc.StepLayoutSize(-1);
    pages.push_back(TakePage());
    doc.cur.backScreen = 0;
    doc.OnCommonKeyDown(190);
    pages.push_back(TakePage());
    // The output tools: a clicked part in every size, and at the current size.
    Start(157);
    Click({1100, 2500});
    Run();
    pages.push_back(TakePage());
    Start(172);
    Click({1100, 2500});
    Run();
    pages.push_back(TakePage());
    // The G-code of the first outline line at the smallest size.
    series.current = 0;
    ShowSize(doc.pattern, true, false);
    const TLine* copy = doc.pattern.first.next->outlineLines->graded;
    ASSERT_NE(copy, nullptr);
    host.OnNextDialog([](TDialog& d) { d.UserClick(kIdOk); });
    Start(192);
    Click({(copy->points.front().x * 3 + copy->points.back().x) / 4,
           (copy->points.front().y * 3 + copy->points.back().y) / 4});
    Run();
    texts.push_back(NumbersIn(folder.File("Qolm.nbc")));
    doc.SetTool(0);
    series.current = current;
    ShowSize(doc.pattern, true, false);
  }

  TTempProgramFolder folder;
  FontScope font{DiagonalFont()};
};

// Every route that places the records of a size finds them where it found them before the
// save: the file keeps the graded copies, and the output works the base points' factors out
// again where the file did not bring them.
TEST_F(ReopenOutputTest, EveryRoutePutsEveryRecordWhereItWasBeforeTheSave) {
  BuildAndGrade();
  std::vector<TPageRecord> before, after;
  std::vector<std::vector<double>> textsBefore, textsAfter;
  OutputEveryRoute(before, textsBefore);
  ASSERT_EQ(page().paths, nullptr);

  doc.pattern.series.flags |= kSeriesSaveGraded;  // 扩缩保存
  const std::string path = folder.File("graded.XIE");
  ASSERT_EQ(doc.SaveXie(path, 0), 1);
  ASSERT_EQ(doc.OpenXie(path, 0), 1);
  ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  OutputEveryRoute(after, textsAfter);
  EXPECT_TRUE(host.boxes.empty()) << "every size was built";

  ASSERT_EQ(after.size(), before.size());
  for (std::size_t r = 0; r < before.size(); ++r) {
    SCOPED_TRACE("route " + std::to_string(r));
    ASSERT_FALSE(before[r].empty());
    ASSERT_EQ(after[r].size(), before[r].size());
    for (std::size_t i = 0; i < before[r].size(); ++i) {
      const TPagePath& a = before[r][i];
      const TPagePath& b = after[r][i];
      EXPECT_EQ(b.flags, a.flags) << i;
      EXPECT_EQ(b.item, a.item) << i;
      ASSERT_EQ(b.points.size(), a.points.size()) << i;
      for (std::size_t k = 0; k < a.points.size(); ++k) {
        ASSERT_NEAR(b.points[k].x, a.points[k].x, 1.0f) << "path " << i << " kind " << (a.flags & 0xF) << " point " << k;
        ASSERT_NEAR(b.points[k].y, a.points[k].y, 1.0f) << "path " << i << " kind " << (a.flags & 0xF) << " point " << k;
      }
    }
  }
  ASSERT_EQ(textsAfter.size(), textsBefore.size());
  for (std::size_t t = 0; t < textsBefore.size(); ++t) {
    SCOPED_TRACE(t == 0 ? "DXF" : "G-code");
    ASSERT_FALSE(textsBefore[t].empty());
    ASSERT_EQ(textsAfter[t].size(), textsBefore[t].size());
    for (std::size_t i = 0; i < textsBefore[t].size(); ++i) ASSERT_NEAR(textsAfter[t][i], textsBefore[t][i], 0.01) << i;
  }
}

// 靠齐 and the size fill of 原样修正 act on a reopened graded pattern as on the one saved:
// both take the base points' factors, which the file does not keep.
TEST_F(ReopenOutputTest, TheGradingToolsActOnAReopenedPatternAsBeforeTheSave) {
  TWindowClass spinner;
  spinner.name = kSpinnerClass;
  RegisterWindowClass(spinner);
  BuildAndGrade();
  struct TActed {
    std::vector<TPointF> aligned;  // every graded copy's points after the 靠齐 click
    std::vector<std::string> filled;  // 原样修正's two values at each spinner step
  };
  auto act = [&] {
    TActed out;
    const TPart& part = *doc.pattern.first.next;
    doc.pattern.series.current = BaseIndex(doc.pattern.series);
    Start(126);
    Click({2000, 2000});
    Run();
    EXPECT_EQ(doc.step, 1);
    for (const TLine* l = part.outlineLines; l; l = l->next)
      for (const TLine* c = l->graded; c; c = c->graded) out.aligned.insert(out.aligned.end(), c->points.begin(), c->points.end());
    script.Click(W(), 'R', 300, 300);
    Run();
    EXPECT_EQ(doc.step, 0);
    doc.SetTool(0);
    Dat().displayFlags &= ~kShowAllSizes;
    ShowSize(doc.pattern, false, false);

    Start(115);
    host.OnNextDialog([&](TDialog& d) {
      auto& spin = *static_cast<CIntCtrl*>(WindowObject(d.ItemWindow(kCorrectSizeSpinner)));
      for (int up : {1, 1, 0, 0, 0, 0}) {
        spin.Step(up);
        out.filled.push_back(d.ItemText(kCorrectValue1) + " " + d.ItemText(kCorrectValue2));
      }
      d.UserClick(kIdCancel);
    });
    Click({2000, 2000});
    Run();
    doc.SetTool(0);
    return out;
  };
  const TActed before = act();
  ASSERT_EQ(before.filled.size(), 6u);
  EXPECT_NE(before.filled[0], "0.000 0.000");

  doc.pattern.series.flags |= kSeriesSaveGraded;  // 扩缩保存
  const std::string path = folder.File("graded.XIE");
  ASSERT_EQ(doc.SaveXie(path, 0), 1);
  ASSERT_EQ(doc.OpenXie(path, 0), 1);
  ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  SetRoundView(doc, kHeight);  // the click lands where it landed before
  const int snapshots = Snapshots();
  const TActed after = act();
  EXPECT_EQ(after.filled, before.filled);
  ASSERT_EQ(after.aligned.size(), before.aligned.size());
  for (std::size_t i = 0; i < before.aligned.size(); ++i) {
    ASSERT_NEAR(after.aligned[i].x, before.aligned[i].x, 1.0f) << i;
    ASSERT_NEAR(after.aligned[i].y, before.aligned[i].y, 1.0f) << i;
  }
  EXPECT_EQ(Snapshots(), snapshots) << "neither is an edit";
  EXPECT_EQ(doc.pattern.modified, 0);
}

}  // namespace
