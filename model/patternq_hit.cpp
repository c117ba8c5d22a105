// Hit testing over the whole pattern (kept apart from patternq.cpp, which includes
// propagate.h: that header and frontstate.h cannot share a file).
#include <algorithm>
#include <cstddef>

#include "geometry/polygon.h"
#include "model/frontstate.h"
#include "model/patternq.h"
#include "model/queries.h"

namespace {

bool Hidden(uint32_t flags) { return (flags & kFlagHidden) != 0; }

bool Touches(const TBoxF& box, const std::vector<TPointF>& points, int& index) {
  return PolylineHitsRect(box, points, index) != 0;
}
// The end index of the first segment that touches the box, as the line-like picks report
// it; 0 when none.
int TouchedSegmentEnd(const TBoxF& box, const std::vector<TPointF>& points) {
  // The call needs somewhere to put its vertex, but the segment end is taken from the return
  // value, so this one is dropped.
  int vertex = 0;
  return PolylineHitsRect(box, points, vertex);
}
bool Touches(const TBoxF& box, const std::vector<TPointF>& points) {
  int index = 0;
  return Touches(box, points, index);
}
// The cast is there because ChainHitsRect takes a mutable chain. Only whether it returns a node
// matters here.
bool ChainTouches(const TPolyline* chain, const TBoxF& box) {
  return ChainHitsRect(const_cast<TPolyline*>(chain), box) != nullptr;
}

// Fills slots in order until they run out.
class Hits {
 public:
  // Room is the smaller of the caller's span and kHitSlotCount, so a longer span is never filled
  // past that count. An empty span is full from the start.
  explicit Hits(std::span<TPickSlot> slots)
      : slots_(slots), room_(std::min<std::size_t>(slots.size(), kHitSlotCount)) {}

  bool Full() const { return n_ >= room_; }
  int Count() const { return static_cast<int>(n_); }

  // A hit that finds no room is dropped silently, so the order of the calls decides which hits
  // survive.
  void Add(uint8_t kind, void* record, TPart& part, int index = 0) {
    if (Full()) return;
    TPickSlot& s = slots_[n_++];
    s.toolWord = kind;
    // Lines and their seam offsets are referenced as lines; the kind says which list.
    const bool line = kind == kKindOutlineLine || kind == kKindInnerLine || kind == kKindLineOffset;
    // The reference carries kKindLine for outline lines, inner lines and seam offsets alike. A
    // reader that must tell them apart has to look at toolWord.
    s.picked = TElemRef(record, line ? static_cast<uint32_t>(kKindLine) : static_cast<uint32_t>(kind));
    s.part = &part;
    // Holds the touched segment's end index for line-like records, or the index HitsRect gives for
    // a point row. The other kinds leave it 0.
    s.filter = static_cast<uint32_t>(index);
  }

 private:
  std::span<TPickSlot> slots_;
  std::size_t room_;
  std::size_t n_ = 0;
};

// The blocks run in a fixed order, and that order is the priority once slots run short: base
// points come first and lines last. Moving a block changes what a crowded box returns.
void HitPart(TPart& part, const TBoxF& box, uint32_t filter, uint32_t mask, Hits& hits) {
  const bool graded = (filter & kHitGraded) != 0;
  if ((filter & kHitBasePoints) != 0)
    for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next)
      if (!Hidden(b->mode) && (ChainTouches(b->glyph, box) || ChainTouches(b->indexText, box) ||
                               PtInRectF({b->x, b->y}, box)))
        hits.Add(kKindBasePoint, b, part);
  // A graded request adds the graded list to the normal marks. The shown copies are tried only
  // without it, and only while hidden records are masked out.
  if ((filter & kHitStitchMarks) != 0) {
    for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
      if ((m->flags & mask) == 0 && HitsRect(box, *m)) hits.Add(kKindStitchMark, m, part);
    if (graded)
      for (TDZ* m = part.gradedStitchMarks; m != nullptr; m = m->next)
        if (!Hidden(m->flags) && HitsRect(box, *m)) hits.Add(kKindStitchMark, m, part);
    // A mark the size display hides is seen as its shown copy.
    if (!graded && (filter & kHitShownCopies) != 0 && (mask & kFlagHidden) != 0)
      for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next)
        if (ShownCopyTouches(*m, box, mask)) hits.Add(kKindStitchMark, m, part);
  }
  if ((filter & kHitPointRows) != 0)
    for (TPointRow* r = part.pointRows; r != nullptr; r = r->next) {
      int index = 0;
      if (HitsRect(*r, box, index)) hits.Add(kKindPointRow, r, part, index);
    }
  if ((filter & kHitSlots) != 0)
    for (TSlot* s = part.slots; s != nullptr; s = s->next)
      if (HitsRect(*s, box)) hits.Add(kKindSlot, s, part);
  if ((filter & kHitMarks) != 0)
    for (TMark* m = part.marks; m != nullptr; m = m->next)
      if (IsVisible(*m) && Touches(box, m->points)) hits.Add(kKindMark, m, part);
  if ((filter & kHitChamfers) != 0)
    for (TChamfer* c = part.chamfers; c != nullptr; c = c->next)
      if (IsVisible(*c) && Touches(box, c->points)) hits.Add(kKindChamfer, c, part);
  if ((filter & kHitSizeLabels) != 0)
    for (TSizeLabel* s = part.sizeLabels; s != nullptr; s = s->next)
      if (!Hidden(s->flags) && ChainTouches(s->chain, box)) hits.Add(kKindSizeLabel, s, part);
  if ((filter & kHitNotches) != 0)
    for (TNotch* n = part.notches; n != nullptr; n = n->next)
      if (!Hidden(n->flags) && Touches(box, n->points)) hits.Add(kKindNotch, n, part);
  if ((filter & kHitMotifs) != 0) {
    // A motif counts as hit when its drawn chain touches the box or when its own point lies inside
    // it. The normal and graded passes share this test.
    auto hit = [&](const TMotif& m) { return ChainTouches(m.chain, box) || PtInRectF({m.x, m.y}, box); };
    for (TMotif* m = part.motifs; m != nullptr; m = m->next)
      if ((m->flags & mask) == 0 && hit(*m)) hits.Add(kKindMotif, m, part);
    if (graded)
      for (TMotif* m = part.gradedMotifs; m != nullptr; m = m->next)
        if (!Hidden(m->flags) && hit(*m)) hits.Add(kKindMotif, m, part);
    if (!graded && (filter & kHitShownCopies) != 0 && (mask & kFlagHidden) != 0)
      for (TMotif* m = part.motifs; m != nullptr; m = m->next)
        if (ShownCopyTouches(*m, box, mask)) hits.Add(kKindMotif, m, part);
  }
  if ((filter & kHitTexts) != 0)
    for (TText* t = part.texts; t != nullptr; t = t->next)
      if ((t->flags & mask) == 0 && (ChainTouches(t->chain, box) || PtInRectF({t->x, t->y}, box)))
        hits.Add(kKindText, t, part);
  if ((filter & kHitDims) != 0)
    for (TDim* d = part.dims; d != nullptr; d = d->next)
      if (ChainTouches(d->textChain, box) || ChainTouches(d->lineChain, box)) hits.Add(kKindDim, d, part);
  if ((filter & kHitSeamAllows) != 0) {
    for (TSeamAllow* s = part.seamAllows; s != nullptr; s = s->next) {
      if (!IsVisible(*s)) continue;
      // End 0 can stand for a miss because the first segment already ends at vertex 1.
      if (const int end = TouchedSegmentEnd(box, s->points); end != 0)
        hits.Add(kKindSeamAllow, s, part, end);
    }
    // Seam offsets stored on the lines themselves answer to the seam allowance filter too, unless
    // kHitNoOffsets is given. Hidden lines are skipped here even when kHitHidden is set, since the
    // mask is not consulted.
    if ((filter & kHitNoOffsets) == 0)
      for (TLine* list : {part.innerLines, part.outlineLines})
        for (TLine* l = list; l != nullptr; l = l->next) {
          if (Hidden(l->flags) || l->offset.empty()) continue;
          if (const int end = TouchedSegmentEnd(box, l->offset); end != 0)
            hits.Add(kKindLineOffset, l, part, end);
        }
  }
  if ((filter & kHitSymLines) != 0)
    for (TSymLine* s = part.symLines; s != nullptr; s = s->next) {
      if (!IsVisible(*s)) continue;
      if (const int end = TouchedSegmentEnd(box, s->points); end != 0)
        hits.Add(kKindSymLine, s, part, end);
    }
  if ((filter & kHitSymElems) != 0)
    for (TSymElem* e = part.symElems; e != nullptr; e = e->next)
      if (IsVisible(*e) && ChainTouches(e->chain, box)) hits.Add(kKindSymElem, e, part);
  if ((filter & kHitLines) != 0) {
    // A line with any bit of lineMask set is passed over. The kind is handed in because the record
    // does not tell which list it came from.
    auto lines = [&](TLine* list, uint8_t kind, uint32_t lineMask) {
      for (TLine* l = list; l != nullptr; l = l->next) {
        if ((l->flags & lineMask) != 0) continue;
        if (const int end = TouchedSegmentEnd(box, l->points); end != 0) hits.Add(kind, l, part, end);
      }
    };
    lines(part.innerLines, kKindInnerLine, mask);
    lines(part.outlineLines, kKindOutlineLine, mask);
    // Graded lines are reported as inner lines and obey the full mask, while graded marks and
    // motifs are tested for the hidden bit alone.
    if (graded) lines(part.gradedLines, kKindInnerLine, mask);
    if (!graded && (filter & kHitShownCopies) != 0 && (mask & kFlagHidden) != 0) {
      // A line the size display hides is seen as its shown copies.
      auto byCopies = [&](TLine* list, uint8_t kind) {
        for (TLine* l = list; l != nullptr; l = l->next) {
          if (!SeenByShownCopies(*l, mask)) continue;
          int end = 0;
          // The slot gets the base line, not the copy that was touched. Only the end index comes
          // from the copy.
          if (ShownCopyInRect(*l, box, end) != nullptr) hits.Add(kind, l, part, end);
        }
      };
      byCopies(part.innerLines, kKindInnerLine);
      byCopies(part.outlineLines, kKindOutlineLine);
    }
  }
}

}  // namespace

// Returns how many slots were filled, counted from the front of the span. Slots beyond that are
// left untouched.
int HitTest(TPattern& pattern, const TBoxF& box, int layer, uint32_t filter,
            std::span<TPickSlot> slots) {
  // The mask collects the flag bits that rule a record out. With neither kHitHidden nor
  // kHitAuxiliary in the filter both bits are set; with both present it is 0 and excludes nothing.
  uint32_t mask = 0;
  if ((filter & kHitHidden) == 0) mask |= kFlagHidden;
  if ((filter & kHitAuxiliary) == 0) mask |= kLineAuxiliary;
  Hits hits(slots);
  auto visit = [&](TPart& part) {
    if (part.Layer() == layer && !Hidden(part.flags) && !hits.Full()) HitPart(part, box, filter, mask, hits);
  };
  // The first part is stored in the pattern itself and the others hang from its next link, so it
  // is visited separately.
  visit(pattern.first);
  for (TPart* p = pattern.first.next; p != nullptr && !hits.Full(); p = p->next) visit(*p);
  return hits.Count();
}
