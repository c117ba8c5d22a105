// The records of a pattern: lines, parts, element records, base points, grading controls,
// pieces, the size series and the pattern itself.
//
// Every record lives in one singly linked list, linked through its own `next` and owned by
// that list; records have stable addresses. A record owns its point arrays (std::vector)
// and its chains (freed in its destructor); references to records of other lists are plain
// pointers that the cascades keep valid. Records are not copyable: copies are made by the
// explicit copy operations, which remap references.
//
// Fields follow the order in which the pattern file stores them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/types.h"

struct TLine;
struct TPart;
struct TDZ;
struct TSizeLabel;
struct TNotch;
struct TMotif;
struct TText;
struct TDim;
struct TBasePoint;
struct TPointRow;
struct TSeamAllow;
struct TSymLine;
struct TSlot;
struct TMark;
struct TChamfer;
struct TSymElem;
struct TShared;
struct TFixDist;
struct TPiece;
struct TPieceSeg;
struct TPieceElem;

// Element kinds, shared with hit testing and the pick filter.
enum TKind : uint8_t {
  kKindNone = 0,
  kKindStitchMark = 1,
  kKindSizeLabel = 2,
  kKindNotch = 3,
  kKindMotif = 4,
  kKindText = 5,
  kKindDim = 6,
  kKindBasePoint = 7,
  kKindPointRow = 8,
  kKindSeamAllow = 9,
  kKindSymLine = 10,
  kKindSlot = 11,
  kKindMark = 12,
  kKindChamfer = 13,
  kKindSymElem = 14,
  kKindLine = 20,
  kKindOutlineLine = 21,  // hit tests and pick filter only
  kKindInnerLine = 22,    // hit tests and pick filter only
  kKindPieceSeg = 30,
};

// A reference to a record of some kind: the record and a kind word whose low byte is the
// kind (higher bits carry what the owning record says, e.g. which end of a line).
struct TElemRef {
  void* record = nullptr;
  uint32_t word = 0;

  TElemRef() = default;
  TElemRef(void* r, uint32_t w) : record(r), word(w) {}

  uint8_t Kind() const { return static_cast<uint8_t>(word & 0xFFu); }
  bool Empty() const { return record == nullptr; }
  // The record as T when the kind is k, else nullptr.
  template <class T>
  T* As(uint8_t k) const { return Kind() == k ? static_cast<T*>(record) : nullptr; }
  TLine* Line() const { return As<TLine>(kKindLine); }
  TSeamAllow* SeamAllow() const { return As<TSeamAllow>(kKindSeamAllow); }
  TSymLine* SymLine() const { return As<TSymLine>(kKindSymLine); }
  TPieceSeg* PieceSeg() const { return As<TPieceSeg>(kKindPieceSeg); }
  TDZ* StitchMark() const { return As<TDZ>(kKindStitchMark); }
  TMotif* Motif() const { return As<TMotif>(kKindMotif); }
  TSlot* Slot() const { return As<TSlot>(kKindSlot); }

  friend bool operator==(const TElemRef&, const TElemRef&) = default;
};

// Output modes (low bits of a flags word).
inline constexpr uint32_t kOutNone = 0;
inline constexpr uint32_t kOutPen = 1;
inline constexpr uint32_t kOutHalfCut = 2;
inline constexpr uint32_t kOutFullCut = 3;

// Element flags common to every element record.
inline constexpr uint32_t kElemOutputMask = 0xFu;
inline constexpr uint32_t kElemFolds = 0x10000u;
inline constexpr uint32_t kElemGraded = 0x100000u;
inline constexpr uint32_t kFlagHidden = 0x10000000u;
inline constexpr uint32_t kFlagSelected = 0x80000000u;

// Control-point flags beyond the smoother's (types.h): held during grading.
inline constexpr uint32_t kVertexHeldFixDist = 0x20000u;
inline constexpr uint32_t kVertexHeldShared = 0x40000u;
inline constexpr uint32_t kVertexHeldMask = 0x60000u;

// Line flags.
inline constexpr uint32_t kLineOutputMask = 0x3u;        // edge output mode
inline constexpr uint32_t kLineStyleMask = 0xCu;         // plain style: 0 none, 1 dashed, 2 solid
inline constexpr int kLineStyleShift = 2;
inline constexpr uint32_t kLineWidthMask = 0xF0u;
inline constexpr int kLineWidthShift = 4;
inline constexpr uint32_t kLineTypeMask = 0xF00u;        // 0 ordinary, 1 length, 2 width, 3 centre
inline constexpr int kLineTypeShift = 8;
inline constexpr uint32_t kLineCurveMask = 0xF000u;      // curve type 0..5
inline constexpr int kLineCurveShift = 12;
inline constexpr uint32_t kLineFolds = 0x10000u;
inline constexpr uint32_t kLineSymAxis = 0x20000u;
inline constexpr uint32_t kLineStartExt = 0x40000u;
inline constexpr uint32_t kLineEndExt = 0x80000u;
inline constexpr uint32_t kLineFixedLength = 0x100000u;
inline constexpr uint32_t kLineSelfSymmetric = 0x800000u;
inline constexpr uint32_t kLineTidied = 0x1000000u;
inline constexpr uint32_t kLineGradedCopy = 0x2000000u;
inline constexpr uint32_t kLineAuxiliary = 0x8000000u;
inline constexpr uint32_t kLineChanged = 0x40000000u;
inline constexpr uint32_t kLineNewFlags = 0x2020u;       // width 2, curve type 2
inline constexpr uint32_t kLineNewColour = 0x8000u;

// Part and piece flags.
inline constexpr uint32_t kPartLayerMask = 0xFu;
inline constexpr uint32_t kPartOutlineToolMask = 0xF00u;
inline constexpr int kPartOutlineToolShift = 8;
inline constexpr uint32_t kPartPieceCountMask = 0xF000u;  // piece count minus one
inline constexpr int kPartPieceCountShift = 12;
inline constexpr uint32_t kPartCcw = 0x10000u;
inline constexpr uint32_t kPartShrink = 0x400000u;
inline constexpr uint32_t kPartNewFlags = 0x1300u;
inline constexpr uint32_t kPartNewColour = 0x808040u;

inline constexpr uint32_t kPieceSegsDirty = 0x1000000u;
inline constexpr uint32_t kPieceContentChanged = 0x2000000u;
inline constexpr uint32_t kPieceOutlineDirty = 0x4000000u;

// ---------------------------------------------------------------------------------------
// Lines

struct TLine {
  std::vector<TPointF> points;  // rendered from the control points
  std::vector<TPointF> offset;  // rendered points offset by offsetDist (or the mirrored half)
  std::vector<TVertex> vertices;
  uint32_t flags = kLineNewFlags;
  std::array<int32_t, 2> reserved{};  // low 16 bits kept; stored in files only
  uint32_t colour = kLineNewColour;
  float offsetDist = 0;  // seam width; its sign chooses the side
  float startExt = 0;
  float endExt = 0;
  TBasePoint* basePoint = nullptr;
  TLine* symAxis = nullptr;  // front-symmetry axis
  TLine* graded = nullptr;   // first graded copy; copy k links to copy k+1 here
  TLine* next = nullptr;

  TLine() = default;
  TLine(const TLine&) = delete;
  TLine& operator=(const TLine&) = delete;

  uint32_t OutputMode() const { return flags & kLineOutputMask; }
  uint32_t Style() const { return (flags & kLineStyleMask) >> kLineStyleShift; }
  uint32_t Width() const { return (flags & kLineWidthMask) >> kLineWidthShift; }
  uint32_t Type() const { return (flags & kLineTypeMask) >> kLineTypeShift; }
  uint32_t CurveType() const { return (flags & kLineCurveMask) >> kLineCurveShift; }
  void SetCurveType(uint32_t t) { flags = (flags & ~kLineCurveMask) | ((t & 0xFu) << kLineCurveShift); }
};

// A node of a list of line references.
struct TLineRef {
  TLine* line = nullptr;
  TLineRef* next = nullptr;
};

// ---------------------------------------------------------------------------------------
// Element records

struct TDZ {  // stitch mark
  std::vector<TPointF> points;  // circle outline
  float x = 0;
  float y = 0;
  float diameter = 0;
  uint32_t flags = kElemFolds;
  TBasePoint* basePoint = nullptr;
  TLine* symAxis = nullptr;
  TDZ* graded = nullptr;
  TDZ* next = nullptr;

  TDZ() = default;
  TDZ(const TDZ&) = delete;
  TDZ& operator=(const TDZ&) = delete;
  virtual ~TDZ() = default;
};

struct TSizeLabel {
  TPolyline* chain = nullptr;
  float x = 0;
  float y = 0;
  float angle = 0;
  float charWidth = 400.0f;
  float charHeight = 400.0f;
  uint32_t colour = 0;
  uint32_t flags = 0;
  TSizeLabel* next = nullptr;

  TSizeLabel() = default;
  TSizeLabel(const TSizeLabel&) = delete;
  TSizeLabel& operator=(const TSizeLabel&) = delete;
  ~TSizeLabel();
};

struct TNotch {
  std::vector<TPointF> points;  // side, apex, side
  float x = 0;
  float y = 0;
  float depth = 0;
  float angle = 0;
  uint32_t flags = 0;
  TNotch* next = nullptr;
};

struct TMotif {
  TPolyline* chain = nullptr;
  float x = 0;
  float y = 0;
  uint32_t flags = kElemFolds;
  TBasePoint* basePoint = nullptr;
  TLine* symAxis = nullptr;
  TMotif* graded = nullptr;
  TMotif* next = nullptr;

  TMotif() = default;
  TMotif(const TMotif&) = delete;
  TMotif& operator=(const TMotif&) = delete;
  ~TMotif();
};

inline constexpr uint32_t kTextHorizontal = 0x20000u;

struct TText {
  TPolyline* chain = nullptr;
  std::string text;  // legacy code page bytes; may hold the "##" placeholder
  float x = 0;
  float y = 0;
  float angle = 0;
  float charWidth = 0;
  float charHeight = 0;
  uint32_t flags = 0;
  TText* next = nullptr;

  TText() = default;
  TText(const TText&) = delete;
  TText& operator=(const TText&) = delete;
  ~TText();
};

inline constexpr uint32_t kDimAligned = 0x10000u;
inline constexpr uint32_t kDimHorizontal = 0x20000u;
inline constexpr uint32_t kDimAnchorLineStart = 0x10000u;  // in an anchor's kind word
inline constexpr const char* kDimPlaceholder = "<DIM>";

struct TDim {
  TPolyline* textChain = nullptr;
  TPolyline* lineChain = nullptr;
  float ratio = 0;
  float offset = 0;
  std::array<float, 2> reserved{};
  std::string text = kDimPlaceholder;
  float charWidth = 0;
  float charHeight = 0;
  uint32_t flags = 0;
  TElemRef anchor1;
  TElemRef anchor2;
  TDim* next = nullptr;

  TDim() = default;
  TDim(const TDim&) = delete;
  TDim& operator=(const TDim&) = delete;
  ~TDim();

  // Back to the state of a new dimension (elements.cpp).
  void Reset();
};

// Point-row arrangement (bits 4-7) and options.
inline constexpr uint32_t kRowArrangeMask = 0xF0u;
inline constexpr int kRowArrangeShift = 4;
inline constexpr uint32_t kRowKeepSpacing = 0x20000u;
inline constexpr uint32_t kRowKeepFromOtherEnd = 0x40000u;
inline constexpr uint32_t kRowDropFirst = 0x100000u;
inline constexpr uint32_t kRowDropLast = 0x200000u;

struct TPointRow {
  std::vector<TPointF> points;
  std::vector<TPointF> second;     // second-row points, empty or one per point
  std::vector<float> directions;   // empty or one angle per point
  int32_t nodeIndex = 0;
  int32_t requested = 0;
  float startExt = 0;
  float endExt = 0;
  float sideOffset = 0;
  float secondDist = 0;
  float spacing = 0;
  float pairDist = 0;
  float diameter = 0;
  int32_t sizeInterval = 0;
  int32_t countChange = 0;
  TPolyline* shape = nullptr;
  uint32_t flags = 0;
  TLine* line = nullptr;
  TPointRow* next = nullptr;

  TPointRow() = default;
  TPointRow(const TPointRow&) = delete;
  TPointRow& operator=(const TPointRow&) = delete;
  ~TPointRow();

  // Frees a row that is in no list; row becomes nullptr (elements.cpp).
  static void Free(TPointRow*& row);
};

struct TSeamAllow {
  std::vector<TPointF> points;  // the allowance polyline
  std::vector<float> positions; // control positions, fractions 0..1 along the stretch
  std::vector<float> widths;    // control widths, one per position
  uint32_t reserved = 0;
  TLine* line = nullptr;
  float from = 0;
  float to = 0;
  TSeamAllow* next = nullptr;
};

struct TSymLine {
  std::vector<TPointF> points;  // mirrored polyline
  TElemRef master;              // kind 9 or 20
  float from = 0;
  float to = 0;
  TLine* axis = nullptr;
  uint32_t flags = 0;
  TSymLine* next = nullptr;
};

inline constexpr uint32_t kSlotOneSided = 0x20000u;
inline constexpr uint32_t kSlotWithNotch = 0x40000u;

struct TSlot {
  std::vector<TPointF> points;    // slot polygon
  std::vector<TPointF> mirrored;  // folded copy, or empty
  TElemRef source;                // kind 9, 10, 20 or 30
  float from = 0;
  float to = 0;
  float offset = 0;
  float depth = 0;
  float angle = 0;
  uint32_t flags = 0;
  TPieceSeg* foldSeg = nullptr;
  TSlot* next = nullptr;
};

struct TMark {
  std::vector<TPointF> points;
  float fraction = 0;
  TElemRef first;   // kind 9, 10, 20 or 30
  TElemRef second;
  float depth = 0;
  float width = 0;
  uint32_t flags = 0;
  TPieceSeg* seg = nullptr;
  TMark* next = nullptr;
};

inline constexpr uint32_t kChamferFirstOtherEnd = 0x20000u;
inline constexpr uint32_t kChamferSecondOtherEnd = 0x40000u;

struct TChamfer {
  std::vector<TPointF> points;
  TPointF centre;
  TPointF middle;
  TElemRef first;
  TElemRef second;
  float radius = 0;
  uint32_t flags = 0;
  TChamfer* next = nullptr;
};

struct TSymElem {
  float x = 0;
  float y = 0;
  TPolyline* chain = nullptr;  // mirrored shape
  TElemRef master;             // kind 1, 4 or 11
  TLine* axis = nullptr;
  uint32_t flags = 0;
  TSymElem* next = nullptr;

  TSymElem() = default;
  TSymElem(const TSymElem&) = delete;
  TSymElem& operator=(const TSymElem&) = delete;
  ~TSymElem();
};

// ---------------------------------------------------------------------------------------
// Base points and grading controls

struct TBasePoint {
  TPolyline* glyph = nullptr;
  TPolyline* indexText = nullptr;
  std::vector<TPointF> factors;        // per size (length, width) factor; empty until grading
  std::vector<TPointF> displacements;  // per size move of the origin
  int32_t index = 0;
  float x = 0;
  float y = 0;
  float angle = 0;
  float lengthRef = 0;  // mm
  float widthRef = 0;
  float lengthStep = 0;
  float widthStep = 0;
  std::vector<TPointF> targets;   // per size target (length, width) in mm, or empty
  std::vector<uint8_t> sharing;   // per size: group in bits 0-6, bit 7 the group's master
  uint32_t mode = 0;
  TLine* axisLine = nullptr;
  TBasePoint* parent = nullptr;
  TBasePoint* next = nullptr;

  TBasePoint() = default;
  TBasePoint(const TBasePoint&) = delete;
  TBasePoint& operator=(const TBasePoint&) = delete;
  ~TBasePoint();
};

struct TShared {
  TPolyline* guide = nullptr;
  std::array<int32_t, 4> index{};
  std::array<float, 4> fraction{};
  TLine* line = nullptr;
  TBasePoint* basePoint = nullptr;
  TShared* next = nullptr;

  TShared() = default;
  TShared(const TShared&) = delete;
  TShared& operator=(const TShared&) = delete;
  ~TShared();
};

struct TFixDist {
  TPolyline* guide = nullptr;
  std::array<int32_t, 4> index{};
  std::vector<int32_t> anchors;  // per held point: nearest control point of the master
  std::vector<TPointF> offsets;  // per held point: offset from that control point
  std::array<float, 4> fraction{};
  // The four words before the per-size notes as the file held them, where they are not
  // fractions 0 <= f1 <= f2 <= f3 <= f4 <= 1 (fraction is then all 0): written back
  // unchanged. A rule on a line is then left out of grading; one on a stitch mark or a motif
  // never uses them.
  std::optional<std::array<uint32_t, 4>> fileWords;
  std::vector<float> note;       // per size distance note, or empty
  TElemRef driven;               // kind 1, 4 or 20
  TLine* master = nullptr;
  TFixDist* next = nullptr;

  TFixDist() = default;
  TFixDist(const TFixDist&) = delete;
  TFixDist& operator=(const TFixDist&) = delete;
  ~TFixDist();
};

// ---------------------------------------------------------------------------------------
// Parts

struct TPart {
  TBoxF box;
  std::vector<TPointF> outline;  // closed polygon joined from the outline lines
  std::vector<TPointF> outward;  // the outline 1 mm outside, same count
  TPolyline* reservedChain = nullptr;
  uint32_t flags = kPartNewFlags;
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  uint32_t reserved1 = 0;
  uint32_t colour = kPartNewColour;
  TPointF storedOffset;
  uint32_t reserved2 = 0;
  std::vector<uint8_t> perSize;  // group bytes, one per size, or empty

  TLine* gradedLines = nullptr;
  TDZ* gradedStitchMarks = nullptr;
  TMotif* gradedMotifs = nullptr;
  TLine* outlineLines = nullptr;
  TLine* innerLines = nullptr;
  TDZ* stitchMarks = nullptr;
  TSizeLabel* sizeLabels = nullptr;
  TNotch* notches = nullptr;
  TMotif* motifs = nullptr;
  TText* texts = nullptr;
  TDim* dims = nullptr;
  TBasePoint* basePoints = nullptr;
  TPointRow* pointRows = nullptr;
  TSeamAllow* seamAllows = nullptr;
  TSymLine* symLines = nullptr;
  TSlot* slots = nullptr;
  TMark* marks = nullptr;
  TChamfer* chamfers = nullptr;
  TSymElem* symElems = nullptr;
  TShared* shared = nullptr;
  TFixDist* fixDists = nullptr;

  TPart* next = nullptr;

  TPart() = default;
  TPart(const TPart&) = delete;
  TPart& operator=(const TPart&) = delete;
  ~TPart();

  int Layer() const { return static_cast<int>(flags & kPartLayerMask); }
  // Frees the outline polygon, the outward copy, the reserved chain and the per-size bytes.
  void FreeOutline();
  // FreeOutline, then every list; the record itself stays.
  void FreeLists();
};

// ---------------------------------------------------------------------------------------
// Pieces

inline constexpr uint32_t kSegFolds = 0x10000u;
inline constexpr uint32_t kSegSymAxis = 0x20000u;
inline constexpr uint32_t kSegStartExt = 0x40000u;
inline constexpr uint32_t kSegEndExt = 0x80000u;
inline constexpr uint32_t kSegReversed = 0x100000u;

struct TPieceSeg {
  std::vector<TPointF> cut;       // the source between the two fractions
  std::vector<TPointF> working;   // cut points trimmed at the neighbours
  std::vector<TPointF> offset;    // working points offset by the seam width
  std::vector<TPointF> mirrored;  // an inner segment mirrored about its axis
  TElemRef source;                // kind 9, 10, 20 or 30
  float from = 0;
  float to = 1;
  uint32_t flags = 0;
  float seamWidth = 0;
  float startExt = 0;
  float endExt = 0;
  TPieceSeg* prev = nullptr;  // ring neighbours among the outline segments
  TPieceSeg* succ = nullptr;
  TPieceSeg* mirrorAxis = nullptr;
  TPieceSeg* next = nullptr;
};

struct TPieceElem {
  TPolyline* chain = nullptr;  // the element folded about the fold segment, or none
  TElemRef element;            // kind 1, 4, 8, 11 or 14
  uint32_t flags = 0;
  TPieceSeg* foldSeg = nullptr;
  TPieceElem* next = nullptr;

  TPieceElem() = default;
  TPieceElem(const TPieceElem&) = delete;
  TPieceElem& operator=(const TPieceElem&) = delete;
  ~TPieceElem();
};

inline constexpr uint32_t kPieceNewFlags = kFlagHidden | 0x1300u;

struct TPiece {
  TBoxF box;
  std::vector<TPointF> outline;
  TPolyline* reservedChain = nullptr;
  int32_t number = 0;
  uint32_t flags = kPieceNewFlags;
  uint32_t reserved1 = 0;
  uint32_t colour = kPartNewColour;
  std::array<uint32_t, 3> reserved{};
  std::vector<uint8_t> perSize;

  TPieceSeg* outlineSegs = nullptr;
  TPieceSeg* innerSegs = nullptr;
  TPieceElem* elems = nullptr;
  TSizeLabel* sizeLabels = nullptr;
  TNotch* notches = nullptr;
  TPointRow* pointRows = nullptr;
  TText* texts = nullptr;
  TSlot* slots = nullptr;
  TMark* marks = nullptr;
  TChamfer* chamfers = nullptr;

  TPiece* next = nullptr;

  TPiece() = default;
  TPiece(const TPiece&) = delete;
  TPiece& operator=(const TPiece&) = delete;
  ~TPiece();

  // Frees every list and array of the piece; the record itself stays.
  void FreeLists();
};

// ---------------------------------------------------------------------------------------
// Reference-line groups

struct TRefGroup {
  TPolyline* chain = nullptr;
  std::array<uint32_t, 2> words{};
  uint32_t colour = 0x808080u;
  uint32_t flags = 0;
  TRefGroup* next = nullptr;

  TRefGroup() = default;
  TRefGroup(const TRefGroup&) = delete;
  TRefGroup& operator=(const TRefGroup&) = delete;
  ~TRefGroup();
};

// ---------------------------------------------------------------------------------------
// Size series and pattern

// Series flags.
inline constexpr uint32_t kSeriesVersionMask = 0xFFu;
inline constexpr uint32_t kSeriesComputed = 0x10000u;
inline constexpr uint32_t kSeriesPatternKind = 0x20000u;
inline constexpr uint32_t kSeriesSaveGraded = 0x40000u;
inline constexpr uint32_t kSeriesHasGraded = 0x80000u;
inline constexpr uint32_t kSeriesSaveRefGroups = 0x100000u;
inline constexpr uint32_t kSeriesSavePictures = 0x200000u;

// A node of the series' name list: kept, written and read unchanged.
struct TSizeName {
  int32_t value = 0;
  std::string text;
  std::array<int32_t, 2> words{};
  TSizeName* next = nullptr;
};

struct TSizeSeries {
  std::vector<TPointF> increments;  // per size (length, width) increment; empty until grading
  std::vector<uint8_t> output;      // per size: selected for output
  uint32_t flags = 0;
  int32_t system = 0;
  int32_t shoeClass = 0;
  int32_t fitting = 0;
  int32_t base = 0;
  int32_t smallest = 0;
  int32_t largest = 0;
  int32_t step = 10;
  int32_t current = 0;
  int32_t count = 0;
  float baseLength = 0;
  float baseGirth = 0;
  float lengthStep = 0;
  float widthStep = 0;
  std::vector<TPointF> targets;  // per size target pairs, or empty
  int32_t lengthAdj = 0;
  int32_t widthAdj = 0;
  uint32_t labelFlags = 0;
  int32_t backupNumber = -1;
  std::string nameTemplate;
  TSizeName* names = nullptr;
  // Display state, never stored: the graded records show the base whatever the current size
  // (TPattern::ShowSize without the current size), and so do the "##" texts.
  bool shownAtBase = false;

  TSizeSeries() = default;
  TSizeSeries(const TSizeSeries&) = delete;
  TSizeSeries& operator=(const TSizeSeries&) = delete;
  ~TSizeSeries();
};

struct TPattern {
  int32_t modified = 0;
  TSizeSeries series;
  TPart first;  // always on layer 3; its next is the head of the other parts
  TPiece* pieces = nullptr;

  TPattern();  // model/pattern.cpp: series defaults, first part stamped on layer 3
  TPattern(const TPattern&) = delete;
  TPattern& operator=(const TPattern&) = delete;
  ~TPattern();
};
