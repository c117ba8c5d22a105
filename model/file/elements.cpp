/*
 * Writes the element lists of a pattern as flat records and reads them back, with pointers stored
 * as numbers. Before writing, records that others point to are numbered per kind in TFileTokens;
 * the writers then store these tokens in place of addresses, and a next link that is zero at the
 * end of a list. The readers take the fields in exactly the writers' order, register new records
 * in TFileTable under their links, and queue pointer fields as fixes. Resolve fills those fields
 * and must run after all lists they refer to have been read, while the records still stand at
 * their addresses.
 */
#include "model/file/elements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "geometry/chain.h"
#include "model/file/readfinish.h"

namespace {

// Element flags lose hidden, selected and the two bits beside them on reading.
constexpr uint32_t kStoredFlagsMask = 0x0FFFFFFFu;

// Readers test a marker against zero, so what counts is whether it is set. A set marker promises
// that the data it announces follows the record's fixed fields.
uint32_t Marker(bool present) { return present ? 1u : 0u; }

// Copies the bits unchanged, so 1.0f gives 0x3F800000. memcpy is used because reading a float
// through a uint32_t pointer is undefined behaviour.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Walks a list of T and writes each record with writeOne(rec, nextLink).
template <class T, class WriteOne>
void WriteEach(const T* head, int kind, const TFileTokens& t, WriteOne writeOne) {
  // A record carries the link of its successor, not its own. Three records numbered 4, 5 and 6
  // write 5, 6 and 0; three in a list without a kind write 1, 1 and 0. The link of the first
  // record is not written here, so the caller has to store it: the readers receive it as their
  // link argument.
  for (const T* rec = head; rec != nullptr; rec = rec->next) {
    const uint32_t next = kind >= 0 ? t.Link(kind, rec->next) : Marker(rec->next != nullptr);
    writeOne(*rec, next);
  }
}

// Reads a list: while the link is non-zero, a new record is linked at the end of head and
// filled by readOne(rec) -> the record's next link; kind >= 0 registers it under its link.
template <class T, class ReadOne>
bool ReadEach(ByteReader& r, TFileTable* table, int kind, uint32_t link, T*& head,
              int recordSize, ReadOne readOne) {
  // New records go behind those already in head. The end is searched for once; after that tail is
  // moved along to the next field of the newest record, so a long list does not get slower to
  // read.
  T** tail = &head;
  while (*tail != nullptr) tail = &(*tail)->next;
  while (link != 0) {
    // Room for the whole fixed part is asked for before anything is allocated, so a non-zero link
    // near the end of the data does not create a record that cannot be filled.
    if (!r.ok() || !r.Fits(1, static_cast<std::size_t>(recordSize))) return false;
    // The record is linked before it is filled. If reading fails halfway, head already owns it and
    // the caller can free the partial list in the usual way. Allocating records one by one also
    // keeps their addresses fixed, which the deferred fields rely on.
    T* rec = new T();
    *tail = rec;
    tail = &rec->next;
    // The link that led here is the record's own token. For a list read with kind -1 it is merely
    // compared with zero, so its value may repeat without causing a failure.
    if (kind >= 0 && table != nullptr && !table->Register(r, kind, link, rec)) return false;
    link = readOne(*rec);
    // The state is checked before the new link is followed, since a link taken from a failed read
    // means nothing.
    if (!r.ok()) return false;
  }
  return r.ok();
}

// The four words of a fixed-distance rule: its fractions when they are finite fractions 0
// to 1 in order, else kept as they are (they may be anything, an index of -1 or a NaN).
void TakeFixDistWords(TFixDist& f, const std::array<uint32_t, 4>& words) {
  std::array<float, 4> v{};
  for (std::size_t k = 0; k < 4; ++k) std::memcpy(&v[k], &words[k], 4);
  // The words count as fractions when all four are finite, none is below its predecessor and none
  // exceeds 1. As last starts at 0, a negative first value fails too. 0.25, 0.5, 0.5, 1.0 passes,
  // because equal neighbours are allowed; 0.5, 0.25, 0.75, 1.0 fails at the second value. An index
  // of -1 is the word 0xFFFFFFFF, which is a NaN as a float, and so fails as well.
  bool fractions = true;
  float last = 0.0f;
  for (float x : v) {
    fractions = fractions && std::isfinite(x) && x >= last && x <= 1.0f;
    last = x;
  }
  if (fractions) {
    f.fraction = v;
    // One form is active at a time: WriteFixDistList prefers fileWords whenever they are set, so
    // leaving old words here would hide the fractions just taken.
    f.fileWords.reset();
  } else {
    f.fraction = {};
    // The words are kept as integers, so they go back to a file bit for bit, without passing
    // through float handling.
    f.fileWords = words;
  }
}

// Seam-allowance controls in the rising order of their positions, each keeping its width:
// the variable-width tool counts on it, and a pattern whose line was reversed by an earlier
// version holds them falling.
void SortControls(TSeamAllow& s) {
  // Pairs exist up to the shorter of the two arrays. Entries beyond that have no partner and stay
  // where they are.
  const std::size_t n = std::min(s.positions.size(), s.widths.size());
  const auto end = s.positions.begin() + static_cast<std::ptrdiff_t>(n);
  if (std::is_sorted(s.positions.begin(), end)) return;
  std::vector<std::pair<float, float>> controls(n);
  for (std::size_t i = 0; i < n; ++i) controls[i] = {s.positions[i], s.widths[i]};
  // The sort has to be stable: two controls at one position form a step in the seam allowance's
  // Rebuild, where the earlier width holds before the vertex and the later one after it. Positions
  // 0, 1, 0.5, 0.5 with widths 5, 8, 6, 7 become 0, 0.5, 0.5, 1 with widths 5, 6, 7, 8; swapping 6
  // and 7 would turn the step round.
  std::stable_sort(controls.begin(), controls.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < n; ++i) {
    s.positions[i] = controls[i].first;
    s.widths[i] = controls[i].second;
  }
}

// Chains and control points are read by the geometry helpers: checked here afterwards.
bool ChainFinite(const TPolyline* chain) {
  // An empty chain passes, so records without a shape need no test of their own at the call.
  for (const TPolyline* n = chain; n != nullptr; n = n->next)
    for (const TPointF& p : n->points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

// count floats when marker is set and count entries are held.
void WriteFloats(const std::vector<float>& values, int count, ByteWriter& w) {
  // Writes exactly count values, since ReadFloats will consume that many. Missing entries become 0
  // and surplus ones are dropped: two values with a count of 3 give both values and then 0.
  for (int i = 0; i < count; ++i) w.F32(i < static_cast<int>(values.size()) ? values[i] : 0.0f);
}

bool ReadFloats(ByteReader& r, uint64_t count, std::vector<float>& out) {
  // The count comes from the file, so it is checked against the data that is left before memory is
  // allocated for it. Without this a damaged count could ask for gigabytes.
  if (!r.Fits(count, 4)) return false;
  std::vector<float> v(static_cast<std::size_t>(count));
  for (float& f : v) f = ReadFinite(r);
  if (!r.ok()) return false;
  // out is replaced after the complete read, so it keeps its former contents on failure.
  out.swap(v);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Tokens

int FileKindOf(uint8_t elementKind) {
  // Maps the kind held in an element reference to the index of its token table. Kinds without a
  // table give -1, for which TFileTokens::Token returns 0 and TFileTable::Find returns nullptr, so
  // callers can pass the result on unchecked.
  switch (elementKind) {
    case kKindStitchMark: return kFileStitchMarks;
    case kKindMotif: return kFileMotifs;
    case kKindBasePoint: return kFileBasePoints;
    case kKindPointRow: return kFilePointRows;
    case kKindSeamAllow: return kFileSeamAllows;
    case kKindSymLine: return kFileSymLines;
    case kKindSlot: return kFileSlots;
    case kKindSymElem: return kFileSymElems;
    case kKindLine: return kFileLines;
    case kKindPieceSeg: return kFilePieceSegs;
    default: return -1;
  }
}

// Numbers records from 1 within a kind, leaving 0 to mean no record. The size is taken before the
// insertion, so the first record gets 0 + 1. Numbering a record again keeps its first token,
// because emplace does not overwrite. Tokens of different kinds overlap, so a token has a meaning
// only together with its kind.
void TFileTokens::Number(int kind, const void* rec) {
  if (rec == nullptr || kind < 0 || kind >= kFileKinds) return;
  auto& map = tokens_[static_cast<std::size_t>(kind)];
  map.emplace(rec, static_cast<uint32_t>(map.size() + 1));
}

// A record that was not numbered gives 0, just like a null pointer. A pointer to something outside
// the numbered lists is therefore read back as null instead of as a stray address.
uint32_t TFileTokens::Token(int kind, const void* rec) const {
  if (rec == nullptr || kind < 0 || kind >= kFileKinds) return 0;
  const auto& map = tokens_[static_cast<std::size_t>(kind)];
  const auto it = map.find(rec);
  return it == map.end() ? 0 : it->second;
}

// The table is chosen by the reference's own kind. The token alone would be ambiguous, which is
// why the writers store the reference's word right after it.
uint32_t TFileTokens::RefToken(const TElemRef& ref) const {
  return Token(FileKindOf(ref.Kind()), ref.record);
}

// Unlike Token, this must not return 0 for a record that exists: the reader would end the list
// there and take the remaining records for whatever comes next. An unnumbered successor therefore
// gives 1.
uint32_t TFileTokens::Link(int kind, const void* rec) const {
  if (rec == nullptr) return 0;
  const uint32_t token = Token(kind, rec);
  return token != 0 ? token : 1u;
}

uint32_t TFileTokens::Count(int kind) const {
  if (kind < 0 || kind >= kFileKinds) return 0;
  return static_cast<uint32_t>(tokens_[static_cast<std::size_t>(kind)].size());
}

// Enters a record under the token that pointers in the file use for it. Any refusal also fails the
// reader, so the surrounding read stops instead of going on with a record that cannot be found.
bool TFileTable::Register(ByteReader& r, int kind, uint32_t token, void* rec) {
  if (kind < 0 || kind >= kFileKinds || token == 0 || rec == nullptr) {
    r.Fail();
    return false;
  }
  const auto k = static_cast<std::size_t>(kind);
  TProbeTable<uint32_t>& t = records_[k];
  // A negative room means no limit for the kind. With a room of 3, three records are accepted and
  // the fourth fails.
  if (room[k] >= 0 && static_cast<int64_t>(count_[k]) >= room[k]) {
    r.Fail();
    return false;
  }
  // Keeps the table at most half full, counting the record about to be added. With 64 slots the
  // 32nd record gives 2 * 32 = 64 and still goes in; the 33rd gives 66 and makes the table grow
  // first.
  if (2 * (count_[k] + 1) > t.Slots()) t.Grow(64);
  if (!t.Insert(token, rec)) {  // the token is taken
    r.Fail();
    return false;
  }
  ++count_[k];
  return true;
}

// The result has no type, so the caller must cast it to the record type registered under that
// kind.
void* TFileTable::Find(int kind, uint32_t token) const {
  if (kind < 0 || kind >= kFileKinds) return nullptr;
  return records_[static_cast<std::size_t>(kind)].Find(token);
}

int64_t TFileTable::Registered(int kind) const {
  if (kind < 0 || kind >= kFileKinds) return 0;
  return static_cast<int64_t>(count_[static_cast<std::size_t>(kind)]);
}

// Nulls the field at once, so it holds no garbage before Resolve or when the token is 0. The fix
// stores the field's address, which means the record may be neither moved nor freed until Resolve
// has run. The tag tells Resolve which type to cast back to and which table to search; it has to
// match the field's type in this and the following overloads, as the compiler cannot check it
// through the stored address.
void TFileTable::Defer(TLine*& field, uint32_t token) {
  field = nullptr;
  if (token != 0) fixes_.push_back({&field, token, kFieldLine});
}
void TFileTable::Defer(TDZ*& field, uint32_t token) {
  field = nullptr;
  if (token != 0) fixes_.push_back({&field, token, kFieldDZ});
}
void TFileTable::Defer(TMotif*& field, uint32_t token) {
  field = nullptr;
  if (token != 0) fixes_.push_back({&field, token, kFieldMotif});
}
void TFileTable::Defer(TBasePoint*& field, uint32_t token) {
  field = nullptr;
  if (token != 0) fixes_.push_back({&field, token, kFieldBase});
}
void TFileTable::Defer(TPieceSeg*& field, uint32_t token) {
  field = nullptr;
  if (token != 0) fixes_.push_back({&field, token, kFieldSeg});
}

void TFileTable::DeferRef(TElemRef& ref, uint32_t token, uint32_t word,
                          std::initializer_list<uint8_t> allowed) {
  // The word is kept even when no record can be attached, so the kind and the other bits survive.
  // The record stays null until Resolve.
  ref = TElemRef(nullptr, word);
  if (token == 0) return;
  // A kind word that names no table of this field leaves the reference none; what was
  // built on it is dropped after reading.
  bool ok = false;
  // The low byte of the word is the kind: 0x00000114 has the low byte 0x14, so its kind is 20, a
  // line. It must be on the field's own list and also have a token table, otherwise no fix is
  // queued.
  for (uint8_t k : allowed) ok = ok || k == static_cast<uint8_t>(word & 0xFFu);
  if (ok && FileKindOf(static_cast<uint8_t>(word & 0xFFu)) >= 0)
    fixes_.push_back({&ref, token, kFieldRef});
}

// Works after reading because a token may name a record that comes later in the file, such as a
// line whose graded copy follows it in the same list. Looking it up while the first line is read
// would find nothing.
void TFileTable::Resolve() {
  for (const Fix& f : fixes_) {
    switch (f.type) {
      case kFieldLine:
        *static_cast<TLine**>(f.field) = static_cast<TLine*>(Find(kFileLines, f.token));
        break;
      case kFieldDZ:
        *static_cast<TDZ**>(f.field) = static_cast<TDZ*>(Find(kFileStitchMarks, f.token));
        break;
      case kFieldMotif:
        *static_cast<TMotif**>(f.field) = static_cast<TMotif*>(Find(kFileMotifs, f.token));
        break;
      case kFieldBase:
        *static_cast<TBasePoint**>(f.field) =
            static_cast<TBasePoint*>(Find(kFileBasePoints, f.token));
        break;
      case kFieldSeg:
        *static_cast<TPieceSeg**>(f.field) =
            static_cast<TPieceSeg*>(Find(kFilePieceSegs, f.token));
        break;
      case kFieldRef: {
        auto* ref = static_cast<TElemRef*>(f.field);
        // The table follows from the kind in the word that DeferRef stored, so that word must not
        // be changed between the two calls.
        ref->record = Find(FileKindOf(ref->Kind()), f.token);
        break;
      }
    }
  }
  // The stored addresses are dropped once used, so another call cannot write into records that
  // have been freed since.
  fixes_.clear();
}

// ---------------------------------------------------------------------------------------
// Writers

void WriteLineList(const TLine* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, kFileLines, t, [&](const TLine& l, uint32_t next) {
    // The vertices follow the fixed fields, after the next link. A line without vertices writes a
    // count and a marker of 0 and nothing behind the link.
    const bool pts = !l.vertices.empty();
    w.U32(static_cast<uint32_t>(l.vertices.size()));
    w.U32(Marker(pts));
    w.U32(l.flags);
    // The reserved values are cut to 16 bits here and read back as signed 16-bit numbers, so
    // values from -32768 to 32767 survive.
    w.I16(static_cast<int16_t>(l.reserved[0]));
    w.I16(static_cast<int16_t>(l.reserved[1]));
    w.U32(l.colour);
    w.F32(l.offsetDist);
    w.F32(l.startExt);
    w.F32(l.endExt);
    w.U32(t.Token(kFileBasePoints, l.basePoint));
    w.U32(t.Token(kFileLines, l.symAxis));
    w.U32(t.Token(kFileLines, l.graded));
    w.U32(next);
    if (pts) WriteVertices(l.vertices, w);
  });
}

void WriteStitchMarkList(const TDZ* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, kFileStitchMarks, t, [&](const TDZ& m, uint32_t next) {
    w.F32(m.x);
    w.F32(m.y);
    w.F32(m.diameter);
    w.U32(m.flags);
    w.U32(t.Token(kFileBasePoints, m.basePoint));
    w.U32(t.Token(kFileLines, m.symAxis));
    w.U32(t.Token(kFileStitchMarks, m.graded));
    w.U32(next);
  });
}

void WriteSizeLabelList(const TSizeLabel* head, ByteWriter& w, const TFileTokens& t) {
  // Nothing refers to a size label by token, so the list has no kind and its links are plain 1 or
  // 0.
  WriteEach(head, -1, t, [&](const TSizeLabel& l, uint32_t next) {
    w.F32(l.x);
    w.F32(l.y);
    w.F32(l.angle);
    w.F32(l.charWidth);
    w.F32(l.charHeight);
    w.U32(l.colour);
    w.U32(l.flags);
    w.U32(next);
  });
}

void WriteNotchList(const TNotch* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, -1, t, [&](const TNotch& n, uint32_t next) {
    w.F32(n.x);
    w.F32(n.y);
    w.F32(n.angle);
    w.F32(n.depth);
    w.U32(n.flags);
    w.U32(next);
  });
}

void WriteMotifList(const TMotif* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, kFileMotifs, t, [&](const TMotif& m, uint32_t next) {
    // The marker stands first in the record while the chain itself comes after the next link.
    // ReadMotifList holds the marker until it gets there.
    w.U32(Marker(m.chain != nullptr));
    w.F32(m.x);
    w.F32(m.y);
    w.U32(m.flags);
    w.U32(t.Token(kFileBasePoints, m.basePoint));
    w.U32(t.Token(kFileLines, m.symAxis));
    w.U32(t.Token(kFileMotifs, m.graded));
    w.U32(next);
    if (m.chain != nullptr) WriteChain(m.chain, w);
  });
}

void WriteTextList(const TText* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, -1, t, [&](const TText& x, uint32_t next) {
    // Fills the word that ReadTextList skips. Leaving it out would shift every later field by four
    // bytes.
    w.U32(0);
    w.F32(x.angle);
    w.F32(x.charWidth);
    w.F32(x.charHeight);
    w.F32(x.x);
    w.F32(x.y);
    w.U32(x.flags);
    w.U32(next);
    WriteString(x.text, w);
  });
}

void WriteDimList(const TDim* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, -1, t, [&](const TDim& d, uint32_t next) {
    w.F32(d.ratio);
    w.F32(d.offset);
    w.F32(d.reserved[0]);
    w.F32(d.reserved[1]);
    w.U32(0);
    w.F32(d.charWidth);
    w.F32(d.charHeight);
    w.U32(d.flags);
    // A reference takes two words, token and kind word. The second is written even when the token
    // is 0, so an unattached reference keeps its kind.
    w.U32(t.RefToken(d.anchor1));
    w.U32(d.anchor1.word);
    w.U32(t.RefToken(d.anchor2));
    w.U32(d.anchor2.word);
    w.U32(next);
    WriteString(d.text, w);
  });
}

void WriteBasePointList(const TBasePoint* head, ByteWriter& w, const TFileTokens& t, int count) {
  WriteEach(head, kFileBasePoints, t, [&](const TBasePoint& b, uint32_t next) {
    // Both arrays have one entry per size and are announced only when count is positive, because
    // ReadBasePointList fails on a marked array with a count below 1.
    const bool sharing = count > 0 && !b.sharing.empty();
    const bool targets = count > 0 && !b.targets.empty();
    w.F32(b.x);
    w.F32(b.y);
    w.F32(b.angle);
    w.U32(Marker(sharing));
    w.F32(b.lengthRef);
    w.F32(b.widthRef);
    w.F32(b.lengthStep);
    w.F32(b.widthStep);
    w.U32(Marker(targets));
    w.U32(b.mode);
    w.U32(t.Token(kFileLines, b.axisLine));
    w.U32(t.Token(kFileBasePoints, b.parent));
    w.U32(next);
    if (sharing) {
      // The length is not stored, so exactly count bytes must be written. Three entries with a
      // count of 5 are followed by two zero bytes; the targets below are filled up with zero
      // points in the same way.
      for (int i = 0; i < count; ++i)
        w.U8(i < static_cast<int>(b.sharing.size()) ? b.sharing[static_cast<std::size_t>(i)] : 0);
    }
    if (targets) {
      for (int i = 0; i < count; ++i) {
        const TPointF p =
            i < static_cast<int>(b.targets.size()) ? b.targets[static_cast<std::size_t>(i)] : TPointF{};
        w.F32(p.x);
        w.F32(p.y);
      }
    }
  });
}

void WritePointRowList(const TPointRow* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, kFilePointRows, t, [&](const TPointRow& p, uint32_t next) {
    // These two are stored as unsigned 16-bit numbers, whereas sizeInterval and countChange below
    // are signed. A countChange of -2 is stored as 0xFFFE and read back as -2; the same bits in
    // nodeIndex would read as 65534.
    w.U16(static_cast<uint16_t>(p.nodeIndex));
    w.U16(static_cast<uint16_t>(p.requested));
    w.F32(p.startExt);
    w.F32(p.endExt);
    w.F32(p.sideOffset);
    w.F32(p.secondDist);
    w.F32(p.spacing);
    w.F32(p.pairDist);
    w.F32(p.diameter);
    w.I16(static_cast<int16_t>(p.sizeInterval));
    w.I16(static_cast<int16_t>(p.countChange));
    w.U32(Marker(p.shape != nullptr));
    w.U32(p.flags);
    w.U32(t.Token(kFileLines, p.line));
    w.U32(next);
    if (p.shape != nullptr) WriteChain(p.shape, w);
  });
}

void WriteSeamAllowList(const TSeamAllow* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, kFileSeamAllows, t, [&](const TSeamAllow& s, uint32_t next) {
    // One count serves both arrays, so the longer one sets it and WriteFloats fills up the
    // shorter. With three positions and two widths, n is 3 and the last width is written as 0. An
    // empty array is marked absent instead of being filled with zeros.
    const int n = static_cast<int>(std::max(s.positions.size(), s.widths.size()));
    w.U32(static_cast<uint32_t>(n));
    w.U32(Marker(n > 0 && !s.positions.empty()));
    w.U32(Marker(n > 0 && !s.widths.empty()));
    w.U32(s.reserved);
    w.U32(t.Token(kFileLines, s.line));
    w.F32(s.from);
    w.F32(s.to);
    w.U32(next);
    if (n > 0 && !s.positions.empty()) WriteFloats(s.positions, n, w);
    if (n > 0 && !s.widths.empty()) WriteFloats(s.widths, n, w);
  });
}

void WriteSymLineList(const TSymLine* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, kFileSymLines, t, [&](const TSymLine& s, uint32_t next) {
    w.U32(t.RefToken(s.master));
    w.U32(s.master.word);
    w.F32(s.from);
    w.F32(s.to);
    w.U32(t.Token(kFileLines, s.axis));
    w.U32(s.flags);
    w.U32(next);
  });
}

void WriteSlotList(const TSlot* head, ByteWriter& w, const TFileTokens& t) {
  // The outline and its mirror image are not stored. They follow from the source, the stretch and
  // the measures written here, and Rebuild and BuildMirror make them again.
  WriteEach(head, kFileSlots, t, [&](const TSlot& s, uint32_t next) {
    w.U32(t.RefToken(s.source));
    w.U32(s.source.word);
    w.F32(s.from);
    w.F32(s.to);
    w.F32(s.offset);
    w.F32(s.depth);
    w.F32(s.angle);
    w.U32(s.flags);
    w.U32(t.Token(kFilePieceSegs, s.foldSeg));
    w.U32(next);
  });
}

void WriteMarkList(const TMark* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, -1, t, [&](const TMark& m, uint32_t next) {
    w.F32(m.fraction);
    w.U32(t.RefToken(m.first));
    w.U32(m.first.word);
    w.U32(t.RefToken(m.second));
    w.U32(m.second.word);
    w.F32(m.depth);
    w.F32(m.width);
    w.U32(m.flags);
    w.U32(t.Token(kFilePieceSegs, m.seg));
    w.U32(next);
  });
}

void WriteChamferList(const TChamfer* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, -1, t, [&](const TChamfer& c, uint32_t next) {
    w.U32(t.RefToken(c.first));
    w.U32(c.first.word);
    w.U32(t.RefToken(c.second));
    w.U32(c.second.word);
    w.F32(c.radius);
    w.U32(c.flags);
    w.U32(next);
  });
}

void WriteSymElemList(const TSymElem* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, kFileSymElems, t, [&](const TSymElem& s, uint32_t next) {
    w.U32(t.RefToken(s.master));
    w.U32(s.master.word);
    w.U32(t.Token(kFileLines, s.axis));
    w.U32(s.flags);
    w.U32(next);
  });
}

void WriteSharedList(const TShared* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, -1, t, [&](const TShared& s, uint32_t next) {
    for (float f : s.fraction) w.F32(f);
    w.U32(t.Token(kFileLines, s.line));
    w.U32(t.Token(kFileBasePoints, s.basePoint));
    w.U32(next);
  });
}

void WriteFixDistList(const TFixDist* head, ByteWriter& w, const TFileTokens& t, int count) {
  WriteEach(head, -1, t, [&](const TFixDist& f, uint32_t next) {
    // The per-size notes depend on count as the base point arrays do: without sizes they are left
    // out and the marker is 0.
    const bool notes = count > 0 && !f.note.empty();
    // The four words before the per-size notes are the rule's fractions (the indices are
    // worked out from them when the pattern is graded), or the words the file held.
    if (f.fileWords) {
      for (uint32_t v : *f.fileWords) w.U32(v);
    } else {
      for (float v : f.fraction) w.F32(v);
    }
    w.U32(Marker(notes));
    w.U32(t.RefToken(f.driven));
    w.U32(f.driven.word);
    w.U32(t.Token(kFileLines, f.master));
    w.U32(next);
    if (notes) WriteFloats(f.note, count, w);
  });
}

void WritePieceSegList(const TPieceSeg* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, kFilePieceSegs, t, [&](const TPieceSeg& s, uint32_t next) {
    w.U32(t.RefToken(s.source));
    w.U32(s.source.word);
    w.F32(s.from);
    w.F32(s.to);
    w.U32(s.flags);
    w.F32(s.seamWidth);
    w.U32(FloatBits(s.startExt));
    w.U32(FloatBits(s.endExt));
    // These links may point forwards as well as backwards in the list, so all segments must have
    // been numbered before the first one is written. A segment not yet numbered would be stored as
    // 0 and its connection lost.
    w.U32(t.Token(kFilePieceSegs, s.prev));
    w.U32(t.Token(kFilePieceSegs, s.succ));
    w.U32(t.Token(kFilePieceSegs, s.mirrorAxis));
    w.U32(next);
  });
}

void WritePieceElemList(const TPieceElem* head, ByteWriter& w, const TFileTokens& t) {
  WriteEach(head, -1, t, [&](const TPieceElem& e, uint32_t next) {
    w.U32(t.RefToken(e.element));
    w.U32(e.element.word);
    w.U32(e.flags);
    w.U32(t.Token(kFilePieceSegs, e.foldSeg));
    w.U32(next);
  });
}

// ---------------------------------------------------------------------------------------
// Readers

bool ReadLineListV65(ByteReader& r, TFileTable& t, uint32_t link, TLine*& head) {
  return ReadEach(r, &t, kFileLines, link, head, kLineRecordSize, [&](TLine& l) -> uint32_t {
    const uint32_t count = r.U32();
    const uint32_t marker = r.U32();
    // The mask clears the top four bits, so 0x80010000 becomes 0x00010000. A selection saved with
    // the pattern thus does not come back when it is opened.
    l.flags = r.U32() & kStoredFlagsMask;
    l.reserved[0] = r.I16();
    l.reserved[1] = r.I16();
    l.colour = r.U32();
    l.offsetDist = ReadFinite(r);
    l.startExt = ReadFinite(r);
    l.endExt = ReadFinite(r);
    t.Defer(l.basePoint, r.U32());
    t.Defer(l.symAxis, r.U32());
    t.Defer(l.graded, r.U32());
    const uint32_t next = r.U32();
    // ReadVertices takes a signed count, so anything above 2147483647 is refused before the cast
    // could make it negative.
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
      r.Fail();
      return 0;
    }
    // The marker decides whether vertices follow. With a marker of 0 none are read, whatever the
    // count says.
    if (marker != 0 && !ReadVertices(r, static_cast<int32_t>(count), marker, l.vertices)) r.Fail();
    if (!VerticesFit(l.vertices)) r.Fail();  // a curve through far points never ends
    return next;
  });
}

bool ReadStitchMarkList(ByteReader& r, TFileTable& t, uint32_t link, TDZ*& head) {
  return ReadEach(r, &t, kFileStitchMarks, link, head, kStitchMarkRecordSize,
                  [&](TDZ& m) -> uint32_t {
                    m.x = ReadFinite(r);
                    m.y = ReadFinite(r);
                    m.diameter = ReadFinite(r);
                    m.flags = r.U32() & kStoredFlagsMask;
                    t.Defer(m.basePoint, r.U32());
                    t.Defer(m.symAxis, r.U32());
                    t.Defer(m.graded, r.U32());
                    return r.U32();
                  });
}

bool ReadSizeLabelList(ByteReader& r, uint32_t link, TSizeLabel*& head) {
  // Without a table and with kind -1 the records are linked but not registered, which suits lists
  // that no token refers to.
  return ReadEach(r, nullptr, -1, link, head, kSizeLabelRecordSize,
                  [&](TSizeLabel& l) -> uint32_t {
                    l.x = ReadFinite(r);
                    l.y = ReadFinite(r);
                    l.angle = ReadFinite(r);
                    l.charWidth = ReadFinite(r);
                    l.charHeight = ReadFinite(r);
                    l.colour = r.U32();
                    l.flags = r.U32() & kStoredFlagsMask;
                    return r.U32();
                  });
}

bool ReadNotchList(ByteReader& r, uint32_t link, TNotch*& head) {
  return ReadEach(r, nullptr, -1, link, head, kNotchRecordSize, [&](TNotch& n) -> uint32_t {
    n.x = ReadFinite(r);
    n.y = ReadFinite(r);
    n.angle = ReadFinite(r);
    n.depth = ReadFinite(r);
    n.flags = r.U32() & kStoredFlagsMask;
    return r.U32();
  });
}

bool ReadMotifList(ByteReader& r, TFileTable& t, uint32_t link, TMotif*& head) {
  return ReadEach(r, &t, kFileMotifs, link, head, kMotifRecordSize, [&](TMotif& m) -> uint32_t {
    const uint32_t marker = r.U32();
    m.x = ReadFinite(r);
    m.y = ReadFinite(r);
    m.flags = r.U32() & kStoredFlagsMask;
    t.Defer(m.basePoint, r.U32());
    t.Defer(m.symAxis, r.U32());
    t.Defer(m.graded, r.U32());
    const uint32_t next = r.U32();
    // The chain lies behind the fixed fields, so next has to be read first and held until the
    // chain is complete. A chain with a coordinate that is not finite fails the whole read, since
    // later geometry would work with it.
    if (!ReadChain(r, marker, m.chain) || !ChainFinite(m.chain)) r.Fail();
    return next;
  });
}

bool ReadTextList(ByteReader& r, uint32_t link, TText*& head) {
  return ReadEach(r, nullptr, -1, link, head, kTextRecordSize, [&](TText& x) -> uint32_t {
    r.U32();  // an old address, unused
    x.angle = ReadFinite(r);
    x.charWidth = ReadFinite(r);
    x.charHeight = ReadFinite(r);
    x.x = ReadFinite(r);
    x.y = ReadFinite(r);
    x.flags = r.U32() & kStoredFlagsMask;
    const uint32_t next = r.U32();
    // The string's own failure is passed on to the reader, which is what ReadEach checks before
    // following next.
    if (!ReadString(r, x.text)) r.Fail();
    return next;
  });
}

bool ReadDimList(ByteReader& r, TFileTable& t, uint32_t link, TDim*& head) {
  return ReadEach(r, nullptr, -1, link, head, kDimRecordSize, [&](TDim& d) -> uint32_t {
    d.ratio = ReadFinite(r);
    d.offset = ReadFinite(r);
    d.reserved[0] = ReadFinite(r);
    d.reserved[1] = ReadFinite(r);
    r.U32();  // an old address, unused
    d.charWidth = ReadFinite(r);
    d.charHeight = ReadFinite(r);
    d.flags = r.U32() & kStoredFlagsMask;
    const uint32_t a1 = r.U32();
    const uint32_t w1 = r.U32();
    const uint32_t a2 = r.U32();
    const uint32_t w2 = r.U32();
    const uint32_t next = r.U32();
    // The words are used after this check, so a record cut short queues no reference made of
    // meaningless values.
    if (!r.ok()) return 0;
    t.DeferRef(d.anchor1, a1, w1, {kKindStitchMark, kKindMotif, kKindLine});
    t.DeferRef(d.anchor2, a2, w2, {kKindStitchMark, kKindMotif, kKindLine});
    // A stored length of 0 leaves the new dimension's "<DIM>".
    if (!ReadString(r, d.text)) r.Fail();
    return next;
  });
}

bool ReadBasePointList(ByteReader& r, TFileTable& t, int count, uint32_t link,
                       TBasePoint*& head) {
  return ReadEach(r, &t, kFileBasePoints, link, head, kBasePointRecordSize,
                  [&](TBasePoint& b) -> uint32_t {
                    b.x = ReadFinite(r);
                    b.y = ReadFinite(r);
                    b.angle = ReadFinite(r);
                    const uint32_t sharing = r.U32();
                    b.lengthRef = ReadFinite(r);
                    b.widthRef = ReadFinite(r);
                    b.lengthStep = ReadFinite(r);
                    b.widthStep = ReadFinite(r);
                    const uint32_t targets = r.U32();
                    b.mode = r.U32() & kStoredFlagsMask;
                    t.Defer(b.axisLine, r.U32());
                    t.Defer(b.parent, r.U32());
                    const uint32_t next = r.U32();
                    // count belongs to the pattern and is not in the record, so a marker that
                    // contradicts it shows that the data cannot be interpreted from here on.
                    if ((sharing != 0 || targets != 0) && count < 1) {
                      r.Fail();  // arrays of a series without sizes
                      return 0;
                    }
                    if (sharing != 0) {
                      if (!r.Fits(static_cast<uint64_t>(count), 1)) return 0;
                      b.sharing.resize(static_cast<std::size_t>(count));
                      r.Raw(b.sharing.data(), b.sharing.size());
                    }
                    if (targets != 0) {
                      // A target takes two floats, hence 8 bytes for each size, while a sharing
                      // entry above takes one.
                      if (!r.Fits(static_cast<uint64_t>(count), 8)) return 0;
                      b.targets.resize(static_cast<std::size_t>(count));
                      for (TPointF& p : b.targets) {
                        p.x = ReadFinite(r);
                        p.y = ReadFinite(r);
                      }
                    }
                    return next;
                  });
}

bool ReadPointRowList(ByteReader& r, TFileTable& t, uint32_t link, TPointRow*& head,
                      bool registered) {
  // With registered false the same bytes are read but the rows get no entry in the table. Their
  // links may then equal tokens already in use, and no reference will resolve to them.
  return ReadEach(r, &t, registered ? kFilePointRows : -1, link, head, kPointRowRecordSize,
                  [&](TPointRow& p) -> uint32_t {
                    p.nodeIndex = r.U16();
                    p.requested = r.U16();
                    p.startExt = ReadFinite(r);
                    p.endExt = ReadFinite(r);
                    p.sideOffset = ReadFinite(r);
                    p.secondDist = ReadFinite(r);
                    p.spacing = ReadFinite(r);
                    p.pairDist = ReadFinite(r);
                    p.diameter = ReadFinite(r);
                    p.sizeInterval = r.I16();
                    p.countChange = r.I16();
                    const uint32_t marker = r.U32();
                    p.flags = r.U32();
                    t.Defer(p.line, r.U32());
                    const uint32_t next = r.U32();
                    if (!ReadChain(r, marker, p.shape) || !ChainFinite(p.shape)) r.Fail();
                    return next;
                  });
}

bool ReadSeamAllowList(ByteReader& r, TFileTable& t, uint32_t link, TSeamAllow*& head) {
  return ReadEach(r, &t, kFileSeamAllows, link, head, kSeamAllowRecordSize,
                  [&](TSeamAllow& s) -> uint32_t {
                    const uint32_t n = r.U32();
                    const uint32_t first = r.U32();
                    const uint32_t second = r.U32();
                    s.reserved = r.U32();
                    t.Defer(s.line, r.U32());
                    s.from = ReadFinite(r);
                    s.to = ReadFinite(r);
                    const uint32_t next = r.U32();
                    if (first != 0 && !ReadFloats(r, n, s.positions)) return 0;
                    if (second != 0 && !ReadFloats(r, n, s.widths)) return 0;
                    // Runs after both arrays are in, because positions and widths have to move
                    // together. Sorting one alone would give widths to the wrong controls.
                    SortControls(s);
                    return next;
                  });
}

bool ReadSymLineList(ByteReader& r, TFileTable& t, uint32_t link, TSymLine*& head) {
  return ReadEach(r, &t, kFileSymLines, link, head, kSymLineRecordSize,
                  [&](TSymLine& s) -> uint32_t {
                    const uint32_t master = r.U32();
                    const uint32_t word = r.U32();
                    s.from = ReadFinite(r);
                    s.to = ReadFinite(r);
                    t.Defer(s.axis, r.U32());
                    s.flags = r.U32();
                    const uint32_t next = r.U32();
                    if (!r.ok()) return 0;
                    t.DeferRef(s.master, master, word, {kKindSeamAllow, kKindLine});
                    return next;
                  });
}

namespace {

bool ReadSlots(ByteReader& r, TFileTable& t, uint32_t link, TSlot*& head, bool registered) {
  // Both public slot readers share this layout and differ in registration alone. A second list
  // registered under the same kind could bring tokens already taken, which Register refuses.
  return ReadEach(r, &t, registered ? kFileSlots : -1, link, head, kSlotRecordSize,
                  [&](TSlot& s) -> uint32_t {
                    const uint32_t source = r.U32();
                    const uint32_t word = r.U32();
                    s.from = ReadFinite(r);
                    s.to = ReadFinite(r);
                    s.offset = ReadFinite(r);
                    s.depth = ReadFinite(r);
                    s.angle = ReadFinite(r);
                    s.flags = r.U32();
                    t.Defer(s.foldSeg, r.U32());
                    const uint32_t next = r.U32();
                    if (!r.ok()) return 0;
                    t.DeferRef(s.source, source, word,
                               {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg});
                    return next;
                  });
}

}  // namespace

bool ReadPartSlotList(ByteReader& r, TFileTable& t, uint32_t link, TSlot*& head) {
  // Registered, so that tokens elsewhere, such as the master of a symmetry element, can resolve to
  // these slots.
  return ReadSlots(r, t, link, head, true);
}

bool ReadSlotList(ByteReader& r, TFileTable& t, uint32_t link, TSlot*& head) {
  // Not registered: these slots can point to other records, but a slot token never resolves to one
  // of them.
  return ReadSlots(r, t, link, head, false);
}

bool ReadMarkList(ByteReader& r, TFileTable& t, uint32_t link, TMark*& head) {
  return ReadEach(r, &t, -1, link, head, kMarkRecordSize, [&](TMark& m) -> uint32_t {
    m.fraction = ReadFinite(r);
    const uint32_t a = r.U32();
    const uint32_t wa = r.U32();
    const uint32_t b = r.U32();
    const uint32_t wb = r.U32();
    m.depth = ReadFinite(r);
    m.width = ReadFinite(r);
    m.flags = r.U32();
    t.Defer(m.seg, r.U32());
    const uint32_t next = r.U32();
    if (!r.ok()) return 0;
    // Both lines may be of the same four kinds. The polygon is not in the file: Rebuild works it
    // out from these references, so Resolve has to run before it.
    t.DeferRef(m.first, a, wa, {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg});
    t.DeferRef(m.second, b, wb, {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg});
    return next;
  });
}

bool ReadChamferList(ByteReader& r, TFileTable& t, uint32_t link, TChamfer*& head) {
  return ReadEach(r, &t, -1, link, head, kChamferRecordSize, [&](TChamfer& c) -> uint32_t {
    const uint32_t a = r.U32();
    const uint32_t wa = r.U32();
    const uint32_t b = r.U32();
    const uint32_t wb = r.U32();
    c.radius = ReadFinite(r);
    c.flags = r.U32();
    const uint32_t next = r.U32();
    if (!r.ok()) return 0;
    // Chamfers join lines, seam allowances, symmetry lines or piece segments.
    t.DeferRef(c.first, a, wa, {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg});
    t.DeferRef(c.second, b, wb, {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg});
    return next;
  });
}

bool ReadSymElemList(ByteReader& r, TFileTable& t, uint32_t link, TSymElem*& head) {
  return ReadEach(r, &t, kFileSymElems, link, head, kSymElemRecordSize,
                  [&](TSymElem& s) -> uint32_t {
                    const uint32_t master = r.U32();
                    const uint32_t word = r.U32();
                    t.Defer(s.axis, r.U32());
                    s.flags = r.U32();
                    const uint32_t next = r.U32();
                    if (!r.ok()) return 0;
                    // A slot as master is looked up among the registered slots, those that came
                    // through ReadPartSlotList.
                    t.DeferRef(s.master, master, word, {kKindStitchMark, kKindMotif, kKindSlot});
                    return next;
                  });
}

bool ReadSharedList(ByteReader& r, TFileTable& t, uint32_t link, TShared*& head) {
  return ReadEach(r, &t, -1, link, head, kSharedRecordSize, [&](TShared& s) -> uint32_t {
    for (float& f : s.fraction) f = ReadFinite(r);
    t.Defer(s.line, r.U32());
    t.Defer(s.basePoint, r.U32());
    return r.U32();
  });
}

bool ReadFixDistList(ByteReader& r, TFileTable& t, int count, uint32_t link, TFixDist*& head) {
  return ReadEach(r, &t, -1, link, head, kFixDistRecordSize, [&](TFixDist& f) -> uint32_t {
    std::array<uint32_t, 4> words{};
    for (uint32_t& v : words) v = r.U32();
    // The words were read as plain integers so that any bit pattern gets this far. Reading them as
    // checked floats would not suit an index of -1, whose bits form a NaN.
    TakeFixDistWords(f, words);
    const uint32_t notes = r.U32();
    const uint32_t driven = r.U32();
    const uint32_t word = r.U32();
    t.Defer(f.master, r.U32());
    const uint32_t next = r.U32();
    if (!r.ok()) return 0;
    t.DeferRef(f.driven, driven, word, {kKindStitchMark, kKindMotif, kKindLine});
    if (notes != 0) {
      if (count < 1) {
        r.Fail();
        return 0;
      }
      // The notes come last, after the next link, and their number is the pattern's count of
      // sizes, not a value from the record.
      if (!ReadFloats(r, static_cast<uint64_t>(count), f.note)) return 0;
    }
    return next;
  });
}

bool ReadPieceSegList(ByteReader& r, TFileTable& t, uint32_t link, TPieceSeg*& head) {
  return ReadEach(r, &t, kFilePieceSegs, link, head, kPieceSegRecordSize,
                  [&](TPieceSeg& s) -> uint32_t {
                    const uint32_t source = r.U32();
                    const uint32_t word = r.U32();
                    s.from = ReadFinite(r);
                    s.to = ReadFinite(r);
                    s.flags = r.U32();
                    s.seamWidth = ReadFinite(r);
                    s.startExt = ReadFinite(r);
                    s.endExt = ReadFinite(r);
                    // prev, succ and mirrorAxis refer to the table this very list is filling, so
                    // they may name segments not read yet and are settled by Resolve.
                    t.Defer(s.prev, r.U32());
                    t.Defer(s.succ, r.U32());
                    t.Defer(s.mirrorAxis, r.U32());
                    const uint32_t next = r.U32();
                    if (!r.ok()) return 0;
                    // A segment may have another piece segment as its source, so kKindPieceSeg is
                    // allowed here too and is found in this list's own table.
                    t.DeferRef(s.source, source, word,
                               {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg});
                    return next;
                  });
}

bool ReadPieceElemList(ByteReader& r, TFileTable& t, uint32_t link, TPieceElem*& head) {
  return ReadEach(r, &t, -1, link, head, kPieceElemRecordSize, [&](TPieceElem& e) -> uint32_t {
    const uint32_t element = r.U32();
    const uint32_t word = r.U32();
    e.flags = r.U32();
    t.Defer(e.foldSeg, r.U32());
    const uint32_t next = r.U32();
    if (!r.ok()) return 0;
    // Lines, seam allowances and piece segments are not accepted as piece elements. A word with
    // such a kind keeps its value but leaves the record null, and reading continues with the next
    // element.
    t.DeferRef(e.element, element, word,
               {kKindStitchMark, kKindMotif, kKindPointRow, kKindSymLine, kKindSlot,
                kKindSymElem});
    return next;
  });
}
