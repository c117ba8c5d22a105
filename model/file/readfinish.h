// What every pattern-file reader shares: the bounds a value from the file must keep, and the
// steps that follow once a block has been read whole.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"
#include "model/records.h"

// Coordinates of a pattern, in 0.01 mm, lie within +-kMaxFileCoord (10 m, far beyond any
// cutting table). A point beyond it cannot be right and is refused: a curve through it would
// be sampled into millions of points and take hours to simplify.
inline constexpr float kMaxFileCoord = 1.0e6f;
// The backup number names the backup file "%04d" that a save overwrites: -1 (none) to 9999.
inline constexpr int32_t kMaxBackupNumber = 9999;

// v is finite and within +-kMaxFileCoord.
bool CoordFits(float v);
// Every control point's x and y fit.
bool VerticesFit(std::span<const TVertex> vertices);
// A float from the file; NaN and infinity fail the reader (0 is returned).
float ReadFinite(ByteReader& r);
// The stored backup number, or -1 when it lies outside -1..9999.
int32_t BoundBackupNumber(int32_t stored);
// count per-size bytes into out (nothing when count <= 0); false when they are not all there.
bool ReadPerSizeBytes(ByteReader& r, int count, std::vector<uint8_t>& out);

// The series fields that index per-size arrays can be right: the size range can be
// indexed (RangeValid, whatever the count), the count within 0 to kMaxSizeCount and, when
// set, agreeing with the range, the current index within it.
bool SizeFieldsFit(const TSizeSeries& series);

// No base point of the pattern is its own ancestor. Linear in the base points.
bool BaseParentsAcyclic(const TPattern& pattern);
// Every graded-copy link of a line, stitch mark or motif leads into its own part's graded
// list of that kind, no copy is linked from two records, and no chain of copies comes back
// on itself. Linear in the records.
bool GradedChainsSound(const TPattern& pattern);
// The steps after a block was read whole and its references resolved: the first part put
// on layer 3, dangling elements dropped, other parts above layer 2 moved to layer 0, base
// points numbered, parts and flagged pieces rebuilt (each main base point stays where the
// file put it), the series' graded flag set from the graded copies. Returns the layer to
// show first: the lowest layer of a non-empty part, 3 when the first part holds anything or
// nothing is held.
int FinishPatternRead(TPattern& pattern);
