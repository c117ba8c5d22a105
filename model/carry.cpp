// Lines remade from old ones: the attributes and the records hung on the old line go to the
// lines made from it.
#include "model/carry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_set>

#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "model/cascade.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/gradectl.h"
#include "model/kindcopy.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/part.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "model/pointrow.h"
#include "model/propagate.h"
#include "model/queries.h"
#include "model/split.h"
#include "model/symmetry.h"

namespace {

// Fractions closer than this are one place: a tenth of a micrometre on a metre-long line.
constexpr float kFractionTol = 1e-6f;

constexpr uint32_t kNotCarriedFlags = kFlagSelected | kLineChanged | kLineGradedCopy;

void RegenerateWithOffset(TLine& line) {
  Regenerate(line);
  RebuildOffset(line);
}

template <class T>
bool InList(const T* list, const T* record) {
  return record != nullptr && IndexInList(list, record) >= 0;
}

// Where one new source holds part of an old source: the old source's fractions from..to
// lie at the new one's at..end.
struct TPiece2 {
  TElemRef to;
  float from = 0;
  float upto = 1;
  float at = 0;
  float end = 1;

  float Map(float f) const {
    const float span = upto - from;
    const float t = span > 0.0f ? (f - from) / span : 0.0f;
    return std::clamp(at + t * (end - at), 0.0f, 1.0f);
  }
};

// A stretch of an old source carried onto one new source: the old fractions lo..hi (within
// the record's own stretch) lie at a..b of the new source.
struct TCarried {
  TElemRef to;
  const TPiece2* part = nullptr;
  float lo = 0;
  float hi = 0;
  float a = 0;
  float b = 0;
};

// Where an old source went.
struct TSourceMap {
  const void* old = nullptr;
  std::vector<TPiece2> parts;  // in rising order of from

  // The parts of the stretch a..b that new sources hold; a point stretch (a == b) goes to
  // the first part that holds the point.
  std::vector<TCarried> Stretch(float a, float b) const {
    if (a > b) std::swap(a, b);
    std::vector<TCarried> out;
    for (const TPiece2& p : parts) {
      const float lo = std::max(a, p.from);
      const float hi = std::min(b, p.upto);
      const bool point = b - a <= kFractionTol;
      if (point ? (a < p.from - kFractionTol || a > p.upto + kFractionTol) : hi - lo <= kFractionTol) continue;
      out.push_back({p.to, &p, lo, point ? lo : hi, p.Map(lo), p.Map(point ? lo : hi)});
      if (point) break;
    }
    return out;
  }

  // The new source and fraction that hold the point f; false when none holds it.
  bool Point(float f, TElemRef& to, float& g) const {
    for (const TPiece2& p : parts) {
      if (f < p.from - kFractionTol || f > p.upto + kFractionTol) continue;
      to = p.to;
      g = p.Map(std::clamp(f, p.from, p.upto));
      return true;
    }
    return false;
  }

  // The end of a new source that old's start (or end) becomes: the part holding that end,
  // else the part nearest to it. False when it falls inside a new source.
  bool End(bool start, TElemRef& to, bool& atStart) const {
    const float e = start ? 0.0f : 1.0f;
    const TPiece2* best = nullptr;
    float bestGap = 0;
    for (const TPiece2& p : parts) {
      const float gap = e < p.from ? p.from - e : (e > p.upto ? e - p.upto : 0.0f);
      if (best == nullptr || gap < bestGap) {
        best = &p;
        bestGap = gap;
      }
    }
    if (best == nullptr) return false;
    const float g = best->Map(std::clamp(e, best->from, best->upto));
    to = best->to;
    if (g <= kFractionTol) atStart = true;
    else if (g >= 1.0f - kFractionTol) atStart = false;
    else return false;
    return true;
  }
};

// The width a seam allowance's controls give at fraction s of its line, the controls taken
// at their fractions of the line (abs): one control holds everywhere, several run linearly
// between the first and the last and give 0 outside.
float WidthAt(const std::vector<float>& abs, const std::vector<float>& widths, float s) {
  if (abs.empty()) return 0.0f;
  if (abs.size() == 1) return widths[0];
  if (s < abs.front() || s > abs.back()) return 0.0f;
  for (std::size_t j = 1; j < abs.size(); ++j) {
    if (s > abs[j]) continue;
    const float span = abs[j] - abs[j - 1];
    const float t = span > 0.0f ? (s - abs[j - 1]) / span : 1.0f;
    return widths[j - 1] + (widths[j] - widths[j - 1]) * t;
  }
  return widths.back();
}

// The controls of an allowance over its line's from..to, cut to lo..hi: the controls inside
// and, where the cut falls between two controls, one at the cut with the width there.
void CutControls(const TSeamAllow& a, float from, float to, float lo, float hi,
                 std::vector<float>& positions, std::vector<float>& widths) {
  positions.clear();
  widths.clear();
  const std::size_t n = std::min(a.positions.size(), a.widths.size());
  if (n == 0) return;
  if (n == 1) {
    positions.push_back(0.0f);
    widths.push_back(a.widths[0]);
    return;
  }
  const float span = to - from;
  std::vector<float> abs(n), w(n);
  for (std::size_t j = 0; j < n; ++j) {
    abs[j] = from + FiniteOr(a.positions[j], 0.0f) * span;
    w[j] = FiniteOr(a.widths[j], 0.0f);
  }
  const float range = hi - lo;
  auto add = [&](float s, float width) {
    positions.push_back(range > 0.0f ? std::clamp((s - lo) / range, 0.0f, 1.0f) : 0.0f);
    widths.push_back(width);
  };
  auto near = [&](float s) {
    return std::any_of(abs.begin(), abs.end(), [s](float x) { return std::fabs(x - s) <= kFractionTol; });
  };
  if (lo > abs.front() && lo < abs.back() && !near(lo)) add(lo, WidthAt(abs, w, lo));
  // Of a step (several controls at one place) on an end of the cut, the stretch keeps the
  // width on its own side: the last control at its start, the first at its end.
  for (std::size_t j = 0; j < n; ++j) {
    if (abs[j] < lo - kFractionTol || abs[j] > hi + kFractionTol) continue;
    const bool atLo = std::fabs(abs[j] - lo) <= kFractionTol, atHi = std::fabs(abs[j] - hi) <= kFractionTol;
    if (atLo && !atHi && j + 1 < n && std::fabs(abs[j + 1] - lo) <= kFractionTol) continue;
    if (atHi && !atLo && j > 0 && std::fabs(abs[j - 1] - hi) <= kFractionTol) continue;
    add(abs[j], w[j]);
  }
  if (hi > abs.front() && hi < abs.back() && !near(hi)) add(hi, WidthAt(abs, w, hi));
  if (positions.empty()) {
    // The stretch lies outside the controls, where the width is 0.
    positions = {0.0f, 1.0f};
    widths = {0.0f, 0.0f};
  }
}

// The stretch of a record's own fractions that a carried part covers, as a part of the
// record's map: the record over from..to of its source held lo..hi of it.
TPiece2 OwnPart(TElemRef to, float from, float upto, const TCarried& c) {
  const float span = upto - from;
  TPiece2 p;
  p.to = to;
  p.from = span > 0.0f ? (c.lo - from) / span : 0.0f;
  p.upto = span > 0.0f ? (c.hi - from) / span : 1.0f;
  return p;
}

// One record for each carried stretch: the record itself for the first, for each further
// one a new record from make(), linked after the one before; set(record, stretch) puts each
// on its stretch.
template <class T, class Make, class Set>
void OnePerStretch(T* record, const std::vector<TCarried>& carried, Make make, Set set) {
  T* previous = nullptr;
  for (const TCarried& c : carried) {
    T* r = record;
    if (previous != nullptr) {
      r = make();
      r->next = previous->next;
      previous->next = r;
    }
    set(*r, c);
    previous = r;
  }
}

class TCarry {
 public:
  TCarry(TPart& part, TPiece*& pieces) : part_(part), pieces_(pieces) {}

  void Run(const TLine* old, std::span<const TLineStretch> stretches) {
    TSourceMap line;
    line.old = old;
    for (const TLineStretch& s : stretches) {
      if (s.line == nullptr) continue;
      TPiece2 p;
      p.to = {s.line, kKindLine};
      p.from = std::min(s.from, s.to);
      p.upto = std::max(s.from, s.to);
      p.at = std::min(s.at, s.end);
      p.end = std::max(s.at, s.end);
      line.parts.push_back(p);
    }
    std::sort(line.parts.begin(), line.parts.end(), [](const TPiece2& x, const TPiece2& y) { return x.from < y.from; });
    maps_.push_back(std::move(line));

    CarryAllowances(old);
    CarrySymLines();
    CarryPieceSegs();
    CarrySlots(part_.slots, nullptr);
    CarryMarks(part_.marks, nullptr);
    CarryChamfers(part_.chamfers, nullptr);
    for (TPiece* p = pieces_; p != nullptr; p = p->next) {
      CarrySlots(p->slots, p);
      CarryMarks(p->marks, p);
      CarryChamfers(p->chamfers, p);
    }
    CarryDims(old);
    CarryPointRows(part_.pointRows, old, nullptr);
    for (TPiece* p = pieces_; p != nullptr; p = p->next) CarryPointRows(p->pointRows, old, p);
    CarryShared(old);
    CarryFixDists(old);
    for (TPiece* p = pieces_; p != nullptr; p = p->next)
      if (touched_.count(p) != 0) p->flags |= kPieceSegsDirty | kPieceOutlineDirty;
  }

 private:
  const TSourceMap* Find(const void* old) const {
    if (old == nullptr) return nullptr;
    for (const TSourceMap& m : maps_)
      if (m.old == old) return &m;
    return nullptr;
  }

  // The pieces that use a source, marked for rebuilding at the end.
  void TouchUsers(const void* source) {
    for (TPiece* p = pieces_; p != nullptr; p = p->next) {
      for (TPieceSeg* list : {p->outlineSegs, p->innerSegs})
        for (TPieceSeg* s = list; s != nullptr; s = s->next)
          if (s->source.record == source) touched_.insert(p);
      for (TPieceElem* e = p->elems; e != nullptr; e = e->next)
        if (e->element.record == source) touched_.insert(p);
    }
  }

  // A piece element for copy beside every one of the piece that names original.
  void AssignLikeOriginal(const void* original, void* copy, uint8_t kind) {
    for (TPiece* p = pieces_; p != nullptr; p = p->next) {
      std::vector<TPieceElem*> found;
      for (TPieceElem* e = p->elems; e != nullptr; e = e->next)
        if (e->element.record == original) found.push_back(e);
      for (TPieceElem* e : found) {
        auto* added = new TPieceElem;
        added->element = {copy, kind};
        added->flags = e->flags;
        added->foldSeg = e->foldSeg;
        added->next = e->next;
        e->next = added;
        touched_.insert(p);
      }
    }
  }

  void CarryAllowances(const TLine* old) {
    const TSourceMap& map = *Find(old);
    std::vector<TSeamAllow*> on;
    for (TSeamAllow* a = part_.seamAllows; a != nullptr; a = a->next)
      if (a->line == old) on.push_back(a);
    for (TSeamAllow* a : on) {
      TouchUsers(a);
      const float from = std::min(a->from, a->to), to = std::max(a->from, a->to);
      const std::vector<TCarried> carried = map.Stretch(from, to);
      if (carried.empty()) {
        DeleteElement(kKindSeamAllow, pieces_, a, part_);
        continue;
      }
      const TSeamAllow original = *a;
      TSourceMap own;
      own.old = a;
      OnePerStretch(
          a, carried,
          [&] {
            auto* made = new TSeamAllow;
            made->reserved = original.reserved;
            return made;
          },
          [&](TSeamAllow& record, const TCarried& c) {
            CutControls(original, from, to, c.lo, c.hi, record.positions, record.widths);
            record.line = c.to.Line();
            record.from = c.a;
            record.to = c.b;
            Rebuild(record);
            own.parts.push_back(OwnPart({&record, kKindSeamAllow}, from, to, c));
          });
      maps_.push_back(std::move(own));
    }
  }

  void CarrySymLines() {
    std::vector<TSymLine*> on;
    for (TSymLine* s = part_.symLines; s != nullptr; s = s->next)
      if (Find(s->master.record) != nullptr) on.push_back(s);
    for (TSymLine* s : on) {
      TouchUsers(s);
      const float from = std::min(s->from, s->to), to = std::max(s->from, s->to);
      const std::vector<TCarried> carried = Find(s->master.record)->Stretch(from, to);
      if (carried.empty()) {
        DeleteElement(kKindSymLine, pieces_, s, part_);
        continue;
      }
      TSourceMap own;
      own.old = s;
      OnePerStretch(
          s, carried,
          [s] {
            auto* made = new TSymLine;
            made->axis = s->axis;
            made->flags = s->flags;
            return made;
          },
          [&](TSymLine& record, const TCarried& c) {
            record.master = c.to;
            record.from = c.a;
            record.to = c.b;
            Rebuild(record);
            own.parts.push_back(OwnPart({&record, kKindSymLine}, from, to, c));
          });
      maps_.push_back(std::move(own));
    }
  }

  // Segments on carried sources are split like them, one at a time (a segment that goes
  // takes those standing on it along); segments may stand on segments of other pieces, so
  // until none is left.
  void CarryPieceSegs() {
    std::unordered_set<const TPieceSeg*> done;
    for (bool again = true; again;) {
      again = false;
      for (TPiece* p = pieces_; p != nullptr && !again; p = p->next)
        for (TPieceSeg** head : {&p->outlineSegs, &p->innerSegs}) {
          TPieceSeg* s = *head;
          while (s != nullptr && (done.count(s) != 0 || Find(s->source.record) == nullptr)) s = s->next;
          if (s == nullptr) continue;
          done.insert(s);
          CarrySeg(*p, *head, s, done);
          again = true;
          break;
        }
    }
  }

  void CarrySeg(TPiece& piece, TPieceSeg*& head, TPieceSeg* seg, std::unordered_set<const TPieceSeg*>& done) {
    touched_.insert(&piece);
    const float from = std::min(seg->from, seg->to), to = std::max(seg->from, seg->to);
    const std::vector<TCarried> carried = Find(seg->source.record)->Stretch(from, to);
    if (carried.empty()) {
      RemoveSeg(piece, head, seg);
      return;
    }
    const bool reversed = (seg->flags & kSegReversed) != 0;
    const uint32_t ends = seg->flags & (kSegStartExt | kSegEndExt);
    const float startExt = seg->startExt, endExt = seg->endExt;
    // Ring links run along each segment's own direction: prev at its start, succ at its end.
    TPieceSeg* ringPrev = reversed ? seg->succ : seg->prev;
    TPieceSeg* ringNext = reversed ? seg->prev : seg->succ;
    TSourceMap own;
    own.old = seg;
    // In ring order: a reversed segment runs from its last stretch back to its first.
    std::vector<TPieceSeg*> made;
    for (std::size_t k = 0; k < carried.size(); ++k) {
      const TCarried& c = carried[reversed ? carried.size() - 1 - k : k];
      TPieceSeg* record = seg;
      if (k > 0) {
        record = Clone(*seg);
        record->next = made.back()->next;
        made.back()->next = record;
        done.insert(record);
      }
      record->source = c.to;
      record->from = c.a;
      record->to = c.b;
      const bool holdsStart = std::fabs(c.lo - from) <= kFractionTol;
      const bool holdsEnd = std::fabs(c.hi - to) <= kFractionTol;
      record->flags &= ~(kSegStartExt | kSegEndExt);
      record->startExt = holdsStart ? startExt : 0.0f;
      record->endExt = holdsEnd ? endExt : 0.0f;
      if (holdsStart) record->flags |= ends & kSegStartExt;
      if (holdsEnd) record->flags |= ends & kSegEndExt;
      own.parts.push_back(OwnPart({record, kKindPieceSeg}, from, to, c));
      made.push_back(record);
    }
    std::sort(own.parts.begin(), own.parts.end(), [](const TPiece2& x, const TPiece2& y) { return x.from < y.from; });
    if (made.size() > 1 && (ringPrev != nullptr || ringNext != nullptr)) {
      // A segment that was its own neighbour closes the ring of its pieces.
      if (ringPrev == seg) ringPrev = made.back();
      if (ringNext == seg) ringNext = made.front();
      for (std::size_t k = 0; k < made.size(); ++k) {
        TPieceSeg* before = k > 0 ? made[k - 1] : ringPrev;
        TPieceSeg* after = k + 1 < made.size() ? made[k + 1] : ringNext;
        made[k]->prev = reversed ? after : before;
        made[k]->succ = reversed ? before : after;
      }
      // The segment after seg in the ring now follows the last piece.
      if (ringNext != nullptr && ringNext != made.front()) {
        if (ringNext->prev == seg) ringNext->prev = made.back();
        else if (ringNext->succ == seg) ringNext->succ = made.back();
      }
    }
    for (TPieceSeg* s : made) Recut(*s);
    maps_.push_back(std::move(own));
  }

  void RemoveSeg(TPiece& piece, TPieceSeg*& head, TPieceSeg* seg) {
    RemoveSegsOf(piece, seg);
    RemoveSegDependants(piece, seg);
    UnlinkFromList(head, seg);
    delete seg;
    piece.flags |= kPieceContentChanged | kPieceOutlineDirty;
  }

  void CarrySlots(TSlot*& list, TPiece* piece) {
    std::vector<TSlot*> on;
    for (TSlot* s = list; s != nullptr; s = s->next)
      if (Find(s->source.record) != nullptr) on.push_back(s);
    for (TSlot* s : on) {
      if (piece != nullptr) touched_.insert(piece);
      TouchUsers(s);
      const std::vector<TCarried> carried = Find(s->source.record)->Stretch(s->from, s->to);
      if (carried.empty()) {
        if (piece == nullptr) DeleteElement(kKindSlot, pieces_, s, part_);
        else RemoveSlot(list, s);
        continue;
      }
      OnePerStretch(
          s, carried,
          [&] {
            auto* made = new TSlot(*s);
            if (piece == nullptr) AssignLikeOriginal(s, made, kKindSlot);
            return made;
          },
          [](TSlot& record, const TCarried& c) {
            record.source = c.to;
            record.from = c.a;
            record.to = c.b;
          });
    }
  }

  // The new source of a mark's second line: the one nearest to the crossing the mark stands
  // at (the middle of its tick).
  TElemRef NearestSecond(const TSourceMap& map, const TMark& mark) const {
    TElemRef best = map.parts.front().to;
    if (mark.points.size() < 3) return best;
    const TPointF q = MidPoint(mark.points[0], mark.points[2]);
    float bestD = -1;
    for (const TPiece2& p : map.parts) {
      const std::span<const TPointF> points = ElementPolyline(p.to);
      if (points.empty()) continue;
      TPointF foot = q;
      NearestOnPolyline(foot, points);
      const float d = Distance(foot, q);
      if (bestD < 0 || d < bestD) {
        bestD = d;
        best = p.to;
      }
    }
    return best;
  }

  void CarryMarks(TMark*& list, TPiece* piece) {
    std::vector<TMark*> on;
    for (TMark* m = list; m != nullptr; m = m->next)
      if (Find(m->first.record) != nullptr || Find(m->second.record) != nullptr) on.push_back(m);
    for (TMark* m : on) {
      if (piece != nullptr) touched_.insert(piece);
      const TSourceMap* second = Find(m->second.record);
      if (second != nullptr && second->parts.empty()) {
        RemoveMark(list, m);
        continue;
      }
      if (second != nullptr) m->second = NearestSecond(*second, *m);
      if (const TSourceMap* map = Find(m->first.record)) {
        TElemRef to;
        float g = 0;
        if (!map->Point(m->fraction, to, g)) {
          RemoveMark(list, m);
          continue;
        }
        m->first = to;
        m->fraction = g;
      }
      // Both lines now one (the two lines joined): a line does not bound a mark on itself,
      // so the mark can no longer be built and is not kept.
      if (m->first.record == m->second.record) RemoveMark(list, m);
    }
  }

  void CarryChamfers(TChamfer*& list, TPiece* piece) {
    std::vector<TChamfer*> on;
    for (TChamfer* c = list; c != nullptr; c = c->next)
      if (Find(c->first.record) != nullptr || Find(c->second.record) != nullptr) on.push_back(c);
    for (TChamfer* c : on) {
      if (piece != nullptr) touched_.insert(piece);
      bool kept = true;
      auto carry = [&](TElemRef& ref, uint32_t otherEnd) {
        const TSourceMap* map = Find(ref.record);
        if (map == nullptr) return;
        bool atStart = true;
        if (!map->End((c->flags & otherEnd) == 0, ref, atStart)) {
          kept = false;
          return;
        }
        c->flags = atStart ? (c->flags & ~otherEnd) : (c->flags | otherEnd);
      };
      carry(c->first, kChamferFirstOtherEnd);
      carry(c->second, kChamferSecondOtherEnd);
      if (!kept || c->first.record == c->second.record) RemoveChamfer(list, c);
    }
  }

  void CarryDims(const TLine* old) {
    const TSourceMap& map = *Find(old);
    std::vector<TDim*> gone;
    for (TDim* d = part_.dims; d != nullptr; d = d->next)
      for (TElemRef* anchor : {&d->anchor1, &d->anchor2}) {
        if (anchor->Line() != old) continue;
        TElemRef to;
        bool atStart = true;
        if (!map.End((anchor->word & kDimAnchorLineStart) != 0, to, atStart)) {
          gone.push_back(d);
          continue;
        }
        anchor->record = to.record;
        anchor->word = (anchor->word & ~kDimAnchorLineStart) | (atStart ? kDimAnchorLineStart : 0u);
      }
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (TDim* d : gone) RemoveDim(part_.dims, d);
  }

  // Where the holes of a row by count or by spacing lie along its old line (arc lengths
  // from the line's start; the row's own extensions shift them): as its last layout put
  // them, before any was dropped.
  static std::vector<float> HolePlaces(const TPointRow& row, float length) {
    std::vector<float> at;
    const float s = row.spacing;
    if (!(s > 0.0f) || !(length > 0.0f)) return at;
    const float path = length + row.startExt + row.endExt;
    if (RowArrangement(row) == kRowByCount) {
      const int n = std::clamp(row.requested, 0, kRowMaxCount);
      for (int j = 0; j < n; ++j) at.push_back(static_cast<float>(j) * s - row.startExt);
    } else {
      for (int j = 0; static_cast<float>(j) * s < path - 0.5f && j < kRowMaxCount; ++j)
        at.push_back(static_cast<float>(j) * s - row.startExt);
      at.push_back(path - row.startExt);
    }
    return at;
  }

  void CarryPointRows(TPointRow*& list, const TLine* old, TPiece* piece) {
    const TSourceMap& map = *Find(old);
    std::vector<TPointRow*> on;
    for (TPointRow* r = list; r != nullptr; r = r->next)
      if (r->line == old) on.push_back(r);
    for (TPointRow* r : on) {
      if (piece != nullptr) touched_.insert(piece);
      TouchUsers(r);
      const std::vector<TCarried> carried = map.Stretch(0.0f, 1.0f);
      // The old line's length, from the new lines that hold its stretches.
      float held = 0, heldLength = 0;
      for (const TCarried& c : carried)
        if (const TLine* l = c.to.Line(); l != nullptr) {
          held += c.hi - c.lo;
          heldLength += PolylineLength(l->points) * (c.b - c.a);
        }
      const float length = held > 0.0f ? heldLength / held : 0.0f;
      const int arrangement = RowArrangement(*r);
      const bool alongPath = arrangement == kRowByCount || arrangement == kRowBySpacing;
      const std::vector<float> holes = alongPath ? HolePlaces(*r, length) : std::vector<float>{};
      const uint32_t flags = r->flags;
      const int nodeIndex = r->nodeIndex;
      const float startExt = r->startExt, endExt = r->endExt;
      std::vector<TPointRow*> made;
      for (std::size_t k = 0; k < carried.size(); ++k) {
        const TCarried& c = carried[k];
        TLine* line = c.to.Line();
        const bool holdsStart = c.lo <= kFractionTol, holdsEnd = c.hi >= 1.0f - kFractionTol;
        // The holes of the stretch; one on a break goes with the stretch before it.
        std::size_t first = holes.size(), last = 0;
        const float lo = c.lo * length, hi = c.hi * length;
        for (std::size_t j = 0; j < holes.size(); ++j) {
          const bool afterStart = holdsStart || holes[j] > lo + 0.5f;
          const bool beforeEnd = holdsEnd || holes[j] <= hi + 0.5f;
          if (!afterStart || !beforeEnd) continue;
          first = std::min(first, j);
          last = j;
        }
        if (alongPath && first == holes.size() && !holes.empty()) continue;  // no hole here
        TPointRow* record = made.empty() ? r : Clone(*r);
        if (!made.empty()) {
          record->next = made.back()->next;
          made.back()->next = record;
          if (piece == nullptr) AssignLikeOriginal(r, record, kKindPointRow);
        }
        made.push_back(record);
        record->line = line;
        record->flags = flags & ~(kRowDropFirst | kRowDropLast);
        record->nodeIndex = made.size() == 1 ? nodeIndex : 0;
        if (line != nullptr && record->nodeIndex >= static_cast<int>(line->vertices.size())) record->nodeIndex = 0;
        const float newLength = line != nullptr ? PolylineLength(line->points) : 0.0f;
        if (!alongPath || holes.empty()) {
          // Not laid out yet: the row keeps to its stretch of the new line.
          record->startExt = (holdsStart ? startExt : 0.0f) - c.a * newLength;
          record->endExt = (holdsEnd ? endExt : 0.0f) - (1.0f - c.b) * newLength;
          if (holdsStart) record->flags |= flags & kRowDropFirst;
          if (holdsEnd) record->flags |= flags & kRowDropLast;
          continue;
        }
        // The row's path runs from its first hole to its last, so every hole stays where it
        // was: the extensions trim the new line (or reach beyond it) to them.
        const float span = hi - lo;
        const float scale = span > 0.0f ? newLength * (c.b - c.a) / span : 1.0f;
        auto onLine = [&](float x) { return c.a * newLength + (x - lo) * scale; };
        record->startExt = -onLine(holes[first]);
        record->endExt = onLine(holes[last]) - newLength;
        if (first == 0) record->flags |= flags & kRowDropFirst;
        if (last + 1 == holes.size()) record->flags |= flags & kRowDropLast;
        const int count = static_cast<int>(last - first) + 1;
        if (arrangement == kRowByCount && count == 1) {
          // One hole is a row by spacing of one point.
          record->flags = (record->flags & ~kRowArrangeMask) | (static_cast<uint32_t>(kRowBySpacing) << kRowArrangeShift);
        } else if (arrangement == kRowByCount) {
          record->requested = count;
        }
      }
      if (made.empty()) {
        if (piece == nullptr) DeleteElement(kKindPointRow, pieces_, r, part_);
        else RemovePointRow(list, r);
        continue;
      }
      // At the nodes the node at a break belongs to the row before it.
      if (arrangement == kRowAtNodes)
        for (std::size_t k = 1; k < made.size(); ++k) made[k]->flags |= kRowDropFirst;
    }
  }

  void CarryShared(const TLine* old) {
    const TSourceMap& map = *Find(old);
    std::vector<TShared*> on;
    for (TShared* s = part_.shared; s != nullptr; s = s->next)
      if (s->line == old) on.push_back(s);
    for (TShared* s : on) {
      const std::array<float, 4> f = s->fraction;
      const std::vector<TCarried> carried = map.Stretch(f[0], f[3]);
      if (carried.empty()) {
        RemoveShared(part_.shared, s);
        continue;
      }
      OnePerStretch(
          s, carried,
          [s] {
            auto* made = new TShared;
            made->basePoint = s->basePoint;
            return made;
          },
          [&f](TShared& record, const TCarried& c) {
            record.line = c.to.Line();
            record.fraction = MapZones(f, c);
            record.index = {};
          });
    }
  }

  // The four zone fractions cut to a carried stretch and put on its new line.
  static std::array<float, 4> MapZones(const std::array<float, 4>& f, const TCarried& c) {
    std::array<float, 4> out{};
    for (int k = 0; k < 4; ++k) out[k] = c.part->Map(std::clamp(f[k], c.lo, c.hi));
    return out;
  }

  // The point a fixed-distance rule drives: the mark's centre, the motif's anchor, or the
  // middle of the held stretch of its line.
  static bool DrivenPoint(const TFixDist& rule, TPointF& p) {
    if (const TDZ* mark = rule.driven.StitchMark()) {
      p = {mark->x, mark->y};
      return true;
    }
    if (const TMotif* motif = rule.driven.Motif()) {
      p = {motif->x, motif->y};
      return true;
    }
    if (const TLine* line = rule.driven.Line(); line != nullptr && !line->points.empty()) {
      int index = 0;
      const float mid = (rule.fraction[1] + rule.fraction[2]) / 2.0f;
      p = PointAtLength(line->points, mid * PolylineLength(line->points), index);
      return true;
    }
    return false;
  }

  void CarryFixDists(const TLine* old) {
    const TSourceMap& map = *Find(old);
    std::vector<TFixDist*> driven;
    for (TFixDist* f = part_.fixDists; f != nullptr; f = f->next)
      if (f->driven.Line() == old) driven.push_back(f);
    for (TFixDist* f : driven) {
      if (f->fileWords.has_value()) {
        // Left out of grading: its words stay as they are, on the line holding old's start.
        TElemRef to;
        float at = 0;
        if (map.Point(0.0f, to, at)) f->driven = {to.record, f->driven.word};
        else if (!map.parts.empty()) f->driven = {map.parts.front().to.record, f->driven.word};
        else RemoveFixDist(f, part_.fixDists);
        continue;
      }
      const std::array<float, 4> zones = f->fraction;
      const std::vector<TCarried> carried = map.Stretch(zones[0], zones[3]);
      if (carried.empty()) {
        RemoveFixDist(f, part_.fixDists);
        continue;
      }
      const uint32_t word = f->driven.word;
      OnePerStretch(
          f, carried,
          [f] {
            auto* made = new TFixDist;
            made->note = f->note;
            made->master = f->master;
            return made;
          },
          [&](TFixDist& record, const TCarried& c) {
            record.driven = {c.to.record, (word & ~0xFFu) | kKindLine};
            record.fraction = MapZones(zones, c);
            record.index = {};
            record.anchors.clear();
            record.offsets.clear();
          });
    }
    // A rule mastered by old is mastered by the new line nearest to what it drives.
    for (TFixDist* f = part_.fixDists; f != nullptr; f = f->next) {
      if (f->master != old) continue;
      TPointF p;
      TLine* best = map.parts.empty() ? nullptr : map.parts.front().to.Line();
      if (DrivenPoint(*f, p)) {
        float bestD = -1;
        for (const TPiece2& part : map.parts) {
          TLine* line = part.to.Line();
          if (line == nullptr || line->points.empty()) continue;
          TPointF foot = p;
          NearestOnPolyline(foot, line->points);
          const float d = Distance(foot, p);
          if (bestD < 0 || d < bestD) {
            bestD = d;
            best = line;
          }
        }
      }
      f->master = best;
      f->anchors.clear();
      f->offsets.clear();
    }
  }

  TPart& part_;
  TPiece*& pieces_;
  // A deque: the carriers hold a map while they add the maps of the records they carry,
  // and a map must stay where it is meanwhile.
  std::deque<TSourceMap> maps_;
  std::unordered_set<TPiece*> touched_;
};

// The lines of a chain from first up to (not including) stop.
std::vector<TLine*> ChainUntil(TLine* first, const TLine* stop) {
  std::vector<TLine*> out;
  for (TLine* l = first; l != nullptr && l != stop; l = l->next) out.push_back(l);
  return out;
}

// The lines made by dividing line (its pieces, line first) take its attributes, each
// extension at its own end; everything on line is carried onto them.
void FinishSplit(TPart& part, TLine& line, const std::vector<TPointF>& oldPoints,
                 const std::vector<TLine*>& lines, TPiece*& pieces) {
  const std::unique_ptr<TLine> original(CloneAttributes(line));
  original->flags = line.flags;
  original->symAxis = line.symAxis;
  DropGradedLines(part, line);
  GiveAttributesToPieces(*original, lines);
  const std::vector<TLineStretch> stretches = StretchesAlong(oldPoints, lines);
  CarryLineRecords(part, &line, stretches, pieces);
  for (TLine* l : lines) LineChanged(part, *l, pieces);
}

// The line's seam width over its whole length as an allowance of its own; the line then has
// none.
void WidthToAllowance(TPart& part, TLine& line) {
  if (line.offsetDist == 0.0f) return;
  TSeamAllow* a = NewSeamAllow(part.seamAllows);
  a->line = &line;
  a->from = 0;
  a->to = 1;
  a->positions = {0.0f, 1.0f};
  a->widths = {line.offsetDist, line.offsetDist};
  line.offsetDist = 0;
  RebuildOffset(line);
  Rebuild(*a);
}

// The fraction of line's rendered length where the point of its course nearest to p lies.
float FractionNearest(const TLine& line, TPointF p) {
  const float length = PolylineLength(line.points);
  if (length <= 0.0f) return 0.0f;
  return std::clamp(ArcLengthAtNearest(p, line.points) / length, 0.0f, 1.0f);
}

// The copy of source whose stretch holds source's fraction f, or else lies nearest to it.
TLine* CopyNearest(const TLine& source, float f, std::span<const TLineCopy> copies) {
  TLine* best = nullptr;
  float bestGap = 0;
  for (const TLineCopy& c : copies) {
    if (c.source != &source || c.stretch.line == nullptr) continue;
    const float lo = std::min(c.stretch.from, c.stretch.to), hi = std::max(c.stretch.from, c.stretch.to);
    const float gap = f < lo ? lo - f : f > hi ? f - hi : 0.0f;
    if (best == nullptr || gap < bestGap) {
      best = c.stretch.line;
      bestGap = gap;
    }
  }
  return best;
}

// A copy of record appended to list, followed by nothing.
template <class T>
T* AppendCopy(T*& list, const T& record) {
  auto* copy = new T(record);
  copy->next = nullptr;
  AppendToList(list, copy);
  return copy;
}

// The copy of source holding its end (its start unless atSourceEnd), and in atEnd whether
// that end is the copy's own end; nullptr when no copy holds it.
TLine* CopyHoldingEnd(const TLine& source, bool atSourceEnd, std::span<const TLineCopy> copies, bool& atEnd) {
  for (const TLineCopy& c : copies) {
    if (c.source != &source || c.stretch.line == nullptr) continue;
    if ((EndsHeld(c.stretch) & (atSourceEnd ? kKeepEndExt : kKeepStartExt)) == 0) continue;
    atEnd = atSourceEnd != c.reversed;
    return c.stretch.line;
  }
  return nullptr;
}

}  // namespace

bool HasCopy(const TLine& line, std::span<const TLineCopy> copies) {
  return std::any_of(copies.begin(), copies.end(),
                     [&line](const TLineCopy& c) { return c.source == &line && c.stretch.line != nullptr; });
}

bool CopiesTakeSymLine(const TSymLine& line, std::span<const TLineCopy> copies) {
  const TLine* master = line.master.Line();
  if (const TSeamAllow* a = line.master.SeamAllow(); a != nullptr) master = a->line;
  return master != nullptr && line.axis != nullptr && HasCopy(*master, copies) && HasCopy(*line.axis, copies);
}

namespace {

// The holder of the source's end (its start unless atSourceEnd), and in atEnd whether that
// end is the holder's own end; nullptr when none holds it.
const TStretchHolder* HolderOfEnd(const void* source, bool atSourceEnd, std::span<const TStretchHolder> holders,
                                  bool& atEnd) {
  if (source == nullptr) return nullptr;
  for (const TStretchHolder& h : holders) {
    if (h.source != source || h.holder.record == nullptr) continue;
    if (atSourceEnd ? h.to < 1.0f - kFractionTol : h.from > kFractionTol) continue;
    atEnd = atSourceEnd != h.reversed;
    return &h;
  }
  return nullptr;
}

}  // namespace

std::vector<TChamfer*> CopyChamfersOnto(const TChamfer* chamfers, std::span<const TStretchHolder> holders,
                                        TChamfer*& to) {
  // The list may be `to` itself: only the chamfers it had are looked at.
  std::vector<const TChamfer*> from;
  for (const TChamfer* c = chamfers; c != nullptr; c = c->next) from.push_back(c);
  std::vector<TChamfer*> made;
  for (const TChamfer* c : from) {
    bool firstAtEnd = false, secondAtEnd = false;
    const bool firstEnd = (c->flags & kChamferFirstOtherEnd) != 0, secondEnd = (c->flags & kChamferSecondOtherEnd) != 0;
    const TStretchHolder* a = HolderOfEnd(c->first.record, firstEnd, holders, firstAtEnd);
    const TStretchHolder* b = HolderOfEnd(c->second.record, secondEnd, holders, secondAtEnd);
    if (a == nullptr || b == nullptr) continue;
    if (FindAtLineEnds(firstAtEnd ? 0 : 1, to, secondAtEnd ? 0 : 1, a->holder.record, b->holder.record) != nullptr)
      continue;
    TChamfer* copy = AppendCopy(to, *c);
    copy->first = a->holder;
    copy->second = b->holder;
    copy->flags = (c->flags & ~(kChamferFirstOtherEnd | kChamferSecondOtherEnd)) |
                  (firstAtEnd ? kChamferFirstOtherEnd : 0u) | (secondAtEnd ? kChamferSecondOtherEnd : 0u);
    made.push_back(copy);
  }
  return made;
}

void DropGradedLines(TPart& part, TLine& line) {
  while (line.graded != nullptr) {
    TLine* copy = line.graded;
    line.graded = copy->graded;
    copy->graded = nullptr;
    if (UnlinkFromList(part.gradedLines, copy)) DeleteLine(copy);
  }
}

void CopyLineAttributes(const TLine& from, TLine& to, unsigned ends, bool reversed) {
  const uint32_t kept = to.flags & kNotCarriedFlags;
  to.flags = (from.flags & ~(kNotCarriedFlags | kLineStartExt | kLineEndExt)) | kept;
  to.reserved = from.reserved;
  to.colour = from.colour;
  to.offsetDist = from.offsetDist;
  to.basePoint = from.basePoint;
  to.symAxis = from.symAxis;
  to.startExt = (ends & kKeepStartExt) != 0 ? from.startExt : 0.0f;
  to.endExt = (ends & kKeepEndExt) != 0 ? from.endExt : 0.0f;
  if ((ends & kKeepStartExt) != 0) to.flags |= from.flags & kLineStartExt;
  if ((ends & kKeepEndExt) != 0) to.flags |= from.flags & kLineEndExt;
  if (!reversed) return;
  std::swap(to.startExt, to.endExt);
  const uint32_t ext = to.flags & (kLineStartExt | kLineEndExt);
  to.flags &= ~(kLineStartExt | kLineEndExt);
  if ((ext & kLineStartExt) != 0) to.flags |= kLineEndExt;
  if ((ext & kLineEndExt) != 0) to.flags |= kLineStartExt;
  to.offsetDist = -to.offsetDist;
}

void GiveAttributesToPieces(const TLine& original, std::span<TLine* const> lines) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    unsigned ends = kKeepNoExt;
    if (k == 0) ends |= kKeepStartExt;
    if (k + 1 == lines.size()) ends |= kKeepEndExt;
    CopyLineAttributes(original, *lines[k], ends);
    // A half of a self-symmetric line is not symmetric; the part keeps one axis.
    lines[k]->flags &= ~kLineSelfSymmetric;
    if (k > 0) lines[k]->flags &= ~kLineSymAxis;
    RegenerateWithOffset(*lines[k]);
  }
}

void CarryLineRecords(TPart& part, const TLine* old, std::span<const TLineStretch> stretches,
                      TPiece*& pieces) {
  if (old == nullptr) return;
  TCarry(part, pieces).Run(old, stretches);
}

std::vector<TLineStretch> StretchesAlong(std::span<const TPointF> oldPoints, std::span<TLine* const> lines) {
  std::vector<TLineStretch> out;
  const float length = PolylineLength(oldPoints);
  std::vector<float> starts;
  float walked = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k == 0 || length <= 0.0f || lines[k]->vertices.empty()) {
      starts.push_back(k == 0 ? 0.0f : walked);
      continue;
    }
    // Only along the rest of the old line: a line that comes near itself cannot send a
    // later start back before an earlier one.
    std::vector<TPointF> rest;
    SubPolyline(walked, length, rest, oldPoints);
    TPointF p = lines[k]->vertices.front().Pt();
    walked = std::clamp(walked + ArcLengthAtNearest(p, rest), walked, length);
    starts.push_back(walked);
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    TLineStretch s;
    s.line = lines[k];
    s.from = length > 0.0f ? starts[k] / length : (k == 0 ? 0.0f : 1.0f);
    s.to = k + 1 < lines.size() ? (length > 0.0f ? starts[k + 1] / length : 1.0f) : 1.0f;
    out.push_back(s);
  }
  return out;
}

TLineStretch StretchOfPoints(std::span<const TPointF> oldPoints, std::span<const TPointF> points,
                             TLine* line) {
  TLineStretch s;
  s.line = line;
  const float length = PolylineLength(oldPoints);
  if (length <= 0.0f || points.empty()) return s;
  TPointF first = points.front();
  const float lo = std::clamp(ArcLengthAtNearest(first, oldPoints), 0.0f, length);
  // The last point is looked for after the first, never back before it.
  std::vector<TPointF> rest;
  float hi = length;
  if (SubPolyline(lo, length, rest, oldPoints) >= 2) {
    TPointF last = points.back();
    hi = std::clamp(lo + ArcLengthAtNearest(last, rest), lo, length);
  }
  s.from = lo / length;
  s.to = hi / length;
  return s;
}

unsigned EndsHeld(const TLineStretch& stretch) {
  unsigned ends = kKeepNoExt;
  if (stretch.from <= kFractionTol) ends |= kKeepStartExt;
  if (stretch.to >= 1.0f - kFractionTol) ends |= kKeepEndExt;
  return ends;
}

void CopyLineRecords(const TPart& from, const TLine& old, TPart& to, std::span<const TLineCopy> all) {
  std::vector<TLineCopy> copies;
  for (const TLineCopy& c : all)
    if (c.source == &old && c.stretch.line != nullptr) copies.push_back(c);
  if (copies.empty()) return;
  // Copies of the records go into a part of their own, are carried there onto the copies'
  // lines as a split carries them, and then taken into `to` with those lines.
  TPart work;
  bool any = false;
  std::vector<std::pair<const TSeamAllow*, TSeamAllow*>> allowances;
  for (const TSeamAllow* a = from.seamAllows; a != nullptr; a = a->next) {
    if (a->line != &old) continue;
    TSeamAllow* copy = NewSeamAllow(work.seamAllows);
    copy->line = a->line;
    copy->reserved = a->reserved;
    copy->from = a->from;
    copy->to = a->to;
    copy->positions = a->positions;
    copy->widths = a->widths;
    allowances.emplace_back(a, copy);
    any = true;
  }
  // A symmetry line on old (or on an allowance of it) comes along when its axis is copied
  // too; it is carried with its master and turned about the axis's copy.
  for (const TSymLine* s = from.symLines; s != nullptr; s = s->next) {
    TElemRef master;
    if (s->master.Line() == &old) {
      master = s->master;
    } else {
      const auto found = std::find_if(allowances.begin(), allowances.end(),
                                      [s](const auto& a) { return s->master.record == a.first; });
      if (found == allowances.end()) continue;
      master = TElemRef(found->second, kKindSeamAllow);
    }
    if (s->axis == nullptr || !HasCopy(*s->axis, all)) continue;
    AppendCopy(work.symLines, *s)->master = master;
    any = true;
  }
  // A chamfer from an end of old comes along when the end of its second line is copied too.
  for (const TChamfer* c = from.chamfers; c != nullptr; c = c->next) {
    const TLine* second = c->second.Line();
    if (c->first.Line() != &old || second == nullptr || second == &old) continue;
    bool atEnd = false;
    if (CopyHoldingEnd(*second, (c->flags & kChamferSecondOtherEnd) != 0, all, atEnd) == nullptr) continue;
    AppendCopy(work.chamfers, *c);
    any = true;
  }
  for (const TPointRow* r = from.pointRows; r != nullptr; r = r->next) {
    if (r->line != &old) continue;
    AppendToList(work.pointRows, Clone(*r));
    any = true;
  }
  for (const TSlot* s = from.slots; s != nullptr; s = s->next) {
    if (s->source.Line() != &old) continue;
    AppendCopy(work.slots, *s)->foldSeg = nullptr;
    any = true;
  }
  // A mark bounded by a second line comes along when that line is copied too.
  for (const TMark* m = from.marks; m != nullptr; m = m->next) {
    const TLine* second = m->second.Line();
    if (m->first.Line() != &old || second == nullptr) continue;
    if (!HasCopy(*second, all)) continue;
    AppendCopy(work.marks, *m)->seg = nullptr;
    any = true;
  }
  if (!any) return;
  // Where on its second line each mark is bounded, before the carry moves it off old.
  std::vector<std::pair<const TMark*, float>> bounds;
  const float oldLength = PolylineLength(old.points);
  for (const TMark* m = work.marks; m != nullptr; m = m->next) {
    int index = 1;
    const TPointF p = PointAtLength(old.points, m->fraction * oldLength, index);
    bounds.emplace_back(m, FractionNearest(*m->second.Line(), p));
  }
  TPiece* none = nullptr;
  std::vector<TLineStretch> stretches;
  for (const TLineCopy& c : copies) {
    // A copy that runs against old is carried onto while it runs old's way.
    if (c.reversed) ReverseLineKeepingRecords(work, *c.stretch.line, none);
    stretches.push_back(c.stretch);
  }
  std::sort(stretches.begin(), stretches.end(),
            [](const TLineStretch& a, const TLineStretch& b) { return a.from < b.from; });
  CarryLineRecords(work, &old, stretches, none);
  TTakeChoice choice;
  choice.innerLine = [](const TLine&) { return false; };
  choice.inside = [](TPointF) { return false; };
  for (const TLineCopy& c : copies) {
    if (c.reversed) ReverseLineKeepingRecords(work, *c.stretch.line, none);
    choice.linkedLines.push_back(c.stretch.line);
  }
  // Each mark carried onto a copy of old is bounded by the copy of its second line whose
  // stretch lies nearest to the place it was bounded at.
  for (TMark* m = work.marks; m != nullptr; m = m->next) {
    const auto found = std::find_if(bounds.begin(), bounds.end(), [m](const auto& b) { return b.first == m; });
    if (found == bounds.end()) continue;
    TLine* onto = CopyNearest(*m->second.Line(), found->second, all);
    if (onto == nullptr) continue;  // bounded by old itself: carried with it
    m->second = {onto, m->second.word};
    choice.linkedLines.push_back(onto);
  }
  // The axis is a straight line: any copy of it is the same axis.
  for (TSymLine* s = work.symLines; s != nullptr; s = s->next) {
    TLine* axis = CopyNearest(*s->axis, 0.5f, all);
    if (axis == nullptr) continue;
    s->axis = axis;
    choice.linkedLines.push_back(axis);
  }
  // Each chamfer carried onto a copy of old joins the copy holding its second line's end.
  for (TChamfer* c = work.chamfers; c != nullptr; c = c->next) {
    const TLine* second = c->second.Line();
    if (second == nullptr) continue;
    bool atEnd = false;
    TLine* onto = CopyHoldingEnd(*second, (c->flags & kChamferSecondOtherEnd) != 0, all, atEnd);
    if (onto == nullptr) continue;
    c->second = {onto, c->second.word};
    c->flags = atEnd ? (c->flags | kChamferSecondOtherEnd) : (c->flags & ~kChamferSecondOtherEnd);
    choice.linkedLines.push_back(onto);
  }
  TakeChosenElements(to, work, none, choice);
  for (TSeamAllow* a = to.seamAllows; a != nullptr; a = a->next)
    if (std::any_of(copies.begin(), copies.end(), [a](const TLineCopy& c) { return c.stretch.line == a->line; }))
      Rebuild(*a);
}

TLine* SplitLineKeepingRecords(TPart& part, TLine& line, int index, TPointF p, TPiece*& pieces) {
  const std::vector<TPointF> old = line.points;
  TLine* following = line.next;
  TLine* first = &line;
  TLine* second = nullptr;
  SplitLineAtPoint(first, second, index, p);
  if (first == nullptr || second == nullptr) {
    LineChanged(part, line, pieces);
    return nullptr;
  }
  FinishSplit(part, line, old, ChainUntil(&line, following), pieces);
  return second;
}

TLine* SplitAtVertexKeepingRecords(TPart& part, TLine& line, int index, TPiece*& pieces) {
  const int n = static_cast<int>(line.vertices.size());
  if (index <= 0 || index >= n - 1) return nullptr;
  const std::vector<TPointF> old = line.points;
  TLine* following = line.next;
  TLine* second = SplitLineAtVertex(line, index);
  if (second == nullptr) return nullptr;
  FinishSplit(part, line, old, ChainUntil(&line, following), pieces);
  return second;
}

bool CutLineBySegmentKeepingRecords(TPart& part, TPointF a, TPointF b, TLine& line, TPiece*& pieces) {
  const std::vector<TPointF> old = line.points;
  TLine* following = line.next;
  if (!CutLineBySegment(a, b, line)) return false;
  FinishSplit(part, line, old, ChainUntil(&line, following), pieces);
  return true;
}

bool CutLinesByPolylineKeepingRecords(TPart& part, TLine& line, std::span<const TPointF> points,
                                      TPiece*& pieces) {
  const std::vector<TPointF> old = line.points;
  TLine* following = line.next;
  if (!CutLinesByPolyline(points, line)) return false;
  FinishSplit(part, line, old, ChainUntil(&line, following), pieces);
  return true;
}

bool JoinLineKeepingRecords(TPart& part, TLine& line, TLine& absorbed, bool atEnd, TPiece*& pieces) {
  if (&absorbed == &line || line.vertices.empty() || absorbed.vertices.empty()) return false;
  TLine** list = InList(part.outlineLines, &absorbed) ? &part.outlineLines
                 : InList(part.innerLines, &absorbed) ? &part.innerLines
                                                      : nullptr;
  if (list == nullptr) return false;

  // Two seam widths: each holds over its own line's stretch of the joined line. Where both
  // lines have one, a single allowance over the joined line steps from the one to the other
  // at the joint, so that its seam runs on unbroken; a line without a width gets none.
  const float lineWidth = line.offsetDist, absorbedWidth = absorbed.offsetDist;
  const bool stepped = lineWidth != absorbedWidth && lineWidth != 0.0f && absorbedWidth != 0.0f;
  if (stepped) {
    line.offsetDist = 0;
    absorbed.offsetDist = 0;
  } else if (lineWidth != absorbedWidth) {
    WidthToAllowance(part, line);
    WidthToAllowance(part, absorbed);
  }
  DropGradedLines(part, line);
  DropGradedLines(part, absorbed);
  const int jointIndex = atEnd ? static_cast<int>(line.vertices.size()) - 1
                               : static_cast<int>(absorbed.vertices.size()) - 1;
  JoinVertices(absorbed.vertices, line, atEnd);
  if (atEnd) {
    line.endExt = absorbed.endExt;
    line.flags = (line.flags & ~kLineEndExt) | (absorbed.flags & kLineEndExt);
  } else {
    line.startExt = absorbed.startExt;
    line.flags = (line.flags & ~kLineStartExt) | (absorbed.flags & kLineStartExt);
  }
  RegenerateWithOffset(line);

  const float length = PolylineLength(line.points);
  float u = atEnd ? 1.0f : 0.0f;
  if (length > 0.0f && jointIndex >= 0 && jointIndex < static_cast<int>(line.vertices.size())) {
    TPointF joint = line.vertices[static_cast<std::size_t>(jointIndex)].Pt();
    u = std::clamp(ArcLengthAtNearest(joint, line.points) / length, 0.0f, 1.0f);
  }
  const TLineStretch own{&line, 0.0f, 1.0f, atEnd ? 0.0f : u, atEnd ? u : 1.0f};
  const TLineStretch taken{&line, 0.0f, 1.0f, atEnd ? u : 0.0f, atEnd ? 1.0f : u};
  CarryLineRecords(part, &line, std::span<const TLineStretch>(&own, 1), pieces);
  CarryLineRecords(part, &absorbed, std::span<const TLineStretch>(&taken, 1), pieces);
  if (stepped) {
    TSeamAllow* a = NewSeamAllow(part.seamAllows);
    a->line = &line;
    a->from = 0;
    a->to = 1;
    const float before = atEnd ? lineWidth : absorbedWidth, after = atEnd ? absorbedWidth : lineWidth;
    a->positions = {0.0f, u, u, 1.0f};
    a->widths = {before, before, after, after};
    Rebuild(*a);
  }

  RemoveLineDependants(part, absorbed, pieces);
  RemoveLine(&absorbed, *list);
  LineChanged(part, line, pieces);
  return true;
}

namespace {

// What CopyLineRecords gives `to`, the copy of from.
void CopyRecordsOfLine(TPart& part, const TLine& from, TLine& to,
                       std::span<const std::pair<const TLine*, TLine*>> copies, bool reversed) {
  // A fraction of from at its place on to.
  auto at = [reversed](float f) { return reversed ? 1.0f - f : f; };
  std::vector<TSeamAllow*> allowances;
  for (TSeamAllow* a = part.seamAllows; a != nullptr; a = a->next)
    if (a->line == &from) allowances.push_back(a);
  for (const TSeamAllow* a : allowances) {
    TSeamAllow* copy = NewSeamAllow(part.seamAllows);
    copy->line = &to;
    copy->reserved = a->reserved;
    copy->from = reversed ? at(a->to) : a->from;
    copy->to = reversed ? at(a->from) : a->to;
    const std::size_t n = std::min(a->positions.size(), a->widths.size());
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t j = reversed ? n - 1 - k : k;
      copy->positions.push_back(at(a->positions[j]));
      copy->widths.push_back(a->widths[j]);
    }
  }
  std::vector<TPointRow*> rows;
  for (TPointRow* r = part.pointRows; r != nullptr; r = r->next)
    if (r->line == &from) rows.push_back(r);
  for (const TPointRow* r : rows) {
    TPointRow* copy = Clone(*r);
    copy->line = &to;
    if (reversed) {
      std::swap(copy->startExt, copy->endExt);
      const uint32_t drops = copy->flags & (kRowDropFirst | kRowDropLast);
      copy->flags &= ~(kRowDropFirst | kRowDropLast);
      if (drops & kRowDropFirst) copy->flags |= kRowDropLast;
      if (drops & kRowDropLast) copy->flags |= kRowDropFirst;
      copy->flags ^= kRowKeepFromOtherEnd;
      const int last = static_cast<int>(to.vertices.size()) - 1;
      if (copy->nodeIndex >= 0 && copy->nodeIndex <= last) copy->nodeIndex = last - copy->nodeIndex;
    }
    AppendToList(part.pointRows, copy);
  }
  std::vector<TSlot*> slots;
  for (TSlot* s = part.slots; s != nullptr; s = s->next)
    if (s->source.Line() == &from) slots.push_back(s);
  for (const TSlot* s : slots) {
    TSlot* copy = new TSlot(*s);
    copy->next = nullptr;
    copy->source = {&to, s->source.word};
    copy->from = reversed ? at(s->to) : s->from;
    copy->to = reversed ? at(s->from) : s->to;
    copy->foldSeg = nullptr;
    AppendToList(part.slots, copy);
  }
  std::vector<TShared*> shared;
  for (TShared* s = part.shared; s != nullptr; s = s->next)
    if (s->line == &from) shared.push_back(s);
  for (const TShared* s : shared) {
    TShared* copy = NewShared(part.shared);
    copy->line = &to;
    copy->basePoint = s->basePoint;
    const std::array<float, 4>& f = s->fraction;
    copy->fraction = reversed ? std::array<float, 4>{at(f[3]), at(f[2]), at(f[1]), at(f[0])} : f;
  }
  std::vector<TMark*> marks;
  for (TMark* m = part.marks; m != nullptr; m = m->next)
    if (m->first.Line() == &from) marks.push_back(m);
  for (const TMark* m : marks) {
    const TLine* second = m->second.Line();
    const auto found = std::find_if(copies.begin(), copies.end(),
                                    [second](const std::pair<const TLine*, TLine*>& c) { return c.first == second; });
    if (second == nullptr || found == copies.end()) continue;
    TMark* copy = new TMark(*m);
    copy->next = nullptr;
    copy->first = {&to, m->first.word};
    copy->second = {found->second, m->second.word};
    copy->fraction = at(m->fraction);
    copy->seg = nullptr;
    AppendToList(part.marks, copy);
  }
}

}  // namespace

void CopyLineRecords(TPart& part, std::span<const std::pair<const TLine*, TLine*>> copies, bool reversed) {
  for (const auto& [line, copy] : copies)
    if (line != nullptr && copy != nullptr) CopyRecordsOfLine(part, *line, *copy, copies, reversed);
}
