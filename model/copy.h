// Address tables and the deep copy of parts, pieces and whole patterns.
//
// Records point at each other across lists and parts. When records are copied (an undo
// snapshot, a cloned part) or read from a file, every new record is registered in the
// table of its kind as (old key, new record); one fix-up pass then redirects every stored
// reference to the new record. Only ten kinds are ever the target of a reference; the
// others are copied without registration.
//
// Keys are the old addresses for a copy and the file's tokens for a reader. Tables are hash
// maps, so a fix-up costs one lookup per reference. A copy's tables grow as they fill
// (Restart); after Alloc a table holds at most the records counted for it, and a
// registration beyond that is refused.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/probe_table.h"
#include "model/records.h"

// The registered kinds, in table order.
enum TAdrKind : int {
  kAdrLine = 0,      // outline, inner and graded lines alike
  kAdrStitchMark,    // graded ones too
  kAdrMotif,         // graded ones too
  kAdrBasePoint,
  kAdrPointRow,
  kAdrSeamAllow,
  kAdrSymLine,
  kAdrSlot,
  kAdrPieceSeg,
  kAdrSymElem,
  kAdrKinds
};

// The table that an element kind word (its low byte) names: 1 stitch marks, 4 motifs,
// 8 point rows, 9 seam allowances, 10 symmetry lines, 11 slots, 14 symmetry elements,
// 20 lines, 30 piece segments; -1 for any other kind.
int AdrTableForKind(uint8_t kind);

class TAdr {
 public:
  // Records to expect per kind before Alloc; registrations made per kind after it.
  std::array<int32_t, kAdrKinds> count{};

  TAdr() = default;
  TAdr(const TAdr&) = delete;
  TAdr& operator=(const TAdr&) = delete;
  virtual ~TAdr();

  // Zeroes the counts and empties every table.
  void Free();
  // Sizes each table for its count (the most registrations it accepts), then sets every
  // count to 0, ready for registration.
  void Alloc();
  // Empties every table, keeping its memory, and sets every count to 0; registrations are
  // then unbounded, each table growing as it fills. For a copy that counts nothing first.
  void Restart();

  // Appends (old, new) to the table of kind. False, and nothing registered, when the table
  // is full, the kind is out of range or the new record is none. A key registered twice
  // keeps its first record.
  bool Register(int kind, const void* old, void* record);
  bool RegisterToken(int kind, uint32_t token, void* record);
  // The new record for old in the table of kind; nullptr when absent or old is none.
  void* Lookup(int kind, const void* old) const;
  void* LookupToken(int kind, uint32_t token) const;

  // Typed fix-ups of a field holding an old address: the new record, or none.
  template <class T>
  void Fix(int kind, T*& field) const {
    field = static_cast<T*>(Lookup(kind, field));
  }
  // An element reference: the table chosen by its kind; none when the kind is not among
  // allowed (a list of kind bytes) or its record is not found. The kind word is kept.
  void Fix(TElemRef& ref, std::initializer_list<uint8_t> allowed) const;

  // Readers: a field to be set once every list is read, from a token of a table (the
  // reader keeps no file value in a pointer field). ResolveDeferred sets each field to its
  // record, or none when the token is not registered, and forgets them. A token of 0 sets
  // none. A reader that fails must not resolve: the fields may belong to freed records.
  template <class T>
  void Defer(int kind, uint32_t token, T*& field) {
    deferred_.push_back({kind, token, &field, &SetField<T>});
  }
  // An element reference read as (token, kind word): the table chosen by the kind; none
  // when the kind is not among allowed. The kind word is stored in the field at once.
  void DeferRef(uint32_t token, uint32_t word, TElemRef& ref,
                std::initializer_list<uint8_t> allowed);
  void ResolveDeferred();
  std::size_t DeferredCount() const { return deferred_.size(); }

 private:
  struct TDeferred {
    int kind;  // table, or -1 for none
    uint32_t token;
    void* field;
    void (*set)(void* field, void* record);
  };
  template <class T>
  static void SetField(void* field, void* record) {
    *static_cast<T**>(field) = static_cast<T*>(record);
  }
  static void SetRef(void* field, void* record) {
    static_cast<TElemRef*>(field)->record = record;
  }

  // Doubles the room of table kind (at least 16), keeping what it holds.
  void Grow(int kind);

  // Each at least twice its room in slots; no record or token has the key 0.
  std::array<TProbeTable<uint64_t>, kAdrKinds> tables_;
  std::array<int32_t, kAdrKinds> room_{};
  bool growing_ = false;  // Restart's mode: a full table grows instead of refusing
  std::vector<TDeferred> deferred_;
};

// ---------------------------------------------------------------------------------------
// Fix-up: every reference of the copies replaced by the registered new record, or none.

// Every list of one part.
void FixUpPart(const TAdr& table, TPart& part);
// FixUpPart for every part, the first included; then for every piece: both segment lists,
// the piece elements, and the piece's own point rows, slots, marks and chamfers.
void FixUp(const TAdr& table, TPattern& pattern);
// The records of one piece only (as FixUp does for each piece).
void FixUpPiece(const TAdr& table, TPiece& piece);

// ---------------------------------------------------------------------------------------
// One record copied whole: every field, array and chain (a line's rendered and offset
// points, a stitch mark's circle included); its references still name the original's
// targets and next is none. The deep copies below are made of these.

TLine* CopyRecord(const TLine& line);
TDZ* CopyRecord(const TDZ& mark);
TMotif* CopyRecord(const TMotif& motif);
TBasePoint* CopyRecord(const TBasePoint& point);
TSymElem* CopyRecord(const TSymElem& elem);

// ---------------------------------------------------------------------------------------
// Deep copies of the registered kinds: each returns the head of a new list in the same
// order, every record copied whole (arrays and chains included, references unchanged for
// the fix-up) and registered. A registration the table refuses (no room counted) leaves
// that record unregistered, so references to it become none at the fix-up.

TLine* CopyLines(TAdr& table, const TLine* lines);
TDZ* CopyStitchMarks(TAdr& table, const TDZ* marks);
TMotif* CopyMotifs(TAdr& table, const TMotif* motifs);
TBasePoint* CopyBasePoints(TAdr& table, const TBasePoint* points);
TPointRow* CopyPointRows(TAdr& table, const TPointRow* rows);
TSeamAllow* CopySeamAllows(TAdr& table, const TSeamAllow* allowances);
TSymLine* CopySymLines(TAdr& table, const TSymLine* lines);
TSlot* CopySlots(TAdr& table, const TSlot* slots);
TSymElem* CopySymElems(TAdr& table, const TSymElem* elems);
TPieceSeg* CopyPieceSegs(TAdr& table, const TPieceSeg* segs);

// ---------------------------------------------------------------------------------------
// Parts, pieces and patterns

// Copies source's reserved chain and per-size bytes and every list of it into target (whose
// lists must be empty), in the part's list order. count is the series' size count, which
// the fixed-distance rules' per-size notes follow.
void CopyPartElements(TAdr& table, const TPart& source, TPart& target, int count);
// A new part per part from first on, its fields copied, then CopyPartElements.
TPart* CopyPartList(TAdr& table, const TPart* first, int count);
// A new piece per piece from first on, with its outline, chain, per-size bytes, both
// segment lists (registered) and copies of its other lists.
TPiece* CopyPieceList(const TPiece* first, TAdr& table, int count);

// Deep copy of a whole pattern (the undo snapshot): target cleared, then the modified flag,
// the series (name list included), every part (the first part's fields too) and every
// piece copied, and every reference redirected into target. Target's old line records
// are reused for the copy's lines (their arrays' memory with them).
void CopyFrom(TPattern& target, const TPattern& source);
// The same copy, made with the line records of spare, a pattern that is being dropped:
// their point arrays' memory is reused, so a copy like the last one allocates little.
// spare is cleared. With spare being target or source, a plain CopyFrom.
void CopyFromReusing(TPattern& target, const TPattern& source, TPattern& spare);
// A new pattern holding a deep copy of source.
std::unique_ptr<TPattern> CopyPattern(const TPattern& source);
