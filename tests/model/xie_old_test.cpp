// Readers of the older pattern-file generations, fed by small writers that lay out the
// records byte by byte as those files hold them.
#include "model/file/xie_old.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/chain.h"
#include "model/basepoint.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/series.h"
#include "tests/support/validate.h"

namespace {

// ---------------------------------------------------------------------------------------
// Oldest generation writer (thousandths of an inch)

struct V50Row {
  int16_t kind = 0;  // low 3 bits: 1 spacing, 3 at nodes, else by count
  float startExt = 0, endExt = 0, side = 0, second = 0, spacing = 0, diameter = 0;
  uint16_t requested = 5;
  bool skippedArray = false;
  std::vector<TPointF> shape;
};

struct V50Line {
  uint8_t bits = 0;
  int16_t curve = 0;
  int16_t style = 0;
  int16_t mode = 1;
  std::vector<TPointF> points;
  float slotDepth = 0;
  std::vector<TPointF> guide;   // n points when not empty
  std::vector<float> seams;     // n widths when not empty
  bool row = false;
  V50Row rowRec;
  bool skip = false;
};

struct V50Elem {
  uint8_t bits = 0;
  int16_t type = 4;
  TPointF p;
  float value = 0;
  std::vector<TPointF> a, b;
  bool skip = false;
};

struct V50Part {
  uint8_t bits = 0;
  int16_t layer = 0;
  std::vector<TPointF> skippedOutline;
  float angle = 0;
  TPointF origin;
  float lengthStep = 0, widthStep = 0;
  bool perSize = false;
  std::vector<V50Line> outline, inner;
  std::vector<V50Elem> elems;
};

struct V50File {
  uint8_t seriesBits = 0;
  int8_t system = 0, shoeClass = 0, fitting = 0, step = 10;
  int16_t base = 240, smallest = 220, largest = 260;
  float baseLength = 240, baseGirth = 230, lengthStep = 6.67f, widthStep = 5;
  int16_t current = 0, count = 0;
  std::string name = "AB##";  // up to 49 bytes, zero-terminated when shorter
  std::vector<V50Part> parts = {V50Part{}};
};

void Points(ByteWriter& w, const std::vector<TPointF>& pts) {
  for (const TPointF& p : pts) {
    w.F32(p.x);
    w.F32(p.y);
  }
}

void WriteLines(ByteWriter& w, const std::vector<V50Line>& lines, int count) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const V50Line& l = lines[i];
    std::vector<uint8_t> rec(78, 0);
    ByteWriter r;
    r.U8(l.bits);
    r.Zeros(5);
    r.I16(l.curve);
    r.I16(l.style);
    r.I16(l.mode);
    r.U16(static_cast<uint16_t>(l.points.size()));
    r.U32(l.points.empty() ? 0 : 1);
    r.Zeros(6);
    r.F32(l.slotDepth);
    r.Zeros(16);
    r.U32(l.guide.empty() ? 0 : 1);
    r.U32(l.seams.empty() ? 0 : 1);
    r.Zeros(14);
    r.U32(l.row ? 1 : 0);
    r.U32(l.skip ? 1 : 0);
    r.U32(i + 1 < lines.size() ? 1 : 0);
    ASSERT_EQ(r.size(), 78u);
    w.Raw(r.data().data(), r.size());
    Points(w, l.points);
    Points(w, l.guide);
    for (float s : l.seams) w.F32(s);
    if (l.row) {
      const V50Row& q = l.rowRec;
      ByteWriter p;
      p.I16(q.kind);
      for (float v : {q.startExt, q.endExt, q.side, q.second}) p.F32(v);
      p.Zeros(2);
      p.F32(q.spacing);
      p.F32(q.diameter);
      p.I16(0);
      p.I16(0);
      p.U16(q.requested);
      p.U32(q.skippedArray ? 1 : 0);
      p.U32(0);
      p.U32(0);
      p.U16(static_cast<uint16_t>(q.shape.size()));
      p.U32(q.shape.empty() ? 0 : 1);
      ASSERT_EQ(p.size(), 52u);
      w.Raw(p.data().data(), p.size());
      if (q.skippedArray) w.Zeros(8u * q.requested);
      Points(w, q.shape);
    }
    if (l.skip) w.Zeros(count);
  }
}

std::vector<uint8_t> WriteV50(const V50File& f) {
  ByteWriter w;
  w.Zeros(2);
  w.I32(3);
  w.Zeros(3);
  ByteWriter h;
  h.U8(f.seriesBits);
  h.I8(f.system);
  h.I8(f.shoeClass);
  h.I8(f.fitting);
  h.I8(f.step);
  h.I16(f.base);
  h.I16(f.smallest);
  h.I16(f.largest);
  for (float v : {f.baseLength, f.baseGirth, f.lengthStep, f.widthStep}) h.F32(v);
  h.I16(f.current);
  h.I16(f.count);
  h.Zeros(8);
  std::string name = f.name.substr(0, 49);
  h.Bytes(name);
  h.Zeros(49 - name.size());
  EXPECT_EQ(h.size(), 88u);
  w.Raw(h.data().data(), h.size());
  for (int i = 0; i < f.count; ++i) w.F32(1.0f + i);  // lengths
  for (int i = 0; i < f.count; ++i) w.F32(0.5f * i);  // widths
  for (std::size_t i = 0; i < f.parts.size(); ++i) {
    const V50Part& p = f.parts[i];
    ByteWriter r;
    r.U8(p.bits);
    r.Zeros(1);
    r.I16(p.layer);
    r.Zeros(6);
    r.I16(static_cast<int16_t>(p.skippedOutline.size()));
    r.U32(p.skippedOutline.empty() ? 0 : 1);
    r.F32(p.angle);
    r.Zeros(4);
    r.F32(p.origin.x);
    r.F32(p.origin.y);
    r.F32(p.lengthStep);
    r.F32(p.widthStep);
    r.U32(p.perSize ? 1 : 0);
    r.U32(p.outline.empty() ? 0 : 1);
    r.U32(p.inner.empty() ? 0 : 1);
    r.U32(p.elems.empty() ? 0 : 1);
    r.Zeros(26);
    r.U32(i + 1 < f.parts.size() ? 1 : 0);
    EXPECT_EQ(r.size(), 86u);
    w.Raw(r.data().data(), r.size());
    Points(w, p.skippedOutline);
    if (p.perSize) {
      for (int k = 0; k < f.count; ++k) w.U8(static_cast<uint8_t>(k + 1));
    }
    WriteLines(w, p.outline, f.count);
    WriteLines(w, p.inner, f.count);
    for (std::size_t e = 0; e < p.elems.size(); ++e) {
      const V50Elem& el = p.elems[e];
      ByteWriter q;
      q.U8(el.bits);
      q.Zeros(1);
      q.I16(el.type);
      q.F32(el.p.x);
      q.F32(el.p.y);
      q.F32(el.value);
      q.Zeros(8);
      q.U16(static_cast<uint16_t>(el.a.size()));
      q.U32(el.a.empty() ? 0 : 1);
      q.U16(static_cast<uint16_t>(el.b.size()));
      q.U32(el.b.empty() ? 0 : 1);
      q.U32(el.skip ? 1 : 0);
      q.U32(e + 1 < p.elems.size() ? 1 : 0);
      EXPECT_EQ(q.size(), 44u);
      w.Raw(q.data().data(), q.size());
      Points(w, el.a);
      Points(w, el.b);
      if (el.skip) w.Zeros(f.count);
    }
  }
  return w.Take();
}

int ReadV50(TPattern& pattern, const std::vector<uint8_t>& bytes, TFileDate date = {}) {
  ByteReader r(bytes.data(), bytes.size());
  return ReadPatternV50(pattern, r, date);
}

// A square outline of four lines, 1000 thousandths of an inch a side.
std::vector<V50Line> Square() {
  std::vector<V50Line> lines(4);
  lines[0].points = {{0, 0}, {1000, 0}};
  lines[1].points = {{1000, 0}, {1000, 1000}};
  lines[2].points = {{1000, 1000}, {0, 1000}};
  lines[3].points = {{0, 1000}, {0, 0}};
  return lines;
}

template <class T>
int Count(const T* head) {
  int n = 0;
  for (; head; head = head->next) ++n;
  return n;
}

TPart& SecondPart(TPattern& p) { return *p.first.next; }

TEST(OldestFile, PartBasePointLayerAndDate) {
  V50File f;
  f.parts[0].layer = 3;
  f.parts[0].origin = {1000, 500};
  f.parts[0].angle = 0.5f;
  f.parts[0].lengthStep = 6;
  f.parts[0].skippedOutline = {{1, 1}, {2, 2}};
  // Inner lines only: an outline would move the root to its lowest point.
  f.parts[0].inner = Square();
  TPattern pattern;
  ASSERT_EQ(ReadV50(pattern, WriteV50(f), {2004, 5, 6}), 2);
  TPart& part = SecondPart(pattern);
  EXPECT_EQ(part.Layer(), 2);  // 3 is read as 2
  EXPECT_EQ(part.year, 2004);
  EXPECT_EQ(pattern.first.day, 6);
  ASSERT_NE(part.basePoints, nullptr);
  EXPECT_NEAR(part.basePoints->x, 2540.0f, 1e-3f);
  EXPECT_NEAR(part.basePoints->y, 1270.0f, 1e-3f);
  EXPECT_FLOAT_EQ(part.basePoints->angle, 0.5f);
  EXPECT_EQ(LengthSource(*part.basePoints), 1);
  EXPECT_EQ(LengthRule(*part.basePoints), 2);
  EXPECT_EQ(WidthRule(*part.basePoints), 0);  // width step 0 selects nothing
  ASSERT_EQ(Count(part.innerLines), 4);
  EXPECT_NEAR(part.innerLines->vertices[1].x, 2540.0f, 1e-3f);
  EXPECT_EQ(part.innerLines->colour, 0x8000u);
  EXPECT_EQ(part.innerLines->basePoint, part.basePoints);
  EXPECT_EQ(pattern.series.nameTemplate, "AB##");
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(OldestFile, SeamWidthsBySideAndMirror) {
  struct Case {
    const char* name;
    uint8_t partBits;
    std::vector<float> widths;
    float seamWidth;  // expected uniform width (0: an allowance instead)
  };
  const Case cases[] = {
      {"uniform", 0, {20, 20}, -50.8f},
      {"uniform mirrored", 1, {20, 20}, 50.8f},
      {"varying", 0, {10, 20, 30}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V50File f;
    f.parts[0].bits = c.partBits;
    f.parts[0].outline = Square();
    V50Line& l = f.parts[0].outline[0];
    if (c.widths.size() == 3) l.points = {{0, 0}, {250, 0}, {1000, 0}};
    l.seams = c.widths;
    TPattern pattern;
    ASSERT_GE(ReadV50(pattern, WriteV50(f)), 0);
    TPart& part = SecondPart(pattern);
    if (c.seamWidth != 0) {
      EXPECT_NEAR(part.outlineLines->offsetDist, c.seamWidth, 1e-4f);
      EXPECT_EQ(part.seamAllows, nullptr);
      EXPECT_FALSE(part.outlineLines->offset.empty());
    } else {
      ASSERT_NE(part.seamAllows, nullptr);
      const TSeamAllow& a = *part.seamAllows;
      EXPECT_EQ(a.line, part.outlineLines);
      ASSERT_EQ(a.positions.size(), 3u);
      EXPECT_FLOAT_EQ(a.positions[0], 0.0f);
      EXPECT_NEAR(a.positions[1], 0.25f, 1e-4f);
      EXPECT_FLOAT_EQ(a.positions[2], 1.0f);
      EXPECT_NEAR(a.widths[2], -76.2f, 1e-3f);
      EXPECT_FLOAT_EQ(a.to, 1.0f);
    }
    EXPECT_TRUE(PatternIsValid(pattern));
  }
}

TEST(OldestFile, GuideLinesBecomeFixedDistanceRules) {
  V50File f;
  f.parts[0].outline = Square();
  f.parts[0].inner.resize(2);
  f.parts[0].inner[0].points = {{100, 100}, {300, 100}, {500, 100}};
  f.parts[0].inner[0].guide = {{100, 200}, {100, 200}, {500, 200}};  // one per control point
  f.parts[0].inner[1].points = {{100, 300}, {500, 300}};
  f.parts[0].inner[1].guide = {{7, 7}, {7, 7}};  // all equal: dropped
  TPattern pattern;
  ASSERT_GE(ReadV50(pattern, WriteV50(f)), 0);
  TPart& part = SecondPart(pattern);
  ASSERT_EQ(Count(part.innerLines), 3);  // the guide goes after the call's lines
  TLine* guide = part.innerLines->next->next;
  EXPECT_TRUE(guide->flags & kLineAuxiliary);
  EXPECT_EQ(guide->Width(), 1u);
  EXPECT_EQ(guide->vertices.size(), 2u);  // the repeated point dropped
  ASSERT_EQ(Count(part.fixDists), 1);
  EXPECT_EQ(part.fixDists->driven.Line(), part.innerLines);
  EXPECT_EQ(part.fixDists->master, guide);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(OldestFile, SlotsPointRowsAndMaskedFlags) {
  V50File f;
  f.count = 5;  // sizes 220..260 step 10
  f.current = 2;
  f.parts[0].perSize = true;
  f.parts[0].outline = Square();
  f.parts[0].inner.resize(2);
  V50Line& slotLine = f.parts[0].inner[0];
  slotLine.points = {{100, 100}, {500, 100}};
  slotLine.slotDepth = 10;
  slotLine.bits = 0x10;
  slotLine.mode = 3;
  slotLine.skip = true;
  V50Line& rowLine = f.parts[0].inner[1];
  rowLine.points = {{100, 400}, {900, 400}};
  rowLine.curve = -1;  // negative: must not reach the high flag bits
  rowLine.mode = -1;
  rowLine.row = true;
  rowLine.rowRec.requested = 4;
  rowLine.rowRec.skippedArray = true;
  rowLine.rowRec.shape = {{0, 0}, {10, 10}};
  TPattern pattern;
  ASSERT_GE(ReadV50(pattern, WriteV50(f)), 0);
  EXPECT_EQ(pattern.series.increments.size(), 5u);
  EXPECT_FLOAT_EQ(pattern.series.increments[1].x, 2.0f);
  EXPECT_FLOAT_EQ(pattern.series.increments[2].y, 1.0f);
  EXPECT_EQ(pattern.series.output, std::vector<uint8_t>(5, 0));
  TPart& part = SecondPart(pattern);
  EXPECT_EQ(part.perSize, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  ASSERT_NE(part.slots, nullptr);
  EXPECT_EQ(part.slots->source.Line(), part.innerLines);
  EXPECT_NEAR(part.slots->depth, 25.4f, 1e-4f);
  EXPECT_EQ(part.slots->flags, 3u | kSlotOneSided | kSlotWithNotch | kElemFolds);
  EXPECT_EQ(part.innerLines->flags & 0x8000003u, 0x8000001u);
  const TLine* second = part.innerLines->next;
  EXPECT_EQ(second->flags & (kFlagHidden | kFlagSelected | kLineAuxiliary), 0u);
  ASSERT_NE(part.pointRows, nullptr);
  EXPECT_EQ(part.pointRows->line, second);
  EXPECT_EQ(part.pointRows->points.size(), 4u);
  ASSERT_NE(part.pointRows->shape, nullptr);
  EXPECT_NEAR(part.pointRows->shape->points[1].x, 25.4f, 1e-4f);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(OldestFile, ElementsByType) {
  V50File f;
  f.parts[0].layer = 1;
  f.parts[0].outline = Square();
  auto elem = [](int16_t type, uint8_t bits, TPointF p) {
    V50Elem e;
    e.type = type;
    e.bits = bits;
    e.p = p;
    return e;
  };
  V50Elem mark = elem(4, 1, {500, 500});
  mark.value = 20;
  mark.a = {{1, 1}};  // skipped
  V50Elem motif = elem(6, 2, {300, 300});
  motif.b = {{1, 1}, {2, 1}, {0, 0}, {0, 0}, {5, 5}, {6, 5}};
  V50Elem notch = elem(8, 1, {1000, 500});
  notch.a = {{1000, 500}};
  V50Elem label = elem(1, 0, {200, 200});
  label.value = 0.25f;
  V50Elem other = elem(12, 0, {0, 0});
  other.a = {{3, 3}};
  other.b = {{4, 4}};
  f.parts[0].elems = {mark, motif, notch, label, other};
  TPattern pattern;
  ASSERT_EQ(ReadV50(pattern, WriteV50(f)), 1);
  TPart& part = SecondPart(pattern);
  ASSERT_EQ(Count(part.stitchMarks), 1);
  EXPECT_EQ(part.stitchMarks->flags, kOutFullCut);  // no fold bit without bit 1
  EXPECT_NEAR(part.stitchMarks->diameter, 50.8f, 1e-4f);
  EXPECT_FALSE(part.stitchMarks->points.empty());
  ASSERT_EQ(Count(part.motifs), 1);
  EXPECT_EQ(part.motifs->flags, kOutPen | kElemFolds);
  ASSERT_NE(part.motifs->chain, nullptr);
  EXPECT_EQ(part.motifs->chain->points.size(), 2u);
  ASSERT_NE(part.motifs->chain->next, nullptr);
  EXPECT_EQ(part.motifs->chain->next->next, nullptr);
  ASSERT_EQ(Count(part.notches), 1);
  EXPECT_EQ(part.notches->flags, kOutFullCut);
  EXPECT_EQ(part.notches->points.size(), 3u);
  ASSERT_EQ(Count(part.sizeLabels), 1);
  EXPECT_EQ(part.sizeLabels->colour, 0x008080u);
  EXPECT_FLOAT_EQ(part.sizeLabels->angle, 0.25f);
  EXPECT_EQ(part.sizeLabels->flags, kOutPen);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(OldestFile, TemplateWithoutTerminatorStaysInItsField) {
  V50File f;
  f.name = std::string(60, 'x');
  TPattern pattern;
  ASSERT_GE(ReadV50(pattern, WriteV50(f)), 0);
  EXPECT_EQ(pattern.series.nameTemplate, std::string(49, 'x'));
}

TEST(OldestFile, BadValuesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(V50File&)> damage;
  };
  const Case cases[] = {
      {"size count beyond the range", [](V50File& f) { f.count = 9; }},
      {"negative size count", [](V50File& f) { f.count = -1; }},
      {"current index outside", [](V50File& f) { f.count = 5; f.current = 5; }},
      {"layer out of range", [](V50File& f) { f.parts[0].layer = 7; }},
      {"infinite origin", [](V50File& f) { f.parts[0].origin.x = INFINITY; }},
      {"NaN control point", [](V50File& f) {
         f.parts[0].outline = Square();
         f.parts[0].outline[0].points[0].y = NAN;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V50File f;
    c.damage(f);
    TPattern pattern;
    EXPECT_EQ(ReadV50(pattern, WriteV50(f)), -1);
    EXPECT_TRUE(IsEmpty(pattern));
  }
}

V50File FullV50() {
  V50File f;
  f.count = 5;
  f.current = 1;
  f.parts.resize(2);
  f.parts[0].perSize = true;
  f.parts[0].outline = Square();
  f.parts[0].outline[0].seams = {10, 20};
  f.parts[0].outline[1].skip = true;
  f.parts[0].inner.resize(1);
  f.parts[0].inner[0].points = {{100, 100}, {500, 100}};
  f.parts[0].inner[0].guide = {{100, 200}, {500, 200}};
  f.parts[0].inner[0].row = true;
  f.parts[0].inner[0].rowRec.shape = {{1, 1}, {2, 2}};
  V50Elem e;
  e.b = {{1, 1}, {0, 0}, {2, 2}};
  e.type = 5;
  e.skip = true;
  f.parts[0].elems = {e};
  f.parts[1].outline = Square();
  return f;
}

TEST(OldestFile, EveryTruncatedPrefixIsRefused) {
  const std::vector<uint8_t> bytes = WriteV50(FullV50());
  {
    TPattern whole;
    ASSERT_GE(ReadV50(whole, bytes), 0);
  }
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + n);
    TPattern pattern;
    ASSERT_EQ(ReadV50(pattern, prefix), -1) << "prefix of " << n << " bytes";
    ASSERT_TRUE(IsEmpty(pattern));
  }
}

TEST(OldestFile, RepeatedAndZeroPointHelpers) {
  std::vector<TPointF> pts = {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {1, 1}};
  DropRepeatedPoints(pts);
  EXPECT_EQ(pts, (std::vector<TPointF>{{1, 1}, {2, 2}, {1, 1}}));
  std::vector<TPointF> same = {{3, 3}, {3, 3}, {3, 3}};
  DropRepeatedPoints(same);
  EXPECT_TRUE(same.empty());

  const std::vector<TPointF> zeros = {{0, 0}, {0, 0}};
  TPolyline* none = SplitAtZeroPoints(zeros);
  EXPECT_EQ(none, nullptr);
  const std::vector<TPointF> runs = {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {2, 2}, {3, 3}};
  TPolyline* chain = SplitAtZeroPoints(runs);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->points.size(), 1u);
  ASSERT_NE(chain->next, nullptr);
  EXPECT_EQ(chain->next->points.size(), 2u);
  EXPECT_EQ(chain->next->next, nullptr);
  FreeChain(chain);
}

// ---------------------------------------------------------------------------------------
// Middle generation writer

struct V63Line {
  uint32_t flags = 0x2020;
  std::vector<TVertex> points;
  float seam = 0;
  uint32_t base = 0;  // token of a base point
};

struct V63Base {
  uint32_t token = 0;
  uint32_t parent = 0;
  TPointF at;
  int32_t index = 0;  // not stored; the reader numbers them
};

struct V63Part {
  uint32_t flags = 0;
  std::vector<V63Line> outline;
  std::vector<V63Base> bases;
  std::vector<TPointF> labels;
  std::vector<TPointF> notches;
  std::vector<TPointF> marks;  // stitch marks on the first base point
  bool graded = false;         // one graded copy (token 900) of the first outline line
};

struct V63File {
  int version = 3;
  int16_t count = 0;
  int16_t current = 0;
  bool targets = false;
  std::vector<TPointF> targetPairs;
  bool output = false;
  std::string name = "N##";
  std::vector<V63Part> parts = {V63Part{}};
  bool piece = false;  // one piece with a segment on the second part's first line
  int32_t backup = 12;
  uint32_t offsetsFlag = 0;
  int32_t lengthAdj = 4, widthAdj = -3;
};

// Line tokens are numbered over the whole file: part p, line i -> 100*p + i + 1.
uint32_t LineToken(std::size_t p, std::size_t i) { return static_cast<uint32_t>(100 * p + i + 1); }

void WritePartRecord(ByteWriter& w, const V63Part& part, std::size_t p, bool more, int count) {
  w.U32(part.flags);
  w.U32(0x123456);
  w.I32(2003);
  w.I32(3);
  w.I32(18);
  w.U32(count > 0 ? 1 : 0);  // per-size bytes
  w.U32(part.graded ? 900 : 0);
  w.Zeros(8);
  std::array<uint32_t, 18> heads{};
  heads[0] = part.outline.empty() ? 0 : LineToken(p, 0);
  heads[2] = part.marks.empty() ? 0 : 1;
  heads[3] = part.labels.empty() ? 0 : 1;
  heads[4] = part.notches.empty() ? 0 : 1;
  heads[8] = part.bases.empty() ? 0 : part.bases[0].token;
  for (uint32_t h : heads) w.U32(h);
  w.U32(more ? 1 : 0);
}

void WriteLine63(ByteWriter& w, const V63Line& l, uint32_t graded, uint32_t next) {
  w.U32(static_cast<uint32_t>(l.points.size()));
  w.U32(l.points.empty() ? 0 : 1);
  w.U32(l.flags);
  w.U32(0x8000);
  w.F32(l.seam);
  w.F32(0);
  w.F32(0);
  w.U32(l.base);
  w.U32(0);
  w.U32(graded);
  w.U32(next);
  for (const TVertex& v : l.points) {
    w.F32(v.x);
    w.F32(v.y);
    w.U32(v.flags);
  }
}

void WritePartLists(ByteWriter& w, const V63Part& part, std::size_t p, int count) {
  for (int k = 0; k < count; ++k) w.U8(7);
  if (part.graded) {
    V63Line copy = part.outline[0];
    copy.flags |= kLineGradedCopy;
    copy.base = 0;
    WriteLine63(w, copy, 0, 0);
  }
  for (std::size_t i = 0; i < part.outline.size(); ++i) {
    WriteLine63(w, part.outline[i], i == 0 && part.graded ? 900 : 0,
                i + 1 < part.outline.size() ? LineToken(p, i + 1) : 0);
  }
  for (std::size_t i = 0; i < part.marks.size(); ++i) {  // 32-byte stitch marks
    w.F32(part.marks[i].x);
    w.F32(part.marks[i].y);
    w.F32(100);
    w.U32(0x10001);
    w.U32(part.bases.empty() ? 0 : part.bases[0].token);
    w.U32(0);
    w.U32(0);
    w.U32(i + 1 < part.marks.size() ? 50 + i : 0);
  }
  for (std::size_t i = 0; i < part.labels.size(); ++i) {  // 24-byte labels
    w.F32(part.labels[i].x);
    w.F32(part.labels[i].y);
    w.F32(0);
    w.U32(0xF0000001);
    w.U32(0x984000);
    w.U32(i + 1 < part.labels.size() ? 1 : 0);
  }
  for (std::size_t i = 0; i < part.notches.size(); ++i) {  // 16-byte notches
    w.F32(part.notches[i].x);
    w.F32(part.notches[i].y);
    w.U32(3);
    w.U32(i + 1 < part.notches.size() ? 1 : 0);
  }
  for (std::size_t i = 0; i < part.bases.size(); ++i) {  // 52-byte base points
    const V63Base& b = part.bases[i];
    w.F32(b.at.x);
    w.F32(b.at.y);
    w.F32(0);
    w.U32(0);
    w.F32(0);
    w.F32(0);
    w.F32(0);
    w.F32(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(b.parent);
    w.U32(i + 1 < part.bases.size() ? part.bases[i + 1].token : 0);
  }
}

std::vector<uint8_t> WriteV63(const V63File& f) {
  ByteWriter w;
  w.I32(2);
  w.Zeros(16);
  // header
  w.U32(static_cast<uint32_t>(f.version));
  w.U8(0);
  w.U8(0);
  w.U8(0);
  w.U16(240);
  w.U16(220);
  w.U16(260);
  w.U8(10);
  w.I16(f.current);
  w.I16(f.count);
  w.F32(240);
  w.F32(230);
  w.F32(6.67f);
  w.F32(5);
  w.Zeros(12);
  w.U32(f.targets ? 1 : 0);
  w.U32(f.output ? 1 : 0);
  WritePartRecord(w, f.parts[0], 0, f.parts.size() > 1, f.count);
  w.U32(f.piece ? 9 : 0);
  w.I32(static_cast<int32_t>(f.name.size()));
  w.Bytes(f.name);
  if (f.targets) {
    for (const TPointF& t : f.targetPairs) {
      w.F32(t.x);
      w.F32(t.y);
    }
  }
  if (f.output) {
    for (int k = 0; k < f.count; ++k) w.U8(1);
  }
  // totals: lines, stitch marks, motifs, base points, point rows, seam allowances,
  // symmetry lines, slots, symmetry elements, piece segments
  std::array<int32_t, 10> totals{};
  for (const V63Part& p : f.parts) {
    totals[0] += static_cast<int32_t>(p.outline.size()) + (p.graded ? 1 : 0);
    totals[1] += static_cast<int32_t>(p.marks.size());
    totals[3] += static_cast<int32_t>(p.bases.size());
  }
  totals[9] = f.piece ? 1 : 0;
  for (int32_t t : totals) w.I32(t);
  WritePartLists(w, f.parts[0], 0, f.count);
  for (std::size_t p = 1; p < f.parts.size(); ++p) {
    WritePartRecord(w, f.parts[p], p, p + 1 < f.parts.size(), f.count);
    WritePartLists(w, f.parts[p], p, f.count);
  }
  if (f.piece) {
    w.I16(5);
    w.U32(0x0001300);
    w.U32(0x808040);
    w.U32(0);  // per-size
    w.U32(77);  // outline segment
    w.Zeros(4 * 7);
    w.U32(0);  // next
    // 48-byte piece segment on line 1 of part 1
    w.U32(LineToken(1, 0));
    w.U32(kKindLine);
    w.F32(0);
    w.F32(1);
    w.U32(0);
    w.F32(0);
    w.U32(0);
    w.U32(0);
    w.U32(77);
    w.U32(77);
    w.U32(0);
    w.U32(0);
  }
  if (f.version > 1) {
    w.I32(f.backup);
    w.U32(f.offsetsFlag);
    w.Zeros(8);
    if (f.offsetsFlag == 0) {
      for (std::size_t p = 0; p < f.parts.size(); ++p) {
        w.F32(10.0f * (p + 1));
        w.F32(-5.0f);
      }
    }
    if (f.version > 2) {
      w.I32(f.lengthAdj);
      w.I32(f.widthAdj);
    }
  }
  return w.Take();
}

int ReadV63(TPattern& pattern, const std::vector<uint8_t>& bytes, float depth = 80,
            float angle = 0.7f) {
  ByteReader r(bytes.data(), bytes.size());
  return ReadPatternV63(pattern, r, depth, angle);
}

std::vector<V63Line> SquareV63(uint32_t base) {
  const std::vector<TPointF> c = {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}};
  std::vector<V63Line> lines(4);
  for (int i = 0; i < 4; ++i) {
    lines[i].points = {{c[i].x, c[i].y, 0}, {c[(i + 1) % 4].x, c[(i + 1) % 4].y, 0}};
    lines[i].base = base;
  }
  return lines;
}

V63File TwoParts() {
  V63File f;
  f.parts.resize(2);
  f.parts[0].notches = {{5, 5}};
  V63Part& p = f.parts[1];
  f.parts[0].flags = 3;
  p.flags = 0xF0000001;  // layer 1, hidden and selected bits dropped
  p.bases = {{31, 0, {0, 0}}, {32, 31, {500, 500}}};
  p.outline = SquareV63(31);
  p.outline[0].flags = 0x2035;
  p.labels = {{100, 100}};
  p.notches = {{2000, 1000}};
  p.marks = {{1000, 1000}};
  f.piece = true;
  return f;
}

TEST(MiddleFile, PartsListsAndReferences) {
  TPattern pattern;
  ASSERT_EQ(ReadV63(pattern, WriteV63(TwoParts())), 3);  // the first part holds a notch
  EXPECT_EQ(pattern.first.notches->depth, 0.0f);  // the first part's notches keep 0
  TPart& part = SecondPart(pattern);
  EXPECT_EQ(part.Layer(), 1);
  EXPECT_EQ(part.flags & 0xF0000000u, 0u);
  EXPECT_EQ(part.year, 2003);
  EXPECT_EQ(part.colour, 0x123456u);
  ASSERT_EQ(Count(part.outlineLines), 4);
  const TLine& l = *part.outlineLines;
  // bits 2-3 from the stored bits 4-5 (3), width 1, bits 5-7 cleared
  EXPECT_EQ(l.flags & 0xFFu, 0x1Du);
  EXPECT_EQ(l.basePoint, part.basePoints);
  EXPECT_EQ(l.vertices.size(), 2u);
  ASSERT_EQ(Count(part.basePoints), 2);
  EXPECT_EQ(part.basePoints->next->parent, part.basePoints);
  EXPECT_EQ(part.basePoints->next->index, 1);
  ASSERT_NE(part.sizeLabels, nullptr);
  EXPECT_FLOAT_EQ(part.sizeLabels->charWidth, 400.0f);
  EXPECT_EQ(part.sizeLabels->flags, 1u);
  ASSERT_NE(part.notches, nullptr);
  EXPECT_FLOAT_EQ(part.notches->depth, 80.0f);
  EXPECT_FLOAT_EQ(part.notches->angle, 0.7f);
  ASSERT_NE(part.stitchMarks, nullptr);
  EXPECT_EQ(part.stitchMarks->basePoint, part.basePoints);
  ASSERT_NE(pattern.pieces, nullptr);
  EXPECT_EQ(pattern.pieces->number, 5);
  ASSERT_NE(pattern.pieces->outlineSegs, nullptr);
  EXPECT_EQ(pattern.pieces->outlineSegs->source.Line(), part.outlineLines);
  EXPECT_EQ(pattern.series.nameTemplate, "N##");
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(MiddleFile, GradedCopiesAreLinkedAndFlagTheSeries) {
  V63File f = TwoParts();
  f.parts[1].graded = true;
  TPattern pattern;
  ASSERT_GE(ReadV63(pattern, WriteV63(f)), 0);
  TPart& part = SecondPart(pattern);
  ASSERT_NE(part.gradedLines, nullptr);
  EXPECT_EQ(part.outlineLines->graded, part.gradedLines);
  EXPECT_TRUE(pattern.series.flags & kSeriesHasGraded);
  EXPECT_TRUE(PatternIsValid(pattern));

  TPattern plain;
  ASSERT_GE(ReadV63(plain, WriteV63(TwoParts())), 0);
  EXPECT_FALSE(plain.series.flags & kSeriesHasGraded);
}

TEST(MiddleFile, TrailerByVersion) {
  struct Case {
    int version;
    uint32_t offsetsFlag;
    int32_t backup;
    int32_t wantBackup;
    float wantOffsetX;
    int32_t wantLengthAdj;
  };
  const Case cases[] = {
      {1, 0, 12, -1, 0.0f, 0},      // no trailer
      {2, 0, 12, 12, 20.0f, 0},     // no adjustments
      {3, 0, 12, 12, 20.0f, 4},
      {3, 1, 12, 12, 0.0f, 4},      // flag set: no offsets
      {3, 0, 123456, -1, 20.0f, 4}, // a backup number outside -1..9999 is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " backup " << c.backup);
    V63File f = TwoParts();
    f.version = c.version;
    f.offsetsFlag = c.offsetsFlag;
    f.backup = c.backup;
    TPattern pattern;
    ASSERT_GE(ReadV63(pattern, WriteV63(f)), 0);
    EXPECT_EQ(pattern.series.backupNumber, c.wantBackup);
    EXPECT_FLOAT_EQ(SecondPart(pattern).storedOffset.x, c.wantOffsetX);
    EXPECT_EQ(pattern.series.lengthAdj, c.wantLengthAdj);
    EXPECT_EQ(pattern.series.widthAdj, c.wantLengthAdj ? -3 : 0);
  }
}

TEST(MiddleFile, TargetPairsEqualToStepIncrementsAreDropped) {
  TSizeSeries probe;
  probe.base = 240;
  probe.smallest = 220;
  probe.largest = 260;
  probe.step = 10;
  probe.lengthStep = 6.67f;
  probe.widthStep = 5;
  probe.count = SizeCount(probe);
  ASSERT_TRUE(BuildStepIncrements(probe));
  for (bool same : {true, false}) {
    SCOPED_TRACE(same ? "equal" : "different");
    V63File f = TwoParts();
    f.count = static_cast<int16_t>(probe.count);
    f.current = 2;
    f.targets = true;
    f.output = true;
    f.targetPairs = probe.increments;
    if (!same) f.targetPairs[0].x += 1.0f;
    TPattern pattern;
    ASSERT_GE(ReadV63(pattern, WriteV63(f)), 0);
    EXPECT_EQ(HasTargetParams(pattern), !same);
    EXPECT_TRUE(pattern.series.increments.empty());
    EXPECT_EQ(pattern.series.output.size(), static_cast<std::size_t>(probe.count));
    EXPECT_EQ(SecondPart(pattern).perSize.size(), static_cast<std::size_t>(probe.count));
    EXPECT_TRUE(PatternIsValid(pattern));
  }
}

TEST(MiddleFile, BadFilesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(V63File&)> damage;
  };
  const Case cases[] = {
      {"base point its own ancestor", [](V63File& f) { f.parts[1].bases[0].parent = 32; }},
      {"size count beyond the range", [](V63File& f) { f.count = 40; }},
      {"tokens registered twice", [](V63File& f) { f.parts.push_back(f.parts[1]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V63File f = TwoParts();
    c.damage(f);
    TPattern pattern;
    EXPECT_EQ(ReadV63(pattern, WriteV63(f)), -1);
    EXPECT_TRUE(IsEmpty(pattern));
  }
}

TEST(MiddleFile, EveryTruncatedPrefixIsRefused) {
  V63File f = TwoParts();
  f.count = 5;
  f.current = 1;
  f.output = true;
  const std::vector<uint8_t> bytes = WriteV63(f);
  {
    TPattern whole;
    ASSERT_GE(ReadV63(whole, bytes), 0);
  }
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + n);
    TPattern pattern;
    ASSERT_EQ(ReadV63(pattern, prefix), -1) << "prefix of " << n << " bytes";
    ASSERT_TRUE(IsEmpty(pattern));
  }
}

// Every byte of each test file overwritten with a few values: each read either succeeds with
// a sound pattern or is refused, and never crashes (the sanitizers watch the rest).
TEST(OlderFiles, DISABLED_DamagedBytesAreReadSafely) {
  V63File middle = TwoParts();
  middle.count = 5;
  middle.current = 1;
  middle.parts[1].graded = true;
  const std::vector<std::pair<bool, std::vector<uint8_t>>> files = {
      {true, WriteV63(middle)}, {false, WriteV50(FullV50())}};
  for (const auto& [isMiddle, bytes] : files) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
        std::vector<uint8_t> damaged = bytes;
        damaged[at] = value;
        TPattern pattern;
        const int layer = isMiddle ? ReadV63(pattern, damaged) : ReadV50(pattern, damaged);
        ASSERT_TRUE(layer >= -1 && layer <= 3);
        if (layer < 0) {
          ASSERT_TRUE(IsEmpty(pattern)) << "byte " << at;
        } else {
          ASSERT_TRUE(PatternIsValid(pattern)) << "byte " << at << " value " << int(value);
        }
      }
    }
  }
}

}  // namespace
