// Page file records: the current generation's writer and the readers of all four.
#include <cmath>
#include <cstring>
#include <limits>

#include "model/file/readfinish.h"
#include "model/file/xie.h"
#include "model/file/xie_old.h"
#include "model/pltc.h"

namespace {

// Output state that belongs to one run of the output thread, never to a file.
constexpr uint32_t kTransientBits = kOutSkip | kOutSend;
// V5.0 coordinates are in 0.025 mm.
constexpr float kV50Scale = 2.5f;

// One path record as the readers see it, whatever its generation's layout.
struct TPathRecord {
  uint32_t flags = 0;
  int32_t itemId = 0;
  int64_t count = 0;
  uint32_t pointsWord = 0;
  uint32_t nextWord = 0;
};

// What a reader builds before it touches the page.
struct TReadLists {
  TOutNode* head = nullptr;
  TOutNode** tail = &head;
  TKnifeLayout* knives = nullptr;
  int32_t largestId = std::numeric_limits<int32_t>::min();

  TReadLists() = default;
  TReadLists(const TReadLists&) = delete;
  TReadLists& operator=(const TReadLists&) = delete;
  ~TReadLists() {
    FreeOutNodeList(head);
    FreeKnifeLayoutList(knives);
  }

  void Append(std::vector<TPointF> points, uint32_t flags, int32_t itemId) {
    auto* node = new TOutNode;
    node->points = std::move(points);
    node->flags = flags;
    node->itemId = itemId;
    *tail = node;
    tail = &node->next;
  }
};

// count pairs of floats; a coordinate that is not a number fails the reader.
bool ReadPoints(ByteReader& r, int64_t count, float scale, std::vector<TPointF>& out) {
  if (count < 0 || !r.Fits(static_cast<uint64_t>(count), 8)) {
    r.Fail();
    return false;
  }
  out.resize(static_cast<std::size_t>(count));
  for (TPointF& p : out) {
    p.x = ReadFinite(r) * scale;
    p.y = ReadFinite(r) * scale;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) r.Fail();
  }
  return r.ok();
}

// An item id that a page can hold: not negative (-1 means every item to the path
// operations) and with room for the next id after it.
bool ItemIdFits(int32_t id) { return id >= 0 && id < std::numeric_limits<int32_t>::max(); }

// The path-record loop shared by V6.5, V6.3 and RuskV2.0. readRecord reads one record;
// nothing left before the first record gives no path.
template <class ReadRecord>
bool ReadPathRecords(ByteReader& r, TReadLists& lists, ReadRecord readRecord) {
  if (r.AtEnd()) return r.ok();
  for (;;) {
    const TPathRecord rec = readRecord(r);
    if (!r.ok() || !ItemIdFits(rec.itemId)) return false;
    std::vector<TPointF> points;
    if (rec.pointsWord != 0 && !ReadPoints(r, rec.count, 1.0f, points)) return false;
    lists.Append(std::move(points), rec.flags & ~kTransientBits, rec.itemId);
    if (rec.itemId > lists.largestId) lists.largestId = rec.itemId;
    if (rec.nextWord == 0) return true;
  }
}

void WriteKnifeLayout(const TKnifeLayout& k, ByteWriter& w) {
  w.U32(k.flags);
  w.I32(k.itemId);
  w.I32(k.rows);
  w.I32(k.perRow);
  for (const TPointF& p : k.reference) {
    w.F32(p.x);
    w.F32(p.y);
  }
  for (const TPointF* p : {&k.twinOffset, &k.step, &k.rowStep, &k.secondRowStep}) {
    w.F32(p->x);
    w.F32(p->y);
  }
  w.F32(k.sheetWidth);
  w.F32(k.sheetHeight);
  w.F32(k.edgeSpacing);
  w.F32(k.usePerPiece);
  w.U32(k.next != nullptr ? 1u : 0u);
}

// One 116-byte record; returns its next word.
uint32_t ReadKnifeLayout(ByteReader& r, TKnifeLayout& k) {
  k.flags = r.U32();
  k.itemId = r.I32();
  k.rows = r.I32();
  k.perRow = r.I32();
  for (TPointF& p : k.reference) {
    p.x = ReadFinite(r);
    p.y = ReadFinite(r);
  }
  for (TPointF* p : {&k.twinOffset, &k.step, &k.rowStep, &k.secondRowStep}) {
    p->x = ReadFinite(r);
    p->y = ReadFinite(r);
  }
  k.sheetWidth = ReadFinite(r);
  k.sheetHeight = ReadFinite(r);
  k.edgeSpacing = ReadFinite(r);
  k.usePerPiece = ReadFinite(r);
  return r.U32();
}

bool ReadKnifeLayouts(ByteReader& r, TReadLists& lists) {
  // None at all when the paths end the file; once one is there, each that says another
  // follows must be followed by it.
  if (r.AtEnd()) return r.ok();
  TKnifeLayout** tail = &lists.knives;
  for (;;) {
    auto* k = new TKnifeLayout;
    *tail = k;
    tail = &k->next;
    const uint32_t next = ReadKnifeLayout(r, *k);
    if (!r.ok()) return false;
    if (next == 0) return true;
  }
}

// Hands what was read to the page: paths at the end of its list, the next item id, and the
// knife layouts when any were read.
void TakeInto(PLTC& page, TReadLists& lists) {
  if (lists.largestId > page.nextItemId) page.nextItemId = lists.largestId;
  // A page whose id has no room left (it cannot come from a file) starts over from 1.
  page.nextItemId = page.nextItemId < std::numeric_limits<int32_t>::max() ? page.nextItemId + 1 : 1;
  AppendOutList(page.paths, lists.head);
  lists.head = nullptr;
  lists.tail = &lists.head;
  if (lists.knives != nullptr) {
    FreeKnifeLayoutList(page.knifeLayouts);
    page.knifeLayouts = lists.knives;
    lists.knives = nullptr;
  }
}

// Old flags bit 0 was the skip bit, bit 1 the not-drawn bit; only the latter is kept.
uint32_t V50Flags(uint8_t oldFlags, uint8_t code, int16_t toolNumber) {
  uint32_t flags = (oldFlags & 0x2u) != 0 ? kOutNotDrawn : 0u;
  const uint32_t kind = code & 0xFu;
  flags |= kind <= 4 ? kind : kind + 1;
  const uint32_t toolType = (code & 0x40u) != 0 ? kToolTypeFullCut
                            : (code & 0x20u) != 0 ? kToolTypeHalfCut
                                                  : kToolTypePen;
  flags |= toolType << kOutToolTypeShift;
  flags |= (static_cast<uint32_t>(toolNumber) & 0xFu) << kOutToolNumberShift;
  return flags;
}

bool IsSeparator(const TPointF& p) { return std::fabs(p.x) <= 1e-8f && std::fabs(p.y) <= 1e-8f; }

}  // namespace

TPageGeneration PageGeneration(std::span<const uint8_t> bytes) {
  if (bytes.size() < kPageSignatureSize) return kPageGenNone;
  auto is = [&](const char* sig) { return std::memcmp(bytes.data(), sig, kPageSignatureSize) == 0; };
  if (is(kSignatureV65)) return kPageGenV65;
  if (is(kSignatureV63)) return kPageGenV63;
  if (is(kSignatureV50)) return kPageGenV50;
  if (is(kPageSignatureRusk)) return kPageGenRusk;
  return kPageGenNone;
}

void PLTC::WriteOut(ByteWriter& w) const {
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    w.U32(n->flags);
    w.I32(n->itemId);
    w.I32(n->count());
    w.U32(n->points.empty() ? 0u : 1u);
    w.U32(n->next != nullptr ? 1u : 0u);
    for (const TPointF& p : n->points) {
      w.F32(p.x);
      w.F32(p.y);
    }
  }
  if (paths == nullptr) return;
  for (const TKnifeLayout* k = knifeLayouts; k != nullptr; k = k->next) WriteKnifeLayout(*k, w);
}

bool PLTC::ReadOut(ByteReader& r) {
  TReadLists lists;
  const bool ok = ReadPathRecords(r, lists, [](ByteReader& in) {
    TPathRecord rec;
    rec.flags = in.U32();
    rec.itemId = in.I32();
    rec.count = in.I32();
    rec.pointsWord = in.U32();
    rec.nextWord = in.U32();
    return rec;
  });
  if (!ok || !ReadKnifeLayouts(r, lists)) return false;
  TakeInto(*this, lists);
  return true;
}

bool PLTC::ReadOutV63(ByteReader& r) {
  TReadLists lists;
  const bool ok = ReadPathRecords(r, lists, [](ByteReader& in) {
    TPathRecord rec;
    rec.flags = in.U32();
    rec.itemId = in.I16();
    rec.count = in.U16();
    rec.pointsWord = in.U32();
    rec.nextWord = in.U32();
    return rec;
  });
  if (!ok) return false;
  TakeInto(*this, lists);
  return true;
}

bool PLTC::ReadOutRusk(ByteReader& r) {
  TReadLists lists;
  const bool ok = ReadPathRecords(r, lists, [](ByteReader& in) {
    TPathRecord rec;
    rec.count = in.I32();
    rec.pointsWord = in.U32();
    rec.flags = in.U32();
    rec.itemId = in.I32();
    rec.nextWord = in.U32();
    return rec;
  });
  if (!ok) return false;
  TakeInto(*this, lists);
  return true;
}

bool PLTC::ReadOutV50(ByteReader& r) {
  TReadLists lists;
  if (!r.AtEnd()) {
    for (;;) {
      const uint8_t oldFlags = r.U8();
      r.U8();
      const uint8_t code = r.U8();
      r.U8();
      const int32_t itemId = r.I16();
      const int16_t toolNumber = r.I16();
      r.U16();
      const uint32_t pointsWord = r.U32();
      const uint32_t nextWord = r.U32();
      if (!r.ok() || !ItemIdFits(itemId)) return false;
      if (pointsWord != 0) {
        std::vector<TPointF> points;
        const int64_t count = r.U16();
        if (!ReadPoints(r, count, kV50Scale, points)) return false;
        // The point (0, 0) separates the record's paths.
        const uint32_t flags = V50Flags(oldFlags, code, toolNumber);
        std::vector<TPointF> run;
        for (std::size_t i = 0; i <= points.size(); ++i) {
          if (i < points.size() && !IsSeparator(points[i])) {
            run.push_back(points[i]);
            continue;
          }
          if (!run.empty()) lists.Append(std::move(run), flags, itemId);
          run.clear();
        }
      }
      if (itemId > lists.largestId) lists.largestId = itemId;
      if (nextWord == 0) break;
    }
  }
  if (!r.ok()) return false;
  TakeInto(*this, lists);
  return true;
}

void WritePageFile(const PLTC& page, ByteWriter& w) {
  w.Raw(kSignatureV65, kPageSignatureSize);
  page.WriteOut(w);
}

TPageGeneration ReadPageFile(std::span<const uint8_t> bytes, PLTC& page) {
  const TPageGeneration gen = PageGeneration(bytes);
  ByteReader r(bytes);
  r.Skip(kPageSignatureSize);
  bool ok = false;
  switch (gen) {
    case kPageGenV65: ok = page.ReadOut(r); break;
    case kPageGenV63: ok = page.ReadOutV63(r); break;
    case kPageGenV50: ok = page.ReadOutV50(r); break;
    case kPageGenRusk: ok = page.ReadOutRusk(r); break;
    case kPageGenNone: break;
  }
  return ok ? gen : kPageGenNone;
}
