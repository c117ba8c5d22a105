// Chains of polylines, counted point arrays, and the file form of chains, control-point
// arrays and strings.
//
// A chain is a pointer to its first TPolyline node (nullptr when empty) and owns its nodes;
// nodes are made only by NewPolyline and the copy functions here and freed only by
// FreeChain and the chain functions that drop nodes.
//
// File form (little-endian). A chain is its nodes in order, each:
//   u16 point count, u32 points marker (0: no points follow), u32 next marker (0: last
//   node), then count pairs of f32 x, y when the points marker is not 0.
// Markers are tested against 0 only; the writer puts 1 in them. Whether a chain, a
// control-point array or a string is there at all is said by the record that owns it.
// A control-point array is count × (f32 x, f32 y, u32 flag word).
// A string is an i32 length and that many bytes (no terminator); the reader cuts the text
// at its first zero byte. Strings hold the legacy code page's bytes (GBK).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"

// Chains.
TPolyline* NewPolyline();                              // an empty node, no next
TPolyline* NewPolyline(std::vector<TPointF> points);   // a node owning these points
void FreeChain(TPolyline*& head);                      // frees every node; head becomes nullptr
// Owns a chain for a scope: frees it on the way out, also when an allocation throws.
struct TChainOwner {
  TPolyline* head = nullptr;
  TChainOwner() = default;
  explicit TChainOwner(TPolyline* chain) : head(chain) {}
  TChainOwner(const TChainOwner&) = delete;
  TChainOwner& operator=(const TChainOwner&) = delete;
  ~TChainOwner() { FreeChain(head); }
};
void AppendToChain(TPolyline*& head, TPolyline* node); // node and what follows it, at the end
TPolyline* CopyChainNode(const TPolyline* node);       // copy of the points, no next; nullptr for nullptr
TPolyline* CopyChain(const TPolyline* head);           // deep copy; nullptr for nullptr
// Copies the points of each source node over those of the destination node at the same
// position, while both chains go on. A shorter destination array grows to the source's
// count; the entries of a longer one beyond the source's count stay.
void CopyChainPoints(TPolyline* dst, const TPolyline* src);
// Joins every node into the first: each following node's points are appended with its first
// point written over the previous last point (each joint stored once); the other nodes are
// freed. A node without points adds nothing; when the nodes before had no points either,
// the next node's points are taken whole.
void FlattenChain(TPolyline* head);
// Removes and frees the first node that touches the box (PolylineHitsRect); the nodes before
// it stay in head, flattened into one; the nodes after it are flattened and returned. No
// node touches: head is flattened and nullptr returned.
TPolyline* CutChainAtRect(TPolyline*& head, const TBoxF& box);

// Resizing. A new count of 0 or less frees the array; an unchanged count (with the array
// holding that many entries) does nothing; otherwise the array holds new count entries, the
// common part kept and new entries zero (TVertex flag words 0).
void ResizeInts(int oldCount, int newCount, std::vector<int32_t>& array);
void ResizePoints(int oldCount, int newCount, std::vector<TPointF>& array);
void ResizeArcs(int oldCount, int newCount, std::vector<TThreePointArc>& array);
void ResizeVertices(std::vector<TVertex>& array, int newCount, int oldCount);
// The caller's own record arrays.
template <class T>
void ResizeArray16(int oldCount, int newCount, std::vector<T>& array);
template <class T>
void ResizeArray32(int oldCount, int newCount, std::vector<T>& array);

// New copies (empty for an empty range).
std::vector<TPointF> DupPoints(std::span<const TPointF> points);
std::vector<TVertex> DupVertices(std::span<const TVertex> vertices);

// Inserts at index (at the end when index >= size, at the front when index < 0).
void InsertVertex(int index, std::vector<TVertex>& array, const TVertex& vertex);
void InsertPoint(int index, std::vector<TPointF>& points, TPointF point);
// Removes the points 0 .. index (all of them when index is past the end; none when < 0).
void DropLeadingPoints(int index, std::vector<TPointF>& points);
// release set: frees the buffer. Otherwise the buffer becomes exactly size bytes, copied
// from source (zero past the end of a shorter source). flag is set to 0 either way.
void StoreBlock(std::vector<uint8_t>& buffer, std::size_t size, int release,
                std::span<const uint8_t> source, int& flag);

// File helpers.
// Writes every node. A node of 65536 points or more does not fit its 16-bit count: it is
// written as consecutive nodes of at most 65535 points, each starting on the previous one's
// last point, so the geometry and the format are kept (FlattenChain joins them back).
void WriteChain(const TPolyline* chain, ByteWriter& w);
// marker is the owner's chain field: 0 means no chain (head freed, nothing read). Otherwise
// reads nodes until one whose next marker is 0, or the end of the data at a node boundary.
// Returns 1 with head replaced by the new chain; 0 for a short header or short points
// (what was read is freed, head untouched).
int ReadChain(ByteReader& r, uint32_t marker, TPolyline*& head);
void WriteVertices(std::span<const TVertex> vertices, ByteWriter& w);
// marker 0: the array is cleared, nothing read. Otherwise reads count vertices. Returns 0
// (array untouched) for a negative count or fewer bytes than the count needs.
int ReadVertices(ByteReader& r, int32_t count, uint32_t marker, std::vector<TVertex>& array);
void WriteString(const std::string& s, ByteWriter& w);  // an empty string is length 0
// A length below 1 leaves s unchanged and returns 1; a length beyond the bytes left
// returns 0 with s unchanged.
int ReadString(ByteReader& r, std::string& s);

// --- templates ---

template <class T>
void ResizeRecordArray(int oldCount, int newCount, std::vector<T>& array, bool always) {
  if (newCount <= 0) {
    std::vector<T>().swap(array);
    return;
  }
  const std::size_t n = static_cast<std::size_t>(newCount);
  if (!always && oldCount == newCount && array.size() == n) return;
  std::size_t keep = oldCount > 0 ? static_cast<std::size_t>(oldCount) : 0;
  if (keep > array.size()) keep = array.size();
  if (keep > n) keep = n;
  std::vector<T> fresh(n);
  for (std::size_t i = 0; i < keep; ++i) fresh[i] = array[i];
  array.swap(fresh);
}

template <class T>
void ResizeArray16(int oldCount, int newCount, std::vector<T>& array) {
  ResizeRecordArray(oldCount, newCount, array, false);
}

// Unlike the others, reallocates also for an unchanged count.
template <class T>
void ResizeArray32(int oldCount, int newCount, std::vector<T>& array) {
  ResizeRecordArray(oldCount, newCount, array, true);
}
