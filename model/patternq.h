// Pattern-wide operations: layers and visibility, selection, line lists and look-ups,
// changes applied to every part, the calibration transforms of the first part, and hit
// testing over the whole pattern.
//
// The parts are walked in list order from the first part (pattern.first, then the list on
// first.next) unless an operation says it starts after the first part. A part is visible
// when its hidden bit (bit 28) is clear; a part of layer n has n in the low nibble of its
// flags. Records are hidden by bit 28 and selected by bit 31 of their flags (base points:
// of their mode word).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_set>

#include "geometry/types.h"
#include "model/records.h"

// The hit slot record (model/frontstate.h). Not included here: frontstate.h and propagate.h
// both define the cut-flag constants, so a file can include only one of them.
struct TPickSlot;

// Seam offset copy of a line in a hit (a line record with this kind).
inline constexpr uint8_t kKindLineOffset = 23;
// A piece's element link in a hit (a piece-element record with this kind).
inline constexpr uint8_t kKindPieceElem = 40;

// Filter bits of HitTest.
inline constexpr uint32_t kHitStitchMarks = 0x1u;
inline constexpr uint32_t kHitSizeLabels = 0x2u;
inline constexpr uint32_t kHitNotches = 0x4u;
inline constexpr uint32_t kHitMotifs = 0x8u;
inline constexpr uint32_t kHitTexts = 0x10u;
inline constexpr uint32_t kHitDims = 0x20u;
inline constexpr uint32_t kHitBasePoints = 0x40u;
inline constexpr uint32_t kHitPointRows = 0x80u;
inline constexpr uint32_t kHitSeamAllows = 0x100u;
inline constexpr uint32_t kHitSymLines = 0x200u;
inline constexpr uint32_t kHitSlots = 0x400u;
inline constexpr uint32_t kHitMarks = 0x800u;
inline constexpr uint32_t kHitChamfers = 0x1000u;
inline constexpr uint32_t kHitSymElems = 0x2000u;
inline constexpr uint32_t kHitLines = 0x10000u;
inline constexpr uint32_t kHitAuxiliary = 0x10000000u;
inline constexpr uint32_t kHitGraded = 0x20000000u;
inline constexpr uint32_t kHitHidden = 0x40000000u;
inline constexpr uint32_t kHitNoOffsets = 0x80000000u;
// A line hidden by the size display is hit through its shown graded copies (the nest on
// the screen): the pick names the line itself.
inline constexpr uint32_t kHitShownCopies = 0x4000000u;

inline constexpr int kHitSlotCount = 16;
inline constexpr int kLineColourCount = 9;

// ---------------------------------------------------------------------------------------
// Layers and visibility

// Hidden bit set on (cleared on) the visible (hidden) parts of the layer after the first
// part; true when any part changed.
bool HideLayer(TPattern& pattern, int layer);
bool UnhideLayer(TPattern& pattern, int layer);
// Hidden bit set or cleared on every part of the layer, the first part included.
void SetLayerHidden(TPattern& pattern, int layer, bool hidden);
// No visible part of the layer holds anything (IsEmpty of the part).
bool LayerIsEmpty(const TPattern& pattern, int layer);
// On every part: auxiliary inner lines (bit 27), size labels, notches and base points shown
// (show) or hidden.
void ShowAuxiliary(TPattern& pattern, bool show);
// The outline then inner lines of every part: each colour not met before is recorded, at
// most 9, with shown 1 when the first line of that colour is visible, else 0. Returns n.
int CollectLineColours(const TPattern& pattern, std::array<uint32_t, kLineColourCount>& colours,
                       std::array<int32_t, kLineColourCount>& shown);
// Every outline and inner line whose colour equals colours[k] (the first k that matches,
// among the first min(colours, on, 9) entries) is shown when on[k] is not 0, else hidden.
// True when any line matched.
bool ShowLinesByColour(TPattern& pattern, std::span<const uint32_t> colours,
                       std::span<const int32_t> on);
// Hides every outline and inner line of that colour on the visible parts; true when any
// line was shown before.
bool HideLinesOfColour(TPattern& pattern, uint32_t colour);
// On every part, each outline line, inner line, stitch mark and motif: mode 0 shows those
// that hang on basePoint and hides the rest; any other mode the reverse.
void ShowBasePointElements(TPattern& pattern, const TBasePoint* basePoint, int mode);
// Counts over all parts of the outline and inner lines, stitch marks, motifs and shared
// segments that name basePoint; true when any count is above 0.
bool BasePointInUse(const TPattern& pattern, const TBasePoint* basePoint, int& lines,
                    int& stitchMarks, int& motifs, int& shared);

// ---------------------------------------------------------------------------------------
// Selection

// ClearSelection on every part of the layer, visible or not; true when anything was
// selected.
bool ClearLayerSelection(TPattern& pattern, int layer);
// The first visible part of the layer with a selected element of the filter's kinds
// (AnySelected: 0x10000 inner lines, 0x1 stitch marks, 0x8 motifs, 0x10 texts), or nullptr.
TPart* FindSelectedPart(TPattern& pattern, uint32_t filter, int layer);
// The first visible part of the layer whose own bit 31 is set, or nullptr.
TPart* FindSelectedLayerPart(TPattern& pattern, int layer);
// On the visible parts of the layer, selects by the box (touch: touching, else inside) the
// inner lines (0x10000), stitch marks (0x1), motifs (0x8), texts (0x10) and base points
// (0x40) of the filter; true when anything was selected.
bool SelectInRect(TPattern& pattern, const TBoxF& box, bool touch, int layer, uint32_t filter);
// A chain with a copy of the outline polygon of every selected part of the layer (no
// visibility test); nullptr when none. The caller frees it.
TPolyline* SelectedOutlines(const TPattern& pattern, int layer);
// Copies of the rendered points of the selected outline and inner lines of the visible parts
// of the layer, mirrored about the line through axis's first and last rendered points.
// nullptr when none (or the axis has fewer than two points). The caller frees it.
TPolyline* MirrorSelectedLines(const TPattern& pattern, int layer, const TLine& axis);

// ---------------------------------------------------------------------------------------
// Lists and look-ups (reference lists are freed by the caller with FreeLineRefList)

// Per visible part of the layer: every outline line (hidden ones too) when any visible one
// touches the box; then every visible inner line and every visible graded line touching it.
TLineRef* CollectLinesInRect(TPattern& pattern, const TBoxF& box, int layer);
// On the visible parts of the layer: every outline line, every visible inner line, every
// visible graded line.
TLineRef* CollectLayerLines(TPattern& pattern, int layer);
// The part whose outline list (kind 21) or inner list (kind 22) holds line; nullptr and 0
// when none does.
TPart* FindLinePart(TPattern& pattern, const TLine* line, int& kind);
// Mean diameter of the stitch marks of the visible parts; 0 without any.
float AverageStitchDiameter(const TPattern& pattern);
// Sum over the visible parts of the layer after the first part of the outline area
// (PolygonAreaScan) times the quantity (bits 12-15 plus 1). The outline is the one output
// cuts, with the seam allowance where it lies outside, at size index size (-1 the lines
// themselves; SeamOutlineAtSize), so every size is measured by one rule.
float LayerArea(const TPattern& pattern, int layer, int size = -1);

// ---------------------------------------------------------------------------------------
// Changes

// ApplyCutFlags on every visible part of the layer, for layer 3 on every piece too; when any
// output mode changed the modified flag is 1 and the result true.
bool ApplyCutFlags(TPattern& pattern, int layer, uint32_t flags);
// Every graded, outline and inner line of the visible parts of the layer (-1: of every
// part) that carries the changed flag: flag cleared, LineChanged with the pieces. True when
// any line was changed.
bool CommitChangedLines(TPattern& pattern, int layer);
// The first part's inner lines, stitch marks, size labels, motifs, texts and base-point
// origins moved by offset, and the size labels and texts of every piece.
void MoveFirstPart(TPattern& pattern, TPointF offset);
// The same elements turned about centre by angle (size labels, texts and base points turn
// their angles too); the current rotation is set first.
void RotateFirstPart(TPattern& pattern, TPointF centre, float angle);
// Every size label of every part gets character size `size` and the series' sized name laid
// out at its position and angle.
void RelabelParts(TPattern& pattern, TPointF size);
// After the series changed (its base size, name template or current size): every size label
// of the parts and pieces laid out again with the series' sized name at its own size, and
// every text that holds the "##" placeholder laid out again at the size the series shows
// (its current size, or its base where it is shown at its base).
void RelayoutSizeNames(TPattern& pattern);

// ---------------------------------------------------------------------------------------
// Hit testing

// Fills the slots, up to min(16, slots.size()), with the elements of the visible parts of
// the layer that the box touches, by kind in a fixed order (base points, stitch marks, point
// rows, slots, marks, chamfers, size labels, notches, motifs, texts, dimensions, seam
// allowances and seam offsets, symmetry lines, symmetry elements, lines). A slot gets the
// kind in toolWord; in picked the record with its kind byte (20 for the kinds 21, 22 and 23,
// else the kind itself); in part the owning part; in filter the end index of the touching
// segment (what PolylineHitsRect returns, as the line-like picks report it) for lines,
// offsets, seam allowances and symmetry lines, the point index for point rows, else 0.
// Returns the number of slots filled.
int HitTest(TPattern& pattern, const TBoxF& box, int layer, uint32_t filter,
            std::span<TPickSlot> slots);

// ---------------------------------------------------------------------------------------
// Records a tool holds between two clicks (a command run meanwhile may have freed them;
// only addresses are compared, nothing held is read)

// The part is the pattern's first part or one of its further parts.
bool HoldsPart(const TPattern& pattern, const TPart* part);
// The record stands in the part's list of its kind (line kinds 20 to 23: the outline, inner
// and graded lines; stitch marks and motifs: their graded lists too). A kind no part keeps a
// list of: false.
bool HoldsRecord(const TPart& part, const TElemRef& ref);
// The same over every part; the kinds pieces keep (segments 30, piece elements 40, size
// labels, texts, slots, marks, chamfers) also over every piece.
bool HoldsRecord(const TPattern& pattern, const TElemRef& ref);
// The line is an outline, inner or graded line of some part.
bool HoldsLine(const TPattern& pattern, const TLine* line);
// The line is an outline, inner or graded line of a part that is not hidden and lies on the
// layer: a line the front screen shows there.
bool ShowsLineOnLayer(const TPattern& pattern, const TLine* line, int layer);
// Every outline, inner and graded line of the visible parts of the layer, by address only:
// the lines ShowsLineOnLayer answers for.
std::unordered_set<const TLine*> LinesShownOnLayer(const TPattern& pattern, int layer);
