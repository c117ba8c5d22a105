/*
 * Walks two patterns side by side and collects their differences as lines of text until the limit
 * is reached. A Comparer first indexes both patterns, giving each record in their lists a path, so
 * that pointers can be compared by where they lead and not by address. The per-record functions
 * below it then name the fields to compare, and Comparer picks the comparison from the field's
 * type. Control goes from ComparePatterns through Series, Part and Piece down to the single
 * records, and every difference ends up in one shared list, which PatternsEqual turns into a test
 * result.
 */
#include "tests/support/compare.h"

#include <bit>
#include <cstring>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace {

// Lists and chains longer than this are taken to loop.
constexpr int kMaxListLength = 1000000;

// Where each record of one pattern lies: "part 1 inner line 2", "piece 0 outline segment 3".
class PathIndex {
 public:
  // The first part is a member of the pattern, so "part 0" always exists, while the piece list may
  // be empty. Parts and pieces are numbered from 0 separately. Only the records in their lists get
  // a path: a pointer to a part or piece itself would be "outside".
  explicit PathIndex(const TPattern& p) {
    int i = 0;
    for (const TPart* part = &p.first; part != nullptr; part = part->next, ++i)
      IndexPart(*part, "part " + std::to_string(i));
    i = 0;
    for (const TPiece* piece = p.pieces; piece != nullptr; piece = piece->next, ++i)
      IndexPiece(*piece, "piece " + std::to_string(i));
  }

  // "none" for nullptr, "outside" for a record of no list of the pattern.
  std::string Path(const void* r) const {
    if (r == nullptr) return "none";
    auto it = paths_.find(r);
    return it == paths_.end() ? "outside" : it->second;
  }

 private:
  // Gives the records of one list the paths "<at> 0", "<at> 1" and so on. Since emplace keeps an
  // entry that is already there, a record met again in a looping list keeps its first path, and
  // the length bound ends the walk.
  template <class T>
  void Walk(const T* list, const std::string& at) {
    int j = 0;
    for (const T* r = list; r != nullptr && j < kMaxListLength; r = r->next, ++j)
      paths_.emplace(r, at + " " + std::to_string(j));
  }

  // Every list that a reference can lead into has to be walked here or in IndexPiece. A record in
  // a list left out has the path "outside", and Ref then reports each reference to it, even
  // between equal patterns.
  void IndexPart(const TPart& p, const std::string& at) {
    Walk(p.gradedLines, at + " graded line");
    Walk(p.gradedStitchMarks, at + " graded stitch mark");
    Walk(p.gradedMotifs, at + " graded motif");
    Walk(p.outlineLines, at + " outline line");
    Walk(p.innerLines, at + " inner line");
    Walk(p.stitchMarks, at + " stitch mark");
    Walk(p.sizeLabels, at + " size label");
    Walk(p.notches, at + " notch");
    Walk(p.motifs, at + " motif");
    Walk(p.texts, at + " text");
    Walk(p.dims, at + " dimension");
    Walk(p.basePoints, at + " base point");
    Walk(p.pointRows, at + " point row");
    Walk(p.seamAllows, at + " seam allowance");
    Walk(p.symLines, at + " symmetry line");
    Walk(p.slots, at + " slot");
    Walk(p.marks, at + " mark");
    Walk(p.chamfers, at + " chamfer");
    Walk(p.symElems, at + " symmetry element");
    Walk(p.shared, at + " shared segment");
    Walk(p.fixDists, at + " fixed distance");
  }

  void IndexPiece(const TPiece& p, const std::string& at) {
    Walk(p.outlineSegs, at + " outline segment");
    Walk(p.innerSegs, at + " inner segment");
    Walk(p.elems, at + " element");
    Walk(p.sizeLabels, at + " size label");
    Walk(p.notches, at + " notch");
    Walk(p.pointRows, at + " point row");
    Walk(p.texts, at + " text");
    Walk(p.slots, at + " slot");
    Walk(p.marks, at + " mark");
    Walk(p.chamfers, at + " chamfer");
  }

  // Keyed by the address of the record, so the index holds only while the pattern's records stay
  // where they are; build it again after any change to the lists.
  std::unordered_map<const void*, std::string> paths_;
};

// Adds the bits in hex, because two floats that differ only in the last bits can print the same
// decimal number: 1 shows as "1 (0x3f800000)" and negative zero as "-0 (0x80000000)".
std::string Show(float v) {
  std::ostringstream s;
  s << v << " (0x" << std::hex << std::bit_cast<uint32_t>(v) << ")";
  return s.str();
}
template <class T>
std::string Show(const T& v) {
  // The unary plus promotes small integer types to int, so that a uint8_t of 65 prints as 65 and
  // not as the letter A.
  std::ostringstream s;
  s << +v;
  return s.str();
}
std::string Show(const std::string& v) { return "\"" + v + "\""; }
std::string Show(const TPointF& p) { return "(" + Show(p.x) + ", " + Show(p.y) + ")"; }
std::string Show(const TVertex& v) {
  return "(" + Show(v.x) + ", " + Show(v.y) + ", flags " + Show(v.flags) + ")";
}

// Comparing bits also makes a NaN equal to a NaN with the same bits, which == would never do, so a
// faithful copy of a NaN is no difference. The overloads for points and vertices below go through
// this one; the template takes the other types with ==.
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
template <class T>
bool Same(const T& a, const T& b) { return a == b; }
bool Same(const TPointF& a, const TPointF& b) { return Same(a.x, b.x) && Same(a.y, b.y); }
// The flags of a vertex are compared whole: the options that mask the flag words of records do not
// reach them.
bool Same(const TVertex& a, const TVertex& b) {
  return Same(a.x, b.x) && Same(a.y, b.y) && a.flags == b.flags;
}

// Holds both indexes, the options and the differences found so far. The Eq overloads compare
// values, Chain and List walk linked data, and Ref compares pointers by path. Show and Same are
// declared above because a template finds overloads for built-in types such as float only if they
// come before it.
class Comparer {
 public:
  Comparer(const TPattern& a, const TPattern& b, const TCompareOptions& o)
      : ia_(a), ib_(b), o_(o) {}

  std::vector<std::string> out;

  // The limit has to be at least 1: with 0 this is true from the start, nothing is recorded, and
  // an empty result means equal.
  bool Full() const { return static_cast<int>(out.size()) >= o_.limit; }

  // Once the limit is reached, further differences are dropped here, so callers need not check
  // Full themselves; List does so only to stop walking early.
  void Diff(const std::string& at, const char* what, const std::string& a, const std::string& b) {
    if (!Full()) out.push_back(at + ": " + what + " " + a + " != " + b);
  }

  template <class T>
  void Eq(const std::string& at, const char* what, const T& a, const T& b) {
    if (!Same(a, b)) Diff(at, what, Show(a), Show(b));
  }

  // Reports each element that differs, with its index, unlike the vector overload, which stops at
  // the first.
  template <class T, std::size_t N>
  void Eq(const std::string& at, const char* what, const std::array<T, N>& a,
          const std::array<T, N>& b) {
    for (std::size_t i = 0; i < N; ++i)
      if (!Same(a[i], b[i])) Diff(at, what, "[" + std::to_string(i) + "] " + Show(a[i]), Show(b[i]));
  }

  // When both are set, the contents go back through Eq, so the overload for their type applies;
  // two unset values are equal.
  template <class T>
  void Eq(const std::string& at, const char* what, const std::optional<T>& a,
          const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) {
      Diff(at, what, a ? "set" : "none", b ? "set" : "none");
      return;
    }
    if (a) Eq(at, what, *a, *b);
  }

  template <class T>
  void Eq(const std::string& at, const char* what, const std::vector<T>& a,
          const std::vector<T>& b) {
    // With different sizes the elements are not compared. Sizes 3 and 4 read "points size 3 != 4".
    if (a.size() != b.size()) {
      Diff(at, what, "size " + std::to_string(a.size()), std::to_string(b.size()));
      return;
    }
    // Only the first differing element is reported, so that a line with 500 moved points takes one
    // place of the limit and not 500.
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Same(a[i], b[i])) {
        Diff(at, what, "[" + std::to_string(i) + "] " + Show(a[i]), Show(b[i]));
        return;
      }
  }

  // A record's flag word (a base point's mode word), without bits 28-31 (or bit 31) when
  // they are left out.
  void Flags(const std::string& at, uint32_t a, uint32_t b) {
    // skipViewFlags wins when both options are set, as its mask clears bit 31 too. For example,
    // 0x80000005 and 5 are equal under either option, but 0x10000005 and 5 only under
    // skipViewFlags.
    const uint32_t mask = o_.skipViewFlags ? 0x0FFFFFFFu : o_.skipSelected ? 0x7FFFFFFFu : 0xFFFFFFFFu;
    Eq(at, "flags", a & mask, b & mask);
  }

  void Eq(const std::string& at, const char* what, const TBoxF& a, const TBoxF& b) {
    Eq(at, what, std::array<float, 4>{a.x0, a.y0, a.x1, a.y1},
       std::array<float, 4>{b.x0, b.y0, b.x1, b.y1});
  }

  // Nodes are compared in pairs up to the end of the shorter chain. With 3 nodes against 5, n
  // stops at 3, a is null and b is not, which reads "3 != more than 3".
  void Chain(const std::string& at, const char* what, const TPolyline* a, const TPolyline* b) {
    int n = 0;
    for (; a != nullptr && b != nullptr && n < kMaxListLength; a = a->next, b = b->next, ++n)
      Eq(at + " " + what + " node " + std::to_string(n), "points", a->points, b->points);
    // Must come before the length check. Two chains that both loop never reach null, so they end
    // here and count as a difference even if their points agree.
    if (n == kMaxListLength) {
      Diff(at, what, "loops", "");
      return;
    }
    if (a != nullptr || b != nullptr) Diff(at, what, Count(n, a != nullptr), Count(n, b != nullptr));
  }

  template <class T>
  void Ref(const std::string& at, const char* what, const T* a, const T* b) {
    // Each pointer is looked up in the index of its own pattern. If a copy still points at a
    // record of the original, that record is missing from the copy's index and shows as "outside",
    // which is reported even when both sides are "outside". Two null pointers are both "none" and
    // equal.
    const std::string pa = ia_.Path(a);
    const std::string pb = ib_.Path(b);
    if (pa != pb || pa == "outside") Diff(at, what, pa, pb);
  }

  // The kind word is compared even if both records are null, and a reference with a wrong word and
  // a wrong target gives two differences.
  void Ref(const std::string& at, const char* what, const TElemRef& a, const TElemRef& b) {
    if (a.word != b.word) Diff(at, what, "kind word " + Show(a.word), Show(b.word));
    Ref(at, what, a.record, b.record);
  }

  // Lists compared pairwise, then their lengths.
  template <class T, class F>
  void List(const std::string& at, const T* a, const T* b, F&& each) {
    // Records are paired by position alone. If one record is missing near the front, every later
    // one is compared with its neighbour, so a single lost record can fill the limit.
    int j = 0;
    for (; a != nullptr && b != nullptr && !Full(); a = a->next, b = b->next, ++j) {
      if (j == kMaxListLength) {
        Diff(at, "list", "loops", "");
        return;
      }
      each(at + " " + std::to_string(j), *a, *b);
    }
    // If the walk stopped because the limit was reached, a and b stand somewhere inside the lists
    // and say nothing about their lengths, hence the check of Full.
    if (!Full() && ((a == nullptr) != (b == nullptr)))
      Diff(at, "list length", Count(j, a != nullptr), Count(j, b != nullptr));
  }

  // "3", or "more than 3" for the list that goes on.
  static std::string Count(int n, bool more) {
    return (more ? "more than " : "") + std::to_string(n);
  }

  bool Computed() const { return !o_.skipComputed; }

  const PathIndex ia_;
  const PathIndex ib_;
  // Only a reference, so the options must outlive the comparer; ComparePatterns keeps both within
  // one call.
  const TCompareOptions& o_;
};

// These macros rely on the names c, at, a and b in the function that uses them, and the field's
// name becomes the label in the message. Only fields named through them or by a direct call are
// compared, so a new field of a record needs its own entry in the function for that record.
#define EQ(f) c.Eq(at, #f, a.f, b.f)
#define CH(f) c.Chain(at, #f, a.f, b.f)
#define RF(f) c.Ref(at, #f, a.f, b.f)
#define FL(f) c.Flags(at, a.f, b.f)

// The vertices are stored data and are compared in any case; only the points derived from them
// depend on skipComputed.
void Line(Comparer& c, const std::string& at, const TLine& a, const TLine& b) {
  if (c.Computed()) {
    EQ(points);
    EQ(offset);
  }
  EQ(vertices); FL(flags); EQ(reserved); EQ(colour); EQ(offsetDist); EQ(startExt); EQ(endExt);
  RF(basePoint); RF(symAxis); RF(graded);
}

// With skipComputed the circle is still checked through its centre and diameter.
void StitchMark(Comparer& c, const std::string& at, const TDZ& a, const TDZ& b) {
  if (c.Computed()) EQ(points);
  EQ(x); EQ(y); EQ(diameter); FL(flags); RF(basePoint); RF(symAxis); RF(graded);
}

void Motif(Comparer& c, const std::string& at, const TMotif& a, const TMotif& b) {
  CH(chain); EQ(x); EQ(y); FL(flags); RF(basePoint); RF(symAxis); RF(graded);
}

void SizeLabel(Comparer& c, const std::string& at, const TSizeLabel& a, const TSizeLabel& b) {
  CH(chain); EQ(x); EQ(y); EQ(angle); EQ(charWidth); EQ(charHeight); EQ(colour); FL(flags);
}

void Notch(Comparer& c, const std::string& at, const TNotch& a, const TNotch& b) {
  EQ(points); EQ(x); EQ(y); EQ(depth); EQ(angle); FL(flags);
}

void Text(Comparer& c, const std::string& at, const TText& a, const TText& b) {
  CH(chain); EQ(text); EQ(x); EQ(y); EQ(angle); EQ(charWidth); EQ(charHeight); FL(flags);
}

void Dim(Comparer& c, const std::string& at, const TDim& a, const TDim& b) {
  CH(textChain); CH(lineChain); EQ(ratio); EQ(offset); EQ(reserved); EQ(text);
  EQ(charWidth); EQ(charHeight); FL(flags); RF(anchor1); RF(anchor2);
}

void BasePoint(Comparer& c, const std::string& at, const TBasePoint& a, const TBasePoint& b) {
  CH(glyph); CH(indexText); EQ(factors); EQ(displacements); EQ(index); EQ(x); EQ(y);
  EQ(angle); EQ(lengthRef); EQ(widthRef); EQ(lengthStep); EQ(widthStep); EQ(targets);
  // Flags is called directly because the word is named mode here and the macro reads flags; the
  // message still says "flags".
  EQ(sharing); c.Flags(at, a.mode, b.mode); RF(axisLine); RF(parent);
}

void PointRow(Comparer& c, const std::string& at, const TPointRow& a, const TPointRow& b) {
  EQ(points); EQ(second); EQ(directions); EQ(nodeIndex); EQ(requested); EQ(startExt);
  EQ(endExt); EQ(sideOffset); EQ(secondDist); EQ(spacing); EQ(pairDist); EQ(diameter);
  EQ(sizeInterval); EQ(countChange); CH(shape); FL(flags); RF(line);
}

void SeamAllow(Comparer& c, const std::string& at, const TSeamAllow& a, const TSeamAllow& b) {
  EQ(points); EQ(positions); EQ(widths); EQ(reserved); RF(line); EQ(from); EQ(to);
}

void SymLine(Comparer& c, const std::string& at, const TSymLine& a, const TSymLine& b) {
  EQ(points); RF(master); EQ(from); EQ(to); RF(axis); FL(flags);
}

void Slot(Comparer& c, const std::string& at, const TSlot& a, const TSlot& b) {
  // Unlike the mirrored points of a piece segment, those of a slot are compared even with
  // skipComputed.
  EQ(points); EQ(mirrored); RF(source); EQ(from); EQ(to); EQ(offset); EQ(depth); EQ(angle);
  FL(flags); RF(foldSeg);
}

void Mark(Comparer& c, const std::string& at, const TMark& a, const TMark& b) {
  EQ(points); EQ(fraction); RF(first); RF(second); EQ(depth); EQ(width); FL(flags); RF(seg);
}

void Chamfer(Comparer& c, const std::string& at, const TChamfer& a, const TChamfer& b) {
  EQ(points); EQ(centre); EQ(middle); RF(first); RF(second); EQ(radius); FL(flags);
}

void SymElem(Comparer& c, const std::string& at, const TSymElem& a, const TSymElem& b) {
  EQ(x); EQ(y); CH(chain); RF(master); RF(axis); FL(flags);
}

void Shared(Comparer& c, const std::string& at, const TShared& a, const TShared& b) {
  CH(guide); EQ(index); EQ(fraction); RF(line); RF(basePoint);
}

void FixDist(Comparer& c, const std::string& at, const TFixDist& a, const TFixDist& b) {
  CH(guide); EQ(index); EQ(anchors); EQ(offsets); EQ(fraction); EQ(fileWords); EQ(note); RF(driven);
  RF(master);
}

void PieceSeg(Comparer& c, const std::string& at, const TPieceSeg& a, const TPieceSeg& b) {
  // The cut points are always compared, while the three point lists made for display or work are
  // left out with skipComputed.
  EQ(cut);
  if (c.Computed()) {
    EQ(working);
    EQ(offset);
    EQ(mirrored);
  }
  RF(source); EQ(from); EQ(to); FL(flags); EQ(seamWidth); EQ(startExt); EQ(endExt);
  RF(prev); RF(succ); RF(mirrorAxis);
}

void PieceElem(Comparer& c, const std::string& at, const TPieceElem& a, const TPieceElem& b) {
  CH(chain); RF(element); FL(flags); RF(foldSeg);
}

void Part(Comparer& c, const std::string& at, const TPart& a, const TPart& b) {
  if (c.Computed()) {
    EQ(box);
    EQ(outline);
    EQ(outward);
  }
  CH(reservedChain); FL(flags); EQ(year); EQ(month); EQ(day); EQ(reserved1); EQ(colour);
  EQ(storedOffset); EQ(reserved2); EQ(perSize);
  // The names given to List match those in PathIndex, so a record reads the same as the place of a
  // difference and as the target of a reference. A new list must be added both here and in
  // IndexPart.
  c.List(at + " graded line", a.gradedLines, b.gradedLines, [&](const auto& p, const auto& x, const auto& y) { Line(c, p, x, y); });
  c.List(at + " graded stitch mark", a.gradedStitchMarks, b.gradedStitchMarks, [&](const auto& p, const auto& x, const auto& y) { StitchMark(c, p, x, y); });
  c.List(at + " graded motif", a.gradedMotifs, b.gradedMotifs, [&](const auto& p, const auto& x, const auto& y) { Motif(c, p, x, y); });
  c.List(at + " outline line", a.outlineLines, b.outlineLines, [&](const auto& p, const auto& x, const auto& y) { Line(c, p, x, y); });
  c.List(at + " inner line", a.innerLines, b.innerLines, [&](const auto& p, const auto& x, const auto& y) { Line(c, p, x, y); });
  c.List(at + " stitch mark", a.stitchMarks, b.stitchMarks, [&](const auto& p, const auto& x, const auto& y) { StitchMark(c, p, x, y); });
  c.List(at + " size label", a.sizeLabels, b.sizeLabels, [&](const auto& p, const auto& x, const auto& y) { SizeLabel(c, p, x, y); });
  c.List(at + " notch", a.notches, b.notches, [&](const auto& p, const auto& x, const auto& y) { Notch(c, p, x, y); });
  c.List(at + " motif", a.motifs, b.motifs, [&](const auto& p, const auto& x, const auto& y) { Motif(c, p, x, y); });
  c.List(at + " text", a.texts, b.texts, [&](const auto& p, const auto& x, const auto& y) { Text(c, p, x, y); });
  c.List(at + " dimension", a.dims, b.dims, [&](const auto& p, const auto& x, const auto& y) { Dim(c, p, x, y); });
  c.List(at + " base point", a.basePoints, b.basePoints, [&](const auto& p, const auto& x, const auto& y) { BasePoint(c, p, x, y); });
  c.List(at + " point row", a.pointRows, b.pointRows, [&](const auto& p, const auto& x, const auto& y) { PointRow(c, p, x, y); });
  c.List(at + " seam allowance", a.seamAllows, b.seamAllows, [&](const auto& p, const auto& x, const auto& y) { SeamAllow(c, p, x, y); });
  c.List(at + " symmetry line", a.symLines, b.symLines, [&](const auto& p, const auto& x, const auto& y) { SymLine(c, p, x, y); });
  c.List(at + " slot", a.slots, b.slots, [&](const auto& p, const auto& x, const auto& y) { Slot(c, p, x, y); });
  c.List(at + " mark", a.marks, b.marks, [&](const auto& p, const auto& x, const auto& y) { Mark(c, p, x, y); });
  c.List(at + " chamfer", a.chamfers, b.chamfers, [&](const auto& p, const auto& x, const auto& y) { Chamfer(c, p, x, y); });
  c.List(at + " symmetry element", a.symElems, b.symElems, [&](const auto& p, const auto& x, const auto& y) { SymElem(c, p, x, y); });
  c.List(at + " shared segment", a.shared, b.shared, [&](const auto& p, const auto& x, const auto& y) { Shared(c, p, x, y); });
  c.List(at + " fixed distance", a.fixDists, b.fixDists, [&](const auto& p, const auto& x, const auto& y) { FixDist(c, p, x, y); });
}

void Piece(Comparer& c, const std::string& at, const TPiece& a, const TPiece& b) {
  if (c.Computed()) {
    EQ(box);
    EQ(outline);
  }
  CH(reservedChain); EQ(number); FL(flags); EQ(reserved1); EQ(colour); EQ(reserved);
  EQ(perSize);
  c.List(at + " outline segment", a.outlineSegs, b.outlineSegs, [&](const auto& p, const auto& x, const auto& y) { PieceSeg(c, p, x, y); });
  c.List(at + " inner segment", a.innerSegs, b.innerSegs, [&](const auto& p, const auto& x, const auto& y) { PieceSeg(c, p, x, y); });
  c.List(at + " element", a.elems, b.elems, [&](const auto& p, const auto& x, const auto& y) { PieceElem(c, p, x, y); });
  c.List(at + " size label", a.sizeLabels, b.sizeLabels, [&](const auto& p, const auto& x, const auto& y) { SizeLabel(c, p, x, y); });
  c.List(at + " notch", a.notches, b.notches, [&](const auto& p, const auto& x, const auto& y) { Notch(c, p, x, y); });
  c.List(at + " point row", a.pointRows, b.pointRows, [&](const auto& p, const auto& x, const auto& y) { PointRow(c, p, x, y); });
  c.List(at + " text", a.texts, b.texts, [&](const auto& p, const auto& x, const auto& y) { Text(c, p, x, y); });
  c.List(at + " slot", a.slots, b.slots, [&](const auto& p, const auto& x, const auto& y) { Slot(c, p, x, y); });
  c.List(at + " mark", a.marks, b.marks, [&](const auto& p, const auto& x, const auto& y) { Mark(c, p, x, y); });
  c.List(at + " chamfer", a.chamfers, b.chamfers, [&](const auto& p, const auto& x, const auto& y) { Chamfer(c, p, x, y); });
}

void Name(Comparer& c, const std::string& at, const TSizeName& a, const TSizeName& b) {
  EQ(value); EQ(text); EQ(words);
}

void Series(Comparer& c, const std::string& at, const TSizeSeries& a, const TSizeSeries& b) {
  // The flags of the series are compared whole, as EQ does not apply the masks for view flags.
  EQ(increments); EQ(output); EQ(flags); EQ(system); EQ(shoeClass); EQ(fitting); EQ(base);
  EQ(smallest); EQ(largest); EQ(step); EQ(current); EQ(count); EQ(baseLength);
  EQ(baseGirth); EQ(lengthStep); EQ(widthStep); EQ(targets); EQ(lengthAdj); EQ(widthAdj);
  EQ(labelFlags); EQ(backupNumber); EQ(nameTemplate);
  c.List(at + " name", a.names, b.names, [&](const auto& p, const auto& x, const auto& y) { Name(c, p, x, y); });
}

#undef EQ
#undef CH
#undef RF
#undef FL

}  // namespace

std::vector<std::string> ComparePatterns(const TPattern& a, const TPattern& b,
                                         const TCompareOptions& options) {
  // Both patterns are indexed completely before the first comparison, since a reference may lead
  // to a record in a later part or piece.
  Comparer c(a, b, options);
  if (!options.skipModified) c.Eq("pattern", "modified", a.modified, b.modified);
  // The order decides what is seen when there are many differences: if the series and the parts
  // use up the limit, nothing about the pieces is reported.
  Series(c, "series", a.series, b.series);
  c.List("part", &a.first, &b.first, [&](const auto& p, const auto& x, const auto& y) { Part(c, p, x, y); });
  c.List("piece", a.pieces, b.pieces, [&](const auto& p, const auto& x, const auto& y) { Piece(c, p, x, y); });
  return c.out;
}

::testing::AssertionResult PatternsEqual(const TPattern& a, const TPattern& b,
                                         const TCompareOptions& options) {
  const std::vector<std::string> d = ComparePatterns(a, b, options);
  if (d.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  // The "+" means that the limit was reached and there may be more. With a limit of 20, exactly 20
  // differences also read "20+".
  failure << d.size() << (static_cast<int>(d.size()) >= options.limit ? "+" : "")
          << " difference(s):";
  for (const std::string& line : d) failure << "\n  " << line;
  return failure;
}
