// Readers of the two older pattern-file generations, which the program reads and never
// writes: the middle generation (signature ending "V6.3") and the oldest (ending "V5.0").
//
// Both readers take the bytes after the 64-byte signature and fill a cleared pattern. A file
// that ends early or holds a count, length, kind, reference or control point that cannot be
// right (model/file/readfinish.h) is refused: the reader returns -1 and leaves the pattern cleared, so the caller (which read
// into a scratch pattern) keeps the one it had. On success they return the layer to show
// first (0..3).
//
// Link words of the file (list heads, next links, array markers, references) are tokens:
// they never go into a pointer field. References are kept beside the records they belong
// to and resolved through the file's token tables after everything has been read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"
#include "model/file/elements.h"
#include "model/records.h"

inline constexpr char kSignatureV63[] =
    "OSTVALE KORVEX-SOFT INFO TECHNOLOGY CO.,LTD. 2003/03/18 QOLMV6.3";
inline constexpr char kSignatureV50[] =
    "OSTVALE Vandrel Science & Technology Developing Co.,LTD.2000V5.0";
static_assert(sizeof(kSignatureV63) == 65 && sizeof(kSignatureV50) == 65);

// ---------------------------------------------------------------------------------------
// Middle generation

// The link words of a 112-byte part record, kept out of the part's pointer fields.
struct TPartLinksV63 {
  uint32_t perSize = 0;                 // per-size bytes follow
  std::array<uint32_t, 3> graded{};     // graded lines, stitch marks, motifs
  std::array<uint32_t, 18> heads{};     // outline, inner, stitch marks ... fixed distances
  uint32_t next = 0;                    // a further part follows
};

// What the 170-byte header says beside the series fields.
struct THeaderV63 {
  int version = 0;          // version byte (bits 0-7 of the stored flags)
  uint32_t targets = 0;     // target pairs follow
  uint32_t output = 0;      // output bytes follow
  uint32_t pieces = 0;      // token of the first piece, 0 for none
  TPartLinksV63 first;      // the first part's links
};

// Reads a middle-generation block. Notches of every part after the first get notchDepth and
// notchAngle (the file holds neither). Returns the layer, or -1 when refused.
int ReadPatternV63(TPattern& pattern, ByteReader& file, float notchDepth, float notchAngle);

// Decodes the 170-byte header (read from header) into the series and the first part's
// record; the markers and links go to marks. False when the header is short or its size
// fields cannot be right (count beyond the size limit, current index outside the sizes).
bool DecodeHeaderV2(TSizeSeries& series, TPart& first, ByteReader& header, THeaderV63& marks);
// Decodes a 112-byte part record: flags (bits 28-31 cleared), colour, date; links to links.
bool DecodeRecordV2(ByteReader& record, TPart& part, TPartLinksV63& links);

// List readers of the forms that differ from the current generation: 44-byte lines
// (registered), 24-byte size labels, 16-byte notches. head is empty on entry; link is the
// list-head word (nothing is read when it is 0). Records read stay linked under head also
// when the list fails. False when the list cannot be read whole or holds a bad value.
bool ReadLineListV63(ByteReader& r, TFileTable& t, uint32_t link, TLine*& head);
bool ReadSizeLabelListV2(ByteReader& r, uint32_t link, TSizeLabel*& head);
bool ReadNotchListV2(ByteReader& r, uint32_t link, TNotch*& head);
// The per-size bytes and lists of one part, in file order.
bool ReadPartListsV63(TFileTable& t, ByteReader& r, TPart& part, const TPartLinksV63& links,
                      int count);
// The parts after the first (link: the first part's next word), appended under head.
bool ReadPartChainV63(ByteReader& r, TFileTable& t, uint32_t link, TPart*& head, int count);
// Every piece (link: the header's piece word), appended under head.
bool ReadPieceChainV63(ByteReader& r, TFileTable& t, uint32_t link, TPiece*& head, int count);

// ---------------------------------------------------------------------------------------
// Oldest generation

// Creation date given to the parts of an oldest-generation file (0s when unknown).
struct TFileDate {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
};

// Reads an oldest-generation block (lengths in thousandths of an inch, converted to
// 0.01 mm). Returns the layer, or -1 when refused.
int ReadPatternV50(TPattern& pattern, ByteReader& file, TFileDate date = {});

// The 88-byte header. False when short or when the size fields cannot be right.
bool DecodeHeaderV1(TSizeSeries& series, ByteReader& header);
// count length increments then count width increments into the series' increments; the
// output bytes sized and zeroed. False when short.
bool ReadIncrementsV1(ByteReader& file, TSizeSeries& series, int count);
// n (f32 x, f32 y) pairs times 2.54. False (out untouched) when short or n < 0.
bool ReadPointsV1(ByteReader& file, int n, std::vector<TPointF>& out);
// n f32 values times scale. False (out untouched) when short or n < 0.
bool ReadFloatsV1(ByteReader& file, int n, float scale, std::vector<float>& out);
// Reads one list of 78-byte line records into the part's outline list (outline true) or
// inner list, with their slots, guide lines and fixed-distance rules, seam widths and point
// rows. False when the list cannot be read whole.
bool ReadLinesV1(ByteReader& file, TPart& part, TBasePoint* root, bool outline, bool mirrored,
                 int count);
// The 52-byte point row record and its arrays into row (row.line set by the caller; the row
// is then laid out). False when short.
bool ReadPointRowV1(ByteReader& file, TPointRow& row);
// Reads the element list of a part (count: the series' size count, the length of the skipped
// per-size blocks). False when it cannot be read whole.
bool ReadPartElementsV1(ByteReader& file, TPart& part, TBasePoint* root, int count);
// Removes every point equal (within 1e-8 in x and y) to the last kept one; fewer than 2
// left frees the array.
void DropRepeatedPoints(std::vector<TPointF>& points);
// The runs of points between (0, 0) points as a chain (empty runs dropped); nullptr when
// no run is left.
TPolyline* SplitAtZeroPoints(std::span<const TPointF> points);
