// Base points: the anchors about which a part grows from the base size to the other sizes.
// The record, its list operations, its glyph, the per-size factors and displacements,
// sharing groups and the point-grading primitives.
//
// Parent chains are walked at most kMaxBaseDepth links (and never round a cycle): a chain
// that a damaged file or a merge has closed into a loop ends where it would repeat.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/types.h"
#include "model/records.h"

// Mode flag bits.
inline constexpr uint32_t kBaseAxisAligned = 0x10000;  // axis-aligned frame, no axis arrow
inline constexpr uint32_t kBaseHidden = 0x10000000;
inline constexpr uint32_t kBaseSelected = 0x80000000;

// Longest parent chain any walk follows (a part has a handful of base points; a walk keeps
// the links it has seen on the stack, so the bound stays small).
inline constexpr int kMaxBaseDepth = 64;

// Reference sources (mode bits 0-3 length, 4-7 width) and factor rules (8-11, 12-15).
inline int LengthSource(const TBasePoint& b) { return static_cast<int>(b.mode & 0xF); }
inline int WidthSource(const TBasePoint& b) { return static_cast<int>((b.mode >> 4) & 0xF); }
inline int LengthRule(const TBasePoint& b) { return static_cast<int>((b.mode >> 8) & 0xF); }
inline int WidthRule(const TBasePoint& b) { return static_cast<int>((b.mode >> 12) & 0xF); }

// ---------------------------------------------------------------------------------------
// List

// Appends a zeroed base point. The first of an empty list is the root (index 0, flags 0, no
// parent); a later one gets the root as parent, the number of points before it as index and
// flag 0x10000.
TBasePoint* NewBasePoint(TBasePoint*& list);
// Frees every point of the list (chains and arrays with it); list becomes empty.
void FreeBasePointList(TBasePoint*& list);
// Unlinks point from the list and frees it; nothing when it is not in the list.
void RemoveBasePoint(TBasePoint*& list, TBasePoint* point);

// Mode flags, origin, axis angle, explicit references, steps, and count target pairs and
// count sharing codes (as far as the point has them). Chains, factors, displacements,
// index, axis line, parent and next start empty. The caller owns the copy.
TBasePoint* Clone(const TBasePoint& point, int count);

// ---------------------------------------------------------------------------------------
// Parents

// Number of parent links up to the root (bounded; a cycle ends the count where it repeats).
int BaseDepth(const TBasePoint& point);
// True when parent's chain leads back to point (or parent is point): linking would close a
// loop.
bool WouldCycle(const TBasePoint& point, const TBasePoint* parent);
// point.parent := parent unless that would close a loop; false (nothing changed) then.
bool SetBaseParent(TBasePoint& point, TBasePoint* parent);
// Cuts every loop among the parents of the list: a point whose parent chain comes back to
// it gets the root (the first point) as parent, the root none. Returns the number of links
// changed.
int BreakBaseCycles(TBasePoint* list);

// ---------------------------------------------------------------------------------------
// Sharing and glyph

// False without sharing codes; true when the first count codes all have the same group.
bool IsFixed(const TBasePoint& point, int count);
// Sharing codes (allocated for the series count when absent; nothing for a count <= 0)
// all := group 1, the base index's code marked master.
void Fix(const TSizeSeries& series, TBasePoint& point);

// Glyph and index text rebuilt with the program's stroke font: bars and circle scaled by
// (2/3)^depth from 600, an axis arrow unless flag 0x10000, the index in "%d" for index >= 1.
// The root (index < 1) loses flag 0x10000.
void BuildGlyph(TBasePoint& point);

// Mirrors the origin about the line through a and b.
void MirrorAboutLine(TPointF a, TPointF b, TBasePoint& point);

// ---------------------------------------------------------------------------------------
// Factors and displacements

// factors[i] := (sx / reference.x + 1, sy / reference.y + 1) for the summed increments
// (target pairs when present, else the series increments) from the base index to i; a
// reference of 0 gives 1.0. Factors are sized to the series count.
void BuildSizeScales(const TSizeSeries& series, TBasePoint& point, TPointF reference);
// Every size of a sharing group takes the factors of the group's first master size; a
// group without a master takes those of its first size (never collapses to (0, 0)).
void ApplySharingGroups(TBasePoint& point, int count);
// displacements[i] := how far grading moves the point's own origin at size i (the root's
// is (0, 0)). Needs the factors of the point's parents.
void ComputeDisplacements(TBasePoint& point, int count);
// Factors of every base point of the part from the series, the part's extent and its
// length and width reference lines, the factor rules and the sharing groups.
void ComputeBaseFactors(const TSizeSeries& series, TPart& part);

// ---------------------------------------------------------------------------------------
// Grading points

// Scales p about origin by factors in the frame turned by angle (0: axis-aligned); sets
// the shared current rotation when the angle is not 0.
void ScalePointAbout(TPointF factors, TPointF origin, TPointF& p, float angle);
// Moves p to size index `size` through the base point and its parents. A link without
// factors for that size counts as factor 1 (so without any factors p stays). Fits
// TGradePoint (line.h).
void GradePoint(const TBasePoint& point, int size, TPointF& p);
// GradePoint in the frame GradePart grades a part in, turned by -angle about centre: every
// base point of the chain as the turn leaves it (origin turned, axis angle less angle); p is
// given and returned in that frame. An angle of 0 is GradePoint.
void GradePointTurned(const TBasePoint& point, int size, TPointF& p, TPointF centre, float angle);
// Scales every element of the part about the root's origin by factors in the root's frame:
// control points of outline and inner lines, stitch-mark centres, size-label, notch and
// text positions, motifs and the other base points' origins. Nothing without base points.
// The caller rebuilds the part.
void ScaleAboutBase(TPointF factors, TPart& part);
