// Tools that split, join, trim, reverse, fold or rebuild lines, driven as the pattern maker
// drives them, on a part dressed by the program's own tools: seam widths, a colour,
// extensions, a variable seam allowance, a point row and a mark. Every stretch the tool does
// not touch keeps what it carried; what hangs on a line stays over the same stretch of the
// drawing.
#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "geometry/intersect.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "model/features.h"
#include "model/frontstate.h"
#include "model/copy.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/outnode.h"
#include "model/piece.h"
#include "model/pointrow.h"
#include "model/propagate.h"
#include "model/queries.h"
#include "model/series.h"
#include "dialogs/dartdlgs.h"
#include "resources/attrdialogs.h"
#include "resources/dartdialogs.h"
#include "resources/rowdialogs.h"
#include "resources/valuedialogs.h"
#include "tests/document/popup_answer.h"
#include "tests/document/shape_fixture.h"
#include "tests/support/compare.h"
#include "tests/support/course.h"
#include "tests/support/platform/fakes.h"

namespace {

constexpr uint32_t kColourIndex = 3;
// A curve divided in two is two curves through the same control points: near the break
// their courses and ends' directions differ a little from the whole curve's, and what is
// offset from them (seam lines, allowances) runs within 0.12 mm of where it ran.
constexpr float kCourse = 12.0f;

class KeptRecordsTest : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    RegisterCanvasClass(kRowControlClass);
    InitOutputSetup(doc.front.setup);  // the program's front setup: its buttons and cut flags
    Dat().colourIndex = 0;
    // The sizes and steps of the program's size system (the panel's 标准), which a cleared
    // pattern keeps: a grading moves every size's copy off the base line.
    doc.pattern.series.flags |= kSeriesComputed;
    ASSERT_TRUE(LoadSystemDefaults(doc.pattern.series));
    ASSERT_GT(doc.pattern.series.lengthStep, 0.0f);
  }
  void TearDown() override {
    ReleaseKeys();
    ShapeToolsFixture::TearDown();
  }

  // The next dialog: the step, then OK.
  void Answer(const std::function<void(TDialog&)>& step) {
    host.OnNextDialog([step](TDialog& d) {
      step(d);
      if (d.IsRunning()) d.UserClick(kIdOk);
    });
  }
  void Press(TPointF world, uint32_t keys = 0) {
    const TPointI p = Px(world);
    script.Press(W(), 'L', p.x, p.y, keys).Release(W(), 'L', p.x, p.y, keys);
  }

  // A square traced from (1000, 1000) to (5000, 5000), counter-clockwise from the bottom
  // edge: the bottom edge a curve (the tracer's curve type 2) through a point every 10 mm,
  // sagging 0.7 mm in the middle; the others straight (curve type 4), the top edge through
  // a point every 10 mm. A part of its own with four outline lines.
  TPart* TraceSquare() {
    Dat().traceCurveType = 2;
    Dat().inputKind = 0;
    Start(1);
    for (TPointF p : {TPointF{1000, 1000}, TPointF{2000, 950}, TPointF{3000, 930}, TPointF{4000, 950}}) ClickAt(p);
    ClickAt({5000, 1000}, KeyStateShift);
    Run();
    Dat().inputKind = 1;
    ClickAt({5000, 5000}, KeyStateShift);
    for (float x : {4000.0f, 3000.0f, 2000.0f}) ClickAt({x, 5000});
    ClickAt({1000, 5000}, KeyStateShift);
    script.Click(W(), 'R', Px({1000, 5000}).x, Px({1000, 5000}).y);
    Run();
    TPart* part = LastInList(doc.pattern.first.next);
    if (part == nullptr || Count(part->outlineLines) != 4) return nullptr;
    return part;
  }
  // A square like TraceSquare's whose bottom edge bulges 6 mm into it: a curve of the type
  // through a point every 10 mm, or an arc (type 3) through three clicks.
  TPart* TraceBulgingSquare(int type) {
    Start(1);
    if (type == 3) {
      Dat().inputKind = 2;
      for (TPointF p : {TPointF{1000, 1000}, TPointF{3000, 1600}, TPointF{5000, 1000}}) ClickAt(p);
    } else {
      Dat().traceCurveType = type;
      Dat().inputKind = 0;
      for (TPointF p : {TPointF{1000, 1000}, TPointF{2000, 1450}, TPointF{3000, 1600}, TPointF{4000, 1450}}) ClickAt(p);
      ClickAt({5000, 1000}, KeyStateShift);
    }
    Run();
    Dat().inputKind = 1;
    ClickAt({5000, 5000}, KeyStateShift);
    ClickAt({1000, 5000}, KeyStateShift);
    ClickAt({1000, 1000}, KeyStateShift);
    script.Click(W(), 'R', Px({1000, 1000}).x, Px({1000, 1000}).y);
    Run();
    Dat().traceCurveType = 2;
    TPart* traced = LastInList(doc.pattern.first.next);
    if (traced == nullptr || Count(traced->outlineLines) != 4) return nullptr;
    return traced;
  }
  // The pattern emptied and the square traced anew, with its bottom edge.
  void FreshSquare() {
    Clear(doc.pattern);
    doc.RestartUndoRing();
    part = TraceSquare();
    ASSERT_NE(part, nullptr);
    bottom = LineThrough(part->outlineLines, {1000, 1000});
  }
  // The point of the line's rendered course at x.
  static TPointF At(const TLine& line, float x) {
    float y = x;
    InterpolateYAtX(line.points, y);
    return {x, y};
  }
  // An inner line traced through the points (curve type 2, the tracer's, unless given).
  TLine* Trace(TPart& part, std::initializer_list<TPointF> points, int type = 2) {
    Dat().inputKind = 0;
    Dat().traceCurveType = type;
    Start(1);
    const int before = Count(part.innerLines);
    for (TPointF p : points) ClickAt(p);
    const TPointI last = Px(*(points.end() - 1));
    script.Click(W(), 'R', last.x, last.y);
    Run();
    Dat().traceCurveType = 2;
    return Count(part.innerLines) == before + 1 ? LastInList(part.innerLines) : nullptr;
  }
  // 线色 with Ctrl: the line takes colour entry kColourIndex.
  void Colour(TPointF on) {
    Dat().colourIndex = kColourIndex;
    Start(34);
    ClickAt(on, KeyStateCtrl);
    Run();
    Dat().colourIndex = 0;
  }
  // 属性 near one end of a line: that end's extension of mm.
  void Extension(TPointF nearEnd, const char* mm) {
    Start(30);
    Answer([mm](TDialog& d) {
      if (d.Check(kAtrCheck20) == 0) d.UserClick(kAtrCheck20);
      d.UserSetText(kAtrValue0, mm);
    });
    ClickAt(nearEnd);
    Run();
  }
  // 等量扩边 on the whole line with the width of mm typed.
  void SeamWidth(TPointF on, const char* mm) {
    Start(106);
    Answer([mm](TDialog& d) { d.UserSetText(kSideWidth, mm); });
    Press(on);
    Run();
  }
  // 变量扩边 on a line with a seam width: the width at its start becomes mm.
  void VariableAllowance(TPointF on, TPointF start, const char* mm) {
    Start(107);
    ClickAt(on);
    Answer([mm](TDialog& d) { d.UserSetText(kDistValue, mm); });
    ClickAt(start);
    script.Key(W(), KeyEscape);
    Run();
  }
  // 定数排点 on a line: count points.
  void PointRow(TPointF on, const char* count) {
    Start(108);
    Answer([count](TDialog& d) { d.UserSetText(kDzsMain, count); });
    ClickAt(on);
    Run();
  }
  // 记号 on line A at a, bounded by the line through b.
  void Mark(TPointF a, TPointF b) {
    Start(120);
    ClickAt(a);
    ClickAt(b);
    Run();
  }

  // The line of the list whose rendered points pass within 1 of p.
  static TLine* LineThrough(TLine* list, TPointF p) {
    for (TLine* l = list; l != nullptr; l = l->next) {
      TPointF q = p;
      NearestOnPolyline(q, l->points);
      if (!l->points.empty() && Distance(p, q) < 1.0f) return l;
    }
    return nullptr;
  }
  template <class T, class Pred>
  static std::vector<T*> Where(T* head, Pred pred) {
    std::vector<T*> out;
    for (T* r = head; r != nullptr; r = r->next)
      if (pred(*r)) out.push_back(r);
    return out;
  }
  // The largest distance of a point of `of` from the polylines of `from`.
  static float Farthest(std::span<const TPointF> of, const std::vector<std::vector<TPointF>>& from) {
    float worst = 0;
    for (TPointF p : of) {
      float best = 1e30f;
      for (const std::vector<TPointF>& f : from) {
        TPointF q = p;
        NearestOnPolyline(q, f);
        if (!f.empty()) best = std::min(best, Distance(p, q));
      }
      worst = std::max(worst, best);
    }
    return worst;
  }
  // The allowances of the part on the lines, as polylines.
  std::vector<std::vector<TPointF>> AllowancesOn(std::initializer_list<const TLine*> lines) const {
    std::vector<std::vector<TPointF>> out;
    for (const TSeamAllow* a = part->seamAllows; a != nullptr; a = a->next)
      if (std::find(lines.begin(), lines.end(), a->line) != lines.end()) out.push_back(a->points);
    return out;
  }
  // The allowances on the lines run where the allowance drawn before ran, over the same
  // stretch (a curve split in two changes its course by less than kCourse).
  void ExpectSameAllowance(const std::vector<TPointF>& before, std::initializer_list<const TLine*> lines) {
    const std::vector<std::vector<TPointF>> now = AllowancesOn(lines);
    ASSERT_FALSE(now.empty());
    for (const std::vector<TPointF>& a : now) EXPECT_LT(Farthest(a, {before}), kCourse);
    EXPECT_LT(Farthest(before, now), kCourse);
  }
  // Each allowance of on runs where one of the seam lines ran, and every seam line is run by
  // them, within 3 units.
  static void ExpectSeamsKept(const std::vector<std::vector<TPointF>>& on,
                              const std::vector<std::vector<TPointF>>& seams) {
    for (const std::vector<TPointF>& a : on) {
      float best = 1e30f;
      for (const std::vector<TPointF>& seam : seams) best = std::min(best, Farthest(a, {seam}));
      EXPECT_LT(best, 3.0f);
    }
    for (const std::vector<TPointF>& seam : seams) EXPECT_LT(Farthest(seam, on), 3.0f);
  }
  // Two seam lines of edges that meet at a corner as one line: the first up to where its
  // last segment's line crosses the second's first segment's line, then the second; each
  // turned to run from the far end of the first to the far end of the second.
  static std::vector<TPointF> SeamsMeeting(std::vector<TPointF> a, std::vector<TPointF> b) {
    if (a.size() < 2 || b.size() < 2) return {};
    auto gap = [&] { return std::min(Distance(a.back(), b.front()), Distance(a.back(), b.back())); };
    const float atBack = gap();
    std::reverse(a.begin(), a.end());
    if (gap() > atBack) std::reverse(a.begin(), a.end());
    if (Distance(a.back(), b.back()) < Distance(a.back(), b.front())) std::reverse(b.begin(), b.end());
    TPointF corner;
    if (IntersectLines(a[a.size() - 2], a.back(), corner, b[0], b[1]) == 0) return {};
    a.back() = corner;
    a.insert(a.end(), b.begin() + 1, b.end());
    return a;
  }
  // Graded at the pattern's sizes, the pieces of the uncut line (of part) meet end to start
  // at every size and together run on that size's copy of the uncut line within 0.1 mm over
  // its whole length, the uncut line graded alike in its own pattern: about the base points
  // the part has now (a rebuilt outline moves the main one to its lowest point). Off the
  // base size that copy lies clear of the base line, so the check sees the sizes.
  void ExpectGradedOnTheUncutCourse(TPattern& uncutPattern, const TLine& uncut, const TPart& part,
                                    std::vector<const TLine*> pieces) {
    TBasePoint* to = LastInList(uncutPattern.first.next)->basePoints;
    for (const TBasePoint* from = part.basePoints; from != nullptr && to != nullptr; from = from->next, to = to->next) {
      to->x = from->x;
      to->y = from->y;
      to->angle = from->angle;
    }
    ASSERT_TRUE(Grade(uncutPattern));
    const int base = BaseIndex(uncutPattern.series);
    ASSERT_GT(uncutPattern.series.count, 1);
    int size = 0;
    for (const TLine* whole = uncut.graded; whole != nullptr; whole = whole->graded, ++size) {
      SCOPED_TRACE(size);
      std::vector<std::vector<TPointF>> copies;
      for (const TLine*& piece : pieces) {
        ASSERT_NE(piece, nullptr);
        piece = piece->graded;
        ASSERT_NE(piece, nullptr);
        copies.push_back(piece->points);
      }
      for (std::size_t i = 1; i < copies.size(); ++i) EXPECT_LT(Distance(copies[i - 1].back(), copies[i].front()), 1.0f);
      EXPECT_LT(PiecesOff(copies, whole->points), 10.0f);
      if (size != base) EXPECT_GT(FarthestOff(whole->points, uncut.points), 100.0f);
    }
    EXPECT_EQ(size, uncutPattern.series.count);
  }
  // The distance of p from the polyline.
  static float Off(TPointF p, std::span<const TPointF> points) {
    TPointF q = p;
    NearestOnPolyline(q, points);
    return Distance(p, q);
  }
  static float MaxXOf(std::span<const TPointF> points) {
    float m = -1e30f;
    for (TPointF p : points) m = std::max(m, p.x);
    return m;
  }
  template <class T>
  static int Count(const std::vector<T*>& v) { return static_cast<int>(v.size()); }
  template <class T>
  static int Count(const T* list) { return CountList(list); }

  // The dressed square: the bottom edge in colour entry 3 with extensions of 2 and 3 mm, a
  // 9 -> 4 mm variable allowance, five points in a row (one every 10 mm) and a mark where a
  // traced line crosses it at x 2500; every other edge a 4 mm seam width; the top edge in
  // colour 3 with an extension of 2 mm at its end.
  void Dress() {
    part = TraceSquare();
    ASSERT_NE(part, nullptr);
    bottom = LineThrough(part->outlineLines, {1000, 1000});
    top = LineThrough(part->outlineLines, {3000, 5000});
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(bottom->vertices.front().Pt(), (TPointF{1000, 1000}));
    ASSERT_EQ(bottom->CurveType(), 2u);
    course = bottom->points;
    const TPointF mid = At(*bottom, 3000);
    Colour(mid);
    Colour({3000, 5000});
    Extension(At(*bottom, 1200), "2");
    Extension(At(*bottom, 4800), "3");
    Extension({1200, 5000}, "2");
    for (TPointF on : {mid, TPointF{5000, 3000}, TPointF{3000, 5000}, TPointF{1000, 3000}}) SeamWidth(on, "4");
    VariableAllowance(mid, At(*bottom, 1010), "9");
    PointRow(mid, "5");
    crossing = Trace(*part, {{2500, 2000}, {2500, 500}});
    ASSERT_NE(crossing, nullptr);
    Mark(At(*bottom, 2300), {2500, 700});
    ASSERT_EQ(bottom->colour, Dat().LineColour(kColourIndex));
    ASSERT_EQ(bottom->startExt, 200);
    ASSERT_EQ(bottom->endExt, 300);
    ASSERT_EQ(bottom->flags & (kLineStartExt | kLineEndExt), kLineStartExt | kLineEndExt);
    ASSERT_EQ(bottom->offsetDist, 0);
    ASSERT_EQ(Count(part->seamAllows), 1);
    ASSERT_EQ(part->seamAllows->line, bottom);
    ASSERT_EQ(part->seamAllows->widths.size(), 2u);
    ASSERT_EQ(std::fabs(part->seamAllows->widths[0]), 900);
    ASSERT_EQ(Count(part->pointRows), 1);
    ASSERT_EQ(part->pointRows->points.size(), 5u);
    ASSERT_EQ(Count(part->marks), 1);
    ASSERT_NE(top->offsetDist, 0);
    topWidth = top->offsetDist;
    ASSERT_TRUE(PatternIsValid(doc.pattern));
    tones.tones.clear();
  }

  // 点操作 on every line of the layer: the node nearest to a click on the control segment
  // beside `near`, then Enter (a line's end node joins the neighbouring line) and Esc.
  void JoinAtNode(TPointF near) {
    Start(35);
    script.Drag(W(), 'L', {40, 40}, {560, 590});
    Run();
    SetRoundView(doc, kHeight);
    ClickAt(near);
    script.Key(W(), KeyReturn).Key(W(), KeyEscape);
    Run();
  }
  // The edges of the traced square by a point of each.
  void Edges() {
    bottom = LineThrough(part->outlineLines, {1000, 1000});
    right = LineThrough(part->outlineLines, {5000, 3000});
    top = LineThrough(part->outlineLines, {3000, 5000});
    left = LineThrough(part->outlineLines, {1000, 3000});
  }

  // The bottom edge's holes, by x.
  std::vector<TPointF> Holes() const {
    std::vector<TPointF> holes;
    for (const TPointRow* r = part->pointRows; r != nullptr; r = r->next)
      holes.insert(holes.end(), r->points.begin(), r->points.end());
    std::sort(holes.begin(), holes.end(), [](TPointF a, TPointF b) { return a.x < b.x; });
    return holes;
  }

  // The point of the line's course 1 mm from its start.
  static TPointF JustAfterStart(const TLine& line) {
    int index = 0;
    return PointAtLength(line.points, 100, index);
  }
  // 提取 to a part, with 拷贝内线, of the traced square's four edges, each by a click.
  void ExtractSquareToAPart() { ExtractSquare(1); }
  // 提取 in that mode, with 拷贝内线, of the traced square's four edges, each by a click.
  void ExtractSquare(int mode) {
    Dat().extractionMode = mode;
    Dat().extractionInner = 1;
    Start(112);
    for (TPointF p : {At(*LineThrough(part->outlineLines, {1000, 1000}), 3500), TPointF{5000, 3000},
                      TPointF{3500, 5000}, TPointF{1000, 3000}})
      Press(p);
    script.Click(W(), 'R', 700, 50);
    Run();
  }
  // The last edit added the pattern's last part to `parts` parts: undone it goes, redone it
  // is back, and expect holds of it then, after a save and reopen, and the pattern grades.
  void ExpectMadeAcrossUndoAndReopen(int parts, const std::function<void(TPart&)>& expect) {
    doc.UndoFrontScreen();
    EXPECT_EQ(Count(&doc.pattern.first), parts);
    doc.RedoFrontScreen();
    ASSERT_EQ(Count(&doc.pattern.first), parts + 1);
    expect(*LastInList(doc.pattern.first.next));
    TTempProgramFolder folder;
    const std::string file = folder.File("made.XIE");
    ASSERT_EQ(doc.SaveXie(file, 0), 1);
    Clear(doc.pattern);
    ASSERT_EQ(doc.OpenXie(file, 0), 1);
    ASSERT_EQ(Count(&doc.pattern.first), parts + 1);
    expect(*LastInList(doc.pattern.first.next));
    doc.OnGrade();
    EXPECT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }

  TPart* part = nullptr;
  TLine* bottom = nullptr;
  TLine* top = nullptr;
  TLine* crossing = nullptr;
  TLine* right = nullptr;
  TLine* left = nullptr;
  std::vector<TPointF> course;  // the bottom edge's course as drawn
  float topWidth = 0;
};

// ---------------------------------------------------------------------------------------
// 打断

// The halves of the bottom edge split at x 3500, by a drag across it or by a cutter line:
// each end keeps its own extension, both halves their colour, the allowance and the holes
// stay where they were, the mark with the half it stands on.
TEST_F(KeptRecordsTest, BreakKeepsWhatTheEdgeCarriedOnBothHalves) {
  for (bool drag : {true, false}) {
    SCOPED_TRACE(drag ? "drag" : "cutter");
    Clear(doc.pattern);
    doc.RestartUndoRing();
    ASSERT_NO_FATAL_FAILURE(Dress());
    const std::vector<TPointF> holes = Holes();
    const TSeamAllow before = *part->seamAllows;
    TMark& mark = *part->marks;
    const std::vector<TPointF> markPoints = mark.points;
    const int snapshots = Snapshots();
    Start(27);
    if (drag) {
      script.Drag(W(), 'L', Px({3500, 1300}), Px({3500, 600}), 6);
    } else {
      TLine* cutter = Trace(*part, {{3500, 1500}, {3500, 700}});
      ASSERT_NE(cutter, nullptr);
      Start(27);
      ClickAt({3500, 1300});
      ClickAt(At(*bottom, 2000));
      script.Key(W(), KeyReturn);
    }
    Run();
    ASSERT_EQ(Snapshots(), snapshots + (drag ? 1 : 2));
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    TLine* second = bottom->next;
    ASSERT_NE(second, nullptr);
    ASSERT_NEAR(second->vertices.front().Pt().x, 3500, 0.5f);
    for (TLine* half : {bottom, second}) {
      EXPECT_EQ(half->colour, Dat().LineColour(kColourIndex));
      EXPECT_EQ(half->CurveType(), 2u);
      EXPECT_EQ(half->OutputMode(), kOutFullCut);
    }
    EXPECT_EQ(bottom->startExt, 200);
    EXPECT_EQ(bottom->flags & (kLineStartExt | kLineEndExt), kLineStartExt);
    EXPECT_EQ(second->endExt, 300);
    EXPECT_EQ(second->flags & (kLineStartExt | kLineEndExt), kLineEndExt);
    // The allowance runs where it ran, one over each half.
    ASSERT_EQ(Count(part->seamAllows), 2);
    EXPECT_EQ(part->seamAllows->line, bottom);
    EXPECT_EQ(part->seamAllows->next->line, second);
    ExpectSameAllowance(before.points, {bottom, second});
    // The holes where they were, every 10 mm.
    const std::vector<TPointF> now = Holes();
    ASSERT_EQ(now.size(), holes.size());
    for (std::size_t i = 0; i < now.size(); ++i) Near(now[i], holes[i], 2.0f);
    EXPECT_EQ(mark.first.record, bottom);
    ASSERT_EQ(mark.points.size(), markPoints.size());
    for (std::size_t i = 0; i < markPoints.size(); ++i) Near(mark.points[i], markPoints[i], 2.0f);
    // The top edge was not touched.
    EXPECT_EQ(top->offsetDist, topWidth);
  }
}

// 断线 dragged across the bulging bottom edge of every curve type, which carries a 5 mm seam
// and a mark, 0.8 mm beside a traced point, then across the second half 0.8 mm beside
// another: each half ends at its cut, where it meets the other, no point of it lies past
// the cut on the old course, and within 3 mm of the cut it runs within 0.1 mm of the old
// course. The seam lines stay outside the part, 5 mm from its outline; the mark stays.
// Undo and redo give back both steps, a reopen the halves; graded, they meet at every size.
TEST_F(KeptRecordsTest, BreakAcrossACurveEdgeEndsEachHalfAtTheCut) {
  TTempProgramFolder folder;
  const std::string file = folder.File("cut.XIE");
  for (int type : {0, 1, 2, 3}) {
    SCOPED_TRACE(type);
    ClearDrawing();
    part = TraceBulgingSquare(type);
    ASSERT_NE(part, nullptr);
    bottom = LineThrough(part->outlineLines, {1000, 1000});
    ASSERT_NE(bottom, nullptr);
    ASSERT_EQ(bottom->CurveType(), static_cast<uint32_t>(type));
    SeamWidth(At(*bottom, 3000), "5");
    ASSERT_EQ(std::fabs(bottom->offsetDist), 500);
    crossing = Trace(*part, {{2600, 2500}, {2600, 500}});
    ASSERT_NE(crossing, nullptr);
    Mark(At(*bottom, 2800), {2600, 700});
    ASSERT_EQ(Count(part->marks), 1);
    const std::vector<TPointF> markPoints = part->marks->points;
    TPattern uncut;
    CopyFrom(uncut, doc.pattern);
    for (float x : {2080.0f, 3920.0f}) {
      SCOPED_TRACE(x);
      TLine* cut = x < 3000 ? bottom : bottom->next;  // the line the drag crosses
      const std::vector<TPointF> old = cut->points;
      const float length = PolylineLength(old);
      float y = x;
      InterpolateYAtX(old, y);
      TPointF place{x, y};
      const float at = ArcLengthAtNearest(place, old);
      const int snapshots = Snapshots();
      Start(27);
      script.Drag(W(), 'L', Px({x, 2000}), Px({x, 500}), 6);
      Run();
      ASSERT_EQ(Snapshots(), snapshots + 1);
      ASSERT_NE(cut->next, nullptr);
      // Where a point lies along the old course.
      auto along = [&old](TPointF p) { return ArcLengthAtNearest(p, old); };
      const TLine& first = *cut;
      const TLine& second = *cut->next;
      EXPECT_EQ(first.points.back(), second.points.front());
      EXPECT_NEAR(along(first.points.back()), at, 1.0f);
      EXPECT_LT(Off(first.points.back(), old), 1.0f);
      EXPECT_NEAR(PolylineLength(first.points) + PolylineLength(second.points), length, 5.0f);
      for (const TLine* half : {&first, &second}) {
        const bool before = half == &first;
        EXPECT_EQ(half->CurveType(), static_cast<uint32_t>(type));
        for (TPointF p : half->points) {
          const float s = along(p);
          EXPECT_TRUE(before ? s <= at + 1.0f : s >= at - 1.0f) << s << " past " << at;
          // The half runs on the old course over its whole length.
          EXPECT_LT(Off(p, old), 10.0f) << s;
        }
        ASSERT_FALSE(half->offset.empty());
        for (TPointF p : half->offset) {
          EXPECT_EQ(WindingNumber(part->outline, p), 0);
          EXPECT_GT(Off(p, part->outline), 450.0f);
        }
      }
    }
    ASSERT_EQ(Count(part->outlineLines), 6);
    // The mark on the half it stands on, where it was.
    ASSERT_EQ(Count(part->marks), 1);
    EXPECT_EQ(part->marks->first.record, bottom->next);
    ASSERT_EQ(part->marks->points.size(), markPoints.size());
    for (std::size_t i = 0; i < markPoints.size(); ++i) Near(part->marks->points[i], markPoints[i], kCourse);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    // Undo and redo both drags; the file gives back the halves.
    TPattern cut;
    CopyFrom(cut, doc.pattern);
    doc.UndoFrontScreen();
    doc.UndoFrontScreen();
    EXPECT_TRUE(PatternsEqual(uncut, doc.pattern, {false, true}));
    doc.RedoFrontScreen();
    doc.RedoFrontScreen();
    EXPECT_TRUE(PatternsEqual(cut, doc.pattern, {false, true}));
    ASSERT_EQ(doc.SaveXie(file, 0), 1);
    ASSERT_EQ(doc.OpenXie(file, 0), 1);
    part = LastInList(doc.pattern.first.next);
    ASSERT_NE(part, nullptr);
    const TPart& saved = *LastInList(cut.first.next);
    ASSERT_EQ(Count(part->outlineLines), 6);
    for (const TLine *a = part->outlineLines, *b = saved.outlineLines; a != nullptr; a = a->next, b = b->next) {
      EXPECT_EQ(a->vertices, b->vertices);
      EXPECT_EQ(a->points, b->points);
    }
    // Graded, the pieces meet at every size, on that size's course of the uncut edge.
    doc.OnGrade();
    const TLine* piece = LineThrough(part->outlineLines, {1000, 1000});
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(piece->next, nullptr);
    ExpectGradedOnTheUncutCourse(uncut, *LineThrough(LastInList(uncut.first.next)->outlineLines, {1000, 1000}),
                                 *part, {piece, piece->next, piece->next->next});
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    Clear(cut);
    Clear(uncut);
  }
}

// 点操作, Enter at a node of a wavy curve of every spline type: the line breaks where its
// course passes nearest to the node, the halves meet there and lie on the old course over
// their whole length, the current node stays at the break and the new half is listed. Esc
// commits one snapshot; undo and redo give back both states, a reopen the halves; graded,
// the halves meet at every size.
TEST_F(KeptRecordsTest, BreakAtANodeOfEveryCurveTypeKeepsTheCourseOfTheHalves) {
  TTempProgramFolder folder;
  const std::string file = folder.File("node.XIE");
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    ClearDrawing();
    part = TraceSquare();
    ASSERT_NE(part, nullptr);
    const TPointF node{3100, 3450};
    TLine* wave = Trace(*part, {{1400, 3000}, {1900, 3500}, {2500, 2600}, node, {3700, 2650}, {4300, 3300}, {4600, 3000}}, type);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->CurveType(), static_cast<uint32_t>(type));
    ASSERT_EQ(wave->vertices[3].Pt(), node);
    const std::vector<TPointF> course = wave->points;
    TPointF nearest = node;
    NearestOnPolyline(nearest, course);
    TPattern before;
    CopyFrom(before, doc.pattern);
    const int snapshots = Snapshots();
    // Every line chosen by a rubber band; a click on the control segment after the node
    // picks it.
    Start(35);
    script.Drag(W(), 'L', {40, 40}, {560, 560});
    Run();
    ASSERT_EQ(doc.step, 1);
    SetRoundView(doc, kHeight);
    ClickAt({3250, 3250});
    Run();
    ASSERT_EQ(doc.step, 2);
    ASSERT_EQ(reinterpret_cast<const TLine*>(doc.temps.Word(1)), wave);
    ASSERT_EQ(doc.picks[0].filter, 3u);
    const int listed = CountList(reinterpret_cast<const TLineRef*>(doc.temps.Word(0)));
    script.Key(W(), KeyReturn);
    Run();
    ASSERT_NE(wave->next, nullptr);
    EXPECT_EQ(CountList(reinterpret_cast<const TLineRef*>(doc.temps.Word(0))), listed + 1);
    EXPECT_EQ(doc.picks[0].filter, static_cast<uint32_t>(wave->vertices.size() - 1));
    script.Key(W(), KeyEscape);
    Run();
    EXPECT_EQ(doc.step, 0);
    ASSERT_EQ(Snapshots(), snapshots + 1);
    const TLine& first = *wave;
    const TLine& second = *wave->next;
    EXPECT_EQ(first.points.back(), second.points.front());
    EXPECT_LT(Distance(first.points.back(), nearest), 1.0f);
    if (type == 2) EXPECT_LT(Distance(first.points.back(), node), 1.0f);
    for (const TLine* half : {&first, &second}) EXPECT_EQ(half->CurveType(), static_cast<uint32_t>(type));
    EXPECT_LT(PiecesOff({first.points, second.points}, course), 10.0f);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    TPattern broken;
    CopyFrom(broken, doc.pattern);
    doc.UndoFrontScreen();
    EXPECT_TRUE(PatternsEqual(before, doc.pattern, {false, true}));
    doc.RedoFrontScreen();
    EXPECT_TRUE(PatternsEqual(broken, doc.pattern, {false, true}));
    ASSERT_EQ(doc.SaveXie(file, 0), 1);
    ASSERT_EQ(doc.OpenXie(file, 0), 1);
    part = LastInList(doc.pattern.first.next);
    ASSERT_NE(part, nullptr);
    const TPart& saved = *LastInList(broken.first.next);
    ASSERT_EQ(Count(part->innerLines), Count(saved.innerLines));
    for (const TLine *a = part->innerLines, *b = saved.innerLines; a != nullptr; a = a->next, b = b->next) {
      EXPECT_EQ(a->vertices, b->vertices);
      EXPECT_EQ(a->points, b->points);
    }
    // Graded, the halves meet at every size, on that size's course of the unbroken wave.
    doc.OnGrade();
    const TLine* half = LastInList(part->innerLines);
    ASSERT_NE(half, nullptr);
    const TLine* head = part->innerLines;
    while (head != nullptr && head->next != half) head = head->next;
    ASSERT_NE(head, nullptr);
    ExpectGradedOnTheUncutCourse(before, *LastInList(LastInList(before.first.next)->innerLines), *part, {head, half});
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    Clear(broken);
    Clear(before);
  }
}

// ---------------------------------------------------------------------------------------
// 拆分

// A traced line across the square at x 3500 splits it: the bottom edge's pieces keep the
// colour, the extension at their own end and the allowance over their stretch, in the new
// part as in the old; the top edge's pieces keep its seam width.
TEST_F(KeptRecordsTest, SplitGivesEachPartItsStretchOfTheEdges) {
  ASSERT_NO_FATAL_FAILURE(Dress());
  const std::vector<TPointF> allowance = part->seamAllows->points;
  const std::vector<TPointF> holes = Holes();
  TLine* cut = Trace(*part, {{3500, 4750}, {3500, 3000}, {3500, 1250}});
  ASSERT_NE(cut, nullptr);
  const int parts = Count(&doc.pattern.first);
  const int snapshots = Snapshots();
  Start(113);
  ClickAt({3500, 3000}, KeyStateCtrl);
  Run();
  ASSERT_EQ(Count(&doc.pattern.first), parts + 1);
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  TPart* other = part->next;
  // The new part stands 2 mm off: its pieces are compared where they came from.
  TPointF shift{};
  for (TPart* p : {part, other}) {
    SCOPED_TRACE(p == part ? "old part" : "new part");
    TLine* low = nullptr;
    TLine* high = nullptr;
    for (TLine* l = p->outlineLines; l != nullptr; l = l->next) {
      if (l->colour != Dat().LineColour(kColourIndex)) continue;
      (l->vertices.front().y < 3000 ? low : high) = l;
    }
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    const bool holdsStart = std::fabs(low->vertices.front().x - 1000) < 250;
    if (p == other) {
      shift = holdsStart ? TPointF{low->vertices.front().x - 1000, 0}
                         : TPointF{low->vertices.back().x - 5000, 0};
    }
    EXPECT_EQ(low->startExt, holdsStart ? 200 : 0);
    EXPECT_EQ(low->endExt, holdsStart ? 0 : 300);
    EXPECT_EQ(low->CurveType(), 2u);
    EXPECT_EQ(high->offsetDist, topWidth);
    EXPECT_EQ(high->OutputMode(), kOutFullCut);
    // The top edge runs from x 5000 to 1000: its extension is at the left end.
    EXPECT_EQ(high->endExt, std::fabs(high->vertices.back().x - 1000) < 250 ? 200 : 0);
    ASSERT_EQ(Count(p->seamAllows), 1);
    EXPECT_EQ(p->seamAllows->line, low);
    std::vector<TPointF> back = p->seamAllows->points;
    for (TPointF& q : back) q = {q.x - (p == other ? shift.x : 0), q.y};
    EXPECT_LT(Farthest(back, {allowance}), kCourse);
    ASSERT_GE(Count(p->pointRows), 1);
  }
  EXPECT_NEAR(std::fabs(shift.x), 200, 1);
  // Every hole is where it was, in one part or the other.
  std::vector<TPointF> now;
  for (TPart* p : {part, other})
    for (const TPointRow* r = p->pointRows; r != nullptr; r = r->next)
      for (TPointF q : r->points) now.push_back({q.x - (p == other ? shift.x : 0), q.y});
  std::sort(now.begin(), now.end(), [](TPointF a, TPointF b) { return a.x < b.x; });
  ASSERT_EQ(now.size(), holes.size());
  for (std::size_t i = 0; i < now.size(); ++i) Near(now[i], holes[i], 2.0f);
}

// 拆分 along a traced line across the square's curve edge, and 截角 of its bottom-left corner
// along a straight line across that edge, for every spline type: every piece of the curve
// edge lies on its old course over its whole length (the new part of a split stands 2 mm
// off along x); undo, redo, a reopen and grading keep them.
TEST_F(KeptRecordsTest, SplitAndCornerCutAcrossACurveEdgeKeepTheCourse) {
  TTempProgramFolder folder;
  const std::string file = folder.File("split.XIE");
  for (int type : {0, 1, 2}) {
    for (bool corner : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << type << (corner ? ", 截角" : ", 拆分"));
      ClearDrawing();
      part = TraceBulgingSquare(type);
      ASSERT_NE(part, nullptr);
      bottom = LineThrough(part->outlineLines, {1000, 1000});
      ASSERT_NE(bottom, nullptr);
      const std::vector<TPointF> course = bottom->points;
      TPattern before;
      CopyFrom(before, doc.pattern);
      const int parts = Count(&doc.pattern.first);
      if (corner) {
        ASSERT_NE(Trace(*part, {{500, 2500}, {2500, 500}}), nullptr);
        CopyFrom(before, doc.pattern);
        Start(105);
        ClickAt({1500, 1500});
        ClickAt(At(*bottom, 1300));
        Run();
        ASSERT_EQ(Count(&doc.pattern.first), parts);
      } else {
        ASSERT_NE(Trace(*part, {{3500, 5500}, {3500, 3000}, {3500, 500}}), nullptr);
        CopyFrom(before, doc.pattern);
        Start(113);
        ClickAt({3500, 3000}, KeyStateCtrl);
        Run();
        ASSERT_EQ(Count(&doc.pattern.first), parts + 1);
      }
      EXPECT_TRUE(PatternIsValid(doc.pattern));
      // The pieces of the curve edge: the outline lines of curve type that lie near its course.
      int pieces = 0;
      for (TPart* p = part; p != nullptr; p = p->next) {
        for (const TLine* l = p->outlineLines; l != nullptr; l = l->next) {
          if (l->CurveType() != static_cast<uint32_t>(type)) continue;
          float off = 1e30f;
          for (float dx : {-200.0f, 0.0f, 200.0f}) {
            std::vector<TPointF> back = l->points;
            for (TPointF& q : back) q.x -= dx;
            off = std::min(off, FarthestOff(back, course));
          }
          if (off > 300.0f) continue;  // another edge
          ++pieces;
          EXPECT_LT(off, 10.0f);
        }
      }
      EXPECT_EQ(pieces, 2 - (corner ? 1 : 0));
      TPattern made;
      CopyFrom(made, doc.pattern);
      doc.UndoFrontScreen();
      EXPECT_TRUE(PatternsEqual(before, doc.pattern, {false, true}));
      doc.RedoFrontScreen();
      EXPECT_TRUE(PatternsEqual(made, doc.pattern, {false, true}));
      ASSERT_EQ(doc.SaveXie(file, 0), 1);
      ASSERT_EQ(doc.OpenXie(file, 0), 1);
      EXPECT_TRUE(PatternsEqual(made, doc.pattern, {false, true}));
      doc.OnGrade();
      EXPECT_TRUE(PatternIsValid(doc.pattern));
      Clear(made);
      Clear(before);
    }
  }
}

// ---------------------------------------------------------------------------------------
// 点操作: Enter at a node breaks the line there, at a line end joins the next line

TEST_F(KeptRecordsTest, PointToolBreaksAtANodeAndJoinsAtAnEndKeepingBothEdges) {
  ASSERT_NO_FATAL_FAILURE(Dress());
  TLine* left = LineThrough(part->outlineLines, {1000, 3000});
  ASSERT_NE(left, nullptr);
  SeamWidth({1000, 3000}, "8");
  ASSERT_EQ(std::fabs(left->offsetDist), 800);
  const std::vector<TPointF> allowance = part->seamAllows->points;
  const std::vector<TPointF> topSeam = top->offset, leftSeam = left->offset;
  const std::vector<TPointF> holes = Holes();
  const int snapshots = Snapshots();
  Start(35);
  script.Drag(W(), 'L', {40, 40}, {560, 590});  // every line of the layer
  Run();
  ASSERT_EQ(doc.step, 1);
  SetRoundView(doc, kHeight);
  // The node at x 3000 (a click on the control segment beside it), then Enter: the bottom
  // edge is broken there.
  ClickAt(At(*bottom, 3100));
  Run();
  ASSERT_EQ(doc.step, 2);
  ASSERT_EQ(reinterpret_cast<TLine*>(doc.temps.Word(1)), bottom);
  ASSERT_EQ(doc.picks[0].filter, 2u);
  script.Key(W(), KeyReturn);
  Run();
  TLine* second = bottom->next;
  ASSERT_NE(second, LineThrough(part->outlineLines, {5000, 3000}));
  EXPECT_EQ(bottom->vertices.size(), 3u);
  EXPECT_EQ(bottom->flags & (kLineStartExt | kLineEndExt), kLineStartExt);
  EXPECT_EQ(second->flags & (kLineStartExt | kLineEndExt), kLineEndExt);
  EXPECT_EQ(second->endExt, 300);
  EXPECT_EQ(second->colour, Dat().LineColour(kColourIndex));
  EXPECT_EQ(Count(part->seamAllows), 2);
  ExpectSameAllowance(allowance, {bottom, second});
  {
    const std::vector<TPointF> now = Holes();
    ASSERT_EQ(now.size(), holes.size());
    for (std::size_t i = 0; i < now.size(); ++i) Near(now[i], holes[i], 2.0f);
  }
  // The top edge's last node and Enter: the left edge joins on. The two widths differ: one
  // allowance holds each over its own stretch, its seam turning the corner unbroken.
  ClickAt({1100, 5000});
  Run();
  ASSERT_EQ(reinterpret_cast<TLine*>(doc.temps.Word(1)), top);
  ASSERT_EQ(doc.picks[0].filter, 4u);
  script.Key(W(), KeyReturn);
  Run();
  EXPECT_EQ(Count(part->outlineLines), 4);
  EXPECT_EQ(LineThrough(part->outlineLines, {1000, 3000}), top);
  EXPECT_EQ(top->offsetDist, 0);
  EXPECT_EQ(top->flags & kLineEndExt, 0u);
  EXPECT_EQ(top->endExt, 0);
  EXPECT_EQ(top->colour, Dat().LineColour(kColourIndex));
  const std::vector<std::vector<TPointF>> onTop = AllowancesOn({top});
  ASSERT_EQ(onTop.size(), 1u);
  ExpectSeamsKept(onTop, {SeamsMeeting(topSeam, leftSeam)});
  ExpectSameAllowance(allowance, {bottom, second});
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // One undo takes back the break and the join.
  doc.UndoFrontScreen();
  TPart& back = *LastInList(doc.pattern.first.next);
  EXPECT_EQ(Count(back.outlineLines), 4);
  EXPECT_EQ(Count(back.seamAllows), 1);
}

// 接合 from the node menu beside the top left corner of a rectangle drawn with the rectangle
// tool, whose top edge has a 4 mm and whose left edge an 8 mm seam width: the joined line's
// seam runs on unbroken, 4 mm from the top, round the corner where the two seams' lines meet
// and 8 mm from the left, in one allowance; so after an undo and a redo, a reopen, and at the
// base size once graded.
TEST_F(KeptRecordsTest, AJoinOfTwoSeamWidthsLeavesOneUnbrokenSeam) {
  Start(9);
  ClickAt({1000, 1000});
  ClickAt({5000, 5000});
  Run();
  part = LastInList(doc.pattern.first.next);
  ASSERT_NE(part, nullptr);
  Edges();
  SeamWidth({3000, 5000}, "4");
  SeamWidth({1000, 3000}, "8");
  ASSERT_EQ(std::fabs(top->offsetDist), 400);
  ASSERT_EQ(std::fabs(left->offsetDist), 800);
  const std::vector<TPointF> topSeam = top->offset, leftSeam = left->offset;
  ASSERT_EQ(topSeam.size(), 2u);
  ASSERT_EQ(leftSeam.size(), 2u);
  const std::vector<TPointF> seam = SeamsMeeting(topSeam, leftSeam);
  ASSERT_EQ(seam.size(), 3u);
  const int snapshots = Snapshots();
  Start(35);
  {
    TPopupAnswer join(32843);
    script.Click(W(), 'R', Px({1100, 5000}).x, Px({1100, 5000}).y, KeyStateCtrl);
    Run();
    ASSERT_EQ(join.calls, 1);
  }
  EXPECT_EQ(Snapshots(), snapshots + 1);
  auto expectOneSeam = [&](const char* when) {
    SCOPED_TRACE(when);
    TPart& p = *LastInList(doc.pattern.first.next);
    ASSERT_EQ(Count(p.outlineLines), 3);
    const TLine* joined = LineThrough(p.outlineLines, {3000, 5000});
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(LineThrough(p.outlineLines, {1000, 3000}), joined);
    EXPECT_EQ(joined->offsetDist, 0);
    const std::vector<TSeamAllow*> on = Where(p.seamAllows, [joined](const TSeamAllow& a) { return a.line == joined; });
    ASSERT_EQ(Count(on), 1);
    EXPECT_LT(Farthest(on[0]->points, {seam}), 1.0f);
    EXPECT_LT(Farthest(seam, {on[0]->points}), 1.0f);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  };
  expectOneSeam("joined");
  doc.UndoFrontScreen();
  {
    TPart& p = *LastInList(doc.pattern.first.next);
    EXPECT_EQ(Count(p.outlineLines), 4);
    EXPECT_EQ(p.seamAllows, nullptr);
  }
  doc.RedoFrontScreen();
  expectOneSeam("redone");
  TTempProgramFolder folder;
  const std::string file = folder.File("joined.XIE");
  ASSERT_EQ(doc.SaveXie(file, 0), 1);
  Clear(doc.pattern);
  ASSERT_EQ(doc.OpenXie(file, 0), 1);
  expectOneSeam("reopened");
  doc.OnGrade();
  ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  TPart& graded = *LastInList(doc.pattern.first.next);
  ASSERT_EQ(GradeToSize(BaseIndex(doc.pattern.series), graded, 0, 0, GradeSizeOps()), 0);
  ASSERT_EQ(Count(graded.seamAllows), 1);
  EXPECT_LT(Farthest(graded.seamAllows->points, {seam}), 1.0f);
  EXPECT_LT(Farthest(seam, {graded.seamAllows->points}), 1.0f);
}

// Edges of two seam widths joined: the joined line holds each width over its own stretch in
// one allowance. 断线 across it and 取线 with Ctrl on it carry it: 断线 puts it over its
// stretches of the halves, 取线 copies it onto the copy.
TEST_F(KeptRecordsTest, AJoinedLineOfTwoWidthsCanBeBrokenAndTakenOut) {
  for (bool take : {false, true}) {
    SCOPED_TRACE(take ? "取线" : "断线");
    Clear(doc.pattern);
    doc.RestartUndoRing();
    part = TraceSquare();
    ASSERT_NE(part, nullptr);
    Edges();
    SeamWidth({3000, 5000}, "4");
    SeamWidth({1000, 3000}, "8");
    const std::vector<TPointF> topSeam = top->offset, leftSeam = left->offset;
    JoinAtNode({1100, 5000});  // the top edge's last node: the left edge joins on
    ASSERT_EQ(Count(part->outlineLines), 3);
    ASSERT_EQ(Count(Where(part->seamAllows, [this](const TSeamAllow& a) { return a.line == top; })), 1);
    const int snapshots = Snapshots();
    if (take) {
      Start(169);
      ClickAt({3000, 5000}, KeyStateCtrl);
      Run();
      const TPart& loose = doc.pattern.first;
      ASSERT_EQ(Count(loose.innerLines), 1);
      ASSERT_EQ(Count(loose.seamAllows), 1);
      const TSeamAllow* mine = part->seamAllows;
      for (const TSeamAllow* a = loose.seamAllows; a != nullptr; a = a->next, mine = mine->next) {
        EXPECT_EQ(a->line, loose.innerLines);
        EXPECT_EQ(a->points, mine->points);
      }
    } else {
      Start(27);
      script.Drag(W(), 'L', Px({3000, 5400}), Px({3000, 4600}), 6);
      Run();
      ASSERT_EQ(Count(part->outlineLines), 4);
      TLine* second = top->next;
      ASSERT_NE(second, nullptr);
      const std::vector<std::vector<TPointF>> on = AllowancesOn({top, second});
      EXPECT_EQ(on.size(), 2u);
      ExpectSeamsKept(on, {SeamsMeeting(topSeam, leftSeam)});
    }
    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    doc.UndoFrontScreen();
    EXPECT_EQ(Count(LastInList(doc.pattern.first.next)->seamAllows), 1);
    EXPECT_EQ(doc.pattern.first.innerLines, nullptr);
  }
}

// The right edge (5 mm) joined at its last node by the top edge, which carries a 3 -> 9 mm
// variable allowance and a seam width of 8 mm: the joined line holds the variable allowance
// where it ran and the two widths in one allowance round the corner.
TEST_F(KeptRecordsTest, AJoinOntoAVariableAllowanceAndAnotherWidthKeepsEachWidth) {
  part = TraceSquare();
  ASSERT_NE(part, nullptr);
  Edges();
  SeamWidth({3000, 5000}, "9");
  VariableAllowance({3000, 5000}, {4990, 5000}, "3");
  SeamWidth({3000, 5000}, "8");
  SeamWidth({5000, 3000}, "5");
  ASSERT_EQ(Count(part->seamAllows), 1);
  ASSERT_EQ(std::fabs(top->offsetDist), 800);
  ASSERT_EQ(std::fabs(right->offsetDist), 500);
  const std::vector<TPointF> variable = part->seamAllows->points;
  const std::vector<TPointF> topSeam = top->offset, rightSeam = right->offset;
  const int snapshots = Snapshots();
  JoinAtNode({5000, 4900});
  ASSERT_EQ(Count(part->outlineLines), 3);
  EXPECT_EQ(LineThrough(part->outlineLines, {3000, 5000}), right);
  const std::vector<std::vector<TPointF>> on = AllowancesOn({right});
  ASSERT_EQ(on.size(), 2u);
  ExpectSeamsKept(on, {variable, SeamsMeeting(rightSeam, topSeam)});
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  doc.UndoFrontScreen();
  EXPECT_EQ(Count(LastInList(doc.pattern.first.next)->outlineLines), 4);
  EXPECT_EQ(Count(LastInList(doc.pattern.first.next)->seamAllows), 1);
}

// A mark on the bottom edge at the corner where the right edge meets it. Joining the right
// edge on to the top, or the left edge on to the bottom, leaves the mark where it stood,
// drawn and output, also after a save and reopen. Joining the two edges it stands
// between leaves no line to bound it: the mark goes (undo brings it back), and no record
// of it is saved.
TEST_F(KeptRecordsTest, AJoinUnderACornerMarkKeepsItOrDropsIt) {
  TTempProgramFolder folder;
  const std::string file = folder.File("mark.XIE");
  struct Row {
    const char* name;
    TPointF node;  // beside the node joined at
    bool kept;
  };
  const Row rows[] = {
      {"the bounding edge joined on", {5000, 4900}, true},
      {"the marked edge joined on", {1100, 1000}, true},
      {"the two edges joined", {4900, 1000}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClearDrawing();
    part = TraceSquare();
    ASSERT_NE(part, nullptr);
    Edges();
    Mark(At(*bottom, 4700), {5000, 2000});
    ASSERT_EQ(Count(part->marks), 1);
    const TMark before = *part->marks;
    ASSERT_EQ(before.points.size(), 3u);
    Near(MidPoint(before.points[0], before.points[2]), {5000, 1000}, 1.0f);
    JoinAtNode(r.node);
    ASSERT_EQ(Count(part->outlineLines), 3);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    if (r.kept) {
      ASSERT_EQ(Count(part->marks), 1);
      const TMark& mark = *part->marks;
      EXPECT_NE(mark.first.record, mark.second.record);
      ASSERT_EQ(mark.points.size(), 3u);
      for (std::size_t i = 0; i < 3; ++i) Near(mark.points[i], before.points[i], 2.0f);
      EXPECT_TRUE(IsVisible(mark));
    } else {
      EXPECT_EQ(part->marks, nullptr);
    }
    // The marks come back from the file as they were saved.
    const std::vector<TMark*> saved = Where(part->marks, [](const TMark&) { return true; });
    std::vector<std::vector<TPointF>> savedPoints;
    for (const TMark* m : saved) savedPoints.push_back(m->points);
    ASSERT_EQ(doc.SaveXie(file, 0), 1);
    ASSERT_EQ(doc.OpenXie(file, 0), 1);
    part = LastInList(doc.pattern.first.next);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(Count(part->marks), Count(saved));
    for (const TMark* m = part->marks; m != nullptr; m = m->next) {
      EXPECT_EQ(m->points, savedPoints.front());
      EXPECT_NE(m->first.record, m->second.record);
    }
  }
  // Undo of the join that dropped the mark brings it back.
  ClearDrawing();
  part = TraceSquare();
  ASSERT_NE(part, nullptr);
  Edges();
  Mark(At(*bottom, 4700), {5000, 2000});
  const std::vector<TPointF> points = part->marks->points;
  JoinAtNode({4900, 1000});
  ASSERT_EQ(part->marks, nullptr);
  doc.UndoFrontScreen();
  TPart& back = *LastInList(doc.pattern.first.next);
  ASSERT_EQ(Count(back.marks), 1);
  EXPECT_EQ(back.marks->points, points);
}

// On a graded part the tool lists the graded copies too: a line broken at a node loses its
// copies (grading makes them again), and they leave the list, so stepping over every node,
// a screen switch and Esc read nothing that went.
TEST_F(KeptRecordsTest, PointToolBreakOnAGradedPartListsNoCopyThatWent) {
  ASSERT_NO_FATAL_FAILURE(Dress());
  doc.OnGrade();
  ASSERT_NE(bottom->graded, nullptr);
  const int graded = Count(part->gradedLines);
  doc.ToggleAllSizes();  // every size shown: the graded copies are listed too
  Start(35);
  script.Drag(W(), 'L', {40, 40}, {560, 590});
  Run();
  ASSERT_EQ(doc.step, 1);
  auto listed = [&] { return CountList(reinterpret_cast<const TLineRef*>(doc.temps.Word(0))); };
  const int before = listed();
  SetRoundView(doc, kHeight);
  ClickAt(At(*bottom, 3100));
  script.Key(W(), KeyReturn);
  Run();
  EXPECT_EQ(bottom->graded, nullptr);
  const int dropped = graded - Count(part->gradedLines);
  EXPECT_GT(dropped, 0);
  EXPECT_EQ(listed(), before + 1 - dropped) << "the copies were listed and left the list";
  for (int i = 0; i < 200; ++i) script.Key(W(), KeyRight);
  Run();
  doc.SwitchScreen();
  doc.SwitchScreen();
  script.Key(W(), KeyRight).Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  doc.ToggleAllSizes();
  host.AnswerMessageBox(kIdYes);
  doc.OnGrade();
  EXPECT_NE(bottom->graded, nullptr);
}

// ---------------------------------------------------------------------------------------
// Inner lines: 修剪, 对折 with Ctrl, 等距 with Shift

class KeptInnerTest : public KeptRecordsTest {
 protected:
  // A curve traced inside the square from (1500, 3000) to (4500, 3000) over (3000, 3200),
  // crossed by two traced lines at x 2000 and 4000; the curve in colour entry 3 with a
  // 3 mm seam width and a 2.5 mm extension at its end, and five points in a row.
  void Curve() {
    ASSERT_NO_FATAL_FAILURE(Dress());
    curve = Trace(*part, {{1500, 3000}, {2250, 3150}, {3000, 3200}, {3750, 3150}, {4500, 3000}});
    ASSERT_NE(curve, nullptr);
    ASSERT_GT(curve->points.size(), 8u);
    ASSERT_NE(Trace(*part, {{2000, 2500}, {2000, 3700}}), nullptr);
    ASSERT_NE(Trace(*part, {{4000, 2500}, {4000, 3700}}), nullptr);
    Colour(At(*curve, 3000));
    Extension(At(*curve, 4400), "2.5");
    SeamWidth(At(*curve, 3000), "3");
    PointRow(At(*curve, 3000), "5");
    ASSERT_EQ(curve->endExt, 250);
    ASSERT_EQ(std::fabs(curve->offsetDist), 300);
    ASSERT_FALSE(curve->offset.empty());
    tones.tones.clear();
  }
  TLine* curve = nullptr;
};

// Trimming out the stretch between the crossings at x 2000 and 4000: the end piece is a line
// of its own with the curve's colour, seam width and end extension, on its course; the
// piece kept ends at the trim without an extension; the holes on both stay.
TEST_F(KeptInnerTest, TrimLeavesBothPiecesWhatTheyCarried) {
  ASSERT_NO_FATAL_FAILURE(Curve());
  const std::vector<TPointF> course = curve->points;
  const std::vector<TPointF> seam = curve->offset;
  std::vector<TPointF> holes;
  for (const TPointRow* r = part->pointRows; r != nullptr; r = r->next)
    if (r->line == curve) holes = r->points;
  ASSERT_EQ(holes.size(), 5u);
  const int lines = Count(part->innerLines);
  const int snapshots = Snapshots();
  Start(28);
  ClickAt(At(*curve, 3000), KeyStateCtrl);
  Run();
  ASSERT_EQ(Count(part->innerLines), lines + 1);
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  TLine* rest = LastInList(part->innerLines);
  for (TLine* piece : {curve, rest}) {
    EXPECT_EQ(piece->colour, Dat().LineColour(kColourIndex));
    EXPECT_EQ(piece->offsetDist, curve->offsetDist);
    EXPECT_EQ(piece->CurveType(), 2u);
    EXPECT_LT(Farthest(piece->points, {course}), 1.0f);
    EXPECT_LT(Farthest(piece->offset, {seam}), kCourse);
  }
  EXPECT_NEAR(MaxXOf(curve->points), 2000, 1);
  EXPECT_NEAR(rest->points.front().x, 4000, 1);
  EXPECT_EQ(curve->flags & (kLineStartExt | kLineEndExt), 0u);
  EXPECT_EQ(curve->endExt, 0);
  EXPECT_EQ(rest->flags & (kLineStartExt | kLineEndExt), kLineEndExt);
  EXPECT_EQ(rest->endExt, 250);
  // The holes outside the trimmed stretch, at 1500 and 4500, stay; those inside go.
  std::vector<TPointF> now;
  for (const TPointRow* r = part->pointRows; r != nullptr; r = r->next)
    if (r->line == curve || r->line == rest) now.insert(now.end(), r->points.begin(), r->points.end());
  std::vector<TPointF> kept;
  for (TPointF h : holes)
    if (h.x < 2000 || h.x > 4000) kept.push_back(h);
  std::sort(now.begin(), now.end(), [](TPointF a, TPointF b) { return a.x < b.x; });
  ASSERT_EQ(now.size(), kept.size());
  for (std::size_t i = 0; i < now.size(); ++i) Near(now[i], kept[i], 2.0f);
}

// 修剪 with Ctrl of the stretch of a wavy curve between two crossing lines, for every spline
// type: the pieces kept lie on the old course over their whole length; undo, redo, a reopen
// and grading keep them.
TEST_F(KeptRecordsTest, TrimOfEveryCurveTypeKeepsTheCourseOfThePieces) {
  TTempProgramFolder folder;
  const std::string file = folder.File("trim.XIE");
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    ClearDrawing();
    part = TraceSquare();
    ASSERT_NE(part, nullptr);
    TLine* wave = Trace(*part, {{1400, 3000}, {1900, 3500}, {2500, 2600}, {3100, 3450}, {3700, 2650}, {4300, 3300}, {4600, 3000}}, type);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->CurveType(), static_cast<uint32_t>(type));
    ASSERT_NE(Trace(*part, {{2200, 2000}, {2200, 4000}}), nullptr);
    ASSERT_NE(Trace(*part, {{3900, 2000}, {3900, 4000}}), nullptr);
    const std::vector<TPointF> course = wave->points;
    TPattern before;
    CopyFrom(before, doc.pattern);
    const int lines = Count(part->innerLines);
    Start(28);
    ClickAt(At(*wave, 3100), KeyStateCtrl);
    Run();
    ASSERT_EQ(Count(part->innerLines), lines + 1);
    TLine* rest = LastInList(part->innerLines);
    for (const TLine* piece : {static_cast<const TLine*>(wave), static_cast<const TLine*>(rest)}) {
      EXPECT_EQ(piece->CurveType(), static_cast<uint32_t>(type));
      EXPECT_LT(FarthestOff(piece->points, course), 10.0f);
    }
    EXPECT_NEAR(MaxXOf(wave->points), 2200, 2);
    EXPECT_NEAR(rest->points.front().x, 3900, 2);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    TPattern trimmed;
    CopyFrom(trimmed, doc.pattern);
    doc.UndoFrontScreen();
    EXPECT_TRUE(PatternsEqual(before, doc.pattern, {false, true}));
    doc.RedoFrontScreen();
    EXPECT_TRUE(PatternsEqual(trimmed, doc.pattern, {false, true}));
    ASSERT_EQ(doc.SaveXie(file, 0), 1);
    ASSERT_EQ(doc.OpenXie(file, 0), 1);
    part = LastInList(doc.pattern.first.next);
    ASSERT_NE(part, nullptr);
    const TPart& saved = *LastInList(trimmed.first.next);
    for (const TLine *a = part->innerLines, *b = saved.innerLines; a != nullptr && b != nullptr; a = a->next, b = b->next) {
      EXPECT_EQ(a->vertices, b->vertices);
      EXPECT_EQ(a->points, b->points);
    }
    doc.OnGrade();
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    Clear(trimmed);
    Clear(before);
  }
}

// 对折 with Ctrl turns the curve's direction: its seam line, extension and allowance stay
// where they were on the drawing.
TEST_F(KeptInnerTest, FoldWithCtrlReversesTheLineAndKeepsItsSeamAndExtension) {
  ASSERT_NO_FATAL_FAILURE(Curve());
  VariableAllowance(At(*curve, 3000), At(*curve, 1510), "6");
  ASSERT_EQ(Count(Where(part->seamAllows, [&](const TSeamAllow& a) { return a.line == curve; })), 1);
  TLine* plain = Trace(*part, {{1500, 4000}, {3000, 4200}, {4500, 4000}});
  ASSERT_NE(plain, nullptr);
  SeamWidth(At(*plain, 3000), "3");
  Extension(At(*plain, 4400), "2.5");
  const std::vector<TPointF> seam = plain->offset;
  const TPointF end = plain->points.back();
  std::vector<TPointF> allowance;
  for (const TSeamAllow* a = part->seamAllows; a != nullptr; a = a->next)
    if (a->line == curve) allowance = a->points;
  const int snapshots = Snapshots();
  Start(24);
  ClickAt(At(*curve, 3000), KeyStateCtrl);
  ClickAt(At(*plain, 3000), KeyStateCtrl);
  Run();
  EXPECT_EQ(Snapshots(), snapshots + 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  EXPECT_EQ(plain->points.front(), end);
  EXPECT_LT(Farthest(plain->offset, {seam}), 1.0f);
  EXPECT_LT(Farthest(seam, {plain->offset}), 1.0f);
  EXPECT_EQ(plain->flags & (kLineStartExt | kLineEndExt), kLineStartExt);
  EXPECT_EQ(plain->startExt, 250);
  EXPECT_EQ(curve->flags & (kLineStartExt | kLineEndExt), kLineStartExt);
  for (const TSeamAllow* a = part->seamAllows; a != nullptr; a = a->next) {
    if (a->line != curve) continue;
    EXPECT_LT(Farthest(a->points, {allowance}), 1.0f);
    EXPECT_LT(Farthest(allowance, {a->points}), 1.0f);
  }
  // The turned curve's allowance and holes run its new way at once, as a reopen shows them.
  auto onCurve = [this](const TLine* line) {
    std::vector<std::vector<TPointF>> out;
    for (const TSeamAllow* a = part->seamAllows; a != nullptr; a = a->next)
      if (a->line == line) out.push_back(a->points);
    for (const TPointRow* r = part->pointRows; r != nullptr; r = r->next)
      if (r->line == line) out.push_back(r->points);
    return out;
  };
  const std::vector<std::vector<TPointF>> turned = onCurve(curve);
  ASSERT_EQ(turned.size(), 2u);
  const TPointF middle = At(*curve, 3000);
  TTempProgramFolder folder;
  const std::string file = folder.File("turned.XIE");
  ASSERT_EQ(doc.SaveXie(file, 0), 1);
  ASSERT_EQ(doc.OpenXie(file, 0), 1);
  part = doc.pattern.first.next;
  ASSERT_NE(part, nullptr);
  const std::vector<std::vector<TPointF>> reopened = onCurve(LineThrough(part->innerLines, middle));
  ASSERT_EQ(reopened.size(), turned.size());
  for (std::size_t i = 0; i < turned.size(); ++i) {
    ASSERT_EQ(reopened[i].size(), turned[i].size()) << i;
    for (std::size_t k = 0; k < turned[i].size(); ++k) Near(reopened[i][k], turned[i][k], 0.01f);
  }
}

// 等距 with Shift offsets the line in place as Ctrl's copy runs: the corner node stays a
// corner, the course follows the copy's.
TEST_F(KeptInnerTest, OffsetInPlaceRunsWhereTheCopyRuns) {
  ASSERT_NO_FATAL_FAILURE(Dress());
  Dat().inputKind = 0;
  Start(1);
  ClickAt({1500, 3000});
  ClickAt({2500, 3300});
  ClickAt({3000, 3000}, KeyStateCtrl);  // a corner
  ClickAt({3500, 3300});
  ClickAt({4500, 3000});
  script.Click(W(), 'R', Px({4500, 3000}).x, Px({4500, 3000}).y);
  Run();
  TLine* line = LastInList(part->innerLines);
  ASSERT_EQ(line->vertices.size(), 5u);
  ASSERT_TRUE(line->vertices[2].IsCorner());
  Dat().equalDistance = 400;
  Start(26);
  ClickAt(At(*line, 2000), KeyStateCtrl);
  Run();
  TLine* copy = LastInList(part->innerLines);
  ASSERT_NE(copy, line);
  const int snapshots = Snapshots();
  ClickAt(At(*line, 2000), KeyStateShift);
  Run();
  EXPECT_EQ(Snapshots(), snapshots + 1);
  ASSERT_EQ(line->vertices.size(), copy->vertices.size());
  EXPECT_TRUE(line->vertices[2].IsCorner());
  EXPECT_LT(Farthest(line->points, {copy->points}), 1.0f);
  EXPECT_LT(Farthest(copy->points, {line->points}), 1.0f);
}

// 取代 by a line of fixed length: the top edge takes its course and stays the edge it was:
// its output mode, style, colour, seam width and extension.
TEST_F(KeptRecordsTest, ReplaceByAFixedLineKeepsTheEdgesOwnAttributes) {
  ASSERT_NO_FATAL_FAILURE(Dress());
  TLine* fixed = Trace(*part, {{1500, 4000}, {3000, 4400}, {4500, 4000}});
  ASSERT_NE(fixed, nullptr);
  Start(30);
  Answer([](TDialog& d) { d.UserClick(kPlAtr1Fixed); });
  ClickAt(At(*fixed, 3000), KeyStateShift);
  Run();
  ASSERT_NE(fixed->flags & kLineFixedLength, 0u);
  const std::vector<TPointF> shape = Controls(*fixed);
  const uint32_t flags = top->flags;
  const uint32_t colour = top->colour;
  ASSERT_NE(flags & kLineEndExt, 0u);
  ASSERT_NE(fixed->flags & kLineOutputMask, flags & kLineOutputMask);
  const int snapshots = Snapshots();
  Start(165);
  ClickAt(At(*fixed, 3000));
  ClickAt({3000, 5000});
  Run();
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  ASSERT_EQ(LineThrough(part->innerLines, {3000, 4400}), nullptr) << "the fixed line moved into the edge";
  // Its course: the fixed line's points, run the edge's way, of its curve type and length.
  const std::vector<TPointF> now = Controls(*top);
  ASSERT_EQ(now.size(), shape.size());
  EXPECT_EQ(now.front(), shape.back());
  EXPECT_EQ(top->flags, (flags & ~kLineCurveMask) | (2u << kLineCurveShift) | kLineFixedLength);
  EXPECT_EQ(top->colour, colour);
  EXPECT_EQ(top->offsetDist, topWidth);
  EXPECT_EQ(top->endExt, 200);
  EXPECT_FALSE(top->offset.empty());
}

// ---------------------------------------------------------------------------------------
// A selection moved or copied into another part

class KeptAcrossPartsTest : public KeptRecordsTest {
 protected:
  // A curve in the square with colour entry 3, a 3 -> 6 mm variable allowance, a 2 mm
  // extension at its end and five points in a row, selected with Ctrl; a second part drawn
  // with the rectangle tool to its right; then the curve carried 450 pixels right into it
  // by the tool (move or copy).
  void CarryIntoOtherPart(int tool) {
    ASSERT_NO_FATAL_FAILURE(Dress());
    curve = Trace(*part, {{1500, 3000}, {2000, 3200}, {2500, 3000}});
    ASSERT_NE(curve, nullptr);
    Colour(At(*curve, 2000));
    Extension(At(*curve, 2450), "2");
    SeamWidth(At(*curve, 2000), "3");
    VariableAllowance(At(*curve, 2000), At(*curve, 1510), "6");
    PointRow(At(*curve, 2000), "5");
    Start(9);
    ClickAt({5500, 1500});
    ClickAt({7500, 4500});
    Run();
    other = LastInList(doc.pattern.first.next);
    ASSERT_NE(other, part);
    before = Records(*part, curve);
    ASSERT_EQ(before.allowances.size(), 1u);
    ASSERT_EQ(before.rows.size(), 1u);
    ASSERT_EQ(before.rows[0].size(), 5u);
    Start(tool);
    const TPointI at = Px(At(*curve, 2000));
    script.Click(W(), 'L', at.x, at.y, KeyStateCtrl);
    Run();
    ASSERT_NE(curve->flags & kFlagSelected, 0u);
    snapshots = Snapshots();
    script.Click(W(), 'L', at.x, at.y).Move(W(), at.x + 200, at.y).Move(W(), at.x + 450, at.y);
    script.Click(W(), 'L', at.x + 450, at.y);
    Run();
    ASSERT_EQ(Snapshots(), snapshots + 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
  struct TRecords {
    std::vector<std::vector<TPointF>> allowances;
    std::vector<std::vector<TPointF>> rows;
  };
  static TRecords Records(const TPart& in, const TLine* line) {
    TRecords r;
    for (const TSeamAllow* a = in.seamAllows; a != nullptr; a = a->next)
      if (a->line == line) r.allowances.push_back(a->points);
    for (const TPointRow* row = in.pointRows; row != nullptr; row = row->next)
      if (row->line == line) r.rows.push_back(row->points);
    return r;
  }
  // The carried line in the other part has the curve's attributes and, 4500 to the right,
  // its allowance and its holes.
  void ExpectCarried(const TLine& line) {
    EXPECT_EQ(line.colour, Dat().LineColour(kColourIndex));
    EXPECT_EQ(line.endExt, 200);
    const TRecords now = Records(*other, &line);
    ASSERT_EQ(now.allowances.size(), 1u);
    ASSERT_EQ(now.rows.size(), 1u);
    auto shifted = [](std::vector<TPointF> points) {
      for (TPointF& p : points) p.x += 4500;
      return points;
    };
    EXPECT_LT(Farthest(now.allowances[0], {shifted(before.allowances[0])}), 1.0f);
    EXPECT_LT(Farthest(shifted(before.allowances[0]), now.allowances), 1.0f);
    ASSERT_EQ(now.rows[0].size(), 5u);
    const std::vector<TPointF> holes = shifted(before.rows[0]);
    for (std::size_t i = 0; i < holes.size(); ++i) Near(now.rows[0][i], holes[i], 1.0f);
  }

  TLine* curve = nullptr;
  TPart* other = nullptr;
  TRecords before;
  int snapshots = 0;
};

TEST_F(KeptAcrossPartsTest, AMovedLineTakesItsAllowanceAndPointRowIntoThePart) {
  ASSERT_NO_FATAL_FAILURE(CarryIntoOtherPart(20));
  ASSERT_EQ(other->innerLines, curve);
  ExpectCarried(*curve);
  EXPECT_EQ(part->pointRows->line, bottom);
  EXPECT_EQ(Count(part->pointRows), 1);
  EXPECT_EQ(Count(part->seamAllows), 1);
  // One undo step puts the line and its records back.
  doc.UndoFrontScreen();
  const TPart* square = doc.pattern.first.next;
  EXPECT_EQ(Count(square->seamAllows), 2);
  EXPECT_EQ(Count(square->pointRows), 2);
  EXPECT_EQ(square->next->innerLines, nullptr);
}

TEST_F(KeptAcrossPartsTest, ACopiedLineTakesCopiesOfItsAllowanceAndPointRow) {
  ASSERT_NO_FATAL_FAILURE(CarryIntoOtherPart(22));
  ASSERT_NE(other->innerLines, nullptr);
  ExpectCarried(*other->innerLines);
  // The original keeps its own.
  const TRecords kept = Records(*part, curve);
  ASSERT_EQ(kept.allowances.size(), 1u);
  EXPECT_EQ(kept.allowances[0], before.allowances[0]);
  EXPECT_EQ(kept.rows, before.rows);
}

// ---------------------------------------------------------------------------------------
// 复制 in a row

// A curve with a 3 -> 6 mm variable allowance and five points in a row, and a straight line
// across it bounding a mark on the curve, selected with Ctrl and copied twice in a row along
// the top edge (2 mm apart): every copy of the curve takes the allowance, the holes and the
// mark, moved with it, the mark bounded by the straight line's copy beside it; the
// originals keep their own.
TEST_F(KeptRecordsTest, ACopyInARowGivesEveryCopyWhatStandsOnItsLine) {
  TWindowClass spinner;
  spinner.name = kSpinnerClass;
  RegisterWindowClass(spinner);
  part = TraceSquare();
  ASSERT_NE(part, nullptr);
  TLine* curve = Trace(*part, {{1500, 3000}, {2000, 3200}, {2500, 3000}});
  TLine* across = Trace(*part, {{2200, 2500}, {2200, 3800}});
  ASSERT_NE(curve, nullptr);
  ASSERT_NE(across, nullptr);
  SeamWidth(At(*curve, 2000), "3");
  VariableAllowance(At(*curve, 2000), At(*curve, 1510), "6");
  PointRow(At(*curve, 2000), "5");
  Mark(At(*curve, 2000), {2200, 2600});
  ASSERT_EQ(Count(part->seamAllows), 1);
  ASSERT_EQ(Count(part->pointRows), 1);
  ASSERT_EQ(Count(part->marks), 1);
  ASSERT_EQ(part->marks->second.Line(), across);
  ASSERT_EQ(part->marks->points.size(), 3u);
  const std::vector<TPointF> allowance = part->seamAllows->points;
  const std::vector<TPointF> holes = part->pointRows->points;
  const std::vector<TPointF> tick = part->marks->points;

  Start(22);
  for (TPointF on : {At(*curve, 1800), TPointF{2200, 3600}}) {
    const TPointI at = Px(on);
    script.Click(W(), 'L', at.x, at.y, KeyStateCtrl);
  }
  Run();
  ASSERT_NE(curve->flags & kFlagSelected, 0u);
  ASSERT_NE(across->flags & kFlagSelected, 0u);
  const int snapshots = Snapshots();
  Answer([](TDialog& d) {
    d.UserSetText(kEliPrmSpacing, "2");
    static_cast<CIntCtrl*>(WindowObject(d.ItemWindow(kEliPrmRepeat)))->Step(1);
  });
  ClickAt({4500, 5000});
  Run();
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  ASSERT_EQ(Count(part->innerLines), 6);
  EXPECT_EQ(Count(part->seamAllows), 3);
  EXPECT_EQ(Count(part->pointRows), 3);
  EXPECT_EQ(Count(part->marks), 3);
  // The selection is 10 mm wide: the copies stand 12 and 24 mm to the right.
  for (float dx : {1200.0f, 2400.0f}) {
    SCOPED_TRACE(dx);
    auto shifted = [dx](std::vector<TPointF> points) {
      for (TPointF& p : points) p.x += dx;
      return points;
    };
    TLine* copy = LineThrough(part->innerLines, {At(*curve, 2000).x + dx, At(*curve, 2000).y});
    TLine* acrossCopy = LineThrough(part->innerLines, {2200 + dx, 3000});
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(acrossCopy, nullptr);
    ASSERT_NE(copy, curve);
    const std::vector<TSeamAllow*> allowances = Where(part->seamAllows, [copy](const TSeamAllow& a) { return a.line == copy; });
    ASSERT_EQ(Count(allowances), 1);
    EXPECT_LT(Farthest(allowances[0]->points, {shifted(allowance)}), 1.0f);
    EXPECT_LT(Farthest(shifted(allowance), {allowances[0]->points}), 1.0f);
    const std::vector<TPointRow*> rows = Where(part->pointRows, [copy](const TPointRow& r) { return r.line == copy; });
    ASSERT_EQ(Count(rows), 1);
    ASSERT_EQ(rows[0]->points.size(), holes.size());
    for (std::size_t i = 0; i < holes.size(); ++i) Near(rows[0]->points[i], shifted(holes)[i], 1.0f);
    const std::vector<TMark*> marks = Where(part->marks, [copy](const TMark& m) { return m.first.Line() == copy; });
    ASSERT_EQ(Count(marks), 1);
    EXPECT_EQ(marks[0]->second.Line(), acrossCopy);
    ASSERT_EQ(marks[0]->points.size(), tick.size());
    for (std::size_t i = 0; i < tick.size(); ++i) Near(marks[0]->points[i], shifted(tick)[i], 1.0f);
  }
  EXPECT_EQ(part->marks->first.Line(), curve);
  EXPECT_EQ(part->marks->points, tick);
  EXPECT_EQ(part->seamAllows->points, allowance);
}

// ---------------------------------------------------------------------------------------
// 对折 with Alt: the outline folded out about its left edge

TEST_F(KeptRecordsTest, FoldAboutAnEdgeGivesTheMirroredHalfTheEdgesRecords) {
  ASSERT_NO_FATAL_FAILURE(Dress());
  const std::vector<TPointF> allowance = part->seamAllows->points;
  const std::vector<TPointF> holes = Holes();
  const std::vector<TPointF> topSeam = top->offset;
  const int snapshots = Snapshots();
  Start(24);
  ClickAt({1000, 3000}, KeyStateAlt);
  Run();
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  ASSERT_EQ(Count(part->outlineLines), 6);
  auto mirrored = [](std::vector<TPointF> points) {
    for (TPointF& p : points) p.x = 2000 - p.x;
    return points;
  };
  // The copy of the bottom edge runs from x -3000 back to 1000 along its mirror image.
  TLine* copy = LineThrough(part->outlineLines, {-1000, At(*bottom, 3000).y});
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, bottom);
  EXPECT_NEAR(copy->vertices.front().x, -3000, 0.5f);
  EXPECT_EQ(copy->colour, bottom->colour);
  EXPECT_EQ(copy->startExt, 300);
  EXPECT_EQ(copy->endExt, 200);
  EXPECT_EQ(copy->flags & (kLineStartExt | kLineEndExt), kLineStartExt | kLineEndExt);
  const std::vector<std::vector<TPointF>> onCopy = AllowancesOn({copy});
  ASSERT_EQ(onCopy.size(), 1u);
  EXPECT_LT(Farthest(onCopy[0], {mirrored(allowance)}), 3.0f);
  EXPECT_LT(Farthest(mirrored(allowance), onCopy), 3.0f);
  // The bottom edge's first hole lies on the fold line: the bottom edge's row punches it,
  // the copy's row has the mirror images of the others.
  ASSERT_NEAR(holes.front().x, 1000, 0.01f);
  std::vector<TPointF> copyHoles;
  for (const TPointRow* r = part->pointRows; r != nullptr; r = r->next)
    if (r->line == copy) copyHoles = r->points;
  ASSERT_EQ(copyHoles.size(), holes.size() - 1);
  const std::vector<TPointF> others(holes.begin() + 1, holes.end());
  for (TPointF h : mirrored(others)) EXPECT_LT(Farthest(std::span<const TPointF>(&h, 1), {copyHoles}), 2.0f);
  EXPECT_EQ(Holes().size(), 2 * holes.size() - 1);
  // So it stays after a save and reopen.
  TTempProgramFolder folder;
  const std::string file = folder.File("folded.XIE");
  ASSERT_EQ(doc.SaveXie(file, 0), 1);
  ASSERT_EQ(doc.OpenXie(file, 0), 1);
  part = doc.pattern.first.next;
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(Holes().size(), 2 * holes.size() - 1);
  // The top edge's copy keeps its seam, mirrored, on the outside.
  TLine* topCopy = LineThrough(part->outlineLines, {-1000, 5000});
  ASSERT_NE(topCopy, nullptr);
  EXPECT_EQ(topCopy->offsetDist, topWidth);
  EXPECT_LT(Farthest(topCopy->offset, {mirrored(topSeam)}), 3.0f);
}

// ---------------------------------------------------------------------------------------
// 拆分

// A line traced across the square from a node of its outline (a point the outline was traced
// through, or a corner) splits the part: the crossing at the node counts once, so the line
// crosses twice and the two parts' areas make the square's, in one undo step, without a tone.
TEST_F(KeptRecordsTest, ASplitLineFromANodeOfTheOutlineSplitsThePart) {
  struct Row {
    const char* name;
    TPointF a, b;
    int kind;  // traced with the curve (0) or the straight (1) input
  } rows[] = {
      {"bottom node to the right edge", {2000, 950}, {5000, 3000}, 0},
      {"left edge to the top right corner", {1000, 3000}, {5000, 5000}, 0},
      {"top node to the left edge", {2000, 5000}, {1000, 3000}, 1},
      {"left edge to the bottom right corner", {1000, 3000}, {5000, 1000}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(FreshSquare());
    const float area = std::fabs(PolygonAreaScan(part->outline));
    Dat().inputKind = r.kind;
    Start(1);
    ClickAt(r.a);
    ClickAt(r.b);
    script.Click(W(), 'R', Px(r.b).x, Px(r.b).y);
    Run();
    ASSERT_EQ(Count(part->innerLines), 1);
    const int snapshots = Snapshots();
    Start(113);
    ClickAt(MidPoint(r.a, r.b), KeyStateCtrl);
    Run();
    EXPECT_EQ(Tones(80), 0);
    ASSERT_EQ(Count(doc.pattern.first.next), 2);
    const TPart& other = *doc.pattern.first.next->next;
    EXPECT_NEAR(std::fabs(PolygonAreaScan(part->outline)) + std::fabs(PolygonAreaScan(other.outline)), area, area * 1e-4f);
    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

// ---------------------------------------------------------------------------------------
// 截角

// At each corner of the graded square a traced line cuts the corner off: the part that
// remains is the part itself, with its base point and grading, and the bottom edge's
// allowance stays over what is left of it.
TEST_F(KeptRecordsTest, CornerCutKeepsThePartItsBasePointAndTheAllowanceLeft) {
  struct Row {
    const char* name;
    TPointF a, b;      // the cut line
    TPointF outline;   // the click on the outline line at the corner
  } rows[] = {
      {"bottom left", {1600, 1250}, {1250, 1600}, {1200, 0}},
      {"bottom right", {4400, 1250}, {4750, 1600}, {4800, 0}},
      {"top right", {4400, 4750}, {4750, 4400}, {5000, 4800}},
      {"top left", {1600, 4750}, {1250, 4400}, {1600, 5000}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Clear(doc.pattern);
    doc.RestartUndoRing();
    ASSERT_NO_FATAL_FAILURE(Dress());
    doc.OnGrade();
    ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
    TBasePoint* base = part->basePoints;
    ASSERT_NE(base, nullptr);
    base->lengthStep = 150;
    base->widthStep = 60;
    base->mode = 1;
    const std::vector<TPointF> allowance = part->seamAllows->points;
    TLine* cut = Trace(*part, {r.a, r.b});
    ASSERT_NE(cut, nullptr);
    const int parts = Count(&doc.pattern.first);
    const int snapshots = Snapshots();
    Start(105);
    ClickAt(MidPoint(r.a, r.b));
    const TPointF on = r.outline.y == 0 ? At(*bottom, r.outline.x) : r.outline;
    ClickAt(on);
    Run();
    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    ASSERT_EQ(Count(&doc.pattern.first), parts);
    ASSERT_EQ(LastInList(doc.pattern.first.next), part) << "the part itself remains";
    EXPECT_EQ(part->basePoints, base);
    EXPECT_EQ(base->lengthStep, 150);
    EXPECT_EQ(base->widthStep, 60);
    EXPECT_EQ(base->mode, 1u);
    EXPECT_EQ(Count(part->outlineLines), 5);
    // The allowance over the part of the bottom edge that is left.
    ASSERT_EQ(Count(part->seamAllows), 1);
    const TSeamAllow& left = *part->seamAllows;
    EXPECT_LT(Farthest(left.points, {allowance}), 3.0f);
    const float lost = PolylineLength(allowance) - PolylineLength(left.points);
    if (r.outline.y == 0) EXPECT_GT(lost, 300);
    else EXPECT_NEAR(lost, 0, 3);
    // It grades as before.
    doc.OnGrade();
    EXPECT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

// A traced line that runs out past the edges at the bottom left corner cuts the corner off
// along its stretch inside: that stretch becomes the new edge, and nothing of the line is
// left outside the outline; one undo step gives the corner and the line back.
TEST_F(KeptRecordsTest, CornerCutLeavesNothingOfThePickedLineOutside) {
  struct Row {
    const char* name;
    TPointF a, b;  // the traced line
    float t;       // where along it the click picks it, inside the square
  } rows[] = {
      {"out past the left edge", {1600, 1250}, {700, 2100}, 0.3f},
      {"out past the bottom edge", {1800, 700}, {1250, 1600}, 0.7f},
      {"out past both edges", {1800, 600}, {600, 1800}, 0.5f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(FreshSquare());
    ASSERT_NE(Trace(*part, {r.a, r.b}), nullptr);
    const TPointF click{r.a.x + r.t * (r.b.x - r.a.x), r.a.y + r.t * (r.b.y - r.a.y)};
    const int snapshots = Snapshots();
    Start(105);
    ClickAt(click);
    ClickAt(At(*bottom, 1200));
    Run();
    EXPECT_EQ(Tones(80) + Tones(500), 0);
    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    ASSERT_EQ(Count(part->outlineLines), 5);
    EXPECT_NE(LineThrough(part->outlineLines, click), nullptr) << "the line's stretch is the new edge";
    EXPECT_EQ(part->innerLines, nullptr);
    doc.UndoFrontScreen();
    part = doc.pattern.first.next;
    EXPECT_EQ(Count(part->outlineLines), 4);
    EXPECT_EQ(Count(part->innerLines), 1);
  }
}

// 截角 on a chamfer rounds the corner with an arc that carries the edges' seam width, so the
// seam line goes round the corner without a gap.
TEST_F(KeptRecordsTest, CornerCutOnAChamferGivesTheArcTheSeamWidth) {
  ASSERT_NO_FATAL_FAILURE(Dress());
  TLine* right = LineThrough(part->outlineLines, {5000, 3000});
  Start(122);
  ClickAt({5000, 4800}, KeyStateCtrl);
  Run();
  ASSERT_EQ(Count(part->chamfers), 1);
  Start(105);
  ClickAt(part->chamfers->points[part->chamfers->points.size() / 2]);
  Run();
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  ASSERT_EQ(Count(part->outlineLines), 5);
  TLine* arc = right->next;
  ASSERT_NE(arc, top);
  EXPECT_EQ(arc->next, top);
  EXPECT_EQ(arc->offsetDist, right->offsetDist);
  EXPECT_EQ(arc->OutputMode(), right->OutputMode());
  ASSERT_FALSE(arc->offset.empty());
  // The arc's seam line runs at the seam width from it, from where the right edge's ends to
  // where the top edge's starts.
  for (TPointF p : arc->offset) EXPECT_NEAR(Off(p, arc->points), std::fabs(arc->offsetDist), 2.0f);
  const float joint = std::fabs(arc->offsetDist) / 3;
  EXPECT_LT(Distance(arc->offset.front(), right->offset.back()), joint);
  EXPECT_LT(Distance(arc->offset.back(), top->offset.front()), joint);
}

// ---------------------------------------------------------------------------------------
// 固定省 and 加裥

class KeptDartTest : public KeptRecordsTest {
 protected:
  void SetUp() override {
    KeptRecordsTest::SetUp();
    RegisterCanvasClass(kDartControlClass);
    Dat().pleatCount = 1;
    Dat().pleatDirection = 0;
    Dat().pleatState = 1;
  }
  void AnswerDart(const char* widthMm) {
    host.OnNextDialog([=](TDialog& d) {
      d.UserSetText(kShengWidth, widthMm);
      d.UserClick(kIdOk);
    });
  }
};

// A 5 mm dart at x 3000 on the bottom edge: the two halves take the new course and everything on
// them follows it: the holes, the allowance (its ends at the halves' ends), the slot and the
// mark lie on the new course. A dart on the top edge gives its legs the edge's colour and
// output mode, and no seam width: no seam line runs inside the dart.
TEST_F(KeptDartTest, ADartRebuildsWhatStandsOnTheCutLineAndItsLegsCarryTheEdge) {
  ASSERT_NO_FATAL_FAILURE(Dress());
  Start(142);
  const TPointI s0 = Px(At(*bottom, 3500)), s1 = Px(At(*bottom, 4500));
  script.Click(W(), 'L', s0.x, s0.y).Move(W(), s1.x, s1.y - 3).Click(W(), 'L', s1.x, s1.y - 3);
  Run();
  ASSERT_EQ(Count(part->slots), 1);
  Dat().inputKind = 1;
  TLine* centre = Trace(*part, {{3000, 3000}, {3000, 800}});
  ASSERT_NE(centre, nullptr);
  const int snapshots = Snapshots();
  Start(195);
  ClickAt(At(*bottom, 2000));
  AnswerDart("5");
  ClickAt({3000, 2000});
  Run();
  EXPECT_EQ(Snapshots(), snapshots + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  ASSERT_EQ(Count(part->outlineLines), 7);
  TLine* second = bottom->next->next->next;
  std::vector<TPointF> course = bottom->points;
  course.insert(course.end(), second->points.begin(), second->points.end());
  // The holes lie on the new course, the last at the edge's end.
  const std::vector<TPointF> holes = Holes();
  ASSERT_EQ(holes.size(), 5u);
  for (TPointF h : holes) EXPECT_LT(Off(h, course), 1.0f);
  Near(holes.back(), {5000, 1000}, 1.0f);
  // The allowance ends where the halves end, at its width from them.
  for (const TSeamAllow* a = part->seamAllows; a != nullptr; a = a->next) {
    ASSERT_TRUE(a->line == bottom || a->line == second);
    const float w0 = std::fabs(a->widths.front()), w1 = std::fabs(a->widths.back());
    EXPECT_NEAR(Distance(a->points.front(), a->line->points.front()), w0, 5);
    EXPECT_NEAR(Distance(a->points.back(), a->line->points.back()), w1, 5);
  }
  const TSlot& slot = *part->slots;
  EXPECT_EQ(slot.source.record, second);
  for (TPointF p : slot.points) EXPECT_LT(Off(p, second->points), std::fabs(slot.depth) + std::fabs(slot.offset) + 2);
  const TMark& mark = *part->marks;
  ASSERT_EQ(mark.points.size(), 3u);
  EXPECT_LT(Off(MidPoint(mark.points[0], mark.points[2]), bottom->points), 1.0f);

  // On the top edge: the legs carry its colour and mode.
  TLine* topCentre = Trace(*part, {{2000, 3500}, {2000, 5200}});
  ASSERT_NE(topCentre, nullptr);
  Start(195);
  ClickAt({3000, 5000});
  AnswerDart("10");
  ClickAt({2000, 4000});
  Run();
  ASSERT_EQ(Count(part->outlineLines), 10);
  TLine* leg1 = top->next;
  TLine* leg2 = leg1->next;
  for (TLine* leg : {leg1, leg2}) {
    EXPECT_EQ(leg->colour, top->colour);
    EXPECT_EQ(leg->offsetDist, 0);
    EXPECT_EQ(leg->OutputMode(), top->OutputMode());
    EXPECT_EQ(leg->startExt + leg->endExt, 0);
  }
  // The 10 mm dart 15 mm deep: its legs' seam lines, 4 mm off, would cross 12 mm from the apex.
  const std::vector<TPointF> dart = {leg1->points.front(), leg1->points.back(), leg2->points.back(),
                                     leg1->points.front()};
  Near(dart[1], {2000, 3500}, 1.0f);
  EXPECT_NE(top->offsetDist, 0);
  for (const TLine* l = part->outlineLines; l != nullptr; l = l->next)
    for (TPointF p : l->offset) EXPECT_EQ(WindingNumber(dart, p), 0) << p.x << ", " << p.y;
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// A pleat along a traced fold line across the square: the strips' edges carry the edge they
// were taken from: the bottom edge's colour, the top edge's colour and seam width.
TEST_F(KeptDartTest, APleatsPiecesCarryTheirEdges) {
  ASSERT_NO_FATAL_FAILURE(Dress());
  Dat().inputKind = 1;
  TLine* fold = Trace(*part, {{3500, 4700}, {3500, 1300}});
  ASSERT_NE(fold, nullptr);
  const std::vector<TLine*> before = Where(part->outlineLines, [](const TLine&) { return true; });
  Dat().pleatUpper = Dat().pleatLower = 300;
  Start(193);
  ClickAt({3500, 3000}, KeyStateCtrl);
  Run();
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  int made = 0;
  for (TLine* l = part->outlineLines; l != nullptr; l = l->next) {
    if (std::find(before.begin(), before.end(), l) != before.end()) continue;
    if (l->vertices.front().y > 2000 && l->vertices.front().y < 4000) continue;  // the halves' joints
    ++made;
    const bool high = l->vertices.front().y > 3000;
    SCOPED_TRACE(high ? "from the top edge" : "from the bottom edge");
    EXPECT_EQ(l->colour, Dat().LineColour(kColourIndex));
    EXPECT_EQ(l->offsetDist, high ? topWidth : 0.0f);
    EXPECT_EQ(l->OutputMode(), kOutFullCut);
  }
  EXPECT_GE(made, 4);
}

// ---------------------------------------------------------------------------------------
// 分板 and 叠板

// A board traced over the dressed square's bottom right corner, from (4500, 500) to
// (6000, 2000), straight, its right edge with a 6 mm seam width. 分板 cuts it out of the
// square (6 outline lines), 叠板 unites the two (8): the top and left edges, which the board
// does not reach, keep their seam width, colour and extension; the bottom edge keeps its
// colour, its start extension, the allowance and the holes over the 35 mm that remain; the
// right edge's piece keeps its seam width; with 叠板 the board's right edge keeps its own.
// Every seam line stays on the outside.
TEST_F(KeptRecordsTest, BoardsKeepWhatTheEdgesCarriedOnTheirRemainingPieces) {
  for (int tool : {132, 164}) {
    SCOPED_TRACE(tool);
    Clear(doc.pattern);
    doc.RestartUndoRing();
    ASSERT_NO_FATAL_FAILURE(Dress());
    PatternBuilder b(doc.pattern);
    b.Part(0).BasePoint({4500, 500}).Line({{4500, 500}, {6000, 500}}).Line({{6000, 500}, {6000, 2000}});
    b.Line({{6000, 2000}, {4500, 2000}}).Line({{4500, 2000}, {4500, 500}}).Closed();
    TPart* board = &b.CurrentPart();
    for (TLine* l = board->outlineLines; l; l = l->next) {
      l->SetCurveType(4);
      Regenerate(*l);
    }
    UpdateOutline(*board);
    SeamWidth({6000, 1200}, "6");
    const float boardWidth = LineThrough(board->outlineLines, {6000, 1200})->offsetDist;
    ASSERT_NE(boardWidth, 0);
    const std::vector<TPointF> allowance = part->seamAllows->points;
    const std::vector<TPointF> holes = Holes();
    TLine* left = LineThrough(part->outlineLines, {1000, 3000});
    const float rightWidth = LineThrough(part->outlineLines, {5000, 3000})->offsetDist;
    const std::vector<TVertex> leftNodes = left->vertices;
    const TPointF lowAt = At(*bottom, 3000);
    const int snapshots = Snapshots();

    Start(tool);
    ClickAt({3000, 5000});
    ClickAt({6000, 1200});
    if (tool == 164) script.Click(W(), 'R', Px({3000, 3000}).x, Px({3000, 3000}).y);
    Run();
    ASSERT_EQ(Snapshots(), snapshots + 1);
    ASSERT_EQ(doc.pattern.first.next, part);
    ASSERT_EQ(part->next, nullptr);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    ASSERT_EQ(Count(part->outlineLines), tool == 132 ? 6 : 8);

    // Untouched: the top and left edges.
    TLine* newTop = LineThrough(part->outlineLines, {3000, 5000});
    TLine* newLeft = LineThrough(part->outlineLines, {1000, 3000});
    ASSERT_NE(newTop, nullptr);
    ASSERT_NE(newLeft, nullptr);
    EXPECT_EQ(newTop->offsetDist, topWidth);
    EXPECT_EQ(newTop->colour, Dat().LineColour(kColourIndex));
    EXPECT_EQ(newTop->vertices.size(), 5u);
    // The top edge's extension stays at its left end, whichever way the line now runs.
    const bool topForward = newTop->vertices.front().x > newTop->vertices.back().x;
    EXPECT_EQ(topForward ? newTop->endExt : newTop->startExt, 200);
    EXPECT_EQ(newTop->flags & (kLineStartExt | kLineEndExt), topForward ? kLineEndExt : kLineStartExt);
    EXPECT_NE(newLeft->offsetDist, 0);
    EXPECT_EQ(newLeft->vertices.size(), leftNodes.size());

    // Cut: the bottom edge up to x 4500 and the right edge above y 2000.
    TLine* low = LineThrough(part->outlineLines, lowAt);
    TLine* right = LineThrough(part->outlineLines, {5000, 3000});
    ASSERT_NE(low, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(std::fabs(right->offsetDist), std::fabs(rightWidth));
    EXPECT_LT(MaxXOf(low->points), 4510);
    EXPECT_EQ(low->colour, Dat().LineColour(kColourIndex));
    const bool lowForward = low->vertices.front().x < low->vertices.back().x;
    EXPECT_EQ(lowForward ? low->startExt : low->endExt, 200);
    EXPECT_EQ(lowForward ? low->endExt : low->startExt, 0);
    ASSERT_EQ(Count(part->seamAllows), 1);
    EXPECT_EQ(part->seamAllows->line, low);
    EXPECT_LT(Farthest(part->seamAllows->points, {allowance}), kCourse);
    std::vector<TPointF> kept;
    for (TPointF h : holes)
      if (h.x < 4500) kept.push_back(h);
    // The cut piece is the course's points simplified, so the holes follow it within kCourse.
    const std::vector<TPointF> now = Holes();
    ASSERT_EQ(now.size(), kept.size());
    for (std::size_t i = 0; i < now.size(); ++i) Near(now[i], kept[i], kCourse);
    ASSERT_EQ(Count(part->marks), 1);
    EXPECT_TRUE(part->marks->first.record == low || part->marks->second.record == low);
    if (tool == 164) {
      TLine* boardRight = LineThrough(part->outlineLines, {6000, 1200});
      ASSERT_NE(boardRight, nullptr);
      EXPECT_EQ(std::fabs(boardRight->offsetDist), std::fabs(boardWidth));
    }
    // Every seam line runs outside the outline.
    for (const TLine* l = part->outlineLines; l != nullptr; l = l->next) {
      if (l->offsetDist == 0 || l->offset.size() < 2) continue;
      int index = 0;
      EXPECT_EQ(WindingNumber(part->outline, MidLengthPoint(l->offset, index)), 0);
    }
  }
}

// ---------------------------------------------------------------------------------------
// 提取 to a new part, 取线

// The line of the list whose course, moved by lift, runs within 1 of the old course through p.
static TLine* LiftedThrough(TLine* list, TPointF p, float lift) {
  for (TLine* l = list; l != nullptr; l = l->next) {
    std::vector<TPointF> back = l->points;
    for (TPointF& q : back) q.y -= lift;
    TPointF foot = p;
    NearestOnPolyline(foot, back);
    if (!back.empty() && Distance(foot, p) < 1.0f) return l;
  }
  return nullptr;
}

// The four edges clicked and a right click: the new part's edges run where the dressed
// square's ran (the bent bottom edge a curve through the same control points), each with
// its colour, seam width on the outside and the extensions at its own ends; the traced line
// copied inside keeps its curve type and colour. The allowance and the holes come with the
// bottom edge.
TEST_F(KeptRecordsTest, ExtractionToAPartKeepsTheCoursesAndAttributesOfTheEdges) {
  ASSERT_NO_FATAL_FAILURE(Dress());
  Colour({2500, 1500});
  // New lines of the settings are straight B-splines: the edges must not take that.
  Dat().traceCurveType = 0;
  Dat().extractionMode = 1;
  Dat().extractionInner = 1;
  const int parts = Count(&doc.pattern.first);
  Start(112);
  for (TPointF p : {At(*bottom, 3500), TPointF{5000, 3000}, TPointF{3500, 5000}, TPointF{1000, 3000}}) Press(p);
  script.Click(W(), 'R', Px({3000, 3000}).x, Px({3000, 3000}).y);
  Run();
  ASSERT_EQ(Count(&doc.pattern.first), parts + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  TPart* made = LastInList(doc.pattern.first.next);
  ASSERT_EQ(Count(made->outlineLines), 4);
  TBoxF box, source;
  ASSERT_TRUE(ListBox(made->outlineLines, box));
  ASSERT_TRUE(ListBox(part->outlineLines, source));
  const float lift = box.y0 - source.y0;
  TLine* low = LiftedThrough(made->outlineLines, At(*bottom, 3000), lift);
  ASSERT_NE(low, nullptr);
  std::vector<TPointF> back = low->points;
  for (TPointF& q : back) q.y -= lift;
  EXPECT_LT(Farthest(back, {course}), 5.0f);
  EXPECT_LT(Farthest(course, {back}), 5.0f);
  EXPECT_EQ(low->CurveType(), 2u);
  EXPECT_EQ(low->colour, Dat().LineColour(kColourIndex));
  const bool lowForward = low->vertices.front().x < low->vertices.back().x;
  EXPECT_EQ(lowForward ? low->startExt : low->endExt, 200);
  EXPECT_EQ(lowForward ? low->endExt : low->startExt, 300);
  EXPECT_EQ(low->flags & (kLineStartExt | kLineEndExt), kLineStartExt | kLineEndExt);
  TLine* high = LiftedThrough(made->outlineLines, {3000, 5000}, lift);
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(std::fabs(high->offsetDist), std::fabs(topWidth));
  EXPECT_EQ(high->colour, Dat().LineColour(kColourIndex));
  const bool highForward = high->vertices.front().x > high->vertices.back().x;
  EXPECT_EQ(highForward ? high->endExt : high->startExt, 200);
  EXPECT_EQ(highForward ? high->startExt : high->endExt, 0);
  for (const TLine* l = made->outlineLines; l != nullptr; l = l->next) {
    EXPECT_EQ(l->OutputMode(), kOutFullCut);
    if (l == low) continue;
    EXPECT_NE(l->offsetDist, 0);
    ASSERT_GE(l->offset.size(), 2u);
    int index = 0;
    EXPECT_EQ(WindingNumber(made->outline, MidLengthPoint(l->offset, index)), 0);
  }
  ASSERT_EQ(Count(made->innerLines), 1);
  EXPECT_EQ(made->innerLines->CurveType(), crossing->CurveType());
  EXPECT_EQ(made->innerLines->colour, Dat().LineColour(kColourIndex));
  // The bottom edge's allowance and holes come along, where they were on the source; the
  // source keeps its own.
  ASSERT_EQ(Count(made->seamAllows), 1);
  EXPECT_EQ(made->seamAllows->line, low);
  std::vector<TPointF> allowance = made->seamAllows->points;
  for (TPointF& q : allowance) q.y -= lift;
  EXPECT_LT(Farthest(allowance, {part->seamAllows->points}), kCourse);
  EXPECT_LT(Farthest(part->seamAllows->points, {allowance}), kCourse);
  ASSERT_EQ(Count(made->pointRows), 1);
  EXPECT_EQ(made->pointRows->line, low);
  const std::vector<TPointF> holes = Holes();
  ASSERT_EQ(made->pointRows->points.size(), holes.size());
  std::vector<TPointF> copied = made->pointRows->points;
  std::sort(copied.begin(), copied.end(), [](TPointF a, TPointF b) { return a.x < b.x; });
  for (std::size_t i = 0; i < holes.size(); ++i) Near({copied[i].x, copied[i].y - lift}, holes[i], 2.0f);
  EXPECT_EQ(Count(part->seamAllows), 1);
  EXPECT_EQ(part->seamAllows->line, bottom);
  EXPECT_EQ(Count(part->pointRows), 1);
  // The mark on the bottom edge, bounded by the traced line, comes with both: on the edge's
  // copy, bounded by the line's copy, where it was.
  ASSERT_EQ(Count(made->marks), 1);
  const TMark& mark = *made->marks;
  EXPECT_EQ(mark.first.Line(), low);
  EXPECT_EQ(mark.second.Line(), made->innerLines);
  ASSERT_EQ(mark.points.size(), part->marks->points.size());
  for (std::size_t i = 0; i < mark.points.size(); ++i)
    Near({mark.points[i].x, mark.points[i].y - lift}, part->marks->points[i], 2.0f);
  EXPECT_EQ(Count(part->marks), 1);
  EXPECT_EQ(part->marks->first.Line(), bottom);
}

// 取线 of one edge with Ctrl, and of the whole part after Yes: every copy keeps the seam
// width, colour and extensions of the line it copies, and what stands on it.
TEST_F(KeptRecordsTest, TakingOutLinesKeepsTheirAttributes) {
  ASSERT_NO_FATAL_FAILURE(Dress());
  TLine* loose = doc.pattern.first.innerLines;
  ASSERT_EQ(loose, nullptr);
  auto expectCopy = [this](const TLine& copy, const TLine& of) {
    EXPECT_EQ(copy.vertices, of.vertices);
    EXPECT_EQ(copy.offsetDist, of.offsetDist);
    EXPECT_EQ(copy.colour, of.colour);
    EXPECT_EQ(copy.startExt, of.startExt);
    EXPECT_EQ(copy.endExt, of.endExt);
    EXPECT_EQ(copy.flags & ~kFlagSelected, of.flags & ~kFlagSelected);
    EXPECT_EQ(copy.basePoint, doc.pattern.first.basePoints);
    EXPECT_EQ(copy.offset.empty(), of.offsetDist == 0);
  };
  Start(169);
  ClickAt({3000, 5000}, KeyStateCtrl);
  Run();
  ASSERT_EQ(Count(doc.pattern.first.innerLines), 1);
  expectCopy(*doc.pattern.first.innerLines, *top);
  EXPECT_EQ(doc.pattern.first.marks, nullptr);
  host.AnswerMessageBox(kIdYes);
  ClickAt({3000, 3000});
  Run();
  ASSERT_EQ(Count(doc.pattern.first.innerLines), 1 + 4 + Count(part->innerLines));
  const TLine* copy = doc.pattern.first.innerLines->next;
  const TLine* bottomCopy = nullptr;
  for (const TLine* l = part->outlineLines; l != nullptr; l = l->next, copy = copy->next) {
    expectCopy(*copy, *l);
    if (l == bottom) bottomCopy = copy;
  }
  // The bottom edge's copy has the allowance and the holes where the edge has them.
  TPart& loosePart = doc.pattern.first;
  ASSERT_EQ(Count(loosePart.seamAllows), 1);
  EXPECT_EQ(loosePart.seamAllows->line, bottomCopy);
  EXPECT_EQ(loosePart.seamAllows->points, part->seamAllows->points);
  ASSERT_EQ(Count(loosePart.pointRows), 1);
  EXPECT_EQ(loosePart.pointRows->line, bottomCopy);
  EXPECT_EQ(loosePart.pointRows->points, part->pointRows->points);
  // So has the mark, bounded by the traced line's copy.
  const TLine* crossingCopy = copy;
  for (const TLine* l = part->innerLines; l != crossing; l = l->next) crossingCopy = crossingCopy->next;
  ASSERT_EQ(Count(loosePart.marks), 1);
  EXPECT_EQ(loosePart.marks->first.Line(), bottomCopy);
  EXPECT_EQ(loosePart.marks->second.Line(), crossingCopy);
  EXPECT_EQ(loosePart.marks->points, part->marks->points);
  EXPECT_EQ(Count(part->seamAllows), 1);
  EXPECT_EQ(Count(part->pointRows), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------
// 生成部位

class KeptPieceTest : public KeptRecordsTest {
 protected:
  // A click at the world point where the view shows it now (the assign tool zooms).
  void ClickShown(TPointF world, uint32_t keys = 0) {
    const TPointI p = doc.WorldToScreen(world);
    script.Click(W(), 'L', p.x, p.y, keys);
    Run();
  }
  // The assign tool's popup answered with the sub-command.
  void Choose(int command) {
    menu.command = command;
    const TPointI p = doc.WorldToScreen({3000, 3000});
    script.Click(W(), 'R', p.x, p.y);
    Run();
  }
  // The middle of the points' box.
  static TPointF Centre(std::span<const TPointF> points) {
    TBoxF box;
    BoundingBox(box, points);
    return {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  }

  TMenuChoice menu;
};

// The traced square and a line traced down across it at x 3000, cut by 提取 into the left
// half, piece 0: the traced line is an edge against the ring. On the piece that edge gets a
// 10 mm seam width, a one-sided slot outside near its upper end and a 25 mm extension at
// that end. 生成部位:
// the edge's line keeps the seam outside the part, the slot and the extension where the
// piece had them; undone, the part goes; reopened and graded, it stays so.
TEST_F(KeptPieceTest, APartFromAPieceKeepsWhatAnEdgeAgainstTheRingCarried) {
  part = TraceSquare();
  ASSERT_NE(part, nullptr);
  bottom = LineThrough(part->outlineLines, {1000, 1000});
  TLine* down = Trace(*part, {{3000, 5300}, {3000, 3000}, {3000, 700}});
  ASSERT_NE(down, nullptr);

  Dat().extractionMode = 0;
  Dat().extractionInner = 0;
  Start(112);
  for (TPointF p : {At(*bottom, 2000), TPointF{3000, 3000}, TPointF{2000, 5000}, TPointF{1000, 3000}}) Press(p);
  script.Click(W(), 'R', Px({2000, 3000}).x, Px({2000, 3000}).y);
  Run();
  ASSERT_EQ(Count(doc.pattern.pieces), 1);
  TPiece& piece = *doc.pattern.pieces;
  ASSERT_EQ(Count(piece.outlineSegs), 4);
  TPieceSeg* edge = nullptr;
  for (TPieceSeg* s = piece.outlineSegs; s != nullptr; s = s->next)
    if (s->source.Line() == down) edge = s;
  ASSERT_NE(edge, nullptr);
  ASSERT_NE(edge->flags & kSegReversed, 0u);

  Start(153);
  ClickShown({2000, 3000});
  ASSERT_EQ(doc.step, 1);
  Choose(34058);  // 扩边控制
  Answer([](TDialog& d) { d.UserSetText(kSideWidth, "10"); });
  ClickShown({3000, 3000});
  ASSERT_EQ(std::fabs(edge->seamWidth), 1000);
  ASSERT_FALSE(edge->offset.empty());
  ASSERT_GT(edge->offset[edge->offset.size() / 2].x, 3500);  // outside the piece
  Choose(34095);  // 槽线
  for (TPointF p : {TPointF{3000, 4680}, TPointF{3200, 4000}}) {
    const TPointI px = doc.WorldToScreen(p);
    script.Click(W(), 'L', px.x, px.y);
  }
  Run();
  ASSERT_EQ(Count(piece.slots), 1);
  ASSERT_NE(piece.slots->flags & kSlotOneSided, 0u);
  const TPointF slotAt = Centre(piece.slots->points);
  ASSERT_GT(slotAt.y, 4000);
  ASSERT_GT(slotAt.x, 3000);  // on the outer side
  Choose(34054);  // 属性
  Answer([](TDialog& d) {
    if (d.Check(kAtrCheck20) == 0) d.UserClick(kAtrCheck20);
    d.UserSetText(kAtrValue0, "25");
  });
  ClickShown({3000, 4900});
  ASSERT_EQ(edge->startExt, 2500);
  ASSERT_NE(edge->flags & kSegStartExt, 0u);
  Choose(34053);  // 完成
  ASSERT_EQ(doc.step, 0);

  const int parts = Count(&doc.pattern.first);
  const int before = Snapshots();
  TPart* made = doc.PartFromPiece(piece.number);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Snapshots(), before + 1);
  auto expectEdge = [&](TPart& p) {
    TLine* line = LineThrough(p.outlineLines, {3000, 3000});
    ASSERT_NE(line, nullptr);
    // The seam runs 10 mm outside the part.
    ASSERT_EQ(std::fabs(line->offsetDist), 1000);
    ASSERT_GE(line->offset.size(), 2u);
    int index = 0;
    const TPointF mid = MidLengthPoint(line->offset, index);
    EXPECT_EQ(WindingNumber(p.outline, mid), 0);
    EXPECT_NEAR(mid.x, 4000, 5);
    // The extension at the upper end, flag and length.
    const bool startThere = line->vertices.front().y > line->vertices.back().y;
    EXPECT_EQ(startThere ? line->startExt : line->endExt, 2500);
    EXPECT_EQ(startThere ? line->endExt : line->startExt, 0);
    EXPECT_EQ(line->flags & (kLineStartExt | kLineEndExt), startThere ? kLineStartExt : kLineEndExt);
    // The slot where the piece had it.
    ASSERT_EQ(Count(p.slots), 1);
    EXPECT_EQ(p.slots->source.Line(), line);
    Near(Centre(p.slots->points), slotAt, 5);
  };
  expectEdge(*made);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  ExpectMadeAcrossUndoAndReopen(parts, expectEdge);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------
// Chamfers, symmetry lines and allowances of inner lines copied

// The traced square with a 5 mm chamfer at its upper right corner (倒角 with Ctrl) and a
// line traced inside, mirrored about a straight traced axis at x 3000 (对称控制).
class KeptCornerTest : public KeptRecordsTest {
 protected:
  void Round() {
    part = TraceSquare();
    ASSERT_NE(part, nullptr);
    Start(122);
    ClickAt({5000, 4800}, KeyStateCtrl);
    Run();
    ASSERT_EQ(Count(part->chamfers), 1);
    ASSERT_EQ(part->chamfers->radius, 500);
    axis = Trace(*part, {{3000, 1500}, {3000, 4500}});
    master = Trace(*part, {{1500, 2000}, {2000, 3000}, {2500, 4000}});
    ASSERT_NE(axis, nullptr);
    ASSERT_NE(master, nullptr);
    const TPointF mid = master->points[master->points.size() / 2];
    SeamWidth(mid, "4");
    VariableAllowance(mid, JustAfterStart(*master), "9");
    ASSERT_EQ(Count(part->seamAllows), 1);
    const TSeamAllow& allowance = *part->seamAllows;
    ASSERT_EQ(allowance.line, master);
    Start(144);
    ClickAt({3000, 2500});
    Press(mid);
    Press(allowance.points[allowance.points.size() / 4]);
    script.Click(W(), 'R', 700, 50);
    Run();
    ASSERT_EQ(Count(part->symLines), 2);
    ASSERT_EQ(part->symLines->master.Line(), master);
    ASSERT_EQ(part->symLines->next->master.SeamAllow(), &allowance);
    for (const TSymLine* l = part->symLines; l != nullptr; l = l->next) ASSERT_GE(l->points.size(), 2u);
    ASSERT_NEAR(part->symLines->points[part->symLines->points.size() / 2].x, 4000, 20);
    tones.tones.clear();
  }
  static std::vector<TPointF> Lowered(std::vector<TPointF> points, float lift) {
    for (TPointF& p : points) p.y -= lift;
    return points;
  }
  // The chamfer joins two lines of the list and runs where `as` runs (moved down by lift).
  static void ExpectChamferLike(const TChamfer& c, const TLine* lines, const TChamfer& as, float lift) {
    EXPECT_TRUE(InList(lines, c.first.Line()));
    EXPECT_TRUE(InList(lines, c.second.Line()));
    EXPECT_EQ(c.radius, as.radius);
    ASSERT_GE(c.points.size(), 2u);
    const std::vector<TPointF> arc = Lowered(c.points, lift);
    EXPECT_LT(Farthest(arc, {as.points}), 2.0f);
    EXPECT_LT(Farthest(as.points, {arc}), 2.0f);
  }
  // The symmetry line mirrors a line of the list (or its allowance, as `as` does) about
  // another line of the list and runs where `as` runs.
  static void ExpectSymLineLike(const TSymLine& s, const TLine* lines, const TSymLine& as, float lift) {
    ASSERT_EQ(s.master.Kind(), as.master.Kind());
    const TSeamAllow* allowance = s.master.SeamAllow();
    EXPECT_TRUE(InList(lines, allowance != nullptr ? allowance->line : s.master.Line()));
    EXPECT_TRUE(InList(lines, s.axis));
    ASSERT_GE(s.points.size(), 2u);
    const std::vector<TPointF> course = Lowered(s.points, lift);
    EXPECT_LT(Farthest(course, {as.points}), 2.0f);
    EXPECT_LT(Farthest(as.points, {course}), 2.0f);
  }
  static bool InList(const TLine* list, const TLine* line) {
    for (; list != nullptr; list = list->next)
      if (list == line) return line != nullptr;
    return false;
  }

  TLine* axis = nullptr;
  TLine* master = nullptr;
};

// 提取 to a part: the new part's corner is rounded by a chamfer where the source's is, and
// the mirrored line is a symmetry line of the new part (not a plain line on its course as
// well); so after an undo and redo, a reopen and grading.
TEST_F(KeptCornerTest, ExtractionToAPartKeepsTheChamferAndTheSymmetryLine) {
  ASSERT_NO_FATAL_FAILURE(Round());
  const int parts = Count(&doc.pattern.first);
  ExtractSquareToAPart();
  ASSERT_EQ(Count(&doc.pattern.first), parts + 1);
  EXPECT_EQ(Tones(kHigh), 0);
  TBoxF box, source;
  ASSERT_TRUE(ListBox(LastInList(doc.pattern.first.next)->outlineLines, box));
  ASSERT_TRUE(ListBox(part->outlineLines, source));
  const float lift = box.y0 - source.y0;
  const TChamfer chamfer = *part->chamfers;
  const TSymLine ofLine = *part->symLines, ofAllowance = *part->symLines->next;
  auto expectMade = [&](const TPart& made) {
    EXPECT_EQ(Count(made.innerLines), 2);
    EXPECT_EQ(Count(made.seamAllows), 1);
    ASSERT_EQ(Count(made.chamfers), 1);
    ExpectChamferLike(*made.chamfers, made.outlineLines, chamfer, lift);
    ASSERT_EQ(Count(made.symLines), 2);
    ExpectSymLineLike(*made.symLines, made.innerLines, ofLine, lift);
    ExpectSymLineLike(*made.symLines->next, made.innerLines, ofAllowance, lift);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  };
  expectMade(*LastInList(doc.pattern.first.next));
  ExpectMadeAcrossUndoAndReopen(parts, expectMade);
  // Put out at the base size, the new part is cut round the corner along the arc, as the
  // source is.
  TPart& made = *LastInList(doc.pattern.first.next);
  ASSERT_EQ(GradeToSize(BaseIndex(doc.pattern.series), made, 0, 0, GradeSizeOps()), 0);
  EXPECT_LT(Off({chamfer.middle.x, chamfer.middle.y + lift}, made.outline), 1.0f);
}

// 取线 of the whole part: the loose-lines part gets the chamfer between the copies of the
// corner's edges and the symmetry line about the copy of the axis, where they were.
TEST_F(KeptCornerTest, TakingOutThePartKeepsTheChamferAndTheSymmetryLine) {
  ASSERT_NO_FATAL_FAILURE(Round());
  Start(169);
  host.AnswerMessageBox(kIdYes);
  ClickAt({2000, 4500});
  Run();
  const TPart& loose = doc.pattern.first;
  ASSERT_EQ(Count(loose.innerLines), 4 + Count(part->innerLines));
  ASSERT_EQ(Count(loose.chamfers), 1);
  ExpectChamferLike(*loose.chamfers, loose.innerLines, *part->chamfers, 0);
  ASSERT_EQ(Count(loose.symLines), 2);
  ExpectSymLineLike(*loose.symLines, loose.innerLines, *part->symLines, 0);
  ExpectSymLineLike(*loose.symLines->next, loose.innerLines, *part->symLines->next, 0);
  EXPECT_EQ(Count(part->chamfers), 1);
  EXPECT_EQ(Count(part->symLines), 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.first.chamfers, nullptr);
  EXPECT_EQ(doc.pattern.first.symLines, nullptr);
}

// 提取 into the bottom strip: the piece holds the part's chamfer between the segments of the
// corner's edges; so after an undo and redo and a reopen. Graded, it is cut round the corner
// along the arc, as the part is, at every size; so after a reopen.
TEST_F(KeptCornerTest, APieceFromTheRoundedPartIsCutAlongTheArc) {
  ASSERT_NO_FATAL_FAILURE(Round());
  const TChamfer chamfer = *part->chamfers;
  ExtractSquare(0);
  ASSERT_EQ(Count(doc.pattern.pieces), 1);
  EXPECT_EQ(Tones(kHigh), 0);
  auto cutOf = [](const TOutNode* first) {
    for (const TOutNode* n = first; n != nullptr; n = n->next)
      if (n->Kind() == kOutKindOutline) return n->points;
    return std::vector<TPointF>{};
  };
  // The piece's output, once the pattern is graded.
  auto expectCut = [&](TPiece& piece) {
    // At the base size the cut passes within 0.01 mm of every point of the part's arc (the
    // output puts the piece at the sheet's corner: it is measured back from there).
    const int base[] = {BaseIndex(doc.pattern.series)};
    TBoxF rest, placed;
    BoundingBox(rest, piece.outline);
    const std::vector<TPointF> cut = cutOf(doc.OutputPiece(piece, base));
    ASSERT_GE(cut.size(), 4u);
    BoundingBox(placed, cut);
    std::vector<TPointF> arc = chamfer.points;
    for (TPointF& p : arc) p = {p.x + placed.x1 - rest.x1, p.y + placed.y1 - rest.y1};
    EXPECT_LT(Farthest(arc, {cut}), 1.0f);
    // At every size it runs where the part's own cut runs.
    TPart& square = *doc.pattern.first.next;
    for (int s = 0; s < doc.pattern.series.count; ++s) {
      SCOPED_TRACE(s);
      const int one[] = {s};
      const std::vector<TPointF> pieceCut = cutOf(doc.OutputPiece(piece, one));
      const std::vector<TPointF> partCut = cutOf(doc.OutputPart(square, one, 0, 0));
      ASSERT_GE(pieceCut.size(), 4u);
      ASSERT_GE(partCut.size(), 4u);
      EXPECT_LT(Farthest(pieceCut, {partCut}), 1.0f);
      EXPECT_LT(Farthest(partCut, {pieceCut}), 1.0f);
    }
  };
  auto expectPiece = [&](bool graded) {
    ASSERT_EQ(Count(doc.pattern.pieces), 1);
    TPiece& piece = *doc.pattern.pieces;
    if (graded) expectCut(piece);
    ASSERT_EQ(Count(piece.chamfers), 1);
    const TChamfer& own = *piece.chamfers;
    EXPECT_EQ(own.radius, chamfer.radius);
    EXPECT_EQ(own.flags & kElemOutputMask, chamfer.flags & kElemOutputMask);
    // It joins two outline segments of the piece.
    for (const TPieceSeg* seg : {own.first.PieceSeg(), own.second.PieceSeg()}) {
      bool listed = false;
      for (const TPieceSeg* s = piece.outlineSegs; s != nullptr; s = s->next) listed |= s == seg;
      EXPECT_TRUE(listed && seg != nullptr);
    }
    EXPECT_NE(own.first.record, own.second.record);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  };
  expectPiece(false);
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.pieces, nullptr);
  doc.RedoFrontScreen();
  expectPiece(false);
  TTempProgramFolder folder;
  const std::string file = folder.File("piece.XIE");
  ASSERT_EQ(doc.SaveXie(file, 0), 1);
  Clear(doc.pattern);
  ASSERT_EQ(doc.OpenXie(file, 0), 1);
  expectPiece(false);
  doc.OnGrade();
  ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  ASSERT_GT(doc.pattern.series.count, 1);
  expectPiece(true);
  ASSERT_EQ(doc.SaveXie(file, 0), 1);
  Clear(doc.pattern);
  ASSERT_EQ(doc.OpenXie(file, 0), 1);
  if ((doc.pattern.series.flags & kSeriesHasGraded) == 0) doc.OnGrade();
  expectPiece(true);
}

// 生成部位 from that piece: the new part's corner is rounded by the piece's chamfer, so it is
// cut along the arc as the piece and the part it came from are; so after an undo and redo, a
// reopen and grading.
TEST_F(KeptCornerTest, APartMadeFromThePieceKeepsTheChamfer) {
  ASSERT_NO_FATAL_FAILURE(Round());
  const TChamfer chamfer = *part->chamfers;
  ExtractSquare(0);
  ASSERT_EQ(Count(doc.pattern.pieces), 1);
  const int parts = Count(&doc.pattern.first);
  ASSERT_NE(doc.PartFromPiece(doc.pattern.pieces->number), nullptr);
  auto expectMade = [&](TPart& made) {
    ASSERT_EQ(Count(made.chamfers), 1);
    ExpectChamferLike(*made.chamfers, made.outlineLines, chamfer, 0);
    EXPECT_EQ(made.chamfers->flags & kElemOutputMask, chamfer.flags & kElemOutputMask);
  };
  expectMade(*LastInList(doc.pattern.first.next));
  ExpectMadeAcrossUndoAndReopen(parts, expectMade);
  // Graded and put out at the base size, the part is cut within 0.01 mm of the arc.
  TPart& made = *LastInList(doc.pattern.first.next);
  ASSERT_EQ(GradeToSize(BaseIndex(doc.pattern.series), made, 0, 0, GradeSizeOps()), 0);
  EXPECT_LT(Farthest(chamfer.points, {made.outline}), 1.0f);
}

// 提取 as loose lines (取线拷贝): the copies of the corner's edges are joined by a copy of the
// chamfer, which rounds them where the part's rounds its edges; so after an undo and redo
// and a reopen.
TEST_F(KeptCornerTest, LinesCopiedByExtractionKeepTheChamfer) {
  ASSERT_NO_FATAL_FAILURE(Round());
  const TChamfer chamfer = *part->chamfers;
  TBoxF source;
  ASSERT_TRUE(ListBox(part->outlineLines, source));
  ExtractSquare(3);
  auto expectChamfer = [&] {
    const TPart& loose = doc.pattern.first;
    ASSERT_EQ(Count(loose.innerLines), 4);
    TBoxF box;
    ASSERT_TRUE(ListBox(loose.innerLines, box));
    ASSERT_EQ(Count(loose.chamfers), 1);
    ExpectChamferLike(*loose.chamfers, loose.innerLines, chamfer, box.y0 - source.y0);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  };
  expectChamfer();
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.first.chamfers, nullptr);
  doc.RedoFrontScreen();
  expectChamfer();
  TTempProgramFolder folder;
  const std::string file = folder.File("lines.XIE");
  ASSERT_EQ(doc.SaveXie(file, 0), 1);
  Clear(doc.pattern);
  ASSERT_EQ(doc.OpenXie(file, 0), 1);
  expectChamfer();
  doc.OnGrade();
  EXPECT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// 提取 to a part with 拷贝内线: an inner line's allowance comes as the allowance of the
// line's copy, and no plain line runs on its course, so it is cut once.
TEST_F(KeptRecordsTest, ExtractionCopiesAnInnerLinesAllowanceOnce) {
  part = TraceSquare();
  ASSERT_NE(part, nullptr);
  TLine* inner = Trace(*part, {{2000, 2500}, {3000, 3000}, {4000, 2500}});
  ASSERT_NE(inner, nullptr);
  const TPointF mid = inner->points[inner->points.size() / 2];
  SeamWidth(mid, "4");
  VariableAllowance(mid, JustAfterStart(*inner), "9");
  ASSERT_EQ(Count(part->seamAllows), 1);
  ASSERT_EQ(part->seamAllows->line, inner);
  ExtractSquareToAPart();
  TPart& made = *LastInList(doc.pattern.first.next);
  ASSERT_NE(&made, part);
  ASSERT_EQ(Count(made.innerLines), 1);
  ASSERT_EQ(Count(made.seamAllows), 1);
  EXPECT_EQ(made.seamAllows->line, made.innerLines);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace
