// Contour assembly: loose polylines (piece segments, stretches of lines) are cut where they
// cross, stripped of dangling ends, merged back where a crossing split one source, and
// ordered end to start into closed contours. Also the conversion of contours back into
// lines and the stitch-mark list operations of the needle tools.
//
// Point equality throughout is PtEqual (1e-8).
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/types.h"
#include "model/carry.h"
#include "model/records.h"

// One polyline of a contour list. The list owns its nodes; a node owns its points.
struct ContourNode {
  int32_t reversed = 0;          // 1: the points run against the source
  std::vector<TPointF> points;
  TElemRef source;               // the piece segment (kind 30) or other record they came from
  ContourNode* next = nullptr;
};

// Frees the node's points (the node stays).
void FreeContourPoints(ContourNode& node);
// Frees points and node; returns its former next.
ContourNode* FreeContourNode(ContourNode* node);
// Frees every node; list becomes nullptr.
void FreeContourList(ContourNode*& list);

// Cuts at crossings, drops dangling nodes, merges split stretches of one source and orders
// the nodes end to start. Nothing when the list is empty or its first node has no points;
// a single open node left over is freed.
void AssembleContours(ContourNode*& list);
// Splits every pair of nodes where their segments cross (touching only at shared end points
// does not count).
void SplitChainsAtCrossings(ContourNode* list);
// Frees every open node with an end that meets no end of another node, until none is left;
// closed nodes stay.
void DropDanglingChains(ContourNode*& list);
// Joins consecutive nodes of the same source that meet end to start; the head joins onto the
// last node when they have the same source and meet.
void MergeChainsBySource(ContourNode*& list);
// node := node followed by follower, the common end point once (dropped when it lies on the
// straight segment between its neighbours, as a split inside a segment leaves it); follower
// freed and unlinked.
void JoinChainNodes(ContourNode& node, ContourNode* follower);
// Splits node at x on segment index-1..index; the tail becomes a new node after it.
void SplitChainNodeAt(ContourNode& node, int index, TPointF x);
// Orders the list into walks: from a node's walk start (its last point when reversed) the
// nodes after it that meet the open end follow it, flagged reversed when they meet with their
// last point. Each walk that closes gives one polyline of the returned chain (the caller owns
// it); a walk that no later node continues gives nothing, and the next walk starts at the node
// after it.
TPolyline* LinkChainsIntoLoops(ContourNode*& list);

// One new line per node (not regenerated): full cut, the given plain style, line width,
// curve type and base point. A node from a piece segment cut from a line takes that line's
// control points between its ends; any other node its points simplified by the smoother.
// A node from a stretch of a line keeps the line's attributes (CopyLineAttributes); made,
// when given, receives where each such line came from.
TLine* ContourToLines(const ContourNode* list, int curveType, TBasePoint* basePoint, int plainStyle,
                      int lineWidth, std::vector<TLineCopy>* made = nullptr);

// Stitch marks: near-equal diameters (groups within 50 of their smallest) take the group's
// mean, circles rebuilt; true when any mark changed.
bool UnifySizes(TDZ* list);
// mark becomes the list head (inserted when it was not in the list), then OrderByNearest.
void StartOrderAt(TDZ* mark, TDZ*& head);
// From the head, each next mark is the nearest (by centre) of the marks after it.
void OrderByNearest(TDZ* head);
