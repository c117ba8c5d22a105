/*
 * Duplicates a part's records, gathers their outlines and points into chains and arrays, and moves
 * selected records from one part to another. The list copies run through CopyEach or
 * CopySelectedEach, which take a function that makes one record, often a Clone. Copies get their
 * own polyline chains, while pointers to lines, base points and other elements are carried over
 * unchanged, so a copy meant for another part must be pointed at that part's records afterwards.
 * The joining functions share JoinPoints and differ in which points they ask of each line.
 */
#include "model/kindcopy.h"

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/cascade.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/pieceseg.h"
#include "model/propagate.h"
#include "model/stitchmark.h"

namespace {

bool Selected(uint32_t flags) { return (flags & kFlagSelected) != 0; }

// A copy of every record of the list made by copy(record), in order. Each record is held
// while it is filled, and the list while it is built: memory that runs out part way leaks
// nothing.
template <class T, class Copy>
T* CopyEach(const T* list, Copy copy) {
  TListBuilder<T> out;
  for (const T* r = list; r != nullptr; r = r->next) out.Add(copy(*r));
  return out.Take();
}

// Copies of the selected records; the originals lose bit 31, the copies keep it.
template <class T, class Copy>
T* CopySelectedEach(T* list, Copy copy) {
  TListBuilder<T> out;
  for (T* r = list; r != nullptr; r = r->next) {
    if (!Selected(r->flags)) continue;
    out.Add(copy(*r));
    // Cleared only after the copy is made, since the copy takes its flags from the original while
    // the bit is still set.
    r->flags &= ~kFlagSelected;
  }
  return out.Take();
}

// A float pixel offset truncated toward zero into the int range (0 for NaN).
int32_t TruncToInt(float v) {
  // Infinities leave here too, giving 0 and not one of the limits.
  if (!std::isfinite(v)) return 0;
  // 2147483520 is the largest float below 2^31, and INT32_MAX itself has no float value. Casting a
  // float outside the int range is undefined, so both ends are pinned before the cast.
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Whole-list copies

TLine* CopyList(const TLine* lines) {
  return CopyEach(lines, [](const TLine& l) { return Clone(l); });
}

TDZ* CopyList(const TDZ* marks) {
  return CopyEach(marks, [](const TDZ& m) { return Clone(m); });
}

TMotif* CopyList(const TMotif* motifs) {
  return CopyEach(motifs, [](const TMotif& m) { return Clone(m); });
}

TText* CopyList(const TText* texts) { return CloneTextList(texts); }
// Gives the same result as CopyList, because CloneTextList already duplicates each text's chain.
TText* CopyListDeep(const TText* texts) { return CloneTextList(texts); }

TSizeLabel* CopyList(const TSizeLabel* labels) {
  return CopyEach(labels, [](const TSizeLabel& l) {
    // Built field by field so that the label gets a chain of its own and the source's link is not
    // carried over.
    auto c = std::make_unique<TSizeLabel>();
    c->chain = CopyChain(l.chain);
    c->x = l.x;
    c->y = l.y;
    c->angle = l.angle;
    c->charWidth = l.charWidth;
    c->charHeight = l.charHeight;
    c->colour = l.colour;
    c->flags = l.flags;
    return c.release();
  });
}

TNotch* CopyList(const TNotch* notches) {
  return CopyEach(notches, [](const TNotch& n) {
    TNotch* c = new TNotch(n);
    // The whole-record copy brings the source's link along; left in place, it would tie the new
    // record to the old list.
    c->next = nullptr;
    return c;
  });
}

TDim* CopyList(const TDim* dims) {
  return CopyEach(dims, [](const TDim& d) {
    auto c = std::make_unique<TDim>();
    c->textChain = CopyChain(d.textChain);
    c->lineChain = CopyChain(d.lineChain);
    c->ratio = d.ratio;
    c->offset = d.offset;
    c->reserved = d.reserved;
    c->text = d.text;
    c->charWidth = d.charWidth;
    c->charHeight = d.charHeight;
    c->flags = d.flags;
    c->anchor1 = d.anchor1;
    c->anchor2 = d.anchor2;
    return c.release();
  });
}

// The point vectors and the shape chain are duplicated, but line is taken over as it is, so the
// new row still stands on the source's line.
TPointRow* Clone(const TPointRow& r) {
  auto c = std::make_unique<TPointRow>();
  c->points = r.points;
  c->second = r.second;
  c->directions = r.directions;
  c->nodeIndex = r.nodeIndex;
  c->requested = r.requested;
  c->startExt = r.startExt;
  c->endExt = r.endExt;
  c->sideOffset = r.sideOffset;
  c->secondDist = r.secondDist;
  c->spacing = r.spacing;
  c->pairDist = r.pairDist;
  c->diameter = r.diameter;
  c->sizeInterval = r.sizeInterval;
  c->countChange = r.countChange;
  c->shape = CopyChain(r.shape);
  c->flags = r.flags;
  c->line = r.line;
  return c.release();
}

TPointRow* CopyList(const TPointRow* rows) {
  return CopyEach(rows, [](const TPointRow& r) { return Clone(r); });
}

TSlot* CopyList(const TSlot* slots) {
  return CopyEach(slots, [](const TSlot& s) {
    TSlot* c = new TSlot(s);
    // As for notches, the link copied with the record must not lead back into the source list.
    c->next = nullptr;
    return c;
  });
}

// Starts from a fresh record and not from a full copy as CopyList does, so whatever a slot holds
// beyond these seven fields keeps its default.
TSlot* CopyListBare(const TSlot* slots) {
  return CopyEach(slots, [](const TSlot& s) {
    auto c = std::make_unique<TSlot>();
    c->source = s.source;
    c->from = s.from;
    c->to = s.to;
    c->offset = s.offset;
    c->depth = s.depth;
    c->angle = s.angle;
    c->flags = s.flags;
    return c.release();
  });
}

TMark* CopyList(const TMark* marks) {
  return CopyEach(marks, [](const TMark& m) {
    TMark* c = new TMark(m);
    c->next = nullptr;
    return c;
  });
}

TChamfer* CopyList(const TChamfer* chamfers) {
  return CopyEach(chamfers, [](const TChamfer& m) {
    TChamfer* c = new TChamfer(m);
    c->next = nullptr;
    return c;
  });
}

// The guide is duplicated, but the line and base point are shared with the source. Freeing either
// one leaves both segments pointing at it.
TShared* CopyList(const TShared* segments) {
  return CopyEach(segments, [](const TShared& s) {
    auto c = std::make_unique<TShared>();
    c->guide = CopyChain(s.guide);
    c->index = s.index;
    c->fraction = s.fraction;
    c->line = s.line;
    c->basePoint = s.basePoint;
    return c.release();
  });
}

TFixDist* CopyList(const TFixDist* rules, int sizeCount) {
  (void)sizeCount;  // the notes carry their own length
  return CopyEach(rules, [](const TFixDist& r) {
    auto c = std::make_unique<TFixDist>();
    c->guide = CopyChain(r.guide);
    c->index = r.index;
    // Index, anchors and offsets are copied as a set: ApplyGrading finds the entry of a held point
    // by its distance from index[1], so they must agree. Driven element and master stay those of
    // the source rule.
    c->anchors = r.anchors;
    c->offsets = r.offsets;
    c->fraction = r.fraction;
    c->fileWords = r.fileWords;
    c->note = r.note;
    c->driven = r.driven;
    c->master = r.master;
    return c.release();
  });
}

TPieceElem* CopyList(const TPieceElem* elems) {
  return CopyEach(elems, [](const TPieceElem& e) {
    auto c = std::make_unique<TPieceElem>();
    c->chain = CopyChain(e.chain);
    // Refers to the same element as the source; the chain above is the copy's own.
    c->element = e.element;
    c->flags = e.flags;
    c->foldSeg = e.foldSeg;
    return c.release();
  });
}

TPieceSeg* CopyList(const TPieceSeg* segs) {
  return CopyEach(segs, [](const TPieceSeg& s) {
    std::unique_ptr<TPieceSeg> c(Clone(s));
    c->next = nullptr;
    // These take the source's values, so they do not refer to records of the new list, whose order
    // is carried by next alone. The mirror axis is dropped.
    c->prev = s.prev;
    c->succ = s.succ;
    c->mirrorAxis = nullptr;
    return c.release();
  });
}

// ---------------------------------------------------------------------------------------
// Selected copies

TLine* CopySelected(TLine* lines) {
  return CopySelectedEach(lines, [](const TLine& l) { return Clone(l); });
}
TDZ* CopySelected(TDZ* marks) {
  return CopySelectedEach(marks, [](const TDZ& m) { return Clone(m); });
}
TMotif* CopySelected(TMotif* motifs) {
  return CopySelectedEach(motifs, [](const TMotif& m) { return Clone(m); });
}
TText* CopySelected(TText* texts) {
  // Uses the single-record Clone, as CloneTextList does, but also takes the selection off the
  // originals.
  return CopySelectedEach(texts, [](const TText& t) { return Clone(t); });
}

// ---------------------------------------------------------------------------------------
// Single records

TDZ* Clone(const TDZ& mark) {
  // The outline points and the graded copies are not carried over. A caller that needs the outline
  // has to build it, as CloneForBase does.
  auto c = std::make_unique<TDZ>();
  c->x = mark.x;
  c->y = mark.y;
  c->diameter = mark.diameter;
  c->flags = mark.flags;
  c->basePoint = mark.basePoint;
  return c.release();
}

// Duplicates the shape chain, so unlike a stitch mark the copy has its outline at once. The graded
// copies are not carried over.
TMotif* Clone(const TMotif& motif) {
  auto c = std::make_unique<TMotif>();
  c->chain = CopyChain(motif.chain);
  c->x = motif.x;
  c->y = motif.y;
  c->flags = motif.flags;
  c->basePoint = motif.basePoint;
  return c.release();
}

TText* Clone(const TText& text) {
  auto c = std::make_unique<TText>();
  c->chain = CopyChain(text.chain);
  c->text = text.text;
  c->x = text.x;
  c->y = text.y;
  c->angle = text.angle;
  c->charWidth = text.charWidth;
  c->charHeight = text.charHeight;
  c->flags = text.flags;
  return c.release();
}

TText* CloneTextList(const TText* texts) {
  return CopyEach(texts, [](const TText& t) { return Clone(t); });
}

TRefGroup* Clone(const TRefGroup& group) {
  auto c = std::make_unique<TRefGroup>();
  c->chain = CopyChain(group.chain);
  c->words = group.words;
  c->colour = group.colour;
  c->flags = group.flags;
  return c.release();
}

TDZ* CloneForBase(const TDZ& mark, TBasePoint* basePoint) {
  std::unique_ptr<TDZ> c(Clone(mark));
  c->basePoint = basePoint;
  // Needed because Clone leaves the outline points behind.
  BuildOutline(*c);
  return c.release();
}

TDZ* CopyStitchMarksToBase(const TDZ* marks, TBasePoint* basePoint) {
  return CopyEach(marks, [&](const TDZ& m) { return CloneForBase(m, basePoint); });
}

// The base point is stored as given and stays the caller's. No outline is built, since Clone has
// already copied the chain.
TMotif* CloneForBase(const TMotif& motif, TBasePoint* basePoint) {
  std::unique_ptr<TMotif> c(Clone(motif));
  c->basePoint = basePoint;
  return c.release();
}

TMotif* CopyMotifsToBase(const TMotif* motifs, TBasePoint* basePoint) {
  return CopyEach(motifs, [&](const TMotif& m) { return CloneForBase(m, basePoint); });
}

// ---------------------------------------------------------------------------------------
// Chains

void TChainTail::Append(TPolyline* chain) {
  // The chain is linked in, not copied, so it must not have another owner. A null chain, as an
  // element without a shape may give, changes nothing.
  if (chain == nullptr) return;
  if (tail == nullptr) head = chain;
  else tail->next = chain;
  // A motif or text may bring several polylines. Walking on to the last one matters: were tail
  // left on the first of three, the next Append would overwrite its link and lose the other two.
  tail = chain;
  while (tail->next != nullptr) tail = tail->next;
}

// A flag of 0 takes each line, another value just the selected ones. A new polyline is made per
// line, because the chain takes over what it is given.
void AppendToChain(const TLine* lines, int flag, TChainTail& chain) {
  for (const TLine* l = lines; l != nullptr; l = l->next)
    if (flag == 0 || Selected(l->flags)) chain.Append(NewPolyline(l->points));
}

void AppendToChain(const TDZ* marks, int flag, TChainTail& chain) {
  for (const TDZ* m = marks; m != nullptr; m = m->next)
    if (flag == 0 || Selected(m->flags)) chain.Append(NewPolyline(m->points));
}

// Copies the motif's chain, since linking the original in would leave it with two owners and alter
// its last link.
void AppendToChain(const TMotif* motifs, int flag, TChainTail& chain) {
  for (const TMotif* m = motifs; m != nullptr; m = m->next)
    if (flag == 0 || Selected(m->flags)) chain.Append(CopyChain(m->chain));
}

void AppendToChain(const TText* texts, int flag, TChainTail& chain) {
  for (const TText* t = texts; t != nullptr; t = t->next)
    if (flag == 0 || Selected(t->flags)) chain.Append(CopyChain(t->chain));
}

// Base points keep the selection bit in mode, so that is what is tested here.
void AppendToChain(const TBasePoint* basePoints, int flag, TChainTail& chain) {
  for (const TBasePoint* b = basePoints; b != nullptr; b = b->next)
    if (flag == 0 || Selected(b->mode)) chain.Append(CopyChain(b->glyph));
}

// ---------------------------------------------------------------------------------------
// Other

void RegenerateAll(TLine* lines) {
  for (TLine* l = lines; l != nullptr; l = l->next) Regenerate(*l);
}

ContourNode* ListToChain(TPieceSeg* segs) {
  ContourNode* head = nullptr;
  // Points at the place where the next node goes: head at first, then the next field of the last
  // node. Skipped segments therefore leave no gap, and the first node needs no special case. With
  // nothing to convert the result is null.
  ContourNode** link = &head;
  for (TPieceSeg* s = segs; s != nullptr; s = s->next) {
    if (s->cut.empty()) continue;
    ContourNode* node = ToChainNode(*s);
    if (node == nullptr) continue;
    *link = node;
    link = &node->next;
  }
  return head;
}

namespace {

// The rendered points of each line as pointsOf gives them, joined end to start.
template <class PointsOf>
int JoinPoints(const TLine* lines, std::vector<TPointF>& out, PointsOf pointsOf) {
  // Swapping with an empty vector also releases the old storage, which clear() would keep. From
  // here on a return of 0 leaves out empty.
  std::vector<TPointF>().swap(out);
  // Lines without points add nothing (they would make the sum one too small).
  long long total = 0;
  // Each line counts one less than its points because neighbours share a joint: 4, 3 and 5 points
  // give 3 + 2 + 4 = 9, and the one added at the end makes 10.
  for (const TLine* l = lines; l != nullptr; l = l->next)
    if (!pointsOf(*l).empty()) total += static_cast<long long>(pointsOf(*l).size()) - 1;
  // Zero means that no line has two points or more, so there is nothing to join. The upper limit
  // keeps total + 1 within int for the return value.
  if (total <= 0 || total >= INT32_MAX) return 0;
  out.resize(static_cast<size_t>(total) + 1);
  size_t at = 0;
  bool started = false;
  for (const TLine* l = lines; l != nullptr; l = l->next) {
    const std::vector<TPointF>& points = pointsOf(*l);
    if (points.empty()) continue;
    if (started) --at;  // the joint: this line's first point replaces the previous last
    for (const TPointF& p : points) out[at++] = p;
    started = true;
  }
  return static_cast<int>(total) + 1;
}

}  // namespace

int JoinRendered(const TLine* lines, std::vector<TPointF>& out) {
  // The return type is spelled out because a deduced one would be by value, and JoinPoints asks
  // for the points several times per line.
  return JoinPoints(lines, out, [](const TLine& l) -> const std::vector<TPointF>& { return l.points; });
}

int JoinRenderedAtSize(const TLine* lines, int k, std::vector<TPointF>& out) {
  // A negative k stands for the base size.
  if (k < 0) return JoinRendered(lines, out);
  return JoinPoints(lines, out, [k](const TLine& l) -> const std::vector<TPointF>& {
    const TLine* copy = GradedCopyAt(l, k);
    // A line without a copy at this size gives its base points, so the joined run has no hole in
    // it.
    return copy != nullptr ? copy->points : l.points;
  });
}

// Writes control points, not rendered ones, each line followed by a (0, 0) entry. The index is
// both start and result: from 0, lines of 4 and 3 control points leave it at 9. With scale 0.5 and
// box.x0 = 10, an x of 25 becomes 7.5 and is stored as 7.
void WritePreviewPoints(const TLine* lines, std::vector<TPointI>& out, int& index,
                        const TBoxF& box, float scale) {
  if (index < 0) index = 0;
  for (const TLine* l = lines; l != nullptr; l = l->next) {
    if ((l->flags & kLineGradedCopy) != 0) continue;
    const size_t need = static_cast<size_t>(index) + l->vertices.size() + 1;
    // Grows but never shrinks, so entries past index may be left from an earlier call; index, not
    // out.size(), tells how much is valid.
    if (out.size() < need) out.resize(need);
    for (const TVertex& v : l->vertices) {
      out[static_cast<size_t>(index)] = {TruncToInt(scale * (v.x - box.x0)),
                                         TruncToInt(scale * (v.y - box.y0))};
      ++index;
    }
    out[static_cast<size_t>(index)] = {0, 0};
    ++index;
  }
}

// ---------------------------------------------------------------------------------------
// Moving the selection between parts

void TakeSelectedFrom(TPart& part, TPart& other, TPiece*& pieces) {
  if (&part == &other) return;
  // The pieces are cut from other's lines: what they hold of the moved records stays behind.
  std::vector<TLine*> lines;
  // Collected before the move, while the selection bits in other still tell which records go. The
  // pointers are used again at the end, which relies on the take relinking the records and not
  // replacing them by copies.
  std::vector<TDZ*> marks;
  std::vector<TMotif*> motifs;
  for (TLine* l = other.innerLines; l != nullptr; l = l->next)
    if (Selected(l->flags)) lines.push_back(l);
  for (TDZ* m = other.stitchMarks; m != nullptr; m = m->next)
    if (Selected(m->flags)) marks.push_back(m);
  for (TMotif* m = other.motifs; m != nullptr; m = m->next)
    if (Selected(m->flags)) motifs.push_back(m);
  // Runs before the take, while the lines still belong to other, which the call is given along
  // with the pieces.
  for (TLine* l : lines) RemoveElementAll(pieces, l, other);
  for (TDZ* m : marks) UnlinkElementAll(pieces, m);
  for (TMotif* m : motifs) UnlinkElementAll(pieces, m);
  // What stands on the moved records only goes with them (point rows, allowances, slots,
  // marks between moved lines, ...); what stays and refers to them goes.
  TTakeChoice choice;
  choice.selected = true;
  TakeChosenElements(part, other, pieces, choice);
  // The moved records grade from the part's main base point.
  TBasePoint* main = part.basePoints;
  // Without this the records would go on pointing at base points of the part they came from. If
  // the part has no base point, they end up with null.
  for (TLine* l : lines) l->basePoint = main;
  for (TDZ* m : marks) m->basePoint = main;
  for (TMotif* m : motifs) m->basePoint = main;
}
