// The pattern file of the current generation (signature ending "V6.5"): its container of
// signature, preview, header, names, element totals, parts and pieces, and the save to disk.
//
// The element records inside the lists are in model/file/elements.h; the words that link
// them are tokens (see there). The reader is strict: a block that ends early, or holds a
// count, length, kind, reference or control point (model/file/readfinish.h) that cannot be
// right, is refused; the reader frees what it built and the pattern it was given keeps what
// it had.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"
#include "model/file/elements.h"
#include "model/records.h"

inline constexpr char kSignatureV65[] =
    "OSTVALE KORVEX INFO & TECHNOLOGY LIMITED        2007/05 RARUD6.5";
static_assert(sizeof(kSignatureV65) == 65);

inline constexpr int kHeaderSize = 185;
inline constexpr int kPartRecordSize = 128;
inline constexpr int kPieceRecordSize = 74;
inline constexpr int kPartListCount = 18;   // list heads of a part record after the graded ones
inline constexpr int kPieceListCount = 10;  // list heads of a piece record
// Piece numbers are stored in 8 bits.
inline constexpr int kMaxFilePieceNumber = 255;

// The link words of a part record, kept out of the part's pointer fields.
struct TPartLinks {
  uint32_t perSize = 0;              // per-size bytes follow
  std::array<uint32_t, 3> graded{};  // graded lines, stitch marks, motifs
  // outline lines, inner lines, stitch marks, size labels, notches, motifs, texts, dims,
  // base points, point rows, seam allowances, symmetry lines, slots, marks, chamfers,
  // symmetry elements, shared segments, fixed-distance rules
  std::array<uint32_t, kPartListCount> heads{};
  uint32_t next = 0;  // a further part follows
};

// The link words of a piece record.
struct TPieceLinks {
  uint32_t perSize = 0;
  // outline segments, inner segments, piece elements, size labels, notches, texts,
  // point rows, slots, marks, chamfers
  std::array<uint32_t, kPieceListCount> heads{};
  uint32_t next = 0;
};

// What the header says beside the series fields.
struct THeaderV65 {
  uint32_t targets = 0;  // target pairs follow
  uint32_t names = 0;    // name-list nodes follow
  uint32_t pieces = 0;   // a piece follows
  TPartLinks first;      // the first part's links
};

// ---------------------------------------------------------------------------------------
// Writing

// The pattern block, signature first. Sets the series' version byte to 0. Graded copies are
// written when the series has kSeriesSaveGraded. False, with nothing written, when the
// pattern does not fit the format (FitsFileFormat).
bool WritePatternFile(TPattern& pattern, ByteWriter& w);
// The preview polylines: every outline and inner line's control points scaled into the work
// area, each line ended by (0, 0). Empty when the first part has no inner line and no part
// follows it.
std::vector<TPointI> WritePreviewOutline(const TPattern& pattern, float workWidth = 45720.0f,
                                         float workHeight = 30480.0f);
// Header bytes 0 to 52 (series fields through the backup number).
void EncodeHeader(const TSizeSeries& series, ByteWriter& w);
// What keeps a pattern out of its file, as the reader would refuse it: a series field
// (sizes, codes or backup number outside their fields, a size count or current index that
// is not sound, SizeFieldsFit), a piece number outside 0..255, or a control point of a line
// the block holds (graded copies when they are saved) beyond +-kMaxFileCoord.
enum class TFileFit { kFits, kSeries, kPieceNumber, kCoordinate };
TFileFit CheckFileFormat(const TPattern& pattern);
// Whether the pattern fits the format and would be read back (CheckFileFormat).
bool FitsFileFormat(const TPattern& pattern);
// A 128-byte part record; the graded heads are 0 unless graded; the per-size marker is set
// when the part holds per-size bytes and count > 0.
void EncodeRecord(const TPart& part, bool graded, int count, const TFileTokens& t,
                  ByteWriter& w);
// A 74-byte piece record. The number must be 0..255.
void EncodeRecord(const TPiece& piece, int count, const TFileTokens& t, ByteWriter& w);
// The lists of one part, in file order.
void WritePartLists(const TPart& part, bool graded, int count, const TFileTokens& t,
                    ByteWriter& w);
// Every part after the first: record, then lists.
void WriteParts(const TPattern& pattern, bool graded, const TFileTokens& t, ByteWriter& w);
// Every piece: record, per-size bytes, lists.
void WritePieces(const TPattern& pattern, const TFileTokens& t, ByteWriter& w);
// The name list nodes (nothing without names).
void WriteNameList(const TSizeSeries& series, ByteWriter& w);
// Tokens for every record that the block will hold (graded lists only when graded).
TFileTokens NumberPattern(const TPattern& pattern, bool graded);

// ---------------------------------------------------------------------------------------
// Reading

// Reads the block after its 64-byte signature into a cleared pattern and returns the layer
// to show first (0..3), or -1 when refused (the pattern is then cleared again).
int ReadPatternV65(TPattern& pattern, ByteReader& r);
// Header bytes 0 to 52 into the series, the markers into marks; false when they cannot be
// right (SizeFieldsFit: a size range that cannot be indexed, a size count outside 0..1000
// or disagreeing with the range, or a current index outside it). A backup number outside
// -1 to 9999 becomes -1 (it names the backup file that is overwritten).
bool DecodeHeaderV3(TSizeSeries& series, ByteReader& r, THeaderV65& marks);
// A 128-byte part record: flags with bits 28-31 cleared, date, words; links apart.
bool DecodeRecordV3(ByteReader& r, TPart& part, TPartLinks& links);
// A 74-byte piece record: number sign-extended, flags AND 0x0FEFFFFF OR 0x10000000.
bool DecodeRecord(ByteReader& r, TPiece& piece, TPieceLinks& links);
// The name list (nothing when marker is 0).
bool ReadNameList(ByteReader& r, uint32_t marker, TSizeSeries& series);
// The per-size bytes and lists of one part.
bool ReadPartListsV65(TFileTable& t, ByteReader& r, TPart& part, const TPartLinks& links,
                      int count);
// The parts after the first (link: the first part's next word), appended under head.
bool ReadPartChainV65(ByteReader& r, TFileTable& t, uint32_t link, TPart*& head, int count);
// Every piece (link: the header's piece word), appended under head.
bool ReadPieceChainV65(ByteReader& r, TFileTable& t, uint32_t link, TPiece*& head, int count);

// ---------------------------------------------------------------------------------------
// Whole files

// Exchanges the whole content of two patterns.
void SwapPatterns(TPattern& a, TPattern& b);
// A whole pattern block (signature included) into pattern; on refusal (-1) pattern keeps
// what it had. Returns the layer to show first.
int LoadPatternBlock(TPattern& pattern, std::span<const uint8_t> bytes);
// The same from r's position; on success r stands after the block (where the file layer's
// trailers start).
int LoadPatternBlock(TPattern& pattern, ByteReader& r);
// Writes bytes to a temporary file in path's folder and renames it over path; the folder is
// flushed after the rename. A symbolic link is followed: its target is saved. A replaced file
// keeps its mode; one the user may not write (read-only included) is refused. A save killed
// while writing leaves nothing where the file system has unnamed files; one killed between
// writing and renaming leaves its named temporary until the next save into the folder or
// RemoveStaleSaveTemporaries (see savefile.cpp). False, with path untouched,
// when the file cannot be written; error (when given) then receives the system's errno
// (EACCES, ENOSPC, ENOTDIR, EISDIR, ...), 0 on success.
bool SaveFileAtomically(const std::string& path, std::span<const uint8_t> bytes, int* error = nullptr);
// Removes the temporaries ".qolm-<pid>-<hex>.tmp" in folder (a native path) of saves whose
// process no longer runs; those of running processes may be saves in progress and stay.
void RemoveStaleSaveTemporaries(const std::string& folder);
// WritePatternFile then SaveFileAtomically.
bool SavePatternFile(const std::string& path, TPattern& pattern);
