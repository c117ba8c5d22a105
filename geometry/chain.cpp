/*
 * Keeps polylines as linked chains of nodes that own their points, with helpers that copy, join,
 * cut and store them and the related arrays. A chain is owned through its head pointer; cutting
 * splits that ownership between head and the returned part. Files hold the chain node by node,
 * each header telling whether another node follows, and long nodes are split into pieces sharing
 * an end point. The readers build into temporaries and replace the caller's data only once the
 * read has succeeded.
 */
#include "geometry/chain.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "geometry/list.h"
#include "geometry/polygon.h"

// Largest point count a node's 16-bit file count can hold.
static constexpr std::size_t kMaxFileNodePoints = 0xFFFF;

TPolyline* NewPolyline() { return new TPolyline(); }

TPolyline* NewPolyline(std::vector<TPointF> points) {
  TPolyline* node = new TPolyline();
  node->points = std::move(points);
  return node;
}

void FreeChain(TPolyline*& head) { FreeList(head); }

void AppendToChain(TPolyline*& head, TPolyline* node) { AppendToList(head, node); }

TPolyline* CopyChainNode(const TPolyline* node) {
  if (node == nullptr) return nullptr;
  // Only the points are copied; the new node is not linked to the source's successors.
  return NewPolyline(node->points);
}

TPolyline* CopyChain(const TPolyline* head) {
  TListBuilder<TPolyline> copy;
  for (const TPolyline* n = head; n != nullptr; n = n->next) copy.Add(CopyChainNode(n));
  return copy.Take();
}

// Stops at the end of the shorter chain and never shrinks a node: copying 3 points over 5 replaces
// the first three and keeps the last two.
void CopyChainPoints(TPolyline* dst, const TPolyline* src) {
  for (; dst != nullptr && src != nullptr; dst = dst->next, src = src->next) {
    if (dst->points.size() < src->points.size()) dst->points.resize(src->points.size());
    std::copy(src->points.begin(), src->points.end(), dst->points.begin());
  }
}

void FlattenChain(TPolyline* head) {
  if (head == nullptr) return;
  std::vector<TPointF>& joined = head->points;
  for (const TPolyline* n = head->next; n != nullptr; n = n->next) {
    if (n->points.empty()) continue;
    if (joined.empty()) {
      joined = n->points;
      continue;
    }
    // The joint is stored once, with the later node's value winning: two nodes of 2 points each
    // give 3 points.
    joined.back() = n->points.front();
    joined.insert(joined.end(), n->points.begin() + 1, n->points.end());
  }
  // Only the following nodes are freed, so pointers to the head node stay valid.
  FreeChain(head->next);
}

TPolyline* CutChainAtRect(TPolyline*& head, const TBoxF& box) {
  TPolyline** link = &head;
  int index = 0;
  // link points at the pointer that leads to the current node, so the chain can be cut there
  // without treating the first node specially.
  while (*link != nullptr && PolylineHitsRect(box, (*link)->points, index) == 0)
    link = &(*link)->next;
  TPolyline* hit = *link;
  if (hit == nullptr) {
    FlattenChain(head);
    return nullptr;
  }
  TPolyline* after = hit->next;
  *link = nullptr;  // the nodes before the hit end here; head is none when the hit was first
  // FreeChain releases everything reachable, so the hit must be detached from its successors
  // first.
  hit->next = nullptr;
  FreeChain(hit);
  FlattenChain(head);
  FlattenChain(after);
  // The caller owns this second part. It is null when the hit was the last node, just as when
  // nothing was hit.
  return after;
}

void ResizeInts(int oldCount, int newCount, std::vector<int32_t>& array) {
  ResizeRecordArray(oldCount, newCount, array, false);
}

void ResizePoints(int oldCount, int newCount, std::vector<TPointF>& array) {
  ResizeRecordArray(oldCount, newCount, array, false);
}

void ResizeArcs(int oldCount, int newCount, std::vector<TThreePointArc>& array) {
  ResizeRecordArray(oldCount, newCount, array, false);
}

// The new count comes before the old one here, unlike in the other resize functions.
void ResizeVertices(std::vector<TVertex>& array, int newCount, int oldCount) {
  ResizeRecordArray(oldCount, newCount, array, false);
}

std::vector<TPointF> DupPoints(std::span<const TPointF> points) {
  return {points.begin(), points.end()};
}

std::vector<TVertex> DupVertices(std::span<const TVertex> vertices) {
  return {vertices.begin(), vertices.end()};
}

template <class T>
static void InsertAt(int index, std::vector<T>& array, const T& item) {
  // An index out of range is clamped: negative inserts at the front, and 9 in an array of 5
  // appends.
  std::size_t at = index < 0 ? 0 : static_cast<std::size_t>(index);
  if (at > array.size()) at = array.size();
  array.insert(array.begin() + static_cast<std::ptrdiff_t>(at), item);
}

void InsertVertex(int index, std::vector<TVertex>& array, const TVertex& vertex) {
  InsertAt(index, array, vertex);
}

void InsertPoint(int index, std::vector<TPointF>& points, TPointF point) {
  InsertAt(index, points, point);
}

void DropLeadingPoints(int index, std::vector<TPointF>& points) {
  if (index < 0) return;
  // index is the last point dropped, so 0 removes one point and 2 removes three. Adding 1 after
  // the widening cast keeps the largest int from overflowing.
  const std::size_t n = std::min(points.size(), static_cast<std::size_t>(index) + 1);
  points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
}

void StoreBlock(std::vector<uint8_t>& buffer, std::size_t size, int release,
                std::span<const uint8_t> source, int& flag) {
  flag = 0;
  if (release) {
    // Swapping with an empty vector gives up the storage, which clear() would keep.
    std::vector<uint8_t>().swap(buffer);
    return;
  }
  // A short source leaves zeros at the end: size 8 with 5 source bytes ends in three. The source
  // must not lie inside buffer, since this overwrites it first.
  buffer.assign(size, 0);
  std::copy_n(source.begin(), std::min(size, source.size()), buffer.begin());
}

// Ten bytes in all (2 + 4 + 4), the size ReadChain checks for before it reads a header.
static void WriteNodeHeader(ByteWriter& w, std::size_t count, bool hasPoints, bool more) {
  w.U16(static_cast<uint16_t>(count));
  w.U32(hasPoints ? 1u : 0u);
  w.U32(more ? 1u : 0u);
}

void WriteChain(const TPolyline* chain, ByteWriter& w) {
  for (const TPolyline* n = chain; n != nullptr; n = n->next) {
    const std::vector<TPointF>& pts = n->points;
    const bool more = n->next != nullptr;
    if (pts.empty()) {
      WriteNodeHeader(w, 0, false, more);
      continue;
    }
    // Pieces of at most kMaxFileNodePoints, each starting on the last point of the one before.
    std::size_t start = 0;
    for (;;) {
      const std::size_t len = std::min(kMaxFileNodePoints, pts.size() - start);
      const bool lastPiece = start + len == pts.size();
      WriteNodeHeader(w, len, true, more || !lastPiece);
      for (std::size_t i = start; i < start + len; ++i) {
        w.F32(pts[i].x);
        w.F32(pts[i].y);
      }
      if (lastPiece) break;
      // Stepping back one point repeats the joint, which FlattenChain later merges. With 70000
      // points the pieces hold 65535 and 4466, the second starting at index 65534.
      start += len - 1;
    }
  }
}

int ReadChain(ByteReader& r, uint32_t marker, TPolyline*& head) {
  // A zero marker means no chain was stored, so the old one is freed and no bytes are consumed.
  if (marker == 0) {
    FreeChain(head);
    return 1;
  }
  if (!r.ok()) return 0;
  TListBuilder<TPolyline> built;  // freed should memory run out part way
  // The chain also ends where the data ends at a node boundary.
  while (r.remaining() != 0) {
    if (!r.Fits(1, 10)) break;
    const uint16_t count = r.U16();
    const uint32_t pointsMarker = r.U32();
    const uint32_t nextMarker = r.U32();
    TPolyline* node = built.Add(NewPolyline());
    if (pointsMarker != 0) {
      // The count is checked against the bytes left before memory is sized by it; a failure also
      // marks the reader, which the test after the loop picks up.
      if (!r.Fits(count, 8)) break;
      node->points.resize(count);
      for (TPointF& p : node->points) {
        p.x = r.F32();
        p.y = r.F32();
      }
    }
    if (nextMarker == 0) break;
  }
  // On failure head keeps its old chain, and the partly built one goes with the builder.
  if (!r.ok()) return 0;
  FreeChain(head);
  head = built.Take();
  return 1;
}

// Neither the count nor the marker is written here; the caller must store both, as ReadVertices
// takes them as arguments.
void WriteVertices(std::span<const TVertex> vertices, ByteWriter& w) {
  for (const TVertex& v : vertices) {
    w.F32(v.x);
    w.F32(v.y);
    w.U32(v.flags);
  }
}

int ReadVertices(ByteReader& r, int32_t count, uint32_t marker, std::vector<TVertex>& array) {
  if (marker == 0) {
    std::vector<TVertex>().swap(array);
    return 1;
  }
  if (count < 0) {
    r.Fail();
    return 0;
  }
  // Each vertex takes 12 bytes: two floats and the 32-bit flags.
  if (!r.Fits(static_cast<uint64_t>(count), 12)) return 0;
  std::vector<TVertex> read(static_cast<std::size_t>(count));
  for (TVertex& v : read) {
    v.x = r.F32();
    v.y = r.F32();
    v.flags = r.U32();
  }
  if (!r.ok()) return 0;
  array.swap(read);
  return 1;
}

void WriteString(const std::string& s, ByteWriter& w) {
  const std::size_t n =
      std::min(s.size(), static_cast<std::size_t>(std::numeric_limits<int32_t>::max()));
  w.I32(static_cast<int32_t>(n));
  w.Raw(s.data(), n);
}

int ReadString(ByteReader& r, std::string& s) {
  const int32_t length = r.I32();
  if (!r.ok()) return 0;
  // A length of zero or less counts as success but leaves s as it was, so an empty string does not
  // clear an earlier value.
  if (length < 1) return 1;
  std::string bytes = r.Bytes(static_cast<std::size_t>(length));
  if (!r.ok()) return 0;
  const std::size_t zero = bytes.find('\0');
  // The text ends at the first zero byte, though all length bytes are consumed: five bytes with a
  // zero in third place give two characters.
  if (zero != std::string::npos) bytes.resize(zero);
  s = std::move(bytes);
  return 1;
}
