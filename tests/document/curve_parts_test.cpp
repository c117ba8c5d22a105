// Parts drawn with the curve input (鞋样描入 > 曲线: clicks, Shift+click at each line's end,
// a right click to close) in every curve type the input offers: their lines meet where they
// were drawn to meet, and the extraction tool makes a piece of them by clicks and by drags,
// also after a save and reopen; a second part drawn beside the first stays a part of its own;
// 分割 and 加裥 cut a type-0 zig-zag drawn with it at every crossing; the size labels of an
// L drawn with the straight input lie on its material, in the pattern and on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialogs/dartdlgs.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "model/outnode.h"
#include "model/series.h"
#include "model/frontstate.h"
#include "model/line.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "resources/dartdialogs.h"
#include "tests/document/strip_shell.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/validate.h"

namespace {

constexpr int kHigh = 500;

struct TPx {
  int x, y;
};
// A part as drawn: the lines' pixels, each line from the previous line's end; the last
// line's end is where the right click closes the outline (its first point).
using TDrawnPart = std::vector<std::vector<TPx>>;

// Four bent sides, three points each, clockwise on the screen; and three. On these the ends
// of type-0 curves computed in float missed their joints (no crossing joined them either).
const TDrawnPart kFourCurves = {
    {{485, 243}, {368, 179}, {244, 117}},
    {{157, 226}, {119, 356}},
    {{260, 412}, {345, 447}},
    {{440, 371}},
};
const TDrawnPart kThreeCurves = {
    {{472, 247}, {315, 202}, {184, 192}},
    {{189, 366}, {252, 514}},
    {{362, 380}},
};

class CurvePartsTest : public TCanvasDocTest {
 protected:
  CurvePartsTest() : TCanvasDocTest("curve-parts-canvas") {}

  void SetUp() override {
    TCanvasDocTest::SetUp();
    savedCurveType_ = Dat().traceCurveType;
    savedMode_ = Dat().extractionMode;
    Dat().extractionMode = 0;
    InitOutputSetup(doc.front.setup);  // the program's buttons: point, back, finish, close, special
    strip.pattern = &doc.pattern;
  }
  void TearDown() override {
    Dat().traceCurveType = savedCurveType_;
    Dat().extractionMode = savedMode_;
    TCanvasDocTest::TearDown();
  }

  // Draws the lines with the curve input (kind 0) in that curve type, or with the straight
  // input (kind 1); the last part of the pattern.
  TPart* Draw(const TDrawnPart& drawn, int curveType, int kind = 0) {
    Dat().traceCurveType = curveType;
    Start(1);
    Dat().inputKind = kind;
    for (const std::vector<TPx>& line : drawn) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        const bool end = i + 1 == line.size() && &line != &drawn.back();
        script.Click(W(), 'L', line[i].x, line[i].y, end ? KeyStateShift : 0u);
      }
    }
    script.Click(W(), 'R', drawn.back().back().x, drawn.back().back().y);
    Run();
    TPart* part = doc.pattern.first.next;
    while (part != nullptr && part->next != nullptr) part = part->next;
    return part;
  }

  // The pattern emptied and the trace's current part forgotten.
  void ClearAll() {
    Clear(doc.pattern);
    SetRoundView(doc, kHeight);
    doc.trace = TTraceContinuation{};
  }

  TPx Pixel(TPointF p) const {
    const TPointI q = doc.WorldToScreen(p);
    return {q.x, q.y};
  }
  // The point at that fraction of the line's length.
  static TPointF Along(const TLine& line, float fraction) {
    const float length = PolylineLength(line.points);
    float walked = 0;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
      const TPointF a = line.points[i - 1], b = line.points[i];
      const float step = Distance(a, b);
      if (step > 0 && walked + step >= fraction * length) {
        const float t = (fraction * length - walked) / step;
        return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
      }
      walked += step;
    }
    return line.points.back();
  }
  // The pixel 3 pixels past the line's end (or start), along its last (first) step.
  TPx Past(const TLine& line, bool end) const {
    TPointF e = end ? line.points.back() : line.points.front();
    TPointF n = end ? line.points[line.points.size() - 2] : line.points[1];
    doc.WorldToScreenFloat(e);
    doc.WorldToScreenFloat(n);
    const float d = Distance(e, n);
    return {static_cast<int>(std::lround(e.x + (e.x - n.x) / d * 3)),
            static_cast<int>(std::lround(e.y + (e.y - n.y) / d * 3))};
  }

  // 提取 of the part's outline lines, each by a click on its middle or by two drags from
  // inside the line out past each of its ends; then the right click.
  void Extract(const TPart& part, bool drags) {
    std::vector<const TLine*> lines;
    for (const TLine* l = part.outlineLines; l; l = l->next) lines.push_back(l);
    Extract(lines, drags);
  }
  void Extract(const std::vector<const TLine*>& lines, bool drags) {
    Start(112);
    for (const TLine* l : lines) {
      if (!drags) {
        const TPx m = Pixel(Along(*l, 0.5f));
        script.Click(W(), 'L', m.x, m.y);
        continue;
      }
      for (const bool toEnd : {true, false}) {
        const TPx from = Pixel(Along(*l, toEnd ? 0.4f : 0.6f));
        const TPx mid = Pixel(Along(*l, toEnd ? 0.8f : 0.2f));
        const TPx past = Past(*l, toEnd);
        script.Press(W(), 'L', from.x, from.y).Move(W(), mid.x, mid.y).Move(W(), past.x, past.y);
        script.Release(W(), 'L', past.x, past.y);
      }
    }
    script.Click(W(), 'R', 700, 50);
    Run();
  }

  TStripShell strip;

 private:
  int savedCurveType_ = 0;
  int savedMode_ = 0;
};

// Consecutive outline lines share their joint point exactly, and so do the last and the
// first; each line passes exactly through its own end control points.
void ExpectLinesMeet(const TPart& part, std::size_t lines) {
  ASSERT_EQ(static_cast<std::size_t>(CountList(part.outlineLines)), lines);
  for (const TLine* l = part.outlineLines; l; l = l->next) {
    const TLine& next = l->next ? *l->next : *part.outlineLines;
    ASSERT_GE(l->points.size(), 2u);
    EXPECT_EQ(l->points.front(), l->vertices.front().Pt());
    EXPECT_EQ(l->points.back(), l->vertices.back().Pt());
    EXPECT_EQ(l->points.back(), next.points.front());
  }
  ASSERT_FALSE(part.outline.empty());
  EXPECT_EQ(part.outline.front(), part.outline.back());
}

// Pieces of one type-0 line cut in several places: their curves start and end on their end
// control points, and each cut is an end of exactly two pieces. One side of the cut may have
// been moved off it: ends are compared by the coordinate along the cut.
void ExpectPiecesMeet(const std::vector<const TLine*>& pieces, int cuts, bool cutAlongX) {
  ASSERT_EQ(pieces.size(), static_cast<std::size_t>(cuts) + 1);
  std::vector<float> ends;
  for (const TLine* l : pieces) {
    EXPECT_EQ(l->CurveType(), 0u);
    ASSERT_GE(l->points.size(), 2u);
    EXPECT_EQ(l->points.front(), l->vertices.front().Pt());
    EXPECT_EQ(l->points.back(), l->vertices.back().Pt());
    for (TPointF p : {l->points.front(), l->points.back()}) ends.push_back(cutAlongX ? p.x : p.y);
  }
  int shared = 0;
  for (std::size_t i = 0; i < ends.size(); ++i)
    for (std::size_t j = i + 1; j < ends.size(); ++j) shared += ends[i] == ends[j] ? 1 : 0;
  EXPECT_EQ(shared, cuts);
}

TEST_F(CurvePartsTest, PartsOfCurveLinesExtractByClicksAndByDrags) {
  struct Shape {
    const char* name;
    const TDrawnPart* drawn;
  };
  for (const Shape shape : {Shape{"four curves", &kFourCurves}, Shape{"three curves", &kThreeCurves}}) {
    for (int type : {0, 1, 2}) {
      for (const bool drags : {false, true}) {
        SCOPED_TRACE(std::string(shape.name) + " of type " + std::to_string(type) + (drags ? " by drags" : " by clicks"));
        TPart* part = Draw(*shape.drawn, type);
        ASSERT_NE(part, nullptr);
        ExpectLinesMeet(*part, shape.drawn->size());
        for (const TLine* l = part->outlineLines; l; l = l->next) EXPECT_EQ(l->CurveType(), static_cast<uint32_t>(type));
        const int before = Snapshots();
        Extract(*part, drags);
        EXPECT_EQ(Tones(kHigh), 0);
        ASSERT_EQ(CountList(doc.pattern.pieces), 1);
        const TPiece& piece = *doc.pattern.pieces;
        EXPECT_EQ(static_cast<std::size_t>(CountList(piece.outlineSegs)), shape.drawn->size());
        for (const TPieceSeg* s = piece.outlineSegs; s; s = s->next) {
          EXPECT_EQ(s->from, 0.0f);
          EXPECT_EQ(s->to, 1.0f);
        }
        EXPECT_EQ(Snapshots(), before + 1);
        EXPECT_EQ(doc.step, 0);
        EXPECT_TRUE(PatternIsValid(doc.pattern));
        ClearAll();
      }
    }
  }
}

TEST_F(CurvePartsTest, AReopenedPartOfCurveLinesExtracts) {
  TTempProgramFolder folder;
  const std::string file = folder.File("curves.XIE");
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    ASSERT_NE(Draw(kFourCurves, type), nullptr);
    ASSERT_EQ(doc.SaveXie(file, 0), 1);
    ClearAll();
    ASSERT_EQ(doc.OpenXie(file, 0), 1);
    ASSERT_NE(doc.pattern.first.next, nullptr);
    const TPart& part = *doc.pattern.first.next;
    ExpectLinesMeet(part, kFourCurves.size());
    Extract(part, false);
    EXPECT_EQ(Tones(kHigh), 0);
    EXPECT_EQ(CountList(doc.pattern.pieces), 1);
    ClearAll();
  }
}

// A second part drawn beside an extracted one, its first point on the first part's starting
// row: all of its lines are its own outline, committed as one undo step.
TEST_F(CurvePartsTest, ASecondPartBesideAnExtractedOneKeepsItsFirstLine) {
  const TDrawnPart beside = {
      {{540, 243}, {620, 200}, {700, 243}},
      {{730, 330}, {700, 420}},
      {{620, 450}, {540, 420}},
      {{510, 330}},
  };
  TPart* first = Draw(kFourCurves, 0);
  ASSERT_NE(first, nullptr);
  Extract(*first, false);
  EXPECT_EQ(CountList(doc.pattern.pieces), 1);
  const int before = Snapshots();
  TPart* second = Draw(beside, 0);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  EXPECT_EQ(first->innerLines, nullptr);
  ExpectLinesMeet(*second, beside.size());
  EXPECT_EQ(second->outlineLines->vertices.front().Pt(), (TPointF{5400, 3570}));
  EXPECT_EQ(Snapshots(), before + 1);
}

// Half a vamp as drawn, clockwise on the screen from the foot of its slanting centre edge:
// a curve under the toe, a curve up the instep, a straight throat line to the top of the
// centre edge; the right click closes the centre edge itself with the straight input.
struct THalfLine {
  int kind;  // 0 曲线, 1 直线
  std::vector<TPx> points;
};
const std::vector<THalfLine> kHalfVamp = {
    {0, {{390, 500}, {530, 505}, {660, 430}}},
    {0, {{705, 300}, {650, 170}}},
    {1, {{410, 120}}},
};

class FoldedHalfTest : public CurvePartsTest {
 protected:
  // The half drawn at `times` its size on the screen (the view zoomed out so far), its
  // curves of type 0; the part, with the centre edge as its last outline line.
  TPart* DrawHalf(float times) {
    ClearAll();
    doc.view.scale = 0.1f / times;
    doc.view.fitScale = doc.view.scale;
    doc.SetOrigin({0, kHeight});
    Dat().traceCurveType = 0;
    Start(1);
    for (const THalfLine& line : kHalfVamp) {
      Dat().inputKind = line.kind;
      for (const TPx& p : line.points) script.Click(W(), 'L', p.x, p.y, &p == &line.points.back() ? KeyStateShift : 0u);
      Run();
    }
    const TPx last = kHalfVamp.back().points.back();
    script.Click(W(), 'R', last.x, last.y);
    Run();
    TPart* part = doc.pattern.first.next;
    return part != nullptr && CountList(part->outlineLines) == 4 ? part : nullptr;
  }
  static TLine* Axis(TPart& part) {
    TLine* l = part.outlineLines;
    while (l->next != nullptr) l = l->next;
    return l;
  }
  void ClickOn(const TLine& line, uint32_t keys = 0) {
    const TPx m = Pixel(Along(line, 0.5f));
    script.Click(W(), 'L', m.x, m.y, keys);
  }
  // 对折 about the centre edge: with Alt the outline unfolds; plain, each other outline line
  // gets a mirrored copy among the inner lines. The lines the folded piece is extracted from.
  std::vector<const TLine*> Fold(TPart& part, bool alt) {
    Start(24);
    TLine& axis = *Axis(part);
    ClickOn(axis, alt ? KeyStateAlt : 0u);
    if (!alt) {
      for (const TLine* l = part.outlineLines; l != &axis; l = l->next) ClickOn(*l);
      script.Click(W(), 'R', 700, 50);
    }
    Run();
    return Boundary(part, alt);
  }
  static std::vector<const TLine*> Boundary(const TPart& part, bool alt) {
    std::vector<const TLine*> lines;
    for (const TLine* l = part.outlineLines; l; l = l->next)
      if (alt || l->next != nullptr) lines.push_back(l);
    if (!alt)
      for (const TLine* l = part.innerLines; l; l = l->next) lines.push_back(l);
    return lines;
  }
};

// Each end of a line of the folded boundary is exactly an end of another line of it.
void ExpectEndsShared(const std::vector<const TLine*>& lines) {
  for (const TLine* l : lines) {
    ASSERT_GE(l->points.size(), 2u);
    for (const TPointF end : {l->points.front(), l->points.back()}) {
      int met = 0;
      for (const TLine* o : lines)
        if (o != l) met += (o->points.front() == end) + (o->points.back() == end);
      EXPECT_EQ(met, 1) << end.x << ", " << end.y;
    }
  }
}

// The half folded about its straight centre edge, with Alt and plain, at several sizes on
// the screen: the mirrored lines meet the half's lines exactly on the centre edge and each
// other where the half's lines meet; the folded shape extracts by clicks, also after an
// undo and redo of the fold and after a save and reopen.
TEST_F(FoldedHalfTest, AFoldedHalfExtractsAtEverySize) {
  TTempProgramFolder folder;
  const std::string file = folder.File("half.XIE");
  for (const bool alt : {true, false}) {
    for (const float times : {1.0f, 1.5f, 3.0f, 6.0f}) {
      SCOPED_TRACE(std::string(alt ? "Alt" : "plain") + " fold at " + std::to_string(times));
      TPart* part = DrawHalf(times);
      ASSERT_NE(part, nullptr);
      ExpectLinesMeet(*part, 4);
      const TLine* axis = Axis(*part);
      const TPointF top = axis->points.front(), foot = axis->points.back();
      const int before = Snapshots();
      std::vector<const TLine*> lines = Fold(*part, alt);
      EXPECT_EQ(Tones(kHigh), 0);
      ASSERT_EQ(lines.size(), 6u);
      EXPECT_EQ(Snapshots(), before + (alt ? 1 : 3));
      if (alt) ExpectLinesMeet(*part, 6);
      ExpectEndsShared(lines);
      // The centre edge's ends stay where they were drawn.
      for (const TPointF end : {top, foot})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [end](const TLine* l) { return l->points.front() == end || l->points.back() == end; }),
                  2);

      // Undone and redone, the fold is what it was.
      for (int k = 0; k < (alt ? 1 : 3); ++k) doc.UndoFrontScreen();
      ASSERT_EQ(CountList(doc.pattern.first.next->outlineLines), 4);
      EXPECT_EQ(doc.pattern.first.next->innerLines, nullptr);
      for (int k = 0; k < (alt ? 1 : 3); ++k) doc.RedoFrontScreen();
      part = doc.pattern.first.next;
      lines = Boundary(*part, alt);
      ASSERT_EQ(lines.size(), 6u);
      ExpectEndsShared(lines);
      Extract(lines, false);
      EXPECT_EQ(Tones(kHigh), 0);
      ASSERT_EQ(CountList(doc.pattern.pieces), 1);
      EXPECT_EQ(CountList(doc.pattern.pieces->outlineSegs), 6);
      EXPECT_TRUE(PatternIsValid(doc.pattern));

      // Reopened without the piece, the folded shape extracts again.
      doc.UndoFrontScreen();
      ASSERT_EQ(doc.pattern.pieces, nullptr);
      ASSERT_EQ(doc.SaveXie(file, 0), 1);
      ClearAll();
      ASSERT_EQ(doc.OpenXie(file, 0), 1);
      ASSERT_NE(doc.pattern.first.next, nullptr);
      lines = Boundary(*doc.pattern.first.next, alt);
      ASSERT_EQ(lines.size(), 6u);
      ExpectEndsShared(lines);
      Extract(lines, false);
      EXPECT_EQ(Tones(kHigh), 0);
      EXPECT_EQ(CountList(doc.pattern.pieces), 1);
      // Graded, the lines of every size meet as they meet at the base size.
      doc.OnGrade();
      for (std::vector<const TLine*> sized = lines; sized.front()->graded != nullptr;) {
        for (const TLine*& l : sized) {
          ASSERT_NE(l->graded, nullptr);
          l = l->graded;
        }
        ExpectEndsShared(sized);
      }
      EXPECT_NE(lines.front()->graded, nullptr);
    }
  }
}

// 分割 by a straight line across a part holding a type-0 zig-zag drawn with the curve input:
// the line crosses the zig-zag four times and cuts it at each, the pieces meeting exactly.
TEST_F(CurvePartsTest, ASplitCutsATypeZeroZigZagAtEveryCrossing) {
  ASSERT_NE(Draw({{{100, 500}, {500, 500}}, {{500, 100}}, {{100, 100}}}, 0, 1), nullptr);
  Draw({{{150, 230}, {200, 370}, {250, 230}, {300, 370}, {350, 230}}}, 0);
  Draw({{{50, 300}, {550, 300}}}, 0, 1);
  ASSERT_EQ(CountList(doc.pattern.first.next), 1);
  ASSERT_EQ(CountList(doc.pattern.first.next->innerLines), 2);
  const int before = Snapshots();
  Start(113);
  script.Click(W(), 'L', 120, 300, KeyStateCtrl);
  Run();
  ASSERT_EQ(CountList(doc.pattern.first.next), 2);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(Tones(kHigh), 0);
  std::vector<const TLine*> pieces;
  for (const TPart* p = doc.pattern.first.next; p; p = p->next)
    for (const TLine* l = p->innerLines; l; l = l->next) pieces.push_back(l);
  ExpectPiecesMeet(pieces, 4, true);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// 加裥 on a fold line across a part holding a type-0 zig-zag drawn with the curve input: the
// fold cuts the zig-zag at each of its four crossings before the pleat opens its side.
TEST_F(CurvePartsTest, APleatCutsATypeZeroZigZagAtEveryCrossing) {
  RegisterCanvasClass(kDartControlClass);
  Dat().pleatCount = 1;
  Dat().pleatDirection = 0;
  Dat().pleatState = 1;
  ASSERT_NE(Draw({{{100, 500}, {500, 500}}, {{500, 100}}, {{100, 100}}}, 0, 1), nullptr);
  Draw({{{230, 160}, {370, 220}, {230, 280}, {370, 340}, {230, 400}}}, 0);
  Draw({{{300, 480}, {300, 120}}}, 0, 1);
  const TPart& part = *doc.pattern.first.next;
  ASSERT_EQ(CountList(part.innerLines), 2);
  const int before = Snapshots();
  Start(193);
  script.Press(W(), 'L', 300, 450).Move(W(), 350, 450).Release(W(), 'L', 350, 450);
  host.OnNextDialog([](TDialog& d) {
    d.UserSetText(kPckUpper, "5");
    d.UserSetText(kPckLower, "5");
    d.UserClick(kIdOk);
  });
  Run();
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(Tones(kHigh), 0);
  // The zig-zag's pieces, and the fold line with its two half-cut marks.
  std::vector<const TLine*> pieces;
  for (const TLine* l = part.innerLines; l; l = l->next)
    if (l->CurveType() == 0) pieces.push_back(l);
  EXPECT_EQ(CountList(part.innerLines), 8);
  ExpectPiecesMeet(pieces, 4, false);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// Every point of the label's strokes inside the polygon, and at least one stroke.
void ExpectStrokesInside(const TPolyline* chain, std::span<const TPointF> polygon) {
  int points = 0;
  for (const TPolyline* n = chain; n; n = n->next)
    for (const TPointF p : n->points) {
      ++points;
      EXPECT_NE(WindingNumber(polygon, p), 0) << p.x << ", " << p.y;
    }
  EXPECT_GT(points, 0);
}

TEST_F(CurvePartsTest, TheSizeLabelsOfAnLShapedPieceLieOnItsMaterial) {
  // A square's labels stay at the centroid of its outline.
  TPart* square = Draw({{{100, 500}, {500, 500}}, {{500, 100}}, {{100, 100}}}, 0, 1);
  ASSERT_NE(square, nullptr);
  Extract(*square, false);
  ASSERT_EQ(CountList(doc.pattern.pieces), 1);
  for (const auto& [outline, label] : {std::pair{&square->outline, square->sizeLabels},
                                       std::pair{&doc.pattern.pieces->outline, doc.pattern.pieces->sizeLabels}}) {
    ASSERT_NE(label, nullptr);
    TPointF centroid;
    PolylineCentroid(*outline, centroid);
    EXPECT_EQ(label->x, centroid.x);
    EXPECT_EQ(label->y, centroid.y);
  }
  ClearAll();

  // An L 40 mm across with arms 15 mm wide: the centroid of its outline lies in the notch.
  TPart* part = Draw({{{100, 500}, {500, 500}}, {{500, 350}}, {{250, 350}}, {{250, 100}}, {{100, 100}}}, 0, 1);
  ASSERT_NE(part, nullptr);
  TPointF centroid;
  PolylineCentroid(part->outline, centroid);
  ASSERT_EQ(WindingNumber(part->outline, centroid), 0) << "the Parts' place is off the material";
  ASSERT_NE(part->sizeLabels, nullptr);
  ExpectStrokesInside(part->sizeLabels->chain, part->outline);
  Extract(*part, false);
  ASSERT_EQ(CountList(doc.pattern.pieces), 1);
  TPiece& piece = *doc.pattern.pieces;
  ASSERT_NE(piece.sizeLabels, nullptr);
  ExpectStrokesInside(piece.sizeLabels->chain, piece.outline);

  // 全号输出 on the back screen: each size's label strokes inside that size's outline.
  doc.OnGrade();
  ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  doc.cur.backScreen = 1;
  DefaultOutputSelection(Dat().outputSelection);
  DefaultOutputKindNames(Dat().outputKindNames);
  doc.CurrentPageOf().cut.Reset();
  doc.OutputPieceAllSizes(&piece);
  const TOutNode* paths = doc.CurrentPageOf().paths;
  int items = 0;
  for (const TOutNode* outline = paths; outline; outline = outline->next) {
    if (outline->Kind() != kOutKindOutline) continue;
    ++items;
    SCOPED_TRACE(outline->itemId);
    int labels = 0;
    for (const TOutNode* n = paths; n; n = n->next) {
      if (n->itemId != outline->itemId || n->Kind() != kOutKindLabel) continue;
      ++labels;
      for (const TPointF p : n->points) EXPECT_NE(WindingNumber(outline->points, p), 0) << p.x << ", " << p.y;
    }
    EXPECT_GT(labels, 0);
  }
  EXPECT_EQ(items, doc.pattern.series.count);
}

}  // namespace
