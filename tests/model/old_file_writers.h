// Small writers of the two older pattern-file generations, laying out the records byte by
// byte as those files hold them (the program itself never writes them). The reader tests
// build their files with these, and the fuzzing seeds are written by them.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"
#include "model/records.h"

namespace old_files {

// ---------------------------------------------------------------------------------------
// Oldest generation writer (thousandths of an inch)

struct V50Row {
  int16_t kind = 0;  // low 3 bits: 1 spacing, 3 at nodes, else by count
  float startExt = 0, endExt = 0, side = 0, second = 0, spacing = 0, diameter = 0;
  // Also sets the length of the block that skippedArray adds: 8 zero bytes for each requested
  // item, so 5 gives 40 bytes between the row record and the shape points.
  uint16_t requested = 5;
  bool skippedArray = false;
  std::vector<TPointF> shape;
};

// One line and the data that trails its record. The record's presence flags are worked out from
// these members, so a block is switched on by filling its vector or setting its bool. Only the
// point count is stored, so guide and seams need exactly as many entries as points.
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

// Writes bare x, y floats, 8 bytes a point, with no count in front; the owning record has to give
// the count. An empty vector writes nothing, which agrees with a presence flag of 0.
inline void Points(ByteWriter& w, const std::vector<TPointF>& pts) {
  for (const TPointF& p : pts) {
    w.F32(p.x);
    w.F32(p.y);
  }
}

// Writes each line as a fixed 78-byte record followed by its variable blocks in the order points,
// guide, seams, row, per-size bytes. No block length is stored, so the next record is found only
// by consuming exactly what the counts and flags announce. An empty list writes nothing; the part
// record says so.
inline void WriteLines(ByteWriter& w, const std::vector<V50Line>& lines, int count) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const V50Line& l = lines[i];
    std::vector<uint8_t> rec(78, 0);
    // The record gets a writer of its own so that the assert can check its length. One field of
    // the wrong width would shift everything behind it.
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
    // Nonzero while another line follows, so four lines carry 1, 1, 1, 0.
    r.U32(i + 1 < lines.size() ? 1 : 0);
    assert(r.size() == 78u);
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
      assert(p.size() == 52u);
      w.Raw(p.data().data(), p.size());
      if (q.skippedArray) w.Zeros(8u * q.requested);
      Points(w, q.shape);
    }
    if (l.skip) w.Zeros(count);
  }
}

// Lays out 9 lead bytes, an 88-byte header, two size tables, and then each part record directly
// followed by its skipped outline, per-size bytes, outline lines, inner lines and elements. No
// offsets are stored, so the blocks can be found by this order alone.
inline std::vector<uint8_t> WriteV50(const V50File& f) {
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
  // Cut to the 49-byte field and filled up with zeros: "AB##" leaves 45 of them, while a name of
  // 49 bytes or more fills the field and gets no terminator.
  std::string name = f.name.substr(0, 49);
  h.Bytes(name);
  h.Zeros(49 - name.size());
  assert(h.size() == 88u);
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
    assert(r.size() == 86u);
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
      assert(q.size() == 44u);
      w.Raw(q.data().data(), q.size());
      Points(w, el.a);
      Points(w, el.b);
      if (el.skip) w.Zeros(f.count);
    }
  }
  return w.Take();
}

// A square outline of four lines, 1000 thousandths of an inch a side.
inline std::vector<V50Line> Square() {
  std::vector<V50Line> lines(4);
  lines[0].points = {{0, 0}, {1000, 0}};
  lines[1].points = {{1000, 0}, {1000, 1000}};
  lines[2].points = {{1000, 1000}, {0, 1000}};
  lines[3].points = {{0, 1000}, {0, 0}};
  return lines;
}

// Five sizes and two parts, the first with most of the optional blocks. The two-point lines carry
// two seams or two guide points, as the shared point count demands.
inline V50File FullV50() {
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

// ---------------------------------------------------------------------------------------
// Middle generation writer

struct V63Line {
  uint32_t flags = 0x2020;
  std::vector<TVertex> points;
  float seam = 0;
  uint32_t base = 0;  // token of a base point
};

// The record has no field for its own token. A base point is known by the part record's head (the
// first one) or by the next field of the base point before it, and parents, lines and marks refer
// to it by the same number.
struct V63Base {
  uint32_t token = 0;
  uint32_t parent = 0;
  TPointF at;
  int32_t index = 0;  // not stored; the reader numbers them
};

// graded needs at least one outline line, as the copy is made from outline[0]. Marks refer to the
// first base point, or to 0 when there is none.
struct V63Part {
  uint32_t flags = 0;
  std::vector<V63Line> outline;
  std::vector<V63Base> bases;
  std::vector<TPointF> labels;
  std::vector<TPointF> notches;
  std::vector<TPointF> marks;  // stitch marks on the first base point
  bool graded = false;         // one graded copy (token 900) of the first outline line
};

// parts must not be empty, because the first part's record sits inside the header. piece needs a
// second part with an outline line, or its segment refers to a token that no line has.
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
inline uint32_t LineToken(std::size_t p, std::size_t i) { return static_cast<uint32_t>(100 * p + i + 1); }

inline void WritePartRecord(ByteWriter& w, const V63Part& part, std::size_t p, bool more, int count) {
  w.U32(part.flags);
  w.U32(0x123456);
  w.I32(2003);
  w.I32(3);
  w.I32(18);
  w.U32(count > 0 ? 1 : 0);  // per-size bytes
  w.U32(part.graded ? 900 : 0);
  w.Zeros(8);
  std::array<uint32_t, 18> heads{};
  // Tokens stay distinct while a part has at most 100 lines: part 0 can reach 100 and part 1
  // starts at 101. The head slots filled here stand in the same order as the lists that
  // WritePartLists writes.
  heads[0] = part.outline.empty() ? 0 : LineToken(p, 0);
  heads[2] = part.marks.empty() ? 0 : 1;
  heads[3] = part.labels.empty() ? 0 : 1;
  heads[4] = part.notches.empty() ? 0 : 1;
  heads[8] = part.bases.empty() ? 0 : part.bases[0].token;
  for (uint32_t h : heads) w.U32(h);
  w.U32(more ? 1 : 0);
}

// Writes a 44-byte record and then 12 bytes a vertex, so a two-point line takes 68 bytes. graded
// and next are tokens, 0 for none. The line's own token is not stored in it; it is known only from
// the field that refers to the line.
inline void WriteLine63(ByteWriter& w, const V63Line& l, uint32_t graded, uint32_t next) {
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

inline void WritePartLists(ByteWriter& w, const V63Part& part, std::size_t p, int count) {
  for (int k = 0; k < count; ++k) w.U8(7);
  if (part.graded) {
    // A copy by value, so the added flag and the cleared base do not reach the outline line
    // itself. That line is written next and refers to this copy by token 900.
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

// Writes the header, the counts and the part data in one pass. The first part is split: its record
// stands in the header, and its lists come only after the name, the optional blocks and the
// totals. Later parts have record and lists together. The piece and the version-dependent tail
// close the file.
inline std::vector<uint8_t> WriteV63(const V63File& f) {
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
  // A graded copy counts as a line of its own: FullV63 has four sides and one copy, so totals[0]
  // is 5. Entries not set here stay 0.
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
    // Token 77 ties the piece record to its single segment, which also names 77 twice itself. The
    // line it lies on has token 101, the first line of the second part.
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
  // The tail grows with the version: 1 has none, 2 adds the backup value and offsets, 3 the two
  // adjustments as well. Offsets are present when the flag is 0, one pair a part: (10, -5) and
  // (20, -5) for two parts.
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

inline std::vector<V63Line> SquareV63(uint32_t base) {
  const std::vector<TPointF> c = {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}};
  std::vector<V63Line> lines(4);
  for (int i = 0; i < 4; ++i) {
    lines[i].points = {{c[i].x, c[i].y, 0}, {c[(i + 1) % 4].x, c[(i + 1) % 4].y, 0}};
    lines[i].base = base;
  }
  return lines;
}

inline V63File TwoParts() {
  V63File f;
  f.parts.resize(2);
  f.parts[0].notches = {{5, 5}};
  // Taken after the resize, which may move the parts and would leave an earlier reference
  // dangling.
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

// The middle-generation file the damage tests start from: two parts, five sizes with output
// bytes, a graded copy and a piece.
inline V63File FullV63() {
  // With count 5 each part gains five per-size bytes and the header five output bytes. The graded
  // copy relies on the outline that TwoParts gave the second part.
  V63File f = TwoParts();
  f.count = 5;
  f.current = 1;
  f.output = true;
  f.parts[1].graded = true;
  return f;
}

}  // namespace old_files
