// Per-kind transforms of element lists: whole lists, selected records only, and moving the
// records that lie inside another part's outline into that part.
//
// The transforms change a record's defining data only (positions, control points, anchors,
// angles, and a motif's shape); derived geometry is rebuilt by the caller. "By the current
// rotation" means the caller has set CurrentRotation(); the operations taking an angle set
// it from that angle first (SetCurrentRotation). Mirror flag 1 is about the horizontal line
// through the centre (y -> 2 c.y - y), flag 0 about the vertical one (x -> 2 c.x - x).
//
// Angles of texts and base points are mirrored as pi - a (flag 1) and 2 pi - a (flag 0):
// their angle is the reading direction of the text, kept upright-readable by the layout.
#pragma once

#include "geometry/transform.h"
#include "geometry/types.h"
#include "model/records.h"

// Cosine and sine computed in double precision, returned as floats.
float CosF(float angle);
float SinF(float angle);
// CurrentRotation() := (CosF(angle), SinF(angle)), also for 0.
void SetCurrentRotation(float angle);

// Quarter-turn angle step of texts and base points: a + pi/2, less 2 pi once it reaches 2 pi.
float AddQuarterTurn(float angle);

// ---------------------------------------------------------------------------------------
// Whole lists

void MoveAll(TLine* lines, TPointF v);                       // control points moved
void MirrorAll(TLine* lines, TPointF centre, int flag);     // seam width negated, mirrored
void RotateAll(TDZ* marks, TPointF centre);                 // position, current rotation
void MirrorAll(TDZ* marks, int flag, TPointF centre);       // position mirrored
void RotateAll(TPointF centre, TSizeLabel* labels, float angle);  // angle += angle; position
void RotateAll(TPointF centre, TNotch* notches, float angle);     // position
void MoveAll(TMotif* motifs, TPointF v);                    // anchor and shape
void RotateAll(TPointF centre, TMotif* motifs);             // anchor and shape, current rotation
void MirrorAll(TMotif* motifs, TPointF centre, int flag);   // anchor and shape
void Rotate90All(TPointF centre, TMotif* motifs);           // anchor and shape
void RotateAll(TPointF centre, TText* texts, float angle);  // anchor only
void MirrorAll(TText* texts, int flag, TPointF centre);     // anchor; angle pi - a / 2 pi - a
void Rotate90All(TText* texts, TPointF centre);             // anchor; AddQuarterTurn
void RotateAll(TPointF centre, TBasePoint* basePoints, float angle);  // origin; axis += angle
void MirrorAll(TBasePoint* basePoints, int flag, TPointF centre);    // origin; axis angle
void Rotate90All(TBasePoint* basePoints, TPointF centre);            // origin; AddQuarterTurn
void MoveAll(TRefGroup* groups, TPointF v);                 // every polyline of every group
void Rotate(TPointF centre, TRefGroup& group);              // current rotation

// ---------------------------------------------------------------------------------------
// Selected records only (bit 31 set; the bit stays set)

void MoveSelected(TLine* lines, TPointF v);
void RotateSelected(TPointF centre, TLine* lines);          // current rotation
void MoveSelected(TDZ* marks, TPointF v);
void RotateSelected(TDZ* marks, TPointF centre);            // current rotation
void MoveSelected(TMotif* motifs, TPointF v);
void RotateSelected(TPointF centre, TMotif* motifs);        // current rotation
void RotateSelected(TText* texts, TPointF centre);          // anchor, current rotation
void MoveSelected(TBasePoint* basePoints, TPointF v);
// Origin by the current rotation (set by the caller); axis angle += angle.
void RotateSelected(TBasePoint* basePoints, TPointF centre, float angle);

// Output path nodes of the back screen: any record with a `points` vector of TPointF, a
// `flags` word (bit 31 selected) and a `next` pointer.
template <class Node>
void MoveSelectedOutNodes(Node* nodes, TPointF v) {
  for (Node* n = nodes; n != nullptr; n = n->next)
    if ((n->flags & kFlagSelected) != 0) MovePoints(n->points, v.x, v.y);
}
template <class Node>
void MirrorSelectedOutNodes(Node* nodes, TPointF centre, int flag) {
  for (Node* n = nodes; n != nullptr; n = n->next)
    if ((n->flags & kFlagSelected) != 0) MirrorPoints(centre, n->points, flag);
}

// ---------------------------------------------------------------------------------------
// Moving records into another part (the split tool)
//
// Every record whose position (motifs and texts: anchor) lies inside the other part's
// outline polygon (winding number not 0; on the outline counts as inside) is moved, in list
// order, behind the last record of the other part's list of the same kind. Nothing else
// about the records changes.

void MoveStitchMarksInside(TPart& part, TPart& other);
void MoveSizeLabelsInside(TPart& part, TPart& other);
void MoveNotchesInside(TPart& part, TPart& other);
void MoveMotifsInside(TPart& part, TPart& other);
void MoveTextsInside(TPart& part, TPart& other);
