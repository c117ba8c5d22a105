// The two trailers of the pattern file after the pattern block: reference-line groups and
// background pictures. Link words are written 1 where something follows and only tested
// against 0 when read.
#include <cstdint>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "io/tdocfil.h"
#include "document/tpic.h"
#include "model/elements.h"
#include "model/records.h"

namespace {

// Flag bits a loaded record never keeps (selected, hidden and the two above them).
constexpr uint32_t kLoadedFlagsMask = 0x0FFFFFFFu;
// A picture record is 8 bytes and gives a picture without bitmap; more than this many in
// one file cannot be meant and would only cost memory.
constexpr int kMaxTrailerPictures = 65536;

}  // namespace

bool ReadRefGroupTrailer(ByteReader& r, uint32_t word, TRefGroup*& head) {
  head = nullptr;
  if (word == 0) return true;
  TListBuilder<TRefGroup> list;  // freed should memory run out part way
  uint32_t next = 1;
  while (next != 0) {
    if (!r.Fits(1, 20)) break;
    TRefGroup* g = list.Add(new TRefGroup);
    g->flags = r.U32() & kLoadedFlagsMask;
    g->colour = r.U32();
    g->words[0] = static_cast<uint32_t>(static_cast<int32_t>(r.I16()));
    g->words[1] = static_cast<uint32_t>(static_cast<int32_t>(r.I16()));
    const uint32_t chainWord = r.U32();
    next = r.U32();
    if (chainWord != 0 && ReadChain(r, chainWord, g->chain) == 0) {
      r.Fail();
      break;
    }
  }
  if (!r.ok()) return false;
  head = list.Take();
  return true;
}

void WriteRefGroupTrailer(const TRefGroup* list, ByteWriter& w) {
  w.U32(list != nullptr ? 1u : 0u);
  for (const TRefGroup* g = list; g != nullptr; g = g->next) {
    w.U32(g->flags);
    w.U32(g->colour);
    w.I16(static_cast<int16_t>(g->words[0] & 0xFFFFu));
    w.I16(static_cast<int16_t>(g->words[1] & 0xFFFFu));
    w.U32(g->chain != nullptr ? 1u : 0u);
    w.U32(g->next != nullptr ? 1u : 0u);
    if (g->chain != nullptr) WriteChain(g->chain, w);
  }
}

bool ReadPictureTrailer(ByteReader& r, uint32_t word, TPIC*& head) {
  head = nullptr;
  if (word == 0) return true;
  TListBuilder<TPIC> list;  // freed should memory run out part way
  uint32_t next = 1;
  for (int n = 0; next != 0; ++n) {
    if (n == kMaxTrailerPictures || !r.Fits(1, 8)) {
      r.Fail();
      break;
    }
    TPIC* p = list.Add(new TPIC);
    p->flags = r.U32();
    next = r.U32();
  }
  if (!r.ok()) return false;
  head = list.Take();
  return true;
}

void WritePictureTrailer(const TPIC* list, ByteWriter& w) {
  w.U32(list != nullptr ? 1u : 0u);
  for (const TPIC* p = list; p != nullptr; p = p->next) {
    w.U32(p->flags);
    w.U32(p->next != nullptr ? 1u : 0u);
  }
}
