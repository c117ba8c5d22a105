#include "model/copy.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/kindcopy.h"
#include "model/line.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/series.h"

// ---------------------------------------------------------------------------------------
// Tables

int AdrTableForKind(uint8_t kind) {
  switch (kind) {
    case kKindStitchMark: return kAdrStitchMark;
    case kKindMotif: return kAdrMotif;
    case kKindPointRow: return kAdrPointRow;
    case kKindSeamAllow: return kAdrSeamAllow;
    case kKindSymLine: return kAdrSymLine;
    case kKindSlot: return kAdrSlot;
    case kKindSymElem: return kAdrSymElem;
    case kKindLine: return kAdrLine;
    case kKindPieceSeg: return kAdrPieceSeg;
    default: return -1;
  }
}

namespace {

bool Allowed(uint8_t kind, std::initializer_list<uint8_t> allowed) {
  for (uint8_t k : allowed)
    if (k == kind) return true;
  return false;
}

uint64_t Key(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

TAdr::~TAdr() { Free(); }

void TAdr::Free() {
  growing_ = false;
  count.fill(0);
  room_.fill(0);
  for (auto& t : tables_) t = TProbeTable<uint64_t>();
  std::vector<TDeferred>().swap(deferred_);
}

void TAdr::Alloc() {
  growing_ = false;
  for (int k = 0; k < kAdrKinds; ++k) {
    room_[k] = count[k] > 0 ? count[k] : 0;
    tables_[k].Reset(static_cast<std::size_t>(room_[k]));  // keeps the memory of a larger table
    count[k] = 0;
  }
}

void TAdr::Restart() {
  growing_ = true;
  for (int k = 0; k < kAdrKinds; ++k) {
    tables_[k].Clear();
    room_[k] = static_cast<int32_t>(tables_[k].Slots() / 2);
    count[k] = 0;
  }
}

void TAdr::Grow(int kind) {
  tables_[kind].Grow(32);
  room_[kind] = static_cast<int32_t>(tables_[kind].Slots() / 2);
}

bool TAdr::RegisterToken(int kind, uint32_t token, void* record) {
  if (kind < 0 || kind >= kAdrKinds || record == nullptr) return false;
  if (count[kind] < 0) return false;
  if (count[kind] >= room_[kind]) {
    if (!growing_) return false;
    Grow(kind);
  }
  tables_[kind].Insert(token, record);
  ++count[kind];
  return true;
}

bool TAdr::Register(int kind, const void* old, void* record) {
  if (kind < 0 || kind >= kAdrKinds || record == nullptr) return false;
  if (count[kind] < 0) return false;
  if (count[kind] >= room_[kind]) {
    if (!growing_) return false;
    Grow(kind);
  }
  if (old != nullptr) tables_[kind].Insert(Key(old), record);
  ++count[kind];
  return true;
}

void* TAdr::Lookup(int kind, const void* old) const {
  if (old == nullptr || kind < 0 || kind >= kAdrKinds) return nullptr;
  return tables_[kind].Find(Key(old));
}

void* TAdr::LookupToken(int kind, uint32_t token) const {
  if (token == 0 || kind < 0 || kind >= kAdrKinds) return nullptr;
  return tables_[kind].Find(token);
}

void TAdr::Fix(TElemRef& ref, std::initializer_list<uint8_t> allowed) const {
  if (ref.record == nullptr) return;
  const uint8_t kind = ref.Kind();
  ref.record = Allowed(kind, allowed) ? Lookup(AdrTableForKind(kind), ref.record) : nullptr;
}

void TAdr::DeferRef(uint32_t token, uint32_t word, TElemRef& ref,
                    std::initializer_list<uint8_t> allowed) {
  ref.record = nullptr;
  ref.word = word;
  const uint8_t kind = static_cast<uint8_t>(word & 0xFFu);
  const int table = Allowed(kind, allowed) ? AdrTableForKind(kind) : -1;
  deferred_.push_back({table, token, &ref, &SetRef});
}

void TAdr::ResolveDeferred() {
  for (const TDeferred& d : deferred_) d.set(d.field, LookupToken(d.kind, d.token));
  std::vector<TDeferred>().swap(deferred_);
}

// ---------------------------------------------------------------------------------------
// Fix-up

namespace {

constexpr std::initializer_list<uint8_t> kLineSources = {kKindSeamAllow, kKindSymLine, kKindLine,
                                                         kKindPieceSeg};

// The fix-ups below are written once for any fixer F with the two Fix calls of TAdr: the
// table itself, or the copy's fixer that puts off what is not registered yet.

template <class F>
void FixSlots(const F& t, TSlot* slots) {
  for (TSlot* s = slots; s != nullptr; s = s->next) {
    t.Fix(s->source, kLineSources);
    t.Fix(kAdrPieceSeg, s->foldSeg);
  }
}

template <class F>
void FixMarks(const F& t, TMark* marks) {
  for (TMark* m = marks; m != nullptr; m = m->next) {
    t.Fix(m->first, kLineSources);
    t.Fix(m->second, kLineSources);
    t.Fix(kAdrPieceSeg, m->seg);
  }
}

// Chamfers join ends of lines, allowances, symmetry lines or segments alike.
template <class F>
void FixChamfers(const F& t, TChamfer* chamfers) {
  for (TChamfer* c = chamfers; c != nullptr; c = c->next) {
    t.Fix(c->first, kLineSources);
    t.Fix(c->second, kLineSources);
  }
}

template <class F>
void FixPointRows(const F& t, TPointRow* rows) {
  for (TPointRow* r = rows; r != nullptr; r = r->next) t.Fix(kAdrLine, r->line);
}

template <class F>
void FixSegs(const F& t, TPieceSeg* segs) {
  for (TPieceSeg* s = segs; s != nullptr; s = s->next) {
    t.Fix(s->source, kLineSources);
    t.Fix(kAdrPieceSeg, s->prev);
    t.Fix(kAdrPieceSeg, s->succ);
    t.Fix(kAdrPieceSeg, s->mirrorAxis);
  }
}

template <class F>
void FixPart(const F& t, TPart& part) {
  for (TLine* list : {part.gradedLines, part.outlineLines, part.innerLines})
    for (TLine* l = list; l != nullptr; l = l->next) {
      t.Fix(kAdrBasePoint, l->basePoint);
      t.Fix(kAdrLine, l->symAxis);
      t.Fix(kAdrLine, l->graded);
    }
  for (TDZ* list : {part.gradedStitchMarks, part.stitchMarks})
    for (TDZ* m = list; m != nullptr; m = m->next) {
      t.Fix(kAdrBasePoint, m->basePoint);
      t.Fix(kAdrLine, m->symAxis);
      t.Fix(kAdrStitchMark, m->graded);
    }
  for (TMotif* list : {part.gradedMotifs, part.motifs})
    for (TMotif* m = list; m != nullptr; m = m->next) {
      t.Fix(kAdrBasePoint, m->basePoint);
      t.Fix(kAdrLine, m->symAxis);
      t.Fix(kAdrMotif, m->graded);
    }
  for (TDim* d = part.dims; d != nullptr; d = d->next) {
    t.Fix(d->anchor1, {kKindStitchMark, kKindMotif, kKindLine});
    t.Fix(d->anchor2, {kKindStitchMark, kKindMotif, kKindLine});
  }
  for (TBasePoint* b = part.basePoints; b != nullptr; b = b->next) {
    t.Fix(kAdrLine, b->axisLine);
    t.Fix(kAdrBasePoint, b->parent);
  }
  FixPointRows(t, part.pointRows);
  for (TSeamAllow* s = part.seamAllows; s != nullptr; s = s->next) t.Fix(kAdrLine, s->line);
  for (TSymLine* s = part.symLines; s != nullptr; s = s->next) {
    t.Fix(s->master, {kKindSeamAllow, kKindLine});
    t.Fix(kAdrLine, s->axis);
  }
  FixSlots(t, part.slots);
  FixMarks(t, part.marks);
  FixChamfers(t, part.chamfers);
  for (TSymElem* s = part.symElems; s != nullptr; s = s->next) {
    t.Fix(s->master, {kKindStitchMark, kKindMotif, kKindSlot});
    t.Fix(kAdrLine, s->axis);
  }
  for (TShared* s = part.shared; s != nullptr; s = s->next) {
    t.Fix(kAdrLine, s->line);
    t.Fix(kAdrBasePoint, s->basePoint);
  }
  for (TFixDist* f = part.fixDists; f != nullptr; f = f->next) {
    t.Fix(f->driven, {kKindStitchMark, kKindMotif, kKindLine});
    t.Fix(kAdrLine, f->master);
  }
}

template <class F>
void FixPiece(const F& t, TPiece& piece) {
  FixSegs(t, piece.outlineSegs);
  FixSegs(t, piece.innerSegs);
  for (TPieceElem* e = piece.elems; e != nullptr; e = e->next) {
    t.Fix(e->element, {kKindStitchMark, kKindMotif, kKindPointRow, kKindSymLine, kKindSlot,
                       kKindSymElem});
    t.Fix(kAdrPieceSeg, e->foldSeg);
  }
  FixPointRows(t, piece.pointRows);
  FixSlots(t, piece.slots);
  FixMarks(t, piece.marks);
  FixChamfers(t, piece.chamfers);
}

}  // namespace

void FixUpPart(const TAdr& t, TPart& part) { FixPart(t, part); }

void FixUpPiece(const TAdr& t, TPiece& piece) { FixPiece(t, piece); }

void FixUp(const TAdr& t, TPattern& pattern) {
  for (TPart* p = &pattern.first; p != nullptr; p = p->next) FixUpPart(t, *p);
  for (TPiece* p = pattern.pieces; p != nullptr; p = p->next) FixUpPiece(t, *p);
}

// ---------------------------------------------------------------------------------------
// Whole records

namespace {

// The line records of a dropped pattern, handed to a copy one at a time in the order the
// copy makes lines (part by part: graded, outline, inner), so that a line mostly gets a
// record whose arrays had its size before. The parts are walked only as far as the copy
// takes; the donor owns the parts and frees what is left.
class TLineDonor {
 public:
  TLineDonor() = default;
  TLineDonor(const TLineDonor&) = delete;
  TLineDonor& operator=(const TLineDonor&) = delete;
  ~TLineDonor() {
    FreePartList(held_.next);  // held_ itself frees the first part's lines
  }

  // Takes the line lists of every part of pattern, and the parts after the first.
  void TakeFrom(TPattern& pattern) {
    held_.gradedLines = std::exchange(pattern.first.gradedLines, nullptr);
    held_.outlineLines = std::exchange(pattern.first.outlineLines, nullptr);
    held_.innerLines = std::exchange(pattern.first.innerLines, nullptr);
    held_.next = std::exchange(pattern.first.next, nullptr);
  }

  // The next record, unlinked; nullptr when none is left.
  TLine* Take() {
    while (part_ != nullptr) {
      TLine*& head = list_ == 0 ? part_->gradedLines : list_ == 1 ? part_->outlineLines : part_->innerLines;
      if (TLine* c = head; c != nullptr) {
        head = c->next;
        c->next = nullptr;
        return c;
      }
      if (++list_ == 3) {
        list_ = 0;
        part_ = part_->next;
      }
    }
    return nullptr;
  }

 private:
  TPart held_;  // the first part's lines, and the rest of the part list as next
  TPart* part_ = &held_;
  int list_ = 0;
};

// The donor of the copy under way on this thread, if any.
thread_local TLineDonor* gDonor = nullptr;

// gDonor for as long as it lives.
struct TDonorScope {
  explicit TDonorScope(TLineDonor& donor) { gDonor = &donor; }
  ~TDonorScope() { gDonor = nullptr; }
  TDonorScope(const TDonorScope&) = delete;
  TDonorScope& operator=(const TDonorScope&) = delete;
};

}  // namespace

// Each record is held while its arrays are copied: memory that runs out part way frees it.
TLine* CopyRecord(const TLine& l) {
  std::unique_ptr<TLine> c(gDonor != nullptr ? gDonor->Take() : nullptr);
  if (c == nullptr) c.reset(new TLine);
  c->points = l.points;
  c->offset = l.offset;
  c->vertices = l.vertices;
  c->flags = l.flags;
  c->reserved = l.reserved;
  c->colour = l.colour;
  c->offsetDist = l.offsetDist;
  c->startExt = l.startExt;
  c->endExt = l.endExt;
  c->basePoint = l.basePoint;
  c->symAxis = l.symAxis;
  c->graded = l.graded;
  return c.release();
}

TBasePoint* CopyRecord(const TBasePoint& b) {
  auto c = std::make_unique<TBasePoint>();
  c->glyph = CopyChain(b.glyph);
  c->indexText = CopyChain(b.indexText);
  c->factors = b.factors;
  c->displacements = b.displacements;
  c->index = b.index;
  c->x = b.x;
  c->y = b.y;
  c->angle = b.angle;
  c->lengthRef = b.lengthRef;
  c->widthRef = b.widthRef;
  c->lengthStep = b.lengthStep;
  c->widthStep = b.widthStep;
  c->targets = b.targets;
  c->sharing = b.sharing;
  c->mode = b.mode;
  c->axisLine = b.axisLine;
  c->parent = b.parent;
  return c.release();
}

TDZ* CopyRecord(const TDZ& m) {
  std::unique_ptr<TDZ> c(Clone(m));
  c->points = m.points;
  c->symAxis = m.symAxis;
  c->graded = m.graded;
  return c.release();
}

TMotif* CopyRecord(const TMotif& m) {
  TMotif* c = Clone(m);
  c->symAxis = m.symAxis;
  c->graded = m.graded;
  return c;
}

TSymElem* CopyRecord(const TSymElem& s) {
  auto c = std::make_unique<TSymElem>();
  c->x = s.x;
  c->y = s.y;
  c->chain = CopyChain(s.chain);
  c->master = s.master;
  c->axis = s.axis;
  c->flags = s.flags;
  return c.release();
}

// ---------------------------------------------------------------------------------------
// Deep copies of the registered kinds

namespace {

// Copies each record with one, registering (old, new) in the table of kind.
template <class T, class F>
T* CopyRegistering(TAdr& t, int kind, const T* list, F&& one) {
  TListBuilder<T> out;
  for (const T* r = list; r != nullptr; r = r->next) t.Register(kind, r, out.Add(one(*r)));
  return out.Take();
}

// Records that own nothing beyond their vectors copy as values.
template <class T>
T* CopyValue(const T& r) {
  T* c = new T(r);
  c->next = nullptr;
  return c;
}

TPointRow* CopyPointRow(const TPointRow& r) { return Clone(r); }

// Unregistered lists of piece and part alike: point rows copied whole but not registered.
TPointRow* CopyPointRowsUnregistered(const TPointRow* rows) {
  TListBuilder<TPointRow> out;
  for (const TPointRow* r = rows; r != nullptr; r = r->next) out.Add(CopyPointRow(*r));
  return out.Take();
}

template <class T>
T* CopyValues(const T* list) {
  TListBuilder<T> out;
  for (const T* r = list; r != nullptr; r = r->next) out.Add(CopyValue(*r));
  return out.Take();
}

}  // namespace

TLine* CopyLines(TAdr& t, const TLine* lines) {
  return CopyRegistering(t, kAdrLine, lines, [](const TLine& l) { return CopyRecord(l); });
}
TDZ* CopyStitchMarks(TAdr& t, const TDZ* marks) {
  return CopyRegistering(t, kAdrStitchMark, marks, [](const TDZ& m) { return CopyRecord(m); });
}
TMotif* CopyMotifs(TAdr& t, const TMotif* motifs) {
  return CopyRegistering(t, kAdrMotif, motifs, [](const TMotif& m) { return CopyRecord(m); });
}
TBasePoint* CopyBasePoints(TAdr& t, const TBasePoint* points) {
  return CopyRegistering(t, kAdrBasePoint, points, [](const TBasePoint& b) { return CopyRecord(b); });
}
TPointRow* CopyPointRows(TAdr& t, const TPointRow* rows) {
  return CopyRegistering(t, kAdrPointRow, rows, CopyPointRow);
}
TSeamAllow* CopySeamAllows(TAdr& t, const TSeamAllow* allowances) {
  return CopyRegistering(t, kAdrSeamAllow, allowances, CopyValue<TSeamAllow>);
}
TSymLine* CopySymLines(TAdr& t, const TSymLine* lines) {
  return CopyRegistering(t, kAdrSymLine, lines, CopyValue<TSymLine>);
}
TSlot* CopySlots(TAdr& t, const TSlot* slots) {
  return CopyRegistering(t, kAdrSlot, slots, CopyValue<TSlot>);
}
TSymElem* CopySymElems(TAdr& t, const TSymElem* elems) {
  return CopyRegistering(t, kAdrSymElem, elems, [](const TSymElem& e) { return CopyRecord(e); });
}
TPieceSeg* CopyPieceSegs(TAdr& t, const TPieceSeg* segs) {
  return CopyRegistering(t, kAdrPieceSeg, segs, CopyValue<TPieceSeg>);
}

// ---------------------------------------------------------------------------------------
// Parts, pieces and patterns

namespace {

void CopyPartFields(const TPart& s, TPart& c) {
  c.box = s.box;
  c.outline = s.outline;
  c.outward = s.outward;
  c.flags = s.flags;
  c.year = s.year;
  c.month = s.month;
  c.day = s.day;
  c.reserved1 = s.reserved1;
  c.colour = s.colour;
  c.storedOffset = s.storedOffset;
  c.reserved2 = s.reserved2;
}

}  // namespace

void CopyPartElements(TAdr& t, const TPart& s, TPart& c, int count) {
  FreeChain(c.reservedChain);
  c.reservedChain = CopyChain(s.reservedChain);
  c.perSize = s.perSize;
  c.gradedLines = CopyLines(t, s.gradedLines);
  c.gradedStitchMarks = CopyStitchMarks(t, s.gradedStitchMarks);
  c.gradedMotifs = CopyMotifs(t, s.gradedMotifs);
  c.outlineLines = CopyLines(t, s.outlineLines);
  c.innerLines = CopyLines(t, s.innerLines);
  c.stitchMarks = CopyStitchMarks(t, s.stitchMarks);
  c.sizeLabels = CopyList(s.sizeLabels);
  c.notches = CopyList(s.notches);
  c.motifs = CopyMotifs(t, s.motifs);
  c.texts = CopyListDeep(s.texts);
  c.dims = CopyList(s.dims);
  c.basePoints = CopyBasePoints(t, s.basePoints);
  c.pointRows = CopyPointRows(t, s.pointRows);
  c.seamAllows = CopySeamAllows(t, s.seamAllows);
  c.symLines = CopySymLines(t, s.symLines);
  c.slots = CopySlots(t, s.slots);
  c.marks = CopyList(s.marks);
  c.chamfers = CopyList(s.chamfers);
  c.symElems = CopySymElems(t, s.symElems);
  c.shared = CopyList(s.shared);
  c.fixDists = CopyList(s.fixDists, count);
}

TPart* CopyPartList(TAdr& t, const TPart* first, int count) {
  TListBuilder<TPart> out;
  for (const TPart* p = first; p != nullptr; p = p->next) {
    TPart* c = out.Add(new TPart);
    CopyPartFields(*p, *c);
    CopyPartElements(t, *p, *c, count);
  }
  return out.Take();
}

TPiece* CopyPieceList(const TPiece* first, TAdr& t, int count) {
  (void)count;  // the per-size bytes carry their own length
  TListBuilder<TPiece> out;
  for (const TPiece* p = first; p != nullptr; p = p->next) {
    TPiece* c = out.Add(new TPiece);
    c->box = p->box;
    c->outline = p->outline;
    c->reservedChain = CopyChain(p->reservedChain);
    c->number = p->number;
    c->flags = p->flags;
    c->reserved1 = p->reserved1;
    c->colour = p->colour;
    c->reserved = p->reserved;
    c->perSize = p->perSize;
    c->outlineSegs = CopyPieceSegs(t, p->outlineSegs);
    c->innerSegs = CopyPieceSegs(t, p->innerSegs);
    c->elems = CopyList(p->elems);
    c->sizeLabels = CopyList(p->sizeLabels);
    c->notches = CopyList(p->notches);
    c->pointRows = CopyPointRowsUnregistered(p->pointRows);
    c->texts = CopyListDeep(p->texts);
    c->slots = CopyValues(p->slots);
    c->marks = CopyList(p->marks);
    c->chamfers = CopyList(p->chamfers);
  }
  return out.Take();
}

namespace {

TSizeName* CopyNames(const TSizeName* names) {
  TListBuilder<TSizeName> out;
  for (const TSizeName* n = names; n != nullptr; n = n->next) {
    TSizeName* c = out.Add(new TSizeName);
    c->value = n->value;
    c->text = n->text;
    c->words = n->words;
  }
  return out.Take();
}

void CopySeries(const TSizeSeries& s, TSizeSeries& c) {
  CopySeriesValues(s, c);
  c.shownAtBase = s.shownAtBase;
  c.increments = s.increments;
  c.output = s.output;
  c.targets = s.targets;
  FreeList(c.names);
  c.names = CopyNames(s.names);  // each copy owns its own name list
}

}  // namespace

namespace {

// The copy's fixer: a reference whose target is not registered yet (a record of a later
// part or of a piece) is put off; Finish sets each to its record, or none, once every
// record is registered. Since a registered key keeps its record, the result is that of one
// fix-up after the whole copy.
class TCopyFixer {
 public:
  explicit TCopyFixer(const TAdr& table) : table_(table) {}

  template <class T>
  void Fix(int kind, T*& field) const {
    if (field == nullptr) return;
    if (void* r = table_.Lookup(kind, field)) {
      field = static_cast<T*>(r);
      return;
    }
    pending_.push_back({kind, field, &field, &SetField<T>});
  }
  void Fix(TElemRef& ref, std::initializer_list<uint8_t> allowed) const {
    if (ref.record == nullptr) return;
    const uint8_t kind = ref.Kind();
    if (!Allowed(kind, allowed)) {
      ref.record = nullptr;
      return;
    }
    const int table = AdrTableForKind(kind);
    if (void* r = table_.Lookup(table, ref.record)) {
      ref.record = r;
      return;
    }
    pending_.push_back({table, ref.record, &ref, &SetRef});
  }

  void Start() const { pending_.clear(); }
  void Finish() const {
    for (const TPending& p : pending_) p.set(p.field, table_.Lookup(p.kind, p.old));
    pending_.clear();
  }

 private:
  struct TPending {
    int kind;
    const void* old;
    void* field;
    void (*set)(void* field, void* record);
  };
  template <class T>
  static void SetField(void* field, void* record) {
    *static_cast<T**>(field) = static_cast<T*>(record);
  }
  static void SetRef(void* field, void* record) { static_cast<TElemRef*>(field)->record = record; }

  const TAdr& table_;
  // Kept per thread between copies, as the table is.
  static thread_local std::vector<TPending> pending_;
};

thread_local std::vector<TCopyFixer::TPending> TCopyFixer::pending_;

// The deep copy into a cleared target, taking line records from donor. Each part is fixed
// up as soon as it is copied, while its records are still in the cache.
void CopyInto(TPattern& target, const TPattern& source, TLineDonor& donor) {
  target.modified = source.modified;
  CopySeries(source.series, target.series);

  // One table per thread, kept between copies: an undo snapshot then allocates nothing
  // for its address remapping. It grows as it fills, so nothing is counted first.
  thread_local TAdr table;
  table.Restart();
  const TCopyFixer fixer(table);
  fixer.Start();
  const int count = source.series.count;
  {
    const TDonorScope scope(donor);
    CopyPartFields(source.first, target.first);
    CopyPartElements(table, source.first, target.first, count);
    FixPart(fixer, target.first);
    TPart* tail = &target.first;
    for (const TPart* p = source.first.next; p != nullptr; p = p->next) {
      // Linked first, so the target frees it should memory run out while it is filled.
      TPart* c = new TPart;
      tail->next = c;
      tail = c;
      CopyPartFields(*p, *c);
      CopyPartElements(table, *p, *c, count);
      FixPart(fixer, *c);
    }
  }
  target.pieces = CopyPieceList(source.pieces, table, count);
  for (TPiece* p = target.pieces; p != nullptr; p = p->next) FixPiece(fixer, *p);
  fixer.Finish();
}

}  // namespace

void CopyFrom(TPattern& target, const TPattern& source) {
  if (&target == &source) return;
  TLineDonor donor;
  donor.TakeFrom(target);
  Clear(target);
  CopyInto(target, source, donor);
}

std::unique_ptr<TPattern> CopyPattern(const TPattern& source) {
  auto copy = std::make_unique<TPattern>();
  CopyFrom(*copy, source);
  return copy;
}

void CopyFromReusing(TPattern& target, const TPattern& source, TPattern& spare) {
  if (&spare == &target || &spare == &source) {
    CopyFrom(target, source);
    return;
  }
  TLineDonor donor;
  donor.TakeFrom(spare);
  Clear(spare);
  Clear(target);
  CopyInto(target, source, donor);
}
