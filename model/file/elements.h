// The element records of a pattern file: one writer and one reader per list kind.
//
// Link words in a file are 32-bit tokens, never addresses. A writer numbers every record of
// the ten referable kinds before it writes (TFileTokens: unique and non-zero within a kind;
// lines share one space across outline, inner and graded lists, piece segments one space
// across all pieces) and writes 1 where a word only says that something follows. A reader
// registers each new record under the token of the link that led to it (TFileTable) and
// keeps every reference beside the field it belongs to; Resolve() fills the fields once
// everything has been read. No file value ever sits in a pointer field.
//
// Readers are strict: a list that cannot be read whole, a token registered twice, more
// records of a kind than the file's total, or a kind word that cannot be right fails the
// reader (ByteReader::Fail) and the list reader returns false. Whatever a reader built stays
// linked under the head it was given, so the caller frees it with the pattern it read into.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "geometry/bytes.h"
#include "model/probe_table.h"
#include "model/records.h"

// The referable kinds, in the order of the file's element totals' tables.
enum TFileKind : int {
  kFileLines = 0,
  kFileStitchMarks,
  kFileMotifs,
  kFileBasePoints,
  kFilePointRows,
  kFileSeamAllows,
  kFileSymLines,
  kFileSlots,
  kFileSymElems,
  kFilePieceSegs,
  kFileKinds
};

// The table of an element kind (kKindStitchMark, kKindLine ...), or -1 when no list of that
// kind can be referred to.
int FileKindOf(uint8_t elementKind);

// Writer side: tokens of the records that will be written.
class TFileTokens {
 public:
  // Gives rec the next token of its kind (1, 2, 3 ...); a record numbered again keeps its
  // first token. Null is ignored.
  void Number(int kind, const void* rec);
  // The record's token; 0 for null or a record that was not numbered (it is not written, so
  // a reference to it is saved as none).
  uint32_t Token(int kind, const void* rec) const;
  // A reference by its kind word; 0 when empty, of a kind without table, or not numbered.
  uint32_t RefToken(const TElemRef& ref) const;
  // The link word for a following record: its token, 1 when it has none, 0 for null.
  uint32_t Link(int kind, const void* rec) const;
  // Records numbered in a kind.
  uint32_t Count(int kind) const;

 private:
  std::array<std::unordered_map<const void*, uint32_t>, kFileKinds> tokens_;
};

// Reader side: token -> new record per kind, and the references waiting for them.
class TFileTable {
 public:
  // Registrations allowed per kind (the file's totals); -1 (the default) is unbounded.
  std::array<int64_t, kFileKinds> room;
  TFileTable() { room.fill(-1); }

  // Registers rec under token; false (and r fails) for token 0, a token already used in that
  // kind, or no room left.
  bool Register(ByteReader& r, int kind, uint32_t token, void* rec);
  // The record registered under token, or nullptr.
  void* Find(int kind, uint32_t token) const;
  int64_t Registered(int kind) const;

  // Pointer fields set by Resolve (token 0 leaves them none).
  void Defer(TLine*& field, uint32_t token);
  void Defer(TDZ*& field, uint32_t token);
  void Defer(TMotif*& field, uint32_t token);
  void Defer(TBasePoint*& field, uint32_t token);
  void Defer(TPieceSeg*& field, uint32_t token);
  // A reference by kind word. The word is stored now; the record follows at Resolve. A
  // kind that is not one of allowed, or names no table, leaves the reference none.
  void DeferRef(TElemRef& ref, uint32_t token, uint32_t word,
                std::initializer_list<uint8_t> allowed);
  // Fills every deferred field; a token that no record of its kind holds gives none.
  // Clears the waiting list.
  void Resolve();
  // Forgets the waiting references (for a refused file whose records are being freed).
  void Drop() { fixes_.clear(); }

 private:
  enum FieldType : uint8_t { kFieldLine, kFieldDZ, kFieldMotif, kFieldBase, kFieldSeg, kFieldRef };
  struct Fix {
    void* field;
    uint32_t token;
    FieldType type;
  };
  // Records by token, at most half full. They grow with the records read, so a file's stated
  // totals never size them.
  std::array<TProbeTable<uint32_t>, kFileKinds> records_;
  std::array<std::size_t, kFileKinds> count_{};
  std::vector<Fix> fixes_;
};

// ---------------------------------------------------------------------------------------
// Writers. Each writes nothing for an empty list; count is the series' size count.

void WriteLineList(const TLine* head, ByteWriter& w, const TFileTokens& t);
void WriteStitchMarkList(const TDZ* head, ByteWriter& w, const TFileTokens& t);
void WriteSizeLabelList(const TSizeLabel* head, ByteWriter& w, const TFileTokens& t);
void WriteNotchList(const TNotch* head, ByteWriter& w, const TFileTokens& t);
void WriteMotifList(const TMotif* head, ByteWriter& w, const TFileTokens& t);
void WriteTextList(const TText* head, ByteWriter& w, const TFileTokens& t);
void WriteDimList(const TDim* head, ByteWriter& w, const TFileTokens& t);
// Sharing codes and target pairs are written only when they hold count entries.
void WriteBasePointList(const TBasePoint* head, ByteWriter& w, const TFileTokens& t, int count);
void WritePointRowList(const TPointRow* head, ByteWriter& w, const TFileTokens& t);
void WriteSeamAllowList(const TSeamAllow* head, ByteWriter& w, const TFileTokens& t);
void WriteSymLineList(const TSymLine* head, ByteWriter& w, const TFileTokens& t);
void WriteSlotList(const TSlot* head, ByteWriter& w, const TFileTokens& t);
void WriteMarkList(const TMark* head, ByteWriter& w, const TFileTokens& t);
void WriteChamferList(const TChamfer* head, ByteWriter& w, const TFileTokens& t);
void WriteSymElemList(const TSymElem* head, ByteWriter& w, const TFileTokens& t);
void WriteSharedList(const TShared* head, ByteWriter& w, const TFileTokens& t);
// Per-size offsets are written only when they hold count entries.
void WriteFixDistList(const TFixDist* head, ByteWriter& w, const TFileTokens& t, int count);
void WritePieceSegList(const TPieceSeg* head, ByteWriter& w, const TFileTokens& t);
void WritePieceElemList(const TPieceElem* head, ByteWriter& w, const TFileTokens& t);

// Record sizes, for the container's bounds.
inline constexpr int kLineRecordSize = 48;
inline constexpr int kStitchMarkRecordSize = 32;
inline constexpr int kSizeLabelRecordSize = 32;
inline constexpr int kNotchRecordSize = 24;
inline constexpr int kMotifRecordSize = 32;
inline constexpr int kTextRecordSize = 32;
inline constexpr int kDimRecordSize = 52;
inline constexpr int kBasePointRecordSize = 52;
inline constexpr int kPointRowRecordSize = 52;
inline constexpr int kSeamAllowRecordSize = 32;
inline constexpr int kSymLineRecordSize = 28;
inline constexpr int kSlotRecordSize = 40;
inline constexpr int kMarkRecordSize = 40;
inline constexpr int kChamferRecordSize = 28;
inline constexpr int kSymElemRecordSize = 20;
inline constexpr int kSharedRecordSize = 28;
inline constexpr int kFixDistRecordSize = 36;
inline constexpr int kPieceSegRecordSize = 48;
inline constexpr int kPieceElemRecordSize = 20;

// ---------------------------------------------------------------------------------------
// Readers. head holds nullptr on entry; link is the list-head word of the part or piece
// (nothing is read when it is 0). The records read are linked under head in file order,
// also when the list fails. False when the list cannot be read whole or holds a value that
// cannot be right.

bool ReadLineListV65(ByteReader& r, TFileTable& t, uint32_t link, TLine*& head);
bool ReadStitchMarkList(ByteReader& r, TFileTable& t, uint32_t link, TDZ*& head);
bool ReadSizeLabelList(ByteReader& r, uint32_t link, TSizeLabel*& head);
bool ReadNotchList(ByteReader& r, uint32_t link, TNotch*& head);
bool ReadMotifList(ByteReader& r, TFileTable& t, uint32_t link, TMotif*& head);
bool ReadTextList(ByteReader& r, uint32_t link, TText*& head);
bool ReadDimList(ByteReader& r, TFileTable& t, uint32_t link, TDim*& head);
bool ReadBasePointList(ByteReader& r, TFileTable& t, int count, uint32_t link,
                       TBasePoint*& head);
// registered: a part's rows enter the table, a piece's do not.
bool ReadPointRowList(ByteReader& r, TFileTable& t, uint32_t link, TPointRow*& head,
                      bool registered = true);
bool ReadSeamAllowList(ByteReader& r, TFileTable& t, uint32_t link, TSeamAllow*& head);
bool ReadSymLineList(ByteReader& r, TFileTable& t, uint32_t link, TSymLine*& head);
// A part's slots (registered).
bool ReadPartSlotList(ByteReader& r, TFileTable& t, uint32_t link, TSlot*& head);
// A piece's slots (not registered).
bool ReadSlotList(ByteReader& r, TFileTable& t, uint32_t link, TSlot*& head);
bool ReadMarkList(ByteReader& r, TFileTable& t, uint32_t link, TMark*& head);
bool ReadChamferList(ByteReader& r, TFileTable& t, uint32_t link, TChamfer*& head);
bool ReadSymElemList(ByteReader& r, TFileTable& t, uint32_t link, TSymElem*& head);
bool ReadSharedList(ByteReader& r, TFileTable& t, uint32_t link, TShared*& head);
bool ReadFixDistList(ByteReader& r, TFileTable& t, int count, uint32_t link, TFixDist*& head);
bool ReadPieceSegList(ByteReader& r, TFileTable& t, uint32_t link, TPieceSeg*& head);
bool ReadPieceElemList(ByteReader& r, TFileTable& t, uint32_t link, TPieceElem*& head);
