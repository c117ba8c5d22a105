/*
 * Serialises path records into the byte layouts of three older page files, and builds and lists
 * paths in memory. Each writer puts a 64-byte signature first, then each record's header directly
 * followed by its points. No record count is written; only the last header has a next word of
 * zero.
 */
#include "tests/support/page_writers.h"

#include "geometry/bytes.h"
#include "model/file/xie_old.h"

namespace {

void Points(ByteWriter& w, const std::vector<TPointF>& points) {
  for (const TPointF& p : points) {
    w.F32(p.x);
    w.F32(p.y);
  }
}

}  // namespace

std::vector<uint8_t> PageFileV63(const std::vector<TOldPagePath>& paths) {
  ByteWriter w;
  w.Raw(kSignatureV63, 64);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const TOldPagePath& p = paths[i];
    w.U32(p.flags);
    w.I16(static_cast<int16_t>(p.itemId));
    // The count keeps 16 bits while Points writes the whole list, so a path must stay within 65535
    // points for the two to agree.
    w.U16(static_cast<uint16_t>(p.points.size()));
    w.U32(p.points.empty() ? 0u : 0x00A41230u);
    w.U32(i + 1 < paths.size() ? 0x00A41250u : 0u);
    Points(w, p.points);
  }
  return w.Take();
}

std::vector<uint8_t> PageFileRusk(const std::vector<TOldPagePath>& paths) {
  ByteWriter w;
  w.Raw(kPageSignatureRusk, 64);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const TOldPagePath& p = paths[i];
    w.I32(static_cast<int32_t>(p.points.size()));
    w.U32(p.points.empty() ? 0u : 0x0012FF00u);
    w.U32(p.flags);
    w.I32(p.itemId);
    w.U32(i + 1 < paths.size() ? 0x0012FF40u : 0u);
    Points(w, p.points);
  }
  return w.Take();
}

std::vector<uint8_t> PageFileV50(const std::vector<TV50PageRecord>& records) {
  ByteWriter w;
  w.Raw(kSignatureV50, 64);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TV50PageRecord& r = records[i];
    w.U8(r.oldFlags);
    w.U8(0xCC);
    w.U8(r.code);
    w.U8(0xCC);
    w.I16(r.itemId);
    w.I16(r.toolNumber);
    w.U16(0xCCCC);
    w.U32(r.stored.empty() ? 0u : 1u);
    w.U32(i + 1 < records.size() ? 1u : 0u);
    // An empty record ends after its 18 header bytes, without a count; two points add 2 + 16
    // bytes.
    if (!r.stored.empty()) {
      w.U16(static_cast<uint16_t>(r.stored.size()));
      Points(w, r.stored);
    }
  }
  return w.Take();
}

TOutNode* AddPath(PLTC& page, std::initializer_list<TPointF> points, uint32_t kind, uint32_t toolType,
                  int32_t itemId, uint32_t extraFlags) {
  const std::vector<TPointF> pts(points);
  // The parts are ORed unmasked, so kind and extraFlags must leave the tool type's bits clear.
  return NewOutNode(page.paths, pts, kind | (toolType << kOutToolTypeShift) | extraFlags, itemId);
}

std::vector<int32_t> PathIds(const PLTC& page) {
  std::vector<int32_t> ids;
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) ids.push_back(n->itemId);
  return ids;
}
