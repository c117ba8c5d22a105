/*
 * Fills a caller-owned TPattern with parts, lines, elements and pieces through chained calls that
 * work on cursors left by earlier calls. Part and First choose where lines and elements go, a line
 * call sets the line that seam allowances, point rows and graded copies use, and Piece opens the
 * piece that segments join. A base point has to come before the lines and marks meant to hang on
 * it, because the root is read once as each is made. Changing the part does not reset the last
 * line, stitch mark or piece.
 */
#include "tests/support/pattern_builder.h"

#include "geometry/list.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/series.h"

namespace {

// Records whose list operations belong to later work are made here with the list templates.
template <class T>
T* NewAtTail(T*& head) {
  T* r = new T();
  AppendToList(head, r);
  return r;
}

std::vector<TVertex> Vertices(std::initializer_list<TPointF> points) {
  std::vector<TVertex> v;
  for (TPointF p : points) v.push_back(MakeVertex(p));
  return v;
}

}  // namespace

// Keeps a reference and raw pointers into pattern, so pattern has to outlive the builder.
PatternBuilder::PatternBuilder(TPattern& pattern) : pattern_(pattern), part_(&pattern.first) {}

// Zeroing count and current undoes an earlier Graded, so Graded has to follow Sizes.
PatternBuilder& PatternBuilder::Sizes(int smallest, int largest, int step, int base) {
  TSizeSeries& s = pattern_.series;
  s.smallest = smallest;
  s.largest = largest;
  s.step = step;
  s.base = base;
  s.count = 0;
  s.current = 0;
  return *this;
}

PatternBuilder& PatternBuilder::Steps(float baseLength, float baseGirth, float lengthStep, float widthStep) {
  TSizeSeries& s = pattern_.series;
  s.baseLength = baseLength;
  s.baseGirth = baseGirth;
  s.lengthStep = lengthStep;
  s.widthStep = widthStep;
  return *this;
}

PatternBuilder& PatternBuilder::Graded() {
  pattern_.series.count = 0;
  InitCount(pattern_.series);
  return *this;
}

PatternBuilder& PatternBuilder::First() {
  part_ = &pattern_.first;
  return *this;
}

PatternBuilder& PatternBuilder::Part(int layer) {
  // The first part is a member of the pattern, so further parts are chained from its next pointer.
  part_ = NewPart(layer, pattern_.first.next);
  return *this;
}

TLine* PatternBuilder::AddLine(TLine*& list, std::initializer_list<TPointF> points) {
  TLine* line = NewLine(list, kLineNewColour);
  line->vertices = Vertices(points);
  line->points.assign(points.begin(), points.end());
  // Null while the part has no base point; one added later is not filled in here.
  line->basePoint = Root();
  line_ = line;
  return line;
}

PatternBuilder& PatternBuilder::Line(std::initializer_list<TPointF> points) {
  AddLine(part_->outlineLines, points);
  return *this;
}

PatternBuilder& PatternBuilder::Inner(std::initializer_list<TPointF> points) {
  AddLine(part_->innerLines, points);
  return *this;
}

PatternBuilder& PatternBuilder::OutputSquare(uint32_t outlineMode, uint32_t innerMode) {
  Steps(250, 250, 10, 5);
  pattern_.series.flags |= kSeriesPatternKind;
  // The three lines end at (1000, 5000), so Closed adds the fourth side back to (1000, 1000) and
  // the loops below see it too.
  Sizes(200, 240, 10, 220)
      .Part(0)
      .BasePoint({3000, 3000})
      .Line({{1000, 1000}, {5000, 1000}})
      .Line({{5000, 1000}, {5000, 5000}})
      .Line({{5000, 5000}, {1000, 5000}})
      .Closed()
      .Inner({{2000, 3000}, {4000, 3000}});
  for (TLine* l = part_->outlineLines; l; l = l->next) l->flags = (l->flags & ~kLineOutputMask) | outlineMode;
  part_->innerLines->flags = (part_->innerLines->flags & ~kLineOutputMask) | innerMode;
  for (TLine* list : {part_->outlineLines, part_->innerLines})
    for (TLine* l = list; l; l = l->next) {
      l->SetCurveType(4);
      Regenerate(*l);
    }
  // Closed computed the outline before the lines were regenerated, so it is computed again.
  UpdateOutline(*part_);
  return *this;
}

PatternBuilder& PatternBuilder::Closed() {
  TLine* first = part_->outlineLines;
  TLine* last = LastInList(first);
  // first is tested before last is dereferenced; with no lines, or no points at either end, the
  // outline is left unbuilt.
  if (first == nullptr || first->points.empty() || last->points.empty()) return *this;
  const TPointF start = first->points.front();
  const TPointF end = last->points.back();
  // With lines (0, 0)-(1000, 0) and (1000, 0)-(1000, 500) this adds (1000, 500)-(0, 0). The added
  // line also becomes the last line, so a following SeamAllow or PointRow refers to it.
  if (!(start == end)) AddLine(part_->outlineLines, {end, start});
  // The outline polygon, box, outward copy and orientation as the program builds them (the
  // polygon keeps its closing point). The main base point stays where the test put it.
  TBasePoint* main = part_->basePoints;
  const TPointF at = main != nullptr ? TPointF{main->x, main->y} : TPointF{};
  UpdateOutline(*part_, {});
  if (main != nullptr) {
    main->x = at.x;
    main->y = at.y;
  }
  return *this;
}

PatternBuilder& PatternBuilder::GradedCopies(int count) {
  if (line_ == nullptr) return *this;
  TLine* copies = MakeGraded(*line_, count, [](TBasePoint&, int, TPointF&) {});
  if (copies == nullptr) return *this;
  // Rendered points are rebuilt from each copy's own vertices, as the builder's lines are drawn
  // without smoothing.
  for (TLine* c = copies; c != nullptr; c = c->next) {
    c->points.clear();
    for (const TVertex& v : c->vertices) c->points.push_back(v.Pt());
  }
  line_->graded = copies;
  // The line's graded pointer and the part's list share the same records. The current part
  // receives them, so it must still be the part that holds the line.
  AppendLine(part_->gradedLines, copies);
  return *this;
}

PatternBuilder& PatternBuilder::BasePoint(TPointF at) {
  // Root and length are read before the append; afterwards the first base point would find itself
  // as its parent. The second base point gets index 1, the third 2.
  TBasePoint* root = Root();
  const int index = static_cast<int>(ListLength(part_->basePoints));
  TBasePoint* bp = NewAtTail(part_->basePoints);
  bp->x = at.x;
  bp->y = at.y;
  if (root != nullptr) {
    bp->parent = root;
    bp->index = index;
  }
  basePoint_ = bp;
  return *this;
}

PatternBuilder& PatternBuilder::StitchMark(TPointF at, float diameter) {
  TDZ* mark = NewStitchMark(part_->stitchMarks);
  mark->x = at.x;
  mark->y = at.y;
  mark->diameter = diameter;
  mark->flags |= kOutPen;
  mark->basePoint = Root();
  stitchMark_ = mark;
  return *this;
}

PatternBuilder& PatternBuilder::Motif(TPointF at) {
  TMotif* motif = NewMotif(part_->motifs);
  motif->x = at.x;
  motif->y = at.y;
  motif->flags |= kOutPen;
  motif->basePoint = Root();
  motif_ = motif;
  return *this;
}

PatternBuilder& PatternBuilder::SeamAllow(float from, float to) {
  TSeamAllow* sa = NewSeamAllow(part_->seamAllows);
  sa->line = line_;
  sa->from = from;
  sa->to = to;
  return *this;
}

PatternBuilder& PatternBuilder::PointRow() {
  NewPointRow(part_->pointRows)->line = line_;
  return *this;
}

PatternBuilder& PatternBuilder::Shared() {
  TShared* sh = NewAtTail(part_->shared);
  sh->line = line_;
  sh->basePoint = Root();
  return *this;
}

PatternBuilder& PatternBuilder::FixDist() {
  TFixDist* fd = NewAtTail(part_->fixDists);
  // Both cursors start null and are stored as they are, so make a stitch mark and a line first.
  fd->driven = StitchMarkRef(stitchMark_);
  fd->master = line_;
  return *this;
}

PatternBuilder& PatternBuilder::Piece(int number) {
  piece_ = NewAtTail(pattern_.pieces);
  piece_->number = number;
  // LastSeg stays null until the new piece gets a segment.
  seg_ = nullptr;
  return *this;
}

PatternBuilder& PatternBuilder::Seg(TElemRef source, float from, float to) {
  if (piece_ == nullptr) Piece(0);
  TPieceSeg* seg = NewAtTail(piece_->outlineSegs);
  seg->source = source;
  seg->from = from;
  seg->to = to;
  TPieceSeg* head = piece_->outlineSegs;
  // Finds the segment before seg by walking next, which ends in null while prev and succ form the
  // ring. Adding C to A, B stops at B, then links B to C and C to A. A lone segment is its own
  // prev and succ.
  TPieceSeg* prev = seg == head ? seg : head;
  while (prev->next != nullptr && prev->next != seg) prev = prev->next;
  seg->prev = prev;
  prev->succ = seg;
  seg->succ = head;
  head->prev = seg;
  seg_ = seg;
  return *this;
}

PatternBuilder& PatternBuilder::Segs() {
  // Run Closed first, or the closing line gets no segment.
  for (TLine* l = part_->outlineLines; l != nullptr; l = l->next) Seg(LineRef(l));
  return *this;
}

PatternBuilder& PatternBuilder::InnerSeg(TElemRef source, float from, float to) {
  if (piece_ == nullptr) Piece(0);
  TPieceSeg* seg = NewAtTail(piece_->innerSegs);
  seg->source = source;
  seg->from = from;
  seg->to = to;
  seg_ = seg;
  return *this;
}

PatternBuilder& PatternBuilder::Elem(TElemRef element) {
  if (piece_ == nullptr) Piece(0);
  NewPieceElem(piece_->elems)->element = element;
  return *this;
}

TLine* PatternBuilder::OutlineLine(int i) { return NthInList(part_->outlineLines, i); }
