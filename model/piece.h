// Pieces: the list operations, the outline ring and its mirrored half, the symmetry axis,
// cut flags and size visibility, lazy rebuilding, the removal of what a piece uses, the
// size label, the drop of dangling records after reading, and the thumbnail.
//
// A piece's derived geometry (segment points, outline, box) is rebuilt lazily: changes mark
// it with kPieceSegsDirty / kPieceOutlineDirty and RebuildIfDirty runs at the end of an edit.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "geometry/types.h"
#include "model/painter.h"
#include "model/records.h"

// ---------------------------------------------------------------------------------------
// Lists

// A new piece (hidden, outline tool 3, piece count 1, colour 0x808040) appended at the tail
// and numbered with the lowest number not below start that no piece of the list has.
TPiece* NewPiece(int start, TPiece*& list);
void AppendPiece(TPiece*& list, TPiece* piece);
// Takes the piece out of the list and frees it; 0 when it is not in the list.
int RemovePiece(TPiece*& list, TPiece* piece);
// A new unlinked piece with copies of the box, flags, colour, outline, per-size bytes (size
// count of them), both segment lists, the piece elements, size labels, texts, slots, marks
// and chamfers, every link between them pointing into the copy. Number 0; the reserved
// chain and words, notches and point rows are not copied.
TPiece* Clone(const TPiece& piece, int sizeCount);

// ---------------------------------------------------------------------------------------
// Outline

// Flag bits 8-11 := the lowest output mode of the outline segments, the axis excluded
// (3 when there is none): OutlineToolOf.
void UpdateOutlineTool(TPiece& piece);
uint32_t OutlineToolOf(const TPiece& piece);
// True when one of the points lies inside the outline polygon (winding number not 0); for
// exactly two points also when their midpoint does.
bool ContainsAnyPoint(const TPiece& piece, std::span<const TPointF> points);
// The area of the outline polygon by scan lines (PolygonAreaScan), its closing edge counted
// whether or not the outline repeats its first point; 0 for fewer than three points.
float OutlineArea(const TPiece& piece);
// Outline := the working polylines of the outline segments joined in ring order (each joint
// once); with a symmetry axis the half is mirrored about it (2n - 1 points) and the axis
// becomes the head of the outline list.
void BuildOutline(TPiece& piece);
// Box of the outline; without one, of the segments' working and offset points; all zero
// when neither gives a point.
void UpdateBox(TPiece& piece);
// BuildOutline, bit 16 from the orientation, UpdateBox.
void UpdateOutline(TPiece& piece);
// The base point of the first outline segment whose source is a line, a seam allowance (its
// line) or a symmetry line (its master's line); nullptr when none has one.
TBasePoint* MainBasePoint(const TPiece& piece);
// The axis stops being one (mode 3); any other segment becomes the axis (mode 2) and every
// other axis of the piece is cleared to mode 3.
void ToggleSymmetryAxis(TPiece& piece, TPieceSeg& seg);
// A new chain for the display of a piece being assigned: the offset points of every outline
// segment with a seam width, then, with an axis, the mirrored images of what folds. The
// caller frees it.
TPolyline* BuildContour(const TPiece& piece);

// ---------------------------------------------------------------------------------------
// Output modes and size visibility

// Cut-out flags: 0x1 stitch marks, 0x2 size labels and numbered texts, 0x4 marks, 0x8
// motifs, 0x10 inner lines, 0x20 slots. True when any output mode changed.
bool ApplyCutFlags(TPiece& piece, uint32_t cutFlags);
// Size-visibility code on the source lines of both segment lists and on the stitch marks and
// motifs among the piece elements.
void ShowSize(TPiece& piece, int code);

// ---------------------------------------------------------------------------------------
// Rebuilding

// With kPieceSegsDirty: cleared, RebuildSegments. With kPieceOutlineDirty: cleared,
// UpdateOutline.
void RebuildIfDirty(TPiece& piece);
// Recuts every segment, trims and offsets them, mirrors the inner segments and the piece
// elements, rebuilds and mirrors the slots, rebuilds the marks and chamfers.
void RebuildSegments(TPiece& piece);
// Rebuilds at once every segment sourced from element; flags 0x6000000 for an outline
// segment, 0x2000000 for an inner one.
void ElementChanged(TPiece& piece, const void* element);
// For every piece not flagged with both 0x1000000 and 0x4000000: an outline source use adds
// 0x5000000, an inner source or piece-element use 0x1000000.
void MarkUsingAll(TPiece* list, const void* element);

// ---------------------------------------------------------------------------------------
// Removal of what a piece uses

// Deletes every segment of either list sourced from element, each with its dependants;
// flags 0x6000000 for an outline deletion, 0x2000000 for an inner one.
void RemoveSegsOf(TPiece& piece, const void* element);
// Deletes the slots on seg and the marks and chamfers that refer to it, and clears every link
// to it in the piece (neighbours, mirror axes, fold segments). seg itself stays.
void RemoveSegDependants(TPiece& piece, const TPieceSeg* seg);
// Deletes every piece element that refers to element; flags 0x2000000 when any went.
void UnlinkElement(TPiece& piece, const void* element);
// Deletes every slot whose source is seg; flags 0x2000000 when any went.
void RemoveSlotsOnSeg(TPiece& piece, const TPieceSeg* seg);

// ---------------------------------------------------------------------------------------
// Size label, reading, thumbnail

// Makes the piece's size label (character size `size`, colour by the piece's kind, output
// mode `mode`, at the length-weighted centroid of the outline) laid out from text, as the
// new head of the label list.
TSizeLabel* CreateSizeLabel(TPiece& piece, TPointF size, const std::string& text, uint32_t mode);
// After reading: frees the records that lost what they are built on (slots without source,
// marks and chamfers without either line, outline segments without source or with a kind
// word of 0 or above 100, inner segments without source or kind, piece elements without
// element), clears links to what went, and repeats until nothing more goes.
void DropDanglingElements(TPiece& piece);
// The same over every piece of the list at once, so that references from one piece to the
// segments of another are followed too.
void DropDanglingElementsAll(TPiece* list);
// Draws the piece scaled into the cell (2 pixels margin), the cut lines of its outline's seam
// allowances included; a piece with an empty box gives the cell's diagonal. The painter's
// pen is put back afterwards.
void DrawThumbnail(const TPiece& piece, const TRectI& cell, TPainter& painter);
